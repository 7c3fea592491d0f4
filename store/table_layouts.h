// The layout of every table the data store writes, kept once as data: the
// fields and indexes a creator writes, and the fields and indexes later
// versions add, in the order the upgrade steps append them. The creators, the
// upgrade steps, the template generator and the tests all read these tables.
#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace store {

enum class Folder { Program, Year, Company };

// What one upgrade step adds to a table that lacks it.
struct Addition {
    QString routine; // the step, e.g. "Actualiza_Contacte"
    std::vector<dao::FieldDef> fields;
    std::vector<dao::IndexDef> indexes;
};

struct TableLayout {
    QString file; // "gest.mdb"
    Folder folder = Folder::Year;
    QString creator; // the routine that writes the table, e.g. "Crea_Clients"
    dao::TableDef table; // as the creator writes it
    std::vector<Addition> additions; // in the order a first opening applies them

    // The fields of a table that every step has reached: created, then added.
    std::vector<dao::FieldDef> currentFields() const;
    std::vector<dao::IndexDef> currentIndexes() const;
    // The addition of one step; throws std::out_of_range when the step adds nothing here.
    const Addition &addition(QStringView routine) const;
};

// Every table, file by file.
const std::vector<TableLayout> &tableLayouts();
// One table by its exact name; throws std::out_of_range for an unknown name.
const TableLayout &tableLayout(QStringView table);

// The seven account groups of Comptes.mdb in the order they are created, with
// the group number every row of the table carries: the purchase window, the
// VAT books and the results read an expense account's group by that number.
struct AccountGroup {
    QString table; // "Compres"
    QString creator; // "Crea_Compres"
    int Grup; // 60
};
const std::vector<AccountGroup> &accountGroups();

} // namespace store
