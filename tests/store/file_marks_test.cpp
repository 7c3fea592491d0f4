// A year's treasury and invoice files carry the mark of the commit that last
// wrote them with the company's portfolio, and the company's record keeps it:
// a commit that writes nothing of them, or writes them without the
// portfolio, or only reads them, leaves both as they were.
#include "store_fixture.h"

#include "platform/text/paths.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/upgrade.h"
#include "store/year_databases.h"
#include "tests/support/test_rows.h"

#include <fstream>
#include <map>
#include <string>

using namespace store;
using storetest::StoreTest;
namespace fs = std::filesystem;

namespace {

class FileMarksTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        createYear();
        EXPECT_NO_FAILURES(Actualiza_Bases(context(true, true)));
        dao::Database car = dao::Database::open(companyFile("cartera.mdb"));
        createHolders(car, QStringLiteral("main"));
    }
    std::uint32_t markOf(const char *file) const { return marksIn(yearDir)[QString::fromLatin1(file)]; }
    std::uint32_t kept(const char *file) const
    {
        dao::Database car = dao::Database::open(companyFile("cartera.mdb"));
        const auto marks = marksKept(car, QStringLiteral("main"));
        if (!marks || !marks->count(QStringLiteral("2008")))
            return 0;
        const FileMarks &m = marks->at(QStringLiteral("2008"));
        const auto k = m.find(QString::fromLatin1(file));
        return k == m.end() ? 0 : k->second;
    }
    // A row written into FrasOUT.mdb on files opened as the step opens them.
    void writeInvoice(const std::vector<DbFile> &files, const std::vector<DbFile> &readOnly = {})
    {
        YearDatabases dbs = YearDatabases::open(context(true, true), files, {}, readOnly);
        dao::Transaction t(dbs.db());
        if (std::find(readOnly.begin(), readOnly.end(), DbFile::FrasOUT) == readOnly.end())
            dbs.db().execute(QStringLiteral("INSERT INTO %1 (Ordre, NomClient, TOTAL) VALUES (?, 'Núñez', 0)")
                                 .arg(dbs.table(DbFile::FrasOUT, u"FrasOut")),
                {++number});
        else
            (void)dbs.db().scalar(
                QStringLiteral("SELECT count(*) FROM %1").arg(dbs.table(DbFile::FrasOUT, u"FrasOut")));
        t.commit();
    }
    // The same row written by another tool, on FrasOUT.mdb alone.
    void writeInvoiceAlone()
    {
        dao::Database fras = dao::Database::open(yearDir / "FrasOUT.mdb");
        dao::Transaction t(fras);
        testsupport::writeByHand(
            fras, QStringLiteral("INSERT INTO FrasOut (Ordre, NomClient, TOTAL) VALUES (?, 'Núñez', 0)"), {++number});
        t.commit();
    }
    int number = 0;
};

TEST_F(FileMarksTest, ACommitWritingAYearsFileWithThePortfolioMarksItInBoth)
{
    writeInvoice({DbFile::FrasOUT, DbFile::tesorer, DbFile::cartera});
    const std::uint32_t first = markOf("FrasOUT.mdb");
    EXPECT_NE(first, 0u);
    EXPECT_EQ(kept("FrasOUT.mdb"), first);
    // The treasury was a writer of the transaction, but nothing of it was written.
    EXPECT_EQ(markOf("tesorer.mdb"), 0u);
    EXPECT_EQ(kept("tesorer.mdb"), 0u);

    writeInvoice({DbFile::FrasOUT, DbFile::cartera});
    EXPECT_NE(markOf("FrasOUT.mdb"), first) << "a mark drawn afresh by each commit";
    EXPECT_EQ(kept("FrasOUT.mdb"), markOf("FrasOUT.mdb"));
}

TEST_F(FileMarksTest, ACommitWithoutThePortfolioOrOnlyReadingLeavesTheMarks)
{
    writeInvoice({DbFile::FrasOUT, DbFile::cartera});
    const std::uint32_t mark = markOf("FrasOUT.mdb");
    writeInvoiceAlone();
    writeInvoice({DbFile::cartera, DbFile::FrasOUT}, {DbFile::FrasOUT});
    EXPECT_EQ(markOf("FrasOUT.mdb"), mark);
    EXPECT_EQ(kept("FrasOUT.mdb"), mark);
}

TEST_F(FileMarksTest, ACommitRolledBackLeavesTheMarks)
{
    writeInvoice({DbFile::FrasOUT, DbFile::cartera});
    const std::uint32_t mark = markOf("FrasOUT.mdb");
    {
        YearDatabases dbs = YearDatabases::open(context(true, true), {DbFile::FrasOUT, DbFile::cartera});
        dao::Transaction t(dbs.db());
        dbs.db().execute(QStringLiteral("INSERT INTO %1 (Ordre, NomClient, TOTAL) VALUES (99, 'x', 0)")
                             .arg(dbs.table(DbFile::FrasOUT, u"FrasOut")));
    }
    EXPECT_EQ(markOf("FrasOUT.mdb"), mark);
    EXPECT_EQ(kept("FrasOUT.mdb"), mark);
}

TEST_F(FileMarksTest, AYearsMarksAreReadWhateverCaseItsFilesAreSpeltIn)
{
    // Each file with a mark of its own, kept aside as it is.
    // The treasury's above 2^31: SQLite reads the header's four bytes signed.
    const std::map<std::string, std::uint32_t> marks {
        {"tesorer.mdb", 4000000011u}, {"FrasOUT.mdb", 22}, {"FrasIN.mdb", 33}};
    const fs::path aside = companyDir / "aparte";
    fs::create_directories(aside);
    for (const auto &[name, mark] : marks) {
        {
            dao::Database db = dao::Database::open(yearDir / name);
            db.setContentMark(QStringLiteral("main"), mark);
            EXPECT_EQ(store::markOf(db, QStringLiteral("main")), mark) << name;
        }
        fs::rename(yearDir / name, aside / name);
    }
    const auto marked = [](std::initializer_list<std::pair<const char *, std::uint32_t>> m) {
        FileMarks out;
        for (const auto &[name, mark] : m)
            out[QString::fromLatin1(name)] = mark;
        return out;
    };
    struct Case {
        const char *what;
        std::map<std::string, std::string> spelt; // each file as the folder names it; missing: not there
        bool plainBeside = false; // a file of no database under the name the program makes, beside FRASOUT.MDB
        FileMarks found;
    } cases[] {
        {"as the program names them",
            {{"tesorer.mdb", "tesorer.mdb"}, {"FrasOUT.mdb", "FrasOUT.mdb"}, {"FrasIN.mdb", "FrasIN.mdb"}}, false,
            marked({{"tesorer.mdb", 4000000011u}, {"FrasOUT.mdb", 22}, {"FrasIN.mdb", 33}})},
        {"spelt otherwise",
            {{"tesorer.mdb", "TESORER.MDB"}, {"FrasOUT.mdb", "frasout.mdb"}, {"FrasIN.mdb", "Frasin.Mdb"}}, false,
            marked({{"tesorer.mdb", 4000000011u}, {"FrasOUT.mdb", 22}, {"FrasIN.mdb", 33}})},
        {"one missing", {{"tesorer.mdb", "Tesorer.mdb"}, {"FrasOUT.mdb", "FrasOUT.mdb"}}, false,
            marked({{"tesorer.mdb", 4000000011u}, {"FrasOUT.mdb", 22}})},
        // The name the program makes is the file, as every step finds it.
        {"the name as made taken first", {{"tesorer.mdb", "tesorer.mdb"}, {"FrasOUT.mdb", "FRASOUT.MDB"}}, true,
            marked({{"tesorer.mdb", 4000000011u}})},
    };
    for (const Case &c : cases) {
        std::vector<fs::path> before;
        for (const fs::directory_entry &e : fs::directory_iterator(yearDir))
            for (const char *name : kMarkedFiles)
                if (text::sameNameNoCase(e.path().filename().native(), name))
                    before.push_back(e.path());
        for (const fs::path &p : before)
            fs::remove(p);
        for (const auto &[name, as] : c.spelt)
            fs::copy_file(aside / name, yearDir / as);
        if (c.plainBeside) {
            std::ofstream plain(yearDir / "FrasOUT.mdb");
            plain << "Núñez, a list of no database";
        }
        EXPECT_EQ(marksIn(yearDir), c.found) << c.what;
        const text::OpenFolder company(companyDir);
        EXPECT_EQ(marksIn(company, QStringLiteral("2008")), c.found) << c.what;
        // The opening's look at every other year, the treasury left to its header.
        FileMarks invoices = c.found;
        invoices.erase(QStringLiteral("tesorer.mdb"));
        EXPECT_EQ(
            invoiceMarksOfYears(companyDir, QStringLiteral("2007")), (YearsMarks {{QStringLiteral("2008"), invoices}}))
            << c.what;
        EXPECT_TRUE(invoiceMarksOfYears(companyDir, QStringLiteral("2008")).empty()) << "the open year's left out";
    }
    // A header read already is taken as it is.
    const text::OpenFolder company(companyDir);
    EXPECT_EQ(marksIn(company, QStringLiteral("2008"), marked({{"tesorer.mdb", 7}})), marked({{"tesorer.mdb", 7}}))
        << "the treasury's header as the opening read it";
}

TEST(OtherThanKept, MarksDecideWhereTheRecordKeepsThem)
{
    const QString t = QStringLiteral("tesorer.mdb"), o = QStringLiteral("FrasOUT.mdb");
    struct Case {
        FileMarks kept, found;
        std::optional<bool> other;
    } cases[] {
        {{}, {{t, 5}}, std::nullopt}, // nothing kept: no word
        {{{t, 0}}, {{t, 5}}, std::nullopt}, // kept as none: no word
        {{{t, 5}, {o, 6}}, {{t, 5}, {o, 6}}, false}, {{{t, 5}, {o, 6}}, {{t, 5}, {o, 7}}, true}, // one file alone
        {{{t, 5}}, {{t, 0}}, true}, // a file of an older build in its place
        {{{t, 5}, {o, 6}}, {{t, 5}}, false}, // a file not there tells nothing here
    };
    for (const Case &c : cases)
        EXPECT_EQ(otherThanKept(c.kept, c.found), c.other);
}

} // namespace
