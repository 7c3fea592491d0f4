// The received-invoice entry window: the expense group chosen first, then the
// data panel with the supplier, account, number, total, withholding and bank,
// the VAT panel (purchase_vat_panel.h) with the four slots, due date and
// classification, and the entry log. The amounts are computed by
// purchase_amounts.h on the fields' texts, the checks are purchase_checks.h's;
// the lists are the registers' shared ones, kept by key. Its files: this one
// the lifecycle and lists, _layout the controls, _fields the typing order,
// keys and focus, _save the save road, _reopen a saved invoice read back.
#pragma once

#include "platform/forms/form.h"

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
class PurchaseVatPanel;
struct AmountFields;
struct CheckOutcome;
struct EntryTexts;
struct PurchaseRecord;
struct ShownPurchase;
struct StoredPurchase;
} // namespace purchases

class FormCompres : public forms::Form {
    Q_OBJECT
public:
    FormCompres();

    // Brings the saved invoice of that entry number back for changing:
    // refused while another entry is typed here; a number without an
    // invoice shows nothing.
    void reopen(const QString &number);
    // The reopened invoice's payment was posted from the portfolio: the bank
    // combo shows only "Marca" until the window is cleared.
    bool paidFromPortfolio() const { return m_paidFromPortfolio; }

    // The entry's state as the save road leaves it: the number of the entry
    // last saved, a save running, and an entry that belongs to this window
    // (typed here or reopened from its own log).
    qint32 entryNumber() const { return NumApunt; }
    bool saveRunning() const { return EnProces; }
    bool reopenedFromLog() const { return OrigenApunt == QLatin1String("aqui"); }
    // For tests: a save already running, as a second request meets it.
    void simulateSaveRunning(bool running) { EnProces = running; }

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
    // Window variables.
    qint32 NumApunt = 0;
    QString OrigenApunt;
    bool EnProces = false;

    void buildControls();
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
    void toFront(QWidget *panel);
    void highlight(QWidget *field, QLabel *caption);
    bool modifying() const;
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
    void wireVatSlots();
    // The month typed against the date check and the month locks, on Enter
    // (moving on when it passes) and on leaving.
    void Verifica_Mes(bool moving);
    // An empty or "-" base or quota completed; true when a base took the focus.
    bool lookAtVatSlots();
    // Enter on a slot's base or quota: on to the next shown base, after the last the save.
    void slotEnter(int slot, bool isBase);

    // The amount fields as texts, and back.
    purchases::AmountFields amountFields() const;
    void setAmountFields(const purchases::AmountFields &f);
    // The rate of the slot breakdown: the chosen item's text, "" with none.
    void Desglossa_Total(const QString &rate);
    void Calcula_Retencio();
    void leaveBase(int slot);
    void leaveQuota(int slot, bool validating);

    void reportReadFailure(const std::exception &e);

    // Appends one row of the entry log in the style given.
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    // Appends the summary block of the invoice still shown, affected being
    // the number of invoice rows the save's statement affected.
    void Diari_Apunt(int affected);
    // Whether the year's supplier register has the name.
    bool Verifica_Proveidor(const QString &name) const;
    // Whether the chosen group's table has the account; when it has, the
    // four account variables below take its values (kept otherwise).
    bool Verifica_compte_Despesa(const QString &name);
    // The checks on the entry's texts, told; false has ended the attempt (Fi_Proces).
    bool Valida_Apunt();
    // GrabaApunt's steps after the busy flag: checks, write, clearing.
    void saveRoad();
    purchases::EntryTexts entryTexts() const;
    purchases::ShownPurchase shownPurchase() const;
    // The log block after a save that has been stored (or not): a failure
    // drawing it is told but never undoes nor hides the save's outcome.
    void logSave(int affected);
    QWidget *checkedField(const purchases::CheckOutcome &c) const;
    // The values the save writes, read from the window after the checks.
    purchases::PurchaseRecord gatheredRecord() const;
    // A saved invoice read back, written into the fields as they show it.
    void fillReopened(const purchases::StoredPurchase &s);

    // The expense account found by the checks, which the save writes.
    qint32 GrupDespesa = 0;
    QString NomGrupDespesa;
    qint32 CompteDespesa = 0;
    QString NomCompteDespesa;

    bool m_paidFromPortfolio = false;
    // The group table the account list shows: its keys mean nothing in another.
    QString m_accountsTable;

    QToolBar *Toolbar1 = nullptr;
    QLabel *lbl_titulo_gral;
    QLabel *lblinfo1;
    forms::Label *lblproces;
    // Group chooser.
    QGroupBox *PanelOpcions;
    QLabel *Label3;
    forms::ComboBox *ComboOP;
    QPushButton *btnok;
    // Data panel.
    QGroupBox *PanelDades;
    QLabel *lblDia;
    QLineEdit *txtDia;
    QLabel *lblMes;
    QLineEdit *txtMes;
    QLabel *lblFecha;
    forms::Label *lblOrdre;
    QLabel *lblProveidor;
    QLineEdit *txtProveidor;
    QLabel *lblDespesa;
    QLineEdit *txtDespesa;
    QLabel *lblDescripcio;
    QLineEdit *txtdescripcio;
    forms::ComboBox *cmbSerie;
    QLabel *lbltotal;
    QLineEdit *txtTotal;
    QLabel *lblcmbIVA;
    forms::ComboBox *CmbIva;
    QLabel *lblRetencio;
    QLineEdit *txtBaseIRPF;
    QLineEdit *txtTipus;
    QLabel *Label9;
    QLineEdit *txtRetencio;
    QLabel *lblExempt;
    QLineEdit *txtexempta;
    QGroupBox *FrameTesoreria;
    forms::ComboBox *ListEntitats;
    // The right-hand place: the VAT panel, the lists and the log.
    purchases::PurchaseVatPanel *PanelIVA;
    QGroupBox *PanelProveidors;
    QLabel *Label5;
    forms::ListBox *ListProv;
    QGroupBox *PanelDespeses;
    QLabel *Label6;
    forms::ListBox *ListDespeses;
    QGroupBox *FrameList;
    QLabel *lblListRegistres;
    forms::FlexGrid *ListRegistres;
};
