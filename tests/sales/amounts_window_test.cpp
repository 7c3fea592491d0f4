// The sales window's VAT panel: the breakdown started by the rate combo and
// the total, the quotas of a base that is left, the withholding fields, the
// surcharge fields of the client, a reopened entry and the billing module.
#include "sales_fixture.h"

#include "platform/forms/colours.h"
#include "platform/forms/tab_strip.h"

#include <QGroupBox>

using namespace sales;
using namespace salestest;
using text::Currency;

namespace {

// Shared setup of the VAT panel tests: openWithRates gives a window over known rates,
// typeEntryHead fills what the withholding's focus guard wants, and chooseRate drives the combo by
// focus in, pick and focus out, since leaving it is what starts the breakdown. The checks compare
// shown texts, not amounts, so a changed number format breaks them as surely as a wrong sum.
class AmountsTest : public SalesTest {
protected:
    // Year rates 16, 7, 4 with surcharges 4, 1, 0,5; a client who pays the
    // surcharge and one who does not.
    FormVendes &openWithRates(const testsupport::CompanyOptions &o = {})
    {
        // Order matters: the rates are written after the company is built and before the window
        // opens, so that the window starts with 16, 7 and 4 whatever rates the company came with.
        // Both customers are added before the opening too.
        build(o);
        shell::OpenYear &y = shell::app().year;
        y.IVAVendes = {Currency::fromUnits(16), Currency::fromUnits(7), Currency::fromUnits(4)};
        // fromRaw counts in ten-thousandths, so 5000 is 0,5; fromUnits takes whole units and could
        // not express it.
        y.RecarrecEquiv = {Currency::fromUnits(4), Currency::fromUnits(1), Currency::fromRaw(5000)};
        testsupport::Customer re;
        re.nom = QStringLiteral("TIENDA RE");
        re.RE = true;
        testsupport::addCustomer(company.yearDir(), re);
        addClient(QStringLiteral("CLIENTE"));
        return open();
    }
    // What the withholding's focus guard asks for before it lets the focus in.
    static void typeEntryHead(FormVendes &w, const QString &client = QStringLiteral("CLIENTE"))
    {
        // The total and the withholding base are left out although the guard asks for them as
        // well: a test that wants the focus in Text1 has to set those two itself. The texts are
        // set without moving the focus, so no field is entered or left here.
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        editOf(w, "txtClient")->setText(client);
        editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS"));
        editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    }
    static QStringList slot(const FormVendes &w, std::size_t s)
    {
        // Slots count from 1 to 3, and the order base, VAT, surcharge has to match the one in
        // texts(), because the lists are compared element by element.
        return {editOf(w, "txtBase", s)->text(), editOf(w, "txtIVA", s)->text(), editOf(w, "txtRE", s)->text()};
    }
    // An emptied slot shows a bare "0", while a computed amount carries its decimals. A slot
    // reading "0,00" would therefore fail against this list.
    static QStringList zeros() { return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}; }
    static QStringList texts(const char *base, const char *iva, const char *re)
    {
        return {QString::fromUtf8(base), QString::fromUtf8(iva), QString::fromUtf8(re)};
    }
    // The drop-down opened on the focus is closed and the window active again.
    static void closePopup(FormVendes &w)
    {
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window is activated and waited for before the focus is checked. A failing ASSERT ends
        // this helper alone; the test that called it runs on.
        comboOf(w, "CmbIva")->hidePopup();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_EQ(QApplication::focusWidget(), comboOf(w, "CmbIva"));
    }
    // Enter on the client field: the line its text chose is taken, with its surcharge.
    static void confirmClient(FormVendes &w)
    {
        // 13 is the character code of Enter, not Qt::Key_Return, which is a different number. The
        // handler is called directly, so the client field needs no focus for it.
        int enter = 13;
        w.events(editOf(w, "txtClient")).keyPress(enter);
    }
    // Gives the rate combo the focus, picks an item and leaves it for the month.
    static void chooseRate(FormVendes &w, int index)
    {
        // Item 0 is the rate 0, items 1 to 3 are the year's rates in slot order, and item 4 is the
        // one that empties the slots. Setting the index is not enough for the breakdown; the move
        // to the month at the end sets it off.
        comboOf(w, "CmbIva")->setFocus(Qt::OtherFocusReason);
        closePopup(w);
        comboOf(w, "CmbIva")->setCurrentIndex(index);
        editOf(w, "txtMes")->setFocus(Qt::OtherFocusReason);
    }
};

// For a client with surcharge the total holds base, VAT and surcharge together: 16 + 4 makes 20 %,
// so 120,00 / 1,20 gives the base 100,00, with 16,00 and 4,00 on top. The other two slots stay at
// zero and the typed total is not rewritten.
TEST_F(AmountsTest, LeavingTheRateComboBreaksTheTypedTotalDownAndOtrosEmptiesEverySlot)
{
    FormVendes &w = openWithRates();
    typeEntryHead(w, QStringLiteral("TIENDA RE"));
    confirmClient(w);
    editOf(w, "txtTotal")->setText(QStringLiteral("120,00"));
    chooseRate(w, 1);
    EXPECT_EQ(slot(w, 1), texts("100,00", "16,00", "4,00"));
    EXPECT_EQ(slot(w, 2), zeros());
    EXPECT_EQ(slot(w, 3), zeros());
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("120,00"));

    // Item 4 stands for no single rate, so there is nothing to break the total down by: the slots
    // are emptied, the amounts of the first round included, and the combo falls back to item 0.
    chooseRate(w, 4);
    EXPECT_EQ(comboOf(w, "CmbIva")->currentIndex(), 0);
    for (std::size_t s = 1; s <= 3; ++s)
        EXPECT_EQ(slot(w, s), zeros()) << s;
}

// 1,05 at 16 % is 0,91 + 0,14 from the base 0,9052: leaving that base as the
// breakdown wrote it keeps its quota (0,91 x 16 % would show 0,15, a cent
// over the total, which the save refuses); a base typed anew gets its own.
TEST_F(AmountsTest, ABrokenDownBaseLeftUntouchedKeepsItsQuota)
{
    FormVendes &w = openWithRates();
    typeEntryHead(w);
    editOf(w, "txtTotal")->setText(QStringLiteral("1,05"));
    chooseRate(w, 1);
    EXPECT_EQ(slot(w, 1), texts("0,91", "0,14", "0"));
    // Entering the base and going on to the next one is a full focus round without an edit, which
    // must not count as a new base.
    editOf(w, "txtBase", 1)->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtBase", 2)->setFocus(Qt::OtherFocusReason);
    // Cutting both lists to two elements leaves the surcharge out of the comparison; the empty
    // third text is just a filler.
    EXPECT_EQ(slot(w, 1).mid(0, 2), texts("0,91", "0,14", "").mid(0, 2));

    editOf(w, "txtBase", 1)->setFocus(Qt::OtherFocusReason);
    // The selection makes the keys replace the old text. Although the same 0,91 comes out, it now
    // counts as typed, and its quota is worked out from the two shown decimals: 0,91 x 16 % =
    // 0,1456, shown as 0,15.
    editOf(w, "txtBase", 1)->selectAll();
    QTest::keyClicks(editOf(w, "txtBase", 1), QStringLiteral("0,91"));
    editOf(w, "txtBase", 2)->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(slot(w, 1).mid(0, 2), texts("0,91", "0,15", "").mid(0, 2));
}

// The total of an entry is net of the withholding, so that is added back before dividing: 15 % of
// 100,00 is 15,00, 92,00 + 15,00 = 107,00, and 107,00 / 1,07 = 100,00 with a quota of 7,00. The
// rate chosen is the second, hence slot 2.
TEST_F(AmountsTest, TheTotalLeftBreaksDownAtTheChosenRateWithTheWithholdingAddedBack)
{
    FormVendes &w = openWithRates();
    typeEntryHead(w);
    comboOf(w, "CmbIva")->setCurrentIndex(2); // 7
    editOf(w, "txtBaseIRPF")->setText(QStringLiteral("100,00"));
    editOf(w, "Text1")->setText(QStringLiteral("15"));
    // The total gets the focus before its text, so that moving to the month is a real leaving of
    // the field; that is the event under test. The combo was set without ever having the focus, so
    // it is not the one that starts the breakdown.
    editOf(w, "txtTotal")->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtTotal")->setText(QStringLiteral("92,00"));
    editOf(w, "txtMes")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(editOf(w, "txtRetencio")->text(), QStringLiteral("15,00"));
    EXPECT_EQ(slot(w, 2), texts("100,00", "7,00", "0"));
    EXPECT_EQ(slot(w, 1), zeros());
}

TEST_F(AmountsTest, TheRateComboSelectsByClickAndByFocusAndEnterNeedsATotal)
{
    FormVendes &w = openWithRates();
    // Index -1 is a combo with nothing chosen, the state in which the two ways in differ: a click
    // picks the first rate, 16, whereas the focus alone picks the item 0.
    comboOf(w, "CmbIva")->setCurrentIndex(-1);
    w.events(comboOf(w, "CmbIva")).click();
    EXPECT_EQ(comboOf(w, "CmbIva")->currentText(), QStringLiteral("16"));

    // Given the keyboard by the program, its list stays closed.
    comboOf(w, "CmbIva")->setCurrentIndex(-1);
    comboOf(w, "CmbIva")->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(comboOf(w, "CmbIva")->view()->isVisible());
    EXPECT_EQ(comboOf(w, "CmbIva")->currentText(), QStringLiteral("0"));
    EXPECT_EQ(forms::backColor(comboOf(w, "CmbIva")), forms::FocusBackColor);

    typeEntryHead(w);
    // The recorder is made after the head is filled, so the single beep counted below can come
    // from nothing but the steps that follow it.
    forms::test::BeepRecorder beeps;
    // A total of "0" counts as no total: Enter on the combo beeps once and sends the keyboard back
    // to the total instead of breaking anything down.
    editOf(w, "txtTotal")->setText(QStringLiteral("0"));
    comboOf(w, "CmbIva")->setFocus(Qt::OtherFocusReason);
    closePopup(w);
    QTest::keyClick(comboOf(w, "CmbIva"), Qt::Key_Return);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtTotal"));
}

// Quotas come from the base at the year's rates and are rounded for display: 10,05 x 16 % = 1,608
// shows as 1,61, and 10,05 x 4 % = 0,402 as 0,40. The panel still keeps the unrounded VAT, which
// exactVat returns as raw 16080.
TEST_F(AmountsTest, ABaseLeftInANewEntryGetsItsQuotasAndOneLeftEmptyKeepsTheFocus)
{
    FormVendes &w = openWithRates();
    editOf(w, "txtClient")->setText(QStringLiteral("TIENDA RE"));
    confirmClient(w);
    editOf(w, "txtBase", 1)->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtBase", 1)->setText(QStringLiteral("10,05"));
    QTest::keyClick(editOf(w, "txtBase", 1), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBase", 2));
    EXPECT_EQ(slot(w, 1), texts("10,05", "1,61", "0,40"));
    EXPECT_EQ(control<sales::SalesVatPanel>(w, "PanelIVA")->exactVat(1), Currency::fromRaw(16080));

    for (const char *left : {"", "-"}) {
        SCOPED_TRACE(left);
        // The panel is hidden first so that finding it shown afterwards proves that the refused
        // base brought it back. isHidden() reads the frame's own flag, whatever its parents show.
        frameOf(w, "PanelIVA")->setVisible(false);
        editOf(w, "txtBase", 2)->setFocus(Qt::OtherFocusReason);
        editOf(w, "txtBase", 2)->setText(QString::fromUtf8(left));
        editOf(w, "txtBase", 3)->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBase", 2));
        EXPECT_FALSE(frameOf(w, "PanelIVA")->isHidden());
    }

    // No amount: a beep, the text stays and the focus goes on.
    forms::test::BeepRecorder beeps;
    // Text that is no amount is treated unlike an empty base or a lone minus: it neither holds the
    // focus nor gets wiped.
    editOf(w, "txtBase", 2)->setText(QStringLiteral("1x"));
    editOf(w, "txtBase", 3)->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(editOf(w, "txtBase", 2)->text(), QStringLiteral("1x"));
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBase", 3));
}

// A lone "-" is an unfinished number, so Enter leaves the slot and the focus as they are. With 50
// the third rate applies, 50 x 4 % = 2,00. The entry's head is empty here, so the last check asks
// no more than that the window is enabled after the way to the save.
TEST_F(AmountsTest, EnterOnTheLastBaseComputesItsQuotasAndGoesToTheSaveUnlessItHoldsAMinus)
{
    FormVendes &w = openWithRates();
    editOf(w, "txtBase", 3)->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtBase", 3)->setText(QStringLiteral("-"));
    QTest::keyClick(editOf(w, "txtBase", 3), Qt::Key_Return);
    EXPECT_EQ(slot(w, 3), texts("-", "0", "0"));
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBase", 3));

    editOf(w, "txtBase", 3)->setText(QStringLiteral("50"));
    QTest::keyClick(editOf(w, "txtBase", 3), Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtBase", 3)->text(), QStringLiteral("50,00"));
    EXPECT_EQ(editOf(w, "txtIVA", 3)->text(), QStringLiteral("2,00"));
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(AmountsTest, TheFieldsFilterWhatIsTyped)
{
    FormVendes &w = openWithRates();
    typeEntryHead(w);
    editOf(w, "txtTotal")->setText(QStringLiteral("100,00"));
    struct Case {
        QLineEdit *field;
        const char *typed, *kept;
    };
    // A leading minus is kept in the bases, where an amount may be negative, but dropped from the
    // percentage, which goes on to take its digits. A letter empties the whole field, so "1a"
    // loses the 1 as well.
    const Case cases[] = {
        {editOf(w, "txtBase", 1), "-", "-"},
        {editOf(w, "txtBase", 1), "x", ""},
        {editOf(w, "txtBaseIRPF"), "-", "-"},
        {editOf(w, "txtBaseIRPF"), "1a", ""},
        {editOf(w, "Text1"), "-15", "15"},
        {editOf(w, "Text1"), "q", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setFocus(Qt::OtherFocusReason);
        c.field->clear();
        QTest::keyClicks(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.kept)) << c.field->objectName().toStdString();
    }
}

// Two presses of Enter are needed on an empty percentage: the first writes "0" and stays, the
// second acts. With 15 the withholding on 100,00 is 15,00, so 101,00 + 15,00 = 116,00 and 116,00 /
// 1,16 gives 100,00 and 16,00.
TEST_F(AmountsTest, EnterInThePercentageFillsItFirstThenBreaksDownAndMovesOn)
{
    FormVendes &w = openWithRates();
    typeEntryHead(w);
    editOf(w, "txtTotal")->setText(QStringLiteral("101,00"));
    comboOf(w, "CmbIva")->setCurrentIndex(1);
    editOf(w, "txtBaseIRPF")->setText(QStringLiteral("100,00"));
    editOf(w, "Text1")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), editOf(w, "Text1"));
    editOf(w, "Text1")->clear();
    QTest::keyClick(editOf(w, "Text1"), Qt::Key_Return);
    EXPECT_EQ(editOf(w, "Text1")->text(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "Text1"));

    editOf(w, "Text1")->setText(QStringLiteral("15"));
    QTest::keyClick(editOf(w, "Text1"), Qt::Key_Return);
    EXPECT_EQ(slot(w, 1), texts("100,00", "16,00", "0"));
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtRetencio"));
}

// The guard looks for gaps in a fixed order, first the head starting at the day, then the total,
// then the withholding base. Each step here fills one gap and opens the next, so the focus must
// land on exactly that field.
TEST_F(AmountsTest, TheWithholdingFieldsSendTheFocusToTheFirstMissingField)
{
    FormVendes &w = openWithRates();
    // The month itself sends an empty day's entry back to the day.
    editOf(w, "Text1")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtDia"));
    typeEntryHead(w);
    editOf(w, "txtTotal")->clear();
    editOf(w, "Text1")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtTotal"));
    editOf(w, "txtTotal")->setText(QStringLiteral("10"));
    editOf(w, "txtBaseIRPF")->clear();
    editOf(w, "Text1")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBaseIRPF"));
}

TEST_F(AmountsTest, UpAndEnterSkipAHiddenSlot)
{
    testsupport::CompanyOptions o;
    build(o);
    // A year's rate of zero hides its slot, and the rate has to be cleared between build and open.
    // That is why this test does not use openWithRates, which opens the window itself.
    shell::app().year.IVAVendes[1] = Currency();
    FormVendes &w = open();
    ASSERT_TRUE(editOf(w, "txtBase", 2)->isHidden());
    // The withholding takes the focus only behind a filled entry.
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("CLIENTE"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS"));
    editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    editOf(w, "txtTotal")->setText(QStringLiteral("10,00"));
    editOf(w, "txtBaseIRPF")->setText(QStringLiteral("0"));
    editOf(w, "Text1")->setText(QStringLiteral("0"));
    editOf(w, "txtBase", 1)->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtBase", 1)->setText(QStringLiteral("5"));
    QTest::keyClick(editOf(w, "txtBase", 1), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBase", 3));
    // Up runs the same way back past the hidden slot; from the first base it leaves the bases for
    // the withheld amount.
    QTest::keyClick(editOf(w, "txtBase", 3), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBase", 1));
    QTest::keyClick(editOf(w, "txtBase", 1), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtRetencio"));
}

TEST_F(AmountsTest, TheSurchargeFieldsFollowTheClient)
{
    FormVendes &w = openWithRates();
    // A client typed recomputes the panel: the quota typed comes after it.
    editOf(w, "txtClient")->setText(QStringLiteral("TIENDA RE"));
    editOf(w, "txtRE", 2)->setText(QStringLiteral("3,00"));
    confirmClient(w);
    for (std::size_t s = 1; s <= 3; ++s) {
        EXPECT_FALSE(labelOf(w, "lblRE", s)->isHidden());
        EXPECT_FALSE(editOf(w, "txtRE", s)->isHidden());
        EXPECT_TRUE(editOf(w, "txtRE", s)->isEnabled());
    }
    EXPECT_EQ(editOf(w, "txtRE", 2)->text(), QStringLiteral("3,00"));

    // Changing to a client without surcharge must also clear the 3,00 typed in slot 2, not just
    // hide it, or an unseen amount would stay in the entry.
    editOf(w, "txtClient")->setText(QStringLiteral("CLIENTE"));
    confirmClient(w);
    for (std::size_t s = 1; s <= 3; ++s) {
        EXPECT_TRUE(labelOf(w, "lblRE", s)->isHidden());
        EXPECT_TRUE(editOf(w, "txtRE", s)->isHidden());
        EXPECT_FALSE(editOf(w, "txtRE", s)->isEnabled());
        EXPECT_EQ(editOf(w, "txtRE", s)->text(), QStringLiteral("0"));
    }
}

// Three steps touch an entry saved at 18 %: leaving a base and leaving the total keep the stored
// quota and merely reformat it, and a change of client recomputes. That last one gives 200 x 18 %
// = 36,00 and a total of 236,00; the year's 16 % would have given 32,00.
TEST_F(AmountsTest, AReopenedEntryKeepsItsQuotasAndRecomputesAtItsOwnRates)
{
    FormVendes &w = openWithRates();
    // Saved when the first rate was 18.
    sales::FormVendesTesting::markReopened(w, QStringLiteral("7"));
    const sales::SlotRates year = sales::yearSlotRates();
    sales::FormVendesTesting::savedAtRates(w, {text::Currency::fromUnits(18), year.iva[1], year.iva[2]});
    labelOf(w, "lbliva", 1)->setCaption(QStringLiteral("18 %"));
    editOf(w, "txtClient")->setText(QStringLiteral("CLIENTE"));
    confirmClient(w);
    editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
    editOf(w, "txtIVA", 1)->setText(QStringLiteral("18"));
    editOf(w, "txtTotal")->setText(QStringLiteral("118,00"));

    editOf(w, "txtBase", 1)->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtBase", 1)->setText(QStringLiteral("200"));
    editOf(w, "txtMes")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(slot(w, 1), texts("200,00", "18,00", "0"));

    leaveTotal(w, 1);
    EXPECT_EQ(slot(w, 1), texts("200,00", "18,00", "0"));

    clientChanged(w);
    EXPECT_EQ(editOf(w, "txtIVA", 1)->text(), QStringLiteral("36,00"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("236,00"));
}

// With billing the total follows the panel: base plus VAT less the 15 % withheld on 100,00. The
// four rounds give 100 + 16 - 15 = 101, 200 + 32 - 15 = 217, 300 + 48 - 15 = 333 and 50 + 8 - 15 =
// 43. The total of 1 at the start merely lets the focus into the percentage.
TEST_F(AmountsTest, WithBillingTheWithholdingFieldsAndTheBreakdownRecomputeThePanel)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    FormVendes &w = openWithRates(o);
    typeEntryHead(w);
    editOf(w, "txtTotal")->setText(QStringLiteral("1"));
    editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
    editOf(w, "txtBaseIRPF")->setText(QStringLiteral("100,00"));
    editOf(w, "Text1")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), editOf(w, "Text1"));
    editOf(w, "Text1")->clear();
    QTest::keyClicks(editOf(w, "Text1"), QStringLiteral("15"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("101,00"));

    editOf(w, "txtBase", 1)->setText(QStringLiteral("200,00"));
    editOf(w, "txtMes")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("217,00"));

    editOf(w, "txtBase", 1)->setText(QStringLiteral("300,00"));
    editOf(w, "txtBaseIRPF")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), editOf(w, "txtBaseIRPF"));
    editOf(w, "txtMes")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("333,00"));

    editOf(w, "txtBase", 1)->setText(QStringLiteral("50,00"));
    // 999,00 fits no sum of the panel, so the 43,00 checked below can only come from a fresh
    // computation.
    editOf(w, "txtTotal")->setText(QStringLiteral("999,00"));
    // A key released on the typed withholding base totals the panel again.
    int released = Qt::Key_0;
    w.events(editOf(w, "txtBaseIRPF")).keyUp(released, 0);
    EXPECT_EQ(slot(w, 1), texts("50,00", "8,00", "0"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("43,00"));
}

// The panel is hidden so that the focus on the series combo can be seen to bring it forward.
// Picking a series then moves the keyboard on by itself, to txtdescripcio.
TEST_F(AmountsTest, ChoosingASeriesReturnsToTheNumberWithTheVatPanelInFront)
{
    FormVendes &w = openWithRates();
    typeEntryHead(w);
    frameOf(w, "PanelIVA")->setVisible(false);
    comboOf(w, "cmbSerie")->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(frameOf(w, "PanelIVA")->isHidden());
    comboOf(w, "cmbSerie")->setCurrentIndex(1);
    EXPECT_EQ(comboOf(w, "cmbSerie")->currentText(), QStringLiteral("/Abon"));
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtdescripcio"));
}

TEST_F(AmountsTest, PesetasShowWholeUnits)
{
    FormVendes &w = openWithRates();
    // The currency is changed with the window already open, so the amounts have to follow the
    // year's setting at the time they are shown. In pesetas the point groups thousands: 11.600 /
    // 1,16 = 10.000, with a quota of 1.600 and no decimals.
    shell::app().year.Moneda = QStringLiteral("Ptes.");
    editOf(w, "txtClient")->setText(QStringLiteral("CLIENTE"));
    editOf(w, "txtTotal")->setText(QStringLiteral("11.600"));
    leaveTotal(w, 1);
    EXPECT_EQ(slot(w, 1), texts("10.000", "1.600", "0"));
    clientChanged(w);
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("11.600"));
}

} // namespace
