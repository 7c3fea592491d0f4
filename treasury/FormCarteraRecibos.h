// The portfolio overview window: the pending receivables (tab 1) or payables
// (tab 2) of every year, narrowed to one party, by date or due date, with
// the portfolio's totals, the removal of one receipt and the printed listing.
// It never stages, posts or changes an amount. What it reads and deletes is
// in portfolio_overview.h; the window only shows it.
#pragma once

#include "platform/forms/form.h"
#include "treasury/portfolio_overview.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace forms {
class ComboBox;
class FlexGrid;
class TabStrip;
}

namespace treasury {

class FormCarteraRecibos : public forms::Form {
    Q_OBJECT
public:
    FormCarteraRecibos();

    // The window's procedures.
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Proveidors();
    void Totales();
    void Omple_Llistes();
    void Treu_Rebut();
    void Imprimeix_Cartera();
    void Tanca_Consulta();

    // The side of the selected tab.
    Side side() const;

protected:
    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onResize() override;

private:
    // Toolbar5's button of a key ("Imprimir", "Cancela").
    QAction *button(const QString &key) const;
    void build();
    void buildFilters();
    void buildRows();
    void buildTotals();
    void wireEvents();
    void Posa_Textos();
    void Capcalera_Grid();
    void Inicia_Filtres();
    // Party lists, totals and grid read again; a file that cannot be read
    // leaves the window empty and is told once.
    void refresh(bool lists);
    // What was read shown: the totals, the rows and the word under them.
    void showFill(const OverviewFill &fill, const PartyRows *party);
    void clearData();
    void showDataError(const std::exception &e);
    void showTotals(const PortfolioTotals &totals);
    void fillGrid(const std::vector<OverviewLine> &lines);
    OverviewOrder order() const;
    void selectSide(Side side);
    void deleteKey();

    QLabel *lbl_titulo_gral = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblClients = nullptr;
    QLabel *lblProveidors = nullptr;
    QLabel *lblQuitar = nullptr;
    QLabel *lblAway = nullptr; // the word on the rows of years away, shown and not removed
    QLabel *lblapunts = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lbltotal = nullptr;
    forms::ComboBox *CmbClients = nullptr;
    forms::ComboBox *CmbProveidors = nullptr;
    QToolButton *Toolbar1 = nullptr; // clears the client choice
    QToolButton *Toolbar2 = nullptr; // clears the supplier choice
    QGroupBox *FrmOrden = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *frameTotals = nullptr;
    QRadioButton *OpFecha = nullptr;
    QRadioButton *OpVencimiento = nullptr;
    QCheckBox *OpGrupo = nullptr;
    forms::TabStrip *TabStrip1 = nullptr;
    forms::FlexGrid *DbGrid1 = nullptr;
    QPushButton *btnQuitar = nullptr;
    QLineEdit *txtCobrar = nullptr;
    QLineEdit *txtPagar = nullptr;
    QLineEdit *txtTotal = nullptr;
    QToolBar *Toolbar5 = nullptr;
};

} // namespace treasury
