// Repair and compaction over a real fiscal year and its company: every row
// kept, every file keeping its name, leftovers of a cut-short run and
// others' files of their names, runs killed at any point, refused while
// another program has the company open, and the messages the commands end
// with.
#include "year_fixture_settings.h"

#include "tests/dao/kill_at_step.h"

#include "shell/companies/fiscal_year_open.h"
#include "shell/companies/maintenance_commands.h"
#include "shell/companies/repair.h"
#include "store/billing_db.h"
#include "store/movement_holders.h"
#include "store/treasury_db.h"

#include "platform/dao/folder_use.h"
#include "platform/dao/maintenance.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

using namespace shell;
using settingstest::SettingsYear;
namespace fs = std::filesystem;
using strings::str;

namespace {

class SettingsRepair : public SettingsYear {
protected:
    void SetUp() override
    {
        SettingsYear::SetUp();
        app().company.TresoreriaActiva = true;
        app().company.FacturacioActiva = true;
        ASSERT_TRUE(store::Crea_Tesoreria(yearContext()).empty());
        ASSERT_TRUE(store::Actualiza_Facturacion(yearContext()).empty());
        // A year with work in it, and room freed by deletions.
        const testsupport::WrittenByHand byHand;
        dao::Database gest = dao::Database::open(yearDir / "gest.mdb");
        dao::Transaction t(gest);
        for (int i = 0; i < 400; ++i)
            gest.execute(QStringLiteral("INSERT INTO Clients (nom, NIF) VALUES (?, ?)"),
                {QStringLiteral("Cliente %1 de Peñíscola").arg(i), QStringLiteral("B%1").arg(i)});
        gest.execute(QStringLiteral("DELETE FROM Clients WHERE client % 3 = 0"));
        t.commit();
        dao::Database fact = dao::Database::open(companyDir / "fact.mdb");
        fact.execute(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, FrasOut) VALUES (2008, 12)"));
    }

    std::string dumpAll() const
    {
        std::string out;
        for (const fs::path &f : maintenanceFiles(yearDir, companyDir))
            out += "== " + f.filename().string() + "\n" + settingstest::dumpRows(f);
        return out;
    }

    static QStringList names(const std::vector<fs::path> &files)
    {
        QStringList out;
        for (const fs::path &f : files)
            out << QString::fromStdString(f.filename().string());
        return out;
    }

    // A file the engine cannot read at all.
    void ruin(const fs::path &file) { settingstest::writeBytes(file, QByteArray(5000, 'z')); }
};

TEST_F(SettingsRepair, TheYearsFilesThenTheCompanysOnly)
{
    fs::create_directories(companyDir / "bkp" / "2008");
    fs::copy_file(yearDir / "gest.mdb", companyDir / "bkp" / "2008" / "gest.mdb");
    settingstest::writeBytes(yearDir / "notes.txt", "x");
    EXPECT_EQ(names(maintenanceFiles(yearDir, companyDir)),
        (QStringList {QStringLiteral("Comptes.mdb"), QStringLiteral("FrasIN.mdb"), QStringLiteral("FrasOUT.mdb"),
            QStringLiteral("gest.mdb"), QStringLiteral("tesorer.mdb"), QStringLiteral("cartera.mdb"),
            QStringLiteral("fact.mdb")}));
    EXPECT_EQ(compactionTemporary(yearDir / "gest.mdb"), yearDir / "gest.mdN");
}

TEST_F(SettingsRepair, CompactionKeepsEveryRowAndEveryName)
{
    const std::string before = dumpAll();
    const auto sizeBefore = fs::file_size(yearDir / "gest.mdb");
    Compacta_Bases();
    ASSERT_EQ(messages.texts(), QStringList {str(6611)});
    EXPECT_EQ(messages.messages()[0].style, forms::vbOKOnly);
    EXPECT_EQ(dumpAll(), before);
    EXPECT_LT(fs::file_size(yearDir / "gest.mdb"), sizeBefore);
    for (const fs::path &folder : {yearDir, companyDir})
        for (const auto &e : fs::directory_iterator(folder))
            EXPECT_NE(e.path().filename().string().back(), 'N') << e.path();
    EXPECT_TRUE(dao::checkDatabase(yearDir / "gest.mdb").ok);
}

// What a run leaves beside the databases of both folders: temporaries and their signs.
std::vector<fs::path> leftBeside(const fs::path &yearDir, const fs::path &companyDir)
{
    std::vector<fs::path> out;
    for (const fs::path &folder : {yearDir, companyDir})
        for (const auto &e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.ends_with("N") || dao::isTemporarySign(e.path()) || name.ends_with(".repair"))
                out.push_back(e.path());
        }
    return out;
}

// A file of a temporary's name that the program did not make (a copy the
// user keeps there) stays as it is: the compaction stops at its database,
// saying why and what to do, the files before it compacted and the rest
// untouched; moved away, the compaction runs. A temporary whose database is
// missing is left too: it may be all there is of it.
TEST_F(SettingsRepair, AnothersFileOfATemporarysNameStaysAndStopsTheCompactionAtItsDatabase)
{
    fs::copy_file(yearDir / "gest.mdb", yearDir / "gest.mdN");
    const QByteArray users = settingstest::bytesOf(yearDir / "gest.mdN");
    const QByteArray gest = settingstest::bytesOf(yearDir / "gest.mdb");
    const QByteArray cartera = settingstest::bytesOf(companyDir / "cartera.mdb");
    fs::rename(yearDir / "tesorer.mdb", yearDir / "tesorer.mdN");
    const QByteArray tesorer = settingstest::bytesOf(yearDir / "tesorer.mdN");

    const MaintenanceRun run = compactFiles(yearDir, companyDir);
    EXPECT_EQ(run.inTheWay, yearDir / "gest.mdN");
    EXPECT_EQ(names(run.done),
        (QStringList {QStringLiteral("Comptes.mdb"), QStringLiteral("FrasIN.mdb"), QStringLiteral("FrasOUT.mdb")}));
    EXPECT_EQ(compactionMessage(run).text,
        QStringLiteral("No se ha tocado %1: tiene el nombre de la copia temporal de gest.mdb, pero no la ha hecho este "
                       "programa. Apártelo o bórrelo y vuelva a intentarlo; gest.mdb está como estaba.")
            .arg(text::pathText(yearDir / "gest.mdN")));
    EXPECT_EQ(settingstest::bytesOf(yearDir / "gest.mdN"), users);
    EXPECT_EQ(settingstest::bytesOf(yearDir / "gest.mdb"), gest);
    EXPECT_EQ(settingstest::bytesOf(companyDir / "cartera.mdb"), cartera);

    fs::rename(yearDir / "gest.mdN", root / "gest de Begoña.mdb");
    Compacta_Bases();
    EXPECT_EQ(messages.texts(), QStringList {str(6611)});
    EXPECT_EQ(settingstest::bytesOf(yearDir / "tesorer.mdN"), tesorer);
    EXPECT_EQ(leftBeside(yearDir, companyDir), std::vector<fs::path> {yearDir / "tesorer.mdN"});
    EXPECT_EQ(clearCompactionLeftovers(yearDir), std::vector<fs::path> {yearDir / "tesorer.mdN"});
}

// A compaction killed at every step of every file, and at random moments:
// each time every file is sound and holds what it held, as before or as
// after, and no program holds the company any longer; the next run clears
// what the kill left, and leaves nothing beside the files.
TEST_F(SettingsRepair, ACompactionKilledAtAnyPointLeavesEveryFileWhole)
{
    const std::string before = dumpAll();
    const auto expectWhole = [&] {
        for (const fs::path &f : maintenanceFiles(yearDir, companyDir))
            EXPECT_TRUE(dao::checkDatabase(f).ok) << f;
        EXPECT_EQ(dumpAll(), before);
        for (const fs::path &left : leftBeside(yearDir, companyDir)) {
            if (!dao::isTemporarySign(left)) {
                EXPECT_NE(dao::temporaryState(left), dao::TemporaryState::Foreign) << left;
            }
        }
    };
    int step = 1;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        killed = killtest::killedAt(step, [&] {
            if (!compactFiles(yearDir, companyDir).ok)
                _exit(3);
        });
        expectWhole();
    }
    EXPECT_GT(step, 5 * 7); // every step of every file
    std::mt19937 rng(20250611);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;)
                compactFiles(yearDir, companyDir);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        expectWhole();
    }
    const MaintenanceRun run = compactFiles(yearDir, companyDir);
    EXPECT_TRUE(run.ok) << run.error.toStdString();
    EXPECT_TRUE(leftBeside(yearDir, companyDir).empty());
    EXPECT_EQ(dumpAll(), before);
}

// A compaction killed at every step, the company's record in its
// cartera.mdb as an opening leaves it: each time the record names the file
// in place as its own (a step trusts it), and the next opening leaves none
// of the program's temporaries beside the files, a file of that kind the
// program did not make left as it is.
TEST_F(SettingsRepair, ACompactionKilledAtAnyStepLeavesTheRecordOnItsFileAndNothingPastTheNextOpening)
{
    const fs::path cartera = companyDir / "cartera.mdb";
    const QString main = QStringLiteral("main");
    {
        dao::Database db = dao::Database::open(cartera);
        store::createHolders(db, main);
        store::noteRead(db, main, store::kOwnFile.toString(), store::fileIdentity(cartera));
    }
    const auto recordOwn = [&] {
        dao::Database db = dao::Database::open(cartera);
        return store::recordIsOwn(db, main, cartera);
    };
    ASSERT_TRUE(recordOwn());
    const fs::path users = yearDir / "copia de Begoña.mdN";
    settingstest::writeBytes(users, "x");
    int step = 1;
    bool leftSomething = false;
    for (bool killed = true; killed; ++step) {
        SCOPED_TRACE(step);
        killed = killtest::killedAt(step, [&] {
            if (!compactFiles(yearDir, companyDir).ok)
                _exit(3);
        });
        EXPECT_TRUE(recordOwn()) << "the record names another file than cartera.mdb";
        leftSomething = leftSomething || leftBeside(yearDir, companyDir).size() > 1;
        ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, shell::YearOpening::Opened);
        EXPECT_EQ(leftBeside(yearDir, companyDir), std::vector<fs::path> {users});
        EXPECT_EQ(settingstest::bytesOf(users), QByteArray("x"));
        // Back at the company selection: the next compaction is not refused for this program's year.
        app().company.yearInUse.reset();
    }
    EXPECT_TRUE(leftSomething) << "no kill left a temporary for the opening to clear";
    EXPECT_GT(step, 5 * 7); // every step of every file
}

// A repair killed at every step while it rebuilds a damaged file: the file
// is the damaged one as it was, or rebuilt holding every row; what the
// opening clears leaves nothing of the rebuild beside it.
TEST_F(SettingsRepair, ARepairKilledAtAnyStepLeavesTheFileAsItWasOrRebuilt)
{
    const std::string rows = settingstest::dumpRows(yearDir / "gest.mdb");
    {
        dao::Database db = dao::Database::open(yearDir / "gest.mdb");
        db.execute(QStringLiteral("PRAGMA writable_schema=ON"));
        db.execute(QStringLiteral(
            "DELETE FROM sqlite_master WHERE type='index' AND tbl_name='Clients' AND name LIKE '%nom%'"));
    }
    const QByteArray damaged = settingstest::bytesOf(yearDir / "gest.mdb");
    bool asItWas = false, rebuilt = false;
    int step = 1;
    for (bool killed = true; killed && !rebuilt; ++step) {
        SCOPED_TRACE(step);
        killed = killtest::killedAt(step, [&] {
            if (repairFiles(yearDir, companyDir).repaired.empty())
                _exit(3);
        });
        const bool same = settingstest::bytesOf(yearDir / "gest.mdb") == damaged;
        (same ? asItWas : rebuilt) = true;
        if (!same) {
            EXPECT_TRUE(dao::checkDatabase(yearDir / "gest.mdb").ok);
        }
        EXPECT_EQ(settingstest::dumpRows(yearDir / "gest.mdb"), rows);
        // What the kill left the opening clears (clearMaintenanceLeftovers(), as it runs it).
        if (killed) {
            EXPECT_TRUE(clearMaintenanceLeftovers(yearDir).empty());
            EXPECT_TRUE(leftBeside(yearDir, companyDir).empty());
        }
    }
    EXPECT_TRUE(asItWas);
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(repairFiles(yearDir, companyDir).ok);
    EXPECT_TRUE(dao::checkDatabase(yearDir / "gest.mdb").ok);
    EXPECT_TRUE(leftBeside(yearDir, companyDir).empty());
}

// Another program with the company's year open (as its opening holds it):
// both commands are refused, saying so and what to do, in either language,
// and no file changes. This program's own open year is no other's: with it
// held, the compaction runs, and the year is held as before afterwards.
TEST_F(SettingsRepair, RefusedWhileAnotherProgramHasTheCompanyOpen)
{
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        close(release[1]);
        const dao::FolderUse::Taking open = dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Shared);
        const char c = open.outcome == dao::FolderUse::Outcome::Taken ? 'r' : 'x';
        char go;
        _exit(write(ready[1], &c, 1) == 1 && read(release[0], &go, 1) >= 0 ? 0 : 3);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'r');

    std::map<fs::path, QByteArray> before;
    for (const fs::path &f : maintenanceFiles(yearDir, companyDir))
        before[f] = settingstest::bytesOf(f);
    Compacta_Bases();
    Repara_Bases();
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    Compacta_Bases();
    EXPECT_EQ(messages.texts(),
        (QStringList {QStringLiteral("No se compacta: la empresa está abierta en otro programa (tiene abierto el "
                                     "ejercicio 2008). Ciérrela en ese programa (vuelva a la selección de empresa) y "
                                     "vuelva a compactar. No se ha cambiado nada."),
            QStringLiteral("No se repara: la empresa está abierta en otro programa (tiene abierto el ejercicio 2008). "
                           "Ciérrela en ese programa (vuelva a la selección de empresa) y vuelva a reparar. No se ha "
                           "cambiado nada."),
            QString::fromUtf8("No es compacta: l'empresa està oberta en un altre programa (hi té obert l'exercici "
                              "2008). Tanqui-la en aquell programa (torni a la selecció d'empresa) i torni a "
                              "compactar. No s'ha canviat res.")}));
    for (const auto &[f, bytes] : before)
        EXPECT_EQ(settingstest::bytesOf(f), bytes) << f;
    EXPECT_TRUE(leftBeside(yearDir, companyDir).empty());
    close(release[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // This program's own year, open.
    app().company.yearInUse = dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Shared).use;
    app().company.yearOpen = true;
    ASSERT_TRUE(app().company.yearInUse);
    messages.clear();
    Compacta_Bases();
    Repara_Bases();
    EXPECT_EQ(messages.texts(), (QStringList {str(6611), str(6611)}));
    EXPECT_EQ(
        dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Exclusive).outcome, dao::FolderUse::Outcome::HeldElsewhere);
    EXPECT_EQ(dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Shared).outcome, dao::FolderUse::Outcome::Taken);
    app().company.yearInUse.reset();
}

TEST_F(SettingsRepair, AFailedCompactionLeavesTheFileWholeAndStops)
{
    const std::string before = settingstest::dumpRows(yearDir / "gest.mdb");
    ruin(yearDir / "FrasIN.mdb");
    const QByteArray ruined = settingstest::bytesOf(yearDir / "FrasIN.mdb");
    const MaintenanceRun run = compactFiles(yearDir, companyDir);
    EXPECT_FALSE(run.ok);
    EXPECT_FALSE(run.refused);
    EXPECT_EQ(run.failedFile, yearDir / "FrasIN.mdb");
    EXPECT_EQ(names(run.done), (QStringList {QStringLiteral("Comptes.mdb")})); // those after it untouched
    EXPECT_EQ(settingstest::bytesOf(yearDir / "FrasIN.mdb"), ruined);
    EXPECT_FALSE(fs::exists(yearDir / "FrasIN.mdN"));
    EXPECT_EQ(settingstest::dumpRows(yearDir / "gest.mdb"), before);

    Compacta_Bases();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(124) + QStringLiteral("ERROR = FrasIN.mdb: ")));
    EXPECT_EQ(messages.messages()[0].style, forms::vbOKOnly);
}

TEST_F(SettingsRepair, RepairLeavesSoundFilesAndReportsADamagedOne)
{
    const QByteArray sound = settingstest::bytesOf(yearDir / "gest.mdb");
    Repara_Bases();
    EXPECT_EQ(messages.texts(), QStringList {str(6611)});
    EXPECT_EQ(settingstest::bytesOf(yearDir / "gest.mdb"), sound);
    messages.clear();

    // Damage the engine can rebuild: an index dropped behind its back.
    const std::string rows = settingstest::dumpRows(yearDir / "gest.mdb");
    {
        dao::Database db = dao::Database::open(yearDir / "gest.mdb");
        db.execute(QStringLiteral("PRAGMA writable_schema=ON"));
        db.execute(QStringLiteral(
            "DELETE FROM sqlite_master WHERE type='index' AND tbl_name='Clients' AND name LIKE '%nom%'"));
    }
    ASSERT_FALSE(dao::checkDatabase(yearDir / "gest.mdb").ok);
    Repara_Bases();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.texts()[0], str(6611) + QStringLiteral("\n\n") + str(7701) + QStringLiteral("\ngest.mdb"));
    EXPECT_TRUE(dao::checkDatabase(yearDir / "gest.mdb").ok);
    EXPECT_EQ(settingstest::dumpRows(yearDir / "gest.mdb"), rows);
    EXPECT_TRUE(fs::exists(yearDir / "gest.mdb.damaged"));
    EXPECT_FALSE(dao::checkDatabase(yearDir / "gest.mdb.damaged").ok);
    messages.clear();

    // Damage beyond repair: the run stops there and says which file.
    ruin(companyDir / "cartera.mdb");
    Repara_Bases();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(130) + QStringLiteral("ERROR: cartera.mdb: ")));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(fs::file_size(companyDir / "cartera.mdb"), 5000u);
}

// The file the run stopped at and why read in the interface language, with
// the engine's code after the compaction's as ever.
TEST_F(SettingsRepair, AFailedRunIsToldInTheInterfaceLanguage)
{
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    const QString damaged = QString::fromUtf8("no és una base de dades vàlida o està danyada");
    ruin(companyDir / "cartera.mdb");
    Repara_Bases();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
        QString::fromUtf8("La base de dades està en mal estat, haurà de recuperar còpia de seguretat. ERROR: ")
            + QStringLiteral("cartera.mdb: ") + damaged);
    messages.clear();

    Compacta_Bases();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
        QString::fromUtf8("Error en compactar, haurà de recuperar la còpia de seguretat. ERROR = ")
            + QStringLiteral("cartera.mdb: ") + damaged + QStringLiteral("26"));
}

} // namespace
