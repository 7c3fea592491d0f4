/*
 * Opens a new year's register at the balances the year before closes, and keeps in the company's
 * record which row each balance came from. carryIntoNewYear() writes only the new year's own
 * gest.mdb and hands back a NewYearRecord. keepNewYear() stores that record, and followNewYear()
 * then places the listed year between its neighbours. The last two write through the db they are
 * given and rely on the caller's transaction.
 */
#include "years/new_year.h"

#include "store/invoice_rows.h"
#include "store/kept_files.h"
#include "years/carry_rows.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include <algorithm>

namespace shell {

namespace fs = std::filesystem;
using text::Currency;

CarriedInto carryIntoNewYear(const fs::path &companyDir, const QString &from, const QString &to, bool toWholeUnits,
    const fs::path &toDir, PartyKind kind)
{
    CarriedInto out;
    CarryRows beforeRows;
    LedgerCloses closes = ledgerCloses(store::YearContext::forYear(lookedAtFor(companyDir, from)), kind, nullptr,
        [&](dao::Database &db, const QString &schema) {
            // Read inside the closes' own read transaction, so these rows and the closes show the
            // same moment. With no schema they stay empty.
            if (!schema.isEmpty())
                beforeRows = carriedRows(db, schema, sideOf(kind), from);
        });
    out.unread = closes.unread;
    out.unfollowed = std::move(closes.unfollowed);
    // Who is who in the company's other years, read before the new year's file is held.
    YearParties parties(companyDir, to, toDir, kind);
    parties.readRecordNow();
    // The new year is the creation's alone: its register is read where it is written.
    dao::Database db = store::openFile(toDir / "gest.mdb");
    dao::Transaction t(db);
    const QString main = QStringLiteral("main");
    // Every party of the copy is the year before's of its number, whatever
    // either year calls her later.
    PartiesKnown known;
    known.upTo = store::highestGiven(db, main, registerTable(kind), registerKey(kind));
    YearParties::SharedRegister entries = YearParties::readRegister(db, registerTable(kind), kind);
    for (const auto &[number, entry] : *entries)
        if (number > 0)
            known.decided[number] = number;
    // The register the closes were read with, not a fresh read, so that numbers and balances
    // agree.
    parties.setRegister(from, closes.yearRegister);
    parties.setRegister(to, std::move(entries));
    parties.setKnown(to, known);
    parties.followsFrom(from);
    YearCurrencies currencies(companyDir, to, toWholeUnits);
    CarryRows now = carriedNow(closes, from, parties, currencies, true);
    std::map<qint64, Currency> opens;
    for (const auto &[key, row] : now) {
        // Several rows may lead to one party, so they add up: 300 and -50 with destino 7 open
        // party 7 at 250. A row without destino opens nobody, and is told only where its cierre is
        // not zero.
        if (row.destino > 0)
            opens[row.destino] += row.llevado;
        else if (row.cierre != Currency())
            tellNobody(out.nobodys, key, row, closes, parties, currencies, from);
        // Only the year before's own numbers are decided here: number 5 of an older year may be
        // somebody else.
        if (key.first == from && row.destino > 0)
            known.decided[key.second] = row.destino;
    }
    if (store::registerKeepsBalance(db, main, registerTable(kind))) {
        // opens holds only parties with a row; without this, the others would keep the balance
        // already in the register.
        db.execute(QStringLiteral("UPDATE %1 SET saldo = 0").arg(registerTable(kind)));
        dao::Statement update = db.prepare(
            QStringLiteral("UPDATE %1 SET saldo = ? WHERE %2 = ?").arg(registerTable(kind), registerKey(kind)));
        for (const auto &[party, amount] : opens)
            update.bind({amount, party}).execute();
    }
    t.commit();
    out.record = {sideOf(kind), to, from, toWholeUnits, std::move(known), std::move(now), std::move(beforeRows)};
    return out;
}

void keepNewYear(dao::Database &db, const QString &schema, const NewYearRecord &record)
{
    startFollowing(db, schema, record.side, record.year, record.before, record.wholeUnits, record.known.upTo);
    writeCarried(db, schema, record.side, record.year, record.carried);
    sealCarried(db, schema, record.side, record.year);
    noteKnown(db, schema, record.side, record.year, record.known);
}

void followNewYear(
    dao::Database &db, const QString &schema, const QString &year, const std::vector<NewYearRecord> &records)
{
    for (const store::InvoiceSide side : {store::InvoiceSide::Issued, store::InvoiceSide::Received}) {
        const std::optional<Follows> made = followsOf(db, schema, side, year);
        if (!made)
            continue;
        std::optional<QString> after;
        // The nearest later year following the same one: with 2021 followed by 2023 and 2024, a
        // new 2022 picks 2023.
        for (const auto &[later, before] : followedYears(db, schema, side))
            if (before == made->before && later > year && (!after || later < *after))
                after = later;
        if (after)
            splitAt(db, schema, year, made->before, *after);
        // What the new year opened at is what it reflects of the year before's own rows.
        if (!followsOf(db, schema, side, made->before))
            continue;
        // The rows read at the creation come first: a change made since is not in the openings,
        // and must not be noted as passed on.
        const auto read = std::find_if(records.begin(), records.end(),
            [&](const NewYearRecord &r) { return r.side == side && r.year == year && r.before == made->before; });
        notePassed(db, schema, side, made->before, year,
            read != records.end() ? read->beforeRows : carriedRows(db, schema, side, made->before), true, {});
    }
}

} // namespace shell
