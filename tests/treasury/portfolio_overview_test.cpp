// The portfolio overview without its window: the rows of a side with their
// party names, the portfolio's totals, the removal of one receipt and the
// listing put on the report control.
#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/settings/settings_files.h"
#include "tests/support/test_rows.h"
#include "treasury/portfolio_overview.h"
#include "treasury/staging.h"
#include "treasury_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using namespace treasurytest;
using treasury::OverviewOrder;
using treasury::PortfolioTotals;
using treasury::Side;

// Every test here starts from one open year whose register holds two clients and one supplier, and
// builds its portfolio through row(). Registers number their parties in the order they are added,
// so the party numbers in the tests (1 Zurita, 2 Abad, supplier 1 Muñoz) hang on the order in
// SetUp(). The numbers 5, 7 and 99 stand in no register on purpose. PortfolioListing derives from
// this fixture and relies on the same numbers.
class PortfolioOverview : public TreasuryTest {
protected:
    void SetUp() override
    {
        // The base goes first: the registers below are written into the year folder it provides.
        TreasuryTest::SetUp();
        // The names run against the alphabet on purpose: a list sorted by name instead of by date
        // or number would put Abad before Zurita and show at once.
        for (const char *name : {"Zurita", "Abad"}) { // clients 1 and 2
            testsupport::Customer c;
            c.nom = QString::fromLatin1(name);
            testsupport::addCustomer(yearDir(), c);
        }
        testsupport::Supplier s; // supplier 1
        s.nom = QStringLiteral("Muñoz");
        testsupport::addSupplier(yearDir(), s);
    }
    void TearDown() override
    {
        // The formula test changes the interface language, which is state shared by the whole
        // process; without this reset the next test would get Catalan texts.
        strings::resetInterfaceSettings();
        TreasuryTest::TearDown();
    }

    // Adds a portfolio row and returns its Id. It is written through yearDir() whichever year it
    // belongs to: the year argument, kept in Ejercicio, says whose row it is, and neither the
    // dates nor the folder decide it.
    qint32 row(const char *in_out, qint32 party, Date data, Date due, const char *total, const char *paid = "0",
        const char *year = "")
    {
        testsupport::PortfolioRow r;
        // In_Out has to be set before the next statement, which reads it to choose the field the
        // party number goes into: cliente for "Out", proveedor for anything else.
        r.In_Out = QLatin1String(in_out);
        (r.In_Out == QLatin1String("Out") ? r.cliente : r.proveedor) = party;
        r.data = data;
        r.Vencimiento = due;
        // Invoices are numbered in the order of the calls, whatever their side or year, so F-4 in
        // an expected line is the fourth row() of that test.
        r.Factura = QStringLiteral("F-%1").arg(++invoices);
        r.Total = amount(total);
        r.Pendiente = amount(paid);
        r.Ejercicio = QLatin1String(year);
        return testsupport::addPortfolioRow(yearDir(), r);
    }
    // Id|data|due|name|Factura|Total|Pendiente of each line.
    std::vector<std::string> lines(
        Side side, std::optional<qint32> party = std::nullopt, OverviewOrder order = OverviewOrder::Date)
    {
        // An empty due date gives an empty cell, seen as two bars together in the expected lines:
        // "01/03/2008||Abad".
        std::vector<std::string> out;
        for (const treasury::OverviewLine &l : treasury::overviewLines(ctx(), side, party, order))
            out.push_back(QStringList {QString::number(l.Id), l.data.toDisplay(), l.Vencimiento.toDisplay(), l.name,
                l.Factura, l.Total.toPlainString(), l.Pendiente.toPlainString()}
                              .join(QLatin1Char('|'))
                              .toStdString());
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so the count starts again and the
    // first invoice is F-1.
    int invoices = 0;
};

// Seven rows, Ids 1 to 7 in the order they are added, cover the ways a name is found: in the open
// year's register, in a later year's one, not there, or in a register that cannot be read.
TEST_F(PortfolioOverview, EachSideWithItsNamesFilterAndOrder)
{
    const qint32 a = row("Out", 1, Date(2008, 5, 1), Date(2008, 6, 30), "100");
    const qint32 b = row("Out", 2, Date(2008, 3, 1), {}, "50", "20");
    const qint32 c = row("Out", 99, Date(2008, 4, 1), Date(2008, 6, 30), "10"); // no such client
    // Its due date falls in 2008 but the row is 2007's, by the year given last.
    const qint32 old = row("Out", 2, Date(2007, 11, 5), Date(2008, 1, 5), "70", "0", "2007");
    const qint32 p = row("In", 1, Date(2008, 2, 1), Date(2008, 3, 1), "80");
    const qint32 staged = row("In", 1, Date(2008, 2, 1), {}, "30");
    // Staged with a zero amount; the row must still be among the payables below, at its full total
    // of 30.
    treasury::stageRow(ctx(), staged, Currency());
    // 2006, a year of the company's, its folder there, its register damaged.
    shell::appendYear(testCompany.companyDir(), {QStringLiteral("2006"), QStringLiteral("Euros")});
    // The folder has to be made first, since an ofstream does not create directories and would
    // fail without a word, leaving 2006 with no register instead of a damaged one.
    std::filesystem::create_directory(testCompany.companyDir() / "2006");
    std::ofstream(testCompany.companyDir() / "2006" / "gest.mdb") << "no es una base de datos";
    // Number 2 is Abad in 2008's register. The expected line gives number and year instead, so a
    // register that cannot be read is not replaced by the open year's.
    const qint32 unread = row("Out", 2, Date(2006, 10, 1), {}, "9", "0", "2006");
    const auto id = [](qint32 n) { return std::to_string(n) + "|"; };

    // 2007 is no year of the company's: an import brought its row, numbered
    // as the year after it that the company has numbers its parties (Abad).
    // 2006's register tells nobody's name.
    EXPECT_EQ(lines(Side::Receivables),
        (std::vector<std::string> {id(unread) + "01/10/2006||cliente nº 2 del ejercicio 2006|F-7|9|0",
            id(old) + "05/11/2007|05/01/2008|Abad|F-4|70|0", id(b) + "01/03/2008||Abad|F-2|50|20",
            id(c) + "01/04/2008|30/06/2008||F-3|10|0", id(a) + "01/05/2008|30/06/2008|Zurita|F-1|100|0"}));
    // By due date: no due date first, the same due date by Id.
    const auto ids = [&](Side side, std::optional<qint32> party, OverviewOrder order) {
        // Ids alone are enough for the checks of order and filter, as the names and amounts have
        // been checked line by line above.
        std::vector<qint32> out;
        for (const auto &l : treasury::overviewLines(ctx(), side, party, order))
            out.push_back(l.Id);
        return out;
    };
    // Rows b and unread have no due date and go first, b before unread by Id; old is due on
    // 05/01/2008; a and c are both due on 30/06/2008, so a, with the lower Id, precedes c although
    // c has the earlier date.
    EXPECT_EQ(
        ids(Side::Receivables, std::nullopt, OverviewOrder::DueDate), (std::vector<qint32> {b, unread, old, a, c}));
    // The 2007 row counts as Abad's, but the 2006 one is left out although it also says client 2:
    // with its register damaged, nobody can tell who that is.
    EXPECT_EQ(ids(Side::Receivables, 2, OverviewOrder::Date), (std::vector<qint32> {old, b}));
    // PartyRows is filled in by the read that is given it: the years it could not resolve are
    // known after overviewLines() has run, so unread() is asked afterwards. This is how a window
    // can tell the user that rows were left out.
    treasury::PartyRows rows(ctx(), Side::Receivables, 2);
    treasury::overviewLines(ctx(), Side::Receivables, &rows, OverviewOrder::Date);
    EXPECT_EQ(rows.unread(), std::vector<QString> {QStringLiteral("2006")});
    // A number that no client has gives an empty list, not an error.
    EXPECT_EQ(ids(Side::Receivables, 5, OverviewOrder::Date), std::vector<qint32> {});
    // The payables, staged rows listed like the others.
    EXPECT_EQ(lines(Side::Payables),
        (std::vector<std::string> {
            id(p) + "01/02/2008|01/03/2008|Muñoz|F-5|80|0", id(staged) + "01/02/2008||Muñoz|F-6|30|0"}));
    // The staged row has no due date and so comes before p, though p was added first.
    EXPECT_EQ(ids(Side::Payables, 1, OverviewOrder::DueDate), (std::vector<qint32> {staged, p}));
}

// The total of a side is the sum of Total less Pendiente over its rows, whatever their year, party
// or staging.
TEST_F(PortfolioOverview, TotalsCoverTheWholePortfolio)
{
    // With no rows a side has no total at all, which is kept apart from a total of zero;
    // totalsTexts() is what turns it into "0,00".
    EXPECT_FALSE(treasury::portfolioTotals(ctx()).toCollect);
    EXPECT_FALSE(treasury::portfolioTotals(ctx()).toPay);
    row("Out", 1, Date(2008, 5, 1), {}, "100", "30");
    // Neither an unknown client nor an earlier year takes a row out of the sum.
    row("Out", 99, Date(2007, 5, 1), {}, "10", "0", "2007");
    const qint32 staged = row("Out", 2, Date(2008, 5, 1), {}, "5");
    // The 2 staged here are not yet a payment: the row still counts for its whole 5, or the total
    // below would be 83.
    treasury::stageRow(ctx(), staged, amount("2"));
    row("In", 1, Date(2008, 5, 1), {}, "20", "50"); // paid beyond its total
    const PortfolioTotals t = treasury::portfolioTotals(ctx());
    // Reading an empty optional is undefined, so the test stops here if either total is missing.
    ASSERT_TRUE(t.toCollect && t.toPay);
    // 100 - 30, plus 10, plus 5.
    EXPECT_EQ(*t.toCollect, amount("85"));
    // 20 - 50: a row paid beyond its total is not cut off at zero and lowers what is to be paid.
    EXPECT_EQ(*t.toPay, amount("-30"));
}

// Texts are checked from totals set by hand, with no portfolio rows, which makes it easy to reach
// missing sides, negative figures and halves of a cent.
TEST_F(PortfolioOverview, TotalTexts)
{
    struct Case {
        std::optional<const char *> toCollect, toPay;
        const char *collect, *pay, *net;
    };
    // Net is to collect less to pay, a missing side counting as zero: -10 less -30 gives 20. In
    // the rounding case 0,005 shows as 0,01 and 0,004 as 0,00, so the net is 0,01; taken from the
    // exact figures it would be 0,001 and show 0,00, which would not add up on screen.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "0,00", "0,00", "0,00"},
        {"1234.5", std::nullopt, "1.234,50", "0,00", "1.234,50"},
        {std::nullopt, "200", "0,00", "200,00", "-200,00"},
        {"-10", "-30", "-10,00", "-30,00", "20,00"},
        // The net from the figures as shown: each side rounded first.
        {"0.005", "0.004", "0,01", "0,00", "0,01"},
        {"1000000", "0.5", "1.000.000,00", "0,50", "999.999,50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.collect);
        PortfolioTotals t;
        // A total is set when the case has one and otherwise left empty, so that the missing side
        // itself is tested and not a zero in its place.
        if (c.toCollect)
            t.toCollect = amount(*c.toCollect);
        if (c.toPay)
            t.toPay = amount(*c.toPay);
        const treasury::TotalsTexts shown = treasury::totalsTexts(t);
        EXPECT_EQ(shown.toCollect, QString::fromUtf8(c.collect));
        EXPECT_EQ(shown.toPay, QString::fromUtf8(c.pay));
        EXPECT_EQ(shown.net, QString::fromUtf8(c.net));
    }
}

// Removing a receipt deletes its portfolio row. The invoice it came from and the movements already
// entered stay, which is checked by comparing both tables before and after.
TEST_F(PortfolioOverview, RemovalTouchesOnlyThePortfolioRow)
{
    const qint32 kept = receivable("100", "0", QStringLiteral("F-1"));
    const qint32 gone = receivable("60", "10", QStringLiteral("F-2"));
    // The row to be removed is staged first: being in a draft does not stop its removal.
    treasury::stageRow(ctx(), gone, Currency());
    // A movement of the same 10 that the removed receipt has as paid, so there is money on record
    // that the removal could wrongly take along.
    testsupport::Movement m;
    m.data = Date(2008, 3, 2);
    m.cliente = 1;
    m.D = amount("10");
    testsupport::addMovement(yearDir(), m);
    // Both tables are read once everything is set up, so any difference later comes from the
    // removals.
    const auto invoiceRows = rows(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("SELECT * FROM FrasOut"));
    const auto movements = rows(tesorer(), QStringLiteral("SELECT * FROM movimientos"));

    EXPECT_EQ(treasury::removeReceipt(ctx(), Side::Receivables, gone).outcome, treasury::RemovalResult::Removed);
    // A second removal finds nothing and says so by its outcome, without throwing.
    EXPECT_EQ(treasury::removeReceipt(ctx(), Side::Receivables, gone).outcome, treasury::RemovalResult::NoRow);
    // staging() gives an empty text for a row that is gone; the kept row in the next check shows
    // that it gives something for one that exists.
    EXPECT_EQ(staging(gone), "");
    EXPECT_NE(staging(kept), "");
    EXPECT_EQ(rows(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("SELECT * FROM FrasOut")), invoiceRows);
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT * FROM movimientos")), movements);
}

// 2008's folder moved by hand while 2009 is open: 2008's rows are listed and
// counted (the debt stands), but none is removed, and nothing is written;
// back in place, they are removed as any other.
TEST_F(PortfolioOverview, ARowOfAYearAwayIsListedButNeverRemoved)
{
    // Added while 2008 is the open year, one on each side, so that the refusal can be tried for
    // receivables and payables alike.
    const qint32 old = row("Out", 1, Date(2008, 5, 1), {}, "100", "0", "2008");
    const qint32 oldPayable = row("In", 1, Date(2008, 5, 1), {}, "40", "0", "2008");
    // The context of 2009 is kept and passed to the calls below, since they must see the portfolio
    // from 2009 and not from the year the fixture opened.
    const store::YearContext c2009 = testCompany.openAnotherYear(QStringLiteral("2009"));
    const qint32 own = row("Out", 1, Date(2009, 2, 1), {}, "30", "0", "2009");
    const auto portfolio = [&] { return rows(cartera(), QStringLiteral("SELECT * FROM cartera ORDER BY Id")); };
    const std::filesystem::path moved = testCompany.companyDir() / "2008 copia";
    // A rename keeps the contents of the folder, so the same folder can be put back at the end and
    // the same row removed.
    std::filesystem::rename(testCompany.companyDir() / "2008", moved);
    // Read after the folder has gone and before the first attempt, so that it is the refused
    // removals that are shown to write nothing.
    const auto before = portfolio();

    for (const auto &[side, Id] : {std::pair(Side::Receivables, old), std::pair(Side::Payables, oldPayable)}) {
        const treasury::RemovalResult refused = treasury::removeReceipt(c2009, side, Id);
        EXPECT_EQ(refused.outcome, treasury::RemovalResult::YearAway);
        // The refusal also names the year that is away, which lets the caller say which folder is
        // needed.
        EXPECT_EQ(refused.year, QStringLiteral("2008"));
    }
    EXPECT_EQ(portfolio(), before);
    std::vector<qint32> listed;
    for (const treasury::OverviewLine &l : treasury::overviewLines(c2009, Side::Receivables, {}, OverviewOrder::Date))
        listed.push_back(l.Id);
    EXPECT_EQ(listed, (std::vector<qint32> {old, own}));
    // 100 of 2008 and 30 of 2009: the total does not drop because a folder is away.
    EXPECT_EQ(treasury::portfolioTotals(c2009).toCollect, amount("130"));

    // A key of the other side is no row of this one; the open year's row goes.
    EXPECT_EQ(treasury::removeReceipt(c2009, Side::Payables, own).outcome, treasury::RemovalResult::NoRow);
    // The same key that was no row among the payables is removed once the right side is given, and
    // a repeat finds no row.
    EXPECT_EQ(treasury::removeReceipt(c2009, Side::Receivables, own).outcome, treasury::RemovalResult::Removed);
    EXPECT_EQ(treasury::removeReceipt(c2009, Side::Receivables, own).outcome, treasury::RemovalResult::NoRow);

    std::filesystem::rename(moved, testCompany.companyDir() / "2008");
    EXPECT_EQ(treasury::removeReceipt(c2009, Side::Receivables, old).outcome, treasury::RemovalResult::Removed);
    EXPECT_EQ(staging(old), "");
}

// A company that kept pesetas in 2001 and keeps euros in 2008: each line and
// the totals in the open year's currency, every amount of the other year
// converted at 166,386 pesetas a euro and rounded as the open year rounds;
// the totals each year's sum in its own currency, converted once.
TEST_F(PortfolioOverview, EveryYearsAmountsInTheOpenYearsCurrency)
{
    // In pesetas 847 x 166,386 = 140.928,942, shown as 140.929 because the peseta year rounds to
    // whole units.
    const qint32 sale = row("Out", 1, Date(2008, 5, 1), {}, "847", "0", "2008");
    row("Out", 1, Date(2008, 5, 2), {}, "0,01", "0", "2008"); // 1,66386 pesetas
    // Two rows of one cent make the order of rounding visible: each line converts to 2 pesetas, so
    // the lines add up to 140.933, while the year's sum of 847,02 euros converts once to 140.932.
    row("Out", 1, Date(2008, 5, 3), {}, "0,01", "0", "2008");
    // 900 - 53 leaves 847 to pay, the same figure as the sale, so it converts to the same 140.929.
    row("In", 1, Date(2008, 5, 1), {}, "900", "53", "2008");
    shell::NewYear y2001;
    y2001.year = QStringLiteral("2001");
    y2001.currency = QStringLiteral("Ptes.");
    // This makes 2001 the open year; its context is kept for the checks in pesetas before 2008 is
    // opened again.
    const store::YearContext pesetas = testCompany.openAnotherYear(y2001);
    const qint32 old = row("Out", 2, Date(2001, 3, 1), {}, "10000", "1000", "2001");
    row("In", 1, Date(2001, 3, 1), {}, "1000,6", "0", "2001");

    // Takes the context as an argument because the same rows are read twice, once from each year,
    // and keyed by Id so that the order does not matter.
    const auto amounts = [](const store::YearContext &c) {
        std::map<qint32, std::string> out;
        for (const treasury::OverviewLine &l : treasury::overviewLines(c, Side::Receivables, {}, OverviewOrder::Date))
            out[l.Id] = (l.Total.toPlainString() + QLatin1Char('|') + l.Pendiente.toPlainString()).toStdString();
        return out;
    };
    EXPECT_EQ(amounts(pesetas)[sale], "140929|0"); // 140.928,942
    EXPECT_EQ(amounts(pesetas)[old], "10000|1000");
    PortfolioTotals t = treasury::portfolioTotals(pesetas);
    EXPECT_EQ(t.toCollect, amount("149932")); // 9.000 + 140.932 (847,02 euros; its lines 140.929 + 2 + 2)
    // The open year's own 1.000,6 goes in as it is: rounding belongs to the conversion, not to the
    // sum. The text below is what rounds it to whole pesetas.
    EXPECT_EQ(t.toPay, amount("141929,6")); // 1.000,6 + 140.929 (847 euros)
    EXPECT_EQ(treasury::totalsTexts(t).toPay, QStringLiteral("141.930"));

    // From here on the same rows are seen from 2008, with the euros as stored and the pesetas
    // converted.
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, shell::YearOpening::Opened);
    EXPECT_EQ(amounts(ctx())[sale], "847|0");
    // toPlainString() drops the last zero of 60,10.
    EXPECT_EQ(amounts(ctx())[old], "60.1|6.01"); // 60,1012 and 6,0101
    t = treasury::portfolioTotals(ctx());
    EXPECT_EQ(t.toCollect, amount("901,11")); // 847,02 + 54,09 (9.000 pesetas)
    // 1.000,6 / 166,386 = 6,0137, rounded to cents before it is added.
    EXPECT_EQ(t.toPay, amount("853,01")); // 847 + 6,01 (1.000,6 pesetas)
    // 901,11 - 853,01.
    EXPECT_EQ(treasury::totalsTexts(t).net, QStringLiteral("48,10"));
}

// One refill of the window reads in one go what its separate reads tell:
// the rows, the totals of the whole portfolio (a side's summed from its rows
// as listed, each year's converted once), the years away among the side's
// rows, and the party lists. 2001 keeps pesetas; 2007's folder is away; one
// receivable has no year, and is the open year's.
TEST_F(PortfolioOverview, OneRefillReadsWhatEachReadTells)
{
    row("Out", 1, Date(2008, 5, 1), Date(2008, 6, 1), "100", "30");
    const qint32 noYear = row("Out", 2, Date(2008, 5, 2), {}, "7");
    row("In", 1, Date(2008, 5, 1), {}, "20", "50");
    shell::NewYear y2001;
    y2001.year = QStringLiteral("2001");
    y2001.currency = QStringLiteral("Ptes.");
    testCompany.openAnotherYear(y2001);
    row("Out", 1, Date(2001, 3, 1), {}, "10000", "1000", "2001");
    row("In", 1, Date(2001, 3, 1), {}, "1000,6", "0", "2001");
    // 2007 becomes a year of the company's with a folder of its own, which is what makes it a year
    // away, and not an unknown one, once the folder is moved.
    testCompany.openAnotherYear(QStringLiteral("2007"));
    row("Out", 1, Date(2007, 3, 1), Date(2007, 4, 1), "70", "0", "2007");
    // 2008 is opened again before 2007's folder is moved, so the folder taken away is not the open
    // year's.
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, shell::YearOpening::Opened);
    // The year is cleared straight in the table, so the row holds a real NULL in Ejercicio.
    testsupport::writeByHand(cartera(), QStringLiteral("UPDATE cartera SET Ejercicio = NULL WHERE Id = ?"), {noYear});
    std::filesystem::rename(testCompany.companyDir() / "2007", testCompany.companyDir() / "2007 fuera");

    const auto shown = [](const std::vector<treasury::OverviewLine> &lines) {
        std::vector<std::string> out;
        for (const treasury::OverviewLine &l : lines)
            out.push_back(
                QStringList {QString::number(l.Id), l.name, l.Total.toPlainString(), l.Pendiente.toPlainString()}
                    .join(QLatin1Char('|'))
                    .toStdString());
        return out;
    };
    // Taken once, outside the loops: the totals must be these whatever side, party or order is
    // being listed.
    const PortfolioTotals whole = treasury::portfolioTotals(ctx());
    // 70 + 7 + 54,09 (9.000 pesetas) + 70 of 2007.
    EXPECT_EQ(whole.toCollect, amount("201,09"));
    // 2008's row is 20 - 50 = -30, and 2001's 1.000,6 pesetas are 6,01 euros.
    EXPECT_EQ(whole.toPay, amount("-23,99")); // -30 + 6,01
    // Two sides, with and without a party, in two orders: eight fills, each compared with the
    // separate reads.
    for (const Side side : {Side::Receivables, Side::Payables})
        for (const std::optional<qint32> party : {std::optional<qint32>(), std::optional<qint32>(1)})
            for (const OverviewOrder order : {OverviewOrder::Date, OverviewOrder::DueDate}) {
                SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(side) << " party " << party.has_value()
                                                << " order " << static_cast<int>(order));
                // One PartyRows for each of the two reads. They collect the unread years as they
                // are used, so a shared one would mix what the two reads found and the comparison
                // would prove nothing.
                std::optional<treasury::PartyRows> rows, alone;
                if (party) {
                    rows.emplace(ctx(), side, *party);
                    alone.emplace(ctx(), side, *party);
                }
                // The party lists are asked for when no party is chosen, which covers both values
                // of the flag within the eight fills.
                const bool lists = !party;
                const treasury::OverviewFill fill
                    = treasury::readOverview(ctx(), side, rows ? &*rows : nullptr, order, lists);
                EXPECT_EQ(
                    shown(fill.lines), shown(treasury::overviewLines(ctx(), side, alone ? &*alone : nullptr, order)));
                EXPECT_EQ(fill.totals.toCollect, whole.toCollect);
                EXPECT_EQ(fill.totals.toPay, whole.toPay);
                // The years that cannot be read are told in one place or the other: by the
                // PartyRows when a party is chosen, with away left empty, and by away when none
                // is.
                if (party) {
                    EXPECT_EQ(rows->unread(), alone->unread());
                    EXPECT_TRUE(fill.away.empty());
                } else {
                    EXPECT_EQ(fill.away, treasury::yearsOutOfReach(ctx(), side));
                }
                // When the lists are not asked for they come back empty.
                EXPECT_EQ(fill.clients,
                    lists ? shell::clientItems(ctx(), shell::NameCase::Upper) : std::vector<shell::ListItem> {});
                EXPECT_EQ(fill.suppliers,
                    lists ? shell::supplierItems(ctx(), shell::NameCase::Upper) : std::vector<shell::ListItem> {});
            }
    // 2007 has a receivable but no payable, so its missing folder matters to one side and the
    // payables report nothing away.
    EXPECT_EQ(treasury::readOverview(ctx(), Side::Receivables, nullptr, OverviewOrder::Date, false).away,
        std::vector<QString> {QStringLiteral("2007")});
    EXPECT_TRUE(treasury::readOverview(ctx(), Side::Payables, nullptr, OverviewOrder::Date, false).away.empty());
    // A side without rows has no total, as portfolioTotals() tells it.
    testsupport::writeByHand(cartera(), QStringLiteral("DELETE FROM cartera WHERE In_Out = 'In'"));
    // The total to pay is missing, not zero, even when the payables are the side being listed and
    // its sum is taken from no lines.
    for (const Side side : {Side::Receivables, Side::Payables}) {
        const treasury::OverviewFill fill = treasury::readOverview(ctx(), side, nullptr, OverviewOrder::Date, false);
        EXPECT_EQ(fill.totals.toCollect, amount("201,09"));
        EXPECT_FALSE(fill.totals.toPay);
    }
}

// The files are removed one after the other, the register first, so that each failure has one
// cause.
TEST_F(PortfolioOverview, MissingFilesThrow)
{
    std::filesystem::remove(testCompany.yearFile("gest.mdb"));
    // The open year's own register is required: its loss is an error, while another year's missing
    // register leaves rows named by number and year.
    EXPECT_THROW(treasury::overviewLines(ctx(), Side::Receivables, std::nullopt, OverviewOrder::Date), dao::Error);
    std::filesystem::remove(cartera());
    EXPECT_THROW(treasury::portfolioTotals(ctx()), dao::Error);
    // With the portfolio file gone the removal throws; NoRow would claim that the file had been
    // read and the receipt not found.
    EXPECT_THROW(treasury::removeReceipt(ctx(), Side::Receivables, 1), dao::Error);
}

// Prints through a report control with the real templates, and checks the result as text:
// textLines() gives a printed line with its cells joined by " | ", and an empty cell leaves no
// trace in it.
class PortfolioListing : public PortfolioOverview {
protected:
    // The report measures the texts that wrap in their fonts, which needs the application.
    static void SetUpTestSuite() { forms::test::ensureApplication(); }
    void SetUp() override
    {
        PortfolioOverview::SetUp();
        // Set once, while prepare() resets the control before each listing; the layouts rely on
        // the folder outlasting that reset.
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
    }
    // Puts a listing on the control in the order it needs: cleared, then the template with its
    // formulas, then the data. Nothing is laid out until the test calls layout().
    void prepare(const treasury::PortfolioListing &l)
    {
        // Tests prepare several listings on one control, and without the reset a formula or sort
        // field of the last one could remain and hide that the new one does not set it.
        control.reset();
        treasury::prepareListingTemplate(control, l);
        treasury::prepareListingData(control, ctx(), l);
    }
    // The company name and the date are fixed, so the expected formulas do not depend on the day
    // the test runs.
    treasury::PortfolioListing listing(Side side, bool grouped, OverviewOrder order = OverviewOrder::Date)
    {
        treasury::PortfolioListing l;
        l.side = side;
        l.grouped = grouped;
        l.order = order;
        l.NomEmpresa = QStringLiteral("Velmora SL");
        l.today = Date(2026, 12, 12);
        return l;
    }
    report::Crystal control;
};

TEST_F(PortfolioListing, TemplateFormulasAndSortField)
{
    struct Case {
        Side side;
        bool grouped;
        OverviewOrder order;
        const char *templ, *sort;
    };
    // Side chooses between cli and pro, grouping between 3 and 2 at the end of the name, and the
    // order chooses the sort field. Each value appears in two of the four cases.
    const Case cases[] = {
        {Side::Receivables, false, OverviewOrder::Date, "teso_cli_2", "+{cartera.data}"},
        {Side::Receivables, true, OverviewOrder::DueDate, "teso_cli_3", "+{cartera.vencimiento}"},
        {Side::Payables, false, OverviewOrder::DueDate, "teso_pro_2", "+{cartera.vencimiento}"},
        {Side::Payables, true, OverviewOrder::Date, "teso_pro_3", "+{cartera.data}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        prepare(listing(c.side, c.grouped, c.order));
        EXPECT_EQ(control.reportFileName(), QLatin1String(c.templ));
        EXPECT_EQ(control.sortField(0), QLatin1String(c.sort));
        EXPECT_EQ(control.dataFile(0), cartera());
        EXPECT_EQ(control.dataFile(1), testCompany.yearFile("gest.mdb"));
        EXPECT_EQ(control.formula(1),
            c.side == Side::Receivables ? QStringLiteral("lbl_titulo= 'CARTERA DE RECIBOS: Clientes'")
                                        : QStringLiteral("lbl_titulo= 'CARTERA DE RECIBOS: Proveedores'"));
        EXPECT_NO_THROW(control.layout()); // the template reads
    }

    struct Language {
        const char *code;
        int base;
        // The place in the list is the slot number, so the empty texts at 3, 4, 5 and 14 must
        // stay: they check that the listing sets no formula there and keep the later ones in step.
        std::vector<const char *> formulas; // slots 0 to 16
    };
    const Language languages[] = {
        {"esp", 20000,
            {"Nom= 'Velmora SL'", "lbl_titulo= 'CARTERA DE RECIBOS: Clientes'", "lbl_fecha= '12/12/2026'", "", "", "",
                "lbl_tit_ordre= 'ORDEN'", "lbl_tit_fecha= 'FECHA'", "lbl_tit_razon_social= 'NOMBRE O RAZON SOCIAL'",
                "lbl_tipo= 'FACTURA'", "lbl_pagado= 'A CUENTA'", "lbl_pagina= 'Página'", "lbl_saldoneto= 'Resultado: '",
                "lbl_acuenta= 'Total a cuenta: '", "", "lbl_res_tit= 'Total pendiente: '",
                "lbl_tit_vencimiento= 'VENCIMIENTO'"}},
        {"cat", 10000,
            {"Nom= 'Velmora SL'", "lbl_titulo= 'CARTERA DE REBUTS: Clients'", "lbl_fecha= '12/12/2026'", "", "", "",
                "lbl_tit_ordre= 'ORDRE'", "lbl_tit_fecha= 'DATA'", "lbl_tit_razon_social= 'NOM O RAÓ SOCIAL'",
                "lbl_tipo= 'FACTURA'", "lbl_pagado= 'A COMPTE'", "lbl_pagina= 'Pàgina'", "lbl_saldoneto= 'Resultat: '",
                "lbl_acuenta= 'Total a compte: '", "", "lbl_res_tit= 'Total pendent: '",
                "lbl_tit_vencimiento= 'VENCIMENT'"}},
    };
    for (const Language &lang : languages) {
        SCOPED_TRACE(lang.code);
        // The language is changed before prepare(), which is when the formulas get their texts.
        strings::interfaceSettings() = {QLatin1String(lang.code), lang.base};
        prepare(listing(Side::Receivables, false));
        for (int slot = 0; slot < static_cast<int>(lang.formulas.size()); ++slot)
            EXPECT_EQ(control.formula(slot), QString::fromUtf8(lang.formulas[slot])) << "slot " << slot;
        // Nothing is set past the last slot of the list.
        EXPECT_EQ(control.formula(17), QString());
    }
}

// Each party has a heading, its rows by date and a subtotal, and the sums over all parties close
// the listing.
TEST_F(PortfolioListing, GroupedListingShowsEachPartyWithItsSubtotal)
{
    row("Out", 1, Date(2008, 5, 1), Date(2008, 7, 1), "100", "30");
    row("Out", 2, Date(2008, 3, 1), {}, "50");
    row("Out", 1, Date(2008, 2, 1), Date(2008, 4, 1), "1200,5", "200");
    // The figure 999 occurs in no receivable, so finding it anywhere in the text would mean that
    // the other side was printed too.
    row("In", 1, Date(2008, 2, 1), {}, "999"); // the other side
    prepare(listing(Side::Receivables, true));
    const report::Document doc = control.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    QStringList lines = doc.pages[0].textLines();
    // What comes before the first party is skipped, so that the check does not depend on the page
    // header.
    const qsizetype from = lines.indexOf(QStringLiteral("1 | Zurita"));
    ASSERT_GE(from, 0) << doc.toText().toStdString();
    // Row 3 comes before row 1 in Zurita's group by its date, February before May, and Zurita
    // comes before Abad, so the groups do not go by name. Row 2 has no due date and its line is
    // one cell shorter. Zurita's 1.200,50 + 100,00 make 1.300,50, and with Abad's 50,00 the
    // listing ends at 1.350,50, of which 230,00 is paid and 1.120,50 pending.
    const QStringList expected {
        QStringLiteral("1 | Zurita"),
        QStringLiteral("3 | 01/02/2008 | 01/04/2008 | Zurita | F-3 | 1.200,50 | 200,00 | 1.000,50"),
        QStringLiteral("1 | 01/05/2008 | 01/07/2008 | Zurita | F-1 | 100,00 | 30,00 | 70,00"),
        QStringLiteral("Zurita | 1.300,50 | 230,00 | 1.070,50"),
        QStringLiteral("2 | Abad"),
        QStringLiteral("2 | 01/03/2008 | Abad | F-2 | 50,00 | 0,00 | 50,00"),
        QStringLiteral("Abad | 50,00 | 0,00 | 50,00"),
        QStringLiteral("Resultado: | 1.350,50 | 230,00 | 1.120,50"),
        QStringLiteral("Total a cuenta: | 230,00"),
        QStringLiteral("Total pendiente: | 1.120,50"),
    };
    // One comparison of ten lines in a row, which also fails if an extra line slips in between
    // them.
    EXPECT_EQ(lines.mid(from, expected.size()), expected) << doc.toText().toStdString();
    EXPECT_FALSE(doc.toText().contains(QStringLiteral("999")));
}

TEST_F(PortfolioListing, PlainListingOfPayablesByDueDate)
{
    row("In", 1, Date(2008, 5, 1), Date(2008, 9, 1), "10");
    // The later date with the earlier due date: by date this row would be second, by due date it
    // is first.
    row("In", 7, Date(2008, 6, 1), Date(2008, 8, 1), "20", "5"); // no such supplier
    row("Out", 1, Date(2008, 2, 1), {}, "999");
    prepare(listing(Side::Payables, false, OverviewOrder::DueDate));
    const report::Document doc = control.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList lines = doc.pages[0].textLines();
    // Supplier 7 has no name to print, so the invoice follows the due date directly. The row is
    // still listed and its balance worked out, 20 - 5 = 15.
    const qsizetype from = lines.indexOf(QStringLiteral("2 | 01/06/2008 | 01/08/2008 | F-2 | 20,00 | 5,00 | 15,00"));
    ASSERT_GE(from, 0) << doc.toText().toStdString();
    EXPECT_EQ(
        lines.value(from + 1), QStringLiteral("1 | 01/05/2008 | 01/09/2008 | Muñoz | F-1 | 10,00 | 0,00 | 10,00"));
    EXPECT_TRUE(lines.contains(QStringLiteral("CARTERA DE RECIBOS: Proveedores | Página | 1")))
        << doc.toText().toStdString();
    EXPECT_FALSE(doc.toText().contains(QStringLiteral("999")));
}

// 2001, kept in pesetas, numbers its clients otherwise than 2008: its client
// 1 is Beta, and it has no client 2. Open in 2008, the overview and its
// listing name each row from its own year's register and show its amounts
// in euros; with 2001's folder away, by number and year, never from 2008's.
TEST_F(PortfolioListing, EachRowInTheOpenYearsCurrencyNamedFromItsOwnYear)
{
    const qint32 own = row("Out", 1, Date(2008, 5, 1), {}, "100");
    shell::NewYear y2001;
    y2001.year = QStringLiteral("2001");
    y2001.currency = QStringLiteral("Ptes.");
    testCompany.openAnotherYear(y2001);
    testsupport::Customer beta;
    beta.nom = QStringLiteral("Beta");
    // The number is asserted because the whole case needs it: client 1 must be Beta in 2001 and
    // Zurita in 2008.
    ASSERT_EQ(testsupport::addCustomer(testCompany.companyDir() / "2001", beta), 1);
    // 166.386 pesetas are exactly 1.000 euros; 16.639 are 100,002, shown as 100,00, which leaves
    // 900,00.
    const qint32 old = row("Out", 1, Date(2001, 3, 1), {}, "166386", "16639", "2001");
    // Client 2 exists in 2008, as Abad, but not in 2001, so a name looked up in the wrong register
    // would show. The zero amounts keep the row out of the sums.
    const qint32 unknown = row("Out", 2, Date(2001, 4, 1), {}, "0", "0", "2001");
    ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, shell::YearOpening::Opened);

    // Both lambdas read afresh at every call, so they serve before and after 2001's folder is
    // moved.
    const auto names = [&] {
        std::map<qint32, std::string> out;
        for (const treasury::OverviewLine &l :
            treasury::overviewLines(ctx(), Side::Receivables, {}, OverviewOrder::Date))
            out[l.Id] = l.name.toStdString();
        return out;
    };
    const auto printed = [&] {
        prepare(listing(Side::Receivables, false));
        return control.layout().toText();
    };
    // A number 2001's register lacks is told by number and year.
    EXPECT_EQ(names(),
        (std::map<qint32, std::string> {{own, "Zurita"}, {old, "Beta"}, {unknown, "cliente nº 2 del ejercicio 2001"}}));
    QString text = printed();
    EXPECT_TRUE(text.contains(QStringLiteral("%1 | 01/03/2001 | Beta | F-2 | 1.000,00 | 100,00 | 900,00").arg(old)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("%1 | 01/04/2001 | cliente nº 2 del ejercicio 2001 | F-3 | 0,00 | 0,00 | 0,00").arg(unknown)))
        << text.toStdString();
    // 1.000 + 100 + 0, with 100 paid in 2001: the sums are in euros, like the lines.
    EXPECT_TRUE(text.contains(QStringLiteral("Resultado: | 1.100,00 | 100,00 | 1.000,00"))) << text.toStdString();
    // Grouped, Beta and Zurita are each their own party, though both are
    // number 1: Beta is nobody of 2008's, has no number here and is told
    // with 2001's.
    prepare(listing(Side::Receivables, true));
    const QStringList grouped = control.layout().pages.at(0).textLines();
    // The heading carries the number and the year together because a bare 1 would be read as
    // 2008's client 1, Zurita.
    const QString betaTold = QStringLiteral("Beta (cliente nº 1 del ejercicio 2001)");
    EXPECT_TRUE(grouped.contains(betaTold) && grouped.contains(QStringLiteral("1 | Zurita"))
        && grouped.contains(betaTold + QStringLiteral(" | 1.000,00 | 100,00 | 900,00"))
        && grouped.contains(QStringLiteral("Zurita | 100,00 | 0,00 | 100,00")))
        << grouped.join(QLatin1Char('\n')).toStdString();

    // Moved while 2008 is open. The row without a name keeps the text it had, and Beta's falls
    // back to the same form.
    std::filesystem::rename(testCompany.companyDir() / "2001", testCompany.companyDir() / "2001 fuera");
    EXPECT_EQ(names(),
        (std::map<qint32, std::string> {
            {own, "Zurita"}, {old, "cliente nº 1 del ejercicio 2001"}, {unknown, "cliente nº 2 del ejercicio 2001"}}));
    text = printed();
    // The amounts are still converted to euros: with the folder away the name is lost, but not the
    // currency 2001 was kept in.
    EXPECT_TRUE(text.contains(
        QStringLiteral("%1 | 01/03/2001 | cliente nº 1 del ejercicio 2001 | F-2 | 1.000,00 | 100,00 | 900,00")
            .arg(old)))
        << text.toStdString();
}

} // namespace
