/*
 * Moves what an older build kept in each year's gest.mdb and in extra tables of cartera.mdb into
 * the company's record, and keeps a list of the moves it could not place until they are settled.
 * readOlderRecord drives it: the years still to read, then the part of each reachable year, then
 * the rows kept for gone and for closed years, and last the moves kept without amounts. The order
 * matters, since the later steps look at whom a year already follows. Writes share a transaction
 * with the deletion of what they came from, so a broken run repeats them. olderRecordNotice shows
 * the list and placeOpening shortens it.
 */
#include "years/older.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "store/closes_moved.h"
#include "store/company_years.h"
#include "store/file_marks.h"
#include "store/portfolio_sides.h"
#include "years/carry.h"
#include "years/carry_rows.h"
#include "years/fiscal_year.h"
#include "years/ledger_close.h"
#include "years/record.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include <algorithm>
#include <set>

namespace shell {

namespace fs = std::filesystem;
using store::InvoiceSide;
using text::Currency;

namespace {

// Issued and received rows of a year are carried separately, so a side without rows leaves the
// other one unaffected.
constexpr InvoiceSide kSides[] {InvoiceSide::Issued, InvoiceSide::Received};
// ledgerCloses and YearParties take a kind where the record takes a side; sideOf turns one into
// the other in readUnknownKept.
constexpr PartyKind kKinds[] {PartyKind::Client, PartyKind::Supplier};

// The years whose part of the record is still in their own files.
constexpr QStringView kToReadTable = u"ejercicios_por_traer";

// The text of the In_Out column. Writers and readers here both take it from this function, so
// their rows meet; olderRecordNotice relies on "Out" being the clients' side.
QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(store::portfolioSide(side).In_Out);
}

// The schema goes through dao::sqlName but the table name goes in as it is, so pass constants of
// the code here, not text read from data.
QString tableIn(const QString &schema, QStringView table)
{
    return dao::sqlName(schema) + u'.' + table.toString();
}

bool has(dao::Database &db, const QString &schema, QStringView table)
{
    return db.tableExists(table.toString(), schema);
}

// Gives an empty list where the table has not been made. The rows are copied out before returning,
// so readOlderRecord can delete from the table while it walks the years.
std::vector<QString> yearsToRead(dao::Database &db)
{
    std::vector<QString> out;
    if (!has(db, QStringLiteral("main"), kToReadTable))
        return out;
    for (dao::Statement st
         = db.prepare(QStringLiteral("SELECT Ejercicio FROM %1 ORDER BY Ejercicio").arg(kToReadTable));
         st.next();)
        out.push_back(st.column(0).toString());
    return out;
}

// One year's part, from its gest.mdb attached as `older`, into the record.
void readYearPart(dao::Database &db, const QString &year, bool wholeUnits)
{
    // The second name has to be the one readOlderRecord gives to attach() for the year's gest.mdb;
    // the first is cartera.mdb, where the rows are written.
    const QString main = QStringLiteral("main"), older = QStringLiteral("anyo");
    for (const InvoiceSide side : kSides) {
        if (!has(db, older, kOlderCarriedTable))
            continue;
        // The year it took its openings as carried from: its marker row.
        const dao::Value from = db.scalar(
            QStringLiteral("SELECT max(Ejercicio) FROM %1 WHERE In_Out = ? AND Origen = 0 AND Ejercicio < ?")
                .arg(tableIn(older, kOlderCarriedTable)),
            {inOut(side), year});
        // Without a marker row there is no year to follow on this side, so nothing is written for
        // it.
        if (from.isNull())
            continue;
        const QString before = from.toString();
        // In the known table Origen 0 is no party: its Destino holds the upTo number. Rows (0, 40)
        // and (12, 30) give upTo 40 and the decided pair 12 to 30.
        std::optional<qint64> upTo;
        PartiesKnown known;
        if (has(db, older, kOlderKnownTable)) {
            dao::Statement st
                = db.prepare(QStringLiteral("SELECT Origen, Destino FROM %1 WHERE In_Out = ? AND Ejercicio = ?")
                                 .arg(tableIn(older, kOlderKnownTable)));
            st.bind({inOut(side), before});
            while (st.next())
                if (st.column(0).toLong() == 0)
                    upTo = st.column(1).toLong();
                else
                    known.decided[st.column(0).toLong()] = st.column(1).toLong();
        }
        // A missing table gives no refusals, and the carried rows are read all the same. One
        // origin may have several Parte, hence a set for each.
        if (has(db, older, kOlderRefusedTable)) {
            dao::Statement st
                = db.prepare(QStringLiteral("SELECT Origen, Parte FROM %1 WHERE In_Out = ? AND Ejercicio = ?")
                                 .arg(tableIn(older, kOlderRefusedTable)));
            st.bind({inOut(side), before});
            while (st.next())
                known.refused[st.column(0).toLong()].insert(st.column(1).toLong());
        }
        // Has to come before the writes: it drops whatever the record holds of this year's side,
        // so called after them it would wipe them.
        startFollowing(db, main, side, year, before, wholeUnits, upTo);
        CarriedWriter write(db, main, side, year);
        // The marker rows, with Origen 0, stay out: they name a year and hold no party.
        dao::Statement rows
            = db.prepare(QStringLiteral("SELECT Ejercicio, Origen, Cierre, Destino, Llevado, Motivo FROM %1 "
                                        "WHERE In_Out = ? AND Origen <> 0")
                             .arg(tableIn(older, kOlderCarriedTable)));
        rows.bind({inOut(side)});
        while (rows.next()) {
            // The last two values are placeholders, set below from destino and llevado once
            // destino has its final value.
            Carried r {rows.column(2).toCurrency(), rows.column(3).toLong(), rows.column(4).toCurrency(),
                static_cast<int>(rows.column(5).toLong()), 0, Currency()};
            // A negative number is no party of the year. Whatever it was, it becomes the one mark
            // that readers of the record test for, as partyAfter does in record.cpp.
            if (r.destino < 0)
                r.destino = kFindAgain;
            // What the year after reflects of it cannot be told: as it was carried.
            r.passedTo = r.destino;
            r.passed = r.llevado;
            write.write({yearKept(rows.column(0).toString()), rows.column(1).toLong()}, r);
        }
        // startFollowing sealed a side with no rows, so the digest is taken again now that they
        // are in. The parties noted next are not part of it.
        sealCarried(db, main, side, year);
        noteKnown(db, main, side, year, known);
    }
}

// What a going of the older build kept under its first year gone: the year
// after them follows the year before them, as the older build's first carry
// afterwards would have taken it across.
void readGoneKept(dao::Database &db, YearsInPlace &look, const std::vector<QString> &unread)
{
    const QString main = QStringLiteral("main");
    if (!has(db, main, kOlderGoneTable))
        return;
    std::vector<QString> gone;
    // Read to the end first, since the loop below deletes from this same table.
    for (dao::Statement st = db.prepare(QStringLiteral("SELECT DISTINCT Ido FROM %1").arg(kOlderGoneTable)); st.next();)
        gone.push_back(st.column(0).toString());
    const std::vector<QString> &years = look.years();
    for (const QString &first : gone) {
        // The nearest later year in place: with 2013, 2014, 2017 and 2018 there and 2015 the first
        // year gone, it is 2017. Years are compared as text, which follows their order as long as
        // they have equally many digits.
        std::optional<QString> after;
        for (const QString &y : years)
            if (y > first && (!after || y < *after))
                after = y;
        // This skips the deletion at the end of the loop too, so the rows wait in the table until
        // that year's part has been read.
        if (after && std::find(unread.begin(), unread.end(), *after) != unread.end())
            continue; // its part still in its own files
        for (const InvoiceSide side : kSides) {
            dao::Statement st
                = db.prepare(QStringLiteral("SELECT Ejercicio, Origen, Cierre, Destino, Llevado, Motivo FROM %1 "
                                            "WHERE Ido = ? AND In_Out = ? ORDER BY Origen <> 0")
                                 .arg(kOlderGoneTable));
            st.bind({first, inOut(side)});
            // Named by the marker row: its Ejercicio is the year the first gone one followed. That
            // row sets this and does not enter `kept`.
            QString before;
            CarryRows kept;
            while (st.next()) {
                if (st.column(1).toLong() == 0) {
                    before = st.column(0).toString();
                    continue;
                }
                kept[{yearKept(st.column(0).toString()), st.column(1).toLong()}]
                    = {st.column(2).toCurrency(), st.column(3).toLong(), st.column(4).toCurrency(),
                        static_cast<int>(st.column(5).toLong()), 0, Currency()};
            }
            st.reset();
            const std::optional<Follows> next = after ? followsOf(db, main, side, *after) : std::nullopt;
            // Nothing is rejoined where no marker was found, where the year after follows nothing
            // or already follows `before`, or where the year it follows is still in place. The
            // kept rows are deleted below in these cases as well.
            if (before.isEmpty() || !next || next->before == before || look.has(next->before))
                continue;
            // Each party of the last year gone it went to, as the party of after that one is.
            const CarryRows then = carriedRows(db, main, side, *after);
            CarryRows rows;
            PartiesKnown known;
            for (auto [key, r] : kept) {
                // Two steps are made one. A kept row sends party 12 of `before` to party 20 of the
                // gone year; if the year after has a carried row sending 20 to 31, the row now
                // goes to 31. Failing that, the decided pair for 20 is used, and failing both, the
                // party is marked to be found again. A destino of 0 stays 0.
                if (r.destino > 0) {
                    const auto it = then.find({yearKept(next->before), r.destino});
                    const auto decided = next->known.decided.find(r.destino);
                    r.destino = it != then.end() && it->second.destino != kFindAgain ? it->second.destino
                        : decided != next->known.decided.end()                       ? decided->second
                                                                                     : kFindAgain;
                } else if (r.destino < 0) {
                    r.destino = kFindAgain;
                }
                r.passedTo = r.destino;
                r.passed = r.llevado;
                // A pair is noted for rows of `before` alone: the Origen of a row from an earlier
                // year is a number of that year's register, not of this one.
                if (key.first == before && r.destino > 0)
                    known.decided[key.second] = r.destino;
                rows[key] = r;
            }
            // `next` and `then` were read above because this call drops the rows, pairs and
            // refusals of the year after. Its whole-units setting is passed back unchanged.
            startFollowing(db, main, side, *after, before, next->wholeUnits, std::nullopt);
            writeCarried(db, main, side, *after, rows);
            sealCarried(db, main, side, *after);
            noteKnown(db, main, side, *after, known);
            // Marks the closes of `before` as moved, so that the next read brings in what changed
            // since the kept amounts were written.
            store::noteClosesMoved(db, main, side, before);
        }
        // Also reached when no later year is in place: then there is no year to take the rows
        // across to.
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ido = ?").arg(kOlderGoneTable), {first});
    }
}

// What a year closed when the year after it was away at the older build's
// first reckoning: the year after follows it from that, and a whole carry
// (its note still stands) moves it by what the year closes now.
void readLeavingKept(dao::Database &db, YearsInPlace &look, YearCurrencies &currencies)
{
    const QString main = QStringLiteral("main");
    if (!has(db, main, kOlderLeavingTable))
        return;
    std::vector<QString> years;
    for (dao::Statement st = db.prepare(QStringLiteral("SELECT DISTINCT Ejercicio FROM %1").arg(kOlderLeavingTable));
         st.next();)
        years.push_back(st.column(0).toString());
    for (const QString &year : years) {
        // Reckoned from the year itself, not searched for among the years in place as readGoneKept
        // does, so a gap in the years fails the test below.
        const QString after = store::yearFrom(year, 1);
        if (look.has(year) && look.has(after)) {
            const bool whole = currencies.wholeUnits(after).value_or(false);
            for (const InvoiceSide side : kSides) {
                // What readYearPart or readGoneKept has written for the side stands; these closes
                // serve a side that follows nothing yet.
                if (followsOf(db, main, side, after))
                    continue;
                dao::Statement st
                    = db.prepare(QStringLiteral("SELECT Fila, Origen, Cierre, Motivo FROM %1 WHERE Ejercicio "
                                                "= ? AND In_Out = ? AND Origen <> 0")
                                     .arg(kOlderLeavingTable));
                st.bind({year, inOut(side)});
                startFollowing(db, main, side, after, year, whole, std::nullopt);
                CarriedWriter write(db, main, side, after);
                while (st.next()) {
                    const QString rowYear = st.column(0).toString();
                    const int why = static_cast<int>(st.column(3).toLong());
                    const Currency close = st.column(2).toCurrency();
                    // The close stays in the currency of the closing year while the carried amount
                    // is in that of the year after, so the two can differ in number.
                    const Currency carried = currencies.between(close, year, after);
                    // A row of the year's own with Motivo 0 is left for the rule to find its
                    // party. Rows from earlier years, and those with another Motivo, go to 0,
                    // nobody's.
                    const qint64 destino = rowYear == year && why == 0 ? kFindAgain : 0;
                    write.write(
                        {yearKept(rowYear), st.column(1).toLong()}, {close, destino, carried, why, destino, carried});
                }
                sealCarried(db, main, side, after);
                store::noteClosesMoved(db, main, side, year);
            }
        }
        // Runs as well when one of the two years is not in place or both sides follow something
        // already: these rows are looked at once.
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(kOlderLeavingTable), {year});
    }
}

// A move a let-go of the older build could not take across: told party by
// party until placed. The year after follows the year before from what it
// closes now, each party of it the year after's that the year after's record
// of the year gone names (the year gone made from a copy of the year before's
// register), else the one the rule finds. Each year's closes read first,
// then written in one transaction.
void readUnknownKept(const fs::path &companyDir, const fs::path &cartera, YearsInPlace &look)
{
    const QString main = QStringLiteral("main");
    struct Move {
        QString gone, before, after;
    };
    // One side of one move, with all that will be written for it. It is filled from the read-only
    // connection and written in the second half, so no closes are reckoned inside the transaction.
    struct Side {
        Move move;
        InvoiceSide side;
        bool wholeUnits = false;
        PartiesKnown known;
        CarryRows rows;
    };
    std::vector<Move> moves;
    std::vector<UnplacedMove> holes;
    std::vector<Side> sides;
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        if (!has(db, main, kOlderUnknownTable))
            return;
        for (dao::Statement st
             = db.prepare(QStringLiteral("SELECT Ido, Antes, Despues FROM %1").arg(kOlderUnknownTable));
             st.next();) {
            Move m {st.column(0).toString(), st.column(1).toString(), st.column(2).toString()};
            // A move whose years are not both at hand stays out of `moves`, and its row waits for
            // a later opening, since the deletion at the end goes by `moves`.
            if (look.has(m.before) && look.has(m.after) && look(m.before) && look(m.after))
                moves.push_back(std::move(m));
        }
        YearCurrencies currencies(companyDir);
        for (const Move &m : moves)
            for (const PartyKind kind : kKinds) {
                const InvoiceSide side = sideOf(kind);
                Side out {m, side, currencies.wholeUnits(m.after).value_or(false), {}, {}};
                // The gone year's party numbers serve as those of `before`. If the record says the
                // gone year's 12 is 30 in the year after, 12 of `before` is taken as 30 too. Where
                // the year after follows some other year, its pairs speak of other parties and
                // `known` stays empty.
                if (const std::optional<Follows> was = followsOf(db, main, side, m.after); was && was->before == m.gone)
                    out.known = was->known;
                std::set<qint64> named;
                // Set by a note without a party number, which stands for the whole side. With no
                // note at all, nobody of the side is told to the clerk, though the rows are still
                // written.
                bool every = false;
                for (const store::MovedClose &n : store::closesMovedOf(db, main, m.before, side))
                    if (n.party > 0)
                        named.insert(n.party);
                    else
                        every = true;
                const LedgerCloses closes
                    = ledgerCloses(store::YearContext::forYear(lookedAtFor(companyDir, m.before)), kind, nullptr);
                // Set up in full, with register, settled pairs and followed year, before the first
                // owner() call below.
                YearParties parties(companyDir, m.after, lookedAtFor(companyDir, m.after), kind);
                parties.setRegister(m.before, closes.yearRegister);
                parties.setKnown(m.after, out.known);
                parties.followsFrom(m.before);
                for (const auto &[party, close] : closes.parties) {
                    // A party that closes at zero gets neither a row nor a notice.
                    if (close.amount == Currency())
                        continue;
                    const RowOwner owner = parties.owner(m.before, party);
                    const Currency carried = currencies.between(close.amount, m.before, m.after);
                    // No owner becomes 0, with the reason kept in the row. The notice then has
                    // Parte 0, and placeOpening matches it by name or NIF.
                    const qint64 destino = owner.party.value_or(0);
                    out.rows[{yearKept(m.before), party}]
                        = {close.amount, destino, carried, static_cast<int>(owner.why), destino, carried};
                    // The row above is written for a party with an amount whether or not it moved;
                    // the notice is for a moved one. If 12 closes 100 and 15 closes 40 and the
                    // notes name 12, there are two rows and one notice.
                    if (!every && !named.count(party))
                        continue;
                    const auto entry = closes.yearRegister->find(party);
                    const bool known = entry != closes.yearRegister->end();
                    // The amount told is the unconverted close, in the currency of `before`;
                    // olderRecordNotice formats it by that year.
                    holes.push_back({m.after, m.before, m.gone, side, party, destino,
                        known ? entry->second.nom : QString(), known ? entry->second.nif : QString(), close.amount});
                }
                addNobodys(
                    out.rows, closes, [&](const Currency &c) { return currencies.between(c, m.before, m.after); });
                sides.push_back(std::move(out));
            }
    }
    if (moves.empty())
        return;
    dao::Database db = dao::Database::open(cartera);
    // Notices, rows and the deletion of the moves stand or fall together; after a failure the
    // moves are still in the table and are read again.
    dao::Transaction t(db);
    keepUnplacedMoves(db, main, holes);
    for (const Side &s : sides) {
        // upTo has to go in here, because noteKnown writes the pairs and refusals but not this
        // number.
        startFollowing(db, main, s.side, s.move.after, s.move.before, s.wholeUnits, s.known.upTo);
        writeCarried(db, main, s.side, s.move.after, s.rows);
        sealCarried(db, main, s.side, s.move.after);
        noteKnown(db, main, s.side, s.move.after, s.known);
    }
    for (const Move &m : moves)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ido = ?").arg(kOlderUnknownTable), {m.gone});
    t.commit();
}

} // namespace

// There is one notice for a year, side and Origen: a later one for the same origin replaces the
// earlier, whatever gone year it names. The table is made even for an empty list.
void keepUnplacedMoves(dao::Database &db, const QString &schema, const std::vector<UnplacedMove> &moves)
{
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejercicio TEXT NOT NULL, In_Out TEXT NOT NULL, Anterior "
                       "TEXT NOT NULL, Ido TEXT NOT NULL, Origen INTEGER NOT NULL, Parte INTEGER NOT NULL, Nombre "
                       "TEXT NOT NULL, NIF TEXT NOT NULL, Cierre INTEGER NOT NULL, PRIMARY KEY (Ejercicio, In_Out, "
                       "Origen))")
            .arg(tableIn(schema, kUnplacedMovesTable)));
    dao::Statement write
        = db.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (Ejercicio, In_Out, Anterior, Ido, Origen, "
                                    "Parte, Nombre, NIF, Cierre) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(tableIn(schema, kUnplacedMovesTable)));
    for (const UnplacedMove &m : moves)
        write.bind({m.after, inOut(m.side), m.before, m.gone, m.origin, m.party, m.nom, m.nif, m.close}).execute();
}

// Runs the last step of readOlderRecord alone, for moves that keepUnreadGoing has left. A company
// without cartera.mdb has nothing to read.
void readUnknownMoves(const fs::path &companyDir)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(cartera))
        return;
    YearsInPlace look(companyDir);
    readUnknownKept(companyDir, cartera, look);
}

// Opens no transaction, so the caller's has to cover it: otherwise a failure could take the year
// off the list without keeping its move.
bool keepUnreadGoing(dao::Database &db, const QString &schema, const QString &year)
{
    if (!has(db, schema, kToReadTable)
        || db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Ejercicio = ?").arg(tableIn(schema, kToReadTable)), {year})
               .isNull())
        return false;
    // The nearest recorded neighbours: for 2016 among 2013, 2015 and 2018 they are 2015 and 2018.
    // Where companyYears gives nothing, both stay empty.
    QString before, after;
    for (const store::RecordedYear &r : store::companyYears(db, schema).value_or(std::vector<store::RecordedYear> {})) {
        if (r.year < year && (before.isEmpty() || r.year > before))
            before = r.year;
        if (r.year > year && (after.isEmpty() || r.year < after))
            after = r.year;
    }
    // Struck off even when false is returned below, so that a year that goes does not stay on the
    // list of years to read.
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(tableIn(schema, kToReadTable)), {year});
    if (before.isEmpty() || after.isEmpty())
        return false;
    // Saldos is filled with empty text: readUnknownKept takes the years from this table and
    // reckons the amounts from the ledger.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ido TEXT NOT NULL PRIMARY KEY, Antes TEXT NOT NULL, "
                              "Despues TEXT NOT NULL, Saldos TEXT NOT NULL)")
                   .arg(tableIn(schema, kOlderUnknownTable)));
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Ido, Antes, Despues, Saldos) VALUES (?, ?, ?, '')")
                   .arg(tableIn(schema, kOlderUnknownTable)),
        {year, before, after});
    return true;
}

void readOlderRecord(const fs::path &companyDir)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(cartera))
        return;
    YearsInPlace look(companyDir);
    std::vector<QString> unread;
    {
        dao::Database db = dao::Database::open(cartera);
        // recordKept looks for a table that createRecord makes. The list of years is therefore
        // made in the same transaction: a record without its list would pass for one fully read.
        if (recordKept(db, QStringLiteral("main"))) {
            unread = yearsToRead(db);
        } else {
            // The first opening here: every listed year's part is read.
            dao::Transaction t(db);
            createRecord(db, QStringLiteral("main"));
            db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejercicio TEXT NOT NULL PRIMARY KEY)")
                           .arg(kToReadTable));
            for (const QString &year : look.listed().value_or(std::vector<QString> {}))
                db.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (Ejercicio) VALUES (?)").arg(kToReadTable), {year});
            t.commit();
            unread = yearsToRead(db);
        }
    }
    YearCurrencies currencies(companyDir);
    std::vector<QString> left;
    for (const QString &year : unread) {
        if (look.isListed(year) && !look(year)) {
            left.push_back(year); // away: read when it is back
            continue;
        }
        // Opened anew for each year, so the attached gest.mdb goes with the connection and its
        // schema name is free for the next one.
        dao::Database db = dao::Database::open(cartera);
        const fs::path gest = text::resolvePath(lookedAtFor(companyDir, year) / "gest.mdb");
        // A year no longer listed, or one without gest.mdb, has no part to read but is still taken
        // off the list.
        const bool there = look.isListed(year) && text::pathExists(gest);
        if (there)
            db.attach(gest, QStringLiteral("anyo"), dao::AttachMode::ReadOnly);
        dao::Transaction t(db);
        if (there)
            readYearPart(db, year, currencies.wholeUnits(year).value_or(false));
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(kToReadTable), {year});
        t.commit();
    }
    {
        dao::Database db = dao::Database::open(cartera);
        dao::Transaction t(db);
        // The parts read above now say whom the years follow, which both calls go by. `left` tells
        // the first of them which years still wait to be read.
        readGoneKept(db, look, left);
        readLeavingKept(db, look, currencies);
        t.commit();
    }
    readUnknownKept(companyDir, cartera, look);
}

QStringList olderRecordNotice(const fs::path &companyDir, const QString &upTo)
{
    QStringList out;
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(cartera))
        return out;
    dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
    if (!has(db, QStringLiteral("main"), kUnplacedMovesTable))
        return out;
    // The order keeps the rows of one year and side together, which the grouping by `at` needs;
    // otherwise the same pair could open a second paragraph.
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Ejercicio, In_Out, Anterior, Ido, Nombre, Cierre, Origen FROM %1 "
                                    "WHERE Ejercicio <= ? ORDER BY Ejercicio, In_Out DESC, Origen")
                         .arg(kUnplacedMovesTable));
    st.bind({upTo});
    YearCurrencies currencies(companyDir);
    // Starts empty, so the first row opens a paragraph and out.back() below has one to add to.
    QString at;
    while (st.next()) {
        const QString after = st.column(0).toString(), side = st.column(1).toString(), before = st.column(2).toString();
        if (after + side != at) {
            at = after + side;
            out << strings::str(OpeningsLackMoveUnknown).arg(before, st.column(3).toString(), after);
        }
        const QString name = st.column(4).toString();
        out.back() += QStringLiteral("\n- ")
            + (name.isEmpty() ? partyOfYearText(side == QLatin1String("Out") ? PartyKind::Client : PartyKind::Supplier,
                   st.column(6).toLong(), before)
                              : name)
            + QStringLiteral(": ")
            + formatAmount(st.column(5).toCurrency(), currencies.wholeUnits(before).value_or(false));
    }
    return out;
}

// Saving party 30 removes the notices with Parte 30, then those with Parte 0 that match what was
// typed. A notice with another Parte, say 44, stays even if its name matches.
void placeOpening(dao::Database &db, const QString &schema, InvoiceSide side, const QString &year, qint64 party,
    const QString &nom, const QString &nif)
{
    if (!has(db, schema, kUnplacedMovesTable))
        return;
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Parte = ?")
                   .arg(tableIn(schema, kUnplacedMovesTable)),
        {year, inOut(side), party});
    // One nobody of the year was found for: she is placed by her name or NIF.
    const PartyEntry typed {nom, nif};
    // Collected first and deleted once the read is reset, so the table is not changed under an
    // open statement.
    std::vector<qint64> named;
    dao::Statement st
        = db.prepare(QStringLiteral("SELECT Origen, Nombre, NIF FROM %1 WHERE Ejercicio = ? AND In_Out = ? "
                                    "AND Parte = 0")
                         .arg(tableIn(schema, kUnplacedMovesTable)));
    st.bind({year, inOut(side)});
    while (st.next())
        if (sameParty(typed, PartyEntry {st.column(1).toString(), st.column(2).toString()}))
            named.push_back(st.column(0).toLong());
    st.reset();
    // Year, side and Origen are the table's key, so each turn removes one notice at most.
    for (const qint64 origin : named)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ? AND In_Out = ? AND Origen = ?")
                       .arg(tableIn(schema, kUnplacedMovesTable)),
            {year, inOut(side), origin});
}

} // namespace shell
