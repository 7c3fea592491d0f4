/*
 * Turns tab-separated seed text into template databases. The entry point at the end works in a
 * staging folder: it reads the group list once into a map, which both language charts share, then
 * fills the treasury file and only at the end moves the results into the program folder. Seed rows
 * are read as plain text with a fixed column count, checked one by one and inserted in one
 * transaction per database. A row that is refused ends the whole run with a SeedError that carries
 * its file and line.
 */
#include "store/templates.h"

#include "platform/text/paths.h"
#include "store/create.h"
#include "store/table_layouts.h"
#include "store/table_steps.h"

#include <QFile>
#include <QStringList>

#include <map>

namespace fs = std::filesystem;

namespace store {

namespace {

struct SeedRow {
    QString where; // "file:line", for messages
    QStringList cols;
};

// Never returns, so callers use what they have just checked without an else branch.
[[noreturn]] void refuse(const QString &where, const QString &why)
{
    // Both texts go in with one arg call, so a "%1" inside a path or message is not taken for a
    // place marker.
    throw SeedError(QStringLiteral("%1: %2").arg(where, why).toStdString());
}

// TAB-separated rows, UTF-8; "#" lines and empty lines are skipped.
std::vector<SeedRow> readSeed(const fs::path &file, qsizetype columns)
{
    const QString name = text::pathText(file);
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        refuse(name, QStringLiteral("no se puede leer"));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    std::vector<SeedRow> out;
    // Counts skipped lines too, so i + 1 is the line number an editor shows.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A file with CRLF line ends would otherwise keep the "\r" in its last column, and so in
        // the database.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The split keeps empty fields: "570<TAB>Caja<TAB>" has three columns, the last one empty,
        // while the same text without its last TAB has two and is refused.
        SeedRow row {QStringLiteral("%1:%2").arg(name).arg(i + 1), line.split(QLatin1Char('\t'))};
        if (row.cols.size() != columns)
            refuse(row.where, QStringLiteral("se esperan %1 columnas separadas por TAB").arg(columns));
        out.push_back(std::move(row));
    }
    return out;
}

// A chart writes an elision with "´", as the older books hold it, so a new
// year and one carried over spell a name alike (lookups meet it typed with "'").
void checkName(const SeedRow &row, const QString &text)
{
    if (text.trimmed().isEmpty())
        refuse(row.where, QStringLiteral("falta el nombre"));
    if (text.contains(QLatin1Char('\'')))
        refuse(row.where, QStringLiteral("use ´ en lugar del apóstrofo: %1").arg(text));
}

struct GroupNames {
    int Grup;
    QString es, ca;
};

// The returned map has an entry for each table of accountGroups() and no other, so a chart row
// whose table is not found in it names no account group.
std::map<QString, GroupNames> readGroups(const fs::path &seedDir)
{
    std::map<QString, GroupNames> out;
    for (const SeedRow &row : readSeed(seedDir / "groups.tsv", 4)) {
        const QString &table = row.cols[0];
        const AccountGroup *group = nullptr;
        for (const AccountGroup &g : accountGroups())
            if (g.table == table)
                group = &g;
        if (!group)
            refuse(row.where, QStringLiteral("%1 no es una tabla de grupo de cuentas").arg(table));
        // Compared as text, not as a number: for a group 570, "0570" or "570 " is refused.
        if (row.cols[1] != QString::number(group->Grup))
            refuse(row.where, QStringLiteral("el grupo de %1 es %2").arg(table).arg(group->Grup));
        checkName(row, row.cols[2]);
        checkName(row, row.cols[3]);
        // emplace leaves the first entry in place and reports false for a repeated table.
        if (!out.emplace(table, GroupNames {group->Grup, row.cols[2], row.cols[3]}).second)
            refuse(row.where, QStringLiteral("%1 aparece dos veces").arg(table));
    }
    // A missing group has no row to point at, so this error names only the file.
    for (const AccountGroup &g : accountGroups())
        if (!out.count(g.table))
            throw SeedError(QStringLiteral("groups.tsv: falta el grupo %1").arg(g.table).toStdString());
    return out;
}

// Gives a database error the seed line that caused it; dao::Error alone would not tell which row
// was being written.
void insertRow(dao::Database &db, const SeedRow &row, const QString &sql, const dao::Params &values)
{
    try {
        db.execute(sql, values);
    } catch (const dao::Error &e) {
        refuse(row.where, e.message());
    }
}

// One language's chart: the seven group tables as a new year has them, filled.
void buildChart(
    const fs::path &folder, const fs::path &accountsSeed, const std::map<QString, GroupNames> &groups, bool catalan)
{
    const std::vector<SeedRow> rows = readSeed(accountsSeed, 3);
    fs::create_directories(folder);
    // The inner loop throws on its first pass, so the first failure of any table ends the build.
    for (const AccountGroup &g : accountGroups())
        for (const Failure &f : detail::createTableIn(folder, tableLayout(g.table)))
            throw SeedError(QStringLiteral("%1: %2").arg(f.routine, f.message).toStdString());
    dao::Database db = dao::Database::open(folder / "Comptes.mdb");
    dao::Transaction t(db);
    for (const SeedRow &row : rows) {
        const auto group = groups.find(row.cols[0]);
        if (group == groups.end())
            refuse(row.where, QStringLiteral("%1 no es una tabla de grupo de cuentas").arg(row.cols[0]));
        checkName(row, row.cols[1]);
        checkName(row, row.cols[2]);
        // A table name cannot be a bound parameter, so it goes into the statement text through
        // sqlName; the values are bound.
        insertRow(db, row,
            QStringLiteral("INSERT INTO %1 (Grup, NomGrup, NomCompte, Tipus) VALUES (?, ?, ?, ?)")
                .arg(dao::sqlName(group->first)),
            {group->second.Grup, catalan ? group->second.ca : group->second.es, row.cols[1], row.cols[2]});
    }
    t.commit();
}

void buildTreasury(const fs::path &file, const fs::path &seed)
{
    const std::vector<SeedRow> rows = readSeed(seed, 3);
    dao::Database db = dao::Database::create(file);
    // The list of layouts covers several files; only the tables kept in tesorer.mdb belong here.
    for (const TableLayout &l : tableLayouts())
        if (l.file == QLatin1String("tesorer.mdb"))
            detail::addCurrentTableIfMissing(db, l);
    dao::Transaction t(db);
    for (const SeedRow &row : rows) {
        bool ok = false;
        const int grup = row.cols[0].toInt(&ok);
        if (!ok || (grup != 570 && grup != 572))
            refuse(row.where, QStringLiteral("el grupo de una cuenta de tesorería es 570 o 572"));
        checkName(row, row.cols[1]);
        // An empty third column is bound as a default dao::Value, not as empty text.
        insertRow(db, row, QStringLiteral("INSERT INTO entidades (Grup, entidad, ccc) VALUES (?, ?, ?)"),
            {grup, row.cols[1], row.cols[2].isEmpty() ? dao::Value() : dao::Value(row.cols[2])});
    }
    t.commit();
}

} // namespace

void buildProgramTemplates(const fs::path &seedDir, const fs::path &programDir)
{
    // Everything is made aside first, so a bad seed leaves the folder as it was.
    const fs::path staging = programDir / ".templates-staging";
    // Clears what an interrupted run left: the table step keeps a table that exists, so old chart
    // rows would stay beside the new ones.
    fs::remove_all(staging);
    fs::create_directories(staging);

    for (const Failure &f : Crea_Cfg(staging))
        throw SeedError(QStringLiteral("%1: %2").arg(f.routine, f.message).toStdString());
    const std::map<QString, GroupNames> groups = readGroups(seedDir);
    // Each language has its own subfolder because both charts are built under the same name,
    // Comptes.mdb; they get their final names below.
    buildChart(staging / "esp", seedDir / "accounts_es.tsv", groups, false);
    buildChart(staging / "cat", seedDir / "accounts_ca.tsv", groups, true);
    buildTreasury(staging / "tesorer.mdb", seedDir / "treasury.tsv");

    fs::rename(staging / "esp" / "Comptes.mdb", staging / "Ctes_esp.mdb");
    fs::rename(staging / "cat" / "Comptes.mdb", staging / "Ctes_cat.mdb");
    fs::copy_file(staging / "Ctes_esp.mdb", staging / "Comptes.mdb");
    // Reached only when all five files are complete. The staging folder lies inside programDir, so
    // these are moves within one folder tree, and rename replaces a file that already has the
    // name.
    for (const char *name : {"cfg.mdb", "Ctes_esp.mdb", "Ctes_cat.mdb", "Comptes.mdb", "tesorer.mdb"})
        fs::rename(staging / name, programDir / name);
    fs::remove_all(staging);
}

} // namespace store
