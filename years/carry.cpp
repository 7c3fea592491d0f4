#include "years/carry.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "store/closes_moved.h"
#include "store/file_marks.h"
#include "years/carry_rows.h"
#include "years/fiscal_year.h"
#include "years/older.h"
#include "years/record.h"
#include "years/year_currencies.h"

#include <algorithm>
#include <set>

namespace shell {

namespace fs = std::filesystem;
using store::InvoiceSide;
using text::Currency;

namespace {

constexpr PartyKind kKinds[] {PartyKind::Client, PartyKind::Supplier};

QString nextYear(const QString &year)
{
    return store::yearFrom(year, 1);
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
    bool asTheyStand = false; // the year after takes its openings as they stand, where it follows no year
    std::set<qint64> only;
    explicit Asked(const std::vector<store::MovedClose> &notes)
    {
        for (const store::MovedClose &n : notes) {
            // A year's note (0), or one that says how the year after begins
            // to follow it (below 0), asks for every party.
            whole = whole || n.party <= 0;
            asTheyStand = asTheyStand || n.party == store::kPartsToTake;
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
        asTheyStand = asTheyStand || other.asTheyStand;
        only.insert(other.only.begin(), other.only.end());
    }
};

// How the later year takes a carry of `from`, as the record says.
enum class Taking {
    Carried, // it follows `from`: what moved is carried
    Establish, // it follows nothing yet: its openings taken as carried, as they stand
    Nothing, // it follows another year, or none and never will: nothing is carried
};

// One side of a carry of `from` into `to`.
struct SideCarry {
    fs::path companyDir;
    QString from, to;
    fs::path toDir, toGest, cartera;
    PartyKind kind = PartyKind::Client;
    YearCurrencies *currencies = nullptr;
    bool toWholeUnits = false;
    // Whether `to` may begin to follow `from` (the year right after it, or
    // one whose year before went).
    bool mayBegin = false;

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

    // What a carry decides on in the later year, read once in its
    // transaction: its parties, and what the record keeps of it.
    struct LaterYear {
        YearParties::SharedRegister entries;
        std::optional<Follows> follows;
        CarryRows carried;
        bool intact = true; // its rows add up to what was kept
    };
    LaterYear laterYear(dao::Database &db) const
    {
        const QString main = QStringLiteral("main");
        LaterYear out;
        out.entries = YearParties::readRegister(db, QStringLiteral("llevado.") + registerTable(kind), kind);
        out.follows = followsOf(db, main, side(), to);
        if (out.follows && out.follows->before == from) {
            out.carried = carriedRows(db, main, side(), to);
            out.intact = carriedIntact(*out.follows, out.carried);
        }
        return out;
    }

    Taking taking(const LaterYear &later, const Asked &asked) const
    {
        if (later.follows && later.follows->before == from)
            return later.intact ? Taking::Carried : Taking::Establish;
        if (later.follows || !(mayBegin || asked.asTheyStand))
            return Taking::Nothing;
        return Taking::Establish;
    }

    // Writes what closes (read with the notes read) carries into the later
    // year in db's transaction, takes those notes away, and notes what the
    // year before's own rows (fromRows, read with the closes) passed on.
    Applied write(dao::Database &db, const LedgerCloses &closes, const Asked &asked, Taking taking,
        const std::vector<store::MovedClose> &read, LaterYear &&later, const CarryRows &fromRows) const
    {
        const QString main = QStringLiteral("main");
        Applied applied;
        if (taking != Taking::Nothing) {
            YearParties parties(companyDir, to, toDir, kind);
            parties.setRegister(from, closes.yearRegister);
            parties.setRegister(to, std::move(later.entries));
            KnownParties known(db, kind, to, later.follows ? later.follows->known : PartiesKnown {});
            parties.setKnown(to, known.known());
            parties.setFollowed(followedYears(db, main, side()));
            parties.followsFrom(from);
            PartyCopies copies(db, kFromRegister, QStringLiteral("llevado"), kind);
            CarryWrite w {db, QStringLiteral("llevado"), to, kind, from, parties, *currencies, known, &copies};
            const bool whole = asked.whole || taking != Taking::Carried;
            if (taking == Taking::Establish) {
                applied = establishFrom(w, closes, toWholeUnits);
                applied.changed = !later.intact;
            } else {
                applied = apply(w, closes, carriedNow(closes, from, parties, *currencies, whole),
                    whole ? nullptr : &asked.only, false, &later.carried);
            }
            noteMoved(db, side(), to, applied);
            // What the year before's own rows passed on, where it follows a year itself.
            if (!fromRows.empty())
                notePassed(db, main, side(), from, to, fromRows, whole, asked.only);
        }
        store::closesCarried(db, main, read);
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
        CarryRows fromRows;
        const LedgerCloses closes = closesOf(
            companyDir, from, kind, asked.whole ? nullptr : &asked.only, [&](dao::Database &db, const QString &schema) {
                if (schema.isEmpty())
                    return;
                read = store::closesMovedOf(db, schema, from, side());
                fromRows = carriedRows(db, schema, side(), from);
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
        const Taking how = taking(later, asked);
        if (how != Taking::Carried && how != Taking::Nothing && !asked.whole)
            return holdingIn(db, *t);
        Applied applied = write(db, closes, asked, how, read, std::move(later), fromRows);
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
        const QString main = QStringLiteral("main");
        const std::vector<store::MovedClose> read = store::closesMovedOf(db, main, from, side());
        if (read.empty())
            return {};
        Asked asked(read);
        LaterYear later = laterYear(db);
        const Taking how = taking(later, asked);
        asked.whole = asked.whole || (how != Taking::Carried && how != Taking::Nothing);
        const CarryRows fromRows = carriedRows(db, main, side(), from);
        LedgerCloses closes = closesOf(companyDir, from, kind, asked.whole ? nullptr : &asked.only);
        if (!asked.whole && std::any_of(asked.only.begin(), asked.only.end(), [&](qint64 p) {
                return !closes.yearRegister->count(p);
            })) {
            asked.whole = true;
            closes = closesOf(companyDir, from, kind, nullptr);
        }
        Applied applied = write(db, closes, asked, how, read, std::move(later), fromRows);
        t.commit();
        return applied;
    }
};

// How many times a carry reads beside others before it holds them off: a
// read under the writer's place keeps every other program's save waiting,
// but each read beside them that another's commit spoils is paid again
// (late_work_bench: three tries cost a read 1.6 times one).
constexpr int kBesideTries = 1;

// Carries the noted closes of `from` into `to`, the company's year after
// it, which both are in place. What nobody of the later year is, is told.
//
// A carry first reads the closes with their notes at one moment, beside
// others' work, and writes what they carry where no carry that read after it
// wrote meanwhile (a note it read still stands as read); where every note it
// read was taken away, another program carried them. Where the notes it read
// were made again since, and none stands, it reads again (kBesideTries),
// then holding the writer's place of the record and the later year's
// register: a read that ends however busy others are, never one that waits
// for the year to stand still.
QString carryYear(const fs::path &companyDir, const QString &from, const QString &to,
    const std::vector<store::MovedClose> &notes, bool mayBegin)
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
    carry.toWholeUnits = toWholeUnits;
    carry.mayBegin = mayBegin;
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
        if (applied->changed)
            told << strings::str(CarriedRecordChanged).arg(to, from, text::pathText(carry.cartera));
        lines << nobodyNotice(kind, from, to, applied->told, toWholeUnits);
        if (!applied->adopted.empty())
            told << adoptedNotice(kind, from, to, applied->adopted, toWholeUnits);
    }
    if (!lines.isEmpty())
        told.prepend(strings::str(CarriedLateHeading).arg(to, from) + QStringLiteral("\n- ")
            + lines.join(QStringLiteral("\n- ")));
    return told.join(QStringLiteral("\n\n"));
}

// Who follows whom, mended where a step cut short did not write it: a year
// gone between `from` and `to` whose going left the list before it joined
// its neighbours, or `from` made in the gap before `to` and listed before it
// split them; `from` made there afresh (not from the year before it), `to`
// begins to follow it. Whether `to` may begin to follow `from` where it
// follows no year: the year right after it, or one so mended.
// Whether `to` follows a year other than `from` on a side (db's main the record).
bool astray(dao::Database &db, const QString &from, const QString &to)
{
    for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
        if (const QString before = yearFollowed(db, QStringLiteral("main"), side, to);
            !before.isEmpty() && before != from)
            return true;
    return false;
}

bool followInTurn(const fs::path &companyDir, YearsInPlace &look, const QString &from, const QString &to)
{
    bool mayBegin = to == nextYear(from);
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    const QString main = QStringLiteral("main");
    {
        dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        if (!astray(db, from, to))
            return mayBegin;
    }
    dao::Database db = dao::Database::open(cartera);
    const store::ClosesCarrying quiet;
    dao::Transaction t(db);
    for (int mended = 0; mended < 64 && astray(db, from, to); ++mended) {
        for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received}) {
            const std::optional<Follows> f = followsOf(db, main, side, to);
            if (!f || f->before == from)
                continue;
            if (f->before < to && !look.has(f->before)) {
                joinAcross(db, main, f->before);
            } else if (f->before < from) {
                const std::optional<Follows> made = followsOf(db, main, side, from);
                if (made && made->before == f->before) {
                    splitAt(db, main, from, f->before, to);
                } else {
                    stopFollowing(db, main, side, to);
                    mayBegin = true;
                }
            } else {
                stopFollowing(db, main, side, to);
            }
            break;
        }
    }
    t.commit();
    return mayBegin;
}

// The company's year after `from` (look's years), or none.
std::optional<QString> yearAfter(YearsInPlace &look, const QString &from)
{
    std::optional<QString> out;
    for (const QString &y : look.years())
        if (y > from && (!out || y < *out))
            out = y;
    return out;
}

} // namespace

QString carryYearAsTheyStand(
    const fs::path &companyDir, const QString &from, const QString &to, const std::vector<store::MovedClose> &notes)
{
    YearsInPlace look(companyDir);
    followInTurn(companyDir, look, from, to);
    return carryYear(companyDir, from, to, notes, true);
}

QStringList carryClosesUpTo(const fs::path &companyDir, const QString &upTo)
{
    const fs::path cartera = text::resolvePath(companyDir / "cartera.mdb");
    QStringList told;
    if (!text::pathExists(cartera))
        return told;
    std::optional<QString> first;
    bool pending = false;
    bool unplaced = false; // what the record cannot tell stands, to be told
    // A going that could not read what its year was carried is told before
    // anything carries past it: what it kept is read in first, once.
    for (int reads = 0; reads < 2; ++reads) {
        bool unknown = false;
        {
            dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
            unknown = reads == 0 && db.tableExists(kOlderUnknownTable.toString())
                && !db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(kOlderUnknownTable)).isNull();
            unplaced = db.tableExists(kUnplacedMovesTable.toString());
            if (!unknown) {
                const std::vector<store::MovedClose> notes = store::closesMoved(db, QStringLiteral("main"), upTo);
                if (!notes.empty())
                    first = notes.front().year;
                pending = std::any_of(notes.begin(), notes.end(),
                    [](const store::MovedClose &n) { return n.party == store::kPartsToTake; });
                break;
            }
        }
        readUnknownMoves(companyDir);
    }
    if (first) {
        // Years back after the company's first reckoning take their openings
        // as carried first, latest first, as an opening takes them.
        if (pending)
            reckonYearsBack(companyDir);
        // Each year from the earliest noted when the read began, once,
        // earliest first: what its carry notes in the year after it is
        // carried in turn; what others note meanwhile in a year passed is for
        // the next read. Each carries into the company's year after it, as
        // the record has it follow: across the years gone between.
        YearsInPlace look(companyDir);
        for (QString from = *first; from < upTo; from = nextYear(from)) {
            for (int tries = 0;; ++tries) {
                // Only a year of the company's carries, into the year after it
                // where that is one too: a list that is no answer stops the read.
                std::optional<QString> to;
                try {
                    if (look.has(from))
                        to = yearAfter(look, from);
                } catch (const text::ItemFileError &e) {
                    throw CarryBlocked(e);
                }
                if (!to || *to > upTo)
                    break;
                std::vector<store::MovedClose> notes;
                bool mended = false;
                {
                    dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
                    for (const InvoiceSide side : {InvoiceSide::Issued, InvoiceSide::Received})
                        for (store::MovedClose &n : store::closesMovedOf(db, QStringLiteral("main"), from, side))
                            notes.push_back(std::move(n));
                    mended = !notes.empty() && astray(db, from, *to);
                }
                if (notes.empty())
                    break;
                for (const QString &year : {from, *to})
                    if (!look(year))
                        throw CarryBlocked::away(companyDir, year);
                try {
                    // Who follows whom mended first, where a step cut short
                    // left it: a year gone between, a year made in the gap.
                    const bool mayBegin = mended ? followInTurn(companyDir, look, from, *to) : *to == nextYear(from);
                    if (const QString paragraph = carryYear(companyDir, from, *to, notes, mayBegin);
                        !paragraph.isEmpty())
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
    }
    if (unplaced)
        told << olderRecordNotice(companyDir, upTo);
    told.removeAll(QString());
    return told;
}

QStringList carryClosesOf(const store::YearContext &ctx)
{
    if (!ctx.TresoreriaActiva)
        return {};
    return carryClosesUpTo(ctx.companyDir, ctx.year());
}

} // namespace shell
