/*
 * Puts single rows into the databases of a fiscal year and of its company, and edits or clears the
 * company's record of what one year carried to the next. Each row helper opens the file it needs,
 * lists column names with their values and hands the list to insertRow(), which writes through
 * writeByHand(). Year files are found in the given folder and company files in its parent, and the
 * folder's own name serves as the year. Nothing stays open between calls except the connection
 * that openWorkLines() hands to its caller.
 */
#include "tests/support/test_rows.h"

#include "platform/dao/database.h"
#include "store/billing_work.h"
#include "store/closes_moved.h"
#include "store/movement_holders.h"
#include "years/record.h"

#include <QStringList>

#include <utility>

namespace fs = std::filesystem;

namespace testsupport {

// Every other helper that inserts or deletes rows here ends in this overload. An exception from
// write leaves it before the commit is reached.
void writeByHand(dao::Database &db, const std::function<void()> &write)
{
    // A caller already holding a transaction keeps control of it: write joins in and the commit
    // stays with that caller, which is what lets addBillingDocument() group several rows.
    if (db.inTransaction()) {
        write();
        return;
    }
    // Declared before the transaction so that it is destroyed after it, and is therefore still in
    // force while the commit runs.
    const store::ClosesCarrying noteNothing;
    dao::Transaction t(db);
    write();
    t.commit();
}

// Wraps one statement as the function the first overload runs; db and params are captured by
// reference, which is enough because the call finishes before this returns.
void writeByHand(dao::Database &db, const QString &sql, const dao::Params &params)
{
    writeByHand(db, [&] { db.execute(sql, params); });
}

// The connection lives for this one statement, so a test that has several to group should open the
// database itself and use the function form.
void writeByHand(const fs::path &file, const QString &sql, const dao::Params &params)
{
    dao::Database db = dao::Database::open(file);
    writeByHand(db, sql, params);
}

// Deletes only this year's rows, so what the company has recorded for its other years stays.
void forgetWhoIsWho(const fs::path &yearDir)
{
    const fs::path record = yearDir.parent_path() / "cartera.mdb";
    // With no cartera.mdb there is nothing to forget, and the call ends without opening anything.
    if (!fs::exists(record))
        return;
    dao::Database db = dao::Database::open(record);
    const QString year = QString::fromStdString(yearDir.filename().string());
    // Both tables are cleared in one transaction, and a table the file lacks is skipped, since a
    // DELETE on it would fail.
    writeByHand(db, [&] {
        for (const QStringView table : {shell::kPartiesKnownTable, shell::kPartiesRefusedTable})
            if (db.tableExists(table.toString()))
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(table.toString()), {year});
    });
}

namespace {

// Only the exact text "In" gives the received side; "Out" and whatever else is passed, even "in"
// or an empty string, gives the issued one.
store::InvoiceSide sideNamed(const QString &side)
{
    return side == QLatin1String("In") ? store::InvoiceSide::Received : store::InvoiceSide::Issued;
}

} // namespace

// Starting, writing and sealing share one transaction, so the record never shows a year half
// carried. With no rows the year still follows `before` and is sealed with nothing carried.
void carriedByHand(const fs::path &companyDir, const QString &year, const QString &side, const QString &before,
    const std::vector<CarriedRow> &rows)
{
    dao::Database db = dao::Database::open(companyDir / "cartera.mdb");
    writeByHand(db, [&] {
        // SQLite's name for the database file the connection itself opened, as distinct from one
        // attached to it.
        const QString main = QStringLiteral("main");
        shell::startFollowing(db, main, sideNamed(side), year, before, false, std::nullopt);
        shell::CarriedWriter write(db, main, sideNamed(side), year);
        // The pair of rowYear and origin identifies the row; the amount and the party are then
        // repeated to say it was passed on whole. A row of 100 taken to party 7 is written as 100,
        // 7, 100, 0, 7, 100.
        for (const CarriedRow &r : rows)
            write.write({r.rowYear, r.origin}, {r.llevado, r.destino, r.llevado, 0, r.destino, r.llevado});
        // Comes after the last row, because it closes the record that startFollowing() began.
        shell::sealCarried(db, main, sideNamed(side), year);
    });
}

// Drops the tables themselves, and so the record of all the company's years, where
// forgetWhoIsWho() only deletes one year's rows. IF EXISTS lets it run on a file that lacks some
// of them, or twice.
void withoutRecordOfCarries(const fs::path &companyDir)
{
    dao::Database db = dao::Database::open(companyDir / "cartera.mdb");
    for (const QStringView table : {store::kClosesMovedTable, shell::kFollowsTable, shell::kCarriedRowsTable,
             shell::kPartiesKnownTable, shell::kPartiesRefusedTable})
        db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table.toString());
}

// A company with no cartera.mdb follows nothing already, so that case returns early.
void followsNothingByHand(const fs::path &companyDir, const QString &year)
{
    const fs::path record = companyDir / "cartera.mdb";
    if (!fs::exists(record))
        return;
    dao::Database db = dao::Database::open(record);
    writeByHand(db, [&] { shell::forgetFollowing(db, QStringLiteral("main"), year); });
}

namespace {

// Field names and their values, in the order the statement names them.
using Fields = std::vector<std::pair<const char *, dao::Value>>;

// Writes one row by hand (writeByHand()); the names are ours, every value
// is bound. Returns its rowid.
qint32 insertRow(dao::Database &db, const char *table, const Fields &fields)
{
    // Names and values are gathered in the same pass, so the nth placeholder always receives the
    // nth column's value.
    QStringList names;
    dao::Params values;
    for (const auto &[name, value] : fields) {
        names << QString::fromLatin1(name);
        values.push_back(value);
    }
    qint32 id = 0;
    writeByHand(db, [&] {
        // Repeating "?, " once per name and chopping the last two characters gives "?, ?, ?" for
        // three fields. The list must not be empty, as there would be nothing to chop.
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(QLatin1String(table), names.join(QStringLiteral(", ")),
                           QStringLiteral("?, ").repeated(names.size()).chopped(2)),
            values);
        // SQLite keeps this value per connection and the next insert replaces it, so it is read at
        // once, within the same transaction.
        id = static_cast<qint32>(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLong());
    });
    return id;
}

// The number a new entry of the year takes when the test gives none.
qint32 entryNumber(dao::Database &db, const char *table, qint32 given)
{
    // A number the test gives is used as it is, without looking whether the table already has it.
    if (given != 0)
        return given;
    // max() over an empty table is null, which coalesce turns into 0, so the first entry gets 1.
    // After entries 1 and 7 the next is 8: gaps are not filled.
    return static_cast<qint32>(
        db.scalar(QStringLiteral("SELECT coalesce(max(Ordre), 0) + 1 FROM %1").arg(QLatin1String(table))).toLong());
}

// The path must not end in a separator: filename() would then be empty, and parent_path() in
// companyFile() would give the year folder itself.
QString yearOf(const fs::path &yearDir)
{
    return QString::fromStdString(yearDir.filename().string());
}

fs::path companyFile(const fs::path &yearDir, const char *name)
{
    return yearDir.parent_path() / name;
}

} // namespace

// Returns the entry number, not the rowid insertRow() gives. The VAT and surcharge amounts are
// stored as passed, never worked out from the rates.
qint32 addIssuedInvoice(const fs::path &yearDir, const IssuedInvoice &row)
{
    dao::Database db = dao::Database::open(yearDir / "FrasOUT.mdb");
    const qint32 ordre = entryNumber(db, "FrasOut", row.Ordre);
    // Starting from the negated withholding, a slot of 100 with 16 of VAT and 4 of surcharge and a
    // withholding of 15 makes 105.
    Currency total = -row.Retencio;
    for (const SalesSlot &s : row.rates)
        total += s.base + s.vat + s.surcharge;
    const auto &[a, b, c] = row.rates;
    // A TOTAL the test sets wins over the sum, even when it is zero or disagrees with the slots.
    insertRow(db, "FrasOut",
        {{"Ordre", ordre}, {"data", row.data}, {"Client", row.Client}, {"NomClient", row.NomClient}, {"Base1", a.base},
            {"Base2", b.base}, {"Base3", c.base}, {"TIva1", a.rate}, {"TIva2", b.rate}, {"TIva3", c.rate},
            {"Iva1", a.vat}, {"Iva2", b.vat}, {"Iva3", c.vat}, {"TRE1", a.surchargeRate}, {"TRE2", b.surchargeRate},
            {"TRE3", c.surchargeRate}, {"RE1", a.surcharge}, {"RE2", b.surcharge}, {"RE3", c.surcharge},
            {"BaseIRPF", row.BaseIRPF}, {"TipusIRPF", row.TipusIRPF}, {"Retencio", row.Retencio},
            {"TOTAL", row.TOTAL.value_or(total)}, {"Descripcio", row.Descripcio}, {"Venciment", row.Venciment},
            {"Cobrada", row.Cobrada}, {"Grup", row.Grup}, {"NomGrup", row.NomGrup}, {"Compte", row.Compte},
            {"NomCompte", row.NomCompte}, {"NIF", row.NIF}, {"Clasificacion", row.Clasificacion}});
    return ordre;
}

// Works as addIssuedInvoice() does, but with four slots, no surcharge and an exempt amount.
qint32 addReceivedInvoice(const fs::path &yearDir, const ReceivedInvoice &row)
{
    dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
    const qint32 ordre = entryNumber(db, "FrasIN", row.Ordre);
    // An exempt amount of 50 less a withholding of 15 starts at 35; a slot of 100 with 16 of VAT
    // brings it to 151.
    Currency total = row.Exempta - row.Retencio;
    for (const PurchaseSlot &s : row.rates)
        total += s.base + s.vat;
    const auto &[a, b, c, d] = row.rates;
    insertRow(db, "FrasIN",
        {{"Ordre", ordre}, {"data", row.data}, {"Proveidor", row.Proveidor}, {"NomProveidor", row.NomProveidor},
            {"Base1", a.base}, {"Base2", b.base}, {"Base3", c.base}, {"Base4", d.base}, {"TipusIva1", a.rate},
            {"TipusIva2", b.rate}, {"TipusIva3", c.rate}, {"TipusIva4", d.rate}, {"Iva1", a.vat}, {"Iva2", b.vat},
            {"Iva3", c.vat}, {"Iva4", d.vat}, {"Exempta", row.Exempta}, {"BaseIRPF", row.BaseIRPF},
            {"TipusIRPF", row.TipusIRPF}, {"Retencio", row.Retencio}, {"TOTAL", row.TOTAL.value_or(total)},
            {"descripcio", row.descripcio}, {"Venciment", row.Venciment}, {"Pagada", row.Pagada}, {"Grup", row.Grup},
            {"NomGrup", row.NomGrup}, {"Compte", row.Compte}, {"NomCompte", row.NomCompte}, {"Periode", row.Periode},
            {"Clasificacion", row.Clasificacion}});
    return ordre;
}

qint32 addDisbursement(const fs::path &yearDir, const Disbursement &row)
{
    dao::Database db = dao::Database::open(yearDir / "Supl.mdb");
    const qint32 ordre = entryNumber(db, "Suplidos", row.Ordre);
    // A name given by the test comes first; otherwise "P" gives "Provisión" and any other Tipus
    // gives "Suplido".
    const QString nomTipus = !row.NomTipus.isEmpty() ? row.NomTipus
        : row.Tipus == QLatin1String("P")            ? QStringLiteral("Provisión")
                                                     : QStringLiteral("Suplido");
    insertRow(db, "Suplidos",
        {{"Ordre", ordre}, {"data", row.data}, {"Proveidor", row.Proveidor}, {"NomProveidor", row.NomProveidor},
            {"TOTAL", row.TOTAL}, {"descripcio", row.descripcio}, {"Periode", row.Periode}, {"Tipus", row.Tipus},
            {"NomTipus", nomTipus}});
    return ordre;
}

// Does nothing when the company has no cartera.mdb, or when that file does not keep the record of
// holders.
void noteHolder(const fs::path &yearDir, const QString &invoiceYear)
{
    const fs::path file = companyFile(yearDir, "cartera.mdb");
    if (!fs::exists(file))
        return;
    dao::Database db = dao::Database::open(file);
    if (store::holdersKept(db, QStringLiteral("main")))
        store::noteHolders(db, store::kHoldersTable.toString(), yearOf(yearDir), {invoiceYear});
}

qint32 addMovement(const fs::path &yearDir, const Movement &row)
{
    // Any year given is noted, without comparing it with the folder's own.
    if (!row.Ejercicio.isEmpty())
        noteHolder(yearDir, row.Ejercicio);
    dao::Database db = dao::Database::open(yearDir / "tesorer.mdb");
    // In folder 2008 a movement with FrasOut 3 and no Ejercicio gets "2008"; one that has only
    // Supl, Otros or cuenta set gets an empty value instead.
    return insertRow(db, "movimientos",
        {{"data", row.data}, {"entidad", row.entidad}, {"cliente", row.cliente}, {"proveedor", row.proveedor},
            {"cuenta", row.cuenta}, {"FrasIn", row.FrasIn}, {"FrasOut", row.FrasOut}, {"Supl", row.Supl},
            {"Otros", row.Otros}, {"concepto", row.concepto}, {"D", row.D}, {"H", row.H},
            {"Ejercicio",
                !row.Ejercicio.isEmpty()                  ? dao::Value(row.Ejercicio)
                    : row.FrasIn != 0 || row.FrasOut != 0 ? dao::Value(yearOf(yearDir))
                                                          : dao::Value()}});
}

// Pendiente is not derived from Total: a row that sets only Total is stored with nothing pending.
qint32 addPortfolioRow(const fs::path &yearDir, const PortfolioRow &row)
{
    dao::Database db = dao::Database::open(companyFile(yearDir, "cartera.mdb"));
    return insertRow(db, "cartera",
        {{"data", row.data}, {"cliente", row.cliente}, {"proveedor", row.proveedor}, {"In_Out", row.In_Out},
            {"Ejercicio", row.Ejercicio.isEmpty() ? yearOf(yearDir) : row.Ejercicio}, {"Factura", row.Factura},
            {"Total", row.Total}, {"Pendiente", row.Pendiente}, {"FrasIn", row.FrasIn}, {"FrasOut", row.FrasOut},
            {"Vencimiento", row.Vencimiento}});
}

qint32 addBillingDocument(const fs::path &yearDir, const BillingDocument &row)
{
    dao::Database db = dao::Database::open(companyFile(yearDir, "fact.mdb"));
    const qint32 year = row.Ejercicio != 0 ? row.Ejercicio : yearOf(yearDir).toInt();
    // What ties the lines to their document.
    const Fields numbers = {{"Client", row.Client}, {"FrasOut", row.FrasOut}, {"Presupuesto", row.Presupuesto},
        {"Proforma", row.Proforma}, {"Albaran", row.Albaran}, {"Borrador", row.Borrador}, {"Ejercicio", year}};
    // insertRow() finds this transaction open and joins it, so the document and its lines reach
    // the file together at the commit below.
    dao::Transaction t(db);
    Fields document = numbers;
    document.insert(document.end(),
        {{"Fecha", row.Fecha}, {"Vencimiento", row.Vencimiento}, {"FormaPago", row.FormaPago}, {"Entidad", row.Entidad},
            {"ccc", row.ccc}});
    // Kept now because each line inserted afterwards changes SQLite's last rowid.
    const qint32 id = insertRow(db, "documentos", document);
    // The lines take the shared numbers and the document's date; their net price and amount are
    // stored as given, not computed from pvp and dto.
    for (const DocumentLine &l : row.lines) {
        Fields line = numbers;
        line.insert(line.end(),
            {{"fecha", row.Fecha}, {"concepto", l.concepto}, {"unidades", l.unidades}, {"pvp", l.pvp}, {"dto", l.dto},
                {"precio_neto", l.precio_neto}, {"importe", l.importe}, {"iva", l.iva}});
        insertRow(db, "detalle", line);
    }
    t.commit();
    return id;
}

qint32 addCustomer(const fs::path &yearDir, const Customer &row)
{
    dao::Database db = dao::Database::open(yearDir / "gest.mdb");
    Fields fields = {{"nom", row.nom}, {"direccio", row.direccio}, {"poblacio", row.poblacio}, {"cp", row.cp},
        {"provincia", row.provincia}, {"telefon", row.telefon}, {"fax", row.fax}, {"email", row.email},
        {"web", row.web}, {"NIF", row.NIF}, {"RE", row.RE}};
    // The column is named only when the test gives a balance, because naming it in a register
    // without that field would make the whole INSERT fail.
    if (row.saldo)
        fields.push_back({"saldo", *row.saldo});
    return insertRow(db, "Clients", fields);
}

qint32 addSupplier(const fs::path &yearDir, const Supplier &row)
{
    dao::Database db = dao::Database::open(yearDir / "gest.mdb");
    Fields fields = {{"nom", row.nom}, {"direccio", row.direccio}, {"poblacio", row.poblacio}, {"cp", row.cp},
        {"provincia", row.provincia}, {"telefon", row.telefon}, {"fax", row.fax}, {"email", row.email},
        {"web", row.web}, {"nif", row.nif}, {"Retencio", row.Retencio}};
    // Left out when unset, for the same reason as in addCustomer().
    if (row.saldo)
        fields.push_back({"saldo", *row.saldo});
    return insertRow(db, "Proveidors", fields);
}

void keepCustomer(const fs::path &yearDir, qint32 client, const QString &nom)
{
    // OR IGNORE skips the insert if the number is taken, so a second call with another name leaves
    // the first name in place. The temporary connection lasts until the statement ends.
    testsupport::writeByHand(dao::Database::open(yearDir / "gest.mdb"),
        QStringLiteral("INSERT OR IGNORE INTO Clients (client, nom) VALUES (?, ?)"), {client, nom});
}

void keepSupplier(const fs::path &yearDir, qint32 proveidor, const QString &nom)
{
    testsupport::writeByHand(dao::Database::open(yearDir / "gest.mdb"),
        QStringLiteral("INSERT OR IGNORE INTO Proveidors (proveidor, nom) VALUES (?, ?)"), {proveidor, nom});
}

// The caller owns the returned connection, and the work file stays open for as long as it is kept.
dao::Database openWorkLines(const fs::path &yearDir)
{
    return store::openBillingWork(store::YearContext::forYear(yearDir));
}

} // namespace testsupport
