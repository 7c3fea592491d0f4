// The program folder's template databases, built from the seed text in
// program/seed: cfg.mdb (empty unitat), Ctes_esp.mdb and Ctes_cat.mdb (the
// chart of accounts in each language), Comptes.mdb (a copy of the Spanish
// chart, Spanish being the language of a first start) and tesorer.mdb (the
// default cash account). New fiscal years take their accounts from them.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace store {

class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the five files into programDir, replacing those there. Throws
// SeedError naming the seed file and line of a row it cannot use, and
// dao::Error when a database cannot be written; programDir then keeps its
// previous files.
void buildProgramTemplates(const std::filesystem::path &seedDir, const std::filesystem::path &programDir);

} // namespace store
