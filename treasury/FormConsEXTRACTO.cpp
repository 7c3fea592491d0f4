/*
 * Shows the statement of one treasury account between two dates, as a grid of movements under an
 * opening balance, and lets the user inspect, reopen, delete, return or print them. A change of
 * account or date goes to Busca_Registres, which runs one search at a time; search() has readRows
 * fetch the statement and showRows fill the grid. The commands work from the grid's current row:
 * currentNumber() takes the movement's number from column 0, and an empty number stands for the
 * header, the opening balance or no row. Deletion and return share one cycle of question, attempt
 * and, when the attempt is refused because the data moved, question again. onComeBack refills the
 * same grid without going through the search.
 */
#include "treasury/FormConsEXTRACTO.h"

#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/listing_window.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/save_refused.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"
#include "store/treasury_db.h"
#include "treasury/FrmTesoreriaOtros.h"
#include "treasury/bank_statement.h"
#include "treasury/undo.h"
#include "treasury/window_parts.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace treasury {

using namespace forms;
using strings::str;

namespace {

constexpr VbColor kHeaderBack = 0xC0;
constexpr VbColor kWhite = 0xFFFFFF;
constexpr VbColor kBlack = 0x0;
constexpr VbColor kBalanceBack = 0xE0E0E0;
// Sizes the widths, alignments and headers, but the columns themselves are addressed by literal
// numbers: 0 number, 1 date, 2 concept, 3 counterpart, 4 and 5 the two amounts, 6 balance. A new
// column also changes the tab-separated lines in showRows and Afegeix_SaldoInicial.
constexpr int kColumns = 7;

// A picture button of the filter panel.
QToolButton *panelButton(QWidget *parent, const char *name, int left, int top, QStyle::StandardPixmap icon)
{
    QToolButton *b = pictureButton(parent, name, left, top, 330, 330, icon);
    b->setIconSize(QSize(16, 16));
    return b;
}

// The automatic fill must be on for the Window colour to be painted, since a plain child widget
// otherwise lets its parent show through.
void colour(QWidget *w, VbColor back, VbColor fore)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, toQColor(back));
    p.setColor(QPalette::WindowText, toQColor(fore));
    w->setPalette(p);
}

} // namespace

// The order counts: buildPanel comes after build so that the detail panel, a later sibling, stacks
// above the grid it overlaps, and wireEvents comes last because it connects the widgets both have
// made.
FormConsEXTRACTO::FormConsEXTRACTO()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FormConsEXTRACTO"));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    build();
    buildPanel();
    wireEvents();
}

void FormConsEXTRACTO::build()
{
    const Heading top = heading(this, QStyle::SP_DriveNetIcon);
    lbl_titulo_gral = top.title;
    colour(lbl_titulo_gral, 0xFFFFFF, kHeaderBack);
    // colour() has just turned the fill on; turning it off again leaves the title with the text
    // colour alone, over whatever lies behind it.
    lbl_titulo_gral->setAutoFillBackground(false);
    Label2 = top.subtitle;

    // The keys given here are the names button() looks up, so a key changed here must be changed
    // in wireEvents, Posa_Textos and the panel's methods too.
    Toolbar5 = commandBar(this, 5000, 120, 6300, 690);
    addToolButton(Toolbar5, "Buscar", QStyle::SP_FileDialogContentsView);
    addToolButton(Toolbar5, "Modificar", QStyle::SP_FileDialogDetailedView);
    addToolButton(Toolbar5, "Esborrar", QStyle::SP_TrashIcon);
    addToolButton(Toolbar5, "Imprimir", QStyle::SP_DialogSaveButton);
    // Checkable because its down state is kept as the user's wish to see the panel; showPanelAsked
    // reads it after a fill.
    addToolButton(Toolbar5, "masinfo", QStyle::SP_FileDialogInfoView)->setCheckable(true);
    addToolButton(Toolbar5, "Cancela", QStyle::SP_DialogCloseButton);

    SSPanel1 = placed<QFrame>(this, "SSPanel1", 120, 900, 11100, 780);
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    lblEntitat = label(SSPanel1, "lblEntitat", 120, 60, 4000, 255);
    CmbTesoreria = combo(SSPanel1, "CmbTesoreria", 120, 320, 4000, 330);
    Toolbar1 = panelButton(SSPanel1, "Toolbar1", 4150, 320, QStyle::SP_DialogResetButton);
    lbldesde = label(SSPanel1, "lbldesde", 4800, 60, 1700, 255);
    Dtdata1 = placed<DatePicker>(SSPanel1, "Dtdata1", 4800, 320, 1700, 330);
    Toolbar7 = panelButton(SSPanel1, "Toolbar7", 6530, 320, QStyle::SP_MediaSkipBackward);
    lblfinsa = label(SSPanel1, "lblfinsa", 7100, 60, 1700, 255);
    Dtdata2 = placed<DatePicker>(SSPanel1, "Dtdata2", 7100, 320, 1700, 330);
    Toolbar4 = panelButton(SSPanel1, "Toolbar4", 8830, 320, QStyle::SP_MediaSkipForward);
    // A date's change searches and moves the focus: a date typed is told once whole.
    for (DatePicker *picker : {Dtdata1, Dtdata2})
        picker->setTypedWhole(true);

    DbGrid1 = placed<FlexGrid>(this, "DbGrid1", 120, 1780, 11100, 4600);
    DbGrid1->setColumnCount(kColumns);
    // One row means the header alone. Other methods rely on this and take a row count of 1 as an
    // empty statement.
    DbGrid1->setRowCount(1);
    DbGrid1->setFixedRows(1);
    DbGrid1->setFixedCols(0);
    DbGrid1->setSelectsRows(true);
    // The counterpart takes the room the number and the date leave; it and the concept grow to their texts.
    const int widths[kColumns] = {700, 1100, 2300, 2400, 1400, 1400, 1500};
    const CellAlign aligns[kColumns] = {CellAlign::CenterCenter, CellAlign::CenterCenter, CellAlign::LeftCenter,
        CellAlign::LeftCenter, CellAlign::LeftCenter, CellAlign::LeftCenter, CellAlign::RightCenter};
    for (int c = 0; c < kColumns; ++c) {
        DbGrid1->setColWidth(c, widths[c]);
        DbGrid1->setColAlignment(c, aligns[c]);
    }
    DbGrid1->setColFitsTexts(2, true);
    DbGrid1->setColFitsTexts(3, true);

    lblDevolucion = label(this, "lblDevolucion", 6600, 6520, 1800, 255);
    lblDevolucion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FechaDevolucion = placed<DatePicker>(this, "FechaDevolucion", 8460, 6480, 1400, 330);
    btnDevolucion = placed<QPushButton>(this, "btnDevolucion", 9900, 6480, 1320, 330);
}

// Lays the movement out as a journal entry: the debit amount at the left edge with its account
// beside it, the credit account below with its amount at the right edge. In twips, the debit
// amount ends at 120 + 1230 = 1350 and its account starts at 1440; the credit account ends at 120
// + 6855 = 6975 and its amount starts at 7065.
void FormConsEXTRACTO::buildPanel()
{
    MesFrame = placed<QFrame>(this, "MesFrame", 1440, 2600, 8415, 2415);
    MesFrame->setFrameShape(QFrame::Box);
    colour(MesFrame, 0xC0FFFF, kBlack);
    lblID = label(MesFrame, "lblID", 0, 0, 8400, 300);
    colour(lblID, 0x80, kWhite);
    lblID->setAlignment(Qt::AlignCenter);
    btn_Mes_close = pictureButton(MesFrame, "btn_Mes_close", 8145, 45, 240, 240, QStyle::SP_TitleBarCloseButton);
    lblFecha = label(MesFrame, "lblFecha", 3360, 360, 1575, 255);
    lblFecha->setAlignment(Qt::AlignCenter);
    label(MesFrame, "Label1", 120, 600, 495, 255)->setText(QStringLiteral("D"));
    label(MesFrame, "Label4", 7800, 600, 495, 255)->setText(QStringLiteral("H"));
    const auto field = [this](const char *name, int left, int top, int width, Qt::Alignment align) {
        QLabel *l = label(MesFrame, name, left, top, width, 285);
        colour(l, 0xC0C0C0, 0x800000);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    // The amounts hold millions with their sign, the accounts a name of forty capitals with its number.
    lblDebe = field("lblDebe", 120, 960, 1230, Qt::AlignRight);
    lblCuentaDebe = field("lblCuentaDebe", 1440, 960, 6855, Qt::AlignLeft);
    label(MesFrame, "Label3", 4080, 1320, 135, 255)->setText(QStringLiteral("a"));
    lblCuentaHaber = field("lblCuentaHaber", 120, 1560, 6855, Qt::AlignLeft);
    lblHaber = field("lblHaber", 7065, 1560, 1230, Qt::AlignRight);
    lblDescripcio = field("lblDescripcio", 120, 1920, 8160, Qt::AlignLeft);
    // Hidden from the start: Mes_EXTRACTO does nothing while the panel is hidden, so moving
    // through the grid costs no reading of details until the user asks for them.
    MesFrame->hide();
}

// Looks the action up by object name. The result is used without a check by the callers, so the
// key must be spelled exactly as in build().
QAction *FormConsEXTRACTO::button(const QString &key) const
{
    return Toolbar5->findChild<QAction *>(key);
}

QString FormConsEXTRACTO::currentNumber() const
{
    const int row = DbGrid1->currentRow();
    // Row 0 is the header and a lower value means no row. The opening balance row also gives an
    // empty string, because its line starts with a tab and leaves column 0 blank.
    return row < 1 ? QString() : DbGrid1->textMatrix(row, 0);
}

void FormConsEXTRACTO::wireEvents()
{
    shell::wireListingKeys(this, QStringLiteral("consEXTRACTO"), [this] { Tanca_Consulta(); });

    // The activated signal comes from the user's choice and not from setCurrentIndex, so refilling
    // the list does not start a search.
    connect(CmbTesoreria, &QComboBox::activated, this,
        trapped(this, [this] { Busca_Registres(QStringLiteral("tesoreria")); }));
    connect(Dtdata1, &DatePicker::valueChanged, this,
        trapped(this, [this] { Busca_Registres(QStringLiteral("Dtdata1")); }));
    connect(Dtdata2, &DatePicker::valueChanged, this,
        trapped(this, [this] { Busca_Registres(QStringLiteral("Dtdata2")); }));
    connect(Toolbar1, &QToolButton::clicked, this, trapped(this, [this] {
        // Clearing the choice in code sends no activated signal, so the search is asked for
        // explicitly; with no account it empties the grid and puts the focus on the list.
        CmbTesoreria->setCurrentIndex(-1);
        Busca_Registres(QStringLiteral("tesoreria"));
    }));
    connect(Toolbar7, &QToolButton::clicked, this, trapped(this, [this] {
        {
            // The blocker keeps setValue from starting a search through valueChanged. It ends with
            // the inner block, and the single search below then runs even if the date was already
            // the first of January.
            const QSignalBlocker quiet(Dtdata1);
            Dtdata1->setValue(text::Date(openYear(), 1, 1));
        }
        Busca_Registres(QStringLiteral("Dtdata1"));
    }));
    connect(Toolbar4, &QToolButton::clicked, this, trapped(this, [this] {
        {
            const QSignalBlocker quiet(Dtdata2);
            Dtdata2->setValue(text::Date(openYear(), 12, 31));
        }
        Busca_Registres(QStringLiteral("Dtdata2"));
    }));

    // Leaving a row blanks the panel; entering one refills it while it is shown.
    connect(DbGrid1, &FlexGrid::leaveCell, this, trapped(this, [this] { blankPanel(); }));
    // The leave handler has already blanked the labels by the time this refills them, so a detail
    // that cannot be read leaves an empty panel and not the previous movement's data.
    connect(DbGrid1, &FlexGrid::enterCell, this, trapped(this, [this] {
        if (!MesFrame->isHidden())
            Mes_EXTRACTO(currentNumber());
    }));
    ControlEvents &grid = events(DbGrid1);
    grid.dblClick = [this] { modifyCurrent(); };
    grid.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyDelete)
            Esborra_Apunt();
    };
    grid.keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            // The key is passed by reference; setting it to zero marks it as used, so Return opens
            // the movement and has no further effect in the grid.
            KeyAscii = 0;
            modifyCurrent();
        }
    };

    connect(btn_Mes_close, &QToolButton::clicked, this, trapped(this, [this] {
        // With its signals blocked, unchecking does not call toggleMoreInfo, and the panel is
        // hidden here directly. The button has to come up as well: left down, it would make
        // showPanelAsked open the panel again after the next search.
        const QSignalBlocker quiet(button(QStringLiteral("masinfo")));
        button(QStringLiteral("masinfo"))->setChecked(false);
        MesFrame->hide();
    }));

    // The commands pass over their own failures, as the window always has;
    // the print shows a report's failure through the trap.
    const auto onButton = [this](const char *key, std::function<void()> action) {
        connectLoggedCommand(this, button(QLatin1String(key)), key, std::move(action));
    };
    onButton("Buscar", [this] { Busca_Registres(QStringLiteral("Buscar")); });
    onButton("Modificar", [this] {
        if (DbGrid1->rowCount() > 1)
            modifyCurrent();
    });
    onButton("Cancela", [this] { Tanca_Consulta(); });
    // The undo tells its failure: nothing has changed then.
    connect(button(QStringLiteral("Esborrar")), &QAction::triggered, this, trapped(this, [this] { Esborra_Apunt(); }));
    connect(btnDevolucion, &QPushButton::clicked, this, trapped(this, [this] { Retorna_Apunt(); }));
    connect(
        button(QStringLiteral("Imprimir")), &QAction::triggered, this, trapped(this, [this] { Imprimeix_Llista(); }));
    connect(button(QStringLiteral("masinfo")), &QAction::toggled, this,
        trapped(this, [this](bool down) { toggleMoreInfo(down); }));
}

// The work table must exist before anything reads the statement. The dates are set before
// Inicia_Filtres, which carries over whatever the two pickers hold. An exception from the first
// two steps ends the loading before the window has texts or filters.
void FormConsEXTRACTO::onLoad()
{
    setBusyPointer(false);
    const store::YearContext ctx = shell::yearContext();
    // The work table is made when the year lacks it; without tesorer.mdb
    // the window cannot load.
    const store::Failures failures = store::Crea_Movimientos_Extracto(ctx);
    // The first failure decides: if it carries an exception, that is thrown on to the caller, and
    // if it carries none the loading goes on.
    if (!failures.empty() && failures.front().error)
        std::rethrow_exception(failures.front().error);
    (void)store::Actualiza_Extracto_Contrapartida(ctx);
    Posa_Textos();
    Capcalera_Grid();
    spanYear(Dtdata1, Dtdata2, openYear());
    Inicia_Filtres();
    onResize();
}

void FormConsEXTRACTO::onActivate()
{
    MesFrame->hide();
    shell::applyWindowMode(frameWidget());
    const int y = openYear();
    // The return date is held inside the open year: with 2024 open it runs from 1 January 2024 to
    // 31 December 2024. Retorna_Apunt passes the picker's value on without checking the year
    // itself.
    FechaDevolucion->setMaxDate(text::Date(y, 12, 31));
    FechaDevolucion->setMinDate(text::Date(y, 1, 1));
    const QDate today = QDate::currentDate();
    // Today's day and month in the open year; 29 February of a year without
    // one leaves the date as it was.
    if (QDate::isValid(y, today.month(), today.day()))
        FechaDevolucion->setValue(text::Date(y, today.month(), today.day()));
    try {
        Inicia_Filtres();
    } catch (const std::exception &e) {
        // The list keeps what it held: the user is told it may be stale.
        shell::tellIncompleteRead(e);
    }
    // Runs even when the account list could not be refreshed. The tag "carga" keeps the search
    // from complaining that no account is chosen, which is normal when the window has just opened.
    Busca_Registres(QStringLiteral("carga"));
}

void FormConsEXTRACTO::onResize()
{
    shell::keepDesignSize(frameWidget());
}

void FormConsEXTRACTO::Posa_Textos()
{
    lbl_titulo_gral->setText(str(6643).toUpper());
    setWindowTitle(str(StatementTitle));
    Label2->setText(str(StatementTitle));
    lblEntitat->setText(str(6746));
    lbldesde->setText(str(805));
    lblfinsa->setText(str(806));
    button(QStringLiteral("Buscar"))->setText(str(813));
    button(QStringLiteral("Modificar"))->setText(QStringLiteral("Modificar"));
    button(QStringLiteral("Esborrar"))->setText(str(812));
    button(QStringLiteral("Imprimir"))->setText(QStringLiteral("Imprimir"));
    button(QStringLiteral("masinfo"))->setText(str(819));
    button(QStringLiteral("Cancela"))->setText(str(814));
    btnDevolucion->setText(str(6985));
    lblDevolucion->setText(str(6986));
}

// Brings the grid back to its empty state, a lone header row. search, showRows and onComeBack
// start from it, so the rows added afterwards have known positions: the opening balance lands on
// row 1 and the first movement on row 2.
void FormConsEXTRACTO::Capcalera_Grid()
{
    DbGrid1->clear();
    DbGrid1->setRowCount(1);
    const QString headers[kColumns] = {QStringLiteral("ID"), str(820), str(6741).toUpper(),
        QStringLiteral("CONTRAPARTIDA"), str(6747).toUpper(), str(6748).toUpper(), QStringLiteral("SALDO")};
    for (int c = 0; c < kColumns; ++c)
        DbGrid1->cell(0, c)
            .setBold(true)
            .setAlignment(CellAlign::CenterCenter)
            .setBackColor(kHeaderBack)
            .setForeColor(kWhite)
            .setText(headers[c]);
}

void FormConsEXTRACTO::Afegeix_SaldoInicial(const QString &balance)
{
    // Two tabs put the words in column 2, under the concept, and four more put the balance in
    // column 6. The number in column 0 stays blank, which is what marks this row as no movement.
    const int row = DbGrid1->addItem(QStringLiteral("\t\tSaldo Inicial...\t\t\t\t") + balance);
    DbGrid1->cell(row, 6).setAlignment(CellAlign::RightCenter).setBackColor(kBalanceBack).setForeColor(kBlack);
}

void FormConsEXTRACTO::OMPLE_LLISTA_Entitats()
{
    // Kept by its key, so a renamed account stays chosen; a deleted one is not.
    shell::fillKeepingKey(CmbTesoreria, shell::bankItems(shell::yearContext(), shell::NameCase::Upper));
}

// Refreshes the account list while keeping the two dates: they are read before the fill and
// written back after it. The blockers last to the end of the method, so writing them back does not
// start a search.
void FormConsEXTRACTO::Inicia_Filtres()
{
    const text::Date start = Dtdata1->value(), end = Dtdata2->value();
    OMPLE_LLISTA_Entitats();
    const QSignalBlocker quiet1(Dtdata1), quiet2(Dtdata2);
    Dtdata1->setValue(start);
    Dtdata2->setValue(end);
}

// The tag tells who asked. It decides whether a missing account is reported and where the focus
// goes, but not what is read: search takes the account and dates from the controls. So if both
// dates change during a search, the one further run, tagged "Dtdata2", still sees both new dates.
void FormConsEXTRACTO::Busca_Registres(const QString &tag)
{
    // The search gives the window system its turns; a search asked then
    // waits for this one and runs after it, the latest request winning.
    if (m_searching) {
        m_pending = true;
        m_pendingTag = tag;
        return;
    }
    m_searching = true;
    // Clears the flag on every way out, exceptions included. If it stayed set, later requests
    // would merely be noted as pending and no search would run again.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done {m_searching};
    QString next = tag;
    for (;;) {
        // Cleared before the search and not after it, so that a request arriving while search()
        // runs is still seen by the test below.
        m_pending = false;
        search(next);
        if (!m_pending)
            break;
        next = m_pendingTag;
    }
}

// One complete pass: empty the grid, read, fill, place the focus, then show the panel if it is
// wanted. The pass ends early when there is no account, the read fails or there are no rows; the
// panel then stays hidden.
void FormConsEXTRACTO::search(const QString &tag)
{
    MesFrame->hide();
    Capcalera_Grid();
    const int index = CmbTesoreria->currentIndex();
    if (index < 0) {
        // A previous statement without rows left the grid hidden, so the early exits here show it
        // again with its bare header.
        DbGrid1->show();
        // Choosing or clearing the account, and opening the window, may leave no account without
        // it being a mistake. The other tags, such as "Buscar" or "Dtdata1", get the message.
        if (tag != QLatin1String("tesoreria") && tag != QLatin1String("carga"))
            MsgBox(str(StatementNoAccount), vbCritical);
        CmbTesoreria->setFocus(Qt::OtherFocusReason);
        return;
    }
    StatementRead read;
    try {
        read = readRows(CmbTesoreria->itemValue(index));
    } catch (const std::exception &e) {
        // No statement is shown rather than part of one: the grid keeps its
        // header and the user is told why.
        DbGrid1->show();
        MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
        return;
    }
    // The account gone since the list was filled: nothing to show.
    if (!read.account) {
        DbGrid1->show();
        return;
    }
    // The grid is filled hidden; the keyboard it had (a deletion asked from
    // it) comes back to it.
    const bool gridHadFocus = window()->focusWidget() == DbGrid1;
    // False means there were no rows and the grid is hidden, so there is neither a row to select
    // nor a panel to show.
    if (!showRows(read))
        return;
    // After a date change the focus goes back to that date, so the user can go on adjusting it.
    if (tag == QLatin1String("Dtdata1"))
        Dtdata1->setFocus(Qt::OtherFocusReason);
    else if (tag == QLatin1String("Dtdata2"))
        Dtdata2->setFocus(Qt::OtherFocusReason);
    else {
        DbGrid1->setCol(0);
        if (gridHadFocus)
            DbGrid1->setFocus(Qt::OtherFocusReason);
    }
    showPanelAsked();
}

// Reads everything before a caller fills the grid. The rows are limited by the two dates, whereas
// the opening balance is asked for by account alone. Exceptions pass through, and each caller
// decides what becomes of the grid.
FormConsEXTRACTO::StatementRead FormConsEXTRACTO::readRows(qint32 account) const
{
    const store::YearContext ctx = shell::yearContext();
    StatementFilter filter;
    filter.year = openYear();
    filter.account = account;
    filter.start = Dtdata1->value();
    filter.end = Dtdata2->value();
    StatementRead read;
    // Comes before both reads. When it returns false they are skipped and the result goes back as
    // constructed, which callers recognise by its unset account.
    if (!Genera_Extracte(ctx, account))
        return read;
    read.account = true;
    read.rows = readStatement(ctx, filter);
    read.opening = openingBalance(ctx, account);
    return read;
}

// Returns whether there is a statement to work with. On false the grid is left hidden, holding
// just its header; on true it is visible with its last row current.
bool FormConsEXTRACTO::showRows(const StatementRead &read)
{
    Capcalera_Grid();
    // Tested before the opening balance is added: an account with a balance but no movements
    // between the dates shows no grid at all, not a lone balance row.
    if (read.rows.empty()) {
        DbGrid1->hide();
        return false;
    }
    DbGrid1->hide();
    // Events are handled here and again after the fill, so the user can ask for another search in
    // mid-run; m_searching and m_pending exist for that case.
    doEvents();
    // A missing opening balance is shown as zero.
    Afegeix_SaldoInicial(shell::Format_Import(read.opening.value_or(text::Currency())));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(read.rows.size()));
    const text::Currency zero;
    // Builds one tab-separated line for each movement, in column order. A zero amount is left
    // blank while the balance is always written: with D 150 and H 0, column 4 shows the amount,
    // column 5 is empty and column 6 has the balance.
    for (const StatementRow &r : read.rows)
        lines << QString::number(r.Id) + QLatin1Char('\t') + r.data.toDisplay() + QLatin1Char('\t') + r.concepto
                + QLatin1Char('\t') + r.contrapartida + QLatin1Char('\t')
                + (r.D != zero ? shell::Format_Import(r.D) : QString()) + QLatin1Char('\t')
                + (r.H != zero ? shell::Format_Import(r.H) : QString()) + QLatin1Char('\t') + shell::Format_Import(r.S);
    // The header and the opening balance are already there, so this is 2; three movements then
    // take rows 2 to 4. The loop below thus leaves the opening row's own formatting alone.
    const int first = DbGrid1->rowCount();
    DbGrid1->addItems(lines);
    for (int row = first; row < DbGrid1->rowCount(); ++row) {
        for (int c = 4; c <= 5; ++c)
            DbGrid1->cell(row, c).setAlignment(CellAlign::RightCenter);
        DbGrid1->cell(row, 6).setBackColor(kBalanceBack);
    }
    // There is at least one movement at this point, so the last row is a movement and not the
    // opening balance.
    const int last = DbGrid1->rowCount() - 1;
    DbGrid1->setRow(last);
    DbGrid1->show();
    doEvents();
    return true;
}

// The panel must be visible before Mes_EXTRACTO is called, as that returns at once while it is
// hidden. It is raised to lie above the grid, and without a movement on the current row it is
// hidden.
void FormConsEXTRACTO::showPanelAsked()
{
    if (button(QStringLiteral("masinfo"))->isChecked() && !currentNumber().isEmpty()) {
        MesFrame->show();
        Mes_EXTRACTO(currentNumber());
        MesFrame->raise();
    } else {
        MesFrame->hide();
    }
}

void FormConsEXTRACTO::onComeBack()
{
    // Back from another program, which may have collected, paid or undone
    // meanwhile: the statement is read again; the account, the dates, the
    // return's date, the panel, the movement chosen and the keyboard stay. A
    // read that fails leaves the statement as it was, the user told.
    if (m_searching)
        return;
    // The place is taken before the refill, keyed by the movement number in column 0, since row
    // positions may shift when movements come or go.
    const shell::GridPlace place(DbGrid1, 0);
    const bool gridHadFocus = window()->focusWidget() == DbGrid1;
    StatementRead read;
    try {
        OMPLE_LLISTA_Entitats();
        // With no account chosen, the read keeps its initial state and falls into the branch below
        // for an account that is gone.
        if (const int index = CmbTesoreria->currentIndex(); index >= 0)
            read = readRows(CmbTesoreria->itemValue(index));
    } catch (const std::exception &e) {
        shell::tellIncompleteRead(e);
        return;
    }
    // No account chosen, or the one chosen gone: nothing is listed until the user chooses one.
    if (!read.account) {
        MesFrame->hide();
        Capcalera_Grid();
        DbGrid1->show();
        return;
    }
    if (!showRows(read)) {
        MesFrame->hide();
        return;
    }
    // When the chosen movement can't be found again, the current row stays where showRows put it,
    // on the last one.
    if (!place.restore(DbGrid1))
        DbGrid1->setCol(0);
    if (gridHadFocus)
        DbGrid1->setFocus(Qt::OtherFocusReason);
    showPanelAsked();
}

void FormConsEXTRACTO::blankPanel()
{
    for (QLabel *l : {lblID, lblDebe, lblHaber, lblCuentaDebe, lblCuentaHaber, lblDescripcio, lblFecha})
        l->clear();
}

// The argument only tells whether to go on; the id comes from the grid's current row, so callers
// pass currentNumber(). Nothing is written to the labels unless a detail was found.
void FormConsEXTRACTO::Mes_EXTRACTO(const QString &number)
{
    if (number.isEmpty() || MesFrame->isHidden())
        return;
    bool isNumber = false;
    const qint32 id = currentNumber().toInt(&isNumber);
    if (!isNumber)
        return;
    std::optional<MovementDetail> detail;
    try {
        detail = movementDetail(shell::yearContext(), id);
    } catch (const std::exception &e) {
        shell::tellIncompleteRead(e);
    }
    setBusyPointer(false);
    if (!detail)
        return;
    lblID->setText(detail->ID);
    lblFecha->setText(detail->Fecha);
    lblDebe->setText(detail->Debe);
    lblHaber->setText(detail->Haber);
    lblCuentaDebe->setText(detail->CuentaDebe);
    lblCuentaHaber->setText(detail->CuentaHaber);
    lblDescripcio->setText(detail->Descripcio);
    MesFrame->show();
    MesFrame->raise();
}

void FormConsEXTRACTO::toggleMoreInfo(bool down)
{
    if (!down) {
        MesFrame->hide();
        return;
    }
    // With no movement to show, the button stays down and the panel stays hidden; the next search
    // that ends on a movement opens it through showPanelAsked.
    if (DbGrid1->rowCount() > 1 && !currentNumber().isEmpty()) {
        MesFrame->show();
        Mes_EXTRACTO(currentNumber());
        MesFrame->raise();
    }
}

// Finds out where a movement came from and reopens it there. An empty or non-numeric id is
// ignored, and so is a movement with no target.
void Modifica_Moviment(const QString &id)
{
    if (id.isEmpty())
        return;
    bool isNumber = false;
    const qint32 number = id.toInt(&isNumber);
    if (!isNumber)
        return;
    forms::setBusyPointer(true);
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    // Lets the busy pointer and the message appear before the lookup holds up the window.
    forms::doEvents();
    std::optional<ReopenTarget> target;
    try {
        target = reopenTarget(shell::yearContext(), number);
    } catch (const std::exception &e) {
        forms::setBusyPointer(false);
        shell::Missatge_Barra(QString());
        forms::MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), forms::vbCritical);
        return;
    }
    forms::setBusyPointer(false);
    if (!target)
        return;
    // Disbursements and other movements open by the target's own number, which need not be the
    // movement's id. An invoice's movement is not opened from here; the user is just told so.
    switch (target->kind) {
    case ReopenKind::Disbursement:
        shell::callRoutine(shell::routine::ModificaSuplit, QString::number(target->number));
        break;
    case ReopenKind::Invoice:
        forms::MsgBox(str(StatementInvoiceMovement), forms::vbOKOnly | forms::vbInformation);
        break;
    case ReopenKind::OtherMovement:
        Modifica_Moviment_Otros(QString::number(target->number));
        break;
    case ReopenKind::None:
        break;
    }
}

// Shared by double click, Return and the toolbar. On the opening balance the number is empty and
// nothing happens.
void FormConsEXTRACTO::modifyCurrent()
{
    const QString number = currentNumber();
    if (!number.isEmpty())
        Modifica_Moviment(number);
}

void FormConsEXTRACTO::Imprimeix_Llista()
{
    report::Crystal &control = shell::crystal();
    setBusyPointer(true);
    shell::Neteja_Informe(control);
    // Searches again so that the listing follows the account and dates now chosen. The account's
    // index is read after it, when a missing account has already been reported.
    Busca_Registres(QStringLiteral("Buscar"));
    const int index = CmbTesoreria->currentIndex();
    // No account: the search has said so; nothing to print.
    if (index < 0) {
        setBusyPointer(false);
        return;
    }
    const store::YearContext ctx = shell::yearContext();
    const std::optional<text::Currency> opening = openingBalance(ctx, CmbTesoreria->itemValue(index));
    // Without an opening balance to print the listing is dropped without a message. The early
    // returns in this method put the pointer back themselves.
    if (!opening) {
        setBusyPointer(false);
        return;
    }
    StatementPrint print;
    print.NomEmpresa = shell::app().company.NomEmpresa;
    print.account = CmbTesoreria->currentText();
    print.openingBalance = shell::Format_Import(*opening);
    print.today = text::Date::today();
    prepareStatementPrint(control, ctx, print);
    if (!shell::Hi_Ha_Impressora()) {
        setBusyPointer(false);
        return;
    }
    control.setWindowTitle(str(StatementTitle) + QStringLiteral(": ") + CmbTesoreria->currentText());
    control.setDestination(report::Destination::Window);
    shell::Marges_Informe(control);
    control.run();
    setBusyPointer(false);
}

// Builds the question from the current row's number, date and concept. An empty result means there
// is no row to act on, and both undo commands stop on it; a hidden grid counts as empty because
// showRows hides it when there are no movements. The opening balance passes, with a blank ID and
// date.
QString FormConsEXTRACTO::rowQuestion(int message) const
{
    const int row = DbGrid1->currentRow();
    if (DbGrid1->isHidden() || DbGrid1->rowCount() == 1 || row < 1)
        return {};
    return str(message) + QStringLiteral("\n\nID: ") + DbGrid1->textMatrix(row, 0) + QStringLiteral("\nDe: ")
        + DbGrid1->textMatrix(row, 1) + QStringLiteral("\nConcep: ") + DbGrid1->textMatrix(row, 2);
}

// Deletes the current movement in rounds: gather what goes with it, ask, then try. A refused try
// starts a new round with fresh data, so the user always agrees to the present state; any other
// outcome ends the command.
void FormConsEXTRACTO::Esborra_Apunt()
{
    const QString question = rowQuestion(ConfirmDeleteMovement);
    if (question.isEmpty())
        return;
    bool isNumber = false;
    const qint32 id = currentNumber().toInt(&isNumber);
    const store::YearContext ctx = shell::yearContext();
    const shell::OpenYear &open = shell::app().year;
    if (isNumber && refusedForYearAway(id, true))
        return;
    // A deletion that found other movements going than the question named
    // wrote nothing; the question is asked again, saying why.
    QString refused;
    for (;;) {
        // The question names every movement that goes with this one, and an
        // invoice's year let go, of which nothing is written.
        std::optional<std::vector<GoingMovement>> going;
        QString letGo;
        try {
            if (isNumber) {
                going = movementsGoing(ctx, id, open.Exercici);
                letGo = invoiceYearLetGo(ctx, id, open.Exercici);
            }
        } catch (const std::exception &e) {
            setBusyPointer(false);
            tellFailure(this, EntryNotDeleted, e);
            return;
        }
        // Starts again from the plain question in each round; otherwise the movements named in an
        // earlier round would be repeated in the next prompt.
        QString prompt = question;
        if (const QString more = going ? goingText(*going, shell::wholeUnits()) : QString(); !more.isEmpty())
            prompt += QStringLiteral("\n\n") + more;
        if (!letGo.isEmpty())
            prompt += QStringLiteral("\n\n") + str(DeletionYearLetGo).arg(letGo);
        if (!askUndo(prompt, refused))
            return;
        // The opening-balance row is asked about like any other; it has no movement to act on.
        if (!isNumber)
            return;
        DeletionResult result;
        bool gone = false;
        const StepRun run = runUndoStep(EntryNotDeleted, refused, [&] {
            // Read again inside the step, because the movement may have been deleted while the
            // question was open. Leaving the lambda ends just the step, so the flag carries the
            // news out to the code below.
            const std::optional<TreasuryMovement> movement = readMovement(ctx, id);
            if (!movement || !going) {
                gone = true;
                return;
            }
            // Both questions come before anything is written; only an invoice of
            // the open year goes back into the portfolio whole.
            MovementDeletion request;
            request.id = id;
            // The request carries what the user was shown, the movements and the year let go, so
            // that a deletion finding something else can be refused and asked again.
            request.asked = going;
            request.letGo = letGo;
            // A shop is not asked about receivables, while the payables question below is put
            // whatever the kind of year. Without a question the flag keeps its default.
            if (!open.isShop() && settlesOpenYearInvoice(ctx, *movement, Side::Receivables, open.Exercici))
                request.receivableBack = MsgBox(str(AskReceivableBack), vbYesNo | vbQuestion) == vbYes;
            if (settlesOpenYearInvoice(ctx, *movement, Side::Payables, open.Exercici))
                request.payableBack = MsgBox(str(AskPayableBack), vbYesNo | vbQuestion) == vbYes;
            result = deleteMovement(ctx, request, open.Exercici);
        });
        if (run == StepRun::Again)
            continue;
        if (run == StepRun::Stopped)
            return;
        if (gone) {
            setBusyPointer(false);
            MsgBox(str(MovementGone), vbInformation);
            Busca_Registres(QStringLiteral("Buscar"));
            return;
        }
        // The movement is settled in another year, which the message names; the statement is not
        // read again.
        if (!result.otherYear.isEmpty()) {
            MsgBox(str(SettledInOtherYear).arg(result.otherYear), vbExclamation);
            return;
        }
        if (!result.found)
            MsgBox(str(MovementGone), vbInformation); // another program deleted it meanwhile
        // One message for each row put back: with two rows back the user sees it twice.
        for (int i = 0; i < result.rowsBack; ++i)
            MsgBox(str(InvoiceBackDone), vbInformation);
        Busca_Registres(QStringLiteral("Buscar"));
        return;
    }
}

// Runs one attempt and turns its exceptions into what the caller does next. The specific handlers
// stand before the general one, as the first that matches wins. Only SaveRefused gives Again,
// leaving its reason in refused for the next question; the others have told the user by the time
// Stopped is returned.
FormConsEXTRACTO::StepRun FormConsEXTRACTO::runUndoStep(
    int failure, QString &refused, const std::function<void()> &step)
{
    try {
        step();
        return StepRun::Done;
    } catch (const YearAwayRefused &refusal) {
        setBusyPointer(false);
        MsgBox(refusal.message(), vbCritical);
    } catch (const shell::SaveRefused &refusal) {
        setBusyPointer(false);
        refused = refusal.message();
        return StepRun::Again;
    } catch (const std::exception &e) {
        setBusyPointer(false);
        tellFailure(this, failure, e);
    }
    return StepRun::Stopped;
}

// Puts the reason of a refused attempt above the question, so the user sees why it is asked a
// second time. Anything but Yes counts as a no.
bool FormConsEXTRACTO::askUndo(const QString &question, const QString &refused)
{
    const QString prompt = refused.isEmpty() ? question : refused + QStringLiteral("\n\n") + question;
    if (MsgBox(prompt, vbYesNo | vbQuestion) == vbYes)
        return true;
    if (!refused.isEmpty())
        Busca_Registres(QStringLiteral("Buscar")); // shows what changed meanwhile
    return false;
}

bool FormConsEXTRACTO::refusedForYearAway(qint32 id, bool everyYear)
{
    std::optional<QString> refusal;
    try {
        refusal = undoRefusal(shell::yearContext(), id, shell::app().year.Exercici, everyYear);
    } catch (const std::exception &) {
        return false; // the undo itself tells what cannot be read
    }
    if (refusal)
        MsgBox(*refusal, vbCritical);
    return refusal.has_value();
}

// Follows the same rounds as the deletion, but names just the invoice's year let go, not a list of
// movements. The date is read from the picker at the attempt.
void FormConsEXTRACTO::Retorna_Apunt()
{
    const QString question = rowQuestion(ConfirmReturn);
    if (question.isEmpty())
        return;
    bool isNumber = false;
    const qint32 id = currentNumber().toInt(&isNumber);
    const store::YearContext ctx = shell::yearContext();
    const QString Exercici = shell::app().year.Exercici;
    if (isNumber && refusedForYearAway(id, false))
        return;
    // A return that found the invoice's year let go otherwise than the
    // question told wrote nothing; the question is asked again, saying why.
    QString refused;
    for (;;) {
        QString letGo;
        try {
            if (isNumber)
                letGo = invoiceYearLetGo(ctx, id, Exercici);
        } catch (const std::exception &e) {
            setBusyPointer(false);
            tellFailure(this, ReceiptNotReturned, e);
            return;
        }
        QString prompt = question;
        if (!letGo.isEmpty())
            prompt += QStringLiteral("\n\n") + str(ReturnYearLetGo).arg(letGo);
        if (!askUndo(prompt, refused))
            return;
        // The opening-balance row is asked about like any other; it has no movement to act on.
        if (!isNumber)
            return;
        ReturnOutcome outcome = ReturnOutcome::NotFound;
        // The outcome is filled in by reference and is looked at only after Done; for Again and
        // Stopped its initial value has no meaning.
        const StepRun run = runUndoStep(ReceiptNotReturned, refused,
            [&] { outcome = returnMovement(ctx, id, FechaDevolucion->value(), Exercici, letGo); });
        if (run == StepRun::Again)
            continue;
        if (run == StepRun::Stopped)
            return;
        setBusyPointer(false);
        if (outcome == ReturnOutcome::AlreadyReturned)
            MsgBox(str(ReturnedBefore), vbInformation);
        if (outcome == ReturnOutcome::NotFound)
            MsgBox(str(MovementGone), vbInformation); // another program deleted it meanwhile
        // A movement that had already been returned needs no new reading, so that outcome leaves
        // the grid and its current row as they are.
        if (outcome == ReturnOutcome::Returned || outcome == ReturnOutcome::NothingToReturn
            || outcome == ReturnOutcome::NotFound)
            Busca_Registres(QStringLiteral("Buscar"));
        return;
    }
}

void FormConsEXTRACTO::Tanca_Consulta()
{
    shell::closeListing(this);
}

} // namespace treasury
