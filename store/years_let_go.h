// The years the user let go off the company (shell::letYearGo()), noted in
// cartera.mdb in the transaction that takes their rows: a year is noted let
// go exactly when its rows are gone, whatever kill comes. A year the company
// does not list and never let go (one whose rows a carried file brought) is
// not let go: its rows are the company's, and an undo gives their debt back.
#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <vector>

namespace store {

// (Ejercicio, the year let go.)
inline constexpr QStringView kLetGoTable = u"ejercicios_quitados";

// Notes the year as let go in schema's cartera.mdb, making the table where missing.
void noteLetGo(dao::Database &db, const QString &schema, const QString &year);
// The years brought back (rows of them written again by an import): no longer let go.
void forgetLetGo(dao::Database &db, const QString &schema, const std::vector<QString> &years);
// Whether schema's cartera.mdb notes the year as let go.
bool isLetGo(dao::Database &db, const QString &schema, const QString &year);
// The same in the company's cartera.mdb as it stands, read on its own; false
// without the file.
bool isLetGo(const std::filesystem::path &companyDir, const QString &year);

} // namespace store
