// SQLite itself, for the benchmarks' bare sides: a connection opened as the
// data layer opens its files (the Spanish collation and the Jet functions
// registered, so the tables' text fields compare as they do in the program)
// and the few calls the bare sides make.
#pragma once

#include "platform/dao/connection.h"
#include "platform/dao/database.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace benchsupport {

// A bare side that writes through the data layer runs none of the
// program's own steps before its commits (the marks of a year's files).
struct NoProgramSteps {
    dao::BeforeCommit was = dao::beforeCommit();
    NoProgramSteps() { dao::setBeforeCommit(nullptr); }
    ~NoProgramSteps() { dao::setBeforeCommit(was); }
    NoProgramSteps(const NoProgramSteps &) = delete;
    NoProgramSteps &operator=(const NoProgramSteps &) = delete;
};

struct Bare {
    sqlite3 *db = nullptr;
    explicit Bare(const std::filesystem::path &main)
    {
        sqlite3_open_v2(main.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        dao::detail::registerExtensions(db);
    }
    ~Bare() { sqlite3_close_v2(db); }
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;
    void exec(const std::string &sql) const
    {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string what = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(what + ": " + sql);
        }
    }
    void attach(const std::filesystem::path &file, const char *alias) const
    {
        exec("ATTACH DATABASE '" + file.string() + "' AS " + alias);
    }
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + ": " + sql);
        return st;
    }
    // The first column of the first row as a number.
    sqlite3_int64 number(const std::string &sql) const
    {
        sqlite3_stmt *st = prepare(sql.c_str());
        const sqlite3_int64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return n;
    }
};

// Binds the values in order, runs to the end (reading nothing) and resets.
template <class... T> void run(sqlite3_stmt *st, T... values)
{
    int i = 0;
    (
        [&](auto v) {
            ++i;
            if constexpr (std::is_integral_v<decltype(v)>)
                sqlite3_bind_int64(st, i, v);
            else
                sqlite3_bind_text(st, i, v, -1, SQLITE_TRANSIENT);
        }(values),
        ...);
    while (sqlite3_step(st) == SQLITE_ROW) { }
    sqlite3_reset(st);
}

} // namespace benchsupport
