// The company's years are the ones its list names. A year let go or deleted
// stays gone whatever folder of it is left or comes back by hand: the years
// after it follow the years that remain, nothing refused, its files left as
// they are. A list another program cut short is no answer: read again until
// whole, or refused naming it in the user's language; a creation and an
// opening write it whole again from the company's record of its years.
// A creation, a deletion or a let-go killed at any of its steps leaves the
// list and the record agreeing at the next opening, and its retry goes
// through: what the year before it closes reaches every later year still.
#include "tests/app/disk_steps.h"
#include "tests/app/years_carried.h"

#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/companies/company.h"
#include "shell/companies/fiscal_year_delete.h"
#include "store/company_years.h"
#include "store/years_let_go.h"
#include "years/carry.h"
#include "years/fiscal_year.h"
#include "years/ledger_close.h"
#include "years/year_currencies.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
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
// 2002's register still in its folder, what 2002 was carried is kept; without
// it, what 2001 closes, unmoved since its last carry into 2002, is what 2002
// was carried. Either way 2003 moves by the correction, converted once. 2004
// opens at what 2003 closes, in its customers window, its ledger and its
// register, nothing refused and nothing told of 2002.
TEST_P(LetGoYearTest, ALetGoYearStopsNoLaterYear)
{
    const Away &way = kWaysAway[GetParam()];
    SCOPED_TRACE(way.how);
    const Currency opened2003 = customersWindow(y2003).at(a);
    way.make(yearDir(y2002), testCompany.root() / "otro disco" / "2002");
    const auto folderBefore = filesOf(yearDir(y2002));
    ASSERT_EQ(shell::letYearGo(companyDir(), y2002).outcome, YearDeletion::Outcome::Deleted);
    ASSERT_EQ(listedNow(), (std::vector<QString> {y2001, y2003, y2004}));

    typeOpening(y2001, units(5000));
    sale(y2003, a, angels, units(500));

    const Currency reached = shell::YearCurrencies(ctx(y2003)).shown(units(5000), y2001);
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
// across the deleted year, whose carry was kept, and across the one let go
// with its register away, which was carried what 2001 still closes.
TEST_F(CompanyYearsTest, AYearGoneWhoseFolderComesBackByHandIsNoneOfTheCompanys)
{
    Currency closed2001 = units(10000 + 100000); // Àngels, in pesetas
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
        // 2003 opens at what 2001 closes converted once: the move is the
        // difference of the two closes converted, each rounded.
        shell::YearCurrencies currencies(ctx(y2003));
        const Currency reached
            = currencies.shown(closed2001 + units(7000), y2001) - currencies.shown(closed2001, y2001);
        closed2001 += units(7000);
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

// A step on the years killed at each of its changes to the disk in turn, the
// company put back as it was before each kill. After each, the next opening
// of the company and of a year: nothing told that is not so, the list and
// the record agreeing, the year whole or none of the company's, and no other
// year's file changed. The step done again then goes through.
class YearsKilledTest : public CompanyYearsTest {
protected:
    fs::path kept() const { return testCompany.root() / "antes"; }
    // Every year's openings brought up to what the years before close
    // first: no step after it has anything to carry into another year.
    void SetUp() override
    {
        CompanyYearsTest::SetUp();
        for (const QString &year : {y2002, y2003, y2004})
            shell::carryClosesOf(ctx(year));
    }
    void keep() const
    {
        fs::remove_all(kept());
        fs::copy(companyDir(), kept(), fs::copy_options::recursive);
    }
    // Back at the company selection, the company as it was kept.
    void putBack() const
    {
        shell::app().company.yearInUse.reset();
        shell::closeCompanyFiles(companyDir());
        fs::remove_all(companyDir());
        fs::copy(kept(), companyDir(), fs::copy_options::recursive);
    }

    static bool has(const std::vector<QString> &years, const QString &year)
    {
        return std::find(years.begin(), years.end(), year) != years.end();
    }
    std::vector<QString> recorded() const
    {
        std::vector<QString> out;
        for (const store::RecordedYear &r :
            store::companyYears(companyDir()).value_or(std::vector<store::RecordedYear> {}))
            out.push_back(r.year);
        return out;
    }
    bool settingsOf(const QString &year) const
    {
        return fs::exists(companyDir() / (year + QStringLiteral(".DAT")).toStdString());
    }
    bool letGoCut(const QString &year) const
    {
        return shell::markState(shell::letGoMark(companyDir(), year), shell::YearStep::LetGo, year)
            == shell::MarkState::Ours;
    }
    // Every file of every year's folder but year's, by a hash of its bytes.
    using Files = std::map<std::string, std::size_t>;
    Files otherYearsFiles(const QString &year) const
    {
        Files out;
        for (const QString &other : {y2001, y2002, y2003, y2004})
            if (other != year)
                for (const auto &[name, bytes] : filesOf(yearDir(other)))
                    out[other.toStdString() + "/" + name] = std::hash<std::string> {}(bytes);
        return out;
    }
    // The files of the other years made, changed or gone since before.
    std::vector<std::string> changedSince(const QString &year, const Files &before) const
    {
        const Files now = otherYearsFiles(year);
        std::vector<std::string> out;
        for (const auto &[name, hash] : now)
            if (const auto it = before.find(name); it == before.end() || it->second != hash)
                out.push_back(name);
        for (const auto &[name, hash] : before)
            if (!now.contains(name))
                out.push_back(name);
        return out;
    }

    // Late work of 2001 once 2002 went, however its going was cut and
    // finished: 2003 and 2004 open at the clerk's own sum, in the customers
    // window and the ledger, before and after it.
    void expectLateWorkReachesTheLaterYears() const
    {
        Clerk clerk;
        clerk.add(y2001, true, a, units(110000));
        clerk.add(y2002, true, a, units(150));
        const auto expectOpensAsTheClerkSays = [&](const char *when) {
            SCOPED_TRACE(when);
            for (const QString &year : {y2003, y2004}) {
                SCOPED_TRACE(year.toStdString());
                const std::map<qint64, Currency> opens = customersWindow(year);
                ASSERT_TRUE(opens.count(a));
                EXPECT_EQ(opens.at(a), clerk.opening(year, true, {{a, Currency()}}, y2001).at(a));
                EXPECT_EQ(ledger(year, true).opening.at(a), opens.at(a));
            }
        };
        expectOpensAsTheClerkSays("gone");
        sale(y2001, a, angels, units(1000));
        clerk.add(y2001, true, a, units(1000));
        typeOpening(y2001, units(500));
        clerk.add(y2001, true, a, units(500));
        expectOpensAsTheClerkSays("late work");
    }

    // The company opened as its selection opens it: nothing told, every year
    // the record names listed (but one whose let-go was cut after it left
    // the list, gone), every listed year with its folder and settings noted,
    // and the list an answer to every step that reads it.
    void expectTheOpeningAgrees() const
    {
        const shell::CompanyOpening opening
            = shell::openCompanyFolder(testCompany.dataRoot(), shell::companyKeyOf(testCompany.options().nif));
        ASSERT_EQ(opening.status, shell::CompanyOpening::Opened) << opening.error.toStdString();
        EXPECT_TRUE(opening.yearsTold.isEmpty()) << opening.yearsTold.join(u'\n').toStdString();
        const std::vector<QString> listed = listedNow(), noted = recorded();
        for (const QString &year : noted)
            EXPECT_TRUE(has(listed, year) || letGoCut(year)) << year.toStdString() << " noted, not listed";
        for (const QString &year : listed)
            if (fs::is_directory(yearDir(year)) && settingsOf(year)) {
                EXPECT_TRUE(has(noted, year)) << year.toStdString() << " listed whole, not noted";
            }
        EXPECT_NO_THROW(EXPECT_EQ(shell::listedYears(companyDir()), listed));
    }
    // The year opened as the fiscal-year window opens it, telling nothing but
    // the years away (and, while a deletion is cut short, that the openings may lag).
    void expectOpens(const QString &year, const std::vector<QString> &away = {}, bool mayLag = false) const
    {
        const shell::OpenedYear opened = shell::openFiscalYear(year, 1);
        EXPECT_EQ(opened.outcome, shell::YearOpening::Opened) << year.toStdString();
        std::vector<QString> told;
        for (const shell::AwayYear &y : opened.away)
            told.push_back(y.year);
        EXPECT_EQ(told, away);
        EXPECT_TRUE(opened.putBack.empty()) << "told put back by hand";
        EXPECT_TRUE(opened.listedAgain.empty());
        if (!mayLag) {
            EXPECT_TRUE(opened.carryLags.isEmpty()) << opened.carryLags.toStdString();
        }
        shell::app().company.yearInUse.reset();
    }
};

// 2005 made from 2004, killed at each step: listed, it is whole, noted and
// opens; unlisted, it is none of the company's. Made again, it is listed
// once, whole, and opens at what 2004 closes.
TEST_F(YearsKilledTest, ACreationKilledAtEachStepLeavesTheYearWholeOrNoneAndTheRetryMakesIt)
{
    const QString y2005 = QStringLiteral("2005");
    keep();
    const auto others = otherYearsFiles(y2005);
    bool listedOnce = false, unlistedOnce = false;
    int step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        putBack();
        killed = killtest::killedAtDiskStep(step, [&] {
            shell::NewYear y;
            y.year = y2005;
            if (!shell::createFiscalYear(companyDir(), y, shell::programTemplates()).listed)
                _exit(4);
        });
        EXPECT_EQ(changedSince(y2005, others), std::vector<std::string> {});
        expectTheOpeningAgrees();
        if (has(listedNow(), y2005)) {
            listedOnce = listedOnce || killed;
            EXPECT_EQ(shell::yearState(yearDir(y2005)), shell::YearState::Whole);
            EXPECT_TRUE(settingsOf(y2005));
            EXPECT_TRUE(has(recorded(), y2005));
            expectOpens(y2005);
        } else {
            unlistedOnce = true;
            EXPECT_FALSE(has(recorded(), y2005));
            expectOpens(y2004);
        }

        shell::NewYear again;
        again.year = y2005;
        const shell::CreatedYear made = shell::createFiscalYear(companyDir(), again, shell::programTemplates());
        EXPECT_TRUE(made.listed || made.refused == shell::CreatedYear::Refused::Listed)
            << "refused " << static_cast<int>(made.refused);
        EXPECT_TRUE(made.creation.empty()) << testsupport::describe(made.creation);
        const std::vector<QString> all {y2001, y2002, y2003, y2004, y2005};
        EXPECT_EQ(listedNow(), all);
        EXPECT_EQ(recorded(), all);
        EXPECT_EQ(shell::yearState(yearDir(y2005)), shell::YearState::Whole);
        EXPECT_FALSE(fs::exists(shell::creationAside(companyDir(), y2005)));
        expectOpensAtTheClose(y2005);
    }
    EXPECT_TRUE(listedOnce && unlistedOnce) << "no kill before and after it was listed";
}

// 2002, between 2001 and 2003 and holding a receivable, deleted and killed
// at each step: listed, it is whole with its rows, or its deletion cut
// short (never opened); unlisted, nothing of it is noted nor kept. Deleted
// again, it goes whole, and the years after it still open at what the
// years before close.
TEST_F(YearsKilledTest, ADeletionOfAMiddleYearKilledAtEachStepLeavesItWholeOrOnItsWayOut)
{
    keep();
    const auto others = otherYearsFiles(y2002);
    const qint64 receivables = receivablesOf(y2002);
    ASSERT_GT(receivables, 0);
    std::set<int> states; // 0 whole, 1 on its way out, 2 off the list
    int step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        putBack();
        killed = killtest::killedAtDiskStep(step, [&] {
            if (shell::deleteFiscalYear(companyDir(), y2002).outcome != YearDeletion::Outcome::Deleted)
                _exit(4);
        });
        EXPECT_EQ(changedSince(y2002, others), std::vector<std::string> {});
        expectTheOpeningAgrees();
        const bool aside = fs::exists(shell::deletionAside(companyDir(), y2002));
        const bool listed = has(listedNow(), y2002);
        if (killed)
            states.insert(!listed ? 2 : aside ? 1 : 0);
        if (!listed) {
            EXPECT_FALSE(has(recorded(), y2002));
            EXPECT_FALSE(settingsOf(y2002));
            EXPECT_EQ(receivablesOf(y2002), 0);
            EXPECT_FALSE(fs::exists(yearDir(y2002)));
        } else if (!aside) {
            EXPECT_EQ(shell::yearState(yearDir(y2002)), shell::YearState::Whole);
            EXPECT_TRUE(settingsOf(y2002));
            EXPECT_TRUE(has(recorded(), y2002));
            EXPECT_EQ(receivablesOf(y2002), receivables);
        } else {
            EXPECT_EQ(shell::absenceOf(companyDir(), y2002), shell::YearAbsence::DeletionCutShort);
            EXPECT_EQ(shell::openFiscalYear(y2002, 1).outcome, shell::YearOpening::Incomplete);
            shell::app().company.yearInUse.reset();
        }
        expectOpens(y2004, {}, listed && aside);

        // Off the list it is gone for the window: a deletion of it finishes
        // what is left or finds nothing to do.
        const YearDeletion again = shell::deleteFiscalYear(companyDir(), y2002);
        if (listed) {
            EXPECT_EQ(again.outcome, YearDeletion::Outcome::Deleted);
        } else {
            EXPECT_TRUE(again.outcome == YearDeletion::Outcome::Deleted || again.outcome == YearDeletion::Outcome::Gone)
                << static_cast<int>(again.outcome);
        }
        EXPECT_TRUE(again.left.empty());
        const std::vector<QString> left {y2001, y2003, y2004};
        EXPECT_EQ(listedNow(), left);
        EXPECT_EQ(recorded(), left);
        // What may be left aside names nothing: no file of anyone's, no sign.
        const shell::MarkState mark
            = shell::markState(shell::deletionAside(companyDir(), y2002), shell::YearStep::Deletion, y2002);
        EXPECT_TRUE(mark == shell::MarkState::None || mark == shell::MarkState::Empty) << static_cast<int>(mark);
        EXPECT_FALSE(fs::exists(yearDir(y2002)));
        EXPECT_EQ(receivablesOf(y2002), 0);
        expectOpensAtTheClose(y2004);
        expectLateWorkReachesTheLaterYears();
    }
    EXPECT_EQ(states, (std::set<int> {0, 1, 2})) << "a kill in each of its states";
}

// 2002 away, let go and killed at each step: listed, it is as it was, told
// away; off the list, it is gone, noted only while its let-go's mark says
// so, and told nowhere. Let go again, nothing of it is left, its folder
// elsewhere as it was.
TEST_F(YearsKilledTest, ALetGoKilledAtEachStepLeavesTheYearAsItWasOrGone)
{
    const fs::path elsewhere = testCompany.root() / "otro disco" / "2002";
    fs::create_directories(elsewhere.parent_path());
    fs::rename(yearDir(y2002), elsewhere);
    const auto folder = filesOf(elsewhere);
    keep();
    const auto others = otherYearsFiles(y2002);
    const qint64 receivables = receivablesOf(y2002);
    ASSERT_GT(receivables, 0);
    bool listedOnce = false, cutOnce = false;
    int step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        putBack();
        killed = killtest::killedAtDiskStep(step, [&] {
            if (shell::letYearGo(companyDir(), y2002).outcome != YearDeletion::Outcome::Deleted)
                _exit(4);
        });
        EXPECT_EQ(changedSince(y2002, others), std::vector<std::string> {});
        EXPECT_EQ(filesOf(elsewhere), folder);
        expectTheOpeningAgrees();
        const bool listed = has(listedNow(), y2002), cut = letGoCut(y2002);
        listedOnce = listedOnce || (killed && listed);
        cutOnce = cutOnce || (!listed && cut);
        if (listed) {
            EXPECT_TRUE(settingsOf(y2002));
            EXPECT_TRUE(has(recorded(), y2002));
            EXPECT_EQ(receivablesOf(y2002), receivables);
            EXPECT_FALSE(store::isLetGo(companyDir(), y2002));
        } else {
            EXPECT_TRUE(store::isLetGo(companyDir(), y2002) || cut);
            EXPECT_TRUE(receivablesOf(y2002) == 0 || cut);
        }
        expectOpens(y2004, listed ? std::vector<QString> {y2002} : std::vector<QString> {});

        const YearDeletion again = shell::letYearGo(companyDir(), y2002);
        EXPECT_EQ(again.outcome, listed || cut ? YearDeletion::Outcome::Deleted : YearDeletion::Outcome::Gone);
        EXPECT_TRUE(again.left.empty());
        const std::vector<QString> left {y2001, y2003, y2004};
        EXPECT_EQ(listedNow(), left);
        EXPECT_EQ(recorded(), left);
        EXPECT_FALSE(settingsOf(y2002));
        EXPECT_EQ(receivablesOf(y2002), 0);
        EXPECT_TRUE(store::isLetGo(companyDir(), y2002));
        EXPECT_FALSE(fs::exists(shell::letGoMark(companyDir(), y2002)));
        EXPECT_EQ(filesOf(elsewhere), folder);
        expectLateWorkReachesTheLaterYears();
    }
    EXPECT_TRUE(listedOnce && cutOnce) << "no kill before and after it left the list";
}

// 2005's creation killed once the year is listed, before it took its mark
// away: the opening notes the year and the retry finds it listed, and no
// mark of a creation is left beside a year the company has (a mark beside
// its folder later back by hand would list it again as a creation cut short).
TEST_F(YearsKilledTest, ACreationKilledOnceListedLeavesNoMarkBesideTheYear)
{
    const QString y2005 = QStringLiteral("2005");
    keep();
    bool found = false;
    for (int step = 1; !found; ++step) {
        SCOPED_TRACE(step);
        putBack();
        ASSERT_TRUE(killtest::killedAtDiskStep(step, [&] {
            shell::NewYear y;
            y.year = y2005;
            shell::createFiscalYear(companyDir(), y, shell::programTemplates());
        })) << "no kill left the year listed beside its mark";
        found = has(listedNow(), y2005) && fs::exists(shell::creationMark(companyDir(), y2005));
    }
    expectTheOpeningAgrees();
    shell::NewYear again;
    again.year = y2005;
    EXPECT_EQ(shell::createFiscalYear(companyDir(), again, shell::programTemplates()).refused,
        shell::CreatedYear::Refused::Listed);
    EXPECT_FALSE(fs::exists(shell::creationMark(companyDir(), y2005)));
}

// 2002's deletion killed once its folder is aside: opening 2004 tells
// nothing of 2002's folder being missing, nor to put it back: the year is on
// its way out, and the openings may lag until deleting it again finishes it,
// which is what it says.
TEST_F(YearsKilledTest, ADeletionCutShortIsNotToldAsAFolderMissingAtAYearsOpening)
{
    keep();
    bool found = false;
    for (int step = 1; !found; ++step) {
        SCOPED_TRACE(step);
        putBack();
        ASSERT_TRUE(killtest::killedAtDiskStep(step, [&] { shell::deleteFiscalYear(companyDir(), y2002); }))
            << "no kill left the year aside";
        found = has(listedNow(), y2002) && fs::exists(shell::deletionAside(companyDir(), y2002));
    }
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        strings::interfaceSettings() = {QLatin1String(language), std::string_view(language) == "cat" ? 10000 : 20000};
        const shell::OpenedYear opened = shell::openFiscalYear(y2004, 1);
        EXPECT_EQ(opened.outcome, shell::YearOpening::Opened);
        EXPECT_EQ(opened.carryLags, strings::str(shell::OpeningsMayLagDeletionCut).arg(y2002));
        shell::app().company.yearInUse.reset();
    }
    strings::resetInterfaceSettings();
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2002).outcome, shell::YearDeletion::Outcome::Deleted);
    expectOpens(y2004);
}

} // namespace
