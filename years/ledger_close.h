// What each client or supplier of a year owed when the year closed, as its
// ledger closes it: the opening balance its register keeps, plus (clients)
// or less (suppliers) the year's invoices the treasury followed, less what
// its treasury collected (paid) of that party, a return counted back. A new
// year opens at it, so a debt is counted once however many years it stays
// unpaid, and a collection taken off once whatever year it was made in.
//
// Only what the treasury followed is owed: an invoice saved with the
// treasury off (no portfolio row, and no movement of any year) is nobody's
// debt, and neither is a counter ticket of client 0. The ledger lists such
// an invoice all the same: the closes name them, for the ledger and a new
// year to tell why the two differ.
//
// A movement of the year that settles another year's invoice carries that
// year's number for its party: it is the party of the year that its own
// year's register names (year_parties.h), as in the ledger. What nobody of
// the year's register is stays out of every close and is named.
#pragma once

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "platform/text/item_file.h"
#include "shell/common/save_refused.h"
#include "store/store_context.h"
#include "years/year_parties.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace shell {

struct LedgerCloses {
    // By the party's number in the year's register, every party of it, in
    // the year's currency; hasRows: the year holds invoices or movements of it.
    struct Close {
        text::Currency amount;
        bool hasRows = false;
    };
    std::map<qint64, Close> parties;

    // What no party of the year's register is: a movement of another year's
    // invoice whose party nobody of the year is (its year and number), or
    // the rows of the year kept under a number its register lacks (the
    // year's own, Movement false).
    struct Nobody {
        bool movement = true;
        QString year; // the invoice's year that numbers the party
        qint64 number = 0;
        text::Date data; // a movement's
        QString concepto; // a movement's
        text::Currency amount; // what it moves of the balance, in the year's currency
        QString party; // as its year names it
        NobodyWhy why = NobodyWhy::NumberUnknown;
        QString whyTold; // why, as the user is told it (YearParties::whyText()); empty: by why alone
    };
    std::vector<Nobody> nobodys;
    // The years whose register could not be read: their movements are nobody's.
    std::vector<QString> unread;
    // The year's register as the read took it: who its parties are.
    YearParties::SharedRegister yearRegister = std::make_shared<const YearParties::Register>();

    // The year's invoices of its parties (client 0's counter tickets aside)
    // that the ledger lists and no close counts: no treasury followed them.
    // By party, then number; the parties of only alone, where given.
    struct Unfollowed {
        enum class Why {
            Never, // no portfolio row nor movement of its year, neither settled nor marked
            Marked, // settled or marked, yet no portfolio row nor movement of any year
        };
        qint64 number = 0; // Ordre
        qint64 party = 0; // by its number in the year's register
        QString name; // the party's there; empty where it lacks the number
        QString text; // its number as typed
        text::Currency total; // in the year's currency
        Why why = Why::Never;
    };
    std::vector<Unfollowed> unfollowed;
};

// Text numbers.
// What the year's ledger lists and the next year's openings leave out: the
// heading at the ledger (%1 the next year), at a new year's creation (%1 the
// new year, %2 the year it is made from), each for one invoice and for more;
// a party's line (%1 the party, %2 what it leaves out, %3 its invoices), an
// invoice (%1 its number, %2 as typed, %3 its total, %4 why; where it was
// typed as its number, or not at all, %1 its number, %2 its total, %3 why),
// and why, a client's and a supplier's for each Why.
inline constexpr strings::CountedText LedgerLeavesOut {1664, 1520};
inline constexpr strings::CountedText NewYearLeavesOut {1665, 1521};
inline constexpr int PartyLeftOut = 1522;
inline constexpr int InvoiceLeftOut = 1523;
inline constexpr int InvoiceByNumberLeftOut = 1666;
inline constexpr int UnfollowedWhyTexts = 1524;
inline constexpr int CarriedLateHeading = 1490; // %1 the later year, %2 the year before
inline constexpr int CarryUnreadRegister = 1491; // %1 the year, %2 its file, %3 what went wrong
inline constexpr int OpeningsMayLagAway = 1492; // %1 the year away, %2 where it was looked for
inline constexpr int OpeningsMayLagUnread = 1493; // %1 the year, %2 its file, %3 what went wrong
// A carry's refusal and the openings' word where another program held a
// file of the year past the wait: %1 the year, %2 the file.
inline constexpr int CarryHeldTooLong = 1580;
inline constexpr int OpeningsMayLagHeld = 1581;
// The openings' word where the company's year list is no answer: %1 what
// the list's reading said.
inline constexpr int OpeningsMayLagList = 1803;
// A carry's refusal and the openings' word where a year's deletion was cut
// short: %1 the year.
inline constexpr int CarryDeletionCut = 1809;
inline constexpr int OpeningsMayLagDeletionCut = 1810;

// A close, or a carry of closes, that cannot read a year it needs: a listed
// year away, or a file of one that cannot be read (damaged, held by another
// program). Nothing of the step was written; the message is the step's
// refusal, in the interface language.
class CarryBlocked : public SaveRefused {
public:
    CarryBlocked(const QString &year, const std::filesystem::path &lookedAt, bool away, const QString &detail = {});
    // A file of the year that could not be read: what the database said of it.
    CarryBlocked(const QString &year, const std::filesystem::path &lookedAt, const dao::Error &e);
    // The company's year list cannot be read, or is not whole (listedYears()):
    // which years there are to read cannot be told. year() is empty.
    explicit CarryBlocked(const text::ItemFileError &list);
    // The year of the company's is away: its folder missing or short, or,
    // where its deletion was cut short, on its way out (deleting it again
    // finishes it, and that is what the user is told).
    static CarryBlocked away(const std::filesystem::path &companyDir, const QString &year);
    const QString &year() const { return m_year; }
    // Why its file could not be read (InUse: another program held it past the wait).
    dao::Cause cause() const { return m_cause; }
    // Where the year's folder (away) or its file was looked for.
    const std::filesystem::path &lookedAt() const { return m_lookedAt; }
    bool away() const { return m_away; }
    // For a window that only shows the openings: they may lag, and why.
    QString lagText() const;

private:
    QString m_year;
    std::filesystem::path m_lookedAt;
    bool m_away;
    bool m_deletionCut = false;
    QString m_detail;
    dao::Cause m_cause = dao::Cause::Other;
    bool m_list = false;
};

// The closes of the year's clients (suppliers) from its files in
// year.yearDir, all read at one moment and only read; the other years'
// registers are read before. Those of the parties of only alone, where
// given (no nobodys then: they are a whole year's word). Throws dao::Error
// when the year's own files cannot be read, and CarryBlocked when a year
// whose treasury collected the year's invoices cannot be read: without it,
// what the treasury followed cannot be told.
// alsoRead, where given, reads what else must stand as the closes do, inside
// their read transaction, the company's cartera.mdb attached as schema (empty
// where the company keeps none).
using ReadWithCloses = std::function<void(dao::Database &db, const QString &schema)>;
LedgerCloses ledgerCloses(const store::YearContext &year, PartyKind kind, const std::set<qint64> *only = nullptr,
    const ReadWithCloses &alsoRead = {});

// A year's invoices that its ledger lists and its closes leave out.
struct UnfollowedOf {
    QString year;
    bool wholeUnits = false; // the year keeps whole pesetas
    std::vector<LedgerCloses::Unfollowed> clients, suppliers;
};
// Where the notice is told: at the year's ledger, or at the creation of the
// year after it.
enum class UnfollowedAt { Ledger, NewYear };
// What they leave out of each party's close, in the interface language: the
// heading (naming nextYear, and at a creation the year it is made from), a
// line a party whose close they move, each invoice named once with why,
// amounts in the year's currency, each with its currency's name where the
// notice is read in a year that keeps the other (readInWholeUnits). Empty
// where they move none.
QString unfollowedNotice(const UnfollowedOf &of, UnfollowedAt at, const QString &nextYear, bool readInWholeUnits);

} // namespace shell
