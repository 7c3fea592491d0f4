/*
 * Holds the fixed-width line format of an exchange file as constant data and answers questions
 * about it. Each record kind has a table of columns, and one master table ties a kind to its tag,
 * its database, its order key and those columns. appendField pads or cuts every field to exactly
 * its column's width and adds no separator, so a field's position is the sum of the widths before
 * it. Changing a width or the order of columns therefore shifts what follows on the line. The
 * lookups return views of or pointers into these tables, which are never modified.
 */
#include "exchange/record_layouts.h"

#include <array>

namespace exchange {

namespace {

using F = Form;
// Shortens the tables below. A column that doesn't name a Read takes the default, AsWritten, so
// its text comes in without cleaning.
constexpr Read Cleaned = Read::Cleaned;
using store::DbFile;

// RE is a FlagDigit, so a Null is written as "0", where a Flag would leave blanks. saldo is
// treasury-only and stands last, so leaving it out moves no other column: the line is 520
// characters with it and 500 without.
constexpr Column customers[] = {
    {11, "client", F::Whole},
    {45, "nom", F::Text, Cleaned},
    {55, "direccio", F::Text, Cleaned},
    {30, "poblacio", F::Text, Cleaned},
    {13, "telefon", F::Text, Cleaned},
    {12, "RE", F::FlagDigit},
    {17, "NIF", F::Text, Cleaned},
    {13, "fax", F::Text, Cleaned},
    {105, "email", F::Text, Cleaned},
    {105, "web", F::Text, Cleaned},
    {10, "cp", F::Text, Cleaned},
    {80, "provincia", F::Text, Cleaned},
    {20, "saldo", F::Amount, Read::AsWritten, true},
};

// Close to the customer columns but not interchangeable with them: telefon is 25 wide here, and
// Retencio is a Flag, which stays blank for Null. Lines are 540 characters with saldo and 520
// without.
constexpr Column suppliers[] = {
    {11, "proveidor", F::Whole},
    {45, "nom", F::Text, Cleaned},
    {55, "direccio", F::Text, Cleaned},
    {30, "poblacio", F::Text, Cleaned},
    {25, "telefon", F::Text, Cleaned},
    {17, "nif", F::Text, Cleaned},
    {13, "fax", F::Text, Cleaned},
    {105, "email", F::Text, Cleaned},
    {105, "web", F::Text, Cleaned},
    {10, "cp", F::Text, Cleaned},
    {80, "provincia", F::Text, Cleaned},
    {20, "Retencio", F::Flag},
    {20, "saldo", F::Amount, Read::AsWritten, true},
};

// The first column has no field name because its text isn't read from the row: the caller hands
// appendField the table name, which is cut at 26 characters.
constexpr Column accounts[] = {
    {26, "", F::TableName},
    {10, "Grup", F::Whole},
    {50, "NomGrup", F::Text, Cleaned},
    {10, "Compte", F::Whole},
    {50, "NomCompte", F::Text, Cleaned},
    {15, "Debe", F::Amount},
    {15, "Haber", F::Amount},
    {15, "Saldo", F::Amount},
    {50, "Tipus", F::Text, Cleaned},
};

// A Flag needs at least 9 characters for "Verdadero"; a narrower column would cut it without an
// error, and parseFlag accepts only the full word. The text "en reserva" fills its 10 characters
// exactly, holding the place so that the columns after it keep their positions.
constexpr Column issuedInvoices[] = {
    {11, "Ordre", F::Whole},
    {15, "data", F::Date},
    {10, "Client", F::Whole},
    {50, "NomClient", F::Text, Cleaned},
    {15, "Base1", F::Amount},
    {15, "Base2", F::Amount},
    {15, "Base3", F::Amount},
    {15, "Iva1", F::Amount},
    {15, "Iva2", F::Amount},
    {15, "Iva3", F::Amount},
    {15, "RE1", F::Amount},
    {15, "RE2", F::Amount},
    {15, "RE3", F::Amount},
    {15, "TOTAL", F::Amount},
    {15, "Venciment", F::Date},
    {50, "Descripcio", F::Text, Cleaned},
    {10, "en reserva", F::Fixed, Read::Skipped},
    {10, "Grup", F::Whole},
    {50, "NomGrup", F::Text, Cleaned},
    {10, "Compte", F::Whole},
    {50, "NomCompte", F::Text, Cleaned},
    {15, "BaseIRPF", F::Amount},
    {10, "TipusIRPF", F::Amount},
    {15, "Retencio", F::Amount},
    {10, "TIva1", F::Amount},
    {10, "TIva2", F::Amount},
    {10, "TIva3", F::Amount},
    {10, "TRE1", F::Amount},
    {10, "TRE2", F::Amount},
    {10, "TRE3", F::Amount},
    {10, "Marca", F::Whole},
    {10, "Cobrada", F::Flag},
    {55, "Clasificacion", F::Text},
};

// Text that is too long is cut to its column, but a Whole or Amount that doesn't fit makes
// appendField throw FieldTooWide. A 10-wide Amount such as TipusIva1 holds at most "99999,9999"
// with four decimals.
constexpr Column receivedInvoices[] = {
    {11, "Ordre", F::Whole},
    {15, "data", F::Date},
    {10, "Proveidor", F::Whole},
    {50, "NomProveidor", F::Text, Cleaned},
    {15, "Base1", F::Amount},
    {15, "Base2", F::Amount},
    {15, "Base3", F::Amount},
    {15, "Base4", F::Amount},
    {15, "Iva1", F::Amount},
    {15, "Iva2", F::Amount},
    {15, "Iva3", F::Amount},
    {15, "Iva4", F::Amount},
    {10, "TipusIva1", F::Amount},
    {10, "TipusIva2", F::Amount},
    {10, "TipusIva3", F::Amount},
    {10, "TipusIva4", F::Amount},
    {15, "TOTAL", F::Amount},
    {30, "descripcio", F::Text, Cleaned},
    {25, "en reserva", F::Fixed, Read::Skipped},
    {10, "NumIVA", F::Whole},
    {10, "Grup", F::Whole},
    {50, "NomGrup", F::Text, Cleaned},
    {10, "Compte", F::Whole},
    {50, "NomCompte", F::Text, Cleaned},
    {15, "BaseIRPF", F::Amount},
    {10, "TipusIRPF", F::Amount},
    {15, "Retencio", F::Amount},
    {15, "Exempta", F::Amount},
    {5, "Periode", F::Text},
    {10, "Marca", F::Whole},
    {10, "Pagada", F::Flag},
    {15, "Venciment", F::Date},
    {15, "Protegit", F::Flag},
    {55, "Clasificacion", F::Text},
};

constexpr Column disbursements[] = {
    {11, "Ordre", F::Whole},
    {15, "data", F::Date},
    {10, "Proveidor", F::Whole},
    {50, "NomProveidor", F::Text, Cleaned},
    {15, "TOTAL", F::Amount},
    {30, "descripcio", F::Text, Cleaned},
    {5, "Periode", F::Text},
    {5, "Tipus", F::Text, Cleaned},
    {15, "NomTipus", F::Text, Cleaned},
    {15, "Marca", F::Whole},
    {15, "Protegit", F::Flag},
};

// ccc is taken as written here, while the client terms and the documents clean theirs.
constexpr Column cashAccounts[] = {
    {11, "Id", F::Whole},
    {10, "Grup", F::Whole},
    {45, "entidad", F::Text, Cleaned},
    {15, "Debe", F::Amount},
    {15, "Haber", F::Amount},
    {15, "Saldo", F::Amount},
    {25, "ccc", F::Text},
};

// data is 20 wide, enough for the 19 characters of a date with its time; the 15-wide dates
// elsewhere keep only the day. Ejercicio is a tail column and must stay last, and its Read and
// treasuryOnly values are spelled out only to reach the tail flag. Lines are 200 characters with
// it and 190 without.
constexpr Column movements[] = {
    {11, "Id", F::Whole},
    {20, "data", F::Date},
    {10, "entidad", F::Whole},
    {10, "cliente", F::Whole},
    {10, "proveedor", F::Whole},
    {10, "cuenta", F::Whole},
    {10, "FrasIn", F::Whole},
    {10, "FrasOut", F::Whole},
    {10, "Supl", F::Whole},
    {10, "Otros", F::Whole},
    {45, "concepto", F::Text, Cleaned},
    {15, "D", F::Amount},
    {15, "H", F::Amount},
    {10, "Ejercicio", F::Text, Read::AsWritten, false, true},
};

constexpr Column otherMovements[] = {
    {11, "Id", F::Whole},
    {20, "data", F::Date},
    {15, "cta_sale_tesoreria", F::Whole},
    {15, "cta_sale_otra", F::Whole},
    {15, "cta_entra_tesoreria", F::Whole},
    {15, "cta_entra_otra", F::Whole},
    {15, "asiento", F::Whole},
    {45, "concepto", F::Text, Cleaned},
    {20, "Importe", F::Amount},
};

constexpr Column portfolio[] = {
    {11, "Id", F::Whole},
    {15, "data", F::Date},
    {10, "cliente", F::Whole},
    {10, "proveedor", F::Whole},
    {10, "apunte", F::Whole},
    {10, "In_Out", F::Text},
    {10, "Ejercicio", F::Text},
    {45, "Factura", F::Text, Cleaned},
    {15, "Total", F::Amount},
    {15, "Pendiente", F::Amount},
    {15, "FrasIn", F::Whole},
    {15, "FrasOut", F::Whole},
    {15, "Temporal", F::Amount},
    {15, "Borrador", F::Text},
};

constexpr Column clientTerms[] = {
    {11, "Id", F::Whole},
    {10, "Client", F::Whole},
    {45, "FormaPago", F::Text, Cleaned},
    {45, "Entidad", F::Text, Cleaned},
    {25, "ccc", F::Text, Cleaned},
};

// In concepto a CR LF pair becomes a single "$", so it uses one of the 500 characters, and
// conceptFromLine turns each "$" into a line feed. A Double loses digits until it fits: a dto of
// 1/3 needs 17 characters at fifteen digits, so it is written as "0,3333333333333", which is 15.
constexpr Column documentLines[] = {
    {11, "Id", F::Whole},
    {10, "FrasOut", F::Whole},
    {20, "fecha", F::Date},
    {500, "concepto", F::Concept, Cleaned},
    {15, "unidades", F::Double},
    {15, "pvp", F::Amount},
    {15, "dto", F::Double},
    {15, "precio_neto", F::Amount},
    {15, "importe", F::Amount},
    {15, "iva", F::Double},
    {15, "Client", F::Whole},
    {20, "Presupuesto", F::Whole},
    {20, "Proforma", F::Whole},
    {20, "Albaran", F::Whole},
    {10, "Ejercicio", F::Whole},
    {20, "Borrador", F::Whole},
};

constexpr Column documents[] = {
    {11, "Id", F::Whole},
    {15, "FrasOut", F::Whole},
    {15, "Client", F::Whole},
    {20, "Presupuesto", F::Whole},
    {20, "Proforma", F::Whole},
    {20, "Albaran", F::Whole},
    {20, "Fecha", F::Date},
    {20, "Vencimiento", F::Date},
    {45, "FormaPago", F::Text, Cleaned},
    {45, "Entidad", F::Text, Cleaned},
    {25, "ccc", F::Text, Cleaned},
    {10, "Ejercicio", F::Whole},
    {10, "Temp", F::Text},
    {15, "Borrador", F::Whole},
    {15, "Compte", F::Whole},
    {45, "NomCompte", F::Text, Cleaned},
    {15, "BaseIRPF", F::Amount},
    {15, "TipusIRPF", F::Amount},
    {15, "Retencio", F::Amount},
};

// With no treasury or tail column, a line has one length in both cases: 4 + 11 + 6 × 15 = 105.
constexpr Column numbering[] = {
    {11, "Id", F::Whole},
    {15, "FrasOut", F::Whole},
    {15, "Presupuesto", F::Whole},
    {15, "Proforma", F::Whole},
    {15, "Albaran", F::Whole},
    {15, "Ejercicio", F::Whole},
    {15, "Borrador", F::Whole},
};

// The rows must stand in the order of the Kind enumerators, because layout() uses the enumerator's
// value as the index. A new kind needs its enumerator, its row at the same place and a larger
// array size; with too few rows the array would still compile, ending in empty entries whose tag
// is null.
const std::array<Layout, 14> all = {{
    {Kind::Customers, "5CLI", "Clients", DbFile::gest, "client", "CLI: ", customers},
    {Kind::Suppliers, "5PRO", "Proveidors", DbFile::gest, "proveidor", "PRO: ", suppliers},
    {Kind::Accounts, "5CTA", "", DbFile::Comptes, "Compte", "CTA: ", accounts},
    {Kind::IssuedInvoices, "5OUT", "FrasOut", DbFile::FrasOUT, "Ordre", "VEN: ", issuedInvoices},
    {Kind::ReceivedInvoices, "5IN ", "FrasIN", DbFile::FrasIN, "Ordre", "REC: ", receivedInvoices},
    {Kind::Disbursements, "5SUP", "Suplidos", DbFile::Supl, "Ordre", "SUP: ", disbursements},
    {Kind::CashAccounts, "5TSE", "entidades", DbFile::tesorer, "Id", "TSE: ", cashAccounts},
    {Kind::Movements, "5TSM", "movimientos", DbFile::tesorer, "Id", "TSM: ", movements},
    {Kind::OtherMovements, "5TSO", "otros_movimientos", DbFile::tesorer, "Id", "TSO: ", otherMovements},
    {Kind::Portfolio, "5CAR", "cartera", DbFile::cartera, "Id", "CAR: ", portfolio},
    {Kind::ClientTerms, "5FTC", "comercial_clientes", DbFile::fact, "Id", "FTC: ", clientTerms},
    {Kind::DocumentLines, "5FTD", "detalle", DbFile::fact, "Id", "FTD: ", documentLines},
    {Kind::Documents, "5FTM", "documentos", DbFile::fact, "Id", "FTM: ", documents},
    {Kind::Numbering, "5FTN", "Numeracion_Documentos", DbFile::fact, "Id", "FTN: ", numbering},
}};

// These names go into the 26-wide first column of the account lines, so a longer one would be cut
// there.
constexpr const char *accountTableNames[] = {
    "Amortitzacions",
    "Compres",
    "Ingresos",
    "Inversions",
    "Personal",
    "Serveis",
    "Tributs",
    "Otras",
};

} // namespace

std::span<const Layout> layouts()
{
    return all;
}

// Indexes directly instead of searching. A value outside the enumeration's range makes at() throw
// std::out_of_range.
const Layout &layout(Kind kind)
{
    return all.at(static_cast<std::size_t>(kind));
}

// Only the table's tag is trimmed, not the key, so the caller must pass the key already trimmed:
// "5IN" finds received invoices, "5IN " finds nothing. Case counts, and an empty key matches no
// kind.
const Layout *layoutOfTag(QStringView key)
{
    for (const Layout &l : all)
        if (QLatin1StringView(l.tag).trimmed() == key)
            return &l;
    return nullptr;
}

// The treasury argument decides about tail columns too, not only treasury ones. Only customers,
// suppliers and movements have such columns; the other kinds give the same length either way.
int lineLength(const Layout &layout, bool treasury)
{
    // The four characters of the tag come before the first column.
    int length = 4;
    for (const Column &c : layout.columns)
        if (treasury || !(c.treasuryOnly || c.tail))
            length += c.width;
    return length;
}

std::span<const char *const> accountTables()
{
    return accountTableNames;
}

} // namespace exchange
