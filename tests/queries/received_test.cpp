// The received-invoice query without its window: the statement, the account
// list of six tables, searches over a real year and the detail panel with its
// payment status.
#include "queries/account_list.h"
#include "queries/received_detail.h"
#include "queries/search.h"
#include "queries/search_sql.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "shell/common/lookups.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace queries;
using testsupport::ReceivedInvoice;
using text::Currency;
using text::Date;

namespace {

// Amounts are written with a decimal comma. The same parser makes the stored values and the
// expected ones, so sums can be compared exactly.
Currency amount(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

// These bounds are the first and last day of the year that the callers pass as 2008, and such a
// range adds no date condition to the statement. A test starts from here and changes only the
// filter it is about.
Filters wholeYear()
{
    Filters f;
    f.from = Date(2008, 1, 1);
    f.to = Date(2008, 12, 31);
    return f;
}

} // namespace

TEST(ReceivedStatement, FiltersTogetherInTheirOrderAndEachSort)
{
    Filters f = wholeYear();
    // The apostrophe has to come out doubled inside the quoted value, as 'Suministros O''Neill'.
    f.party = QStringLiteral("Suministros O'Neill");
    f.account = QStringLiteral("Material");
    // Only the start is moved. The end stays on the last day of the year, so the statement gets a
    // single >= test and no "between".
    f.from = Date(2008, 3, 1);
    // Amounts are compared as whole ten-thousandths: 1.234,56 becomes 12345600.
    f.amount = QStringLiteral("1.234,56");
    const Statement all = buildStatement(receivedStatement(), f, 2008);
    // The text is compared character by character, so the two spaces after the table name and the
    // mixed "and" and "And" count. The conditions come in a fixed order: supplier, account, date,
    // amount.
    EXPECT_EQ(all.sql.toStdString(),
        "select * from FrasIN  where nomproveidor = 'Suministros O''Neill' and NomCompte = 'Material'"
        " And data >='2008-03-01' and total = 12345600 order by Ordre asc");
    // No operator was chosen, so the statement falls back to "=" and reports it in op.
    EXPECT_EQ(all.op, QStringLiteral("="));

    // Each order but None ends in Ordre, which settles ties between invoices with the same date.
    // None leaves out the whole "order by", and the space after the table name remains.
    const std::pair<SortOrder, const char *> sorts[] = {
        {SortOrder::None, "select * from FrasIN "},
        {SortOrder::Date, "select * from FrasIN  order by data asc, Ordre asc"},
        {SortOrder::Kind, "select * from FrasIN  order by nomcompte asc, data asc, Ordre asc"},
        {SortOrder::Party, "select * from FrasIN  order by nomproveidor asc, data asc, Ordre asc"},
        {SortOrder::Amount, "select * from FrasIN  order by total asc, data asc, Ordre asc"},
    };
    for (const auto &[sort, sql] : sorts) {
        Filters s = wholeYear();
        s.sort = sort;
        EXPECT_EQ(buildStatement(receivedStatement(), s, 2008).sql.toStdString(), sql);
    }
}

namespace {

// Searches here run against real database files of a 2008 company. The account list test rebuilds
// that company for each case, and the panel tests add treasury rows to it.
class ReceivedYear : public testsupport::CompanyTest {
protected:
    // Treasury is on because the panel tests write movements and payables. Chart templates are off
    // so that the account tables hold only what a test inserts; the "none" case relies on this
    // when it expects an empty list.
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.chartTemplates = false;
        return o;
    }

    // A table name cannot be bound as a parameter, so it is put into the text, while the account
    // name is bound. Every row gets group 60 whatever its table, so the expected grouping has to
    // come from the tables.
    void addAccounts(const char *table, const std::vector<const char *> &names)
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        for (const char *name : names)
            db.execute(QStringLiteral("insert into %1 (Grup, NomCompte) values (60, ?)").arg(QLatin1String(table)),
                {QString::fromUtf8(name)});
    }

    // The number doubles as the day in February, so it must lie between 1 and 29. The supplier's
    // name is derived from its key: supplier 4 is stored as "Proveedor 4".
    qint32 addInvoice(qint32 ordre, qint32 supplier, const char *account, const char *total)
    {
        ReceivedInvoice row;
        row.Ordre = ordre;
        row.data = Date(2008, 2, ordre);
        row.Proveidor = supplier;
        row.NomProveidor = QStringLiteral("Proveedor %1").arg(supplier);
        row.NomCompte = QString::fromUtf8(account);
        row.TOTAL = amount(total);
        return testsupport::addReceivedInvoice(testCompany.yearDir(), row);
    }

    // A result line is a row of fields separated by tabs, with the invoice number first. The
    // numbers keep the order in which the search returned them.
    QStringList numbersFound(const QString &account)
    {
        Filters f = wholeYear();
        f.account = account;
        const SearchResult r = runSearch(testCompany.yearContext(), receivedSearch(), f, 2008);
        QStringList numbers;
        for (const QString &line : r.lines)
            numbers << line.section(QLatin1Char('\t'), 0, 0);
        return numbers;
    }
};

} // namespace

TEST_F(ReceivedYear, AccountListSkipsEmptyTablesAndPartsTheListedGroups)
{
    // "_" stands for the divider line.
    struct Case {
        const char *name;
        // The map hands the tables over alphabetically, Amortitzacions before Compres, so the
        // expected order of the groups cannot be a side effect of the order of insertion.
        std::map<std::string, std::vector<const char *>> tables;
        std::vector<const char *> expected;
    };
    const QString d = accountDivider();
    ASSERT_EQ(d, QString(43, QLatin1Char('_')));
    // A divider and an empty entry stand between two groups that have accounts, never before the
    // first or after the last. Within a group the names are sorted: Mercaderías is inserted before
    // Envases but listed after it.
    const Case cases[] = {
        {"every table, the income and other accounts left out",
            {{"Compres", {"Mercaderías", "Envases"}}, {"Serveis", {"Luz"}}, {"Personal", {"Sueldos"}},
                {"Tributs", {"IBI"}}, {"Amortitzacions", {"Amort. equipos"}}, {"Inversions", {"Ordenadores"}},
                {"Ingresos", {"Ventas"}}, {"Otras", {"Caja"}}},
            {"Envases", "Mercaderías", "_", "", "Luz", "_", "", "Sueldos", "_", "", "IBI", "_", "", "Amort. equipos",
                "_", "", "Ordenadores"}},
        {"no purchase account", {{"Serveis", {"Luz"}}, {"Inversions", {"Ordenadores"}}},
            {"Luz", "_", "", "Ordenadores"}},
        {"a table between empty", {{"Compres", {"Envases"}}, {"Tributs", {"IBI"}}}, {"Envases", "_", "", "IBI"}},
        {"investments alone", {{"Inversions", {"Ordenadores"}}}, {"Ordenadores"}},
        {"none", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new company, because accounts added for the previous case would still
        // be in the tables.
        testCompany.tearDown();
        testCompany.build(companyOptions());
        for (const auto &[table, names] : c.tables)
            addAccounts(table.c_str(), names);
        QStringList expected;
        for (const char *e : c.expected)
            expected << (qstrcmp(e, "_") == 0 ? d : QString::fromUtf8(e));
        EXPECT_EQ(receivedAccountNames(testCompany.yearContext()), expected);
    }
}

TEST_F(ReceivedYear, AccountEntriesSearchTheNameCopiedIntoTheInvoice)
{
    // The same name in purchases and services: both invoices are found.
    addInvoice(1, 1, "Material", "100");
    addInvoice(2, 1, "Luz", "50");
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
        // This row is written by hand to give it group 62 with the account name of invoice 1. The
        // search compares NomCompte alone, so the different group must not keep it out.
        testsupport::writeByHand(db,
            QStringLiteral("insert into FrasIN (Ordre, data, Proveidor, NomProveidor, Grup, NomGrup, NomCompte,"
                           " TOTAL, Periode) values (3, '2008-02-03', 1, 'Proveedor 1', 62, 'Servicios',"
                           " 'Material', 30, '1T')"));
    }
    EXPECT_EQ(numbersFound(QStringLiteral("Material")), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    // The empty entry adds no test; the divider is a name no invoice has.
    EXPECT_EQ(numbersFound(QString()).size(), 3);
    EXPECT_TRUE(numbersFound(accountDivider()).isEmpty());
}

TEST_F(ReceivedYear, SearchReadsSupplierAccountAndTotal)
{
    addInvoice(1, 4, "Material", "1234,56");
    addInvoice(2, 5, "Luz", "12,5");
    Filters f = wholeYear();
    f.party = QStringLiteral("Proveedor 4");
    const SearchResult r = runSearch(testCompany.yearContext(), receivedSearch(), f, 2008);
    ASSERT_EQ(r.count(), 1);
    // Fields 0 and 1, the number and the date, are skipped. The two tabs in a row enclose the
    // empty description, as addInvoice sets none.
    EXPECT_EQ(r.lines.first().section(QLatin1Char('\t'), 2), QStringLiteral("Proveedor 4\tMaterial\t\t1.234,56"));
    EXPECT_EQ(r.sum, amount("1234,56"));
    dao::Database db = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
    // A search also leaves its statement in the database as a stored query. Opening that by name
    // must give the same single row.
    EXPECT_EQ(db.openRecordset(storedQueryName()).recordCount(), 1);
}

namespace {

class ReceivedPanelTest : public ReceivedYear {
protected:
    // Invoice 5 of supplier 7: one rate, 100 + 21 VAT, 20 exempt, 15 % withholding.
    void addDetailed(bool withSlot = true)
    {
        ReceivedInvoice row;
        row.Ordre = 5;
        row.data = Date(2008, 4, 2);
        row.Proveidor = 7;
        row.NomProveidor = QStringLiteral("Suministros");
        // The three values are base, rate and VAT: 100 at 21 % gives 21.
        if (withSlot)
            row.rates[0] = {amount("100"), amount("21"), amount("21")};
        // These two slots have a rate but no base, so the panel has to list 10% and 4% with zero
        // amounts. The fourth slot is left untouched and shows as 0%.
        row.rates[1].rate = amount("10");
        row.rates[2].rate = amount("4");
        // The half unit is there for the peseta test, where the amount must be rounded to a whole
        // number.
        row.Exempta = amount("20,5");
        row.TipusIRPF = amount("15");
        row.BaseIRPF = amount("100");
        row.Retencio = amount("15");
        row.descripcio = QStringLiteral("A-77");
        testsupport::addReceivedInvoice(testCompany.yearDir(), row);
    }

    // The detail and the payment status are read again on each call, so a test can change
    // movements between calls and see the effect. An ASSERT cannot be used in a function that
    // returns a value, hence the EXPECT followed by an empty panel.
    ReceivedPanel panel(bool tickets = false)
    {
        const store::YearContext ctx = testCompany.yearContext();
        const std::optional<ReceivedDetail> d = readReceivedDetail(ctx, 5);
        EXPECT_TRUE(d.has_value());
        if (!d)
            return {};
        return receivedPanel(*d, tickets, receivedCollection(ctx, 5, d->Proveidor, QStringLiteral("2008")));
    }

    // The movement names invoice number 5, the one addDetailed stores. Supplier and account are
    // parameters because the status depends on both matching; account 1 is the cash account.
    testsupport::Movement payment(qint32 supplier, qint32 account = 1)
    {
        testsupport::Movement m;
        m.data = Date(2008, 4, 10);
        m.FrasIn = 5;
        m.proveedor = supplier;
        m.entidad = account;
        m.H = amount("50");
        return m;
    }
};

} // namespace

TEST_F(ReceivedPanelTest, OneRateGivesFourRateRowsAndTheExemptRow)
{
    addDetailed();
    const ReceivedPanel p = panel();
    EXPECT_EQ(p.id, QStringLiteral("ID: 5"));
    EXPECT_EQ(p.supplier, QStringLiteral("Suministros"));
    EXPECT_EQ(p.grup, QStringLiteral("60 - Compras"));
    EXPECT_EQ(p.compte, QStringLiteral("1 - Compras"));
    EXPECT_EQ(p.descripcio, QStringLiteral("FACTURA: A-77"));
    // Row 0 is the heading, then come the four rate slots in order, used or not, and the exempt
    // amount is last with a fixed 0%.
    EXPECT_EQ(p.vatRows,
        QStringList({QStringLiteral("\tBASE\tIVA"), QStringLiteral("21%\t100,00\t21,00"),
            QStringLiteral("10%\t0,00\t0,00"), QStringLiteral("4%\t0,00\t0,00"), QStringLiteral("0%\t0,00\t0,00"),
            QStringLiteral("0%\t20,50\t0,00")}));
    EXPECT_EQ(p.irpfRows, QStringList({QStringLiteral("\tBASE IRPF\tQUOTA"), QStringLiteral("15%\t100,00\t15,00")}));
    // The withholding is subtracted: 100 + 21 + 20,50 - 15 = 126,50.
    EXPECT_EQ(p.total, QStringLiteral("TOTAL: 126,50"));

    // With the tickets flag the rate rows disappear. Only the heading and the exempt row remain,
    // and that row carries a text instead of a percentage.
    EXPECT_EQ(panel(true).vatRows,
        QStringList({QStringLiteral("\tBASE\tIVA"), strings::str(231) + QStringLiteral("\t20,50\t0,00")}));
    // No invoice 6 was added, and a missing invoice gives an empty optional rather than an empty
    // detail.
    EXPECT_FALSE(readReceivedDetail(testCompany.yearContext(), 6));
}

TEST_F(ReceivedPanelTest, PesetasShowWholeAndTheExemptVatStaysFixed)
{
    // The currency is an option of the new year, so the company has to be built again before the
    // invoice is added.
    testCompany.tearDown();
    testsupport::CompanyOptions o = companyOptions();
    o.newYear.currency = QStringLiteral("Ptes.");
    testCompany.build(o);
    addDetailed();
    const ReceivedPanel p = panel();
    EXPECT_EQ(p.vatRows.at(1), QStringLiteral("21%\t100\t21"));
    // Halves round up: 20,50 shows as 21, and the total of 126,50 as 127. The exempt row's VAT is
    // a fixed text and keeps its two decimals even in pesetas.
    EXPECT_EQ(p.vatRows.last(), QStringLiteral("0%\t21\t0,00"));
    EXPECT_EQ(p.total, QStringLiteral("TOTAL: 127"));
}

TEST_F(ReceivedPanelTest, PaymentStatus)
{
    addDetailed();
    const QString pending = strings::str(6676);
    const QString cash = shell::Nom_Entitat(1, testCompany.yearDir());
    // An empty name would make this test meaningless, since a movement on an account without a
    // name counts as pending.
    ASSERT_FALSE(cash.isEmpty());

    // A payable and no movement: pending.
    testsupport::PortfolioRow payable;
    payable.In_Out = QStringLiteral("In");
    payable.proveedor = 7;
    payable.FrasIn = 5;
    payable.Total = amount("106,50");
    payable.Pendiente = amount("56,50");
    // The key is kept because the last step deletes this payable to turn a part payment into a
    // full one.
    const qint32 payableId = testsupport::addPortfolioRow(testCompany.yearDir(), payable);
    EXPECT_EQ(panel().status, pending);

    // This year's payment of another supplier's invoice 5 (last year's
    // number) is not ours, nor this year's payment of last year's invoice 5
    // of the same supplier, nor a movement on an account that is gone.
    testsupport::addMovement(testCompany.yearDir(), payment(9));
    testsupport::Movement lastYears = payment(7);
    // Number and supplier both match the invoice here, so the year is the only thing that tells
    // this payment apart.
    lastYears.Ejercicio = QStringLiteral("2007");
    testsupport::addMovement(testCompany.yearDir(), lastYears);
    EXPECT_EQ(panel().status, pending);
    // Supplier and year match this time, but account 99 is not in the register.
    testsupport::addMovement(testCompany.yearDir(), payment(7, 99));
    EXPECT_EQ(panel().status, pending);

    // Ours on the cash account, the payable still open: paid in part.
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        // The movement on account 99 has to go first. It has the lower Id and would go on deciding
        // the status, whatever is added after it.
        testsupport::writeByHand(db, QStringLiteral("delete from movimientos where entidad = 99"));
    }
    testsupport::addMovement(testCompany.yearDir(), payment(7));
    EXPECT_EQ(panel().status, strings::str(6705) + QLatin1Char(' ') + cash);

    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        // The movement itself does not change. With no open payable left, the same payment now
        // reads as paid in full.
        testsupport::writeByHand(db, QStringLiteral("delete from cartera where Id = ?"), {payableId});
    }
    EXPECT_EQ(panel().status, strings::str(6677) + QLatin1Char(' ') + cash);
}

TEST_F(ReceivedPanelTest, TheFirstMovementByIdNamesTheAccount)
{
    addDetailed();
    // The order of these two calls is the point of the test: the movement on the unknown account
    // gets the lower Id, so the valid payment after it is not looked at.
    testsupport::addMovement(testCompany.yearDir(), payment(7, 99));
    testsupport::addMovement(testCompany.yearDir(), payment(7));
    // The first is on an account not in the register: no name, pending.
    EXPECT_EQ(panel().status, strings::str(6676));
}
