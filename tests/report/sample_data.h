// The sample listing's data: account movements in a small SQLite table, and
// the order and sums the listing must show for them. The report tests and the
// report benchmark build their data here, so both lay out the same kind of rows.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace sample {

struct Movement {
    QString account;
    text::Date date;
    QString description;
    text::Currency amount;
};

// count accounts in the order the listing groups them: three named ones first
// (Spanish order: Á with A), then "Cuenta 04", "Cuenta 05"...
std::vector<QString> accounts(std::size_t count = 3);
// perAccount[i] movements of accounts(perAccount.size())[i], already in print
// order (account, then date).
std::vector<Movement> movements(const std::vector<int> &perAccount);
// Creates table moviments(id, compte, data, concepte, import) holding the
// movements, written in reverse so the listing's order comes from its sort.
void createDatabase(const std::filesystem::path &file, const std::vector<Movement> &rows);

} // namespace sample
