/*
 * Works out whether an invoice is pending, partly or fully settled, and through which account.
 * Issued and received invoices share the same two helpers, told apart by InvoiceSide; the public
 * functions only choose the side. The treasury of the open year is asked first, other years next,
 * and the portfolio last. collectionText() turns the result into a message.
 */
#include "queries/collection.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/common/lookups.h"
#include "shell/companies/other_years.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"

namespace queries {

namespace {

using store::InvoiceSide;
constexpr InvoiceSide issued = InvoiceSide::Issued;
constexpr InvoiceSide received = InvoiceSide::Received;

// Gives the account of the movement with the lowest Id, or nothing when the query yields null. It
// reads only the treasury of ctx; the search through other years belongs to collection().
std::optional<qint32> movementAccount(
    const store::YearContext &ctx, InvoiceSide side, qint32 number, qint32 party, const QString &year)
{
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::tesorer));
    const dao::Value v = db.scalar(QStringLiteral("select entidad from movimientos where %1 order by Id limit 1")
                                       .arg(store::movementsOfInvoice(side)),
        store::movementsOfInvoice(number, party, year, year));
    if (v.isNull())
        return std::nullopt;
    return static_cast<qint32>(v.toLong());
}

Collection collection(const store::YearContext &ctx, InvoiceSide side, qint32 number, qint32 party, const QString &year)
{
    Collection c;
    if (const std::optional<qint32> account = movementAccount(ctx, side, number, party, year)) {
        c.account = shell::Nom_Entitat(*account, ctx.yearDir);
    } else {
        // The draft list spans every year: another year may have collected
        // (paid) it, into an account of that year's.
        const auto m = shell::withOtherYears(
            ctx, year, [&](shell::OtherYears &others) { return others.firstMovement(side, year, party, number); });
        // The account number belongs to the year where the movement was found, so its name is
        // looked up in that year's folder and not in the open one.
        if (m)
            c.account = shell::Nom_Entitat(m->entidad, ctx.companyDir / m->year.toStdString());
    }
    // A movement whose account is gone counts as none, as the name says nothing.
    if (c.account.isEmpty())
        return c;
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::cartera));
    const dao::Value row
        = db.scalar(QStringLiteral("select Id from cartera where %1 limit 1").arg(store::portfolioRowsOfInvoice(side)),
            store::portfolioRowsOfInvoice(side, number, party, year));
    // Only reached with a named account: a row left in the portfolio means part is still due, none
    // means settled. The early return above keeps the default, Pending.
    c.state = row.isNull() ? CollectionState::InFull : CollectionState::InPart;
    return c;
}

} // namespace

// Unlike issuedCollection(), this finds nothing for an invoice collected only in another year.
std::optional<qint32> issuedInvoiceMovementAccount(
    const store::YearContext &ctx, qint32 frasOut, qint32 client, const QString &year)
{
    return movementAccount(ctx, issued, frasOut, client, year);
}

Collection issuedCollection(const store::YearContext &ctx, qint32 frasOut, qint32 client, const QString &year)
{
    return collection(ctx, issued, frasOut, client, year);
}

std::optional<qint32> receivedInvoiceMovementAccount(
    const store::YearContext &ctx, qint32 frasIn, qint32 proveidor, const QString &year)
{
    return movementAccount(ctx, received, frasIn, proveidor, year);
}

Collection receivedCollection(const store::YearContext &ctx, qint32 frasIn, qint32 proveidor, const QString &year)
{
    return collection(ctx, received, frasIn, proveidor, year);
}

QString collectionText(const Collection &c)
{
    switch (c.state) {
    case CollectionState::InPart:
        // With account "Caja" this gives text 6705, a space and "Caja". Pending leaves the switch
        // and returns text 6676 with no account.
        return strings::str(6705) + QLatin1Char(' ') + c.account;
    case CollectionState::InFull:
        return strings::str(6677) + QLatin1Char(' ') + c.account;
    case CollectionState::Pending:
        break;
    }
    return strings::str(6676);
}

} // namespace queries
