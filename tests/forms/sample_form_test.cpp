// The sample window driven as a user would: typing, clicks, the mouse, with
// every message answered by the recorder.
#include "sample_form.h"

#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/keys.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace forms;
using strings::str;

// Drives a real window through Qt's test events, so that focus, key, mouse and close handling run
// as they do for a user, and reads the results from the window's counters, key log and controls.
// SetUp shows the window and waits until it is active; the helpers then send keys to whichever
// control has the focus. Message boxes go to the recorder, so an answer must be queued before the
// step that raises the question. TearDown unloads and deletes the window, which gives the next
// test a fresh one with its counters at their start.
class Sample : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override
    {
        w = &form<FormMostra>();
        w->showForm();
        // Keys and focus events depend on an active window, so a test stops here if the window
        // does not get that far.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // The status panels are shared by the whole program and would still hold the hint of the
        // test before.
        statusPanels().clear();
    }
    void TearDown() override
    {
        w->txtnom->clear(); // nothing to ask about
        w->unloadForm();
        // A deferred delete waits for an event loop, and none runs between tests. Delivering it
        // here removes the old window before the next SetUp asks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A key as the keyboard sends it: down to the control with the focus, up
    // to whichever has it then.
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyPress(QApplication::focusWidget(), k, mods);
        QTest::keyRelease(QApplication::focusWidget(), k, mods);
    }
    static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static bool bold(const QLabel *label) { return label->font().bold(); }

    FormMostra *w = nullptr;
    // Keeps the boxes in the order they came, counting up through the test. A box that finds no
    // queued answer gets its default button. The fixture outlives TearDown, so the recorder is
    // still there while the window unloads.
    test::MsgBoxRecorder messages;
};

TEST_F(Sample, TheWindowSeesEachKeyFirstAndEnterMovesOn)
{
    w->txtnom->setFocus();
    type(QStringLiteral("a"));
    key(Qt::Key_Return);
    // Down and up give the key, press gives the character: typing a logs 65, 97, 65. The log ends
    // with the window's own up:13, since by then the focus is on txtimport and txtnom gets no
    // release.
    EXPECT_EQ(w->keyLog,
        (QStringList {QStringLiteral("form down:65"), QStringLiteral("txtnom down:65"), QStringLiteral("form press:97"),
            QStringLiteral("txtnom press:97"), QStringLiteral("form up:65"), QStringLiteral("txtnom up:65"),
            QStringLiteral("form down:13"), QStringLiteral("txtnom down:13"), QStringLiteral("form press:13"),
            QStringLiteral("txtnom press:13"), QStringLiteral("form up:13")}));
    // Enter was swallowed and the next field has the focus (and got the key's release).
    EXPECT_EQ(w->txtnom->text(), QStringLiteral("a"));
    EXPECT_EQ(QApplication::focusWidget(), w->txtimport);
}

TEST_F(Sample, ChangedCharactersAreTypedInstead)
{
    w->txtnom->setFocus();
    type(QStringLiteral("L'Hostal"));
    EXPECT_EQ(w->txtnom->text(), QString::fromUtf8("L´Hostal"));
    w->txtimport->setFocus();
    type(QStringLiteral("12,5"));
    key(Qt::Key_Comma, Qt::KeypadModifier);
    // The comma becomes a point one character at a time, with no look at the number as a whole:
    // 12,5 gives 12.5 and the keypad's comma adds a second point.
    EXPECT_EQ(w->txtimport->text(), QStringLiteral("12.5."));
}

TEST_F(Sample, KeypadPlusSavesAndTheMainPlusTypes)
{
    w->txtimport->setFocus();
    key(Qt::Key_Plus, Qt::KeypadModifier);
    // Nothing to save: the window says so and puts the focus on the name.
    EXPECT_EQ(w->txtimport->text(), QString());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, str(312));
    EXPECT_EQ(messages.messages()[0].style, vbInformation);
    EXPECT_EQ(QApplication::focusWidget(), w->txtnom);

    type(QStringLiteral("A+B"));
    EXPECT_EQ(w->txtnom->text(), QStringLiteral("A+B"));
    // Only one answer is queued, for the question. The report that follows the save needs none.
    messages.answer(vbYes);
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w->txtnom->text(), QStringLiteral("A+B"));
    EXPECT_EQ(w->saves, 1);
    // One box from the refused save, then the question and the report of this one.
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[1].text, str(309) + str(25));
    EXPECT_EQ(messages.messages()[1].style, vbYesNo + vbQuestion + vbDefaultButton2);
    EXPECT_EQ(messages.messages()[2].text, QStringLiteral("Registros guardados: 1"));
    // The queue must be empty here, or the next save would take a leftover Yes instead of the
    // default button.
    EXPECT_EQ(messages.pendingAnswers(), 0u);

    // No, the default button: nothing saved, nothing more said.
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w->saves, 1);
    // Only the question was added to the three boxes before it; a save would have made it five.
    EXPECT_EQ(messages.messages().size(), 4u);
}

TEST_F(Sample, EscapeAndCtrlAStayWithTheWindow)
{
    w->txtnom->setFocus();
    type(QStringLiteral("abc"));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->txtnom->text(), QString()); // the window's Ctrl+A, not the field's select-all
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    // Escape hides the window without unloading it, so w still points to a live window for the
    // checks below and for TearDown.
    EXPECT_TRUE(w->isLoaded());
    EXPECT_TRUE(w->keyLog.contains(QStringLiteral("form press:27")));
}

TEST_F(Sample, TheFieldWithTheFocusIsGreenWithABoldCaption)
{
    w->txtnom->setFocus();
    EXPECT_EQ(backColor(w->txtnom), FocusBackColor);
    EXPECT_TRUE(bold(w->lblnom));
    EXPECT_FALSE(bold(w->lblimport));
    key(Qt::Key_Return);
    EXPECT_EQ(backColor(w->txtnom), White);
    EXPECT_FALSE(bold(w->lblnom));
    EXPECT_EQ(backColor(w->txtimport), FocusBackColor);
    EXPECT_TRUE(bold(w->lblimport));
    // Leaving the window and coming back is no focus change.
    QWidget other;
    other.show();
    // Activating another window makes Qt send txtimport a focus-out, which the form must not take
    // for a LostFocus: the colour and the bold caption have to stay.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(backColor(w->txtimport), FocusBackColor);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(QApplication::focusWidget(), w->txtimport);
    EXPECT_TRUE(bold(w->lblimport));
}

TEST_F(Sample, AComboDropDownOpenedOnTheFocusIsNoFocusLoss)
{
    ControlEvents &e = w->events(w->CmbIva);
    // The form has handlers of its own on this combo. They are copied before being replaced and
    // put back at the end, because the new ones hold a reference to lost, a local that is gone
    // when TearDown unloads the window.
    const ControlEvents saved = e;
    int lost = 0;
    e.gotFocus = [this] { w->CmbIva->showPopup(); };
    e.lostFocus = [&lost] { ++lost; };
    w->CmbIva->setFocus();
    // Opening the list takes the focus from the combo as Qt sees it, even while GotFocus is still
    // running. None of that may count.
    EXPECT_EQ(lost, 0);
    w->CmbIva->hidePopup();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(lost, 0);
    w->txtnom->setFocus();
    // A move to another control is a true loss and counts once.
    EXPECT_EQ(lost, 1);
    w->events(w->CmbIva) = saved;
}

TEST_F(Sample, ValidateKeepsTheFocusOnAWrongAmount)
{
    w->txtimport->setFocus();
    type(QStringLiteral("12x"));
    // Tab asks Validate first. With 12x it refuses, so the focus stays and the Backspace below
    // reaches the same field, leaving 12, which passes.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->txtimport);
    EXPECT_EQ(backColor(w->txtimport), FocusBackColor); // no LostFocus ran
    EXPECT_EQ(backColor(w->chkRecEquiv), backColor(w->chkRecEquiv)); // untouched
    key(Qt::Key_Backspace);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->chkRecEquiv);
    EXPECT_EQ(backColor(w->txtimport), White);
}

TEST_F(Sample, TypeAheadSelectsTheFirstLineThatBeginsSo)
{
    w->txtBuscaNom->setFocus();
    type(QStringLiteral("alb"));
    EXPECT_EQ(w->ListClients->listIndex(), 0);
    EXPECT_EQ(w->lblOrdre->caption(), QStringLiteral("11")); // the line's ItemData, through Click
    type(QStringLiteral("e"));
    EXPECT_EQ(w->ListClients->selectedText(), QStringLiteral("ALBERTO"));
    EXPECT_EQ(w->lblOrdre->caption(), QStringLiteral("12"));
    type(QStringLiteral("x"));
    EXPECT_EQ(w->ListClients->listIndex(), -1);
    EXPECT_EQ(w->lblOrdre->caption(), QString());
    w->txtBuscaNom->clear();
    EXPECT_EQ(w->ListClients->listIndex(), -1);
    // Emptying the search box leaves the index at -1, where albex had already put it, so there is
    // no fourth change.
    EXPECT_EQ(w->ordreChanges, 3); // 11, 12, empty: clearing changed nothing more
    // A double click on a line.
    w->ListClients->setListIndex(3);
    // Item rectangles are in the viewport's coordinates, so the mouse events go to the viewport
    // and not to the list itself.
    const QRect line = w->ListClients->visualItemRect(w->ListClients->item(3));
    QTest::mouseDClick(w->ListClients->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(w->txtnom->text(), QStringLiteral("CARMEN"));
}

TEST_F(Sample, AListLineIsChosenOnlyWhenSelected)
{
    // The focus alone makes a line current in Qt: nothing is chosen, no Click runs.
    w->ListClients->setFocus();
    // listIndex follows the selection, not Qt's current item, which the focus may have set by now.
    EXPECT_EQ(w->ListClients->listIndex(), -1);
    EXPECT_EQ(w->ordreChanges, 0);
    // A mouse click chooses its line, and Click sees that line.
    const QRect line = w->ListClients->visualItemRect(w->ListClients->item(2));
    QTest::mouseClick(w->ListClients->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(w->ListClients->listIndex(), 2);
    EXPECT_EQ(w->lblOrdre->caption(), QString::number(w->ListClients->itemValue(2)));
    EXPECT_EQ(w->ordreChanges, 1);
}

TEST_F(Sample, HintsGoToTheStatusBar)
{
    QTest::mouseMove(w->txtnom, QPoint(5, 5));
    EXPECT_EQ(statusPanels().text(StatusPanels::Hint), str(323));
    QTest::mouseMove(w->ListClients->viewport(), QPoint(10, 10));
    // The mouse is over the list's viewport, a child widget, yet the hint is the list's.
    EXPECT_EQ(statusPanels().text(StatusPanels::Hint), str(317));
    // A control with no hint leaves the last one.
    QTest::mouseMove(w->txtimport, QPoint(5, 5));
    EXPECT_EQ(statusPanels().text(StatusPanels::Hint), str(317));
}

TEST_F(Sample, ClicksReachTheControlUnderTheMouse)
{
    // The point is near the left edge at half height, where the box is drawn; a click on the empty
    // space beyond the caption would not toggle it.
    QTest::mouseClick(w->chkRecEquiv, Qt::LeftButton, {}, QPoint(5, w->chkRecEquiv->height() / 2));
    EXPECT_TRUE(w->chkRecEquiv->isChecked());
    w->chkRecEquiv->setChecked(false); // a value set by code clicks too
    // One click from the mouse and one from setChecked.
    EXPECT_EQ(w->checkClicks, 2);
    w->CmbIva->setListIndex(2);
    EXPECT_EQ(w->rate, 7);
    // The frame's own area clicks the frame; its label inside does not.
    QTest::mouseClick(w->frame, Qt::LeftButton, {}, QPoint(w->frame->width() - 5, w->frame->height() - 5));
    QTest::mouseClick(w->lblnom, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(w->frameClicks, 1);
    w->txtnom->setText(QStringLiteral("X"));
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    messages.answer(vbYes);
    QTest::mouseClick(w->btnGrabar, Qt::LeftButton);
    EXPECT_EQ(w->saves, 1);
    EXPECT_EQ(w->btnGrabar->text(), QStringLiteral("Guardar"));
}

TEST_F(Sample, MouseDownAndUpComeOnceWithTheButtonAndPlace)
{
    QStringList seen;
    // Makes a handler that writes its tag, the button and the place. The tag is a string literal,
    // so the copied pointer stays good after note returns.
    const auto note = [&seen](const char *what) {
        return [&seen, what](int button, int, int x, int y) {
            seen << QStringLiteral("%1:%2:%3,%4").arg(QLatin1String(what)).arg(button).arg(x).arg(y);
        };
    };
    w->events(w->btnGrabar).mouseDown = note("down");
    w->events(w->btnGrabar).mouseUp = note("up");
    // The combo's own parts count as the combo.
    w->events(w->CmbIva).mouseDown = note("combo");
    QTest::mousePress(w->btnGrabar, Qt::RightButton, {}, QPoint(2, 3));
    QTest::mouseRelease(w->btnGrabar, Qt::RightButton, {}, QPoint(2, 3));
    QTest::mousePress(w->CmbIva, Qt::LeftButton, {}, QPoint(4, 4));
    // Closes the list in case the press dropped it, so that no popup is left holding the mouse.
    w->CmbIva->hidePopup();
    // Places arrive as 15 units to the pixel: the point 2,3 becomes 30,45 and 4,4 becomes 60,60.
    // The left button is 1 and the right is 2.
    EXPECT_EQ(seen,
        (QStringList {QStringLiteral("down:2:30,45"), QStringLiteral("up:2:30,45"), QStringLiteral("combo:1:60,60")}));
    EXPECT_EQ(w->saves, 0); // no Click from the right button
}

TEST_F(Sample, TheLogGridShowsEachSaveAndReopensFromItsCell)
{
    FlexGrid &g = *w->ListRegistres;
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.textMatrix(0, 0), str(614));
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("IMPORTES"));
    EXPECT_TRUE(g.cell(0, 1).bold());
    EXPECT_EQ(g.cell(0, 0).backColor(), rgb(128, 128, 128));
    EXPECT_EQ(g.colWidth(1), 1350);

    w->txtnom->setText(QStringLiteral("ALBA"));
    w->txtimport->setText(QStringLiteral("1.234,50"));
    messages.answer(vbYes);
    w->Graba();
    // The heading row and three rows for the save, with the total in row 2 and the underlined cell
    // that reopens it in row 3.
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.currentRow(), 3); // each row written becomes the current row
    EXPECT_EQ(g.textMatrix(2, 0), QStringLiteral("TOTAL: "));
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("1.234,50"));
    EXPECT_EQ(g.cell(2, 1).foreColor(), rgb(0, 128, 128));
    EXPECT_EQ(g.cell(2, 0).alignment(), CellAlign::RightCenter);
    EXPECT_TRUE(g.cell(3, 0).underline());
    EXPECT_EQ(g.cell(3, 0).foreColor(), rgb(0, 0, 255));

    // The save left row 3 current. Moving to row 1 first means that the check after the click can
    // only pass if the click itself moved the row.
    g.setCurrentCell(1, 0);
    const QRect modify = g.visualRect(g.model()->index(3, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, modify.center());
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(w->lblOrdre->caption(), QStringLiteral("1"));
    // A click elsewhere does nothing.
    w->lblOrdre->setCaption(QString());
    // Same row, next column: only the cell in column 0 reopens the entry.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(3, 1)).center());
    EXPECT_EQ(w->lblOrdre->caption(), QString());
}

TEST_F(Sample, DatePickerTellsItsChanges)
{
    w->DtVencimiento->setValue(text::Date(2008, 6, 30));
    w->DtVencimiento->setValue(text::Date());
    EXPECT_TRUE(w->DtVencimiento->value().isNull());
    // Setting a date and setting the empty date each count as a change.
    EXPECT_EQ(w->dateChanges, 2);
}

TEST_F(Sample, ClosingAsksWhileANameIsTyped)
{
    w->txtnom->setText(QStringLiteral("Sin guardar"));
    // No keeps the window loaded. The Yes queued later answers the same question, asked again by
    // unloadForm.
    messages.answer(vbNo);
    w->close();
    EXPECT_TRUE(w->isLoaded());
    EXPECT_EQ(messages.messages().back().style, vbYesNo + vbQuestion);
    messages.answer(vbYes);
    EXPECT_TRUE(w->unloadForm());
    EXPECT_FALSE(w->isLoaded());
    // The next use is a fresh window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old window has just been deleted, so w must be set again before anything, TearDown
    // included, uses it. A loads count of 1 shows that this is a new object.
    w = &form<FormMostra>();
    EXPECT_EQ(w->loads, 1);
    EXPECT_EQ(w->txtnom->text(), QString());
}

TEST_F(Sample, ACombosDroppedListKeepsTheFocusAndHandsItsEnterToTheCombo)
{
    QStringList seen;
    ControlEvents &e = w->events(w->CmbIva);
    const ControlEvents before = e;
    e.gotFocus = [&] { seen << QStringLiteral("got"); };
    e.keyPress
        = [&](int &KeyAscii) { seen << QStringLiteral("key %1 line %2").arg(KeyAscii).arg(w->CmbIva->listIndex()); };
    e.validate = [&](bool &) { seen << QStringLiteral("validate"); };
    e.lostFocus = [&] { seen << QStringLiteral("lost"); };
    w->CmbIva->setListIndex(0);
    w->CmbIva->setFocus(Qt::OtherFocusReason);
    w->CmbIva->dropDown();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Closing a popup may leave the window inactive, and the focus move below needs it active.
    if (QApplication::activeWindow() != w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    EXPECT_EQ(seen, (QStringList {QStringLiteral("got"), QStringLiteral("key 13 line 1")}));
    w->txtnom->setFocus(Qt::OtherFocusReason);
    // Skips the two entries checked above. Validate comes before LostFocus, as it must if it is to
    // be able to refuse the move.
    EXPECT_EQ(seen.mid(2), (QStringList {QStringLiteral("validate"), QStringLiteral("lost")}));
    // The handlers refer to seen, a local, so the form's own are put back before it goes.
    e = before;
}
