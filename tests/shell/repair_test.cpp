// Repair and compaction over a real fiscal year and its company: every row
// kept, every file keeping its name, leftovers of a cut-short run, and the
// messages the commands end with.
#include "year_fixture_settings.h"

#include "shell/companies/maintenance_commands.h"
#include "shell/companies/repair.h"
#include "store/billing_db.h"
#include "store/treasury_db.h"

#include "platform/dao/maintenance.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"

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

TEST_F(SettingsRepair, LeftoversOfACutShortRunAreClearedOrBroughtBack)
{
    // One beside its database: a stale copy. One whose database is gone: all that is left of it.
    fs::copy_file(yearDir / "gest.mdb", yearDir / "gest.mdN");
    fs::rename(companyDir / "cartera.mdb", companyDir / "cartera.mdN");
    const std::string cartera = settingstest::dumpRows(companyDir / "cartera.mdN");
    ruin(yearDir / "Supl.mdN"); // no database beside it, and no database itself: kept

    EXPECT_EQ(clearCompactionLeftovers(companyDir), std::vector<fs::path> {companyDir / "cartera.mdb"});
    Compacta_Bases();
    EXPECT_EQ(messages.texts(), QStringList {str(6611)});
    EXPECT_FALSE(fs::exists(yearDir / "gest.mdN"));
    EXPECT_EQ(settingstest::dumpRows(companyDir / "cartera.mdb"), cartera);
    EXPECT_TRUE(fs::exists(yearDir / "Supl.mdN"));
    EXPECT_FALSE(fs::exists(yearDir / "Supl.mdb"));
}

TEST_F(SettingsRepair, AFailedCompactionLeavesTheFileWholeAndStops)
{
    const std::string before = settingstest::dumpRows(yearDir / "gest.mdb");
    ruin(yearDir / "FrasIN.mdb");
    const QByteArray ruined = settingstest::bytesOf(yearDir / "FrasIN.mdb");
    const MaintenanceRun run = compactFiles(yearDir, companyDir);
    EXPECT_FALSE(run.ok);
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
