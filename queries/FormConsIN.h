// FormConsIN: the query window over the open year's received invoices, with
// the detail panel MesFrame that Mes_FraIN fills.
#pragma once

#include "queries/invoice_query_frame.h"

class QLabel;

namespace queries {

class FormConsIN : public InvoiceQueryFrame {
    Q_OBJECT
public:
    FormConsIN();

    // The lists of the supplier and account filters.
    void OMPLE_LLISTA_Proveidors();
    void OMPLE_LLISTA_Comptes();
    // Fills and shows the detail panel for an invoice; "" or an unknown
    // number changes nothing.
    void Mes_FraIN(const QString &number) { showDetail(number); }

    // The frame's controls under this window's names.
    forms::ComboBox *CmbProveidors = nullptr, *CmbNaturalesa = nullptr;
    QRadioButton *OpProv = nullptr;
    QLabel *lblProveidor = nullptr, *lblCompte = nullptr, *Label7 = nullptr;
    // The clear pictures: supplier, account, end date, start date, amount.
    ClearPicture *clearSupplier = nullptr, *clearAccount = nullptr, *clearEnd = nullptr, *clearStart = nullptr,
                 *clearAmount = nullptr;

protected:
    void Posa_Textos() override;
    void fillAccountList() override;
    bool managementEnabled() const override;
};

} // namespace queries
