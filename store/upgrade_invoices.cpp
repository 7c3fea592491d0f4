// Upgrade steps of the invoice databases, the VAT-book journal and the
// disbursements database.
#include "store/upgrade.h"

#include "store/table_steps.h"

namespace store {

using detail::Need;

namespace {

std::filesystem::path yearFile(const YearContext &ctx, const char *name)
{
    return detail::fileIn(ctx.yearDir, QString::fromLatin1(name));
}

} // namespace

Failures Actualiza_FrasOut_Client(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_FrasOut_Client"), yearFile(ctx, "FrasOUT.mdb"), Need::Required, {"FrasOut"});
}

Failures Actualiza_FrasOut_Clasificacion(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_FrasOut_Clasificacion"), yearFile(ctx, "FrasOUT.mdb"), Need::Required, {"FrasOut"});
}

Failures Actualiza_FrasIn_Clasificacion(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_FrasIn_Clasificacion"), yearFile(ctx, "FrasIN.mdb"), Need::Required, {"FrasIN"});
}

// The journal is made by the first VAT book of the year: until then there is
// nothing to complete.
Failures Actualiza_Diari_Clasificacion(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_Diari_Clasificacion"), yearFile(ctx, "LLibre.mdb"), Need::Optional, {"Diari"});
}

Failures Actualiza_Diari_NumFra(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_Diari_NumFra"), yearFile(ctx, "LLibre.mdb"), Need::Optional, {"Diari"});
}

Failures Crea_Suplidos(const YearContext &ctx)
{
    return detail::createTableIn(ctx.yearDir, tableLayout(u"Suplidos"));
}

} // namespace store
