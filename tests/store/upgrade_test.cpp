// The upgrade run of an opened year: from the oldest layout to the current
// one, a second run that changes nothing, the module switches, and steps that
// were cut short half-way.
#include "store_fixture.h"

#include "store/billing_db.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"

#include <algorithm>
#include <chrono>

using namespace store;
using storetest::StoreTest;
namespace fs = std::filesystem;

namespace {

class StoreUpgradeTest : public StoreTest {
protected:
    // Every file of a year as its creators make it, before any upgrade:
    // the year, its journal, the treasury and the billing files.
    void makeOldestLayout()
    {
        createYear();
        const YearContext ctx = context(true, true);
        EXPECT_NO_FAILURES(Crea_LLibre(yearDir));
        for (auto step : {Crea_Entidades, Crea_Movimientos, Crea_Otros_Movimientos, Crea_Movimientos_Extracto,
                 Crea_Cartera, Actualiza_Facturacion})
            EXPECT_NO_FAILURES(step(ctx));
    }

    void expectCurrentLayout(const char *file, const char *table)
    {
        const TableLayout &l = tableLayout(QString::fromLatin1(table));
        const fs::path path = (l.folder == Folder::Company ? companyDir : yearDir) / file;
        expectTable(path, l, l.currentFields(), l.currentIndexes());
    }

    void expectEveryTableCurrent()
    {
        for (const TableLayout &l : tableLayouts())
            if (l.folder != Folder::Program)
                expectCurrentLayout(l.file.toStdString().c_str(), l.table.name.toStdString().c_str());
    }

    static int fieldCount(const fs::path &file, const char *table)
    {
        return int(dao::Database::open(file).fields(QString::fromLatin1(table)).size());
    }
};

// The first opening of a year with everything on, and the main window's
// set-up after it, bring every table to the current layout; doing it all
// again changes nothing.
TEST_F(StoreUpgradeTest, OldestLayoutReachesTheCurrentOneAndStaysThere)
{
    makeOldestLayout();
    const YearContext ctx = context(true, true);
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx)); // the main window's load
    EXPECT_NO_FAILURES(Actualiza_Diari_NumFra(ctx)); // the first VAT book
    expectEveryTableCurrent();

    const std::string before = dump();
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_NO_FAILURES(Actualiza_Diari_NumFra(ctx));
    EXPECT_EQ(dump(), before);
}

// A new year opened with treasury and billing on gets its treasury and billing
// files from the run itself; saldo comes after the fields of the run.
TEST_F(StoreUpgradeTest, FirstOpeningMakesWhatTheYearLacks)
{
    createYear();
    const YearContext ctx = context(true, true);
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    for (const char *t : {"Clients", "Proveidors"})
        expectCurrentLayout("gest.mdb", t);
    expectCurrentLayout("FrasOUT.mdb", "FrasOut");
    expectCurrentLayout("FrasIN.mdb", "FrasIN");
    expectCurrentLayout("Supl.mdb", "Suplidos");
    expectCurrentLayout("Comptes.mdb", "Otras");
    for (const char *t : {"entidades", "movimientos", "otros_movimientos", "mayor"})
        expectCurrentLayout("tesorer.mdb", t);
    expectCurrentLayout("cartera.mdb", "cartera");
    for (const char *t :
        {"detalle", "detalle_temp", "documentos", "Numeracion_Documentos", "comercial_clientes", "Referencias"})
        expectCurrentLayout("fact.mdb", t);
    // The statement's table waits for the statement window; the journal for the first book.
    EXPECT_FALSE(dao::Database::open(yearFile("tesorer.mdb")).tableExists(QStringLiteral("movimientos_extracto")));
    EXPECT_FALSE(fs::exists(yearFile("LLibre.mdb")));

    const std::string before = dump();
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx)); // the quick view runs it again at once
    EXPECT_EQ(dump(), before);
}

// The open year reads the other years' movements of its invoices by number:
// the opening gives every other year's treasury the number's index too, and
// leaves a year without a treasury as it is.
TEST_F(StoreUpgradeTest, TheOpeningIndexesEveryYearsMovementsOnTheInvoicesNumber)
{
    makeOldestLayout();
    const YearContext ctx = context(true, true);
    for (const char *year : {"2006", "2007"})
        fs::create_directories(companyDir / year);
    EXPECT_NO_FAILURES(Crea_Movimientos(YearContext::forYear(companyDir / "2007")));
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    for (const fs::path &tesorer : {yearFile("tesorer.mdb"), companyDir / "2007" / "tesorer.mdb"}) {
        std::vector<QString> fields;
        for (const dao::IndexDef &i : dao::Database::open(tesorer).indexes(QStringLiteral("movimientos")))
            fields.push_back(i.field);
        for (const char *number : {"FrasOut", "FrasIn"})
            EXPECT_NE(std::find(fields.begin(), fields.end(), QLatin1String(number)), fields.end())
                << tesorer << " " << number;
    }
    EXPECT_FALSE(fs::exists(companyDir / "2006" / "tesorer.mdb"));
}

// A treasury file brought to the number's indexes is marked so in its header,
// and the next opening reads that alone: an older file is indexed and marked,
// a marked one is not opened again, and a file another program is writing is
// neither waited for nor marked until a later opening.
TEST_F(StoreUpgradeTest, AnIndexedTreasuryIsMarkedAndNotOpenedAgain)
{
    makeOldestLayout();
    const YearContext ctx = context(true, true);
    fs::create_directories(companyDir / "2007");
    EXPECT_NO_FAILURES(Crea_Movimientos(YearContext::forYear(companyDir / "2007")));
    const fs::path other = companyDir / "2007" / "tesorer.mdb";
    EXPECT_EQ(dao::layoutMarkOf(other), 0u);
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    EXPECT_EQ(dao::layoutMarkOf(yearFile("tesorer.mdb")), kTreasuryIndexed);
    EXPECT_EQ(dao::layoutMarkOf(other), kTreasuryIndexed);

    const auto indexes = [&] { return dao::Database::open(other).indexes(QStringLiteral("movimientos")).size(); };
    const size_t indexed = indexes();
    {
        // The indexes gone, the mark kept: only what the file says of itself is read.
        dao::Database db = dao::Database::open(other);
        for (const char *number : {"FrasOut", "FrasIn"})
            db.execute(QStringLiteral("DROP INDEX \"movimientos.%1\"").arg(QLatin1String(number)));
    }
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    EXPECT_EQ(indexes(), indexed - 2) << "a marked file was opened";

    // An older file: no mark.
    ASSERT_TRUE(dao::Database::open(other).setLayoutMark(0));
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    EXPECT_EQ(indexes(), indexed);
    EXPECT_EQ(dao::layoutMarkOf(other), kTreasuryIndexed);

    ASSERT_TRUE(dao::Database::open(other).setLayoutMark(0));
    {
        dao::Database writer = dao::Database::open(other);
        dao::Transaction t(writer);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "it waited for the writer";
    }
    EXPECT_EQ(dao::layoutMarkOf(other), 0u);
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    EXPECT_EQ(dao::layoutMarkOf(other), kTreasuryIndexed);
}

TEST_F(StoreUpgradeTest, SwitchedOffModulesGetNoFiles)
{
    createYear();
    EXPECT_NO_FAILURES(Actualiza_Bases(context(false, false)));
    for (const fs::path &f : {companyFile("fact.mdb"), companyFile("cartera.mdb"), yearFile("tesorer.mdb")})
        EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(fieldCount(yearFile("gest.mdb"), "Clients"), 12); // no saldo without treasury
    expectCurrentLayout("Supl.mdb", "Suplidos"); // made at every first opening
}

// Treasury switched off leaves earlier treasury files exactly as they are.
TEST_F(StoreUpgradeTest, TreasuryOffTouchesNoTreasuryFile)
{
    makeOldestLayout();
    const std::string tesorer = storetest::dumpFile(yearFile("tesorer.mdb"));
    const std::string cartera = storetest::dumpFile(companyFile("cartera.mdb"));
    EXPECT_NO_FAILURES(Actualiza_Bases(context(false, false)));
    EXPECT_EQ(storetest::dumpFile(yearFile("tesorer.mdb")), tesorer);
    EXPECT_EQ(storetest::dumpFile(companyFile("cartera.mdb")), cartera);
}

TEST_F(StoreUpgradeTest, TreasuryOnRemakesARemovedTesorer)
{
    createYear();
    const YearContext ctx = context(false, true);
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    fs::remove(yearFile("tesorer.mdb"));
    EXPECT_NO_FAILURES(Actualiza_Bases(ctx));
    for (const char *t : {"entidades", "movimientos", "otros_movimientos", "mayor"})
        expectCurrentLayout("tesorer.mdb", t);
    dao::Database db = dao::Database::open(yearFile("tesorer.mdb"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT entidad FROM entidades")).toString(), QStringLiteral("Caja efectivo"));
}

// Billing switched on only from the settings window makes the five tables;
// the next run completes the file even with billing switched off again.
TEST_F(StoreUpgradeTest, BillingFileIsCompletedWhateverTheSwitch)
{
    createYear();
    EXPECT_NO_FAILURES(Actualiza_Facturacion(context(true, false)));
    {
        dao::Database db = dao::Database::open(companyFile("fact.mdb"));
        EXPECT_FALSE(db.tableExists(QStringLiteral("Referencias")));
        EXPECT_EQ(db.indexes(QStringLiteral("comercial_clientes")).size(), 1u);
    }
    EXPECT_NO_FAILURES(Actualiza_Bases(context(false, false)));
    expectCurrentLayout("fact.mdb", "comercial_clientes");
    expectCurrentLayout("fact.mdb", "Referencias");
}

// Tables of other years' layouts: each table and each field is looked at by
// itself, so a step cut short half-way is completed by the next run.
TEST_F(StoreUpgradeTest, StepsCutShortAreCompleted)
{
    createYear();
    {
        dao::Database gest = dao::Database::open(yearFile("gest.mdb"));
        for (const dao::FieldDef &f : tableLayout(u"Clients").addition(u"Actualiza_Contacte").fields)
            gest.appendField(QStringLiteral("Clients"), f); // Clients has fax, Proveidors does not
        gest.appendField(
            QStringLiteral("Proveidors"), tableLayout(u"Proveidors").addition(u"Actualiza_Contacte").fields[0]);
        dao::Database out = dao::Database::open(yearFile("FrasOUT.mdb"));
        out.appendField(
            QStringLiteral("FrasOut"), tableLayout(u"FrasOut").addition(u"Actualiza_FrasOut_Client").fields[0]);
    }
    EXPECT_NO_FAILURES(Actualiza_Bases(context(false, false)));
    for (const char *t : {"Clients", "Proveidors"}) {
        const TableLayout &l = tableLayout(QString::fromLatin1(t));
        std::vector<dao::FieldDef> fields = l.currentFields();
        fields.pop_back(); // saldo comes with treasury
        expectTable(yearFile("gest.mdb"), l, fields, l.currentIndexes());
    }
    expectCurrentLayout("FrasOUT.mdb", "FrasOut");
}

// Diari's two added fields are tested each by itself; a table that has Id
// but not num_fra gets num_fra after Id, and rows already there are numbered.
TEST_F(StoreUpgradeTest, JournalFieldsAreAddedEachByItself)
{
    const YearContext ctx = context(false, false);
    EXPECT_NO_FAILURES(Crea_LLibre(yearDir));
    {
        dao::Database db = dao::Database::open(yearFile("LLibre.mdb"));
        for (const char *side : {"D", "H", "D"})
            db.execute(QStringLiteral("INSERT INTO Diari (Debe_Haber) VALUES (?)"), {QString::fromLatin1(side)});
        db.appendField(QStringLiteral("Diari"), tableLayout(u"Diari").addition(u"Actualiza_Diari_NumFra").fields[1]);
    }
    EXPECT_NO_FAILURES(Actualiza_Diari_Clasificacion(ctx));
    EXPECT_NO_FAILURES(Actualiza_Diari_NumFra(ctx));
    dao::Database db = dao::Database::open(yearFile("LLibre.mdb"));
    const auto fields = db.fields(QStringLiteral("Diari"));
    ASSERT_EQ(fields.size(), 37u);
    EXPECT_EQ(fields[34].name, QStringLiteral("Id"));
    EXPECT_EQ(fields[35].name, QStringLiteral("Clasificacion"));
    EXPECT_EQ(fields[36].name, QStringLiteral("num_fra"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(Id) FROM Diari")).toString(), QStringLiteral("1,2,3"));
}

// A field that exists under another letter case is the field: the engine
// and every statement read names that way, so nothing is added or reported.
TEST_F(StoreUpgradeTest, FieldInAnotherLetterCaseCountsAsPresent)
{
    EXPECT_NO_FAILURES(Crea_LLibre(yearDir));
    {
        dao::Database db = dao::Database::open(yearFile("LLibre.mdb"));
        db.appendField(
            QStringLiteral("Diari"), {QStringLiteral("clasificacion"), dao::FieldType::Text, 50, false, true});
    }
    EXPECT_NO_FAILURES(Actualiza_Diari_Clasificacion(context(false, false)));
    EXPECT_EQ(fieldCount(yearFile("LLibre.mdb"), "Diari"), 35);
}

// A year without its registers file: the steps that need it report it and
// the run goes on with every other step.
TEST_F(StoreUpgradeTest, RunReportsWhatFailedAndGoesOn)
{
    createYear();
    fs::remove(yearFile("gest.mdb"));
    const Failures f = Actualiza_Bases(context(true, false));
    QStringList routines;
    for (const Failure &x : f)
        routines << x.routine;
    EXPECT_EQ(routines, (QStringList {QStringLiteral("Actualiza_Contacte"), QStringLiteral("Actualiza_Provincia")}))
        << storetest::describe(f);
    EXPECT_FALSE(fs::exists(yearFile("gest.mdb"))); // opening never makes it
    expectCurrentLayout("Supl.mdb", "Suplidos");
    expectCurrentLayout("FrasOUT.mdb", "FrasOut");
    expectCurrentLayout("fact.mdb", "Referencias");
}

} // namespace
