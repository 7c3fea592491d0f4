/*
 * Builds and runs the common body of the invoice query windows. The constructor makes the controls
 * from m_params; onLoad then gives them captions and handlers, sets the filters and runs the first
 * search. A filter change goes through Busca_Registres: filters() gathers the controls, runSearch
 * reads the rows, showResult puts them in the grid and returnFocus places the keyboard by the tag.
 * m_quiet is the shared switch that lets code change filters without starting a search. Detail,
 * deleting and printing are left to virtual methods of the derived window.
 */
#include "queries/query_frame.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/listing_window.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

namespace queries {

using namespace forms;
using strings::str;

// Only makes controls. Captions and handlers wait for onLoad, because Posa_Textos and the detail
// methods are pure virtual here and the derived window does not exist yet while this constructor
// runs.
QueryFrame::QueryFrame(const QString &name, FrameParams params)
    : Form(WindowKind::MdiChild)
    , m_params(std::move(params))
{
    setObjectName(name);
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    build();
}

// buildTotals comes last because its tab order links the filters and the grid, which must exist by
// then.
void QueryFrame::build()
{
    buildToolbar();
    buildFilters();
    buildOrder();
    buildGrid();
    buildTotals();
}

// The command bar, its management menu holding the entries the window gives.
void QueryFrame::buildToolbar()
{
    Toolbar5 = toolbar(this, "Toolbar5");
    setTwipsGeometry(Toolbar5, 0, 0, 11340, 450);
    const std::array<const char *, 7> keys {"Buscar", "", "Modificar", "Esborrar", "Imprimir", "masinfo", "Cancela"};
    const std::array<const char *, 7> captions {
        "Selección", "Gestión", "Modificar", "Borrar", "Imprimir", "Más info", "Cancelar"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        QAction *action = Toolbar5->addAction(QString::fromUtf8(captions[i]));
        // The object name is what button(key) looks up, so the drop-down, whose key is empty,
        // needs a name of its own.
        action->setObjectName(*keys[i] ? QLatin1String(keys[i]) : QStringLiteral("Gestion"));
        // Indexes count from 1, so "Imprimir", at position 4 of the array, is button 5.
        action->setProperty("buttonIndex", static_cast<int>(i + 1));
        if (i == 1) {
            buildManagementMenu(action);
            continue;
        }
        // Qt toggles a checkable action before it emits triggered, so runCommand reads the new
        // state of "masinfo", not the one before the click.
        if (i == 5)
            action->setCheckable(true);
        const QString key = QLatin1String(keys[i]);
        connect(action, &QAction::triggered, this, trapped(this, [this, key] { runCommand(key); }));
        // A click on the bar leaves the keyboard where it was, in a filter or on the rows.
        if (QWidget *b = Toolbar5->widgetForAction(action))
            b->setFocusPolicy(Qt::NoFocus);
    }
    // The two buttons are hidden, not left out: onLoad still uses button 2 and menuGestio, and the
    // indexes of the others stay the same.
    if (!m_params.managementAndDetail) {
        button(2)->setVisible(false);
        button(QStringLiteral("masinfo"))->setVisible(false);
    }
}

// Button 2's drop-down: the entries the window gives, each run while the management is open.
void QueryFrame::buildManagementMenu(QAction *dropDown)
{
    menuGestio = named(new QMenu(this), "menuGestio");
    for (const char *entry : m_params.managementEntries) {
        QAction *e = menuGestio->addAction(QLatin1String(entry));
        e->setObjectName(QLatin1String(entry));
        const QString key = QLatin1String(entry);
        // The permission is tested at each click as well, since button 2 is enabled or disabled
        // only once, in onLoad.
        connect(e, &QAction::triggered, this, trapped(this, [this, key] {
            if (!managementEnabled())
                return;
            managementEntry(key);
        }));
    }
    dropDown->setMenu(menuGestio);
    if (auto *b = qobject_cast<QToolButton *>(Toolbar5->widgetForAction(dropDown)))
        b->setPopupMode(QToolButton::InstantPopup);
}

// The titles and the filters: party, account, dates and amount, each with its clearing picture.
void QueryFrame::buildFilters()
{
    lbl_titulo_gral = label(this, "lbl_titulo_gral", 120, 500, 11100, 375);
    setTitleFont(lbl_titulo_gral, lbl_titulo_gral->font().pointSize() + 4);
    lblinfo1 = label(this, "lblinfo1", 120, 900, 7000);

    lblclient = label(this, m_params.partyCaption, 120, 1290, 1000);
    CmbClients = combo(this, m_params.partyList, 1150, 1260, 3500);
    Toolbar1 = new ClearPicture(this);
    lblingres = label(this, m_params.accountCaption, 120, 1680, 1000);
    CmbTipus = combo(this, m_params.accountList, 1150, 1650, 3500);
    Toolbar2 = new ClearPicture(this);
    lbldesde = label(this, "lbldesde", 5000, 1290, 800);
    Dtdata1 = placed<DatePicker>(this, "Dtdata1", 5850, 1260, 1500, 315);
    Toolbar6 = new ClearPicture(this);
    lblfinsa = label(this, "lblfinsa", 5000, 1680, 800);
    Dtdata2 = placed<DatePicker>(this, "Dtdata2", 5850, 1650, 1500, 315);
    // A date's change searches and moves the focus: a date typed is told once whole.
    for (DatePicker *picker : {Dtdata1, Dtdata2})
        picker->setTypedWhole(true);
    Toolbar3 = new ClearPicture(this);
    lblimport = label(this, "lblimport", 7850, 1290, 1000);
    cmbOperacio = combo(this, "cmbOperacio", 8900, 1260, 700);
    txtImport = edit(this, "txtImport", 9650, 1260, 1250);
    Toolbar4 = new ClearPicture(this);
    struct Place {
        ClearPicture *picture;
        const char *name;
        int left, top;
    };
    const std::array<const char *, 5> &names = m_params.clearPictures;
    // The names come in the order party, account, start date, end date, amount, so Toolbar6, the
    // start date's picture, takes names[2] and Toolbar3 takes names[3].
    const Place places[] = {{Toolbar1, names[0], 4700, 1260}, {Toolbar2, names[1], 4700, 1650},
        {Toolbar6, names[2], 7400, 1260}, {Toolbar3, names[3], 7400, 1650}, {Toolbar4, names[4], 10950, 1260}};
    for (const Place &p : places)
        place(p.picture, p.name, p.left, p.top, 315, 315);
    for (const QString &op : amountOperators())
        cmbOperacio->QComboBox::addItem(op);
    // Qt selects the first item added to an empty combo box; -1 undoes that, so the window opens
    // with no operator chosen.
    cmbOperacio->setCurrentIndex(-1);
}

// The sort options.
void QueryFrame::buildOrder()
{
    FrameOrdre = frame(this, "FrameOrdre", 7850, 1680, 3400, 1050);
    // All five options share FrameOrdre as parent, which is what makes them exclude one another;
    // one placed elsewhere could be checked together with these.
    OpId = placed<QRadioButton>(FrameOrdre, "OpId", 120, 220, 1000, 300);
    Opdata = placed<QRadioButton>(FrameOrdre, "Opdata", 1150, 220, 1000, 300);
    OpNatur = placed<QRadioButton>(FrameOrdre, "OpNatur", 2250, 220, 1100, 300);
    OpClients = placed<QRadioButton>(FrameOrdre, m_params.partyOption, 120, 220, 1000, 300);
    OpImport = placed<QRadioButton>(FrameOrdre, "OpImport", 1150, 220, 1000, 300);
    // The second row is made at the first row's height and then moved down; only the vertical
    // place changes.
    OpClients->move(OpClients->x(), twipsToPixels(560));
    OpImport->move(OpImport->x(), twipsToPixels(560));
    OpId->setChecked(true);
    // Checking Opdata also unchecks the hidden OpId, so filters() cannot report a sort the user
    // has no way to see. The two options of the second row are then spread out, the party's from
    // 120 to 1620 and the amount's from 1700.
    if (!m_params.idSortOption) {
        OpId->hide();
        Opdata->setChecked(true);
        setTwipsGeometry(OpClients, 120, 560, 1500, 300);
        setTwipsGeometry(OpImport, 1700, 560, 1000, 300);
    }
}

// The grid of rows and the panel shown in its place when there are none.
void QueryFrame::buildGrid()
{
    PanelINF = placed<QFrame>(this, "PanelINF", ListLeft, ListTop, ListWidth, ListHeight);
    Label4 = bold(label(PanelINF, m_params.emptyLabel, 0, 1550, 11100, 300));
    Label4->setAlignment(Qt::AlignCenter);

    // The grid has the same rectangle as PanelINF and is made after it, so it covers the message;
    // showResult reveals the panel just by hiding the grid.
    DbGrid1 = placed<FlexGrid>(this, "DbGrid1", ListLeft, ListTop, ListWidth, ListHeight);
    DbGrid1->setColumnCount(6);
    DbGrid1->setFixedRows(1);
    DbGrid1->setSelectsRows(true);
    for (int c = 0; c < 6; ++c) {
        DbGrid1->setColWidth(c, m_params.columns[c].width);
        DbGrid1->setColAlignment(c, static_cast<CellAlign>(m_params.columns[c].align));
        // The columns of texts (names, kinds, invoice numbers) share what
        // the figures (number, date, total) leave, all of them in view.
        const bool texts = static_cast<CellAlign>(m_params.columns[c].align) == CellAlign::LeftCenter;
        DbGrid1->setColFitsTexts(c, texts);
        DbGrid1->setColFitsFigures(c, !texts);
    }
    DbGrid1->setColumnsKeptInView(true);
}

// The count and total under the grid, and the typing order of the filters.
void QueryFrame::buildTotals()
{
    lblapunts = label(this, "lblapunts", 120, 6480, 900);
    txtApunts = edit(this, "txtApunts", 1050, 6450, 1000);
    lbltotal = label(this, "lbltotal", 7300, 6480, 700);
    lbltotal->setText(QStringLiteral("Total"));
    txtTotal = edit(this, "txtTotal", 8000, 6450, 2000);
    lblmoneda = label(this, "lblmoneda", 10100, 6480, 1100);
    for (QLineEdit *f : {txtApunts, txtTotal}) {
        f->setReadOnly(true);
        f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Each call puts its second control right after its first, so the pairs must stay in the order
    // of the chain.
    setTabOrder(CmbClients, CmbTipus);
    setTabOrder(CmbTipus, Dtdata1);
    setTabOrder(Dtdata1, Dtdata2);
    setTabOrder(Dtdata2, cmbOperacio);
    setTabOrder(cmbOperacio, txtImport);
    setTabOrder(txtImport, DbGrid1);
}

// Handlers are wired before any filter gets its value, so each step that changes a filter here
// must run with m_quiet set or set it itself. The single search comes once the dates and lists are
// ready.
void QueryFrame::onLoad()
{
    setBusyPointer(false);
    wireEvents();
    Posa_Textos();
    lblmoneda->setText(shell::app().year.Moneda);
    button(2)->setEnabled(managementEnabled());
    Capcalera_Grid();
    // Only "duplicado" depends on FacturacioActiva; the other entries are enabled here and rely on
    // managementEnabled.
    for (QAction *entry : menuGestio->actions())
        entry->setEnabled(entry->objectName() != QLatin1String("duplicado") || shell::app().company.FacturacioActiva);
    // Limiting the pickers can change their dates, and their change handlers would search before
    // the lists are filled.
    m_quiet = true;
    shell::limitToYear({Dtdata1, Dtdata2}, year());
    m_quiet = false;
    Inicia_Filtres();
    Busca_Registres(QStringLiteral("Buscar"));
    onResize();
}

// Each activation puts the dates back to the whole year and searches anew, while the other filters
// are kept. onComeBack differs in keeping the dates and the current row too.
void QueryFrame::onActivate()
{
    guarded(nullptr, [this] { shell::applyWindowMode(frameWidget()); });
    Inicia_Filtres();
    Busca_Registres(QStringLiteral("Buscar"));
}

void QueryFrame::onComeBack()
{
    // Back from another program, which may have saved, collected or deleted
    // invoices meanwhile: the lists and the rows are read again; every
    // filter (the dates too), the row chosen, its detail and the keyboard
    // stay. A search that fails leaves the rows as they were, the user told.
    const shell::GridPlace place(DbGrid1, 0);
    // A list that fails is reported, but the rows are still searched again below.
    if (const QString failure = fillLists(); !failure.isEmpty())
        shell::tellIncompleteRead(failure);
    SearchResult result;
    // The search runs before the grid is touched, so returning here keeps the old rows.
    // Busca_Registres does the opposite and clears first.
    if (!shell::searchReportingFailure(
            m_lastError, [&] { result = runSearch(shell::yearContext(), *m_params.search, filters(), year()); }))
        return;
    // The place was taken before showResult emptied the grid. When it cannot be restored, the
    // first row under the header becomes current.
    if (showResult(result) && !place.restore(DbGrid1))
        DbGrid1->setCurrentCell(1, 0);
}

void QueryFrame::onResize()
{
    shell::keepDesignSize(frameWidget());
}

int QueryFrame::year() const
{
    // Exercici is text, and toInt gives 0 for a text that is no number.
    return shell::app().year.Exercici.toInt();
}

void QueryFrame::wireEvents()
{
    shell::wireListingKeys(
        this, m_params.helpKey, [this] { Tanca_Consulta(); },
        [this](int &KeyCode) {
            // Function keys have consecutive codes, so F1 plus 10 is F11: 112 + 10 = 122.
            if (KeyCode == vbKeyF1 + 10)
                onF11();
        });

    // Makes a handler bound to one tag. m_quiet is tested when the handler fires, not when it is
    // made, so one wiring serves both the user's changes and those made by code.
    const auto search = [this](const QString &tag) {
        return [this, tag] {
            if (!m_quiet)
                Busca_Registres(tag);
        };
    };
    events(CmbClients).click = search(m_params.partyTag);
    events(CmbTipus).click = search(m_params.accountTag);
    events(cmbOperacio).click = [this] {
        if (!m_params.operatorSearches) {
            txtImport->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (m_quiet)
            return;
        // The focus is moved after the search, because returnFocus may have sent it to the grid,
        // and a search that lists nothing does not move it at all.
        Busca_Registres(m_params.amountTag);
        txtImport->setFocus(Qt::OtherFocusReason);
    };
    events(Dtdata1).change = search(QStringLiteral("Dtdata1"));
    // The end date may search under another control's tag: with the default endDateTag, "Dtdata1",
    // the focus goes to the start date after the search.
    events(Dtdata2).change = search(m_params.endDateTag);
    for (QRadioButton *o : {OpId, Opdata, OpNatur, OpClients, OpImport})
        events(o).click = search(QStringLiteral("buscar"));
    if (m_params.enterInOperatorMovesToAmount) {
        events(cmbOperacio).keyPress = [this](int &KeyAscii) {
            if (KeyAscii == vbKeyReturn) {
                // Zero swallows the Enter, so it does nothing more in the list.
                KeyAscii = 0;
                txtImport->setFocus(Qt::OtherFocusReason);
            }
        };
    }

    // The focus rule of every entry field: light green, its caption in bold.
    const std::pair<QWidget *, QLabel *> captioned[] = {{CmbClients, lblclient}, {CmbTipus, lblingres},
        {Dtdata1, lbldesde}, {Dtdata2, lblfinsa}, {cmbOperacio, nullptr}, {txtImport, lblimport}};
    for (const auto &[control, caption] : captioned) {
        if (caption)
            caption->setBuddy(control);
        events(control).gotFocus = [control] { paintFocus(control, true); };
        events(control).lostFocus = [control] { paintFocus(control, false); };
    }

    // Must follow the loop above, which also sets txtImport's focus handlers: the amount's own
    // gotFocus replaces that one and selects the text besides painting it.
    wireAmount();

    for (ClearPicture *p : {Toolbar1, Toolbar2, Toolbar3, Toolbar4, Toolbar6})
        connect(p, &ClearPicture::clicked, this, trapped(this, [this, p] { clearFilter(p); }));

    shell::wireListingGrid(
        this, DbGrid1, [this] { reopenCurrent(); },
        [this] {
            deleteCurrent();
            DbGrid1->repaint();
            DbGrid1->setFocus(Qt::OtherFocusReason);
        });
    ControlEvents &grid = events(DbGrid1);
    // Moving between rows empties the panel first and then fills it, so no details of the row left
    // behind remain. On the header row the number is empty and the panel stays reset. Whether
    // "masinfo" is down is not tested here; showDetail gets the number either way.
    grid.leaveCell = [this] { resetDetail(); };
    grid.enterCell = [this] {
        const QString number = currentNumber();
        if (!number.isEmpty())
            showDetail(number);
    };
    // Controls are found by object name, so a hint must use the name the window gave in its
    // parameters; a name that matches no widget is skipped.
    for (const auto &[name, message] : m_params.hints)
        if (auto *control = findChild<QWidget *>(QLatin1String(name)))
            events(control).hint = str(message);
}

// The amount searches at each change; Enter selects it. A text that is no
// amount stays as typed: the search lists nothing for it.
void QueryFrame::wireAmount()
{
    ControlEvents &amount = events(txtImport);
    amount.change = [this] {
        if (!m_quiet)
            Busca_Registres(m_params.amountTag);
    };
    amount.gotFocus = [this] {
        paintFocus(txtImport, true);
        txtImport->selectAll();
    };
    amount.lostFocus = [this] { paintFocus(txtImport, false); };
    amount.keyPress = [this](int &KeyAscii) {
        // Enter needs no search, as each change has already run one; with the text selected, the
        // next key typed replaces the amount.
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            txtImport->selectAll();
            return;
        }
        // Takes the key by reference, so it can put another in its place before the field receives
        // it.
        shell::Separador_Decimal(KeyAscii);
    };
}

// Resets one filter silently and then searches once. The amount's picture changes two controls,
// the text and the operator, and without m_quiet each could start a search of its own.
void QueryFrame::clearFilter(ClearPicture *picture)
{
    const int y = year();
    QString tag;
    m_quiet = true;
    if (picture == Toolbar1) {
        CmbClients->setCurrentIndex(-1);
        tag = m_params.partyTag;
    } else if (picture == Toolbar2) {
        CmbTipus->setCurrentIndex(-1);
        tag = m_params.accountTag;
    } else if (picture == Toolbar3) {
        // A cleared date is not empty: it goes back to the edge of the open year, 31 December here
        // and 1 January for the start date.
        Dtdata2->setValue(text::Date(y, 12, 31));
        // The tag is fixed here, not taken from endDateTag, so clearing the end date returns the
        // focus to the end date itself.
        tag = QStringLiteral("Dtdata2");
    } else if (picture == Toolbar4) {
        txtImport->clear();
        cmbOperacio->setCurrentIndex(-1);
        tag = m_params.amountTag;
    } else if (picture == Toolbar6) {
        Dtdata1->setValue(text::Date(y, 1, 1));
        tag = QStringLiteral("Dtdata1");
    }
    m_quiet = false;
    Busca_Registres(tag);
}

QAction *QueryFrame::button(const QString &key) const
{
    return Toolbar5->findChild<QAction *>(key);
}

// Returns null for an index no button has, and an action without the property reads as 0. Callers
// use the result untested, so they must pass 1 to 7.
QAction *QueryFrame::button(int index) const
{
    for (QAction *a : Toolbar5->actions())
        if (a->property("buttonIndex").toInt() == index)
            return a;
    return nullptr;
}

// An unknown key does nothing. A std::exception ends in the log and goes no further. A call from
// code does not toggle "masinfo" as a click does: it acts on the state the button already has.
void QueryFrame::runCommand(const QString &key)
{
    try {
        if (key == QLatin1String("Buscar")) {
            Busca_Registres(key);
        } else if (key == QLatin1String("Modificar")) {
            reopenCurrent();
        } else if (key == QLatin1String("Esborrar")) {
            deleteCurrent();
        } else if (key == QLatin1String("Imprimir")) {
            printList();
        } else if (key == QLatin1String("Cancela")) {
            Tanca_Consulta();
        } else if (key == QLatin1String("masinfo")) {
            if (!button(key)->isChecked()) {
                hideDetail();
                return;
            }
            const QString number = currentNumber();
            if (!number.isEmpty())
                showDetail(number);
        }
    } catch (const std::exception &e) {
        qWarning("velmora: %s, %s: %s", qPrintable(objectName()), qPrintable(key), e.what());
    }
}

QString QueryFrame::currentNumber() const
{
    // The header row is no invoice: its "ID" is a title.
    return shell::currentListedText(DbGrid1, 0);
}

QString QueryFrame::currentRowText(int column) const
{
    // Makes no exception for the header row, where it returns the column's heading; currentNumber
    // is the one to ask whether an invoice is current.
    return DbGrid1->textMatrix(DbGrid1->currentRow(), column);
}

bool QueryFrame::rowsShown() const
{
    // isHidden reads the grid's own flag, as set in showResult; isVisible would also be false
    // whenever the window itself is not on screen.
    return !DbGrid1->isHidden();
}

void QueryFrame::focusRows()
{
    DbGrid1->setFocus(Qt::OtherFocusReason);
}

void QueryFrame::releaseMoreInfo()
{
    // setChecked does not emit triggered, so this only raises the button and does not run the
    // "masinfo" command again.
    button(QStringLiteral("masinfo"))->setChecked(false);
}

void QueryFrame::shortenList(int room)
{
    // The height is always worked out from ListHeight, so calls do not add up: a room of 1000
    // gives 2450 twips however short the grid was before, and 0 restores 3450.
    setTwipsGeometry(DbGrid1, ListLeft, ListTop, ListWidth, ListHeight - room);
    if (DbGrid1->currentRow() > 0)
        DbGrid1->scrollTo(DbGrid1->model()->index(DbGrid1->currentRow(), 0));
}

void QueryFrame::showCaptions(const FrameCaptions &c)
{
    const std::pair<QLabel *, const std::optional<QString> &> labels[]
        = {{lbl_titulo_gral, c.title}, {lblinfo1, c.info}, {lblclient, c.party}, {lblingres, c.account},
            {lblimport, c.amount}, {lbldesde, c.from}, {lblfinsa, c.to}, {lblapunts, c.count}, {Label4, c.empty}};
    for (const auto &[caption, text] : labels)
        if (text)
            caption->setText(*text);
    if (c.order)
        FrameOrdre->setTitle(*c.order);
    const std::pair<QRadioButton *, const std::optional<QString> &> options[] = {{OpId, c.sortId}, {Opdata, c.sortDate},
        {OpNatur, c.sortKind}, {OpClients, c.sortParty}, {OpImport, c.sortAmount}};
    for (const auto &[option, text] : options)
        if (text)
            option->setText(*text);
    // Buttons are counted from 1 but menu entries below from 0, in the order of managementEntries:
    // by default entry 1 is "AddCartera". An index outside either range is not caught.
    for (const auto &[index, text] : c.buttons)
        button(index)->setText(text);
    for (const auto &[index, text] : c.entries)
        menuGestio->actions().at(index)->setText(text);
}

void QueryFrame::reopenCurrent()
{
    const QString number = currentNumber();
    if (!number.isEmpty())
        shell::callRoutine(m_params.reopenRoutine, number);
}

void QueryFrame::Capcalera_Grid()
{
    // Clearing removes the headings as well, so they are written again at each search.
    DbGrid1->clear();
    DbGrid1->setRowCount(1);
    for (int c = 0; c < 6; ++c) {
        const FrameParams::Column &col = m_params.columns[c];
        shell::setHeading(DbGrid1, c, col.message ? str(col.message) : QString::fromUtf8(col.literal));
    }
}

void QueryFrame::fillPartyList()
{
    shell::fillKeepingKey(CmbClients, m_params.partyItems(shell::yearContext()));
}

void QueryFrame::fillAccountList()
{
    // Calls the reader without a test, so a window that gives no accountItems must override this
    // method.
    shell::fillKeepingKey(CmbTipus, m_params.accountItems(shell::yearContext()));
}

void QueryFrame::fillAccountNames(const QStringList &names)
{
    ComboBox *combo = CmbTipus;
    QStringList held;
    for (int i = 0; i < combo->count(); ++i)
        held << combo->itemText(i);
    // The same names in the same order leave the list untouched, its choice included.
    if (held == names)
        return;
    // Emptying and refilling would otherwise signal changes of choice; the blocker ends by itself
    // on return.
    const QSignalBlocker quiet(combo);
    const QString chosen = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    combo->clear();
    combo->addItems(names);
    // findText gives -1 for a name that is gone, so a choice that no longer exists becomes no
    // choice instead of moving to another name.
    combo->setCurrentIndex(chosen.isEmpty() ? -1 : combo->findText(chosen, Qt::MatchExactly));
}

bool QueryFrame::managementEnabled() const
{
    // A shop's year closes the management even when TresoreriaActiva is set.
    return shell::app().company.TresoreriaActiva && !shell::app().year.isShop();
}

void QueryFrame::Inicia_Filtres()
{
    const QString amount = txtImport->text();
    const QString op = cmbOperacio->currentText();
    // OpId is not looked at below: a null sort means that no other option was checked, and OpId is
    // then the one set at the end.
    QRadioButton *sort = nullptr;
    for (QRadioButton *o : {Opdata, OpNatur, OpClients, OpImport})
        if (o->isChecked())
            sort = o;

    m_quiet = true;
    const int y = year();
    Dtdata1->setValue(text::Date(y, 1, 1));
    Dtdata2->setValue(text::Date(y, 12, 31));
    txtImport->clear();
    const QString failure = fillLists();
    if (!amount.isEmpty())
        txtImport->setText(amount);
    if (!op.isEmpty())
        cmbOperacio->setCurrentIndex(cmbOperacio->findText(op, Qt::MatchExactly));
    (sort ? sort : OpId)->setChecked(true);
    // Lifted before the failure is told, so the filters already answer to the user again by then.
    m_quiet = false;
    if (!failure.isEmpty())
        shell::tellIncompleteRead(failure);
}

QString QueryFrame::fillLists()
{
    // Each list keeps its choice. A list that cannot be read stays as it was
    // and the window goes on; the status bar says why.
    const bool quiet = m_quiet;
    // The former value is put back at the end, not false: Inicia_Filtres calls this while already
    // quiet and still has filters to set afterwards.
    m_quiet = true;
    QString failure;
    // Called through this, the pointer to the virtual fillAccountList reaches the derived window's
    // version. Each list has its own try, so a failure in the first does not stop the second; if
    // both fail, the second's text is returned.
    for (void (QueryFrame::*fill)() : {&QueryFrame::fillPartyList, &QueryFrame::fillAccountList}) {
        try {
            (this->*fill)();
        } catch (const std::exception &e) {
            failure = shell::errorText(e);
        }
    }
    m_quiet = quiet;
    return failure;
}

Filters QueryFrame::filters() const
{
    Filters f;
    f.party = CmbClients->currentText();
    f.account = CmbTipus->currentText();
    f.from = Dtdata1->value();
    f.to = Dtdata2->value();
    // The amount goes on as typed, even when it is no number; judging it is left to the search,
    // which may answer with selectsNothing.
    f.amount = txtImport->text();
    f.wholeUnits = shell::wholeUnits();
    f.op = cmbOperacio->currentText();
    f.sort = OpId->isChecked()   ? SortOrder::Id
        : Opdata->isChecked()    ? SortOrder::Date
        : OpNatur->isChecked()   ? SortOrder::Kind
        : OpClients->isChecked() ? SortOrder::Party
        : OpImport->isChecked()  ? SortOrder::Amount
                                 : SortOrder::None;
    return f;
}

void QueryFrame::Busca_Registres(const QString &tag)
{
    // Everything old is cleared before the search, so a failure cannot leave a count or sum from
    // other filters in view.
    txtTotal->clear();
    txtApunts->clear();
    // Back to the header row alone.
    Capcalera_Grid();

    SearchResult result;
    // A failure leaves the grid its header row.
    if (!shell::searchReportingFailure(
            m_lastError, [&] { result = runSearch(shell::yearContext(), *m_params.search, filters(), year()); }))
        return;
    // With nothing listed there is no row to make current, and the focus stays where the user was
    // typing.
    if (!showResult(result))
        return;
    DbGrid1->setCurrentCell(1, 0);
    guarded(nullptr, [this, &tag] { returnFocus(tag); });
}

bool QueryFrame::showResult(const SearchResult &result)
{
    // Cleared here as well because onComeBack arrives with the old rows still in the grid.
    txtTotal->clear();
    txtApunts->clear();
    Capcalera_Grid();
    // Shows the user which operator the search took when none was chosen; one already chosen is
    // not overwritten. m_quiet keeps this from starting a second search inside the first.
    if (m_params.writesDefaultOperator && !result.statement.op.isEmpty() && cmbOperacio->currentText().isEmpty()) {
        m_quiet = true;
        cmbOperacio->setCurrentIndex(cmbOperacio->findText(result.statement.op, Qt::MatchExactly));
        m_quiet = false;
    }
    // A lone "-" or no amount: the header row only, and no message.
    if (result.statement.selectsNothing)
        return false;
    if (result.count() == 0) {
        DbGrid1->setVisible(false);
        // No row is current: the panel would tell of an invoice no longer listed.
        resetDetail();
        hideDetail();
        return false;
    }
    // An earlier empty search may have hidden the grid.
    DbGrid1->setVisible(true);
    DbGrid1->addItems(result.lines);
    txtTotal->setText(result.sum.formatAmount());
    txtApunts->setText(QString::number(result.count()));
    return true;
}

// Turns the tag of a search into the control that gets the keyboard. For dates it is the picker's
// inner edit field. A tag that matches nothing, such as "buscar" from the sort options, or the
// amount's when amountTagFocuses is false, only sets the grid's column to 0.
void QueryFrame::returnFocus(const QString &tag)
{
    QWidget *to = nullptr;
    if (tag == m_params.partyTag)
        to = CmbClients;
    else if (tag == m_params.accountTag)
        to = CmbTipus;
    else if (tag == QLatin1String("Dtdata1"))
        to = Dtdata1->dateEdit();
    else if (tag == QLatin1String("Dtdata2"))
        to = Dtdata2->dateEdit();
    else if (tag == m_params.amountTag && m_params.amountTagFocuses)
        to = txtImport;
    if (to)
        to->setFocus(Qt::OtherFocusReason);
    else
        DbGrid1->setCol(0);
}

// Shared by the window's keys and the "Cancela" button, so both close the window the same way.
void QueryFrame::Tanca_Consulta()
{
    shell::closeListing(this);
}

} // namespace queries
