// The company's record of how its years follow each other, kept in its
// cartera.mdb, the one file no going of a year takes with it. For each of its
// years after the first and each side (clients "Out", suppliers "In"):
//
// - the year it follows: takes its openings as carried from (kFollowsTable,
//   with how far that year's register had numbered its parties when this
//   one began to follow it);
// - what that year closed at for each of its parties (and for what nobody of
//   it is) when last carried into this one, where it went and at what, and
//   what of it the year after this one reflects (kCarriedRowsTable);
// - which party of this year each party of that year is (kPartiesKnownTable),
//   and which the clerk said she is not (kPartiesRefusedTable).
//
// Every write of it runs in the transaction of the step that decides it: a
// carry, a year's creation, a clerk's answer, a year's going. A year going
// joins its neighbours in its own transaction (joinAcross()), a year made in
// a gap splits them (splitAt()): the record never waits for a file that may
// be away. Where each step stands, which way a year went, and who is who,
// are read here and nowhere else.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "store/closes_moved.h"
#include "store/invoice_rows.h"

#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace shell {

// (Ejercicio, In_Out, Anterior, Hasta, Enteras, Siguiente, Huella): the
// year, the side, the year it follows, the highest number the year before's
// register had given when it began to (NULL: it cannot tell), whether the
// year keeps whole units (pesetas: the currency of its rows' Llevado), the
// year after it that what its rows passed on speaks of, and what its
// carried rows add up to when last written (sealCarried()).
inline constexpr QStringView kFollowsTable = store::kFollowsTable;
// (Ejercicio, In_Out, Fila, Origen, Cierre, Destino, Llevado, Motivo,
// DestinoPasado, Pasado): Fila the year Origen is a number of (the year
// followed, or the year of an invoice whose movements nobody of it is),
// Cierre what it closed at in that year's currency, Destino the party of
// this year it went to (0 nobody, kFindAgain to be found again), Llevado
// what it was carried at in this year's currency, Motivo why nobody is it;
// DestinoPasado and Pasado what of it the year after this one reflects, and
// through which party of this year (what the year after was last carried of
// that party's close held of it).
inline constexpr QStringView kCarriedRowsTable = u"saldos_traidos";
// (Ejercicio, In_Out, Origen, Destino): party Origen of the year followed is
// this year's party Destino (0: none, the clerk said so). Origen 0 is none.
inline constexpr QStringView kPartiesKnownTable = u"partes_traidas";
// (Ejercicio, In_Out, Origen, Parte): the clerk said party Origen of the
// year followed is not this year's party Parte.
inline constexpr QStringView kPartiesRefusedTable = u"partes_rehusadas";

// A party of a later year the carry is to find again by who she is: what
// she was carried stands.
inline constexpr qint64 kFindAgain = -1;

// Whether schema's cartera.mdb keeps the record.
bool recordKept(dao::Database &db, const QString &schema);
// Makes its tables in schema, where missing.
void createRecord(dao::Database &db, const QString &schema);

// What a later year keeps of the year before's parties on one side.
struct PartiesKnown {
    // Every party of the year before up to this number was there when this
    // year began to follow it; nullopt where the year cannot tell (a year of
    // an older build, or whose register an import replaced).
    std::optional<qint64> upTo;
    // The parties decided one by one: their number in the year before, the
    // party of this year each is (0: none).
    std::map<qint64, qint64> decided;
    // The parties of this year the clerk said each party of the year before
    // is not, by its number there.
    std::map<qint64, std::set<qint64>> refused;

    bool isRefused(qint64 origin, qint64 party) const
    {
        const auto it = refused.find(origin);
        return it != refused.end() && it->second.count(party) > 0;
    }
    // Whether party number of the year before may be new to this year:
    // added to the year before after this year began to follow it, and never
    // decided. A year that cannot tell takes none for new.
    bool mayBeNew(qint64 number) const { return upTo && number > *upTo && !decided.count(number); }
};

// Which year a year follows on a side, and its record of that year's parties.
struct Follows {
    QString before;
    bool wholeUnits = false; // the year's currency
    QString passedTo; // the year after it that its rows' passedTo and passed speak of
    QString digest; // what its rows added up to when last written; empty: never written
    PartiesKnown known;
};
// nullopt where the year follows none (a company's first year, one made
// after a gap, one that never took its openings as carried).
std::optional<Follows> followsOf(
    dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year);
// The year it follows alone, read in one look-up; empty for none.
QString yearFollowed(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year);
// Every year's on a side: the year followed, by year.
std::map<QString, QString> followedYears(dao::Database &db, const QString &schema, store::InvoiceSide side);
// The year, kept in wholeUnits, begins to follow `before` on side, from
// nothing: whatever it kept of another year goes. upTo as PartiesKnown::upTo.
void startFollowing(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year,
    const QString &before, bool wholeUnits, std::optional<qint64> upTo);
// Everything the record keeps of the year as a later year on side.
void stopFollowing(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year);
// Everything the record keeps of the year as a later year, on both sides.
void forgetFollowing(dao::Database &db, const QString &schema, const QString &year);

// One row of what a later year was carried.
struct Carried {
    text::Currency cierre; // what it closed at, in the year before's currency
    qint64 destino = 0; // the later year's party it went to: 0 nobody, kFindAgain to be found again
    text::Currency llevado; // what it was carried at, in the later year's currency
    int motivo = 0; // NobodyWhy, for nobody
    // What the year after the later year reflects of it: through which party
    // of the later year, and how much, in the later year's currency.
    qint64 passedTo = 0;
    text::Currency passed;

    // What it was carried, apart from what was passed on.
    bool sameCarry(const Carried &o) const
    {
        return cierre == o.cierre && destino == o.destino && llevado == o.llevado && motivo == o.motivo;
    }
    bool passesNothing() const { return passed == text::Currency(); }
    // Wholly passed on as carried.
    bool passedWhole() const { return passedTo == destino && passed == llevado; }
};
// (Fila, Origen): the year whose number Origen is, and the number.
using CarryKey = std::pair<QString, qint64>;
// One text for each year a carry names, shared by every key of that year.
QString yearKept(const QString &year);
// Keys in the order of their year, then their number.
struct CarryKeyLess {
    bool operator()(const CarryKey &a, const CarryKey &b) const
    {
        const bool sameYear = a.first.constData() == b.first.constData() && a.first.size() == b.first.size();
        if (!sameYear)
            if (const int c = a.first.compare(b.first); c != 0)
                return c < 0;
        return a.second < b.second;
    }
};
using CarryRows = std::map<CarryKey, Carried, CarryKeyLess>;

// What the year was carried on side.
CarryRows carriedRows(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year);
// Writes and drops rows of what the year was carried, through statements
// prepared once.
class CarriedWriter {
public:
    CarriedWriter(dao::Database &db, const QString &schema, store::InvoiceSide side, QString year);
    void write(const CarryKey &key, const Carried &row);
    void drop(const CarryKey &key);
    // Every row of the year's side.
    void dropAll();

private:
    dao::Database &m_db;
    QString m_table, m_inOut, m_year;
    std::optional<dao::Statement> m_write, m_drop;
};
// Writes every row of rows as what the year was carried.
void writeCarried(
    dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year, const CarryRows &rows);
// What the year's rows passed on to the year after it (next): as the carry
// that passed them read them, each by its key; the year's rows since then
// stand as they are. Those of rows a carry read and passed whole where
// whole, else those whose party of the year is in parties.
void notePassed(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year,
    const QString &next, const CarryRows &read, bool whole, const std::set<qint64> &parties);
// The year's rows speak of what they passed on to next from now on.
void passingTo(
    dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year, const QString &next);
// What a year's rows add up to: how many, and the sums of what each says,
// kept with the year it follows once written (sealCarried()): another sum
// says another program or a hand changed them, and no carry may count on them.
class CarriedDigest {
public:
    CarriedDigest() = default;
    explicit CarriedDigest(const CarryRows &rows);
    void add(const CarryKey &key, const Carried &row) { take(key, row, 1); }
    void remove(const CarryKey &key, const Carried &row) { take(key, row, -1); }
    QString text() const;

private:
    void take(const CarryKey &key, const Carried &row, int sign);
    // Wrapping sums: a digest, not a figure.
    quint64 m_count = 0, m_origin = 0, m_destino = 0, m_llevado = 0, m_passed = 0, m_cierre = 0;
};
// Keeps what the year's rows add up to now, read again. Called by every step
// that writes them, in its transaction.
void sealCarried(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year);
// The same where the step knows what they add up to.
void sealCarried(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year,
    const CarriedDigest &digest);
// Whether rows read still add up to what was kept (the year's Follows::digest).
bool carriedIntact(const Follows &follows, const CarryRows &rows);

// What every year keeps of the year it follows's parties on side, by year.
std::map<QString, PartiesKnown> everyPartiesKnown(dao::Database &db, const QString &schema, store::InvoiceSide side);
// What the year keeps of the year it follows's parties on side.
PartiesKnown partiesKnown(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year);
// Party origin of the year followed is the year's party destino (0: none).
void notePartyKnown(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year,
    qint64 origin, qint64 destino);
// Notes parties one after another through one statement, as a carry notes
// every party it reaches.
class PartyNotes {
public:
    PartyNotes(dao::Database &db, const QString &schema, store::InvoiceSide side, QString year);
    void note(qint64 origin, qint64 destino);

private:
    dao::Database &m_db;
    QString m_table, m_inOut, m_year;
    std::optional<dao::Statement> m_insert;
};
// The clerk said party origin of the year followed is not the year's party.
void notePartyRefused(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year,
    qint64 origin, qint64 party);
// Everything known says of who each party of the year followed is, noted.
void noteKnown(
    dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year, const PartiesKnown &known);
// Up to which number the year followed had given, as the year begins to follow it.
void noteKnownUpTo(
    dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year, std::optional<qint64> upTo);
// What the year keeps of the parties numbered origins of the year followed
// goes (an import of everything brought them otherwise), and so does
// whatever it keeps of its own parties numbered parties.
void forgetPartiesKnown(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year,
    const std::set<qint64> &origins, const std::set<qint64> &parties);
// A year made from a copy of the year it follows's register (registerTable
// in registerSchema) knows every party of the copy as the one of its number.
void knowEveryPartyCopied(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year,
    const QString &registerSchema, const QString &registerTable, const QString &key);

// A year goes from between the company's years (deleted or let go, however
// its files stand): in the going's own transaction, on schema's record, the
// year that followed it follows the year it followed from now on, party by
// party (who is who composed through it), at what that year reflects of
// what the year before closed when last carried into the gone one,
// converted once into its currency as the record keeps both; what the gone
// year kept as a later year, and of it, goes, and so do its notes. The year
// before is noted whole, so that the next read carries what moved since.
// Nothing of another year changes where the record does not name it.
void joinAcross(dao::Database &db, const QString &schema, const QString &year);
// A year made between `before` and `after` from a copy of before's register
// (each party of before the one of its number in it), once listed: after
// follows it from now on, what it was carried of before's parties taken as
// carried of the year's, at what after reflects of them; the year is noted
// whole, so that the next read moves after by what before moved since.
// Nothing where after does not follow before.
void splitAt(
    dao::Database &db, const QString &schema, const QString &year, const QString &before, const QString &after);

} // namespace shell
