#include "sales/billing_panel.h"

#include "platform/dao/database.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/trap.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "sales/FormVendes.h"
#include "sales/billing_lines.h"
#include "sales/formvendes_p.h"
#include "shell/amounts.h"
#include "shell/general.h"
#include "shell/lookups.h"
#include "shell/menus.h"
#include "shell/state.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <exception>

namespace sales {

using namespace forms;
using strings::str;

namespace {

constexpr VbColor LightYellow = 0xC0FFFF;

bool pesetas()
{
    return shell::wholeUnits();
}

// Shows a failure as the panel reports it; the editors and grid stay as they were.
void showFailure(const std::exception &e)
{
    MsgBox(QStringLiteral("ERROR: ") + QString::fromUtf8(e.what()), vbCritical);
    shell::Missatge_Barra(QString());
}

// The Id in the grid's current row; 0 for the header row or an empty cell.
qint32 currentLineId(FormVendes &w)
{
    const int row = w.GridFacturacion->currentRow();
    if (row < 1)
        return 0;
    bool ok = false;
    const qint32 id = w.GridFacturacion->textMatrix(row, 0).toInt(&ok);
    return ok ? id : 0;
}

void zeroIfBad(QLineEdit *e)
{
    if (e->text().isEmpty() || !shell::Es_Import(e->text()))
        e->setText(QStringLiteral("0"));
}

} // namespace

void Calcula_Import_Linia(FormVendes &w)
{
    for (QLineEdit *e : {w.txtFacturacionCantidad, w.txtFacturacionPrecio, w.txtFacturacionDto})
        zeroIfBad(e);
    if (w.txtFacturacionIVA->currentIndex() < 0 && w.txtFacturacionIVA->count() > 0)
        w.txtFacturacionIVA->setCurrentIndex(0);
    w.txtFacturacionImporte->setText(shell::Format_Import(lineAmount(
        w.txtFacturacionCantidad->text(), w.txtFacturacionPrecio->text(), w.txtFacturacionDto->text(), pesetas())));
}

void OMPLE_GRID_Facturacio(FormVendes &w)
{
    const shell::OpenYear &year = shell::app().year;
    const std::vector<BillingLine> lines = listLines(shell::yearContext());
    FlexGrid *g = w.GridFacturacion;
    g->setVisible(false);
    g->clear();
    w.Capcalera_Grid();
    VbColor colour = White;
    for (const BillingLine &line : lines) {
        colour = colour == White ? LightYellow : White;
        const auto cells = gridCells(line, pesetas());
        const int row = g->rowCount();
        g->setRowCount(row + 1);
        for (int c = 0; c < 7; ++c)
            g->cell(row, c).setText(cells[static_cast<std::size_t>(c)]).setBackColor(colour);
    }
    g->setVisible(true);

    const RateBases bases = rateBases(lines, year.IVAVendes);
    const auto vatPanel = vatSlots(bases, year.IVAVendes, year.RecarrecEquiv, pesetas());
    const bool surcharge = w.clientPaysSurcharge();
    for (std::size_t i = 0; i < 3; ++i) {
        w.txtBase[i + 1]->setText(shell::Format_Import(vatPanel[i].base));
        w.txtIVA[i + 1]->setText(shell::Format_Import(vatPanel[i].vat));
        if (surcharge)
            w.txtRE[i + 1]->setText(shell::Format_Import(vatPanel[i].surcharge));
    }
    w.BaseNoAplicable = bases.b[0];
    if (g->rowCount() > 1) {
        g->setRow(g->rowCount() - 1);
        g->setCol(6);
    } else {
        g->setRow(0);
    }
    // After the current cell, which may scroll: the last nine rows in view.
    if (const int top = firstVisibleRow(g->rowCount()); top > 0)
        g->setTopRow(top);
    if (g->isVisibleTo(&w))
        g->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

void btnFacturacionAlta_Click(FormVendes &w)
{
    const int selected = w.ListClients->listIndex();
    if (w.txtClient->text().isEmpty() || selected < 0 || w.txtClient->text() != w.ListClients->lineText(selected)) {
        MsgBox(str(638), vbInformation);
        w.Fi_Proces();
        w.txtClient->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (w.txtFacturacionCantidad->text().isEmpty()) {
        MsgBox(str(6793));
        w.txtFacturacionCantidad->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (w.txtFacturacionPrecio->text().isEmpty()) {
        MsgBox(str(6794));
        w.txtFacturacionPrecio->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (w.txtFacturacionDto->text().isEmpty())
        w.txtFacturacionDto->setText(QStringLiteral("0"));
    if (w.txtFacturacionIVA->currentIndex() < 0 && w.txtFacturacionIVA->count() > 0)
        w.txtFacturacionIVA->setCurrentIndex(0);
    QString typed = w.txtFacturacionConcepto->toPlainText();
    w.txtFacturacionConcepto->setPlainText(shell::Neteja_Text_SQL(typed));
    Calcula_Import_Linia(w);

    BillingLine line;
    line.fecha = text::Date::fromDisplay(w.lblFecha->caption()).value_or(text::Date());
    line.concepto = w.txtFacturacionConcepto->toPlainText();
    // The quantity and the rate are plain numbers; the amounts as the year
    // shows them (in pesetas "1.235" is 1235).
    line.unidades = shell::amountOrZero(w.txtFacturacionCantidad->text(), false);
    line.pvp = shell::amountOrZero(w.txtFacturacionPrecio->text());
    line.dto = shell::amountOrZero(w.txtFacturacionDto->text());
    line.importe = shell::amountOrZero(w.txtFacturacionImporte->text());
    line.iva = shell::amountOrZero(w.txtFacturacionIVA->currentText(), false);
    line.client = w.ListClients->itemValue(selected);
    line.Ejercicio = shell::app().year.Exercici.toInt();
    try {
        if (w.txtFacturacionID->text().isEmpty()) {
            addLine(shell::yearContext(), line);
        } else {
            line.Id = w.txtFacturacionID->text().toInt();
            rewriteLine(shell::yearContext(), line);
        }
        OMPLE_GRID_Facturacio(w);
    } catch (const std::exception &e) {
        showFailure(e);
        return;
    }
    w.btnFacturacionLimpia_Click();
    w.Calcula_Totals();
    if (w.txtdescripcio->text().isEmpty())
        w.txtdescripcio->setText(QStringLiteral("-"));
}

void Carrega_Linia(FormVendes &w, qint32 Id)
{
    if (Id == 0)
        return; // the header row: no line to load
    try {
        const std::optional<BillingLine> line = loadLine(shell::yearContext(), Id);
        if (!line)
            return;
        w.txtFacturacionCantidad->setText(line->unidades.formatPrice());
        w.txtFacturacionConcepto->setPlainText(line->concepto);
        w.txtFacturacionPrecio->setText(shell::Format_Import(line->pvp));
        w.txtFacturacionDto->setText(shell::Format_Import(line->dto));
        w.txtFacturacionImporte->setText(shell::Format_Import(line->importe));
        // A rate of another year's list joins the list until the next reset,
        // so that rewriting the line keeps it rather than taking rate 0.
        const QString rate = rateText(line->iva);
        if (w.txtFacturacionIVA->findText(rate) < 0)
            w.txtFacturacionIVA->addItem(rate);
        w.txtFacturacionIVA->setCurrentIndex(w.txtFacturacionIVA->findText(rate));
        w.txtFacturacionID->setText(QString::number(line->Id));
        setBackColor(w.txtFacturacionID, LightYellow);
        w.txtFacturacionCantidad->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void Esborra_Linia(qint32 Id)
{
    if (Id != 0)
        deleteLine(shell::yearContext(), Id);
}

void btnFacturacionModificaLinea_Click(FormVendes &w)
{
    const qint32 id = currentLineId(w);
    if (id == 0)
        return; // the header row: the caption stays as it is
    w.btnFacturacionAlta->setText(str(6795));
    Carrega_Linia(w, id);
}

void btnFacturacionEliminaLinea_Click(FormVendes &w)
{
    const qint32 id = currentLineId(w);
    if (id == 0)
        return;
    const int row = w.GridFacturacion->currentRow();
    const QString prompt = QStringLiteral("Desea eliminar la linea: ") + QString::number(id) + QStringLiteral("\r\r")
        + w.GridFacturacion->textMatrix(row, 1) + QStringLiteral("\r\r");
    if (MsgBox(prompt, vbYesNo | vbQuestion) != vbYes)
        return;
    try {
        Esborra_Linia(id);
        w.btnFacturacionLimpia_Click();
        OMPLE_GRID_Facturacio(w);
    } catch (const std::exception &e) {
        showFailure(e);
        return;
    }
    w.Calcula_Totals();
}

void Carrega_Forma_Pagament(FormVendes &w)
{
    const int selected = w.ListClients->listIndex();
    const bool client = !w.txtClient->text().isEmpty() && selected >= 0;
    const PaymentTerms terms =
        client ? clientPaymentTerms(shell::yearContext(), w.ListClients->itemValue(selected)) : PaymentTerms {};
    w.txtFacturacionFormadePago->setText(terms.FormaPago);
    w.txtFacturacionEntidadBancaria->setText(terms.Entidad);
    w.txtFacturacionCCC->setText(terms.ccc);
}

void FacRef_Muestra_Click(FormVendes &w)
{
    w.FacRef_frame->setVisible(true);
    w.FacRef_frame->raise();
    w.FacRef_txtReferencia->setFocus(Qt::OtherFocusReason);
}

void FacRef_Busca_Click(FormVendes &w)
{
    const QString typed = w.FacRef_txtReferencia->text();
    if (typed.isEmpty())
        return;
    const std::optional<ReferenceHit> hit = findReference(shell::yearContext(), typed);
    if (!hit) {
        MsgBox(str(7007), vbCritical);
        return;
    }
    w.txtFacturacionConcepto->setPlainText(hit->Descripcion);
    // A price without a value leaves the editor empty; the line computation writes "0".
    w.txtFacturacionPrecio->setText(hit->Precio ? shell::Format_Import(*hit->Precio) : QString());
    w.FacRef_frame->setVisible(false);
    QApplication::processEvents();
    w.TabFacturacion->setSelectedItem(2);
}

void FacRef_Cancelar_Click(FormVendes &w)
{
    w.FacRef_frame->setVisible(false);
}

void chooseDocumentType(FormVendes &w, QRadioButton *chosen)
{
    if (!chosen->isChecked())
        return;
    w.lblINFO->setCaption(chosen->text());
    for (QRadioButton *o : {w.OpFacturacionFactura, w.OpFacturacionAlbaran, w.OpFacturacionBorrador,
             w.OpFacturacionPresupuesto, w.OpFacturacionProforma}) {
        QFont f = o->font();
        f.setBold(o == chosen);
        o->setFont(f);
    }
    // The bank that collected exists for an invoice or a delivery note only,
    // and only with the treasury module.
    const bool collected = chosen == w.OpFacturacionFactura || chosen == w.OpFacturacionAlbaran;
    w.FrameTesoreria->setVisible(collected && shell::app().company.TresoreriaActiva);
}

namespace {

constexpr VbColor FocusGreen = 0xC0FFC0;

// The billing panel's fields bring their tab to the front when they get the focus.
void showDetails(FormVendes &w)
{
    if (w.TabFacturacion->selectedItem().index != 2)
        w.TabFacturacion->setSelectedItem(2);
}

enum class Editor { Quantity, Price, Discount, Rate, Concept };

// Where Enter (when it may leave) and the arrows send the focus; -1 stays.
struct KeyMoves {
    int enter, down, right, up, left;
};
constexpr KeyMoves kMoves[] = {
    {1, 1, 1, -1, -1}, // quantity -> price
    {2, 2, 2, 0, 0}, // price
    {3, 3, 3, 0, 1}, // discount
    {4, -1, 4, -1, 2}, // rate list: Up and Down change its item
};

QWidget *editorWidget(FormVendes &w, int e)
{
    switch (e) {
    case 0: return w.txtFacturacionCantidad;
    case 1: return w.txtFacturacionPrecio;
    case 2: return w.txtFacturacionDto;
    case 3: return w.txtFacturacionIVA;
    default: return w.txtFacturacionConcepto;
    }
}

// The number editors rewritten in their display format; a text that is no
// amount is left for the key-release check and the computation.
void reformat(QLineEdit *e, bool quantity)
{
    if (e->text().isEmpty() || !shell::Es_Import(e->text()) || e->text() == QLatin1String("-"))
        return;
    if (quantity)
        e->setText(shell::Format_Preu(shell::amountOrZero(e->text(), false)));
    else
        e->setText(shell::formatAmountText(e->text()));
}

void wireEditor(FormVendes &w, int index)
{
    QWidget *widget = editorWidget(w, index);
    auto *line = qobject_cast<QLineEdit *>(widget);
    const bool number = index <= 2;
    ControlEvents &ev = w.events(widget);
    ev.gotFocus = [&w, widget, line, number] {
        w.NEGRETES();
        showDetails(w);
        setBackColor(widget, FocusGreen);
        if (number && line)
            line->selectAll();
        if (widget == w.txtFacturacionIVA && !detail::focusedByMouse()) {
            QApplication::processEvents();
            w.txtFacturacionIVA->showPopup();
            if (w.txtFacturacionIVA->currentIndex() < 0 && w.txtFacturacionIVA->count() > 0)
                w.txtFacturacionIVA->setCurrentIndex(0);
        }
    };
    ev.lostFocus = [widget, line, index] {
        setBackColor(widget, White);
        if (line && index <= 2)
            reformat(line, index == 0);
    };
    if (index > 3)
        return;
    ev.keyPress = [](int &KeyAscii) {
        shell::Separador_Decimal(KeyAscii);
        if (KeyAscii == vbKeyReturn)
            KeyAscii = 0; // Enter never types into these editors
    };
    ev.keyDown = [&w, line, index](int &KeyCode, int) {
        const KeyMoves &m = kMoves[index];
        int to = -1;
        switch (KeyCode) {
        case vbKeyReturn:
            if (index == 2 && line->text().isEmpty())
                line->setText(QStringLiteral("0"));
            if (index == 3 ? w.txtFacturacionIVA->currentText().isEmpty() : line->text().isEmpty())
                return;
            if (line)
                reformat(line, index == 0);
            to = m.enter;
            break;
        case vbKeyDown: to = m.down; break;
        case vbKeyRight: to = m.right; break;
        case vbKeyUp: to = m.up; break;
        case vbKeyLeft: to = m.left; break;
        default: return;
        }
        if (to < 0)
            return;
        KeyCode = 0;
        editorWidget(w, to)->setFocus(Qt::OtherFocusReason);
    };
    if (!number)
        return;
    // A key that leaves no amount empties the editor on its release.
    ev.keyUp = [line](int &, int) {
        const QString t = line->text();
        if (!t.isEmpty() && t != QLatin1String("-") && !shell::Es_Import(t))
            line->clear();
    };
}

// The payment terms: a highlight while in them, the whole text selected; the
// due date's calendar lit while the picker has the focus and whenever it drops.
void wirePaymentTerms(FormVendes &w)
{
    for (QLineEdit *e : {w.txtFacturacionFormadePago, w.txtFacturacionEntidadBancaria, w.txtFacturacionCCC}) {
        ControlEvents &ev = w.events(e);
        ev.gotFocus = [&w, e] {
            w.NEGRETES();
            showDetails(w);
            setBackColor(e, FocusGreen);
            e->selectAll();
        };
        ev.lostFocus = [e] { setBackColor(e, White); };
    }
    DatePicker *due = w.DtFacturacionVencimiento;
    ControlEvents &ev = w.events(due);
    ev.gotFocus = [&w, due] {
        w.NEGRETES();
        showDetails(w);
        due->setCalendarBackColor(FocusGreen);
    };
    ev.mouseDown = [due](int, int, int, int) { due->setCalendarBackColor(FocusGreen); };
    ev.lostFocus = [due] { due->setCalendarBackColor(White); };
    QObject::connect(due, &DatePicker::droppedDown, &w, [due] { due->setCalendarBackColor(FocusGreen); });
}

} // namespace

void wireBillingPanel(FormVendes &w)
{
    for (int e = 0; e < 5; ++e)
        wireEditor(w, e);
    for (QRadioButton *o : {w.OpFacturacionFactura, w.OpFacturacionAlbaran, w.OpFacturacionBorrador,
             w.OpFacturacionPresupuesto, w.OpFacturacionProforma})
        w.events(o).click = [&w, o] { chooseDocumentType(w, o); };
    w.events(w.FacRef_Muestra).click = [&w] { FacRef_Muestra_Click(w); };
    w.events(w.FacRef_Busca).click = [&w] { FacRef_Busca_Click(w); };
    w.events(w.FacRef_Cancelar).click = [&w] { FacRef_Cancelar_Click(w); };
    w.events(w.FacRef_Referencias).click = [] { shell::Obre_Referencias(); };
    ControlEvents &reference = w.events(w.FacRef_txtReferencia);
    reference.gotFocus = [&w] { w.FacRef_txtReferencia->selectAll(); };
    reference.keyPress = [&w](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            FacRef_Busca_Click(w);
        }
    };
    wirePaymentTerms(w);
    // As wide as the columns they are saved in; what a reopening sets stays whole.
    forms::limitTyping(w.txtFacturacionFormadePago, 40);
    forms::limitTyping(w.txtFacturacionEntidadBancaria, 40);
    forms::limitTyping(w.txtFacturacionCCC, 20);
    w.events(w.btnFacturacionAlta).click = [&w] { btnFacturacionAlta_Click(w); };
    w.events(w.btnFacturacionModificaLinea).click = [&w] { btnFacturacionModificaLinea_Click(w); };
    w.events(w.GridFacturacion).dblClick = [&w] { btnFacturacionModificaLinea_Click(w); };
    w.events(w.btnFacturacionEliminaLinea).click = [&w] { btnFacturacionEliminaLinea_Click(w); };
    w.events(w.btnFacturacionAlta).gotFocus = [&w] { w.NEGRETES(); };
    // The clear button shows a border only while the mouse holds it down.
    ControlEvents &clear = w.events(w.btnFacturacionLimpia);
    clear.mouseDown = [&w](int, int, int, int) { w.btnFacturacionLimpia->setFlat(false); };
    clear.mouseUp = [&w](int, int, int, int) { w.btnFacturacionLimpia->setFlat(true); };
    // A click on the rate list while it holds no rate picks the year's first
    // one. The clear empties the list's choice by code, which is no click.
    w.events(w.txtFacturacionIVA).mouseDown = [&w](int Button, int, int, int) {
        if (Button == 1 && w.txtFacturacionIVA->currentIndex() < 0 && w.txtFacturacionIVA->count() > 1)
            w.txtFacturacionIVA->setCurrentIndex(1);
    };
    // Every change but a lone "-" recomputes the amount; an editor emptied
    // (by the clear too) shows "0" at once.
    for (QLineEdit *e : {w.txtFacturacionCantidad, w.txtFacturacionPrecio, w.txtFacturacionDto})
        w.events(e).change = [&w, e] {
            if (e->text() != QLatin1String("-"))
                Calcula_Import_Linia(w);
        };
}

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
