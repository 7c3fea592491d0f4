// The received-invoice window typed into: what its load shows for the year's
// rates, document mode and modules, Esc and the close button in each state,
// the group chooser, the lists as the registers change, the amounts as the
// fields are left.
#include "window_fixture.h"

#include "platform/forms/colours.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_lists.h"
#include "shell/main_window/FormMDI.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using purchases::FormCompres;

using forms::vbNo;
using forms::vbYes;
using purchasestest::WindowTest;
namespace fs = std::filesystem;
using strings::str;

namespace {

using forms::test::child;
using testsupport::controls::commandOf;

// ---- Load ----

struct LoadCase {
    // Becomes the test's suffix through the generator lambda at the end of the suite, so it must
    // be unique among the cases and hold only letters, digits or underscores.
    const char *name;
    // What the test sets up. Left at false, they give a Spanish company with four non-zero rates
    // and neither shop, treasury nor intra-community operations.
    bool secondRateZero = false, tickets = false, treasury = false, intra = false, catalan = false;
    // What shows.
    bool slot2 = true, rateCombo = true, bank = false, classification = false;
    // The exact lines of CmbIva in order, checked even when the combo is hidden: the Tickets case
    // still expects the single line "0".
    QStringList rateItems;
};

// The cases share no state: each builds its own company with the options it names, then opens the
// window once.
class Load : public WindowTest, public testing::WithParamInterface<LoadCase> { };

TEST_P(Load, ShowsWhatTheYearAndModulesAsk)
{
    // The order matters: the options go into build, the year is altered in memory after it, and
    // only then is the window opened, because the load is what reads them.
    const LoadCase &c = GetParam();
    testsupport::CompanyOptions o;
    o.treasury = c.treasury;
    o.intraCommunity = c.intra;
    o.newYear.shop = c.tickets;
    o.language = c.catalan ? QStringLiteral("cat") : QStringLiteral("esp");
    build(o);
    if (c.secondRateZero)
        shell::app().year.IVACompres[1] = {};
    // Without the treasury its file is never opened: a missing one is no failure.
    if (!c.treasury)
        fs::remove(yearDir / "tesorer.mdb");
    // With a needed file missing, the load would report str(9100), as the bank list test further
    // down shows. The empty message list below therefore proves that tesorer.mdb was not touched.
    FormCompres &w = open();

    EXPECT_TRUE(messages.texts().isEmpty());
    // isHidden is true only for a widget hidden itself, not for one whose parent is hidden, so
    // these checks hold whichever panel is showing. Slot 2 goes as a whole: base, quota and both
    // captions.
    EXPECT_EQ(child<QLineEdit>(&w, "txtBase2")->isHidden(), !c.slot2);
    EXPECT_EQ(child<QLineEdit>(&w, "txtIVA2")->isHidden(), !c.slot2);
    EXPECT_EQ(child<QLabel>(&w, "lblbase2")->isHidden(), !c.slot2);
    EXPECT_EQ(child<QLabel>(&w, "lbliva2")->isHidden(), !c.slot2);
    EXPECT_FALSE(child<QLineEdit>(&w, "txtBase1")->isHidden());
    EXPECT_EQ(child<forms::ComboBox>(&w, "CmbIva")->isHidden(), !c.rateCombo);
    EXPECT_EQ(child<QLabel>(&w, "lblcmbIVA")->isHidden(), !c.rateCombo);
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "CmbIva")), c.rateItems);
    // No rate is chosen at load, although "0" is on offer. The combo takes "0" by itself only when
    // it gets the focus.
    EXPECT_EQ(child<forms::ComboBox>(&w, "CmbIva")->listIndex(), -1);
    EXPECT_EQ(child<QGroupBox>(&w, "FrameTesoreria")->isHidden(), !c.bank);
    EXPECT_EQ(child<QGroupBox>(&w, "FrmVencimiento")->isHidden(), !c.bank);
    EXPECT_EQ(child<forms::ComboBox>(&w, "CmbClasificacion")->isHidden(), !c.classification);
    EXPECT_EQ(child<QLabel>(&w, "lblClasificacion")->isHidden(), !c.classification);
    EXPECT_EQ(child<QFrame>(&w, "LineClasificacion")->isHidden(), !c.classification);
    // The outer parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "CmbClasificacion")),
        (c.classification ? QStringList {str(6854), str(6855), str(6856)} : QStringList {}));

    // Captions from the string table in the interface language; some are fixed.
    EXPECT_EQ(w.windowTitle(), str(700));
    EXPECT_EQ(child<QLabel>(&w, "lblProveidor")->text(), str(701));
    EXPECT_EQ(child<QLabel>(&w, "Label4")->text(), str(708));
    EXPECT_EQ(child<QGroupBox>(&w, "FrameTesoreria")->title(), str(6675));
    // This caption and the next are compared with literals in both languages, since they do not
    // come from the string table.
    EXPECT_EQ(child<QLabel>(&w, "lblMes")->text(), QStringLiteral("Mes"));
    EXPECT_EQ(child<QLabel>(&w, "lblbase4")->text(), QStringLiteral("Base (D)"));
    // The six groups have indexes 0 to 5. Later tests choose by index, so the order counts: 1 is
    // str(6624), external services.
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "ComboOP")),
        (QStringList {str(6623), str(6624), str(6625), str(6626), str(6627), str(6628)}));
    // The close button's caption while a group is being chosen. It changes to str(6408) once an
    // entry is open.
    EXPECT_EQ(commandOf(w, "Cancelar")->text(), str(308));

    // Choosing a group, the log in front with its title row.
    EXPECT_TRUE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    EXPECT_EQ(frontPanel(w), child<QGroupBox>(&w, "FrameList"));
    EXPECT_EQ(child<QLabel>(&w, "lblListRegistres")->text(), str(614));
    // The single row is the title row, so the log of a new company has no entries.
    EXPECT_EQ(child<forms::FlexGrid>(&w, "ListRegistres")->rowCount(), 1);
    EXPECT_TRUE(child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(0, 0).startsWith(str(621)));
    EXPECT_EQ(child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(0, 1), str(652));
    EXPECT_TRUE(child<forms::FlexGrid>(&w, "ListRegistres")->cell(0, 1).bold());
    EXPECT_EQ(child<forms::FlexGrid>(&w, "ListRegistres")->colWidth(1), 1350);
    EXPECT_EQ(child<QLabel>(&w, "lblFecha")->text(), text::Date::today().toDisplay());
    EXPECT_EQ(child<forms::DatePicker>(&w, "DtVencimiento")->value(), text::Date::today());
    EXPECT_FALSE(purchases::FormCompresTesting::reopenedFromLog(w));

    // The VAT panel asked for: the log stays in front in a shop's year.
    showVatPanel(w);
    // Asking for the VAT panel is not enough in a shop's year: the same call that brings PanelIVA
    // forward in the other cases leaves FrameList in front.
    EXPECT_EQ(frontPanel(w),
        c.tickets ? static_cast<QWidget *>(child<QGroupBox>(&w, "FrameList")) : child<QGroupBox>(&w, "PanelIVA"));
}

// A fixed "0", the year's four rates in slot order, then the free choice. A slot's rate is
// therefore at its array index plus one: IVACompres[1], slot B, is the "10" at index 2.
const QStringList allRates {QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("4"),
    QStringLiteral("4,5"), QStringLiteral("Otros")};

// Fields not named keep the defaults of LoadCase, so each case spells out just its differences
// from the plain one. Designated initialisers must follow the order of declaration.
INSTANTIATE_TEST_SUITE_P(Years, Load,
    testing::Values(LoadCase {.name = "Plain", .rateItems = allRates},
        // The slot of a rate of 0 is never seen; the combo still offers "0" for it.
        LoadCase {.name = "SecondRateZero",
            .secondRateZero = true,
            .slot2 = false,
            .rateItems = {QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("0"), QStringLiteral("4"),
                QStringLiteral("4,5"), QStringLiteral("Otros")}},
        LoadCase {.name = "Tickets", .tickets = true, .rateCombo = false, .rateItems = {QStringLiteral("0")}},
        LoadCase {.name = "Treasury", .treasury = true, .bank = true, .rateItems = allRates},
        LoadCase {.name = "Classification", .intra = true, .classification = true, .rateItems = allRates},
        LoadCase {.name = "Catalan",
            .treasury = true,
            .intra = true,
            .catalan = true,
            .bank = true,
            .classification = true,
            .rateItems = {QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("4"),
                QStringLiteral("4,5"), QStringLiteral("Altres")}}),
    [](const testing::TestParamInfo<LoadCase> &p) { return std::string(p.param.name); });

// Load compares captions with str(), which would agree with the window even if both used the wrong
// language. The literal texts here pin the language itself.
TEST_F(WindowTest, TheCatalanCaptionsAreCatalan)
{
    testsupport::CompanyOptions o;
    o.language = QStringLiteral("cat");
    build(o);
    FormCompres &w = open();
    // The trailing space belongs to the stored caption and has to match.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("REGISTRE DE FACTURES REBUDES "));
    EXPECT_EQ(child<QLabel>(&w, "lblProveidor")->text(), QStringLiteral("Proveïdor"));
    EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->itemText(1), QStringLiteral("SERVEIS EXTERIORS"));
    EXPECT_EQ(child<QLabel>(&w, "lblDescripcio")->text(), QStringLiteral("Nº Fra."));
}

TEST_F(WindowTest, InsideTheMainWindowTheClassicModeKeepsTheDesignSize)
{
    build();
    const fs::path program = testCompany.root() / "program-main-window";
    fs::create_directories(program);
    // The folders are set before the main window is first asked for, so that it starts from this
    // test's own directory.
    shell::app().folders = {program, program};
    shell::FormMDI &mdi = forms::form<shell::FormMDI>();
    mdi.showForm();
    // The main window has to be active before the inner one opens, as the window's work hangs on
    // activation and focus events.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
    FormCompres &w = open();
    // Sizes are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, which makes
    // 11460 by 7425 equal to 764 by 495 pixels.
    EXPECT_EQ(forms::twipsWidth(w.frameWidget()), 11460);
    EXPECT_EQ(forms::twipsHeight(w.frameWidget()), 7425);
    // A maximised window goes back to its size.
    w.frameWidget()->showMaximized();
    // The change of window state may be answered through queued events, so these are run before
    // the size is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.frameWidget()->isMaximized());
    EXPECT_EQ(forms::twipsWidth(w.frameWidget()), 11460);
}

// ---- Esc and the close button ----

enum class State { ChoosingGroup, DayTyped, DayEmpty, FromLog, FromElsewhere };

// One way of leaving the window and its outcome. The three flags at the end are separate: a window
// can be hidden without being cleared, or cleared and stay on screen.
struct CancelCase {
    const char *name;
    State state;
    bool escape; // Esc, else the toolbar's close button
    // Cases in which no question is expected carry vbYes too; there the value has no bearing on
    // the result.
    int answer; // to the question, when there is one
    // In order: the question is shown, the window ends hidden, and the typed day and entry number
    // are gone.
    bool asks, hidden, cleared;
};

class Cancel : public WindowTest, public testing::WithParamInterface<CancelCase> { };

// The question comes only for an entry of this window with a day typed. Yes then clears it and No
// leaves it, and the window stays in both cases. In the other states the window hides without
// asking.
TEST_P(Cancel, ClearsAsksOrHides)
{
    const CancelCase &c = GetParam();
    build();
    FormCompres &w = open();
    // Numbered before the group opens it, the entry belongs to this window, as
    // the log's modify cell leaves it; numbered after, it came from elsewhere.
    if (c.state == State::FromLog)
        child<forms::Label>(&w, "lblOrdre")->setCaption(QStringLiteral("7"));
    // Opening the group is the moment that separates FromLog from FromElsewhere. Both end with
    // number 7 and day 5, and only the order of setCaption and startEntry differs.
    if (c.state != State::ChoosingGroup)
        startEntry(w);
    if (c.state == State::FromElsewhere)
        child<forms::Label>(&w, "lblOrdre")->setCaption(QStringLiteral("7"));
    // Both numbered states also get a day, so the missing question in FromElsewhere cannot be put
    // down to an empty day.
    if (c.state != State::ChoosingGroup && c.state != State::DayEmpty)
        child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("5"));
    // The answer has to be ready beforehand, because the question is put and answered while the
    // key or the button is still being handled.
    messages.answer(c.answer);

    if (c.escape)
        key(w, Qt::Key_Escape);
    else
        commandOf(w, "Cancelar")->trigger();

    // The question is one message made of two table strings joined, not two messages.
    EXPECT_EQ(messages.texts(), c.asks ? QStringList {str(618) + str(25)} : QStringList {});
    EXPECT_EQ(w.isHidden(), c.hidden);
    // The day is empty if it was cleared or if this state never typed one. With EscDayTypedNo
    // neither holds, so the "5" must still be there.
    EXPECT_EQ(child<QLineEdit>(&w, "txtDia")->text().isEmpty(),
        c.cleared || c.state == State::ChoosingGroup || c.state == State::DayEmpty);
    // Only FromLog and FromElsewhere set a number. In the other states the label is empty from the
    // start and has to stay so.
    EXPECT_EQ(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty(),
        c.cleared || c.state == State::ChoosingGroup || c.state == State::DayTyped || c.state == State::DayEmpty);
    // Clearing also closes the entry panel, which takes the window back to choosing a group.
    if (c.cleared) {
        EXPECT_TRUE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    }
    // An entry with its day still empty keeps its panel for the next activation.
    if (c.state == State::DayEmpty) {
        EXPECT_FALSE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    }
}

// Values are positional: name, state, Esc or button, answer, asks, hidden, cleared. EscDayTypedNo,
// for example, reads true, vbNo, true, false, false: asked, still visible, nothing lost.
INSTANTIATE_TEST_SUITE_P(States, Cancel,
    testing::Values(CancelCase {"EscChoosingGroup", State::ChoosingGroup, true, vbYes, false, true, true},
        CancelCase {"CloseChoosingGroup", State::ChoosingGroup, false, vbYes, false, true, true},
        CancelCase {"EscDayTypedYes", State::DayTyped, true, vbYes, true, false, true},
        CancelCase {"EscDayTypedNo", State::DayTyped, true, vbNo, true, false, false},
        CancelCase {"CloseDayTypedYes", State::DayTyped, false, vbYes, true, false, true},
        CancelCase {"EscDayEmpty", State::DayEmpty, true, vbYes, false, true, false},
        CancelCase {"CloseDayEmpty", State::DayEmpty, false, vbYes, false, true, false},
        CancelCase {"EscFromLog", State::FromLog, true, vbNo, true, false, false},
        CancelCase {"CloseFromLogYes", State::FromLog, false, vbYes, true, false, true},
        CancelCase {"EscFromElsewhere", State::FromElsewhere, true, vbYes, false, true, true},
        CancelCase {"CloseFromElsewhere", State::FromElsewhere, false, vbYes, false, true, true}),
    [](const testing::TestParamInfo<CancelCase> &p) { return std::string(p.param.name); });

// ---- The group chooser ----

TEST_F(WindowTest, WithNoGroupTheOkButtonAndTheComboChooseExternalServices)
{
    build();
    // Put in the Serveis table, which is the one group 1 reads. Its appearance in the account list
    // below shows that the list was filled for the group the window chose by itself.
    addAccount("Serveis", QStringLiteral("Luz"));
    FormCompres &w = open();
    child<forms::ComboBox>(&w, "ComboOP")->setListIndex(-1);
    child<QPushButton>(&w, "btnok")->click();
    // A list left dropped would take the keyboard, so popups are closed before the focus is
    // checked.
    closePopups();
    EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->listIndex(), 1);
    EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->currentText(), str(6624));
    EXPECT_FALSE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    EXPECT_TRUE(child<QGroupBox>(&w, "PanelDades")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtDia"));
    EXPECT_EQ(child<forms::Label>(&w, "lblproces")->caption(), QStringLiteral("Nou Registre..."));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), str(709));
    // The flag is true here for a new entry with no number. It is false after the load, and also
    // after Enter on an entry whose progress text was already set.
    EXPECT_TRUE(purchases::FormCompresTesting::reopenedFromLog(w));
    EXPECT_EQ(commandOf(w, "Cancelar")->text(), str(6408));
    // Account names are shown in capitals, whatever their case in the table.
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListDespeses")), QStringList {QStringLiteral("LUZ")});

    // The entry abandoned: Esc on a typed day, and a Yes.
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("1"));
    messages.answer(vbYes);
    key(w, Qt::Key_Escape);
    // Abandoning the entry leaves the window on screen at the group chooser. Activating it again
    // starts the second half from a fresh chooser.
    activateAgain(w);
    child<forms::ComboBox>(&w, "ComboOP")->setListIndex(-1);
    // The focus is first put on the button, so that the next line makes the combo really gain it.
    // A widget that already has the focus gets no focus event, and group 1 would not be chosen.
    focus(child<QPushButton>(&w, "btnok"));
    focus(child<forms::ComboBox>(&w, "ComboOP"));
    EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->listIndex(), 1);
}

TEST_F(WindowTest, EnterInTheDroppedGroupListStartsTheEntry)
{
    build();
    FormCompres &w = open();
    focus(child<QPushButton>(&w, "btnok"));
    child<forms::ComboBox>(&w, "ComboOP")->setFocus(Qt::OtherFocusReason);
    child<forms::ComboBox>(&w, "ComboOP")->dropDown();
    // The list opens as a popup of its own, and the keys below go to whatever has the focus, so
    // the test waits until it is there.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    // One Down ends on index 2, so the list started on 1, the group the combo takes when it is
    // entered with none chosen.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->listIndex(), 2);
    EXPECT_FALSE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    EXPECT_EQ(child<forms::Label>(&w, "lblproces")->caption(), QStringLiteral("Nou Registre..."));
}

TEST_F(WindowTest, EnterOnAReopenedEntryKeepsItsProgressText)
{
    build();
    FormCompres &w = open();
    // The progress text alone marks the entry as one being modified here; its number label is
    // still empty. It must be set before Enter, which otherwise writes "Nou Registre...".
    child<forms::Label>(&w, "lblproces")->setCaption(QStringLiteral("Modificando apunte..."));
    child<QLineEdit>(&w, "txtTipus")->setText(QStringLiteral("15"));
    focus(child<forms::ComboBox>(&w, "ComboOP"));
    key(w, Qt::Key_Return);
    EXPECT_FALSE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    EXPECT_EQ(child<forms::Label>(&w, "lblproces")->caption(), QStringLiteral("Modificando apunte..."));
    // A new entry's defaults must not be written over values already loaded, so the withholding
    // rate set above has to survive Enter.
    EXPECT_EQ(child<QLineEdit>(&w, "txtTipus")->text(), QStringLiteral("15"));
    EXPECT_FALSE(purchases::FormCompresTesting::reopenedFromLog(w));
    // An entry under way comes back on activation with its panel open.
    activateAgain(w);
    EXPECT_FALSE(child<QGroupBox>(&w, "PanelDades")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtDia"));
}

// ---- Window keys and toolbar ----

TEST_F(WindowTest, KeysAndToolbar)
{
    build();
    FormCompres &w = open();
    startEntry(w);
    // Typed with false, the header leaves the day empty. Both saves below rely on this to stop at
    // the first check and write nothing.
    typeHeader(w, false);
    child<QLineEdit>(&w, "txtdescripcio")->clear();
    focus(child<QLineEdit>(&w, "txtdescripcio"));
    type(w, QStringLiteral("A+1"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtdescripcio")->text(), QStringLiteral("A1")); // the main keyboard's "+" is lost
    // The keypad "+" saves: the checks stop at the missing day.
    key(w, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(messages.texts(), QStringList {str(635)});
    // A save that stops at a check has to give the window back: enabled, with the focus on the
    // field at fault.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtDia"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtdescripcio")->text(), QStringLiteral("A1"));
    key(w, Qt::Key_F1);
    commandOf(w, "Ayuda")->trigger();
    // F1 and the toolbar button lead to the same page, recorded once for each.
    EXPECT_EQ(helpPages, (QStringList {QStringLiteral("4_6.html"), QStringLiteral("4_6.html")}));
    commandOf(w, "Guardar")->trigger();
    // The first message is left from the keypad save. The toolbar button adds two: an OK-only
    // notice, then the same missing-day message, so the notice comes before the checks.
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[1].text, str(6641));
    EXPECT_EQ(messages.messages()[1].style, forms::vbOKOnly + forms::vbInformation);
    EXPECT_EQ(messages.messages()[2].text, str(635));
    // Two saves have been stopped by then, and neither may leave the window believing that one is
    // still running.
    EXPECT_FALSE(purchases::FormCompresTesting::saveRunning(w));
}

// ---- Lists ----

TEST_F(WindowTest, TheListsFollowWhatIsTypedAcrossActivations)
{
    build();
    testsupport::Supplier s;
    // Mixed case and out of order on purpose. Sorted by character code, "acme industrial" would
    // come last, after "Zeta"; the list must show it first, in capitals.
    for (const char *name : {"Ferreteria Ros", "acme industrial", "Zeta"}) {
        s.nom = QLatin1String(name);
        testsupport::addSupplier(yearDir, s);
    }
    addAccount("Serveis", QStringLiteral("Luz"));
    addAccount("Serveis", QStringLiteral("Agua"));
    FormCompres &w = open();
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListProv")),
        (QStringList {QStringLiteral("ACME INDUSTRIAL"), QStringLiteral("FERRETERIA ROS"), QStringLiteral("ZETA")}));
    startEntry(w);
    // The search goes by the beginning of the name and ignores case: "fer" finds FERRETERIA ROS.
    child<QLineEdit>(&w, "txtProveidor")->setText(QStringLiteral("fer"));
    EXPECT_EQ(child<forms::ListBox>(&w, "ListProv")->selectedText(), QStringLiteral("FERRETERIA ROS"));
    child<forms::ComboBox>(&w, "ComboOP")->setListIndex(1);
    child<QLineEdit>(&w, "txtDespesa")->setText(QStringLiteral("lu"));
    EXPECT_EQ(child<forms::ListBox>(&w, "ListDespeses")->selectedText(), QStringLiteral("LUZ"));

    // Added meanwhile in the registers: there at the next activation, the typed names found again.
    s.nom = QStringLiteral("Abaco");
    testsupport::addSupplier(yearDir, s);
    addAccount("Serveis", QStringLiteral("Alquiler"));
    // Activation reads both lists again. ABACO sorts first and moves FERRETERIA ROS from row 1 to
    // row 2, so a selection kept by row would now fall on ACME INDUSTRIAL.
    activateAgain(w);
    EXPECT_EQ(child<forms::ListBox>(&w, "ListProv")->count(), 4);
    EXPECT_EQ(child<forms::ListBox>(&w, "ListProv")->selectedText(), QStringLiteral("FERRETERIA ROS"));
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListDespeses")),
        (QStringList {QStringLiteral("AGUA"), QStringLiteral("ALQUILER"), QStringLiteral("LUZ")}));
    // LUZ likewise moves from row 1 to row 2 when ALQUILER comes in between.
    EXPECT_EQ(child<forms::ListBox>(&w, "ListDespeses")->selectedText(), QStringLiteral("LUZ"));
    child<QLineEdit>(&w, "txtProveidor")->setText(QStringLiteral("x"));
    // Text that begins no name takes the selection away instead of leaving the last match marked.
    EXPECT_EQ(child<forms::ListBox>(&w, "ListProv")->listIndex(), -1);

    // A supplier taken from its list.
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("15"));
    child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
    // Typing "ze" already marks ZETA in the list. Enter there copies the full name into the field,
    // closes the supplier panel and moves on to the account.
    child<QLineEdit>(&w, "txtProveidor")->setText(QStringLiteral("ze"));
    focus(child<forms::ListBox>(&w, "ListProv"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(&w, "txtProveidor")->text(), QStringLiteral("ZETA"));
    EXPECT_TRUE(child<QGroupBox>(&w, "PanelProveidors")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtDespesa"));
}

TEST_F(WindowTest, NoGroupReadsNoTableAndAnUnreadableOneIsReported)
{
    build();
    FormCompres &w = open();
    // The file goes after the window has opened, so any later refill of the account list that
    // tries to read it fails.
    fs::remove(yearDir / "Comptes.mdb");
    child<forms::ComboBox>(&w, "ComboOP")->setListIndex(-1);
    // An index of -1 gives an empty table name, which is what lets the refill below end before it
    // reaches the missing file.
    EXPECT_EQ(purchases::Taula_Grup(child<forms::ComboBox>(&w, "ComboOP")->listIndex()), QString());
    w.events(child<forms::ComboBox>(&w, "ComboOP")).click(); // the click refills the account list
    EXPECT_TRUE(messages.texts().isEmpty());
    // A group chosen: its table cannot be read, the list stays empty and the user is told.
    child<forms::ComboBox>(&w, "ComboOP")->setListIndex(2);
    // Setting the index is the only step since the empty check above, so the choice itself refills
    // the list, with no click needed.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(9100)));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(child<forms::ListBox>(&w, "ListDespeses")->count(), 0);
    // Activation goes on quietly.
    activateAgain(w);
    // The file is still missing, so a count that stays at 1 means activation did not report it a
    // second time.
    EXPECT_EQ(messages.texts().size(), 1);
}

// A company with the treasury and four known bank accounts, built before each test but with the
// window not yet open, so that a test can still alter the files or the rates first.
class BankList : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        testsupport::CompanyOptions o;
        o.treasury = true;
        build(o);
        // Accounts that come with the new file are removed, so that the whole list can be compared
        // line by line.
        exec(yearDir / "tesorer.mdb", QStringLiteral("DELETE FROM entidades"));
        // Two accounts share a name, so only their numbers tell them apart, and one is called like
        // the line shown for payments from the portfolio.
        for (const char *name : {"banco Sabadell", "Caixa", "Caixa", "Marca"})
            addBank(QLatin1String(name));
    }
    // The list starts with a blank line, so the accounts begin at index 1. Their case is kept,
    // unlike that of suppliers and expense accounts.
    const QStringList all {QString(), QStringLiteral("banco Sabadell"), QStringLiteral("Caixa"),
        QStringLiteral("Caixa"), QStringLiteral("Marca")};
};

TEST_F(BankList, NamesAsStoredAndTheChoiceKeptByItsNumber)
{
    FormCompres &w = open();
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "ListEntitats")), all);
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->listIndex(), -1);
    // The second of two accounts of one name stays the one chosen.
    child<forms::ComboBox>(&w, "ListEntitats")->setListIndex(3);
    const qint32 chosen = child<forms::ComboBox>(&w, "ListEntitats")->itemValue(3);
    // Guards the test itself: if both accounts named Caixa had the same number, the check after
    // activation could not tell which was kept.
    EXPECT_NE(chosen, child<forms::ComboBox>(&w, "ListEntitats")->itemValue(2));
    activateAgain(w);
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->listIndex(), 3);
    EXPECT_EQ(
        child<forms::ComboBox>(&w, "ListEntitats")->itemValue(child<forms::ComboBox>(&w, "ListEntitats")->listIndex()),
        chosen);
    // An account called "Marca" is an account like any other.
    child<forms::ComboBox>(&w, "ListEntitats")->setListIndex(4);
    activateAgain(w);
    // The full list has to remain. Were the text "Marca" taken as the sign of a portfolio payment,
    // the list would shrink to that one line, as in the next test.
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "ListEntitats")), all);
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->currentText(), QStringLiteral("Marca"));
    key(w, Qt::Key_Escape); // no entry: the window cleared and hidden
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "ListEntitats")), all);
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->listIndex(), -1);
}

TEST_F(BankList, APaymentFromThePortfolioShowsMarcaUntilTheWindowIsCleared)
{
    testsupport::ReceivedInvoice inv;
    inv.Ordre = 3;
    inv.data = text::Date(2008, 3, 15);
    testsupport::addReceivedInvoice(yearDir, inv);
    // -1 is how a true Yes/No value is stored in an Access database.
    exec(yearDir / "FrasIN.mdb", QStringLiteral("UPDATE FrasIN SET Marca = -1 WHERE Ordre = 3"));
    FormCompres &w = open();
    w.reopen(QStringLiteral("3"));
    activateAgain(w);
    // A second activation on purpose: the refill that activation normally does must not bring the
    // accounts back over the single "Marca" line.
    activateAgain(w);
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "ListEntitats")), QStringList {QStringLiteral("Marca")});
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->listIndex(), 0);
    key(w, Qt::Key_Escape); // reopened from elsewhere: the window cleared and hidden
    // The flag has to fall when the window is cleared, or the next entry would still show "Marca"
    // in place of the accounts.
    EXPECT_FALSE(purchases::FormCompresTesting::paidFromPortfolio(w));
    EXPECT_EQ(lines(child<forms::ComboBox>(&w, "ListEntitats")), all);
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->listIndex(), -1);
}

TEST_F(BankList, AnUnreadableBankFileAtLoadIsReportedAndLeavesTheListEmpty)
{
    fs::remove(yearDir / "tesorer.mdb");
    FormCompres &w = open();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(9100)));
    // Not even the blank first line is there, so code that uses the list must cope with a count of
    // 0.
    EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->count(), 0);
    EXPECT_TRUE(w.isVisible()); // the window is usable
}

TEST_F(BankList, EnterOnTheBankBreaksTheTotalDownAndGoesToTheFirstSlotWithARate)
{
    // Cleared before the window opens: slot A then has no rate, and slot B is the first that can
    // take the focus.
    shell::app().year.IVACompres[0] = {};
    FormCompres &w = open();
    startEntry(w);
    // At 10 per cent, 110 breaks down into 110 / 1.10 = 100 of base and 10 of quota, placed in the
    // slot of the chosen rate.
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("110"));
    child<forms::ComboBox>(&w, "CmbIva")->setListIndex(2); // 10, slot B
    focus(child<forms::ComboBox>(&w, "ListEntitats"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(&w, "txtBase2")->text(), QStringLiteral("100,00"));
    EXPECT_EQ(frontPanel(w), child<QGroupBox>(&w, "PanelIVA"));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtBase2")); // slot A has no rate
    // With no rate at all the focus stays on the bank.
    shell::app().year.IVACompres = {};
    focus(child<forms::ComboBox>(&w, "ListEntitats"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ComboBox>(&w, "ListEntitats"));
}

TEST_F(WindowTest, EnterOnTheRateWantsATotalFirst)
{
    build();
    FormCompres &w = open();
    startEntry(w);
    typeHeader(w);
    showVatPanel(w);
    // Three forms of no total: zero, text that is not a number, and blank. Each has to beep once
    // and send the focus back.
    for (const char *total : {"0", "-", ""}) {
        SCOPED_TRACE(total);
        child<QLineEdit>(&w, "txtTotal")->setText(QLatin1String(total));
        focus(child<forms::ComboBox>(&w, "CmbIva"));
        // Counted after the focus has moved, so that only a beep caused by Enter makes the
        // difference of 1.
        const int before = beeps.count();
        key(w, Qt::Key_Return);
        EXPECT_EQ(beeps.count(), before + 1);
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtTotal"));
    }
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("121"));
    focus(child<forms::ComboBox>(&w, "CmbIva"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtBaseIRPF"));
}

// ---- Amounts as the fields are left ----

class Amounts : public WindowTest {
protected:
    FormCompres *w = nullptr;
    void SetUp() override
    {
        WindowTest::SetUp();
        build();
        w = &open();
        startEntry(*w);
        typeHeader(*w);
        showVatPanel(*w);
    }
    // One text per slot, A to D, as base/quota, such as "100,00/21,00", so that a single
    // comparison covers all four.
    QStringList slotTexts() const
    {
        QStringList out;
        for (std::size_t i = 0; i < 4; ++i)
            out << child<QLineEdit>(w, qPrintable(QStringLiteral("txtBase%1").arg(i + 1)))->text() + u'/'
                    + child<QLineEdit>(w, qPrintable(QStringLiteral("txtIVA%1").arg(i + 1)))->text();
        return out;
    }
};

TEST_F(Amounts, TheWithholdingFollowsEachKeyOfItsRate)
{
    // The point groups thousands and the comma marks decimals, so this is one thousand.
    child<QLineEdit>(w, "txtBaseIRPF")->setText(QStringLiteral("1.000,00"));
    focus(child<QLineEdit>(w, "txtTipus"));
    child<QLineEdit>(w, "txtTipus")->clear();
    // The field keeps the focus between the two keys, so the sum runs on each change of text: 1000
    // x 1 / 100 = 10,00, then, with "15", 150,00.
    type(*w, QStringLiteral("1"));
    EXPECT_EQ(child<QLineEdit>(w, "txtRetencio")->text(), QStringLiteral("10,00"));
    type(*w, QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(w, "txtRetencio")->text(), QStringLiteral("150,00"));
    // A withholding typed by hand is replaced by base x rate / 100 on leaving.
    focus(child<QLineEdit>(w, "txtRetencio"));
    child<QLineEdit>(w, "txtRetencio")->setText(QStringLiteral("3"));
    focus(child<QLineEdit>(w, "txtTotal"));
    EXPECT_EQ(child<QLineEdit>(w, "txtRetencio")->text(), QStringLiteral("150,00"));
    // Left blank, the withholding base keeps the focus.
    focus(child<QLineEdit>(w, "txtBaseIRPF"));
    child<QLineEdit>(w, "txtBaseIRPF")->clear();
    focus(child<QLineEdit>(w, "txtTotal"));
    // The move to the total is refused: a blank base takes the focus back, so no amount is worked
    // out from an empty field.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtBaseIRPF"));
}

TEST_F(Amounts, LeavingTheTotalOrTheRateBreaksTheTotalDown)
{
    // A slot that got nothing shows a bare "0", not "0,00" as a formatted amount would.
    const QString z = QStringLiteral("0/0");
    focus(child<QLineEdit>(w, "txtTotal"));
    child<QLineEdit>(w, "txtTotal")->setText(QStringLiteral("121"));
    child<forms::ComboBox>(w, "CmbIva")->setListIndex(1);
    // The rate was set without entering the combo, so it is leaving the total that breaks it down:
    // 121 / 1.21 = 100,00 of base and 21,00 of quota in slot A.
    focus(child<QLineEdit>(w, "txtBaseIRPF"));
    EXPECT_EQ(child<QLineEdit>(w, "txtTotal")->text(), QStringLiteral("121,00"));
    EXPECT_EQ(slotTexts(), (QStringList {QStringLiteral("100,00/21,00"), z, z, z}));
    // A base typed over the breakdown gets its own quota.
    focus(child<QLineEdit>(w, "txtBase1"));
    // Nothing is cleared first: the typed 50 takes the place of "100,00". Its quota is 50 x 21 /
    // 100 = 10,50, although the total still says 121.
    type(*w, QStringLiteral("50"));
    focus(child<QLineEdit>(w, "txtBase2"));
    EXPECT_EQ(slotTexts()[0], QStringLiteral("50,00/10,50"));
    // "Otros" left becomes "0", and "0" empties every slot.
    focus(child<forms::ComboBox>(w, "CmbIva"));
    // Index 5 is "Otros", which has no rate of its own to break the total down with.
    child<forms::ComboBox>(w, "CmbIva")->setListIndex(5);
    focus(child<QLineEdit>(w, "txtBaseIRPF"));
    EXPECT_EQ(child<forms::ComboBox>(w, "CmbIva")->listIndex(), 0);
    EXPECT_EQ(slotTexts(), (QStringList {z, z, z, z}));
}

TEST_F(Amounts, ABaseLeftGivesItsQuotaAndAReopenedEntryKeepsItsAmounts)
{
    focus(child<QLineEdit>(w, "txtBase3"));
    child<QLineEdit>(w, "txtBase3")->setText(QStringLiteral("50"));
    focus(child<QLineEdit>(w, "txtBase4"));
    EXPECT_EQ(child<QLineEdit>(w, "txtBase3")->text(), QStringLiteral("50,00"));
    // Slot C has the rate of 4: 50 x 4 / 100 = 2,00.
    EXPECT_EQ(child<QLineEdit>(w, "txtIVA3")->text(), QStringLiteral("2,00"));
    // A base left empty brings the VAT panel up and keeps the focus.
    child<QLineEdit>(w, "txtBase4")->clear();
    focus(child<QLineEdit>(w, "txtBase1"));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtBase4"));
    EXPECT_EQ(frontPanel(*w), child<QGroupBox>(w, "PanelIVA"));
    child<QLineEdit>(w, "txtBase4")->setText(QStringLiteral("abc"));
    // Text that is no number is answered with a beep as the field is left, unlike the blank base
    // above, which is checked through the focus.
    const int before = beeps.count();
    focus(child<QLineEdit>(w, "txtBase1"));
    EXPECT_EQ(beeps.count(), before + 1);

    // Reopened: the amounts stay as they are, the withholding is still recomputed.
    child<forms::Label>(w, "lblOrdre")->setCaption(QStringLiteral("7"));
    child<QLineEdit>(w, "txtBase4")->setText(QStringLiteral("10"));
    // Deliberately not what the rate gives: 10 at 4,5 would be 0,45. The 1 surviving shows that
    // the quota was not worked out again.
    child<QLineEdit>(w, "txtIVA4")->setText(QStringLiteral("1"));
    child<QLineEdit>(w, "txtBaseIRPF")->setText(QStringLiteral("100"));
    child<QLineEdit>(w, "txtTipus")->setText(QStringLiteral("15"));
    child<QLineEdit>(w, "txtRetencio")->setText(QStringLiteral("99"));
    // With 21 chosen, a breakdown of 200 would rewrite the slots and empty C and D. Their amounts
    // after the total is left show that none took place.
    child<QLineEdit>(w, "txtTotal")->setText(QStringLiteral("200"));
    child<forms::ComboBox>(w, "CmbIva")->setListIndex(1);
    focus(child<QLineEdit>(w, "txtTotal"));
    focus(child<QLineEdit>(w, "txtBaseIRPF"));
    focus(child<QLineEdit>(w, "txtBase4"));
    focus(child<QLineEdit>(w, "txtBase1"));
    // Leaving the base still puts it in two-decimal form; it is the values that must not change.
    EXPECT_EQ(slotTexts()[3], QStringLiteral("10,00/1,00"));
    EXPECT_EQ(slotTexts()[2], QStringLiteral("50,00/2,00"));
    // The 99 was set after the base and the rate, so it is moving through the fields that replaces
    // it: 100 x 15 / 100 = 15,00.
    EXPECT_EQ(child<QLineEdit>(w, "txtRetencio")->text(), QStringLiteral("15,00"));
}

TEST_F(Amounts, TheFieldWithTheFocusIsGreenWithItsCaptionBold)
{
    using forms::backColor;
    focus(child<QLineEdit>(w, "txtTotal"));
    EXPECT_EQ(backColor(child<QLineEdit>(w, "txtTotal")), forms::FocusBackColor);
    EXPECT_TRUE(child<QLabel>(w, "lbltotal")->font().bold());
    focus(child<QLineEdit>(w, "txtTipus"));
    // The colour and the bold caption have to be undone on the field just left, or several fields
    // would look current at once.
    EXPECT_EQ(backColor(child<QLineEdit>(w, "txtTotal")), forms::White);
    EXPECT_FALSE(child<QLabel>(w, "lbltotal")->font().bold());
    EXPECT_EQ(backColor(child<QLineEdit>(w, "txtTipus")), forms::FocusBackColor);
    EXPECT_TRUE(child<QLabel>(w, "lblRetencio")->font().bold()); // the caption of the three withholding fields
    focus(child<forms::ComboBox>(w, "CmbIva"));
    EXPECT_FALSE(child<QLabel>(w, "lblRetencio")->font().bold());
    EXPECT_TRUE(child<QLabel>(w, "lblcmbIVA")->font().bold());
    // The choice is made on entering, so the combo is never left at -1 once the user has passed
    // through it.
    EXPECT_EQ(child<forms::ComboBox>(w, "CmbIva")->listIndex(), 0); // entered with no rate: "0"
    EXPECT_EQ(frontPanel(*w), child<QGroupBox>(w, "PanelIVA"));
    focus(child<QLineEdit>(w, "txtIVA1"));
    EXPECT_FALSE(child<QLabel>(w, "lblcmbIVA")->font().bold());
    EXPECT_EQ(backColor(child<QLineEdit>(w, "txtIVA1")), forms::FocusBackColor);
    // A quota keeps its colour when the others are painted white.
    w->events(child<QLineEdit>(w, "txtDia")).gotFocus(); // another field's highlight paints the others white
    // The handler of txtDia was called directly, so the real focus never left txtIVA1. The
    // repainting has to spare it, or the field being typed in would lose its mark.
    EXPECT_EQ(backColor(child<QLineEdit>(w, "txtIVA1")), forms::FocusBackColor);
}

} // namespace
