// Deleting a fiscal year of the open company: whether it holds data, its
// folder and settings file, and its entry in the company's year list.
#pragma once

#include <QString>

#include <filesystem>

namespace shell {

// True when the year's clients, suppliers, received or issued invoices hold a
// row. A database or table that cannot be read adds nothing.
bool yearHoldsData(const std::filesystem::path &yearDir);

// Deletes the plain files of the year's folder, then the folder when nothing
// is left in it, and the year's settings file <year>.DAT. The folder is found
// from the company folder and the year, which must be four digits; nothing
// else is touched. Returns false for a text that is no year. A file that
// cannot be deleted is left; the rest go all the same.
bool deleteYearFiles(const std::filesystem::path &companyDir, const QString &year);

// Writes exercici.LST anew without every entry of the year, keeping the list
// as it was in exercici.cop. Without a list, or for an empty year, nothing
// happens; a failure leaves the list as it was.
void Treu_Exercici_Llista(const std::filesystem::path &companyDir, const QString &year);

} // namespace shell
