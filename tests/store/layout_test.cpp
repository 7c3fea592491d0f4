// Every creator writes its table exactly as the layout says, and the layout
// says what the rest of the program relies on.
#include "store_fixture.h"

#include "store/billing_db.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"

#include <functional>

using namespace store;
using storetest::StoreTest;
namespace fs = std::filesystem;

namespace {

class StoreLayoutTest : public StoreTest {
protected:
    // How each table comes into being, by the name of its creator.
    std::map<QString, std::function<Failures()>> creators()
    {
        const YearContext ctx = context(true, true);
        std::map<QString, std::function<Failures()>> m;
        auto year = [&](const char *name, Failures (*f)(const fs::path &)) {
            m[QString::fromLatin1(name)] = [this, f] { return f(yearDir); };
        };
        auto open = [&](const char *name, Failures (*f)(const YearContext &)) {
            m[QString::fromLatin1(name)] = [ctx, f] { return f(ctx); };
        };
        m[QStringLiteral("Crea_Cfg")] = [this] { return Crea_Cfg(companyDir); };
        year("Crea_Clients", Crea_Clients);
        year("Crea_Proveidors", Crea_Proveidors);
        year("Crea_Compres", Crea_Compres);
        year("Crea_Serveis", Crea_Serveis);
        year("Crea_Tributs", Crea_Tributs);
        year("Crea_Personal", Crea_Personal);
        year("Crea_Amortitzacions", Crea_Amortitzacions);
        year("Crea_Inversions", Crea_Inversions);
        year("Crea_Ingresos", Crea_Ingresos);
        year("Crea_FrasIN", Crea_FrasIN);
        year("Crea_FrasOUT", Crea_FrasOUT);
        year("Crea_LLibre", Crea_LLibre);
        open("Crea_Otras", Crea_Otras);
        open("Crea_Suplidos", Crea_Suplidos);
        open("Crea_Entidades", Crea_Entidades);
        open("Crea_Movimientos", Crea_Movimientos);
        open("Crea_Otros_Movimientos", Crea_Otros_Movimientos);
        open("Crea_Movimientos_Extracto", Crea_Movimientos_Extracto);
        open("Crea_Mayor", Crea_Mayor);
        open("Crea_Cartera", Crea_Cartera);
        open("Crea_Detalle", Crea_Detalle);
        open("Crea_Detalle_Temp", Crea_Detalle_Temp);
        open("Crea_Documentos", Crea_Documentos);
        open("Crea_Numeracion_Documentos", Crea_Numeracion_Documentos);
        open("Crea_Comercial_Clientes", Crea_Comercial_Clientes);
        open("Crea_Referencias", Crea_Referencias);
        return m;
    }

    fs::path fileOf(const TableLayout &l) const
    {
        // cfg.mdb goes to the folder the test gives Crea_Cfg.
        return (l.folder == Folder::Year ? yearDir : companyDir) / l.file.toStdString();
    }
};

TEST_F(StoreLayoutTest, EveryCreatorWritesExactlyItsLayout)
{
    auto make = creators();
    // In list order: a file's first table comes before the tables that open it.
    for (const TableLayout &l : tableLayouts()) {
        ASSERT_TRUE(make.count(l.creator)) << "no creator known for " << l.creator.toStdString();
        EXPECT_NO_FAILURES(make[l.creator]());
    }
    std::map<fs::path, QStringList> expectedTables;
    for (const TableLayout &l : tableLayouts()) {
        expectTable(fileOf(l), l, l.table.fields, l.table.indexes);
        expectedTables[fileOf(l)] << l.table.name;
    }
    // Each file holds its tables in creation order and nothing else.
    for (const auto &[file, tables] : expectedTables) {
        dao::Database db = dao::Database::open(file);
        EXPECT_EQ(storetest::tableNames(db), tables) << file.filename();
    }
}

// The layout data against what the windows, books and exchange files rely on:
// a slip in the data would pass the test above unnoticed.
TEST(StoreLayouts, KeepWhatTheRestOfTheProgramReliesOn)
{
    for (const TableLayout &l : tableLayouts()) {
        SCOPED_TRACE(l.table.name.toStdString());
        int autoFields = 0;
        for (const dao::FieldDef &f : l.currentFields())
            autoFields += f.autoIncrement;
        EXPECT_LE(autoFields, 1);
        // Indexes are named as their one field (FrasOut's venciment differs
        // only in case); one of our own on more, as all of them.
        for (const dao::IndexDef &i : l.currentIndexes())
            EXPECT_EQ(i.name.compare(i.fields().join(QString()), Qt::CaseInsensitive), 0) << i.name.toStdString();
    }

    struct Count {
        const char *table;
        std::size_t created, current;
    };
    for (const Count &c : std::vector<Count> {{"Clients", 7, 13}, {"Proveidors", 7, 13}, {"Compres", 8, 8},
             {"FrasOut", 31, 40}, {"FrasIN", 32, 33}, {"Diari", 34, 37}, {"Suplidos", 11, 11}, {"entidades", 7, 7},
             {"movimientos", 13, 16}, {"otros_movimientos", 9, 9}, {"movimientos_extracto", 7, 8}, {"mayor", 9, 9},
             {"cartera", 14, 15}, {"detalle", 16, 16}, {"documentos", 19, 19}, {"Numeracion_Documentos", 7, 7},
             {"comercial_clientes", 5, 5}, {"Referencias", 4, 4}}) {
        const TableLayout &l = tableLayout(QString::fromLatin1(c.table));
        EXPECT_EQ(l.table.fields.size(), c.created) << c.table;
        EXPECT_EQ(l.currentFields().size(), c.current) << c.table;
    }

    EXPECT_EQ(tableLayout(u"Otras").table.fields[1].defaultValue, dao::Value());
    EXPECT_EQ(
        tableLayout(u"Amortitzacions").table.fields[1].defaultValue, dao::Value(QStringLiteral("Amortizaciones")));
    EXPECT_EQ(tableLayout(u"comercial_clientes").currentIndexes().back().name, QStringLiteral("Client"));
    std::vector<int> groups;
    for (const AccountGroup &g : accountGroups())
        groups.push_back(g.Grup);
    EXPECT_EQ(groups, (std::vector<int> {60, 62, 63, 64, 68, 20, 70}));
}

} // namespace
