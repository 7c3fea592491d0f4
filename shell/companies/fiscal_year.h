// What every road of a company's fiscal years shares: the year text, which
// names the year's folder and files, and the year of a list entry.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace shell {

// A year names a folder and files of the company: it must be exactly four
// digits before any path is made of it.
bool isYearText(const QString &year);

// The year of an entry of the fiscal-year list: its first four characters.
QString yearOfEntry(const QString &entry);

// The year's folder in the company folder; nullopt for a text that is no year.
std::optional<std::filesystem::path> yearFolder(const std::filesystem::path &companyDir, const QString &year);

// The years whose folders are in the company folder now, whatever the year
// list says, earliest first.
std::vector<QString> yearsOnDisk(const std::filesystem::path &companyDir);

// What a year's folder holds. A year is made whole in a folder of its own
// and put in place at once, and a deletion moves the folder aside before it
// touches anything of the year: a year folder holding none of the databases
// a creation makes is what a deletion cut short left (or an older program's).
enum class YearState {
    Whole,
    Incomplete, // its deletion was cut short: deleting it again finishes it
    Missing, // no folder: listed, its deletion (or creation) was cut short
};
YearState yearState(const std::filesystem::path &yearDir);

// Where a deletion moves the year's folder before it removes its files: a
// name no program takes for a year.
std::filesystem::path deletionAside(const std::filesystem::path &companyDir, const QString &year);

} // namespace shell
