// FormConsIN: the query window over the open year's received invoices, with
// the detail panel MesFrame that Mes_FraIN fills.
#pragma once

#include "queries/invoice_query_frame.h"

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

protected:
    void Posa_Textos() override;
    void fillAccountList() override;
    bool managementEnabled() const override;
};

} // namespace queries
