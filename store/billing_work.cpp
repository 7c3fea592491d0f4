#include "store/billing_work.h"

#include "platform/text/paths.h"
#include "store/table_layouts.h"
#include "store/year_databases.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace store {

namespace fs = std::filesystem;

namespace {

// A program's work files are named after its tag, "<pid>-<16 hex digits>":
// "<tag>.lock", held locked while the program runs, and "<tag>-<n>.lines",
// one a company (with SQLite's "-journal" beside it while it writes).
constexpr std::size_t kHexDigits = 16;
const std::string kLock = ".lock";
const std::string kNewLock = ".lock.new";

[[noreturn]] void fail(const fs::path &file, const char *what)
{
    const int code = errno;
    throw dao::Error(file, {},
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(code))),
        dao::systemCode(code));
}

bool isFile(const fs::path &p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The tag a file name begins with; empty for a name that is none of ours.
std::string tagOf(const std::string &name)
{
    std::size_t i = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    if (i == 0 || i >= name.size() || name[i] != '-')
        return {};
    std::size_t j = i + 1;
    while (j < name.size() && std::isxdigit(static_cast<unsigned char>(name[j])))
        ++j;
    return j - i - 1 == kHexDigits ? name.substr(0, j) : std::string();
}

// The lock, taken without waiting; -1 when its program still holds it or the
// file is gone.
int takeLock(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> namesIn(const fs::path &folder)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

void removeTagged(const fs::path &folder, const std::vector<std::string> &names, const std::string &tag)
{
    std::error_code ec;
    for (const std::string &name : names)
        if (name.size() > tag.size() && name.compare(0, tag.size() + 1, tag + '-') == 0)
            fs::remove(folder / name, ec);
}

// Every file of a program that is gone: the kernel dropped its lock when it
// ended, however it ended, so a lock taken here is a dead program's. Its
// lines go first and its lock last, so that a sweep cut short is done again.
void sweepIn(const fs::path &folder)
{
    std::error_code ec;
    const std::vector<std::string> names = namesIn(folder);
    for (const std::string &name : names) {
        const std::string tag = tagOf(name);
        if (tag.empty() || (name != tag + kLock && name != tag + kNewLock))
            continue;
        const int fd = takeLock(folder / name);
        if (fd < 0)
            continue;
        removeTagged(folder, names, tag);
        fs::remove(folder / name, ec);
        ::close(fd);
    }
    // Lines whose lock is gone: a sweep that ended between the two.
    for (const std::string &name : names) {
        const std::string tag = tagOf(name);
        if (!tag.empty() && name.size() > tag.size() && name[tag.size()] == '-'
            && !fs::exists(folder / (tag + kLock), ec) && !fs::exists(folder / (tag + kNewLock), ec))
            fs::remove(folder / name, ec);
    }
}

// One running program's work: its tag, the lock it holds and its work file
// for each company it typed lines into.
struct Session {
    pid_t pid = 0; // 0 before it begins
    fs::path folder;
    std::string tag;
    int lockFd = -1;
    std::map<fs::path, fs::path> files; // the company's fact.mdb, as its real path: the work file
    int made = 0;

    ~Session() { end(); }

    bool ours() const { return pid != 0 && pid == ::getpid(); }

    // The program's files removed, when they are this process's own; a
    // process forked from a program leaves that program's work alone.
    void end()
    {
        if (ours()) {
            removeTagged(folder, namesIn(folder), tag);
            std::error_code ec;
            fs::remove(folder / (tag + kLock), ec);
        }
        if (lockFd >= 0)
            ::close(lockFd);
        pid = 0;
        tag.clear();
        lockFd = -1;
        files.clear();
    }

    void begin()
    {
        folder = billingWorkFolder();
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            errno = ec.value();
            fail(folder, "folder");
        }
        fs::permissions(folder, fs::perms::owner_all, ec);
        sweepIn(folder);
        std::random_device seed;
        std::mt19937_64 random((std::uint64_t(seed()) << 32) ^ seed());
        for (int attempt = 0; attempt < 8; ++attempt) {
            char hex[kHexDigits + 1];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
            const std::string name = std::to_string(::getpid()) + '-' + hex;
            // Made aside and locked before it takes its name, so that no sweep
            // ever sees an unlocked lock of a live program. A sweep that took
            // it meanwhile removed it: the rename fails and another name is tried.
            const fs::path aside = folder / (name + kNewLock);
            const int fd = ::open(aside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                fail(aside, "lock");
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0
                && ::rename(aside.c_str(), (folder / (name + kLock)).c_str()) == 0) {
                pid = ::getpid();
                tag = name;
                lockFd = fd;
                return;
            }
            ::close(fd);
        }
        fail(folder, "lock");
    }
};

Session &session()
{
    static Session s;
    return s;
}

// This process's session, begun when it is not yet (or was the parent's).
Session &current()
{
    Session &s = session();
    if (!s.ours()) {
        s.end();
        s.begin();
    }
    return s;
}

fs::path realFact(const fs::path &factFile)
{
    const fs::path file = text::resolvePath(factFile);
    if (!isFile(file))
        throw dao::Error::missingFile(factFile);
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    return ec ? file : real;
}

dao::Database makeWork(const fs::path &file)
{
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file.string() + "-journal"), ec);
    try {
        dao::Database db = dao::Database::create(file);
        const TableLayout &l = tableLayout(u"detalle_temp");
        db.createTable({l.table.name, l.currentFields(), l.currentIndexes()});
        return db;
    } catch (...) {
        fs::remove(file, ec);
        throw;
    }
}

dao::Value stored(const dao::Statement &from, int i)
{
    const dao::RawField f = from.raw(i);
    switch (f.type) {
    case dao::RawField::Type::Null:
        return {};
    case dao::RawField::Type::Integer:
        return dao::Value(static_cast<long long>(f.integer));
    case dao::RawField::Type::Double:
        return dao::Value(f.real);
    case dao::RawField::Type::Text:
        return dao::Value(QString::fromUtf8(f.text.data(), static_cast<qsizetype>(f.text.size())));
    case dao::RawField::Type::Blob:
        break;
    }
    return from.column(i);
}

} // namespace

fs::path billingWorkFolder()
{
    // The user's runtime folder ($XDG_RUNTIME_DIR), not the company folder:
    // a program's work lives while the program holds the lock on its lock
    // file, which the kernel drops the moment the process ends, however it
    // ends. That test is sound on a folder of this machine only (on a network
    // share a lock may outlive its program or vanish under it, and another
    // machine's process numbers mean nothing here); the runtime folder is
    // local, private to the user and emptied with the user's session; and no
    // copy or backup of a company carries a document half typed.
    static const fs::path folder = [] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty()) // no runtime folder fit for use: the user's own data folder
            base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmora");
        return fs::path(base.toStdString()) / "velmora-lines";
    }();
    return folder;
}

dao::Database openBillingWork(const YearContext &ctx)
{
    return openBillingWork(dbFilePath(ctx, DbFile::fact));
}

dao::Database openBillingWork(const fs::path &factFile)
{
    const fs::path fact = realFact(factFile);
    Session &s = current();
    const auto it = s.files.find(fact);
    if (it != s.files.end() && isFile(it->second))
        return dao::Database::open(it->second);
    // A first line for this company, or its file went from under the program.
    const fs::path file
        = it != s.files.end() ? it->second : s.folder / (s.tag + '-' + std::to_string(++s.made) + ".lines");
    dao::Database db = makeWork(file);
    s.files[fact] = file;
    return db;
}

std::optional<fs::path> billingWorkFile(const fs::path &factFile)
{
    Session &s = session();
    if (!s.ours())
        return std::nullopt;
    std::error_code ec;
    const fs::path fact = fs::canonical(text::resolvePath(factFile), ec);
    if (ec)
        return std::nullopt;
    const auto it = s.files.find(fact);
    if (it == s.files.end() || !isFile(it->second))
        return std::nullopt;
    return it->second;
}

int replaceBillingWork(const fs::path &factFile, dao::Statement &lines)
{
    dao::Database work = openBillingWork(factFile);
    QStringList names, marks;
    for (int i = 0; i < lines.columnCount(); ++i) {
        names << dao::sqlName(lines.columnName(i));
        marks << QStringLiteral("?");
    }
    dao::Statement insert = work.prepare(QStringLiteral("INSERT INTO detalle_temp (%1) VALUES (%2)")
                                             .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    dao::Transaction t(work);
    work.execute(QStringLiteral("DELETE FROM detalle_temp"));
    const int n = copyRows(lines, insert);
    t.commit();
    return n;
}

int copyRows(dao::Statement &from, dao::Statement &to, const dao::Params &trailing)
{
    int n = 0;
    while (from.next()) {
        const int columns = from.columnCount();
        for (int i = 0; i < columns; ++i)
            to.bind(i + 1, stored(from, i));
        for (std::size_t k = 0; k < trailing.size(); ++k)
            to.bind(columns + 1 + static_cast<int>(k), trailing[k]);
        to.execute();
        ++n;
    }
    return n;
}

void closeBillingWork()
{
    session().end();
}

} // namespace store
