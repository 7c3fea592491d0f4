// The import: the golden files read back into a year, the refusals that leave
// every table as it was, and kills at every point of the write.
#include "exchange/import.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "platform/text/cp1252.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace exchange;
using namespace testsupport;

namespace {

fs::path golden(const char *name) { return fs::path(VELMORA_EXCHANGE_GOLDEN) / name; }

// A field's text, from a literal or a QString.
struct Text {
    Text(const char *c) : s(QString::fromUtf8(c)) { }
    Text(QString q) : s(std::move(q)) { }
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

QByteArray partialHeader()
{
    return "INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF C:\\Velmora\\Kestlo\\LLibres\\87654321\\2008\\\r\n"
           "INF 87654321X\r\nINF V5.0\r\nCNT PAR\r\nDAT CLI\r\nDAT PRO\r\nDAT PLC\r\n";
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
        return o;
    }

    dao::Database open(const char *file) const { return dao::Database::open(testCompany.yearFile(file)); }

    // Every row of a table, one text a row, in key order.
    QStringList rows(const char *file, const QString &table, const char *order) const
    {
        dao::Database db = open(file);
        if (!db.tableExists(table))
            return {};
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, QLatin1String(order)));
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

ImportChoice partial(bool customers, bool suppliers, bool accounts) { return {false, customers, suppliers, accounts}; }

} // namespace

TEST_F(ImportTest, APartialFileAddsItsKindUnderNewNumbersAndKeepsItsTexts)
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
    EXPECT_EQ(rs.field(QStringLiteral("nom")).toString(), QStringLiteral("Suministros O'Neill")); // the apostrophe stays
    EXPECT_EQ(rs.field(QStringLiteral("telefon")).toString(), QStringLiteral("964 111 222"));
    EXPECT_TRUE(rs.field(QStringLiteral("Retencio")).toBool()); // stored, no longer dropped
    EXPECT_EQ(rs.field(QStringLiteral("saldo")).toCurrency(), text::Currency::fromRaw(1));
    EXPECT_EQ(progress, QStringList {QStringLiteral("PRO:  Suministros O'Neill")});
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
    EXPECT_TRUE(rs.field(QStringLiteral("nom")).toString().startsWith(QStringLiteral("L'Hospitalet Ñandú € ")));
    EXPECT_EQ(rs.field(QStringLiteral("telefon")).toString(), QStringLiteral("+34964000000")); // the plus stays
    EXPECT_TRUE(rs.field(QStringLiteral("RE")).toBool());
    EXPECT_EQ(rs.field(QStringLiteral("saldo")).toCurrency(), text::Currency());
    rs.moveNext();
    EXPECT_EQ(rs.field(QStringLiteral("nom")).toString(), QStringLiteral("Blancos")); // blanks at either end are lost
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress[1], QStringLiteral("CLI: 2 Blancos")); // the number as the file has it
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
    writeFile(file(), partialHeader() + record(Kind::Customers, {{"client", "4"}, {"nom", "Solo"}}) + "\r\n"
            + record(Kind::Customers, {{"client", "5"}, {"nom", "Minúsculas"}}).replace("5CLI", "5cli") + "\r\n"
            + " " + record(Kind::Customers, {{"client", "6"}, {"nom", "Desplazado"}}) + "\r\n");
    const QStringList before = everything();
    const ImportPlan plan = import(file(), partial(true, false, true));
    ASSERT_TRUE(plan.clean()) << faultsMessage(plan.faults).toStdString();
    EXPECT_FALSE(plan.emptiesAccounts);
    EXPECT_FALSE(fs::exists(testCompany.yearFile("_Comptes.bck")));
    const QStringList now = everything();
    ASSERT_EQ(now.size(), before.size() + 1);
    EXPECT_TRUE(now[0].startsWith(QStringLiteral("1|Solo|"))) << now[0].toStdString();
    EXPECT_EQ(now.mid(1), before);
}

TEST_F(ImportTest, AnEmptyGroupNameStandsAsADashAndFractionsStay)
{
    writeFile(file(), partialHeader()
            + record(Kind::Accounts, {{"table", "Serveis"}, {"Grup", "62"}, {"Compte", "9"},
                                         {"NomCompte", "Luz"}, {"Saldo", "-12,3456"}})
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
        {"a point for a comma", record(Kind::Accounts, {{"table", "Compres"}, {"Grup", "600"}, {"Compte", "4"}, {"Debe", "12.5"}}),
            151, Reason::NotAmount},
        {"a 41-character name", record(Kind::Suppliers, {{"proveidor", "2"}, {"nom", QString(41, QLatin1Char('n'))}}), 16,
            Reason::TooLong},
        {"a flag in other words", record(Kind::Suppliers, {{"proveidor", "2"}, {"Retencio", "True"}}), 501, Reason::NotFlag},
        {"a table name with a statement", record(Kind::Accounts, {{"table", "Compres; drop table Clients"}, {"Grup", "600"}, {"Compte", "5"}}),
            5, Reason::UnknownTable},
        {"a table name in other letters", record(Kind::Accounts, {{"table", "compres"}, {"Grup", "600"}, {"Compte", "5"}}),
            5, Reason::UnknownTable},
        {"a group without its number", record(Kind::Accounts, {{"table", "Compres"}, {"Compte", "6"}}), 31, Reason::Empty},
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
        EXPECT_TRUE(faultText(plan.faults[0]).contains(QStringLiteral("12"))) << faultText(plan.faults[0]).toStdString();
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

void removeShim() { sqlite3_vfs_unregister(&shimVfs); }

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
            bytes += record(Kind::Customers, {{"client", QString::number(i)}, {"nom", QStringLiteral("Cliente %1").arg(i)}}) + "\r\n";
            bytes += record(Kind::Accounts, {{"table", QStringLiteral("Compres")}, {"Grup", "600"},
                                                 {"Compte", QString::number(i)}, {"NomCompte", QStringLiteral("Cuenta %1").arg(i)}})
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
