// An invoice's receivable (an issued invoice) or payable (a received one)
// written from what the invoice owes: its total less what every year
// collected or paid of it, returns taken off, each year's amounts in the
// invoice's own currency. One rule for every step that rewrites a row from
// what is owed (a reopened invoice's save, an import of everything): the row
// owes exactly that, its collected part never below zero nor above its
// total; one that owes nothing goes; one owed and missing is written; a
// staged amount stays staged, and a step that would leave it above what is
// owed (or staged for an invoice that owes nothing) is refused, naming it.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/invoice_rows.h"

#include <QString>

#include <optional>

namespace store {
class YearDatabases;
}

namespace shell {

class OtherYears;

// A portfolio row as it stands.
struct StandingRow {
    text::Currency Total, Pendiente;
    text::Currency Temporal; // staged for the next posting
    bool staged = false; // Borrador "s"
};

// What the row of an invoice owing owed becomes.
struct OwedRow {
    enum class Step {
        Unchanged, // it owes that already (or, none there, nothing is owed)
        Write, // Total and Pendiente below: the row rewritten, or written when it has none
        Remove, // nothing owed: the row goes
        Refused, // why below: nothing is to be written
    };
    enum class Why {
        None,
        StagedOwesNothing, // staged for Temporal, and the invoice owes nothing
        StagedAboveOwed, // staged for more than it owes (or the other way round)
        CollectedAboveTotal, // collected more than the invoice's total
    };
    Step step = Step::Unchanged;
    Why why = Why::None;
    text::Currency Total, Pendiente;
};

// The one rule. row: the invoice's row, none when it has none; total: the
// invoice's total; owed: what it owes. A row written has the invoice's
// total and what was collected as its collected part; where returns took
// off more than was collected, nothing collected and what is owed as its
// total. Of a credit note (a negative total) the same, signs turned.
OwedRow rowFromOwed(const std::optional<StandingRow> &row, text::Currency total, text::Currency owed);

// A refusal of rowFromOwed() in the interface language: the invoice by its
// side, year and number text; staged the row's staged amount, owed what it
// owes, total its total, each as its year shows amounts.
QString owedRowRefusal(const OwedRow &outcome, store::InvoiceSide side, const QString &year, const QString &number,
    text::Currency staged, text::Currency owed, text::Currency total, bool wholeUnits);

// What every year collected or paid of an invoice of total, as the one rule
// takes it. settled counts converted movements whose figure cannot be known
// (see invoice_takings.h), and each of them may miss what it took by a unit
// of the invoice's currency either way: 1.234 pesetas collected in full are
// banked as 7,42 euros, which read back as 1.235; 1.247 as 7,49, which read
// back as 1.246. Where settled is off the total by no more than a unit for
// each, the total, all the invoice owed; else settled as it stands. Without
// such a movement (every figure known) nothing moves: a part that left a
// unit owed stays owed.
text::Currency settledAsCounted(text::Currency total, text::Currency settled, qint64 converted, bool wholeUnits);

// The settled flag (Cobrada, Pagada) and mark (Marca) of an invoice as a
// collection or payment leaves them, from what every year settled of it
// (none: no year holds a movement of it): settled in full, settled and
// marked; in part, marked; nothing, neither. Settled and then given back
// stays marked, as a return leaves it: its movements stand, and its
// reopening follows them.
struct SettledFlags {
    bool settled = false;
    bool marked = false;
};
SettledFlags flagsAsCollected(text::Currency total, const std::optional<text::Currency> &settled);
// The same rule in db's statements: settled_flag(total, settled) and
// settled_mark(total, settled), -1 or 0, settled NULL for no movement.
void flagsAsCollectedIn(dao::Database &db);

// The receivable's or payable's fields as the save gives them.
struct PortfolioRowNow {
    text::Date data;
    qint32 party = 0;
    QString factura;
    text::Currency total;
    text::Date vencimiento;
};

// A reopened invoice whose collections or payments were posted from the
// portfolio, saved again: inside the save's transaction (on dbs: tesorer and
// cartera attached; others read with them), the invoice (side, the open year
// exercici, number Ordre) stored under oldParty owes its new total less what
// every year collected or paid of it (each movement as replayTakings()
// counts it), its row written by rowFromOwed() (a second row of it goes), and
// its settled flag and mark as flagsAsCollected() gives them. Throws SaveRefused (9875, 9876) for a total below
// what was collected or paid, and for a staged amount it would leave above
// what is owed.
void followCollections(store::YearDatabases &dbs, OtherYears &others, store::InvoiceSide side, const QString &exercici,
    qint32 Ordre, qint32 oldParty, const PortfolioRowNow &now);

} // namespace shell
