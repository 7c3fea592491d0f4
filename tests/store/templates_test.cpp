// The template databases generated into the program folder at build time,
// and the generator's refusal of a seed it cannot use.
#include "store_fixture.h"

#include "store/templates.h"

#include <QTemporaryDir>

#include <fstream>

using namespace store;

namespace {

namespace fs = std::filesystem;

const fs::path kProgramDir = VELMORA_PROGRAM_DIR;
const fs::path kSeedDir = VELMORA_SEED_DIR;

// Gives the first column only, as text and in the order of the query. To compare whole rows, the
// callers join their fields with '|' in the SQL.
QStringList column(dao::Database &db, const QString &sql)
{
    QStringList out;
    for (dao::Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext())
        out << rs.field(0).toString();
    return out;
}

QStringList valuesOf(dao::Database &db, const QString &table, const char *field)
{
    return column(db, QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(field), table));
}

TEST(StoreTemplates, ChartsHoldEveryGroupInBothLanguages)
{
    dao::Database es = dao::Database::open(kProgramDir / "Ctes_esp.mdb");
    dao::Database ca = dao::Database::open(kProgramDir / "Ctes_cat.mdb");
    dao::Database current = dao::Database::open(kProgramDir / "Comptes.mdb");
    for (const AccountGroup &g : accountGroups()) {
        SCOPED_TRACE(g.table.toStdString());
        const TableLayout &l = tableLayout(g.table);
        EXPECT_EQ(es.fields(g.table), l.table.fields);
        // The three amounts are joined without a separator, so an account with no movements ends
        // in "|000". A null in any field would make the whole joined text null, and the row would
        // then fail the prefix check below.
        const QString all = QStringLiteral("SELECT Grup || '|' || NomGrup || '|' || NomCompte || '|' || Tipus || '|' "
                                           "|| Debe || Haber || Saldo FROM %1 ORDER BY Compte")
                                .arg(g.table);
        const QStringList esRows = column(es, all), caRows = column(ca, all);
        EXPECT_FALSE(esRows.isEmpty());
        EXPECT_EQ(caRows.size(), esRows.size()); // the same chart in each language
        EXPECT_EQ(column(current, all), esRows); // a first start speaks Spanish
        for (const QString &row : esRows + caRows) {
            // The separator belongs to the prefix: for Tributs it is "63|", which a group 630
            // would not match.
            EXPECT_TRUE(row.startsWith(QString::number(g.Grup) + u'|')) << row.toStdString();
            EXPECT_TRUE(row.endsWith(QStringLiteral("|000"))) << row.toStdString();
            EXPECT_FALSE(row.contains(u'\'')) << row.toStdString();
        }
        // One distinct value equal to the layout's default means that every row carries the
        // group's Spanish name.
        EXPECT_EQ(column(es, QStringLiteral("SELECT DISTINCT NomGrup FROM %1").arg(g.table)),
            QStringList {l.table.fields[1].defaultValue.toString()});
    }
    EXPECT_EQ(
        column(ca, QStringLiteral("SELECT DISTINCT NomGrup FROM Serveis")), QStringList {QStringLiteral("Serveis")});
    EXPECT_EQ(column(ca, QStringLiteral("SELECT NomCompte FROM Compres WHERE Compte = 1")),
        QStringList {QStringLiteral("Compres de mercaderies")});
}

// The Catalan chart writes its elisions with "´", as the older books do; a
// name typed with an apostrophe is the same name.
TEST(StoreTemplates, TheCatalanChartsElisionsMeetATypedApostrophe)
{
    dao::Database ca = dao::Database::open(kProgramDir / "Ctes_cat.mdb");
    int elisions = 0;
    for (const AccountGroup &g : accountGroups()) {
        for (const char *column : {"NomCompte", "Tipus"}) {
            // The names are compared by the engine's own "=", which has to ignore letter case and
            // treat the three apostrophes as one for the counts below to reach 1.
            const QString byName
                = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(g.table, QLatin1String(column));
            for (const QString &stored : valuesOf(ca, g.table, column)) {
                if (!stored.contains(u'´'))
                    continue;
                ++elisions;
                for (QChar typed : {u'\'', u'’'}) {
                    // Works on a copy, since replace changes the string in place. A stored
                    // "d´oficina" is looked up as "D'OFICINA" and then as "D’OFICINA".
                    const QString asTyped = QString(stored).replace(u'´', typed).toUpper();
                    EXPECT_GE(ca.scalar(byName, {asTyped}).toLong(), 1) << asTyped.toStdString();
                }
            }
        }
    }
    // Without this count the test would pass on a chart with no elisions at all. Each row and
    // column holding one counts once, repeated types included, so a change to the Catalan seed may
    // change the number.
    EXPECT_EQ(elisions, 16);
}

TEST(StoreTemplates, TreasuryAndConfigurationTemplates)
{
    dao::Database tesorer = dao::Database::open(kProgramDir / "tesorer.mdb");
    EXPECT_EQ(column(tesorer, QStringLiteral("SELECT Grup || '|' || entidad || '|' || Saldo FROM entidades")),
        QStringList {QStringLiteral("570|Caja efectivo|0")});
    EXPECT_EQ(tesorer.fields(QStringLiteral("entidades")), tableLayout(u"entidades").currentFields());
    dao::Database cfg = dao::Database::open(kProgramDir / "cfg.mdb");
    EXPECT_EQ(cfg.fields(QStringLiteral("unitat")), tableLayout(u"unitat").table.fields);
    EXPECT_EQ(cfg.scalar(QStringLiteral("SELECT count(*) FROM unitat")).toLong(), 0);
}

// A seed row the program could not use stops the build with its file and
// line, and the folder keeps the templates it had.
TEST(StoreTemplates, BadSeedIsRefusedWithItsLine)
{
    struct Case {
        const char *file;
        const char *line;
        const char *expected;
    };
    // One bad row per case: a straight apostrophe in the Catalan chart, a table called Compras
    // where the layout has Compres, a name of 46 letters where 40 fit, group 61 for a table of
    // group 63, and a treasury group that is neither 570 nor 572.
    const std::vector<Case> cases = {
        {"accounts_ca.tsv", "Compres\tCompres d'oficina\tAprovisionaments", "accounts_ca.tsv:"},
        {"accounts_es.tsv", "Compras\tCompras varias\tAprovisionamientos", "no es una tabla"},
        {"accounts_es.tsv", "Compres\tUn nombre demasiado largo para cuarenta letras\tX", "accounts_es.tsv:"},
        {"groups.tsv", "Tributs\t61\tTributos\tTributs", "el grupo de Tributs es 63"},
        {"treasury.tsv", "571\tCaja\t", "570 o 572"},
    };
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    const fs::path out = root / "program";
    fs::create_directories(out);
    // The untouched seed has to build first: it shows that a refusal below comes from the added
    // row, and leaves templates whose time can be compared.
    buildProgramTemplates(kSeedDir, out);
    const auto before = fs::last_write_time(out / "Comptes.mdb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path seed = root / c.file;
        // Two cases use accounts_es.tsv and so the same folder. The copy would fail on files
        // already there, and the earlier bad row must not remain.
        fs::remove_all(seed);
        fs::copy(kSeedDir, seed);
        // The stream is a temporary, closed at the end of this statement, so the row is on disk
        // before the generator reads the file.
        std::ofstream(seed / c.file, std::ios::app) << c.line << "\n";
        try {
            buildProgramTemplates(seed, out);
            ADD_FAILURE() << "accepted";
        } catch (const SeedError &e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        // Compared with the time of the one good build in every case, so no refused seed may have
        // rewritten the file.
        EXPECT_EQ(fs::last_write_time(out / "Comptes.mdb"), before);
    }
}

} // namespace
