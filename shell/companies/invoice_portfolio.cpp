/*
 * Works out what an invoice still owes once the money settled in all its years is counted, and
 * brings its portfolio row and flags into line. followCollections() gathers the movements, has
 * them replayed into one settled figure, and passes total less settled to rowFromOwed(). That
 * function touches no database: it answers with a step, a reason and two amounts, which
 * followCollections() turns into SQL or owedRowRefusal() into text. Reading and deciding come
 * before the first write, so a refusal thrown here leaves this invoice's row and flags untouched.
 */
#include "shell/companies/invoice_portfolio.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/save_refused.h"
#include "shell/companies/invoice_takings.h"
#include "shell/companies/other_years.h"
#include "store/portfolio_sides.h"
#include "store/year_databases.h"

#include <vector>

namespace shell {

using store::DbFile;
using store::InvoiceSide;
using text::Currency;

namespace {

// The amount as a positive total sees it: a credit note's turned.
Currency along(Currency amount, bool negative)
{
    return negative ? -amount : amount;
}

} // namespace

// The checks run in a fixed order: nothing owed, collected above the total, staged above what is
// owed, and last whether the standing row will do. An early return leaves Total and Pendiente at
// zero or as computed so far, so a caller may use them only when step is Write.
OwedRow rowFromOwed(const std::optional<StandingRow> &row, Currency total, Currency owed)
{
    OwedRow out;
    // Both the mark and a non-zero amount are needed: a row marked "s" with Temporal 0 counts as
    // not staged and can be removed.
    const bool staged = row && row->staged && !row->Temporal.isZero();
    if (owed.isZero()) {
        if (!row)
            return out;
        out.step = staged ? OwedRow::Step::Refused : OwedRow::Step::Remove;
        out.why = staged ? OwedRow::Why::StagedOwesNothing : OwedRow::Why::None;
        return out;
    }
    // What a credit note collects is negative, as its total: seen turned.
    const bool negative = total < Currency() || (total.isZero() && owed < Currency());
    // Total 100 with 30 owed gives 70 collected; a credit note of -100 owing -30 gives -70, turned
    // to the same 70. A zero total takes its sign from owed, so collected comes out below zero and
    // the next check lets it through.
    const Currency t = along(total, negative), collected = along(total - owed, negative);
    // True when owed has the opposite sign to the total: 100 with -20 owed means 120 was
    // collected.
    if (collected > t) {
        out.step = OwedRow::Step::Refused;
        out.why = OwedRow::Why::CollectedAboveTotal;
        return out;
    }
    // Returns beyond what was collected leave nothing collected, and the row
    // owing more than the invoice's total.
    out.Pendiente = collected < Currency() ? Currency() : total - owed;
    // Pendiente holds the collected part, so Total less Pendiente is what the row owes. Total 100
    // owing 30 gives 100 and 70; owing 120 after returns, it gives 120 and 0.
    out.Total = out.Pendiente + owed;
    if (staged) {
        const Currency s = along(row->Temporal, negative);
        // A staged amount below zero here runs against the sign of what is owed. With -30 owed,
        // -20 staged passes as 20 of 30, while -40 or 10 is refused.
        if (s < Currency() || s > along(owed, negative)) {
            out.step = OwedRow::Step::Refused;
            out.why = OwedRow::Why::StagedAboveOwed;
            return out;
        }
    }
    // A row that owes it already, its collected part within its total, stays as it is.
    if (row && row->Total - row->Pendiente == owed) {
        // Only the difference has to match, not the invoice's total: with 30 owed of 100, a row of
        // 80 and 50 stays, though a fresh one would be 100 and 70.
        const Currency p = along(row->Pendiente, negative), r = along(row->Total, negative);
        if (p >= Currency() && p <= r)
            return out;
    }
    out.step = OwedRow::Step::Write;
    return out;
}

QString owedRowRefusal(const OwedRow &outcome, InvoiceSide side, const QString &year, const QString &number,
    Currency staged, Currency owed, Currency total, bool wholeUnits)
{
    const bool issued = side == InvoiceSide::Issued;
    const auto amount = [wholeUnits](Currency c) { return formatAmount(c, wholeUnits); };
    switch (outcome.why) {
    case OwedRow::Why::StagedOwesNothing:
        return strings::str(issued ? 9980 : 9981).arg(number, year, amount(staged));
    case OwedRow::Why::StagedAboveOwed:
        return strings::str(issued ? 9982 : 9983).arg(number, year, amount(staged), amount(owed));
    case OwedRow::Why::CollectedAboveTotal:
        // Total less owed gives back the collected amount, which the outcome itself does not
        // carry.
        return strings::str(issued ? 9984 : 9985).arg(number, year, amount(total - owed), amount(total));
    case OwedRow::Why::None:
        break;
    }
    return QString();
}

Currency settledAsCounted(Currency total, Currency settled, qint64 converted, bool wholeUnits)
{
    if (converted <= 0)
        return settled;
    const Currency off = settled - total;
    const Currency unit = Currency::fromRaw(wholeUnits ? 10000 : 100);
    // In whole units with one converted movement, 1246 settled of 1247 becomes 1247, but 1245 is
    // two off and stands. The allowance grows with the count and works in both directions, so an
    // excess within it is also read as the exact total.
    return !off.isZero() && (off < Currency() ? -off : off) <= unit * converted ? total : settled;
}

SettledFlags flagsAsCollected(Currency total, const std::optional<Currency> &settled)
{
    if (!settled)
        return {};
    // Movements that cancel out to zero give marked without settled, even where the total is zero
    // too.
    return {!settled->isZero() && *settled == total, true};
}

void flagsAsCollectedIn(dao::Database &db)
{
    const QString flag = QStringLiteral("settled_flag"), mark = QStringLiteral("settled_mark");
    // Makes a second call on the same connection harmless. Only the first name is tested, so the
    // two functions have to be registered together.
    if (db.hasFunction(flag))
        return;
    // A NULL total counts as zero, but a NULL settled must stay apart from 0: (100, NULL) leaves
    // both flags at 0, while (100, 0) sets the mark.
    const auto flags = [](const std::vector<dao::Value> &args) {
        return flagsAsCollected(args[0].isNull() ? Currency() : args[0].toCurrency(),
            args[1].isNull() ? std::nullopt : std::optional(args[1].toCurrency()));
    };
    db.createFunction(
        flag, 2, [flags](const std::vector<dao::Value> &args) { return dao::Value(flags(args).settled ? -1 : 0); });
    db.createFunction(
        mark, 2, [flags](const std::vector<dao::Value> &args) { return dao::Value(flags(args).marked ? -1 : 0); });
}

// Movements and portfolio rows are looked up under oldParty, but the row is written, and the
// invoice's flags updated, under now.party. The flag update therefore finds the invoice only once
// it is stored with its new party.
void followCollections(store::YearDatabases &dbs, OtherYears &others, InvoiceSide side, const QString &exercici,
    qint32 Ordre, qint32 oldParty, const PortfolioRowNow &now)
{
    dao::Database &db = dbs.db();
    // Every year's collections in the invoice's currency, each movement
    // counted as it took: the open year's own as they stand, in its currency.
    std::vector<Taking> takings = others.movements(side, exercici, oldParty, Ordre).takings;
    {
        dao::Statement st
            = db.prepare(QStringLiteral("SELECT count(*), coalesce(sum(D), 0) - coalesce(sum(H), 0) FROM %1 WHERE %2")
                             .arg(dbs.table(DbFile::tesorer, u"movimientos"), store::movementsOfInvoice(side)));
        st.bind(store::movementsOfInvoice(Ordre, oldParty, exercici, exercici));
        // The count tells a year without movements from one whose movements cancel out. Only the
        // latter adds a taking, and an empty list is what later clears the mark.
        if (st.next() && st.column(0).toLong() > 0) {
            // D less H is positive for money in. A payment of 50 to a supplier reads as -50 and is
            // turned, so that settling a normal invoice is positive on either side.
            const Currency own = along(st.column(1).toCurrency(), side == InvoiceSide::Received);
            // The open year enters as one net movement with its figure known, so the replay takes
            // it as it is and does not count it as estimated.
            takings.push_back({exercici, 0, QString(), own, own});
        }
        st.reset();
    }
    const Currency settled = replayTakings(now.total, takings, side, dbs.wholeUnits()).settled;
    const Currency owed = now.total - settled;
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    const QString rowsOf = store::portfolioRowsOfInvoice(side);
    const dao::Params key = store::portfolioRowsOfInvoice(side, Ordre, oldParty, exercici);
    const store::PortfolioSide &fields = store::portfolioSide(side);
    const QLatin1String partyField(fields.partyField);

    // Its row (the first, should it have several: never a second one).
    std::optional<qint64> rowId;
    std::optional<StandingRow> row;
    std::vector<qint64> more;
    {
        dao::Statement st = db.prepare(
            QStringLiteral("SELECT Id, coalesce(Total, 0), coalesce(Pendiente, 0), coalesce(Temporal, 0), Borrador "
                           "FROM %1 WHERE %2 ORDER BY Id")
                .arg(cartera, rowsOf));
        st.bind(key);
        while (st.next()) {
            // The lowest Id is the row kept; the others are only noted here, as their deletion has
            // to wait until no refusal can follow.
            if (rowId) {
                more.push_back(st.column(0).toLong());
                continue;
            }
            rowId = st.column(0).toLong();
            row = StandingRow {st.column(1).toCurrency(), st.column(2).toCurrency(), st.column(3).toCurrency(),
                st.column(4).toString() == QLatin1String("s")};
        }
    }
    const OwedRow outcome = rowFromOwed(row, now.total, owed);
    if (outcome.step == OwedRow::Step::Refused) {
        // Below what was collected: the portfolio would owe the client
        // (supplier) money that no row could hold, and a return would then owe it twice.
        if (outcome.why == OwedRow::Why::CollectedAboveTotal)
            refuseBelowSettled(side == InvoiceSide::Issued, settled, dbs.wholeUnits());
        // Both staged reasons arise only when rowFromOwed() was given a row, so row holds a value
        // for them.
        throw SaveRefused(
            owedRowRefusal(outcome, side, exercici, now.factura, row->Temporal, owed, now.total, dbs.wholeUnits())
            + u' ' + strings::str(9986));
    }
    // The flags as a collection leaves them, from what is owed now.
    const SettledFlags flags
        = flagsAsCollected(now.total, takings.empty() ? std::nullopt : std::optional<Currency>(settled));
    {
        const QString invoices = dbs.table(fields.invoiceFile, QString::fromLatin1(fields.invoiceTable));
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, Marca = ? WHERE Ordre = ? AND +%3 = ?")
                       .arg(invoices, QLatin1String(fields.settledFlag), QLatin1String(fields.invoiceParty)),
            {flags.settled, flags.marked ? -1 : 0, Ordre, now.party});
    }
    // Never a second row; one staged keeps what is staged.
    for (const qint64 id : more)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Id = ? AND (coalesce(Temporal, 0) = 0 OR Borrador IS NOT 's')")
                       .arg(cartera),
            {id});
    switch (outcome.step) {
    // Remove is answered only for a row that exists, so rowId is set.
    case OwedRow::Step::Remove:
        // Collected in full: out of the portfolio, as a full collection takes it.
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(cartera), {*rowId});
        return;
    case OwedRow::Step::Unchanged:
        // With a row there, unchanged amounts still go on to the update, since the save may have
        // altered the date, party, number text or due date.
        if (!rowId)
            return;
        [[fallthrough]];
    case OwedRow::Step::Write:
        break;
    case OwedRow::Step::Refused:
        return;
    }
    // An Unchanged outcome carries freshly computed figures that may differ from the row's, such
    // as 100 and 70 against a standing 80 and 50, so the row's own are written back.
    const Currency Total = outcome.step == OwedRow::Step::Write ? outcome.Total : row->Total;
    const Currency Pendiente = outcome.step == OwedRow::Step::Write ? outcome.Pendiente : row->Pendiente;
    if (rowId) {
        // The staged amount stays staged.
        db.execute(QStringLiteral("UPDATE %1 SET data = ?, %2 = ?, Factura = ?, Total = ?, Pendiente = ?, "
                                  "Vencimiento = ? WHERE Id = ?")
                       .arg(cartera, partyField),
            {now.data, now.party, now.factura, Total, Pendiente, now.vencimiento, *rowId});
        return;
    }
    // A full collection took its row out: written back for what is owed.
    db.execute(QStringLiteral("INSERT INTO %1 (data, %2, In_Out, Ejercicio, Factura, Total, Pendiente, %3, "
                              "Vencimiento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(cartera, partyField, QLatin1String(fields.invoiceField)),
        {now.data, now.party, QString(QLatin1String(fields.In_Out)), exercici, now.factura, Total, Pendiente, Ordre,
            now.vencimiento});
}

} // namespace shell
