// The small settings and list files of the program, the company folder and
// the fiscal years, each read and written in its item format (quoted texts,
// bare numbers, #TRUE#/#FALSE#, CR LF, Windows-1252). A missing file reads as
// nullopt or an empty list, as each caller's default decides; a short or
// garbled one throws text::ItemFileError; every writer replaces its file
// whole and safely, so a failure never leaves it half-written.
#pragma once

#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace shell {

using std::filesystem::path;

// ---- data root: Empreses.Lst and its copy Empreses.cop

struct CompanyEntry {
    QString name;
    QString key; // 8 characters

    friend bool operator==(const CompanyEntry &, const CompanyEntry &) = default;
};

// The entries in file order. Empty lines are skipped; a line the item rules
// cannot split is read by the list's own rule (quotes dropped, the key the
// last 8 characters). A list that exists but cannot be read throws.
std::vector<CompanyEntry> readCompanyList(const path &dataRoot);
// Adds the line by writing the list anew (created when missing).
void appendCompany(const path &dataRoot, const CompanyEntry &company);
// Keeps a copy of the list as it was in Empreses.cop, then writes the list
// anew with each entry passed through change (nullopt drops it). A missing
// list is left missing.
void rewriteCompanyList(
    const path &dataRoot, const std::function<std::optional<CompanyEntry>(const CompanyEntry &)> &change);

// ---- company folder

struct CompanyRecord {
    QString NomEmpresa, DomiciliEmpresa, PoblacioEmpresa, CPEmpresa, NIFEmpresa;

    friend bool operator==(const CompanyRecord &, const CompanyRecord &) = default;
};

// <key>.Dat
std::optional<CompanyRecord> readCompanyRecord(const path &companyDir, const QString &key);
void writeCompanyRecord(const path &companyDir, const QString &key, const CompanyRecord &record);

// One-line switch files: tesorer.cfg, intra.cfg (and mensa.cfg, pantalla.cfg).
std::optional<bool> readSwitchFile(const path &file);
// The same, of the bytes the file named file holds.
bool switchOf(const QByteArray &bytes, const path &file);
void writeSwitchFile(const path &file, bool on);

// fact_mod.cfg: module switch, billing template, copies (present once the settings window wrote it).
struct BillingSettings {
    bool on = false;
    QString templateName;
    std::optional<int> copies;

    friend bool operator==(const BillingSettings &, const BillingSettings &) = default;
};
// Only an unreadable switch throws: a damaged template or copies line reads as unset.
std::optional<BillingSettings> readBillingSettings(const path &companyDir);
void writeBillingSettings(const path &companyDir, const BillingSettings &settings);

// exercici.LST and its copy exercici.cop.
struct YearEntry {
    QString year;
    QString currency;

    friend bool operator==(const YearEntry &, const YearEntry &) = default;
};
std::vector<YearEntry> readYearList(const path &companyDir);
// The company's years for a step that decides on them: the list read whole
// and checked against the company's record, by the reader the layer that
// keeps the record gives; as the list stands where none was given. Throws
// text::ItemFileError.
using CompanyYearsReader = std::vector<YearEntry> (*)(const path &companyDir);
void setCompanyYearsReader(CompanyYearsReader reader);
std::vector<YearEntry> companyYearEntries(const path &companyDir);
// The same, of the bytes the list file holds.
std::vector<YearEntry> yearListOf(const QByteArray &bytes, const path &file);
// Each change of the list is one read-change-write under the company's lock
// (dao::FolderLock on its folder), so two programs that add or remove years
// at once never lose each other's entries; a step on a year or on the whole
// company holds that lock from its first look at the disk to its end and
// changes the list under it. Besides the list's own errors, both throw
// dao::Error (busy past the wait, the folder gone) or
// std::filesystem::filesystem_error when the lock cannot be had.
// An entry names the year of its first four characters, as every window
// and step reads it ("2009.eliminando" edited by hand is 2009's).
// Adds the record by writing the list anew (created when missing). A year
// already listed is not listed again: false.
bool appendYear(const path &companyDir, const YearEntry &entry);
// Copies the list to exercici.cop, then writes it anew without every entry
// that names the year.
void removeYear(const path &companyDir, const QString &year);
// Copies the list to exercici.cop, then writes it anew with these entries.
void writeYearList(const path &companyDir, const std::vector<YearEntry> &entries);

// <year>.DAT: the year's settings, the rates as typed.
struct YearSettings {
    QString year;
    QString currency;
    int kind = 1; // 0 shop recording tickets, 1 business issuing invoices
    std::array<QString, 3> ivaVendes;
    std::array<QString, 3> recarrec;
    QString tipusDocs; // "TICKETS" or "FACTURES"
    std::array<QString, 4> ivaCompres;

    friend bool operator==(const YearSettings &, const YearSettings &) = default;
};
std::optional<YearSettings> readYearSettings(const path &companyDir, const QString &year);
// The same, of the bytes the settings file holds.
YearSettings yearSettingsOf(const QByteArray &bytes, const path &file);
void writeYearSettings(const path &companyDir, const YearSettings &settings);

// ---- program folder

std::optional<int> readDecimalKey(const path &file); // velmora3.cfg
void writeDecimalKey(const path &file, int key);
std::optional<QString> readLanguage(const path &file); // idioma.cfg: "esp" or "cat"
void writeLanguage(const path &file, const QString &language);
std::optional<std::array<int, 4>> readMargins(const path &file); // marge.cfg: left, right, top, bottom
void writeMargins(const path &file, const std::array<int, 4> &margins);
// unitat.cfg: the folder that holds the data root Kestlo/LLibres, one line
// holding the folder's name as the system spells it (no quotes, any
// characters a folder name can have).
std::optional<path> readDataFolder(const path &file);
void writeDataFolder(const path &file, const path &folder);

} // namespace shell
