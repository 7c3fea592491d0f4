#include "shell/companies/years_put_back.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/common/document_numbers.h"
#include "shell/common/save_refused.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/invoice_portfolio.h"
#include "shell/companies/other_years.h"
#include "store/deleted_invoices.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

namespace shell {

namespace fs = std::filesystem;
using store::DbFile;
using store::InvoiceSide;
using store::PortfolioSide;
using store::portfolioSides;
using text::Currency;

namespace {

const QString kRoutine = QStringLiteral("Revisa_Ejercicios_Tesoreria");

// An invoice of one year: its side, number and party.
using Key = std::tuple<InvoiceSide, qint32, qint32>;

QString inOut(InvoiceSide side)
{
    return QString::fromLatin1(store::portfolioSide(side).In_Out);
}

InvoiceSide sideOfInOut(const QString &In_Out)
{
    return In_Out == inOut(InvoiceSide::Received) ? InvoiceSide::Received : InvoiceSide::Issued;
}

QString fieldOf(const char *name)
{
    return QString::fromLatin1(name);
}

store::YearContext contextOf(const store::YearContext &ctx, const QString &year)
{
    store::YearContext c = ctx;
    c.yearDir = text::resolvePath(ctx.companyDir / year.toStdString());
    return c;
}

PutBackInvoice &entry(std::map<Key, PutBackInvoice> &found, InvoiceSide side, const QString &year, qint32 number,
    qint32 party, bool wholeUnits)
{
    PutBackInvoice &i = found[{side, number, party}];
    i.side = side;
    i.year = year;
    i.Ordre = number;
    i.party = party;
    i.wholeUnits = wholeUnits;
    return i;
}

// A notice as the record keeps it until it is seen: what was found, in no
// language, worded when it is told.
QJsonValue amountJson(const std::optional<Currency> &amount)
{
    return amount ? QJsonValue(QString::number(amount->raw())) : QJsonValue();
}

std::optional<Currency> amountOf(const QJsonValue &v)
{
    return v.isString() ? std::optional(Currency::fromRaw(v.toString().toLongLong())) : std::nullopt;
}

QJsonArray invoicesJson(const std::vector<PutBackInvoice> &invoices)
{
    QJsonArray out;
    for (const PutBackInvoice &i : invoices) {
        QJsonArray by;
        for (const auto &[year, amount] : i.settledBy)
            by.append(QJsonArray {year, QString::number(amount.raw())});
        out.append(QJsonObject {{QStringLiteral("lado"), inOut(i.side)}, {QStringLiteral("ejercicio"), i.year},
            {QStringLiteral("numero"), i.Ordre}, {QStringLiteral("parte"), i.party},
            {QStringLiteral("nombre"), i.partyName}, {QStringLiteral("enteras"), i.wholeUnits},
            {QStringLiteral("debe"), amountJson(i.owed)}, {QStringLiteral("debia"), amountJson(i.owedBefore)},
            {QStringLiteral("por"), by}, {QStringLiteral("rehusada"), i.refused},
            {QStringLiteral("total"), amountJson(i.total)}});
    }
    return out;
}

std::vector<PutBackInvoice> invoicesOf(const QJsonArray &invoices)
{
    std::vector<PutBackInvoice> out;
    for (const QJsonValue &v : invoices) {
        const QJsonObject o = v.toObject();
        PutBackInvoice i;
        i.side = sideOfInOut(o.value(QStringLiteral("lado")).toString());
        i.year = o.value(QStringLiteral("ejercicio")).toString();
        i.Ordre = o.value(QStringLiteral("numero")).toInt();
        i.party = o.value(QStringLiteral("parte")).toInt();
        i.partyName = o.value(QStringLiteral("nombre")).toString();
        i.wholeUnits = o.value(QStringLiteral("enteras")).toBool();
        i.owed = amountOf(o.value(QStringLiteral("debe")));
        i.owedBefore = amountOf(o.value(QStringLiteral("debia")));
        for (const QJsonValue &b : o.value(QStringLiteral("por")).toArray()) {
            const QJsonArray pair = b.toArray();
            i.settledBy.emplace_back(pair.at(0).toString(), Currency::fromRaw(pair.at(1).toString().toLongLong()));
        }
        i.refused = o.value(QStringLiteral("rehusada")).toString();
        i.total = amountOf(o.value(QStringLiteral("total")));
        out.push_back(std::move(i));
    }
    return out;
}

// Keeps what a step of the check found to tell, in its transaction.
void keepNotice(store::YearDatabases &dbs, const YearPutBack &found)
{
    if (!found.anything())
        return;
    QJsonObject notice {{QStringLiteral("sinFactura"), invoicesJson(found.notHeld)},
        {QStringLiteral("puestas"), invoicesJson(found.set)}, {QStringLiteral("borradas"), invoicesJson(found.back)},
        {QStringLiteral("dudosas"), invoicesJson(found.unknown)}};
    if (found.numbering)
        notice.insert(QStringLiteral("numeracion"),
            QJsonArray {QString::number(found.numbering->first), QString::number(found.numbering->second)});
    store::keepNotice(dbs.db(), dbs.schema(DbFile::cartera), found.year,
        QString::fromUtf8(QJsonDocument(notice).toJson(QJsonDocument::Compact)));
}

// A notice kept, as found: nothing where the record cannot read it.
YearPutBack noticeOf(const store::Notice &kept)
{
    YearPutBack out;
    out.year = kept.year;
    out.notices.push_back(kept.id);
    const QJsonObject notice = QJsonDocument::fromJson(kept.notice.toUtf8()).object();
    out.notHeld = invoicesOf(notice.value(QStringLiteral("sinFactura")).toArray());
    out.set = invoicesOf(notice.value(QStringLiteral("puestas")).toArray());
    out.back = invoicesOf(notice.value(QStringLiteral("borradas")).toArray());
    out.unknown = invoicesOf(notice.value(QStringLiteral("dudosas")).toArray());
    if (const QJsonArray n = notice.value(QStringLiteral("numeracion")).toArray(); n.size() == 2)
        out.numbering = std::pair {n.at(0).toString().toLongLong(), n.at(1).toString().toLongLong()};
    return out;
}

// The invoices of year on dbs's portfolio rows and in the treasuries others
// reads that the year's invoice files (attached to dbs) do not hold: each
// read on an index (the year's stretch of the portfolio and of each
// treasury, the invoice by its number); what other years settled of them
// counted only where there are any.
std::vector<PutBackInvoice> invoicesNotHeld(store::YearDatabases &dbs, OtherYears &others, const QString &year)
{
    dao::Database &db = dbs.db();
    std::map<Key, PutBackInvoice> found;
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    for (const PortfolioSide &s : portfolioSides) {
        if (!dbs.has(s.invoiceFile))
            continue;
        const QString invoices = dbs.table(s.invoiceFile, fieldOf(s.invoiceTable));
        dao::Statement st = db.prepare(
            QStringLiteral("SELECT c.%1, c.%2, coalesce(c.Total, 0) - coalesce(c.Pendiente, 0) FROM %3 c WHERE "
                           "c.Ejercicio = ?1 AND c.In_Out = ?2 AND c.%1 <> 0 AND NOT EXISTS (SELECT 1 FROM %4 f "
                           "WHERE f.Ordre = +c.%1 AND +f.%5 = c.%2)")
                .arg(fieldOf(s.invoiceField), fieldOf(s.partyField), cartera, invoices, fieldOf(s.invoiceParty)));
        st.bind({year, inOut(s.side)});
        while (st.next()) {
            PutBackInvoice &i = entry(found, s.side, year, static_cast<qint32>(st.column(0).toLong()),
                static_cast<qint32>(st.column(1).toLong()), false);
            i.owed = i.owed.value_or(Currency()) + st.column(2).toCurrency();
        }
    }
    std::array<std::optional<dao::Statement>, 2> held;
    const auto holds = [&](InvoiceSide side, qint32 number, qint32 party) {
        const PortfolioSide &s = store::portfolioSide(side);
        if (!dbs.has(s.invoiceFile))
            return true; // a side the year keeps no file of is not told
        std::optional<dao::Statement> &look = held[side == InvoiceSide::Issued ? 0 : 1];
        if (!look)
            look = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE Ordre = ? AND +%2 = ?")
                                  .arg(dbs.table(s.invoiceFile, fieldOf(s.invoiceTable)), fieldOf(s.invoiceParty)));
        look->bind({number, party});
        const bool there = look->next();
        look->reset();
        return there;
    };
    bool elsewhere = false;
    for (const OtherYears::HeldInvoice &e : others.invoicesOfYear(year))
        if (!holds(e.side, e.number, e.party)) {
            entry(found, e.side, year, e.number, e.party, false);
            elsewhere = true;
        }
    if (elsewhere)
        for (const OtherYears::Settled &e : others.settledOfYear(year))
            if (const auto i = found.find({e.side, e.number, e.party}); i != found.end())
                i->second.settledBy.emplace_back(e.heldBy, e.counted);
    std::vector<PutBackInvoice> out;
    for (auto &[key, i] : found)
        out.push_back(std::move(i));
    return out;
}

// What is told of them named: each party from the year's register where it
// still has it, each amount as the year shows them.
void nameNotHeld(const store::YearContext &ctx, const QString &year, std::vector<PutBackInvoice> &told)
{
    const bool wholeUnits = YearCurrencies(ctx.companyDir).wholeUnits(year).value_or(false);
    std::optional<dao::Database> gest;
    try {
        const fs::path file = text::resolvePath(ctx.companyDir / year.toStdString() / "gest.mdb");
        if (text::pathExists(file))
            gest.emplace(dao::Database::open(file, dao::OpenMode::ReadOnly));
    } catch (const dao::Error &) {
        // A register that cannot be read names its parties by number.
    }
    for (PutBackInvoice &i : told) {
        i.wholeUnits = wholeUnits;
        if (!gest)
            continue;
        const bool issued = i.side == InvoiceSide::Issued;
        try {
            i.partyName = registerName(
                *gest, QStringLiteral("main"), issued ? PartyKind::Client : PartyKind::Supplier, i.party);
        } catch (const dao::Error &) {
        }
    }
}

// Those of found not told before; the record keeps from now on those found,
// and forgets those of the year no longer found (told again should they come back).
std::vector<PutBackInvoice> notToldBefore(
    store::YearDatabases &dbs, const QString &year, std::vector<PutBackInvoice> found)
{
    dao::Database &db = dbs.db();
    const QString told = dbs.table(DbFile::cartera, store::kToldTable);
    std::set<Key> before;
    {
        dao::Statement st
            = db.prepare(QStringLiteral("SELECT In_Out, Numero, Parte FROM %1 WHERE Ejercicio = ?").arg(told));
        st.bind({year});
        while (st.next())
            before.insert({sideOfInOut(st.column(0).toString()), static_cast<qint32>(st.column(1).toLong()),
                static_cast<qint32>(st.column(2).toLong())});
    }
    // Nothing written where nothing was or is to tell: the common opening.
    if (before.empty() && found.empty())
        return found;
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(told), {year});
    dao::Statement note
        = db.prepare(QStringLiteral("INSERT INTO %1 (In_Out, Ejercicio, Numero, Parte) VALUES (?, ?, ?, ?)").arg(told));
    for (const PutBackInvoice &i : found)
        note.bind({inOut(i.side), year, i.Ordre, i.party}).execute();
    std::erase_if(found, [&](const PutBackInvoice &i) { return before.count({i.side, i.Ordre, i.party}) > 0; });
    return found;
}

// The billing numbering's last issued invoice of the year and the year's
// highest, where the numbering is past it.
std::optional<std::pair<qint64, qint64>> numberingPast(store::YearDatabases &dbs, const QString &year)
{
    if (!dbs.has(DbFile::fact) || !dbs.has(DbFile::FrasOUT)
        || !dbs.tableExists(DbFile::fact, QStringLiteral("Numeracion_Documentos")))
        return std::nullopt;
    dao::Database &db = dbs.db();
    const qint64 counter = db.scalar(QStringLiteral("SELECT FrasOut FROM %1 WHERE Ejercicio = ? ORDER BY Id")
                                         .arg(dbs.table(DbFile::fact, u"Numeracion_Documentos")),
                                 {documentYear(year)})
                               .toLong();
    const qint64 highest
        = db.scalar(QStringLiteral("SELECT max(Ordre) FROM %1").arg(dbs.table(DbFile::FrasOUT, u"FrasOut"))).toLong();
    if (counter <= highest)
        return std::nullopt;
    return std::pair {counter, highest};
}

// What the check of a year's treasury found, inside its transaction.
struct Checked {
    bool noted = false; // the year was still to check
    bool byHand = false; // put in place by hand: its rows to set
    YearPutBack told;
};

Checked checkYear(const store::YearContext &ctx, const QString &year, bool anotherFile)
{
    const store::YearContext ofYear = contextOf(ctx, year);
    // The years the record names as holding movements of its invoices, as
    // far as they are within reach: a year away waits for no check.
    Checked checked = withOtherYearsOf(ofYear, year, year, [&](OtherYears &others) {
        Checked out;
        out.told.year = year;
        // The billing numbering is looked at for another file only: a last
        // invoice deleted leaves it past its year too.
        std::vector<DbFile> read {DbFile::FrasOUT, DbFile::FrasIN};
        if (anotherFile)
            read.push_back(DbFile::fact);
        store::YearDatabases dbs = store::YearDatabases::open(ofYear, {DbFile::cartera}, read, read);
        dao::Transaction t(dbs.db(), others.toRead());
        others.confirm(dbs);
        dao::Database &db = dbs.db();
        const QString schema = dbs.schema(DbFile::cartera);
        // Another program's opening may have checked it meanwhile.
        const std::optional<bool> byHand = store::stillToCheck(db, schema, year);
        if (!byHand)
            return out;
        out.noted = true;
        out.told.notHeld = notToldBefore(dbs, year, invoicesNotHeld(dbs, others, year));
        if (*byHand)
            out.told.numbering = numberingPast(dbs, year);
        out.byHand = *byHand || !out.told.notHeld.empty();
        if (out.byHand)
            store::noteToCheck(db, schema, year, true);
        else
            store::checkDone(db, schema, year);
        keepNotice(dbs, out.told);
        t.commit();
        return out;
    });
    return checked;
}

// The invoice files of a year as the step's connection names them; empty
// where the year has none.
struct InvoiceFilesOf {
    QString year;
    std::array<QString, 2> tables; // issued, received
};

// Every invoice of the year that the treasury follows owes its total less
// what every year's treasury settled of it (others: every year), its row
// written by the one rule, its flags as a collection leaves them (a file
// written); one the treasury never followed (no row, no movement anywhere,
// no mark) is left as it is. Each row changed is named into told.set.
//
// In the year put in place by hand (identity set: that of the record's
// file), an invoice with none of them is decided on what the record notes
// (store/deleted_invoices.h): deleted since, of the same total, once
// followed by the treasury, it gets its row (told.back); saved without the
// treasury, it is left as it is; neither, it is left as it is and named
// into told.unknown. A note of an invoice the year holds again goes.
void setRowsOf(store::YearDatabases &dbs, OtherYears &others, const InvoiceFilesOf &files, YearCurrencies &currencies,
    YearPutBack &told, const std::optional<QString> &identity)
{
    dao::Database &db = dbs.db();
    const QString &year = files.year;
    const bool wholeUnits = currencies.wholeUnits(year).value_or(dbs.wholeUnits());
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    const QString record = dbs.schema(DbFile::cartera);

    std::map<Key, store::DeletedInvoice> deleted;
    std::optional<std::set<store::YearInvoice>> untreasured;
    if (identity) {
        for (store::DeletedInvoice &d : store::deletedOf(db, record, year)) {
            const Key key {d.side, d.number, d.party};
            deleted.emplace(key, std::move(d));
        }
        untreasured = store::untreasuredOf(db, record, year, *identity);
    }

    struct Settled {
        Currency counted;
        qint64 converted = 0;
        bool byOtherYear = false;
        std::vector<std::pair<QString, Currency>> by;
    };
    std::map<Key, Settled> settled;
    for (const OtherYears::Settled &e : others.settledOfYear(year)) {
        Settled &s = settled[{e.side, e.number, e.party}];
        s.counted += e.counted;
        s.converted += e.converted;
        s.byOtherYear = s.byOtherYear || e.heldBy != year;
        s.by.emplace_back(e.heldBy, e.counted);
    }

    struct Row {
        qint64 id = 0;
        StandingRow standing;
    };
    std::map<Key, std::vector<Row>> rows;
    {
        dao::Statement st
            = db.prepare(QStringLiteral("SELECT Id, In_Out, FrasOut, FrasIn, cliente, proveedor, coalesce(Total, 0), "
                                        "coalesce(Pendiente, 0), coalesce(Temporal, 0), Borrador FROM %1 WHERE "
                                        "Ejercicio = ? ORDER BY Id")
                             .arg(cartera));
        st.bind({year});
        while (st.next()) {
            const InvoiceSide side = sideOfInOut(st.column(1).toString());
            const bool issued = side == InvoiceSide::Issued;
            const auto number = static_cast<qint32>(st.column(issued ? 2 : 3).toLong());
            if (number == 0)
                continue;
            rows[{side, number, static_cast<qint32>(st.column(issued ? 4 : 5).toLong())}].push_back(
                {st.column(0).toLong(),
                    {st.column(6).toCurrency(), st.column(7).toCurrency(), st.column(8).toCurrency(),
                        st.column(9).toString() == QLatin1String("s")}});
        }
    }

    dao::Statement update
        = db.prepare(QStringLiteral("UPDATE %1 SET Total = ?, Pendiente = ? WHERE Id = ?").arg(cartera));
    dao::Statement remove = db.prepare(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(cartera));
    for (std::size_t s = 0; s < portfolioSides.size(); ++s) {
        const PortfolioSide &side = portfolioSides[s];
        const QString &table = files.tables[s];
        if (table.isEmpty())
            continue;
        struct Invoice {
            Currency total;
            bool flag = false;
            qint32 Marca = 0;
            QString text, name;
            dao::Value data;
        };
        std::map<std::pair<qint32, qint32>, std::vector<Invoice>> invoices;
        {
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT Ordre, %2, coalesce(TOTAL, 0), coalesce(%3, 0), coalesce(Marca, 0), %4, %5, "
                               "data FROM %1 WHERE Ordre <> 0")
                    .arg(table, fieldOf(side.invoiceParty), fieldOf(side.settledFlag), fieldOf(side.invoiceText),
                        fieldOf(side.partyName)));
            while (st.next())
                invoices[{static_cast<qint32>(st.column(0).toLong()), static_cast<qint32>(st.column(1).toLong())}]
                    .push_back(
                        {st.column(2).toCurrency(), st.column(3).toBool(), static_cast<qint32>(st.column(4).toLong()),
                            st.column(5).toString(), st.column(6).toString(), st.column(7)});
        }
        dao::Statement insert = db.prepare(
            QStringLiteral("INSERT INTO %1 (data, %2, In_Out, Ejercicio, Factura, Total, Pendiente, %3) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?)")
                .arg(cartera, fieldOf(side.partyField), fieldOf(side.invoiceField)));
        dao::Statement flags = db.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, Marca = ? WHERE Ordre = ? AND +%3 = ?")
                                              .arg(table, fieldOf(side.settledFlag), fieldOf(side.invoiceParty)));
        for (const auto &[numberParty, found] : invoices) {
            // A number a year gave twice is neither's to settle.
            if (found.size() != 1)
                continue;
            const Invoice &inv = found.front();
            const auto [number, party] = numberParty;
            const Key key {side.side, number, party};
            const auto got = settled.find(key);
            const std::optional<Currency> collected = got == settled.end()
                ? std::nullopt
                : std::optional(settledAsCounted(inv.total, got->second.counted, got->second.converted, wholeUnits));
            const auto standing = rows.find(key);
            const std::vector<Row> none;
            const std::vector<Row> &itsRows = standing == rows.end() ? none : standing->second;
            const std::optional<StandingRow> row
                = itsRows.empty() ? std::nullopt : std::optional(itsRows.front().standing);
            // The invoice as a notice names it.
            const auto invoiceNamed = [&] {
                PutBackInvoice i;
                i.side = side.side;
                i.year = year;
                i.Ordre = number;
                i.party = party;
                i.partyName = inv.name;
                i.wholeUnits = wholeUnits;
                return i;
            };
            // Its deletion undone by the copy, whatever the copy brings of it.
            const auto note = deleted.find(key);
            const bool deletedSince = note != deleted.end() && note->second.total == inv.total;
            if (deletedSince)
                store::deletedBack(db, record, note->second);
            bool back = false;
            if (!row && !collected && inv.Marca == 0) {
                if (deletedSince && note->second.followed()) {
                    back = true;
                } else {
                    // Saved without the treasury: as it is. Where the record
                    // cannot tell, it is told as it is left.
                    const bool untracked
                        = !deletedSince && (note != deleted.end() || !untreasured || untreasured->count(key) == 0);
                    if (identity && untracked && !inv.total.isZero()) {
                        PutBackInvoice unsure = invoiceNamed();
                        unsure.total = inv.total;
                        told.unknown.push_back(std::move(unsure));
                    }
                    continue;
                }
            }
            const Currency owed = inv.total - collected.value_or(Currency());
            const OwedRow outcome = row || collected || back ? rowFromOwed(row, inv.total, owed) : OwedRow {};
            PutBackInvoice named = invoiceNamed();
            if (row)
                named.owedBefore = row->Total - row->Pendiente;
            if (got != settled.end())
                named.settledBy = got->second.by;
            bool changed = false;
            switch (outcome.step) {
            case OwedRow::Step::Write:
                if (row)
                    update.bind({outcome.Total, outcome.Pendiente, itsRows.front().id}).execute();
                else
                    insert
                        .bind({inv.data, party, inOut(side.side), year, inv.text, outcome.Total, outcome.Pendiente,
                            number})
                        .execute();
                named.owed = outcome.Total - outcome.Pendiente;
                changed = true;
                break;
            case OwedRow::Step::Remove:
                remove.bind({itsRows.front().id}).execute();
                named.owed = Currency();
                changed = true;
                break;
            case OwedRow::Step::Refused:
                named.refused = owedRowRefusal(
                    outcome, side.side, year, inv.text, row ? row->Temporal : Currency(), owed, inv.total, wholeUnits);
                changed = true;
                break;
            case OwedRow::Step::Unchanged:
                break;
            }
            // Never a second row; one staged keeps what is staged.
            for (std::size_t r = 1; r < itsRows.size(); ++r)
                if (!itsRows[r].standing.staged || itsRows[r].standing.Temporal.isZero())
                    remove.bind({itsRows[r].id}).execute();
            // The flags of an invoice the treasury follows, as a collection leaves them.
            const bool followed = inv.Marca != 0 || row || outcome.step == OwedRow::Step::Write
                || (got != settled.end() && got->second.byOtherYear);
            if (followed) {
                const SettledFlags now = flagsAsCollected(inv.total, collected);
                if (now.settled != inv.flag || (now.marked ? -1 : 0) != inv.Marca)
                    flags.bind({now.settled, now.marked ? -1 : 0, number, party}).execute();
            }
            if (changed)
                (back ? told.back : told.set).push_back(std::move(named));
        }
    }
}

// The invoices whose rows a treasury put in place by hand may change: those
// of its year and of every year the record names it as holding movements of,
// in place, its own first. Each chunk as many years as one connection
// attaches the invoice files of.
std::vector<std::vector<QString>> yearsToSet(const store::YearContext &ctx, const QString &year)
{
    std::vector<QString> years {year};
    {
        dao::Database db = dao::Database::open(
            text::resolvePath(ctx.companyDir / store::dbFileInfo(DbFile::cartera).name), dao::OpenMode::ReadOnly);
        dao::ReadTransaction read(db);
        if (store::holdersKept(db, QStringLiteral("main")))
            for (const QString &y : store::yearsHeldBy(db, store::kHoldersTable.toString(), year))
                if (y != year)
                    years.push_back(y);
        read.end();
    }
    const YearsLook look = lookAtYears(ctx.companyDir, QString(), years);
    std::erase_if(years, [&](const QString &y) {
        return y != year && std::find(look.inPlace.begin(), look.inPlace.end(), y) == look.inPlace.end();
    });
    std::vector<std::vector<QString>> chunks;
    constexpr std::size_t kYearsAChunk = dao::kMaxAttached / 2;
    for (std::size_t i = 0; i < years.size(); i += kYearsAChunk)
        chunks.emplace_back(years.begin() + static_cast<std::ptrdiff_t>(i),
            years.begin() + static_cast<std::ptrdiff_t>(std::min(years.size(), i + kYearsAChunk)));
    return chunks;
}

// The rows of a treasury put in place by hand set, chunk after chunk, each a
// transaction that reads every year's treasury; the last ends the year's
// check. Refused (a year away): the check stays noted. Another program that
// ended it meanwhile leaves nothing to do. identity: that of the record's
// file, as the opening found it.
void setRowsAfter(const store::YearContext &ctx, const QString &year, const QString &identity)
{
    const std::vector<std::vector<QString>> chunks = yearsToSet(ctx, year);
    YearCurrencies currencies(ctx.companyDir);
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        const bool last = c + 1 == chunks.size();
        const bool going = withOtherYearsOf(contextOf(ctx, year), QString(), QString(), [&](OtherYears &others) {
            store::YearDatabases dbs = store::YearDatabases::open(contextOf(ctx, year), {DbFile::cartera});
            std::vector<InvoiceFilesOf> files;
            for (const QString &y : chunks[c]) {
                InvoiceFilesOf of {y, {}};
                for (std::size_t s = 0; s < portfolioSides.size(); ++s) {
                    const fs::path file = text::resolvePath(
                        ctx.companyDir / y.toStdString() / store::dbFileInfo(portfolioSides[s].invoiceFile).name);
                    if (!text::pathExists(file))
                        continue;
                    const QString alias = QStringLiteral("f%1_%2").arg(s).arg(y);
                    dbs.db().attach(file, alias, dao::AttachMode::ReadWrite);
                    of.tables[s] = alias + QLatin1Char('.') + fieldOf(portfolioSides[s].invoiceTable);
                }
                files.push_back(std::move(of));
            }
            YearPutBack told;
            told.year = year;
            dao::Transaction t(dbs.db(), others.connections());
            others.confirm(dbs);
            if (!store::stillToCheck(dbs.db(), dbs.schema(DbFile::cartera), year))
                return false;
            for (const InvoiceFilesOf &of : files)
                setRowsOf(dbs, others, of, currencies, told, of.year == year ? std::optional(identity) : std::nullopt);
            if (last)
                store::checkDone(dbs.db(), dbs.schema(DbFile::cartera), year);
            keepNotice(dbs, told);
            t.commit();
            return true;
        });
        if (!going)
            return;
    }
}

// The year's invoices saved without the treasury, as its files in place
// hold them, noted once in the record of the file of that identity: not
// while the year waits for its check, nor where its files are other than
// the record knows (put in place since the opening looked), which the next
// opening checks first.
void noteUntreasuredOf(const store::YearContext &ctx, const QString &year, const QString &identity)
{
    const store::YearContext ofYear = contextOf(ctx, year);
    const std::vector<DbFile> read {DbFile::FrasOUT, DbFile::FrasIN};
    store::YearDatabases dbs = store::YearDatabases::open(ofYear, {DbFile::cartera}, read, read);
    dao::Database &db = dbs.db();
    dao::Transaction t(db);
    const QString schema = dbs.schema(DbFile::cartera);
    if (store::untreasuredNoted(db, schema, year, identity) || store::stillToCheck(db, schema, year))
        return;
    if (const auto kept = store::marksKept(db, schema))
        if (const auto k = kept->find(year); k != kept->end())
            if (store::otherThanKept(k->second, store::marksIn(ofYear.yearDir)).value_or(false))
                return;
    std::vector<store::YearInvoice> untreasured;
    for (const PortfolioSide &s : portfolioSides) {
        if (!dbs.has(s.invoiceFile))
            continue;
        dao::Statement st = db.prepare(
            QStringLiteral("SELECT f.Ordre, f.%1 FROM %2 f WHERE f.Ordre <> 0 AND coalesce(f.Marca, 0) = 0 AND "
                           "coalesce(f.%3, 0) = 0 AND NOT EXISTS (SELECT 1 FROM %4 c WHERE %5)")
                .arg(fieldOf(s.invoiceParty), dbs.table(s.invoiceFile, fieldOf(s.invoiceTable)), fieldOf(s.settledFlag),
                    dbs.table(DbFile::cartera, u"cartera"),
                    store::portfolioRowsOfInvoice(s.side, QStringLiteral("c"),
                        {QStringLiteral("f.Ordre"), QStringLiteral("f.") + fieldOf(s.invoiceParty),
                            QStringLiteral("?1")})));
        st.bind({year});
        while (st.next())
            untreasured.emplace_back(
                s.side, static_cast<qint32>(st.column(0).toLong()), static_cast<qint32>(st.column(1).toLong()));
    }
    store::noteUntreasured(db, schema, year, identity, untreasured);
    t.commit();
}

// One line of an invoice with what the company holds of it.
QString invoiceLine(const PutBackInvoice &i, QStringList what)
{
    const bool issued = i.side == InvoiceSide::Issued;
    for (const auto &[heldBy, amount] : i.settledBy)
        what << strings::str(issued ? PutBackCollectedIn : PutBackPaidIn)
                    .arg(heldBy, formatAmount(amount, i.wholeUnits));
    return strings::str(issued ? PutBackIssued : PutBackReceived)
        .arg(i.year, QString::number(i.Ordre), partyWords(i.side, i.partyName, i.party),
            what.join(QStringLiteral("; ")));
}

} // namespace

store::Failures checkYearsPutBack(const store::YearContext &ctx, std::vector<YearPutBack> &found)
{
    const fs::path file = text::resolvePath(ctx.companyDir / store::dbFileInfo(DbFile::cartera).name);
    if (!ctx.TresoreriaActiva || !text::pathExists(file))
        return {};
    store::Failures failures;
    // A year deleted or away meanwhile is checked by a later opening.
    const auto failed = [&](const dao::Error &e) {
        if (dao::causeOf(e.code()) != dao::Cause::Gone && dao::causeOf(e.code()) != dao::Cause::Missing)
            failures.push_back({kRoutine, QString::fromStdString(e.what()), std::current_exception()});
    };
    // What the record keeps, read at one moment.
    const auto reading = [&](const auto &read) {
        try {
            dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
            dao::ReadTransaction t(db);
            read(db);
            t.end();
        } catch (const dao::Error &e) {
            failed(e);
        }
    };
    std::vector<std::pair<QString, bool>> noted;
    // The open year's invoices saved without the treasury, once noted, tell
    // a later check of the year which of its invoices no deletion took.
    const QString open = ctx.year();
    const QString identity = store::fileIdentity(file);
    bool untreasuredNoted = true;
    reading([&](dao::Database &db) {
        noted = store::toCheck(db, QStringLiteral("main"));
        untreasuredNoted = store::untreasuredNoted(db, QStringLiteral("main"), open, identity);
    });
    YearsInPlace inPlace(ctx.companyDir);
    for (const auto &[year, byHand] : noted) {
        // A year away, or being made or deleted, is checked once it is back.
        if (!isYearText(year) || !inPlace(year))
            continue;
        try {
            const Checked checked = checkYear(ctx, year, byHand);
            // What the check noted as told is told, whatever befalls the rows.
            if (checked.noted && checked.byHand)
                setRowsAfter(ctx, year, identity);
        } catch (const SaveRefused &) {
            // A listed year away: every year's collections cannot be read
            // until it is back; the rows are set by that opening.
        } catch (const dao::Error &e) {
            failed(e);
        }
    }
    if (!untreasuredNoted && !identity.isEmpty() && isYearText(open)) {
        try {
            noteUntreasuredOf(ctx, open, identity);
        } catch (const dao::Error &e) {
            failed(e);
        }
    }
    // What this check and any before it found, told until the user has seen
    // it: an opening cut short before its message tells it at the next one.
    std::vector<store::Notice> kept;
    reading([&](dao::Database &db) { kept = store::noticesKept(db, QStringLiteral("main")); });
    for (const store::Notice &n : kept) {
        YearPutBack notice = noticeOf(n);
        const auto same
            = std::find_if(found.begin(), found.end(), [&](const YearPutBack &y) { return y.year == n.year; });
        if (same == found.end()) {
            found.push_back(std::move(notice));
            continue;
        }
        std::move(notice.notHeld.begin(), notice.notHeld.end(), std::back_inserter(same->notHeld));
        std::move(notice.set.begin(), notice.set.end(), std::back_inserter(same->set));
        std::move(notice.back.begin(), notice.back.end(), std::back_inserter(same->back));
        std::move(notice.unknown.begin(), notice.unknown.end(), std::back_inserter(same->unknown));
        if (notice.numbering)
            same->numbering = notice.numbering;
        same->notices.push_back(n.id);
    }
    std::stable_sort(
        found.begin(), found.end(), [](const YearPutBack &a, const YearPutBack &b) { return a.year < b.year; });
    for (YearPutBack &y : found)
        if (!y.notHeld.empty())
            nameNotHeld(ctx, y.year, y.notHeld);
    return failures;
}

store::Failures putBackSeen(const store::YearContext &ctx, const std::vector<YearPutBack> &told)
{
    std::vector<qint64> ids;
    for (const YearPutBack &y : told)
        ids.insert(ids.end(), y.notices.begin(), y.notices.end());
    const fs::path file = text::resolvePath(ctx.companyDir / store::dbFileInfo(DbFile::cartera).name);
    if (ids.empty() || !text::pathExists(file))
        return {};
    try {
        dao::Database db = dao::Database::open(file);
        dao::Transaction t(db);
        store::noticesSeen(db, QStringLiteral("main"), ids);
        t.commit();
    } catch (const dao::Error &e) {
        return {{kRoutine, QString::fromStdString(e.what()), std::current_exception()}};
    }
    return {};
}

QString putBackText(const std::vector<YearPutBack> &found)
{
    QStringList lines;
    for (const YearPutBack &y : found) {
        if (!y.anything())
            continue;
        if (!lines.isEmpty())
            lines << QString();
        lines << strings::str(PutBackHeading).arg(y.year);
        if (!y.notHeld.empty() || y.numbering) {
            lines << strings::str(PutBackNotHeld);
            for (const PutBackInvoice &i : y.notHeld) {
                QStringList what;
                if (i.owed)
                    what << strings::str(PutBackOwedInPortfolio).arg(formatAmount(*i.owed, i.wholeUnits));
                lines << invoiceLine(i, what);
            }
            if (y.numbering)
                lines << strings::str(PutBackNumbering)
                             .arg(y.year, QString::number(y.numbering->first), QString::number(y.numbering->second));
        }
        if (!y.set.empty()) {
            lines << strings::str(PutBackSet);
            for (const PutBackInvoice &i : y.set) {
                QStringList what;
                if (!i.refused.isEmpty())
                    what << (i.refused.endsWith(QLatin1Char('.')) ? i.refused.chopped(1) : i.refused);
                else if (i.owedBefore)
                    what << strings::str(PutBackOwedNow)
                                .arg(formatAmount(*i.owedBefore, i.wholeUnits),
                                    formatAmount(i.owed.value_or(Currency()), i.wholeUnits));
                else
                    what << strings::str(PutBackHadNoRow).arg(formatAmount(i.owed.value_or(Currency()), i.wholeUnits));
                if (i.settledBy.empty())
                    what << strings::str(PutBackNoneCollected);
                lines << invoiceLine(i, what);
            }
        }
        if (!y.back.empty()) {
            lines << strings::str(PutBackDeletedBack);
            for (const PutBackInvoice &i : y.back)
                lines << invoiceLine(
                    i, {strings::str(PutBackHadNoRow).arg(formatAmount(i.owed.value_or(Currency()), i.wholeUnits))});
        }
        if (!y.unknown.empty()) {
            lines << strings::str(PutBackCannotTell);
            for (const PutBackInvoice &i : y.unknown)
                lines << invoiceLine(
                    i, {strings::str(PutBackTotal).arg(formatAmount(i.total.value_or(Currency()), i.wholeUnits))});
            lines << strings::str(PutBackCheckThem);
        }
    }
    if (lines.isEmpty())
        return {};
    lines << QString() << strings::str(PutBackGoOn);
    return lines.join(QLatin1Char('\n'));
}

} // namespace shell
