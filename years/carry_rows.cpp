#include "years/carry_rows.h"

#include "store/closes_moved.h"
#include "store/invoice_rows.h"
#include "store/portfolio_sides.h"

#include <algorithm>
#include <unordered_map>

namespace shell {

using store::InvoiceSide;
using text::Currency;

InvoiceSide sideOf(PartyKind kind)
{
    return kind == PartyKind::Client ? InvoiceSide::Issued : InvoiceSide::Received;
}

namespace {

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

} // namespace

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
        addNobodys(rows, closes, [&](const Currency &c) { return currencies.shown(c, from); });
    return rows;
}

void addNobodys(CarryRows &rows, const LedgerCloses &closes, const std::function<Currency(const Currency &)> &carried)
{
    for (const LedgerCloses::Nobody &n : closes.nobodys) {
        Carried &r = rows[{yearKept(n.year), n.number}];
        r.cierre += n.amount;
        r.llevado = carried(r.cierre);
        r.motivo = static_cast<int>(n.why);
    }
}

KnownParties::KnownParties(dao::Database &db, PartyKind kind, QString to, PartiesKnown known)
    : m_known(std::move(known))
    , m_notes(db, QStringLiteral("main"), sideOf(kind), std::move(to))
{
}

void KnownParties::restart(PartiesKnown known)
{
    m_known = std::move(known);
}

void KnownParties::note(qint64 origin, qint64 destino)
{
    const auto it = m_known.decided.find(origin);
    if (it != m_known.decided.end() && it->second == destino)
        return;
    m_notes.note(origin, destino);
    m_known.decided[origin] = destino;
}

PartyCopies::PartyCopies(dao::Database &db, QString fromSchema, QString toSchema, PartyKind kind)
    : m_db(db)
    , m_from(std::move(fromSchema))
    , m_to(std::move(toSchema))
    , m_kind(kind)
{
}

qint64 PartyCopies::copy(qint64 number)
{
    if (!m_insert) {
        const QStringList both = common();
        const QString columns = both.join(QStringLiteral(", "));
        m_insert.emplace(m_db.prepare(
            QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2 WHERE %5 = ?")
                .arg(dao::sqlName(m_to), registerTable(m_kind), columns, dao::sqlName(m_from), registerKey(m_kind))));
    }
    if (m_insert->bind({number}).execute() == 0)
        return 0;
    return m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLong();
}

// The columns both registers keep, but the number and the opening balance.
QStringList PartyCopies::common() const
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

namespace {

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

} // namespace

void tellNobody(std::vector<LedgerCloses::Nobody> &told, const CarryKey &key, const Carried &is,
    const LedgerCloses &closes, YearParties &parties, YearCurrencies &currencies, const QString &from)
{
    if (key.first == from) {
        LedgerCloses::Nobody n;
        n.movement = false;
        n.year = from;
        n.number = key.second;
        n.amount = is.llevado;
        n.party = parties.toldName(from, key.second);
        n.why = static_cast<NobodyWhy>(is.motivo);
        RowOwner owner = parties.owner(from, key.second);
        if (owner.why != n.why)
            owner = {std::nullopt, n.why, {}, parties.openYear()};
        n.whyTold = parties.whyText(owner);
        told.push_back(std::move(n));
        return;
    }
    for (const LedgerCloses::Nobody &m : closes.nobodys)
        if (m.movement && m.year == key.first && m.number == key.second) {
            LedgerCloses::Nobody n = m;
            n.amount = currencies.shown(m.amount, from);
            told.push_back(std::move(n));
        }
}

Applied apply(CarryWrite &w, const LedgerCloses &closes, const CarryRows &carried, const std::set<qint64> *only,
    bool establish, const CarryRows *carriedThen)
{
    const InvoiceSide side = sideOf(w.kind);
    const QString main = QStringLiteral("main");
    const QString from = yearKept(w.from);
    Applied out;
    // Parties of `from` the later year lacks are taken in first, and what
    // the closes carry is reckoned again with them.
    CarryRows withAdopted;
    const CarryRows *rows = &carried;
    if (w.copies && !establish) {
        const std::map<qint64, qint64> adopted
            = adoptNewParties(w.db, from, closes, carried, w.parties, *w.copies, w.known);
        if (!adopted.empty()) {
            withAdopted = carriedNow(closes, from, w.parties, w.currencies, only == nullptr);
            rows = &withAdopted;
            for (const auto &[number, made] : adopted)
                if (const auto it = withAdopted.find({from, number}); it != withAdopted.end())
                    out.adopted.push_back({closes.yearRegister->at(number).nom, it->second.llevado});
        }
    }
    const CarryRows &now = *rows;
    for (const auto &[key, row] : now)
        if (key.first == from && row.destino > 0)
            w.known.note(key.second, row.destino);
    CarryRows readNow;
    const CarryRows &old = carriedThen ? *carriedThen : (readNow = carriedRows(w.db, main, side, w.to));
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
            keys.push_back({from, party});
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

    CarriedWriter write(w.db, main, side, w.to);
    // What the rows add up to once written, from what they added up to.
    CarriedDigest digest(old);
    // Both in the keys' order: each found by walking on.
    auto o = old.begin();
    auto n = now.begin();
    for (const CarryKey &key : keys) {
        while (o != old.end() && less(o->first, key))
            ++o;
        while (n != now.end() && less(n->first, key))
            ++n;
        const Carried then = o == old.end() || less(key, o->first) ? Carried {} : o->second;
        const Carried is = n == now.end() || less(key, n->first) ? Carried {} : n->second;
        // A party to be found again (a year gone between, an import of
        // everything's register): what it was carried goes with the party
        // it is now.
        Carried was = then;
        const bool rebased = was.destino == kFindAgain;
        if (rebased) {
            was.destino = is.destino;
            // Closed at nothing now: she is found by who she is all the same.
            if (is.destino == 0 && key.first == from)
                was.destino = w.parties.ownerOf(from, key.second).value_or(0);
        }
        if (was.sameCarry(is) && !rebased)
            continue;
        if (!establish) {
            if (was.destino > 0)
                out.moved[was.destino] -= was.llevado;
            if (is.destino > 0)
                out.moved[is.destino] += is.llevado;
            if (is.destino == 0 && is.cierre != Currency() && !was.sameCarry(is))
                tellNobody(out.told, key, is, closes, w.parties, w.currencies, from);
        }
        // What the year after reflects of it stays as it was until it is
        // carried on.
        Carried kept = is;
        kept.passedTo = then.passedTo;
        kept.passed = then.passed;
        if (o != old.end() && !less(key, o->first))
            digest.remove(key, then);
        if (is.sameCarry(Carried {}) && kept.passesNothing()) {
            write.drop(key);
        } else {
            write.write(key, kept);
            digest.add(key, kept);
        }
    }
    sealCarried(w.db, main, side, w.to, digest);

    if (store::registerKeepsBalance(w.db, w.gest, registerTable(w.kind))) {
        dao::Statement update
            = w.db.prepare(QStringLiteral("UPDATE %1.%2 SET saldo = coalesce(saldo, 0) + ? WHERE %3 = ?")
                               .arg(dao::sqlName(w.gest), registerTable(w.kind), registerKey(w.kind)));
        for (const auto &[party, amount] : out.moved)
            if (amount != Currency())
                update.bind({amount, party}).execute();
    }
    return out;
}

Applied establishFrom(CarryWrite &w, const LedgerCloses &closes, bool wholeUnits)
{
    const InvoiceSide side = sideOf(w.kind);
    const QString main = QStringLiteral("main");
    const qint64 upTo = store::highestGiven(w.db, kFromRegister, registerTable(w.kind), registerKey(w.kind));
    startFollowing(w.db, main, side, w.to, w.from, wholeUnits, upTo);
    PartiesKnown fresh;
    fresh.upTo = upTo;
    w.known.restart(fresh);
    // What the later year noted of another year is no word on this one: the
    // rule decides each party, and each it finds is noted as hers.
    w.parties.setKnown(w.parties.openYear(), fresh);
    for (const auto &[number, entry] : *closes.yearRegister)
        if (const std::optional<qint64> party = w.parties.ownerOf(w.from, number))
            w.known.note(number, *party);
    w.parties.setKnown(w.parties.openYear(), w.known.known());
    const CarryRows none;
    return apply(w, closes, carriedNow(closes, w.from, w.parties, w.currencies, true), nullptr, true, &none);
}

void noteMoved(dao::Database &db, InvoiceSide side, const QString &to, const Applied &applied)
{
    std::vector<qint64> moved;
    for (const auto &[party, amount] : applied.moved)
        if (amount != Currency())
            moved.push_back(party);
    store::noteClosesMoved(db, QStringLiteral("main"), side, to, moved);
}

} // namespace shell
