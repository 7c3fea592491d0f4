// A step run in a child process, held as it commits (its transaction still
// holding every file it wrote) until the test lets it go on: tests
// of several programs force the order they claim (one program's commit
// first, the other's step begun meanwhile) instead of hoping for it.
#pragma once

#include "platform/dao/statement_observer.h"
#include "platform/text/paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace heldtest {

// What a child process is told and tells besides its result: 'g' to begin,
// then 'c' to commit where it holds its commit; it tells 'b' as it begins its
// step, and 'p' once it holds its commit.
namespace held {

// The child's own: the file whose commit it holds (or, with atBegin, the
// main file of the connection whose first writer's transaction it holds
// before it begins), by its name or, written with a folder ("2009/x.mdb"),
// by its folder's name and its own; with atAnyCommit, at SQLite's commit of
// any transaction that wrote it, a statement's own included; and its two ends.
inline const char *commitOf = nullptr;
inline bool atBegin = false;
inline bool atAnyCommit = false;
inline int told = -1, asks = -1;

inline bool isHeldFile(const char *file)
{
    if (!file || !commitOf)
        return false;
    const std::filesystem::path path(file), held(commitOf);
    if (!text::sameNameNoCase(path.filename().string(), held.filename().string()))
        return false;
    return !held.has_parent_path()
        || text::sameNameNoCase(path.parent_path().filename().string(), held.parent_path().string());
}

// Where the connection's transaction wrote the file held: the child says
// so and waits for the word to go on.
inline void holdIfWritten(sqlite3 *db)
{
    for (int i = 0; const char *schema = sqlite3_db_name(db, i); ++i) {
        sqlite3_file *journal = nullptr;
        const char *file = sqlite3_db_filename(db, schema);
        const bool written = sqlite3_file_control(db, schema, SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK
            && journal && journal->pMethods;
        if (written && isHeldFile(file)) {
            commitOf = nullptr; // once
            char c = 'p';
            if (write(told, &c, 1) != 1 || read(asks, &c, 1) != 1)
                _exit(6);
            return;
        }
    }
}

// SQLite's word as any transaction commits, its journal on disk and its
// files held.
inline int atCommit(void *connection)
{
    if (commitOf && atAnyCommit)
        holdIfWritten(static_cast<sqlite3 *>(connection));
    return 0;
}

// SQLite's word as a statement of a connection begins: at its COMMIT, its
// transaction holding every file it wrote (as a writer, not yet alone to
// write them: readers still read), where it wrote the file held, the child
// says so and waits for the word to go on.
inline int atStatement(unsigned, void *connection, void *, void *sql)
{
    auto *db = static_cast<sqlite3 *>(connection);
    if (commitOf && atBegin && std::strcmp(static_cast<const char *>(sql), "BEGIN IMMEDIATE") == 0) {
        // Before it takes any file: what it read before stays read, and others go on meanwhile.
        if (isHeldFile(sqlite3_db_filename(db, "main"))) {
            commitOf = nullptr; // once
            char c = 'p';
            if (write(told, &c, 1) != 1 || read(asks, &c, 1) != 1)
                _exit(6);
        }
        return 0;
    }
    if (!commitOf || atBegin || atAnyCommit || std::strcmp(static_cast<const char *>(sql), "COMMIT") != 0)
        return 0;
    holdIfWritten(db);
    return 0;
}

// Every connection the step uses is watched as its statements begin.
inline void watchCommits()
{
    dao::setStatementObserver([](sqlite3 *db, const QString &) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &atStatement, db);
        if (atAnyCommit)
            sqlite3_commit_hook(db, &atCommit, db);
    });
}

} // namespace held

// Where a side holds: at its commit of a file it wrote, or before the first
// writer's transaction of a connection on a file begins, or at SQLite's
// commit of whatever wrote the file (a statement outside a transaction too).
enum class Hold { Commit, Begin, AnyCommit };

// One side of a race: a child process that waits for the word to begin,
// runs its step (holding at holdAt, where given, until told to go on) and
// writes what came of it (a letter, then the words told).
class Side {
public:
    Side(const std::function<std::string()> &step, const char *holdAt = nullptr, Hold hold = Hold::Commit)
    {
        int out[2], told[2], asks[2];
        if (pipe(out) != 0 || pipe(told) != 0 || pipe(asks) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // Nothing of the parent's other sides stays open here.
            for (const int fd : parentEnds())
                close(fd);
            close(out[0]);
            close(told[0]);
            close(asks[1]);
            held::commitOf = holdAt;
            held::atBegin = hold == Hold::Begin;
            held::atAnyCommit = hold == Hold::AnyCommit;
            held::told = told[1];
            held::asks = asks[0];
            held::watchCommits();
            char c = 0;
            if (read(asks[0], &c, 1) != 1 || c != 'g')
                _exit(4);
            c = 'b';
            if (write(told[1], &c, 1) != 1)
                _exit(4);
            std::string result;
            try {
                result = step();
            } catch (const std::exception &e) {
                result = std::string("F") + e.what();
            }
            const bool written = write(out[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
            _exit(written ? 0 : 5);
        }
        close(out[1]);
        close(told[1]);
        close(asks[0]);
        m_out = out[0];
        m_told = told[0];
        m_asks = asks[1];
        for (const int fd : {m_out, m_told, m_asks})
            parentEnds().push_back(fd);
    }
    ~Side()
    {
        // A child still holding its commit is let go without a word: it ends.
        for (int *fd : {&m_asks, &m_told})
            if (*fd >= 0) {
                close(*fd);
                std::erase(parentEnds(), *fd);
                *fd = -1;
            }
        result();
    }
    Side(const Side &) = delete;
    Side &operator=(const Side &) = delete;

    // Asks the child to begin (c 'g') or to commit (c 'c').
    void ask(char c) { EXPECT_EQ(write(m_asks, &c, 1), 1) << "the child was gone"; }
    // Whether the child said what it was expected to ('b' begun, 'p' holding its commit).
    bool said(char expected)
    {
        char c = 0;
        return read(m_told, &c, 1) == 1 && c == expected;
    }
    // What the child told, once it ended; "?" when it did not end well.
    std::string result()
    {
        if (m_done)
            return m_result;
        m_done = true;
        std::string out;
        char buf[512];
        for (ssize_t n; m_out >= 0 && (n = read(m_out, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        if (m_out >= 0) {
            close(m_out);
            std::erase(parentEnds(), m_out);
            m_out = -1;
        }
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            m_result = "?";
        else
            m_result = out;
        return m_result;
    }

private:
    static std::vector<int> &parentEnds()
    {
        static std::vector<int> ends;
        return ends;
    }
    pid_t m_pid = -1;
    int m_out = -1, m_told = -1, m_asks = -1;
    bool m_done = false;
    std::string m_result;
};

} // namespace heldtest
