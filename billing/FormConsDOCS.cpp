/*
 * Lists one kind of document of the current year in a grid, narrowed by client and by two dates,
 * and lets the user reopen, delete or print from it. The constructor makes the controls; loading
 * sets up the grid, connects the events and fills the filters, and activation sets the dates back
 * to the whole year and searches. Searches read the filters, fetch the rows and rebuild the grid,
 * and a failed one is known afterwards by m_lastError. While m_quiet is set, filter changes made
 * by the code start no search. The actions on a row take the document's id from column 0 and its
 * number from column 3, so the order of the columns is fixed across the methods.
 */
#include "billing/FormConsDOCS.h"

#include "billing/list_print.h"

#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/listing_window.h"
#include "shell/common/register_lists.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>

#include <algorithm>
#include <array>

namespace billing {

using namespace forms;
using strings::str;

namespace {

// The filters' date pickers and clear buttons, all of one size. A date's
// change searches: a date typed is told once whole.
DatePicker *picker(QWidget *parent, const char *name, int left, int top)
{
    auto *p = placed<DatePicker>(parent, name, left, top, 1500, kFieldHeight);
    p->setTypedWhole(true);
    return p;
}

ClearPicture *clearButton(QWidget *parent, const char *name, int left, int top)
{
    return placed<ClearPicture>(parent, name, left, top, kFieldHeight, kFieldHeight);
}

// One grid row: Id, date, client, number, tab-separated. Built by hand: a
// year's list is tens of thousands of rows.
QString gridLine(const ListedDocument &doc)
{
    // Long enough for the first three fields: 20 characters of a 64-bit number, a tab, ten of a
    // date with a four-figure year and another tab make 32. The document's number reuses it from
    // the start.
    char buf[48];
    char *p = buf;
    // The digits come out last first and are then copied backwards: 305 is held as 5, 0, 3 and
    // written 3, 0, 5. The loop runs at least once, so zero is written as "0".
    const auto number = [&p](qint64 n) {
        char digits[24];
        int k = 0;
        const bool negative = n < 0;
        quint64 u = negative ? quint64(-n) : quint64(n);
        do {
            digits[k++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            *p++ = '-';
        while (k)
            *p++ = digits[--k];
    };
    // Pads to two figures: 7 becomes "07". Only the last two digits are written, which is enough
    // for days and months.
    const auto two = [&p](int n) {
        *p++ = static_cast<char>('0' + n / 10 % 10);
        *p++ = static_cast<char>('0' + n % 10);
    };
    number(doc.id);
    *p++ = '\t';
    // A document without a date gets an empty cell; the tab after it is written all the same, or
    // the name would slip into the date's column.
    if (!doc.date.isNull()) {
        two(doc.date.day());
        *p++ = '/';
        two(doc.date.month());
        *p++ = '/';
        number(doc.date.year());
    }
    *p++ = '\t';
    QString line;
    // The 12 are the tab after the name and up to 11 characters of a 32-bit number with its sign,
    // so that the line is allocated once.
    line.reserve(static_cast<qsizetype>(p - buf) + doc.clientName.size() + 12);
    // The buffer's text is copied into the line here, before the number below overwrites it.
    line.append(QLatin1StringView(buf, p - buf)).append(doc.clientName).append(QLatin1Char('\t'));
    p = buf;
    number(doc.number);
    line.append(QLatin1StringView(buf, p - buf));
    return line;
}

} // namespace

FormConsDOCS::FormConsDOCS(DocumentKind kind)
    : Form(WindowKind::MdiChild)
    , m_kind(kind)
{
    setObjectName(QLatin1String(kindInfo(kind).windowName));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    // Only makes the controls. Their texts, the grid's widths and the events wait for onLoad.
    build();
}

void FormConsDOCS::build()
{
    Toolbar5 = toolbar(this, "Toolbar5");
    setTwipsGeometry(Toolbar5, 5500, 0, 5840, 450);
    // The key is both what runCommand compares and the name by which button() finds the action, so
    // a key changed here must be changed in both places.
    for (const char *key : {"Buscar", "Modificar", "Esborrar", "Imprimir", "Cancela"}) {
        QAction *action = addTextButton(Toolbar5, key);
        connect(
            action, &QAction::triggered, this, trapped(this, [this, k = QString::fromLatin1(key)] { runCommand(k); }));
    }
    keepOutOfTabOrder(Toolbar5);

    lbl_titulo_gral = label(this, "lbl_titulo_gral", 120, 60, 5300, 375);
    setTitleFont(lbl_titulo_gral, lbl_titulo_gral->font().pointSize() + 4);
    lblinfo1 = label(this, "lblinfo1", 120, 480, 7000);
    Image1 = label(this, "Image1", 10700, 480, 500, 300);

    SSPanel1 = placed<QFrame>(this, "SSPanel1", 120, 850, 11100, 555);
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    lblclient = label(SSPanel1, "lblclient", 120, 150, 800);
    CmbClients = combo(SSPanel1, "CmbClients", 950, 120, 3800);
    Toolbar1 = clearButton(SSPanel1, "Toolbar1", 4800, 120);
    lbldesde = label(SSPanel1, "lbldesde", 5400, 150, 700);
    Dtdata1 = picker(SSPanel1, "Dtdata1", 6100, 120);
    Toolbar6 = clearButton(SSPanel1, "Toolbar6", 7650, 120);
    lblfinsa = label(SSPanel1, "lblfinsa", 8150, 150, 700);
    Dtdata2 = picker(SSPanel1, "Dtdata2", 8850, 120);
    Toolbar3 = clearButton(SSPanel1, "Toolbar3", 10400, 120);

    // Takes the very place of the grid and is made before it, so the grid covers it. When showRows
    // hides the grid for want of rows, this panel and its message come into sight.
    PanelINF = placed<QFrame>(this, "PanelINF", 120, 1500, 11100, 5400);
    // A child widget paints its palette's window colour only when told to fill its background;
    // without this the red would not show.
    PanelINF->setAutoFillBackground(true);
    QPalette red = PanelINF->palette();
    red.setColor(QPalette::Window, QColor(0xC0, 0, 0));
    red.setColor(QPalette::WindowText, Qt::white);
    PanelINF->setPalette(red);
    Label4 = bold(label(PanelINF, "Label4", 0, 2500, 11100, 300));
    Label4->setAlignment(Qt::AlignCenter);

    DbGrid1 = placed<FlexGrid>(this, "DbGrid1", 120, 1500, 11100, 5400);
    DbGrid1->setColumnCount(4);
    DbGrid1->setFixedRows(1);
    DbGrid1->setFixedCols(0);
    DbGrid1->setSelectsRows(true);
    setTabOrder(CmbClients, Dtdata1);
    setTabOrder(Dtdata1, Dtdata2);
    setTabOrder(Dtdata2, DbGrid1);
}

void FormConsDOCS::onLoad()
{
    setBusyPointer(false);
    const std::array<int, 4> widths {800, 1400, 4000, 2500};
    const std::array<CellAlign, 4> aligns {
        CellAlign::CenterCenter, CellAlign::CenterCenter, CellAlign::LeftCenter, CellAlign::LeftCenter};
    for (int c = 0; c < 4; ++c) {
        DbGrid1->setColWidth(c, widths[c]);
        DbGrid1->setColAlignment(c, aligns[c]);
    }
    DbGrid1->setColFitsTexts(2, true); // the client's name grows to its widest
    // The events are connected before the dates are set, which is why the limits below are set
    // quietly.
    wireEvents();
    Posa_Textos();
    Capcalera_Grid();
    // Limiting the pickers to the year may move their dates, and each change would otherwise run a
    // search while the form is still loading.
    m_quiet = true;
    shell::limitToYear({Dtdata1, Dtdata2}, year());
    m_quiet = false;
    // No search follows here: onActivate sets the filters again and then reads the rows.
    resetFilters();
    onResize();
}

// Each activation widens the dates to the whole year again, while the client chosen is kept by its
// number. onComeBack, by contrast, leaves the dates alone.
void FormConsDOCS::onActivate()
{
    guarded(nullptr, [this] { shell::applyWindowMode(frameWidget()); });
    resetFilters();
    Busca_Registres();
}

void FormConsDOCS::onResize()
{
    shell::keepDesignSize(frameWidget());
}

// Asked of the shared state at each call and not kept. The year is held as text, and a text that
// is no number gives 0.
int FormConsDOCS::year() const
{
    return shell::app().year.Exercici.toInt();
}

void FormConsDOCS::wireEvents()
{
    shell::wireListingKeys(this, QStringLiteral("Facturacion"), [this] { Tanca_Consulta(); });

    // The flag is read when the event comes, not when the handler is connected, so setting it
    // around a block of code is enough to hold all three filters back.
    const auto search = [this] {
        if (!m_quiet)
            Busca_Registres();
    };
    events(CmbClients).click = search;
    events(Dtdata1).change = search;
    events(Dtdata2).change = search;
    for (ClearPicture *b : {Toolbar1, Toolbar6, Toolbar3})
        connect(b, &ClearPicture::clicked, this, trapped(this, [this, b] { clearFilter(b); }));

    shell::wireListingGrid(
        this, DbGrid1, [this] { reopenCurrent(); }, [this] { Esborra_Apunt(); });
}

// Sets one filter back to its widest: no client, or for 2008 the 1st of January or the 31st of
// December. The change is made quietly and followed by one search of its own; otherwise a changed
// date would search twice, and one already at its limit might not search at all.
void FormConsDOCS::clearFilter(ClearPicture *b)
{
    const int y = year();
    m_quiet = true;
    if (b == Toolbar1)
        CmbClients->setCurrentIndex(-1);
    else if (b == Toolbar6)
        Dtdata1->setValue(text::Date(y, 1, 1));
    else if (b == Toolbar3)
        Dtdata2->setValue(text::Date(y, 12, 31));
    m_quiet = false;
    Busca_Registres();
}

// Gives null for a key that build() made no action for. Posa_Textos uses the result unchecked, so
// its keys must be among those of build().
QAction *FormConsDOCS::button(const QString &key) const
{
    return Toolbar5->findChild<QAction *>(key);
}

void FormConsDOCS::runCommand(const QString &key)
{
    if (key == QLatin1String("Buscar"))
        Busca_Registres();
    else if (key == QLatin1String("Modificar"))
        reopenCurrent();
    else if (key == QLatin1String("Esborrar"))
        Esborra_Apunt();
    else if (key == QLatin1String("Imprimir"))
        Imprimeix_Llista();
    else if (key == QLatin1String("Cancela"))
        Tanca_Consulta();
}

void FormConsDOCS::Posa_Textos()
{
    const QString title = str(kindInfo(m_kind).title);
    setWindowTitle(title);
    lbl_titulo_gral->setText(title);
    lblinfo1->setText(str(6696));
    lblclient->setText(str(802));
    lbldesde->setText(str(805));
    lblfinsa->setText(str(806));
    Label4->setText(str(811));
    button(QStringLiteral("Buscar"))->setText(str(813));
    button(QStringLiteral("Esborrar"))->setText(str(812));
    button(QStringLiteral("Cancela"))->setText(str(814));
}

void FormConsDOCS::Capcalera_Grid()
{
    // Rows dropped first: clearing then empties the heading row alone.
    DbGrid1->setRowCount(1);
    DbGrid1->clear();
    // In the order in which gridLine writes its fields.
    const std::array<QString, 4> titles {QStringLiteral("ID"), str(820), str(821), str(6845)};
    for (int c = 0; c < 4; ++c)
        shell::setHeading(DbGrid1, c, titles[c]);
    DbGrid1->setRow(0);
    DbGrid1->setCol(3);
}

// Throws when the clients cannot be read, with the list already emptied. Inicia_Filtres passes the
// exception on and resetFilters turns it into a message in the bar.
void FormConsDOCS::OMPLE_LLISTA_Clients()
{
    std::vector<shell::ListItem> clients;
    try {
        clients = shell::clientItems(shell::yearContext(), shell::NameCase::AsStored);
    } catch (...) {
        // No filter offers a client the list could not read.
        shell::fillUnchosen(CmbClients, {});
        throw;
    }
    // The client chosen stays by its number: two clients may share a name.
    shell::fillKeepingKey(CmbClients, clients);
}

void FormConsDOCS::Inicia_Filtres()
{
    const int y = year();
    m_quiet = true;
    // The dates are set before the clients are read, so they hold even when that reading fails.
    Dtdata1->setValue(text::Date(y, 1, 1));
    Dtdata2->setValue(text::Date(y, 12, 31));
    try {
        OMPLE_LLISTA_Clients();
    } catch (...) {
        // The flag must be lowered on this way out too, or later changes of a filter would no
        // longer search.
        m_quiet = false;
        throw;
    }
    m_quiet = false;
}

void FormConsDOCS::resetFilters()
{
    // A client list that cannot be read stays empty and the search still
    // runs; a box here would come back at every activation.
    try {
        Inicia_Filtres();
    } catch (const std::exception &e) {
        shell::Missatge_Barra(shell::errorText(e));
    }
}

ListFilters FormConsDOCS::filters() const
{
    ListFilters f;
    // With nothing chosen the index is -1 and the client stays as ListFilters starts it. A chosen
    // client is passed by its number and not by the name shown.
    const int index = CmbClients->currentIndex();
    if (index >= 0)
        f.client = CmbClients->itemValue(index);
    f.from = Dtdata1->value();
    f.to = Dtdata2->value();
    f.year = year();
    return f;
}

// Empties the grid before it reads, so rows of an earlier search never stand under filters they do
// not match. A failure does not touch the grid's visibility: if the last search found nothing, it
// stays hidden.
void FormConsDOCS::Busca_Registres()
{
    Capcalera_Grid();
    std::vector<ListedDocument> rows;
    // A failure leaves the grid its heading row.
    if (!shell::searchReportingFailure(
            m_lastError, [&] { rows = searchDocuments(shell::yearContext(), m_kind, filters()); }))
        return;
    showRows(rows);
}

void FormConsDOCS::showRows(const std::vector<ListedDocument> &rows)
{
    Capcalera_Grid();
    if (rows.empty()) {
        DbGrid1->setVisible(false);
        return;
    }
    DbGrid1->setVisible(true);
    // The lines are gathered and handed over in one call, which spares the grid tens of thousands
    // of separate additions.
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    for (const ListedDocument &doc : rows)
        lines << gridLine(doc);
    DbGrid1->addItems(lines);
}

void FormConsDOCS::onComeBack()
{
    // Back from another program, which may have saved, invoiced or deleted
    // documents meanwhile: the client list and the rows are read again; the
    // client, the dates and the row chosen stay. A search that fails leaves
    // the rows as they were, the user told.
    const shell::GridPlace place(DbGrid1, 0);
    // A client list that fails is told but does not stop the reading of the rows below.
    try {
        shell::fillKeepingKey(CmbClients, shell::clientItems(shell::yearContext(), shell::NameCase::AsStored));
    } catch (const std::exception &e) {
        shell::tellIncompleteRead(e);
    }
    std::vector<ListedDocument> rows;
    // The grid is not emptied beforehand, as Busca_Registres does, because here a failed search
    // has to leave the old rows in place.
    if (!shell::searchReportingFailure(
            m_lastError, [&] { rows = searchDocuments(shell::yearContext(), m_kind, filters()); }))
        return;
    showRows(rows);
    place.restore(DbGrid1);
}

QString FormConsDOCS::currentCell(int col) const
{
    return shell::currentListedText(DbGrid1, col);
}

void FormConsDOCS::reopenCurrent()
{
    if (currentCell(0).isEmpty())
        return;
    // The reopening takes the number in its kind's place.
    QStringList texts(4);
    const auto at = std::find(shell::kReopenOrder.begin(), shell::kReopenOrder.end(), m_kind);
    texts[static_cast<qsizetype>(at - shell::kReopenOrder.begin())] = currentCell(3);
    shell::callRoutine(shell::routine::ModificaDocument, texts);
}

void FormConsDOCS::Esborra_Apunt()
{
    // The id, the number and the name are taken before the question is asked. Its closing may
    // activate the listing again, and onActivate refills the grid, so the current row afterwards
    // need not be the one the user was asked about.
    const QString id = currentCell(0);
    if (id.isEmpty())
        return;
    const QString number = currentCell(3);
    const QString prompt = str(815) + QStringLiteral("\r\r(") + id + QStringLiteral(") ") + currentCell(2);
    const int answer = MsgBox(prompt, vbYesNo + vbQuestion);
    // The question's closing may hand the activation to another child window
    // (the quick view): the listing stays in front.
    if (forms::activeForm() != this)
        showForm();
    if (answer != vbYes)
        return;
    // A deletion that fails is told, and the search below still runs, so the grid shows what is
    // really stored in either case.
    try {
        deleteDocument(shell::yearContext(), m_kind, id.toInt(), number.toInt(), year());
    } catch (const std::exception &e) {
        MsgBox(shell::errorText(e), vbCritical + vbOKOnly);
    }
    Busca_Registres();
    // The grid, or with no document left the client filter, keeps the focus in the listing.
    (DbGrid1->isVisible() ? static_cast<QWidget *>(DbGrid1) : CmbClients)->setFocus(Qt::OtherFocusReason);
}

void FormConsDOCS::Imprimeix_Llista()
{
    setBusyPointer(true);
    try {
        report::Crystal &control = shell::crystal();
        shell::Neteja_Informe(control);
        // The search returns nothing, so its failure is seen only through m_lastError; the
        // printing then stops before the report is prepared.
        Busca_Registres();
        if (!m_lastError.isEmpty()) {
            // The pointer is set back before each box and on every way out, or the form would be
            // left looking busy.
            setBusyPointer(false);
            MsgBox(m_lastError, vbCritical + vbOKOnly);
            return;
        }
        prepareListPrint(control, shell::yearContext(), m_kind, shell::app().company.NomEmpresa, text::Date::today());
        // The printer is asked for although the report goes to a window; without one the method
        // ends here, with no message of its own.
        if (!shell::Hi_Ha_Impressora()) {
            setBusyPointer(false);
            return;
        }
        control.setWindowTitle(str(816));
        control.setDestination(report::Destination::Window);
        shell::Marges_Informe(control);
        control.run();
    } catch (const std::exception &e) {
        setBusyPointer(false);
        MsgBox(shell::errorText(e), vbCritical + vbOKOnly);
        return;
    }
    setBusyPointer(false);
}

void FormConsDOCS::Tanca_Consulta()
{
    shell::closeListing(this);
}

} // namespace billing
