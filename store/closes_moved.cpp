#include "store/closes_moved.h"

#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"

#include "platform/text/paths.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace store {

namespace fs = std::filesystem;

namespace {

QString tableIn(const QString &schema, QStringView table)
{
    return dao::sqlName(schema) + u'.' + table.toString();
}

QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(portfolioSide(side).In_Out);
}

thread_local int carrying = 0;

} // namespace

bool closesMovedKept(dao::Database &db, const QString &schema)
{
    return db.tableExists(kClosesMovedTable.toString(), schema);
}

void createClosesMoved(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Parte "
                              "INTEGER NOT NULL, Vez INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, Parte))")
                   .arg(tableIn(schema, kClosesMovedTable)));
}

void keepClosesAtLeaving(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year,
    const std::vector<CloseAtLeaving> &closes)
{
    const QString table = tableIn(schema, kClosesAtLeavingTable);
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Fila TEXT "
                              "NOT NULL, Origen INTEGER NOT NULL, Cierre INTEGER NOT NULL, Motivo INTEGER NOT NULL, "
                              "PRIMARY KEY (Ejercicio, In_Out, Fila, Origen))")
                   .arg(table));
    dropClosesAtLeaving(db, schema, side, year);
    dao::Statement write
        = db.prepare(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, Fila, Origen, Cierre, Motivo) VALUES (?, ?, ?, "
                                    "?, ?, ?) ON CONFLICT (Ejercicio, In_Out, Fila, Origen) DO UPDATE SET Cierre = "
                                    "Cierre + excluded.Cierre")
                         .arg(table));
    write.bind({inOut(side), year, year, qint64(0), text::Currency(), 0}).execute();
    for (const CloseAtLeaving &c : closes)
        if (c.number != 0)
            write.bind({inOut(side), year, c.rowYear, c.number, c.amount, c.why}).execute();
}

std::optional<std::vector<CloseAtLeaving>> closesAtLeaving(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    if (!db.tableExists(kClosesAtLeavingTable.toString(), schema))
        return std::nullopt;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Fila, Origen, Cierre, Motivo FROM %1 WHERE Ejercicio = ? AND "
                                                  "In_Out = ? ORDER BY Fila, Origen")
                                       .arg(tableIn(schema, kClosesAtLeavingTable)));
    st.bind({year, inOut(side)});
    bool kept = false;
    std::vector<CloseAtLeaving> out;
    while (st.next()) {
        const qint64 number = st.column(1).toLong();
        if (number == 0) {
            kept = true;
            continue;
        }
        out.push_back(
            {st.column(0).toString(), number, st.column(2).toCurrency(), static_cast<int>(st.column(3).toLong())});
    }
    if (!kept)
        return std::nullopt;
    return out;
}

void dropClosesAtLeaving(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year)
{
    if (db.tableExists(kClosesAtLeavingTable.toString(), schema))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ?")
                       .arg(tableIn(schema, kClosesAtLeavingTable)),
            {year, inOut(side)});
}

void dropClosesAtLeaving(dao::Database &db, const QString &schema, const QString &year)
{
    for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
        dropClosesAtLeaving(db, schema, side, year);
}

namespace {

YearsListed g_yearsListed = nullptr;

// Whether the company whose record schema is lists the year: only a listed
// year has a year after it to carry into, and a note of another would stay.
bool listedBy(dao::Database &db, const QString &schema, const QString &year)
{
    if (!yearFolderName(year))
        return false;
    for (const dao::Database::FileOfConnection &f : db.files())
        if (f.schema == schema) {
            const fs::path companyDir = f.file.parent_path();
            if (g_yearsListed)
                if (const std::optional<std::vector<QString>> listed = g_yearsListed(companyDir))
                    return std::find(listed->begin(), listed->end(), year) != listed->end();
            return fs::is_directory(companyDir / year.toStdString());
        }
    return false;
}

} // namespace

void noteClosesMoved(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 party)
{
    if (!closesMovedKept(db, schema) || !listedBy(db, schema, year))
        return;
    db.execute(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, Parte, Vez) VALUES (?, ?, ?, random()) "
                              "ON CONFLICT (Ejercicio, In_Out, Parte) DO UPDATE SET Vez = excluded.Vez")
                   .arg(tableIn(schema, kClosesMovedTable)),
        {inOut(side), year, party});
}

void noteClosesMoved(dao::Database &db, const QString &schema, const QString &year)
{
    for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
        noteClosesMoved(db, schema, side, year);
}

std::vector<MovedClose> closesMoved(dao::Database &db, const QString &schema, const QString &before)
{
    std::vector<MovedClose> out;
    if (!closesMovedKept(db, schema))
        return out;
    dao::Statement st = db.prepare(QStringLiteral("SELECT In_Out, Ejercicio, Parte, Vez FROM %1%2 ORDER BY "
                                                  "Ejercicio, In_Out, Parte")
                                       .arg(tableIn(schema, kClosesMovedTable),
                                           before.isEmpty() ? QString() : QStringLiteral(" WHERE Ejercicio < ?")));
    if (!before.isEmpty())
        st.bind({before});
    while (st.next())
        out.push_back(
            {st.column(0).toString() == inOut(InvoiceSide::Received) ? InvoiceSide::Received : InvoiceSide::Issued,
                st.column(1).toString(), st.column(2).toLong(), st.column(3).toLong()});
    return out;
}

std::vector<MovedClose> closesMovedOf(dao::Database &db, const QString &schema, const QString &year, InvoiceSide side)
{
    std::vector<MovedClose> out;
    if (!closesMovedKept(db, schema))
        return out;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Parte, Vez FROM %1 WHERE Ejercicio = ? AND In_Out = ? ORDER BY Parte")
                         .arg(tableIn(schema, kClosesMovedTable)));
    st.bind({year, inOut(side)});
    while (st.next())
        out.push_back({side, year, st.column(0).toLong(), st.column(1).toLong()});
    return out;
}

bool closesStillNoted(dao::Database &db, const QString &schema, const std::vector<MovedClose> &read)
{
    if (read.empty())
        return true;
    if (!closesMovedKept(db, schema))
        return false;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Parte = ? AND Vez = ?")
                         .arg(tableIn(schema, kClosesMovedTable)));
    for (const MovedClose &c : read) {
        st.bind({c.year, inOut(c.side), c.party, c.vez});
        if (!st.next())
            return false;
    }
    return true;
}

void closesCarried(dao::Database &db, const QString &schema, const std::vector<MovedClose> &carried)
{
    if (carried.empty() || !closesMovedKept(db, schema))
        return;
    dao::Statement st
        = db.prepare(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Parte = ? AND Vez = ?")
                         .arg(tableIn(schema, kClosesMovedTable)));
    for (const MovedClose &c : carried)
        st.bind({c.year, inOut(c.side), c.party, c.vez}).execute();
}

namespace {

bool g_strict = false;

// Whether the company in companyDir keeps the notes (its cartera.mdb has the table).
bool closesKeptAt(const fs::path &companyDir)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(cartera))
        return false;
    try {
        dao::Database record = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        return closesMovedKept(record, QStringLiteral("main"));
    } catch (const dao::Error &) {
        return false;
    }
}

// What one commit notes: by company folder, its notes (side, year, party).
using Note = std::tuple<QString, InvoiceSide, qint64>; // year, side, party
struct CompanyNotes {
    std::set<Note> notes;
    // The years whose every party moved, on both sides (rows too many to keep).
    bool everyYear = false;
};

constexpr InvoiceSide kSides[] {InvoiceSide::Issued, InvoiceSide::Received};

// A changed row's columns by name, without regard to case.
class Columns {
public:
    explicit Columns(std::vector<QString> names)
        : m_names(std::move(names))
    {
    }
    // The value of column in row (before or after); Null where the table has no such column.
    dao::Value of(const std::vector<dao::Value> &row, QStringView column) const
    {
        for (std::size_t i = 0; i < m_names.size() && i < row.size(); ++i)
            if (m_names[i].compare(column, Qt::CaseInsensitive) == 0)
                return row[i];
        return {};
    }
    bool has(QStringView column) const
    {
        return std::any_of(m_names.begin(), m_names.end(),
            [&](const QString &n) { return n.compare(column, Qt::CaseInsensitive) == 0; });
    }
    // Whether any of columns differs between the row's two versions (an
    // insert or a delete differs in all).
    bool changed(const dao::ChangedRow &row, std::initializer_list<QStringView> columns) const
    {
        if (row.before.empty() || row.after.empty())
            return true;
        for (const QStringView c : columns) {
            const dao::Value a = of(row.before, c), b = of(row.after, c);
            if (a.isNull() != b.isNull() || a.toString() != b.toString())
                return true;
        }
        return false;
    }

private:
    std::vector<QString> m_names;
};

// The versions of a changed row that were or are there.
std::vector<const std::vector<dao::Value> *> versions(const dao::ChangedRow &row)
{
    std::vector<const std::vector<dao::Value> *> out;
    for (const std::vector<dao::Value> *v : {&row.before, &row.after})
        if (!v->empty())
            out.push_back(v);
    return out;
}

enum class FileKind { None, Portfolio, Issued, Received, Treasury, Registers };

FileKind kindOf(const fs::path &file)
{
    const QString name = QString::fromStdString(file.filename().string()).toLower();
    if (name == QLatin1String("cartera.mdb"))
        return FileKind::Portfolio;
    if (name == QLatin1String("frasout.mdb"))
        return FileKind::Issued;
    if (name == QLatin1String("frasin.mdb"))
        return FileKind::Received;
    if (name == QLatin1String("tesorer.mdb"))
        return FileKind::Treasury;
    if (name == QLatin1String("gest.mdb"))
        return FileKind::Registers;
    return FileKind::None;
}

// What a changed row of a file moves: the notes it takes, into notes.
void notesOfRow(dao::Database &db, FileKind kind, const QString &year, const QString &record,
    const dao::ChangedRow &row, const Columns &cols, CompanyNotes &notes)
{
    const auto note = [&](const QString &y, InvoiceSide side, qint64 party) {
        if (yearFolderName(y))
            notes.notes.emplace(y, side, party);
    };
    switch (kind) {
    case FileKind::Portfolio: {
        // A row in or out of the portfolio says whether the treasury follows
        // its invoice; what it owes meanwhile moves no close.
        if (row.table.compare(QLatin1String("cartera"), Qt::CaseInsensitive) != 0
            || !cols.changed(row, {u"Ejercicio", u"In_Out", u"FrasOut", u"cliente", u"FrasIn", u"proveedor"}))
            return;
        for (const std::vector<dao::Value> *v : versions(row)) {
            const bool in = cols.of(*v, u"In_Out").toString() == QLatin1String("In");
            const qint64 party = cols.of(*v, in ? u"proveedor" : u"cliente").toLong();
            if (party != 0)
                note(cols.of(*v, u"Ejercicio").toString(), in ? InvoiceSide::Received : InvoiceSide::Issued, party);
        }
        return;
    }
    case FileKind::Issued:
    case FileKind::Received: {
        const PortfolioSide &s = portfolioSide(kind == FileKind::Issued ? InvoiceSide::Issued : InvoiceSide::Received);
        const QString party = QLatin1String(s.invoiceParty), settled = QLatin1String(s.settledFlag);
        if (row.table.compare(QLatin1String(s.invoiceTable), Qt::CaseInsensitive) != 0
            || !cols.changed(row, {u"Ordre", party, u"TOTAL", settled, u"Marca"}))
            return;
        for (const std::vector<dao::Value> *v : versions(row))
            if (const qint64 p = cols.of(*v, party).toLong(); p != 0)
                note(year, s.side, p);
        return;
    }
    case FileKind::Treasury: {
        if (row.table.compare(QLatin1String("movimientos"), Qt::CaseInsensitive) != 0
            || !cols.changed(row, {u"Ejercicio", u"FrasOut", u"cliente", u"FrasIn", u"proveedor", u"D", u"H"}))
            return;
        for (const std::vector<dao::Value> *v : versions(row)) {
            const QString written = cols.of(*v, u"Ejercicio").toString();
            const QString invoiceYear = written.isEmpty() ? year : written;
            for (const InvoiceSide side : kSides) {
                const QString partyField = QLatin1String(portfolioSide(side).partyField);
                const qint64 party = cols.of(*v, partyField).toLong();
                if (party == 0)
                    continue;
                if (invoiceYear == year) {
                    note(year, side, party);
                } else {
                    // Its party is numbered by the invoice's year: which of
                    // this year's it is, the carry tells.
                    note(year, side, 0);
                    note(invoiceYear, side, party);
                }
            }
        }
        return;
    }
    case FileKind::Registers: {
        for (const InvoiceSide side : kSides) {
            const bool clients = side == InvoiceSide::Issued;
            if (row.table.compare(QLatin1String(clients ? "Clients" : "Proveidors"), Qt::CaseInsensitive) != 0)
                continue;
            const QStringView key = clients ? u"client" : u"proveidor";
            if (cols.changed(row, {key, u"nom", u"NIF"})) {
                // Who the party is: the year's parties carry into the next
                // year's by it, the year before's into this year's, and the
                // years collecting its invoices name its parties by it.
                note(year, side, 0);
                note(yearFrom(year, -1), side, 0);
                if (!record.isEmpty() && holdersKept(db, record))
                    for (const QString &holder : holdersOf(db, holdersIn(record), year))
                        note(holder, side, 0);
            } else if (cols.changed(row, {u"saldo"})) {
                for (const std::vector<dao::Value> *v : versions(row))
                    if (const qint64 p = cols.of(*v, key).toLong(); p != 0)
                        note(year, side, p);
            }
        }
        return;
    }
    case FileKind::None:
        return;
    }
}

} // namespace

void setYearsListed(YearsListed listed)
{
    g_yearsListed = listed;
}

void setNotesStrict(bool strict)
{
    g_strict = strict;
}

bool notesStrict()
{
    return g_strict;
}

void noteWrittenCloses(dao::Database &db)
{
    if (carrying > 0)
        return;
    const dao::ChangedRows &changed = db.changedRows();
    if (changed.rows.empty() && changed.overflowed.empty())
        return;
    const std::vector<dao::Database::FileOfConnection> files = db.files();
    // Each file's company folder and year ("" for the company's own files).
    std::map<fs::path, CompanyNotes> byCompany;
    std::map<std::pair<int, QString>, Columns> columns;
    const auto placeOf = [&](int schema) -> std::optional<std::tuple<FileKind, fs::path, QString>> {
        if (schema < 0 || static_cast<std::size_t>(schema) >= files.size())
            return std::nullopt;
        const fs::path &file = files[static_cast<std::size_t>(schema)].file;
        const FileKind kind = kindOf(file);
        if (kind == FileKind::None)
            return std::nullopt;
        if (kind == FileKind::Portfolio)
            return std::tuple {kind, file.parent_path(), QString()};
        const QString year = QString::fromStdString(file.parent_path().filename().string());
        if (!yearFolderName(year))
            return std::nullopt; // a year being made aside, or no year at all
        return std::tuple {kind, file.parent_path().parent_path(), year};
    };
    const auto recordFor = [&](const fs::path &companyDir) { return recordOf(files, companyDir); };
    for (const dao::ChangedRow &row : changed.rows) {
        const auto place = placeOf(row.schema);
        if (!place)
            continue;
        const auto &[kind, companyDir, year] = *place;
        const QString schema = files[static_cast<std::size_t>(row.schema)].schema;
        auto cols = columns.find({row.schema, row.table});
        if (cols == columns.end())
            cols = columns.emplace(std::pair {row.schema, row.table}, Columns(db.columnNames(schema, row.table))).first;
        const std::optional<QString> record = recordFor(companyDir);
        notesOfRow(db, kind, year, record.value_or(QString()), row, cols->second, byCompany[companyDir]);
    }
    for (const auto &[schema, table] : changed.overflowed) {
        const auto place = placeOf(schema);
        if (!place)
            continue;
        const auto &[kind, companyDir, year] = *place;
        CompanyNotes &notes = byCompany[companyDir];
        if (kind == FileKind::Portfolio || kind == FileKind::Treasury || kind == FileKind::Registers)
            notes.everyYear = true; // which years its rows were of is not known
        else
            notes.notes.emplace(year, kind == FileKind::Issued ? InvoiceSide::Issued : InvoiceSide::Received, 0);
    }
    for (auto &[companyDir, notes] : byCompany) {
        if (notes.notes.empty() && !notes.everyYear)
            continue;
        const std::optional<QString> record = recordFor(companyDir);
        if (!record || !closesMovedKept(db, *record)) {
            if (g_strict && closesKeptAt(companyDir)) {
                std::string written;
                for (const dao::Database::FileOfConnection &f : files)
                    if (db.written(f.schema))
                        written += " " + f.file.filename().string();
                throw std::logic_error("a commit moved a close its company's record is not written with:" + written);
            }
            continue;
        }
        if (notes.everyYear && g_yearsListed)
            if (const std::optional<std::vector<QString>> listed = g_yearsListed(companyDir))
                for (const QString &y : *listed)
                    for (const InvoiceSide side : kSides)
                        notes.notes.emplace(y, side, 0);
        for (const auto &[y, side, party] : notes.notes) {
            // A party's own note says nothing its year's note does not.
            if (party != 0 && notes.notes.count({y, side, 0}))
                continue;
            noteClosesMoved(db, *record, side, y, party);
        }
    }
}

ClosesCarrying::ClosesCarrying()
{
    ++carrying;
}

ClosesCarrying::~ClosesCarrying()
{
    --carrying;
}

void createCarried(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Origen "
                              "INTEGER NOT NULL, Cierre INTEGER NOT NULL, Destino INTEGER NOT NULL, Llevado INTEGER "
                              "NOT NULL, Motivo INTEGER NOT NULL, PRIMARY KEY (In_Out, Ejercicio, Origen))")
                   .arg(tableIn(schema, kCarriedTable)));
}

} // namespace store
