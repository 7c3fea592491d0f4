// The checks before a received invoice is saved: their order, messages,
// focus and what they tidy, and the breakdown's one-cent rule.
#include "purchases/purchase_checks.h"

#include "platform/dao/database.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/common/check_telling.h"
#include "shell/companies/named_party.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using purchases::PurchaseEntry;
using shell::CheckOutcome;
using shell::EntryField;
using EntryTexts = purchases::PurchaseEntry;
using strings::str;
using text::Currency;

// Each test takes the passing entry(), spoils one thing and runs the checks over a real company
// folder holding one supplier and one expense account. Most go through check(), where notices
// become boxes caught by the recorders and the questions get queued answers; one test calls
// Valida_Apunt directly to see the bare outcome. The checks write into the entry as well as
// returning an outcome, so the tests look at both. settings is a plain member: change it before
// the call that should see it.
class ChecksTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.chartTemplates = false;
        return o;
    }

    void SetUp() override
    {
        // The base set-up comes first: the lines below write into the company's year folder and
        // copy the application's year.
        CompanyTest::SetUp();
        testsupport::Supplier s;
        // The apostrophe here and in the number F'1 is deliberate: any lookup that pasted such a
        // text unescaped into SQL would fail on it.
        s.nom = QStringLiteral("O'Neill");
        supplierKey = testsupport::addSupplier(testCompany.yearDir(), s);
        dao::Database db = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        // The only account the tests insert, number 7 in group 62. entry() must keep pointing at
        // it, or the checks end at 723.
        db.execute(QStringLiteral(
            "INSERT INTO Serveis (Grup, NomGrup, Compte, NomCompte) VALUES (62, 'Servicios', 7, 'Luz')"));
        settings.year = shell::app().year;
        // The entry holds just a day and a month; this year completes them, so 15 and 3 become
        // 15/03/2008.
        settings.year.Exercici = QStringLiteral("2008");
        // With the panel not yet shown, the checks stop to ask for it, so the other tests start
        // with it shown.
        settings.vatPanelShown = true;
    }

    // A box's text as typed, read once.
    static purchases::ShownAmount box(const QString &text)
    {
        // Whole units come from the application's year, not from settings.year. A test that
        // changes only settings.year has to read its amounts itself.
        return purchases::ShownAmount::read(text, purchases::wholeUnits(shell::app().year));
    }

    // An entry that passes every check: 100 + 21 against 121.
    EntryTexts entry() const
    {
        EntryTexts e;
        // A position in the list of groups, not the group's number: 1 leads to group 62, 0 to
        // another group, and -1 is nothing chosen.
        e.group = 1;
        e.dia = QStringLiteral("15");
        e.mes = QStringLiteral("3");
        // Capitals matter for the party: this spelling has to match the line chosen below, and
        // "o'neill" is refused with 720.
        e.proveidor = QStringLiteral("O'NEILL");
        // The key says which supplier was chosen and the text what the list showed; the checks
        // need both to hold.
        e.supplier = shell::ListItem {supplierKey, QStringLiteral("O'NEILL")};
        e.despesa = QStringLiteral("luz"); // an account typed in lower case passes
        e.account = shell::ListItem {7, QStringLiteral("LUZ")};
        e.number = QStringLiteral("F'1");
        // 121 equals 100 + 21, so no exempt amount is left over and the difference question stays
        // away.
        e.amounts.total = box(QStringLiteral("121"));
        e.amounts.base[0] = box(QStringLiteral("100"));
        e.amounts.iva[0] = box(QStringLiteral("21"));
        return e;
    }

    // Run as the window runs them: told, and their questions asked.
    CheckOutcome check(EntryTexts &e)
    {
        // The answers arrive as a parameter so that the checks can be run again from the top with
        // a question answered. The entry is captured by reference, which lets the caller see what
        // they filled in.
        return shell::tellChecks([&](const shell::CheckAnswers &answers) {
            return purchases::Valida_Apunt(testCompany.yearContext(), settings, e, answers);
        });
    }

    purchases::CheckSettings settings;
    qint32 supplierKey = 0;
    // Catches the boxes of a test. A recorder declared later inside a loop takes them over while
    // it lives, so each case sees its own messages only.
    forms::test::MsgBoxRecorder messages;
    forms::test::BeepRecorder beeps;
};

TEST_F(ChecksTest, AGoodEntryPassesWithItsAccountAndDate)
{
    EntryTexts e = entry();
    const CheckOutcome c = check(e);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(messages.texts().isEmpty());
    // From here on the test reads what the checks wrote into the entry: date, exempt amount and
    // account are results, none of them set by entry().
    EXPECT_EQ(e.date.toDisplay(), QStringLiteral("15/03/2008"));
    EXPECT_EQ(e.exempta.text, QStringLiteral("0"));
    // Asserted, not merely expected, because the lines below dereference it.
    ASSERT_TRUE(e.expenseAccount);
    EXPECT_EQ(e.expenseAccount->Grup, 62);
    EXPECT_EQ(e.expenseAccount->Compte, 7);
    // The names come from the Serveis row: "Luz" as stored, not "luz" as typed.
    EXPECT_EQ(e.expenseAccount->NomCompte, QStringLiteral("Luz"));
    EXPECT_EQ(e.expenseAccount->NomGrup, QStringLiteral("Servicios"));
}

TEST_F(ChecksTest, EachRefusalTellsItsMessageAndStopsThere)
{
    // One row for each refusal: the change that provokes it, the full list of messages told and
    // the field that gets the keyboard.
    const struct {
        const char *what;
        // The settings are passed too, because the locked month is a setting and not a text of the
        // entry.
        std::function<void(EntryTexts &, purchases::CheckSettings &)> change;
        std::vector<int> messages;
        EntryField focus;
    } cases[] = {
        {"no group",
            [](EntryTexts &e, auto &) {
                // Group and day are both missing, yet only 6632 is expected: this proves that the
                // group is checked before the day.
                e.group = -1;
                e.dia.clear();
            },
            {6632}, EntryField::Group},
        {"no day", [](EntryTexts &e, auto &) { e.dia.clear(); }, {635}, EntryField::Day},
        {"day not numeric", [](EntryTexts &e, auto &) { e.dia = QStringLiteral("x"); }, {636}, EntryField::Day},
        {"day 32", [](EntryTexts &e, auto &) { e.dia = QStringLiteral("32"); }, {636}, EntryField::Day},
        {"day 0", [](EntryTexts &e, auto &) { e.dia = QStringLiteral("0"); }, {619, 637}, EntryField::Day},
        {"31 April",
            [](EntryTexts &e, auto &) {
                // 31 is a possible day number, so 636 does not catch it; it fails as a date, which
                // tells 619 and then 637. Day 0 takes the same path.
                e.dia = QStringLiteral("31");
                e.mes = QStringLiteral("4");
            },
            {619, 637}, EntryField::Day},
        {"locked month", [](EntryTexts &, auto &s) { s.monthLocked = [](int m) { return m == 3; }; }, {622},
            EntryField::Month},
        {"supplier in lower case", [](EntryTexts &e, auto &) { e.proveidor = QStringLiteral("o'neill"); }, {720},
            EntryField::Party},
        {"no supplier chosen", [](EntryTexts &e, auto &) { e.supplier.reset(); }, {720}, EntryField::Party},
        {"no account", [](EntryTexts &e, auto &) { e.despesa.clear(); }, {722}, EntryField::Account},
        {"account of another group", [](EntryTexts &e, auto &) { e.group = 0; }, {723}, EntryField::Account},
        {"number too long",
            [](EntryTexts &e, auto &) {
                // 21 nines, with the five characters of "/Abon" in the series beside them.
                e.number = QString(21, QLatin1Char('9'));
                e.serie = QStringLiteral("/Abon");
            },
            {9401}, EntryField::Number},
        {"total -", [](EntryTexts &e, auto &) { e.amounts.total = box(QStringLiteral("-")); }, {643},
            EntryField::Total},
        {"total 0", [](EntryTexts &e, auto &) { e.amounts.total = box(QStringLiteral("0,00")); }, {643},
            EntryField::Total},
        {"total no amount", [](EntryTexts &e, auto &) { e.amounts.total = box(QStringLiteral("abc")); }, {9402},
            EntryField::Total},
        {"base no amount", [](EntryTexts &e, auto &) { e.amounts.base[1] = box(QStringLiteral("1x")); }, {9402},
            EntryField::Base},
    };
    // Kept because a case may change the settings; without the copy, the locked month would refuse
    // the later cases as well.
    const purchases::CheckSettings original = settings;
    for (const auto &c : cases) {
        forms::test::MsgBoxRecorder recorded;
        EntryTexts e = entry();
        settings = original;
        c.change(e, settings);
        const CheckOutcome out = check(e);
        QStringList expected;
        for (int n : c.messages)
            expected << str(n);
        EXPECT_FALSE(out.ok()) << c.what;
        // The whole list is compared, so a later check that still spoke after the refusal would
        // fail the case.
        EXPECT_EQ(recorded.texts(), expected) << c.what;
        EXPECT_EQ(out.focus, c.focus) << c.what;
    }
    settings = original;
    // The supplier of the line chosen, deleted since the list was read (a
    // namesake left or not): named with its number and how to go on, the
    // keyboard to its field, the list to be read again.
    for (const bool namesake : {false, true}) {
        SCOPED_TRACE(namesake);
        forms::test::MsgBoxRecorder recorded;
        EntryTexts e = entry();
        if (!namesake) {
            // Typed text and chosen line change together; if they differed, 720 would come before
            // the missing supplier is noticed. NADIE leaves no namesake, while O'NEILL still
            // exists under its own key.
            e.proveidor = e.supplier->text = QStringLiteral("NADIE");
        }
        // A key that no stored supplier has here, as if the row had gone after the list was read.
        e.supplier->key = 999;
        const CheckOutcome out = check(e);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(recorded.texts(), QStringList {shell::partyGoneText(shell::PartyKind::Supplier, e.proveidor, 999)});
        EXPECT_TRUE(recorded.texts().value(0).contains(e.proveidor));
        EXPECT_EQ(out.focus, EntryField::Party);
        // The list still offers the missing supplier, so the outcome asks for it to be read again.
        EXPECT_TRUE(out.refillParties);
    }
    // The locked month is emptied; a bad amount names its field.
    EntryTexts e = entry();
    // Every month is locked, the entry's March included.
    settings.monthLocked = [](int) { return true; };
    EXPECT_TRUE(check(e).emptyMonth);
    settings = original;
    e = entry();
    e.amounts.base[1] = box(QStringLiteral("1x"));
    // Slots count from 0, so base[1], the second base, is reported as 1.
    EXPECT_EQ(check(e).slot, 1);
}

TEST_F(ChecksTest, TheDuplicateQuestionComesForANewInvoiceOnly)
{
    testsupport::ReceivedInvoice saved;
    // 1 February, while the entry says 15 March: supplier, number and total are enough for a
    // duplicate, the date need not agree.
    saved.data = text::Date(2008, 2, 1);
    saved.Proveidor = supplierKey;
    saved.descripcio = QStringLiteral("F'1");
    saved.TOTAL = Currency::fromUnits(121);
    testsupport::addReceivedInvoice(testCompany.yearDir(), saved);

    EntryTexts e = entry();
    // Queued before the checks run, since the box is answered while they are running.
    messages.answer(forms::vbNo);
    CheckOutcome c = check(e);
    EXPECT_FALSE(c.ok());
    // Answering No is a refusal with the keyboard on the total, although nothing in the entry is
    // invalid.
    EXPECT_EQ(c.focus, EntryField::Total);
    EXPECT_EQ(messages.texts(), QStringList {str(6753)});
    EXPECT_EQ(messages.messages()[0].style, forms::vbYesNo + forms::vbQuestion);
    EXPECT_EQ(beeps.count(), 1);

    // The same entry is checked again from the start; the earlier No leaves nothing behind in it.
    messages.answer(forms::vbYes);
    EXPECT_TRUE(check(e).ok());

    // A reopened invoice, and a number left empty, are not asked.
    for (const bool reopened : {true, false}) {
        forms::test::MsgBoxRecorder recorded;
        // This entry matches the saved invoice in full, so only the change made below keeps the
        // question away.
        EntryTexts other = entry();
        if (reopened)
            other.reopened = 1;
        if (!reopened)
            other.number.clear();
        EXPECT_TRUE(check(other).ok());
        EXPECT_TRUE(recorded.texts().isEmpty());
    }
}

TEST_F(ChecksTest, TheChecksSayWhatToTellAndAskWithoutOpeningABox)
{
    const store::YearContext ctx = testCompany.yearContext();
    // No such date: 619 after a beep, then 637, the focus on the day.
    EntryTexts e = entry();
    e.dia = QStringLiteral("31");
    e.mes = QStringLiteral("4");
    // Called without answers: a check that needs one returns its question instead of opening a
    // box.
    CheckOutcome c = purchases::Valida_Apunt(ctx, settings, e);
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(c.focus, EntryField::Day);
    // Asserted first, because the notices are then read by position.
    ASSERT_EQ(c.notices.size(), 2u);
    EXPECT_EQ(c.notices[0].text, str(619));
    EXPECT_TRUE(c.notices[0].beep);
    EXPECT_EQ(c.notices[1].text, str(637));
    EXPECT_FALSE(c.notices[1].beep);

    // The duplicate question, then past it once answered Yes.
    testsupport::ReceivedInvoice saved;
    saved.data = text::Date(2008, 2, 1);
    saved.Proveidor = supplierKey;
    saved.descripcio = QStringLiteral("F'1");
    // Both 150, so the entry is a duplicate and also differs from its breakdown of 121; that makes
    // the two questions follow one another.
    saved.TOTAL = Currency::fromUnits(150);
    testsupport::addReceivedInvoice(testCompany.yearDir(), saved);
    e = entry();
    e.amounts.total = box(QStringLiteral("150"));
    c = purchases::Valida_Apunt(ctx, settings, e);
    EXPECT_EQ(c.question, shell::EntryQuestion::Duplicate);
    EXPECT_EQ(c.focus, EntryField::Total);
    ASSERT_EQ(c.notices.size(), 1u);
    EXPECT_EQ(c.notices[0].text, str(6753));
    EXPECT_EQ(shell::msgBoxStyle(c.notices[0].kind), forms::vbYesNo + forms::vbQuestion);
    EXPECT_TRUE(c.notices[0].beep);

    // Then the difference question: unanswered, no exempt amount; answered, the difference.
    shell::CheckAnswers answers;
    // Stands for a Yes to the duplicate question only; the difference question is still unanswered
    // and comes next.
    answers.duplicate = true;
    c = purchases::Valida_Apunt(ctx, settings, e, answers);
    EXPECT_EQ(c.question, shell::EntryQuestion::Difference);
    // The exempt amount is not written until the user accepts it, so a pending question leaves 0.
    EXPECT_EQ(e.exempta.text, QStringLiteral("0"));
    ASSERT_EQ(c.notices.size(), 1u);
    // Compared by its beginning because the amounts follow the message in the same text.
    EXPECT_TRUE(c.notices[0].text.startsWith(str(644)));
    answers.difference = true;
    c = purchases::Valida_Apunt(ctx, settings, e, answers);
    EXPECT_TRUE(c.ok());
    EXPECT_TRUE(c.notices.empty());
    // 150 - (100 + 21) = 29,00.
    EXPECT_EQ(e.exempta.text, QStringLiteral("29,00"));

    // The notices asked for beeps and boxes, but producing them is the caller's part: the
    // recorders stay empty.
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(beeps.count(), 0);
}

// The same fixture over a year kept in pesetas. The currency is set in the options of the new
// year, so box() reads whole units here too.
class PesetaChecksTest : public ChecksTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        // Starts from the parent's options so that the chart templates stay off.
        testsupport::CompanyOptions o = ChecksTest::companyOptions();
        o.newYear.currency = QStringLiteral("Ptes.");
        return o;
    }
};

TEST_F(PesetaChecksTest, TheDuplicateQuestionFindsAStoredPesetaTotal)
{
    testsupport::ReceivedInvoice saved;
    saved.data = text::Date(2008, 2, 1);
    saved.Proveidor = supplierKey;
    saved.descripcio = QStringLiteral("F'1");
    saved.TOTAL = Currency::fromUnits(1234);
    testsupport::addReceivedInvoice(testCompany.yearDir(), saved);
    // The total as the field shows it once left, and as typed.
    for (const char *total : {"1.234", "1234"}) {
        forms::test::MsgBoxRecorder recorded;
        recorded.answer(forms::vbNo);
        EntryTexts e = entry();
        e.amounts.total = box(QLatin1String(total));
        // 1.000 + 234 = 1.234: the breakdown agrees with the total, leaving the duplicate as the
        // one thing to ask.
        e.amounts.base[0] = box(QStringLiteral("1.000"));
        e.amounts.iva[0] = box(QStringLiteral("234"));
        EXPECT_FALSE(check(e).ok()) << total;
        EXPECT_EQ(recorded.texts(), QStringList {str(6753)}) << total;
    }
}

TEST_F(ChecksTest, TheFirstSaveOnlyShowsTheVatPanel)
{
    EntryTexts e = entry();
    settings.vatPanelShown = false;
    const CheckOutcome c = check(e);
    EXPECT_FALSE(c.ok());
    // Not ok, yet nothing is told: the caller is asked to show the panel and put the keyboard in
    // the first base.
    EXPECT_TRUE(c.showVatPanel);
    EXPECT_EQ(c.focus, EntryField::Base);
    EXPECT_EQ(c.slot, 0);
    EXPECT_TRUE(messages.texts().isEmpty());
    // In shop mode there is no panel to show.
    settings.year.TipusDocs = QStringLiteral("TICKETS");
    EXPECT_TRUE(check(e).ok());
}

TEST_F(ChecksTest, TheBreakdownAgainstTheTotal)
{
    // The exempt amount is total + withholding - (base + VAT): 106 + 15 - 121 = 0, or 150 + 0 -
    // 121 = 29. Outside shop mode one cent is taken silently and more is asked; below zero under a
    // positive total it is refused. With no breakdown it is 0, except in shop mode, where 100 + 15
    // gives 115.
    const struct {
        const char *base, *iva, *retencio, *total;
        bool tickets;
        int answer; // to the difference question, when asked
        bool ok;
        // Checked for refused entries as well: a refusal or a No leaves "0".
        const char *exempta;
        int message; // the first message shown, 0 for none
    } cases[] = {
        {"100", "21", "0", "121", false, 0, true, "0", 0},
        {"100%", "+21", "0", "121", false, 0, true, "0", 0}, // "%" and "+" dropped before the amounts are read
        {"100", "21", "0", "121,01", false, 0, true, "0,01", 0}, // one cent: silently exempt
        {"100", "21", "0", "120,99", false, 0, false, "0", 923}, // above a positive total
        {"100", "21", "0", "150", false, forms::vbYes, true, "29,00", 644},
        {"100", "21", "0", "150", false, forms::vbNo, false, "0", 644},
        {"100", "21", "15", "106", false, 0, true, "0", 0}, // the withholding comes off
        {"-100", "-21", "0", "-121,01", false, 0, true, "-0,01", 0}, // a credit note's cent
        {"-100", "-21", "0", "-120", false, forms::vbYes, true, "1,00", 644}, // never refused below zero
        {"0", "0", "0", "121", false, 0, true, "0", 0}, // no breakdown: the total itself
        {"0", "0", "15", "100", true, 0, true, "115,00", 0}, // shop mode: total plus withholding
        {"100", "21", "0", "150", true, 0, true, "29,00", 0}, // shop mode asks nothing
    };
    for (const auto &c : cases) {
        forms::test::MsgBoxRecorder recorded;
        // No answer is queued where no question is expected, and an unexpected box would show up
        // in the recorded texts.
        if (c.answer)
            recorded.answer(c.answer);
        // Set in both directions, since settings outlives the case and "TICKETS" would otherwise
        // carry over.
        settings.year.TipusDocs = c.tickets ? QStringLiteral("TICKETS") : QStringLiteral("FACTURES");
        EntryTexts e = entry();
        e.amounts.base[0] = box(QLatin1String(c.base));
        e.amounts.iva[0] = box(QLatin1String(c.iva));
        e.amounts.retencio = box(QLatin1String(c.retencio));
        e.amounts.total = box(QLatin1String(c.total));
        const std::string what = std::string(c.total) + (c.tickets ? " tickets" : "");
        EXPECT_EQ(check(e).ok(), c.ok) << what;
        EXPECT_EQ(e.exempta.text, QLatin1String(c.exempta)) << what;
        if (c.message) {
            // Asserted so that reading the first text below cannot run past an empty list.
            ASSERT_FALSE(recorded.texts().isEmpty()) << what;
            EXPECT_TRUE(recorded.texts()[0].startsWith(str(c.message))) << what;
        } else {
            EXPECT_TRUE(recorded.texts().isEmpty()) << what << recorded.texts().join(QLatin1Char('|')).toStdString();
        }
    }
}

// The refusal above the total and the question name their amounts as the
// year shows them: 121.000 broken down as 100.000 + 21.000.
TEST_F(ChecksTest, TheBreakdownsMessagesNameAmountsAsTheYearShowsThem)
{
    const QString cr2 = QStringLiteral("\r\r");
    struct Case {
        const char *Moneda, *total, *sum, *exempt;
    };
    const Case cases[] = {
        {"Euros", "120.000,00", "121.000,00", "29.000,00"},
        {"Ptes.", "120.000", "121.000", "29.000"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Moneda);
        // Only settings.year changes here; the application's year keeps its own currency.
        settings.year.Moneda = QString::fromLatin1(k.Moneda);
        const bool whole = purchases::wholeUnits(settings.year);
        // Reads the amounts by the year under test; box() would read them by the application's
        // year.
        const auto typed = [&](const char *total) {
            EntryTexts e = entry();
            e.amounts.base[0] = purchases::ShownAmount::read(QStringLiteral("100000"), whole);
            e.amounts.iva[0] = purchases::ShownAmount::read(QStringLiteral("21000"), whole);
            e.amounts.total = purchases::ShownAmount::read(QString::fromLatin1(total), whole);
            return e;
        };
        forms::test::MsgBoxRecorder recorded;
        // 120000 is 1000 below 100000 + 21000, so the refusal 923 comes and no question.
        EntryTexts e = typed("120000");
        EXPECT_FALSE(check(e).ok());
        EXPECT_EQ(recorded.texts(),
            QStringList {str(923) + cr2 + str(6755) + QLatin1String(k.total) + cr2 + str(6756) + QLatin1String(k.sum)
                + cr2 + str(6757)});
        ASSERT_FALSE(recorded.messages().empty());
        EXPECT_EQ(recorded.messages()[0].style, forms::vbOKOnly + forms::vbCritical);

        // The question shows the sum, the total as typed and the difference.
        forms::test::MsgBoxRecorder asked;
        // 150000 - 121000 = 29000, positive and above a cent, so this one is asked.
        e = typed("150000");
        // The outcome is not looked at: only the wording of the question matters here.
        check(e);
        EXPECT_EQ(asked.texts(),
            QStringList {str(644) + cr2 + str(645) + QStringLiteral(" = ") + QLatin1String(k.sum) + cr2 + str(646)
                + QStringLiteral(" = 150000") + cr2 + QStringLiteral("IVA NO APLICABLE = ") + QLatin1String(k.exempt)
                + cr2 + str(647) + cr2 + str(648)});
    }
}

TEST_F(ChecksTest, TheInvitingClassificationIsNotStored)
{
    settings.intracom = true;
    EntryTexts e = entry();
    // The text that invites a choice is not a choice: the outcome tells the caller to clear it,
    // while a real one such as "Canarias" stays.
    e.classification = str(6854);
    EXPECT_TRUE(check(e).clearClassification);
    e.classification = QStringLiteral("Canarias");
    EXPECT_FALSE(check(e).clearClassification);
}

} // namespace
