#include "books/ledger.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/treasury_db.h"
#include "store/year_databases.h"
#include "years/carry.h"
#include "years/fiscal_year.h"
#include "years/year_parties.h"

#include <limits>
#include <set>

namespace books {

using store::DbFile;

Party partyFromItemData(const QVariant &itemData)
{
    bool ok = false;
    const qint64 n = itemData.toLongLong(&ok);
    if (!itemData.isValid() || !ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

namespace {

// What tells the two sides apart.
struct Side {
    DbFile invoices; // FrasOUT or FrasIN
    const char *registerTable, *registerKey; // Clients.client, Proveidors.proveidor
    const char *invoiceSelect; // the invoice rows, filtered with ":party" when there is one
    const char *invoiceFilter, *invoiceOrder;
    const char *movementKey; // movimientos.cliente or .proveedor
    const char *document; // the document text of a movement (m.concepto)
};

const Side kClients {DbFile::FrasOUT, "Clients", "client",
    "SELECT data, Client, coalesce(NomClient, ''), '700.' || coalesce(Compte, 0) || ' - ' || coalesce(NomCompte, ''), "
    "'N/fra. ' || coalesce(Descripcio, ''), coalesce(TOTAL, 0), 0 FROM %1",
    " WHERE Client = ?", " ORDER BY Client ASC, data ASC, Ordre ASC", "cliente",
    // A refund keeps its concept, which the treasury begins with "Devoluc"
    // in either language; the comparison heeds letter case.
    "CASE WHEN substr(coalesce(m.concepto, ''), 1, 7) = 'Devoluc' COLLATE BINARY THEN coalesce(m.concepto, '') "
    "ELSE 'Pag. ' || coalesce(m.concepto, '') END"};

const Side kSuppliers {DbFile::FrasIN, "Proveidors", "proveidor",
    "SELECT data, Proveidor, coalesce(NomProveidor, ''), coalesce(Grup, 0) || '.' || coalesce(Compte, 0) || ' - ' || "
    "coalesce(NomCompte, ''), coalesce(descripcio, ''), 0, coalesce(TOTAL, 0) FROM %1",
    " WHERE Proveidor = ?", " ORDER BY Proveidor ASC, Ordre ASC", "proveedor", "'Pag. ' || coalesce(m.concepto, '')"};

void rebuild(const store::YearContext &year, int exercici, Party party, const Side &side)
{
    // Each party opens at what the year before closes, whatever was entered there since.
    shell::carryClosesOf(year);
    (void)store::Crea_Mayor(year); // a missing table fails below, with its own words
    // Other years' registers, each read once: who their movements' parties are.
    shell::YearParties parties(
        year, side.invoices == DbFile::FrasOUT ? shell::PartyKind::Client : shell::PartyKind::Supplier);
    // Who is who across years, from the company's record before the year's
    // files are held: read while they are, it could wait on a save that
    // commits across both.
    parties.readRecordNow();
    // The register and the invoices are only read; tesorer.mdb holds both
    // the movements read and the ledger written.
    store::YearDatabases files = store::YearDatabases::open(
        year, {DbFile::tesorer, DbFile::gest, side.invoices}, {}, {DbFile::gest, side.invoices});
    dao::Database &db = files.db();
    const QString mayor = files.table(DbFile::tesorer, u"mayor");
    const QString registerTable = files.table(DbFile::gest, QString::fromLatin1(side.registerTable));
    const QString key = QString::fromLatin1(side.registerKey);
    const QString invoices = files.table(
        side.invoices, side.invoices == DbFile::FrasOUT ? QStringView(u"FrasOut") : QStringView(u"FrasIn"));
    const QString movements = files.table(DbFile::tesorer, u"movimientos");
    const QString banks = files.table(DbFile::tesorer, u"entidades");
    dao::Params filter;
    if (party)
        filter.push_back(*party);

    // The rows are gathered aside, from every source as it stood at one
    // moment, in one short read; the running balance is worked out there;
    // and only the finished rows are written into mayor, holding no other
    // file meanwhile. Saves of invoices and movements go on while the ledger
    // is built instead of waiting for it.
    static const QString rows = QStringLiteral("temp.ledger_rows");
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.ledger_rows"));
    db.execute(QStringLiteral("CREATE TEMP TABLE ledger_rows (data, cuenta, nombrecuenta, contrapartida, documento, "
                              "D, H, saldo DEFAULT 0)"));
    dao::ReadTransaction read(db);

    // A register without its opening balance (treasury never set up) opens at 0.
    const bool hasBalance
        = store::registerKeepsBalance(db, files.schema(DbFile::gest), QString::fromLatin1(side.registerTable));

    dao::Params opening {text::Date(exercici, 1, 1)};
    if (party)
        opening.push_back(*party);
    db.execute(
        QStringLiteral("INSERT INTO %1 (data, cuenta, nombrecuenta, contrapartida, documento, D, H, saldo) "
                       "SELECT ?, %3, coalesce(nom, ''), '-', 'Saldo inicial ...', 0, 0, %4 FROM %2%5 "
                       "ORDER BY %3 ASC")
            .arg(rows, registerTable, key, hasBalance ? QStringLiteral("coalesce(saldo, 0)") : QStringLiteral("0"),
                party ? QStringLiteral(" WHERE %1 = ?").arg(key) : QString()),
        opening);

    db.execute(QStringLiteral("INSERT INTO %1 (data, cuenta, nombrecuenta, contrapartida, documento, D, H) ").arg(rows)
            + QString::fromLatin1(side.invoiceSelect).arg(invoices)
            + (party ? QString::fromLatin1(side.invoiceFilter) : QString()) + QString::fromLatin1(side.invoiceOrder),
        filter);

    // The bank's D (money in) is the party's credit: the sides swap. A
    // movement of another year's invoice carries that year's number for its
    // party: it is the open year's party that year's register names
    // (shell::YearParties), and a movement nobody of the open year is stands
    // apart, under no number, named as of its year.
    const QString movementKey = QString::fromLatin1(side.movementKey);
    const QString openYear = dao::sqlLiteral(dao::Value(year.year()));
    const QString movementYear
        = store::movementYear(db, files.schema(DbFile::tesorer), QStringLiteral("m"), year.year());
    db.createFunction(QStringLiteral("titular"), 2, [&parties](const std::vector<dao::Value> &a) {
        const std::optional<qint64> owner = parties.ownerOf(a[0].toString(), a[1].toLong());
        return owner ? dao::Value(*owner) : dao::Value();
    });
    db.createFunction(QStringLiteral("nombre_ejercicio"), 2, [&parties](const std::vector<dao::Value> &a) {
        return dao::Value(parties.toldName(a[0].toString(), a[1].toLong()));
    });
    db.execute(
        QStringLiteral("INSERT INTO %1 (data, cuenta, nombrecuenta, contrapartida, documento, D, H) "
                       "SELECT m.data, m.parte, CASE WHEN m.parte IS NULL THEN nombre_ejercicio(m.de_ejercicio, m.%5) "
                       "ELSE coalesce(p.nom, '') END, '57.' || coalesce(m.entidad, 0) || ' - ' || "
                       "coalesce(e.entidad, ''), %6, coalesce(m.H, 0), coalesce(m.D, 0) FROM "
                       "(SELECT m.*, CASE WHEN m.de_ejercicio = %9 THEN m.%5 ELSE titular(m.de_ejercicio, m.%5) END "
                       "AS parte FROM (SELECT m.*, %10 AS de_ejercicio FROM %2 m WHERE m.%5 <> 0) m) m "
                       "LEFT JOIN %3 p ON p.%7 = m.parte LEFT JOIN %4 e ON e.Id = m.entidad "
                       "WHERE 1%8 ORDER BY m.data ASC, m.Id ASC")
            .arg(rows, movements, registerTable, banks, movementKey, QString::fromLatin1(side.document), key,
                party ? QStringLiteral(" AND m.parte = ?") : QString(), openYear, movementYear),
        filter);
    read.end();

    // Each party's rows by date and gathering order: its first row's own
    // saldo (the opening balance, or 0 for a party missing from the
    // register) and D - H so far; each party of another year that nobody of
    // the open year is, apart, by its name told.
    db.execute(QStringLiteral(
        "UPDATE temp.ledger_rows SET saldo = w.s FROM (SELECT rowid AS r, first_value(saldo) OVER p + sum(D - H) "
        "OVER p AS s FROM temp.ledger_rows WINDOW p AS (PARTITION BY cuenta, CASE WHEN cuenta IS NULL THEN "
        "nombrecuenta END ORDER BY data ASC, rowid ASC ROWS UNBOUNDED PRECEDING)) AS w "
        "WHERE ledger_rows.rowid = w.r"));

    files.detach(DbFile::gest);
    files.detach(side.invoices);
    dao::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM %1").arg(mayor));
    db.execute(QStringLiteral("INSERT INTO %1 (data, cuenta, nombrecuenta, contrapartida, documento, D, H, saldo) "
                              "SELECT data, cuenta, nombrecuenta, contrapartida, documento, D, H, saldo FROM %2 "
                              "ORDER BY rowid")
                   .arg(mayor, rows));
    t.commit();
    db.execute(QStringLiteral("DROP TABLE temp.ledger_rows"));
}

} // namespace

QString ledgerLeavesOut(const store::YearContext &year, bool clients, Party party)
{
    const QString next = store::yearFrom(year.year(), 1);
    if (!shell::YearsInPlace(year.companyDir).isListed(next))
        return {};
    const std::set<qint64> only = party ? std::set<qint64> {*party} : std::set<qint64> {};
    const shell::PartyKind kind = clients ? shell::PartyKind::Client : shell::PartyKind::Supplier;
    shell::UnfollowedOf of;
    of.year = year.year();
    of.wholeUnits = year.wholeUnits;
    (clients ? of.clients : of.suppliers) = shell::ledgerCloses(year, kind, party ? &only : nullptr).unfollowed;
    return shell::unfollowedNotice(of, shell::UnfollowedAt::Ledger, next, year.wholeUnits);
}

void OMPLE_MAJOR_Clients(const store::YearContext &year, int exercici, Party party)
{
    rebuild(year, exercici, party, kClients);
}

void OMPLE_MAJOR_Proveidors(const store::YearContext &year, int exercici, Party party)
{
    rebuild(year, exercici, party, kSuppliers);
}

} // namespace books
