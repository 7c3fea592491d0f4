/*
 * Runs the balance over a test company's year and checks the lines and totals it leaves. The tests
 * write rows into the source databases, call Calcula_Saldos and read the saldos table back with
 * storedLines, comparing it with lines built by hand. Line order is part of what is checked, and
 * some tests pick lines by position. The failure tests first store a good balance, then spoil a
 * source and expect the stored lines unchanged. The application's year and the report control are
 * shared by the whole process, so tests that set report formulas reset the report at their end.
 */
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/report/crystal.h"
#include "results/balance.h"
#include "results/results.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/settings/report_setup.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

namespace results {
// GoogleTest looks for PrintTo in the namespace of the argument's type, so this has to stand in
// results; in the unnamed namespace below it would not be found.
inline void PrintTo(const BalanceLine &l, std::ostream *os)
{
    *os << l.Cuenta << " " << l.Descripcion.toStdString() << " D=" << l.SaldoD.toPlainString().toStdString()
        << " H=" << l.SaldoH.toPlainString().toStdString();
}
} // namespace results

namespace {

namespace fs = std::filesystem;
using results::BalanceLine;
using results::Side;
using text::Currency;
using namespace testsupport;

// Reads an amount with a comma as decimal mark, so the tests never pass through binary fractions:
// "900,1234" keeps its four decimals exactly.
Currency amount(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

// What a line shows, for readable failures.
std::string show(const BalanceLine &l)
{
    // The three texts go in with one arg() call, which replaces their places in a single pass; a
    // percent sign with a digit inside a caption is therefore left as it is.
    return QStringLiteral("%1 %2 D=%3 H=%4")
        .arg(l.Cuenta)
        .arg(l.Descripcion, l.SaldoD.toPlainString(), l.SaldoH.toPlainString())
        .toStdString();
}

// Checks the two steps that make a line: shownAmount rounds to what the currency shows, then
// balanceLine puts the result on the account's own side, or on the other side without its sign
// when it is negative.
TEST(BalanceLineRule, SideBySignAndShownPrecision)
{
    struct Case {
        const char *value;
        Side own;
        const char *moneda;
        const char *debit, *credit;
    };
    // For example 1234,5678 on the credit side gives 1234,57 in Euros but 1235 in Ptes., which
    // show no decimals. 0,004 rounds to zero before a side is chosen, so both columns stay at
    // zero.
    const Case cases[] = {
        {"100", Side::D, "Euros", "100", "0"}, {"-100", Side::D, "Euros", "0", "100"},
        {"100", Side::H, "Euros", "0", "100"}, {"-100", Side::H, "Euros", "100", "0"},
        {"0,004", Side::D, "Euros", "0", "0"}, // nothing left once shown
        {"1234,5678", Side::H, "Euros", "0", "1234,57"}, {"1234,5678", Side::H, "Ptes.", "0", "1235"},
        {"-0,005", Side::D, "Euros", "0", "0,01"}, // halves away from zero, as the amount text shows them
        {"50", Side::None, "Euros", "0", "0"}, // an other account of no kind
    };
    for (const Case &c : cases) {
        const QString moneda = QString::fromLatin1(c.moneda);
        // Rounding comes before the choice of side.
        const BalanceLine line = results::balanceLine(1, {}, results::shownAmount(amount(c.value), moneda), c.own);
        EXPECT_EQ(line.SaldoD, amount(c.debit)) << c.value << " " << c.moneda;
        EXPECT_EQ(line.SaldoH, amount(c.credit)) << c.value << " " << c.moneda;
    }
    // The text form adds the point for thousands and fixes the decimals: 1234,5 is 1.234,50 in
    // Euros and, with the half rounded up, 1.235 in Ptes.
    EXPECT_EQ(results::amountText(amount("1234,5"), QStringLiteral("Euros")), QStringLiteral("1.234,50"));
    EXPECT_EQ(results::amountText(amount("1234,5"), QStringLiteral("Ptes.")), QStringLiteral("1.235"));
}

// A company with one year on disk, with helpers that write source rows and read the stored balance
// back. The helpers open their database anew on each call and let it go on return, so they see
// what is in the file and not what an earlier call held.
class BalanceTest : public CompanyTest {
protected:
    CompanyOptions companyOptions() const override
    {
        // The treasury is needed for its other accounts, which become lines of the balance, and
        // for the cash movements.
        CompanyOptions o;
        o.treasury = true;
        return o;
    }
    fs::path yearDir() const { return testCompany.yearDir(); }
    results::BalanceContext ctx(const QString &moneda = QStringLiteral("Euros")) const
    {
        return {testCompany.yearContext(), moneda};
    }
    QString str(int n) const { return testCompany.yearContext().str(n); }

    // Reads the balance as stored, in Id order. It also expects the numbers to run 1, 2, 3 without
    // a gap, so each test that reads lines checks that a rebuild starts numbering afresh.
    std::vector<BalanceLine> storedLines()
    {
        dao::Database db = dao::Database::open(yearDir() / "saldos.mdb");
        dao::Recordset rs = db.openRecordset(QStringLiteral("select * from saldos order by Id"));
        std::vector<BalanceLine> out;
        for (qint64 id = 1; !rs.eof(); rs.moveNext(), ++id) {
            EXPECT_EQ(rs[QStringLiteral("Id")].toLong(), id);
            out.push_back({qint32(rs[QStringLiteral("Cuenta")].toLong()), rs[QStringLiteral("Descripcion")].toString(),
                rs[QStringLiteral("SaldoD")].toCurrency(), rs[QStringLiteral("SaldoH")].toCurrency()});
        }
        return out;
    }
    // Adds an account and returns its number. The table gives the number itself, so it is read
    // back as the highest one, which holds while numbers ascend and nothing else inserts in
    // between.
    qint32 addOtherAccount(qint32 grup, const QString &nomGrup, const char *saldo, const QString &tipus)
    {
        dao::Database db = dao::Database::open(yearDir() / "Comptes.mdb");
        db.execute(QStringLiteral("insert into Otras (Grup, NomGrup, NomCompte, Saldo, Tipus) values (?, ?, ?, ?, ?)"),
            {grup, nomGrup, QStringLiteral("Cuenta"), amount(saldo), tipus});
        return qint32(db.scalar(QStringLiteral("select max(Compte) from Otras")).toLong());
    }
    void addOtherMovement(qint32 from, qint32 to, const char *importe)
    {
        dao::Database db = dao::Database::open(yearDir() / "tesorer.mdb");
        // This Id has to be supplied: one above the highest, or 1 in an empty table, where max()
        // gives Null.
        const qint64 id = db.scalar(QStringLiteral("select coalesce(max(Id), 0) + 1 from otros_movimientos")).toLong();
        db.execute(QStringLiteral("insert into otros_movimientos (Id, data, cta_sale_otra, cta_entra_otra, Importe) "
                                  "values (?, ?, ?, ?, ?)"),
            {id, Date(2008, 3, 1), from, to, amount(importe)});
    }
    // The treasury's seeded liability accounts, each a line without amounts.
    std::vector<BalanceLine> seededOtherLines()
    {
        // Read from the database instead of written out here, so the expected lines follow
        // whatever accounts the company is seeded with. The order by Compte is the order in which
        // the balance is expected to list them.
        dao::Database db = dao::Database::open(yearDir() / "Comptes.mdb");
        dao::Recordset rs = db.openRecordset(QStringLiteral("select Grup, NomGrup from Otras order by Compte"));
        std::vector<BalanceLine> out;
        for (; !rs.eof(); rs.moveNext())
            out.push_back(
                {qint32(rs[QStringLiteral("Grup")].toLong()), rs[QStringLiteral("NomGrup")].toString(), {}, {}});
        return out;
    }
    // Takes the caption by its number in the string table, so expectations follow the company's
    // language; amounts left out are zero.
    BalanceLine line(qint32 cuenta, int text, const char *d = "0", const char *h = "0") const
    {
        return {cuenta, str(text), amount(d), amount(h)};
    }
    void expectLines(const std::vector<BalanceLine> &expected)
    {
        const std::vector<BalanceLine> got = storedLines();
        // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this
        // helper only, and the calling test goes on.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], expected[i]) << "line " << i + 1 << ": " << show(got[i]) << " / " << show(expected[i]);
    }
};

// Every fixed line in its order, a line per other account, all without
// amounts; saldos.mdb's other tables kept and Id numbered from 1 again.
TEST_F(BalanceTest, EmptyYearGivesEveryLineWithoutAmounts)
{
    // A leftover file next to saldos.mdb must not get in the way of the calculation.
    std::ofstream(yearDir() / "saldos.bak") << "stray";
    // The first run leaves a saldos table behind, so that the second one has something to replace.
    ASSERT_TRUE(results::Calcula_Saldos(ctx()).TD.isZero());
    {
        dao::Database db = dao::Database::open(yearDir() / "saldos.mdb");
        db.createTable({QStringLiteral("notas"), {{QStringLiteral("A"), dao::FieldType::Long}}, {}});
        db.execute(QStringLiteral("insert into notas (A) values (7)"));
        // A foreign row in saldos has to be gone after the next run, while the notas table beside
        // it has to stay.
        db.execute(QStringLiteral("insert into saldos (Cuenta, SaldoD) values (999, 5)"));
    }
    const results::BalanceTotals totals = results::Calcula_Saldos(ctx());
    EXPECT_TRUE(totals.TD.isZero());
    EXPECT_TRUE(totals.TH.isZero());

    // Eleven fixed lines come first, so positions 0 to 10 are the same in each balance; other
    // tests rely on that to pick lines.
    std::vector<BalanceLine> expected {line(430, 6952), line(400, 6953), line(570, 6954), line(600, 6955),
        line(620, 6956), line(630, 6957), line(640, 6958), line(680, 6959), line(700, 6960), line(472, 6961),
        line(477, 6962)};
    const std::vector<BalanceLine> other = seededOtherLines();
    ASSERT_FALSE(other.empty());
    expected.insert(expected.end(), other.begin(), other.end());
    // The other accounts stand between the fixed lines and these five. Accounts 473 and 554 appear
    // twice, a line for each direction, even when both are zero.
    for (const BalanceLine &l : {line(473, 6964), line(473, 6964), line(200, 6984), line(554, 6988), line(554, 6988)})
        expected.push_back(l);
    expectLines(expected);
    // The expected lines take their captions from the same string table as the balance, so a
    // shifted number would go unnoticed there; one caption is checked as text.
    EXPECT_EQ(str(6952), QStringLiteral("Clientes, efectos a cobrar, etc."));

    dao::Database db = dao::Database::open(yearDir() / "saldos.mdb");
    EXPECT_EQ(db.scalar(QStringLiteral("select A from notas")).toLong(), 7);
    using dao::FieldType;
    const dao::Value zero(Currency {});
    // The rebuilt table must keep its exact structure: a self-numbering Id, a caption of at most
    // 250 characters and amounts that default to zero.
    const std::vector<dao::FieldDef> fields {{QStringLiteral("Id"), FieldType::Long, 0, true, false, {}},
        {QStringLiteral("Cuenta"), FieldType::Long, 0, false, false, dao::Value(0)},
        {QStringLiteral("Descripcion"), FieldType::Text, 250, false, true, {}},
        {QStringLiteral("SaldoD"), FieldType::Currency, 0, false, false, zero},
        {QStringLiteral("SaldoH"), FieldType::Currency, 0, false, false, zero}};
    EXPECT_EQ(db.fields(QStringLiteral("saldos")), fields);
    const std::vector<dao::IndexDef> indexes {{QStringLiteral("Id"), QStringLiteral("Id")}};
    EXPECT_EQ(db.indexes(QStringLiteral("saldos")), indexes);
}

// Puts rows in each source at once, with values chosen so that each line's figure can be traced to
// its rows.
TEST_F(BalanceTest, LinesFromEverySource)
{
    const fs::path y = yearDir();
    // Portfolio: receivables 1000 with 250 collected; a payable paid beyond its amount.
    addPortfolioRow(y, {.cliente = 1, .Total = amount("600"), .Pendiente = amount("250")});
    // A row of another year counts too. Pendiente is taken off Total, so account 430 gets 600 -
    // 250 + 400 = 750; the payable below gives 300 - 400 = -100, which moves account 400 to the
    // debit side.
    addPortfolioRow(y, {.cliente = 2, .Ejercicio = QStringLiteral("2007"), .Total = amount("400")});
    addPortfolioRow(
        y, {.proveedor = 1, .In_Out = QStringLiteral("In"), .Total = amount("300"), .Pendiente = amount("400")});
    // Cash opening at 500, 200 in and 900,1234 out: four decimals kept, on the credit side.
    {
        // 500 + 200 - 900,1234 is -200,1234, so cash goes to the credit side, and without the
        // rounding that invoice amounts get.
        dao::Database db = dao::Database::open(y / "tesorer.mdb");
        db.execute(QStringLiteral("update entidades set Saldo = ?"), {amount("500")});
    }
    addMovement(y, {.data = Date(2008, 2, 1), .D = amount("200")});
    addMovement(y, {.data = Date(2008, 2, 2), .H = amount("900,1234")});
    // Received: services with withholding, an investment, a personnel credit note.
    addReceivedInvoice(y,
        {.data = Date(2008, 1, 10),
            .rates = {{{amount("100"), amount("21"), amount("21")}}},
            .Retencio = amount("15"),
            .Grup = 62});
    // Grup picks the line: 62 goes to account 620, 20 to 200 and 64 to 640. VAT gathers in 472
    // whatever the group, here 21 + 210 = 231.
    addReceivedInvoice(
        y, {.data = Date(2008, 1, 11), .rates = {{{amount("1000"), amount("21"), amount("210")}}}, .Grup = 20});
    // A negative base of 80 turns the personnel line over to the credit side.
    addReceivedInvoice(y, {.data = Date(2008, 1, 12), .rates = {{{amount("-80"), {}, {}}}}, .Grup = 64});
    // Issued: sales of 1234,5678 with VAT, surcharge and a withholding of 100.
    addIssuedInvoice(y,
        {.data = Date(2008, 1, 5),
            .rates = {{{amount("1234,5678"), amount("21"), amount("259,26"), amount("5,2"), amount("64,2")}}},
            .Retencio = amount("100")});
    // The kind chooses between the two lines of account 554: S goes to the debit one, P to the
    // credit one.
    addDisbursement(y, {.data = Date(2008, 1, 3), .TOTAL = amount("200"), .Tipus = QStringLiteral("S")});
    addDisbursement(y, {.data = Date(2008, 1, 4), .TOTAL = amount("300"), .Tipus = QStringLiteral("P")});
    // Other accounts: two under one group, one of no kind, an apostrophe in a caption.
    const QString socios = QStringLiteral("Socio's y otros");
    // The expected 400,005 takes the opening of 300,004 at its shown 300,00 and adds the movement
    // of 100,005 unrounded.
    const qint32 liability = addOtherAccount(250, socios, "300,004", QStringLiteral("P"));
    // Money leaving this account makes it 0 - 100,005. An asset's own side is debit, so the
    // negative balance appears as 100,005 on the credit side.
    const qint32 asset = addOtherAccount(250, socios, "0", QStringLiteral("A"));
    // A kind that is neither A nor P has no side, so its 70 appears in neither column.
    const qint32 none = addOtherAccount(260, QStringLiteral("Varios"), "70", QStringLiteral("X"));
    addOtherMovement(asset, liability, "100,005");
    addOtherMovement(asset, none, "0"); // a movement of nothing changes nothing
    {
        // Removes the seeded accounts. Numbers ascend, so those below the first account added here
        // are exactly the earlier ones.
        dao::Database db = dao::Database::open(y / "Comptes.mdb");
        db.execute(QStringLiteral("delete from Otras where Compte < ?"), {liability});
    }

    results::Calcula_Saldos(ctx());
    // Account 477 holds VAT plus surcharge, 259,26 + 64,2 = 323,46. The withholdings stay on
    // separate 473 lines: 15 from the received invoice on the credit side, 100 from the issued one
    // on the debit side.
    expectLines({line(430, 6952, "750"), line(400, 6953, "100"), line(570, 6954, "0", "200,1234"), line(600, 6955),
        line(620, 6956, "100"), line(630, 6957), line(640, 6958, "0", "80"), line(680, 6959),
        line(700, 6960, "0", "1234,57"), line(472, 6961, "231"), line(477, 6962, "0", "323,46"),
        {250, socios, {}, amount("400,005")}, {250, socios, {}, amount("100,005")},
        {260, QStringLiteral("Varios"), {}, {}}, line(473, 6964, "0", "15"), line(473, 6964, "100"),
        line(200, 6984, "1000"), line(554, 6988, "200"), line(554, 6988, "0", "300")});
}

// Sums over all invoices decide the side, not the single invoice: sales are 100 - 300 = -200 and
// their VAT is 21 - 63 = -42, so both leave the credit side for the debit side.
TEST_F(BalanceTest, CreditNotesOutweighingInvoicesGoToTheOtherSide)
{
    addIssuedInvoice(yearDir(), {.data = Date(2008, 1, 5), .rates = {{{amount("100"), amount("21"), amount("21")}}}});
    addIssuedInvoice(yearDir(), {.data = Date(2008, 1, 6), .rates = {{{amount("-300"), amount("21"), amount("-63")}}}});
    addReceivedInvoice(
        yearDir(), {.data = Date(2008, 1, 7), .rates = {{{amount("-10"), amount("21"), amount("-2,1")}}}});
    results::Calcula_Saldos(ctx());
    const std::vector<BalanceLine> got = storedLines();
    // Must hold before the lines are picked by position: 8 is sales, 9 and 10 are the two VAT
    // accounts.
    ASSERT_GE(got.size(), 11u);
    EXPECT_EQ(got[8], line(700, 6960, "200")) << show(got[8]);
    EXPECT_EQ(got[9], line(472, 6961, "0", "2,1")) << show(got[9]);
    EXPECT_EQ(got[10], line(477, 6962, "42")) << show(got[10]);
}

// Rows from before a field was added hold Null in it: that field's sum is
// Null, and the others still count.
TEST_F(BalanceTest, AFieldNullInEveryRowCountsAsNothing)
{
    addReceivedInvoice(
        yearDir(), {.data = Date(2008, 1, 7), .rates = {{{amount("100"), amount("21"), amount("21")}}}, .Grup = 62});
    addIssuedInvoice(yearDir(),
        {.data = Date(2008, 1, 5),
            .rates = {{{amount("100"), amount("21"), amount("21"), amount("5,2"), amount("5,2")}}}});
    // One field in each invoice table is emptied. The file and the table need separate names,
    // since they differ in case for the issued invoices.
    for (const auto &[file, table, field] :
        {std::tuple {"FrasIN.mdb", "FrasIN", "Iva4"}, {"FrasOUT.mdb", "FrasOut", "RE2"}}) {
        dao::Database db = dao::Database::open(yearDir() / file);
        testsupport::writeByHand(
            db, QStringLiteral("update %1 set %2 = null").arg(QLatin1String(table), QLatin1String(field)));
    }
    results::Calcula_Saldos(ctx());
    const std::vector<BalanceLine> got = storedLines();
    ASSERT_GE(got.size(), 11u);
    EXPECT_EQ(got[4], line(620, 6956, "100")) << show(got[4]);
    EXPECT_EQ(got[8], line(700, 6960, "0", "100")) << show(got[8]);
    EXPECT_EQ(got[9], line(472, 6961, "21")) << show(got[9]);
    // VAT of 21 and the surcharge of 5,2 still add up to 26,2 although RE2 is Null; a Null carried
    // into the addition would lose both.
    EXPECT_EQ(got[10], line(477, 6962, "0", "26,2")) << show(got[10]);
}

// Lines of one account offset each other before they reach a total.
TEST_F(BalanceTest, TotalsNetEachAccount)
{
    // Account 473 gets 100 on the credit side here and 30 on the debit side from the next row,
    // which net to 70 credit. Account 554 adds 20 debit. Without netting the totals would be 50
    // and 100.
    addReceivedInvoice(yearDir(), {.data = Date(2008, 1, 10), .Retencio = amount("100")});
    addIssuedInvoice(yearDir(), {.data = Date(2008, 1, 11), .Retencio = amount("30")});
    addDisbursement(yearDir(), {.data = Date(2008, 1, 3), .TOTAL = amount("20"), .Tipus = QStringLiteral("S")});
    const results::BalanceTotals totals = results::Calcula_Saldos(ctx());
    EXPECT_EQ(totals.TD, amount("20"));
    EXPECT_EQ(totals.TH, amount("70"));
}

// The print's entry: the totals on the report control in the year's currency,
// also when reached by name.
TEST_F(BalanceTest, TotalsReachTheReportControl)
{
    addIssuedInvoice(yearDir(), {.data = Date(2008, 1, 5), .rates = {{{amount("1234,5"), {}, {}}}}});
    // printBalanceTotals takes no context, so the currency is set on the application's current
    // year.
    shell::app().year.Moneda = QStringLiteral("Ptes.");
    results::printBalanceTotals();
    // Formulas 10 and 11 carry the debit and credit totals to the report as quoted text, already
    // formatted: in Ptes. a zero is '0' and 1234,5 is '1.235'.
    EXPECT_EQ(shell::crystal().formula(10), QStringLiteral("D_TOTAL= '0'"));
    EXPECT_EQ(shell::crystal().formula(11), QStringLiteral("H_TOTAL= '1.235'"));

    shell::app().year.Moneda = QStringLiteral("Euros");
    // Starts from an empty registry, so the call by name can only reach what registerRoutines
    // adds.
    shell::clearRoutineRegistry();
    results::registerRoutines();
    EXPECT_TRUE(shell::callRoutine(shell::routine::CalculaSaldos, QStringList {}));
    // The text differs from the one left by the direct call, which shows that the call by name
    // really calculated again.
    EXPECT_EQ(shell::crystal().formula(11), QStringLiteral("H_TOTAL= '1.234,50'"));
    // The registry and the report control outlive this test, so both are emptied for the next one.
    shell::clearRoutineRegistry();
    shell::Neteja_Informe();
}

// A source that cannot be read stops the balance with its file named; the
// last balance stays whole.
TEST_F(BalanceTest, UnreadableSourceLeavesTheLastBalance)
{
    addDisbursement(yearDir(), {.data = Date(2008, 1, 3), .TOTAL = amount("20"), .Tipus = QStringLiteral("S")});
    results::Calcula_Saldos(ctx());
    // A balance with a real amount in it, so a table emptied by a failed run would show.
    const std::vector<BalanceLine> before = storedLines();

    struct Case {
        const char *file;
        std::function<void()> spoil;
    };
    // The damage piles up, as nothing is restored between cases. Each case must therefore spoil a
    // source that is read before those already spoiled: with Supl.mdb gone, the error still has to
    // name Comptes.mdb, and then FrasIN.mdb. Changing the order of the cases would make an earlier
    // fault hide the new one.
    const Case cases[] = {
        {"Supl.mdb", [&] { fs::remove(yearDir() / "Supl.mdb"); }},
        {"Comptes.mdb",
            [&] {
                dao::Database db = dao::Database::open(yearDir() / "Comptes.mdb");
                db.deleteTable(QStringLiteral("Otras"));
            }},
        {"FrasIN.mdb",
            [&] { std::ofstream(yearDir() / "FrasIN.mdb", std::ios::trunc) << "not a database, not at all"; }},
    };
    for (const Case &c : cases) {
        c.spoil();
        try {
            results::Calcula_Saldos(ctx());
            ADD_FAILURE() << c.file << ": no failure";
        } catch (const dao::Error &e) {
            // The error must carry the file that failed, so a user can be told which one it is.
            EXPECT_EQ(e.file().filename(), fs::path(c.file)) << e.what();
        }
        EXPECT_EQ(storedLines(), before) << c.file;
    }
    // The print's entry leaves the report's totals unset: nothing to print from.
    shell::crystal().setFormula(10, QStringLiteral("D_TOTAL= 'antes'"));
    // The sources are still spoiled from the loop. The calculation throws before a formula is set,
    // so the earlier text has to remain.
    EXPECT_THROW(results::printBalanceTotals(), dao::Error);
    EXPECT_EQ(shell::crystal().formula(10), QStringLiteral("D_TOTAL= 'antes'"));
    shell::Neteja_Informe();
}

// A failure while the table is rebuilt takes the rebuild back whole: here a
// caption longer than saldos takes, refused half-way through the lines.
TEST_F(BalanceTest, FailedRebuildKeepsThePreviousTable)
{
    addDisbursement(yearDir(), {.data = Date(2008, 1, 3), .TOTAL = amount("20"), .Tipus = QStringLiteral("S")});
    results::Calcula_Saldos(ctx());
    const std::vector<BalanceLine> before = storedLines();
    {
        using dao::FieldType;
        // Replaces Otras with a table whose NomGrup takes 255 characters, more than the 250 of
        // Descripcion in saldos.
        dao::Database db = dao::Database::open(yearDir() / "Comptes.mdb");
        db.deleteTable(QStringLiteral("Otras"));
        db.createTable({QStringLiteral("Otras"),
            {{QStringLiteral("Compte"), FieldType::Long}, {QStringLiteral("Grup"), FieldType::Long},
                {QStringLiteral("NomGrup"), FieldType::Text, 255}, {QStringLiteral("Saldo"), FieldType::Currency},
                {QStringLiteral("Tipus"), FieldType::Text, 40}},
            {}});
        // 251 characters fit the source but not the balance, so reading succeeds and the failure
        // comes while lines are being written.
        db.execute(QStringLiteral("insert into Otras values (1, 170, ?, 0, 'P')"), {QString(251, QLatin1Char('x'))});
    }
    try {
        results::Calcula_Saldos(ctx());
        ADD_FAILURE() << "no failure";
    } catch (const dao::Error &e) {
        // The refusal belongs to the table being written, so the error names saldos.mdb and not
        // the file that holds the long caption.
        EXPECT_EQ(e.file().filename(), fs::path("saldos.mdb")) << e.what();
    }
    // The fixed lines come before the refused one, so equality here means that the lines already
    // written were taken back and the old ones restored.
    EXPECT_EQ(storedLines(), before);
}

} // namespace
