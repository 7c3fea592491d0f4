#include "books/journal.h"

#include "platform/dao/database.h"
#include "shell/common/general.h"
#include "store/create.h"
#include "store/upgrade.h"
#include "store/year_databases.h"

#include <QStringList>

#include <array>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace books {

using text::Currency;

QString paddedNumber(const QString &Descripcio)
{
    if (Descripcio.size() >= 6)
        return Descripcio;
    return (QStringLiteral("000000000") + Descripcio).right(6);
}

qint32 invoiceNumber(const QString &Descripcio)
{
    try {
        return shell::Nomes_Digits(Descripcio);
    } catch (const std::overflow_error &) {
        // A long run of digits is still an invoice of the book: it keeps its row.
        return 0;
    }
}

namespace {

// Making the file and its newer fields reports nothing of its own: a journal
// that still lacks them fails in the rebuild, where it is told.
void makeJournal(const store::YearContext &ctx)
{
    std::ignore = store::Crea_LLibre(ctx.yearDir);
    std::ignore = store::Actualiza_Diari_Clasificacion(ctx);
    std::ignore = store::Actualiza_Diari_NumFra(ctx);
}

// The expense-group columns of Diari and the group each one takes.
constexpr std::array<std::pair<int, const char *>, 6> kGroupColumns {
    {{60, "COMPRES"}, {62, "SERVEIS"}, {63, "TRIBUTS"}, {64, "PERSONAL"}, {68, "AMORTITZACIONS"}, {20, "INVERSIONS"}}};

// The columns that expr (with %1 for the slot) names in slots 1 to count, as
// one value chosen by the row's slot k.
QString bySlot(int count, const char *expr)
{
    QString out = QStringLiteral("CASE k");
    for (int k = 1; k < count; ++k)
        out += QStringLiteral(" WHEN %1 THEN %2").arg(k).arg(QString::fromLatin1(expr).arg(k));
    return out + QStringLiteral(" ELSE %1 END").arg(QString::fromLatin1(expr).arg(count));
}

// Amount columns as the rebuild reads them: a missing amount is 0.
QString amounts(const QString &prefix, std::initializer_list<const char *> fields)
{
    QStringList out;
    for (const char *f : fields)
        out << QStringLiteral("coalesce(%1%2, 0) AS %2").arg(prefix, QLatin1String(f));
    return out.join(QStringLiteral(", "));
}

// Copies the invoices of the year, in the journal's reading order (date, then
// number within the year, then number text), into a temporary table of the
// connection whose rowid is that order, each with its party's NIF from the
// register, cut to the journal's 13 characters. One short read of the
// invoices and the register as they stood at one moment, which then lets
// their files go: the journal is written holding no lock on them, so saves
// go on meanwhile instead of waiting for it. The date is compared unary, so
// that the whole year is read as one scan and sorted, not walked through the
// date's index and looked up row by row.
void copySources(store::YearDatabases &files, store::DbFile invoices, const QString &select)
{
    dao::Database &db = files.db();
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.journal_source"));
    dao::ReadTransaction read(db);
    db.execute(QStringLiteral("CREATE TEMP TABLE journal_source AS ") + select);
    read.end();
    files.detach(invoices);
    files.detach(store::DbFile::gest);
}

// The rows of every invoice are written by one statement over the copy:
// each invoice (its rowid in the copy, inv, is its OrdreGRAL) crossed with its
// slots k, keeping the slots whose base is not 0, or the first alone when no
// base is; the row and VAT counters are running counts in (inv, k) order.
constexpr const char *kRowOrder = " WINDOW w AS (ORDER BY inv, k ROWS UNBOUNDED PRECEDING) ORDER BY inv, k";

// One side of the journal: its invoices' file and table, its register's
// table, its letter in Debe_Haber.
struct JournalSide {
    store::DbFile invoices;
    const char16_t *invoiceTable;
    const char16_t *registerTable;
    const char *letter;
};

// Rebuilds one side: the journal made, the invoices copied by the select that
// source gives (of the invoices' and the register's tables as named on the
// connection), then the side's rows replaced by insert in one transaction.
// prepare readies the connection for the insert.
void rebuildSide(const store::YearContext &ctx, const JournalSide &side,
    const std::function<QString(const QString &invoices, const QString &parties)> &source, const QString &insert,
    const std::function<void(dao::Database &)> &prepare = {})
{
    makeJournal(ctx);
    store::YearDatabases files = store::YearDatabases::open(
        ctx, {store::DbFile::LLibre, side.invoices, store::DbFile::gest}, {}, {side.invoices, store::DbFile::gest});
    dao::Database &db = files.db();
    copySources(files, side.invoices,
        source(files.table(side.invoices, side.invoiceTable), files.table(store::DbFile::gest, side.registerTable)));
    if (prepare)
        prepare(db);
    dao::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM main.Diari WHERE Debe_Haber = ?"), {QString::fromLatin1(side.letter)});
    db.execute(insert + QLatin1String(kRowOrder));
    t.commit();
}

} // namespace

void OMPLE_DIARI_Compres(const store::YearContext &ctx)
{
    const auto source = [](const QString &invoices, const QString &parties) {
        return QStringLiteral(
            "SELECT f.Ordre, f.data, f.Proveidor, coalesce(substr(p.nif, 1, 13), '') AS nif, "
            "coalesce(f.NomProveidor, '') AS NomProveidor, f.descripcio, f.Clasificacion, f.Grup, "
            "f.NomGrup, f.Compte, f.NomCompte, %1 FROM %2 f LEFT JOIN %3 p ON p.proveidor = f.Proveidor "
            "ORDER BY +f.data ASC, f.Ordre ASC, f.descripcio ASC")
            .arg(amounts(QStringLiteral("f."),
                     {"TOTAL", "BaseIRPF", "TipusIRPF", "Retencio", "Base1", "Base2", "Base3", "Base4", "TipusIva1",
                         "TipusIva2", "TipusIva3", "TipusIva4", "Iva1", "Iva2", "Iva3", "Iva4"}),
                invoices, parties);
    };

    // The invoice's total, withholding and expense amount (in its group's
    // column; any other group fills none) go on its first row; OrdreIVAs
    // numbers the invoices that have a VAT row.
    QString groups, groupValues;
    for (const auto &[grup, column] : kGroupColumns) {
        groups += QStringLiteral(", ") + QLatin1String(column);
        groupValues += QStringLiteral(", CASE WHEN k = firstSlot AND Grup = %1 THEN TOTAL + Retencio - Iva1 - Iva2 - "
                                      "Iva3 - Iva4 ELSE 0 END")
                           .arg(grup);
    }
    const QString insert
        = QStringLiteral(
            "INSERT INTO main.Diari (Ordre, OrdreGRAL, data, Proveidor, nif, NomProveidor, descripcio, "
            "Clasificacion, Grup, NomGrup, Compte, NomCompte, Haber, BaseRET, TipusRET, RET, TOTAL, BaseIVA, "
            "TipusIVA, IVA, Apunt, OrdreIVAs%1, Debe_Haber) "
            "WITH slot(k) AS (VALUES (1), (2), (3), (4)), "
            "r AS (SELECT s.rowid AS inv, slot.k AS k, s.*, "
            "CASE WHEN Base1 <> 0 THEN 1 WHEN Base2 <> 0 THEN 2 WHEN Base3 <> 0 THEN 3 WHEN Base4 <> 0 THEN 4 "
            "ELSE 1 END AS firstSlot, (Base1 <> 0 OR Base2 <> 0 OR Base3 <> 0 OR Base4 <> 0) AS vat, "
            "%3 AS b, %4 AS t, %5 AS v FROM temp.journal_source s CROSS JOIN slot) "
            "SELECT Ordre, inv, data, Proveidor, nif, NomProveidor, descripcio, Clasificacion, Grup, NomGrup, "
            "Compte, NomCompte, "
            "CASE WHEN k = firstSlot THEN TOTAL ELSE 0 END, "
            "CASE WHEN k = firstSlot THEN BaseIRPF ELSE 0 END, "
            "CASE WHEN k = firstSlot THEN TipusIRPF ELSE 0 END, "
            "CASE WHEN k = firstSlot THEN Retencio ELSE 0 END, "
            "CASE WHEN k = firstSlot THEN TOTAL ELSE 0 END, "
            "CASE WHEN vat THEN b ELSE 0 END, CASE WHEN vat THEN t ELSE 0 END, CASE WHEN vat THEN v ELSE 0 END, "
            "row_number() OVER w, CASE WHEN vat THEN sum(vat AND k = firstSlot) OVER w ELSE 0 END%2, 'H' "
            "FROM r WHERE b <> 0 OR (NOT vat AND k = 1)")
              .arg(groups, groupValues, bySlot(4, "Base%1"), bySlot(4, "TipusIva%1"), bySlot(4, "Iva%1"));
    rebuildSide(ctx, {store::DbFile::FrasIN, u"FrasIN", u"proveidors", "H"}, source, insert);
}

void OMPLE_DIARI_Vendes(const store::YearContext &ctx)
{
    const auto source = [](const QString &invoices, const QString &parties) {
        return QStringLiteral(
            "SELECT f.Ordre, f.data, f.Client, coalesce(substr(c.nif, 1, 13), '') AS nif, f.NomClient, "
            "f.Descripcio, f.Clasificacion, f.Grup, f.NomGrup, f.Compte, f.NomCompte, %1 FROM %2 f "
            "LEFT JOIN %3 c ON c.client = f.Client ORDER BY +f.data ASC, f.Ordre ASC, f.Descripcio ASC")
            .arg(amounts(QStringLiteral("f."),
                     {"TOTAL", "BaseIRPF", "TipusIRPF", "Retencio", "Base1", "Base2", "Base3", "TIva1", "TIva2",
                         "TIva3", "Iva1", "Iva2", "Iva3", "TRE1", "TRE2", "TRE3", "RE1", "RE2", "RE3"}),
                invoices, parties);
    };

    // The invoice's amount and withholding (when it has a withholding base) go
    // on its first row, its total on the row of its last slot; an invoice
    // without any base is one row whose base is its gross amount.
    const QString insert
        = QStringLiteral(
            "INSERT INTO main.Diari (Ordre, OrdreGRAL, data, Client, nif, NomClient, descripcio, num_fra, "
            "Clasificacion, Grup, NomGrup, Compte, NomCompte, Debe, BaseRET, TipusRET, RET, BaseIVA, TipusIVA, IVA, "
            "TipusREC, REC, Apunt, OrdreIVAr, TOTAL, Debe_Haber) "
            "WITH slot(k) AS (VALUES (1), (2), (3)), "
            "r AS (SELECT s.rowid AS inv, slot.k AS k, s.*, "
            "CASE WHEN Base1 <> 0 THEN 1 WHEN Base2 <> 0 THEN 2 WHEN Base3 <> 0 THEN 3 ELSE 1 END AS firstSlot, "
            "CASE WHEN Base3 <> 0 THEN 3 WHEN Base2 <> 0 THEN 2 WHEN Base1 <> 0 THEN 1 ELSE 0 END AS lastSlot, "
            "%1 AS b, %2 AS t, %3 AS v, %4 AS tr, %5 AS re FROM temp.journal_source s CROSS JOIN slot) "
            "SELECT Ordre, inv, data, Client, nif, NomClient, padded_number(Descripcio), invoice_number(Descripcio), "
            "Clasificacion, Grup, NomGrup, Compte, NomCompte, "
            "CASE WHEN k = firstSlot THEN TOTAL ELSE 0 END, "
            "CASE WHEN k = firstSlot AND BaseIRPF <> 0 THEN BaseIRPF ELSE 0 END, "
            "CASE WHEN k = firstSlot AND BaseIRPF <> 0 THEN TipusIRPF ELSE 0 END, "
            "CASE WHEN k = firstSlot AND BaseIRPF <> 0 THEN Retencio ELSE 0 END, "
            "CASE WHEN lastSlot = 0 THEN TOTAL + Retencio ELSE b END, "
            "CASE WHEN lastSlot = 0 THEN 0 ELSE t END, CASE WHEN lastSlot = 0 THEN 0 ELSE v END, "
            "CASE WHEN lastSlot = 0 OR re = 0 THEN 0 ELSE tr END, CASE WHEN lastSlot = 0 THEN 0 ELSE re END, "
            "row_number() OVER w, CASE WHEN lastSlot = 0 THEN 0 ELSE sum(lastSlot <> 0) OVER w END, "
            "CASE WHEN k = lastSlot OR lastSlot = 0 THEN TOTAL ELSE 0 END, 'D' "
            "FROM r WHERE b <> 0 OR (lastSlot = 0 AND k = 1)")
              .arg(bySlot(3, "Base%1"), bySlot(3, "TIva%1"), bySlot(3, "Iva%1"), bySlot(3, "TRE%1"), bySlot(3, "RE%1"));
    // The number text padded and its digits, by the program's own rules.
    const auto numberRules = [](dao::Database &db) {
        db.createFunction(QStringLiteral("padded_number"),
            [](const dao::Value &number) { return dao::Value(paddedNumber(number.toString())); });
        db.createFunction(QStringLiteral("invoice_number"),
            [](const dao::Value &number) { return dao::Value(invoiceNumber(number.toString())); });
    };
    rebuildSide(ctx, {store::DbFile::FrasOUT, u"FrasOut", u"clients", "D"}, source, insert, numberRules);
}

} // namespace books
