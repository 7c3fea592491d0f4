// The company's years are the ones its list names. A year let go or deleted
// stays gone whatever folder of it is left or comes back by hand: the years
// after it follow the years that remain, nothing refused, its files left as
// they are. A list another program cut short is no answer: read again until
// whole, or refused naming it in the user's language; a creation and an
// opening write it whole again from the company's record of its years.
#include "tests/app/years_carried.h"

#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/companies/closes_carried.h"
#include "shell/companies/fiscal_year.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/year_currencies.h"
#include "store/company_years.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace yearscarried;
using registers::PartyKind;
using shell::YearDeletion;

// Every file under a folder with its bytes.
std::map<std::string, std::string> filesOf(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out[fs::relative(it->path(), folder).string()] = bytes.str();
        }
    return out;
}

// 2001 in pesetas, then 2002 to 2004 in euros, each made from the year
// before: Àngels owes, Muñoz Hermanos is owed.
class CompanyYearsTest : public YearsCarriedTest {
protected:
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003"),
                  y2004 = QStringLiteral("2004");
    const QString angels = QStringLiteral("Àngels Ribas");
    qint32 a = 0, s = 0;

    void SetUp() override
    {
        YearsCarriedTest::SetUp();
        a = party(y2001, PartyKind::Customer, angels, QStringLiteral("38123456-T"), units(10000));
        s = party(y2001, PartyKind::Supplier, QStringLiteral("Muñoz Hermanos"), QStringLiteral("B-1616161"));
        sale(y2001, a, angels, units(100000));
        purchase(y2001, s, units(40000));
        for (const QString &year : {y2002, y2003, y2004})
            makeYear(year);
        sale(y2002, a, angels, units(150));
    }

    fs::path listFile() const { return companyDir() / "exercici.LST"; }
    QByteArray listBytes() const { return text::smallFileBytes(listFile(), 4096, true).value_or(QByteArray()); }
    // As another program writes it: in place, the same file.
    void writeInPlace(const QByteArray &bytes) const
    {
        QFile f(QString::fromStdString(listFile().string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    std::vector<QString> listedNow() const
    {
        std::vector<QString> out;
        for (const shell::YearEntry &e : shell::readYearList(companyDir()))
            out.push_back(e.year);
        return out;
    }

    // A correction typed over what the year opens Àngels at.
    void typeOpening(const QString &year, const Currency &more) const
    {
        std::optional<registers::PartyRecord> r = registers::loadParty(ctx(year), PartyKind::Customer, a);
        ASSERT_TRUE(r);
        r->saldo = r->saldoShown + more;
        ASSERT_EQ(registers::saveParty(ctx(year), PartyKind::Customer, *r, false).status, registers::SaveResult::Saved);
    }

    // What the customers window shows of year: its openings brought up to
    // what the years before close, nothing refused, then the register.
    std::map<qint64, Currency> customersWindow(const QString &year) const
    {
        EXPECT_NO_THROW(shell::carryClosesOf(ctx(year))) << year.toStdString();
        return openings(year, true);
    }
};

// How a let-go year's files may be away when it is let go.
struct Away {
    const char *how;
    void (*make)(const fs::path &yearDir, const fs::path &elsewhere);
};
const Away kWaysAway[] {
    {"an empty folder in its place",
        [](const fs::path &dir, const fs::path &to) {
            fs::create_directories(to.parent_path());
            fs::rename(dir, to);
            fs::create_directory(dir);
        }},
    {"its treasury away",
        [](const fs::path &dir, const fs::path &to) {
            fs::create_directories(to);
            fs::rename(dir / "tesorer.mdb", to / "tesorer.mdb");
        }},
    {"its invoices away",
        [](const fs::path &dir, const fs::path &to) {
            fs::create_directories(to);
            fs::rename(dir / "FrasOUT.mdb", to / "FrasOUT.mdb");
        }},
    {"the whole folder away",
        [](const fs::path &dir, const fs::path &to) {
            fs::create_directories(to.parent_path());
            fs::rename(dir, to);
        }},
};

class LetGoYearTest : public CompanyYearsTest, public ::testing::WithParamInterface<int> { };

// 2002 away one of four ways and let go. Work in the year before it and the
// year after it then: 2001's opening corrected, a sale typed into 2003. With
// 2002's register still in its folder, what 2002 was carried is kept and
// 2003 moves by the correction, converted once; without it 2003 stays where
// it opened. 2004 opens at what 2003 closes, in its customers window, its
// ledger and its register, nothing refused and nothing told of 2002.
TEST_P(LetGoYearTest, ALetGoYearStopsNoLaterYear)
{
    const Away &way = kWaysAway[GetParam()];
    SCOPED_TRACE(way.how);
    const Currency opened2003 = customersWindow(y2003).at(a);
    way.make(yearDir(y2002), testCompany.root() / "otro disco" / "2002");
    const auto folderBefore = filesOf(yearDir(y2002));
    const bool registerThere = fs::exists(yearDir(y2002) / "gest.mdb");
    ASSERT_EQ(shell::letYearGo(companyDir(), y2002).outcome, YearDeletion::Outcome::Deleted);
    ASSERT_EQ(listedNow(), (std::vector<QString> {y2001, y2003, y2004}));

    typeOpening(y2001, units(5000));
    sale(y2003, a, angels, units(500));

    const Currency reached = registerThere ? shell::YearCurrencies(ctx(y2003)).shown(units(5000), y2001) : Currency();
    EXPECT_EQ(customersWindow(y2003).at(a), opened2003 + reached);
    const std::map<qint64, Currency> window = customersWindow(y2004);
    EXPECT_EQ(window.at(a), opened2003 + reached + units(500));
    EXPECT_NO_THROW(expectOpensAtTheClose(y2004));
    EXPECT_EQ(filesOf(yearDir(y2002)), folderBefore) << "nothing written where 2002 was";
}

INSTANTIATE_TEST_SUITE_P(FourWays, LetGoYearTest, ::testing::Range(0, 4));

// 2002 deleted, or let go with its folder away, and its folder put back by
// hand from a copy afterwards: no year reads it or writes it. Every other
// year's openings are as they were before it came back, and work after it
// came back reaches the years that remain as it would have without it:
// across the deleted year, whose carry was kept; not across the one let go
// with its register away.
TEST_F(CompanyYearsTest, AYearGoneWhoseFolderComesBackByHandIsNoneOfTheCompanys)
{
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "let go");
        if (!deleted) {
            // The first round deleted it: made again between 2001 and 2003.
            makeYear(y2002);
            sale(y2002, a, angels, units(150));
        }
        const fs::path copy = testCompany.root() / "copia" / "2002";
        fs::remove_all(copy.parent_path());
        fs::create_directories(copy.parent_path());
        fs::copy(yearDir(y2002), copy, fs::copy_options::recursive);
        if (deleted) {
            ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2002).outcome, YearDeletion::Outcome::Deleted);
        } else {
            fs::rename(yearDir(y2002), testCompany.root() / "copia" / "fuera");
            ASSERT_EQ(shell::letYearGo(companyDir(), y2002).outcome, YearDeletion::Outcome::Deleted);
            fs::remove_all(testCompany.root() / "copia" / "fuera");
        }
        const std::map<qint64, Currency> in2003 = customersWindow(y2003), in2004 = customersWindow(y2004);

        fs::copy(copy, yearDir(y2002), fs::copy_options::recursive);
        const auto copied = filesOf(yearDir(y2002));
        EXPECT_EQ(customersWindow(y2003), in2003);
        EXPECT_EQ(customersWindow(y2004), in2004);

        sale(y2001, a, angels, units(7000));
        sale(y2003, a, angels, units(45));
        const Currency reached = deleted ? shell::YearCurrencies(ctx(y2003)).shown(units(7000), y2001) : Currency();
        std::map<qint64, Currency> after = in2003;
        after[a] += reached;
        EXPECT_EQ(customersWindow(y2003), after);
        std::map<qint64, Currency> later = in2004;
        later[a] += reached + units(45);
        EXPECT_EQ(customersWindow(y2004), later);
        EXPECT_NO_THROW(expectOpensAtTheClose(y2004));
        EXPECT_EQ(filesOf(yearDir(y2002)), copied) << "the copy's files as they were put back";
        EXPECT_EQ(listedNow(), (std::vector<QString> {y2001, y2003, y2004}));
        fs::remove_all(yearDir(y2002));
    }
}

// A year made while another program has the list rewritten in place: read
// empty, cut after its first line, cut inside its second, or naming only a
// year that has no folder. The creation writes the list whole again from
// the company's record, every year on it, and the new year is carried from
// the year before it.
TEST_F(CompanyYearsTest, AYearMadeOnAListCutShortIsMadeWithTheWholeList)
{
    const QByteArray whole = listBytes();
    const qsizetype firstLine = whole.indexOf("\r\n") + 2;
    ASSERT_GT(firstLine, 1);
    const QString y2005 = QStringLiteral("2005");
    const struct {
        const char *what;
        QByteArray cut;
    } cuts[] = {
        {"read empty", QByteArray()},
        {"cut after a line", whole.left(firstLine)},
        {"cut inside a line", whole.left(firstLine + 3)},
        {"naming only a year with no folder", whole.left(firstLine).replace("2001", "2009")},
    };
    for (const auto &c : cuts) {
        SCOPED_TRACE(c.what);
        writeInPlace(c.cut);
        makeYear(y2005);
        EXPECT_EQ(listedNow(), (std::vector<QString> {y2001, y2002, y2003, y2004, y2005}));
        expectOpensAtTheClose(y2005);
        ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2005).outcome, YearDeletion::Outcome::Deleted);
        ASSERT_EQ(listedNow(), (std::vector<QString> {y2001, y2002, y2003, y2004}));
    }
}

// A list cut short that stays so is no answer to any step that reads the
// years: refused naming the list and the years it lacks, in both languages,
// nothing carried. One another program writes whole again while it is read
// is read again until it is. The opening writes it whole again and tells so;
// a year the record names whose settings file is gone (deleted by hand) is
// the company's no longer.
TEST_F(CompanyYearsTest, AListCutShortIsReadAgainOrRefusedNamingIt)
{
    const QByteArray whole = listBytes();
    const qsizetype firstLine = whole.indexOf("\r\n") + 2;
    ASSERT_GT(firstLine, 1);
    const store::YearContext last = ctx(y2004);
    writeInPlace(whole.left(firstLine));
    const int language = strings::interfaceSettings().BaseIdioma;
    for (const int base : {20000, 10000}) {
        strings::interfaceSettings().BaseIdioma = base;
        const QString lacks = strings::str(shell::YearListLacks, 3).arg(QStringLiteral("2002, 2003, 2004"));
        try {
            shell::listedYears(companyDir());
            ADD_FAILURE() << "a list cut short answered";
        } catch (const text::ItemFileError &e) {
            EXPECT_EQ(e.file(), text::resolvePath(listFile()));
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(lacks)) << e.what();
        }
        try {
            shell::carryClosesOf(last);
            ADD_FAILURE() << "a carry read a list cut short";
        } catch (const shell::CarryBlocked &e) {
            EXPECT_TRUE(e.lagText().contains(lacks)) << e.lagText().toStdString();
        }
    }
    strings::interfaceSettings().BaseIdioma = language;

    // Another program writes it whole a moment later.
    const pid_t writer = fork();
    if (writer == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        QFile f(QString::fromStdString(listFile().string()));
        const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(whole) == whole.size();
        f.close();
        _exit(written ? 0 : 1);
    }
    EXPECT_EQ(shell::listedYears(companyDir()), (std::vector<QString> {y2001, y2002, y2003, y2004}));
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Cut for good, 2003's settings file gone by hand: the opening's word
    // lists 2002 and 2004 again, and 2003 is no year of the company's.
    writeInPlace(whole.left(firstLine));
    fs::remove(companyDir() / "2003.DAT");
    EXPECT_EQ(shell::keepYearList(companyDir()), (std::vector<QString> {y2002, y2004}));
    EXPECT_EQ(shell::listedYears(companyDir()), (std::vector<QString> {y2001, y2002, y2004}));
    const std::optional<std::vector<store::RecordedYear>> recorded = store::companyYears(companyDir());
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->size(), 3U);
    EXPECT_EQ(shell::yearsListedAgainText({y2002, y2004}),
        strings::str(shell::YearsListedAgain, 2).arg(QStringLiteral("2002, 2004")));
}

} // namespace
