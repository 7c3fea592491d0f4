// Undoing treasury work: an invoice put back into the portfolio as wholly
// outstanding, a movement deleted with what it stands for, and a collection
// or payment returned with a counter-movement.
//
// Invoice numbers restart every year while the portfolio keeps every year's
// rows: an invoice is its side, year, party and number. A movement that
// settles one carries all four (Ejercicio the invoice's year), and a portfolio
// row too; every undo acts on exactly that invoice's rows and movements.
// Each write is one transaction over the files it touches, and everything
// that decides it is read inside that transaction, so a step another program
// did meanwhile is seen and told, never done twice. Failures throw
// dao::Error and leave every file as it was.
//
// Another year (earlier or later, its folder with its own treasury) may have
// collected or paid an invoice of the open year, the draft list spanning
// every year: whatever would count that invoice wholly outstanding again is
// refused, naming that year.
//
// A movement of an invoice of a year the user let go off the company is
// undone alone: nothing is written of that year, neither a portfolio row nor
// its invoice, and the question says so (invoiceYearLetGo()). One of a year the
// company never had (what a carried file brought) gives back to that year's
// row as any year's does, from the movement: no file of that year is read or
// written.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/store_context.h"
#include "treasury/portfolio_side.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace treasury {

// Text numbers.
inline constexpr int ConfirmDeleteMovement = 815;
inline constexpr int AskReceivableBack = 6869;
inline constexpr int InvoiceBackDone = 6870;
inline constexpr int AskPayableBack = 6871;
inline constexpr int ConfirmReturn = 6987;
inline constexpr int MovementGone = 9841;
inline constexpr int InvoiceGone = 9842;
inline constexpr int InvoiceAlreadyBack = 9843;
inline constexpr int SettledInOtherYear = 9844; // %1: the other year
inline constexpr int GoingChanged = 9912; // %1: the movement asked about
inline constexpr int GoingTogether = 9913;
inline constexpr int GoingLine = 9914; // %1 number, %2 date, %3 amount
inline constexpr int GoingTotal = 9915; // %1: the amount
inline constexpr int GoingUnasked = 9916; // %1: the movement asked about, %2: how many would go
inline constexpr int UndoYearAway = 9941; // %1: the invoice's year, %2: where its folder was looked for
inline constexpr int DeletionYearLetGo = 9660; // %1: the invoice's year
inline constexpr int ReturnYearLetGo = 9661; // %1: the invoice's year
inline constexpr int YearLetGoSinceAsked = 9662; // %1: the movement asked about, %2: the invoice's year
inline constexpr int YearBackSinceAsked = 9663; // %1: the movement asked about, %2: the invoice's year

// An undo refused for a year away: one that would change a portfolio row of
// a year out of reach (being deleted, or its folder missing: shell::YearsAway,
// judged inside the transaction that holds the portfolio; UndoYearAway), or
// the deletion or return of a collection or payment while a listed year is
// away, whose collections it cannot read (shell::refusalForYearsAway(); a
// return of one of a year let go reads none). Nothing was
// written. what() names the year and where its folder was looked for, in the
// interface language. Not a shell::SaveRefused: asking again changes nothing.
class YearAwayRefused : public std::runtime_error {
public:
    // The invoice's year out of reach.
    YearAwayRefused(const QString &year, const std::filesystem::path &lookedAt);
    // Another listed year away, as refusalForYearsAway() words it.
    explicit YearAwayRefused(const QString &refusal);
    QString message() const { return QString::fromStdString(what()); }
};

// Why undoing the movement (deleting it when everyYear, else returning it)
// would be refused for a year away, worded as the undo would refuse it: told
// before any question. nullopt when nothing stands in the way (the undo
// looks again); a movement no longer there has nothing to refuse.
std::optional<QString> undoRefusal(const store::YearContext &ctx, qint32 id, const QString &Exercici, bool everyYear);

// An invoice as the portfolio takes it.
struct OpenYearInvoice {
    qint32 Ordre = 0;
    text::Date data;
    qint32 party = 0; // Client / Proveidor
    QString descripcio;
    text::Currency Total;
};
std::optional<OpenYearInvoice> readOpenYearInvoice(const store::YearContext &ctx, Side side, qint32 number);

struct BackResult {
    enum Outcome {
        NotFound, // the number is no invoice of the open year (deleted meanwhile)
        AlreadyBack, // one row for its whole total, nothing settled, no flag nor mark: nothing written
        SettledElsewhere, // another year collected or paid it: nothing written
        Done,
        YearAway, // refused while a listed year is away (refusal): nothing written
    };
    Outcome outcome = NotFound;
    QString otherYear; // SettledElsewhere: the first such year
    QString refusal; // YearAway: what the user is told
};
// Deletes the invoice's movements of the year and its portfolio rows (those
// of its year and party), and writes one row for its whole total, with the
// due date those rows held (none where there were none); no year then holds
// a movement of it, and its settled flag and mark are cleared.
BackResult invoiceBackToPortfolio(const store::YearContext &ctx, Side side, qint32 number, const QString &Exercici);

// The year of the invoice movement id settles when the user let it go off
// the company (no longer listed, and noted let go: store/years_let_go.h):
// its undo takes the movement alone and writes nothing of that year; the
// question adds DeletionYearLetGo or ReturnYearLetGo. Empty when the
// movement settles no invoice, one of the open year's, of a listed year's or
// of a year never the company's, or is gone. A list that cannot be read
// names every year.
QString invoiceYearLetGo(const store::YearContext &ctx, qint32 id, const QString &Exercici);

// One row of movimientos, as the undo reads it.
struct TreasuryMovement {
    qint32 Id = 0;
    text::Date data;
    qint32 entidad = 0, cliente = 0, proveedor = 0;
    qint32 FrasOut = 0, FrasIn = 0, Supl = 0, Otros = 0;
    QString concepto;
    text::Currency D, H;
    QString Ejercicio; // the settled invoice's year; empty: the open year's
    // D - H in the currency of the invoice's year, where that year keeps the
    // other currency (what the movement took off its row); none elsewhere.
    std::optional<text::Currency> ImporteFra;
    // A counter-movement's: the Id of the movement it gives back, where it names it.
    std::optional<qint32> Devuelve;
};
std::optional<TreasuryMovement> readMovement(const store::YearContext &ctx, qint32 id);

// Whether the movement settles an invoice of the open year of that side:
// its year is the open one and the number is there with its party.
bool settlesOpenYearInvoice(
    const store::YearContext &ctx, const TreasuryMovement &m, Side side, const QString &Exercici);

// A movement that a deletion takes, as its question names it.
struct GoingMovement {
    qint32 Id = 0;
    text::Date data;
    text::Currency amount; // D - H: what it brought into its account
    bool operator==(const GoingMovement &) const = default;
};
// Every movement that deleting movement id takes, by date and number, read
// as the deletion itself decides it: all the open year's movements of the
// invoice it settles (of whichever year), of its disbursement or of its other
// entry; none for a movement of no origin, which stays. Of an invoice of a
// year let go, the movement with the counter-movements that name it as what
// they give back. nullopt when no movement has that number.
std::optional<std::vector<GoingMovement>> movementsGoing(
    const store::YearContext &ctx, qint32 id, const QString &Exercici);
// What the deletion's question adds when the movement takes others: each
// one's number, date and amount, and their total, in the year's currency
// (whole units: pesetas). Empty when it goes alone or nothing goes.
QString goingText(const std::vector<GoingMovement> &going, bool wholeUnits);

struct MovementDeletion {
    qint32 id = 0;
    // Per side, whether the open year's invoice goes back into the portfolio
    // (asked before anything is written).
    bool receivableBack = false;
    bool payableBack = false;
    // What the caller asked about: the movements its question named
    // (movementsGoing, as the question showed them); none given, the
    // movement alone. A deletion whose transaction finds other movements
    // going throws shell::SaveRefused and writes nothing: GoingChanged when
    // the list named differs (another program added, changed or deleted one
    // meanwhile), GoingUnasked when the movement alone was asked for and
    // others would go with it.
    std::optional<std::vector<GoingMovement>> asked;
    // With asked: the year the question told as let go (invoiceYearLetGo()), empty
    // when it told none. A transaction that finds otherwise throws
    // shell::SaveRefused (YearLetGoSinceAsked, YearBackSinceAsked) and writes
    // nothing.
    QString letGo;
};
struct DeletionResult {
    bool found = false; // false: no movement of that number (deleted meanwhile), nothing done
    // Not empty: refused, nothing written; the other year that collected or
    // paid the open year's invoice that was to go back whole.
    QString otherYear;
    int rowsBack = 0; // portfolio rows written
};
// Deletes the movement with what it stands for, all in one transaction:
// - an open year's invoice: its movements of the year and its portfolio rows
//   deleted, and when asked one row back for its whole total (with their due
//   date);
// - an invoice of another year: its movements of the open year deleted, what
//   they settled outstanding again in that year's row, which keeps its due
//   date (when it is gone, a new row without one, from that year's invoice,
//   or from the movement when the invoice is not there or its year is not
//   listed);
// - either way, the invoice's settled flag and mark in its year's file as a
//   collection or payment leaves them, from what the movements every year
//   still holds settle of it (shell::flagsAsCollected()): in full, both; in
//   part or given back, marked; none anywhere, neither (an invoice of a
//   year not listed has no flags written);
// - an invoice of a year let go: the movement, with the counter-movements
//   naming it (movementsGoing());
// - a disbursement: the disbursement and all its movements;
// - an other movement: the entry and both its legs.
// Throws YearAwayRefused for a movement of an invoice of a year out of reach.
DeletionResult deleteMovement(const store::YearContext &ctx, const MovementDeletion &request, const QString &Exercici);

// The counter-movement's concept in the interface's language, cut to the field.
QString returnConcept(Side side, const QString &concepto);

enum class ReturnOutcome {
    NotFound, // no movement of that number (deleted meanwhile)
    Refused, // a counter-movement is never returned
    AlreadyReturned, // a counter-movement gives it back (shell/common/counter_movements.h)
    NothingToReturn, // no invoice: nothing written
    Returned,
};
// Returns a collection (or a payment) of the invoice the movement settles:
// what the movement took pending again in its row (that year's, that
// party's; a new row when there is none), a counter-movement on date
// carrying the invoice's year and naming the movement it gives back, so
// that the same movement is returned once, whatever others of the invoice
// share its amount and concept; and the invoice's settled flag and mark in its
// year's file as the deletion leaves them: marked, the movement and its
// counter-movement both standing; settled only where others still settle it
// in full (none written for a year not listed). Of an invoice of a year let
// go, the counter-movement alone. Throws YearAwayRefused for a movement of
// an invoice of a year out of reach. letGoAsked, where a question was asked:
// the year it told as let go (invoiceYearLetGo()), empty for none; a transaction
// that finds otherwise throws shell::SaveRefused and writes nothing.
ReturnOutcome returnMovement(const store::YearContext &ctx, qint32 id, const text::Date &date, const QString &Exercici,
    const std::optional<QString> &letGoAsked = std::nullopt);

} // namespace treasury
