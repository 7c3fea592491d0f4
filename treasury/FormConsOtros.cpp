/*
 * Lists the open year's other movements that match a date range, an amount comparison and a
 * counter-account, and lets the user reopen or delete the current one. The filter controls call
 * Busca_Registres(), which packs them through filter(), runs the search and hands what it found to
 * showMovements() to fill the grid. Reopening and deleting work from the grid itself: they take
 * the entry number back from column 0 of the current row, so the column order is shared by the
 * heading, the filling and these commands. Activating the window, or coming back from another
 * program, reads the accounts and the rows again.
 */
#include "treasury/FormConsOtros.h"

#include "platform/dao/database.h"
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
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/listing_window.h"
#include "shell/common/lookups.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"
#include "treasury/FrmTesoreriaOtros.h"
#include "treasury/other_movements.h"
#include "treasury/window_parts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace treasury {

using namespace forms;
using strings::str;

namespace {

// Light grey, set behind the amount cells so that the column stands out from the names and
// concepts around it.
constexpr VbColor kAmountBack = 0xE0E0E0;

// Buttons made here share the top (1260) and the height (330) of the filter boxes, so they line up
// with them; 330 twips are 22 pixels at 96 dpi.
QToolButton *filterButton(QWidget *parent, const char *name, int left, QStyle::StandardPixmap icon)
{
    return pictureButton(parent, name, left, 1260, 330, 330, icon);
}

// An entry stores each side in two fields, and a cash or bank key of 0 means that the side is a
// counter-account. With cash 3 and other 0 the bank's name is looked up; with cash 0 and other 12,
// the name of counter-account 12. A lookup that fails is caught in showMovements().
QString sideName(qint32 cash, qint32 other)
{
    return cash != 0 ? shell::Nom_Entitat(cash) : shell::Nom_Compte_Otras(other);
}

} // namespace

FormConsOtros::FormConsOtros()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FormConsOtros"));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    // The controls must exist before wireEvents() runs, since it connects to the pointers that
    // build() fills in.
    build();
    wireEvents();
}

void FormConsOtros::build()
{
    const Heading top = heading(this, QStyle::SP_FileDialogContentsView);
    lbl_titulo_gral = top.title;
    Label2 = top.subtitle;

    Toolbar5 = commandBar(this, 6000, 120, 5200, 690);
    addToolButton(Toolbar5, "Buscar", QStyle::SP_FileDialogContentsView);
    addToolButton(Toolbar5, "Modificar", QStyle::SP_FileDialogDetailedView);
    addToolButton(Toolbar5, "Esborrar", QStyle::SP_TrashIcon);
    addToolButton(Toolbar5, "Imprimir", QStyle::SP_DialogSaveButton)->setVisible(false);
    addToolButton(Toolbar5, "Cancela", QStyle::SP_DialogCloseButton);

    lbldesde = label(this, "lbldesde", 240, 1000, 1700, 255);
    Dtdata1 = placed<DatePicker>(this, "Dtdata1", 240, 1260, 1700, 330);
    Toolbar6 = filterButton(this, "Toolbar6", 1980, QStyle::SP_MediaSkipBackward);
    lblfinsa = label(this, "lblfinsa", 2520, 1000, 1700, 255);
    Dtdata2 = placed<DatePicker>(this, "Dtdata2", 2520, 1260, 1700, 330);
    Toolbar3 = filterButton(this, "Toolbar3", 4260, QStyle::SP_MediaSkipForward);
    // A date's change searches and moves the focus: a date typed is told once whole.
    for (DatePicker *picker : {Dtdata1, Dtdata2})
        picker->setTypedWhole(true);
    lblimport = label(this, "lblimport", 4800, 1000, 2400, 255);
    cmbOperacio = combo(this, "cmbOperacio", 4800, 1260, 750, 330);
    for (const QString &op : amountOperators())
        cmbOperacio->addItem(op);
    // Adding the first item to an empty combo box makes it current, so the choice is taken back:
    // the filter starts without an operator, and Busca_Registres() tells "none chosen" by an index
    // below 0.
    cmbOperacio->setCurrentIndex(-1);
    txtImport = edit(this, "txtImport", 5610, 1260, 1440, 330);
    txtImport->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Toolbar4 = filterButton(this, "Toolbar4", 7080, QStyle::SP_DialogResetButton);
    lblCuenta = label(this, "lblCuenta", 7560, 1000, 3500, 255);
    CmbCuenta = combo(this, "CmbCuenta", 7560, 1260, 3180, 330);
    ToolbarCuenta = filterButton(this, "ToolbarCuenta", 10770, QStyle::SP_DialogResetButton);

    ListRegistres = placed<FlexGrid>(this, "ListRegistres", 120, 1800, 11100, 5040);
    ListRegistres->setColumnCount(6);
    ListRegistres->setRowCount(1);
    ListRegistres->setFixedRows(1);
    ListRegistres->setFixedCols(0);
    ListRegistres->setSelectsRows(true);
    // The date and the amount hold the widest of theirs; names and concepts grow to theirs.
    const int widths[] = {700, 2800, 1100, 2050, 1350, 2800};
    const CellAlign aligns[] = {CellAlign::CenterCenter, CellAlign::LeftCenter, CellAlign::CenterCenter,
        CellAlign::LeftCenter, CellAlign::RightCenter, CellAlign::LeftCenter};
    // Columns run ID, account entered, date, concept, amount, account left. Their widths add up to
    // 10800 of the grid's 11100 twips, which leaves 300 over at the design size.
    for (int c = 0; c < 6; ++c) {
        ListRegistres->setColWidth(c, widths[c]);
        ListRegistres->setColAlignment(c, aligns[c]);
    }
    for (int c : {1, 3, 5})
        ListRegistres->setColFitsTexts(c, true);
}

// The key is the object name given to addToolButton() in build(). Callers use the result
// unchecked, so a key has to be spelt exactly as it is there.
QAction *FormConsOtros::button(const QString &key) const
{
    return Toolbar5->findChild<QAction *>(key);
}

void FormConsOtros::wireEvents()
{
    // With key preview on, the window's own key handlers run whichever control has the keyboard,
    // so Escape closes and F1 opens the help from the filters as well as from the grid.
    setKeyPreview(true);
    ControlEvents &window = events(this);
    window.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyEscape) {
            KeyCode = 0;
            Tanca_Consulta();
        } else if (KeyCode == vbKeyDelete) {
            KeyCode = 0;
            Esborra_Apunt();
        }
    };
    window.keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(QStringLiteral("consOtros"), shell::vbMaximizedFocus);
    };
    window.mouseMove = [](int, int, int, int) { statusPanels().setText(StatusPanels::Hint, QString()); };

    connect(Dtdata1, &DatePicker::valueChanged, this,
        trapped(this, [this] { Busca_Registres(QStringLiteral("Dtdata1")); }));
    connect(Dtdata2, &DatePicker::valueChanged, this,
        trapped(this, [this] { Busca_Registres(QStringLiteral("Dtdata2")); }));
    ControlEvents &amount = events(txtImport);
    amount.change = [this] { Busca_Registres(QStringLiteral("txImport")); };
    amount.gotFocus = [this] { txtImport->selectAll(); };
    amount.keyPress = [this](int &KeyAscii) {
        // Enter has nothing left to search, because every change of the text already did; it
        // selects the amount so that the next one typed replaces it.
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            txtImport->selectAll();
            return;
        }
        shell::Separador_Decimal(KeyAscii);
    };
    // Choosing an operator does not search: the amount's next change does.
    connect(
        cmbOperacio, &QComboBox::activated, this, trapped(this, [this] { txtImport->setFocus(Qt::OtherFocusReason); }));
    // The activated signal comes from a choice by the user, not from one set in code. So refilling
    // the list does not start a search, and the button that clears the account has to ask for one
    // itself.
    connect(CmbCuenta, &QComboBox::activated, this, trapped(this, [this] { Busca_Registres(QString()); }));
    connect(Toolbar6, &QToolButton::clicked, this, trapped(this, [this] {
        // The blocker holds back valueChanged, which would start a search of its own. The explicit
        // call then searches once, even when the date was already 1 January. The button for the
        // end date does the same with 31 December.
        const QSignalBlocker quiet(Dtdata1);
        Dtdata1->setValue(text::Date(openYear(), 1, 1));
        Busca_Registres(QStringLiteral("Dtdata1"));
    }));
    connect(Toolbar3, &QToolButton::clicked, this, trapped(this, [this] {
        const QSignalBlocker quiet(Dtdata2);
        Dtdata2->setValue(text::Date(openYear(), 12, 31));
        Busca_Registres(QStringLiteral("Dtdata2"));
    }));
    connect(Toolbar4, &QToolButton::clicked, this, trapped(this, [this] {
        {
            // Text and operator are both reset before the single search below. Without the
            // blocker, clearing the text would search while the old operator was still chosen.
            const QSignalBlocker quiet(txtImport);
            txtImport->clear();
        }
        cmbOperacio->setCurrentIndex(-1);
        Busca_Registres(QStringLiteral("txImport"));
    }));
    connect(ToolbarCuenta, &QToolButton::clicked, this, trapped(this, [this] {
        CmbCuenta->setCurrentIndex(-1);
        Busca_Registres(QString());
    }));

    ControlEvents &grid = events(ListRegistres);
    grid.dblClick = [this] { modifyCurrent(); };
    grid.keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            modifyCurrent();
        }
    };

    // A button's failure leaves the window as it is.
    const auto onButton = [this](const char *key, std::function<void()> action) {
        connectLoggedCommand(this, button(QLatin1String(key)), key, std::move(action));
    };
    onButton("Buscar", [this] { Busca_Registres(QStringLiteral("Buscar")); });
    onButton("Modificar", [this] { modifyCurrent(); });
    onButton("Esborrar", [this] { Esborra_Apunt(); });
    onButton("Cancela", [this] { Tanca_Consulta(); });
}

void FormConsOtros::onLoad()
{
    setBusyPointer(false);
    Posa_Textos();
    Capcalera_Grid();
    // filter() reads its range from these two boxes, so they are given the open year's span before
    // onActivate() searches.
    spanYear(Dtdata1, Dtdata2, openYear());
    onResize();
}

void FormConsOtros::onActivate()
{
    shell::applyWindowMode(frameWidget());
    try {
        OMPLE_LLISTA_Comptes();
    } catch (const dao::Error &e) {
        // The list keeps what it held: the user is told it may be stale.
        shell::tellIncompleteRead(e);
    }
    // Runs even when the accounts could not be read, with whatever the list still holds. The tag
    // "Buscar" matches none of the focus cases, so the keyboard stays where it is.
    Busca_Registres(QStringLiteral("Buscar"));
}

void FormConsOtros::onResize()
{
    shell::keepDesignSize(frameWidget());
}

void FormConsOtros::Posa_Textos()
{
    lbl_titulo_gral->setText(str(6973).toUpper());
    setWindowTitle(str(6744));
    Label2->setText(str(6744));
    lblimport->setText(str(804));
    lbldesde->setText(str(805));
    lblfinsa->setText(str(806));
    lblCuenta->setText(str(6746));
    button(QStringLiteral("Buscar"))->setText(str(813));
    button(QStringLiteral("Modificar"))->setText(QStringLiteral("Modificar"));
    button(QStringLiteral("Esborrar"))->setText(str(812));
    button(QStringLiteral("Imprimir"))->setText(QStringLiteral("Imprimir"));
    button(QStringLiteral("Cancela"))->setText(str(814));
}

void FormConsOtros::Capcalera_Grid()
{
    // Also serves to drop the rows of the previous search: after it the grid holds row 0 alone.
    // The headings follow the column order in which showMovements() builds its rows.
    ListRegistres->clear();
    ListRegistres->setRowCount(1);
    const QString headers[] = {QStringLiteral("ID"), QStringLiteral("ENTRA (D)"), str(6740).toUpper(),
        str(6741).toUpper(), str(6742).toUpper(), str(6743).toUpper()};
    for (int c = 0; c < 6; ++c)
        ListRegistres->cell(0, c).setBold(true).setAlignment(CellAlign::CenterCenter).setText(headers[c]);
}

// A failed read leaves here as dao::Error. Both callers in this class catch it, tell the user and
// carry on with the search.
void FormConsOtros::OMPLE_LLISTA_Comptes()
{
    // The chosen account survives the refill by its key.
    shell::fillKeepingKey(
        CmbCuenta, shell::accountItems(shell::yearContext(), QStringLiteral("Otras"), shell::NameCase::Upper));
}

OtherMovementsFilter FormConsOtros::filter() const
{
    OtherMovementsFilter filter;
    filter.year = openYear();
    filter.start = Dtdata1->value();
    filter.end = Dtdata2->value();
    filter.amount = txtImport->text();
    filter.wholeUnits = shell::wholeUnits();
    filter.op = cmbOperacio->currentText();
    // No choice gives an empty optional rather than a key of 0, so the search can tell "any
    // account" from a real key.
    filter.account = shell::chosenKey(CmbCuenta);
    return filter;
}

void FormConsOtros::Busca_Registres(const QString &tag)
{
    ListRegistres->hide();
    // Pending events are handled here, before the filters are read. The search builds its filter
    // afterwards, so it sees what the controls hold by then.
    doEvents();
    Capcalera_Grid();
    // An amount needs an operator to be compared: typing 50 with none chosen searches for amounts
    // equal to 50. An operator already chosen is kept.
    if (!txtImport->text().isEmpty() && cmbOperacio->currentIndex() < 0)
        cmbOperacio->setCurrentIndex(0); // "="

    std::vector<OtherMovement> found;
    // A failure leaves the list its header row, and the user told why.
    if (!shell::searchReportingFailure(
            m_lastError, [&] { found = searchOtherMovements(shell::yearContext(), filter()); })) {
        ListRegistres->show();
        return;
    }
    // With nothing found the grid stays hidden and the focus is left alone.
    if (!showMovements(found))
        return;
    if (tag == QLatin1String("Dtdata1"))
        Dtdata1->setFocus(Qt::OtherFocusReason);
    else if (tag == QLatin1String("Dtdata2"))
        Dtdata2->setFocus(Qt::OtherFocusReason);
    else if (tag == QLatin1String("txImport"))
        txtImport->setFocus(Qt::OtherFocusReason);
    // The last row found becomes the current one: three movements fill rows 1 to 3, the row count
    // is 4 and row 3 is chosen.
    ListRegistres->setRow(ListRegistres->rowCount() - 1);
    ListRegistres->setCol(0);
}

bool FormConsOtros::showMovements(const std::vector<OtherMovement> &found)
{
    ListRegistres->hide();
    Capcalera_Grid();
    if (found.empty())
        return false;
    try {
        for (const OtherMovement &m : found) {
            // The tabs split the text into the six columns. Column 0 must stay the entry number
            // and column 2 the date, because modifyCurrent() and Esborra_Apunt() read them back
            // from the grid.
            const int row = ListRegistres->addItem(QString::number(m.asiento) + QLatin1Char('\t')
                + sideName(m.cta_entra_tesoreria, m.cta_entra_otra) + QLatin1Char('\t') + m.data.toDisplay()
                + QLatin1Char('\t') + m.concepto + QLatin1Char('\t') + shell::Format_Import(m.Importe)
                + QLatin1Char('\t') + sideName(m.cta_sale_tesoreria, m.cta_sale_otra));
            ListRegistres->cell(row, 4).setBackColor(kAmountBack);
        }
    } catch (const dao::Error &e) {
        // The rows shown so far stay, and the user is told the list is short.
        m_lastError = shell::tellIncompleteRead(e);
    }
    ListRegistres->show();
    // Row 0 is the heading, so a count of 1 means no movement got in. That happens here when the
    // very first name lookup fails: the grid is shown with its heading and the result is false.
    return ListRegistres->rowCount() > 1;
}

void FormConsOtros::onComeBack()
{
    // Back from another program, which may have entered or deleted other
    // movements meanwhile: the account list and the rows are read again; the
    // filters, the row chosen and the keyboard stay. A search that fails
    // leaves the rows as they were, the user told.
    const shell::GridPlace place(ListRegistres, 0);
    // Taken before the refill, because showMovements() hides the grid and a hidden widget loses
    // the keyboard.
    const bool hadFocus = window()->focusWidget() == ListRegistres;
    try {
        OMPLE_LLISTA_Comptes();
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
    std::vector<OtherMovement> found;
    // The search runs before the grid is touched, unlike in Busca_Registres(), which empties it
    // first; that is what lets the old rows survive a failure.
    if (!shell::searchReportingFailure(
            m_lastError, [&] { found = searchOtherMovements(shell::yearContext(), filter()); }))
        return;
    if (!showMovements(found))
        return;
    // When the earlier row cannot be found again, for instance because its entry was deleted, the
    // last row is chosen as after a normal search.
    if (!place.restore(ListRegistres)) {
        ListRegistres->setRow(ListRegistres->rowCount() - 1);
        ListRegistres->setCol(0);
    }
    if (hadFocus)
        ListRegistres->setFocus(Qt::OtherFocusReason);
}

void FormConsOtros::modifyCurrent()
{
    const int row = ListRegistres->currentRow();
    // Row 0 is the heading, and a lower value means no current row; neither stands for an entry.
    if (row < 1)
        return;
    const QString number = ListRegistres->textMatrix(row, 0);
    if (!number.isEmpty())
        Modifica_Moviment_Otros(number);
}

void FormConsOtros::Esborra_Apunt()
{
    const int row = ListRegistres->currentRow();
    // The Delete key reaches this from anywhere in the window, so a grid hidden after an empty
    // search must be ruled out too: it has no row the user can see and mean.
    if (!ListRegistres->isVisibleTo(this) || ListRegistres->rowCount() < 2 || row < 1)
        return;
    const QString number = ListRegistres->textMatrix(row, 0);
    const QString question
        = str(815) + QStringLiteral("\n\n(") + number + QStringLiteral(") ") + ListRegistres->textMatrix(row, 2);
    if (MsgBox(question, vbYesNo | vbQuestion) != vbYes)
        return;
    // A failed deletion is told and leaves the entry listed, as it still is.
    try {
        deleteOtherMovement(shell::yearContext(), number.toInt());
    } catch (const dao::Error &e) {
        tellFailure(this, EntryNotDeleted, e);
    }
    // Searches after a failure as well, so the list shows what is stored now. The current row
    // moves to the last one.
    Busca_Registres(QStringLiteral("Buscar"));
}

void FormConsOtros::Tanca_Consulta()
{
    shell::closeListing(this);
}

} // namespace treasury
