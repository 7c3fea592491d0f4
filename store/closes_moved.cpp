/*
 * Keeps notes, in a table of the company's record, of the years, sides and parties whose closes
 * may have moved, until a carry has dealt with them. Notes come from direct calls of
 * noteClosesMoved, or from noteWrittenCloses, which turns the changed rows caught by
 * closesWatchRules into notes. A carry reads them with closesMoved or closesMovedOf and hands the
 * same list to closesCarried, which deletes by Vez so that a note made again meanwhile stays.
 * ClosesCarrying and YearGoing hold noteWrittenCloses back through state kept per thread. Where
 * the table has not been made, nothing is noted.
 */
#include "store/closes_moved.h"

#include "store/company_years.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"

#include "platform/text/paths.h"

#include <algorithm>
#include <map>
#include <optional>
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

// The writers and the readers of the notes both take a side's text from here, so they agree on it.
QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(portfolioSide(side).In_Out);
}

// A depth, not a flag, so that one ClosesCarrying inside another does not switch noting on again
// when the inner one ends. It is per thread: a commit on another thread goes on noting.
thread_local int carrying = 0;
thread_local std::vector<QString> going;

} // namespace

bool closesMovedKept(dao::Database &db, const QString &schema)
{
    return db.tableExists(kClosesMovedTable.toString(), schema);
}

// The primary key allows one note for a year, side and party, so a close moved twice is one row
// with a new Vez. Parte 0 stands for the whole side of the year rather than for one party.
void createClosesMoved(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (In_Out TEXT NOT NULL, Ejercicio TEXT NOT NULL, Parte "
                              "INTEGER NOT NULL, Vez INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, Parte))")
                   .arg(tableIn(schema, kClosesMovedTable)));
}

namespace {

YearsListed g_yearsListed = nullptr;

// The company's years as a commit's notes take them: those its record names
// (store/company_years.h), read in the commit's own transaction, and, for a
// year the record does not name (listed, not yet noted; a company of an
// older build, without the record), those its list names as it stands. A
// folder neither names is no year of the company's: a note of it would stay.
class YearsOfCompany {
public:
    YearsOfCompany(dao::Database &db, QString schema, fs::path companyDir)
        : m_db(db)
        , m_schema(std::move(schema))
        , m_companyDir(std::move(companyDir))
    {
    }

    // The list is asked for just when the record lacks the year, so a recorded year costs no call
    // of g_yearsListed.
    bool has(const QString &year)
    {
        if (!yearFolderName(year))
            return false;
        const std::vector<QString> &recorded = this->recorded();
        if (std::find(recorded.begin(), recorded.end(), year) != recorded.end())
            return true;
        const std::optional<std::vector<QString>> &years = listed();
        return years && std::find(years->begin(), years->end(), year) != years->end();
    }

    std::vector<QString> all()
    {
        std::vector<QString> out = recorded();
        if (const std::optional<std::vector<QString>> &years = listed())
            for (const QString &year : *years)
                if (yearFolderName(year) && std::find(out.begin(), out.end(), year) == out.end())
                    out.push_back(year);
        return out;
    }

private:
    const std::vector<QString> &recorded()
    {
        if (!m_recorded) {
            m_recorded.emplace();
            if (const std::optional<std::vector<RecordedYear>> years = companyYears(m_db, m_schema))
                for (const RecordedYear &y : *years)
                    m_recorded->push_back(y.year);
        }
        return *m_recorded;
    }
    const std::optional<std::vector<QString>> &listed()
    {
        if (!m_listed)
            m_listed = g_yearsListed ? g_yearsListed(m_companyDir) : std::nullopt;
        return *m_listed;
    }

    dao::Database &m_db;
    QString m_schema;
    fs::path m_companyDir;
    std::optional<std::vector<QString>> m_recorded;
    // Outer empty means not asked yet; inner empty means asked, with no list to be had. The two
    // levels keep that second answer from being asked for again.
    std::optional<std::optional<std::vector<QString>>> m_listed;
};

// Whether the company whose record schema is has the year.
bool listedBy(dao::Database &db, const QString &schema, const QString &year)
{
    if (!yearFolderName(year))
        return false;
    // The company's folder is taken from the file attached as schema, so the record must be on
    // this connection; a schema not among its files counts as not having the year.
    for (const dao::Database::FileOfConnection &f : db.files())
        if (f.schema == schema)
            return YearsOfCompany(db, schema, f.file.parent_path()).has(year);
    return false;
}

// Checks neither the table nor the year: the callers do both first. The new Vez is what protects a
// note from a carry already under way: read with Vez 5 and made again as 9, it is not found by the
// delete for 5 in closesCarried.
void writeNote(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 party)
{
    // Most notes are made again before they are carried: the row there is
    // given a new Vez, and only a note not there yet is inserted (a plain
    // update is cheaper to compile, and every step compiles it afresh).
    const QString table = tableIn(schema, kClosesMovedTable);
    db.execute(
        QStringLiteral("UPDATE %1 SET Vez = random() WHERE Ejercicio = ? AND In_Out = ? AND Parte = ?").arg(table),
        {year, inOut(side), party});
    if (db.recordsAffected() == 0)
        db.execute(
            QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, Parte, Vez) VALUES (?, ?, ?, random())").arg(table),
            {inOut(side), year, party});
}

} // namespace

// Does nothing, and raises no error, where the company keeps no notes or does not have the year.
// It writes even while a ClosesCarrying or a YearGoing is alive, since noteWrittenCloses alone
// looks at those.
void noteClosesMoved(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 party)
{
    if (!closesMovedKept(db, schema) || !listedBy(db, schema, year))
        return;
    writeNote(db, schema, side, year, party);
}

// Table and year are checked once for the whole list, and the UPDATE is compiled once. A party
// listed twice makes no key clash: the second time, its UPDATE finds the row just inserted.
void noteClosesMoved(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, const std::vector<qint64> &parties)
{
    if (parties.empty() || !closesMovedKept(db, schema) || !listedBy(db, schema, year))
        return;
    const QString table = tableIn(schema, kClosesMovedTable);
    dao::Statement again = db.prepare(
        QStringLiteral("UPDATE %1 SET Vez = random() WHERE Ejercicio = ? AND In_Out = ? AND Parte = ?").arg(table));
    std::optional<dao::Statement> anew;
    for (const qint64 party : parties) {
        if (again.bind({year, inOut(side), party}).execute() > 0)
            continue;
        if (!anew)
            anew.emplace(
                db.prepare(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, Parte, Vez) VALUES (?, ?, ?, random())")
                               .arg(table)));
        // Side and year change places here: the INSERT names In_Out first, while the UPDATE takes
        // Ejercicio first.
        anew->bind({inOut(side), year, party}).execute();
    }
}

void noteClosesMoved(dao::Database &db, const QString &schema, const QString &year)
{
    for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
        noteClosesMoved(db, schema, side, year);
}

// Years compare as text, which suits four-digit names: with before 2024, the notes of 2022 and
// 2023 come back and those of 2024 do not. An empty before sets no limit. The Vez must stay with
// its note, as closesCarried and notesSince match on it.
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

// Gives an SQL expression for a caller to put in a query of its own, not the answer itself.
// Without the table it is a plain 0, as a query naming a missing table would not compile.
QString yearsToReckonAsked(dao::Database &db, const QString &schema)
{
    if (!closesMovedKept(db, schema))
        return QStringLiteral("0");
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE Parte = %2)")
        .arg(tableIn(schema, kClosesMovedTable))
        .arg(kPartsToTake);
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

bool closesMovedStand(dao::Database &db, const QString &schema, const QString &year)
{
    return closesMovedKept(db, schema)
        && !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Ejercicio = ? LIMIT 1")
                          .arg(tableIn(schema, kClosesMovedTable)),
                  {year})
                .isNull();
}

// Tells by their Vez what became of notes read earlier. One still with the Vez read settles it as
// Standing; failing that, one there with another Vez gives MadeAgain; with none left it is Taken,
// as for an empty list. Notes read with Vez 5 and 7, the first now 9 and the second gone, give
// MadeAgain.
NotesSince notesSince(dao::Database &db, const QString &schema, const std::vector<MovedClose> &read)
{
    if (!closesMovedKept(db, schema))
        return NotesSince::Taken;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Vez FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Parte = ?")
                                       .arg(tableIn(schema, kClosesMovedTable)));
    bool madeAgain = false;
    for (const MovedClose &c : read) {
        st.bind({c.year, inOut(c.side), c.party});
        if (st.next()) {
            if (st.column(0).toLong() == c.vez)
                return NotesSince::Standing;
            madeAgain = true;
        }
        // The statement has been stepped for this note, and is reset before the next one is bound
        // to it.
        st.reset();
    }
    return madeAgain ? NotesSince::MadeAgain : NotesSince::Taken;
}

void createFollowsTable(dao::Database &db, const QString &schema)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejercicio TEXT NOT NULL, In_Out TEXT NOT NULL, Anterior "
                              "TEXT NOT NULL, Hasta INTEGER, Enteras INTEGER NOT NULL, Siguiente TEXT NOT NULL, Huella "
                              "TEXT NOT NULL, PRIMARY KEY (Ejercicio, In_Out))")
                   .arg(tableIn(schema, kFollowsTable)));
}

void followFromNothing(dao::Database &db, const QString &schema, const QString &year, const QString &before,
    bool wholeUnits, const std::pair<qint64, qint64> &upTo)
{
    // The check is on before, since that is the year whose closes are noted at the end, both sides
    // whole, to give the next carry its work.
    if (!closesMovedKept(db, schema) || !listedBy(db, schema, before))
        return;
    createFollowsTable(db, schema);
    // OR IGNORE leaves a row already there for the year and side as it is. upTo holds the issued
    // limit first and the received one second: {120, 45} puts 120 in Hasta for issued and 45 for
    // received.
    for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
        db.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (Ejercicio, In_Out, Anterior, Hasta, Enteras, Siguiente, "
                                  "Huella) VALUES (?, ?, ?, ?, ?, '', '')")
                       .arg(tableIn(schema, kFollowsTable)),
            {year, inOut(side), before, side == InvoiceSide::Issued ? upTo.first : upTo.second,
                qint64(wholeUnits ? 1 : 0)});
    noteClosesMoved(db, schema, before);
}

void dropClosesMoved(dao::Database &db, const QString &schema, const QString &year)
{
    if (closesMovedKept(db, schema))
        db.execute(
            QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(tableIn(schema, kClosesMovedTable)), {year});
}

void dropClosesMovedBut(dao::Database &db, const QString &schema, const std::vector<QString> &years)
{
    if (!closesMovedKept(db, schema))
        return;
    // The years are gathered before the first delete, so that no SELECT is still reading the table
    // while its rows go. An empty list of years to keep drops the notes of them all.
    std::vector<QString> noted;
    for (dao::Statement st
         = db.prepare(QStringLiteral("SELECT DISTINCT Ejercicio FROM %1").arg(tableIn(schema, kClosesMovedTable)));
         st.next();)
        noted.push_back(st.column(0).toString());
    for (const QString &year : noted)
        if (std::find(years.begin(), years.end(), year) == years.end())
            dropClosesMoved(db, schema, year);
}

// Takes the list as closesMoved or closesMovedOf gave it. A note goes only if its Vez is still the
// one read, so a close moved after the reading keeps its note for the next carry.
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
        // A file that cannot be opened or read counts as not keeping the notes, so the strict
        // check in noteWrittenCloses does not throw over it.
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

// What the watch keeps, rule by rule (closesWatchRules() in this order).
enum class Rule {
    // A row in or out of the portfolio says whether the treasury follows its
    // invoice; what it owes meanwhile moves no close.
    PortfolioRow,
    IssuedInvoice,
    ReceivedInvoice,
    Movement,
    // Who a party is (number, name, NIF), and what it opens at.
    ClientWho,
    ClientOpening,
    SupplierWho,
    SupplierOpening,
};

// The default takes in the four rules on Clients and Proveidors. A rule added for another file
// needs a case here, or noteWrittenCloses would pass over its changes as belonging to the wrong
// file.
FileKind fileOf(Rule rule)
{
    switch (rule) {
    case Rule::PortfolioRow:
        return FileKind::Portfolio;
    case Rule::IssuedInvoice:
        return FileKind::Issued;
    case Rule::ReceivedInvoice:
        return FileKind::Received;
    case Rule::Movement:
        return FileKind::Treasury;
    default:
        return FileKind::Registers;
    }
}

// PortfolioRow and Movement would come out as Issued, but they are not asked for here: notesOf
// takes their sides from the row.
InvoiceSide sideOf(Rule rule)
{
    return rule == Rule::ReceivedInvoice || rule == Rule::SupplierWho || rule == Rule::SupplierOpening
        ? InvoiceSide::Received
        : InvoiceSide::Issued;
}

// Where a file of the commit is: its kind, its company and its year ("" for
// the company's own files); its company's record as the commit names it.
struct Place {
    FileKind kind = FileKind::None;
    fs::path companyDir;
    QString year;
    std::optional<QString> record;
};

// The portfolio sits in the company's folder, the other files one level down in their year's:
// x/2024/tesorer.mdb gives company x and year 2024, x/cartera.mdb gives company x and no year.
Place placeOf(const std::vector<dao::Database::FileOfConnection> &files, std::size_t schema)
{
    Place p;
    const fs::path &file = files[schema].file;
    p.kind = kindOf(file);
    if (p.kind == FileKind::Portfolio) {
        p.companyDir = file.parent_path();
    } else if (p.kind != FileKind::None) {
        p.year = QString::fromStdString(file.parent_path().filename().string());
        if (!yearFolderName(p.year))
            return {}; // a year being made aside, or no year at all
        p.companyDir = file.parent_path().parent_path();
    }
    if (p.kind != FileKind::None)
        p.record = recordOf(files, p.companyDir);
    return p;
}

// What a set of kept values of a rule moves: the notes it takes, into notes.
void notesOf(dao::Database &db, Rule rule, const Place &place, const std::vector<dao::Value> &v, CompanyNotes &notes)
{
    const auto note = [&](const QString &y, InvoiceSide side, qint64 party) {
        if (yearFolderName(y))
            notes.notes.emplace(y, side, party);
    };
    const QString &year = place.year;
    // The values in v come in the order of the rule's last list in closesWatchRules; change one
    // and the other must follow. A party of 0 read from a row is passed over, because a note with
    // 0 would take in the whole side of the year.
    switch (rule) {
    case Rule::PortfolioRow: {
        // Ejercicio, In_Out, cliente, proveedor.
        const bool in = v[1].toString() == QLatin1String("In");
        // The year is the row's own, as cartera.mdb belongs to no single year. The values 2023,
        // In, 0, 31 note received party 31 of 2023; a row not marked In takes its party from the
        // third value.
        if (const qint64 party = v[in ? 3 : 2].toLong(); party != 0)
            note(v[0].toString(), in ? InvoiceSide::Received : InvoiceSide::Issued, party);
        return;
    }
    case Rule::IssuedInvoice:
    case Rule::ReceivedInvoice:
        if (const qint64 party = v[0].toLong(); party != 0)
            note(year, sideOf(rule), party);
        return;
    case Rule::Movement: {
        // Ejercicio, cliente, proveedor.
        const QString written = v[0].toString();
        // A movement without an Ejercicio counts as one for an invoice of the year whose treasury
        // holds it.
        const QString invoiceYear = written.isEmpty() ? year : written;
        for (const InvoiceSide side : kSides) {
            const qint64 party = v[side == InvoiceSide::Issued ? 1 : 2].toLong();
            if (party == 0)
                continue;
            if (invoiceYear == year) {
                note(year, side, party);
            } else {
                // Its party is numbered by the invoice's year: which of
                // this year's it is, the carry tells.
                note(year, side, 0);
                // A movement in 2024's treasury for client 12 on a 2023 invoice notes the whole
                // issued side of 2024 and party 12 of 2023; on a 2024 invoice it would note party
                // 12 of 2024 alone.
                note(invoiceYear, side, party);
            }
        }
        return;
    }
    case Rule::ClientWho:
    case Rule::SupplierWho: {
        // The year's parties carry into the next year's by who they are, the
        // year before's into this year's, and the years collecting its
        // invoices name its parties by it.
        const InvoiceSide side = sideOf(rule);
        note(year, side, 0);
        note(yearFrom(year, -1), side, 0);
        // Holders can be looked up just when the record is on this connection and keeps them;
        // otherwise the two notes above still go in.
        if (place.record && holdersKept(db, *place.record))
            for (const QString &holder : holdersOf(db, holdersIn(*place.record), year))
                note(holder, side, 0);
        return;
    }
    case Rule::ClientOpening:
    case Rule::SupplierOpening:
        if (const qint64 party = v[0].toLong(); party != 0)
            note(year, sideOf(rule), party);
        return;
    }
}

// What a rule whose rows were too many to keep (or whose table's columns
// could not be told) moves: every party of what it may have touched.
void notesOfAny(dao::Database &db, Rule rule, const Place &place, CompanyNotes &notes)
{
    switch (rule) {
    case Rule::IssuedInvoice:
    case Rule::ReceivedInvoice:
    case Rule::ClientOpening:
    case Rule::SupplierOpening:
        // These tables sit in a year's own file, so year and side are still known and just the
        // party is lost. A portfolio row or a movement may name another year, hence everyYear
        // further down.
        notes.notes.emplace(place.year, sideOf(rule), 0);
        return;
    case Rule::ClientWho:
    case Rule::SupplierWho:
        notesOf(db, rule, place, {}, notes);
        return;
    default:
        notes.everyYear = true; // which years its rows were of is not known
        return;
    }
}

} // namespace

// A rule's place in this list is the number noteWrittenCloses casts to Rule, so the two must
// change together. A rule gives its table, the columns watched, and the columns whose values are
// kept for notesOf.
std::vector<dao::WatchRule> closesWatchRules()
{
    const PortfolioSide &out = portfolioSide(InvoiceSide::Issued), &in = portfolioSide(InvoiceSide::Received);
    const auto l = [](const char *name) { return QString::fromLatin1(name); };
    const auto invoice = [&](const PortfolioSide &s) {
        return dao::WatchRule {l(s.invoiceTable),
            {QStringLiteral("Ordre"), l(s.invoiceParty), QStringLiteral("TOTAL"), l(s.settledFlag),
                QStringLiteral("Marca")},
            {l(s.invoiceParty)}};
    };
    // Keeps no values, since notesOf notes whole sides when who a party is changes. Clients and
    // Proveidors have two rules apiece so that a change of saldo notes one party, and a change of
    // name the whole side.
    const auto who = [&](const char *table, const char *key) {
        return dao::WatchRule {l(table), {l(key), QStringLiteral("nom"), QStringLiteral("NIF")}, {}};
    };
    const auto opening = [&](const char *table, const char *key) {
        return dao::WatchRule {l(table), {QStringLiteral("saldo")}, {l(key)}};
    };
    // In the order of Rule.
    return {
        {QStringLiteral("cartera"),
            {QStringLiteral("Ejercicio"), QStringLiteral("In_Out"), l(out.invoiceField), l(out.partyField),
                l(in.invoiceField), l(in.partyField)},
            {QStringLiteral("Ejercicio"), QStringLiteral("In_Out"), l(out.partyField), l(in.partyField)}},
        invoice(out),
        invoice(in),
        {QStringLiteral("movimientos"),
            {QStringLiteral("Ejercicio"), l(out.invoiceField), l(out.partyField), l(in.invoiceField), l(in.partyField),
                l(out.amountField), l(in.amountField)},
            {QStringLiteral("Ejercicio"), l(out.partyField), l(in.partyField)}},
        who("Clients", "client"),
        opening("Clients", "client"),
        who("Proveidors", "proveidor"),
        opening("Proveidors", "proveidor"),
    };
}

void setYearsListed(YearsListed listed)
{
    g_yearsListed = listed;
}

std::optional<std::vector<QString>> yearsListedNow(const fs::path &companyDir)
{
    return g_yearsListed ? g_yearsListed(companyDir) : std::nullopt;
}

void setNotesStrict(bool strict)
{
    g_strict = strict;
}

bool notesStrict()
{
    return g_strict;
}

// Works in two passes: the first gathers the notes by company, the second writes them, so that
// repeats fall together and a whole side's note can stand in for those of its parties. The notes
// are written through the same connection, so this must run before the commit they are to be part
// of.
void noteWrittenCloses(dao::Database &db)
{
    if (carrying > 0)
        return;
    const dao::ChangedRows changed = db.changedRows();
    if (changed.empty())
        return;
    const std::vector<dao::Database::FileOfConnection> files = db.files();
    // Each file's place, worked out once.
    std::vector<std::optional<Place>> places(files.size());
    std::map<fs::path, CompanyNotes> byCompany;
    std::map<fs::path, std::optional<QString>> records;
    for (const dao::ChangedRows::OfRule &r : changed.rules) {
        if (r.schema < 0 || static_cast<std::size_t>(r.schema) >= files.size())
            continue;
        std::optional<Place> &place = places[static_cast<std::size_t>(r.schema)];
        if (!place)
            place = placeOf(files, static_cast<std::size_t>(r.schema));
        const Rule rule = static_cast<Rule>(r.rule);
        // A table of that name in another file says nothing of a close.
        if (place->kind == FileKind::None || fileOf(rule) != place->kind)
            continue;
        records.emplace(place->companyDir, place->record);
        CompanyNotes &notes = byCompany[place->companyDir];
        if (r.overflowed)
            notesOfAny(db, rule, *place, notes);
        else
            for (const std::vector<dao::Value> &v : r.values)
                notesOf(db, rule, *place, v, notes);
    }
    for (auto &[companyDir, notes] : byCompany) {
        if (notes.notes.empty() && !notes.everyYear)
            continue;
        const std::optional<QString> &record = records[companyDir];
        if (!record || !closesMovedKept(db, *record)) {
            // Unless strict, a commit without the company's record goes unnoted. When strict, the
            // company's own cartera.mdb is opened to see whether it keeps notes; if so, the throw
            // names the files written, which helps to find the commit that lacked the record.
            if (g_strict && closesKeptAt(companyDir)) {
                std::string written;
                for (const dao::Database::FileOfConnection &f : files)
                    if (db.written(f.schema))
                        written += " " + f.file.filename().string();
                throw std::logic_error("a commit moved a close its company's record is not written with:" + written);
            }
            continue;
        }
        // The company's years read once for every note of the commit, where
        // they are asked at all.
        YearsOfCompany years(db, *record, companyDir);
        // Party 0 on both sides of the years known: three years make six notes. They join the set,
        // so the loop below treats them like the rest.
        if (notes.everyYear)
            for (const QString &y : years.all())
                for (const InvoiceSide side : kSides)
                    notes.notes.emplace(y, side, 0);
        // With (2024, Issued, 0) and (2024, Issued, 12) in the set, just the first is written.
        for (const auto &[y, side, party] : notes.notes) {
            // A party's own note says nothing its year's note does not.
            if (party != 0 && notes.notes.count({y, side, 0}))
                continue;
            // A year under a YearGoing on this thread is passed over, as is one the company does
            // not have. The table was checked above, which writeNote relies on.
            if (years.has(y) && std::find(going.begin(), going.end(), y) == going.end())
                writeNote(db, *record, side, y, party);
        }
    }
}

// While one is alive, noteWrittenCloses returns at once on this thread, so a carry's own writes
// make no new notes. It must end on the thread that made it, as the count is per thread.
ClosesCarrying::ClosesCarrying()
{
    ++carrying;
}

ClosesCarrying::~ClosesCarrying()
{
    --carrying;
}

YearGoing::YearGoing(QString year)
    : m_year(std::move(year))
{
    going.push_back(m_year);
}

// Takes out one entry, not all of that name, so a year held by two guards stays held until the
// second ends.
YearGoing::~YearGoing()
{
    if (const auto it = std::find(going.begin(), going.end(), m_year); it != going.end())
        going.erase(it);
}

} // namespace store
