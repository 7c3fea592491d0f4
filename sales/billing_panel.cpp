/*
 * Builds the billing panel, wires its controls and keeps the line editors, the work table and the
 * grid in step. A line goes from the editors through Calcula_Import_Linia into the table; the grid
 * is then refilled from the table and the sums per rate are handed to the host. The Id box is the
 * shared state: empty, the add button stores a new line; filled, it rewrites that line. The host
 * supplies the client and the date and is told of focus, document type and line changes. The
 * controls must be built before they are wired.
 */
#include "sales/billing_panel.h"

#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "sales/formvendes_p.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/state.h"
#include "shell/main_window/menus.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <exception>

namespace sales {

using namespace forms;
using shell::DocumentKind;
using strings::str;

namespace {

constexpr VbColor LightYellow = 0xC0FFFF;
constexpr VbColor FocusGreen = 0xC0FFC0;
constexpr VbColor GridTitleBack = 0xC0;
constexpr VbColor OptionColour = 0x800000;
constexpr VbColor ReopenedColour = 0xC0;
constexpr int kDetailsTab = 2;

// Asked at each use rather than kept in the panel, so computing and showing follow whatever
// shell::wholeUnits() answers at that moment.
bool pesetas()
{
    return shell::wholeUnits();
}

// Shows a failure as the panel reports it; the editors and grid stay as they were.
void showFailure(const std::exception &e)
{
    MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
    shell::Missatge_Barra(QString());
}

// Rewrites the editor itself, so the user sees the value the computation uses. A text that is
// already a number is left alone; the change event this rewriting sets off therefore finds nothing
// more to correct.
void zeroIfBad(QLineEdit *e)
{
    if (e->text().isEmpty() || !shell::Es_Import(e->text()))
        e->setText(QStringLiteral("0"));
}

// Where Enter (when it may leave) and the arrows send the focus from the line
// editors (quantity, price, discount, rate list); -1 stays.
struct KeyMoves {
    // Each value is an editor number as editorWidget() takes it: 0 quantity, 1 price, 2 discount,
    // 3 rate list, 4 concept.
    int enter, down, right, up, left;
};
// Indexed by the editor that has the focus. Down in the price gives 2, the discount; Up in the
// discount gives 0, the quantity, while Left gives 1, the price. The concept has no row, so
// wireEditor must not install the key handler for it.
constexpr KeyMoves kMoves[] = {
    {1, 1, 1, -1, -1}, // quantity -> price
    {2, 2, 2, 0, 0}, // price
    {3, 3, 3, 0, 1}, // discount
    {4, -1, 4, -1, 2}, // rate list: Up and Down change its item
};

// The number editors (0 quantity, 1 price, 2 discount) rewritten in their
// display format; a text that is no amount is left for the key-release check
// and the computation.
void reformat(QLineEdit *e, int index)
{
    // A lone "-" is left as typed, since it may be the start of a negative number.
    if (e->text().isEmpty() || !shell::Es_Import(e->text()) || e->text() == QLatin1String("-"))
        return;
    if (index == 0)
        e->setText(shell::Format_Preu(shell::amountOrZero(e->text(), false)));
    else if (index == 1)
        e->setText(shell::formatAmountText(e->text()));
    else // a percentage shown as the year shows amounts, rounded as the line amount takes it
        e->setText(shell::formatAmount(shell::amountOrZero(e->text()), shell::wholeUnits()));
}

} // namespace

BillingPanel::BillingPanel(forms::Form &form, Host &host)
    : QGroupBox(&form)
    , m_form(form)
    , m_host(host)
{
    // First, because the wiring below reads the control pointers that build() sets.
    build();
    // Editors 0 to 4 in the numbering of editorWidget().
    for (int e = 0; e < 5; ++e)
        wireEditor(e);
    wirePaymentTerms();
    wireButtons();
}

// ---- Building ----

void BillingPanel::build()
{
    place(this, "FrameFacturacion", 120, 1200, 11055, 5505);
    makeOpaque(this);

    // The document types at the top right, one under another.
    Frame3 = opaqueFrame(this, "Frame3", 8820, 120, 2115, 1620);
    // Rows are as far apart as an option is high, 285, so the options touch without overlapping:
    // row 4 starts at 1260 and ends at 1545, inside the frame's 1620. Having Frame3 as their
    // common parent also makes Qt keep them mutually exclusive.
    const auto option = [this](const char *name, const QString &caption, int row) {
        return place(new QRadioButton(caption, Frame3), name, 120, 120 + row * 285, 1875, 285);
    };
    OpFacturacionFactura = option("OpFacturacionFactura", QStringLiteral("Factura"), 0);
    OpFacturacionAlbaran = option("OpFacturacionAlbaran", QStringLiteral("Albaran"), 1);
    OpFacturacionProforma = option("OpFacturacionProforma", QStringLiteral("Proforma"), 2);
    OpFacturacionPresupuesto = option("OpFacturacionPresupuesto", QStringLiteral("Presupuesto"), 3);
    OpFacturacionBorrador = option("OpFacturacionBorrador", QStringLiteral("Borrador"), 4);

    FacRef_Muestra = button(this, "FacRef_Muestra", QString(), 120, 120, 495, kFieldHeight);
    FacRef_Muestra->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    // The line editors: quantity, price, discount and the concept four lines
    // high beside them; under the first two the rate and the amount, then the
    // add button.
    lblFacturacionCantidad = label(this, "lblFacturacionCantidad", QStringLiteral("Cantidad"), 120, 480, 900);
    txtFacturacionCantidad = edit(this, "txtFacturacionCantidad", 120, 735, 900);
    lblFacturacionPrecio = label(this, "lblFacturacionPrecio", QStringLiteral("Precio"), 1080, 480, 1200);
    txtFacturacionPrecio = edit(this, "txtFacturacionPrecio", 1080, 735, 1200);
    lblFacturacionDte = label(this, "lblFacturacionDte", QStringLiteral("% dto."), 2340, 480, 700);
    txtFacturacionDto = edit(this, "txtFacturacionDto", 2340, 735, 700);
    Label13 = label(this, "Label13", QStringLiteral("Iva"), 120, 1110, 900);
    txtFacturacionIVA = combo(this, "txtFacturacionIVA", 120, 1365, 900);
    txtFacturacionIVA->setDropsOnArrival(true);
    lblFacturacionImporte = label(this, "lblFacturacionImporte", QStringLiteral("Importe"), 1080, 1110, 1200);
    txtFacturacionImporte = edit(this, "txtFacturacionImporte", 1080, 1365, 1200);
    // The amount is never typed: it comes from Calcula_Import_Linia or from a loaded line.
    txtFacturacionImporte->setReadOnly(true);
    setBackColor(txtFacturacionImporte, 0xE0E0E0);
    btnFacturacionAlta = button(this, "btnFacturacionAlta", QString(), 2340, 1335, 1680);
    lblFacturacionConcepto = label(this, "lblFacturacionConcepto", QStringLiteral("Concepto"), 4140, 480, 4560);
    txtFacturacionConcepto = place(new QPlainTextEdit(this), "txtFacturacionConcepto", 4140, 735, 4560, 945);
    txtFacturacionConcepto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Enter breaks the line; Tab leaves.
    txtFacturacionConcepto->setTabChangesFocus(true);
    for (QWidget *e : std::initializer_list<QWidget *> {txtFacturacionCantidad, txtFacturacionPrecio, txtFacturacionDto,
             txtFacturacionIVA, txtFacturacionImporte, txtFacturacionConcepto})
        setForeColor(e, 0x800000);

    btnFacturacionModificaLinea = button(this, "btnFacturacionModificaLinea", QString(), 120, 1800, 1680);
    btnFacturacionEliminaLinea = button(this, "btnFacturacionEliminaLinea", QString(), 1860, 1800, 1680);
    btnFacturacionLimpia = button(this, "btnFacturacionLimpia", QString(), 3600, 1800, 495);
    btnFacturacionLimpia->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // A picture without a border; a border only while the mouse holds it down.
    btnFacturacionLimpia->setFlat(true);
    txtFacturacionID = edit(this, "txtFacturacionID", 4140, 1830, 600);
    // Read-only because its text decides between adding and rewriting; Carrega_Linia fills it and
    // the clear empties it.
    txtFacturacionID->setReadOnly(true);
    txtFacturacionID->setAlignment(Qt::AlignCenter);

    GridFacturacion = place(new FlexGrid(this), "GridFacturacion", 120, 2280, 10815, 2190);
    // The line buttons act on the current line.
    GridFacturacion->setSelectsRows(true);

    lblFacturacionFormaPago = label(this, "lblFacturacionFormaPago", QStringLiteral("Forma de pago"), 120, 4545, 3000);
    txtFacturacionFormadePago = edit(this, "txtFacturacionFormadePago", 120, 4800, 3000);
    lblFacturacionEntidadBancaria
        = label(this, "lblFacturacionEntidadBancaria", QStringLiteral("Entidad bancaria"), 3180, 4545, 3000);
    txtFacturacionEntidadBancaria = edit(this, "txtFacturacionEntidadBancaria", 3180, 4800, 3000);
    lblFacturacionCuenta = label(this, "lblFacturacionCuenta", QStringLiteral("Nº cuenta"), 6240, 4545, 2700);
    txtFacturacionCCC = edit(this, "txtFacturacionCCC", 6240, 4800, 2700);
    lblFacturacionVencimiento
        = label(this, "lblFacturacionVencimiento", QStringLiteral("Vencimiento"), 9000, 4545, 1935);
    DtFacturacionVencimiento = place(new DatePicker(this), "DtFacturacionVencimiento", 9000, 4800, 1935, kFieldHeight);
    // Needed because an empty due date is a valid state: clearDueDate() sets one, and setTerms()
    // may pass one on.
    DtFacturacionVencimiento->setAllowsEmpty(true);
    buildReferenceSearch();
    // The panel stays hidden until bringToFront().
    setVisible(false);
}

// The frame spans 120 to 4020 across and 420 to 1740 down. The concept, from 4140, and the line
// buttons, from 1800, therefore stay in sight while a reference is looked up.
void BillingPanel::buildReferenceSearch()
{
    // Over the line editors, from the quantity to the amount, until called.
    FacRef_frame = opaqueFrame(this, "FacRef_frame", 120, 420, 3900, 1320);
    QGroupBox *f = FacRef_frame;
    setBackColor(f, 0xC0C000);
    FacRef_lblTitulo = label(f, "FacRef_lblTitulo", QStringLiteral("REFERENCIAS"), 0, 0, 3900);
    FacRef_lblTitulo->setAlignment(Qt::AlignCenter);
    setBackColor(FacRef_lblTitulo, 0x808000);
    setForeColor(FacRef_lblTitulo, White);
    FacRef_txtReferencia = edit(f, "FacRef_txtReferencia", 120, 420, 3000);
    setBackColor(FacRef_txtReferencia, 0xC0FFFF);
    FacRef_Busca = button(f, "FacRef_Busca", QString(), 3180, 420, 495, kFieldHeight);
    FacRef_Busca->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    FacRef_Referencias = button(f, "FacRef_Referencias", QStringLiteral("Referencias"), 120, 855, 1740);
    FacRef_Cancelar = button(f, "FacRef_Cancelar", QStringLiteral("Cancelar"), 1935, 855, 1740);
    FacRef_frame->setVisible(false);
}

// Replaces the built-in captions with the numbered messages. The invoice and proforma options, the
// rate label and the reference search are not touched here and keep the texts given when they were
// built.
void BillingPanel::setTexts()
{
    lblFacturacionCantidad->setCaption(str(6778));
    lblFacturacionPrecio->setCaption(str(6779));
    lblFacturacionDte->setCaption(str(6780));
    lblFacturacionConcepto->setCaption(str(6781));
    lblFacturacionImporte->setCaption(str(6782));
    lblFacturacionFormaPago->setCaption(str(6783));
    lblFacturacionEntidadBancaria->setCaption(str(6784));
    lblFacturacionVencimiento->setCaption(str(6785));
    lblFacturacionCuenta->setCaption(str(6786));
    btnFacturacionModificaLinea->setText(str(6788));
    btnFacturacionEliminaLinea->setText(str(6789));
    // This is the caption for adding. btnFacturacionModificaLinea_Click puts another one in its
    // place while a line is being modified, and the clear brings this one back.
    btnFacturacionAlta->setText(str(6790));
    OpFacturacionBorrador->setText(str(6791));
    OpFacturacionPresupuesto->setText(str(6792));
    OpFacturacionAlbaran->setText(str(7014));
}

// ---- The window's reset and reopenings ----

void BillingPanel::prepareGrid()
{
    GridFacturacion->setColumnCount(7);
    // In the column order of gridCells(). The widths add up to 10700, which fits the grid's 10815.
    static constexpr int widths[] = {800, 4200, 1200, 1400, 700, 600, 1800};
    static constexpr CellAlign aligns[] = {CellAlign::CenterCenter, CellAlign::LeftCenter, CellAlign::RightTop,
        CellAlign::RightTop, CellAlign::CenterCenter, CellAlign::CenterCenter, CellAlign::RightTop};
    for (int c = 0; c < 7; ++c) {
        GridFacturacion->setColWidth(c, widths[c]);
        GridFacturacion->setColAlignment(c, aligns[c]);
    }
}

// Drops any rate that Carrega_Linia added for an older line. Item 0 is then the zero rate and
// items 1 to 3 the year's rates; the handlers that preselect a rate rely on these positions.
void BillingPanel::fillLineRates(const std::array<text::Currency, 3> &rates)
{
    txtFacturacionIVA->clear();
    txtFacturacionIVA->addItem(QStringLiteral("0"));
    // Written with rateText() so that Carrega_Linia, which searches by the same text, finds a
    // stored rate again.
    for (const text::Currency &rate : rates)
        txtFacturacionIVA->addItem(rateText(rate));
    // No rate is chosen until the user reaches the list or an amount is computed.
    txtFacturacionIVA->setCurrentIndex(-1);
}

// Ends with an empty due date. It also clears the line editors on the way, which drops a
// modification in progress and, once an entry has begun, moves the focus to the quantity.
void BillingPanel::clearDueDate()
{
    DtFacturacionVencimiento->setValue(text::Date::today());
    btnFacturacionLimpia_Click();
    DtFacturacionVencimiento->setValue(text::Date());
}

void BillingPanel::clearPaymentTerms()
{
    for (QLineEdit *e : {txtFacturacionFormadePago, txtFacturacionEntidadBancaria, txtFacturacionCCC})
        e->clear();
}

void BillingPanel::clearGrid()
{
    GridFacturacion->clear();
    // The clear takes the titles too, so they are written again at once.
    Capcalera_Grid();
}

// Also undoes what markReopenedInvoice() and markReopenedDocument() leave behind: disabled options
// and the reopened colour.
void BillingPanel::resetDocumentTypes()
{
    OpFacturacionFactura->setChecked(true);
    for (QRadioButton *o : {OpFacturacionFactura, OpFacturacionBorrador, OpFacturacionPresupuesto,
             OpFacturacionProforma, OpFacturacionAlbaran}) {
        o->setEnabled(true);
        setForeColor(o, OptionColour);
    }
}

void BillingPanel::bringToFront()
{
    setVisible(true);
    raise();
    // Pending events run between showing the panel and setting the focus, because a widget that is
    // not yet visible cannot take the focus at once.
    doEvents();
    txtFacturacionCantidad->setFocus(Qt::OtherFocusReason);
}

// The options exclude one another, so at most one matches; with none checked there is no kind to
// report.
std::optional<DocumentKind> BillingPanel::documentKind() const
{
    // In the order the save examines them.
    const std::pair<QRadioButton *, DocumentKind> options[] = {{OpFacturacionFactura, DocumentKind::Invoice},
        {OpFacturacionBorrador, DocumentKind::Draft}, {OpFacturacionPresupuesto, DocumentKind::Quotation},
        {OpFacturacionProforma, DocumentKind::Proforma}, {OpFacturacionAlbaran, DocumentKind::DeliveryNote}};
    for (const auto &[option, kind] : options)
        if (option->isChecked())
            return kind;
    return std::nullopt;
}

bool BillingPanel::invoiceChosen() const
{
    return OpFacturacionFactura->isChecked();
}

// With the other options disabled, a reopened invoice cannot be turned into another kind. This
// does not check the invoice option itself: it has to be the chosen one already, as
// resetDocumentTypes() leaves it.
void BillingPanel::markReopenedInvoice()
{
    for (QRadioButton *o :
        {OpFacturacionBorrador, OpFacturacionPresupuesto, OpFacturacionProforma, OpFacturacionAlbaran})
        o->setEnabled(false);
    setForeColor(OpFacturacionFactura, ReopenedColour);
}

void BillingPanel::markReopenedDocument(DocumentKind kind)
{
    const std::pair<DocumentKind, QRadioButton *> options[] = {{DocumentKind::Invoice, OpFacturacionFactura},
        {DocumentKind::Draft, OpFacturacionBorrador}, {DocumentKind::Quotation, OpFacturacionPresupuesto},
        {DocumentKind::Proforma, OpFacturacionProforma}, {DocumentKind::DeliveryNote, OpFacturacionAlbaran}};
    // Stands as the fallback for a kind that the table above does not list.
    QRadioButton *chosen = OpFacturacionFactura;
    for (const auto &[k, option] : options)
        if (k == kind)
            chosen = option;
    // Must come before the click below: Qt ignores click() on a disabled button, and a reopened
    // invoice may have left the options disabled.
    for (const auto &[k, option] : options) {
        option->setEnabled(true); // a document may be saved as any kind
        setForeColor(option, option == chosen ? ReopenedColour : OptionColour);
    }
    chosen->setChecked(true);
    chosen->click(); // the type choice's own handling
}

BillingPanel::Terms BillingPanel::terms() const
{
    return {DtFacturacionVencimiento->value(), txtFacturacionFormadePago->text(), txtFacturacionEntidadBancaria->text(),
        txtFacturacionCCC->text()};
}

// Counterpart of terms(): the same four values, written without any check or shortening.
void BillingPanel::setTerms(const Terms &terms)
{
    DtFacturacionVencimiento->setValue(terms.vencimiento);
    txtFacturacionFormadePago->setText(terms.formaPago);
    txtFacturacionEntidadBancaria->setText(terms.entidad);
    txtFacturacionCCC->setText(terms.ccc);
}

void BillingPanel::setDueDate(const text::Date &date)
{
    DtFacturacionVencimiento->setValue(date);
}

// ---- The lines ----

void BillingPanel::Capcalera_Grid()
{
    GridFacturacion->setColumnCount(7);
    // Cuts the grid down to its title row, so the lines have to be added after this call.
    GridFacturacion->setRowCount(1);
    GridFacturacion->setFixedRows(1);
    // The messages in capitals in either language; "ID" and "IVA" as they stand.
    const QStringList titles {QStringLiteral("ID"), str(6781).toUpper(), str(6778).toUpper(), str(6779).toUpper(),
        str(6780).toUpper(), QStringLiteral("IVA"), str(6782).toUpper()};
    for (int c = 0; c < titles.size(); ++c)
        GridFacturacion->cell(0, c)
            .setText(titles[c])
            .setBold(true)
            .setAlignment(CellAlign::CenterCenter)
            .setForeColor(White)
            .setBackColor(GridTitleBack);
}

// Brings the editors into a computable state first and then shows the amount. The quantity, price
// and discount texts may be overwritten with "0" here, so callers that treat an empty editor as an
// error must test it beforehand, as btnFacturacionAlta_Click does.
void BillingPanel::Calcula_Import_Linia()
{
    for (QLineEdit *e : {txtFacturacionCantidad, txtFacturacionPrecio, txtFacturacionDto})
        zeroIfBad(e);
    // The rate has no part in the line amount, but the line is stored with one. Choosing the first
    // item, "0", shows the user which rate that will be.
    if (txtFacturacionIVA->currentIndex() < 0 && txtFacturacionIVA->count() > 0)
        txtFacturacionIVA->setCurrentIndex(0);
    txtFacturacionImporte->setText(shell::Format_Import(lineAmount(
        txtFacturacionCantidad->text(), txtFacturacionPrecio->text(), txtFacturacionDto->text(), pesetas())));
}

// Rebuilds the grid from the work table, never from the editors, so it shows what is really
// stored. Errors are left to the caller, which reports them.
void BillingPanel::OMPLE_GRID_Facturacio()
{
    const shell::OpenYear &year = shell::app().year;
    // Read before the grid is hidden and cleared: if this throws, the old rows are still there and
    // visible.
    const std::vector<BillingLine> lines = listLines(shell::yearContext());
    FlexGrid *g = GridFacturacion;
    // Hidden while the rows are added one by one, so the user does not watch it being refilled.
    g->setVisible(false);
    g->clear();
    Capcalera_Grid();
    VbColor colour = White;
    for (const BillingLine &line : lines) {
        // Switched before use, so the first line is light yellow and the second white.
        colour = colour == White ? LightYellow : White;
        const auto cells = gridCells(line, pesetas());
        // The row count before growing is the index of the new row: 1 for the first line, as the
        // titles take row 0.
        const int row = g->rowCount();
        g->setRowCount(row + 1);
        for (int c = 0; c < 7; ++c)
            g->cell(row, c).setText(cells[static_cast<std::size_t>(c)]).setBackColor(colour);
    }
    g->setVisible(true);

    // The bases come from the stored lines just read, so the host's figures and the grid agree.
    m_host.linesShown(rateBases(lines, year.IVAVendes));
    if (g->rowCount() > 1) {
        // The last line becomes the current one, so the modify and delete buttons act on it until
        // another is picked.
        g->setRow(g->rowCount() - 1);
        g->setCol(6);
    } else {
        // With no lines the title row is current, which currentLineId() reports as 0.
        g->setRow(0);
    }
    // After the current cell, which may scroll: the last nine rows in view.
    if (const int top = firstVisibleRow(g->rowCount()); top > 0)
        g->setTopRow(top);
    if (g->isVisibleTo(window()))
        g->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

// Checks the entry, stores it and refills the grid, in that order. Nothing is written until the
// client, quantity and price have passed; each refusal leaves the typed texts in place.
void BillingPanel::btnFacturacionAlta_Click()
{
    // Without a client the entry ends here, before any editor is checked or changed.
    const std::optional<qint32> client = m_host.lineClient();
    if (!client)
        return;
    if (txtFacturacionCantidad->text().isEmpty()) {
        MsgBox(str(6793));
        txtFacturacionCantidad->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (txtFacturacionPrecio->text().isEmpty()) {
        MsgBox(str(6794));
        txtFacturacionPrecio->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (shell::refuseFraction(txtFacturacionPrecio))
        return;
    if (txtFacturacionDto->text().isEmpty())
        txtFacturacionDto->setText(QStringLiteral("0"));
    if (txtFacturacionIVA->currentIndex() < 0 && txtFacturacionIVA->count() > 0)
        txtFacturacionIVA->setCurrentIndex(0);
    QString typed = txtFacturacionConcepto->toPlainText();
    // The cleaned text goes back into the editor, and the line takes it from there, so what is
    // stored is what the user sees.
    txtFacturacionConcepto->setPlainText(shell::Neteja_Text_SQL(typed));
    // Computed again just before storing, so the amount matches the final texts even if a loaded
    // line had put its own stored amount in the box.
    Calcula_Import_Linia();

    BillingLine line;
    line.fecha = m_host.entryDate();
    line.concepto = txtFacturacionConcepto->toPlainText();
    // The quantity and the rate are plain numbers; the amounts as the year
    // shows them (in pesetas "1.235" is 1235).
    line.unidades = shell::amountOrZero(txtFacturacionCantidad->text(), false);
    line.pvp = shell::amountOrZero(txtFacturacionPrecio->text());
    line.dto = shell::amountOrZero(txtFacturacionDto->text());
    // Taken from the text shown rather than computed separately, so the stored amount has the
    // decimals on display.
    line.importe = shell::amountOrZero(txtFacturacionImporte->text());
    line.iva = shell::amountOrZero(txtFacturacionIVA->currentText(), false);
    line.client = *client;
    line.Ejercicio = shell::app().year.Exercici.toInt();
    try {
        if (txtFacturacionID->text().isEmpty()) {
            addLine(shell::yearContext(), line);
        } else {
            line.Id = txtFacturacionID->text().toInt();
            // Keeps the Id, so the line stays where it was in the grid, which is ordered by Id.
            rewriteLine(shell::yearContext(), line);
        }
        OMPLE_GRID_Facturacio();
    } catch (const std::exception &e) {
        showFailure(e);
        return;
    }
    // Reached only after a successful write and refill. The refill may have moved the focus to the
    // grid; once an entry has begun, clearing afterwards brings it back to the quantity for the
    // next line.
    btnFacturacionLimpia_Click();
    // True after adding or rewriting a line; a deletion passes false.
    m_host.linesChanged(true);
}

void BillingPanel::Carrega_Linia(qint32 Id)
{
    if (Id == 0)
        return; // the header row: no line to load
    try {
        const std::optional<BillingLine> line = loadLine(shell::yearContext(), Id);
        // The line may no longer be in the table; the editors then keep what they hold.
        if (!line)
            return;
        txtFacturacionCantidad->setText(line->unidades.formatPrice());
        txtFacturacionConcepto->setPlainText(line->concepto);
        txtFacturacionPrecio->setText(shell::Format_Import(line->pvp));
        txtFacturacionDto->setText(shell::Format_Import(line->dto));
        // Set after the quantity, price and discount, whose change events recompute the amount: in
        // this order the stored amount is the one that stays on show.
        txtFacturacionImporte->setText(shell::Format_Import(line->importe));
        // A rate of another year's list joins the list until the next reset,
        // so that rewriting the line keeps it rather than taking rate 0.
        const QString rate = rateText(line->iva);
        if (txtFacturacionIVA->findText(rate) < 0)
            txtFacturacionIVA->addItem(rate);
        // Searched again rather than assumed, as the rate may have just been added at the end of
        // the list. It also replaces the "0" that the change events may have chosen above.
        txtFacturacionIVA->setCurrentIndex(txtFacturacionIVA->findText(rate));
        // From here on the add button rewrites this line instead of adding one; the yellow box
        // below makes that visible.
        txtFacturacionID->setText(QString::number(line->Id));
        setBackColor(txtFacturacionID, LightYellow);
        txtFacturacionCantidad->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

// The line shown in the grid's current row, or 0 when there is none: the title row, no row at all,
// or a first cell that is not a number. No stored line is expected to have Id 0, so callers use it
// as "nothing to do".
qint32 BillingPanel::currentLineId() const
{
    const int row = GridFacturacion->currentRow();
    if (row < 1)
        return 0;
    bool ok = false;
    const qint32 id = GridFacturacion->textMatrix(row, 0).toInt(&ok);
    return ok ? id : 0;
}

// Also run by a double click on the grid.
void BillingPanel::btnFacturacionModificaLinea_Click()
{
    const qint32 id = currentLineId();
    if (id == 0)
        return; // the header row: the caption stays as it is
    btnFacturacionAlta->setText(str(6795));
    Carrega_Linia(id);
}

void BillingPanel::btnFacturacionEliminaLinea_Click()
{
    const qint32 id = currentLineId();
    if (id == 0)
        return;
    // Row and Id come from the same current row, so the concept quoted in the question belongs to
    // the line that will be deleted.
    const int row = GridFacturacion->currentRow();
    const QString prompt = QStringLiteral("Desea eliminar la linea: ") + QString::number(id) + QStringLiteral("\r\r")
        + GridFacturacion->textMatrix(row, 1) + QStringLiteral("\r\r");
    // Any answer but Yes leaves the line alone.
    if (MsgBox(prompt, vbYesNo | vbQuestion) != vbYes)
        return;
    try {
        deleteLine(shell::yearContext(), id);
        // The deleted line may be the one loaded in the editors. Were its Id to stay in the box,
        // the next press of the add button would rewrite a row that no longer exists and store
        // nothing.
        btnFacturacionLimpia_Click();
        OMPLE_GRID_Facturacio();
    } catch (const std::exception &e) {
        showFailure(e);
        return;
    }
    m_host.linesChanged(false);
}

// Empties the editors and returns the panel to adding.
void BillingPanel::btnFacturacionLimpia_Click()
{
    // The loaded line's Id goes first, so a clear gives up a modification.
    for (QLineEdit *e : {txtFacturacionID, txtFacturacionCantidad, txtFacturacionPrecio, txtFacturacionDto})
        e->clear();
    // The rate and the amount follow the number editors because emptying those fires their change
    // event, which chooses a rate and writes an amount. In the opposite order both would be filled
    // in again.
    txtFacturacionIVA->setCurrentIndex(-1);
    txtFacturacionImporte->clear();
    txtFacturacionConcepto->clear();
    setBackColor(txtFacturacionID, ButtonFace);
    btnFacturacionAlta->setText(str(6790));
    // Before an entry has begun, as during a reset, the clear must not change the tab or take the
    // focus.
    if (m_host.entryBegun()) {
        m_host.selectDetails();
        txtFacturacionCantidad->setFocus(Qt::OtherFocusReason);
    }
}

// Overwrites all three texts each time, including typed ones. With no client, or one that is not
// found, they become empty, so the terms of a previous client do not linger.
void BillingPanel::Carrega_Forma_Pagament(std::optional<qint32> client)
{
    const PaymentTerms terms = client ? clientPaymentTerms(shell::yearContext(), *client) : PaymentTerms {};
    txtFacturacionFormadePago->setText(terms.FormaPago);
    txtFacturacionEntidadBancaria->setText(terms.Entidad);
    txtFacturacionCCC->setText(terms.ccc);
}

// ---- The reference search ----

void BillingPanel::FacRef_Muestra_Click()
{
    FacRef_frame->setVisible(true);
    // The frame shares its place with the line editors, so it has to be raised above them. The
    // last reference typed is still in its box and is selected when the focus arrives, ready to be
    // replaced.
    FacRef_frame->raise();
    FacRef_txtReferencia->setFocus(Qt::OtherFocusReason);
}

void BillingPanel::FacRef_Busca_Click()
{
    const QString typed = FacRef_txtReferencia->text();
    if (typed.isEmpty())
        return;
    const std::optional<ReferenceHit> hit = findReference(shell::yearContext(), typed);
    if (!hit) {
        MsgBox(str(7007), vbCritical);
        // The search frame stays open so that another reference can be tried.
        return;
    }
    // Only the concept and the price are taken from the reference; the quantity, discount and rate
    // stay as the user left them.
    txtFacturacionConcepto->setPlainText(hit->Descripcion);
    // A price without a value leaves the editor empty; the line computation writes "0".
    txtFacturacionPrecio->setText(hit->Precio ? shell::Format_Import(*hit->Precio) : QString());
    FacRef_frame->setVisible(false);
    QApplication::processEvents();
    m_host.selectDetails();
}

void BillingPanel::FacRef_Cancelar_Click()
{
    FacRef_frame->setVisible(false);
}

// ---- Handlers ----

void BillingPanel::chooseDocumentType(QRadioButton *chosen)
{
    // Only the option that ends up checked may set the bold type and inform the host.
    if (!chosen->isChecked())
        return;
    for (QRadioButton *o : {OpFacturacionFactura, OpFacturacionAlbaran, OpFacturacionBorrador, OpFacturacionPresupuesto,
             OpFacturacionProforma})
        setBold(o, o == chosen);
    // The bank that collected exists for an invoice or a delivery note only.
    m_host.documentTypeChosen(chosen->text(), chosen == OpFacturacionFactura || chosen == OpFacturacionAlbaran);
}

// Switches the tab only when needed, since this runs each time one of the panel's fields receives
// the focus.
void BillingPanel::showDetails()
{
    if (!m_host.detailsInFront())
        m_host.selectDetails();
}

// The numbering that wireEditor(), reformat() and kMoves share. A number from 4 up gives the
// concept, so a new editor needs its own case here as well as its own row in kMoves.
QWidget *BillingPanel::editorWidget(int index) const
{
    switch (index) {
    case 0:
        return txtFacturacionCantidad;
    case 1:
        return txtFacturacionPrecio;
    case 2:
        return txtFacturacionDto;
    case 3:
        return txtFacturacionIVA;
    default:
        return txtFacturacionConcepto;
    }
}

void BillingPanel::wireEditor(int index)
{
    QWidget *widget = editorWidget(index);
    // Null for the rate list and the concept, which are not line edits; the handlers below test it
    // or the index before using it.
    auto *line = qobject_cast<QLineEdit *>(widget);
    const bool number = index <= 2;
    ControlEvents &ev = m_form.events(widget);
    ev.gotFocus = [this, widget, line, number] {
        m_host.panelFieldFocused();
        showDetails();
        setBackColor(widget, FocusGreen);
        if (number && line)
            line->selectAll();
        // Arriving at the list without a choice takes the zero rate, so that Enter can move on
        // without being stopped by an empty text.
        if (widget == txtFacturacionIVA && txtFacturacionIVA->currentIndex() < 0 && txtFacturacionIVA->count() > 0)
            txtFacturacionIVA->setCurrentIndex(0);
    };
    ev.lostFocus = [widget, line, index] {
        setBackColor(widget, White);
        if (line && index <= 2)
            reformat(line, index);
    };
    // The concept keeps the normal keys of a text box: Enter and the arrows work inside the text,
    // and kMoves has no row for it.
    if (index > 3)
        return;
    // Enter never types into these editors: their key-down moves on.
    if (number)
        shell::wireNumberBox(m_form, line, [] {});
    else
        ev.keyPress = [](int &KeyAscii) {
            shell::Separador_Decimal(KeyAscii);
            if (KeyAscii == vbKeyReturn)
                KeyAscii = 0;
        };
    ev.keyDown = [this, line, index](int &KeyCode, int) {
        const KeyMoves &m = kMoves[index];
        int to = -1;
        switch (KeyCode) {
        case vbKeyReturn:
            // Filled before the test for emptiness, so an empty discount never holds Enter back,
            // while an empty quantity or price does.
            if (index == 2 && line->text().isEmpty())
                line->setText(QStringLiteral("0"));
            // The rate list is tested through its own text because line is null for it.
            if (index == 3 ? txtFacturacionIVA->currentText().isEmpty() : line->text().isEmpty())
                return;
            // The price is an amount: a fraction the year does not keep stays, told.
            if (index == 1 && shell::refuseFraction(line)) {
                KeyCode = 0;
                return;
            }
            if (line)
                reformat(line, index);
            to = m.enter;
            break;
        case vbKeyDown:
            to = m.down;
            break;
        case vbKeyRight:
            to = m.right;
            break;
        case vbKeyUp:
            to = m.up;
            break;
        case vbKeyLeft:
            to = m.left;
            break;
        default:
            return;
        }
        // The key keeps its usual effect when there is nowhere to go: Left moves the caret in the
        // quantity, Up and Down change the item in the rate list.
        if (to < 0)
            return;
        // Clearing the code consumes the key, so it does not also act in the editor being left.
        KeyCode = 0;
        editorWidget(to)->setFocus(Qt::OtherFocusReason);
    };
}

void BillingPanel::wirePaymentTerms()
{
    // A highlight while in them, the whole text selected.
    for (QLineEdit *e : {txtFacturacionFormadePago, txtFacturacionEntidadBancaria, txtFacturacionCCC}) {
        // One set of handlers per field, captured by pointer; the fields belong to the panel, as
        // do the handlers' other targets.
        ControlEvents &ev = m_form.events(e);
        ev.gotFocus = [this, e] {
            m_host.panelFieldFocused();
            showDetails();
            setBackColor(e, FocusGreen);
            e->selectAll();
        };
        ev.lostFocus = [e] { setBackColor(e, White); };
    }
    // As wide as the columns they are saved in; what a reopening sets stays whole.
    forms::limitTyping(txtFacturacionFormadePago, 40);
    forms::limitTyping(txtFacturacionEntidadBancaria, 40);
    forms::limitTyping(txtFacturacionCCC, 20);
    // The due date's calendar lit while the picker has the focus and whenever it drops.
    DatePicker *due = DtFacturacionVencimiento;
    ControlEvents &ev = m_form.events(due);
    ev.gotFocus = [this, due] {
        m_host.panelFieldFocused();
        showDetails();
        due->setCalendarBackColor(FocusGreen);
    };
    ev.mouseDown = [due](int, int, int, int) { due->setCalendarBackColor(FocusGreen); };
    ev.lostFocus = [due] { due->setCalendarBackColor(White); };
    connect(due, &DatePicker::droppedDown, this, [due] { due->setCalendarBackColor(FocusGreen); });
}

void BillingPanel::wireButtons()
{
    // Every option shares one handler, which also serves markReopenedDocument() through its
    // click().
    for (QRadioButton *o : {OpFacturacionFactura, OpFacturacionAlbaran, OpFacturacionBorrador, OpFacturacionPresupuesto,
             OpFacturacionProforma})
        m_form.events(o).click = [this, o] { chooseDocumentType(o); };
    m_form.events(FacRef_Muestra).click = [this] { FacRef_Muestra_Click(); };
    m_form.events(FacRef_Busca).click = [this] { FacRef_Busca_Click(); };
    m_form.events(FacRef_Cancelar).click = [this] { FacRef_Cancelar_Click(); };
    m_form.events(FacRef_Referencias).click = [] { shell::Obre_Referencias(); };
    ControlEvents &reference = m_form.events(FacRef_txtReferencia);
    reference.gotFocus = [this] { FacRef_txtReferencia->selectAll(); };
    reference.keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            // Enter is consumed and runs the search, the same as pressing the button beside the
            // box.
            KeyAscii = 0;
            FacRef_Busca_Click();
        }
    };
    m_form.events(btnFacturacionAlta).click = [this] { btnFacturacionAlta_Click(); };
    m_form.events(btnFacturacionModificaLinea).click = [this] { btnFacturacionModificaLinea_Click(); };
    m_form.events(GridFacturacion).dblClick = [this] { btnFacturacionModificaLinea_Click(); };
    m_form.events(btnFacturacionEliminaLinea).click = [this] { btnFacturacionEliminaLinea_Click(); };
    m_form.events(btnFacturacionAlta).gotFocus = [this] { m_host.panelFieldFocused(); };
    ControlEvents &clear = m_form.events(btnFacturacionLimpia);
    clear.click = [this] { btnFacturacionLimpia_Click(); };
    // The clear button shows a border only while the mouse holds it down.
    clear.mouseDown = [this](int, int, int, int) { btnFacturacionLimpia->setFlat(false); };
    clear.mouseUp = [this](int, int, int, int) { btnFacturacionLimpia->setFlat(true); };
    // A click on the rate list while it holds no rate picks the year's first
    // one. The clear empties the list's choice by code, which is no click.
    m_form.events(txtFacturacionIVA).mouseDown = [this](int Button, int, int, int) {
        // Left button only. The list must hold more than one item because item 0 is the zero rate
        // and the year's first rate is item 1.
        if (Button == 1 && txtFacturacionIVA->currentIndex() < 0 && txtFacturacionIVA->count() > 1)
            txtFacturacionIVA->setCurrentIndex(1);
    };
    // Every change but a lone "-" recomputes the amount; an editor emptied
    // (by the clear too) shows "0" at once.
    for (QLineEdit *e : {txtFacturacionCantidad, txtFacturacionPrecio, txtFacturacionDto})
        m_form.events(e).change = [this, e] {
            // A lone "-" has to survive until its digits are typed; computing at that point could
            // replace it with "0" and make a negative number impossible to enter.
            if (e->text() != QLatin1String("-"))
                Calcula_Import_Linia();
        };
}

// Empties the work table for a new document and does nothing when billing is not active for the
// company. A failure is reported here and not passed on, so the caller continues with its
// remaining steps.
void Buida_Linies()
{
    if (!shell::app().company.FacturacioActiva)
        return;
    // Lines left in the work table would go into the next document: a failing
    // emptying is told, not passed over with the reset's other steps.
    try {
        emptyLines(shell::yearContext());
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

} // namespace sales
