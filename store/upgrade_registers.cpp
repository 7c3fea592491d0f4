// Upgrade steps of the registers and accounts databases.
#include "store/upgrade.h"

#include "store/table_steps.h"

namespace store {

using detail::Need;

namespace {

std::filesystem::path gest(const YearContext &ctx)
{
    return detail::fileIn(ctx.yearDir, QStringLiteral("gest.mdb"));
}

} // namespace

Failures Actualiza_Contacte(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_Contacte"), gest(ctx), Need::Required, {"Clients", "Proveidors"});
}

Failures Actualiza_Provincia(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_Provincia"), gest(ctx), Need::Required, {"Clients", "Proveidors"});
}

Failures Actualiza_Clients_Saldo(const YearContext &ctx)
{
    return detail::completeTables(QStringLiteral("Actualiza_Clients_Saldo"), gest(ctx), Need::Required, {"Clients"});
}

Failures Actualiza_Proveidors_Saldo(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_Proveidors_Saldo"), gest(ctx), Need::Required, {"Proveidors"});
}

Failures Crea_Otras(const YearContext &ctx)
{
    const TableLayout &otras = tableLayout(u"Otras");
    // Comptes.mdb comes from the creation of the year; an Otras alone in a
    // new file would stand without the account groups.
    return detail::guarded(otras.creator, [&] {
        dao::Database db = detail::openFile(detail::fileOf(ctx, otras));
        detail::addTableIfMissing(db, otras);
    });
}

} // namespace store
