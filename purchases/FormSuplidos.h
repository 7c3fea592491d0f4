// The entry window of disbursements and provisions of funds: the kind, day,
// month, counterpart picked from the supplier or client list, description,
// total and, with the treasury on, the bank account; the entry log of the
// saves since the window loaded. Checks and save are disbursements.h's.
// Its files: this one the lifecycle and save, _fields the typing order.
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

    // Brings the stored entry of that number back for modification:
    // refused while an entry is being typed; a number without an entry
    // shows nothing. True when it reopened it.
    bool reopen(const QString &number);

    // The entry's state as the save road leaves it: the number of the entry
    // last saved, a save running, and an entry that belongs to this window
    // (typed here or reopened from its own log).
    qint32 entryNumber() const { return NumApunt; }
    bool saveRunning() const { return EnProces; }
    bool reopenedFromLog() const { return OrigenApunt == QLatin1String("aqui"); }

    // The counterpart list read again: the suppliers (payees of a
    // disbursement) or the clients (payers of a provision), the one chosen
    // kept by its number while the list shows the same table.
    void OMPLE_LLISTA_Provs();
    void OMPLE_LLISTA_Clients();
    // The bank combo read again, keeping the chosen account by its Id.
    void OMPLE_LLISTA_Entitats();

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    // Window variables.
    qint32 NumApunt = 0;
    QString OrigenApunt;
    bool EnProces = false;

    void buildControls();
    // Every field back to the normal look.
    void NEGRETES();
    // The checks, then the entry and its movement written together; the log
    // gets the summary and the window is cleared (hidden for an entry reopened elsewhere).
    void GrabaApunt();
    // Whether the year's clients have that name; the client chosen in the
    // list under that name is looked up by its number.
    bool Verifica_Client(const QString &name);

    void Neteja();
    void Cancela_Apunt();
    void Mostra_Diari();

    // A click on the log's cell (row, col).
    void logClicked(int row, int col);

    QAction *button(const QString &key) const;

    void wireEvents();
    // The typing order (FormSuplidos_fields.cpp), one part of the window each.
    void wireFields();
    void wireDay();
    void wireMonth();
    void wireCounterpart();
    void wireDescription();
    void wireTotal();
    void wireBank();
    void Posa_Textos();
    void Canvia_Contrapart();
    void kindChosen();
    void runToolbar(const QString &key);
    void escape();
    void highlight(QWidget *field, QWidget *caption);
    void toFront(QWidget *panel);
    bool modifying() const;
    void Fi_Proces();
    // The checks of the entry on screen: false with the first failure told.
    bool Valida_Apunt();
    // A stored entry into the fields, as the reopening writes them.
    void showStored(const purchases::Disbursement &entry);
    // The list's choice into the counterpart field; false with none.
    bool counterpartEnter();
    void Diari_Apunt(int affected);
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    void fillCounterparts(bool suppliers);

    bool m_listSuppliers = true; // which table the counterpart list shows

    QToolBar *Toolbar1 = nullptr;
    QLabel *lbl_titulo_gral;
    forms::Label *lblproces;
    QRadioButton *OpSuplido;
    QRadioButton *OpProvision;
    QLabel *lblDia;
    QLineEdit *txtDia;
    QLabel *lblMes;
    QLineEdit *txtMes;
    QLabel *lblFecha;
    forms::Label *lblOrdre;
    QLabel *lblclient;
    QLineEdit *txtClient;
    QLabel *lblDescripcio;
    QLineEdit *txtdescripcio;
    QLabel *lbltotal;
    QLineEdit *txtTotal;
    QGroupBox *FrameTesoreria;
    forms::ComboBox *ListEntitats;
    QLabel *lblinfo1;
    QGroupBox *PanelClients;
    QLabel *lblPanels;
    forms::ListBox *ListClients;
    QGroupBox *FrameList;
    QLabel *lblListRegistres;
    forms::FlexGrid *ListRegistres;
};
