// FormConsOUT: the query window over the open year's issued invoices, with
// the detail panel MesFrame that Mes_FraOut fills.
#pragma once

#include "queries/query_frame.h"

class QGroupBox;
class QLabel;
class QToolButton;

namespace queries {

class FormConsOUT : public QueryFrame {
    Q_OBJECT
public:
    FormConsOUT();

    // The lists of the client and income-account filters.
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Vendes();
    // Fills and shows the detail panel for an invoice; "" or an unknown
    // number changes nothing.
    void Mes_FraOut(const QString &number);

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

private:
    void buildPanel();
};

} // namespace queries
