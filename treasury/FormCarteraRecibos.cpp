/*
 * Shows the receivables or the payables in one grid with the portfolio's totals, narrows them to a
 * party, removes a receipt and prints the listing. The selected tab is the only record of the
 * side: side() reads it for the rows, the headings, the removal and the print. Data comes in
 * through readOverview and goes on screen through showFill, called by refresh and onComeBack,
 * which differ in what a failed read leaves behind. The controls must be built before the events
 * are wired, and loading sets the texts before the activation reads the data.
 */
#include "treasury/FormCarteraRecibos.h"

#include "platform/forms/building.h"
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
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/error_text.h"
#include "shell/common/general.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/listing_window.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"
#include "treasury/window_parts.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace treasury {

using namespace forms;
using strings::str;

namespace {

// Header cells: white on dark red.
constexpr VbColor kHeaderBack = 0xC0;
constexpr VbColor kHeaderFore = 0xFFFFFF;
// The grid's columns are known by position: the headings, the widths, the line built in fillGrid
// and the cells Treu_Rebut reads back (0 the key, 2 the due date, 4 the invoice, 5 the total) must
// keep the same order.
constexpr int kColumns = 7;

QLineEdit *totalBox(QWidget *parent, const char *name, int left)
{
    QLineEdit *box = edit(parent, name, left, 330, 1800);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

QToolButton *clearButton(QWidget *parent, const char *name, int top)
{
    return pictureButton(parent, name, 5160, top, 330, 330, QStyle::SP_DialogResetButton);
}

} // namespace

// Wiring comes last: building selects a tab and an order, which would otherwise start a read from
// inside the constructor, and wireEvents needs the toolbar's buttons to exist.
FormCarteraRecibos::FormCarteraRecibos()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FormCarteraRecibos"));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    build();
    wireEvents();
}

void FormCarteraRecibos::build()
{
    lbl_titulo_gral = titleLabel(this, 120, 6000);
    Label2 = label(this, "Label2", 120, 480, 6000, 255);

    Toolbar5 = commandBar(this, 9480, 60, 1860, 735);
    // The names given here are the keys button() looks up; they are not captions and stay the same
    // in both languages.
    addToolButton(Toolbar5, "Imprimir", QStyle::SP_FileDialogDetailedView);
    addToolButton(Toolbar5, "Cancela", QStyle::SP_DialogCloseButton);
    buildFilters();
    buildRows();
    buildTotals();
}

void FormCarteraRecibos::buildFilters()
{
    // The filters: the two party lists, the order and the grouping of the print.
    Frame1 = frame(this, "Frame1", 120, 840, 11160, 1380);
    lblClients = label(Frame1, "lblClients", 120, 180, 1300, 255);
    CmbClients = combo(Frame1, "CmbClients", 1500, 150, 3600, 330);
    Toolbar1 = clearButton(Frame1, "Toolbar1", 150);
    lblProveidors = label(Frame1, "lblProveidors", 120, 590, 1300, 255);
    CmbProveidors = combo(Frame1, "CmbProveidors", 1500, 560, 3600, 330);
    Toolbar2 = clearButton(Frame1, "Toolbar2", 560);
    FrmOrden = frame(Frame1, "FrmOrden", 5760, 60, 2640, 900);
    OpFecha = placed<QRadioButton>(FrmOrden, "OpFecha", 120, 270, 2400, 285);
    OpVencimiento = placed<QRadioButton>(FrmOrden, "OpVencimiento", 120, 570, 2400, 285);
    OpFecha->setChecked(true);
    OpGrupo = placed<QCheckBox>(Frame1, "OpGrupo", 120, 1020, 8280, 285);
}

// The side's rows and the removal.
void FormCarteraRecibos::buildRows()
{
    Frame2 = frame(this, "Frame2", 120, 2280, 11160, 3900);
    TabStrip1 = placed<TabStrip>(Frame2, "TabStrip1", 120, 180, 10920, 360);
    // The tabs start without text and get it in Posa_Textos. They count from 1: the first is the
    // receivables, the second the payables, as side() and selectSide() take them.
    TabStrip1->tabs().add(QString());
    TabStrip1->tabs().add(QString());
    TabStrip1->setSelectedItem(1);
    DbGrid1 = placed<FlexGrid>(Frame2, "DbGrid1", 120, 540, 10920, 2640);
    DbGrid1->setColumnCount(kColumns);
    DbGrid1->setRowCount(1);
    DbGrid1->setFixedRows(1);
    DbGrid1->setFixedCols(0);
    // The due date's column is wider than it was drawn: its header needs it in Arial.
    const int widths[kColumns] = {700, 1100, 1320, 3150, 1500, 1300, 1300};
    const CellAlign aligns[kColumns] = {CellAlign::CenterCenter, CellAlign::CenterCenter, CellAlign::CenterCenter,
        CellAlign::LeftCenter, CellAlign::LeftCenter, CellAlign::RightCenter, CellAlign::RightCenter};
    // The widths add up to 10370 of the grid's 10920 twips, before the name and invoice columns
    // grow.
    for (int c = 0; c < kColumns; ++c) {
        DbGrid1->setColWidth(c, widths[c]);
        DbGrid1->setColAlignment(c, aligns[c]);
    }
    // The party's name and the invoice grow to their texts.
    DbGrid1->setColFitsTexts(3, true);
    DbGrid1->setColFitsTexts(4, true);
    DbGrid1->setSelectsRows(true);
    lblQuitar = wrapping(label(Frame2, "lblQuitar", 120, 3270, 8400, 510));
    btnQuitar = placed<QPushButton>(Frame2, "btnQuitar", 8640, 3300, 2400, 450);
}

// The totals of the whole portfolio.
void FormCarteraRecibos::buildTotals()
{
    frameTotals = frame(this, "frameTotals", 120, 6210, 11160, 780);
    lblapunts = label(frameTotals, "lblapunts", 240, 360, 1500, 255);
    txtCobrar = totalBox(frameTotals, "txtCobrar", 1740);
    Label1 = label(frameTotals, "Label1", 3840, 360, 1500, 255);
    txtPagar = totalBox(frameTotals, "txtPagar", 5340);
    lbltotal = label(frameTotals, "lbltotal", 7440, 360, 1500, 255);
    txtTotal = totalBox(frameTotals, "txtTotal", 9000);
    lblAway = label(this, "lblAway", 120, 7050, 11160, 345);
    lblAway->setWordWrap(true);
    lblAway->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setForeColor(lblAway, 0xC0);
}

void FormCarteraRecibos::Posa_Textos()
{
    setWindowTitle(str(OverviewTitle));
    lbl_titulo_gral->setText(str(OverviewTitle));
    Label2->setText(str(6771));
    lblClients->setText(str(228));
    lblProveidors->setText(str(229));
    FrmOrden->setTitle(str(808));
    OpFecha->setText(str(809));
    OpVencimiento->setText(str(6998));
    OpGrupo->setText(str(7011));
    TabStrip1->tabs().setCaption(1, str(6681));
    TabStrip1->tabs().setCaption(2, str(6682));
    btnQuitar->setText(str(6685));
    lblQuitar->setText(str(6684));
    frameTotals->setTitle(str(6683));
    // These read the same in both languages.
    lblapunts->setText(QStringLiteral("Saldo a cobrar"));
    Label1->setText(QStringLiteral("Saldo a pagar"));
    lbltotal->setText(QStringLiteral("Total Cartera"));
    button(QStringLiteral("Imprimir"))->setText(QStringLiteral("Imprimir"));
    button(QStringLiteral("Cancela"))->setText(str(814));
}

void FormCarteraRecibos::wireEvents()
{
    shell::wireListingKeys(this, QStringLiteral("Cartera"), [this] { Tanca_Consulta(); });

    connect(TabStrip1, &TabStrip::selectedItemChanged, this, trapped(this, [this] { Omple_Llistes(); }));
    // Wired to clicked, not toggled: toggled would fire for the button going off as well as the
    // one going on, and read everything twice for one pick.
    for (QRadioButton *option : {OpFecha, OpVencimiento})
        connect(option, &QRadioButton::clicked, this, trapped(this, [this] { Omple_Llistes(); }));
    // Choosing a client also brings up the receivables, since the payables are never narrowed by a
    // client. An index of -1 means no party, and leaves the tab and the rows alone.
    events(CmbClients).click = [this] {
        if (CmbClients->currentIndex() >= 0)
            selectSide(Side::Receivables);
    };
    events(CmbProveidors).click = [this] {
        if (CmbProveidors->currentIndex() >= 0)
            selectSide(Side::Payables);
    };
    // The list's own handler ignores an index of -1, so the refill is asked for here. The selected
    // tab stays, even when the list cleared belongs to the other side.
    connect(Toolbar1, &QToolButton::clicked, this, trapped(this, [this] {
        CmbClients->setCurrentIndex(-1);
        Omple_Llistes();
    }));
    connect(Toolbar2, &QToolButton::clicked, this, trapped(this, [this] {
        CmbProveidors->setCurrentIndex(-1);
        Omple_Llistes();
    }));
    connect(btnQuitar, &QPushButton::clicked, this, trapped(this, [this] { Treu_Rebut(); }));
    events(DbGrid1).keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyDelete)
            deleteKey();
    };
    connect(
        button(QStringLiteral("Imprimir")), &QAction::triggered, this, trapped(this, [this] { Imprimeix_Cartera(); }));
    connect(button(QStringLiteral("Cancela")), &QAction::triggered, this, trapped(this, [this] { Tanca_Consulta(); }));
}

// Finds a toolbar action by its object name, giving null for a name the toolbar does not hold. The
// callers use the result at once, so a key must match one given in build().
QAction *FormCarteraRecibos::button(const QString &key) const
{
    return Toolbar5->findChild<QAction *>(key);
}

// Whatever is not the second tab counts as receivables, so there is a side even if no tab were
// selected.
Side FormCarteraRecibos::side() const
{
    return TabStrip1->selectedItem().index == 2 ? Side::Payables : Side::Receivables;
}

void FormCarteraRecibos::onLoad()
{
    setBusyPointer(false);
    Posa_Textos();
    Capcalera_Grid();
    // The lists, totals and rows are read by the activation that follows.
    onResize();
}

void FormCarteraRecibos::onActivate()
{
    shell::applyWindowMode(frameWidget());
    refresh(true);
}

// The height to keep is worked out from lblAway, the note below the totals, so it has to be asked
// for again on each resize and not stored.
void FormCarteraRecibos::onResize()
{
    shell::keepDesignSize(frameWidget(), designHeightWith(*this, lblAway));
}

// Each refill clears its party choice: the next activation shows every party.
void FormCarteraRecibos::OMPLE_LLISTA_Clients()
{
    shell::fillUnchosen(CmbClients, shell::clientItems(shell::yearContext(), shell::NameCase::Upper));
}

void FormCarteraRecibos::OMPLE_LLISTA_Proveidors()
{
    shell::fillUnchosen(CmbProveidors, shell::supplierItems(shell::yearContext(), shell::NameCase::Upper));
}

void FormCarteraRecibos::Inicia_Filtres()
{
    OMPLE_LLISTA_Clients();
    OMPLE_LLISTA_Proveidors();
}

void FormCarteraRecibos::Totales()
{
    // Emptied before the read, so that if it throws the boxes are blank instead of showing old
    // figures.
    txtCobrar->clear();
    txtPagar->clear();
    txtTotal->clear();
    showTotals(portfolioTotals(shell::yearContext()));
}

void FormCarteraRecibos::showTotals(const PortfolioTotals &totals)
{
    const TotalsTexts t = totalsTexts(totals);
    txtCobrar->setText(t.toCollect);
    txtPagar->setText(t.toPay);
    txtTotal->setText(t.net);
}

OverviewOrder FormCarteraRecibos::order() const
{
    return OpFecha->isChecked() ? OverviewOrder::Date : OverviewOrder::DueDate;
}

// Reads rows and totals again but leaves the party lists and their choices alone; this is the
// refill for a change of tab, order or party.
void FormCarteraRecibos::Omple_Llistes()
{
    refresh(false);
}

// With lists true the party lists are read too and end with none chosen; with false the rows are
// narrowed by the party chosen on the current side. On the payables tab only the supplier list is
// asked, so a client still chosen there has no effect.
void FormCarteraRecibos::refresh(bool lists)
{
    Capcalera_Grid();
    try {
        const Side s = side();
        const store::YearContext ctx = shell::yearContext();
        // Refilled lists have no party chosen: the rows are then every party's.
        std::optional<PartyRows> party;
        if (!lists)
            if (const std::optional<qint32> key = shell::chosenKey(s == Side::Receivables ? CmbClients : CmbProveidors))
                party.emplace(ctx, s, *key);
        // The lists, the totals and the rows read at one moment, each file opened once.
        const OverviewFill fill = readOverview(ctx, s, party ? &*party : nullptr, order(), lists);
        // The lists are touched only after the whole read has succeeded.
        if (lists) {
            shell::fillUnchosen(CmbClients, fill.clients);
            shell::fillUnchosen(CmbProveidors, fill.suppliers);
        }
        showFill(fill, party ? &*party : nullptr);
    } catch (const std::exception &e) {
        // Nothing half-read stays on screen: the window shows no data and says why.
        clearData();
        showDataError(e);
    }
}

void FormCarteraRecibos::showFill(const OverviewFill &fill, const PartyRows *party)
{
    // The grid is emptied again because onComeBack arrives here with the old rows still in it, and
    // fillGrid adds below what is there.
    Capcalera_Grid();
    showTotals(fill.totals);
    fillGrid(fill.lines);
    // Every party's list keeps the rows of a year away, named by number and
    // year; one party's leaves out every row nobody can tell is its.
    showWordUnder(*this, lblAway, party ? partyLeftOutWord(*party) : yearsAwayWord(RowsOfYearAwayKept, fill.away));
}

void FormCarteraRecibos::onComeBack()
{
    // Back from another program, which may have collected, paid or removed
    // receipts meanwhile: the lists, totals and rows are read again; the
    // side, the order, the party chosen and the row chosen stay. A read that
    // fails leaves the window as it was, the user told.
    const shell::GridPlace place(DbGrid1, 0);
    const Side s = side();
    std::optional<PartyRows> party;
    // Everything is read into these locals first. No control changes until both possible reads
    // have succeeded, which is what lets the catch simply return.
    OverviewFill fill;
    try {
        const store::YearContext ctx = shell::yearContext();
        const std::optional<qint32> key = shell::chosenKey(s == Side::Receivables ? CmbClients : CmbProveidors);
        if (key)
            party.emplace(ctx, s, *key);
        // The lists are asked for here even though the choice is to stay, because only they tell
        // whether the chosen party still exists.
        fill = readOverview(ctx, s, party ? &*party : nullptr, order(), true);
        // A party gone from the register meanwhile leaves none chosen: every party's rows.
        const std::vector<shell::ListItem> &parties = s == Side::Receivables ? fill.clients : fill.suppliers;
        if (key
            && std::none_of(parties.begin(), parties.end(), [&](const shell::ListItem &i) { return i.key == *key; })) {
            // The first read was narrowed to the missing party, so its rows are of no use. Say
            // client 12 was chosen and is no longer in fill.clients: the rows are read again for
            // every client, without lists, and the lists of the first read are moved across.
            party.reset();
            OverviewFill every = readOverview(ctx, s, nullptr, order(), false);
            every.clients = std::move(fill.clients);
            every.suppliers = std::move(fill.suppliers);
            fill = std::move(every);
        }
    } catch (const std::exception &e) {
        shell::tellIncompleteRead(e);
        return;
    }
    // Both lists keep their choice, not only the current side's, so going to the other tab later
    // still finds its party.
    shell::fillKeepingKey(CmbClients, fill.clients);
    shell::fillKeepingKey(CmbProveidors, fill.suppliers);
    showFill(fill, party ? &*party : nullptr);
    // Comes last, since filling the grid makes its first row the current one.
    place.restore(DbGrid1);
}

void FormCarteraRecibos::clearData()
{
    Capcalera_Grid();
    for (ComboBox *box : {CmbClients, CmbProveidors}) {
        // Keeps the emptying from signalling a change of choice, which could start another read
        // just after one has failed.
        const QSignalBlocker quiet(box);
        box->clear();
    }
    txtCobrar->clear();
    txtPagar->clear();
    txtTotal->clear();
}

void FormCarteraRecibos::showDataError(const std::exception &e)
{
    // The pointer is given back first, or the message would wait for its answer under the busy
    // pointer.
    setBusyPointer(false);
    MsgBox(shell::errorText(e), vbCritical);
}

void FormCarteraRecibos::Capcalera_Grid()
{
    // Emptying the grid and writing its headings go together: the party column is named after the
    // current side, so the headings must be rewritten whenever the tab changes.
    DbGrid1->clear();
    DbGrid1->setRowCount(1);
    // With the heading row current no receipt is chosen, and Treu_Rebut does nothing until a row
    // is filled in.
    DbGrid1->setRow(0);
    const QString headers[kColumns] = {QStringLiteral("ID"), str(820), str(6998).toUpper(),
        listingSideName(side()).toUpper(), QStringLiteral("FACTURA"), QStringLiteral("TOTAL"), str(6752).toUpper()};
    for (int c = 0; c < kColumns; ++c) {
        DbGrid1->cell(0, c)
            .setBold(true)
            .setAlignment(CellAlign::CenterCenter)
            .setBackColor(kHeaderBack)
            .setForeColor(kHeaderFore)
            .setText(headers[c]);
    }
}

void FormCarteraRecibos::fillGrid(const std::vector<OverviewLine> &lines)
{
    const QChar tab = QLatin1Char('\t');
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const OverviewLine &l : lines) {
        QString line;
        // The 64 covers the key, dates, amounts and tabs as an estimate; it only saves
        // reallocations, and a longer line still grows.
        line.reserve(64 + l.name.size() + l.Factura.size());
        line.append(QString::number(l.Id)).append(tab).append(l.data.toDisplay()).append(tab);
        line.append(l.Vencimiento.toDisplay()).append(tab).append(l.name).append(tab).append(l.Factura).append(tab);
        line.append(shell::Format_Import(l.Total)).append(tab).append(shell::Format_Import(l.Pendiente));
        texts << std::move(line);
    }
    // In one call: the grid lays itself out and fits its columns once, not once a row.
    DbGrid1->addItems(texts);
    // An empty list leaves the heading row current, so there is nothing to remove.
    if (!lines.empty())
        DbGrid1->setRow(1);
}

// Either branch leads to one refill: from the payables, choosing a client changes the tab and its
// signal refills; from the receivables, the refill is called directly.
void FormCarteraRecibos::selectSide(Side s)
{
    const int tab = s == Side::Receivables ? 1 : 2;
    // Choosing the selected tab again signals nothing: the grid is refilled here.
    if (TabStrip1->selectedItem().index == tab)
        Omple_Llistes();
    else
        TabStrip1->setSelectedItem(tab);
}

void FormCarteraRecibos::Treu_Rebut()
{
    const int row = DbGrid1->currentRow();
    // Row 0 holds the headings, and without a current row there is nothing to remove.
    if (row < 1 || row >= DbGrid1->rowCount())
        return;
    // toInt gives 0 for text that is no number, so 0 is taken as no receipt.
    const qint32 Id = DbGrid1->textMatrix(row, 0).toInt();
    if (Id == 0)
        return;
    const QString nl = QStringLiteral("\n");
    // Reads as the question, a blank line, then the key in brackets with the due date, and the
    // invoice and total on lines of their own, all taken from the grid as shown.
    const QString question = str(6686) + nl + nl + QLatin1Char('(') + DbGrid1->textMatrix(row, 0) + QStringLiteral(") ")
        + DbGrid1->textMatrix(row, 2) + nl + QStringLiteral(" Factura: ") + DbGrid1->textMatrix(row, 4) + nl
        + QStringLiteral(" Total: ") + DbGrid1->textMatrix(row, 5);
    // A row of a year out of reach is refused before the question, as the removal would refuse it.
    try {
        if (const std::optional<QString> year = yearOutOfReach(shell::yearContext(), side(), Id)) {
            MsgBox(str(RemovalYearAway).arg(*year, lookedAtText(*year)), vbCritical);
            return;
        }
    } catch (const std::exception &e) {
        showDataError(e);
        return;
    }
    if (MsgBox(question, vbYesNo + vbQuestion) != vbYes)
        return;
    try {
        // The year is checked again by the removal itself, since it may have gone out of reach
        // while the question was on screen.
        const RemovalResult r = removeReceipt(shell::yearContext(), side(), Id);
        // Its year is away: the debt stands, listed, and nothing of it changes.
        if (r.outcome == RemovalResult::YearAway)
            MsgBox(str(RemovalYearAway).arg(r.year, lookedAtText(r.year)), vbCritical);
    } catch (const std::exception &e) {
        // The receipt stays; the user is told, and the list shows it still there.
        showDataError(e);
    }
    // Runs after a removal, a refusal and an error alike, so the rows match the data whatever
    // happened. It also makes the first row current, which deleteKey corrects.
    Omple_Llistes();
}

void FormCarteraRecibos::deleteKey()
{
    // Noted before the removal, whose refill moves the current row to the first.
    const int row = DbGrid1->currentRow();
    Treu_Rebut();
    DbGrid1->viewport()->update();
    // The same position now holds the next receipt. With five receipts the grid has 6 rows:
    // removing row 3 leaves 5, so row 3 is chosen again; removing row 5 also leaves 5, there is no
    // row 5 any more, and the first row stays current.
    if (row >= 1 && DbGrid1->rowCount() > row) {
        DbGrid1->setRow(row);
        DbGrid1->setCol(0);
        DbGrid1->selectRow(row);
    }
    // The message boxes may have taken the focus; with it back, the next Delete key reaches the
    // grid again.
    DbGrid1->setFocus(Qt::OtherFocusReason);
}

// The listing carries the side, the order and the grouping, but not the party chosen in the lists.
// The template is prepared before the question and the data only after a yes, so a missing
// template is told before the user is asked anything.
void FormCarteraRecibos::Imprimeix_Cartera()
{
    PortfolioListing listing;
    listing.side = side();
    listing.grouped = OpGrupo->isChecked();
    listing.order = order();
    listing.NomEmpresa = shell::app().company.NomEmpresa;
    listing.today = text::Date::today();
    report::Crystal &control = shell::crystal();
    // A failure (a template or file missing, the engine's error) reaches the
    // handler's trap, which tells it and gives the pointer back.
    setBusyPointer(true);
    shell::Neteja_Informe(control);
    prepareListingTemplate(control, listing);
    // The pointer is normal while the question waits for its answer, and busy again for the
    // reading of the data.
    setBusyPointer(false);
    if (MsgBox(listingQuestion(listing.side), vbYesNo + vbQuestion) != vbYes)
        return;
    setBusyPointer(true);
    prepareListingData(control, shell::yearContext(), listing);
    // This way out throws nothing, so the trap does not run and the pointer must be given back by
    // hand.
    if (!shell::Hi_Ha_Impressora()) {
        setBusyPointer(false);
        return;
    }
    control.setWindowTitle(str(OverviewTitle));
    control.setDestination(report::Destination::Window);
    shell::Marges_Informe(control);
    control.run();
    setBusyPointer(false);
}

// Shared by the toolbar's button and the listing keys, so both close the window the same way.
void FormCarteraRecibos::Tanca_Consulta()
{
    shell::closeListing(this);
}

} // namespace treasury
