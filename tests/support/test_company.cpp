/*
 * Builds a complete company in a temporary folder by running the program's own creation and
 * opening code, and puts the shared program state back afterwards. A build first clears the
 * previous one, then makes the program and user folders, creates and opens the company, applies
 * the module switches, and goes on to a fiscal year as far as the options ask. Paths are kept in
 * the object, while the open company and year live in shell::app(), so two built companies can't
 * be used side by side. A step that fails throws with its name.
 */
#include "tests/support/test_company.h"

#include "store/closes_moved.h"
#include "tests/support/memory_dir.h"

#include "platform/dao/database.h"
#include "platform/strings/interface_settings.h"
#include "shell/common/state.h"
#include "shell/companies/company.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/settings/module_settings.h"
#include "shell/settings/settings_files.h"
#include "store/create.h"

#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Throwing works from helpers that return a value, where a fatal test assertion would not compile.
// The text reads like "createCompany: the NIF names no folder".
[[noreturn]] void fail(const char *step, const std::string &what)
{
    throw std::runtime_error(std::string(step) + ": " + what);
}

// An empty list means the step succeeded; otherwise all its failures go into one exception.
void check(const char *step, const store::Failures &failures)
{
    if (!failures.empty())
        fail(step, describe(failures));
}

// The program folder as shipped, as far as making and opening years reads it.
void makeProgramFolder(const fs::path &dir, bool chartTemplates)
{
    fs::create_directories(dir);
    // copy_file refuses to overwrite by default, so the folder must not hold these files yet. The
    // tearDown at the start of a build sees to that.
    for (const char *name : {"Comptes.mdb", "Ctes_esp.mdb", "Ctes_cat.mdb", "tesorer.mdb"})
        fs::copy_file(fs::path(VELMORA_PROGRAM_DIR) / name, dir / name);
    if (chartTemplates)
        return;
    // The group creators make Comptes.mdb in the folder they are given.
    fs::remove(dir / "Comptes.mdb");
    for (auto creator : {store::Crea_Compres, store::Crea_Serveis, store::Crea_Tributs, store::Crea_Personal,
             store::Crea_Amortitzacions, store::Crea_Inversions, store::Crea_Ingresos})
        check("empty chart of accounts", creator(dir));
}

} // namespace

// One "routine: message" line for each failure, and an empty string for none.
std::string describe(const store::Failures &failures)
{
    std::string out;
    for (const store::Failure &f : failures)
        out += (f.routine + QStringLiteral(": ") + f.message).toStdString() + "\n";
    return out;
}

namespace {

// In a test, a commit of the program's that would move a close unnoted fails
// the test that made it; the benchmarks, which fill their years by hand, run
// no tests.
class StrictNotes : public testing::Environment {
public:
    void SetUp() override { store::setNotesStrict(true); }
};
// Registered while the program's globals are initialised, ahead of the tests. GoogleTest takes
// ownership of the environment, so it must not be deleted here.
[[maybe_unused]] testing::Environment *const strictNotes = testing::AddGlobalTestEnvironment(new StrictNotes);

} // namespace

TestCompany::TestCompany()
    : m_root(makeTestRoot())
{
}

// Remembers the setting it found instead of assuming it was strict, so nested scopes and programs
// that never turned it on get their own value back.
WrittenByHand::WrittenByHand()
    : m_strict(store::notesStrict())
{
    store::setNotesStrict(false);
}

WrittenByHand::~WrittenByHand()
{
    store::setNotesStrict(m_strict);
}

// The body runs before m_root is destroyed, so the program state no longer points into the folder
// when that is removed.
TestCompany::~TestCompany()
{
    tearDown();
}

fs::path TestCompany::root() const
{
    return fs::path(m_root->path().toStdString());
}
fs::path TestCompany::dataRoot() const
{
    return shell::dataRootOf(root());
}
fs::path TestCompany::programDir() const
{
    return root() / "program";
}
fs::path TestCompany::userDir() const
{
    return root() / "user";
}
fs::path TestCompany::companyDir() const
{
    return m_companyDir;
}
fs::path TestCompany::yearDir() const
{
    return m_yearDir;
}
store::YearContext TestCompany::yearContext() const
{
    return shell::yearContext();
}

// Can be called repeatedly on one object. It throws on failure, and what was made up to then is
// cleared by the next build or by the destructor.
void TestCompany::build(const CompanyOptions &options)
{
    tearDown();
    if (!m_root->isValid())
        fail("temporary folder", m_root->errorString().toStdString());
    m_options = options;
    // Set before anything is created, so that tearDown also cleans up after a build that throws
    // halfway.
    m_built = true;
    // Saved before the reset and before the test's own folders replace them, for tearDown to
    // restore.
    m_savedShipped = shell::app().folders.shipped;
    m_savedUser = shell::app().folders.user;
    shell::resetApp();
    strings::resetInterfaceSettings();
    if (options.language == QLatin1String("cat"))
        strings::interfaceSettings() = {QStringLiteral("cat"), 10000};

    makeProgramFolder(programDir(), options.chartTemplates);
    fs::create_directories(userDir());
    shell::app().folders = {programDir(), userDir()};

    shell::NewCompany company;
    company.record = {options.name, options.address, options.town, options.postcode, options.nif};
    company.tresoreria = options.treasury;
    const shell::CompanyCreation created = shell::createCompany(dataRoot(), company);
    if (!created.created)
        fail("createCompany", created.badKey ? "the NIF names no folder" : created.error.toStdString());
    const shell::CompanyOpening opening = shell::openCompanyFolder(dataRoot(), created.key);
    if (opening.status != shell::CompanyOpening::Opened)
        fail("openCompanyFolder", opening.error.toStdString());
    shell::app().company = opening.company;
    // Taken now, because DirExercici changes to the year's folder once a year is open.
    m_companyDir = opening.company.DirExercici;

    if (options.billing)
        check("applyBillingSettings", shell::applyBillingSettings(true, QString(), 1));
    if (options.intraCommunity)
        shell::applyIntraSwitch(true);
    if (options.stage == YearStage::None)
        return;

    shell::NewYear year = options.newYear;
    // options.year wins over a year set inside options.newYear, so the folder name used below
    // always matches.
    year.year = options.year;
    const shell::CreatedYear made = shell::createFiscalYear(m_companyDir, year, shell::programTemplates());
    check("createFiscalYear", made.creation);
    check("createFiscalYear", made.completion);
    m_yearDir = m_companyDir / options.year.toStdString();

    if (options.stage == YearStage::Opened) {
        // A fixed weekday, so the backup lands in the same folder every day.
        const shell::OpenedYear opened = shell::openFiscalYear(options.year, 1);
        if (opened.outcome != shell::YearOpening::Opened)
            fail("openFiscalYear", "the year did not open");
        check("openFiscalYear", opened.backup);
        check("openFiscalYear", opened.upgrade);
        return;
    }
    // What the opening sets, without its backup and upgrade run.
    std::optional<shell::OpenYear> settings = shell::readOpenYear(m_companyDir, options.year);
    if (!settings)
        fail("readOpenYear", "no settings file");
    // Without these three assignments the year would exist on disk while the program still worked
    // in the company folder.
    shell::app().year = std::move(*settings);
    shell::app().company.DirExercici = m_yearDir;
    shell::app().company.yearOpen = true;
}

store::YearContext TestCompany::openAnotherYear(const QString &year)
{
    shell::NewYear next;
    next.year = year;
    return openAnotherYear(next);
}

// Needs a company already built. The program state moves to the new year, but yearDir() keeps
// naming the year of the build; use the returned context for the new one.
store::YearContext TestCompany::openAnotherYear(const shell::NewYear &year)
{
    const shell::CreatedYear made = shell::createFiscalYear(m_companyDir, year, shell::programTemplates());
    check("createFiscalYear", made.creation);
    if (made.refused != shell::CreatedYear::Refused::No)
        fail("createFiscalYear", "the year exists");
    if (shell::openFiscalYear(year.year, 1).outcome != shell::YearOpening::Opened)
        fail("openFiscalYear", "the year did not open");
    return shell::yearContext();
}

// Does nothing unless something was built, so the destructor may follow an explicit call.
void TestCompany::tearDown()
{
    if (!m_built)
        return;
    m_built = false;
    shell::resetApp();
    // Has to come after resetApp, so that the restored folders are the last word.
    shell::app().folders = {m_savedShipped, m_savedUser};
    strings::resetInterfaceSettings();
    m_companyDir.clear();
    m_yearDir.clear();
    std::error_code ec;
    std::vector<fs::path> made;
    // The paths are gathered first, since deleting entries while the iterator is still walking the
    // folder may or may not show in the walk.
    for (const fs::directory_entry &e : fs::directory_iterator(root(), ec))
        made.push_back(e.path());
    for (const fs::path &p : made)
        fs::remove_all(p, ec);
}

// Lists a year without running its creation. Files already in the folder are kept, and only the
// missing ones are made as new databases.
void listYearFolder(const fs::path &companyDir, const QString &year)
{
    const fs::path folder = companyDir / year.toStdString();
    fs::create_directories(folder);
    for (const char *file : store::wholeYearFiles(true))
        if (!fs::exists(folder / file))
            dao::Database::create(folder / file);
    shell::appendYear(companyDir, {year, QStringLiteral("Euros")});
}

} // namespace testsupport
