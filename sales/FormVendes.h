// FormVendes: the entry window of issued invoices. One global instance, loaded
// on first use and afterwards shown, activated and hidden. Its panels own
// their controls: the VAT panel (sales_vat_panel.h), the billing panel
// (billing_panel.h) and the receipt frame (receipt_frame.h). Its files: this
// one's .cpp the load, activation, modes, reset, lists, captions and entry
// log; _layout the controls; _fields the typing order of the entry fields;
// _amounts the rate combo, the withholding and the totals; _save the checks
// and the save road; _reopen a saved invoice or document read back. The
// entry being edited is one typed value (sales_entry.h): each box is read
// into it when its text changes, and the totals, checks and save take it.
#pragma once

#include "platform/forms/form.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "sales/billing_panel.h"
#include "sales/sales_entry.h"
#include "sales/sales_log.h"
#include "sales/sales_vat_panel.h"
#include "shell/common/document_kind.h"
#include "shell/common/register_lists.h"

#include <QStringList>

#include <array>
#include <exception>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace shell {
struct CheckWindow;
struct DocumentOnScreen;
struct DocumentToSave;
struct EntryDateCheck;
enum class EntryField;
}

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
class Label;
class ListBox;
class TabStrip;
}

namespace sales {

class ReceiptFrame;
struct EntrySaved;
struct IssuedInvoice;
struct CheckSettings;
struct SaveResult;
struct SlotRates;

class FormVendes : public forms::Form, private BillingPanel::Host, private SalesVatPanel::Host {
    Q_OBJECT
public:
    FormVendes();

    // Resets the whole window for a new entry; the lists and the log stay.
    void Neteja();
    // The save of the entry shown. Refused while a save runs.
    void GrabaApunt();
    // The reopenings of a saved invoice, and of a saved draft, quotation,
    // pro-forma or delivery note, for the windows that list them and the
    // entry log: the window filled in modify mode.
    void Modifica_FraOut(const QString &number);
    void Modifica_Document(shell::DocumentKind kind, const QString &number);
    // Refill the lists and reselect the line that begins with the typed text.
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Vendes();
    // Refills the bank list keeping the bank shown, unless it shows "Marca".
    void OMPLE_LLISTA_Entitats();

    // Toolbar1's buttons by key ("Guardar", "Ayuda", "Cancelar").
    QAction *button(const QString &key) const;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    // The test-only access to the entry's state (tests/sales/formvendes_testing.h).
    friend struct FormVendesTesting;

    // The billing module as this window runs it: the company's switch, unless
    // the year's document counters could not be made or read at load.
    bool billingActive() const;
    // The chosen client's payment terms into the billing panel.
    void Carrega_Forma_Pagament();
    // The entry fields lose their focus highlight (locked ones keep their grey).
    void NEGRETES();
    // The summary of the entry shown in the entry log.
    void Diari_Apunt(int affected);
    // Prints the receipt of a saved entry; a report error goes to the caller.
    void Imprimeix_Rebut(const QString &number);
    // The amounts of the VAT panel (sales_totals.h does the sums): every quota,
    // the withholding and the total from the panel, at the rates the entry
    // shows; the breakdown of the typed total at a rate of CmbIva.
    void Calcula_Totals();
    void Desglossa_Total(const text::Currency &rate);
    // A click on the entry log: its modify rows reopen what they name.
    void ListRegistres_Click(int row, int col);
    // The surcharge fields follow the client: shown for one who pays it, else "0".
    void Activa_RE();
    void CmbIva_Click();
    // The receipt frame filled from the selected client and shown.
    void Prepara_Rebut();
    void txtClient_KeyPress(int &KeyAscii);
    void ListVendes_KeyPress(int &KeyAscii);
    void ListEntitats_KeyPress(int &KeyAscii);

    // What the billing panel and the VAT panel ask of the window.
    void panelFieldFocused() override;
    void panelToFront() override;
    bool detailsInFront() const override;
    void selectDetails() override;
    std::optional<qint32> lineClient() override;
    text::Date entryDate() const override;
    bool entryBegun() const override;
    void linesShown(const RateBases &bases) override;
    void linesChanged(bool added) override;
    void documentTypeChosen(const QString &caption, bool collected) override;
    bool amountsFromLines() const override;
    bool newEntry() const override;
    void upFromFirstBase() override;
    void slotsEntered() override;
    void slotRead(int slot, const SlotAmounts &amounts) override;

    void Posa_Textos();
    // The window enabled, pending events run, no longer busy.
    void Fi_Proces();
    // Asks before dropping a typed entry; hides the window when nothing is typed.
    void Cancela_Apunt();
    // The checks of a save (sales_checks.h), told; false has ended the
    // attempt (Fi_Proces). A first save only shows the VAT panel.
    bool Valida_Apunt();
    // The amount boxes completed as the checks count them, then the
    // breakdown against the total checked, its question asked.
    bool checkAmounts(CheckSettings settings);
    // What the checks are given of the window.
    CheckSettings checkSettings() const;
    // How the window shows what its checks decided.
    shell::CheckWindow checkWindow();
    // The number the save of a new invoice took, into NumApunt and, when
    // asked for, into the number field.
    void Seguent_Ordre(const SaveResult &saved, bool numberIsText);
    // The end of a save: the window cleared, or hidden when the entry was
    // reopened from another window.
    void Final_Apunt();
    // The entry log: one row by style key.
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    // What the window shows of the entry, as the log summarises it.
    ShownEntry shownEntry() const;
    // The client of the entry: the key of the chosen line of ListClients while
    // the client field shows that line's name; none otherwise (and in shop mode).
    std::optional<qint32> chosenClient() const;
    // The rates the entry's amounts are computed at: the year's, or those a
    // reopened invoice was saved with.
    SlotRates entryRates() const;
    bool clientPaysSurcharge() const;
    // The VAT panel (in shop mode the entry log) to the front.
    void Mostra_PanelIVA();
    // The tab strip's click: the billing panel or the entry panel to the front.
    void TabFacturacion_Click();
    // Toolbar1's clicks by key.
    void runToolbarButton(const QString &key);
    void txtDia_KeyPress(int &KeyAscii);
    // A reopened entry's number shown; its billing lines reloaded through the billing routines.
    void showReopened(const ReopenedEntry &reopened);
    // The date the day and month make, kept and shown in lblFecha; a null one empties it.
    void setEntryDate(const text::Date &date);

    void buildWindow();
    void buildEntryPanel();
    void buildRightStack();
    void wireKeys();
    void wireToolbar();
    void wireAmounts();
    void wireWithholding();
    void wireWithholdingBase();
    void wireWithholdingRate();
    // Focus guard of the withholding fields: true when it sent the focus elsewhere.
    bool withholdingGuard(bool percentage);
    void chooseRate();
    void breakDownAtCombo();
    // The billing document of the entry shown, as the save hands it over;
    // and as its print shows it. client: the entry's client, 0 for none.
    shell::DocumentToSave documentToSave(shell::DocumentKind kind, qint32 client) const;
    shell::DocumentOnScreen documentOnScreen(qint32 number, qint32 client) const;
    // Each entry box and list read into the entry as its text or its choice changes.
    void readBoxes();
    // The lines chosen in the client, sales-type and bank lists into the entry.
    void readLists();
    // An amount the window computed, kept in the entry and shown in its box, not read back.
    void showAmount(QLineEdit *box, const text::Currency &value);
    void showAmount(QLineEdit *box, const text::Currency &value, const QString &text);
    void prepareEntryLog();
    // Runs one step of a load, reset or activation: a failure is noted and
    // the next step runs.
    void step(const char *what, const std::function<void()> &run);
    // The list refilled keeping its chosen line by key; then, when the typed
    // text is not that line's, the first line it begins is chosen.
    void fillList(forms::ListBox *list, const QLineEdit *typed, bool clients);
    void lockComputedFields();
    void fitToolbar();
    void setVatRateCaptions();
    void wireReceipts();
    // The entry fields typed from the keyboard and their lists, field by field.
    void wireFields();
    void wireDay();
    void wireMonth();
    void wireClient();
    void wireSalesType();
    void wireNumber();
    void wireTotal();
    void wireWithholdingAmount();
    void wireBank();
    // Focus guards: true when they sent the focus elsewhere.
    bool slotsGuard();
    bool dateGuard();
    void highlight(QLineEdit *field, QWidget *caption);
    // The first of month, client and sales type (those shown) left empty; nullptr with none.
    QWidget *emptyHeadField() const;
    // The base of the first VAT slot open this year, on the VAT panel; nowhere without a client.
    void toFirstOpenBase();
    // The date and month lock of the day and month typed; on Enter the focus moves on.
    bool confirmMonth(bool enter);
    // The bank list may take the focus: shown, with the treasury module.
    bool bankOpen() const;
    // The day and month typed checked as the entry's date; lblFecha shows it once it is one.
    shell::EntryDateCheck checkedDate();
    // A field the checks send the focus to.
    void focusChecked(shell::EntryField field, int slot);
    // The steps of a save: the checks run, the entry written, what follows it.
    bool runChecks();
    void saveEntry();
    struct SavePlan;
    SavePlan planSave();
    std::optional<IssuedInvoice> invoiceToSave(const SavePlan &plan) const;
    void afterSave(const SavePlan &plan, const EntrySaved &saved);
    // A save that failed: nothing was written; the entry stays to be corrected.
    void saveFailed(const std::exception &e);

    // The lines the client and sales-type lists were last read with, kept
    // until the next read: a list of thousands read at every activation
    // would otherwise give its memory back and take it again each time.
    std::vector<shell::ListItem> clientLines, salesTypeLines;

    // The entry being edited.
    SalesEntry entry;
    // The number of the entry last saved or reopened, which the log's rows carry.
    qint32 NumApunt = 0;
    // A save running.
    bool EnProces = false;
    bool FacturacioFallida = false;
    // A box the window writes is not read back into the entry.
    bool m_showing = false;

    // Outside the containers.
    forms::TabStrip *TabFacturacion = nullptr;
    forms::Label *lbl_titulo_gral = nullptr;
    forms::Label *lblinfo1 = nullptr;
    QLabel *Image2 = nullptr;
    forms::Label *Label1 = nullptr;
    forms::Label *lblproces = nullptr;
    QCheckBox *chk_imprimir = nullptr;
    QToolBar *Toolbar1 = nullptr;

    // The panels.
    BillingPanel *FrameFacturacion = nullptr;
    ReceiptFrame *FRAME_recibos = nullptr;
    SalesVatPanel *PanelIVA = nullptr;

    // The entry log and the lists, stacked on the right.
    QGroupBox *FrameList = nullptr;
    forms::Label *lblListRegistres = nullptr;
    forms::FlexGrid *ListRegistres = nullptr;
    QGroupBox *PanelVendes = nullptr;
    forms::Label *Label_titol_tipus_vendes = nullptr;
    forms::ListBox *ListVendes = nullptr;
    QGroupBox *PanelClients = nullptr;
    forms::Label *lblPanels = nullptr;
    forms::ListBox *ListClients = nullptr;

    // The entry panel.
    QGroupBox *SSPanel2 = nullptr;
    QGroupBox *Frame4 = nullptr;
    forms::Label *lblOrdre = nullptr;
    forms::Label *lblFecha = nullptr;
    forms::Label *lblDia = nullptr;
    QLineEdit *txtDia = nullptr;
    forms::Label *Label6 = nullptr;
    forms::Label *lblMes = nullptr;
    QLineEdit *txtMes = nullptr;
    forms::Label *lblclient = nullptr;
    QLineEdit *txtClient = nullptr;
    forms::Label *lblTipus = nullptr;
    QLineEdit *txtTipus = nullptr;
    forms::Label *lblDescripcio = nullptr;
    forms::Label *lbl_info_rebut = nullptr;
    QLineEdit *txtdescripcio = nullptr;
    forms::ComboBox *cmbSerie = nullptr;
    forms::Label *lbltotal = nullptr;
    QLineEdit *txtTotal = nullptr;
    forms::Label *lblcmbIVA = nullptr;
    forms::ComboBox *CmbIva = nullptr;
    forms::Label *lblRetencio = nullptr;
    QLineEdit *txtBaseIRPF = nullptr;
    QLineEdit *Text1 = nullptr;
    forms::Label *Label9 = nullptr;
    QLineEdit *txtRetencio = nullptr;
    QCheckBox *chk_rebut = nullptr;
    forms::Label *lblINFO = nullptr;
    QGroupBox *FrameTesoreria = nullptr;
    forms::ComboBox *ListEntitats = nullptr;
};

// Reopens a saved issued invoice of the open year in the sales window.
void Modifica_FraOut(const QString &number);
// Reopens a saved draft, quotation, pro-forma or delivery note of the open
// year in the sales window: the first non-empty text of the four, in the
// order of shell::kReopenOrder, is its number.
void Modifica_Document(const QStringList &numbers);

// The line of that key chosen; none when the list holds no line of it (never
// another of the same name).
void selectByKey(forms::ListBox *list, qint32 key);

} // namespace sales
