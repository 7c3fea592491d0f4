// The billing database's table steps.
#include "store/billing_db.h"

#include "store/table_steps.h"

namespace store {

using detail::Need;

namespace {

// The steps that call this differ only in the table name, which selects the layout; a further
// table needs its layout, a step and a place in the list of Actualiza_Facturacion.
Failures createIn(const YearContext &ctx, QStringView table)
{
    return detail::createTableIn(ctx.companyDir, tableLayout(table));
}

std::filesystem::path fact(const YearContext &ctx)
{
    return detail::fileIn(ctx.companyDir, QStringLiteral("fact.mdb"));
}

} // namespace

Failures Crea_Detalle(const YearContext &ctx)
{
    return createIn(ctx, u"detalle");
}
Failures Crea_Detalle_Temp(const YearContext &ctx)
{
    return createIn(ctx, u"detalle_temp");
}
Failures Crea_Documentos(const YearContext &ctx)
{
    return createIn(ctx, u"documentos");
}
Failures Crea_Numeracion_Documentos(const YearContext &ctx)
{
    return createIn(ctx, u"Numeracion_Documentos");
}
Failures Crea_Comercial_Clientes(const YearContext &ctx)
{
    return createIn(ctx, u"comercial_clientes");
}

Failures Actualiza_Facturacion(const YearContext &ctx)
{
    Failures out;
    // The steps run in list order and their failures gather in out, so one reported for detalle
    // does not keep documentos from being tried.
    for (auto step :
        {Crea_Detalle, Crea_Detalle_Temp, Crea_Documentos, Crea_Numeracion_Documentos, Crea_Comercial_Clientes})
        append(out, step(ctx));
    return out;
}

Failures Actualiza_Comercial_Index(const YearContext &ctx)
{
    return detail::completeTables(
        QStringLiteral("Actualiza_Comercial_Index"), fact(ctx), Need::Optional, {"comercial_clientes"});
}

Failures Crea_Referencias(const YearContext &ctx)
{
    // A missing file gives the same empty result as success, so the caller cannot tell the two
    // apart.
    if (!detail::databaseExists(fact(ctx)))
        return {};
    const TableLayout &l = tableLayout(u"Referencias");
    // The open is inside the guarded step as well, so it and the table addition both run under the
    // layout's creator.
    return detail::guarded(l.creator, [&] {
        dao::Database db = dao::Database::open(fact(ctx));
        detail::addTableIfMissing(db, l);
    });
}

} // namespace store
