// The table list gathered from the layout files, and what is read from it.
#include "store/table_layouts.h"

#include "store/layouts_parts.h"

#include <stdexcept>

namespace store {

// Appends each addition to a copy of the creator's fields, in list order: Clients ends with NIF,
// then fax, email, web, cp, provincia, saldo.
std::vector<dao::FieldDef> TableLayout::currentFields() const
{
    std::vector<dao::FieldDef> out = table.fields;
    for (const Addition &a : additions)
        out.insert(out.end(), a.fields.begin(), a.fields.end());
    return out;
}

std::vector<dao::IndexDef> TableLayout::currentIndexes() const
{
    std::vector<dao::IndexDef> out = table.indexes;
    for (const Addition &a : additions)
        out.insert(out.end(), a.indexes.begin(), a.indexes.end());
    return out;
}

// The reference points into this layout and lives no longer than it does.
const Addition &TableLayout::addition(QStringView routine) const
{
    for (const Addition &a : additions)
        if (a.routine == routine)
            return a;
    throw std::out_of_range(QStringLiteral("%1 adds nothing to %2").arg(routine, table.name).toStdString());
}

const std::vector<TableLayout> &tableLayouts()
{
    // Built once, at the first call, and constant from then on, so references into it hold until
    // the program ends.
    static const std::vector<TableLayout> all = [] {
        std::vector<TableLayout> out;
        // The list holds functions, not their results: the elements of an initializer list are
        // const, and vectors in it could only be copied out.
        for (auto part : {detail::programAndRegisterLayouts, detail::invoiceLayouts, detail::treasuryLayouts,
                 detail::billingLayouts}) {
            std::vector<TableLayout> some = part();
            out.insert(out.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
        }
        return out;
    }();
    return all;
}

// Case counts here: "FrasOut" is found, "FrasOUT", its file's spelling, is not.
const TableLayout &tableLayout(QStringView table)
{
    for (const TableLayout &l : tableLayouts())
        if (l.table.name == table)
            return l;
    throw std::out_of_range(QStringLiteral("no layout for table %1").arg(table).toStdString());
}

const std::vector<AccountGroup> &accountGroups()
{
    // Comptes.mdb also has the table Otras, which is not in this list: a loop over the groups does
    // not reach it.
    static const std::vector<AccountGroup> groups = {
        {QStringLiteral("Compres"), QStringLiteral("Crea_Compres"), 60},
        {QStringLiteral("Serveis"), QStringLiteral("Crea_Serveis"), 62},
        {QStringLiteral("Tributs"), QStringLiteral("Crea_Tributs"), 63},
        {QStringLiteral("Personal"), QStringLiteral("Crea_Personal"), 64},
        {QStringLiteral("Amortitzacions"), QStringLiteral("Crea_Amortitzacions"), 68},
        {QStringLiteral("Inversions"), QStringLiteral("Crea_Inversions"), 20},
        {QStringLiteral("Ingresos"), QStringLiteral("Crea_Ingresos"), 70},
    };
    return groups;
}

} // namespace store
