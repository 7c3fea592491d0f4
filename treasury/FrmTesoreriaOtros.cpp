/*
 * Enters or changes a movement of money between two accounts, each side being either a cash or
 * bank account or a counter-account. Contabilizar() checks the boxes, saves the entry, adds it to
 * the journal grid below and clears the window for the next one. Modifica_Moviment_Otros() reopens
 * a stored entry through loadEntry(). The caption of lblOrdre carries the state between them:
 * empty for a new entry, the stored number for one being changed, which makes the save a
 * replacement. OrigenApunt then decides whether the window stays open after a change.
 */
#include "treasury/FrmTesoreriaOtros.h"

#include "platform/dao/database.h"
#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/fonts.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/window_mode.h"
#include "treasury/other_movements.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/window_parts.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace treasury {

using namespace forms;
using strings::str;
using text::Currency;

namespace {

// A VbColor keeps blue in its high byte and red in its low one, so 0x800000 is a dark blue and
// 0xFF0000 pure blue.
constexpr VbColor kNavy = 0x800000;
constexpr VbColor kWhite = 0xFFFFFF;
constexpr VbColor kFocusBack = 0xC0FFC0;
constexpr VbColor kLinkFore = 0xFF0000; // the number cell of a journal line: a link to its entry
constexpr VbColor kHeaderBack = 0x808080;

ComboBox *accountList(QWidget *parent, const char *name, int top)
{
    ComboBox *c = combo(parent, name, 240, top, 4620, 330);
    setBackColor(c, kWhite);
    setForeColor(c, kNavy);
    return c;
}

QToolButton *clearButton(QWidget *parent, const char *name, int top)
{
    // The list is 330 high and the button 240, so 45 more on the top centres the button beside it.
    return pictureButton(parent, name, 4920, top + 45, 240, 240, QStyle::SP_DialogResetButton);
}

// An account list under its caption, with the button that clears it.
struct AccountRow {
    const char *caption, *list, *clear;
};
void buildAccountRow(
    QWidget *frame, int top, const AccountRow &names, QLabel *&caption, ComboBox *&list, QToolButton *&clear)
{
    // The caption sits 260 above the list: a row at 560 has its caption at 300 and its clear
    // button at 605.
    caption = label(frame, names.caption, 240, top - 260, 4620, 255);
    list = accountList(frame, names.list, top);
    clear = clearButton(frame, names.clear, top);
}

// The account of a list for the stored row: 0 when none is chosen.
qint32 accountOf(const ComboBox *box)
{
    // loadEntry() reads the zeros the other way round, leaving the list of a zero key without a
    // choice.
    return shell::chosenKey(box).value_or(0);
}

} // namespace

FrmTesoreriaOtros::FrmTesoreriaOtros()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FrmTesoreriaOtros"));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    build();
    wireEvents();
}

void FrmTesoreriaOtros::build()
{
    const Heading top = heading(this, QStyle::SP_FileDialogDetailedView);
    lbl_titulo_gral = top.title;
    Label2 = top.subtitle;
    lblOrdre = label(this, "lblOrdre", 6000, 120, 1200);
    // Hidden because it is there to hold the number of the entry being changed, not to be read by
    // the user. entryInProgress() and Contabilizar() both test its caption.
    lblOrdre->hide();
    lblproces = label(this, "lblproces", 6000, 480, 4200, 255);

    Toolbar5 = commandBar(this, 10320, 120, 705, 690);
    addToolButton(Toolbar5, "Cancela", QStyle::SP_DialogCloseButton);

    FrameSale = frame(this, "FrameSale", 120, 960, 5295, 2055);
    buildAccountRow(FrameSale, 560, {"lblSaleTesoreria", "cmbSaleTesoreria", "clearSaleTesoreria"}, lblSaleTesoreria,
        cmbSaleTesoreria, clearSaleTesoreria);
    buildAccountRow(FrameSale, 1340, {"lblSaleOtrasCuentas", "cmbSaleOtrasCuentas", "clearSaleOtrasCuentas"},
        lblSaleOtrasCuentas, cmbSaleOtrasCuentas, clearSaleOtrasCuentas);

    // The two side frames span the same width as the frames below: this one ends at 5880 + 5295 =
    // 11175, as does 120 + 11055.
    frmEntra = frame(this, "frmEntra", 5880, 960, 5295, 2055);
    buildAccountRow(frmEntra, 560, {"lblEntraTesoreria", "cmbEntraTesoreria", "ClearEntraTesoreria"}, lblEntraTesoreria,
        cmbEntraTesoreria, ClearEntraTesoreria);
    buildAccountRow(frmEntra, 1340, {"lblEntraOtrasCuentas", "cmbEntraOtrasCuentas", "clearEntraOtrasCuentas"},
        lblEntraOtrasCuentas, cmbEntraOtrasCuentas, clearEntraOtrasCuentas);

    frmDetalles = frame(this, "frmDetalles", 120, 3240, 11055, 1095);
    lblFecha = label(frmDetalles, "lblFecha", 240, 300, 1700, 255);
    Fecha = placed<DatePicker>(frmDetalles, "Fecha", 240, 560, 1700, 330);
    lblConcepte = label(frmDetalles, "lblConcepte", 2100, 300, 4800, 255);
    txtConcepte = edit(frmDetalles, "txtConcepte", 2100, 560, 4800, 330);
    // otros_movimientos.concepto and movimientos.concepto hold 40 characters.
    forms::limitTyping(txtConcepte, kOtherConceptLength);
    lblImporte = label(frmDetalles, "lblImporte", 7020, 300, 1560, 255);
    txtImporte = edit(frmDetalles, "txtImporte", 7020, 560, 1560, 330);
    txtImporte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLineEdit *e : {txtConcepte, txtImporte}) {
        setBackColor(e, kWhite);
        setForeColor(e, kNavy);
    }
    btnContabilizar = placed<QPushButton>(frmDetalles, "btnContabilizar", 8760, 440, 2100, 495);

    FrameList = frame(this, "FrameList", 120, 4560, 11055, 2175);
    lblListRegistres = label(FrameList, "lblListRegistres", 240, 180, 10575, 255);
    lblListRegistres->setAlignment(Qt::AlignCenter);
    ListRegistres = placed<FlexGrid>(FrameList, "ListRegistres", 120, 480, 10815, 1575);
    ListRegistres->setColumnCount(6);
    ListRegistres->setRowCount(1);
    // With no fixed rows the heading is an ordinary row that can be clicked, which is why the
    // click handler asks for row 1 or above.
    ListRegistres->setFixedRows(0);
    ListRegistres->setFixedCols(0);

    // Each call places its second control after its first, so the calls have to follow the chain
    // from the first list to the posting button. The clear buttons are left out of it.
    setTabOrder(cmbSaleTesoreria, cmbSaleOtrasCuentas);
    setTabOrder(cmbSaleOtrasCuentas, cmbEntraTesoreria);
    setTabOrder(cmbEntraTesoreria, cmbEntraOtrasCuentas);
    setTabOrder(cmbEntraOtrasCuentas, Fecha);
    setTabOrder(Fecha, txtConcepte);
    setTabOrder(txtConcepte, txtImporte);
    setTabOrder(txtImporte, btnContabilizar);
}

QAction *FrmTesoreriaOtros::button(const QString &key) const
{
    // Keys are the object names given to addToolButton() in build(); a key not added there gives
    // null, which callers do not test for.
    return Toolbar5->findChild<QAction *>(key);
}

void FrmTesoreriaOtros::wireEvents()
{
    setKeyPreview(true);
    ControlEvents &window = events(this);
    window.keyDown = [this](int &KeyCode, int) {
        // Escape works in two steps through Cancela_Apunt(): with an entry under way it offers to
        // clear it, and with an empty window it hides it.
        if (KeyCode == vbKeyEscape) {
            KeyCode = 0;
            Cancela_Apunt();
        }
    };
    window.keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(QStringLiteral("TesoreriaOtros"), shell::vbMaximizedFocus);
    };
    window.mouseMove = [](int, int, int, int) { statusPanels().setText(StatusPanels::Hint, QString()); };

    // One account a side: a user's pick in one list of a side clears the
    // other; a choice made by the program (refill, reopening) does not.
    const auto exclusive = [this](ComboBox *picked, ComboBox *other) {
        connect(picked, &QComboBox::activated, this, trapped(this, [other] { other->setCurrentIndex(-1); }));
    };
    // Wired in both directions for each side. Contabilizar() tests just that a side has some
    // account and stores the keys of both its lists, so this is what keeps a side picked by hand
    // to one account.
    exclusive(cmbSaleTesoreria, cmbSaleOtrasCuentas);
    exclusive(cmbSaleOtrasCuentas, cmbSaleTesoreria);
    exclusive(cmbEntraTesoreria, cmbEntraOtrasCuentas);
    exclusive(cmbEntraOtrasCuentas, cmbEntraTesoreria);
    // Emptying a list in code does not emit activated, so the other list of that side keeps its
    // choice.
    const auto clears = [this](QToolButton *b, ComboBox *list) {
        connect(b, &QToolButton::clicked, this, trapped(this, [list] { list->setCurrentIndex(-1); }));
    };
    clears(clearSaleTesoreria, cmbSaleTesoreria);
    clears(clearSaleOtrasCuentas, cmbSaleOtrasCuentas);
    clears(ClearEntraTesoreria, cmbEntraTesoreria);
    clears(clearEntraOtrasCuentas, cmbEntraOtrasCuentas);

    ControlEvents &conceptBox = events(txtConcepte);
    conceptBox.gotFocus = [this] {
        txtConcepte->selectAll();
        setBackColor(txtConcepte, kFocusBack);
        setBold(lblConcepte, true);
        setBold(lblImporte, false);
    };
    conceptBox.keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            txtImporte->setFocus(Qt::OtherFocusReason);
        }
    };
    conceptBox.lostFocus = [this] {
        setBackColor(txtConcepte, kWhite);
        setBold(lblImporte, false);
    };

    ControlEvents &amount = events(txtImporte);
    amount.gotFocus = [this] {
        txtImporte->selectAll();
        setBackColor(txtImporte, kFocusBack);
        setBold(lblConcepte, false);
    };
    shell::wireAmountBox(*this, txtImporte, [this] { Contabilizar(); });
    amount.lostFocus = [this] {
        setBackColor(txtImporte, kWhite);
        setBold(lblConcepte, false);
        txtImporte->setText(shell::formatAmountText(txtImporte->text()));
    };

    // Only the blue number cell of a journal line reopens its entry.
    events(ListRegistres).click = [this] {
        const int row = ListRegistres->currentRow();
        // The colour is the mark of a link: appendJournalLine() gives it to column 0 of its rows
        // and to no other cell. Changing that colour in one place alone would stop the journal
        // from reopening entries.
        if (row >= 1 && ListRegistres->cell().foreColor() == kLinkFore)
            Modifica_Moviment_Otros(ListRegistres->textMatrix(row, 0));
        // Contabilizar() reads this after a change, to keep the window open instead of hiding it.
        OrigenApunt = QStringLiteral("aqui");
    };

    connect(btnContabilizar, &QPushButton::clicked, this, trapped(this, [this] { Contabilizar(); }));
    connect(button(QStringLiteral("Cancela")), &QAction::triggered, this, trapped(this, [this] { Cancela_Apunt(); }));
}

void FrmTesoreriaOtros::onLoad()
{
    setBusyPointer(false);
    // The date and the amount hold the widest of theirs; names and concepts grow to theirs.
    const int widths[] = {500, 2800, 1100, 1950, 1350, 2800};
    for (int c = 0; c < 6; ++c)
        ListRegistres->setColWidth(c, widths[c]);
    for (int c : {1, 3, 5})
        ListRegistres->setColFitsTexts(c, true);
    Posa_Textos();
    // Lists that cannot be read stay empty; the window opens all the same, the user told.
    try {
        // Must follow the column setup but not depend on it: a failure is told, and the rest of
        // the loading goes on so that the date and the journal are still usable.
        Omple_Llistes();
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
    // Empties the journal, so it lists what was posted in this window since it was loaded, not
    // what is stored for the year.
    Capcalera_Diari();
    statusPanels().setText(StatusPanels::Status, QString());
    OrigenApunt.clear();
    Neteja();
    const int year = openYear();
    // The limits go in before the value, so the proposed date is set within the open year.
    // Contabilizar() relies on this range when it tests the month alone.
    Fecha->setMaxDate(text::Date(year, 12, 31));
    Fecha->setMinDate(text::Date(year, 1, 1));
    Fecha->setValue(defaultPostingDate(text::Date::today(), year));
    onResize();
}

void FrmTesoreriaOtros::onActivate()
{
    setBusyPointer(false);
    shell::applyWindowMode(frameWidget());
    try {
        // Accounts may have changed while another window was in front. The refill keeps the
        // choices by key, so an entry half filled in is not lost.
        Omple_Llistes();
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
}

void FrmTesoreriaOtros::onResize()
{
    shell::keepDesignSize(frameWidget());
}

void FrmTesoreriaOtros::Posa_Textos()
{
    lbl_titulo_gral->setText(str(6973).toUpper());
    setWindowTitle(str(6734));
    Label2->setText(str(6734));
    FrameSale->setTitle(str(6735));
    frmEntra->setTitle(str(6736));
    frmDetalles->setTitle(str(6737));
    lblSaleTesoreria->setText(str(6738));
    lblEntraTesoreria->setText(str(6738));
    lblSaleOtrasCuentas->setText(str(6739));
    lblEntraOtrasCuentas->setText(str(6739));
    lblFecha->setText(str(6740));
    lblConcepte->setText(str(6741));
    lblImporte->setText(str(6742));
    btnContabilizar->setText(str(6717));
    button(QStringLiteral("Cancela"))->setText(str(814));
    lblListRegistres->setText(str(614));
}

// A refill keeps each list's choice by its key: an account renamed meanwhile
// stays chosen, and of two accounts of one name the one picked stays.
void FrmTesoreriaOtros::OMPLE_LLISTA_Entitats()
{
    // One read fills both lists, so the two sides offer the same accounts in the same order.
    const std::vector<shell::ListItem> items = shell::bankItems(shell::yearContext(), shell::NameCase::Upper);
    shell::fillKeepingKey(cmbEntraTesoreria, items);
    shell::fillKeepingKey(cmbSaleTesoreria, items);
}

void FrmTesoreriaOtros::OMPLE_LLISTA_Comptes()
{
    const std::vector<shell::ListItem> items
        = shell::accountItems(shell::yearContext(), QStringLiteral("Otras"), shell::NameCase::Upper);
    shell::fillKeepingKey(cmbEntraOtrasCuentas, items);
    shell::fillKeepingKey(cmbSaleOtrasCuentas, items);
}

void FrmTesoreriaOtros::Omple_Llistes()
{
    // A failure here leaves at once as dao::Error, and the counter-account lists then stay as they
    // were. Both callers catch it.
    OMPLE_LLISTA_Entitats();
    OMPLE_LLISTA_Comptes();
}

void FrmTesoreriaOtros::chooseByKey(ComboBox *box, qint32 key)
{
    // Choosing in code does not emit activated, so the rule that clears the other list of the side
    // does not run while an entry is loaded.
    box->setCurrentIndex(shell::indexOfKey(box, key));
}

void FrmTesoreriaOtros::loadEntry(const OtherMovement &m)
{
    // From here on the window counts as changing this entry: a caption of "27" makes the next save
    // replace entry 27.
    lblOrdre->setCaption(QString::number(m.asiento));
    // The entry as it was when read, kept so that Contabilizar() can hand it back with the change.
    m_asRead = m.asRead;
    Fecha->setValue(m.data);
    txtConcepte->setText(m.concepto);
    txtImporte->setText(plainAmountText(m.Importe));
    const std::pair<ComboBox *, qint32> sides[]
        = {{cmbSaleTesoreria, m.cta_sale_tesoreria}, {cmbSaleOtrasCuentas, m.cta_sale_otra},
            {cmbEntraTesoreria, m.cta_entra_tesoreria}, {cmbEntraOtrasCuentas, m.cta_entra_otra}};
    // Zero keys are skipped, not cleared, so the lists must have no choice beforehand;
    // Modifica_Moviment_Otros() makes sure by testing entryInProgress() first. An entry from bank
    // 3 to counter-account 12 sets cmbSaleTesoreria and cmbEntraOtrasCuentas and leaves the other
    // two empty.
    for (const auto &[box, key] : sides)
        if (key != 0)
            chooseByKey(box, key);
}

void FrmTesoreriaOtros::showModifying()
{
    lblproces->setText(QStringLiteral("Modificando apunte..."));
}

void FrmTesoreriaOtros::Capcalera_Diari()
{
    // Drops every journal line along with the old heading. The columns follow the order in which
    // appendJournalLine() builds a line, with the entry number in column 0.
    ListRegistres->clear();
    ListRegistres->setRowCount(1);
    const QString headers[] = {QStringLiteral("ID"), QStringLiteral("ENTRA (D)"), str(6740).toUpper(),
        str(6741).toUpper(), str(6742).toUpper(), str(6743).toUpper()};
    for (int c = 0; c < 6; ++c) {
        ListRegistres->cell(0, c)
            .setBold(true)
            .setAlignment(CellAlign::CenterCenter)
            .setForeColor(kWhite)
            .setBackColor(kHeaderBack)
            .setText(headers[c]);
    }
}

bool FrmTesoreriaOtros::entryInProgress() const
{
    // Any one choice or text is enough. The date does not count, because its box holds a value
    // even in a window just cleared.
    for (const ComboBox *box : {cmbSaleTesoreria, cmbSaleOtrasCuentas, cmbEntraTesoreria, cmbEntraOtrasCuentas})
        if (box->currentIndex() >= 0)
            return true;
    return !lblOrdre->caption().isEmpty() || !txtConcepte->text().isEmpty() || !txtImporte->text().isEmpty();
}

void FrmTesoreriaOtros::Neteja()
{
    shell::Missatge_Barra(QStringLiteral("Limpiando..."));
    doEvents();
    // Clearing the number and m_asRead together turns the window back to new entries; a number
    // left behind would make the next posting replace that entry. The date and the journal lines
    // are kept, so several entries of one day can follow each other.
    lblOrdre->setCaption(QString());
    m_asRead.clear();
    txtConcepte->clear();
    txtImporte->clear();
    for (ComboBox *box : {cmbSaleTesoreria, cmbSaleOtrasCuentas, cmbEntraTesoreria, cmbEntraOtrasCuentas})
        box->setCurrentIndex(-1);
    lblproces->clear();
    shell::Missatge_Barra(QString());
    // Contabilizar() disables the window while it saves, and after a successful save this is what
    // enables it again.
    setEnabled(true);
    doEvents();
    setBusyPointer(false);
}

void FrmTesoreriaOtros::Cancela_Apunt()
{
    // Yes clears the boxes and leaves the window open, No changes nothing. Hiding takes another
    // call, once nothing is under way.
    if (entryInProgress()) {
        if (MsgBox(str(618) + str(25), vbYesNo | vbQuestion) == vbYes)
            Neteja();
        return;
    }
    hideForm();
    lblproces->clear();
    shell::Missatge_Barra(QString());
    setBusyPointer(false);
}

QString FrmTesoreriaOtros::sideName(ComboBox *cash, ComboBox *other) const
{
    // The cash or bank list goes first; the other one's text is used when that has no choice, and
    // Contabilizar() has already made sure that one of the two has.
    return cash->currentIndex() >= 0 ? cash->currentText() : other->currentText();
}

void FrmTesoreriaOtros::appendJournalLine(const Currency &amount)
{
    // Reads the boxes and NumApunt, so it has to run after the save and before Neteja() empties
    // them. An entry that was changed gets a new line too; lines already listed are not touched.
    const QString line = QString::number(NumApunt) + QLatin1Char('\t')
        + sideName(cmbEntraTesoreria, cmbEntraOtrasCuentas) + QLatin1Char('\t') + Fecha->value().toDisplay()
        + QLatin1Char('\t') + txtConcepte->text() + QLatin1Char('\t') + shell::Format_Import(amount) + QLatin1Char('\t')
        + sideName(cmbSaleTesoreria, cmbSaleOtrasCuentas);
    const int row = ListRegistres->addItem(line);
    const CellAlign aligns[] = {CellAlign::CenterCenter, CellAlign::LeftCenter, CellAlign::CenterCenter,
        CellAlign::LeftCenter, CellAlign::CenterCenter, CellAlign::LeftCenter};
    // Gives the whole row plain black on white first; the number cell then gets its link look,
    // which has to come second or it would be wiped out.
    for (int c = 0; c < 6; ++c)
        ListRegistres->cell(row, c).setAlignment(aligns[c]).setForeColor(0).setBackColor(kWhite).setBold(false);
    ListRegistres->cell(row, 0).setBold(true).setUnderline(true).setForeColor(kLinkFore);
    // Scrolls to the line just added, which would otherwise fall out of view once the journal is
    // longer than its frame.
    ListRegistres->setTopRow(row);
}

void FrmTesoreriaOtros::Contabilizar()
{
    const auto refuse = [](int message, int icon, QWidget *focus) {
        MsgBox(str(message), icon);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    };
    // The checks follow the window from top to bottom and stop at the first that fails, so the
    // user gets one message at a time. Nothing has been altered yet, and the entry can be
    // corrected and posted again.
    if (cmbSaleTesoreria->currentIndex() < 0 && cmbSaleOtrasCuentas->currentIndex() < 0)
        return refuse(6730, vbCritical, nullptr);
    if (cmbEntraTesoreria->currentIndex() < 0 && cmbEntraOtrasCuentas->currentIndex() < 0)
        return refuse(6731, vbCritical, nullptr);
    if (txtConcepte->text().isEmpty())
        return refuse(6733, vbCritical, txtConcepte);
    if (shell::refuseFraction(txtImporte))
        return;
    // An amount that is missing, no number (a lone "-") or zero is refused alike.
    const std::optional<Currency> amount = shell::readAmount(txtImporte->text());
    if (!amount || amount->isZero())
        return refuse(6732, vbCritical, txtImporte);
    const text::Date date = Fecha->value();
    // Testing the month is enough because the date box accepts dates of the open year alone.
    if (shell::isMonthLocked(date.month()))
        return refuse(622, vbInformation, Fecha);

    // Disabled before pending events are handled, so a second click or Enter cannot start another
    // posting of the same entry while this one is being saved.
    setEnabled(false);
    doEvents();
    BusyPointer busy;
    lblproces->setText(QStringLiteral("Grabando Apunte..."));
    shell::Missatge_Barra(str(725));
    QString typedConcept = txtConcepte->text();
    // The cleaned text goes back into the box because the entry and the journal line both take the
    // concept from there, and so agree.
    txtConcepte->setText(shell::Neteja_Text_SQL(typedConcept));

    OtherMovement entry;
    entry.data = date;
    entry.concepto = txtConcepte->text();
    entry.Importe = *amount;
    entry.cta_sale_tesoreria = accountOf(cmbSaleTesoreria);
    entry.cta_sale_otra = accountOf(cmbSaleOtrasCuentas);
    entry.cta_entra_tesoreria = accountOf(cmbEntraTesoreria);
    entry.cta_entra_otra = accountOf(cmbEntraOtrasCuentas);
    // Remembered now, because Neteja() empties the caption before the choice of hiding the window
    // is made.
    const bool modifying = !lblOrdre->caption().isEmpty();
    // Stays empty for a new entry; a caption of "27" gives 27, the entry that the save replaces.
    std::optional<qint32> replacing;
    if (modifying) {
        replacing = lblOrdre->caption().toInt();
        entry.asRead = m_asRead;
    }
    try {
        // The number returned is the one the journal line shows and later reopens, so it is taken
        // from here and not from the caption.
        NumApunt = saveOtherMovement(shell::yearContext(), entry, replacing);
    } catch (const std::exception &e) {
        // Nothing was written: the stored entry stands and this one stays in the window.
        setEnabled(true);
        // The caption of lblOrdre and m_asRead are left alone, so another try after a failed
        // change still replaces the same entry.
        lblproces->clear();
        shell::Missatge_Barra(QString());
        setBusyPointer(false);
        MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
        return;
    }
    appendJournalLine(entry.Importe);
    Neteja();
    // Neteja() has just emptied the window, so Cancela_Apunt() finds nothing under way and hides
    // it without asking. An entry reopened from the journal leaves the window open for the next
    // one.
    if (modifying && OrigenApunt != QLatin1String("aqui"))
        Cancela_Apunt();
    cmbSaleTesoreria->setFocus(Qt::OtherFocusReason);
}

void Modifica_Moviment_Otros(const QString &number)
{
    if (number.isEmpty())
        return;
    FrmTesoreriaOtros *w = nullptr;
    try {
        w = &form<FrmTesoreriaOtros>();
        // An entry under way is not overwritten: the user is told, and the window comes to the
        // front with its boxes as they were.
        if (w->entryInProgress()) {
            MsgBox(str(657) + QStringLiteral("\n\n") + str(658) + QStringLiteral("\n\n") + str(659), vbCritical);
        } else {
            BusyPointer busy;
            shell::Missatge_Barra(QStringLiteral("Procesando..."));
            doEvents();
            bool ok = false;
            // Spaces around the number are accepted. A text such as "abc" leaves ok false, and
            // then no entry is read.
            const qint32 asiento = number.trimmed().toInt(&ok);
            const std::optional<OtherMovement> m = ok ? readOtherMovement(shell::yearContext(), asiento) : std::nullopt;
            if (!m)
                return;
            // Reached with the window empty, which loadEntry() needs because it sets just the
            // lists whose key is not 0.
            w->loadEntry(*m);
        }
        setBusyPointer(false);
        shell::pressMenuShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_O).toCombined());
        w->showModifying();
        shell::Missatge_Barra(str(726));
        w->showForm();
        doEvents();
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
        setBusyPointer(false);
        shell::Missatge_Barra(QString());
    }
}

} // namespace treasury
