#include "shell/companies/other_years.h"

#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/common/save_refused.h"
#include "shell/companies/fiscal_year.h"
#include "shell/companies/year_currencies.h"
#include "store/invoice_rows.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"
#include "store/year_databases.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace shell {

namespace fs = std::filesystem;

struct OtherYears::Files {
    pid_t pid = 0; // the program that opened them
    fs::path companyDir;
    QString exercici;
    // A step on the invoices of one year: that year, and the years the
    // record named as holding movements of them when these were opened.
    QString concerning;
    std::optional<std::vector<QString>> named; // none: every year is read
    std::vector<std::pair<QString, fs::path>> found; // the years as listed, with their treasury files
    std::vector<QString> withoutFile; // the year folders that had none
    std::vector<dao::Database> connections;
    std::vector<File> files; // the years with a movements table
    std::vector<fs::path> opened; // every file the connections hold
    // Each year's look-up of an invoice's movements, issued and received.
    std::vector<std::array<std::optional<dao::Statement>, 2>> lookups;
};

namespace {

// The other years' connections a program keeps between its steps. Opening a
// file and reading its schema costs far more than the look-up a step makes,
// and a company keeps many years: a step takes them back when the same years
// stand in the same files (none added, deleted or replaced since), and gives
// them back when it ends. Idle, they hold no lock. A few sets are kept, one
// for each kind of step (every year, or those holding one year's invoices).
std::vector<std::unique_ptr<OtherYears::Files>> &kept()
{
    static std::vector<std::unique_ptr<OtherYears::Files>> files;
    return files;
}
constexpr std::size_t kKeptSets = 4;

// The years the company's record names as holding movements of year's
// invoices, with year itself; none without a record.
std::optional<std::vector<QString>> recordedHolders(const fs::path &companyDir, const QString &year)
{
    const fs::path file = companyDir / store::dbFileInfo(store::DbFile::cartera).name;
    if (!text::pathExists(file))
        return std::nullopt;
    dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
    dao::ReadTransaction read(db);
    if (!store::holdersKept(db, QStringLiteral("main")))
        return std::nullopt;
    std::vector<QString> out = store::holdersOf(db, store::kHoldersTable.toString(), year);
    read.end();
    out.push_back(year);
    return out;
}

bool hasMovements(dao::Database &db, const QString &schema)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = "
                                     "'movimientos'")
                          .arg(schema))
                .isNull();
}

// Runs look on the connections in one read of all their files, taken at one
// moment: a look at one file never waits for it while holding another.
template <class Look> void readingAll(std::vector<dao::Database> &connections, Look look)
{
    if (connections.empty())
        return;
    std::vector<dao::Database *> rest;
    for (std::size_t i = 1; i < connections.size(); ++i)
        rest.push_back(&connections[i]);
    dao::ReadTransaction read(connections.front(), std::move(rest));
    look();
    read.end();
}

// The year folder's treasury file, the name as the program makes it first.
std::optional<fs::path> treasuryFileIn(const fs::path &yearDir)
{
    std::error_code ec;
    fs::path file = yearDir / store::dbFileInfo(store::DbFile::tesorer).name;
    if (fs::exists(file, ec))
        return file;
    file = text::resolvePath(file);
    if (fs::exists(file, ec))
        return file;
    return std::nullopt;
}

// Whether the kept files still stand for the years as the company folder
// holds them now: the same year folders, none of those that had no treasury
// file holding one now. A kept file deleted or replaced since is seen when
// it is next read (movements(), dao::Transaction), which begins the step
// afresh: no look at it here.
bool keptYearsHold(const OtherYears::Files &f, const std::vector<QString> &years)
{
    if (years.size() != f.found.size() + f.withoutFile.size())
        return false;
    for (const QString &year : years) {
        const auto isYear = [&](const auto &e) { return e.first == year; };
        if (std::any_of(f.found.begin(), f.found.end(), isYear))
            continue;
        if (std::find(f.withoutFile.begin(), f.withoutFile.end(), year) == f.withoutFile.end()
            || treasuryFileIn(f.companyDir / year.toStdString()))
            return false;
    }
    return true;
}

// A kept year of the older layout brought up to date since (its year opened
// by a program) is read afresh, with its column; so is any kept file that
// cannot be read as it was.
bool keptLayoutsHold(OtherYears::Files &f)
{
    if (std::all_of(f.files.begin(), f.files.end(), [](const OtherYears::File &file) { return file.withYear; }))
        return true;
    bool hold = true;
    try {
        readingAll(f.connections, [&] {
            for (const OtherYears::File &file : f.files)
                if (!file.withYear
                    && store::movementsCarryYear(
                        f.connections[file.connection], file.table.section(QLatin1Char('.'), 0, 0)))
                    hold = false;
        });
    } catch (const dao::Error &) {
        return false;
    }
    return hold;
}

} // namespace

OtherYears::OtherYears(const store::YearContext &ctx, const QString &Exercici, const QString &concerning)
{
    std::vector<QString> years = yearsOnDisk(ctx.companyDir);
    std::erase(years, Exercici);
    // The company's years are the listed ones: a folder the list does not name is none of its.
    try {
        const std::vector<QString> listed = listedYears(ctx.companyDir);
        std::erase_if(
            years, [&](const QString &year) { return std::find(listed.begin(), listed.end(), year) == listed.end(); });
    } catch (const text::ItemFileError &) {
        // unread, it names every year on the disk: none is left out
    }
    std::vector<std::unique_ptr<Files>> &sets = kept();
    if (!sets.empty() && sets.front()->pid != ::getpid()) {
        // A child process's copy of its parent's connections: neither used nor closed.
        for (std::unique_ptr<Files> &f : sets)
            (void)f.release();
        sets.clear();
    }
    const auto set = std::find_if(sets.begin(), sets.end(), [&](const std::unique_ptr<Files> &f) {
        return f->companyDir == ctx.companyDir && f->exercici == Exercici && f->concerning == concerning;
    });
    // The kept set's years stand for the record until confirm() reads it
    // again; one opened without a record looks whether it is made since.
    std::optional<std::vector<QString>> named;
    if (!concerning.isEmpty())
        named = set != sets.end() && (*set)->named ? (*set)->named : recordedHolders(ctx.companyDir, concerning);
    if (named)
        std::erase_if(
            years, [&](const QString &year) { return std::find(named->begin(), named->end(), year) == named->end(); });
    if (set != sets.end()) {
        std::unique_ptr<Files> k = std::move(*set);
        sets.erase(set);
        if (k->named == named && keptYearsHold(*k, years) && keptLayoutsHold(*k)) {
            m_files = std::move(k);
            return;
        }
    }
    std::vector<std::pair<QString, fs::path>> found;
    std::vector<QString> withoutFile;
    for (const QString &year : years) {
        if (std::optional<fs::path> file = treasuryFileIn(ctx.companyDir / year.toStdString()))
            found.emplace_back(year, std::move(*file));
        else
            withoutFile.push_back(year);
    }
    m_files = std::make_unique<Files>();
    Files &f = *m_files;
    f.pid = ::getpid();
    f.companyDir = ctx.companyDir;
    f.exercici = Exercici;
    f.concerning = concerning;
    f.named = std::move(named);
    f.found = found;
    f.withoutFile = std::move(withoutFile);
    // One connection holds its main file and as many attached ones as SQLite allows.
    struct Opened {
        QString year, schema;
        std::size_t connection;
    };
    std::vector<Opened> opened;
    std::size_t slot = 0;
    for (const auto &[year, file] : found) {
        const QString schema = slot == 0 ? QStringLiteral("main") : QStringLiteral("year") + year;
        try {
            if (slot == 0)
                f.connections.push_back(dao::Database::open(file));
            else
                f.connections.back().attach(file, schema, dao::AttachMode::ReadOnly);
        } catch (const dao::Error &) {
            // Gone since the folder was listed: that year was deleted meanwhile.
            if (text::pathExists(file))
                throw;
            continue;
        }
        slot = (slot + 1) % (dao::kMaxAttached + 1);
        f.opened.push_back(file);
        opened.push_back({year, schema, f.connections.size() - 1});
    }
    // What each year's treasury holds, read in one read of them all.
    try {
        readingAll(f.connections, [&] {
            for (const Opened &o : opened) {
                dao::Database &db = f.connections[o.connection];
                // A year still being made has no movements yet, nor their table.
                if (hasMovements(db, o.schema))
                    f.files.push_back({o.year, o.schema + QStringLiteral(".movimientos"), o.connection,
                        store::movementsCarryYear(db, o.schema)});
            }
        });
    } catch (const dao::Error &e) {
        // A year deleted since it was opened: its files are not kept, and the step, which reads them, tries again.
        if (dao::causeOf(e.code()) != dao::Cause::Gone)
            throw;
        m_lost = true;
    }
}

OtherYears::~OtherYears()
{
    // Kept for the next step unless a file went while it ran, or a
    // transaction is still open on them (a failure left it).
    // A year seen before its movements table was made is looked at afresh.
    if (m_lost || !m_files || m_files->files.size() != m_files->opened.size()
        || std::any_of(m_files->connections.begin(), m_files->connections.end(),
            [](const dao::Database &db) { return db.inTransaction(); }))
        return;
    // A look-up cut short would hold its file's read lock while kept.
    for (auto &sides : m_files->lookups)
        for (std::optional<dao::Statement> &st : sides)
            if (st)
                st->reset();
    std::vector<std::unique_ptr<Files>> &sets = kept();
    if (sets.size() >= kKeptSets)
        sets.erase(sets.begin());
    sets.push_back(std::move(m_files));
}

std::vector<dao::Database *> OtherYears::connections()
{
    // A step that writes on what every year collected or paid does not
    // decide without a year whose treasury is away.
    const std::vector<QString> missing = m_files->named
        ? yearsMissing(m_files->companyDir, m_files->exercici, *m_files->named)
        : yearsMissing(m_files->companyDir, m_files->exercici);
    if (!missing.empty())
        throw SaveRefused(
            strings::str(YearAwayForStep)
                .arg(missing.front(),
                    text::pathText(text::resolvePath(m_files->companyDir / missing.front().toStdString()))));
    return toRead();
}

std::vector<dao::Database *> OtherYears::toRead()
{
    std::vector<dao::Database *> out;
    for (dao::Database &db : m_files->connections)
        out.push_back(&db);
    return out;
}

OtherYears::Changed::Changed()
    : std::runtime_error("another year holds movements of the invoices since the step began")
{
}

void OtherYears::confirm(store::YearDatabases &dbs)
{
    const Files &f = *m_files;
    if (!f.named)
        return;
    if (!dbs.has(store::DbFile::cartera))
        throw std::logic_error("a step on one year's invoices confirms the years it reads on cartera.mdb");
    dao::Database &db = dbs.db();
    // A record gone (the file put back from a copy) or naming another year:
    // the step begins again, with the years as the record names them now.
    const bool kept = store::holdersKept(db, dbs.schema(store::DbFile::cartera));
    const std::vector<QString> holders = kept
        ? store::holdersOf(db, dbs.table(store::DbFile::cartera, store::kHoldersTable), f.concerning)
        : std::vector<QString> {};
    const bool holds = kept && std::all_of(holders.begin(), holders.end(), [&](const QString &year) {
        return year == f.exercici || std::find(f.named->begin(), f.named->end(), year) != f.named->end();
    });
    if (!holds) {
        m_lost = true; // not kept: the next step reads the record afresh
        throw Changed();
    }
    m_confirmed = true;
}

void OtherYears::reads(const QString &year) const
{
    if (m_files->named && (year != m_files->concerning || !m_confirmed))
        throw std::logic_error("a step on one year's invoices reads them only, once confirmed");
}

const fs::path &OtherYears::companyDir() const
{
    return m_files->companyDir;
}

bool OtherYears::lost(const dao::Error &e)
{
    if (dao::causeOf(e.code()) != dao::Cause::Gone && dao::causeOf(e.code()) != dao::Cause::Missing)
        return false;
    // Named as SQLite names it, the same file may read otherwise than as it was opened.
    std::error_code ec;
    const fs::path gone = fs::weakly_canonical(e.file(), ec);
    for (const fs::path &f : m_files->opened)
        if (f == e.file() || fs::weakly_canonical(f, ec) == gone || fs::equivalent(f, e.file(), ec)
            || !text::pathExists(f)) {
            m_lost = true;
            return true;
        }
    return false;
}

bool OtherYears::inStep() const
{
    return m_files->connections.empty() || m_files->connections.front().inTransaction();
}

// Outside a step's transaction, a read of its own: every year at one moment,
// and a file deleted or replaced since it was opened refused.
void OtherYears::beginOwnRead(std::optional<dao::ReadTransaction> &read, std::vector<dao::Database *> files)
{
    if (inStep())
        return;
    files.erase(files.begin());
    read.emplace(m_files->connections.front(), std::move(files));
}

const OtherYears::Movements &OtherYears::movements(
    store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    reads(year);
    const Key key {side, year, party, number};
    if (m_key == key)
        return m_read;
    m_read = {};
    m_key.reset();
    std::optional<dao::ReadTransaction> read;
    beginOwnRead(read, toRead());
    const auto sideIndex = static_cast<std::size_t>(side == store::InvoiceSide::Issued ? 0 : 1);
    m_files->lookups.resize(m_files->files.size());
    for (std::size_t i = 0; i < m_files->files.size(); ++i) {
        const File &f = m_files->files[i];
        // Prepared once for as long as the connections are kept.
        std::optional<dao::Statement> &kept = m_files->lookups[i][sideIndex];
        if (!kept)
            kept = m_files->connections[f.connection].prepare(
                QStringLiteral(
                    "SELECT coalesce(entidad, 0), coalesce(D, 0), coalesce(H, 0), * FROM %1 WHERE %2 ORDER BY Id")
                    .arg(f.table, store::movementsOfInvoice(side, f.withYear)));
        dao::Statement &st = *kept;
        st.bind(store::movementsOfInvoice(number, party, year, f.year));
        store::RowsDigest rows;
        std::optional<qint32> entidad;
        // What each movement took, where its file records it: a file of an older build has no such column.
        std::optional<int> recordedAt;
        int conceptAt = -1;
        text::Currency collected;
        qint64 converted = 0;
        const std::optional<bool> conversion = currencies().conversion(f.year, year);
        const bool issued = side == store::InvoiceSide::Issued;
        const auto count = rows.add(st, [&](const dao::Statement &row) {
            if (!entidad) {
                entidad = row.column(0).toInt();
                recordedAt = -1;
                for (int c = 3; c < row.columnCount(); ++c) {
                    if (row.columnName(c).compare(QLatin1String("ImporteFra"), Qt::CaseInsensitive) == 0)
                        recordedAt = c;
                    else if (row.columnName(c).compare(QLatin1String("concepto"), Qt::CaseInsensitive) == 0)
                        conceptAt = c;
                }
            }
            const dao::Value recorded = *recordedAt >= 0 ? row.column(*recordedAt) : dao::Value();
            const text::Currency movement = row.column(1).toCurrency() - row.column(2).toCurrency();
            const std::optional<text::Currency> figure
                = recorded.isNull() ? std::nullopt : std::optional(recorded.toCurrency());
            collected += currencies().ofInvoice(movement, figure, year, f.year);
            if (recorded.isNull() && conversion)
                ++converted;
            Taking t {f.year, row.column(0).toInt(), conceptAt >= 0 ? row.column(conceptAt).toString() : QString(),
                issued ? movement : -movement};
            if (figure || !conversion)
                t.known = issued ? figure.value_or(movement) : -figure.value_or(movement);
            else
                t.toWholeUnits = *conversion;
            m_read.takings.push_back(std::move(t));
        });
        if (count > 0) {
            const text::Currency settled = side == store::InvoiceSide::Issued ? collected : -collected;
            m_read.years.push_back({f.year, rows.result(), entidad.value_or(0), settled, converted});
            m_read.settled += settled;
            m_read.converted += converted;
        }
    }
    if (read)
        read->end();
    m_key = key;
    return m_read;
}

std::vector<OtherYears::Settled> OtherYears::settledOfYear(const QString &year)
{
    reads(year);
    std::optional<dao::ReadTransaction> read;
    if (!inStep())
        beginOwnRead(read, connections());
    std::vector<Settled> out;
    for (const File &f : m_files->files) {
        // An older treasury holds its own year's movements alone.
        if (!f.withYear && f.year != year)
            continue;
        dao::Database &db = m_files->connections[f.connection];
        // Each movement counted as it took, in the invoice's currency.
        const bool recorded = store::movementsCarryRecorded(db, f.table.section(QLatin1Char('.'), 0, 0));
        const std::optional<bool> conversion = currencies().conversion(f.year, year);
        if (conversion)
            convertingIn(db);
        for (const store::PortfolioSide &s : store::portfolioSides) {
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT %2, %3, %4, %6, %7 FROM %1 m WHERE %3 <> 0 AND coalesce(nullif(%5, ''), ?) = ? "
                               "GROUP BY %3, %2")
                    .arg(f.table, QLatin1String(s.partyField), QLatin1String(s.invoiceField),
                        store::settledSum(s.side, QStringLiteral("m")),
                        QLatin1String(f.withYear ? "Ejercicio" : "NULL"),
                        countedSum(s.side, QStringLiteral("m"), recorded, conversion),
                        convertedCount(QStringLiteral("m"), recorded, conversion)));
            st.bind({f.year, year});
            while (st.next())
                out.push_back(
                    {s.side, static_cast<qint32>(st.column(0).toLong()), static_cast<qint32>(st.column(1).toLong()),
                        f.year, st.column(2).toCurrency(), st.column(3).toCurrency(), st.column(4).toLong()});
        }
    }
    if (read)
        read->end();
    return out;
}

store::Failures recordMovementHolders(const store::YearContext &ctx)
{
    const QString routine = QStringLiteral("Actualiza_Ejercicios_Tesoreria");
    const fs::path file = ctx.companyDir / store::dbFileInfo(store::DbFile::cartera).name;
    if (!ctx.TresoreriaActiva || !text::pathExists(file))
        return {};
    try {
        dao::Database portfolio = dao::Database::open(file);
        const QString main = QStringLiteral("main");
        if (store::holdersKept(portfolio, main))
            return {};
        if (!yearsMissing(ctx.companyDir).empty())
            return {};
        // No year left out: the open one's treasury is read with the others'.
        OtherYears every(ctx, QString());
        dao::Transaction t(portfolio, every.connections());
        if (store::holdersKept(portfolio, main))
            return {};
        store::createHolders(portfolio, main);
        const QString holders = store::kHoldersTable.toString();
        for (const OtherYears::File &f : every.m_files->files)
            if (f.withYear)
                store::noteHolders(portfolio, holders, f.year,
                    store::invoiceYearsIn(every.m_files->connections[f.connection], f.table, f.year));
        t.commit();
    } catch (const SaveRefused &) {
        // a year away since it was looked for: a later opening makes it
    } catch (const dao::Error &e) {
        // A year deleted meanwhile: a later opening makes it.
        if (dao::causeOf(e.code()) != dao::Cause::Gone && dao::causeOf(e.code()) != dao::Cause::Missing)
            return {{routine, QString::fromStdString(e.what()), std::current_exception()}};
    }
    return {};
}

YearCurrencies &OtherYears::currencies()
{
    if (!m_currencies)
        m_currencies = std::make_unique<YearCurrencies>(m_files->companyDir);
    return *m_currencies;
}

QString OtherYears::settling(store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    const std::optional<Movement> m = firstMovement(side, year, party, number);
    return m ? m->year : QString();
}

std::optional<OtherYears::Movement> OtherYears::firstMovement(
    store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    const Movements &m = movements(side, year, party, number);
    if (m.years.empty())
        return std::nullopt;
    return Movement {m.years.front().year, m.years.front().entidad};
}

void OtherYears::addMovements(
    store::RowsDigest &digest, store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    for (const Movements::Year &y : movements(side, year, party, number).years) {
        digest.label(y.year);
        digest.include(y.rows);
    }
}

} // namespace shell
