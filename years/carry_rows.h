// What one carry writes: what the closes of the year before come to in the
// later year, party by party, against what the later year was carried
// before (years/record.h), and the openings moved by the difference. The
// parties of the year before that the later year lacks are taken into its
// register here. Used by the carry of noted closes (carry.h), a new year's
// carry (new_year.h) and the years that take their openings as they stand.
#pragma once

#include "store/closes_moved.h"
#include "years/ledger_close.h"
#include "years/record.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace shell {

store::InvoiceSide sideOf(PartyKind kind);

// The year before's register as a carry's writer attaches it, read-only:
// the party it takes into the later year is copied from it in the carry's
// own transaction.
inline const QString kFromRegister = QStringLiteral("antes");

// What the closes of the year `from` come to in the later year: each party
// of it into the later year's party it is, as the ledger takes it today;
// what nobody of it is (whole: a whole year's closes) in buckets of its own.
// One nobody of the later year answers to, that a party of its own year
// answers to as well, waits for the clerk to say which she is.
CarryRows carriedNow(
    const LedgerCloses &closes, const QString &from, YearParties &parties, YearCurrencies &currencies, bool whole);

// What nobody of the closes' year is, added to rows in buckets of its own,
// each carried at what carried makes of its sum.
void addNobodys(
    CarryRows &rows, const LedgerCloses &closes, const std::function<text::Currency(const text::Currency &)> &carried);

// What nobody of the later year is, as a carry tells it: a party of `from`
// (key.first) at what it is carried, or the movements of another year's
// invoice its bucket sums.
void tellNobody(std::vector<LedgerCloses::Nobody> &told, const CarryKey &key, const Carried &is,
    const LedgerCloses &closes, YearParties &parties, YearCurrencies &currencies, const QString &from);

// A party of the year before that the later year's register took in.
struct Adopted {
    QString name;
    text::Currency amount; // what it opens at, in the later year's currency
};

struct Applied {
    bool changed = false; // the record of what the later year was carried was changed by another program or a hand
    std::map<qint64, text::Currency> moved; // what each party's opening moved, by its number
    std::vector<LedgerCloses::Nobody> told; // what nobody of the later year is, in its currency
    std::vector<Adopted> adopted;
};

// The later year's record of the year before's parties, as a carry read it
// in its own transaction on the company's record (schema main), which it
// writes there.
class KnownParties {
public:
    KnownParties(dao::Database &db, PartyKind kind, QString to, PartiesKnown known);
    const PartiesKnown &known() const { return m_known; }
    // What the record holds now, where the later year begins to follow the year before afresh.
    void restart(PartiesKnown known);
    // Party origin of the year before is the later year's destino from now on.
    void note(qint64 origin, qint64 destino);

private:
    PartiesKnown m_known;
    PartyNotes m_notes;
};

// Copies of parties of the year before's register (fromSchema) into the
// later year's (toSchema), on the carry's connection: every field both
// registers keep but the number, which is the later year's own, and the
// opening balance, which the carry gives it.
class PartyCopies {
public:
    PartyCopies(dao::Database &db, QString fromSchema, QString toSchema, PartyKind kind);
    // The new party's number in the later year; 0 where the year before no
    // longer has the party.
    qint64 copy(qint64 number);
    const QString &toSchema() const { return m_to; }

private:
    QStringList common() const;

    dao::Database &m_db;
    QString m_from, m_to;
    PartyKind m_kind;
    std::optional<dao::Statement> m_insert;
};

// One carry of the closes of `from` into the later year `to`, on db: the
// company's record as main, the later year's register as gest.
struct CarryWrite {
    dao::Database &db;
    QString gest; // the later year's register as db names it
    QString to;
    PartyKind kind = PartyKind::Client;
    QString from;
    YearParties &parties;
    YearCurrencies &currencies;
    KnownParties &known;
    PartyCopies *copies = nullptr; // where parties new to the later year are taken in
};

// Writes into the later year's register what the closes of `from` carry now
// (carried), against what it was carried before (carriedThen, where the
// carry read it in this transaction already; else read here): each party's
// opening moves by what it is carried now less what it was carried then,
// so a change a clerk typed stays. Establishing, the openings stay as they
// are and are taken as carried. With only, those parties of `from` alone;
// else every one, and what nobody is. Each party of `from` that a close
// reaches is noted in the later year's record as the party it reached.
Applied apply(CarryWrite &w, const LedgerCloses &closes, const CarryRows &carried, const std::set<qint64> *only,
    bool establish, const CarryRows *carriedThen = nullptr);

// The later year begins to follow `from` with its openings as they stand,
// from what `from` closes now: its record of `from`'s parties begins (every
// party the rule finds a party of it for decided so), and the parties its
// register lacks are told, never taken in. upTo: how far from's register
// had numbered its parties (its register attached as kFromRegister).
Applied establishFrom(CarryWrite &w, const LedgerCloses &closes, bool wholeUnits);

// What the later year's register took in, in the interface language: the
// heading, a line a party with what it opens at.
QString adoptedNotice(
    PartyKind kind, const QString &from, const QString &to, const std::vector<Adopted> &adopted, bool wholeUnits);

// Notes in the same commit (db's main the company's record) each opening of
// `to` that moved: the years after it carry it on.
void noteMoved(dao::Database &db, store::InvoiceSide side, const QString &to, const Applied &applied);

// Carries the noted closes of `from` into `to` (the company's year after
// it), which takes its openings as carried as they stand where it follows no
// year yet. What it tells, as carryClosesUpTo() does.
QString carryYearAsTheyStand(const std::filesystem::path &companyDir, const QString &from, const QString &to,
    const std::vector<store::MovedClose> &notes);

} // namespace shell
