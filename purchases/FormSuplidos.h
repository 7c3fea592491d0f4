// The entry window of disbursements and provisions of funds: the kind, day,
// month, counterpart picked from the supplier or client list, description,
// total and, with the treasury on, the bank account; the entry log of the
// saves since the window loaded. Checks and save are disbursements.h's.
#pragma once

#include "platform/forms/form.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;

namespace forms {
class ComboBox;
class FlexGrid;
class Label;
class ListBox;
} // namespace forms

namespace purchases {
struct Disbursement;
}

class FormSuplidos : public forms::Form {
    Q_OBJECT
public:
    FormSuplidos();

    // Every field back to the normal look.
    void NEGRETES();
    void OMPLE_LLISTA_Provs();
    void OMPLE_LLISTA_Clients();
    // Keeps the chosen account, found again by its Id.
    void OMPLE_LLISTA_Entitats();
    // The checks, then the entry and its movement written together; the log
    // gets the summary and the window is cleared (hidden for an entry reopened elsewhere).
    void GrabaApunt();
    // Whether the year's clients have that name; the client chosen in the
    // list under that name is looked up by its number.
    bool Verifica_Client(const QString &name);

    void Neteja();
    void Cancela_Apunt();
    void Fi_Proces();
    void Mostra_Diari();
    // The checks of the entry on screen: false with the first failure told.
    bool Valida_Apunt();

    // A stored entry into the fields, as the reopening routine writes them.
    void showStored(const purchases::Disbursement &entry);
    // A click on the log's cell (row, col).
    void logClicked(int row, int col);

    qint32 NumApunt = 0;
    QString OrigenApunt;
    bool EnProces = false;

    QToolBar *Toolbar1 = nullptr;
    QAction *button(const QString &key) const;

    QLabel *lbl_titulo_gral, *lblinfo1, *lblPanels, *lblDia, *lblMes, *lblFecha, *lblclient, *lblDescripcio,
        *lbltotal, *lblListRegistres;
    forms::Label *lblOrdre, *lblproces;
    QRadioButton *OpSuplido, *OpProvision;
    QLineEdit *txtDia, *txtMes, *txtClient, *txtdescripcio, *txtTotal;
    QGroupBox *PanelClients, *FrameTesoreria, *FrameList;
    forms::ListBox *ListClients;
    forms::ComboBox *ListEntitats;
    forms::FlexGrid *ListRegistres;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    void buildControls();
    void wireEvents();
    void wireFields();
    void Posa_Textos();
    void Canvia_Contrapart();
    void kindChosen();
    void runToolbar(const QString &key);
    void escape();
    void highlight(QWidget *field, QWidget *caption);
    void toFront(QWidget *panel);
    bool modifying() const;
    // The list's choice into the counterpart field; false with none.
    bool counterpartEnter();
    void Diari_Apunt(int affected);
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    void fillCounterparts(bool suppliers);

    bool m_listSuppliers = true; // which table the counterpart list shows
};
