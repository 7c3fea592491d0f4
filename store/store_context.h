// What every routine of the data store is given and what it gives back: the
// folders of the open year and of its company, the module switches, the
// year's currency, the string-table texts for seed rows, and the failures met
// on the way.
#pragma once

#include <QString>

#include <exception>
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
    bool wholeUnits = false; // the year keeps whole pesetas: an amount it names has no decimals
    std::function<QString(int n)> str; // string-table text n in the interface language

    // A context whose company folder is the parent of yearDir.
    static YearContext forYear(const std::filesystem::path &yearDir);
    // The open year as text: its folder's name.
    QString year() const;
};

// One thing the data store could not do: the routine, the failure in the
// words it was raised with, and the failure itself, so that a window can tell
// it in the interface language (shell/common/error_text.h).
struct Failure {
    QString routine;
    QString message;
    std::exception_ptr error = nullptr; // none for a failure noted without an exception
};
using Failures = std::vector<Failure>;

inline void append(Failures &to, Failures from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace store
