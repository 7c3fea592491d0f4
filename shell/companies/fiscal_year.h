// What every road of a company's fiscal years shares: the year text, which
// names the year's folder and files, and the year of a list entry.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace shell {

// A year names a folder and files of the company: it must be exactly four
// digits before any path is made of it.
bool isYearText(const QString &year);

// The year of an entry of the fiscal-year list: its first four characters.
QString yearOfEntry(const QString &entry);

// The year's folder in the company folder; nullopt for a text that is no year.
std::optional<std::filesystem::path> yearFolder(const std::filesystem::path &companyDir, const QString &year);

} // namespace shell
