// The sales window typed from the keyboard: the chain from the day to the
// save, the day and month filters and checks, the default month, the pick
// lists, the focus guards and the bank list's Enter.
#include "sales_fixture.h"

#include "platform/forms/tab_strip.h"
#include "shell/common/routine_registry.h"
#include "shell/companies/blockmes.h"
#include "store/year_databases.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

using namespace sales;
using namespace salestest;
using text::Currency;

namespace {

// Keys go to whatever widget holds the focus, so a step in these tests works only if the step
// before it left the focus in the right field. Amounts, dates and names are otherwise set straight
// into the fields, where a test starts in the middle of an entry. What reached the disk is read
// back through invoices().
class FieldsTest : public SalesTest {
protected:
    // Rates and pick list rows are put in before open(), because the window lays out its VAT slots
    // from the rates while it opens. A test that changes IVAVendes afterwards affects the later
    // choice of a slot, not that layout.
    FormVendes &openWith(const testsupport::CompanyOptions &o = {})
    {
        build(o);
        shell::OpenYear &y = shell::app().year;
        y.IVAVendes = {Currency::fromUnits(16), Currency::fromUnits(7), Currency::fromUnits(4)};
        y.RecarrecEquiv = {Currency::fromUnits(4), Currency::fromUnits(1), Currency::fromRaw(5000)};
        // The three names start with different letters, so a short prefix picks one client: "gar"
        // gives GARCIA SL and "z" gives ZETA SL. TheClientListAndItsGuards also counts on ZETA SL
        // being the last row.
        addClient(QStringLiteral("ALFA SA"));
        addClient(QStringLiteral("GARCIA SL"));
        addClient(QStringLiteral("ZETA SL"));
        addSalesType(QStringLiteral("VENTAS TEST"));
        if (o.treasury)
            addBank(QStringLiteral("BANCO"));
        return open();
    }
    // Looked up again at each use, since Enter moves the focus between one call of type() and the
    // next.
    static QWidget *focus() { return QApplication::focusWidget(); }
    static void type(const char *text) { QTest::keyClicks(focus(), QString::fromUtf8(text)); }
    // The Enter handling of a field, as its key press runs it.
    static void events(FormVendes &w, QWidget *field, int &key) { w.events(field).keyPress(key); }
    // Opens the invoice file anew at each call and counts its rows, so the answer is what a save
    // has written and not what the window shows.
    qint64 invoices()
    {
        return dao::Database::open(store::dbFilePath(company.yearContext(), store::DbFile::FrasOUT))
            .scalar(QStringLiteral("SELECT COUNT(*) FROM FrasOut"))
            .toLong();
    }
};

// The chain is followed as far as the open rate list, where nothing is saved yet; ChainTest
// carries it on from there to the stored invoice.
TEST_F(FieldsTest, AWholeEntryIsTypedWithEnterAloneFromTheDayToTheSave)
{
    FormVendes &w = openWith();
    editOf(w, "txtDia")->setFocus(Qt::OtherFocusReason);
    // Focus is checked with ASSERT and texts with EXPECT: with the focus in a wrong field the next
    // keys would land there and the checks after them would say nothing, while a wrong text leaves
    // the chain usable.
    ASSERT_EQ(focus(), editOf(w, "txtDia"));
    type("14");
    EXPECT_EQ(w.button(QStringLiteral("Cancelar"))->text(), strings::str(6408));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "txtMes"));
    EXPECT_EQ(statusText(), strings::str(623));
    EXPECT_EQ(labelOf(w, "lblproces")->caption(), QStringLiteral("Nou Registre..."));
    type("3");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "txtClient"));
    EXPECT_FALSE(frameOf(w, "PanelClients")->isHidden());
    // The typed prefix only selects a row of the list. The field keeps "gar" until Enter replaces
    // it with the full name and hides the panel.
    type("gar");
    EXPECT_EQ(listOf(w, "ListClients")->selectedText(), QStringLiteral("GARCIA SL"));
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtClient")->text(), QStringLiteral("GARCIA SL"));
    EXPECT_TRUE(frameOf(w, "PanelClients")->isHidden());
    ASSERT_EQ(focus(), editOf(w, "txtTipus"));
    type("ventas t");
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtTipus")->text(), QStringLiteral("VENTAS TEST"));
    ASSERT_EQ(focus(), editOf(w, "txtdescripcio"));
    // Nothing was typed here: Enter on an empty description fills in "-" and still moves on,
    // whereas an empty total holds the focus.
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("-"));
    ASSERT_EQ(focus(), editOf(w, "txtTotal"));
    // 116 is 100 plus 16 at the first rate. Enter rewrites it with two decimals and opens the rate
    // list instead of going to another edit field.
    type("116");
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("116,00"));
    EXPECT_TRUE(comboOf(w, "CmbIva")->view()->isVisible());
    EXPECT_EQ(invoices(), 0);
}

// Bad input is caught at three points: while it is typed, when Enter leaves the day, and when
// Enter on the month puts day and month together as a date.
TEST_F(FieldsTest, TheDayAndMonthFiltersAndTheirEnterChecks)
{
    FormVendes &w = openWith();
    forms::test::BeepRecorder beeps;
    editOf(w, "txtDia")->setFocus(Qt::OtherFocusReason);
    // The first two digits pass quietly; the third empties the whole field, not just itself, with
    // the single beep counted below.
    type("123");
    EXPECT_EQ(editOf(w, "txtDia")->text(), QString());
    EXPECT_EQ(beeps.count(), 1);

    // Both days are refused with a beep and keep the focus, but they differ in what stays: 32 is
    // left to be corrected, while a lone sign is cleared.
    struct Case {
        const char *day;
        const char *kept;
    } cases[] = {{"32", "32"}, {"-", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        editOf(w, "txtDia")->setText(QString::fromUtf8(c.day));
        // Counted after setText, so a beep caused by setting the text could not pass for the one
        // Enter has to give.
        const int before = beeps.count();
        key(Qt::Key_Return);
        EXPECT_EQ(focus(), editOf(w, "txtDia"));
        EXPECT_EQ(editOf(w, "txtDia")->text(), QString::fromUtf8(c.kept));
        EXPECT_GT(beeps.count(), before);
    }

    // Day 0 passes the day's checks; the date check of the month refuses it.
    editOf(w, "txtDia")->setText(QStringLiteral("0"));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "txtMes"));
    // Day 0 with month 3 is no date. The month is the field emptied and it keeps the focus,
    // although the day is what makes the date impossible.
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtMes")->text(), QString());
    EXPECT_EQ(focus(), editOf(w, "txtMes"));
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back().text, strings::str(619));

    // Two digits are within what may be typed, so 13 stays until Enter. The day is set to 5 first,
    // so that the month alone is the reason for the refusal.
    type("13");
    EXPECT_EQ(editOf(w, "txtMes")->text(), QStringLiteral("13"));
    editOf(w, "txtDia")->setText(QStringLiteral("5"));
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtMes")->text(), QString());
}

TEST_F(FieldsTest, ALockedMonthEmptiesDayAndMonthOfANewEntryOnly)
{
    FormVendes &w = openWith();
    forms::test::child<QCheckBox>(&forms::form<shell::blockmes>(), "chkmesos", 3)->setChecked(true);
    // Both rounds get message 622 and the focus back on the day. The new entry loses its 14 and 3,
    // while the reopened invoice 7 keeps them, as they are part of a record already stored.
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        // Marked before the texts are set, so the day and month compared below are the ones put in
        // here, whatever the marking does to the fields.
        sales::FormVendesTesting::markReopened(w, modified ? QStringLiteral("7") : QString());
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        editOf(w, "txtMes")->setFocus(Qt::OtherFocusReason);
        key(Qt::Key_Return);
        EXPECT_EQ(messages.messages().back().text, strings::str(622));
        EXPECT_EQ(focus(), editOf(w, "txtDia"));
        EXPECT_EQ(editOf(w, "txtMes")->text(), modified ? QStringLiteral("3") : QString());
        EXPECT_EQ(editOf(w, "txtDia")->text(), modified ? QStringLiteral("14") : QString());
    }
}

TEST_F(FieldsTest, OneOpenMonthFillsTheMonthOfANewEntry)
{
    FormVendes &w = openWith();
    auto &locks = forms::form<shell::blockmes>();
    for (int m = 1; m <= 12; ++m)
        forms::test::child<QCheckBox>(&locks, "chkmesos", m)->setChecked(m != 5);
    // The typed month is 2 in each round. With only May open a new entry gets 5 in its place; with
    // June open too there is no single choice and 2 stays; a reopened entry keeps 2 even with May
    // alone open.
    struct Case {
        bool modified;
        int secondOpen; // 0: only May open
        const char *expected;
    } cases[] = {{false, 0, "5"}, {false, 6, "2"}, {true, 0, "2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.secondOpen)
            forms::test::child<QCheckBox>(&locks, "chkmesos", c.secondOpen)->setChecked(false);
        sales::FormVendesTesting::markReopened(w, c.modified ? QStringLiteral("7") : QString());
        // The month is filled in as its field gains the focus, and the round before ended in that
        // field. Qt sends no focus event to a widget that already has the focus, so it is moved
        // away first.
        editOf(w, "txtDia")->setFocus(Qt::OtherFocusReason);
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("2"));
        editOf(w, "txtMes")->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(editOf(w, "txtMes")->text(), QString::fromUtf8(c.expected));
        // June is locked again, so that the third round runs with May as the one open month.
        if (c.secondOpen)
            forms::test::child<QCheckBox>(&locks, "chkmesos", c.secondOpen)->setChecked(true);
    }
}

TEST_F(FieldsTest, TheClientListAndItsGuards)
{
    FormVendes &w = openWith();
    forms::test::BeepRecorder beeps;
    // An empty day sends the focus back with a beep.
    editOf(w, "txtClient")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(focus(), editOf(w, "txtDia"));
    EXPECT_EQ(beeps.count(), 1);

    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focus(), editOf(w, "txtClient"));
    // No client starts with xyz, so no row is selected. Enter then has nothing to take over: it
    // keeps both the focus and the typed text.
    type("xyz");
    EXPECT_EQ(listOf(w, "ListClients")->listIndex(), -1);
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), editOf(w, "txtClient"));
    EXPECT_EQ(editOf(w, "txtClient")->text(), QStringLiteral("xyz"));

    // "z" already selects the last row. Down therefore hands the focus to the list without
    // changing the selection.
    editOf(w, "txtClient")->setText(QStringLiteral("z"));
    key(Qt::Key_Down); // already on the last client
    EXPECT_EQ(focus(), listOf(w, "ListClients"));
    EXPECT_EQ(listOf(w, "ListClients")->selectedText(), QStringLiteral("ZETA SL"));
    // Leaving the list takes its client over and lands on the sales type.
    editOf(w, "txtdescripcio")->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(editOf(w, "txtClient")->text(), QStringLiteral("ZETA SL"));
    EXPECT_EQ(focus(), editOf(w, "txtTipus"));

    editOf(w, "txtClient")->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Up);
    EXPECT_EQ(focus(), editOf(w, "txtMes"));
}

TEST_F(FieldsTest, AnEmptyBaseIsLookedAtBeforeTheClientOrTheSalesTypeTakesTheFocus)
{
    FormVendes &w = openWith();
    // Day and month are filled in for both fields, since the guard on an empty day would otherwise
    // take the focus first and the empty base would never be reached.
    for (QLineEdit *field : {editOf(w, "txtClient"), editOf(w, "txtTipus")}) {
        SCOPED_TRACE(field->objectName().toStdString());
        editOf(w, "txtDia")->setFocus(Qt::OtherFocusReason);
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        frameOf(w, "PanelIVA")->hide();
        editOf(w, "txtBase", 2)->setText(QString());
        // The request ends in the empty base of slot 2 instead of the field asked for, and the
        // hidden VAT panel is shown again on the way.
        field->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(focus(), editOf(w, "txtBase", 2));
        EXPECT_FALSE(frameOf(w, "PanelIVA")->isHidden());
        // A base of 0 counts as filled. Putting it back leaves the next round with only the gap it
        // makes itself.
        editOf(w, "txtBase", 2)->setText(QStringLiteral("0"));
    }
}

TEST_F(FieldsTest, TheBankListsEnterSavesWithBillingOrGoesToTheFirstSlotWithARate)
{
    testsupport::CompanyOptions o;
    o.treasury = true;
    FormVendes &w = openWith(o);
    forms::test::BeepRecorder beeps;
    // Changed after the window was opened: Enter looks at the year's rates as they stand at that
    // moment. The first is zero, so the focus goes to slot 2, the first one with a rate, and
    // 107,00 is 100 plus its 7.
    shell::app().year.IVAVendes = {Currency(), Currency::fromUnits(7), Currency::fromUnits(4)};
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
    editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    editOf(w, "txtTotal")->setText(QStringLiteral("107,00"));
    comboOf(w, "ListEntitats")->setFocus(Qt::OtherFocusReason);
    // An open drop-down is a window of its own that takes the keyboard. It is closed and the sales
    // window made active again, or focus() would not report the field Enter leads to.
    comboOf(w, "ListEntitats")->hidePopup();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // 13 is the carriage return. The handler gets it by reference and sets it to 0 once it has
    // dealt with the key, which is what the check after the call looks at.
    int enter = 13;
    events(w, comboOf(w, "ListEntitats"), enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(focus(), editOf(w, "txtBase", 2));
    EXPECT_EQ(invoices(), 0);
}

TEST_F(FieldsTest, AReopenedNumberWithBillingShowsItsLinesAndRecomputesAQuotationOnly)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    FormVendes &w = openWith(o);
    // The work table is empty: a document other than an invoice is totalled
    // from its (no) lines; an invoice keeps the amounts it was saved with.
    struct Case {
        QRadioButton *kind;
        const char *caption;
        const char *total;
    } cases[] = {{optionOf(w, "OpFacturacionFactura"), "7", "0"},
        {optionOf(w, "OpFacturacionPresupuesto"), "8", "0,00"}, {optionOf(w, "OpFacturacionPresupuesto"), "", "0"}};
    // markReopened passes the kind Invoice whatever the round, so the option button checked here
    // is what tells a quotation from an invoice.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        c.kind->setChecked(true);
        editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
        editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
        editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,00"));
        // "0" and "0,00" are the same amount, but only a total worked out and written by the
        // window has decimals. The text therefore shows whether the recomputing ran: for "8" it
        // did, for "7" and the new entry it did not.
        editOf(w, "txtTotal")->setText(QStringLiteral("0"));
        reopenFromLog(w, 1); // no such invoice: nothing is filled in
        sales::FormVendesTesting::markReopened(w, QString::fromUtf8(c.caption));
        EXPECT_EQ(editOf(w, "txtTotal")->text(), QString::fromUtf8(c.total));
        // Expected true only for the empty caption: marking a number clears the flag that
        // reopenFromLog set, while marking the entry as new leaves it alone.
        EXPECT_EQ(sales::FormVendesTesting::reopenedFromLog(w), !*c.caption);
    }
}

TEST_F(FieldsTest, EnterOnTheWithholdingLeadsToTheBankListWithTreasuryElseToTheFirstSlotWithARate)
{
    for (const bool treasury : {true, false}) {
        SCOPED_TRACE(treasury);
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        FormVendes &w = openWith(o);
        shell::app().year.IVAVendes = {Currency(), Currency::fromUnits(7), Currency::fromUnits(4)};
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
        editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
        editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
        editOf(w, "txtTotal")->setText(QStringLiteral("107,00"));
        int enter = 13;
        // The handler is called directly, so the withholding needs no focus of its own, and the
        // result does not depend on how the focus could have got there.
        events(w, editOf(w, "txtRetencio"), enter);
        EXPECT_EQ(enter, 0);
        if (treasury) {
            // Either state means the bank list was reached: once its drop-down is open, the focus
            // may be in the popup and no longer in the combo.
            EXPECT_TRUE(comboOf(w, "ListEntitats")->hasFocus() || comboOf(w, "ListEntitats")->view()->isVisible());
            comboOf(w, "ListEntitats")->hidePopup();
        } else {
            EXPECT_EQ(focus(), editOf(w, "txtBase", 2));
        }
        EXPECT_EQ(invoices(), 0);
        // The window goes before the company whose files it uses, and both go before the next
        // round builds a company with the other treasury setting.
        closeWindow();
        company.tearDown();
    }
}

} // namespace

namespace {

// All switches are off unless a mode names them, so a mode differs from "plain" only in what it
// sets. The name becomes part of the test's name and must be unique and made of letters and
// digits.
struct ChainMode {
    const char *name;
    bool shop = false, treasury = false, billing = false, slot3Hidden = false, receipts = false;
};

class ChainTest : public FieldsTest, public ::testing::WithParamInterface<ChainMode> { };

// From the day to the save with Enter alone (the rate combo's popup is
// closed by hand, as a click would).
TEST_P(ChainTest, EnterCarriesTheEntryFromTheDayToTheSave)
{
    const ChainMode &m = GetParam();
    testsupport::CompanyOptions o;
    o.newYear.shop = m.shop;
    o.treasury = m.treasury;
    o.billing = m.billing;
    // A pointer, because the hidden slot mode opens the window a second time and a reference could
    // not be moved to the new one.
    FormVendes *opened = &openWith(o);
    // openWith sets all three rates just before it opens the window, so the third can be zeroed
    // only afterwards, and the window has to be opened again to be laid out without that slot.
    if (m.slot3Hidden) {
        // The slots are laid out from the rates as the window opens.
        shell::app().year.IVAVendes[2] = Currency();
        closeWindow();
        opened = &open();
    }
    FormVendes &w = *opened;
    if (m.receipts) {
        shell::receipts() = {true, false};
        checkOf(w, "chk_rebut")->setVisible(true);
        checkOf(w, "chk_rebut")->setChecked(true);
    }
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    editOf(w, "txtDia")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focus(), editOf(w, "txtDia"));
    type("14");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "txtMes"));
    type("3");
    key(Qt::Key_Return);
    // A shop's entry has no client step: Enter on the month goes straight to the sales type.
    if (!m.shop) {
        ASSERT_EQ(focus(), editOf(w, "txtClient"));
        type("gar");
        key(Qt::Key_Return);
    }
    ASSERT_EQ(focus(), editOf(w, "txtTipus"));
    type("ventas t");
    key(Qt::Key_Return);
    if (m.billing) {
        // The billing lines take over; the totals come from them.
        EXPECT_EQ(tabStripOf(w, "TabFacturacion")->selectedItem().index, 2);
        EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("-"));
        return;
    }
    ASSERT_EQ(focus(), editOf(w, "txtdescripcio"));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "txtTotal"));
    type("116");
    key(Qt::Key_Return);
    // In a shop the total is the last field typed. Without treasury its Enter saves at once; with
    // treasury it leads to the bank list, and Enter there saves.
    if (m.shop && m.treasury) {
        EXPECT_EQ(invoices(), 0);
        ASSERT_TRUE(comboOf(w, "ListEntitats")->hasFocus() || comboOf(w, "ListEntitats")->view()->isVisible());
        comboOf(w, "ListEntitats")->hidePopup();
        int enter = 13;
        events(w, comboOf(w, "ListEntitats"), enter);
    }
    if (m.shop) {
        EXPECT_EQ(invoices(), 1) << messages.texts().join(u'|').toStdString();
        return;
    }
    ASSERT_TRUE(comboOf(w, "CmbIva")->view()->isVisible());
    comboOf(w, "CmbIva")->hidePopup();
    int enterOnRate = 13;
    events(w, comboOf(w, "CmbIva"), enterOnRate);
    ASSERT_EQ(focus(), editOf(w, "txtBaseIRPF"));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "Text1"));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "txtRetencio"));
    key(Qt::Key_Return);
    if (m.treasury) {
        ASSERT_TRUE(comboOf(w, "ListEntitats")->hasFocus() || comboOf(w, "ListEntitats")->view()->isVisible());
        comboOf(w, "ListEntitats")->hidePopup();
        int enter = 13;
        events(w, comboOf(w, "ListEntitats"), enter);
    }
    // Both ways meet here: Enter on the withholding leads to the first base without treasury, and
    // Enter on the bank list does with it.
    ASSERT_EQ(focus(), editOf(w, "txtBase", 1));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), editOf(w, "txtBase", 2));
    key(Qt::Key_Return);
    // Enter saves in the last slot shown. With three slots the second base only moves on, so the
    // count must still be 0; with the third hidden the second base has already saved.
    if (!m.slot3Hidden) {
        EXPECT_EQ(invoices(), 0);
        ASSERT_EQ(focus(), editOf(w, "txtBase", 3));
        key(Qt::Key_Return);
    }
    if (m.receipts) {
        // The receipt's lines come before the save.
        EXPECT_EQ(invoices(), 0);
        EXPECT_TRUE(frameOf(w, "FRAME_recibos")->isVisible());
        // The window's own focus (the offscreen platform may still hold the
        // closed rate drop-down as the active window).
        EXPECT_EQ(w.focusWidget(), conceptLineOf(w, 0));
        // Drops the first two words of the caption and keeps the rest, so a client name that
        // itself contains a space is compared whole.
        EXPECT_EQ(labelOf(w, "lbl_rebut_client")->caption().section(u' ', 2), QStringLiteral("GARCIA SL"));
        return;
    }
    // The texts of the messages shown are added to a failure, since a refused save explains itself
    // there and the bare count would not.
    EXPECT_EQ(invoices(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(dao::Database::open(store::dbFilePath(company.yearContext(), store::DbFile::FrasOUT))
                  .scalar(QStringLiteral("SELECT NomClient FROM FrasOut"))
                  .toString(),
        QStringLiteral("GARCIA SL"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ChainTest,
    ::testing::Values(ChainMode {.name = "plain"}, ChainMode {.name = "shop", .shop = true},
        ChainMode {.name = "shopWithBank", .shop = true, .treasury = true},
        ChainMode {.name = "treasury", .treasury = true}, ChainMode {.name = "billing", .billing = true},
        ChainMode {.name = "slot3Hidden", .slot3Hidden = true}, ChainMode {.name = "receipts", .receipts = true}),
    [](const ::testing::TestParamInfo<ChainMode> &mode) { return std::string(mode.param.name); });

TEST_F(FieldsTest, TheQuotaFieldsGiveTheirHintsAndMoveOnAsTheirBase)
{
    FormVendes &w = openWith();
    forms::test::BeepRecorder beeps;
    EXPECT_EQ(w.events(editOf(w, "txtIVA", 2)).hint, strings::str(633));
    EXPECT_EQ(w.events(editOf(w, "txtRE", 1)).hint, strings::str(634));
    frameOf(w, "PanelIVA")->show();

    // 16 is rewritten as 16,00 and the focus goes to the base of the next slot, just as Enter on
    // the first base does.
    editOf(w, "txtIVA", 1)->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtIVA", 1)->setText(QStringLiteral("16"));
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtIVA", 1)->text(), QStringLiteral("16,00"));
    EXPECT_EQ(focus(), editOf(w, "txtBase", 2));

    // An empty quota stays; Up leads to its base.
    editOf(w, "txtIVA", 2)->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focus(), editOf(w, "txtIVA", 2));
    editOf(w, "txtIVA", 2)->clear();
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), editOf(w, "txtIVA", 2));
    key(Qt::Key_Up);
    EXPECT_EQ(focus(), editOf(w, "txtBase", 2));

    // A quota that is no amount is emptied while typed.
    editOf(w, "txtIVA", 3)->setFocus(Qt::OtherFocusReason);
    editOf(w, "txtIVA", 3)->clear();
    // The letter empties the field without a beep, unlike a refused day.
    type("x");
    EXPECT_EQ(editOf(w, "txtIVA", 3)->text(), QString());
    EXPECT_EQ(beeps.count(), 0);

    // Enter in the last slot's quota saves, as in its base.
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
    editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    // The parts add up to the total, 100 plus 16 plus zeros, so the sums give the save nothing to
    // ask about. The zeros also fill the slot 2 quota left blank above.
    editOf(w, "txtTotal")->setText(QStringLiteral("116,00"));
    editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
    editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,00"));
    editOf(w, "txtBase", 2)->setText(QStringLiteral("0"));
    editOf(w, "txtIVA", 2)->setText(QStringLiteral("0"));
    editOf(w, "txtBase", 3)->setText(QStringLiteral("0"));
    // This quota was left empty by the rejected letter, and Enter on an empty quota stays put, so
    // a 0 is typed before Enter can save.
    editOf(w, "txtIVA", 3)->setFocus(Qt::OtherFocusReason);
    type("0");
    key(Qt::Key_Return);
    EXPECT_EQ(invoices(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(FieldsTest, TheWithholdingSendsTheFocusToTheFirstEmptyEarlierFieldAndIsNotLeftBlank)
{
    FormVendes &w = openWith();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
    editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    // The total is the only gap before the withholding, so it receives the focus that was asked
    // for the withholding.
    editOf(w, "txtTotal")->clear();
    editOf(w, "txtRetencio")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(focus(), editOf(w, "txtTotal"));

    editOf(w, "txtTotal")->setText(QStringLiteral("116,00"));
    editOf(w, "txtBaseIRPF")->setText(QStringLiteral("0"));
    editOf(w, "Text1")->setText(QStringLiteral("0"));
    editOf(w, "txtRetencio")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focus(), editOf(w, "txtRetencio"));
    EXPECT_TRUE(labelOf(w, "lblRetencio")->font().bold());
    // A lone sign is no amount, so leaving is refused: the focus asked for the total comes back,
    // although the total is filled.
    editOf(w, "txtRetencio")->setText(QStringLiteral("-"));
    editOf(w, "txtTotal")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(focus(), editOf(w, "txtRetencio"));
}

TEST_F(FieldsTest, WithBillingAnEmptyTotalTurnsTheWithholdingIntoTheLines)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    FormVendes &w = openWith(o);
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
    // A total of 0 counts as empty here. With billing the amounts come from the document's lines,
    // so the focus request opens the lines' tab, index 2, instead of sending the user to type a
    // total.
    editOf(w, "txtTotal")->setText(QStringLiteral("0"));
    editOf(w, "txtRetencio")->clear();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    editOf(w, "txtRetencio")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabStripOf(w, "TabFacturacion")->selectedItem().index, 2);
    EXPECT_NE(focus(), editOf(w, "txtRetencio"));
}

TEST_F(FieldsTest, EnterOnAnEmptyTotalStaysThere)
{
    FormVendes &w = openWith();
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
    editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    editOf(w, "txtTotal")->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focus(), editOf(w, "txtTotal"));
    editOf(w, "txtTotal")->clear();
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), editOf(w, "txtTotal"));
    EXPECT_EQ(invoices(), 0);
    // A text that is no amount is emptied as typed, without a beep; Up goes back.
    forms::test::BeepRecorder beeps;
    // The 1 is accepted, then the x empties the whole text, the 1 included.
    type("1x");
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QString());
    EXPECT_EQ(beeps.count(), 0);
    key(Qt::Key_Up);
    EXPECT_EQ(focus(), editOf(w, "txtdescripcio"));
}

} // namespace

namespace {

// The other half of the bank list's Enter: with billing on it saves directly, without going
// through the VAT slots. The amounts agree, 100 plus 16 against 116, and the handler runs without
// the list having the focus.
TEST_F(FieldsTest, WithBillingTheBankListsEnterSaves)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    o.treasury = true;
    FormVendes &w = openWith(o);
    editOf(w, "txtDia")->setText(QStringLiteral("14"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("GARCIA SL"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
    editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    editOf(w, "txtTotal")->setText(QStringLiteral("116,00"));
    editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
    editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,00"));
    frameOf(w, "PanelIVA")->show();
    int enter = 13;
    events(w, comboOf(w, "ListEntitats"), enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(invoices(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(w.isEnabled());
}

} // namespace
