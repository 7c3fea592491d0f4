// The profit-and-loss statement: explota.mdb's tables, the copy of the
// accounts, the income and expense passes with their month results, the
// exempt amounts, and the run as one transaction.
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "results/explota.h"
#include "store/explota_db.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using results::ExplotaRun;
using text::Currency;
using text::Date;

// The amounts in these tests are written as text, with a comma for decimals where they have any,
// as in "100,0001". fromLatin1 is enough because they hold only digits, signs and commas.
Currency eur(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

// Adds an account to one of the year's account-group tables (a fixed name).
void addAccount(const fs::path &yearDir, const char *table, int grup, const QString &nomGrup, const QString &nom)
{
    // The handle is local, so this connection is gone before the caller starts a run on the same
    // year.
    dao::Database db
        = dao::Database::open(store::dbFilePath(store::YearContext::forYear(yearDir), store::DbFile::Comptes));
    // SQL can't bind a table name, so it goes in through arg, while the values are bound. That is
    // what lets a name such as "Lloguer d'oficina" pass with its apostrophe. Compte isn't given:
    // the table numbers its own rows, so the first account added to each table gets 1, which the
    // account-copy test relies on.
    db.execute(QStringLiteral("insert into %1 (Grup, NomGrup, NomCompte, Tipus) values (?, ?, ?, ?)")
                   .arg(QLatin1String(table)),
        {grup, nomGrup, nom, QString()});
}

// Adds an issued invoice from its total, working back to the base, so that callers state only the
// figures a case is about. The account is matched by name, and a case may well use one that has no
// account row.
void income(const fs::path &yearDir, Date date, const char *total, const char *vat, const char *withholding,
    const QString &account = QStringLiteral("Ventas"))
{
    IssuedInvoice i;
    i.data = date;
    // The base is total - VAT + withholding: with 106, 21 and 15 it is 100, the amount the
    // statement should show as income. The rate stays at 21 even when the VAT passed is 0, so the
    // base comes from the amounts and not from the percentage.
    i.rates[0] = {eur(total) - eur(vat) + eur(withholding), eur("21"), eur(vat), {}, {}};
    i.Retencio = eur(withholding);
    i.TOTAL = eur(total);
    i.NomCompte = account;
    addIssuedInvoice(yearDir, i);
}

// Unlike income(), this takes base, VAT and total separately, so that a total can exceed base +
// VAT. The difference is the exempt part: 100, 21 and 130 leave 9. No withholding is set here; the
// exempt-amount test builds its own invoices for that.
void expense(const fs::path &yearDir, Date date, const char *base, const char *vat, const char *total,
    const QString &account = QStringLiteral("Compras"))
{
    ReceivedInvoice r;
    r.data = date;
    r.rates[0] = {eur(base), eur("21"), eur(vat)};
    r.TOTAL = eur(total);
    r.NomCompte = account;
    addReceivedInvoice(yearDir, r);
}

// The statement's rows by account name: the twelve months and TOTAL.
using Rows = std::vector<std::pair<QString, std::array<Currency, 13>>>;

// Reads the stored statement back in Ordre order, so comparing two results checks the order of the
// rows as well as their amounts. Each row keeps month m at index m - 1.
Rows explotaRows(const fs::path &yearDir)
{
    dao::Database db = dao::Database::open(store::explotaFile(yearDir));
    dao::Recordset rs = db.openRecordset(QStringLiteral("select * from explota order by Ordre"));
    Rows out;
    for (; !rs.eof(); rs.moveNext()) {
        std::array<Currency, 13> a {};
        for (int m = 1; m <= 12; ++m)
            a[std::size_t(m - 1)] = rs[store::monthField(m)].toCurrency();
        // TOTAL is read from its own column and not added up here. Comparing it with a row from
        // months(), which does add up, checks the sum that the run stored.
        a[12] = rs[QStringLiteral("TOTAL")].toCurrency();
        out.push_back({rs[QStringLiteral("NomCompte")].toString(), a});
    }
    return out;
}

// Reads the twelve months of the results row, without its total. The table must hold exactly one
// row, since only the current one is read; a run that added a second row instead of replacing the
// first would fail the count.
std::array<Currency, 12> resultsRow(const fs::path &yearDir)
{
    dao::Database db = dao::Database::open(store::explotaFile(yearDir));
    dao::Recordset rs = db.openRecordset(QStringLiteral("select * from RESULTATS"));
    std::array<Currency, 12> out {};
    EXPECT_EQ(rs.recordCount(), 1);
    for (int m = 1; m <= 12; ++m)
        out[std::size_t(m - 1)] = rs[store::monthField(m)].toCurrency();
    return out;
}

// Gives each test a company for 2008 with empty account tables, so the statement holds only the
// accounts a test adds itself. 2008 is a leap year, which the case on 29 February needs.
class Explota : public CompanyTest {
protected:
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o;
        o.chartTemplates = false; // the accounts are the test's own
        return o;
    }
    fs::path dir() const { return testCompany.yearDir(); }
    // The last value is the shop flag. It is false here; tests that need a shop's year pass their
    // own value.
    results::ExplotaYear year() const { return {testCompany.yearContext(), 2008, false}; }
};

// Num_Mes answers 0 for text that isn't a month. The match is exact: "1" gives 1, but "01", " 1"
// and "1 " give 0, so neither leading zeros nor spaces are tolerated, and "0" and "13" fall
// outside the range.
TEST(NumMes, OnlyThePlainMonthNumbers)
{
    const std::pair<const char *, int> cases[]
        = {{"1", 1}, {"12", 12}, {"7", 7}, {"01", 0}, {"0", 0}, {"", 0}, {"13", 0}, {" 1", 0}, {"1 ", 0}};
    for (const auto &[text, month] : cases)
        EXPECT_EQ(results::Num_Mes(QString::fromLatin1(text)), month) << text;
}

TEST_F(Explota, FirstAndSecondRunLeaveTheFourTablesEmpty)
{
    // Another explota.* beside the year's files does not stand for the database.
    std::ofstream(dir() / "explota.ldb") << "lock";
    // The first pass starts without tables and the second finds those of the first. Both must end
    // with the same four empty tables, so the Crea_Taula functions have to work whether or not
    // their table already exists.
    for (int run = 0; run < 2; ++run) {
        dao::Database db = results::openExplota(testCompany.yearContext());
        // The row goes in only on the second pass, because explota doesn't exist before the first
        // one has created it. Without this row, the count of 0 would also hold for a function that
        // left an existing table as it was.
        if (run == 1)
            db.execute(QStringLiteral("insert into explota (Grup) values (70)"));
        results::Crea_Taula_Explota(db);
        results::Crea_Taula_Comptes(db);
        results::Crea_Taula_GransGrups(db);
        results::Crea_Taula_Resultats(db);
        const std::pair<const char *, std::size_t> tables[]
            = {{"explota", 19}, {"COMPTES", 7}, {"GransGrups", 3}, {"RESULTATS", 26}};
        for (const auto &[table, fields] : tables) {
            const QString name = QString::fromLatin1(table);
            EXPECT_EQ(db.fields(name).size(), fields) << table;
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from %1").arg(name)).toLong(), 0)
                << table << " run " << run;
        }
    }
    EXPECT_TRUE(fs::exists(dir() / "explota.mdb"));
}

TEST_F(Explota, AccountsCopiedByKindInNameOrderWithoutInvestments)
{
    // Ventas is added before Alquileres, so they are numbered 1 and 2 but must be copied in name
    // order: Alquileres 2, then Ventas 1. The same goes for Luz and Agua. The Inversions row must
    // not appear in the copy at all.
    addAccount(dir(), "Ingresos", 70, QStringLiteral("Ingresos"), QStringLiteral("Ventas"));
    addAccount(dir(), "Ingresos", 70, QStringLiteral("Ingresos"), QStringLiteral("Alquileres"));
    addAccount(dir(), "Compres", 60, QStringLiteral("Compras"), QStringLiteral("Mercaderías"));
    addAccount(dir(), "Serveis", 62, QStringLiteral("Servicios"), QStringLiteral("Luz"));
    addAccount(dir(), "Serveis", 62, QStringLiteral("Servicios"), QStringLiteral("Agua"));
    addAccount(dir(), "Personal", 64, QStringLiteral("Personal"), QStringLiteral("Sueldos"));
    addAccount(dir(), "Tributs", 63, QStringLiteral("Tributos"), QStringLiteral("IAE"));
    addAccount(dir(), "Amortitzacions", 68, QStringLiteral("Amortizaciones"), QStringLiteral("Furgoneta"));
    addAccount(dir(), "Inversions", 20, QStringLiteral("Inversiones"), QStringLiteral("Ordenador"));
    results::runStatement(year(), 1, 12);

    dao::Database db = dao::Database::open(store::explotaFile(dir()));
    // Reading by rowid gives the order in which the run wrote the rows, which is the order under
    // test; a sort by name or group would hide a mistake in it.
    dao::Recordset rs = db.openRecordset(QStringLiteral("select * from COMPTES order by rowid"));
    QStringList got;
    for (; !rs.eof(); rs.moveNext())
        got << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(rs[QStringLiteral("situacio")].toString(), rs[QStringLiteral("VoD")].toString())
                   .arg(rs[QStringLiteral("Grup")].toLong())
                   .arg(rs[QStringLiteral("Compte")].toLong())
                   .arg(rs[QStringLiteral("NomCompte")].toString());
    // Compte is the source's own number: 1 in several groups.
    EXPECT_EQ(got,
        QStringList({QStringLiteral("A 0 70 2 Alquileres"), QStringLiteral("A 0 70 1 Ventas"),
            QStringLiteral("B 1 60 1 Mercaderías"), QStringLiteral("C 1 62 2 Agua"), QStringLiteral("C 1 62 1 Luz"),
            QStringLiteral("D 1 64 1 Sueldos"), QStringLiteral("E 1 63 1 IAE"), QStringLiteral("F 1 68 1 Furgoneta")}));
}

// A plain TEST, because the language is fixed when a company is built and each one needs its own.
// No accounts are added, so this also shows that the two great groups are written even when the
// statement has no rows.
TEST(ExplotaGreatGroups, FollowTheInterfaceLanguage)
{
    for (const auto &[language, incomeName, expenseName] :
        {std::tuple {"esp", "INGRESOS", "GASTOS"}, std::tuple {"cat", "INGRESSOS", "DESPESES"}}) {
        TestCompany company;
        CompanyOptions o;
        o.language = QString::fromLatin1(language);
        o.chartTemplates = false;
        company.build(o);
        results::runStatement({company.yearContext(), 2008, false}, 1, 12);
        dao::Database db = dao::Database::open(store::explotaFile(company.yearDir()));
        dao::Recordset rs = db.openRecordset(QStringLiteral("select NomGrup, VoD from GransGrups order by Ordre"));
        // Stops here if the count is wrong, since the checks below read the first row and then
        // move to the second.
        ASSERT_EQ(rs.recordCount(), 2);
        EXPECT_EQ(rs[QStringLiteral("NomGrup")].toString(), QString::fromUtf8(incomeName));
        EXPECT_EQ(rs[QStringLiteral("VoD")].toString(), QStringLiteral("0"));
        rs.moveNext();
        EXPECT_EQ(rs[QStringLiteral("NomGrup")].toString(), QString::fromUtf8(expenseName));
        EXPECT_EQ(rs[QStringLiteral("VoD")].toString(), QStringLiteral("1"));
        company.tearDown();
    }
}

// Months 1..12 of a row from a sparse list, TOTAL their sum.
std::array<Currency, 13> months(std::initializer_list<std::pair<int, const char *>> amounts)
{
    std::array<Currency, 13> a {};
    for (const auto &[m, v] : amounts) {
        a[std::size_t(m - 1)] = eur(v);
        a[12] += eur(v);
    }
    return a;
}

// Each case builds its own company, runs the statement and compares three things: the account
// rows, the stored results row and the results returned in memory. A result is income minus
// expenses, so months with expenses only are negative.
TEST_F(Explota, IncomeExpensesAndResultsByMonth)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> setUp;
        int first, last;
        bool shop;
        Rows rows;
        std::array<Currency, 13> results; // months and year
    };
    // The lambdas in the cases hold these names and salesAndPurchases by reference, so they must
    // stay declared before the cases and in the same scope.
    const QString ventas = QStringLiteral("Ventas"), compras = QStringLiteral("Compras"), luz = QStringLiteral("Luz");
    const QString lloguer = QStringLiteral("Lloguer d'oficina");
    const auto salesAndPurchases = [&](const fs::path &d) {
        addAccount(d, "Ingresos", 70, QStringLiteral("Ingresos"), ventas);
        addAccount(d, "Compres", 60, QStringLiteral("Compras"), compras);
    };
    const Case cases[] = {
        {"income net of VAT plus withholding",
            [&](const fs::path &d) {
                salesAndPurchases(d);
                income(d, Date(2008, 1, 15), "106", "21", "15");
            },
            1, 12, false, {{ventas, months({{1, "100"}})}, {compras, months({})}}, months({{1, "100"}})},
        {"only the months of the range",
            [&](const fs::path &d) {
                // Six months of 100 net, of which the range 3 to 5 keeps three: TOTAL is 300 and
                // not 600. The months outside the range stay at zero both in the rows and in the
                // results.
                salesAndPurchases(d);
                for (int m : {1, 2, 3, 4, 5, 6})
                    income(d, Date(2008, m, 10), "121", "21", "0");
            },
            3, 5, false, {{ventas, months({{3, "100"}, {4, "100"}, {5, "100"}})}, {compras, months({})}},
            months({{3, "100"}, {4, "100"}, {5, "100"}})},
        {"first and last days and 29 February",
            [&](const fs::path &d) {
                // The days on the edges of a month must count in that month: March gets 10 + 20 =
                // 30 from its first and last day, February gets 5 from the 29th and December 7
                // from the 31st.
                salesAndPurchases(d);
                income(d, Date(2008, 3, 1), "10", "0", "0");
                income(d, Date(2008, 3, 31), "20", "0", "0");
                income(d, Date(2008, 2, 29), "5", "0", "0");
                income(d, Date(2008, 12, 31), "7", "0", "0");
            },
            1, 12, false, {{ventas, months({{2, "5"}, {3, "30"}, {12, "7"}})}, {compras, months({})}},
            months({{2, "5"}, {3, "30"}, {12, "7"}})},
        {"received bases and the exempt part",
            [&](const fs::path &d) {
                // The first invoice is fully covered by base and VAT and gives 100. The second
                // leaves 130 - 100 - 21 = 9 exempt and gives 109. Together April has 209, and the
                // result is -209.
                salesAndPurchases(d);
                expense(d, Date(2008, 4, 1), "100", "21", "121");
                expense(d, Date(2008, 4, 2), "100", "21", "130");
            },
            1, 12, false, {{ventas, months({})}, {compras, months({{4, "209"}})}}, months({{4, "-209"}})},
        {"a shop's year counts total plus withholding beside the bases",
            [&](const fs::path &d) {
                // With the shop flag, the exempt amount is the whole total plus withholding, and
                // the bases are still added to it. The first invoice gives 0 + 50 and the second
                // 100 + 121, so June has 271.
                salesAndPurchases(d);
                expense(d, Date(2008, 6, 1), "0", "0", "50");
                expense(d, Date(2008, 6, 2), "100", "21", "121");
            },
            1, 12, true, {{ventas, months({})}, {compras, months({{6, "271"}})}}, months({{6, "-271"}})},
        {"no income account",
            [&](const fs::path &d) {
                // The income invoice names Ventas, which has no account here. It gets no row and
                // doesn't reach the result either, which is -40 and not 60.
                addAccount(d, "Compres", 60, QStringLiteral("Compras"), compras);
                income(d, Date(2008, 1, 5), "121", "21", "0");
                expense(d, Date(2008, 1, 5), "40", "0", "40");
            },
            1, 12, false, {{compras, months({{1, "40"}})}}, months({{1, "-40"}})},
        {"no expense account",
            [&](const fs::path &d) {
                // The mirror of the case before: the expense of 40 has no account, so the result
                // stays at 100.
                addAccount(d, "Ingresos", 70, QStringLiteral("Ingresos"), ventas);
                income(d, Date(2008, 1, 5), "121", "21", "0");
                expense(d, Date(2008, 1, 5), "40", "0", "40");
            },
            1, 12, false, {{ventas, months({{1, "100"}})}}, months({{1, "100"}})},
        {"two expense accounts and a name with an apostrophe",
            [&](const fs::path &d) {
                // Four accounts in two expense groups. Rows go by group and then by name, so
                // Lloguer comes before Luz although it was added later. July is 1000 - 30 - 200 =
                // 770. In August only the 500 counts: the 999 belongs to a name without an account
                // and is left out of the result too.
                salesAndPurchases(d);
                addAccount(d, "Serveis", 62, QStringLiteral("Servicios"), luz);
                addAccount(d, "Serveis", 62, QStringLiteral("Servicios"), lloguer);
                income(d, Date(2008, 7, 5), "1210", "210", "0");
                expense(d, Date(2008, 7, 6), "30", "0", "30");
                expense(d, Date(2008, 7, 7), "200", "0", "200", QStringLiteral("Luz"));
                expense(d, Date(2008, 8, 7), "500", "0", "500", lloguer);
                expense(d, Date(2008, 8, 8), "999", "0", "999", QStringLiteral("Ordenador")); // no such account
            },
            1, 12, false,
            {{ventas, months({{7, "1000"}})}, {compras, months({{7, "30"}})}, {lloguer, months({{8, "500"}})},
                {luz, months({{7, "200"}})}},
            months({{7, "770"}, {8, "-500"}})},
    };
    for (const Case &c : cases) {
        // A company of its own for each case, not the fixture's, so that accounts and invoices of
        // one case can't reach the next.
        TestCompany company;
        company.build(companyOptions());
        c.setUp(company.yearDir());
        const ExplotaRun run = results::runStatement({company.yearContext(), 2008, c.shop}, c.first, c.last);
        EXPECT_EQ(explotaRows(company.yearDir()), c.rows) << c.name;
        const std::array<Currency, 12> stored = resultsRow(company.yearDir());
        // The stored row and the returned array are checked month by month against the same
        // figures, so they can't drift apart. resultsRow leaves the year out, so the year's result
        // is checked below on the returned array only.
        for (std::size_t m = 0; m < 12; ++m) {
            EXPECT_EQ(stored[m], c.results[m]) << c.name << " month " << m + 1;
            EXPECT_EQ(run.ResultatMes[m], c.results[m]) << c.name << " month " << m + 1;
        }
        EXPECT_EQ(run.ResultatMes[12], c.results[12]) << c.name;
        company.tearDown();
    }
}

// Checks what the two routines write to Exempta for one received invoice, first as an ordinary
// year and then as a shop's. Both take the shop flag, and each acts only in its own mode.
TEST_F(Explota, ExemptAmountsInEachMode)
{
    struct Case {
        const char *name;
        const char *total, *base, *vat, *withholding;
        const char *factures, *tickets;
    };
    // The factures column is total - base - VAT + withholding, and tickets is total + withholding.
    // For "all covered" that is 106 - 100 - 21 + 15 = 0 and 106 + 15 = 121. The negative case
    // shows that the amount isn't cut off at zero: -130 + 100 + 21 = -9. The last one shows that a
    // difference of 0,0001 isn't rounded away.
    const Case cases[] = {
        {"all covered", "106", "100", "21", "15", "0", "121"},
        {"an exempt part", "130", "100", "21", "0", "9", "130"},
        {"no breakdown", "50", "0", "0", "5", "55", "55"},
        {"negative", "-130", "-100", "-21", "0", "-9", "-130"},
        {"a ten-thousandth", "100,0001", "100", "0", "0", "0,0001", "100,0001"},
    };
    for (const Case &c : cases) {
        ReceivedInvoice r;
        r.data = Date(2008, 1, 1);
        r.rates[0] = {eur(c.base), eur("21"), eur(c.vat)};
        r.Retencio = eur(c.withholding);
        r.TOTAL = eur(c.total);
        r.Exempta = eur("77"); // typed by the user: overwritten
        const qint32 ordre = addReceivedInvoice(dir(), r);
        // Opens FrasIN.mdb afresh on each call, so it reads what was committed and not what the
        // connection used by the routines may still hold.
        const auto exempt = [&] {
            dao::Database db = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
            return db.scalar(QStringLiteral("select Exempta from FrasIN where Ordre = ?"), {ordre}).toCurrency();
        };
        for (const QString &mode : {QStringLiteral("FACTURES"), QStringLiteral("TICKETS")}) {
            const bool shop = mode == QLatin1String("TICKETS");
            dao::Database db = results::openExplota(testCompany.yearContext());
            // Each routine leaves the other mode's year alone.
            {
                dao::Transaction t(db);
                // The flags are crossed on purpose: Tickets gets false and Factures gets true, so
                // neither may write anything.
                results::Exempta_Tickets(db, false);
                results::Exempta_Factures(db, true);
                t.commit();
            }
            // Closed before exempt() opens the same invoices through a connection of its own.
            db.close();
            // The invoice isn't reset between the modes. In the first pass the typed 77 must still
            // be there; in the second, what must have survived is the amount that the first pass
            // wrote.
            EXPECT_EQ(exempt(), mode == QLatin1String("FACTURES") ? eur("77") : eur(c.factures)) << c.name;
            db = results::openExplota(testCompany.yearContext());
            {
                dao::Transaction t(db);
                // Both are called with the same flag, as either may be, and just one of them
                // writes. In the second pass the new amount replaces the old one: for "an exempt
                // part" 9 becomes 130, not 139.
                results::Exempta_Factures(db, shop);
                results::Exempta_Tickets(db, shop);
                t.commit();
            }
            db.close();
            EXPECT_EQ(exempt(), eur(mode == QLatin1String("FACTURES") ? c.factures : c.tickets))
                << c.name << " " << mode.toStdString();
        }
        dao::Database db = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
        // Removes the invoice so that the next case works on its own row alone.
        testsupport::writeByHand(db, QStringLiteral("delete from FrasIN"));
    }
}

// Makes a good run, then damages the year so that the next run fails, and checks that the
// statement, the results and the invoices are all as they were before the failure.
TEST_F(Explota, AFailingRunChangesNothing)
{
    addAccount(dir(), "Ingresos", 70, QStringLiteral("Ingresos"), QStringLiteral("Ventas"));
    income(dir(), Date(2008, 1, 15), "121", "21", "0");
    results::runStatement(year(), 1, 12);
    // The state to be kept: one row, Ventas, with 100 in January.
    const Rows before = explotaRows(dir());
    ASSERT_EQ(before.size(), 1u);

    ReceivedInvoice r;
    // With a total of 40 and no base, a finished run would set Exempta to 40. The 3 typed here
    // therefore shows whether the failed run left anything behind in FrasIN.mdb, a different file
    // from the statement's.
    r.data = Date(2008, 2, 1);
    r.TOTAL = eur("40");
    r.Exempta = eur("3");
    const qint32 ordre = addReceivedInvoice(dir(), r);
    {
        // A kind's table gone: the copy of the accounts fails half-way through the run.
        dao::Database comptes = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        // The block ends right after this, so the connection to Comptes.mdb is released before the
        // run needs that file.
        comptes.deleteTable(QStringLiteral("Tributs"));
    }
    // Worth 200 net in February. It gives the failing run something new to write, so that rows
    // equal to the earlier ones mean nothing was kept, and not merely that the same figures were
    // written again.
    income(dir(), Date(2008, 2, 15), "242", "42", "0");
    EXPECT_THROW(results::runStatement(year(), 1, 12), dao::Error);
    EXPECT_EQ(explotaRows(dir()), before);
    EXPECT_EQ(resultsRow(dir())[0], eur("100"));
    dao::Database frasin = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
    EXPECT_EQ(
        frasin.scalar(QStringLiteral("select Exempta from FrasIN where Ordre = ?"), {ordre}).toCurrency(), eur("3"));
}

// Checks InformeExplota, the view that joins the account rows with their great group and adds two
// closing rows, one for the month results and one for their running sum.
TEST_F(Explota, TheViewHoldsAccountsWithTheirGreatGroupThenResultsAndCumulative)
{
    addAccount(dir(), "Ingresos", 70, QStringLiteral("Ingresos"), QStringLiteral("Ventas"));
    addAccount(dir(), "Compres", 60, QStringLiteral("Compras"), QStringLiteral("Compras"));
    income(dir(), Date(2008, 1, 15), "121", "21", "0");
    income(dir(), Date(2008, 2, 15), "242", "42", "0");
    expense(dir(), Date(2008, 2, 1), "50", "0", "50");
    results::runStatement(year(), 1, 12);
    dao::Database db = dao::Database::open(store::explotaFile(dir()));
    // The month columns need double quotes, because 01 without them would be read as a number and
    // not as a column name.
    dao::Recordset rs = db.openRecordset(QStringLiteral("select GranOrdre, NomGran, Grup, NomCompte, \"01\", \"02\", "
                                                        "\"03\", TOTAL from InformeExplota order by GranOrdre"));
    QStringList got;
    for (; !rs.eof(); rs.moveNext())
        got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(rs[QStringLiteral("GranOrdre")].toLong())
                   .arg(rs[QStringLiteral("NomGran")].toString())
                   .arg(rs[QStringLiteral("Grup")].toLong())
                   .arg(rs[QStringLiteral("NomCompte")].toString(),
                       rs[QStringLiteral("01")].toCurrency().toPlainString(),
                       rs[QStringLiteral("02")].toCurrency().toPlainString(),
                       rs[QStringLiteral("03")].toCurrency().toPlainString(),
                       rs[QStringLiteral("TOTAL")].toCurrency().toPlainString());
    // The result is 100 in January and 200 - 50 = 150 in February. The cumulative row runs 100,
    // 250 and keeps 250 in March, where nothing happens; its TOTAL is the final 250, not the sum
    // of its months. The two closing rows have group 0 and no account name, hence the double space
    // in the text.
    EXPECT_EQ(got,
        QStringList(
            {QStringLiteral("1 INGRESOS 70 Ventas 100 200 0 300"), QStringLiteral("2 GASTOS 60 Compras 0 50 0 50"),
                QStringLiteral("3 RESULTADO 0  100 150 0 250"), QStringLiteral("4 ACUMULADO 0  100 250 250 250")}));
}

} // namespace
