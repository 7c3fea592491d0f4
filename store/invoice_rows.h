// An invoice's own rows in the treasury (movimientos) and the portfolio
// (cartera): found by its side, number (never 0, "no invoice"), party and
// year. Invoice numbers restart every year, and a movement may settle another
// year's or another party's invoice of the same number. In the treasury the
// party and the year are written with SQLite's unary "+", so a look-up is
// planned on the number whatever the mix of parties; the portfolio's index
// holds the year, the side, the number and the party, and a look-up there
// names all four.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"

#include <QString>

namespace store {

enum class InvoiceSide { Issued, Received };

// The condition on movimientos and its values: the movements of the
// invoice of year, a movement without a year counting as openYear's (the
// year of the file that holds it). A treasury of an older layout has no
// year column (withYear false): all its movements are its own year's.
QString movementsOfInvoice(InvoiceSide side, bool withYear = true);
dao::Params movementsOfInvoice(qint32 number, qint32 party, const QString &year, const QString &openYear);

// An invoice as a statement over many of them names it: each field an
// expression of the statement ("o.number", "?1").
struct InvoiceKey {
    QString number, party, year;
};
// The same condition on the movements named m, the invoice of key, openYear
// (an expression) the year of the file that holds them.
QString movementsOfInvoice(InvoiceSide side, const QString &m, const InvoiceKey &key, const QString &openYear);
// What movements settled of their invoice, as an aggregate of the movements
// named m: collected (D less H) or paid (H less D).
QString settledSum(InvoiceSide side, const QString &m);

// Whether movimientos, as the connection names it in schema ("main" or an
// alias), has the invoice's year: an older treasury, which only the upgrade
// run of its own year completes, has not.
bool movementsCarryYear(dao::Database &db, const QString &schema);
// Whether a register (Clients, Proveidors) of schema keeps its parties'
// opening balance (saldo): one of a year that never had the treasury has not.
bool registerKeepsBalance(dao::Database &db, const QString &schema, const QString &table);
// The highest number registerTable (key its number, in schema) has given:
// its sequence, else its highest number; 0 for none.
qint64 highestGiven(dao::Database &db, const QString &schema, const QString &registerTable, const QString &key);
// The year of the invoice a movement named m of schema's movimientos
// settles, as an expression: its own where it names one, else openYear (an
// older treasury names none).
QString movementYear(dao::Database &db, const QString &schema, const QString &m, const QString &openYear);
// Whether it has ImporteFra, what a movement took of an invoice of a year
// kept in the other currency: a treasury made by an older build has not,
// until its year's opening brings it up to date.
bool movementsCarryRecorded(dao::Database &db, const QString &schema);
// Whether it has Devuelve, the movement a counter-movement gives back: an
// older build's treasury has not, until its year's opening brings it up to date.
bool movementsCarryReturned(dao::Database &db, const QString &schema);

// What the invoice's movements on movimientos (a table as a statement names
// it; key as movementsOfInvoice's values) settled of it: collected (an issued
// invoice) or paid (a received one), returns taken off.
text::Currency settledBy(dao::Database &db, const QString &movimientos, InvoiceSide side, const dao::Params &key);

// The highest number of year's invoices on side that the movements of
// movimientos (a table as a statement names it) of the treasury of year
// holder settle, 0 for none, and whether one of them settles number: on the
// index of the year and the number. A movement without a year counts as
// holder's; one of a treasury of the older layout (withYear false) too.
qint32 highestInvoiceNumber(dao::Database &db, const QString &movimientos, InvoiceSide side, const QString &year,
    const QString &holder, bool withYear = true);
bool holdsInvoiceNumber(dao::Database &db, const QString &movimientos, InvoiceSide side, const QString &year,
    qint32 number, const QString &holder, bool withYear = true);
// The same of the portfolio rows of cartera (as a statement names it).
qint32 highestPortfolioNumber(dao::Database &db, const QString &cartera, InvoiceSide side, const QString &year);
bool portfolioHoldsNumber(
    dao::Database &db, const QString &cartera, InvoiceSide side, const QString &year, qint32 number);

// The condition on cartera and its values.
QString portfolioRowsOfInvoice(InvoiceSide side);
dao::Params portfolioRowsOfInvoice(InvoiceSide side, qint32 number, qint32 party, const QString &year);
// The same condition on the rows named c, the invoice of key.
QString portfolioRowsOfInvoice(InvoiceSide side, const QString &c, const InvoiceKey &key);

} // namespace store
