// The import: the golden files read back into a year, the refusals that leave
// every table as it was, and kills at every point of the write.
#include "exchange/import.h"

#include "exchange/export.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/cp1252.h"
#include "platform/text/paths.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/settings/settings_files.h"
#include "store/carried_currencies.h"
#include "store/upgrade.h"
#include "tests/dao/kill_at_step.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_set>

namespace fs = std::filesystem;
using namespace exchange;
using namespace testsupport;

namespace {

fs::path golden(const char *name)
{
    return fs::path(VELMORA_EXCHANGE_GOLDEN) / name;
}

// A field's text, from a literal or a QString.
struct Text {
    Text(const char *c)
        : s(QString::fromUtf8(c))
    {
    }
    Text(QString q)
        : s(std::move(q))
    {
    }
    QString s;
};

// One record line: each named field's text in its columns, the others blank.
QByteArray record(Kind kind, const std::map<std::string, Text> &fields, bool treasury = true)
{
    const Layout &l = layout(kind);
    QByteArray line = l.tag;
    for (const Column &c : l.columns) {
        if (c.treasuryOnly && !treasury)
            continue;
        const std::string key = c.form == Form::TableName ? std::string("table") : std::string(c.field);
        QByteArray bytes = text::toCp1252(fields.count(key) ? fields.at(key).s : QString()).left(c.width);
        line += bytes + QByteArray(c.width - bytes.size(), ' ');
    }
    return line;
}

// folder: where the file was written, as the header's third line names it.
QByteArray partialHeader(const char *folder = "C:\\Velmora\\Kestlo\\LLibres\\87654321\\2008\\")
{
    return QByteArray("INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF ") + folder
        + "\r\nINF 87654321X\r\nINF V5.0\r\nCNT PAR\r\nDAT CLI\r\nDAT PRO\r\nDAT PLC\r\n";
}

void writeFile(const fs::path &file, const QByteArray &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes.toStdString();
}

class ImportTest : public CompanyTest {
protected:
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        return o;
    }

    dao::Database open(const char *file) const { return dao::Database::open(testCompany.yearFile(file)); }

    // Every row of a table, one text a row, in key order.
    QStringList rows(const char *file, const QString &table, const char *order) const
    {
        dao::Database db = open(file);
        if (!db.tableExists(table))
            return {};
        dao::Recordset rs
            = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, QLatin1String(order)));
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.field(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }

    // Every table the import may touch.
    QStringList everything() const
    {
        QStringList out = rows("gest.mdb", QStringLiteral("Clients"), "client")
            + rows("gest.mdb", QStringLiteral("Proveidors"), "proveidor");
        for (const char *t : accountTables())
            out << QString::fromLatin1(t) << rows("Comptes.mdb", QString::fromLatin1(t), "Compte");
        return out;
    }

    ImportPlan import(const fs::path &file, const ImportChoice &choice, QStringList *progress = nullptr)
    {
        const store::YearContext ctx = testCompany.yearContext();
        ImportPlan plan = checkFile(ctx, file, choice);
        if (plan.clean())
            writePlan(ctx, plan, [&](const QString &item) {
                if (progress)
                    progress->append(item);
            });
        return plan;
    }

    fs::path file() const { return testCompany.root() / "import.dat"; }
};

ImportChoice partial(bool customers, bool suppliers, bool accounts)
{
    return {false, customers, suppliers, accounts};
}

} // namespace

TEST_F(ImportTest, APartialFileAddsItsKindUnderNewNumbersWithItsTextsAsTheWindowsStoreThem)
{
    Supplier existing;
    existing.nom = QStringLiteral("Ya estaba");
    addSupplier(testCompany.yearDir(), existing);
    QStringList progress;
    const ImportPlan plan = import(golden("suppliers.dat"), partial(false, true, false), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();

    dao::Database db = open("gest.mdb");
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Proveidors ORDER BY proveidor"));
    ASSERT_EQ(rs.recordCount(), 2);
    rs.moveNext();
    EXPECT_EQ(rs.field(QStringLiteral("proveidor")).toLong(), 2); // the file's 1 is taken: the table numbers it
    EXPECT_EQ(rs.field(QStringLiteral("nom")).toString(), QString::fromUtf8("Suministros O´Neill"));
    EXPECT_EQ(rs.field(QStringLiteral("telefon")).toString(), QStringLiteral("964 111 222"));
    EXPECT_TRUE(rs.field(QStringLiteral("Retencio")).toBool()); // stored, no longer dropped
    EXPECT_EQ(rs.field(QStringLiteral("saldo")).toCurrency(), text::Currency::fromRaw(1));
    EXPECT_EQ(progress, QStringList {QString::fromUtf8("PRO:  Suministros O´Neill")});
}

TEST_F(ImportTest, ACustomerOfACompanyWithoutTreasuryComesWithABalanceOfNothing)
{
    QStringList progress;
    const ImportPlan plan = import(golden("customers-no-treasury.dat"), partial(true, false, false), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    const QStringList got = rows("gest.mdb", QStringLiteral("Clients"), "client");
    ASSERT_EQ(got.size(), 2);
    dao::Database db = open("gest.mdb");
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Clients ORDER BY client"));
    EXPECT_TRUE(rs.field(QStringLiteral("nom")).toString().startsWith(QString::fromUtf8("L´Hospitalet Ñandú € ")));
    EXPECT_EQ(rs.field(QStringLiteral("telefon")).toString(), QStringLiteral("34964000000"));
    EXPECT_TRUE(rs.field(QStringLiteral("RE")).toBool());
    EXPECT_EQ(rs.field(QStringLiteral("saldo")).toCurrency(), text::Currency());
    rs.moveNext();
    EXPECT_EQ(rs.field(QStringLiteral("nom")).toString(), QStringLiteral("Blancos")); // blanks at either end are lost
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress[1], QStringLiteral("CLI: 2 Blancos")); // the number as the file has it
}

// A peer's file holds what its clerks typed as they typed it; here a typed
// apostrophe is stored as "´" and "%" and "+" are dropped, so the name is
// stored as a clerk here would type it.
TEST_F(ImportTest, TypedTextsComeCleanedAsTheWindowsStoreThem)
{
    writeFile(file(),
        partialHeader()
            + record(Kind::Customers,
                {{"client", "7"}, {"nom", "L'Hospitalet 100% Serveis"}, {"direccio", "Carrer d'Amunt, 3"},
                    {"telefon", "+34934000000"}, {"email", "compres+web@lh.cat"}, {"NIF", "B12345678"}})
            + "\r\n"
            + record(Kind::Suppliers,
                {{"proveidor", "8"}, {"nom", "Cal D'Ors"}, {"web", "www.dors.cat/100%"}, {"Retencio", "Falso"}})
            + "\r\n"
            + record(Kind::Accounts,
                {{"table", "Serveis"}, {"Grup", "62"}, {"NomGrup", "Serveis"}, {"Compte", "40"},
                    {"NomCompte", "Serveis d'arquitectura 100%"}, {"Tipus", "Serveis + exteriors"}})
            + "\r\n");
    QStringList progress;
    const ImportPlan plan = import(file(), partial(true, true, true), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();

    dao::Database gest = open("gest.mdb");
    EXPECT_EQ(
        gest.scalar(QStringLiteral("SELECT nom || '|' || direccio || '|' || telefon || '|' || email || '|' || NIF "
                                   "FROM Clients"))
            .toString(),
        QString::fromUtf8("L´Hospitalet 100 Serveis|Carrer d´Amunt, 3|34934000000|compresweb@lh.cat|B12345678"));
    EXPECT_EQ(gest.scalar(QStringLiteral("SELECT nom || '|' || web FROM Proveidors")).toString(),
        QString::fromUtf8("Cal D´Ors|www.dors.cat/100"));
    dao::Database comptes = open("Comptes.mdb");
    EXPECT_EQ(comptes.scalar(QStringLiteral("SELECT NomCompte || '|' || Tipus FROM Serveis")).toString(),
        QString::fromUtf8("Serveis d´arquitectura 100|Serveis  exteriors"));
    // The progress shows the texts as stored, the number as the file has it.
    EXPECT_EQ(progress,
        (QStringList {QString::fromUtf8("CLI: 7 L´Hospitalet 100 Serveis"), QString::fromUtf8("PRO:  Cal D´Ors"),
            QString::fromUtf8("CTA:  62.40 Serveis d´arquitectura 100")}));
}

TEST_F(ImportTest, AccountsReplaceTheTablesAfterABackupAndOnlyTickedKindsAreRead)
{
    const QStringList clientsBefore = rows("gest.mdb", QStringLiteral("Clients"), "client");
    const QStringList comprasBefore = rows("Comptes.mdb", QStringLiteral("Compres"), "Compte");
    ASSERT_FALSE(comprasBefore.isEmpty()); // the chart of accounts the year starts with
    QStringList progress;
    // The file of everything brings customers too: they are not ticked.
    const ImportPlan plan = import(golden("full.dat"), partial(false, false, true), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_EQ(rows("gest.mdb", QStringLiteral("Clients"), "client"), clientsBefore);

    const fs::path backup = testCompany.yearFile("_Comptes.bck");
    ASSERT_TRUE(fs::exists(backup));
    {
        dao::Database bck = dao::Database::open(backup);
        EXPECT_EQ(bck.scalar(QStringLiteral("SELECT count(*) FROM Compres")).toLong(), comprasBefore.size());
    }
    QStringList all;
    for (const char *t : accountTables())
        all += rows("Comptes.mdb", QString::fromLatin1(t), "Compte");
    EXPECT_EQ(all.size(), progress.size());
    for (const QString &item : progress)
        EXPECT_TRUE(item.startsWith(QStringLiteral("CTA:  "))) << item.toStdString();
    dao::Database db = open("Comptes.mdb");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Otras WHERE Grup = 550")).toLong(), 1);
}

TEST_F(ImportTest, AFileWithoutAccountLinesLeavesTheAccountsAlone)
{
    // A tag in lower case, or after a blank, is no tag: those lines are skipped.
    writeFile(file(),
        partialHeader() + record(Kind::Customers, {{"client", "4"}, {"nom", "Solo"}}) + "\r\n"
            + record(Kind::Customers, {{"client", "5"}, {"nom", "Minúsculas"}}).replace("5CLI", "5cli") + "\r\n" + " "
            + record(Kind::Customers, {{"client", "6"}, {"nom", "Desplazado"}}) + "\r\n");
    const QStringList before = everything();
    const ImportPlan plan = import(file(), partial(true, false, true));
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_EQ(plan.skippedLines, 2);
    EXPECT_FALSE(plan.emptiesAccounts);
    EXPECT_FALSE(fs::exists(testCompany.yearFile("_Comptes.bck")));
    const QStringList now = everything();
    ASSERT_EQ(now.size(), before.size() + 1);
    EXPECT_TRUE(now[0].startsWith(QStringLiteral("1|Solo|"))) << now[0].toStdString();
    EXPECT_EQ(now.mid(1), before);
}

TEST_F(ImportTest, AnEmptyGroupNameStandsAsADashAndFractionsStay)
{
    writeFile(file(),
        partialHeader()
            + record(Kind::Accounts,
                {{"table", "Serveis"}, {"Grup", "62"}, {"Compte", "9"}, {"NomCompte", "Luz"}, {"Saldo", "-12,3456"}})
            + "\r\n");
    QStringList progress;
    const ImportPlan plan = import(file(), partial(false, false, true), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_EQ(progress, QStringList {QStringLiteral("CTA:  62.9 Luz")});
    dao::Database db = open("Comptes.mdb");
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Serveis"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field(QStringLiteral("NomGrup")).toString(), QStringLiteral("-"));
    EXPECT_EQ(rs.field(QStringLiteral("Saldo")).toCurrency(), text::Currency::fromRaw(-123456));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Compres")).toLong(), 0);
}

// The currency of the year a partial file was written from: told by the
// file (cents, a year from 2002: euros), else by the company's own settings
// of that year whatever installation wrote the file, else asked. Nothing
// asked where no amount depends on it. Written unanswered, the import is
// refused naming the year, and nothing changes.
TEST_F(ImportTest, ThePartialFilesCurrencyIsToldByTheFileElseByTheCompanyElseAsked)
{
    const fs::path company = testCompany.companyDir();
    ASSERT_TRUE(shell::appendYear(company, {QStringLiteral("2000"), QStringLiteral("Ptes.")}));
    {
        dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        store::noteCarriedCurrency(cartera, QStringLiteral("main"), QStringLiteral("1999"), QStringLiteral("Euros"));
    }
    const struct {
        const char *name;
        const char *folder, *customer, *balance;
        std::vector<QString> asked;
        const char *stored; // null: refused
    } cases[] = {
        {"the company keeps 2000 in pesetas, the file written elsewhere", "C:\\Gestion\\Velmora\\2000\\", "Peña",
            "1200", {}, "7,21"},
        {"an earlier import noted 1999 in euros", "C:\\Otra\\1999\\", "Àngels", "1200", {}, "1200"},
        {"cents: euros", "C:\\Otra\\2001\\", "Núñez", "1200,5", {}, "1200,5"},
        {"a year from 2002", "C:\\Otra\\2003\\", "García", "1200", {}, "1200"},
        {"no amount but zero", "C:\\Otra\\2001\\", "Muñoz", "0", {}, "0"},
        {"no year named", "C:\\Otra\\", "Ibáñez", "1200", {}, "1200"},
        {"nothing tells 2001", "C:\\Otra\\Kestlo\\LLibres\\87654321\\2001\\", "Peña Hermanos", "1200",
            {QStringLiteral("2001")}, nullptr},
    };
    const store::YearContext ctx = testCompany.yearContext();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.customer);
        writeFile(file(),
            partialHeader(c.folder) + record(Kind::Customers, {{"client", "1"}, {"nom", name}, {"saldo", c.balance}})
                + "\r\n");
        const ImportPlan plan = checkFile(ctx, file(), partial(true, false, false));
        ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
        EXPECT_EQ(currencyQuestions(ctx, plan), c.asked);
        const QStringList before = everything();
        if (!c.stored) {
            try {
                writePlan(ctx, plan, {});
                ADD_FAILURE() << "imported";
            } catch (const ImportRefused &e) {
                EXPECT_EQ(QString::fromStdString(e.what()), strings::str(1721).arg(QStringLiteral("2001")));
            }
            EXPECT_EQ(everything(), before);
            continue;
        }
        writePlan(ctx, plan, {});
        EXPECT_EQ(
            open("gest.mdb").scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {name}).toCurrency(),
            text::Currency::parse(QString::fromLatin1(c.stored)));
    }
    // What the company told was read, never noted anew.
    EXPECT_EQ(store::carriedCurrencies(company),
        (std::map<QString, QString> {{QStringLiteral("1999"), QStringLiteral("Euros")}}));
}

// A whole-unit file of 2001 written on another installation, into a company
// that never had 2001: the answer decides the currency its amounts are
// stored from, converted once, and is noted with the company's portfolio as
// the answer on a carried year is, so the next import of it asks nothing and
// stores the same figures.
TEST_F(ImportTest, TheAnsweredCurrencyOfAPartialFileIsStoredConvertedOnceAndNoted)
{
    const struct {
        const char *name;
        const char *year;
        bool pesetas;
        const char *stored, *noted;
    } cases[] = {
        {"pesetas", "2001", true, "7,21", "Ptes."},
        {"euros kept in whole units", "1999", false, "1200", "Euros"},
    };
    const store::YearContext ctx = testCompany.yearContext();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString year = QString::fromLatin1(c.year);
        const QByteArray folder = QStringLiteral("C:\\Velmora\\Kestlo\\LLibres\\87654321\\%1\\").arg(year).toLatin1();
        const auto customerFile = [&](const QString &name) {
            writeFile(file(),
                partialHeader(folder.constData())
                    + record(Kind::Customers, {{"client", "1"}, {"nom", name}, {"saldo", "1200"}}) + "\r\n");
        };
        const auto balanceOf = [&](const QString &name) {
            return open("gest.mdb")
                .scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {name})
                .toCurrency();
        };
        const text::Currency stored = text::Currency::parse(QString::fromLatin1(c.stored));
        customerFile(QStringLiteral("Peña ") + year);
        ImportPlan plan = checkFile(ctx, file(), partial(true, false, false));
        ASSERT_EQ(currencyQuestions(ctx, plan), std::vector<QString> {year});
        plan.inPesetas[year] = c.pesetas;
        const ImportOutcome outcome = writePlan(ctx, plan, {});
        EXPECT_EQ(balanceOf(QStringLiteral("Peña ") + year), stored);
        QString told = strings::str(6611) + QStringLiteral("\n\n") + strings::str(1650).arg(1);
        if (c.pesetas)
            told += QStringLiteral("\n\n") + strings::str(1662).arg(year, strings::str(1476), strings::str(1477));
        EXPECT_EQ(closingMessage(outcome, 0), told);
        EXPECT_EQ(store::carriedCurrencies(testCompany.companyDir()).at(year), QString::fromLatin1(c.noted));

        // The next file of that year: nothing asked, the same figure stored.
        customerFile(QStringLiteral("Àngels ") + year);
        const ImportPlan again = checkFile(ctx, file(), partial(true, false, false));
        EXPECT_TRUE(currencyQuestions(ctx, again).empty());
        writePlan(ctx, again, {});
        EXPECT_EQ(balanceOf(QStringLiteral("Àngels ") + year), stored);
    }
}

// The answer meets a currency another program noted for the year while the
// question was up: the noted one stands, the amounts come in it, and the
// closing box says so.
TEST_F(ImportTest, APartialFilesAnswerGivesWayToACurrencyNotedMeanwhile)
{
    writeFile(file(),
        partialHeader("C:\\Otra\\2001\\")
            + record(Kind::Customers, {{"client", "1"}, {"nom", "Àngels"}, {"saldo", "1200"}}) + "\r\n");
    const store::YearContext ctx = testCompany.yearContext();
    ImportPlan plan = checkFile(ctx, file(), partial(true, false, false));
    ASSERT_EQ(currencyQuestions(ctx, plan), std::vector<QString> {QStringLiteral("2001")});
    {
        dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        store::noteCarriedCurrency(cartera, QStringLiteral("main"), QStringLiteral("2001"), QStringLiteral("Euros"));
    }
    plan.inPesetas[QStringLiteral("2001")] = true;
    const ImportOutcome outcome = writePlan(ctx, plan, {});
    EXPECT_EQ(open("gest.mdb")
                  .scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {QStringLiteral("Àngels")})
                  .toCurrency(),
        text::Currency::fromUnits(1200));
    EXPECT_EQ(closingMessage(outcome, 0),
        strings::str(6611) + QStringLiteral("\n\n") + strings::str(1650).arg(1) + QStringLiteral("\n\n")
            + strings::str(1474).arg(QStringLiteral("2001"), strings::str(1477)));
    EXPECT_EQ(store::carriedCurrencies(testCompany.companyDir()),
        (std::map<QString, QString> {{QStringLiteral("2001"), QStringLiteral("Euros")}}));
}

TEST_F(ImportTest, AFaultyFileIsRefusedWholeNamingItsLineAndColumn)
{
    const QByteArray good = record(Kind::Customers, {{"client", "1"}, {"nom", "Bueno"}});
    const QByteArray account = record(Kind::Accounts, {{"table", "Compres"}, {"Grup", "600"}, {"Compte", "3"}});
    struct Case {
        const char *name;
        QByteArray line;
        int column;
        Reason reason;
    } cases[] = {
        {"letters in a key", record(Kind::Customers, {{"client", "12a"}}), 5, Reason::NotWhole},
        {"a key beyond Long", record(Kind::Customers, {{"client", "2147483648"}}), 5, Reason::OutOfRange},
        {"a grouped amount", record(Kind::Customers, {{"client", "2"}, {"saldo", "1.234,5"}}), 501, Reason::NotAmount},
        {"a point for a comma",
            record(Kind::Accounts, {{"table", "Compres"}, {"Grup", "600"}, {"Compte", "4"}, {"Debe", "12.5"}}), 151,
            Reason::NotAmount},
        {"a 41-character name", record(Kind::Suppliers, {{"proveidor", "2"}, {"nom", QString(41, QLatin1Char('n'))}}),
            16, Reason::TooLong},
        {"a flag in other words", record(Kind::Suppliers, {{"proveidor", "2"}, {"Retencio", "True"}}), 501,
            Reason::NotFlag},
        {"a table name with a statement",
            record(Kind::Accounts, {{"table", "Compres; drop table Clients"}, {"Grup", "600"}, {"Compte", "5"}}), 5,
            Reason::UnknownTable},
        {"a table name in other letters",
            record(Kind::Accounts, {{"table", "compres"}, {"Grup", "600"}, {"Compte", "5"}}), 5, Reason::UnknownTable},
        {"a group without its number", record(Kind::Accounts, {{"table", "Compres"}, {"Compte", "6"}}), 31,
            Reason::Empty},
        {"a repeated key", good, 5, Reason::RepeatedKey},
        {"a repeated key written otherwise", record(Kind::Customers, {{"client", "01"}}), 5, Reason::RepeatedKey},
        {"a repeated account", account, 91, Reason::RepeatedKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(), partialHeader() + good + "\r\n" + account + "\r\n" + c.line + "\r\n");
        const QStringList before = everything();
        const ImportPlan plan = import(file(), partial(true, true, true));
        ASSERT_EQ(plan.faults.size(), 1u);
        EXPECT_EQ(plan.faults[0].line, 12);
        EXPECT_EQ(plan.faults[0].column, c.column);
        EXPECT_EQ(plan.faults[0].reason, c.reason);
        EXPECT_TRUE(faultText(plan.faults[0]).contains(QStringLiteral("12")))
            << faultText(plan.faults[0]).toStdString();
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(fs::exists(testCompany.yearFile("_Comptes.bck")));
    }
}

TEST_F(ImportTest, AnAccountOfATableTheYearLacksIsRefused)
{
    open("Comptes.mdb").deleteTable(QStringLiteral("Otras")); // an older account database
    const QStringList before = everything();
    const ImportPlan plan = import(golden("full.dat"), partial(false, false, true));
    ASSERT_EQ(plan.faults.size(), 3u); // the file's three accounts of Otras, each told
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.faults[i].line, 16 + i);
        EXPECT_EQ(plan.faults[i].column, 5);
        EXPECT_EQ(plan.faults[i].reason, Reason::MissingTable);
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(ImportTest, TheChoiceIsCheckedAgainstTheFile)
{
    struct Case {
        const char *content;
        ImportChoice choice;
        ImportCheck expected;
    } cases[] = {
        {"PAR", partial(false, false, false), ImportCheck::NothingChosen},
        {"ALL", partial(false, false, false), ImportCheck::NothingChosen}, // for any file
        {"PAR", {true, false, false, false}, ImportCheck::EverythingFromPartial},
        {"PAR", partial(false, true, false), ImportCheck::Go},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkChoice(QString::fromLatin1(c.content), c.choice), c.expected) << c.content;
}

// The import reads its file a mebibyte at a time, twice: a line and its line
// end may be split between two reads anywhere, and one line may be longer
// than a read.
TEST_F(ImportTest, AFileOfManyReadsGivesEveryLineWhereverItsReadsEnd)
{
    constexpr qsizetype read = qsizetype(1) << 20;
    const QByteArray header = partialHeader();
    auto customer = [](int i) {
        return record(Kind::Customers, {{"client", QString::number(i)}, {"nom", QStringLiteral("Peña %1").arg(i)}})
            + "\r\n";
    };
    const qsizetype line = customer(1).size();
    // A line of no kind ahead of them puts a CR at the last byte of the
    // first read and its LF at the first of the next.
    const qsizetype before = (read - header.size() - 2) / line;
    const qsizetype filler = read + 1 - header.size() - 2 - before * line;
    QByteArray bytes = header + QByteArray(filler, 'X') + "\r\n";
    const int customers = static_cast<int>(before) + 1200;
    for (int i = 1; i <= customers; ++i)
        bytes += customer(i);
    ASSERT_EQ(bytes.at(read - 1), '\r');
    ASSERT_EQ(bytes.at(read), '\n');
    ASSERT_GT(bytes.size(), read + read / 2);
    writeFile(file(), bytes);

    const store::YearContext ctx = testCompany.yearContext();
    const ImportPlan kept = checkFile(ctx, file(), partial(true, false, false));
    ASSERT_TRUE(kept.clean()) << faultsMessage(kept.faults).toStdString();
    EXPECT_EQ(kept.rows.size(), static_cast<std::size_t>(customers));
    const ImportPlan plan = checkFile(ctx, file(), partial(true, false, false), KeepRows::No);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_TRUE(plan.rows.empty());
    EXPECT_EQ(plan.rowCount, static_cast<std::size_t>(customers));
    EXPECT_EQ(plan.skippedLines, 1);
    QStringList progress;
    writePlan(ctx, plan, [&](const QString &item) { progress << item; });
    ASSERT_EQ(progress.size(), customers);
    EXPECT_EQ(progress.at(static_cast<int>(before) - 1), QStringLiteral("CLI: %1 Peña %1").arg(before));
    const QStringList names = [&] {
        QStringList out;
        dao::Database db = open("gest.mdb");
        for (dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT nom FROM Clients ORDER BY client")); !rs.eof();
             rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }();
    ASSERT_EQ(names.size(), customers);
    for (int i : {1, static_cast<int>(before), static_cast<int>(before) + 1, customers})
        EXPECT_EQ(names.at(i - 1), QStringLiteral("Peña %1").arg(i));

    // A line longer than a read is measured whole.
    const qsizetype longLine = read + read / 2;
    writeFile(file(), header + customer(1) + QByteArray(longLine - 4, 'x').prepend("5CLI") + "\r\n" + customer(2));
    const ImportPlan refused = checkFile(ctx, file(), partial(true, false, false), KeepRows::No);
    ASSERT_EQ(refused.faults.size(), 1u);
    EXPECT_EQ(refused.faults[0].reason, Reason::LineTooLong);
    EXPECT_EQ(refused.faults[0].line, 11);
    EXPECT_EQ(refused.faults[0].length, longLine);
}

// The write reads the file again: one that no longer reads as it was checked
// is refused, every table as it was.
TEST_F(ImportTest, AFileChangedSinceItsCheckIsRefusedAndChangesNothing)
{
    auto customer = [](int i, const QString &name) {
        return record(Kind::Customers, {{"client", QString::number(i)}, {"nom", name}}) + "\r\n";
    };
    const QByteArray checked
        = partialHeader() + customer(1, QStringLiteral("Peña")) + customer(2, QStringLiteral("Peña"));
    struct Case {
        const char *name;
        std::optional<QByteArray> bytes; // none: the file is gone
    } cases[] = {
        {"a name changed", partialHeader() + customer(1, QStringLiteral("Pena")) + customer(2, QStringLiteral("Peña"))},
        {"a line added", checked + customer(3, QStringLiteral("Núñez"))},
        {"a line repeated", checked + customer(2, QStringLiteral("Peña"))},
        {"its last line cut", checked.chopped(30)},
        {"the file gone", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(), checked);
        const QStringList before = everything();
        const ImportPlan plan = checkFile(testCompany.yearContext(), file(), partial(true, false, false), KeepRows::No);
        ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
        if (c.bytes)
            writeFile(file(), *c.bytes);
        else
            fs::remove(file());
        try {
            writePlan(testCompany.yearContext(), plan, {});
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), strings::str(9977));
        }
        EXPECT_EQ(everything(), before);
    }
}
// ---- an import of everything

namespace {

QByteArray fullHeader(const char *origin = "C:\\Velmora\\Kestlo\\LLibres\\12345678\\2008\\")
{
    return QByteArray("INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF ") + origin
        + "\r\nINF 87654321X\r\nINF V5.0\r\nCNT ALL\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n";
}

// The origin the header's third line gives: its characters 8 to 13.
ImportChoice everythingFrom(const QString &origin = QStringLiteral("ora\\Ke"))
{
    return {true, false, false, false, origin};
}

// The record lines of the kinds an import of everything reads now.
QList<QByteArray> readableLines(const QByteArray &bytes)
{
    QList<QByteArray> out;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray tag = line.left(4);
        if (tag == "5CLI" || tag == "5PRO" || tag == "5CTA" || tag == "5OUT" || tag == "5IN " || tag == "5SUP")
            out << line;
    }
    return out;
}

QByteArray readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

const char *const yearFiles[] = {"gest.mdb", "Comptes.mdb", "FrasOUT.mdb", "FrasIN.mdb", "Supl.mdb"};

} // namespace

class ImportEverythingTest : public ImportTest {
protected:
    // Every row of every table an import of everything replaces, from the
    // year's files or from their copies beside them.
    QStringList all(bool backups = false) const
    {
        auto rowsOf = [&](const char *file, const char *table, const char *order) {
            const std::string name(file);
            const bool company = name == "cartera.mdb" || name == "fact.mdb";
            const fs::path database = company ? testCompany.companyFile(file) : testCompany.yearFile(file);
            const fs::path path = backups ? backupPath(database) : database;
            if (!fs::exists(path))
                return QStringList {QStringLiteral("no file")};
            dao::Database db = dao::Database::open(path);
            QStringList out {QString::fromLatin1(table)};
            if (!db.tableExists(QString::fromLatin1(table)))
                return out;
            dao::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(table), QLatin1String(order)));
            for (; !rs.eof(); rs.moveNext()) {
                QStringList fields;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    fields << rs.field(i).toString();
                out << fields.join(QLatin1Char('|'));
            }
            return out;
        };
        QStringList out = rowsOf("gest.mdb", "Clients", "client") + rowsOf("gest.mdb", "Proveidors", "proveidor");
        for (const char *t : accountTables())
            out += rowsOf("Comptes.mdb", t, "Compte");
        return out + rowsOf("FrasOUT.mdb", "FrasOut", "Ordre, rowid") + rowsOf("FrasIN.mdb", "FrasIN", "Ordre, rowid")
            + rowsOf("Supl.mdb", "Suplidos", "Ordre, rowid") + rowsOf("tesorer.mdb", "entidades", "Id")
            + rowsOf("tesorer.mdb", "movimientos", "Id") + rowsOf("tesorer.mdb", "otros_movimientos", "Id")
            + rowsOf("cartera.mdb", "cartera", "Id") + rowsOf("fact.mdb", "comercial_clientes", "Id")
            + rowsOf("fact.mdb", "detalle", "Id") + rowsOf("fact.mdb", "documentos", "Id")
            + rowsOf("fact.mdb", "Numeracion_Documentos", "Id");
    }

    // Another year beside the open one, made as the fiscal-year window makes
    // it and brought up to date as its opening does; the open year stays.
    void makeYear(const QString &year) const
    {
        shell::NewYear y;
        y.year = year;
        const shell::CreatedYear made = shell::createFiscalYear(testCompany.companyDir(), y, shell::programTemplates());
        ASSERT_TRUE(made.listed && made.creation.empty()) << describe(made.creation);
        store::YearContext ctx = testCompany.yearContext();
        ctx.yearDir = testCompany.companyDir() / year.toStdString();
        const store::Failures upgrade = store::Actualiza_Bases(ctx);
        ASSERT_TRUE(upgrade.empty()) << describe(upgrade);
    }

    // A customer, a supplier and one row of each invoice kind, none of the golden file's.
    void otherData()
    {
        Customer c;
        c.nom = QStringLiteral("Antiguo");
        addCustomer(testCompany.yearDir(), c);
        Supplier s;
        s.nom = QStringLiteral("Antiguo");
        addSupplier(testCompany.yearDir(), s);
        IssuedInvoice out;
        out.Ordre = 5;
        out.data = Date(2008, 6, 1);
        addIssuedInvoice(testCompany.yearDir(), out);
        ReceivedInvoice in;
        in.Ordre = 9;
        in.data = Date(2008, 6, 2);
        addReceivedInvoice(testCompany.yearDir(), in);
        Disbursement d;
        d.Ordre = 3;
        d.data = Date(2008, 6, 3);
        addDisbursement(testCompany.yearDir(), d);
        Movement m;
        m.data = Date(2008, 6, 4);
        m.concepto = QStringLiteral("Antiguo");
        addMovement(testCompany.yearDir(), m);
        PortfolioRow p;
        p.data = Date(2007, 6, 5);
        p.Ejercicio = QStringLiteral("2007");
        p.Factura = QStringLiteral("Antigua");
        addPortfolioRow(testCompany.yearDir(), p);
        BillingDocument b;
        b.Presupuesto = 40;
        b.Fecha = Date(2008, 6, 6);
        b.lines.push_back({QStringLiteral("Antiguo"), 1, text::Currency(), 0, text::Currency(), text::Currency(), 0});
        addBillingDocument(testCompany.yearDir(), b);
    }
};

TEST_F(ImportEverythingTest, TheGoldenFileReplacesTheYearAndExportsAgainByteForByte)
{
    otherData();
    const QStringList before = all();
    QStringList progress;
    const fs::path source = golden("full.dat");
    const ImportPlan plan = import(source, everythingFrom(), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    // Each copy opened shows the year as it was.
    EXPECT_EQ(all(true), before);

    const fs::path again = testCompany.root() / "again.dat";
    exportYear(testCompany.yearContext(), again,
        {QDateTime::currentDateTime(), QStringLiteral("E"), QStringLiteral("/"), QStringLiteral("1")}, {}, {});
    const QList<QByteArray> written = readableLines(readAll(again));
    QList<QByteArray> read = readableLines(readAll(source));
    // The changes the format makes: a text's blanks at either end are lost,
    // and a typed text comes back as the windows store it (the golden file's
    // apostrophes and the one "+" are in such texts).
    ASSERT_TRUE(read[1].startsWith("5CLI2            Blancos  "));
    read[1].replace(0, 26, "5CLI2          Blancos    ");
    for (QByteArray &line : read)
        line.replace('\'', '\xB4').replace("+34964000000 ", "34964000000  ");
    ASSERT_EQ(written.size(), read.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_EQ(written[i].toStdString(), read[i].toStdString());
    EXPECT_TRUE(progress.contains(QStringLiteral("VEN:  2-A-2008/002(31/12/2008)-Blancos")));
    EXPECT_TRUE(progress.contains(QString::fromUtf8("REC:  1-F-77(01/03/2008)-Suministros O´Neill")));
    EXPECT_TRUE(progress.contains(QString::fromUtf8("SUP:  1-Tasas registro(20/05/2008)-L´Hospitalet Ñandú")));

    // The file's invoice 1 was collected in part and brings no receivable:
    // it is given one for what it owes; its payable, whose total is below its
    // invoice's, owes what is left of the invoice once paid, written with the
    // invoice's total and what was paid.
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("cartera.mdb"))
                  .scalar(QStringLiteral("SELECT group_concat(In_Out || Factura || ':' || Total || ':' || Pendiente, "
                                         "',') FROM (SELECT * FROM cartera WHERE Ejercicio = '2008' ORDER BY In_Out)"))
                  .toString(),
        QStringLiteral("InF-77:2481700:2479200,OutA-2008/001:9966480:5005000"));

    // A second import overwrites the copies with the year the first one left,
    // and leaves it as it was (the receivable it gives back under its key).
    const QStringList first = all();
    ASSERT_TRUE(import(source, everythingFrom()).clean());
    EXPECT_EQ(all(true), first);
    EXPECT_EQ(all(), first);
}

TEST_F(ImportEverythingTest, TheBillingProductsFileReplacesOnlyTheCustomers)
{
    otherData();
    IssuedInvoice taken;
    taken.Ordre = 15;
    addIssuedInvoice(testCompany.yearDir(), taken);
    const QStringList before = all();
    writeFile(file(),
        fullHeader("C:\\VelmTovrin\\") + record(Kind::Customers, {{"client", "1"}, {"nom", "Nuevo"}}) + "\r\n"
            + record(Kind::Suppliers, {{"proveidor", "2"}, {"nom", "Otro"}, {"Retencio", "Falso"}}) + "\r\n"
            + record(Kind::IssuedInvoices,
                {{"Ordre", "15"}, {"NomClient", "Nuevo"}, {"Descripcio", "T-1"}, {"data", "02/02/2008"},
                    {"Cobrada", "Falso"}})
            + "\r\n" + record(Kind::IssuedInvoices, {{"Ordre", "15"}, {"NomClient", "Nuevo"}, {"Cobrada", "Falso"}})
            + "\r\n");
    const FileHeader h = readHeader(file());
    const ImportChoice choice = everythingFrom(h.info.value(2).mid(7, 6));
    ASSERT_TRUE(customersOnly(choice));
    QStringList progress;
    const ImportPlan plan = import(file(), choice, &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();

    EXPECT_TRUE(fs::exists(testCompany.yearFile("_gest.bck")));
    for (const char *name : {"Comptes.mdb", "FrasOUT.mdb", "FrasIN.mdb", "Supl.mdb"})
        EXPECT_FALSE(fs::exists(backupPath(testCompany.yearFile(name)))) << name;
    const QStringList now = all();
    EXPECT_EQ(now.size(), before.size() + 3); // the customer replaced, a supplier and two invoices added
    EXPECT_EQ(rows("gest.mdb", QStringLiteral("Clients"), "client").size(), 1);
    EXPECT_TRUE(rows("gest.mdb", QStringLiteral("Clients"), "client")[0].startsWith(QStringLiteral("1|Nuevo|")));
    dao::Database db = open("FrasOUT.mdb");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(Ordre) FROM (SELECT Ordre FROM FrasOut ORDER BY Ordre)"))
                  .toString(),
        QStringLiteral("5,15,6666615,7777715"));
    EXPECT_EQ(progress.mid(2),
        (QStringList {
            QStringLiteral("VEN:  7777715-T-1(02/02/2008)-Nuevo"), QStringLiteral("VEN:  6666615-()-Nuevo")}));

    // A supplier's key that stays is refused, naming its line.
    writeFile(file(),
        fullHeader("C:\\VelmTovrin\\")
            + record(Kind::Suppliers, {{"proveidor", "1"}, {"nom", "Repetido"}, {"Retencio", "Falso"}}) + "\r\n");
    const QStringList kept = all();
    const ImportPlan refused = import(file(), choice);
    ASSERT_EQ(refused.faults.size(), 1u);
    EXPECT_EQ(refused.faults[0].line, 10);
    EXPECT_EQ(refused.faults[0].reason, Reason::KeyTaken);
    EXPECT_EQ(all(), kept);
}

TEST(ImportNumbers, ATakenIssuedNumberIsReplacedWithinTheRange)
{
    struct Case {
        const char *number;
        std::unordered_set<qint32> taken;
        std::optional<qint32> stored;
    } cases[] = {
        {"15", {}, 15}, {"15", {15}, 7777715}, {"15", {15, 7777715}, 6666615},
        {"15", {15, 7777715, 6666615}, std::nullopt}, // 77777666661 leaves the range
        {"0", {}, 777770}, {"0", {777770}, 666660}, {"888881", {888881}, 666661}, {"999991", {999991}, 666661},
        {"123456", {123456}, std::nullopt}, // 77777123456 leaves the range
        {"2147483647", {}, 2147483647}, {"-3", {-3}, std::nullopt}, // 77777-3 is no number
    };
    for (const Case &c : cases)
        EXPECT_EQ(freeInvoiceNumber(QString::fromLatin1(c.number), c.taken), c.stored) << c.number;
}

// Fault of the import's closing box saying "1 línies": every count the
// closing box and a refused file's message show reads as one for one (the
// rows kept or brought of another year, the lines passed over, the faults
// left unlisted, the records a partial import added and those whose balance
// it left), and as many for any other count, in both languages.
TEST(ImportTexts, ACountOfOneReadsAsOne)
{
    struct Language {
        const char *Idioma;
        int BaseIdioma;
        const char *line, *lines, *fault, *faults;
        // A partial import's closing box for one and for two of each kind.
        const char *partial[2];
    } languages[] {
        {"esp", 20000, "línea", "líneas", "error", "errores",
            {"PROCESO FINALIZADO\n\nSe ha añadido 1 cliente.\nSe ha añadido 1 proveedor.\nSe ha añadido 1 cuenta.\n\n"
             "1 cliente ya estaba en el ejercicio (Peña): se ha añadido sin saldo inicial, porque lo que debe ya lo "
             "cuenta la ficha que tenía.\n\n1 proveedor ya estaba en el ejercicio (Sol): se ha añadido sin saldo "
             "inicial, porque lo que se le debe ya lo cuenta la ficha que tenía.",
                "PROCESO FINALIZADO\n\nSe han añadido 2 clientes.\nSe han añadido 2 proveedores.\nSe han importado 2 "
                "cuentas, en lugar de las que había.\n\n2 clientes ya estaban en el ejercicio (Peña, Peña): se han "
                "añadido sin saldo inicial, porque lo que deben ya lo cuentan las fichas que tenían.\n\n2 proveedores "
                "ya estaban en el ejercicio (Sol, Sol): se han añadido sin saldo inicial, porque lo que se les debe ya "
                "lo cuentan las fichas que tenían."}},
        {"cat", 10000, "línia", "línies", "error", "errors",
            {"PROCÉS FINALITZAT\n\nS'ha afegit 1 client.\nS'ha afegit 1 proveïdor.\nS'ha afegit 1 compte.\n\n1 client "
             "ja era a l'exercici (Peña): s'ha afegit sense saldo inicial, perquè el que deu ja ho compta la fitxa que "
             "tenia.\n\n1 proveïdor ja era a l'exercici (Sol): s'ha afegit sense saldo inicial, perquè el que se li "
             "deu ja ho compta la fitxa que tenia.",
                "PROCÉS FINALITZAT\n\nS'han afegit 2 clients.\nS'han afegit 2 proveïdors.\nS'han importat 2 comptes, "
                "en lloc dels que hi havia.\n\n2 clients ja eren a l'exercici (Peña, Peña): s'han afegit sense saldo "
                "inicial, perquè el que deuen ja ho compten les fitxes que tenien.\n\n2 proveïdors ja eren a "
                "l'exercici (Sol, Sol): s'han afegit sense saldo inicial, perquè el que se'ls deu ja ho compten les "
                "fitxes que tenien."}},
    };
    for (const Language &l : languages) {
        strings::interfaceSettings() = {QString::fromLatin1(l.Idioma), l.BaseIdioma};
        for (const int n : {1, 2}) {
            SCOPED_TRACE(std::string(l.Idioma) + " " + std::to_string(n));
            const QString line = QString::fromUtf8(n == 1 ? l.line : l.lines);
            ImportOutcome outcome;
            outcome.keptOwn[QStringLiteral("2009")] = n;
            outcome.broughtIn[QStringLiteral("2005")] = n;
            outcome.currencies[QStringLiteral("2005")] = false;
            const QString closing = closingMessage(outcome, n);
            EXPECT_EQ(closing.count(QStringLiteral(" %1 %2 ").arg(n).arg(line)), 3) << closing.toStdString();
            // Ten faults are listed, the others counted.
            const QString refused = faultsMessage(std::vector<Fault>(10 + n));
            EXPECT_TRUE(
                refused.contains(QStringLiteral(" %1 %2 ").arg(n).arg(QString::fromUtf8(n == 1 ? l.fault : l.faults))))
                << refused.toStdString();
            ImportOutcome partial;
            for (const Kind kind : {Kind::Customers, Kind::Suppliers, Kind::Accounts})
                partial.added[kind] = n;
            partial.accountsReplaced = n > 1;
            for (int i = 0; i < n; ++i) {
                partial.balancesLeft[Kind::Customers] << QStringLiteral("Peña");
                partial.balancesLeft[Kind::Suppliers] << QStringLiteral("Sol");
            }
            EXPECT_EQ(closingMessage(partial, 0), QString::fromUtf8(l.partial[n - 1]));
        }
    }
    strings::resetInterfaceSettings();
}

TEST_F(ImportEverythingTest, RepeatedIssuedNumbersInTheFileAreRenumberedAndOneWithoutCandidateIsRefused)
{
    writeFile(file(),
        fullHeader() + record(Kind::IssuedInvoices, {{"Ordre", "15"}, {"NomClient", "A"}, {"Cobrada", "Falso"}})
            + "\r\n" + record(Kind::IssuedInvoices, {{"Ordre", "15"}, {"NomClient", "B"}, {"Cobrada", "Falso"}})
            + "\r\n");
    ASSERT_TRUE(import(file(), everythingFrom()).clean());
    dao::Database db = open("FrasOUT.mdb");
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT group_concat(Ordre || NomClient) FROM (SELECT * FROM FrasOut ORDER BY Ordre)"))
            .toString(),
        QStringLiteral("15A,7777715B"));

    writeFile(file(),
        fullHeader() + record(Kind::IssuedInvoices, {{"Ordre", "123456"}, {"NomClient", "A"}, {"Cobrada", "Falso"}})
            + "\r\n" + record(Kind::IssuedInvoices, {{"Ordre", "123456"}, {"NomClient", "B"}, {"Cobrada", "Falso"}})
            + "\r\n");
    const QStringList before = all();
    const ImportPlan plan = import(file(), everythingFrom());
    ASSERT_EQ(plan.faults.size(), 1u);
    EXPECT_EQ(plan.faults[0].line, 11);
    EXPECT_EQ(plan.faults[0].reason, Reason::NoFreeNumber);
    EXPECT_EQ(all(), before);
}

// Invoices, disbursements and the year's documents of parties that neither
// the file nor the register that stays has: nothing is imported, each party
// named by the first line that names it; with the parties in the file, the
// same rows come in. Another year's document names that year's parties, and
// a number 0 names nobody.
TEST_F(ImportEverythingTest, RowsOfPartiesTheRegisterWouldNotHaveAreRefusedNamingTheirLines)
{
    otherData();
    const QByteArray parties = record(Kind::Customers, {{"client", "3"}, {"nom", "Peña Ibérica"}}) + "\r\n"
        + record(Kind::Suppliers, {{"proveidor", "4"}, {"nom", "Güell"}, {"Retencio", "Falso"}}) + "\r\n";
    const QByteArray rows = record(Kind::IssuedInvoices,
                                {{"Ordre", "1"}, {"Client", "3"}, {"NomClient", "Peña Ibérica"}, {"Cobrada", "Falso"}})
        + "\r\n"
        + record(Kind::IssuedInvoices, {{"Ordre", "2"}, {"Client", "9"}, {"NomClient", "Ibáñez"}, {"Cobrada", "Falso"}})
        + "\r\n"
        + record(Kind::IssuedInvoices, {{"Ordre", "3"}, {"Client", "9"}, {"NomClient", "Ibáñez"}, {"Cobrada", "Falso"}})
        + "\r\n"
        + record(Kind::IssuedInvoices,
            {{"Ordre", "4"}, {"Client", "0"}, {"NomClient", "Ventas del día"}, {"Cobrada", "Falso"}})
        + "\r\n"
        + record(Kind::ReceivedInvoices,
            {{"Ordre", "1"}, {"Proveidor", "5"}, {"NomProveidor", "O'Neill"}, {"Periode", "1T"}, {"Pagada", "Falso"},
                {"Protegit", "Falso"}})
        + "\r\n"
        + record(Kind::Disbursements,
            {{"Ordre", "1"}, {"Proveidor", "3"}, {"NomProveidor", "Peña Ibérica"}, {"Tipus", "P"},
                {"NomTipus", "Provisión"}, {"Protegit", "Falso"}})
        + "\r\n"
        + record(Kind::Disbursements,
            {{"Ordre", "2"}, {"Proveidor", "4"}, {"NomProveidor", "Güell"}, {"Tipus", "S"}, {"NomTipus", "Suplido"},
                {"Protegit", "Falso"}})
        + "\r\n"
        + record(Kind::Documents,
            {{"Id", "1"}, {"Client", "8"}, {"Presupuesto", "1"}, {"Fecha", "15/03/2008"}, {"Ejercicio", "2008"},
                {"Temp", "No"}, {"Borrador", "0"}})
        + "\r\n"
        + record(Kind::Documents,
            {{"Id", "2"}, {"Client", "8"}, {"Presupuesto", "1"}, {"Fecha", "15/03/2006"}, {"Ejercicio", "2006"},
                {"Temp", "No"}, {"Borrador", "0"}})
        + "\r\n";
    writeFile(file(), fullHeader() + parties + rows);
    const QStringList before = all();
    try {
        import(file(), everythingFrom());
        ADD_FAILURE() << "imported";
    } catch (const ImportRefused &e) {
        // The header's nine lines, the two parties', then the rows from line 12;
        // each name as the import stores it.
        EXPECT_EQ(QString::fromStdString(e.what()).toStdString(),
            QStringList(
                {strings::str(1447),
                    strings::str(1448).arg(QStringLiteral("13"), QStringLiteral("Ibáñez"), QStringLiteral("9")),
                    strings::str(1449).arg(QStringLiteral("16"), QStringLiteral("O´Neill"), QStringLiteral("5")),
                    strings::str(1450).arg(19).arg(8)})
                .join(u'\n')
                .toStdString());
    }
    EXPECT_EQ(all(), before);

    writeFile(file(),
        fullHeader() + parties + record(Kind::Customers, {{"client", "9"}, {"nom", "Ibáñez"}}) + "\r\n"
            + record(Kind::Customers, {{"client", "8"}, {"nom", "Presupuestos Núñez"}}) + "\r\n"
            + record(Kind::Suppliers, {{"proveidor", "5"}, {"nom", "O'Neill"}, {"Retencio", "Falso"}}) + "\r\n" + rows);
    const ImportPlan plan = import(file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_EQ(open("FrasOUT.mdb").scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 4);
}

TEST_F(ImportEverythingTest, FlagsDueDatesAndDisbursementKindsComeBackAsWritten)
{
    writeFile(file(),
        fullHeader()
            + record(Kind::IssuedInvoices,
                {{"Ordre", "1"}, {"NomClient", "A"}, {"Cobrada", "Verdadero"}, {"Venciment", "15/02/2008"}})
            + "\r\n" + record(Kind::IssuedInvoices, {{"Ordre", "2"}, {"NomClient", "B"}, {"Cobrada", "Falso"}}) + "\r\n"
            + record(Kind::ReceivedInvoices,
                {{"Ordre", "1"}, {"NomProveidor", "P"}, {"Periode", "1T"}, {"data", "03/03/2008"}, {"Pagada", "Falso"},
                    {"Protegit", "Verdadero"}, {"NumIVA", "4"}})
            + "\r\n"
            + record(Kind::ReceivedInvoices,
                {{"Ordre", "1"}, {"NomProveidor", "Q"}, {"Periode", "2T"}, {"data", "04/04/2008"},
                    {"Venciment", "30/04/2008"}, {"Pagada", "Verdadero"}, {"Protegit", "Falso"}})
            + "\r\n"
            + record(Kind::Disbursements,
                {{"Ordre", "1"}, {"NomProveidor", "C"}, {"Tipus", "P"}, {"NomTipus", "Provisión"}, {"Periode", "2T"},
                    {"Protegit", "Verdadero"}})
            + "\r\n"
            + record(Kind::Disbursements,
                {{"Ordre", "1"}, {"NomProveidor", "S"}, {"Tipus", "S"}, {"NomTipus", "Suplido"}, {"Protegit", "Falso"}})
            + "\r\n");
    const ImportPlan plan = import(file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    auto column
        = [&](const char *file, const char *sql) { return open(file).scalar(QString::fromLatin1(sql)).toString(); };
    struct Case {
        const char *file, *sql, *expected;
    } cases[] = {
        {"FrasOUT.mdb",
            "SELECT group_concat((Cobrada <> 0) || ':' || ifnull(Venciment, '-')) FROM (SELECT * FROM FrasOut ORDER BY "
            "Ordre)",
            "1:2008-02-15,0:-"},
        {"FrasIN.mdb",
            "SELECT group_concat(NomProveidor || (Pagada <> 0) || (Protegit <> 0) || NumIVA || Periode || ':' || "
            "Venciment) FROM (SELECT * "
            "FROM FrasIN ORDER BY rowid)",
            "P0141T:2008-03-03,Q1002T:2008-04-30"}, // a blank due date takes the invoice's
        {"Supl.mdb",
            "SELECT group_concat(NomProveidor || Tipus || NomTipus || (Protegit <> 0) || ifnull(Periode, '-')) FROM "
            "(SELECT * FROM "
            "Suplidos ORDER BY rowid)",
            "CPProvisión12T,SSSuplido0-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(c.file, c.sql), QString::fromUtf8(c.expected)) << c.sql;
}

TEST_F(ImportEverythingTest, AFaultyFileChangesNoTableAndWritesNoCopy)
{
    const QByteArray goodIn = record(Kind::ReceivedInvoices,
        {{"Ordre", "1"}, {"NomProveidor", "P"}, {"Periode", "1T"}, {"Pagada", "Falso"}, {"Protegit", "Falso"}});
    struct Case {
        const char *name;
        QByteArray line;
        int column;
        Reason reason;
    } cases[] = {
        {"a blank customer name", record(Kind::IssuedInvoices, {{"Ordre", "1"}, {"Cobrada", "Falso"}}), 41,
            Reason::Empty},
        {"a blank collected flag", record(Kind::IssuedInvoices, {{"Ordre", "1"}, {"NomClient", "A"}}), 546,
            Reason::NotFlag},
        {"a blank entry number", record(Kind::IssuedInvoices, {{"NomClient", "A"}, {"Cobrada", "Falso"}}), 5,
            Reason::Empty},
        {"letters for a number",
            record(Kind::Disbursements,
                {{"Ordre", "1x"}, {"NomProveidor", "S"}, {"Tipus", "S"}, {"NomTipus", "Suplido"},
                    {"Protegit", "Falso"}}),
            5, Reason::NotWhole},
        {"a blank quarter", QByteArray(goodIn).replace(505, 2, "  "), 506, Reason::Empty},
        {"a 26-character text",
            record(Kind::ReceivedInvoices,
                {{"Ordre", "1"}, {"NomProveidor", "P"}, {"Periode", "1T"}, {"Pagada", "Falso"}, {"Protegit", "Falso"},
                    {"descripcio", QString(26, QLatin1Char('d'))}}),
            266, Reason::TooLong},
        {"Si as a flag", QByteArray(goodIn).replace(520, 5, "Si   "), 521, Reason::NotFlag},
        {"a date in other words", QByteArray(goodIn).replace(15, 10, "2008-03-01"), 16, Reason::NotDate},
        {"a blank type",
            record(Kind::Disbursements,
                {{"Ordre", "1"}, {"NomProveidor", "S"}, {"NomTipus", "Suplido"}, {"Protegit", "Falso"}}),
            141, Reason::Empty},
    };
    otherData();
    const QStringList before = all();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(), fullHeader() + goodIn + "\r\n" + c.line + "\r\n");
        const ImportPlan plan = import(file(), everythingFrom());
        ASSERT_EQ(plan.faults.size(), 1u) << faultsMessage(plan.faults).toStdString();
        EXPECT_EQ(plan.faults[0].line, 11);
        EXPECT_EQ(plan.faults[0].column, c.column);
        EXPECT_EQ(plan.faults[0].reason, c.reason);
        EXPECT_EQ(all(), before);
        for (const char *name : yearFiles)
            EXPECT_FALSE(fs::exists(backupPath(testCompany.yearFile(name)))) << name;
    }
}

namespace {

// Every file under the company's folder (the year's inside it), by its path, with its bytes.
std::map<std::string, QByteArray> filesUnder(const fs::path &folder)
{
    std::map<std::string, QByteArray> out;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out[fs::relative(e.path(), folder).string()] = readAll(e.path());
    return out;
}

// A file's lines without their CR LF, and back.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> out = bytes.split('\n');
    out.removeLast(); // after the last CR LF
    for (QByteArray &line : out)
        line.chop(1);
    return out;
}

QByteArray joined(const QList<QByteArray> &lines, const QByteArray &end = "\r\n")
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + end;
    return out;
}

} // namespace

TEST_F(ImportEverythingTest, ADamagedFileIsRefusedWholeAndLeavesEveryFileAsItWas)
{
    const QByteArray valid = readAll(golden("full.dat"));
    const QList<QByteArray> lines = linesOf(valid);
    ASSERT_EQ(lines.size(), 35);
    const QList<QByteArray> header = lines.mid(0, 9);
    auto with = [&](int number, const QByteArray &text) {
        QList<QByteArray> out = lines;
        out[number - 1] = text;
        return out;
    };
    auto withByte = [&](int number, int column, char byte) {
        QByteArray line = lines[number - 1];
        line[column - 1] = byte;
        return joined(with(number, line));
    };
    // Lines 10 and 11 as one, what lay between them lost or left as a lone CR.
    auto joinedAt10 = [&](const QByteArray &between, const QByteArray &end) {
        QList<QByteArray> out = with(10, lines[9] + between + lines[10]);
        out.removeAt(10);
        return joined(out, end);
    };
    QList<QByteArray> lowerCase, unknown;
    for (const QByteArray &line : lines.mid(9)) {
        lowerCase << line.left(4).toLower() + line.mid(4);
        unknown << "5XYZ" + line.mid(4);
    }
    struct Case {
        const char *name;
        QByteArray bytes;
        int line, column;
        Reason reason;
        int kindLength; // of a line too long or cut
    } cases[] = {
        {"two records joined, their CR LF lost", joinedAt10("", "\r\n"), 10, 521, Reason::LineTooLong, 520},
        {"two records joined, their LF lost", joinedAt10("\r", "\r\n"), 10, 521, Reason::LoneCarriageReturn, 0},
        {"two records joined in a file of LF lines", joinedAt10("", "\n"), 10, 521, Reason::LineTooLong, 520},
        {"four characters more", joined(with(12, lines[11] + "1234")), 12, 541, Reason::LineTooLong, 540},
        {"100,000 characters more", joined(with(30, lines[29] + QByteArray(100000, 'x'))), 30, 741, Reason::LineTooLong,
            740},
        {"a body of CR-only line ends", joined(header) + joined(lines.mid(9), "\r"), 10, 521,
            Reason::LoneCarriageReturn, 0},
        // The movement's 500,5 would read as 500.
        {"a file cut in its last line", joined(lines.mid(0, 23)) + lines[23].left(168), 24, 169, Reason::CutLine, 190},
        {"a header and no record", joined(header), 0, 0, Reason::NoData, 0},
        {"only unknown tags", joined(header + unknown), 0, 0, Reason::NoData, 0},
        {"only lower-case tags", joined(header + lowerCase), 0, 0, Reason::NoData, 0},
        {"a NUL in a name", withByte(10, 20, '\0'), 10, 20, Reason::BadByte, 0},
        {"0x81 in a name", withByte(12, 17, '\x81'), 12, 17, Reason::BadByte, 0},
    };
    otherData();
    const std::map<std::string, QByteArray> before = filesUnder(testCompany.companyDir());
    for (const Case &c : cases) {
        // Whether it would replace everything or add the three kinds.
        for (const ImportChoice &choice : {everythingFrom(), partial(true, true, true)}) {
            SCOPED_TRACE(testing::Message() << c.name << (choice.everything ? ", everything" : ", partial"));
            writeFile(file(), c.bytes);
            const ImportPlan plan = import(file(), choice);
            ASSERT_EQ(plan.faults.size(), 1u) << faultsMessage(plan.faults).toStdString();
            const Fault &f = plan.faults[0];
            EXPECT_EQ(f.line, c.line);
            EXPECT_EQ(f.column, c.column);
            EXPECT_EQ(f.reason, c.reason);
            EXPECT_EQ(f.kindLength, c.kindLength);
            if (c.reason == Reason::NoData)
                EXPECT_EQ(faultsMessage(plan.faults), strings::str(9974));
            else
                EXPECT_TRUE(faultText(f).startsWith(strings::str(9950).arg(c.line).arg(c.column).left(12)))
                    << faultText(f).toStdString();
            EXPECT_TRUE(filesUnder(testCompany.companyDir()) == before); // no copy, not even half of one
        }
    }
    // A byte no character has names its field.
    writeFile(file(), withByte(12, 17, '\x81'));
    EXPECT_EQ(checkFile(testCompany.yearContext(), file(), everythingFrom()).faults.at(0).field, QStringLiteral("nom"));
}

TEST_F(ImportEverythingTest, AWholeLastLineWithoutItsLineEndIsStillRead)
{
    auto rowsOf = [&](const QByteArray &bytes, const ImportChoice &choice) {
        writeFile(file(), bytes);
        const ImportPlan plan = checkFile(testCompany.yearContext(), file(), choice);
        EXPECT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
        QStringList out;
        for (const ImportRow &row : plan.rows) {
            QStringList values {row.table};
            for (const auto &[name, value] : row.values)
                values << name + QLatin1Char('=') + value.toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    struct Case {
        const char *name;
        const char *file;
        ImportChoice choice;
        QByteArray end; // in place of the last CR LF
    } cases[] = {
        {"no line end", "full.dat", everythingFrom(), ""},
        {"its CR alone", "full.dat", everythingFrom(), "\r"},
        {"a customer line without a balance", "customers-no-treasury.dat", partial(true, false, false), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = readAll(golden(c.file));
        const QStringList expected = rowsOf(whole, c.choice);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(rowsOf(whole.chopped(2) + c.end, c.choice), expected);
    }
    // Lines ended by LF alone lose nothing.
    const QByteArray whole = readAll(golden("full.dat"));
    EXPECT_EQ(rowsOf(QByteArray(whole).replace("\r\n", "\n"), everythingFrom()), rowsOf(whole, everythingFrom()));
    // And the write goes through.
    writeFile(file(), whole.chopped(2));
    EXPECT_TRUE(import(file(), everythingFrom()).clean());
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("fact.mdb"))
                  .scalar(QStringLiteral("SELECT count(*) FROM Numeracion_Documentos"))
                  .toLong(),
        1);
}

TEST_F(ImportEverythingTest, ARefusedStatementNamesTheFileItWroteTo)
{
    otherData();
    const QStringList before = all();
    dao::Database::open(testCompany.companyFile("fact.mdb"))
        .execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON detalle BEGIN SELECT RAISE(ABORT, 'no'); END"));
    const ImportPlan plan = checkFile(testCompany.yearContext(), golden("full.dat"), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    try {
        writePlan(testCompany.yearContext(), plan, {});
        ADD_FAILURE() << "the insert was refused";
    } catch (const dao::Error &e) {
        EXPECT_EQ(e.file(), testCompany.companyFile("fact.mdb"));
        EXPECT_TRUE(e.statement().contains(QStringLiteral("detalle"))) << e.statement().toStdString();
    }
    EXPECT_EQ(all(), before);
}

TEST_F(ImportEverythingTest, AYearWithoutOtrasEmptiesItsSevenAccountTables)
{
    open("Comptes.mdb").deleteTable(QStringLiteral("Otras"));
    writeFile(file(),
        fullHeader()
            + record(Kind::Accounts,
                {{"table", "Compres"}, {"Grup", "600"}, {"Compte", "3"}, {"NomGrup", "Compras"}, {"NomCompte", "Una"}})
            + "\r\n");
    const ImportPlan plan = import(file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    QStringList accounts;
    for (const char *t : accountTables())
        accounts += rows("Comptes.mdb", QString::fromLatin1(t), "Compte");
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_TRUE(accounts[0].startsWith(QStringLiteral("600|Compras|3|Una|"))) << accounts[0].toStdString();
}

TEST_F(ImportEverythingTest, ACopyThatFailsStopsTheRunBeforeAnyChange)
{
    otherData();
    const QStringList before = all();
    writeFile(file(), fullHeader() + record(Kind::Customers, {{"client", "1"}, {"nom", "Nuevo"}}) + "\r\n");
    const ImportPlan plan = checkFile(testCompany.yearContext(), file(), everythingFrom());
    ASSERT_TRUE(plan.clean());
    // A folder where the invoices' copy would go: the copy cannot take its place.
    fs::create_directories(testCompany.yearFile("_FrasIN.bck") / "x");
    EXPECT_THROW(writePlan(testCompany.yearContext(), plan, {}), fs::filesystem_error);
    EXPECT_EQ(all(), before);
    EXPECT_FALSE(fs::exists(testCompany.yearFile("_gest.bck")));
}

TEST_F(ImportEverythingTest, AKillAtAnyStepOfTheCopiesLeavesThePreviousOnesOrTheNewOnesWhole)
{
    otherData();
    const QStringList original = all();
    ASSERT_TRUE(import(golden("full.dat"), everythingFrom()).clean());
    const QStringList imported = all();
    ASSERT_EQ(all(true), original);
    // The copies of the first import, put back before each round.
    std::vector<fs::path> backups;
    for (const char *name : {"gest.mdb", "Comptes.mdb", "FrasOUT.mdb", "FrasIN.mdb", "Supl.mdb", "tesorer.mdb"})
        backups.push_back(backupPath(testCompany.yearFile(name)));
    for (const char *name : {"cartera.mdb", "fact.mdb"})
        backups.push_back(backupPath(testCompany.companyFile(name)));
    const fs::path saved = testCompany.root() / "saved";
    fs::create_directories(saved);
    for (std::size_t i = 0; i < backups.size(); ++i)
        fs::copy_file(backups[i], saved / std::to_string(i));

    const store::YearContext ctx = testCompany.yearContext();
    const ImportPlan plan = checkFile(ctx, golden("full.dat"), everythingFrom());
    ASSERT_TRUE(plan.clean());
    bool previous = false, replaced = false;
    int step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        for (std::size_t i = 0; i < backups.size(); ++i)
            fs::copy_file(saved / std::to_string(i), backups[i], fs::copy_options::overwrite_existing);
        killed = killtest::killedAt(step, [&] { writePlan(ctx, plan, {}); });
        // What the next import, or the next opening of a year, finds first.
        {
            dao::FolderLock lock(testCompany.companyDir());
            dao::finishCopies(dao::copiesAside(testCompany.companyDir()));
        }
        EXPECT_FALSE(fs::exists(dao::copiesAside(testCompany.companyDir())));
        EXPECT_EQ(all(), imported);
        const QStringList copies = all(true);
        if (copies == original)
            previous = true;
        else {
            replaced = true;
            EXPECT_EQ(copies, imported);
        }
    }
    EXPECT_TRUE(previous);
    EXPECT_TRUE(replaced);
    EXPECT_GT(step, 2 * backups.size());
}

TEST_F(ImportEverythingTest, TheCopiesTakenWhileAnotherProgramSavesAreWholeAndFromOneMoment)
{
    otherData();
    writeFile(file(), fullHeader() + record(Kind::Customers, {{"client", "1"}, {"nom", "Nuevo"}}) + "\r\n");
    const store::YearContext ctx = testCompany.yearContext();
    const ImportPlan plan = checkFile(ctx, file(), everythingFrom());
    ASSERT_TRUE(plan.clean());
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A customer with the receivable of its first invoice, in one save.
        for (int i = 0;; ++i) {
            try {
                dao::Database db = dao::Database::open(testCompany.yearFile("gest.mdb"));
                db.attach(testCompany.companyFile("cartera.mdb"), QStringLiteral("car"));
                dao::Transaction t(db);
                db.execute(QStringLiteral("INSERT INTO Clients (nom) VALUES ('Peña')"));
                testsupport::writeByHand(db,
                    QStringLiteral("INSERT INTO car.cartera (In_Out, Ejercicio, Factura) VALUES ('Out', "
                                   "'2008', 'Peña')"));
                t.commit();
            } catch (const dao::Error &) {
                // The import held the files past the wait: the next save tries again.
            }
            const char c = 'x';
            if (i == 0 && write(started[1], &c, 1) != 1)
                _exit(4);
            usleep(2000);
        }
    }
    char c = 0;
    ASSERT_EQ(read(started[0], &c, 1), 1);
    qint64 most = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_THROW(writePlan(ctx, plan, {}));
        const auto scalar = [](const fs::path &file, const char *sql) {
            return dao::Database::open(file).scalar(QString::fromUtf8(sql));
        };
        for (const fs::path &db : {testCompany.yearFile("_gest.bck"), testCompany.companyFile("_cartera.bck")})
            EXPECT_EQ(scalar(db, "PRAGMA integrity_check").toString(), QStringLiteral("ok")) << db;
        const qint64 customers
            = scalar(testCompany.yearFile("_gest.bck"), "SELECT count(*) FROM Clients WHERE nom = 'Peña'").toLong();
        EXPECT_EQ(scalar(testCompany.companyFile("_cartera.bck"), "SELECT count(*) FROM cartera WHERE Factura = 'Peña'")
                      .toLong(),
            customers);
        most = std::max(most, customers);
        usleep(20000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saving program stopped on its own: status " << status;
    EXPECT_GT(most, 0);
    close(started[0]);
    close(started[1]);
}

// ---- kills: the databases hold all before or all after

namespace {

// A VFS over the default one that kills the process at the n-th sync of a file.
int killAtSync = 0;
int syncs = 0;
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs shimVfs;
sqlite3_io_methods shimMethods;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file *real;
};

int shimSync(sqlite3_file *f, int flags)
{
    if (++syncs == killAtSync)
        std::raise(SIGKILL);
    auto *s = reinterpret_cast<ShimFile *>(f);
    return s->real->pMethods->xSync(s->real, flags);
}

int shimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *s = reinterpret_cast<ShimFile *>(f);
    s->real = reinterpret_cast<sqlite3_file *>(s + 1);
    const int rc = realVfs->xOpen(realVfs, name, s->real, flags, outFlags);
    if (rc != SQLITE_OK || !s->real->pMethods) {
        s->base.pMethods = nullptr;
        return rc;
    }
    shimMethods = *s->real->pMethods;
    shimMethods.xClose = [](sqlite3_file *file) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xClose(shim->real);
    };
    shimMethods.xRead = [](sqlite3_file *file, void *buf, int n, sqlite3_int64 off) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xRead(shim->real, buf, n, off);
    };
    shimMethods.xWrite = [](sqlite3_file *file, const void *buf, int n, sqlite3_int64 off) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xWrite(shim->real, buf, n, off);
    };
    shimMethods.xTruncate = [](sqlite3_file *file, sqlite3_int64 size) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xTruncate(shim->real, size);
    };
    shimMethods.xSync = shimSync;
    shimMethods.xFileSize = [](sqlite3_file *file, sqlite3_int64 *size) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xFileSize(shim->real, size);
    };
    shimMethods.xLock = [](sqlite3_file *file, int lock) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xLock(shim->real, lock);
    };
    shimMethods.xUnlock = [](sqlite3_file *file, int lock) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xUnlock(shim->real, lock);
    };
    shimMethods.xCheckReservedLock = [](sqlite3_file *file, int *out) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xCheckReservedLock(shim->real, out);
    };
    shimMethods.xFileControl = [](sqlite3_file *file, int op, void *arg) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xFileControl(shim->real, op, arg);
    };
    shimMethods.xSectorSize = [](sqlite3_file *file) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xSectorSize(shim->real);
    };
    shimMethods.xDeviceCharacteristics = [](sqlite3_file *file) {
        auto *shim = reinterpret_cast<ShimFile *>(file);
        return shim->real->pMethods->xDeviceCharacteristics(shim->real);
    };
    // Shared memory and memory maps belong to WAL and mmap, which the layer never uses.
    shimMethods.iVersion = 1;
    s->base.pMethods = &shimMethods;
    return rc;
}

void removeShim()
{
    sqlite3_vfs_unregister(&shimVfs);
}

void installShim(int at)
{
    realVfs = sqlite3_vfs_find(nullptr);
    shimVfs = *realVfs;
    shimVfs.zName = "killshim";
    shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.xOpen = shimOpen;
    killAtSync = at;
    syncs = 0;
    sqlite3_vfs_register(&shimVfs, 1);
}

} // namespace

class ImportKillTest : public ImportTest {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        ImportTest::SetUp();
        QByteArray bytes = partialHeader();
        for (int i = 1; i <= 30; ++i) {
            bytes += record(Kind::Customers,
                         {{"client", QString::number(i)}, {"nom", QStringLiteral("Cliente %1").arg(i)}})
                + "\r\n";
            bytes += record(Kind::Accounts,
                         {{"table", QStringLiteral("Compres")}, {"Grup", "600"}, {"Compte", QString::number(i)},
                             {"NomCompte", QStringLiteral("Cuenta %1").arg(i)}})
                + "\r\n";
        }
        writeFile(file(), bytes);
        before = everything();
        plan = checkFile(testCompany.yearContext(), file(), partial(true, false, true));
        ASSERT_TRUE(plan.clean());
    }

    // The import run in a child killed at the k-th insert or the n-th sync.
    void runKilled(int atInsert, int atSync)
    {
        EXPECT_EXIT(
            {
                if (atSync)
                    installShim(atSync);
                int inserted = 0;
                writePlan(testCompany.yearContext(), plan, [&](const QString &) {
                    if (++inserted == atInsert)
                        std::raise(SIGKILL);
                });
                std::raise(SIGKILL); // the import finished: killed all the same
            },
            testing::KilledBySignal(SIGKILL), "");
    }

    QStringList before;
    ImportPlan plan;
};

TEST_F(ImportKillTest, AKillAtAnyInsertLeavesEveryTableAsBefore)
{
    for (int k : {1, 2, 31, 59, 60}) {
        SCOPED_TRACE(k);
        runKilled(k, 0);
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(ImportKillTest, AKillAtAnySyncOfTheCommitLeavesAllBeforeOrAllAfter)
{
    // One run without a kill gives the rows after and the number of syncs.
    const fs::path saved = testCompany.root() / "saved";
    fs::create_directories(saved);
    for (const char *name : {"gest.mdb", "Comptes.mdb"})
        fs::copy_file(testCompany.yearFile(name), saved / name);
    installShim(0);
    writePlan(testCompany.yearContext(), plan, {});
    const int total = syncs;
    removeShim();
    const QStringList after = everything();
    ASSERT_NE(after, before);
    ASSERT_GT(total, 2); // each journal, the super-journal, each file

    bool sawBefore = false;
    for (int n = 1; n <= total + 1; ++n) {
        SCOPED_TRACE(n);
        for (const char *name : {"gest.mdb", "Comptes.mdb"})
            fs::copy_file(saved / name, testCompany.yearFile(name), fs::copy_options::overwrite_existing);
        runKilled(0, n);
        const QStringList now = everything(); // opening rolls a hot journal back
        EXPECT_TRUE(now == before || now == after);
        sawBefore = sawBefore || now == before;
        if (n > total) {
            EXPECT_EQ(now, after);
        }
    }
    // Every sync comes before the commit point, the super-journal's deletion.
    EXPECT_TRUE(sawBefore);
}

TEST_F(ImportEverythingTest, AKillWhileReplacingTheYearLeavesEveryTableAsBefore)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    otherData();
    const QStringList before = all();
    const ImportPlan plan = checkFile(testCompany.yearContext(), golden("full.dat"), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    // After the emptying, at the first insert, and at the last.
    for (int k : {1, static_cast<int>(plan.rows.size())}) {
        SCOPED_TRACE(k);
        EXPECT_EXIT(
            {
                int inserted = 0;
                writePlan(testCompany.yearContext(), plan, [&](const QString &) {
                    if (++inserted == k)
                        std::raise(SIGKILL);
                });
            },
            testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(all(), before);
        EXPECT_EQ(all(true), before); // the copies were made whole before
    }
}

namespace {

const char *const companyFiles[] = {"cartera.mdb", "fact.mdb"};

} // namespace

TEST_F(ImportEverythingTest, TreasuryPortfolioAndBillingComeBackInTheirForms)
{
    otherData();
    const QString entity = QString(40, QLatin1Char('E'));
    writeFile(file(),
        fullHeader() + record(Kind::Customers, {{"client", "1"}, {"nom", "Peña Ibérica"}}) + "\r\n"
            + record(Kind::CashAccounts,
                {{"Id", "3"}, {"Grup", "572"}, {"entidad", "Banco O'Neill + 5%"}, {"ccc", "20381234561234567890"}})
            + "\r\n"
            + record(Kind::Movements,
                {{"Id", "7"}, {"data", "15/03/2004"}, {"entidad", "3"}, {"concepto", "Cobro"}, {"D", "12,5"}})
            + "\r\n"
            + record(Kind::Portfolio,
                {{"Id", "1"}, {"data", "15/03/2004"}, {"In_Out", "Out"}, {"Ejercicio", "2008"}, {"Factura", "A-1"},
                    {"Total", "12,5"}, {"Temporal", "1"}, {"Borrador", "0"}})
            + "\r\n"
            + record(Kind::Portfolio,
                {{"Id", "2"}, {"data", "01/02/2008"}, {"In_Out", "In"}, {"Ejercicio", "2008"}, {"Factura", "F-2"},
                    {"Borrador", "1"}})
            + "\r\n"
            + record(Kind::ClientTerms,
                {{"Id", "4"}, {"Client", "1"}, {"FormaPago", "Giro"}, {"Entidad", entity},
                    {"ccc", "20381234561234567890"}})
            + "\r\n"
            + record(Kind::DocumentLines,
                {{"Id", "9"}, {"fecha", "15/03/2004"}, {"concepto", "Primero$Segundo"}, {"unidades", "12,5"},
                    {"dto", "0,3333333333333"}, {"Ejercicio", "2008"}, {"Borrador", "0"}})
            + "\r\n"
            + record(Kind::Documents,
                {{"Id", "5"}, {"Client", "1"}, {"Fecha", "15/03/2004"}, {"Ejercicio", "2008"}, {"Temp", "No"},
                    {"Borrador", "0"}})
            + "\r\n"
            + record(Kind::Numbering, {{"Id", "6"}, {"FrasOut", "3"}, {"Ejercicio", "2008"}, {"Borrador", "-1"}})
            + "\r\n");
    QStringList progress;
    const ImportPlan plan = import(file(), everythingFrom(), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    auto value = [&](const fs::path &db, const char *sql) {
        return dao::Database::open(db).scalar(QString::fromLatin1(sql)).toString();
    };
    const fs::path tesorer = testCompany.yearFile("tesorer.mdb");
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    const fs::path fact = testCompany.companyFile("fact.mdb");
    struct Case {
        const fs::path &db;
        const char *sql;
        QString expected;
    } cases[] = {
        {tesorer, "SELECT group_concat(Id || ':' || entidad || ':' || ccc) FROM entidades",
            QString::fromUtf8("3:Banco O´Neill  5:20381234561234567890")},
        {tesorer, "SELECT group_concat(Id || ':' || data || ':' || entidad || ':' || D) FROM movimientos",
            QStringLiteral("7:2004-03-15:3:125000")},
        {cartera,
            "SELECT group_concat(Id || ':' || In_Out || Ejercicio || Factura || ':' || Borrador, ',') FROM (SELECT * "
            "FROM cartera ORDER BY Id)",
            // The year's rows replaced; 2007's stays under its key, which the file's row 1 then does not take.
            QStringLiteral("1:Out2007Antigua:n,2:In2008F-2:1,3:Out2008A-1:0")},
        {fact, "SELECT Entidad || ':' || ccc FROM comercial_clientes",
            entity + QStringLiteral(":20381234561234567890")},
        {fact, "SELECT concepto || ':' || unidades || ':' || printf('%.15g', dto) FROM detalle",
            QStringLiteral("Primero\nSegundo:12.5:0.3333333333333")},
        {fact, "SELECT Id || Temp || Ejercicio || fecha FROM documentos", QStringLiteral("5No20082004-03-15")},
        {fact, "SELECT Id || ':' || Borrador FROM Numeracion_Documentos", QStringLiteral("6:-1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(value(c.db, c.sql).toStdString(), c.expected.toStdString());
    }
    EXPECT_TRUE(progress.contains(QString::fromUtf8("TSE: 3 Banco O´Neill  5")));
    EXPECT_TRUE(progress.contains(QStringLiteral("CAR: 2 F-2")));
    // The rows there before come back only from the copies.
    for (const fs::path &db : {tesorer, cartera, fact})
        EXPECT_TRUE(fs::exists(backupPath(db))) << db;
    EXPECT_EQ(value(backupPath(cartera), "SELECT Factura FROM cartera"), QStringLiteral("Antigua"));
}

// A movement keeps the year of the invoice it settles; a line written before
// the year travelled (190 wide) gets it from what the files know.
TEST_F(ImportEverythingTest, AMovementComesWithItsInvoicesYearOrGetsOne)
{
    otherData();
    const auto movement = [](const char *id, const char *cliente, const char *FrasOut, const char *year) {
        return record(Kind::Movements,
            {{"Id", id}, {"data", "15/03/2008"}, {"entidad", "1"}, {"cliente", cliente}, {"FrasOut", FrasOut},
                {"D", "1"}, {"Ejercicio", year}});
    };
    // Invoice 2 of client 4 is owed in the portfolio under 2006.
    PortfolioRow owed;
    owed.cliente = 4;
    owed.Ejercicio = QStringLiteral("2006");
    owed.FrasOut = 2;
    addPortfolioRow(testCompany.yearDir(), owed);
    writeFile(file(),
        fullHeader() + movement("1", "1", "1", "2005") + "\r\n" + movement("2", "4", "2", "").left(190) + "\r\n"
            + movement("3", "9", "3", "").left(190) + "\r\n" + movement("4", "0", "0", "").left(190) + "\r\n");
    const ImportPlan plan = import(file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_EQ(
        dao::Database::open(testCompany.yearFile("tesorer.mdb"))
            .scalar(QStringLiteral("SELECT group_concat(Id || ':' || ifnull(nullif(Ejercicio, ''), '-'), ',') FROM "
                                   "(SELECT * FROM movimientos ORDER BY Id)"))
            .toString(),
        QStringLiteral("1:2005,2:2006,3:2008,4:-"));
}

TEST_F(ImportEverythingTest, ACompanyWithoutTreasuryPortfolioOrBillingPassesTheirLinesOver)
{
    for (const fs::path &db : {testCompany.yearFile("tesorer.mdb"), testCompany.companyFile("cartera.mdb"),
             testCompany.companyFile("fact.mdb")})
        fs::remove(db);
    // The company's treasury switched off: a year needs no treasury file.
    shell::writeSwitchFile(testCompany.companyDir() / "tesorer.cfg", false);
    const ImportPlan plan = import(golden("full.dat"), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    for (const ImportRow &row : plan.rows)
        EXPECT_LE(row.layout->kind, Kind::Disbursements) << row.line;
    EXPECT_FALSE(rows("gest.mdb", QStringLiteral("Clients"), "client").isEmpty());
    EXPECT_FALSE(fs::exists(testCompany.yearFile("tesorer.mdb")));
    EXPECT_FALSE(fs::exists(testCompany.companyFile("fact.mdb")));
    EXPECT_FALSE(fs::exists(backupPath(testCompany.companyFile("cartera.mdb"))));
}

TEST_F(ImportEverythingTest, FaultyTreasuryPortfolioOrBillingLinesLeaveBothFoldersAsTheyWere)
{
    const QByteArray cash = record(Kind::CashAccounts, {{"Id", "1"}, {"entidad", "Caja"}});
    struct Case {
        const char *name;
        QByteArray lines;
        int line, column;
        Reason reason;
    } cases[] = {
        {"a blank Temp", record(Kind::Documents, {{"Id", "1"}, {"Ejercicio", "2008"}, {"Borrador", "0"}}), 10, 271,
            Reason::Empty},
        {"a blank In_Out", record(Kind::Portfolio, {{"Id", "1"}, {"Ejercicio", "2008"}, {"Borrador", "0"}}), 10, 61,
            Reason::Empty},
        {"a repeated Id", cash + "\r\n" + cash, 11, 5, Reason::RepeatedKey},
        {"a date in other words", record(Kind::Movements, {{"Id", "1"}, {"data", "2004-03-15"}, {"entidad", "1"}}), 10,
            16, Reason::NotDate},
        {"a 21-character ccc",
            record(Kind::CashAccounts, {{"Id", "1"}, {"entidad", "C"}, {"ccc", QString(21, QLatin1Char('1'))}}), 10,
            116, Reason::TooLong},
    };
    otherData();
    const QStringList before = all();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(), fullHeader() + c.lines + "\r\n");
        const ImportPlan plan = import(file(), everythingFrom());
        ASSERT_EQ(plan.faults.size(), 1u) << faultsMessage(plan.faults).toStdString();
        EXPECT_EQ(plan.faults[0].line, c.line);
        EXPECT_EQ(plan.faults[0].column, c.column);
        EXPECT_EQ(plan.faults[0].reason, c.reason);
        EXPECT_EQ(all(), before);
        for (const char *name : yearFiles)
            EXPECT_FALSE(fs::exists(backupPath(testCompany.yearFile(name)))) << name;
        for (const char *name : companyFiles)
            EXPECT_FALSE(fs::exists(backupPath(testCompany.companyFile(name)))) << name;
    }
    // A repeated key names both lines.
    writeFile(file(), fullHeader() + cash + "\r\n" + cash + "\r\n");
    const ImportPlan plan = checkFile(testCompany.yearContext(), file(), everythingFrom());
    ASSERT_EQ(plan.faults.size(), 1u);
    EXPECT_EQ(plan.faults[0].firstLine, 10);
    EXPECT_TRUE(faultText(plan.faults[0]).contains(strings::str(9969).arg(10)));
}

TEST_F(ImportEverythingTest, AKillAtAnySyncOfACommitOverYearAndCompanyLeavesAllBeforeOrAllAfter)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    otherData();
    // The file's receivable of 2007, a year the company does not have,
    // brought before by a file of its own, due on a date: after the import
    // the file's row is in its place and keeps its date.
    PortfolioRow due;
    due.data = Date(2007, 11, 30);
    due.cliente = 1;
    due.Ejercicio = QStringLiteral("2007");
    due.FrasOut = 120;
    due.Total = Currency::fromRaw(11605000);
    due.Vencimiento = Date(2008, 1, 15);
    addPortfolioRow(testCompany.yearDir(), due);
    const QStringList before = all();
    const ImportPlan plan = checkFile(testCompany.yearContext(), golden("full.dat"), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    std::vector<fs::path> databases;
    for (const char *name : yearFiles)
        databases.push_back(testCompany.yearFile(name));
    databases.push_back(testCompany.yearFile("tesorer.mdb"));
    for (const char *name : companyFiles)
        databases.push_back(testCompany.companyFile(name));
    const fs::path saved = testCompany.root() / "saved";
    fs::create_directories(saved);
    auto savedOf = [&](std::size_t i) { return saved / std::to_string(i); };
    for (std::size_t i = 0; i < databases.size(); ++i)
        fs::copy_file(databases[i], savedOf(i));

    installShim(0);
    writePlan(testCompany.yearContext(), plan, {});
    const int total = syncs;
    removeShim();
    const QStringList after = all();
    ASSERT_NE(after, before);
    ASSERT_EQ(dao::Database::open(testCompany.companyFile("cartera.mdb"))
                  .scalar(QStringLiteral("SELECT Vencimiento FROM cartera WHERE FrasOut = 120"))
                  .toDate(),
        Date(2008, 1, 15));

    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE(n);
        for (std::size_t i = 0; i < databases.size(); ++i)
            fs::copy_file(savedOf(i), databases[i], fs::copy_options::overwrite_existing);
        EXPECT_EXIT(
            {
                installShim(n);
                writePlan(testCompany.yearContext(), plan, {});
                std::raise(SIGKILL);
            },
            testing::KilledBySignal(SIGKILL), "");
        const QStringList now = all(); // opening rolls a hot journal back
        EXPECT_TRUE(now == before || now == after);
        EXPECT_EQ(all(true), before); // the copies hold the data before
    }
}

// A portfolio row's due date does not travel: a row of the year that an
// import of everything brings back keeps the date of the row it replaces
// only where both are the same debt (side, year, party, invoice, its date and
// total, a missing value matching a missing one); every other row has none.
// Another year's rows are not the import's: they stay, with their dates.
TEST_F(ImportEverythingTest, ARowKeepsTheDueDateOfTheSameDebtOnly)
{
    makeYear(QStringLiteral("2009"));
    struct Row {
        const char *In_Out = "Out";
        const char *year = "2008";
        std::optional<int> party = 1; // nullopt: missing (Null), a blank field in the file
        int number = 1;
        Date data = Date(2008, 1, 15);
        int total = 100;
    };
    struct Case {
        const char *name;
        std::vector<std::pair<Row, Date>> before; // the rows there before, by Id, each with its due date
        Row inFile;
        Date expected;
    } cases[] = {
        {"the same receivable", {{Row {}, Date(2008, 3, 10)}}, Row {}, Date(2008, 3, 10)},
        {"the same payable", {{Row {"In"}, Date(2008, 5, 20)}}, Row {"In"}, Date(2008, 5, 20)},
        {"another date", {{Row {.number = 2}, Date(2008, 3, 11)}}, Row {.number = 2, .data = Date(2008, 1, 16)},
            Date()},
        {"another total", {{Row {.number = 3}, Date(2008, 3, 12)}}, Row {.number = 3, .total = 101}, Date()},
        {"another party", {{Row {.number = 4}, Date(2008, 3, 13)}}, Row {.party = 2, .number = 4}, Date()},
        {"a party missing in both", {{Row {.party = std::nullopt, .number = 5}, Date(2008, 3, 14)}},
            Row {.party = std::nullopt, .number = 5}, Date(2008, 3, 14)},
        {"a party missing before only", {{Row {.party = std::nullopt, .number = 6}, Date(2008, 3, 15)}},
            Row {.number = 6}, Date()},
        {"a year missing before", {{Row {.year = nullptr, .number = 7}, Date(2008, 3, 16)}}, Row {.number = 7}, Date()},
        {"a credit note", {{Row {.number = 8, .total = -50}, Date(2008, 3, 17)}}, Row {.number = 8, .total = -50},
            Date(2008, 3, 17)},
        {"the credit note's number with the sale's total", {{Row {.number = 9, .total = -50}, Date(2008, 3, 18)}},
            Row {.number = 9, .total = 50}, Date()},
        {"the namesake's payable", {{Row {.In_Out = "In", .number = 10}, Date(2008, 3, 19)}},
            Row {.In_Out = "In", .party = 2, .number = 10}, Date()},
        {"two rows of one debt: the first one's",
            {{Row {.number = 11}, Date(2008, 7, 1)}, {Row {.number = 11}, Date(2008, 8, 1)}}, Row {.number = 11},
            Date(2008, 7, 1)},
        {"a row new to the portfolio", {}, Row {.number = 12}, Date()},
    };
    const auto add = [&](const Row &r, const Date &due) {
        const bool out = QLatin1String(r.In_Out) == QLatin1String("Out");
        PortfolioRow p;
        p.data = r.data;
        p.In_Out = QString::fromLatin1(r.In_Out);
        p.Ejercicio = QString::fromLatin1(r.year ? r.year : "2008");
        (out ? p.cliente : p.proveedor) = r.party.value_or(0);
        (out ? p.FrasOut : p.FrasIn) = r.number;
        p.Total = Currency::fromUnits(r.total);
        p.Vencimiento = due;
        const qint32 id = addPortfolioRow(testCompany.yearDir(), p);
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        if (!r.party)
            testsupport::writeByHand(db,
                QStringLiteral("UPDATE cartera SET %1 = NULL WHERE Id = ?")
                    .arg(QLatin1String(out ? "cliente" : "proveedor")),
                {id});
        if (!r.year)
            testsupport::writeByHand(db, QStringLiteral("UPDATE cartera SET Ejercicio = NULL WHERE Id = ?"), {id});
        return id;
    };
    const auto line = [](int id, const Row &r) {
        const bool out = QLatin1String(r.In_Out) == QLatin1String("Out");
        const QString party = r.party ? QString::number(*r.party) : QString();
        const QString number = QString::number(r.number);
        return record(Kind::Portfolio,
                   {{"Id", QString::number(id)}, {"data", r.data.toQDate().toString(QStringLiteral("dd/MM/yyyy"))},
                       {"cliente", out ? party : QStringLiteral("0")}, {"proveedor", out ? QStringLiteral("0") : party},
                       {"In_Out", r.In_Out}, {"Ejercicio", r.year ? r.year : "2008"},
                       {"Factura", QStringLiteral("F-") + number}, {"Total", QString::number(r.total)},
                       {"Pendiente", "0"}, {"FrasIn", out ? QStringLiteral("0") : number},
                       {"FrasOut", out ? number : QStringLiteral("0")}, {"Temporal", "0"}, {"Borrador", "n"}})
            + "\r\n";
    };
    QByteArray portfolio; // under Ids none of the rows before has
    int id = 100;
    std::vector<qint32> missingYear;
    for (const Case &c : cases) {
        for (const auto &[row, due] : c.before) {
            const qint32 before = add(row, due);
            if (!row.year)
                missingYear.push_back(before);
        }
        portfolio += line(++id, c.inFile);
    }
    // Another year's row, and the file's row of the same debt of that year, which is left out.
    const Row of2009 {.year = "2009", .number = 1, .data = Date(2009, 2, 1)};
    const qint32 staying = add(of2009, Date(2009, 4, 1));
    portfolio += line(++id, of2009);
    writeFile(file(), fullHeader() + portfolio);
    QStringList progress;
    const ImportPlan plan = import(file(), everythingFrom(), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();

    dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
    const auto dueOf = [&](qint32 row) {
        const dao::Value due = cartera.scalar(QStringLiteral("SELECT Vencimiento FROM cartera WHERE Id = ?"), {row});
        return (due.isNull() ? Date() : due.toDate()).toQDate().toString(Qt::ISODate).toStdString();
    };
    id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dueOf(++id), c.expected.toQDate().toString(Qt::ISODate).toStdString());
    }
    // The rows of no year and of 2009 stand, each with its date; the file's of 2009 is not in.
    for (qint32 row : missingYear)
        EXPECT_EQ(dueOf(row), "2008-03-16");
    EXPECT_EQ(dueOf(staying), "2009-04-01");
    EXPECT_EQ(cartera.scalar(QStringLiteral("SELECT count(*) FROM cartera WHERE Id = ?"), {++id}).toLong(), 0);
    EXPECT_TRUE(progress.contains(
        strings::str(LeftOutOfAnotherYear).arg(QStringLiteral("CAR: %1 F-1").arg(id), QStringLiteral("2009"))))
        << progress.join(QLatin1Char('\n')).toStdString();
    // Every other field of the year's rows is the file's: exported again, they come back as they went.
    const fs::path again = testCompany.root() / "again.dat";
    exportYear(testCompany.yearContext(), again,
        {QDateTime::currentDateTime(), QStringLiteral("E"), QStringLiteral("/"), QStringLiteral("1")}, {}, {});
    QList<QByteArray> written;
    for (const QByteArray &l : readAll(again).split('\n'))
        if (l.startsWith("5CAR") && l.mid(70, 10).startsWith("2008") && l.mid(4, 11).trimmed().toInt() > 100)
            written << l + '\n';
    EXPECT_EQ(written.join().toStdString(), portfolio.left(portfolio.size() - line(id, of2009).size()).toStdString());
}

TEST_F(ImportEverythingTest, TheBillingProductsPortfolioLinesJoinTheRowsThatStay)
{
    PortfolioRow p;
    p.data = Date(2008, 6, 5);
    p.Factura = QStringLiteral("Antigua");
    p.Vencimiento = Date(2008, 9, 1);
    const qint32 staying = addPortfolioRow(testCompany.yearDir(), p);
    auto portfolioLine = [](qint32 id) {
        return record(Kind::Portfolio,
                   {{"Id", QString::number(id)}, {"In_Out", "Out"}, {"Ejercicio", "2008"}, {"Factura", "T-1"},
                       {"Borrador", "0"}})
            + "\r\n";
    };
    const ImportChoice choice = everythingFrom(QStringLiteral("Tovrin"));
    // A staying row's key is refused; any other comes in beside it.
    writeFile(file(), fullHeader("C:\\VelmTovrin\\") + portfolioLine(staying));
    ImportPlan plan = import(file(), choice);
    ASSERT_EQ(plan.faults.size(), 1u);
    EXPECT_EQ(plan.faults[0].reason, Reason::KeyTaken);

    writeFile(file(), fullHeader("C:\\VelmTovrin\\") + portfolioLine(staying + 100));
    plan = import(file(), choice);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("cartera.mdb"))
                  .scalar(QStringLiteral("SELECT group_concat(Factura) FROM (SELECT * FROM cartera ORDER BY Id)"))
                  .toString(),
        QStringLiteral("Antigua,T-1"));
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("cartera.mdb"))
                  .scalar(QStringLiteral("SELECT Vencimiento FROM cartera WHERE Id = ?"), {staying})
                  .toDate(),
        Date(2008, 9, 1));
    EXPECT_FALSE(fs::exists(backupPath(testCompany.companyFile("cartera.mdb"))));
}

// ---- an import of everything into one year of several

namespace {

using Key = std::tuple<QString, QString, qint64, qint64>; // side, year, number, party

class ImportOneYearOfSeveralTest : public ImportEverythingTest {
protected:
    fs::path dirOf(const char *year) const { return testCompany.companyDir() / year; }

    // Invoice n of year for client, saved as the sales window saves it with
    // the treasury: collected into the cash account, or with its receivable.
    void sale(const char *year, qint32 n, qint32 client, int total, bool collected, Date due = Date()) const
    {
        const int y = QString::fromLatin1(year).toInt();
        IssuedInvoice inv;
        inv.Ordre = n;
        inv.data = Date(y, 2, n);
        inv.Client = client;
        inv.NomClient = client == 1 ? QStringLiteral("Peña") : QStringLiteral("García");
        keepCustomer(dirOf(year), client, inv.NomClient);
        inv.Descripcio = QStringLiteral("A-%1/%2").arg(QLatin1String(year)).arg(n);
        inv.rates[0].base = Currency::fromUnits(total);
        inv.TOTAL = Currency::fromUnits(total);
        addIssuedInvoice(dirOf(year), inv);
        if (collected)
            collect(year, year, n, client, total);
        else
            receivable(year, n, client, total, due);
    }

    void receivable(const char *year, qint32 n, qint32 client, int total, Date due) const
    {
        PortfolioRow r;
        r.data = Date(QString::fromLatin1(year).toInt(), 2, n);
        r.cliente = client;
        r.Factura = QStringLiteral("A-%1/%2").arg(QLatin1String(year)).arg(n);
        r.Total = Currency::fromUnits(total);
        r.FrasOut = n;
        r.Vencimiento = due;
        addPortfolioRow(dirOf(year), r);
    }

    // A collection in year's treasury of invoice n of invoiceYear.
    void collect(const char *year, const char *invoiceYear, qint32 n, qint32 client, int amount) const
    {
        Movement m;
        m.data = Date(QString::fromLatin1(year).toInt(), 6, n);
        m.cliente = client;
        m.FrasOut = n;
        m.Ejercicio = QString::fromLatin1(invoiceYear);
        m.concepto = QStringLiteral("N/Fra. A-%1/%2").arg(QLatin1String(invoiceYear)).arg(n);
        m.D = Currency::fromUnits(amount);
        addMovement(dirOf(year), m);
    }

    void document(const char *year, qint32 FrasOut, qint32 Presupuesto, const char *concepto) const
    {
        BillingDocument d;
        d.FrasOut = FrasOut;
        d.Presupuesto = Presupuesto;
        d.Fecha = Date(QString::fromLatin1(year).toInt(), 2, 1);
        d.FormaPago = QStringLiteral("Pagaré de %1").arg(QLatin1String(year));
        d.lines.push_back({QString::fromUtf8(concepto), 2, Currency::fromUnits(5), 0, Currency::fromUnits(5),
            Currency::fromUnits(10), 16});
        addBillingDocument(dirOf(year), d);
        dao::Database::open(testCompany.companyFile("fact.mdb"))
            .execute(
                QStringLiteral("INSERT INTO Numeracion_Documentos (FrasOut, Presupuesto, Ejercicio) VALUES (?, ?, ?)"),
                {FrasOut, Presupuesto, QString::fromLatin1(year).toInt()});
    }

    // The company's billing rows of year, one text a row, with their keys.
    QStringList billingOf(const char *year) const
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("fact.mdb"));
        QStringList out;
        for (const char *table : {"documentos", "detalle", "Numeracion_Documentos"}) {
            dao::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE Ejercicio = ? ORDER BY Id").arg(QLatin1String(table)),
                dao::RecordsetType::Snapshot, {QString::fromLatin1(year).toInt()});
            for (; !rs.eof(); rs.moveNext()) {
                QStringList fields {QString::fromLatin1(table)};
                for (int i = 0; i < rs.fieldCount(); ++i)
                    fields << rs.field(i).toString();
                out << fields.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    // 2008 with invoice 1 collected, 2 and 3 receivable and a payable, two
    // documents and their numbering, client 1's terms; 2009 beside it with its
    // invoice 1 receivable and its own documents. The older export of 2008
    // is taken then; afterwards 2009 collects its invoice 1 in full, saves
    // invoice 2 and collects 50 of 2008's invoice 2, and client 3 gets terms.
    QByteArray olderExportOf2008AndWhat2009DidSince()
    {
        sale("2008", 1, 1, 100, true);
        sale("2008", 2, 1, 200, false, Date(2008, 6, 30));
        sale("2008", 3, 2, 300, false, Date(2008, 7, 31));
        ReceivedInvoice in;
        in.Ordre = 1;
        in.data = Date(2008, 3, 1);
        in.NomProveidor = QStringLiteral("Suministros Ibáñez");
        in.TOTAL = Currency::fromUnits(80);
        in.Pagada = false;
        addReceivedInvoice(testCompany.yearDir(), in);
        keepSupplier(testCompany.yearDir(), in.Proveidor, in.NomProveidor);
        PortfolioRow payable;
        payable.data = in.data;
        payable.proveedor = 1;
        payable.In_Out = QStringLiteral("In");
        payable.Total = Currency::fromUnits(80);
        payable.FrasIn = 1;
        payable.Vencimiento = Date(2008, 5, 15);
        addPortfolioRow(testCompany.yearDir(), payable);
        document("2008", 2, 0, "Tornillería de 2008");
        document("2008", 0, 1, "Presupuesto de 2008");
        dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
        fact.execute(QStringLiteral("INSERT INTO comercial_clientes (Client, FormaPago) VALUES (1, 'Contado')"));

        makeYear(QStringLiteral("2009"));
        sale("2009", 1, 1, 300, false, Date(2009, 4, 30));
        document("2009", 1, 0, "Tornillería de 2009");
        document("2009", 0, 1, "Presupuesto de 2009");

        const fs::path older = testCompany.root() / "older.dat";
        exportYear(testCompany.yearContext(), older,
            {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"),
                QStringLiteral("12345678Z")},
            {}, {});

        collect("2009", "2009", 1, 1, 300);
        dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        testsupport::writeByHand(
            cartera, QStringLiteral("DELETE FROM cartera WHERE Ejercicio = '2009' AND FrasOut = 1"));
        sale("2009", 2, 1, 400, false, Date(2009, 5, 31));
        collect("2009", "2008", 2, 1, 50);
        testsupport::writeByHand(cartera,
            QStringLiteral("UPDATE cartera SET Pendiente = ? WHERE Ejercicio = '2008' AND FrasOut = 2"),
            {Currency::fromUnits(50)});
        fact.execute(QStringLiteral("UPDATE comercial_clientes SET FormaPago = 'Giro a 30 días' WHERE Client = 1"));
        fact.execute(QStringLiteral("INSERT INTO comercial_clientes (Client, FormaPago) VALUES (3, 'Pagaré')"));
        return readAll(older);
    }

    // Every invoice of 2008 and 2009 owes its total less what every year's
    // treasury collected or paid of it: its one receivable or payable owes
    // that, and one without owes nothing. What each owes, by side, year,
    // number and party.
    std::map<Key, qint64> expectEveryInvoiceOwesWhatItOwes() const
    {
        std::map<Key, qint64> totals, settled, owed;
        for (const char *year : {"2008", "2009"})
            for (const auto &[side, file, table, party] : {std::tuple {"Out", "FrasOUT.mdb", "FrasOut", "Client"},
                     std::tuple {"In", "FrasIN.mdb", "FrasIN", "Proveidor"}}) {
                dao::Database db = dao::Database::open(dirOf(year) / file);
                dao::Statement st = db.prepare(
                    QStringLiteral("SELECT Ordre, %1, TOTAL FROM %2").arg(QLatin1String(party), QLatin1String(table)));
                while (st.next())
                    EXPECT_TRUE(totals
                                    .emplace(Key {QString::fromLatin1(side), QString::fromLatin1(year),
                                                 st.column(0).toLong(), st.column(1).toLong()},
                                        st.column(2).toCurrency().raw())
                                    .second);
            }
        for (const char *year : {"2008", "2009"}) {
            dao::Database db = dao::Database::open(dirOf(year) / "tesorer.mdb");
            dao::Statement st
                = db.prepare(QStringLiteral("SELECT coalesce(nullif(Ejercicio, ''), ?), FrasOut, cliente, "
                                            "FrasIn, proveedor, D - H FROM movimientos WHERE FrasOut <> 0 "
                                            "OR FrasIn <> 0"));
            st.bind({QString::fromLatin1(year)});
            while (st.next()) {
                const bool issued = st.column(1).toLong() != 0;
                const Key key {QLatin1String(issued ? "Out" : "In"), st.column(0).toString(),
                    st.column(issued ? 1 : 3).toLong(), st.column(issued ? 2 : 4).toLong()};
                const qint64 amount = st.column(5).toCurrency().raw();
                settled[key] += issued ? amount : -amount;
            }
        }
        dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        // A year the company does not have has no invoices: its rows are as a file brought them.
        dao::Statement rows = cartera.prepare(
            QStringLiteral("SELECT In_Out, Ejercicio, FrasOut, cliente, FrasIn, proveedor, Total - Pendiente, Id FROM "
                           "cartera WHERE Ejercicio IN ('2008', '2009')"));
        while (rows.next()) {
            const bool issued = rows.column(0).toString() == QLatin1String("Out");
            const Key key {rows.column(0).toString(), rows.column(1).toString(), rows.column(issued ? 2 : 4).toLong(),
                rows.column(issued ? 3 : 5).toLong()};
            SCOPED_TRACE("portfolio row " + std::to_string(rows.column(7).toLong()));
            EXPECT_TRUE(totals.count(key)) << "without its invoice";
            EXPECT_TRUE(owed.emplace(key, rows.column(6).toCurrency().raw()).second) << "a second row of one invoice";
            EXPECT_EQ(rows.column(6).toCurrency().raw(), totals[key] - settled[key])
                << "owes other than its total less what every year collected";
        }
        for (const auto &[key, total] : totals) {
            if (owed.count(key))
                continue;
            EXPECT_EQ(total, settled[key]) << "invoice " << std::get<2>(key) << " of " << std::get<1>(key).toStdString()
                                           << " without its receivable or payable";
        }
        return owed;
    }

    static Key out(const char *year, qint64 number, qint64 party = 1)
    {
        return {QStringLiteral("Out"), QString::fromLatin1(year), number, party};
    }
    static qint64 units(int n) { return Currency::fromUnits(n).raw(); }
};

} // namespace

// An older export of 2008 brought back into 2008 of a company of 2008 and
// 2009: 2009 stays as it stands (its invoice 1 collected in full since, its
// invoice 2 saved since, each as its treasury says, its documents and
// numbering and every due date of its rows), 2008 is the file's, and 2008's
// invoice 2 owes its total less what 2009 collected of it. The file's rows of
// 2009 are left out, each said so.
TEST_F(ImportOneYearOfSeveralTest, AnOlderExportLeavesTheOtherYearAsItStandsAndEveryInvoiceOwesWhatItOwes)
{
    const QByteArray older = olderExportOf2008AndWhat2009DidSince();
    const QStringList billing2008 = billingOf("2008"), billing2009 = billingOf("2009");
    writeFile(file(), older);
    QStringList progress;
    const ImportPlan plan = import(file(), everythingFrom(), &progress);
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();

    const std::map<Key, qint64> owed = expectEveryInvoiceOwesWhatItOwes();
    EXPECT_FALSE(owed.count(out("2009", 1))) << "2009's invoice 1 was collected in full";
    EXPECT_EQ(owed.count(out("2009", 2)) ? owed.at(out("2009", 2)) : 0, units(400));
    EXPECT_EQ(owed.count(out("2008", 2)) ? owed.at(out("2008", 2)) : 0, units(150));
    EXPECT_EQ(owed.count(out("2008", 3, 2)) ? owed.at(out("2008", 3, 2)) : 0, units(300));
    dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
    EXPECT_EQ(
        cartera
            .scalar(QStringLiteral("SELECT group_concat(Ejercicio || ':' || In_Out || FrasOut || FrasIn || ':' || "
                                   "Vencimiento, ',') FROM (SELECT * FROM cartera ORDER BY Ejercicio, In_Out, "
                                   "FrasOut)"))
            .toString(),
        QStringLiteral("2008:In01:2008-05-15,2008:Out20:2008-06-30,2008:Out30:2008-07-31,2009:Out20:2009-05-31"));
    EXPECT_EQ(billingOf("2009"), billing2009);
    EXPECT_EQ(billingOf("2008"), billing2008);
    // Client 1's terms are the file's; client 3's, which it does not bring, stay.
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("fact.mdb"))
                  .scalar(QStringLiteral("SELECT group_concat(Client || ':' || FormaPago, ',') FROM (SELECT * FROM "
                                         "comercial_clientes ORDER BY Client)"))
                  .toString(),
        QStringLiteral("1:Contado,3:Pagaré"));
    const QString leftOut = strings::str(LeftOutOfAnotherYear);
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(),
                  [&](const QString &item) { return item.endsWith(leftOut.arg(QString(), QStringLiteral("2009"))); }),
        7) // its receivable, and its two documents with a line and a numbering each
        << progress.join(QLatin1Char('\n')).toStdString();
}

// Another company's 2008, whose keys are those of rows of 2009 here: 2009
// keeps its rows, documents and numbering under their keys (the file's rows
// take the next ones), and the collection 2009 made of invoice 2 of 2008
// counts for the invoice of that number and client that 2008 is now.
TEST_F(ImportOneYearOfSeveralTest, AnotherCompanysFileLeavesTheOtherYearAsItStands)
{
    olderExportOf2008AndWhat2009DidSince();
    const QStringList billing2009 = billingOf("2009");
    dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
    const QString receivable2009
        = cartera.scalar(QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2009' AND FrasOut = 2")).toString();
    const QString document2009 = dao::Database::open(testCompany.companyFile("fact.mdb"))
                                     .scalar(QStringLiteral("SELECT max(Id) FROM documentos WHERE Ejercicio = 2009"))
                                     .toString();
    writeFile(file(),
        fullHeader() + record(Kind::Customers, {{"client", "1"}, {"nom", "Otra Peña"}}) + "\r\n"
            + record(Kind::IssuedInvoices,
                {{"Ordre", "2"}, {"data", "10/03/2008"}, {"Client", "1"}, {"NomClient", "Otra Peña"}, {"TOTAL", "500"},
                    {"Descripcio", "B-2"}, {"Cobrada", "Falso"}})
            + "\r\n"
            + record(Kind::IssuedInvoices,
                {{"Ordre", "5"}, {"data", "11/03/2008"}, {"Client", "1"}, {"NomClient", "Otra Peña"}, {"TOTAL", "700"},
                    {"Descripcio", "B-5"}, {"Cobrada", "Verdadero"}})
            + "\r\n" + record(Kind::CashAccounts, {{"Id", "1"}, {"Grup", "570"}, {"entidad", "Caja"}}) + "\r\n"
            + record(Kind::Movements,
                {{"Id", "1"}, {"data", "11/03/2008"}, {"entidad", "1"}, {"cliente", "1"}, {"FrasOut", "5"},
                    {"D", "700"}, {"Ejercicio", "2008"}})
            + "\r\n"
            + record(Kind::Portfolio,
                {{"Id", receivable2009}, {"data", "10/03/2008"}, {"cliente", "1"}, {"In_Out", "Out"},
                    {"Ejercicio", "2008"}, {"Factura", "B-2"}, {"Total", "500"}, {"FrasOut", "2"}, {"Borrador", "n"}})
            + "\r\n"
            + record(Kind::DocumentLines,
                {{"Id", "1"}, {"FrasOut", "2"}, {"fecha", "10/03/2008"}, {"concepto", "Otra línea"}, {"Client", "1"},
                    {"Ejercicio", "2008"}, {"Borrador", "0"}})
            + "\r\n"
            + record(Kind::Documents,
                {{"Id", document2009}, {"FrasOut", "2"}, {"Client", "1"}, {"Fecha", "10/03/2008"},
                    {"FormaPago", "Transferencia"}, {"Ejercicio", "2008"}, {"Temp", "no"}, {"Borrador", "0"}})
            + "\r\n"
            + record(Kind::Numbering, {{"Id", "1"}, {"FrasOut", "5"}, {"Ejercicio", "2008"}, {"Borrador", "0"}})
            + "\r\n");
    const ImportPlan plan = import(file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();

    const std::map<Key, qint64> owed = expectEveryInvoiceOwesWhatItOwes();
    EXPECT_EQ(owed.count(out("2008", 2)) ? owed.at(out("2008", 2)) : 0, units(450));
    EXPECT_FALSE(owed.count(out("2008", 5)));
    EXPECT_EQ(owed.count(out("2009", 2)) ? owed.at(out("2009", 2)) : 0, units(400));
    EXPECT_EQ(cartera.scalar(QStringLiteral("SELECT Ejercicio || Factura FROM cartera WHERE Id = ?"), {receivable2009})
                  .toString(),
        QStringLiteral("2009A-2009/2"));
    EXPECT_EQ(billingOf("2009"), billing2009);
    dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
    EXPECT_EQ(
        fact.scalar(QStringLiteral("SELECT group_concat(FormaPago) FROM documentos WHERE Ejercicio = 2008")).toString(),
        QStringLiteral("Transferencia"));
    EXPECT_EQ(
        fact.scalar(QStringLiteral("SELECT group_concat(concepto) FROM detalle WHERE Ejercicio = 2008")).toString(),
        QStringLiteral("Otra línea"));
    EXPECT_EQ(
        fact.scalar(QStringLiteral("SELECT group_concat(FrasOut) FROM Numeracion_Documentos WHERE Ejercicio = 2008"))
            .toString(),
        QStringLiteral("5"));
}

// A file that also brings rows of a year the company does not have (2005):
// they come in as the file says (a row whose key a row that stays has takes
// another), replacing what the company held of that year, which an earlier
// file brought; the closing message counts them, and the rows of 2009, which
// keeps its own, left out.
TEST_F(ImportOneYearOfSeveralTest, RowsOfAYearTheCompanyDoesNotHaveComeInAsTheFileSays)
{
    const QByteArray older = olderExportOf2008AndWhat2009DidSince();
    // What an earlier file brought of 2005: it gives way to this file's.
    PortfolioRow earlier;
    earlier.data = Date(2005, 1, 2);
    earlier.Ejercicio = QStringLiteral("2005");
    earlier.Factura = QStringLiteral("A-2005/9");
    earlier.Total = Currency::fromUnits(9);
    earlier.FrasOut = 9;
    addPortfolioRow(testCompany.yearDir(), earlier);
    const QString taken = dao::Database::open(testCompany.companyFile("cartera.mdb"))
                              .scalar(QStringLiteral("SELECT max(Id) FROM cartera WHERE Ejercicio = '2009'"))
                              .toString();
    writeFile(file(),
        older
            + record(Kind::Portfolio,
                {{"Id", taken}, {"data", "01/02/2005"}, {"cliente", "1"}, {"In_Out", "Out"}, {"Ejercicio", "2005"},
                    {"Factura", "A-2005/1"}, {"Total", "90"}, {"Pendiente", "30"}, {"FrasOut", "1"}, {"Borrador", "n"}})
            + "\r\n"
            + record(Kind::Documents,
                {{"Id", "900"}, {"Presupuesto", "1"}, {"Client", "1"}, {"Fecha", "01/02/2005"}, {"Ejercicio", "2005"},
                    {"Temp", "no"}, {"Borrador", "0"}})
            + "\r\n"
            + record(Kind::Numbering, {{"Id", "900"}, {"Presupuesto", "1"}, {"Ejercicio", "2005"}, {"Borrador", "0"}})
            + "\r\n");
    QStringList progress;
    const store::YearContext ctx = testCompany.yearContext();
    const ImportPlan plan = checkFile(ctx, file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    const ImportOutcome outcome = writePlan(ctx, plan, [&](const QString &item) { progress << item; });
    const std::map<Key, qint64> owed = expectEveryInvoiceOwesWhatItOwes();
    EXPECT_EQ(owed.count(out("2008", 2)) ? owed.at(out("2008", 2)) : 0, units(150));
    dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
    EXPECT_EQ(
        cartera
            .scalar(QStringLiteral("SELECT group_concat(Factura || ':' || Total || ':' || Pendiente) FROM cartera "
                                   "WHERE Ejercicio = '2005'"))
            .toString(),
        QStringLiteral("A-2005/1:900000:300000"));
    EXPECT_NE(cartera.scalar(QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2005'")).toString(), taken);
    EXPECT_EQ(cartera.scalar(QStringLiteral("SELECT Ejercicio FROM cartera WHERE Id = ?"), {taken}).toString(),
        QStringLiteral("2009"));
    dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
    EXPECT_EQ(
        fact.scalar(QStringLiteral("SELECT count(*) FROM documentos WHERE Ejercicio = 2005 AND Id = 900")).toLong(), 1);
    EXPECT_EQ(
        fact.scalar(QStringLiteral("SELECT count(*) FROM Numeracion_Documentos WHERE Ejercicio = 2005")).toLong(), 1);
    EXPECT_TRUE(progress.contains(QStringLiteral("CAR: %1 A-2005/1").arg(taken)))
        << progress.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.broughtIn, (std::map<QString, int> {{QStringLiteral("2005"), 3}}));
    EXPECT_EQ(outcome.keptOwn, (std::map<QString, int> {{QStringLiteral("2009"), 7}}));
    const QString closing = closingMessage(outcome, 0);
    EXPECT_EQ(closing,
        strings::str(6611) + QStringLiteral("\n\n") + strings::str(9996).arg(QStringLiteral("2009")).arg(7)
            + QStringLiteral("\n\n") + strings::str(9997).arg(QStringLiteral("2005")).arg(3).arg(strings::str(1477)));
}

// A file that brings a collection of an invoice of 1999 and a receivable of
// 2000 with cents, neither a year the company has: the import asks 1999's
// currency alone (an amount with cents tells 2000's: euros). Written
// without an answer it is refused naming 1999, nothing written; with
// pesetas answered, each year's is noted with its rows and named in the
// closing box.
TEST_F(ImportOneYearOfSeveralTest, TheCurrencyOfEachYearTheCompanyDoesNotHaveIsToldOrAsked)
{
    writeFile(file(),
        fullHeader() + record(Kind::Customers, {{"client", "1"}, {"nom", "Peña"}}) + "\r\n"
            + record(Kind::CashAccounts, {{"Id", "1"}, {"Grup", "570"}, {"entidad", "Caja"}}) + "\r\n"
            + record(Kind::Movements,
                {{"Id", "1"}, {"data", "11/03/2008"}, {"entidad", "1"}, {"cliente", "1"}, {"FrasOut", "4"}, {"D", "30"},
                    {"Ejercicio", "1999"}})
            + "\r\n"
            + record(Kind::Portfolio,
                {{"Id", "900"}, {"data", "01/02/2000"}, {"cliente", "1"}, {"In_Out", "Out"}, {"Ejercicio", "2000"},
                    {"Factura", "A-2000/1"}, {"Total", "90,5"}, {"FrasOut", "1"}, {"Borrador", "n"}})
            + "\r\n");
    const store::YearContext ctx = testCompany.yearContext();
    ImportPlan plan = checkFile(ctx, file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_EQ(currencyQuestions(ctx, plan), std::vector<QString> {QStringLiteral("1999")});
    const QStringList before = all();
    try {
        writePlan(ctx, plan, {});
        ADD_FAILURE() << "imported";
    } catch (const ImportRefused &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), strings::str(1478).arg(QStringLiteral("1999")));
    }
    EXPECT_EQ(all(), before);

    plan.inPesetas[QStringLiteral("1999")] = true;
    const ImportOutcome outcome = writePlan(ctx, plan, {});
    EXPECT_EQ(outcome.currencies,
        (std::map<QString, bool> {{QStringLiteral("1999"), true}, {QStringLiteral("2000"), false}}));
    EXPECT_EQ(store::carriedCurrencies(testCompany.companyDir()),
        (std::map<QString, QString> {
            {QStringLiteral("1999"), QStringLiteral("Ptes.")}, {QStringLiteral("2000"), QStringLiteral("Euros")}}));
    EXPECT_EQ(closingMessage(outcome, 0),
        strings::str(6611) + QStringLiteral("\n\n")
            + strings::str(1502).arg(QStringLiteral("2000")).arg(1).arg(strings::str(1477)) + QStringLiteral("\n\n")
            + strings::str(1479).arg(QStringLiteral("1999"), strings::str(1476)));
}

// While a listed year is away (its folder not where the list says) an import
// of everything, which decides on every year's treasury, is refused naming
// it, and writes nothing; with the folder back it runs.
TEST_F(ImportOneYearOfSeveralTest, AnImportOfEverythingIsRefusedWhileAYearIsAway)
{
    const QByteArray older = olderExportOf2008AndWhat2009DidSince();
    writeFile(file(), older);
    const QStringList before = all();
    const QString cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"))
                                .scalar(QStringLiteral("SELECT group_concat(Id || Pendiente) FROM cartera"))
                                .toString();
    fs::rename(dirOf("2009"), testCompany.companyDir() / "2009 movido");
    const ImportPlan plan = checkFile(testCompany.yearContext(), file(), everythingFrom());
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    try {
        writePlan(testCompany.yearContext(), plan, {});
        ADD_FAILURE() << "the import ran";
    } catch (const YearAway &e) {
        EXPECT_EQ(e.year(), QStringLiteral("2009"));
        EXPECT_EQ(QString::fromUtf8(e.what()),
            strings::str(9978).arg(QStringLiteral("2009"), text::pathText(testCompany.companyDir() / "2009")));
    }
    EXPECT_EQ(all(), before);
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("cartera.mdb"))
                  .scalar(QStringLiteral("SELECT group_concat(Id || Pendiente) FROM cartera"))
                  .toString(),
        cartera);
    for (const char *name : yearFiles)
        EXPECT_FALSE(fs::exists(backupPath(testCompany.yearFile(name)))) << name;

    fs::rename(testCompany.companyDir() / "2009 movido", dirOf("2009"));
    EXPECT_TRUE(import(file(), everythingFrom()).clean());
    expectEveryInvoiceOwesWhatItOwes();
}
