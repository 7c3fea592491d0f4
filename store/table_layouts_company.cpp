// Layouts of the treasury databases (the year's tesorer.mdb, the company's
// cartera.mdb) and of the company's billing database fact.mdb.
#include "store/layout_fields.h"
#include "store/layouts_parts.h"

namespace store::detail {

using namespace store::fields;

namespace {

TableLayout treasury(
    const char *table, const char *creator, std::vector<FieldDef> fields, std::vector<Addition> additions = {})
{
    return {name("tesorer.mdb"), Folder::Year, name(creator), {name(table), std::move(fields), indexes({"Id"})},
        std::move(additions)};
}

TableLayout billing(const char *table, const char *creator, std::vector<FieldDef> fields,
    std::vector<dao::IndexDef> idx, std::vector<Addition> additions = {})
{
    return {name("fact.mdb"), Folder::Company, name(creator), {name(table), std::move(fields), std::move(idx)},
        std::move(additions)};
}

// The indexes of an invoice's rows in the treasury and the portfolio: its
// number, and its year then its number, which gives the highest number of a
// year's invoices the file holds.
std::vector<dao::IndexDef> invoiceIndexes()
{
    std::vector<dao::IndexDef> out = indexes({"FrasOut", "FrasIn"});
    for (const char *number : {"FrasOut", "FrasIn"})
        out.push_back({QStringLiteral("Ejercicio") + name(number), name("Ejercicio"), name(number)});
    return out;
}

// The portfolio's: a year's rows of a side read with their number and party
// from the index alone (a year's closes read them all), an invoice's rows
// found by all four, and a side's highest number of a year. Every read names
// the year and the side, so an index of the number alone, or of the year and
// the number, would only be one more page written by each row's change.
std::vector<dao::IndexDef> portfolioIndexes()
{
    std::vector<dao::IndexDef> out;
    for (const auto &[number, party] : {std::pair {"FrasOut", "cliente"}, std::pair {"FrasIn", "proveedor"}})
        out.push_back({QStringLiteral("EjercicioIn_Out") + name(number) + name(party), name("Ejercicio"),
            name("In_Out"), {name(number), name(party)}});
    return out;
}

// The lines of saved documents and the work table of the document being written.
std::vector<FieldDef> lineFields()
{
    return {key("Id"), lng0("FrasOut"), date("fecha"), memo("concepto", true), dbl0("unidades"), cur0("pvp"),
        dbl0("dto"), cur0("precio_neto"), cur0("importe"), dbl0("iva"), lng0("Client"), lng0("Presupuesto"),
        lng0("Proforma"), lng0("Albaran"), lng0("Ejercicio"), lng0("Borrador")};
}

} // namespace

std::vector<TableLayout> treasuryLayouts()
{
    std::vector<TableLayout> out;
    out.push_back(treasury("entidades", "Crea_Entidades",
        {key("Id"), lng("Grup"), text("entidad", 40, false), cur0("Debe"), cur0("Haber"), cur0("Saldo"),
            text("ccc", 20, true)}));
    out.push_back(treasury("movimientos", "Crea_Movimientos",
        {key("Id"), date("data"), lng0("entidad"), lng0("cliente"), lng0("proveedor"), lng0("cuenta"), lng0("FrasIn"),
            lng0("FrasOut"), lng0("Supl"), lng0("Otros"), text("concepto", 40, true), cur0("D"), cur0("H")},
        // The year of the invoice a movement settles: numbers restart each year.
        {{name("Actualiza_Movimientos_Ejercicio"), {text("Ejercicio", 4, true)}, {}},
            // An invoice's movements are looked up by its number, in every year;
            // a year's highest number by the year.
            {name("Actualiza_Indices_Tesoreria"), {}, invoiceIndexes()},
            // D - H in the currency of the invoice's year, where that year keeps the other one.
            {name("Actualiza_Movimientos_ImporteFra"), {cur("ImporteFra")}, {}},
            // A counter-movement's returned movement, by its Id in the same file: equal collections of one
            // invoice are told apart by it, never by their amount and concept.
            {name("Actualiza_Movimientos_Devuelve"), {lng("Devuelve")}, {}}}));
    out.push_back(treasury("otros_movimientos", "Crea_Otros_Movimientos",
        {key("Id"), date("data"), lng0("cta_sale_tesoreria"), lng0("cta_sale_otra"), lng0("cta_entra_tesoreria"),
            lng0("cta_entra_otra"), lng0("asiento"), text("concepto", 40, true), cur0("Importe")}));
    // Id copies the movement's number: not numbered by the engine.
    out.push_back(treasury("movimientos_extracto", "Crea_Movimientos_Extracto",
        {lng("Id"), date("data"), lng0("entidad"), text("concepto", 40, true), cur0("D"), cur0("H"), cur0("S")},
        {{name("Actualiza_Extracto_Contrapartida"), {text("contrapartida", 150, true)}, {}}}));
    // documento is 50 wide: "N/fra. " before a 40-character invoice number, or
    // "Pag. " before a 40-character movement text, must still fit.
    out.push_back(treasury("mayor", "Crea_Mayor",
        {key("Id"), date("data"), lng0("cuenta"), text("nombrecuenta", 80, true), text("contrapartida", 80, true),
            text("documento", 50, true), cur0("D"), cur0("H"), cur0("saldo")}));
    out.push_back({name("cartera.mdb"), Folder::Company, name("Crea_Cartera"),
        {name("cartera"),
            {key("Id"), date("data"), lng0("cliente"), lng0("proveedor"), lng0("apunte"), text("In_Out", 3, false),
                text("Ejercicio", 4, false), text("Factura", 40, true), cur0("Total"), cur0("Pendiente"),
                lng0("FrasIn"), lng0("FrasOut"), cur0("Temporal"), text("Borrador", 1, false, "n")},
            indexes({"Id"})},
        {{name("Actualiza_Cartera_Vencimiento"), {date("Vencimiento")}, {}},
            {name("Actualiza_Indices_Tesoreria"), {}, portfolioIndexes()}}});
    return out;
}

std::vector<TableLayout> billingLayouts()
{
    std::vector<TableLayout> out;
    out.push_back(billing("detalle", "Crea_Detalle", lineFields(),
        indexes({"Id", "FrasOut", "Client", "Presupuesto", "Proforma", "Albaran", "Borrador"})));
    out.push_back(billing("detalle_temp", "Crea_Detalle_Temp", lineFields(),
        indexes({"Id", "FrasOut", "Client", "Presupuesto", "Proforma", "Albaran"})));
    out.push_back(billing("documentos", "Crea_Documentos",
        {key("Id"), lng0("FrasOut"), lng0("Client"), lng0("Presupuesto"), lng0("Proforma"), lng0("Albaran"),
            date("Fecha"), date("Vencimiento"), text("FormaPago", 40, true), text("Entidad", 40, true),
            text("ccc", 20, true), lng0("Ejercicio"), text("Temp", 2, false, "no"), lng0("Borrador"), lng0("Compte"),
            text("NomCompte", 40, true), cur0("BaseIRPF"), cur0("TipusIRPF"), cur0("Retencio")},
        indexes({"Id", "FrasOut", "Client", "Presupuesto", "Proforma", "Albaran"})));
    out.push_back(billing("Numeracion_Documentos", "Crea_Numeracion_Documentos",
        {key("Id"), lng0("FrasOut"), lng0("Presupuesto"), lng0("Proforma"), lng0("Albaran"), lng0("Ejercicio"),
            lng0("Borrador")},
        indexes({"Id"})));
    out.push_back(billing("comercial_clientes", "Crea_Comercial_Clientes",
        {key("Id"), lng0("Client"), text("FormaPago", 40, true), text("Entidad", 40, true), text("ccc", 20, true)},
        indexes({"Id"}), {{name("Actualiza_Comercial_Index"), {}, indexes({"Client"})}}));
    out.push_back(billing("Referencias", "Crea_Referencias",
        {key("Id"), text("Referencia", 30, false), memo("Descripcion", false), cur0("Precio")},
        indexes({"Id", "Referencia"})));
    return out;
}

} // namespace store::detail
