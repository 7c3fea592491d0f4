// The received-invoice entry window: the expense group chosen first, then the
// data panel with the supplier, account, number, total, withholding and bank,
// the VAT panel with the four slots, due date and classification, and the
// entry log. The amounts are computed by purchase_amounts.h on the fields'
// texts; the lists are the registers' shared ones, kept by key.
#pragma once

#include "platform/forms/form.h"
#include "purchases/purchase_checks.h"
#include "purchases/purchase_log.h"
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"

#include <array>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
class Label;
class ListBox;
} // namespace forms


class FormCompres : public forms::Form {
    Q_OBJECT
public:
    FormCompres();

    // Every field back to the normal look.
    void NEGRETES();
    // Clears the window for a new entry: the group chooser and the log in front.
    void Neteja();
    void OMPLE_LLISTA_Provs();
    void OMPLE_LLISTA_Despeses();
    void OMPLE_LLISTA_Entitats();
    // Appends one row of the entry log in the style given.
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    // Appends the summary block of the invoice still shown, affected being
    // the number of invoice rows the save's statement affected.
    void Diari_Apunt(int affected);
    // A click on the log's cell: a "MODIFICAR" cell reopens its invoice here,
    // unless an entry is being typed.
    void logClicked(int row, int col);
    // Saves the entry on screen: the checks, the invoice with its treasury
    // side, then the window cleared (or hidden, for an invoice reopened
    // from another window). A failure is told and keeps the entry.
    void GrabaApunt();

    // Esc and the close button.
    void Cancela_Apunt();
    // The VAT panel to the front; in "TICKETS" the entry log instead.
    void Mostra_PanelIVA();
    // End of a save or of a failed check: the window usable again.
    void Fi_Proces();
    // Enter on the group combo: opens the data panel on a new entry or the one
    // in progress. Run too by the OK button and by activation.
    void enterGroup();
    // The reopened invoice's payment was posted from the portfolio: the bank
    // combo shows only "Marca" until the window is cleared. A window state, so
    // a bank account of that name is an ordinary account.
    void setPaidFromPortfolio();
    bool paidFromPortfolio() const { return m_paidFromPortfolio; }
    // A saved invoice read back, written into the fields as they show it.
    void fillReopened(const purchases::StoredPurchase &s);

    // Whether the year's supplier register has the name.
    bool Verifica_Proveidor(const QString &name) const;
    // Whether the chosen group's table has the account; when it has, the
    // four account variables below take its values (kept otherwise).
    bool Verifica_compte_Despesa(const QString &name);

    // The account table of the chosen group; empty with none.
    QString Taula_Grup() const;
    // The rate of the slot breakdown: the chosen item's text, "" with none.
    void Desglossa_Total(const QString &rate);
    void Calcula_Retencio();

    // Which of the four right-hand frames is seen: the one in front.
    QWidget *frontPanel() const;

    // Window variables.
    qint32 NumApunt = 0;
    QString OrigenApunt;
    bool EnProces = false;
    // The expense account found by the checks, which the save writes.
    qint32 GrupDespesa = 0;
    QString NomGrupDespesa;
    qint32 CompteDespesa = 0;
    QString NomCompteDespesa;

    QToolBar *Toolbar1 = nullptr;
    QAction *button(const QString &key) const;

    QLabel *lbl_titulo_gral, *lblinfo1;
    forms::Label *lblproces;
    // Group chooser.
    QGroupBox *PanelOpcions;
    forms::ComboBox *ComboOP;
    QPushButton *btnok;
    QLabel *Label3;
    // Data panel.
    QGroupBox *PanelDades;
    QLineEdit *txtDia, *txtMes, *txtProveidor, *txtDespesa, *txtdescripcio, *txtTotal, *txtBaseIRPF, *txtTipus,
        *txtRetencio, *txtexempta;
    QLabel *lblDia, *lblMes, *lblFecha, *lblProveidor, *lblDespesa, *lblDescripcio, *lbltotal, *lblcmbIVA, *Label9,
        *lblRetencio, *lblExempt;
    forms::Label *lblOrdre;
    forms::ComboBox *cmbSerie, *CmbIva;
    QGroupBox *FrameTesoreria;
    forms::ComboBox *ListEntitats;
    // VAT panel.
    QGroupBox *PanelIVA;
    std::array<QLineEdit *, 4> txtBase {}, txtIVA {}; // slots 1 to 4
    std::array<QLabel *, 4> lblbase {}, lbliva {};
    QGroupBox *FrmVencimiento;
    forms::DatePicker *DtVencimiento;
    QLabel *lblVencimiento;
    forms::ComboBox *CmbClasificacion;
    QLabel *lblClasificacion;
    QFrame *LineClasificacion;
    QLabel *Label7, *Label10, *Label2, *Label4;
    // Lists and log.
    QGroupBox *PanelProveidors, *PanelDespeses, *FrameList;
    forms::ListBox *ListProv, *ListDespeses;
    QLabel *Label5, *Label6, *lblListRegistres;
    forms::FlexGrid *ListRegistres;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    void buildControls();
    void wireEvents();
    void wireAmountFields();
    void wireRoad();
    // The month typed against the date check and the month locks, on Enter
    // (moving on when it passes) and on leaving.
    void Verifica_Mes(bool moving);
    // The first shown slot's base from that slot on, and before it; none past the ends.
    QLineEdit *nextShownBase(int from) const;
    QLineEdit *previousShownBase(int slot) const;
    // An empty or "-" base or quota completed; true when a base took the focus.
    bool lookAtVatSlots();
    void wirePickers();
    void Posa_Textos();
    void runToolbar(const QString &key);
    void toFront(QWidget *panel);
    void highlight(QWidget *field, QLabel *caption);
    bool modifying() const;
    bool entryInProgress() const;
    // The amount fields as texts, and back.
    purchases::AmountFields amountFields() const;
    void setAmountFields(const purchases::AmountFields &f);
    void leaveBase(int slot);
    void leaveQuota(int slot, bool validating);
    // A register read: true when read; a failure leaves the list empty and,
    // when report is set, is shown.
    bool fillSuppliers(bool report);
    bool fillAccounts(bool report);
    bool fillBanks(bool report);
    void reportReadFailure(const std::exception &e);
    // The checks on the entry's texts; false has ended the attempt (Fi_Proces).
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

    bool m_paidFromPortfolio = false;
    // The group table the account list shows: its keys mean nothing in another.
    QString m_accountsTable;
    // Per slot: base and quota as a breakdown wrote them, the base not typed
    // since. Leaving such a base keeps its quota, or the parts would no longer
    // add up to the total (100,60 at 21 % is 21,13, where the breakdown of
    // 121,72 gave 21,12).
    std::array<bool, 4> m_brokenDown {};
};
