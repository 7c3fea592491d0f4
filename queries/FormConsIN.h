// FormConsIN: the query window over the open year's received invoices, with
// the detail panel MesFrame that Mes_FraIN fills.
#pragma once

#include "queries/query_frame.h"

class QGroupBox;
class QLabel;
class QToolButton;

namespace queries {

class FormConsIN : public QueryFrame {
    Q_OBJECT
public:
    FormConsIN();

    // The lists of the supplier and account filters.
    void OMPLE_LLISTA_Proveidors();
    void OMPLE_LLISTA_Comptes();
    // Fills and shows the detail panel for an invoice; "" or an unknown
    // number changes nothing.
    void Mes_FraIN(const QString &number);

    // The frame's controls under this window's names.
    forms::ComboBox *CmbProveidors = nullptr, *CmbNaturalesa = nullptr;
    QRadioButton *OpProv = nullptr;
    QLabel *lblProveidor = nullptr, *lblCompte = nullptr, *Label7 = nullptr;
    // The clear pictures: supplier, account, end date, start date, amount.
    ClearPicture *clearSupplier = nullptr, *clearAccount = nullptr, *clearEnd = nullptr, *clearStart = nullptr,
                 *clearAmount = nullptr;

    QGroupBox *MesFrame = nullptr;
    forms::FlexGrid *MesGrid = nullptr, *MesGridIRPF = nullptr;
    QLabel *lblMesID = nullptr, *lblMesClient = nullptr, *lblMesNIF = nullptr, *lblMesGrup = nullptr,
           *lblMesCompte = nullptr, *lblMesDescripcio = nullptr, *lblMesTotal = nullptr, *lblMesPagada = nullptr;
    QToolButton *btn_Mes_close = nullptr;

protected:
    void Posa_Textos() override;
    void showDetail(const QString &number) override;
    void resetDetail() override;
    void hideDetail() override;
    void deleteCurrent() override;
    void printList() override;
    void managementEntry(const QString &key) override;
    void onF11() override;
    void fillAccountList() override;
    bool managementEnabled() const override;

private:
    void buildPanel();
};

} // namespace queries
