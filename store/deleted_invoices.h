// What the company's record keeps so that a year put in place by hand that
// brings back an invoice deleted since its copy was made can be told from
// one saved without the treasury (shell/companies/years_put_back.h).
//
// Every deletion of an invoice notes it in cartera.mdb, in its own
// transaction: its side, year, number, party and total, and what the
// treasury had of it (a portfolio row, movements in its year's treasury,
// its settled flag, its collection mark). An older copy of the year's files
// holds the invoice again, with none of them; the note says what it was.
//
// An invoice deleted before the record noted deletions (by an older build,
// or while the record was another file) has no note. So the record also
// notes, once a year, from the year's files as the record knows them, the
// invoices then saved without the treasury (no portfolio row, no collection
// mark, not settled), together with the identity of the record's own file:
// every deletion after that is noted. An invoice of a copy that has neither
// note is one the record cannot tell about.
//
// Each function takes the record as a statement names its file (schema);
// those that write make the tables where missing, as the record's creation
// does (createHolders()).
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "store/invoice_rows.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace store {

// (In_Out, Ejercicio, Numero, Parte; Total; Fila, Movimientos: it had a
// portfolio row, movements in its year's treasury; Saldada, Marca: its
// settled flag and collection mark.)
inline constexpr QStringView kDeletedTable = u"facturas_borradas";
// The years whose invoices saved without the treasury are noted:
// (Ejercicio; Archivo, the identity of the record's file when it noted them).
inline constexpr QStringView kUntreasuredYearsTable = u"ejercicios_sin_tesoreria";
// Those invoices: (In_Out, Ejercicio, Numero, Parte).
inline constexpr QStringView kUntreasuredTable = u"facturas_sin_tesoreria";

// Makes the three tables in schema, those missing.
void createDeletions(dao::Database &db, const QString &schema);

struct DeletedInvoice {
    InvoiceSide side = InvoiceSide::Issued;
    QString year;
    qint32 number = 0, party = 0;
    text::Currency total;
    bool row = false, movements = false, settled = false;
    qint32 mark = 0;
    // Saved with the treasury on: it had a row, a collection or a mark.
    bool followed() const { return row || movements || settled || mark != 0; }
};

// Notes invoice as deleted; a note of the same invoice before is replaced.
void noteDeleted(dao::Database &db, const QString &schema, const DeletedInvoice &invoice);
// The notes of year's invoices; none where the record keeps no table.
std::vector<DeletedInvoice> deletedOf(dao::Database &db, const QString &schema, const QString &year);
// The invoice is back: its note goes.
void deletedBack(dao::Database &db, const QString &schema, const DeletedInvoice &invoice);

// An invoice of one year: its side, number and party.
using YearInvoice = std::tuple<InvoiceSide, qint32, qint32>;

// Whether year's invoices saved without the treasury are noted, in the
// record's file of that identity (store::fileIdentity()).
bool untreasuredNoted(dao::Database &db, const QString &schema, const QString &year, const QString &identity);
// Those noted; nullopt where they are not, or were noted in another file.
std::optional<std::set<YearInvoice>> untreasuredOf(
    dao::Database &db, const QString &schema, const QString &year, const QString &identity);
// Notes them, in place of any noted before.
void noteUntreasured(dao::Database &db, const QString &schema, const QString &year, const QString &identity,
    const std::vector<YearInvoice> &invoices);

// A year deleted or let go: the record forgets what it noted of it.
void forgetDeletions(dao::Database &db, const QString &schema, const QString &year);

// A copy of cartera.mdb put back by hand may stand beside newer year files:
// what it noted of their invoices saved without the treasury goes with the
// rest of the record (leaveOutHolders()); its notes of deletions stay true.
void leaveOutUntreasured(dao::Database &db);

} // namespace store
