// Companies under a data root: the key a company's folder is named by,
// opening a company's folder into the open-company state, creating a company
// from the new-company panel and deleting one with its folder and list line.
//
// A company key names a folder only once it is known to be a plain name, and
// deleting a company never reaches past that company's own folder, whatever
// the list files hold.
#pragma once

#include "shell/common/state.h"
#include "shell/settings/settings_files.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace shell {

// <base>/Kestlo/LLibres, the data root under the chosen folder.
std::filesystem::path dataRootOf(const std::filesystem::path &base);

// A key that can name a folder: 8 characters, each a Latin letter or digit or
// one of "-", "_", "." and the blank; nothing that could leave the data root.
bool isPlainKey(const QString &key);
// The first 8 characters of a NIF.
QString companyKeyOf(const QString &nif);
// The company folder <key>.EMP in the data root (found without regard to
// letter case); empty for a key that is not plain or a data root that is not
// an absolute path.
std::filesystem::path companyFolder(const std::filesystem::path &dataRoot, const QString &key);
// Taken: the folder holds its company record <key>.Dat. A folder without it is free.
bool isKeyTaken(const std::filesystem::path &dataRoot, const QString &key);

// The list line of a company as the selection window shows it: the name,
// blanks up to column 44, then the key, so with a fixed-pitch font every key
// ends in column 52; a longer name is followed by the key directly.
QString companyListEntry(const CompanyEntry &company);

// ---- opening

struct CompanyOpening {
    enum Status { Opened, NoRecord, Unreadable } status = NoRecord;
    // With Opened: DirExercici the company folder, the record and the switches.
    OpenCompany company;
    // The fiscal-year list, mended from the company's record where it is
    // not whole (shownYears()); a list that cannot be read gives what was
    // read before the fault.
    std::vector<YearEntry> years;
    QStringList yearsTold; // what the fiscal-year window says of them as it shows
    QString error; // with Unreadable: what could not be read, in the interface language
};

// Reads the company record and the three module switches of a company folder,
// creating each missing switch file with the switch off (fact_mod.cfg with an
// empty template line too), and the fiscal-year list.
CompanyOpening openCompanyFolder(const std::filesystem::path &dataRoot, const QString &key);

// ---- closing

// A company closed (back to the company selection, the program ending):
// every file the program keeps open between its steps for it is let go
// (the other years' treasuries, the headers a new number looks at), so that
// nothing of it stays busy, on a disk that may go with it.
void closeCompanyFiles(const std::filesystem::path &companyDir);

// ---- creating

// The key search: the key of the NIF is free; or it is taken and a dash can
// still be put before the NIF; or it is taken and the NIF already starts
// with four dashes, the limit.
enum class KeySearch { Free, Taken, Limit };
KeySearch searchKey(const std::filesystem::path &dataRoot, const QString &nif);

struct NewCompany {
    CompanyRecord record; // NIFEmpresa gives the key
    bool tresoreria = false;
};

struct CompanyCreation {
    bool created = false;
    QString key;
    // When not created: the key cannot name a folder, or what failed, in the interface language.
    bool badKey = false;
    QString error;
};

// Makes the data root and the company folder, writes the company record and
// tesorer.cfg, then adds the company to the list. When the folder or a file
// cannot be made, what this call made is taken away again and the company is
// not added to the list.
CompanyCreation createCompany(const std::filesystem::path &dataRoot, const NewCompany &company);

// ---- deleting

// Deletes a folder and everything in it. 0 when it is gone; the system's
// error number of the first failure; -1, deleting nothing, for an empty or
// relative path, the root, or a path that is not a folder (a link to a folder
// is not one: links are removed, never followed).
qint32 Esborra_Directori(const std::filesystem::path &folder);

// Removes every line of the company list whose key is key, keeping the list
// as it was in Empreses.cop. An empty key, or no list, changes nothing.
void Treu_Empresa_Llista(const std::filesystem::path &dataRoot, const QString &key);

// Text number of a deletion refused, %1 the year another program has open.
inline constexpr int CompanyYearInUse = 9889;

struct CompanyDeletion {
    enum Outcome {
        Deleted, // the folder is gone (or never was) and the list lines too
        HasYears, // the fiscal-year list names a year (or cannot be read): nothing touched
        YearOpen, // a program has one of its years open (year), listed or not: nothing touched
        Failed, // the folder could not be removed whole: the list keeps the company
    } outcome
        = Deleted;
    QString error;
    QString year;
};

// Deletes the company of key: its folder <key>.EMP in the data root, only
// that folder, and then its list lines. Decided under the company's lock,
// holding every year folder on disk alone (CompanyHold): refused while any
// program has one of its years open, whatever the list says, and no program
// opens one while the folder goes. A key that is not plain deletes no
// folder; its list lines still go, as they name no company.
CompanyDeletion deleteCompany(const std::filesystem::path &dataRoot, const QString &key);

} // namespace shell
