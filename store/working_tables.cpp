/*
 * Gives the column and index definitions of two working tables of the third-party declaration;
 * Clave, Seccion and OrdenSeccion have the same types and widths in both, so party rows can be
 * matched to their section, and a change to one belongs in the other.
 */
#include "store/working_tables.h"

#include "store/layout_fields.h"

namespace store {

using namespace store::fields;

dao::TableDef thirdPartyTable()
{
    return {name("Terceros"),
        {fields::text("Clave", 1, false), fields::text("Seccion", 40, true), lng0("OrdenSeccion"), lng0("Codigo"),
            fields::text("nif", 15, true), fields::text("nom", 40, true), fields::text("direccio", 50, true),
            fields::text("poblacio", 25, true), fields::text("cp", 5, true), fields::text("provincia", 75, true),
            cur0("T1"), cur0("T2"), cur0("T3"), cur0("T4"), cur0("Total")},
        indexes({"Clave", "nom"})};
}

dao::TableDef thirdPartySections()
{
    return {name("TercerosSecciones"),
        {fields::text("Clave", 1, false), fields::text("Seccion", 40, true), lng0("OrdenSeccion")}, {}};
}

} // namespace store
