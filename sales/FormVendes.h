// FormVendes: the entry window of issued invoices. One global instance, loaded
// on first use and afterwards shown, activated and hidden. This half holds
// the window itself: its controls under their given names, its modes (shop
// tickets, the billing, treasury, receipt and classification modules, the
// window mode), its load, activation, resize and window keys, the reset for
// the next entry, the focus highlight reset, the list fills, the captions and
// the entry log.
#pragma once

#include "platform/forms/form.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "sales/sales_log.h"
#include "shell/document_kind.h"
#include "shell/register_lists.h"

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
struct EntryDateCheck;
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

struct SaveResult;
struct Refusal;
enum class EntryField;

class FormVendes : public forms::Form {
    Q_OBJECT
public:
    FormVendes();

    // Resets the whole window for a new entry; the lists and the log stay.
    void Neteja();
    // The entry fields lose their focus highlight (locked ones keep their grey).
    void NEGRETES();
    // Refill the lists and reselect the line that begins with the typed text.
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Vendes();
    // Refills the bank list keeping the bank shown, unless it shows "Marca".
    void OMPLE_LLISTA_Entitats();
    void Posa_Textos();
    // The window enabled, pending events run, no longer busy.
    void Fi_Proces();
    // Asks before dropping a typed entry; hides the window when nothing is typed.
    void Cancela_Apunt();
    // The save of the entry shown. Refused while a save runs.
    void GrabaApunt();
    // The checks of a save; false after telling the user (or silently, for a
    // first save that only shows the VAT panel).
    bool Valida_Apunt();
    // The number the save of a new invoice took, into NumApunt and, when
    // asked for, into the number field.
    void Seguent_Ordre(const SaveResult &saved, bool numberIsText);
    // The end of a save: the window cleared, or hidden when the entry was
    // reopened from another window.
    void Final_Apunt();
    // A click on the entry log: its modify rows reopen what they name.
    void ListRegistres_Click(int row, int col);
    // The open year's receivable due date of a reopened invoice, kept by its save.
    text::Date VencimentReobert;

    // The entry log: one row by style key, and the summary of the entry shown.
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    void Diari_Apunt(int affected);
    // What the window shows of the entry, as the log summarises it.
    ShownEntry shownEntry() const;

    // The amounts of the VAT panel (sales_totals.h does the sums): every quota,
    // the withholding and the total from the panel, at the rates the entry
    // shows; the breakdown of the typed total at a rate of CmbIva.
    void Calcula_Totals();
    void Desglossa_Total(const text::Currency &rate);
    // A base left: formatted, kept when empty or "-", its quotas for a new entry.
    void txtBase_LostFocus(int slot);
    // The surcharge fields follow the client: shown for one who pays it, else "0".
    void Activa_RE();
    // The client of the entry: the key of the chosen line of ListClients while
    // the client field shows that line's name; none otherwise (and in shop mode).
    std::optional<qint32> chosenClient() const;
    bool clientPaysSurcharge() const;
    // The VAT panel (in shop mode the entry log) to the front.
    void Mostra_PanelIVA();
    // The receipt frame filled from the selected client and shown.
    void Prepara_Rebut();
    // Prints the receipt of a saved entry; a report error goes to the caller.
    void Imprimeix_Rebut(const QString &number);
    void CmbIva_Click();

    // The billing panel.
    void TabFacturacion_Click();
    void Capcalera_Grid();
    void btnFacturacionLimpia_Click();

    // Toolbar1's buttons by key ("Guardar", "Ayuda", "Cancelar"), and their clicks.
    QAction *button(const QString &key) const;
    void runToolbarButton(const QString &key);

    // The billing module as this window runs it: the company's switch, unless
    // the year's document counters could not be made or read at load.
    bool billingActive() const;
    bool FacturacioFallida = false;
    // The record reopened for modification, which the next save replaces:
    // its kind and number. No kind for a new entry.
    struct ReopenedMark {
        std::optional<shell::DocumentKind> kind;
        qint64 number = 0;
    };
    ReopenedMark Reobert;

    // The window's variables.
    qint32 NumApunt = 0;
    QString OrigenApunt; // "aqui": reopened from this window's own log
    bool EnProces = false; // a save is running
    text::Currency BaseNoAplicable;
    // Each slot's quotas as last computed, to four decimals (1 to 3).
    std::array<text::Currency, 4> QuotaIVA {}, QuotaRE {};
    qint32 GrupVenda = 0;
    QString NomGrupVenda;
    qint32 CompteVenda = 0;
    QString NomCompteVenda;

    // Containers.
    QGroupBox *FrameFacturacion, *FrameList, *PanelVendes, *PanelClients, *PanelIVA, *SSPanel2, *FRAME_recibos;
    QGroupBox *Frame4, *FrameTesoreria, *Frame1;
    QCheckBox *chk_imprimir, *chk_rebut;
    QToolBar *Toolbar1;
    forms::TabStrip *TabFacturacion;

    // Outside the containers.
    forms::Label *lbl_titulo_gral, *lblinfo1, *Label1, *lblproces;
    QLabel *Image2;

    // The entry log, the lists.
    forms::FlexGrid *ListRegistres;
    forms::Label *lblListRegistres, *Label_titol_tipus_vendes, *lblPanels;
    forms::ListBox *ListVendes, *ListClients;

    // The VAT panel; the slot arrays run 1 to 3 (0 is unused).
    std::array<QLineEdit *, 4> txtBase {}, txtIVA {}, txtRE {};
    std::array<forms::Label *, 4> lblbase {}, lblQuota {}, lbliva {}, lblRE {};
    forms::ComboBox *CmbClasificacion;
    forms::Label *lblClasificacion, *Label4_relacio_iva, *lblTitol, *Label7, *Label10;
    QFrame *LineClasificacion;

    // The entry panel.
    QLineEdit *txtDia, *txtMes, *txtClient, *txtTipus, *txtdescripcio, *txtTotal, *txtBaseIRPF, *Text1, *txtRetencio;
    forms::ComboBox *cmbSerie, *CmbIva, *ListEntitats;
    forms::Label *Label6, *Label9, *lblOrdre, *lblFecha;
    forms::Label *lblDia, *lblMes, *lblclient, *lblTipus, *lblDescripcio, *lbltotal, *lblcmbIVA, *lblRetencio;
    forms::Label *lbl_info_rebut, *lblINFO;

    // The receipt frame: the five concept lines, 0 to 4.
    std::array<QLineEdit *, 5> txt_rebut_concepte {};
    QPushButton *btn_rebut_grava, *btn_rebut_cancela;
    forms::Label *lbl_rebut_num, *lbl_rebut_data, *lblTitulo, *Label3, *lbl_rebut_nif, *lbl_rebut_poblacio;
    forms::Label *lbl_rebut_domicili, *lbl_rebut_client;

    // The billing panel.
    QRadioButton *OpFacturacionFactura, *OpFacturacionAlbaran, *OpFacturacionBorrador, *OpFacturacionPresupuesto,
        *OpFacturacionProforma;
    forms::FlexGrid *GridFacturacion;
    QGroupBox *Frame3; // the document types
    QLineEdit *txtFacturacionID, *txtFacturacionCantidad, *txtFacturacionPrecio, *txtFacturacionDto,
        *txtFacturacionImporte;
    QPlainTextEdit *txtFacturacionConcepto;
    forms::ComboBox *txtFacturacionIVA;
    QLineEdit *txtFacturacionFormadePago, *txtFacturacionEntidadBancaria, *txtFacturacionCCC;
    forms::DatePicker *DtFacturacionVencimiento;
    forms::Label *lblFacturacionCantidad, *lblFacturacionPrecio, *lblFacturacionDte, *lblFacturacionConcepto,
        *lblFacturacionImporte, *lblFacturacionFormaPago, *lblFacturacionEntidadBancaria, *lblFacturacionVencimiento,
        *lblFacturacionCuenta, *Label13;
    QPushButton *btnFacturacionModificaLinea, *btnFacturacionEliminaLinea, *btnFacturacionAlta, *btnFacturacionLimpia;
    // The reference search over the line editors, and the button that calls it.
    QPushButton *FacRef_Muestra;
    QGroupBox *FacRef_frame;
    forms::Label *FacRef_lblTitulo;
    QLineEdit *FacRef_txtReferencia;
    QPushButton *FacRef_Busca, *FacRef_Referencias, *FacRef_Cancelar;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    void buildWindow();
    void buildEntryPanel();
    void buildRightStack();
    void buildReceiptFrame();
    void buildBillingPanel();
    void buildReferenceSearch();
    void wireKeys();
    void wireAmounts();
    void wireBase(int slot);
    void wireWithholding();
    // Focus guard of the withholding fields: true when it sent the focus elsewhere.
    bool withholdingGuard(bool percentage);
    void chooseRate();
    void breakDownAtCombo();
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
    void wireSave();
    void wireReceipts();
    // The entry fields typed from the keyboard and their lists.
    void wireFields();
    // Focus guards: true when they sent the focus elsewhere.
    bool slotsGuard();
    bool dateGuard();
    void highlight(QLineEdit *field, QWidget *caption);
    // The day and month typed checked as the entry's date; lblFecha shows it once it is one.
    shell::EntryDateCheck entryDate();
    // The save's date check, told; false after telling it.
    bool checkSavedDate();
    // A refusal of the checks told; the focus to its field. Always false.
    bool refuse(const Refusal &r);
    QWidget *fieldOf(EntryField field) const;
    // The first of month, client and sales type (those shown) left empty; nullptr with none.
    QWidget *emptyHeadField() const;
    // The base of the first VAT slot open this year, on the VAT panel; nowhere without a client.
    void toFirstOpenBase();
    // The date and month lock of the day and month typed; on Enter the focus moves on.
    bool confirmMonth(bool enter);

    // The lines the client and sales-type lists were last read with, kept
    // until the next read: a list of thousands read at every activation
    // would otherwise give its memory back and take it again each time.
    std::vector<shell::ListItem> clientLines, salesTypeLines;

public:
    void txtDia_KeyPress(int &KeyAscii);
    void txtClient_KeyPress(int &KeyAscii);
    void ListVendes_KeyPress(int &KeyAscii);
    void ListEntitats_KeyPress(int &KeyAscii);
    // A reopened entry's number: its billing lines reloaded through the billing routines.
    void lblOrdre_Change();
};

// Reopens a saved issued invoice of the open year in the sales window.
void Modifica_FraOut(const QString &number);
// Reopens a saved draft, quotation, pro-forma or delivery note of the open
// year in the sales window: the first non-empty text of the four, in the
// order of shell::kReopenOrder, is its number.
void Modifica_Document(const QStringList &numbers);
void Modifica_Document(shell::DocumentKind kind, const QString &number);
// The end of both reopenings: the window shown in modify mode (F5) with 726;
// a failure told, the pointer and status bar restored.
void showReopened(FormVendes &w);
void reopenFailed(const std::exception &e);

// The line of that key chosen; none when the list holds no line of it (never
// another of the same name).
void selectByKey(forms::ListBox *list, qint32 key);

// The window's rate captions: the rate as its number's text and " %" ("21 %", "5,2 %").
QString rateCaption(const text::Currency &rate);

} // namespace sales
