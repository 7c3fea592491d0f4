// The received-invoice entry window: the expense group chosen first, then the
// data panel with the supplier, account, number, total, withholding and bank,
// the VAT panel (purchase_vat_panel.h) with the four slots, due date and
// classification, and the entry log. The entry being typed is one typed value
// (purchase_entry.h): each box is read into it as it changes, each list's
// choice by key, and the amounts (purchase_amounts.h), the checks
// (purchase_checks.h) and the save work on it. Its files: this one the
// lifecycle and lists, _layout the controls, _fields the typing order, keys
// and focus, _save the save road, _reopen a saved invoice read back.
#pragma once

#include "platform/forms/form.h"
#include "purchases/purchase_checks.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_vat_panel.h"
#include "shell/common/check_telling.h"

#include <exception>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace forms {
class ComboBox;
class FlexGrid;
class Label;
class ListBox;
} // namespace forms

namespace purchases {

namespace detail {
struct ShownStatus;
} // namespace detail

struct PurchaseRecord;
struct ShownPurchase;
struct StoredPurchase;

class FormCompres : public forms::Form, private PurchaseVatPanel::Host {
    Q_OBJECT
public:
    FormCompres();

    // Brings the saved invoice of that entry number back for changing:
    // refused while another entry is typed here; a number without an
    // invoice shows nothing.
    void reopen(const QString &number);

    // The supplier list, the chosen group's account list and the bank combo
    // read again from the registers, each keeping its choice by key (the
    // bank combo its "Marca" too) and finding the name typed. True when read;
    // a failure leaves the list empty and, when report is set, is shown.
    bool OMPLE_LLISTA_Provs(bool report = false);
    bool OMPLE_LLISTA_Despeses(bool report = false);
    bool OMPLE_LLISTA_Entitats(bool report = false);

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    friend struct FormCompresTesting;

    // Window variables.
    qint32 NumApunt = 0;
    QString OrigenApunt;
    bool EnProces = false;

    // The entry being typed.
    PurchaseEntry m_entry;
    // The expense account found by the checks, which the save writes.
    ExpenseAccount m_account;
    // The group table the account list shows: its keys mean nothing in another.
    QString m_accountsTable;
    // The boxes being written from the entry: their handlers compute nothing.
    bool m_showing = false;

    // What the VAT panel asks of the window.
    PurchaseEntry &entry() override { return m_entry; }
    void clearHighlights() override { NEGRETES(); }
    void upFromFirstBase() override;
    void slotsEntered() override;

    void buildControls();
    // Each box read into the entry as it changes, each list's choice by key.
    void wireEntryReading();
    void readAmountBox(QLineEdit *box, ShownAmount &into);
    void readSupplierChoice();
    void readAccountChoice();
    void readBankChoice();
    // The amount boxes show the entry's amounts (those that changed).
    void showAmounts();

    // Every field back to the normal look.
    void NEGRETES();
    // Clears the window for a new entry: the group chooser and the log in front.
    void Neteja();
    // A click on the log's cell: a "MODIFICAR" cell reopens its invoice here,
    // unless an entry is being typed.
    void logClicked(int row, int col);
    // Saves the entry on screen: the checks, the invoice with its treasury
    // side, then the window cleared (or hidden, for an invoice reopened
    // from another window). A failure is told and keeps the entry.
    void GrabaApunt();
    // Esc and the close button.
    void Cancela_Apunt();
    // The VAT panel to the front; in a shop's year the entry log instead.
    void Mostra_PanelIVA();
    // Enter on the group combo: opens the data panel on a new entry or the one
    // in progress. Run too by the OK button and by activation.
    void enterGroup();
    // The reopened invoice's payment was posted from the portfolio: the bank
    // combo shows only "Marca" until the window is cleared. A window state, so
    // a bank account of that name is an ordinary account.
    void setPaidFromPortfolio();

    // The account table of the chosen group; empty with none.
    QString Taula_Grup() const;
    QAction *button(const QString &key) const;

    void Posa_Textos();
    // End of a save or of a failed check: the window usable again.
    void Fi_Proces();
    void highlight(QWidget *field, QLabel *caption);
    bool modifying() const { return m_entry.reopened.has_value(); }
    bool entryInProgress() const;

    // The typing order (FormCompres_fields.cpp), one part of the window each.
    void wireEvents();
    void runToolbar(const QString &key);
    void wireGroup();
    void wireDayAndMonth();
    void wireSearchFields();
    void wireLists();
    void wireNumber();
    void wireAmountRoad();
    void wireWithholdingRoad();
    void wireAmountChecks();
    void wireRate();
    void wireBank();
    // The month typed against the date check and the month locks, on Enter
    // (moving on when it passes) and on leaving.
    void Verifica_Mes(bool moving);
    // An amount box shown as it is once left.
    void formatBox(ShownAmount &amount);

    // The rate of the slot breakdown: the chosen item's text, "" with none.
    void Desglossa_Total(const QString &rate);
    void Calcula_Retencio();

    // A list that could not be read: told in a box when asked, else as a notice.
    void reportReadFailure(const std::exception &e, bool box);

    // Appends one row of the entry log in the style given.
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    // Appends the summary block of the invoice still shown, affected being
    // the number of invoice rows the save's statement affected.
    void Diari_Apunt(int affected);
    // Whether the chosen group's table has the account; when it has, the
    // account the save writes takes its values (kept otherwise).
    bool Verifica_compte_Despesa(const QString &name);
    // The checks on the entry, told; false has ended the attempt (Fi_Proces).
    bool Valida_Apunt();
    // GrabaApunt's steps after the busy flag: checks, write, clearing; a
    // refusal gives the status bar back what it said before the save.
    void saveRoad(const detail::ShownStatus &before);
    ShownPurchase shownPurchase() const;
    // The log block after a save that has been stored (or not): a failure
    // drawing it is told but never undoes nor hides the save's outcome.
    void logSave(int affected);
    // A field the checks send the focus to.
    void focusChecked(shell::EntryField field, int slot);
    // What the window gives its checks' telling (and a refusal told as they tell it).
    shell::CheckWindow checkWindow();
    // A saved invoice read back, written into the fields as they show it.
    void fillReopened(const StoredPurchase &s);

    QToolBar *Toolbar1 = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    QLabel *lblinfo1 = nullptr;
    forms::Label *lblproces = nullptr;
    // Group chooser.
    QGroupBox *PanelOpcions = nullptr;
    QLabel *Label3 = nullptr;
    forms::ComboBox *ComboOP = nullptr;
    QPushButton *btnok = nullptr;
    // Data panel.
    QGroupBox *PanelDades = nullptr;
    QLabel *lblDia = nullptr;
    QLineEdit *txtDia = nullptr;
    QLabel *lblMes = nullptr;
    QLineEdit *txtMes = nullptr;
    QLabel *lblFecha = nullptr;
    forms::Label *lblOrdre = nullptr;
    QLabel *lblProveidor = nullptr;
    QLineEdit *txtProveidor = nullptr;
    QLabel *lblDespesa = nullptr;
    QLineEdit *txtDespesa = nullptr;
    QLabel *lblDescripcio = nullptr;
    QLineEdit *txtdescripcio = nullptr;
    forms::ComboBox *cmbSerie = nullptr;
    QLabel *lbltotal = nullptr;
    QLineEdit *txtTotal = nullptr;
    QLabel *lblcmbIVA = nullptr;
    forms::ComboBox *CmbIva = nullptr;
    QLabel *lblRetencio = nullptr;
    QLineEdit *txtBaseIRPF = nullptr;
    QLineEdit *txtTipus = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *txtRetencio = nullptr;
    QLabel *lblExempt = nullptr;
    QLineEdit *txtexempta = nullptr;
    QGroupBox *FrameTesoreria = nullptr;
    forms::ComboBox *ListEntitats = nullptr;
    // The right-hand place: the VAT panel, the lists and the log.
    PurchaseVatPanel *PanelIVA = nullptr;
    QGroupBox *PanelProveidors = nullptr;
    QLabel *Label5 = nullptr;
    forms::ListBox *ListProv = nullptr;
    QGroupBox *PanelDespeses = nullptr;
    QLabel *Label6 = nullptr;
    forms::ListBox *ListDespeses = nullptr;
    QGroupBox *FrameList = nullptr;
    QLabel *lblListRegistres = nullptr;
    forms::FlexGrid *ListRegistres = nullptr;
};

} // namespace purchases
