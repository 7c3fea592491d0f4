// What every routine of the data store is given and what it gives back: the
// folders of the open year and of its company, the module switches, the
// string-table texts for seed rows, and the failures met on the way.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <iterator>
#include <vector>

namespace store {

struct YearContext {
    std::filesystem::path yearDir; // DirExercici once a year is open: the year's files
    std::filesystem::path companyDir; // the folder above it ("..\"): cartera.mdb, fact.mdb
    bool FacturacioActiva = false; // billing documents module
    bool TresoreriaActiva = false; // treasury module
    std::function<QString(int n)> str; // string-table text n in the interface language

    // A context whose company folder is the parent of yearDir.
    static YearContext forYear(const std::filesystem::path &yearDir);
};

// One thing the data store could not do: the routine and the data layer's words.
struct Failure {
    QString routine;
    QString message;
};
using Failures = std::vector<Failure>;

inline void append(Failures &to, Failures from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace store
