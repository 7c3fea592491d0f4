// The upgrade run of an opened fiscal year and its two grouped steps.
#include "store/upgrade.h"

#include "store/billing_db.h"
#include "store/treasury_db.h"

#include <future>
#include <string>
#include <vector>

namespace store {

Failures Actualiza_Clasificacion(const YearContext &ctx)
{
    Failures out = Actualiza_FrasOut_Clasificacion(ctx);
    append(out, Actualiza_FrasIn_Clasificacion(ctx));
    append(out, Actualiza_Diari_Clasificacion(ctx));
    return out;
}

Failures Actualiza_Provincia_Supl(const YearContext &ctx)
{
    Failures out = Actualiza_Provincia(ctx);
    append(out, Crea_Suplidos(ctx));
    return out;
}

// The order matters: the receipt fields come before Clasificacion so a new
// FrasOut gets them in that order; the billing file is made before its index
// and Referencias are added; the treasury steps run the set-up before they
// touch a treasury file that is not there yet.
Failures Actualiza_Bases(const YearContext &ctx)
{
    std::vector<TreasuryHeader> headers;
    return Actualiza_Bases(ctx, headers);
}

Failures Actualiza_Bases(const YearContext &ctx, std::vector<TreasuryHeader> &headers)
{
    // Every year's treasury header is read while the steps before the
    // indexes run: a company of many years waits on none of those reads.
    std::future<std::vector<TreasuryHeader>> read
        = std::async(std::launch::async | std::launch::deferred, [&ctx] { return treasuryHeaders(ctx); });
    Failures out = Actualiza_Contacte(ctx);
    append(out, Actualiza_FrasOut_Client(ctx));
    append(out, Actualiza_Provincia_Supl(ctx));
    if (ctx.FacturacioActiva)
        append(out, Actualiza_Facturacion(ctx));
    append(out, Actualiza_Clasificacion(ctx));
    append(out, Actualiza_Comercial_Index(ctx));
    append(out, Actualiza_Extracto_Contrapartida(ctx));
    append(out, Crea_Mayor(ctx));
    append(out, Actualiza_Cartera_Vencimiento(ctx));
    append(out, Actualiza_Movimientos_Ejercicio(ctx));
    headers = read.get();
    append(out, Actualiza_Indices_Tesoreria(ctx, treasuriesToIndex(ctx, headers)));
    append(out, Actualiza_Movimientos_ImporteFra(ctx));
    append(out, Actualiza_Movimientos_Devuelve(ctx));
    append(out, Crea_Referencias(ctx));
    return out;
}

} // namespace store
