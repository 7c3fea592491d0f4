/*
 * Runs the sales entry window: typed texts and list choices flow through change handlers into the
 * shared entry, while the toolbar, the keys and the panels lead to saving, emptying or closing.
 * Loading checks the billing numbering first, since its outcome decides which captions, locks and
 * panels the later steps set up, then resets the window and fills the lists; activation reads the
 * lists again. With billing active the amounts come from the invoice lines and the computed fields
 * are locked. Amounts set by the program go through showAmount, which writes the entry itself and
 * keeps the handlers quiet.
 */
#include "sales/FormVendes.h"
#include "sales/formvendes_p.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "sales/billing_panel.h"
#include "sales/receipt_frame.h"
#include "sales/sales_totals.h"
#include "shell/common/amounts.h"
#include "shell/common/billing_documents.h"
#include "shell/common/entry_log.h"
#include "shell/common/entry_toolbar.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/lookups.h"
#include "shell/common/register_lists.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"
#include "shell/settings/report_setup.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <exception>

namespace sales {

using namespace forms;
using detail::rateNumber;
using detail::setBold;
using detail::shopMode;
using strings::str;

namespace {

// Computed fields while the billing module is on.
constexpr VbColor LockedGrey = 0xE0E0E0;

const shell::OpenCompany &company()
{
    return shell::app().company;
}

// Reads both kinds of lock that lockComputedFields sets: the read-only flag of a line edit and,
// for other widgets, the "locked" property, which counts as false where it was never set.
bool isLocked(const QWidget *w)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->isReadOnly();
    return w->property("locked").toBool();
}

} // namespace

FormVendes::FormVendes()
    : Form(WindowKind::MdiChild)
{
    // The controls have to exist before anything below can be connected to them.
    buildWindow();
    // Before any handler: a box's handlers find the entry already read.
    readBoxes();
    wireToolbar();
    wireKeys();
    wireAmounts();
    wireReceipts();
    wireFields();
    events(ListRegistres).click = [this] { ListRegistres_Click(ListRegistres->mouseRow(), ListRegistres->mouseCol()); };
    events(TabFacturacion).click = [this] { TabFacturacion_Click(); };
    // Moving over the bare window empties the field hint.
    events(this).mouseMove = [](int, int, int, int) { statusPanels().setText(StatusPanels::Hint, QString()); };
}

void FormVendes::wireToolbar()
{
    for (QAction *a : Toolbar1->actions()) {
        if (a->isSeparator())
            continue;
        const QString key = a->data().toString();
        connect(a, &QAction::triggered, this, trapped(this, [this, key] { runToolbarButton(key); }));
        // Clicking a button leaves the focus in the field being edited, as the button itself can't
        // take it.
        if (QWidget *b = Toolbar1->widgetForAction(a))
            b->setFocusPolicy(Qt::NoFocus);
    }
}

void FormVendes::wireKeys()
{
    setKeyPreview(true);
    ControlEvents &window = events(this);
    window.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyEscape) {
            KeyCode = 0;
            // An entry reopened by another window is dropped without a question.
            if (entry.reopened && !entry.fromLog)
                Neteja();
            // After the reset above the day is empty, so this call hides the window at once; with
            // a day still typed it asks first and at most empties the entry.
            Cancela_Apunt();
        } else if (KeyCode == vbKeyAdd) {
            KeyCode = 0;
            GrabaApunt();
        }
    };
    // Neither Escape nor "+" ever reaches a field, whichever key typed it.
    window.keyPress = [](int &KeyAscii) {
        if (KeyAscii == 27 || KeyAscii == 43)
            KeyAscii = 0;
    };
    window.keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(QStringLiteral("ventas"), shell::vbMaximizedFocus);
    };
}

// Turns a throw of one step into a logged warning so that the steps after it still run; what only
// serves the message. A step whose failure must stop the work can't be run through here, as the
// caller isn't told of it.
void FormVendes::step(const char *what, const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::exception &e) {
        qWarning("velmora: FormVendes, %s: %s", what, e.what());
    } catch (...) {
        qWarning("velmora: FormVendes, %s failed", what);
    }
}

// The company's setting and the outcome of the numbering check together: with billing set but the
// check failed, this gives false although FacturacioActiva stays true. Code that depends on usable
// counters has to ask here and not read the setting alone.
bool FormVendes::billingActive() const
{
    return company().FacturacioActiva && !FacturacioFallida;
}

void FormVendes::onLoad()
{
    setBusyPointer(false);
    FacturacioFallida = false;
    // With no document routines registered, or none for the numbering, the check is passed over
    // and billing stays on.
    if (company().FacturacioActiva) {
        // Every later save reads and moves the year's counters: without them
        // the window runs without billing, and says why.
        if (const shell::DocumentRoutines *billing = shell::documentRoutines(); billing && billing->verifyNumbering) {
            try {
                billing->verifyNumbering(shell::yearContext(), shell::app().year.Exercici.toInt());
            } catch (const std::exception &e) {
                // Set before the message opens, so that whatever asks billingActive while it is up
                // already gets false.
                FacturacioFallida = true;
                MsgBox(str(9500) + QStringLiteral("\r\r") + shell::errorText(e), vbCritical);
            }
        }
    }

    FrameFacturacion->prepareGrid();
    // Has to follow the numbering check, because the billing captions are set only while
    // billingActive holds.
    Posa_Textos();
    EnProces = false;

    prepareEntryLog();
    shell::Missatge_Barra(QString());

    // From here on a failing step is passed over.
    step("rates", [this] {
        // Emptied first, so that loading the window again doesn't list the rates twice.
        CmbIva->clear();
        if (!shopMode()) {
            // The lines become "0", the year's rates in their order and text 6749 at the end, with
            // none chosen.
            CmbIva->addItem(QStringLiteral("0"));
            for (const text::Currency &rate : shell::app().year.IVAVendes)
                CmbIva->addItem(rateNumber(rate));
            CmbIva->addItem(str(6749));
            CmbIva->setCurrentIndex(-1);
            setVatRateCaptions();
            PanelIVA->hideSlotsWithoutRate(shell::app().year.IVAVendes);
        } else {
            for (QWidget *w : std::initializer_list<QWidget *> {txtClient, lblclient, CmbIva, lblcmbIVA})
                w->setVisible(false);
            CmbIva->addItem(QStringLiteral("0"));
            CmbIva->setCurrentIndex(-1);
        }
    });
    step("treasury", [this] {
        FrameTesoreria->setVisible(company().TresoreriaActiva);
        if (company().TresoreriaActiva)
            OMPLE_LLISTA_Entitats();
    });
    step("reset", [this] {
        entry.fromLog = false;
        Neteja();
    });
    step("receipts", [this] {
        if (shell::receipts().GnradocActiu)
            chk_rebut->setVisible(true);
    });
    // Filled after the reset, so that the search by typed text starts from the emptied boxes and
    // not from what an earlier entry left in them.
    step("clients", [this] { OMPLE_LLISTA_Clients(); });
    step("sales types", [this] { OMPLE_LLISTA_Vendes(); });
    step("size", [this] { onResize(); });
}

void FormVendes::prepareEntryLog()
{
    shell::prepareEntryLog(*ListRegistres);
    lblListRegistres->setCaption(str(614));
    Escriu_Diari(shell::entryLogTitle(QDateTime::currentDateTime()), QStringLiteral("titol"), QString());
    events(ListRegistres).hint = str(630);
}

// Reads the lists again on each activation, so that clients, accounts or banks changed elsewhere
// show on return. Each part is a step of its own: a failed read of the clients doesn't keep the
// sales types or the status line from being refreshed.
void FormVendes::onActivate()
{
    step("window state", [this] { shell::applyWindowMode(frameWidget()); });
    step("clients", [this] { OMPLE_LLISTA_Clients(); });
    step("sales types", [this] { OMPLE_LLISTA_Vendes(); });
    if (company().TresoreriaActiva)
        step("banks", [this] { OMPLE_LLISTA_Entitats(); });
    step("status", [this] { shell::Missatge_Barra(lblproces->caption()); });
    if (billingActive())
        step("tab", [this] { TabFacturacion_Click(); });
}

void FormVendes::onResize()
{
    // Sizes the window only with this setting on. A maximised window is restored first, since it
    // is then given the fixed working size, and the size test below leaves nothing more to do for
    // a resize event that this resizing brings.
    if (!shell::app().ui.PantallesMaximitzades)
        return;
    QWidget *w = frameWidget();
    if (w->isMaximized())
        w->showNormal();
    // Unlike shell::keepDesignSize, a minimised window is sized too.
    if (twipsWidth(w) != shell::kWorkingWidthTwips || twipsHeight(w) != shell::kWorkingHeightTwips)
        resizeTwips(w, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
}

void FormVendes::setVatRateCaptions()
{
    const shell::OpenYear &y = shell::app().year;
    PanelIVA->showRates(y.IVAVendes, y.RecarrecEquiv);
}

void FormVendes::lockComputedFields()
{
    for (QLineEdit *e : {txtTotal, txtdescripcio, txtRetencio}) {
        e->setReadOnly(true);
        setBackColor(e, LockedGrey);
    }
    PanelIVA->lock(LockedGrey);
    // A combo box has no read-only flag like that of a line edit, so the property marks it for
    // isLocked; without it NEGRETES would paint the grey box white again.
    CmbIva->setProperty("locked", true);
    CmbIva->setEnabled(false);
    setBackColor(CmbIva, LockedGrey);
}

// Brings the window back to an empty entry, each part as a step so that one failure doesn't leave
// the rest of the old entry standing. Most of the entry empties itself, because clearing a box
// fires the handler that readBoxes connected to it; what has no such box is cleared by hand.
void FormVendes::Neteja()
{
    const shell::OpenCompany &c = company();
    step("status", [] {
        shell::Missatge_Barra(QStringLiteral("Limpiando..."));
        doEvents();
    });
    step("frames", [this] {
        FRAME_recibos->setVisible(false);
        PanelIVA->setVisible(false);
    });
    step("fields", [this] {
        setEntryDate(text::Date());
        lblOrdre->setCaption(QString());
        for (QLineEdit *e : {txtDia, txtMes, txtClient, txtdescripcio})
            e->clear();
        cmbSerie->setCurrentIndex(-1);
        txtTotal->setText(QStringLiteral("0"));
    });
    step("rate combo", [this] {
        CmbIva->setVisible(true);
        lblcmbIVA->setVisible(true);
    });
    step("slots", [this] {
        const shell::OpenYear &y = shell::app().year;
        PanelIVA->clearSlots(y.IVAVendes, y.RecarrecEquiv);
    });
    // No change handler covers these four, so they would carry over into the next entry if they
    // weren't cleared here. Clearing reopened also makes newEntry true and returns entryRates to
    // the year's rates.
    entry.baseOutsideSlots = text::Currency();
    entry.fromLog = false;
    entry.dueDate = text::Date();
    entry.reopened.reset();
    step("end of process", [this] { Fi_Proces(); });
    step("close button", [this] { button(QStringLiteral("Cancelar"))->setText(str(308)); });
    step("receipt lines", [this] { FRAME_recibos->clearConcepts(); });
    step("withholding", [this] {
        for (QLineEdit *e : {txtRetencio, txtBaseIRPF, Text1})
            e->setText(QStringLiteral("0"));
        txtTipus->clear();
    });
    step("process label", [this] {
        lblproces->setCaption(QString());
        lblINFO->setVisible(false);
    });
    step("banks", [this] {
        // While "Marca" is shown OMPLE_LLISTA_Entitats returns without reading, so the combo is
        // emptied first to let the refill through.
        if (ListEntitats->currentText() == QLatin1String("Marca")) {
            ListEntitats->clear();
            OMPLE_LLISTA_Entitats();
        }
        ListEntitats->setCurrentIndex(-1);
    });
    step("classification", [this, &c] { PanelIVA->offerClassification(c.IntracomunitariaActiva); });
    if (!billingActive()) {
        step("tab", [this] { TabFacturacion_Click(); });
        step("tab strip", [this] { TabFacturacion->setVisible(false); });
    } else {
        // Locked again at each reset while billing is active, as the amounts then come from the
        // lines and not from typing.
        step("locks", [this] { lockComputedFields(); });
        step("billing controls", [this] {
            TabFacturacion->setVisible(true);
            chk_imprimir->setVisible(true);
        });
        step("line rates", [this] { FrameFacturacion->fillLineRates(shell::app().year.IVAVendes); });
        step("due date", [this] { FrameFacturacion->clearDueDate(); });
        step("payment terms", [this] {
            FrameFacturacion->clearPaymentTerms();
            lblINFO->setVisible(true);
        });
        step("lines", [] { Buida_Linies(); });
        step("grid of lines", [this] { FrameFacturacion->clearGrid(); });
        step("document types", [this] { FrameFacturacion->resetDocumentTypes(); });
    }
    step("withholding fields", [this] {
        // Has the last word on the rate combo: an earlier step showed it whatever the mode, and
        // shop mode hides it again here along with the withholding boxes.
        const bool shown = !shopMode();
        for (QWidget *w :
            std::initializer_list<QWidget *> {CmbIva, lblcmbIVA, txtRetencio, Text1, txtBaseIRPF, lblRetencio, Label9})
            w->setVisible(shown);
    });
    step("status", [] { shell::Missatge_Barra(QString()); });
    step("log", [this] {
        FrameList->setVisible(true);
        FrameList->raise();
        ListRegistres->setVisible(true);
        ListRegistres->raise();
    });
    step("focus", [this] {
        // A disabled widget can't take the focus, and slotsEntered disables the window before a
        // save, so enabling comes before the day box is focused.
        setEnabled(true);
        doEvents();
        txtDia->setFocus(Qt::OtherFocusReason);
        doEvents();
        setBusyPointer(false);
    });
}

// Takes back the highlight of the focused field: labels lose their bold and boxes turn white.
// Locked boxes have to keep their grey, so some are tested with isLocked, while txtRetencio and
// the VAT panel are touched only with billing off.
void FormVendes::NEGRETES()
{
    for (QWidget *l : std::initializer_list<QWidget *> {
             lblDia, lblMes, lblclient, lblDescripcio, lbltotal, lblTipus, lblRetencio, lblcmbIVA, FrameTesoreria})
        setBold(l, false);
    for (QWidget *w : std::initializer_list<QWidget *> {
             txtDia, txtMes, txtClient, txtTipus, txtBaseIRPF, Text1, ListClients, ListVendes, ListEntitats})
        setBackColor(w, White);
    for (QWidget *w : std::initializer_list<QWidget *> {txtdescripcio, txtTotal, CmbIva})
        if (!isLocked(w))
            setBackColor(w, White);
    if (!billingActive()) {
        setBackColor(txtRetencio, White);
        PanelIVA->clearHighlight();
    }
}

// Serves both lists: clients true reads the clients, false the accounts of "Ingresos". The lines
// read are swapped into clientLines or salesTypeLines after the list is filled, so from there on
// read.items holds the previous lines and must not be used. The typed text steers the choice only
// after a complete read.
void FormVendes::fillList(ListBox *list, const QLineEdit *typed, bool clients)
{
    const store::YearContext ctx = shell::yearContext();
    shell::ListRead read = clients ? shell::readClients(ctx, shell::NameCase::Upper)
                                   : shell::readAccounts(ctx, QStringLiteral("Ingresos"), shell::NameCase::Upper);
    shell::fillKeepingKey(list, read.items);
    (clients ? clientLines : salesTypeLines).swap(read.items);
    if (read.failed) {
        // The lines read so far stay; the caller goes on with its next step.
        shell::tellIncompleteRead(read.failure);
    } else {
        detail::typeAhead(list, typed->text());
    }
    // A refill chooses in silence: its chosen line is read here.
    readLists();
}

std::optional<qint32> FormVendes::chosenClient() const
{
    // Shop mode hides the client box, so a client still held by the entry is not passed on.
    if (shopMode())
        return std::nullopt;
    return entry.client();
}

bool FormVendes::clientPaysSurcharge() const
{
    const std::optional<qint32> client = chosenClient();
    // Without a client the surcharge question isn't asked and the answer is false.
    return client && shell::Client_Te_RE(dao::Value(*client));
}

void FormVendes::OMPLE_LLISTA_Clients()
{
    fillList(ListClients, txtClient, true);
}

void FormVendes::OMPLE_LLISTA_Vendes()
{
    fillList(ListVendes, txtTipus, false);
}

void FormVendes::OMPLE_LLISTA_Entitats()
{
    // An invoice collected through the portfolio keeps its mark until the reset.
    if (ListEntitats->currentText() == QLatin1String("Marca"))
        return;
    FrameTesoreria->setVisible(true);
    shell::ListRead read = shell::readBanks(shell::yearContext(), shell::NameCase::AsStored);
    // A first empty line: no bank, the invoice left pending.
    if (!read.items.empty())
        read.items.insert(read.items.begin(), shell::ListItem {0, QString()});
    // The account chosen stays by its key: two accounts may share a name.
    shell::fillKeepingKey(ListEntitats, read.items);
    readLists();
    if (read.failed) {
        shell::tellIncompleteRead(read.failure);
        return;
    }
    doEvents();
}

void FormVendes::Posa_Textos()
{
    FRAME_recibos->setTexts();
    lblDia->setCaption(str(601));
    lblclient->setCaption(str(602));
    lblTipus->setCaption(str(603));
    lbl_info_rebut->setCaption(str(604));
    lblRetencio->setCaption(str(605));
    chk_rebut->setText(str(606));
    lblinfo1->setCaption(str(615));
    shell::setEntryToolbarTexts(*Toolbar1);
    // Comes after the toolbar's texts are set, because it measures the width they need.
    fitToolbar();
    Label_titol_tipus_vendes->setCaption(str(607));
    lblPanels->setCaption(str(608));
    PanelIVA->setTexts();
    FrameTesoreria->setTitle(str(6758));
    lbl_titulo_gral->setCaption(str(613));
    setWindowTitle(str(613));

    if (!billingActive())
        return;
    FrameFacturacion->setTexts();
    TabFacturacion->tabs().setCaption(2, str(6787));
}

void FormVendes::Fi_Proces()
{
    setEnabled(true);
    // Events still waiting are handled while EnProces is set; the flag falls only afterwards.
    doEvents();
    EnProces = false;
}

// A typed day means an entry is under way. Then a yes empties it but leaves the window open, so
// closing takes a second call, and a no changes nothing. With no day typed the window is hidden
// without a question.
void FormVendes::Cancela_Apunt()
{
    if (!txtDia->text().isEmpty()) {
        if (MsgBox(str(618) + str(25), vbYesNo | vbQuestion) == vbYes)
            Neteja();
        return;
    }
    step("hide", [this] { hideForm(); });
    step("process label", [this] { lblproces->setCaption(QString()); });
    step("status", [] { shell::Missatge_Barra(QString()); });
    step("pointer", [] { setBusyPointer(false); });
}

void FormVendes::Escriu_Diari(const QString &text, const QString &style, const QString &label)
{
    shell::Escriu_Diari(*ListRegistres, text, style, label, NumApunt);
}

// Copies what the window shows at this moment, mostly as the texts of the boxes and not as the
// amounts read from them, for the rows of the log. It has to be called before Neteja, which
// empties those boxes. The base outside the slots comes from the entry, where linesShown leaves
// it.
ShownEntry FormVendes::shownEntry() const
{
    ShownEntry e;
    e.modifying = entry.reopened.has_value();
    e.fecha = lblFecha->caption();
    e.client = txtClient->text();
    // isHidden tells the check box's own state; isVisible would also be false whenever the window
    // around it is hidden.
    e.receiptLines = !chk_rebut->isHidden() && chk_rebut->isChecked();
    const std::array<QString, 3> address = FRAME_recibos->address();
    e.domicili = address[0];
    e.poblacio = address[1];
    e.nif = address[2];
    e.concepts = FRAME_recibos->concepts();
    e.tipus = txtTipus->text();
    e.descripcio = txtdescripcio->text();
    e.serie = cmbSerie->currentText();
    e.intraCommunity = company().IntracomunitariaActiva;
    e.clasificacion = PanelIVA->classification();
    e.billing = billingActive();
    e.document = FrameFacturacion->documentKind();
    e.treasury = company().TresoreriaActiva;
    e.bank = ListEntitats->currentText();
    e.vatSlots = PanelIVA->slotTexts();
    e.baseNoAplicable = entry.baseOutsideSlots;
    e.baseIRPF = txtBaseIRPF->text();
    e.tipusIRPF = Text1->text();
    e.retencio = txtRetencio->text();
    e.total = txtTotal->text();
    return e;
}

void FormVendes::Diari_Apunt(int affected)
{
    shell::writeLogBlock(*ListRegistres, summaryRows(shownEntry(), affected), NumApunt);
}

void FormVendes::TabFacturacion_Click()
{
    // Item 2 is the tab of the billing lines; any other selection brings the general panel to the
    // front and moves the focus there.
    if (TabFacturacion->selectedItem().index == 2) {
        FrameFacturacion->bringToFront();
        return;
    }
    FrameFacturacion->setVisible(false);
    SSPanel2->setVisible(true);
    SSPanel2->raise();
    doEvents();
    (txtTipus->text().isEmpty() ? txtDia : txtBaseIRPF)->setFocus(Qt::OtherFocusReason);
}

void FormVendes::fitToolbar()
{
    // As wide as its buttons need with either caption of the close button
    // ("Cerrar", or "Cancelar" once a day is typed), its right edge kept: no
    // button hides behind an overflow arrow.
    QAction *close = button(QStringLiteral("Cancelar"));
    const QString shown = close->text();
    int width = 0;
    for (const int caption : {308, 6408}) {
        close->setText(str(caption));
        // The layout keeps its computed size, so without this the second caption could be measured
        // with the width of the first.
        Toolbar1->layout()->invalidate();
        width = std::max(width, Toolbar1->sizeHint().width());
    }
    close->setText(shown);
    const QRect at = Toolbar1->geometry();
    width = std::max(width, at.width());
    // With the bar at x 100 and 200 wide, a needed width of 260 moves it to x 40, and its right
    // edge stays at 300. It never gets narrower than it was.
    Toolbar1->setGeometry(at.x() + at.width() - width, at.y(), width, at.height());
}

QAction *FormVendes::button(const QString &key) const
{
    // Searches by the action's object name, not by the data text that wireToolbar hands to
    // runToolbarButton. The callers use the result without testing it, so the close action has to
    // keep the name "Cancelar".
    return Toolbar1->findChild<QAction *>(key);
}

void FormVendes::runToolbarButton(const QString &key)
{
    if (key == QLatin1String("Ayuda")) {
        shell::Obre_Ajuda(QStringLiteral("ventas"), shell::vbMaximizedFocus);
    } else if (key == QLatin1String("Guardar")) {
        // The button saves, whichever tab is in front.
        if (!billingActive())
            MsgBox(str(6641), vbInformation);
        // Runs with billing on or off: the message shown without billing doesn't stop the save.
        GrabaApunt();
    } else {
        // The same rule as for Escape: an entry reopened by another window is emptied first, so
        // Cancela_Apunt finds no day and closes without asking. Every key other than "Ayuda" and
        // "Guardar" ends up here.
        if (entry.reopened && !entry.fromLog)
            Neteja();
        Cancela_Apunt();
    }
}

void FormVendes::Carrega_Forma_Pagament()
{
    // Needs a name in the box as well as a chosen line, so that a line still selected after the
    // box was emptied doesn't count as a client.
    const bool client = !entry.clientName.isEmpty() && entry.clientLine;
    FrameFacturacion->Carrega_Forma_Pagament(client ? std::optional(entry.clientLine->key) : std::nullopt);
}

// ---- What the billing panel asks of the window ----

void FormVendes::panelFieldFocused()
{
    NEGRETES();
}

void FormVendes::panelToFront()
{
    // The VAT panel and the entry log lie where the billing lines do: they
    // come with the general tab, never drawn over the details.
    if (billingActive() && detailsInFront())
        TabFacturacion->setSelectedItem(1);
}

bool FormVendes::detailsInFront() const
{
    return TabFacturacion->selectedItem().index == 2;
}

void FormVendes::selectDetails()
{
    TabFacturacion->setSelectedItem(2);
}

// Gives the client's key only if the typed name equals the chosen line's text exactly, case
// included: "GARC" typed with "GARCIA" chosen is refused. A refusal tells the user, puts the focus
// on the client box and returns nothing, so the caller must stop there.
std::optional<qint32> FormVendes::lineClient()
{
    if (entry.clientName.isEmpty() || !entry.clientLine || entry.clientName != entry.clientLine->text) {
        MsgBox(str(638), vbInformation);
        // Enables the window again before the focus is set, since a disabled box couldn't take it.
        Fi_Proces();
        txtClient->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return entry.clientLine->key;
}

text::Date FormVendes::entryDate() const
{
    return entry.date;
}

bool FormVendes::entryBegun() const
{
    return !txtDia->text().isEmpty() && !txtMes->text().isEmpty() && !txtClient->text().isEmpty()
        && !txtTipus->text().isEmpty();
}

void FormVendes::linesShown(const RateBases &bases)
{
    PanelIVA->showLines(bases, clientPaysSurcharge());
    // b[0] holds the base that belongs to none of the VAT slots; it is kept in the entry, from
    // where shownEntry takes it.
    entry.baseOutsideSlots = bases.b[0];
}

void FormVendes::linesChanged(bool added)
{
    // Totals follow a removed line as well as an added one, but only an added line puts "-" into
    // an empty box. The box's handler then makes "-" the entry's number too.
    Calcula_Totals();
    if (added && txtdescripcio->text().isEmpty())
        txtdescripcio->setText(QStringLiteral("-"));
}

void FormVendes::documentTypeChosen(const QString &caption, bool collected)
{
    lblINFO->setCaption(caption);
    // The bank that collected shows only with the treasury module.
    FrameTesoreria->setVisible(collected && company().TresoreriaActiva);
}

// ---- What the VAT panel asks of the window ----

bool FormVendes::amountsFromLines() const
{
    return billingActive();
}

bool FormVendes::newEntry() const
{
    return !entry.reopened;
}

void FormVendes::upFromFirstBase()
{
    if (bankOpen())
        ListEntitats->setFocus(Qt::OtherFocusReason);
    else
        txtRetencio->setFocus(Qt::OtherFocusReason);
}

// Entering the slots ends the typing of an entry. With the receipt box shown and ticked the
// receipt is prepared first and nothing is saved here; otherwise the save starts at once.
void FormVendes::slotsEntered()
{
    if (shell::receipts().GnradocActiu && !chk_rebut->isHidden() && chk_rebut->isChecked()) {
        Prepara_Rebut();
        return;
    }
    PanelIVA->leaveBase(3);
    // Disabled before the waiting events are handled, so that keys or clicks among them can't
    // change the entry just ahead of the save.
    setEnabled(false);
    doEvents();
    GrabaApunt();
    // The save enables the window when it ends; one that never started leaves it usable.
    if (!EnProces)
        setEnabled(true);
}

void FormVendes::slotRead(int slot, const SlotAmounts &amounts)
{
    // Slots count from 1, so slot 3 goes to index 2. A slot of 0 would wrap to a huge index in the
    // unsigned cast, so callers must pass 1 or more.
    entry.amounts.vatSlots[static_cast<std::size_t>(slot - 1)] = amounts;
}

// ---- The entry read from its boxes and lists ----

namespace {

// The line chosen in a list, as its key and text; none with none chosen.
std::optional<shell::ListItem> chosenLine(const ListBox *list)
{
    const std::optional<qint32> key = shell::chosenKey(list);
    if (!key)
        return std::nullopt;
    return shell::ListItem {*key, list->selectedText()};
}

} // namespace

void FormVendes::readBoxes()
{
    // Connects a box to the part of the entry it feeds. While m_showing is set the handler does
    // nothing; otherwise an amount shown rounded would be read back from its text and replace the
    // exact value that showAmount has just stored.
    const auto read = [this](QLineEdit *box, auto apply) {
        connect(box, &QLineEdit::textChanged, this, [this, apply](const QString &t) {
            if (!m_showing)
                apply(t);
        });
    };
    read(txtDia, [this](const QString &t) { entry.day = t; });
    read(txtMes, [this](const QString &t) { entry.month = t; });
    read(txtClient, [this](const QString &t) { entry.clientName = t; });
    read(txtTipus, [this](const QString &t) { entry.salesTypeName = t; });
    read(txtdescripcio, [this](const QString &t) { entry.number = t; });
    read(txtBaseIRPF, [this](const QString &t) { entry.amounts.baseIRPF = shell::readAmount(t); });
    read(Text1, [this](const QString &t) { entry.amounts.tipusIRPF = shell::readAmount(t); });
    read(txtRetencio, [this](const QString &t) { entry.amounts.retencio = shell::amountOrZero(t); });
    read(txtTotal, [this](const QString &t) { entry.amounts.total = shell::readAmount(t); });
    connect(cmbSerie, &QComboBox::currentTextChanged, this, [this](const QString &t) { entry.series = t; });
    // A line chosen in a list is read as it is chosen.
    const auto lists = [this] { readLists(); };
    connect(ListClients, &QListWidget::itemSelectionChanged, this, lists);
    connect(ListVendes, &QListWidget::itemSelectionChanged, this, lists);
    connect(ListEntitats, &QComboBox::currentIndexChanged, this, lists);
    connect(ListEntitats, &QComboBox::editTextChanged, this, lists);
}

// Reads all three lists again whichever of them changed, so it can be called after any choice or
// refill. "Marca" is a mark and not an account: it sets entry.marca and leaves entry.bank empty.
void FormVendes::readLists()
{
    entry.clientLine = chosenLine(ListClients);
    entry.salesLine = chosenLine(ListVendes);
    const QString bank = ListEntitats->currentText();
    entry.marca = bank == QLatin1String("Marca");
    entry.bank = std::nullopt;
    // The blank first line has key 0, but its empty text leaves the bank unset, so that key isn't
    // taken for an account. Text with no list line behind it has an index below 0 and gives no
    // bank either.
    if (!bank.isEmpty() && !entry.marca && ListEntitats->currentIndex() >= 0)
        entry.bank = ListEntitats->itemValue(ListEntitats->currentIndex());
}

void FormVendes::showAmount(QLineEdit *box, const text::Currency &value)
{
    showAmount(box, value, shell::formatAmount(value, shell::wholeUnits()));
}

// Stores the exact value in the entry and shows the given text, which may be rounded or formatted.
// Only the four boxes tested here have an amount to store; for another box just the text changes,
// and as its handler is quiet the entry doesn't learn of it.
void FormVendes::showAmount(QLineEdit *box, const text::Currency &value, const QString &text)
{
    EntryAmounts &a = entry.amounts;
    if (box == txtTotal)
        a.total = value;
    else if (box == txtRetencio)
        a.retencio = value;
    else if (box == txtBaseIRPF)
        a.baseIRPF = value;
    else if (box == Text1)
        a.tipusIRPF = value;
    m_showing = true;
    // Setting even the same text would move the cursor to the end and drop the undo history, so an
    // unchanged box is left alone.
    if (box->text() != text)
        box->setText(text);
    // textChanged is emitted inside setText, so the handlers have already run by now. Left set,
    // the flag would make the entry ignore what the user types next.
    m_showing = false;
}

// Keeps the date and its caption in step, which matters because shownEntry takes the caption and
// entryDate the date. A null date shows as an empty caption.
void FormVendes::setEntryDate(const text::Date &date)
{
    entry.date = date;
    lblFecha->setCaption(date.isNull() ? QString() : date.toQDate().toString(QStringLiteral("dd/MM/yyyy")));
}

SlotRates FormVendes::entryRates() const
{
    // Each table is replaced on its own: an invoice reopened with saved iva but no saved re takes
    // its re from the year.
    SlotRates rates = yearSlotRates();
    // A reopened invoice keeps the rates it was saved with.
    if (entry.reopened && entry.reopened->iva)
        rates.iva = *entry.reopened->iva;
    if (entry.reopened && entry.reopened->re)
        rates.re = *entry.reopened->re;
    return rates;
}

} // namespace sales
