// The entry window of disbursements and provisions of funds: the kind, day,
// month, counterpart picked from the supplier or client list, description,
// total and, with the treasury on, the bank account; the entry log of the
// saves since the window loaded. The entry being typed is one typed value
// (disbursement_entry.h), each box read into it as it changes; checks and
// save are disbursements.h's. Its files: this one the lifecycle, _fields the
// typing order, _save the save road, _reopen a stored entry read back.
#pragma once

#include "platform/forms/form.h"
#include "purchases/disbursement_entry.h"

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

class FormSuplidos : public forms::Form {
    Q_OBJECT
public:
    FormSuplidos();

    // Brings the stored entry of that number back for modification:
    // refused while an entry is being typed; a number without an entry
    // shows nothing. True when it reopened it.
    bool reopen(const QString &number);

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
    friend struct FormSuplidosTesting;

    // Window variables.
    qint32 NumApunt = 0;
    QString OrigenApunt;
    bool EnProces = false;

    // The entry being typed.
    DisbursementEntry m_entry;

    void buildControls();
    // Each box read into the entry as it changes, each list's choice by key.
    void wireEntryReading();
    void readCounterpartChoice();
    void readBankChoice();
    // The total box shown as it is once left.
    void formatTotal();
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
    bool modifying() const { return m_entry.reopened.has_value(); }
    void Fi_Proces();
    // The checks of the entry on screen: false with the first failure told.
    bool Valida_Apunt();
    // A stored entry into the fields, as the reopening writes them.
    void showStored(const Disbursement &entry);
    // The list's choice into the counterpart field; false with none.
    bool counterpartEnter();
    void Diari_Apunt(int affected);
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    void fillCounterparts(bool suppliers);

    bool m_listSuppliers = true; // which table the counterpart list shows

    QToolBar *Toolbar1 = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    forms::Label *lblproces = nullptr;
    QRadioButton *OpSuplido = nullptr;
    QRadioButton *OpProvision = nullptr;
    QLabel *lblDia = nullptr;
    QLineEdit *txtDia = nullptr;
    QLabel *lblMes = nullptr;
    QLineEdit *txtMes = nullptr;
    QLabel *lblFecha = nullptr;
    forms::Label *lblOrdre = nullptr;
    QLabel *lblclient = nullptr;
    QLineEdit *txtClient = nullptr;
    QLabel *lblDescripcio = nullptr;
    QLineEdit *txtdescripcio = nullptr;
    QLabel *lbltotal = nullptr;
    QLineEdit *txtTotal = nullptr;
    QGroupBox *FrameTesoreria = nullptr;
    forms::ComboBox *ListEntitats = nullptr;
    QLabel *lblinfo1 = nullptr;
    QGroupBox *PanelClients = nullptr;
    QLabel *lblPanels = nullptr;
    forms::ListBox *ListClients = nullptr;
    QGroupBox *FrameList = nullptr;
    QLabel *lblListRegistres = nullptr;
    forms::FlexGrid *ListRegistres = nullptr;
};

} // namespace purchases
