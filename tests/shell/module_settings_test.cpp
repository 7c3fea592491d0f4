// The company's module settings without a window: each switch sets the open
// company, writes its file and makes what the module needs; the billing
// tab's contents; the company's data for documents kept as typed; and
// nothing at all before a company is open.
#include "year_fixture_settings.h"

#include "shell/settings/module_settings.h"
#include "shell/settings/settings_files.h"
#include "store/billing_db.h"

using namespace shell;
using settingstest::SettingsYear;
namespace fs = std::filesystem;

namespace {

class ModuleSettings : public SettingsYear { };

QStringList tablesOf(const fs::path &file)
{
    dao::Database db = dao::Database::open(file);
    QStringList out;
    for (const QString &t : db.tableNames())
        out << t;
    out.sort();
    return out;
}

TEST_F(ModuleSettings, BillingOnMakesTheBillingDatabaseAndWritesThreeLines)
{
    ASSERT_FALSE(fs::exists(companyDir / "fact.mdb"));
    EXPECT_TRUE(applyBillingSettings(true, QStringLiteral("f02.rpt"), 3).empty());
    EXPECT_TRUE(app().company.FacturacioActiva);
    EXPECT_EQ(tablesOf(companyDir / "fact.mdb"),
        (QStringList {QStringLiteral("Numeracion_Documentos"), QStringLiteral("comercial_clientes"),
            QStringLiteral("detalle"), QStringLiteral("detalle_temp"), QStringLiteral("documentos")}));
    EXPECT_EQ(companyFileText("fact_mod.cfg"), "#TRUE#\r\n\"f02.rpt\"\r\n3\r\n");

    // Off undoes nothing: the file stays for the next switch on.
    EXPECT_TRUE(applyBillingSettings(false, QStringLiteral("f02.rpt"), 9).empty());
    EXPECT_FALSE(app().company.FacturacioActiva);
    EXPECT_TRUE(fs::exists(companyDir / "fact.mdb"));
    EXPECT_EQ(companyFileText("fact_mod.cfg"), "#FALSE#\r\n\"f02.rpt\"\r\n6\r\n"); // copies within 1 to 6
}

TEST_F(ModuleSettings, TreasuryOnRunsTheTreasurySetUp)
{
    EXPECT_TRUE(applyTreasurySwitch(true).empty());
    EXPECT_TRUE(app().company.TresoreriaActiva);
    EXPECT_EQ(companyFileText("tesorer.cfg"), "#TRUE#\r\n");
    EXPECT_EQ(tablesOf(yearDir / "tesorer.mdb"),
        (QStringList {
            QStringLiteral("entidades"), QStringLiteral("movimientos"), QStringLiteral("otros_movimientos")}));
    EXPECT_TRUE(fs::exists(companyDir / "cartera.mdb"));

    EXPECT_TRUE(applyTreasurySwitch(false).empty());
    EXPECT_FALSE(app().company.TresoreriaActiva);
    EXPECT_EQ(companyFileText("tesorer.cfg"), "#FALSE#\r\n");
}

TEST_F(ModuleSettings, IntraCommunityTouchesOnlyItsOwnFile)
{
    const std::string treasury = companyFileText("tesorer.cfg");
    applyIntraSwitch(true);
    EXPECT_TRUE(app().company.IntracomunitariaActiva);
    EXPECT_EQ(companyFileText("intra.cfg"), "#TRUE#\r\n");
    EXPECT_EQ(companyFileText("tesorer.cfg"), treasury);
}

TEST_F(ModuleSettings, DocumentDataIsStoredAsTyped)
{
    const DocumentData typed = {QStringLiteral("L'Àncora"), QStringLiteral("Ferretería Peña, S.L."),
        QStringLiteral("B25000000"), QStringLiteral("C/ Major, 1"), QStringLiteral("Lleida"), QStringLiteral("25001"),
        QStringLiteral("+34 973 000 000"), QStringLiteral(""), QStringLiteral("Bar \"Pepe\" 100% garantizado")};
    // With billing off nothing is written.
    EXPECT_FALSE(saveDocumentData(typed, QStringLiteral("f01.rpt")));
    EXPECT_FALSE(fs::exists(companyDir / "fact_da.tos"));

    app().company.FacturacioActiva = true;
    EXPECT_TRUE(saveDocumentData(typed, QStringLiteral("f01.rpt")));
    EXPECT_EQ(readDocumentData(companyDir), typed);
    const QByteArray bytes = settingstest::bytesOf(companyDir / "fact_da.tos");
    EXPECT_TRUE(bytes.contains("\"+34 973 000 000\"\r\n"));
    EXPECT_TRUE(bytes.endsWith("\"f01.rpt\"\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 10);
}

TEST_F(ModuleSettings, BillingTabShowsTheStoredChoiceAndTheNextNumbers)
{
    // As the company opening left the files: the first template, one copy, the company record's data.
    BillingTab tab = loadBillingTab(app().folders, app().company, app().year.Exercici);
    EXPECT_EQ(tab.templates, (QStringList {QStringLiteral("f01.rpt"), QStringLiteral("f02.rpt")}));
    EXPECT_EQ(tab.templateIndex, 0);
    EXPECT_EQ(tab.copies, 1);
    EXPECT_EQ(tab.documentData[1], QStringLiteral("Ferretería Peña"));
    EXPECT_EQ(tab.documentData[2], QStringLiteral("12345678Z"));
    EXPECT_EQ(tab.documentData[0], QString());
    EXPECT_FALSE(tab.next); // billing off

    ASSERT_TRUE(applyBillingSettings(true, QStringLiteral("f02.rpt"), 4).empty());
    {
        dao::Database db = dao::Database::open(companyDir / "fact.mdb");
        db.execute(
            QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, Presupuesto, FrasOut) VALUES (2008, 4, 9)"));
        db.execute(QStringLiteral("INSERT INTO documentos (Ejercicio, Presupuesto) VALUES (2008, 5)"));
    }
    tab = loadBillingTab(app().folders, app().company, app().year.Exercici);
    // A stored template that the folder lists too stands twice, and is the one shown.
    EXPECT_EQ(
        tab.templates, (QStringList {QStringLiteral("f01.rpt"), QStringLiteral("f02.rpt"), QStringLiteral("f02.rpt")}));
    EXPECT_EQ(tab.templateIndex, 2);
    EXPECT_EQ(tab.copies, 4);
    ASSERT_TRUE(tab.next);
    EXPECT_EQ(*tab.next, (DocumentNumbers {10, 6, 1, 1}));
}

TEST_F(ModuleSettings, NothingBeforeACompanyIsOpen)
{
    resetApp();
    app().folders = {shipped, user};
    EXPECT_FALSE(openCompanyFolder());
    EXPECT_THROW(applyBillingSettings(true, QString(), 1), NoCompanyOpen);
    EXPECT_THROW(applyTreasurySwitch(true), NoCompanyOpen);
    EXPECT_THROW(applyIntraSwitch(true), NoCompanyOpen);
    EXPECT_THROW(saveDocumentData({}, QString()), NoCompanyOpen);
    const BillingTab tab = loadBillingTab(app().folders, app().company, app().year.Exercici);
    EXPECT_FALSE(tab.next);
    EXPECT_EQ(tab.templateIndex, 0);
    // Neither the working folder nor its parent gained a file.
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
    for (const char *name : {"fact_mod.cfg", "tesorer.cfg", "intra.cfg", "fact_da.tos", "fact.mdb"})
        EXPECT_FALSE(fs::exists(fs::current_path().parent_path() / name)) << name;
}

} // namespace
