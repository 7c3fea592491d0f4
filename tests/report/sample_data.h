// The sample listing's data: movements of three accounts in a small SQLite
// table, and the order and sums the listing must show for them.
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

// The accounts in the order the listing groups them (Spanish order: Á with A).
std::vector<QString> accounts();
// perAccount[i] movements of accounts()[i], already in print order (account, then date).
std::vector<Movement> movements(const std::vector<int> &perAccount);
// Creates table moviments(id, compte, data, concepte, import) holding the
// movements, written in reverse so the listing's order comes from its sort.
void createDatabase(const std::filesystem::path &file, const std::vector<Movement> &rows);

} // namespace sample
