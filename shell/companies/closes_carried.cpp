#include "shell/companies/closes_carried.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/companies/fiscal_year.h"
#include "shell/companies/year_currencies.h"
#include "store/closes_moved.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/kept_files.h"
#include "store/parties_known.h"
#include "store/portfolio_sides.h"
#include "store/rows_digest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace shell {

namespace fs = std::filesystem;
using store::InvoiceSide;
using text::Currency;

namespace {

constexpr PartyKind kKinds[] {PartyKind::Client, PartyKind::Supplier};

void establishPending(const fs::path &companyDir, const fs::path &cartera);

InvoiceSide sideOf(PartyKind kind)
{
    return kind == PartyKind::Client ? InvoiceSide::Issued : InvoiceSide::Received;
}

QString inOut(PartyKind kind)
{
    return QString::fromLatin1(store::portfolioSide(sideOf(kind)).In_Out);
}

QString nextYear(const QString &year)
{
    return store::yearFrom(year, 1);
}

// What one party of the year before (or one bucket of what nobody of it is)
// was carried into the later year.
struct Carried {
    Currency cierre; // what it closed at, in the year before's currency
    qint64 destino = 0; // the later year's party it went to: 0 nobody, kRebase to be found again
    Currency llevado; // what it was carried at, in the later year's currency
    int motivo = 0; // NobodyWhy, for nobody
    friend bool operator==(const Carried &, const Carried &) = default;
};
constexpr qint64 kRebase = -1;
// (Ejercicio, Origen): the year whose number Origen is, and the number.
using CarryKey = std::pair<QString, qint64>;

// One text for each year a carry names, shared by every key of that year:
// a whole year's keys are set apart by their numbers, without comparing its
// year's letters again and again.
QString yearKept(const QString &year)
{
    thread_local std::vector<QString> kept;
    for (const QString &k : kept)
        if (k == year)
            return k;
    if (kept.size() > 64)
        kept.clear();
    return kept.emplace_back(year);
}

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

QString carriedTable(const QString &schema)
{
    return dao::sqlName(schema) + u'.' + store::kCarriedTable.toString();
}

CarryRows readCarried(dao::Database &db, const QString &schema, PartyKind kind)
{
    CarryRows rows;
    if (!db.tableExists(store::kCarriedTable.toString(), schema))
        return rows;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Ejercicio, Origen, Cierre, Destino, Llevado, Motivo FROM %1 "
                                                  "WHERE In_Out = ?")
                                       .arg(carriedTable(schema)));
    st.bind({inOut(kind)});
    while (st.next())
        rows[{yearKept(st.column(0).toString()), st.column(1).toLong()}] = {st.column(2).toCurrency(),
            st.column(3).toLong(), st.column(4).toCurrency(), static_cast<int>(st.column(5).toLong())};
    return rows;
}

// The row that says the later year took its openings as carried from the
// year before (Origen 0: no party's number).
CarryKey markerOf(const QString &from)
{
    return {yearKept(from), 0};
}

// Whether the later year's register (schema, as db names it) takes its
// openings as carried from `from`: its marker row is there.
bool takesCarriesFrom(dao::Database &db, const QString &schema, PartyKind kind, const QString &from)
{
    if (!db.tableExists(store::kCarriedTable.toString(), schema))
        return false;
    return !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE In_Out = ? AND Ejercicio = ? AND Origen = 0")
                          .arg(carriedTable(schema)),
                  {inOut(kind), from})
                .isNull();
}

bool takesCarriesFrom(const fs::path &gest, PartyKind kind, const QString &from)
{
    dao::Database db = dao::Database::open(gest, dao::OpenMode::ReadOnly);
    return takesCarriesFrom(db, QStringLiteral("main"), kind, from);
}

// The later year's record of the year before's parties
// (store/parties_known.h), as a carry reads it in its own transaction (gest,
// as db names it) and writes it there.
class KnownParties {
public:
    KnownParties(dao::Database &db, const QString &gest, PartyKind kind, const QString &from)
        : KnownParties(db, gest, kind, from, store::partiesKnown(db, gest, sideOf(kind), from))
    {
    }
    // The record as the carry read it already in its transaction.
    KnownParties(dao::Database &db, QString gest, PartyKind kind, QString from, store::PartiesKnown known)
        : m_db(db)
        , m_gest(std::move(gest))
        , m_side(sideOf(kind))
        , m_from(std::move(from))
        , m_known(std::move(known))
        , m_notes(m_db, m_gest, m_side, m_from)
    {
    }

    const store::PartiesKnown &known() const { return m_known; }

    // Party origin of the year before is the later year's destino from now on.
    void note(qint64 origin, qint64 destino)
    {
        const auto it = m_known.decided.find(origin);
        if (it != m_known.decided.end() && it->second == destino)
            return;
        m_notes.note(origin, destino);
        m_known.decided[origin] = destino;
    }

    // The later year begins to follow the year before, whose register is
    // attached as fromRegister: every party it has given a number to is
    // known there from now on. Afresh, what it kept of an earlier year of
    // that number goes first.
    void begin(const QString &fromRegister, PartyKind kind, bool afresh)
    {
        if (afresh) {
            store::forgetPartiesKnown(m_db, m_gest, m_side);
            m_known = {};
        }
        if (m_known.upTo)
            return;
        m_known.upTo = store::highestGiven(m_db, fromRegister, registerTable(kind), registerKey(kind));
        store::noteKnownUpTo(m_db, m_gest, m_side, m_from, *m_known.upTo);
    }

private:
    dao::Database &m_db;
    QString m_gest;
    InvoiceSide m_side;
    QString m_from;
    store::PartiesKnown m_known;
    store::PartyNotes m_notes;
};

// The parties of a year's register that another of it answers to as well
// (a namesake, neither NIF telling them apart): which of them a party of the
// later year is, the clerk says. Two entries written alike under one NIF
// are one party kept twice (a partial import adds a party the year has
// again), never namesakes. Its look-up by name is made at the first ask.
class OwnNamesakes {
public:
    explicit OwnNamesakes(const YearParties::Register &entries)
        : m_entries(entries)
    {
    }
    bool alone(qint64 number)
    {
        const YearParties::Entry &entry = m_entries.at(number);
        if (entry.name.isEmpty() && entry.nif.isEmpty())
            return false;
        if (!m_byName) {
            m_byName.emplace();
            for (const auto &[n, e] : m_entries)
                if (!e.name.isEmpty())
                    m_byName->emplace(e.name, n);
        }
        // A NIF the register reads as telling is its party's alone; a name
        // is shared with any of it that has no NIF to tell them apart.
        for (auto [it, end] = m_byName->equal_range(entry.name); it != end; ++it)
            if (it->second != number && (entry.nif.isEmpty() || m_entries.at(it->second).nif.isEmpty())) {
                const QString same = writtenWithNif(number);
                if (same.isEmpty() || same != writtenWithNif(it->second))
                    return false;
            }
        return true;
    }
    // The party as the tax office and its name as written tell it; empty without a NIF.
    QString writtenWithNif(qint64 number) const
    {
        const YearParties::Entry &entry = m_entries.at(number);
        return entry.keptNif.isEmpty() ? QString() : entry.written + u'|' + entry.keptNif;
    }

private:
    const YearParties::Register &m_entries;
    std::optional<std::unordered_multimap<QString, qint64>> m_byName;
};

// What the closes of the year `from` come to in the later year: each party
// of it into the later year's party it is, as the ledger takes it today;
// what nobody of it is (whole: a whole year's closes) in buckets of its own.
// One nobody of the later year answers to, that a party of its own year
// answers to as well, waits for the clerk to say which she is.
CarryRows carriedNow(
    const LedgerCloses &closes, const QString &from, YearParties &parties, YearCurrencies &currencies, bool whole)
{
    CarryRows rows;
    const QString year = yearKept(from);
    OwnNamesakes namesakes(*closes.yearRegister);
    for (const auto &[number, close] : closes.parties) {
        if (close.amount == Currency())
            continue;
        const RowOwner owner = parties.owner(year, number);
        NobodyWhy why = owner.why;
        if (why == NobodyWhy::NoNamesake && closes.yearRegister->count(number) && !namesakes.alone(number))
            why = NobodyWhy::NamesakesBefore;
        rows.emplace_hint(rows.end(), CarryKey {year, number},
            Carried {
                close.amount, owner.party.value_or(0), currencies.shown(close.amount, year), static_cast<int>(why)});
    }
    if (whole)
        for (const LedgerCloses::Nobody &n : closes.nobodys) {
            Carried &r = rows[{yearKept(n.year), n.number}];
            r.cierre += n.amount;
            r.llevado = currencies.shown(r.cierre, from);
            r.motivo = static_cast<int>(n.why);
        }
    return rows;
}

// A party of the year before that the later year's register took in.
struct Adopted {
    QString name;
    Currency amount; // what it opens at, in the later year's currency
};

struct Applied {
    std::map<qint64, Currency> moved; // what each party's opening moved, by its number
    std::vector<LedgerCloses::Nobody> told; // what nobody of the later year is, in its currency
    std::vector<Adopted> adopted;
};

// The year before's register as a carry's writer attaches it, read-only:
// the party it takes into the later year is copied from it in the carry's
// own transaction.
const QString kFromRegister = QStringLiteral("antes");

// Copies of parties of the year before's register (fromSchema) into the
// later year's (toSchema), on the carry's connection: every field both
// registers keep but the number, which is the later year's own, and the
// opening balance, which the carry gives it.
class PartyCopies {
public:
    PartyCopies(dao::Database &db, QString fromSchema, QString toSchema, PartyKind kind)
        : m_db(db)
        , m_from(std::move(fromSchema))
        , m_to(std::move(toSchema))
        , m_kind(kind)
    {
    }

    // The new party's number in the later year; 0 where the year before no
    // longer has the party.
    qint64 copy(qint64 number)
    {
        if (!m_insert) {
            const QStringList both = common();
            const QString columns = both.join(QStringLiteral(", "));
            m_insert.emplace(m_db.prepare(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2 WHERE %5 = ?")
                                              .arg(dao::sqlName(m_to), registerTable(m_kind), columns,
                                                  dao::sqlName(m_from), registerKey(m_kind))));
        }
        if (m_insert->bind({number}).execute() == 0)
            return 0;
        return m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLong();
    }

    const QString &toSchema() const { return m_to; }

private:
    // The columns both registers keep, but the number and the opening balance.
    QStringList common() const
    {
        const std::vector<QString> to = m_db.columnNames(m_to, registerTable(m_kind));
        const auto kept = [&](const QString &c) {
            return std::any_of(
                to.begin(), to.end(), [&](const QString &t) { return t.compare(c, Qt::CaseInsensitive) == 0; });
        };
        QStringList out;
        for (const QString &c : m_db.columnNames(m_from, registerTable(m_kind))) {
            if (c.compare(registerKey(m_kind), Qt::CaseInsensitive) == 0
                || c.compare(QLatin1String("saldo"), Qt::CaseInsensitive) == 0)
                continue;
            if (kept(c))
                out << dao::sqlName(c);
        }
        return out;
    }

    dao::Database &m_db;
    QString m_from, m_to;
    PartyKind m_kind;
    std::optional<dao::Statement> m_insert;
};

// The parties of `from` that the year before closes at something, that no
// party of the later year is (none there has their NIF or their name, and
// its record names none), and that were added to `from` after the later
// year began to follow it (KnownParties): each is taken into the later
// year's register, so that what it owes is carried there as any other
// party's, and noted there as the party it is, whatever the clerk calls it
// later. A party the later year already knew stays told, never copied: the
// clerk may keep her under another name. One that another party of `from`
// answers to as well (a namesake, neither NIF telling them apart) stays
// nobody's, told: which of them the later year would take, nobody can say.
// The later year's register and record as parties reads them afterwards;
// the numbers taken in, by their numbers of `from`.
std::map<qint64, qint64> adoptNewParties(dao::Database &db, const QString &from, const LedgerCloses &closes,
    const CarryRows &now, YearParties &parties, PartyCopies &copies, KnownParties &known)
{
    const YearParties::Register &fromRegister = *closes.yearRegister;
    std::vector<qint64> candidates;
    for (const auto &[key, row] : now)
        if (key.first == from && row.destino == 0 && row.motivo == static_cast<int>(NobodyWhy::NoNamesake)
            && row.cierre != Currency() && fromRegister.count(key.second) && known.known().mayBeNew(key.second))
            candidates.push_back(key.second);
    std::map<qint64, qint64> adopted;
    if (candidates.empty())
        return adopted;
    OwnNamesakes namesakes(fromRegister);
    std::set<QString> taken; // a party kept twice is taken in once, the other following it
    for (const qint64 number : candidates) {
        if (!namesakes.alone(number))
            continue;
        const QString same = namesakes.writtenWithNif(number);
        if (!same.isEmpty() && !taken.insert(same).second)
            continue;
        if (const qint64 made = copies.copy(number)) {
            adopted.emplace(number, made);
            known.note(number, made);
        }
    }
    if (adopted.empty())
        return adopted;
    // The register as read in this transaction, with the copies as written:
    // each read back by its number.
    const PartyKind kind = parties.kind();
    dao::Statement read = db.prepare(QStringLiteral("SELECT nom, %1 FROM %2.%3 WHERE %4 = ?")
                                         .arg(QLatin1String(kind == PartyKind::Client ? "NIF" : "nif"),
                                             dao::sqlName(copies.toSchema()), registerTable(kind), registerKey(kind)));
    std::vector<std::pair<qint64, YearParties::Entry>> written;
    for (const auto &[number, made] : adopted) {
        read.bind({made});
        if (read.next())
            written.emplace_back(made, YearParties::entryOf(read.column(0).toString(), read.column(1).toString()));
        read.reset();
    }
    // Read already: a party is a candidate only where the rule read it.
    YearParties::Register grown = *parties.registerOf(parties.openYear());
    YearParties::addToRegister(grown, written);
    parties.setRegister(parties.openYear(), std::move(grown));
    parties.setKnown(parties.openYear(), known.known());
    return adopted;
}

// Notes in the same commit (db's main the company's cartera.mdb) each
// opening of `to` that moved: the years after it carry it on.
void noteMoved(dao::Database &db, InvoiceSide side, const QString &to, const Applied &applied)
{
    std::vector<qint64> moved;
    for (const auto &[party, amount] : applied.moved)
        if (amount != Currency())
            moved.push_back(party);
    store::noteClosesMoved(db, QStringLiteral("main"), side, to, moved);
}

// Writes into the later year's register (gest, as db names it) what the
// closes of `from` carry now, against what it was carried before: each
// party's opening moves by what it is carried now less what it was carried
// then, so a change a clerk typed stays. Establishing, the openings stay as
// they are and are taken as carried. With only, those parties of `from`
// alone; else every one, and what nobody is. Each party of `from` that a
// close reaches is noted in the later year's record as the party it reached:
// renamed there later, it stays hers. carriedThen: what the later year was
// carried, where the carry read it already in this transaction.
Applied apply(dao::Database &db, const QString &gest, PartyKind kind, const QString &from, const LedgerCloses &closes,
    const CarryRows &carried, const std::set<qint64> *only, YearParties &parties, YearCurrencies &currencies,
    bool establish, KnownParties &known, PartyCopies *copies = nullptr, const CarryRows *carriedThen = nullptr)
{
    store::createCarried(db, gest);
    Applied out;
    // Parties of `from` the later year lacks are taken in first, and what
    // the closes carry is reckoned again with them.
    CarryRows withAdopted;
    const CarryRows *rows = &carried;
    if (copies && !establish) {
        const std::map<qint64, qint64> adopted = adoptNewParties(db, from, closes, carried, parties, *copies, known);
        if (!adopted.empty()) {
            withAdopted = carriedNow(closes, from, parties, currencies, only == nullptr);
            rows = &withAdopted;
            for (const auto &[number, made] : adopted)
                if (const auto it = withAdopted.find({from, number}); it != withAdopted.end())
                    out.adopted.push_back({closes.yearRegister->at(number).nom, it->second.llevado});
        }
    }
    const CarryRows &now = *rows;
    for (const auto &[key, row] : now)
        if (key.first == from && row.destino > 0)
            known.note(key.second, row.destino);
    CarryRows readNow;
    const CarryRows &old = carriedThen ? *carriedThen : (readNow = readCarried(db, gest, kind));
    const CarryKey marker = markerOf(from);
    // What is reckoned, in order: what is carried now and what was carried
    // then, or those parties alone.
    const CarryKeyLess less;
    const auto same = [&](const CarryKey &a, const CarryKey &b) { return !less(a, b) && !less(b, a); };
    std::vector<CarryKey> keys;
    keys.reserve(now.size() + (only ? only->size() : old.size()));
    const auto keyOf = [](const auto &row) { return row.first; };
    if (only) {
        std::transform(now.begin(), now.end(), std::back_inserter(keys), keyOf);
        for (const qint64 party : *only)
            keys.push_back({marker.first, party});
        std::sort(keys.begin(), keys.end(), less);
        keys.erase(std::unique(keys.begin(), keys.end(), same), keys.end());
    } else {
        std::vector<CarryKey> then;
        then.reserve(old.size());
        std::transform(now.begin(), now.end(), std::back_inserter(keys), keyOf);
        std::transform(old.begin(), old.end(), std::back_inserter(then), keyOf);
        std::vector<CarryKey> both;
        both.reserve(keys.size() + then.size());
        std::set_union(keys.begin(), keys.end(), then.begin(), then.end(), std::back_inserter(both), less);
        keys = std::move(both);
    }
    std::erase_if(keys, [&](const CarryKey &k) { return same(k, marker); });

    const QString table = carriedTable(gest);
    dao::Statement write
        = db.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (In_Out, Ejercicio, Origen, Cierre, Destino, Llevado, "
                                    "Motivo) VALUES (?, ?, ?, ?, ?, ?, ?)")
                         .arg(table));
    dao::Statement drop
        = db.prepare(QStringLiteral("DELETE FROM %1 WHERE In_Out = ? AND Ejercicio = ? AND Origen = ?").arg(table));
    const QString side = inOut(kind);
    // Both in the keys' order: each found by walking on.
    auto o = old.begin();
    auto n = now.begin();
    for (const CarryKey &key : keys) {
        while (o != old.end() && less(o->first, key))
            ++o;
        while (n != now.end() && less(n->first, key))
            ++n;
        Carried was = o == old.end() || less(key, o->first) ? Carried {} : o->second;
        const Carried is = n == now.end() || less(key, n->first) ? Carried {} : n->second;
        // An import of everything brought the register with its openings as
        // carried: what it was carried goes with the party it is now.
        const bool rebased = was.destino == kRebase;
        if (rebased) {
            was.destino = is.destino;
            was.llevado = currencies.shown(was.cierre, from);
        }
        if (was == is && !rebased)
            continue;
        if (!establish) {
            if (was.destino > 0)
                out.moved[was.destino] -= was.llevado;
            if (is.destino > 0)
                out.moved[is.destino] += is.llevado;
            if (is.destino == 0 && is.cierre != Currency() && !(was == is)) {
                if (key.first == from) {
                    LedgerCloses::Nobody told;
                    told.movement = false;
                    told.year = from;
                    told.number = key.second;
                    told.amount = is.llevado;
                    told.party = parties.toldName(from, key.second);
                    told.why = static_cast<NobodyWhy>(is.motivo);
                    RowOwner owner = parties.owner(from, key.second);
                    if (owner.why != told.why)
                        owner = {std::nullopt, told.why, {}, parties.openYear()};
                    told.whyTold = parties.whyText(owner);
                    out.told.push_back(std::move(told));
                } else {
                    for (const LedgerCloses::Nobody &m : closes.nobodys)
                        if (m.movement && m.year == key.first && m.number == key.second) {
                            LedgerCloses::Nobody told = m;
                            told.amount = currencies.shown(m.amount, from);
                            out.told.push_back(std::move(told));
                        }
                }
            }
        }
        if (is == Carried {})
            drop.bind({side, key.first, key.second}).execute();
        else
            write.bind({side, key.first, key.second, is.cierre, is.destino, is.llevado, is.motivo}).execute();
    }
    if (!old.count(marker))
        write.bind({side, from, qint64(0), Currency(), qint64(0), Currency(), 0}).execute();

    if (store::registerKeepsBalance(db, gest, registerTable(kind))) {
        dao::Statement update
            = db.prepare(QStringLiteral("UPDATE %1.%2 SET saldo = coalesce(saldo, 0) + ? WHERE %3 = ?")
                             .arg(dao::sqlName(gest), registerTable(kind), registerKey(kind)));
        for (const auto &[party, amount] : out.moved)
            if (amount != Currency())
                update.bind({amount, party}).execute();
    }
    return out;
}

// What the closes come to, kept for when the year after is back.
std::vector<store::CloseAtLeaving> leavingOf(const LedgerCloses &closes, const QString &from)
{
    std::vector<store::CloseAtLeaving> out;
    for (const auto &[number, close] : closes.parties)
        if (close.amount != Currency())
            out.push_back({from, number, close.amount, 0});
    for (const LedgerCloses::Nobody &n : closes.nobodys)
        out.push_back({n.year, n.number, n.amount, static_cast<int>(n.why)});
    return out;
}

// The closes kept, as a read of them would give them.
LedgerCloses closesLeft(const std::vector<store::CloseAtLeaving> &kept, const QString &from)
{
    LedgerCloses out;
    for (const store::CloseAtLeaving &c : kept) {
        if (c.rowYear == from && c.why == 0) {
            out.parties[c.number].amount += c.amount;
            continue;
        }
        LedgerCloses::Nobody n;
        n.movement = c.rowYear != from;
        n.year = c.rowYear;
        n.number = c.number;
        n.amount = c.amount;
        n.why = static_cast<NobodyWhy>(c.why);
        out.nobodys.push_back(std::move(n));
    }
    return out;
}

// Whether what `from` closed was kept for the year after it, which is still
// to take its openings as carried from it (db's main the company's
// cartera.mdb): they are to be taken as carried from that.
bool closesKeptFor(dao::Database &db, PartyKind kind, const QString &from)
{
    const QString main = QStringLiteral("main");
    const std::vector<store::MovedClose> notes = store::closesMovedOf(db, main, from, sideOf(kind));
    return std::any_of(notes.begin(), notes.end(), [](const store::MovedClose &n) {
        return n.party == store::kPartsToTake;
    }) && store::closesAtLeaving(db, main, sideOf(kind), from).has_value();
}

// The openings of `to` (gest, as db names it; db's main the company's
// cartera.mdb) taken as carried from `from`: from what `from` closed when
// `to` was away (at the company's first reckoning, or as `from` was made in
// the gap before it), where that was kept, what it closes now moving them;
// else as they stand. What `to` kept of an earlier year of that number goes
// first where `from` is made anew (afresh) or its closes were kept. Its
// record of the parties of `from` begins (KnownParties::begin()), each one
// the rule finds a party of `to` for decided so; one it finds nobody for is
// known all the same, told, never taken in.
Applied establishFrom(dao::Database &db, const QString &gest, PartyKind kind, const QString &from,
    const LedgerCloses &closes, const CarryRows &now, YearParties &parties, YearCurrencies &currencies,
    KnownParties &known, PartyCopies *copies, bool afresh = false)
{
    const QString main = QStringLiteral("main");
    const InvoiceSide side = sideOf(kind);
    known.begin(kFromRegister, kind, afresh);
    for (const auto &[number, entry] : *closes.yearRegister)
        if (!known.known().decided.count(number))
            if (const std::optional<qint64> party = parties.ownerOf(from, number))
                known.note(number, *party);
    parties.setKnown(parties.openYear(), known.known());
    const std::optional<std::vector<store::CloseAtLeaving>> kept
        = afresh ? std::nullopt : store::closesAtLeaving(db, main, side, from);
    store::dropClosesAtLeaving(db, main, side, from);
    if ((afresh || kept) && db.tableExists(store::kCarriedTable.toString(), gest))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE In_Out = ?").arg(carriedTable(gest)), {inOut(kind)});
    if (!kept)
        return apply(db, gest, kind, from, closes, now, nullptr, parties, currencies, true, known);
    const LedgerCloses then = closesLeft(*kept, from);
    apply(db, gest, kind, from, then, carriedNow(then, from, parties, currencies, true), nullptr, parties, currencies,
        true, known);
    return apply(db, gest, kind, from, closes, now, nullptr, parties, currencies, false, known, copies);
}

// The closes of `from`, a year whose files the carry needs: what cannot be
// read refuses, naming it. alsoRead reads with them, at the same moment.
LedgerCloses closesOf(const fs::path &companyDir, const QString &from, PartyKind kind, const std::set<qint64> *only,
    const ReadWithCloses &alsoRead = {})
{
    const fs::path dir = lookedAtFor(companyDir, from);
    try {
        LedgerCloses closes = ledgerCloses(store::YearContext::forYear(dir), kind, only, alsoRead);
        if (!closes.unread.empty()) {
            YearsInPlace look(companyDir);
            // A year of the company's is read, or the carry stops.
            for (const QString &year : closes.unread)
                if (look.isListed(year))
                    throw CarryBlocked(year, lookedAtFor(companyDir, year), !look(year));
        }
        return closes;
    } catch (const dao::Error &e) {
        throw CarryBlocked(from, e.file().empty() ? dir : e.file(), e);
    }
}

// The register of `from` attached read-only to a carry's writer, as
// kFromRegister: what cannot be attached refuses, naming it.
void attachYearBefore(dao::Database &db, const fs::path &companyDir, const QString &from)
{
    const fs::path gest = text::resolvePath(lookedAtFor(companyDir, from) / "gest.mdb");
    try {
        db.attach(gest, kFromRegister, dao::AttachMode::ReadOnly);
    } catch (const dao::Error &e) {
        throw CarryBlocked(from, gest, e);
    }
}

bool keepsWholeUnits(const fs::path &companyDir, const QString &year)
{
    return YearCurrencies(companyDir).wholeUnits(year).value_or(false);
}

// What the notes of one side ask a carry to read: every party, or these.
struct Asked {
    bool whole = false;
    std::set<qint64> only;
    explicit Asked(const std::vector<store::MovedClose> &notes)
    {
        for (const store::MovedClose &n : notes) {
            // A year's note (0), or one of a year still to take its openings
            // as carried (below 0), asks for every party.
            whole = whole || n.party <= 0;
            if (n.party > 0)
                only.insert(n.party);
        }
    }
    // Whether a read of what this asks covers what other asks.
    bool covers(const Asked &other) const
    {
        return whole || (!other.whole && std::includes(only.begin(), only.end(), other.only.begin(), other.only.end()));
    }
    // What other asks, asked as well.
    void add(const Asked &other)
    {
        whole = whole || other.whole;
        only.insert(other.only.begin(), other.only.end());
    }
};

// One side of a carry of `from` into `to`.
struct SideCarry {
    fs::path companyDir;
    QString from, to;
    fs::path toDir, toGest, cartera;
    PartyKind kind = PartyKind::Client;
    YearCurrencies *currencies = nullptr;

    InvoiceSide side() const { return sideOf(kind); }

    // The company's record as the writer, the later year's register attached
    // as "llevado", and the year before's, only read, for the parties the
    // later year takes in.
    dao::Database writer() const
    {
        dao::Database db = dao::Database::open(cartera);
        try {
            db.attach(toGest, QStringLiteral("llevado"));
        } catch (const dao::Error &e) {
            throw CarryBlocked(to, toGest, e);
        }
        attachYearBefore(db, companyDir, from);
        return db;
    }
    // Its transaction begun as the writer, or refused as held past the wait.
    void begin(std::optional<dao::Transaction> &t, dao::Database &db) const
    {
        try {
            t.emplace(db);
        } catch (const dao::Error &e) {
            if (dao::causeOf(e.code()) == dao::Cause::InUse)
                throw CarryBlocked(from, e.file().empty() ? cartera : e.file(), e);
            throw;
        }
    }

    // What a carry decides on in the later year's register (the writer's
    // "llevado"), read once in its transaction: its parties, its record of
    // the year before's, and what it was carried.
    struct LaterYear {
        YearParties::SharedRegister entries;
        store::PartiesKnown known;
        CarryRows carried;
    };
    LaterYear laterYear(dao::Database &db) const
    {
        const QString gest = QStringLiteral("llevado");
        LaterYear out;
        out.entries = YearParties::readRegister(db, gest + u'.' + registerTable(kind), kind);
        out.known = store::partiesKnown(db, gest, side(), from);
        out.carried = readCarried(db, gest, kind);
        return out;
    }

    // Whether the later year takes its openings as carried from `from` now
    // (db the writer, in its transaction): a later year that never took them
    // so takes them as they stand, from what the whole year closes.
    bool establishes(dao::Database &db, const LaterYear &later) const
    {
        return !later.carried.count(markerOf(from)) || closesKeptFor(db, kind, from);
    }

    // Writes what closes (read with the notes read) carries into the later
    // year in db's transaction, and takes those notes away.
    Applied write(dao::Database &db, const LedgerCloses &closes, const Asked &asked, bool establish,
        const std::vector<store::MovedClose> &read, LaterYear &&later) const
    {
        const QString gest = QStringLiteral("llevado");
        YearParties parties(companyDir, to, toDir, kind);
        parties.setRegister(from, closes.yearRegister);
        parties.setRegister(to, std::move(later.entries));
        KnownParties known(db, gest, kind, from, std::move(later.known));
        parties.setKnown(to, known.known());
        if (from != store::yearFrom(to, -1))
            parties.followsAcross(from);
        const CarryRows carried = carriedNow(closes, from, parties, *currencies, asked.whole);
        PartyCopies copies(db, kFromRegister, gest, kind);
        const Applied applied = establish
            ? establishFrom(db, gest, kind, from, closes, carried, parties, *currencies, known, &copies)
            : apply(db, gest, kind, from, closes, carried, asked.whole ? nullptr : &asked.only, parties, *currencies,
                false, known, &copies, &later.carried);
        noteMoved(db, side(), to, applied);
        store::closesCarried(db, QStringLiteral("main"), read);
        return applied;
    }

    // Beside others' work: the closes read with their notes at one moment,
    // then written where no carry that read after them has written since
    // (one of the notes read still stands as read): a note made again
    // meanwhile stays for the next read, as one made anew. Where each note
    // read was taken away, another program carried what they noted, and
    // what was noted since is the next read's. Nothing where the notes read
    // were made again since and none stands (what they ask is added to
    // asked, for the next try), or a note made meanwhile asks for more than
    // it read.
    std::optional<Applied> beside(Asked &asked) const
    {
        std::vector<store::MovedClose> read;
        const LedgerCloses closes = closesOf(
            companyDir, from, kind, asked.whole ? nullptr : &asked.only, [&](dao::Database &db, const QString &schema) {
                if (!schema.isEmpty())
                    read = store::closesMovedOf(db, schema, from, side());
            });
        if (read.empty())
            return Applied {}; // carried meanwhile by another program
        const Asked readAsks(read);
        if (!asked.covers(readAsks)) {
            asked.add(readAsks);
            return std::nullopt;
        }
        // A party the year's register lacks is a whole year's word: what
        // nobody is goes with the year's every party.
        if (!asked.whole && std::any_of(asked.only.begin(), asked.only.end(), [&](qint64 p) {
                return !closes.yearRegister->count(p);
            })) {
            asked.whole = true;
            return std::nullopt;
        }
        dao::Database db = writer();
        const store::ClosesCarrying quiet;
        std::optional<dao::Transaction> t;
        begin(t, db);
        switch (store::notesSince(db, QStringLiteral("main"), read)) {
        case store::NotesSince::Taken:
            return Applied {};
        case store::NotesSince::MadeAgain:
            return std::nullopt;
        case store::NotesSince::Standing:
            break;
        }
        LaterYear later = laterYear(db);
        const bool establish = establishes(db, later);
        if (establish && !asked.whole)
            return holdingIn(db, *t);
        Applied applied = write(db, closes, asked, establish, read, std::move(later));
        t->commit();
        return applied;
    }

    // Holding the writer's place first: no note can be made while the
    // closes are read under it, so one read (two, where a party noted is not
    // in the year's register) is all it takes. Others' saves wait for this
    // read and write alone.
    Applied holding() const
    {
        dao::Database db = writer();
        const store::ClosesCarrying quiet;
        std::optional<dao::Transaction> t;
        begin(t, db);
        return holdingIn(db, *t);
    }

    // The same in db's transaction t, begun as the writer.
    Applied holdingIn(dao::Database &db, dao::Transaction &t) const
    {
        const std::vector<store::MovedClose> read = store::closesMovedOf(db, QStringLiteral("main"), from, side());
        if (read.empty())
            return {};
        Asked asked(read);
        LaterYear later = laterYear(db);
        const bool establish = establishes(db, later);
        asked.whole = asked.whole || establish;
        LedgerCloses closes = closesOf(companyDir, from, kind, asked.whole ? nullptr : &asked.only);
        if (!asked.whole && std::any_of(asked.only.begin(), asked.only.end(), [&](qint64 p) {
                return !closes.yearRegister->count(p);
            })) {
            asked.whole = true;
            closes = closesOf(companyDir, from, kind, nullptr);
        }
        Applied applied = write(db, closes, asked, establish, read, std::move(later));
        t.commit();
        return applied;
    }
};

// How many times a carry reads beside others before it holds them off: a
// read under the writer's place keeps every other program's save waiting,
// but each read beside them that another's commit spoils is paid again
// (late_work_bench: three tries cost a read 1.6 times one).
constexpr int kBesideTries = 1;

// What the later year's register took in, in the interface language: the
// heading (%1 the later year, %2 the year before, %3 how many), a line a
// party with what it opens at.
constexpr strings::CountedText ClientsAdopted {1669, 1670}, SuppliersAdopted {1672, 1671};

QString adoptedNotice(
    PartyKind kind, const QString &from, const QString &to, const std::vector<Adopted> &adopted, bool wholeUnits)
{
    const auto count = static_cast<qint64>(adopted.size());
    QString out
        = strings::str(kind == PartyKind::Client ? ClientsAdopted : SuppliersAdopted, count).arg(to, from).arg(count);
    for (const Adopted &a : adopted)
        out += QStringLiteral("\n- ") + a.name + QStringLiteral(" (") + formatAmount(a.amount, wholeUnits) + u')';
    return out;
}

// Carries the noted closes of `from` into `to`, the year after it or the
// year after the years gone since (acrossGone()), which both are in place. What nobody of the later year is, is told.
//
// A carry first reads the closes with their notes at one moment, beside
// others' work, and writes what they carry where no carry that read after it
// wrote meanwhile (a note it read still stands as read); where every note it
// read was taken away, another program carried them. Where the notes it read
// were made again since, and none stands, it reads again (kBesideTries),
// then holding the writer's place of the record and the later year's
// register: a read that ends however busy others are, never one that waits
// for the year to stand still.
QString carryYear(
    const fs::path &companyDir, const QString &from, const QString &to, const std::vector<store::MovedClose> &notes)
{
    const bool toWholeUnits = keepsWholeUnits(companyDir, to);
    YearCurrencies currencies(companyDir, to, toWholeUnits);
    SideCarry carry;
    carry.companyDir = companyDir;
    carry.from = from;
    carry.to = to;
    carry.toDir = lookedAtFor(companyDir, to);
    carry.toGest = text::resolvePath(carry.toDir / "gest.mdb");
    carry.cartera = text::resolvePath(companyDir / "cartera.mdb");
    carry.currencies = &currencies;
    QStringList lines, told;
    for (const PartyKind kind : kKinds) {
        std::vector<store::MovedClose> hinted;
        for (const store::MovedClose &n : notes)
            if (n.side == sideOf(kind))
                hinted.push_back(n);
        if (hinted.empty())
            continue;
        carry.kind = kind;
        // Beside others (kBesideTries), each read asking what the notes read
        // before asked too; then holding them off.
        Asked asked(hinted);
        std::optional<Applied> applied;
        for (int tries = 0; tries < kBesideTries && !applied; ++tries)
            applied = carry.beside(asked);
        if (!applied)
            applied = carry.holding();
        lines << nobodyNotice(kind, from, applied->told, toWholeUnits);
        if (!applied->adopted.empty())
            told << adoptedNotice(kind, from, to, applied->adopted, toWholeUnits);
    }
    if (!lines.isEmpty())
        told.prepend(strings::str(CarriedLateHeading).arg(to, from) + QStringLiteral("\n- ")
            + lines.join(QStringLiteral("\n- ")));
    return told.join(QStringLiteral("\n\n"));
}

// Takes the openings of `to` as carried from what `from` closes now, where
// it does not yet, each side on its own. Afresh (a year `from` made now, in
// the gap before `to`), what `to` keeps of an earlier year of that number
// goes first: its openings are taken as they stand from this one.
void establishPair(const fs::path &companyDir, const QString &from, const QString &to, bool afresh = false)
{
    const fs::path toDir = lookedAtFor(companyDir, to);
    const fs::path toGest = text::resolvePath(toDir / "gest.mdb");
    YearCurrencies currencies(companyDir, to, keepsWholeUnits(companyDir, to));
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    const QString gest = QStringLiteral("llevado");
    for (const PartyKind kind : kKinds) {
        if (!afresh && takesCarriesFrom(toGest, kind, from)) {
            dao::Database record = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
            if (!closesKeptFor(record, kind, from))
                continue;
        }
        const LedgerCloses closes = closesOf(companyDir, from, kind, nullptr);
        YearParties parties(companyDir, to, toDir, kind);
        parties.setRegister(from, closes.yearRegister);
        // What `to` noted of an earlier year of that number is no word on this one.
        if (afresh)
            parties.setKnown(to, {});
        const CarryRows now = carriedNow(closes, from, parties, currencies, true);
        dao::Database db = dao::Database::open(cartera);
        db.attach(toGest, gest);
        attachYearBefore(db, companyDir, from);
        const store::ClosesCarrying quiet;
        dao::Transaction t(db);
        // Another program may have taken them meanwhile.
        if (afresh || closesKeptFor(db, kind, from) || !takesCarriesFrom(db, gest, kind, from)) {
            PartyCopies copies(db, kFromRegister, gest, kind);
            KnownParties known(db, gest, kind, from);
            noteMoved(db, sideOf(kind), to,
                establishFrom(db, gest, kind, from, closes, now, parties, currencies, known, &copies, afresh));
        }
        t.commit();
    }
}

} // namespace

bool carriedByHand(NobodyWhy why)
{
    return why == NobodyWhy::Unread || why == NobodyWhy::NumberUnknown || why == NobodyWhy::SaidNone;
}

QStringList nobodyNotice(
    PartyKind kind, const QString &from, const std::vector<LedgerCloses::Nobody> &rows, bool wholeUnits)
{
    const bool clients = kind == PartyKind::Client;
    QStringList out;
    for (const LedgerCloses::Nobody &row : rows) {
        const QString amount = formatAmount(row.amount, wholeUnits);
        // A movement's party was looked for in `from`, a close's in the year after it.
        const QString why
            = !row.whyTold.isEmpty() ? row.whyTold : nobodyWhyText(kind, row.why, row.movement ? from : nextYear(from));
        out << (row.movement ? strings::str(clients ? ClientRowOfNobody : SupplierRowOfNobody)
                                   .arg(row.data.toDisplay(), row.concepto, amount, row.party, why)
                : carriedByHand(row.why)
                ? strings::str(clients ? ClientCloseByHand : SupplierCloseByHand).arg(from, row.party, amount, why)
                : strings::str(clients ? ClientCloseOfNobody : SupplierCloseOfNobody)
                      .arg(from, row.party, amount, why, nextYear(from)));
    }
    return out;
}

QString unplacedNotice(const store::YearContext &year, PartyKind kind)
{
    const fs::path file = text::resolvePath(year.yearDir / "gest.mdb");
    if (!text::pathExists(file))
        return {};
    struct Row {
        QString year;
        qint64 number = 0;
        Currency amount;
        NobodyWhy why = NobodyWhy::None;
    };
    std::vector<Row> rows;
    {
        dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
        if (!db.tableExists(store::kCarriedTable.toString()))
            return {};
        dao::Statement st = db.prepare(QStringLiteral("SELECT Ejercicio, Origen, Llevado, Motivo FROM %1 WHERE In_Out "
                                                      "= ? AND Origen <> 0 AND Destino = 0 AND Llevado <> 0 "
                                                      "ORDER BY Ejercicio, Origen")
                                           .arg(carriedTable(QStringLiteral("main"))));
        st.bind({inOut(kind)});
        while (st.next())
            rows.push_back({st.column(0).toString(), st.column(1).toLong(), st.column(2).toCurrency(),
                static_cast<NobodyWhy>(st.column(3).toLong())});
    }
    if (rows.empty())
        return {};
    const QString before = store::yearFrom(year.year(), -1);
    YearParties parties(year, kind);
    QString out
        = strings::str(kind == PartyKind::Client ? ClientsUnplaced : SuppliersUnplaced).arg(before, year.year());
    for (const Row &r : rows) {
        QString why;
        if (r.year == before) {
            RowOwner owner = parties.owner(before, r.number);
            if (owner.why != r.why)
                owner = {std::nullopt, r.why, {}, year.year()};
            why = parties.whyText(owner);
        } else {
            // What the year before's treasury collected of an invoice whose party nobody of it is.
            why = nobodyWhyText(kind, r.why, before);
        }
        out += QStringLiteral("\n- ") + parties.toldName(r.year, r.number) + QStringLiteral(": ")
            + formatAmount(r.amount, year.wholeUnits) + QStringLiteral(" (") + why + u')';
    }
    return out;
}

namespace {

// `to`, the company's year after the years gone since `from` (`gone` the
// first of them), takes its openings as carried from `from`, in one
// transaction over the company's record and its register: what it was
// carried from the last year gone goes, and what `gone` was carried from
// `from`, as kept when they went, stands in its place, each party of the
// last year gone it went to as the party of `to` that one is (its carried
// rows, else its record; else found again). The openings stay as they are:
// the gone years' own work is in them, carried.
void bridgeGone(
    const fs::path &companyDir, const fs::path &cartera, const QString &from, const QString &gone, const QString &to)
{
    const QString last = store::yearFrom(to, -1);
    const fs::path toGest = text::resolvePath(lookedAtFor(companyDir, to) / "gest.mdb");
    const QString main = QStringLiteral("main"), gest = QStringLiteral("llevado");
    dao::Database db = dao::Database::open(cartera);
    try {
        db.attach(toGest, gest);
    } catch (const dao::Error &e) {
        throw CarryBlocked(to, toGest, e);
    }
    const store::ClosesCarrying quiet;
    dao::Transaction t(db);
    for (const PartyKind kind : kKinds) {
        const InvoiceSide side = sideOf(kind);
        const std::vector<store::GoneCarried> kept = store::goneCarried(db, main, side, gone);
        if (kept.empty() || kept.front().rowYear != from || !takesCarriesFrom(db, gest, kind, last))
            continue;
        const CarryRows then = readCarried(db, gest, kind);
        const store::PartiesKnown known = store::partiesKnown(db, gest, side, last);
        const auto partyAfter = [&](qint64 party) {
            if (party <= 0)
                return party;
            if (const auto it = then.find({yearKept(last), party}); it != then.end())
                return it->second.destino;
            if (const auto it = known.decided.find(party); it != known.decided.end() && it->second > 0)
                return it->second;
            return kRebase;
        };
        const QString table = carriedTable(gest);
        db.execute(QStringLiteral("DELETE FROM %1 WHERE In_Out = ?").arg(table), {inOut(kind)});
        dao::Statement write
            = db.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (In_Out, Ejercicio, Origen, Cierre, Destino, "
                                        "Llevado, Motivo) VALUES (?, ?, ?, ?, ?, ?, ?)")
                             .arg(table));
        store::PartyNotes notes(db, gest, side, from);
        for (const store::GoneCarried &r : kept) {
            if (r.number == 0) {
                write.bind({inOut(kind), from, qint64(0), Currency(), qint64(0), Currency(), 0}).execute();
                continue;
            }
            const qint64 destino = partyAfter(r.destino);
            write.bind({inOut(kind), r.rowYear, r.number, r.cierre, destino, r.llevado, r.why}).execute();
            if (r.rowYear == from && destino > 0)
                notes.note(r.number, destino);
        }
    }
    store::dropGoneCarried(db, main, gone);
    t.commit();
}

// The year the closes of `from` carry into where the year after it is not
// the company's: the company's next year after it, where it took its
// openings as carried from the last one gone and what the first one gone
// was carried was kept (taken across first, bridgeGone()), or where it was
// taken across already. None for a year after upTo, or where nothing says so.
std::optional<QString> acrossGone(YearsInPlace &look, const fs::path &cartera, const QString &from, const QString &upTo)
{
    const QString gone = nextYear(from);
    QString to = nextYear(gone);
    while (to <= upTo && !look.has(to))
        to = nextYear(to);
    if (to > upTo)
        return std::nullopt;
    if (!look(to))
        throw CarryBlocked::away(look.companyDir(), to);
    bool kept = false;
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
            kept = kept || !store::goneCarried(db, QStringLiteral("main"), side, gone).empty();
    }
    if (kept) {
        try {
            bridgeGone(look.companyDir(), cartera, from, gone, to);
        } catch (const dao::Error &e) {
            throw CarryBlocked(to, lookedAtFor(look.companyDir(), to), e);
        }
    }
    const fs::path toGest = text::resolvePath(lookedAtFor(look.companyDir(), to) / "gest.mdb");
    for (const PartyKind kind : kKinds)
        if (takesCarriesFrom(toGest, kind, from))
            return to;
    return std::nullopt;
}

// The company's years either side of year, as the list names them; empty
// where there is none, or the list is no answer.
void yearsEitherSide(YearsInPlace &look, const QString &year, GoneKept &out)
{
    for (const QString &y : look.listed().value_or(std::vector<QString> {})) {
        if (y < year && (out.before.isEmpty() || y > out.before))
            out.before = y;
        if (y > year && (out.after.isEmpty() || y < out.after))
            out.after = y;
    }
}

} // namespace

GoneKept keptAtGoing(dao::Database &db, const QString &schema, const fs::path &companyDir, const QString &year)
{
    GoneKept out;
    YearsInPlace look(companyDir);
    yearsEitherSide(look, year, out);
    if (out.before.isEmpty() || out.after.isEmpty())
        return out;
    const QString prior = store::yearFrom(year, -1);
    YearCurrencies currencies(companyDir);
    out.toAfter = currencies.conversion(year, out.after);
    for (const PartyKind kind : kKinds) {
        const CarryRows rows = readCarried(db, schema, kind);
        // Carried from the company's year before, or from a year gone in
        // between whose own carry is kept (taken through it by keepGone()).
        const QString from = rows.count(markerOf(out.before))    ? out.before
            : prior != out.before && rows.count(markerOf(prior)) ? prior
                                                                 : QString();
        if (from.isEmpty())
            continue;
        std::vector<store::GoneCarried> &kept = out.rows[sideOf(kind)];
        kept.push_back({from, 0, {}, 0, {}, 0});
        for (const auto &[key, row] : rows)
            if (key.second != 0)
                kept.push_back({key.first, key.second, row.cierre, row.destino,
                    currencies.between(row.llevado, year, out.after), row.motivo});
    }
    return out;
}

namespace {

// The rows of `first`, whose parties went to parties of `mid`, taken on
// through `second`'s rows of `mid`: each goes where its party of `mid` went
// (found again where that one went nowhere kept), Llevado as `convert` says.
std::vector<store::GoneCarried> through(const std::vector<store::GoneCarried> &first,
    const std::vector<store::GoneCarried> &second, const QString &mid, const std::function<Currency(Currency)> &convert)
{
    std::map<qint64, qint64> onward;
    for (const store::GoneCarried &r : second)
        if (r.rowYear == yearKept(mid) && r.number != 0)
            onward[r.number] = r.destino;
    std::vector<store::GoneCarried> out;
    for (store::GoneCarried r : first) {
        if (r.number != 0) {
            if (r.destino > 0) {
                const auto it = onward.find(r.destino);
                r.destino = it != onward.end() ? it->second : kRebase;
            }
            r.llevado = convert(r.llevado);
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The openings of the year's clients and suppliers, as one digest: another
// digest, another opening typed since.
QString openingsDigest(const fs::path &companyDir, const QString &year)
{
    dao::Database db
        = dao::Database::open(text::resolvePath(lookedAtFor(companyDir, year) / "gest.mdb"), dao::OpenMode::ReadOnly);
    const QString main = QStringLiteral("main");
    store::RowsDigest digest;
    dao::ReadTransaction read(db);
    for (const PartyKind kind : kKinds) {
        const QString table = registerTable(kind);
        digest.label(table);
        if (db.tableExists(table) && store::registerKeepsBalance(db, main, table))
            digest.add(db,
                QStringLiteral("SELECT %1, coalesce(saldo, 0) FROM %2 ORDER BY %1")
                    .arg(registerKey(kind), dao::sqlName(table)));
    }
    return QString::fromLatin1(digest.result().toHex());
}

} // namespace

GoneKept awayAtGoing(const fs::path &companyDir, const QString &year)
{
    GoneKept out;
    YearsInPlace look(companyDir);
    yearsEitherSide(look, year, out);
    const QString before = store::yearFrom(year, -1);
    if (out.before != before || out.after.isEmpty() || !look(out.after))
        return GoneKept {};
    out.unknown = store::MoveUnknown {year, before, out.after, openingsDigest(companyDir, out.after)};
    // Where the year before has not moved since its last carry into it, it
    // was carried what the year before closes now: kept so, each party to be
    // found again in the year after (keepGone() keeps them only where no
    // move stands).
    try {
        YearCurrencies currencies(companyDir);
        for (const PartyKind kind : kKinds) {
            const LedgerCloses closes = closesOf(companyDir, before, kind, nullptr);
            std::vector<store::GoneCarried> &kept = out.rows[sideOf(kind)];
            kept.push_back({before, 0, {}, 0, {}, 0});
            for (const auto &[party, close] : closes.parties)
                if (close.amount != Currency())
                    kept.push_back(
                        {before, party, close.amount, kRebase, currencies.between(close.amount, before, out.after), 0});
        }
    } catch (const CarryBlocked &) {
        out.rows.clear();
    } catch (const dao::Error &) {
        out.rows.clear();
    }
    return out;
}

void keepGone(dao::Database &db, const QString &schema, const QString &year, const GoneKept &kept)
{
    if (!store::closesMovedKept(db, schema))
        return;
    store::dropGoneCarried(db, schema, year);
    store::dropMoveUnknown(db, schema, year);
    if (kept.unknown && store::closesMovedStand(db, schema, kept.unknown->before)) {
        store::keepMoveUnknown(db, schema, *kept.unknown);
        return;
    }
    if (kept.rows.empty())
        return;
    const QString prior = store::yearFrom(year, -1), next = nextYear(year), under = nextYear(kept.before);
    // Converted as read before the transaction: no file is read within it.
    const auto toAfter = [&](Currency c) { return kept.toAfter ? fromOtherCurrency(c, *kept.toAfter) : c; };
    const auto same = [](Currency c) { return c; };
    std::map<store::InvoiceSide, std::vector<store::GoneCarried>> chains;
    for (const auto &[side, rows] : kept.rows) {
        std::vector<store::GoneCarried> chain = rows;
        // Carried from the year gone before it: what that one was carried
        // from the company's year before, kept, is taken on through it.
        if (chain.front().rowYear == prior && prior != kept.before) {
            const std::vector<store::GoneCarried> earlier = store::goneCarried(db, schema, side, under);
            if (earlier.empty() || earlier.front().rowYear != kept.before)
                continue;
            chain = through(earlier, chain, prior, toAfter);
        }
        // Years gone after it whose carry from it is kept: taken through them.
        if (next != kept.after) {
            const std::vector<store::GoneCarried> later = store::goneCarried(db, schema, side, next);
            if (later.empty() || later.front().rowYear != year)
                continue;
            chain = through(chain, later, year, same);
        }
        chains[side] = std::move(chain);
    }
    if (next != kept.after)
        store::dropGoneCarried(db, schema, next);
    store::dropGoneCarried(db, schema, under);
    for (const auto &[side, rows] : chains)
        store::keepGoneCarried(db, schema, side, under, rows);
}

QStringList carryClosesUpTo(const fs::path &companyDir, const QString &upTo)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    QStringList told;
    if (!text::pathExists(cartera))
        return told;
    std::optional<QString> first;
    bool pending = false;
    std::vector<store::MoveUnknown> unknown;
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        const std::vector<store::MovedClose> notes = store::closesMoved(db, QStringLiteral("main"), upTo);
        if (!notes.empty())
            first = notes.front().year;
        pending = std::any_of(
            notes.begin(), notes.end(), [](const store::MovedClose &n) { return n.party == store::kPartsToTake; });
        unknown = store::movesUnknown(db, QStringLiteral("main"), upTo);
    }
    // A move a let-go could not take across: told at every read until the
    // clerk corrects an opening of the year after the one gone.
    const auto tellUnknown = [&] {
        for (const store::MoveUnknown &move : unknown) {
            std::optional<QString> now;
            try {
                now = openingsDigest(companyDir, move.after);
            } catch (const dao::Error &) {
                // Unread, it is not known corrected: told still.
            }
            if (!now || *now == move.openings) {
                told << strings::str(OpeningsLackMoveUnknown).arg(move.before, move.gone, move.after);
                continue;
            }
            dao::Database db = dao::Database::open(cartera);
            dao::Transaction t(db);
            store::dropMoveUnknown(db, QStringLiteral("main"), move.gone);
            t.commit();
        }
    };
    if (!first) {
        tellUnknown();
        return told;
    }
    // Years back after the company's first reckoning take their openings as
    // carried first, latest first, as an opening takes them.
    if (pending)
        establishPending(companyDir, cartera);
    // Each year from the earliest noted when the read began, once, earliest
    // first: what its carry notes in the year after it is carried in turn;
    // what others note meanwhile in a year passed is for the next read. A
    // year after a gap carries into nothing until the gap is made.
    YearsInPlace look(companyDir);
    for (QString from = *first; from < upTo; from = nextYear(from)) {
        for (int tries = 0;; ++tries) {
            // Only a year of the company's carries, into the year after it
            // where that is one too: a list that is no answer stops the read.
            std::optional<QString> to;
            try {
                if (look.has(from))
                    to = look.has(nextYear(from)) ? std::optional(nextYear(from))
                                                  : acrossGone(look, cartera, from, upTo);
            } catch (const text::ItemFileError &e) {
                throw CarryBlocked(e);
            }
            if (!to)
                break;
            for (const QString &year : {from, *to})
                if (!look(year))
                    throw CarryBlocked::away(companyDir, year);
            std::vector<store::MovedClose> notes;
            {
                dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
                for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
                    for (store::MovedClose &n : store::closesMovedOf(db, QStringLiteral("main"), from, side))
                        notes.push_back(std::move(n));
            }
            if (notes.empty())
                break;
            try {
                if (const QString paragraph = carryYear(companyDir, from, *to, notes); !paragraph.isEmpty())
                    told << paragraph;
                break;
            } catch (const CarryBlocked &e) {
                // A file of the two years deleted or made again since the
                // carry opened it: the years are looked at afresh.
                if (e.cause() != dao::Cause::Gone || tries >= 2)
                    throw;
            } catch (const dao::Error &e) {
                if (dao::causeOf(e.code()) != dao::Cause::Gone || tries >= 2)
                    throw;
            }
            look = YearsInPlace(companyDir);
        }
    }
    tellUnknown();
    return told;
}

QStringList carryClosesOf(const store::YearContext &ctx)
{
    if (!ctx.TresoreriaActiva)
        return {};
    return carryClosesUpTo(ctx.companyDir, ctx.year());
}

CarriedInto carryIntoNewYear(const fs::path &companyDir, const QString &from, const QString &to, bool toWholeUnits,
    const fs::path &toDir, PartyKind kind)
{
    CarriedInto out;
    LedgerCloses closes = ledgerCloses(store::YearContext::forYear(lookedAtFor(companyDir, from)), kind);
    out.unread = closes.unread;
    out.unfollowed = std::move(closes.unfollowed);
    // The new year is the creation's alone: its register is read where it is written.
    dao::Database db = store::openFile(toDir / "gest.mdb");
    dao::Transaction t(db);
    const QString main = QStringLiteral("main");
    // The new year's record starts here: every party of the copy is the year
    // before's of its number, whatever either year calls her later.
    store::knowEveryPartyCopied(db, main, sideOf(kind), from, registerTable(kind), registerKey(kind));
    KnownParties known(db, main, kind, from);
    YearParties parties(companyDir, to, toDir, kind);
    parties.setRegister(from, closes.yearRegister);
    parties.setRegister(to, YearParties::readRegister(db, registerTable(kind), kind));
    parties.setKnown(to, known.known());
    YearCurrencies currencies(companyDir, to, toWholeUnits);
    const CarryRows now = carriedNow(closes, from, parties, currencies, true);
    // The register copied from the year before keeps what that year was
    // carried: the new one is carried from nothing.
    if (db.tableExists(store::kCarriedTable.toString()))
        db.execute(
            QStringLiteral("DELETE FROM %1 WHERE In_Out = ?").arg(carriedTable(QStringLiteral("main"))), {inOut(kind)});
    if (store::registerKeepsBalance(db, QStringLiteral("main"), registerTable(kind)))
        db.execute(QStringLiteral("UPDATE %1 SET saldo = 0").arg(registerTable(kind)));
    out.nobodys = apply(db, main, kind, from, closes, now, nullptr, parties, currencies, false, known).told;
    t.commit();
    return out;
}

std::vector<QString> establishCarries(const fs::path &companyDir, const std::optional<QString> &from)
{
    YearsInPlace look(companyDir);
    // A year made again in a gap: what was kept of the years gone there,
    // under the first of them, is no word on it.
    if (const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb"); from && text::pathExists(cartera)) {
        QString before;
        for (const QString &y : look.listed().value_or(std::vector<QString> {}))
            if (y < *from && y > before)
                before = y;
        dao::Database db = dao::Database::open(cartera);
        dao::Transaction t(db);
        store::dropGoneCarried(db, QStringLiteral("main"), *from);
        if (!before.isEmpty())
            store::dropGoneCarried(db, QStringLiteral("main"), nextYear(before));
        t.commit();
    }
    const std::vector<QString> years
        = from ? std::vector<QString> {*from} : look.listed().value_or(std::vector<QString> {});
    std::vector<QString> left;
    for (const QString &year : years) {
        const QString next = nextYear(year);
        if (!look.isListed(next))
            continue;
        if (!look(year) || !look(next)) {
            left.push_back(year);
            continue;
        }
        try {
            establishPair(companyDir, year, next, from.has_value());
        } catch (const SaveRefused &) {
            // A year it needs cannot be read: left for later.
            left.push_back(year);
        } catch (const dao::Error &) {
            left.push_back(year);
        }
    }
    return left;
}

namespace {

// A year left at the first reckoning (its pair away) is reckoned as soon
// as it and the year after it are in place, before anything typed in it may
// count as carried: its openings taken as they stand, then its notes that
// say so taken away.
void establishPending(const fs::path &companyDir, const fs::path &cartera)
{
    std::vector<store::MovedClose> pending;
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        for (store::MovedClose &n : store::closesMoved(db, QStringLiteral("main")))
            if (n.party == store::kPartsToTake)
                pending.push_back(std::move(n));
    }
    // Latest year first: a year takes its openings as carried from what the
    // year before it closes as it stands, before what was typed into an
    // earlier year meanwhile moves that close, so the move is carried on.
    std::vector<QString> years;
    for (const store::MovedClose &n : pending)
        if (std::find(years.begin(), years.end(), n.year) == years.end())
            years.push_back(n.year);
    std::sort(years.begin(), years.end(), std::greater<>());
    YearsInPlace look(companyDir);
    for (const QString &year : years) {
        const QString next = nextYear(year);
        if (!look.isListed(year) || !look.isListed(next) || !look(year) || !look(next))
            continue;
        try {
            establishPair(companyDir, year, next);
        } catch (const SaveRefused &) {
            continue;
        } catch (const dao::Error &) {
            continue;
        }
        std::vector<store::MovedClose> taken;
        for (const store::MovedClose &n : pending)
            if (n.year == year)
                taken.push_back(n);
        dao::Database db = dao::Database::open(cartera);
        dao::Transaction t(db);
        store::closesCarried(db, QStringLiteral("main"), taken);
        t.commit();
    }
}

// The years left by establishCarries() noted to be reckoned when they and
// the years after them are in place, in the record (made first, starting
// the notes); what one in place closes now is kept as what the year after
// it was carried, as far as anyone can tell when it is back.
void keepLeft(const fs::path &companyDir, const fs::path &cartera, const std::vector<QString> &left, bool startNotes)
{
    std::map<std::pair<QString, PartyKind>, std::vector<store::CloseAtLeaving>> leaving;
    YearsInPlace look(companyDir);
    for (const QString &year : left) {
        if (!look(year))
            continue;
        for (const PartyKind kind : kKinds) {
            try {
                leaving[{year, kind}] = leavingOf(closesOf(companyDir, year, kind, nullptr), year);
            } catch (const SaveRefused &) {
                // Unread: the year after takes its openings as they stand when back.
            } catch (const dao::Error &) {
            }
        }
    }
    dao::Database db = dao::Database::open(cartera);
    dao::Transaction t(db);
    if (startNotes)
        store::createClosesMoved(db, QStringLiteral("main"));
    else if (!store::closesMovedKept(db, QStringLiteral("main")))
        return;
    for (const QString &year : left)
        for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
            store::noteClosesMoved(db, QStringLiteral("main"), side, year, store::kPartsToTake);
    for (const auto &[yearKind, closes] : leaving)
        store::keepClosesAtLeaving(db, QStringLiteral("main"), sideOf(yearKind.second), yearKind.first, closes);
    t.commit();
}

} // namespace

void reckonYearsBack(const fs::path &companyDir)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (text::pathExists(cartera))
        establishPending(companyDir, cartera);
}

void startCarrying(const fs::path &companyDir)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!text::pathExists(cartera))
        return;
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        if (store::closesMovedKept(db, QStringLiteral("main"))) {
            db.close();
            establishPending(companyDir, cartera);
            return;
        }
    }
    keepLeft(companyDir, cartera, establishCarries(companyDir), true);
}

void keepYearsLeft(const fs::path &companyDir, const std::vector<QString> &left)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    if (!left.empty() && text::pathExists(cartera))
        keepLeft(companyDir, cartera, left, false);
}

} // namespace shell
