// The two saves of the company data window: the company record with the
// treasury switch (renaming the company in the company list), and the open
// fiscal year's VAT and surcharge rates.
#pragma once

#include "shell/common/state.h"
#include "shell/settings/settings_files.h"
#include "shell/settings/typed_rates.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <filesystem>
#include <optional>

namespace shell {

// The company key of a company folder "<key>.EMP": the folder's name without
// its extension, at most 8 characters.
QString companyKeyOf(const std::filesystem::path &companyDir);

// Gives newName to the line of the data root's company list that carries the
// company's key; other companies' lines stay as they are, whatever their
// names. Empreses.cop keeps the list as it was. An empty key changes nothing.
void Actualitza_Llista_Empreses(const std::filesystem::path &dataRoot, const QString &key, const QString &newName);

struct CompanySave {
    bool saved = false; // false: the company folder has no record, nothing was written
    store::Failures treasury; // what the treasury set-up could not do
};
// The company save for the open company: <key>.Dat, tesorer.cfg (switching
// treasury on runs the treasury set-up), the company list and the open
// company's state. An empty name throws std::invalid_argument, nothing
// written. A file that cannot be written throws text::ItemFileError; what
// was written before it stays.
CompanySave saveCompanyData(const CompanyRecord &record, bool treasury);

// The treasury switched on: every listed year in place that has never had a
// treasury (its folder holds the files its creation makes, and no
// tesorer.mdb) gets one, as its first opening with the treasury on would
// make it, under the company's lock; a year is whole only with it from then
// on. Run before the switch is written, and only when it goes from off to
// on: with the treasury on, a year without its treasury has it elsewhere.
store::Failures treasuryForEveryYear(const std::filesystem::path &companyDir);

// The ten rate boxes as typed, in the order of the year's settings file.
struct YearRates {
    std::array<QString, 3> IVAVendes;
    std::array<QString, 3> RecarrecEquiv;
    std::array<QString, 4> IVACompres;
};

// The first box (0 to 9: sales A-C, surcharge A-C, purchases A-D) whose text
// is no usable rate (typedRate); nullopt when all ten are.
std::optional<int> firstRefusedRate(const YearRates &rates);

// Rewrites the open year's settings file with the rates as typed (the kind
// of year written as 1, the invoice kind) and sets the open year's rates.
// Throws std::invalid_argument when a rate is refused (nothing written) and
// text::ItemFileError when the file cannot be written.
void saveYearRates(const YearRates &rates);

// A rate as a box shows it: decimal comma, no grouping, no trailing zeros ("0,5", "16").
QString rateText(const Rate &rate);

} // namespace shell
