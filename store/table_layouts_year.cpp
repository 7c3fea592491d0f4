// Layouts of the program folder's cfg.mdb and of the fiscal year's databases:
// registers, accounts, invoices, the VAT-book journal and disbursements.
#include "store/layout_fields.h"
#include "store/layouts_parts.h"

namespace store::detail {

using namespace store::fields;

namespace {

// Shared by Clients and Proveidors, so a change of name or width here alters the step
// Actualiza_Contacte for both tables.
std::vector<FieldDef> contactFields()
{
    return {text("fax", 12, true), text("email", 100, true), text("web", 100, true)};
}

// Also shared by Clients and Proveidors, under the step Actualiza_Provincia. It is kept apart from
// the contact fields because each step finds its own addition by name.
std::vector<FieldDef> provinceFields()
{
    return {text("cp", 5, true), text("provincia", 75, true)};
}

// The one layout behind the eight account tables of Comptes.mdb; they differ in table name,
// creator and default group name. The additions are empty, so addition() throws for these tables
// whatever the step.
TableLayout accountTable(const char *table, const char *creator, const char *nomGrupDefault)
{
    return {name("Comptes.mdb"), Folder::Year, name(creator),
        {name(table),
            {lng("Grup"), text("NomGrup", 40, false, nomGrupDefault), key("Compte"), text("NomCompte", 40, true),
                cur0("Debe"), cur0("Haber"), cur0("Saldo"), text("Tipus", 40, true)},
            indexes({"Grup", "NomGrup", "Compte", "NomCompte"})},
        {}};
}

} // namespace

// Table names must be unique across all the parts that tableLayouts() joins, since tableLayout()
// returns the first match. A field put into a creator's list reaches newly created tables only: a
// table that already exists gains fields through an Addition, which completeTables applies. So a
// later field belongs in a new Addition at the end of the list, which also keeps the column order
// of upgraded and newly made tables alike.
std::vector<TableLayout> programAndRegisterLayouts()
{
    std::vector<TableLayout> out;
    // The only layout marked Folder::Program. Its file and its table have different names: the
    // layout is looked up as "unitat", not as "cfg".
    out.push_back({name("cfg.mdb"), Folder::Program, name("Crea_Cfg"),
        {name("unitat"), {key("Ordre"), text("unitat", 40, false)}, indexes({"Ordre"})}, {}});
    // The first two steps have the same names as those of Proveidors. They do not clash, because a
    // lookup goes by table first and by step second, and one completeTables call can therefore
    // serve both tables. The balance step has a name of its own in each table.
    out.push_back({name("gest.mdb"), Folder::Year, name("Crea_Clients"),
        {name("Clients"),
            {key("client"), text("nom", 40, true), text("direccio", 50, true), text("poblacio", 25, true),
                text("telefon", 12, true), boolean("RE", false), text("NIF", 15, true)},
            indexes({"client", "nom"})},
        {{name("Actualiza_Contacte"), contactFields(), {}}, {name("Actualiza_Provincia"), provinceFields(), {}},
            {name("Actualiza_Clients_Saldo"), {cur0("saldo")}, {}}}});
    // Widths and names are not those of Clients throughout: nif is 13 wide here, as in Diari,
    // while NIF there is 15. Code that handles both tables cannot share one column list.
    out.push_back({name("gest.mdb"), Folder::Year, name("Crea_Proveidors"),
        {name("Proveidors"),
            {key("proveidor"), text("nom", 40, true), text("direccio", 50, true), text("poblacio", 25, true),
                text("telefon", 12, true), text("nif", 13, true), boolean("Retencio", false)},
            indexes({"proveidor", "nom"})},
        {{name("Actualiza_Contacte"), contactFields(), {}}, {name("Actualiza_Provincia"), provinceFields(), {}},
            {name("Actualiza_Proveidors_Saldo"), {cur0("saldo")}, {}}}});
    // The group tables carry the Spanish group name as default in every language.
    out.push_back(accountTable("Compres", "Crea_Compres", "Compras"));
    // Table and creator repeat the spelling in accountGroups(). If they differed, looking up the
    // layout by the group's table name would throw.
    out.push_back(accountTable("Serveis", "Crea_Serveis", "Servicios"));
    out.push_back(accountTable("Tributs", "Crea_Tributs", "Tributos"));
    out.push_back(accountTable("Personal", "Crea_Personal", "Personal"));
    out.push_back(accountTable("Amortitzacions", "Crea_Amortitzacions", "Amortizaciones"));
    out.push_back(accountTable("Inversions", "Crea_Inversions", "Inversiones"));
    out.push_back(accountTable("Ingresos", "Crea_Ingresos", "Ingresos"));
    // Has no default group name, unlike the seven tables above, and no entry in accountGroups().
    out.push_back(accountTable("Otras", "Crea_Otras", nullptr));
    return out;
}

// Each of these four files holds one table, and the two names can differ, if only in case:
// FrasOUT.mdb holds FrasOut, LLibre.mdb holds Diari. Lookups go by the table's name, opening by
// the file's.
std::vector<TableLayout> invoiceLayouts()
{
    std::vector<TableLayout> out;
    // The indexes are written as pairs, index name first and field second, because one differs
    // from its field in case: venciment is the index on Venciment. The first step adds eight
    // fields; completeTables tests them one at a time, so a table that has only some of them
    // receives the rest.
    out.push_back({name("FrasOUT.mdb"), Folder::Year, name("Crea_FrasOUT"),
        {name("FrasOut"),
            {lng0("Ordre"), date("data"), lng("Client"), text("NomClient", 40, false), cur0("Base1"), cur0("Base2"),
                cur0("Base3"), cur0("Iva1"), cur0("Iva2"), cur0("Iva3"), cur0("RE1"), cur0("RE2"), cur0("RE3"),
                cur0("TOTAL"), date("Venciment"), text("Descripcio", 40, true), int0("Marca"),
                boolean("Cobrada", false), lng("Grup"), text("NomGrup", 40, true), lng0("Compte"),
                text("NomCompte", 40, true), cur0("BaseIRPF"), cur0("TipusIRPF"), cur0("Retencio"), cur0("TIva1"),
                cur0("TIva2"), cur0("TIva3"), cur0("TRE1"), cur0("TRE2"), cur0("TRE3")},
            {{name("Ordre"), name("Ordre")}, {name("Client"), name("Client")}, {name("venciment"), name("Venciment")},
                {name("data"), name("data")}}},
        {{name("Actualiza_FrasOut_Client"),
             {text("NIF", 15, true), text("direccio", 50, true), text("poblacio", 25, true),
                 text("concepte1", 150, true), text("concepte2", 150, true), text("concepte3", 150, true),
                 text("concepte4", 150, true), text("concepte5", 150, true)},
             {}},
            {name("Actualiza_FrasOut_Clasificacion"), {text("Clasificacion", 50, true)}, {}}}});
    // Columns do not line up with those of FrasOut: the rates are TipusIva1 to TipusIva3 here and
    // TIva1 to TIva3 there, and the fourth set (Base4, Iva4, TipusIva4) comes after Retencio, away
    // from the first three. Read and write these fields by name, never by position. The
    // Clasificacion field is 50 wide in FrasOut, FrasIN and Diari, but each table has its own step
    // for it.
    out.push_back({name("FrasIN.mdb"), Folder::Year, name("Crea_FrasIN"),
        {name("FrasIN"),
            {lng("Ordre"), date("data"), lng("Proveidor"), text("NomProveidor", 40, false), cur0("Base1"),
                cur0("Base2"), cur0("Base3"), cur0("Iva1"), cur0("Iva2"), cur0("Iva3"), cur0("TipusIva1"),
                cur0("TipusIva2"), cur0("TipusIva3"), cur0("TOTAL"), text("descripcio", 25, true), int0("Marca"),
                boolean("Pagada", true), date("Venciment"), int0("NumIVA"), boolean("Protegit", false), lng("Grup"),
                text("NomGrup", 40, true), lng0("Compte"), text("NomCompte", 40, true), cur0("BaseIRPF"),
                cur0("TipusIRPF"), cur0("Retencio"), cur0("Base4"), cur0("Iva4"), cur0("TipusIva4"), cur0("Exempta"),
                text("Periode", 2, false)},
            indexes({"Ordre", "Proveidor", "data", "NumIVA"})},
        {{name("Actualiza_FrasIn_Clasificacion"), {text("Clasificacion", 50, true)}, {}}}});
    // descripcio is 40 wide, as the issued invoice's Descripcio it receives:
    // at 25 the book of a year with one long invoice number would stop there.
    out.push_back({name("LLibre.mdb"), Folder::Year, name("Crea_LLibre"),
        {name("Diari"),
            {lng0("Ordre"), lng0("OrdreIVAs"), lng0("OrdreGRAL"), date("data"), text("nif", 13, true),
                lng0("Proveidor"), text("NomProveidor", 40, true), text("descripcio", 40, true), lng0("Grup"),
                text("NomGrup", 40, true), lng0("Compte"), text("NomCompte", 40, true), cur0("Debe"), cur0("Haber"),
                text("Debe_Haber", 1, false), cur0("COMPRES"), cur0("SERVEIS"), cur0("TRIBUTS"), cur0("PERSONAL"),
                cur0("AMORTITZACIONS"), cur0("INVERSIONS"), cur0("BaseIVA"), cur0("TipusIVA"), cur0("IVA"),
                cur0("BaseRET"), cur0("TipusRET"), cur0("RET"), cur0("TOTAL"), lng0("Apunt"), lng0("Client"),
                text("NomClient", 40, true), lng0("OrdreIVAr"), cur0("TipusREC"), cur0("REC")},
            indexes({"Ordre", "OrdreIVAs", "OrdreGRAL", "data", "Proveidor", "Apunt", "OrdreIVAr", "Client"})},
        {{name("Actualiza_Diari_Clasificacion"), {text("Clasificacion", 50, true)}, {}},
            {name("Actualiza_Diari_NumFra"), {lng0("num_fra"), key("Id")}, {}}}});
    // No step adds to this table, so currentFields() equals the creator's list. Naming it in a
    // completeTables call would record a failure, as addition() throws.
    out.push_back({name("Supl.mdb"), Folder::Year, name("Crea_Suplidos"),
        {name("Suplidos"),
            {lng("Ordre"), date("data"), lng("Proveidor"), text("NomProveidor", 40, false), cur0("TOTAL"),
                text("descripcio", 25, true), int0("Marca"), boolean("Protegit", false), text("Periode", 2, false),
                text("Tipus", 1, false), text("NomTipus", 10, false)},
            indexes({"Ordre", "Proveidor", "data"})},
        {}});
    return out;
}

} // namespace store::detail
