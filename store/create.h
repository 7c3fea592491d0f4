// Creating the databases: the program folder's cfg.mdb, the files of a new
// fiscal year (one routine a table; the first to run makes the file) and the
// VAT-book journal, made when the first book of a year is built.
//
// Each routine adds its table to the file when the table is missing and
// leaves an existing table, and its rows, as they are. What it could not do
// comes back to the caller, so the fiscal-year creation can tell a year whose
// databases could not be made.
#pragma once

#include "store/store_context.h"

#include <filesystem>
#include <vector>

namespace store {

// cfg.mdb of the program folder, table unitat (the remembered data drive).
[[nodiscard]] Failures Crea_Cfg(const std::filesystem::path &programDir);

// gest.mdb of the year folder: Clients, Proveidors.
[[nodiscard]] Failures Crea_Clients(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_Proveidors(const std::filesystem::path &yearDir);

// Comptes.mdb of the year folder: the seven account-group tables.
[[nodiscard]] Failures Crea_Compres(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_Serveis(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_Tributs(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_Personal(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_Amortitzacions(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_Inversions(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_Ingresos(const std::filesystem::path &yearDir);

// FrasIN.mdb and FrasOUT.mdb of the year folder: received and issued invoices.
[[nodiscard]] Failures Crea_FrasIN(const std::filesystem::path &yearDir);
[[nodiscard]] Failures Crea_FrasOUT(const std::filesystem::path &yearDir);

// The files a whole year's folder holds: the databases its creation makes,
// and its treasury (tesorer.mdb) where the company has the treasury on. A
// year short of one is not whole: its files are elsewhere.
std::vector<const char *> wholeYearFiles(bool treasury);

// LLibre.mdb in the given folder (the open year's): the journal table Diari.
[[nodiscard]] Failures Crea_LLibre(const std::filesystem::path &folder);

} // namespace store
