/*
 * Exercises the form controls and their helpers against a real Qt application, mostly by setting a
 * state in code or sending key presses and then reading back values, palettes and signal counts.
 * Lists and combos pair each line with a number, and the date picker wraps a QDateEdit with an
 * optional empty value, a range and its own typing rules. Message boxes, status panels and the
 * busy pointer are reached through free functions with shared state, so those tests install a
 * scoped object and check what holds once it is gone.
 */
#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <string_view>

using namespace forms;

class Controls : public ::testing::Test {
protected:
    // Qt widgets cannot be created before a QApplication exists, so this runs once ahead of the
    // suite's first test.
    static void SetUpTestSuite() { test::ensureApplication(); }
};

TEST_F(Controls, PrefixSearchFromTheTopIgnoringCase)
{
    ListBox list;
    for (const char *line : {"ALBA", "ALBERTO", "BENITO", "ALBINA", "ÑANDÚ"})
        list.addItem(QString::fromUtf8(line));
    // The search begins on the line after start and wraps at the end, so -1 means from the top.
    // With "alb", start 1 skips to ALBINA at 3, and start 3 goes round to ALBA at 0. A start past
    // the end also searches from the top, and an empty prefix matches the first line.
    struct Case {
        const char *prefix;
        int start;
        int found;
    } cases[] = {
        {"alb", -1, 0},
        {"ALBE", -1, 1},
        {"alb", 0, 1},
        {"alb", 1, 3},
        {"alb", 3, 0}, // goes round
        {"ben", -1, 2},
        {"BENITOS", -1, -1},
        {"x", -1, -1},
        {"ñan", -1, 4},
        {"", -1, 0},
        {"alb", 99, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.findString(QString::fromUtf8(c.prefix), c.start), c.found) << c.prefix << " " << c.start;

    // Lines written with "´" (as the older books hold names) meet a typed apostrophe.
    ListBox names;
    for (const char *line : {"CA L\u00B4ALEIX", "CAL D'ORS", "MATERIAL D\u2019OFICINA"})
        names.addItem(QString::fromUtf8(line));
    // The straight apostrophe, the acute accent and the curly quote count as the same character,
    // whichever side holds them. The backtick is not one of them, so the last search finds
    // nothing.
    for (const auto &[typed, found] :
        {std::pair {"ca l'a", 0}, {"CA L\u2019", 0}, {"cal d\u00B4", 1}, {"material d'o", 2}, {"cal d`", -1}})
        EXPECT_EQ(names.findString(QString::fromUtf8(typed)), found) << typed;

    ComboBox combo;
    combo.addItem(QStringLiteral("Compres"), 1);
    combo.addItem(QStringLiteral("Serveis"), 2);
    EXPECT_EQ(combo.findString(QStringLiteral("SER")), 1);
    EXPECT_EQ(ListBox().findString(QStringLiteral("a")), -1);
}

TEST_F(Controls, ItemDataStaysWithItsLine)
{
    ListBox list;
    list.addItem(QStringLiteral("UNO"), 101);
    list.addItem(QStringLiteral("DOS"));
    list.setItemValue(1, -7);
    list.insertItem(0, QStringLiteral("CERO"));
    EXPECT_EQ(list.itemValue(0), 0);
    EXPECT_EQ(list.itemValue(1), 101);
    EXPECT_EQ(list.itemValue(2), -7);
    EXPECT_EQ(list.itemValue(9), 0);

    ComboBox combo;
    for (int month = 1; month <= 12; ++month)
        combo.addItem(QStringLiteral("MES %1").arg(month), month);
    combo.setListIndex(4);
    EXPECT_EQ(combo.itemValue(combo.listIndex()), 5);
    // The largest 32-bit signed value must come back whole.
    combo.setItemValue(4, 2147483647);
    EXPECT_EQ(combo.itemValue(4), 2147483647);
}

TEST_F(Controls, SetLinesReplacesTheLinesAndTheViewShowsThem)
{
    ListBox list;
    list.resize(200, 100);
    list.show();
    // An old line is selected first, to show that replacing the lines also drops the selection
    // instead of leaving it on whatever now stands at that row.
    list.addItem(QStringLiteral("VIEJA"), 5);
    list.setListIndex(0);
    QStringList texts;
    QList<qint32> keys;
    for (int i = 0; i < 300; ++i) {
        texts << QStringLiteral("LINEA %1").arg(i, 3, 10, QLatin1Char('0'));
        keys << 1000 + i;
    }
    list.setLines(texts, keys);
    EXPECT_EQ(list.count(), 300);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.itemValue(299), 1299);
    EXPECT_EQ(list.findString(QStringLiteral("linea 029")), 29);
    // The view knows every new line: the last one can be brought into view and chosen.
    list.setListIndex(299);
    list.scrollToItem(list.item(299));
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualItemRect(list.item(299))));
    EXPECT_EQ(list.selectedText(), QStringLiteral("LINEA 299"));
    list.setItemValue(299, 7);
    EXPECT_EQ(list.itemValue(299), 7);
}

TEST_F(Controls, ListIndexMinusOneLeavesNothingSelected)
{
    ListBox list;
    list.addItem(QStringLiteral("A"));
    list.addItem(QStringLiteral("B"));
    QSignalSpy rows(&list, &QListWidget::currentRowChanged);
    list.setListIndex(1);
    EXPECT_EQ(list.selectedText(), QStringLiteral("B"));
    EXPECT_EQ(list.selectedItems().size(), 1);
    list.setListIndex(-1);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.selectedText(), QString());
    EXPECT_EQ(rows.count(), 2);
}

TEST_F(Controls, LabelTellsOnlyRealChanges)
{
    Label label;
    QSignalSpy changes(&label, &Label::captionChanged);
    // Two of the three calls change the caption: the second repeats "12" and stays silent, while
    // emptying it counts as a change.
    label.setCaption(QStringLiteral("12"));
    label.setCaption(QStringLiteral("12"));
    label.setCaption(QString());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(label.caption(), QString());
}

TEST_F(Controls, DatePickerHoldsAnEmptyValue)
{
    DatePicker picker;
    QSignalSpy changes(&picker, &DatePicker::valueChanged);
    picker.setValue(text::Date(2008, 3, 7));
    EXPECT_EQ(picker.value(), text::Date(2008, 3, 7));
    EXPECT_EQ(picker.dateEdit()->text(), QStringLiteral("07/03/2008"));
    // A null date is refused by exception until empties are allowed, and the refusal leaves the
    // earlier value standing and sends no signal.
    EXPECT_THROW(picker.setValue(text::Date()), std::logic_error); // no check box
    EXPECT_FALSE(picker.isEmpty());

    picker.setAllowsEmpty(true);
    picker.setValue(text::Date());
    EXPECT_TRUE(picker.isEmpty());
    EXPECT_TRUE(picker.value().isNull());
    // While empty, the date edit takes no typing; the space key below is what brings it back to
    // life.
    EXPECT_TRUE(picker.dateEdit()->isReadOnly());
    // Space in the date ticks it again: the date shown comes back.
    QTest::keyClick(picker.dateEdit(), Qt::Key_Space);
    EXPECT_EQ(picker.value(), text::Date(2008, 3, 7));
    picker.setValue(text::Date());
    picker.setValue(text::Date(2009, 1, 2));
    EXPECT_EQ(picker.value(), text::Date(2009, 1, 2));
    EXPECT_EQ(changes.count(), 5); // set, empty, back, empty, back with a new date
}

TEST_F(Controls, DatePickerTakesTheFocusColours)
{
    QWidget window;
    auto *caption = new QLabel(QStringLiteral("Vencimiento"), &window);
    auto *picker = new DatePicker(&window);
    caption->setBuddy(picker);
    picker->setAllowsEmpty(true);
    picker->setValue(text::Date());
    // The focus colours go on while the picker is empty and come off after it has been given a
    // date. White has to return even though the value changed in between.
    paintFocus(picker, true);
    EXPECT_EQ(fromQColor(picker->dateEdit()->palette().color(QPalette::Base)), FocusBackColor);
    EXPECT_TRUE(caption->font().bold());
    picker->setValue(text::Date(2008, 1, 1));
    paintFocus(picker, false);
    EXPECT_EQ(fromQColor(picker->dateEdit()->palette().color(QPalette::Base)), White);
    EXPECT_EQ(backColor(picker), White);
    EXPECT_FALSE(caption->font().bold());
}

TEST_F(Controls, DatePickerCalendarTakesItsColourAndTellsWhenItDropsDown)
{
    QWidget window;
    auto *picker = new DatePicker(&window);
    window.show();
    QSignalSpy drops(picker, &DatePicker::droppedDown);
    // The calendar's colour is kept apart from the picker's back colour, so setting one must not
    // touch the other.
    picker->setCalendarBackColor(FocusBackColor);
    EXPECT_EQ(picker->calendarBackColor(), FocusBackColor);
    EXPECT_EQ(backColor(picker), White); // the date itself keeps its own
    picker->dropDown();
    EXPECT_EQ(drops.count(), 1);
    EXPECT_TRUE(picker->dateEdit()->calendarWidget()->isVisible());
    // The calendar drops down in a window of its own, which is closed here so that it does not
    // stay open over the rest of the test.
    picker->dateEdit()->calendarWidget()->window()->hide();
    picker->setCalendarBackColor(White);
    EXPECT_EQ(picker->calendarBackColor(), White);
}

// Digits typed where the cursor stands: a whole part (the day "31") at a
// bare cursor is replaced by the digits, a part being typed takes them after
// what it holds. A picker that tells the date typed whole tells it once the
// year's digits are all typed, on Enter or when left; a year left half
// typed goes back to the date before.
TEST_F(Controls, DatePickerTakesDigitsAtTheCursorAndTellsADateTypedWhole)
{
    QWidget window;
    auto *picker = new DatePicker(&window);
    // A second field gives the focus somewhere to go, which the last step needs to test leaving
    // the date.
    auto *next = new QLineEdit(&window);
    next->move(0, 40);
    picker->setMaxDate(text::Date(2008, 12, 31));
    picker->setMinDate(text::Date(2008, 1, 1));
    picker->setValue(text::Date(2008, 12, 31));
    picker->setTypedWhole(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The spy starts after the setup, so the value set above is not among the signals counted.
    QSignalSpy told(picker, &DatePicker::valueChanged);
    QDateEdit *date = picker->dateEdit();
    // QDateEdit keeps its line edit protected, so the test finds it as a child in order to place
    // the cursor.
    auto *text = date->findChild<QLineEdit *>();
    // Taking the focus can select a part of the date, and typing over a selection is another case.
    // Deselecting first leaves the bare cursor these steps are about.
    const auto typeAt = [&](int cursor, const char *digits) {
        date->setFocus();
        text->deselect();
        text->setCursorPosition(cursor);
        QTest::keyClicks(date, QLatin1String(digits));
    };

    // From 31/12/2008, "30" replaces the day and the cursor moves on by itself, so "06" lands in
    // the month. The value follows at once, although no signal has gone out yet.
    typeAt(0, "3006");
    EXPECT_EQ(picker->value(), text::Date(2008, 6, 30));
    // Typed without moving the cursor, so these digits go on into the year.
    QTest::keyClicks(date, QStringLiteral("200"));
    EXPECT_EQ(told.count(), 0); // three digits of the year: not whole yet
    EXPECT_TRUE(date->hasFocus());
    QTest::keyClicks(date, QStringLiteral("8"));
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(text->text(), QStringLiteral("30/06/2008"));

    // The month alone, at a bare cursor after it, then Enter.
    typeAt(5, "03");
    EXPECT_EQ(told.count(), 1);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(picker->value(), text::Date(2008, 3, 30));

    // A year left half typed gives back the date before it.
    typeAt(0, "15");
    // Position 6 is the start of the year. Enter still sends one signal, because the day went from
    // 30 to 15 even though the unfinished "20" is dropped.
    typeAt(6, "20");
    EXPECT_EQ(told.count(), 2);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(told.count(), 3);
    EXPECT_EQ(picker->value(), text::Date(2008, 3, 15));
    EXPECT_EQ(text->text(), QStringLiteral("15/03/2008"));

    // The day alone, then the date left.
    typeAt(0, "01");
    EXPECT_EQ(told.count(), 3);
    next->setFocus();
    EXPECT_EQ(told.count(), 4);
    EXPECT_EQ(picker->value(), text::Date(2008, 3, 1));
}

// Dates typed key by key as people write them, from the day selected as a
// click leaves it: a separator after a day or a month being typed moves on,
// one after a part the date moved on from by itself moves nothing.
TEST_F(Controls, DatePickerTakesDatesTypedWithTheirSeparators)
{
    // In "5/6/2025" the slash ends a one-digit day, while in "15/06/2025" two digits have already
    // moved on and the slash does nothing. Repeated or mixed separators are absorbed in the same
    // way. "0105" leaves the year alone, so it stays 2025.
    struct Case {
        const char *keys;
        const char *date;
    } cases[] = {
        {"15/06/2025", "15/06/2025"},
        {"20-11-2025", "20/11/2025"},
        {"5/6/2025", "05/06/2025"},
        {"1.6.2025", "01/06/2025"},
        {"3/1/2025", "03/01/2025"},
        {"1/12/2025", "01/12/2025"},
        {"31.12.2025", "31/12/2025"},
        {"15062025", "15/06/2025"},
        {"0105", "01/05/2025"},
        {"15//06/2025", "15/06/2025"},
        {"7-/8/-2025", "07/08/2025"},
    };
    QWidget window;
    auto *picker = new DatePicker(&window);
    picker->setMinDate(text::Date(2025, 1, 1));
    picker->setMaxDate(text::Date(2025, 12, 31));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QDateEdit *date = picker->dateEdit();
    for (const Case &c : cases) {
        // Every case starts from 9 March, which none of them expects, so keys that did nothing
        // cannot pass by chance.
        picker->setValue(text::Date(2025, 3, 9));
        date->setFocus();
        date->setSelectedSection(QDateTimeEdit::DaySection);
        for (const char key : std::string_view(c.keys))
            QTest::keyClick(date, key);
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(picker->value().toDisplay().toStdString(), c.date) << c.keys;
    }
}

TEST_F(Controls, DatePickerKeepsWithinItsYear)
{
    DatePicker picker;
    picker.setMaxDate(text::Date(2008, 12, 31));
    picker.setMinDate(text::Date(2008, 1, 1));
    // A date outside the range is moved to the nearer limit rather than refused: May 2009 becomes
    // 31/12/2008 and May 2007 becomes 01/01/2008.
    picker.setValue(text::Date(2009, 5, 1));
    EXPECT_EQ(picker.value(), text::Date(2008, 12, 31));
    picker.setValue(text::Date(2007, 5, 1));
    EXPECT_EQ(picker.value(), text::Date(2008, 1, 1));
    EXPECT_EQ(picker.minDate(), text::Date(2008, 1, 1));
    EXPECT_EQ(picker.maxDate(), text::Date(2008, 12, 31));
}

TEST_F(Controls, MsgBoxDefaultButtons)
{
    // A style is a sum of button set, icon and default button. The icon does not affect the
    // answer, and with no default given the first button wins.
    struct Case {
        int style;
        int answer;
    } cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel + vbCritical, vbOK},
        {vbOKCancel + vbDefaultButton2, vbCancel},
        {vbYesNo + vbQuestion, vbYes},
        {vbYesNo + vbQuestion + vbDefaultButton2, vbNo},
        {vbYesNoCancel + vbDefaultButton3, vbCancel},
        {vbYesNo + vbDefaultButton3, vbYes}, // no third button: the first
        {vbAbortRetryIgnore + vbDefaultButton2, vbRetry},
        {vbRetryCancel + vbExclamation, vbRetry},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultAnswer(c.style), c.answer) << c.style;
}

TEST_F(Controls, RecorderAnswersFromItsScriptThenByDefault)
{
    {
        test::MsgBoxRecorder messages;
        // Scripted answers are used up in order. The third question finds none left and takes its
        // default, the second button, which is No; the fourth has only OK.
        messages.answer({vbNo, vbCancel});
        EXPECT_EQ(MsgBox(QStringLiteral("uno"), vbYesNo + vbQuestion), vbNo);
        EXPECT_EQ(MsgBox(QStringLiteral("dos"), vbYesNoCancel), vbCancel);
        EXPECT_EQ(MsgBox(QStringLiteral("tres"), vbYesNo + vbDefaultButton2), vbNo);
        EXPECT_EQ(MsgBox(QStringLiteral("cuatro")), vbOK);
        ASSERT_EQ(messages.messages().size(), 4u);
        EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
        EXPECT_EQ(messages.texts(),
            (QStringList {
                QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres"), QStringLiteral("cuatro")}));
        {
            test::MsgBoxRecorder inner; // a nested recorder takes over, then hands back
            MsgBox(QStringLiteral("dentro"));
            EXPECT_EQ(inner.messages().size(), 1u);
        }
        // The outer recorder gets this one as its fifth message. "dentro" went to the inner
        // recorder alone, or the count would be six.
        MsgBox(QStringLiteral("cinco"));
        EXPECT_EQ(messages.messages().size(), 5u);
    }
    // With no recorder a headless run answers by default instead of waiting.
    EXPECT_EQ(MsgBox(QStringLiteral("nadie"), vbYesNo + vbDefaultButton2), vbNo);
}

TEST_F(Controls, StatusPanels)
{
    // The reference is kept so that its address can be compared once the installed panels have
    // gone.
    StatusPanels &standIn = statusPanels();
    standIn.setText(StatusPanels::Status, QStringLiteral("Procesando..."));
    EXPECT_EQ(statusPanels().text(2), QStringLiteral("Procesando..."));
    EXPECT_EQ(statusPanels().text(4), text::Date::today().toDisplay());
    {
        // The bar is declared before the panels, so the panels are destroyed first, while their
        // bar still exists.
        QStatusBar bar;
        StatusPanels panels(&bar);
        installStatusPanels(&panels);
        statusPanels().setText(1, QStringLiteral("Nombre o Razón Social "));
        statusPanels().setText(3, QStringLiteral("2008"));
        const auto label
            = [&bar](int panel) { return bar.findChild<QLabel *>(QStringLiteral("Barra%1").arg(panel))->text(); };
        EXPECT_EQ(label(1), QStringLiteral("Nombre o Razón Social "));
        EXPECT_EQ(label(3), QStringLiteral("2008"));
        EXPECT_EQ(label(4), text::Date::today().toDisplay());
        EXPECT_EQ(label(2), QString());
        // Clearing empties the texts but leaves today's date in panel 4.
        panels.clear();
        EXPECT_EQ(label(1), QString());
        EXPECT_EQ(label(4), text::Date::today().toDisplay());
    }
    // The main window's panels gone, the stand-in takes the texts again.
    EXPECT_EQ(&statusPanels(), &standIn);
    standIn.clear();
}

TEST_F(Controls, BusyPointer)
{
    EXPECT_FALSE(isBusyPointer());
    {
        BusyPointer busy;
        EXPECT_TRUE(isBusyPointer());
    }
    EXPECT_FALSE(isBusyPointer());
    // The plain setter is a switch and not a counter: two calls with true are undone by a single
    // false.
    setBusyPointer(true);
    setBusyPointer(true);
    {
        // A scoped pointer puts back the state it found. The pointer was already busy here, so it
        // has to stay busy afterwards.
        BusyPointer nested;
    }
    EXPECT_TRUE(isBusyPointer());
    setBusyPointer(false);
    EXPECT_FALSE(isBusyPointer());
    // Qt stacks override cursors, so this also makes sure that none was left behind by the
    // repeated calls.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Controls, DoEventsRunsPendingWork)
{
    bool ran = false;
    // A queued call waits for the event loop even on the same thread, so the flag can only turn
    // true once doEvents handles events.
    QMetaObject::invokeMethod(
        qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    doEvents();
    EXPECT_TRUE(ran);
}

TEST_F(Controls, TwipsAndColours)
{
    struct Case {
        // Fifteen twips make a pixel, rounded to the nearest: 7 gives 0, 8 gives 1, and 1350 gives
        // 90. Negative values round by the same distance, so -8 gives -1.
        int twips;
        int pixels;
    } cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {1350, 90}, {11460, 764}, {-8, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    QLineEdit field;
    // Each number is divided by 15, so 150, 300, 1500 and 315 become 10, 20, 100 and 21.
    setTwipsGeometry(&field, 150, 300, 1500, 315);
    EXPECT_EQ(field.geometry(), QRect(10, 20, 100, 21));
    EXPECT_EQ(twipsWidth(&field), 1500);

    // Red sits in the lowest byte and blue in the third, the reverse of the usual web order, so
    // 0xC0 alone is a dark red.
    EXPECT_EQ(rgb(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(rgb(0, 128, 128), 0x808000u);
    EXPECT_EQ(toQColor(FocusBackColor), QColor(192, 255, 192));
    EXPECT_EQ(fromQColor(QColor(192, 0, 0)), 0xC0u);
    // ButtonFace is looked up in the application's palette, so it follows the theme instead of
    // naming a fixed colour.
    EXPECT_EQ(toQColor(ButtonFace), QApplication::palette().color(QPalette::Button));

    setBackColor(&field, 0xE0E0E0);
    setForeColor(&field, rgb(192, 0, 0));
    EXPECT_EQ(backColor(&field), 0xE0E0E0u);
    EXPECT_EQ(foreColor(&field), 0xC0u);
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(224, 224, 224));
    QLabel label;
    // A label shows its background through the Window role, where a line edit uses Base, and Qt
    // paints it only with autoFillBackground on.
    setBackColor(&label, 0xC0);
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(192, 0, 0));
    EXPECT_TRUE(label.autoFillBackground());
}

TEST_F(Controls, ALengthLimitLimitsTypingButNeverCutsWhatCodeSets)
{
    QLineEdit box;
    // QLineEdit's own maximum length would also cut text set by code, so the limit has to act on
    // typing alone. The text below has 15 characters against a limit of 10.
    limitTyping(&box, 10);
    EXPECT_EQ(typingLimit(&box), 10);
    // QLineEdit sends returnPressed only when its input is acceptable, which makes this signal a
    // test of that.
    QSignalSpy enter(&box, &QLineEdit::returnPressed);

    box.setText(QStringLiteral("2024-0015/Abono"));
    EXPECT_EQ(box.text(), QStringLiteral("2024-0015/Abono"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1); // a long text set by code is still acceptable input

    // The cursor goes to the end with nothing selected, so the X would have to lengthen the text
    // rather than replace part of it.
    box.end(false);
    QTest::keyClicks(&box, QStringLiteral("X"));
    EXPECT_EQ(box.text(), QStringLiteral("2024-0015/Abono")); // typing cannot grow it
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("2024-0015/Abon")); // but it can shrink

    box.clear();
    // Of twelve digits typed, the first ten stay and the last two are dropped.
    QTest::keyClicks(&box, QStringLiteral("123456789012"));
    EXPECT_EQ(box.text(), QStringLiteral("1234567890"));
}
