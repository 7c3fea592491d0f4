// A fiscal year away from where the list says (its folder renamed by hand,
// on a disk not there, linked from another folder, away for a moment beside
// other programs), the marks of the year steps, and what the company's
// shared files hold of a deleted year; each step through the program's own
// functions, a deletion cut short in a child process killed at its step.
#include "tests/app/company_steps.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "queries/invoice_deletion.h"
#include "sales/invoice_save.h"
#include "shell/common/save_refused.h"
#include "shell/companies/other_years.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace companysteps;
using treasury::Side;

// Every file of a folder with its bytes (the backups apart, which an opening makes).
std::map<std::string, std::string> filesOf(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (name == "bkp") {
            it.disable_recursion_pending();
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        out[name] = it->is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<dir>";
    }
    return out;
}

void writeText(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class YearAwayTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009"), y2010 = QStringLiteral("2010");

    bool treasury() const { return companyOptions().treasury; }
    // Invoice i of the year, collected at its entry or left receivable (with the treasury on).
    // 2009 collects 2008's invoice 1 in full from the portfolio.
    void collect2008From2009() const
    {
        const auto row = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008' AND FrasOut = 1")));
        ASSERT_EQ(treasury::stageRow(ctxOf(y2009), row, Currency()).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(ctxOf(y2009), {Side::Receivables, 1, Date(2009, 5, 2), y2009}).posted, 1);
    }
    void saveInvoice(const QString &year, int i, bool collected) const
    {
        sales::IssuedInvoice inv = invoice(year, i, collected);
        inv.treasury = treasury();
        sales::saveIssuedInvoice(ctxOf(year), year, inv);
    }
    qint64 rowsInPortfolio(const QString &year) const
    {
        if (!fs::exists(testCompany.companyFile("cartera.mdb")))
            return 0;
        return count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = ?"), {year});
    }
    qint64 invoicesOf(const QString &year) const
    {
        return count(yearDir(year) / "FrasOUT.mdb", QStringLiteral("SELECT count(*) FROM FrasOut"));
    }
    // What a step that refuses leaves: every file of the company as it was.
    void expectRefusedAsMissing(const QString &year, const fs::path &lookedAt) const
    {
        const auto before = filesOf(companyDir());
        const QString open = shell::app().year.Exercici;
        const shell::OpenedYear opened = shell::openFiscalYear(year, 1);
        EXPECT_EQ(opened.outcome, shell::YearOpening::FolderMissing);
        EXPECT_EQ(opened.missingAt, lookedAt);
        EXPECT_EQ(shell::app().year.Exercici, open);
        const std::optional<YearDeletion> asked = shell::deletionRefusal(companyDir(), year);
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->outcome, YearDeletion::Outcome::FolderMissing);
        const YearDeletion refused = shell::deleteFiscalYear(companyDir(), year);
        EXPECT_EQ(refused.outcome, YearDeletion::Outcome::FolderMissing);
        EXPECT_EQ(refused.missingAt, lookedAt);
        EXPECT_EQ(filesOf(companyDir()), before);
        EXPECT_TRUE(listed().contains(year));
        EXPECT_TRUE(fs::exists(companyDir() / (year + QStringLiteral(".DAT")).toStdString()));
    }

    // 2009 with three invoices, `owing` of them left receivable, its folder
    // renamed by hand, then an empty folder in its place (a disk not
    // mounted): told missing where it was looked for, never opened, its
    // deletion refused, and nothing of it changes, whatever the portfolio
    // holds. Back in place, it opens whole.
    void movedByHandIsKept(int owing)
    {
        SCOPED_TRACE(owing);
        makeYear(y2009);
        for (int i = 0; i < 3; ++i)
            saveInvoice(y2009, i, i >= owing);
        ASSERT_EQ(rowsInPortfolio(y2009), treasury() ? owing : 0);
        const fs::path moved = companyDir() / "2009 copia";
        fs::rename(yearDir(y2009), moved);

        expectRefusedAsMissing(y2009, yearDir(y2009));
        EXPECT_FALSE(shell::YearsAway(companyDir())(y2008));
        EXPECT_TRUE(shell::YearsAway(companyDir())(y2009));
        EXPECT_EQ(shell::yearsMissing(companyDir()), std::vector<QString> {y2009});
        fs::create_directory(yearDir(y2009));
        expectRefusedAsMissing(y2009, yearDir(y2009));
        fs::remove(yearDir(y2009));

        fs::rename(moved, yearDir(y2009));
        EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
        EXPECT_EQ(shell::openFiscalYear(y2009, 1).outcome, shell::YearOpening::Opened);
        EXPECT_EQ(invoicesOf(y2009), 3);
        EXPECT_EQ(rowsInPortfolio(y2009), treasury() ? owing : 0);
        shell::app().company.yearInUse.reset();
        EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
    }
};

class YearAwayWithoutTreasuryTest : public YearAwayTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearAwayTest::companyOptions();
        o.treasury = false;
        return o;
    }
};

TEST_F(YearAwayTest, AYearFolderMovedByHandIsToldMissingAndLosesNothingWhateverItsPortfolioHolds)
{
    for (int owing : {0, 2})
        movedByHandIsKept(owing);
}

TEST_F(YearAwayWithoutTreasuryTest, AYearFolderMovedByHandIsToldMissingAndLosesNothing)
{
    movedByHandIsKept(0);
}

// 2009 off the list (as an older loss left it), its folder whole with its
// settings file: its creation lists it again as it is, whatever the panel
// now says. Without its settings file it is no year of the company's yet:
// refused, and kept.
TEST_F(YearAwayTest, AWholeYearFolderNotListedIsListedAgainByItsCreationUntouched)
{
    makeYear(y2009);
    saveInvoice(y2009, 0, false);
    const Rows before = rowsOf(y2009);
    const fs::path settings = companyDir() / "2009.DAT";
    std::ifstream in(settings, std::ios::binary);
    const std::string settingsBefore((std::istreambuf_iterator<char>(in)), {});
    shell::removeYear(companyDir(), y2009);

    shell::NewYear again;
    again.year = y2009;
    again.currency = QStringLiteral("Ptes.");
    again.ivaVendes[0] = QStringLiteral("16");
    const shell::CreatedYear relisted = shell::createFiscalYear(companyDir(), again, shell::programTemplates());
    EXPECT_TRUE(relisted.listed);
    EXPECT_TRUE(relisted.creation.empty()) << testsupport::describe(relisted.creation);
    EXPECT_EQ(listed(), (QStringList {y2008, y2009}));
    EXPECT_EQ(shell::readYearList(companyDir())[1].currency, QStringLiteral("Euros"));
    EXPECT_EQ(rowsOf(y2009), before);
    std::ifstream after(settings, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), settingsBefore);

    shell::removeYear(companyDir(), y2009);
    fs::rename(settings, testCompany.root() / "2009.DAT");
    EXPECT_EQ(shell::createFiscalYear(companyDir(), again, shell::programTemplates()).refused,
        shell::CreatedYear::Refused::FolderExists);
    EXPECT_EQ(rowsOf(y2009), before);
    EXPECT_EQ(listed(), QStringList {y2008});
}

// 2009 collected 2008's invoice, and 2008 a part of 2009's; 2008's folder is
// renamed by hand: deleting 2009 cannot read whether another year's invoice
// needs it, and is refused naming 2008, every file as it was; so is a
// reopened save of 2009's invoice, which counts 2008's collection of it.
// Back in place, 2008 tells why 2009 stays.
TEST_F(YearAwayTest, AStepThatReadsEveryYearIsRefusedWhileAListedYearIsAway)
{
    saveInvoice(y2008, 0, false);
    makeYear(y2009);
    saveInvoice(y2009, 0, true);
    collect2008From2009();
    makeYear(y2010);
    testsupport::Movement byEarlier;
    byEarlier.data = Date(2008, 12, 30);
    byEarlier.cliente = 1;
    byEarlier.FrasOut = 1;
    byEarlier.Ejercicio = y2009;
    byEarlier.concepto = QStringLiteral("N/Fra. 1");
    testsupport::addMovement(yearDir(y2008), byEarlier);

    shell::app().company.yearInUse.reset(); // back at the company selection
    const fs::path moved = companyDir() / "2008 (copia)";
    fs::rename(yearDir(y2008), moved);
    const auto before = filesOf(companyDir());
    const std::optional<YearDeletion> asked = shell::deletionRefusal(companyDir(), y2009);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->outcome, YearDeletion::Outcome::OthersMissing);
    EXPECT_EQ(asked->away, std::vector<QString> {y2008});
    const YearDeletion refused = shell::deleteFiscalYear(companyDir(), y2009);
    EXPECT_EQ(refused.outcome, YearDeletion::Outcome::OthersMissing);
    EXPECT_EQ(refused.away, std::vector<QString> {y2008});
    EXPECT_EQ(filesOf(companyDir()), before);

    const auto read = sales::readIssuedInvoice(ctxOf(y2009), y2009, 1, true, false);
    ASSERT_TRUE(read.has_value());
    sales::IssuedInvoice inv = read->inv;
    inv.treasury = true;
    inv.marca = read->marca;
    inv.entidad = read->bankId;
    inv.descripcio = QStringLiteral("1 corregida");
    try {
        sales::saveIssuedInvoice(ctxOf(y2009), y2009, inv);
        ADD_FAILURE() << "saved while 2008 was away";
    } catch (const shell::SaveRefused &e) {
        EXPECT_EQ(e.message(), strings::str(shell::YearAwayForStep).arg(y2008, text::pathText(yearDir(y2008))));
    }
    EXPECT_EQ(filesOf(companyDir()), before);

    fs::rename(moved, yearDir(y2008));
    EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::SettlesOtherYears);
    EXPECT_EQ(listed(), (QStringList {y2008, y2009, y2010}));
}

// A save checks only the years that hold movements of its invoices: with
// 2010 away, which holds nothing of 2008's or 2009's invoices, both are
// saved again; with 2009 away, which collected 2008's invoice, 2008's is
// refused naming it and 2010's saved.
TEST_F(YearAwayTest, ASaveWaitsOnlyForAYearAwayHoldingItsInvoicesMovements)
{
    saveInvoice(y2008, 0, false);
    makeYear(y2009);
    saveInvoice(y2009, 0, false);
    collect2008From2009();
    makeYear(y2010);
    saveInvoice(y2010, 0, false);

    const fs::path moved = companyDir() / "2010 (copia)";
    fs::rename(yearDir(y2010), moved);
    const auto resave = [&](const QString &year) {
        const auto read = sales::readIssuedInvoice(ctxOf(year), year, 1, true, false);
        EXPECT_TRUE(read.has_value());
        sales::IssuedInvoice inv = read->inv;
        inv.treasury = true;
        inv.marca = read->marca;
        inv.descripcio = QStringLiteral("1 corregida");
        return sales::saveIssuedInvoice(ctxOf(year), year, inv).rowsWritten;
    };
    // 2010 holds nothing of either year's invoices.
    EXPECT_EQ(resave(y2009), 1);
    EXPECT_EQ(resave(y2008), 1);

    fs::rename(moved, yearDir(y2010));
    fs::rename(yearDir(y2009), companyDir() / "2009 (copia)");
    EXPECT_EQ(resave(y2010), 1);
    try {
        resave(y2008);
        ADD_FAILURE() << "saved while 2009, which collected it, was away";
    } catch (const shell::SaveRefused &e) {
        EXPECT_EQ(e.message(), strings::str(shell::YearAwayForStep).arg(y2009, text::pathText(yearDir(y2009))));
    }
}

// 2009 moved to another disk and linked back: a year for every step. Its
// receivables are listed pending and staged from 2008, posted from 2009,
// which opens; deleted, nothing of it is left, where the link pointed nor
// the link.
TEST_F(YearAwayTest, AYearLinkedFromAnotherFolderIsAYearForEveryStepAndGoesWhole)
{
    makeYear(y2009);
    for (int i = 0; i < 3; ++i)
        saveInvoice(y2009, i, false);
    const fs::path disk = testCompany.root() / "otro disco";
    fs::create_directories(disk);
    fs::rename(yearDir(y2009), disk / "2009");
    fs::create_directory_symlink(disk / "2009", yearDir(y2009));

    EXPECT_FALSE(shell::YearsAway(companyDir())(y2009));
    EXPECT_EQ(shell::yearsOnDisk(companyDir()), (std::vector<QString> {y2008, y2009}));
    EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole);
    const store::YearContext c2008 = testCompany.yearContext(), c2009 = ctxOf(y2009);
    EXPECT_EQ(treasury::pendingLines(c2008, Side::Receivables).size(), 3u);
    const qint32 row = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
        QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2009' AND FrasOut = 2")));
    EXPECT_EQ(treasury::stageRow(c2008, row, Currency()).outcome, treasury::StageResult::Staged);
    treasury::unstageAll(c2008, Side::Receivables);
    ASSERT_EQ(treasury::stageRow(c2009, row, Currency()).outcome, treasury::StageResult::Staged);
    EXPECT_EQ(treasury::postDraft(c2009, {Side::Receivables, 1, Date(2009, 5, 2), y2009}).posted, 1);
    EXPECT_EQ(shell::openFiscalYear(y2009, 1).outcome, shell::YearOpening::Opened);
    shell::app().company.yearInUse.reset();

    const YearDeletion deleted = shell::deleteFiscalYear(companyDir(), y2009);
    EXPECT_EQ(deleted.outcome, YearDeletion::Outcome::Deleted);
    EXPECT_TRUE(deleted.left.empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(yearDir(y2009))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(shell::deletionAside(companyDir(), y2009))));
    EXPECT_FALSE(fs::exists(disk / "2009"));
    EXPECT_TRUE(fs::exists(disk)) << "only the year's folder goes";
    EXPECT_FALSE(fs::exists(companyDir() / "2009.DAT"));
    EXPECT_EQ(listed(), QStringList {y2008});
    EXPECT_EQ(rowsInPortfolio(y2009), 0);
}

// Folders and files of the marks' names that a user made, a file inside:
// a creation of the year they name is refused naming them; a deletion is
// refused by a folder of its own mark's name, goes by the others; every one
// of them and its file stays as it was.
TEST_F(YearAwayTest, MarksThatNoStepMadeAreLeftAsTheyWere)
{
    makeYear(y2009);
    for (const char *suffix : {".eliminando", ".nuevo", ".creando"}) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(std::string(suffix) + (folder ? " folder" : " file"));
            for (const QString &year : {y2009, y2010}) {
                const fs::path mark = companyDir() / ("." + year.toStdString() + suffix);
                if (folder) {
                    fs::create_directory(mark);
                    writeText(mark / "mío.txt", "notas de Peña");
                } else {
                    writeText(mark, "notas de Peña");
                }
            }
            // The marks as the user left them.
            const auto marks = [&] {
                auto all = filesOf(companyDir());
                std::erase_if(all, [](const auto &file) { return !file.first.starts_with(".20"); });
                return all;
            };
            const auto before = filesOf(companyDir());
            const auto marksBefore = marks();
            ASSERT_EQ(marksBefore.size(), folder ? 4u : 2u);
            const fs::path mark2010 = companyDir() / (".2010" + std::string(suffix));
            shell::NewYear y;
            y.year = y2010;
            const shell::CreatedYear created = shell::createFiscalYear(companyDir(), y, shell::programTemplates());
            EXPECT_EQ(created.refused, shell::CreatedYear::Refused::MarkNotOurs);
            EXPECT_EQ(created.mark, mark2010);
            EXPECT_EQ(filesOf(companyDir()), before);

            const fs::path mark2009 = companyDir() / (".2009" + std::string(suffix));
            const YearDeletion deletion = shell::deleteFiscalYear(companyDir(), y2009);
            if (std::string(suffix) == ".eliminando") {
                EXPECT_EQ(deletion.outcome, YearDeletion::Outcome::MarkNotOurs);
                EXPECT_EQ(deletion.mark, mark2009);
                EXPECT_EQ(shell::deletionRefusal(companyDir(), y2009)->outcome, YearDeletion::Outcome::MarkNotOurs);
                EXPECT_EQ(filesOf(companyDir()), before);
            } else {
                EXPECT_EQ(deletion.outcome, YearDeletion::Outcome::Deleted);
                EXPECT_FALSE(fs::exists(yearDir(y2009)));
                EXPECT_EQ(marks(), marksBefore);
            }
            for (const QString &year : {y2009, y2010})
                fs::remove_all(companyDir() / ("." + year.toStdString() + suffix));
            if (!listed().contains(y2009))
                makeYear(y2009);
        }
    }
}

shell::YearDeletionStep cutAt = shell::YearDeletionStep::MovedAside;

// Deletes the year in a child process killed at the step.
void deletionCutShort(const fs::path &companyDir, const QString &year, shell::YearDeletionStep step)
{
    cutAt = step;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        shell::setYearDeletionHook([](shell::YearDeletionStep reached, const fs::path &) {
            if (reached == cutAt)
                _exit(0);
        });
        shell::deleteFiscalYear(companyDir, year);
        _exit(9);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not killed at its step";
}

// 2010 is made from a whole 2009 or not at all: refused while 2009's
// deletion is cut short, or its folder renamed, nothing of 2010 made; with
// 2009 back, 2010 takes its clients.
TEST_F(YearAwayTest, ACreationCarriesOverFromAWholeYearOnly)
{
    const auto nothingOf2010 = [&] {
        EXPECT_FALSE(fs::exists(yearDir(y2010)));
        EXPECT_FALSE(fs::exists(shell::creationAside(companyDir(), y2010)));
        EXPECT_FALSE(fs::exists(shell::creationMark(companyDir(), y2010)));
        EXPECT_FALSE(fs::exists(companyDir() / "2010.DAT"));
        EXPECT_FALSE(listed().contains(y2010));
    };
    shell::NewYear next;
    next.year = y2010;
    makeYear(y2009);
    testsupport::addCustomer(yearDir(y2009), {});
    deletionCutShort(companyDir(), y2009, shell::YearDeletionStep::MovedAside);
    const shell::CreatedYear cut = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    EXPECT_EQ(cut.refused, shell::CreatedYear::Refused::PreviousCutShort);
    EXPECT_EQ(cut.previous, y2009);
    nothingOf2010();
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);

    makeYear(y2009);
    const qint64 clients = count(yearDir(y2009) / "gest.mdb", QStringLiteral("SELECT count(*) FROM Clients")) + 1;
    testsupport::addCustomer(yearDir(y2009), {});
    fs::rename(yearDir(y2009), companyDir() / "2009 antiguo");
    const shell::CreatedYear away = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    EXPECT_EQ(away.refused, shell::CreatedYear::Refused::PreviousMissing);
    EXPECT_EQ(away.previous, y2009);
    EXPECT_EQ(away.lookedAt, yearDir(y2009));
    nothingOf2010();

    fs::rename(companyDir() / "2009 antiguo", yearDir(y2009));
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    EXPECT_TRUE(made.listed && made.carriedOver) << testsupport::describe(made.creation);
    EXPECT_EQ(count(yearDir(y2010) / "gest.mdb", QStringLiteral("SELECT count(*) FROM Clients")), clients);
}

// The user's copy of a cut deletion's folder, its sign with it, put under
// the mark's name once the deletion was finished: no deletion of ours made
// it there, so it is left as it is, and the year it names is neither made
// nor deleted while it is there, the step naming it.
TEST_F(YearAwayTest, ACopyOfACutDeletionsFolderIsLeftAsItIs)
{
    makeYear(y2009);
    saveInvoice(y2009, 0, false);
    deletionCutShort(companyDir(), y2009, shell::YearDeletionStep::MovedAside);
    const fs::path aside = shell::deletionAside(companyDir(), y2009);
    const fs::path copy = companyDir() / "copia de 2009";
    fs::copy(aside, copy, fs::copy_options::recursive);
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
    fs::rename(copy, aside);
    const auto before = filesOf(companyDir());
    EXPECT_EQ(shell::markState(aside, shell::YearStep::Deletion, y2009), shell::MarkState::Foreign);
    shell::NewYear again;
    again.year = y2009;
    const shell::CreatedYear created = shell::createFiscalYear(companyDir(), again, shell::programTemplates());
    EXPECT_EQ(created.refused, shell::CreatedYear::Refused::MarkNotOurs);
    EXPECT_EQ(created.mark, aside);
    const YearDeletion deletion = shell::deleteFiscalYear(companyDir(), y2009);
    EXPECT_EQ(deletion.outcome, YearDeletion::Outcome::MarkNotOurs);
    EXPECT_EQ(filesOf(companyDir()), before);
}

const char *backupYear = "2008";
int backupWeekday = 3;
store::Failures backupFailures;

void backUp()
{
    backupFailures
        = shell::Copia_Seguretat(shell::app().company.companyDir(), QString::fromLatin1(backupYear), backupWeekday);
}

// The opening's backup while another step makes or deletes 2009: no mark of
// a step in the copy, nor 2009's settings file while 2009 is not in place;
// the company's own files and the year's are there.
TEST_F(YearAwayTest, ABackupDuringACreationOrADeletionCopiesNoMarkNorSettingsOfAYearNotInPlace)
{
    shell::setCreationHook([](shell::CreationStep step) {
        if (step == shell::CreationStep::Marked)
            backUp();
    });
    backupWeekday = 3;
    makeYear(y2009);
    shell::setCreationHook(nullptr);
    EXPECT_TRUE(backupFailures.empty()) << testsupport::describe(backupFailures);
    const fs::path first = companyDir() / "bkp" / "3"; // the company's opening made the first copy
    EXPECT_TRUE(fs::exists(first / "2008" / "FrasOUT.mdb"));
    EXPECT_TRUE(fs::exists(first / "2008.DAT"));
    EXPECT_TRUE(fs::exists(first / "exercici.LST"));
    EXPECT_FALSE(fs::exists(first / ".2009.creando"));
    EXPECT_FALSE(fs::exists(first / "2009.DAT"));

    backupWeekday = 4;
    shell::setYearDeletionHook([](shell::YearDeletionStep step, const fs::path &) {
        if (step == shell::YearDeletionStep::PortfolioCleared)
            backUp();
    });
    EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
    shell::setYearDeletionHook(nullptr);
    EXPECT_TRUE(backupFailures.empty()) << testsupport::describe(backupFailures);
    const fs::path weekday = companyDir() / "bkp" / "4";
    EXPECT_TRUE(fs::exists(weekday / "2008" / "FrasOUT.mdb"));
    EXPECT_TRUE(fs::exists(weekday / "cartera.mdb"));
    EXPECT_FALSE(fs::exists(weekday / "2009.DAT"));
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(companyDir() / "bkp"))
        EXPECT_FALSE(e.path().filename().string().starts_with(".2009")) << e.path();
}

// An entry edited by hand, "2009.eliminando", is 2009's for every step: the
// year opens by it and its deletion takes it off the list.
TEST_F(YearAwayTest, AListEntryIsReadAndRemovedAlike)
{
    makeYear(y2009);
    shell::removeYear(companyDir(), y2009);
    ASSERT_TRUE(shell::appendYear(companyDir(), {QStringLiteral("2009.eliminando"), QStringLiteral("Euros")}));
    EXPECT_FALSE(shell::appendYear(companyDir(), {y2009, QStringLiteral("Euros")})) << "listed twice";
    EXPECT_EQ(shell::openFiscalYear(shell::yearOfEntry(QStringLiteral("2009.eliminando")), 1).outcome,
        shell::YearOpening::Opened);
    shell::app().company.yearInUse.reset();
    EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
    EXPECT_EQ(listed(), QStringList {y2008});
    EXPECT_FALSE(fs::exists(yearDir(y2009)));
}

class BillingYearsTest : public YearAwayTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearAwayTest::companyOptions();
        o.billing = true;
        return o;
    }
    // The year's rows of the billing file, every table.
    Rows billingOf(const QString &year) const
    {
        Rows out;
        dao::Database db = dao::Database::open(testCompany.companyFile("fact.mdb"));
        for (const char *table : {"documentos", "detalle", "Numeracion_Documentos"}) {
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT * FROM %1 WHERE Ejercicio = ? ORDER BY Id").arg(QLatin1String(table)));
            st.bind({year.toInt()});
            while (st.next()) {
                std::string row = table;
                for (int c = 0; c < st.columnCount(); ++c)
                    row += "|" + st.column(c).toString().toStdString();
                out.push_back(row);
            }
        }
        return out;
    }
    // Two documents of the year (its invoice 1's, a quotation), their lines and numbering.
    void addBilling(const QString &year) const
    {
        testsupport::BillingDocument invoiceDocument;
        invoiceDocument.FrasOut = 1;
        invoiceDocument.Fecha = Date(year.toInt(), 3, 2);
        invoiceDocument.Vencimiento = Date(year.toInt(), 12, 24);
        invoiceDocument.FormaPago = QStringLiteral("Pagaré del año %1").arg(year);
        invoiceDocument.lines = {{QStringLiteral("Tornillos"), 2, Currency::fromUnits(30)},
            {QStringLiteral("Tuercas de latón"), 1, Currency::fromUnits(40)}};
        testsupport::addBillingDocument(yearDir(year), invoiceDocument);
        testsupport::BillingDocument quotation;
        quotation.Presupuesto = 1;
        quotation.Fecha = Date(year.toInt(), 4, 1);
        quotation.lines = {{QStringLiteral("Bisagras"), 4, Currency::fromUnits(5)}};
        testsupport::addBillingDocument(yearDir(year), quotation);
        dao::Database::open(testCompany.companyFile("fact.mdb"))
            .execute(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, FrasOut, Presupuesto) "
                                    "VALUES (?, 1, 1)"),
                {year.toInt()});
    }
};

// 2009 with its invoice 1 tied to a document, a quotation, their lines and
// numbering, deleted whole and made again: nothing of the deleted year's
// billing is left, invoice 1 of the new 2009 reopens with no document, and
// 2008's billing is as it was. So too when the deletion was cut short and
// finished later.
TEST_F(BillingYearsTest, AYearsDeletionTakesItsBillingDocumentsLinesAndNumbering)
{
    addBilling(y2008);
    const Rows billing2008 = billingOf(y2008);
    ASSERT_EQ(billing2008.size(), 6u); // two documents, three lines, the numbering
    for (const bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "cut short, then finished" : "at once");
        makeYear(y2009);
        saveInvoice(y2009, 0, false);
        addBilling(y2009);
        ASSERT_EQ(billingOf(y2009).size(), 6u);
        ASSERT_TRUE(sales::reopenBillingDocument(ctxOf(y2009), 2009, 1).has_value());
        if (cutShort) {
            deletionCutShort(companyDir(), y2009, shell::YearDeletionStep::MovedAside);
            EXPECT_EQ(billingOf(y2009).size(), 6u) << "the deletion got no further";
        }
        const YearDeletion deleted = shell::deleteFiscalYear(companyDir(), y2009);
        EXPECT_EQ(deleted.outcome, YearDeletion::Outcome::Deleted);
        EXPECT_TRUE(deleted.left.empty());
        EXPECT_TRUE(billingOf(y2009).empty());
        EXPECT_EQ(billingOf(y2008), billing2008);

        makeYear(y2009);
        saveInvoice(y2009, 0, false);
        EXPECT_FALSE(sales::reopenBillingDocument(ctxOf(y2009), 2009, 1).has_value());
        EXPECT_EQ(count(testCompany.companyFile("fact.mdb"),
                      QStringLiteral("SELECT (SELECT count(*) FROM documentos WHERE Ejercicio = 2009) + (SELECT "
                                     "count(*) FROM detalle WHERE Ejercicio = 2009) + (SELECT count(*) FROM "
                                     "Numeracion_Documentos WHERE Ejercicio = 2009 AND Presupuesto <> 0)")),
            0);
        ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted);
    }
}

} // namespace

namespace {

using namespace companysteps;

class BillingOneStepTest : public CompanyStepsTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = CompanyStepsTest::companyOptions();
        o.billing = true;
        return o;
    }
};

// The billing file refuses to give up 2009's documents: the deletion writes
// nothing, its receivables stay with its billing, and 2009 is back in place
// whole, as it was.
TEST_F(BillingOneStepTest, TheYearsPortfolioRowsAndBillingGoInOneTransaction)
{
    const QString y2009 = QStringLiteral("2009");
    makeYear(y2009);
    sales::saveIssuedInvoice(ctxOf(y2009), y2009, invoice(y2009, 0, false));
    testsupport::BillingDocument document;
    document.FrasOut = 1;
    document.Fecha = Date(2009, 3, 2);
    document.lines = {{QStringLiteral("Tornillos"), 2, Currency::fromUnits(30)}};
    testsupport::addBillingDocument(yearDir(y2009), document);
    dao::Database::open(testCompany.companyFile("fact.mdb"))
        .execute(
            QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON documentos BEGIN SELECT raise(abort, 'kept'); END"));
    const Rows before = rowsOf(y2009);
    const qint64 documents
        = count(testCompany.companyFile("fact.mdb"), QStringLiteral("SELECT count(*) FROM documentos"));

    const YearDeletion refused = shell::deleteFiscalYear(companyDir(), y2009);
    EXPECT_EQ(refused.outcome, YearDeletion::Outcome::NotHeld);
    EXPECT_EQ(receivablesOf(y2009), 1);
    EXPECT_EQ(count(testCompany.companyFile("fact.mdb"), QStringLiteral("SELECT count(*) FROM documentos")), documents);
    EXPECT_EQ(rowsOf(y2009), before);
    EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole);
    EXPECT_FALSE(fs::exists(yearDir(y2009) / shell::kSignFile));
    EXPECT_FALSE(fs::exists(shell::deletionAside(companyDir(), y2009)));
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("2008"), y2009}));
}

} // namespace

namespace {

using namespace companysteps;

// Seconds the programs run: a few in the suite, more when asked for.
int soakSeconds()
{
    const QByteArray asked = qgetenv("VELMORA_SOAK_SECONDS");
    return asked.isEmpty() ? 3 : asked.toInt();
}

class YearAwayAndBackTest : public CompanyStepsTest { };

// A hand moves 2010's folder away and back, again and again, beside two
// programs of 2008 that reopen its invoices and save them with new totals,
// and delete them. 2010 collected 10 of invoices 1 to 12. A step that finds
// 2010 away at any moment is refused; none goes on without it: afterwards
// every invoice of 2008 owes its total less 2010's collections, and no
// movement of 2010 collects an invoice 2008 no longer holds.
TEST_F(YearAwayAndBackTest, NoSaveNorDeletionGoesOnWithoutAYearAwayForAMoment)
{
    const QString y2008 = QStringLiteral("2008"), y2010 = QStringLiteral("2010");
    for (int i = 0; i < 16; ++i)
        sales::saveIssuedInvoice(ctxOf(y2008), y2008, invoice(y2008, i, false));
    makeYear(y2010);
    for (qint32 number = 1; number <= 12; ++number) {
        const auto row = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008' AND FrasOut = ?"), {number}));
        ASSERT_EQ(
            treasury::stageRow(ctxOf(y2010), row, Currency::fromUnits(10)).outcome, treasury::StageResult::Staged);
    }
    ASSERT_EQ(treasury::postDraft(ctxOf(y2010), {treasury::Side::Receivables, 1, Date(2010, 2, 1), y2010}).posted, 12);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(soakSeconds());
    std::vector<pid_t> children;
    const pid_t hand = fork();
    ASSERT_GE(hand, 0);
    if (hand == 0) {
        std::mt19937 rng(7);
        const fs::path away = companyDir() / "2010 fuera";
        std::error_code ec;
        while (std::chrono::steady_clock::now() < deadline) {
            fs::rename(yearDir(y2010), away, ec);
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 3000)(rng)));
            fs::rename(away, yearDir(y2010), ec);
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 5000)(rng)));
        }
        _exit(fs::exists(yearDir(y2010)) ? 0 : 1);
    }
    children.push_back(hand);
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::mt19937 rng(static_cast<unsigned>(100 + p));
            const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
            while (std::chrono::steady_clock::now() < deadline) {
                const qint32 number = 1 + pick(16);
                try {
                    if (pick(4) == 0) {
                        queries::deleteInvoice(ctxOf(y2008), queries::InvoiceKind::Issued, number, y2008);
                        continue;
                    }
                    const auto read = sales::readIssuedInvoice(ctxOf(y2008), y2008, number, true, false);
                    if (!read)
                        continue;
                    sales::IssuedInvoice inv = read->inv;
                    inv.treasury = true;
                    inv.marca = read->marca;
                    inv.entidad = read->marca ? 0 : read->bankId;
                    inv.total = inv.base[0] = Currency::fromUnits(20 + pick(200));
                    sales::saveIssuedInvoice(ctxOf(y2008), y2008, inv);
                } catch (const std::exception &) {
                    // Refused: the next step.
                }
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::map<qint64, qint64> totals, collected; // by invoice number
    {
        dao::Database fras = dao::Database::open(yearDir(y2008) / "FrasOUT.mdb");
        dao::Statement st = fras.prepare(QStringLiteral("SELECT Ordre, TOTAL FROM FrasOut"));
        while (st.next())
            totals[st.column(0).toLong()] = st.column(1).toCurrency().raw();
    }
    {
        dao::Database tes = dao::Database::open(yearDir(y2010) / "tesorer.mdb");
        dao::Statement st = tes.prepare(
            QStringLiteral("SELECT FrasOut, D - H FROM movimientos WHERE Ejercicio = '2008' AND FrasOut <> 0"));
        while (st.next()) {
            EXPECT_TRUE(totals.count(st.column(0).toLong()))
                << "2010 collects invoice " << st.column(0).toLong() << " of 2008, which is gone";
            collected[st.column(0).toLong()] += st.column(1).toCurrency().raw();
        }
    }
    EXPECT_EQ(collected.size(), 12u);
    for (const auto &[number, total] : totals) {
        SCOPED_TRACE(number);
        const qint64 owed = count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT coalesce(sum(Total - Pendiente), 0) FROM cartera WHERE Ejercicio = '2008' AND "
                           "FrasOut = ? AND In_Out = 'Out'"),
            {number});
        EXPECT_EQ(owed, total - collected[number]) << "owed is not its total less what 2010 collected";
    }
}

} // namespace
