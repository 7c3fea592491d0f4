// Deleting a fiscal year of the open company: whether it holds data, its
// folder and settings file, its receivables and payables, and its entry in
// the company's year list.
#pragma once

#include <QString>

#include <exception>
#include <filesystem>
#include <vector>

namespace shell {

// Text numbers of what a deletion tells.
inline constexpr int YearOpenElsewhere = 9867; // %1 the year
inline constexpr int YearFilesNotHeld = 9868; // %1 the year; the failure follows
inline constexpr int YearHoldsFolders = 9869; // %1 the year, %2 its folders
inline constexpr int YearNotWhollyDeleted = 9870; // %1 the year; what is left follows
inline constexpr int YearDeletedWithLeftovers = 9871; // %1 the year; what is left follows

// True when the year's clients, suppliers, received or issued invoices hold a
// row. A database or table that cannot be read adds nothing.
bool yearHoldsData(const std::filesystem::path &yearDir);

// True when another program has the year open (or is deleting it): its
// deletion would be refused.
bool yearInUseElsewhere(const std::filesystem::path &yearDir);

struct YearDeletion {
    enum class Outcome {
        Deleted, // the folder is gone and the year off the list
        NotAYear, // the text is no four-digit year: nothing touched
        OpenElsewhere, // another program has the year open: nothing touched
        NotHeld, // its files could not be held (error): nothing touched
        HoldsFolders, // its folder holds folders of its own (folders): nothing touched
        Incomplete, // what could not be removed is in left: the year stays listed
    };
    Outcome outcome = Outcome::NotAYear;
    std::exception_ptr error;
    std::vector<std::filesystem::path> folders;
    // Each failure to remove something (std::filesystem::filesystem_error,
    // dao::Error, text::ItemFileError): for Incomplete, files and the folder;
    // for Deleted, what went wrong after the folder was gone (the settings
    // file, the year list, the portfolio rows).
    std::vector<std::exception_ptr> left;
};

// Deletes the year: refused while another program has it open (and, while
// this runs, no program can open it). Every database of the year's folder is
// held exclusively, with the company's portfolio, while the year's files are
// removed: a save of another program waiting for them then finds them gone
// and writes nothing, and no file of the year is made again. The year's
// receivables and payables leave the portfolio with its invoice files. The
// folder goes once it is empty; then its settings file <year>.DAT and its
// entries of exercici.LST (Treu_Exercici_Llista). A folder holding folders
// of its own is not deleted at all: they are no files of the program's, and
// a year listed is a year whose folder is there.
YearDeletion deleteFiscalYear(const std::filesystem::path &companyDir, const QString &year);

// Writes exercici.LST anew without every entry of the year, keeping the list
// as it was in exercici.cop. Without a list, or for an empty year, nothing
// happens. A failure leaves the list as it was and is returned.
std::exception_ptr Treu_Exercici_Llista(const std::filesystem::path &companyDir, const QString &year);

// Tests stop a deletion between the removal of the year's files and that of
// its folder: the hook runs there. No hook is set in the program.
using YearDeletionHook = void (*)(const std::filesystem::path &yearDir);
void setYearDeletionHook(YearDeletionHook hook);

} // namespace shell
