#include "shell/companies/other_years.h"

#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/common/save_refused.h"
#include "store/closes_moved.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"
#include "store/treasury_db.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include <fcntl.h>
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
    std::vector<std::pair<QString, fs::path>> found; // the years read, with their treasury files
    std::vector<QString> withoutFile; // the year folders in place that had none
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
    // Looked at once the record is read: a file put in its place meanwhile is not trusted either.
    const bool own = store::recordIsOwn(db, QStringLiteral("main"), text::resolvePath(file));
    read.end();
    if (!own)
        return std::nullopt;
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

// What year's treasury holds of other years' invoices, noted in the record
// on portfolio: none while it is being made, or of the older layout.
void noteTreasury(dao::Database &portfolio, dao::Database &treasury, const QString &year)
{
    const QString main = QStringLiteral("main");
    if (hasMovements(treasury, main) && store::movementsCarryYear(treasury, main)) {
        const QString movimientos = QStringLiteral("movimientos");
        const std::vector<QString> years = store::invoiceYearsIn(treasury, movimientos, year);
        store::noteHolders(portfolio, store::kHoldersTable.toString(), year, years);
        store::noteHighest(portfolio, store::kHoldersTable.toString(), treasury, movimientos, year, years);
    }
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

namespace {

// A child process's copy of its parent's connections: neither used nor closed.
void forgetParentsFiles(std::vector<std::unique_ptr<OtherYears::Files>> &sets)
{
    if (sets.empty() || sets.front()->pid == ::getpid())
        return;
    for (std::unique_ptr<OtherYears::Files> &f : sets)
        (void)f.release();
    sets.clear();
}

} // namespace

void letOtherYearsGo(const fs::path &companyDir)
{
    std::vector<std::unique_ptr<OtherYears::Files>> &sets = kept();
    forgetParentsFiles(sets);
    std::error_code ec;
    std::erase_if(sets, [&](const std::unique_ptr<OtherYears::Files> &f) {
        return f->companyDir == companyDir || fs::equivalent(f->companyDir, companyDir, ec);
    });
}

OtherYears::OtherYears(
    const store::YearContext &ctx, const QString &Exercici, const QString &concerning, YearsInPlace *look)
{
    if (!look) {
        m_ownLook = std::make_unique<YearsInPlace>(ctx.companyDir);
        look = m_ownLook.get();
    }
    m_look = look;
    std::vector<std::unique_ptr<Files>> &sets = kept();
    forgetParentsFiles(sets);
    const auto set = std::find_if(sets.begin(), sets.end(), [&](const std::unique_ptr<Files> &f) {
        return f->companyDir == ctx.companyDir && f->exercici == Exercici && f->concerning == concerning;
    });
    // The kept set's years stand for the record until confirm() reads it
    // again; one opened without a record looks whether it is made since.
    std::optional<std::vector<QString>> named;
    if (!concerning.isEmpty())
        named = set != sets.end() && (*set)->named ? (*set)->named : recordedHolders(ctx.companyDir, concerning);
    // A kept set of the same years is taken as it stands, without a look of
    // its own: the look inside the step's transaction (checkLook()) finds a
    // year made, listed, let go or away since, and the step, which has
    // written nothing, begins again or is refused; a file gone since ends
    // the step's transaction as it begins.
    if (set != sets.end()) {
        std::unique_ptr<Files> k = std::move(*set);
        sets.erase(set);
        if (k->named == named && keptLayoutsHold(*k)) {
            m_files = std::move(k);
            return;
        }
    }
    // One look at the years this reads: the listed ones (a folder the list
    // does not name is none of the company's) but Exercici, those the record
    // names where it names them, each in place (with its treasury) or away.
    YearsLook years = lookAtYears(*m_look, Exercici, named, YearReads::Treasury);
    m_away = std::move(years.away);
    std::vector<std::pair<QString, fs::path>> inFolders;
    std::vector<QString> withoutFile;
    for (const QString &year : years.inPlace) {
        if (std::optional<fs::path> file = treasuryFileIn(ctx.companyDir / year.toStdString()))
            inFolders.emplace_back(year, std::move(*file));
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
    f.withoutFile = std::move(withoutFile);
    // One connection holds its main file and as many attached ones as SQLite allows.
    struct Opened {
        QString year, schema;
        std::size_t connection;
    };
    std::vector<Opened> opened;
    std::size_t slot = 0;
    for (const auto &[year, file] : inFolders) {
        const QString schema = slot == 0 ? QStringLiteral("main") : QStringLiteral("year") + year;
        try {
            if (slot == 0)
                f.connections.push_back(dao::Database::open(file));
            else
                f.connections.back().attach(file, schema, dao::AttachMode::ReadOnly);
        } catch (const dao::Error &) {
            // Gone since the folder was looked at: that year was deleted, or is
            // away, meanwhile; the look inside the step's transaction tells which.
            if (text::pathExists(file))
                throw;
            continue;
        }
        slot = (slot + 1) % (dao::kMaxAttached + 1);
        f.found.emplace_back(year, file);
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
        // A year deleted or away since it was opened: its files are not
        // kept, and the step, which would read them, begins again (its
        // folder may be back by then, its file the same).
        if (dao::causeOf(e.code()) != dao::Cause::Gone)
            throw;
        m_lost = true;
        m_unread = true;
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

namespace {

SaveRefused awayForStep(const fs::path &companyDir, const QString &year)
{
    return SaveRefused(
        strings::str(YearAwayForStep).arg(year, text::pathText(text::resolvePath(companyDir / year.toStdString()))));
}

} // namespace

void refuseForYearAway(const fs::path &companyDir, const QString &year)
{
    throw awayForStep(companyDir, year);
}

std::vector<dao::Database *> OtherYears::connections()
{
    // A step that writes on what every year collected or paid does not
    // decide without a year whose treasury is away.
    m_refusesAway = true;
    if (!m_away.empty())
        throw awayForStep(m_files->companyDir, m_away.front());
    return toRead();
}

YearsInPlace &OtherYears::look()
{
    return *m_look;
}

void OtherYears::lookInStep(YearsInPlace &now)
{
    m_stepLook = &now;
}

void OtherYears::checkLook(YearsInPlace &look)
{
    if (m_unread)
        throw Changed();
    const Files &f = *m_files;
    YearsLook now = lookAtYears(look, f.exercici, f.named, YearReads::Treasury);
    m_awayInStep = std::move(now.away);
    if (m_refusesAway && !m_awayInStep.empty())
        throw awayForStep(f.companyDir, m_awayInStep.front());
    // A year come back, made or listed since this opened its files: the step
    // begins again with the years as they are now.
    if (!keptYearsHold(f, now.inPlace)) {
        m_lost = true;
        throw Changed();
    }
}

void OtherYears::refuseAfterAttempts()
{
    const YearsLook now = lookAtYears(m_files->companyDir, m_files->exercici, m_files->named, YearReads::Treasury);
    if (!now.away.empty())
        throw awayForStep(m_files->companyDir, now.away.front());
    throw SaveRefused(strings::str(YearsKeptChanging));
}

void OtherYears::lookOnce(bool ownRead)
{
    if (ownRead || !m_lookedInStep) {
        // Inside the step's transaction, on the step's own look there where it took one.
        YearsInPlace own(m_files->companyDir);
        YearsInPlace *now = ownRead || !m_stepLook ? &own : std::exchange(m_stepLook, nullptr);
        checkLook(*now);
    }
    if (!ownRead)
        m_lookedInStep = true;
}

std::vector<dao::Database *> OtherYears::toRead()
{
    std::vector<dao::Database *> out;
    for (dao::Database &db : m_files->connections)
        out.push_back(&db);
    return out;
}

// Begun again where it is caught; where not (a step that cannot begin
// again), the user reads why and what to do.
OtherYears::Changed::Changed()
    : std::runtime_error(strings::str(YearsKeptChanging).toStdString())
{
}

void OtherYears::confirm(store::YearDatabases &dbs)
{
    const Files &f = *m_files;
    if (!f.named) {
        lookOnce(false);
        return;
    }
    if (!dbs.has(store::DbFile::cartera))
        throw std::logic_error("a step on one year's invoices confirms the years it reads on cartera.mdb");
    dao::Database &db = dbs.db();
    // A record gone (the file put back from a copy) or naming another year:
    // the step begins again, with the years as the record names them now.
    const bool kept = store::holdersKept(db, dbs.schema(store::DbFile::cartera))
        && store::recordIsOwn(db, dbs.schema(store::DbFile::cartera),
            text::resolvePath(f.companyDir / store::dbFileInfo(store::DbFile::cartera).name));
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
    lookOnce(false);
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

bool OtherYears::readsEveryYear() const
{
    return !m_files->named;
}

bool OtherYears::holdsTreasuryOf(const QString &year) const
{
    return std::any_of(
        m_files->found.begin(), m_files->found.end(), [&](const auto &found) { return found.first == year; });
}

const std::vector<QString> &OtherYears::awayInStep()
{
    lookOnce(!inStep());
    return m_awayInStep;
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
    lookOnce(read.has_value());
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
        int conceptAt = -1, idAt = -1, returnsAt = -1;
        text::Currency collected;
        // The years' currencies read only where the year holds a movement of it.
        std::optional<bool> conversion;
        const bool issued = side == store::InvoiceSide::Issued;
        const auto count = rows.add(st, [&](const dao::Statement &row) {
            if (!entidad) {
                conversion = currencies().conversion(f.year, year);
                entidad = row.column(0).toInt();
                recordedAt = -1;
                for (int c = 3; c < row.columnCount(); ++c) {
                    const QString name = row.columnName(c);
                    if (name.compare(QLatin1String("ImporteFra"), Qt::CaseInsensitive) == 0)
                        recordedAt = c;
                    else if (name.compare(QLatin1String("concepto"), Qt::CaseInsensitive) == 0)
                        conceptAt = c;
                    else if (name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
                        idAt = c;
                    else if (name.compare(QLatin1String("Devuelve"), Qt::CaseInsensitive) == 0)
                        returnsAt = c; // a file of an older build names no returned movement
                }
            }
            const dao::Value recorded = *recordedAt >= 0 ? row.column(*recordedAt) : dao::Value();
            const text::Currency movement = row.column(1).toCurrency() - row.column(2).toCurrency();
            const std::optional<text::Currency> figure
                = recorded.isNull() ? std::nullopt : std::optional(recorded.toCurrency());
            collected += currencies().ofInvoice(movement, figure, year, f.year);
            Taking t {f.year, row.column(0).toInt(), conceptAt >= 0 ? row.column(conceptAt).toString() : QString(),
                issued ? movement : -movement};
            if (figure || !conversion)
                t.known = issued ? figure.value_or(movement) : -figure.value_or(movement);
            else
                t.toWholeUnits = *conversion;
            if (idAt >= 0)
                t.id = row.column(idAt).toInt();
            if (returnsAt >= 0 && !row.column(returnsAt).isNull())
                t.returns = row.column(returnsAt).toInt();
            m_read.takings.push_back(std::move(t));
        });
        if (count > 0) {
            m_read.years.push_back({f.year, rows.result(), entidad.value_or(0)});
            m_read.settled += side == store::InvoiceSide::Issued ? collected : -collected;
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
    lookOnce(read.has_value());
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
    YearsInPlace look(ctx.companyDir);
    return recordMovementHolders(ctx, store::treasuryHeaders(ctx), look);
}

store::Failures recordMovementHolders(const store::YearContext &ctx, const std::vector<store::TreasuryHeader> &headers,
    YearsInPlace &inPlace, const store::YearsMarks *invoiceMarks)
{
    const QString routine = QStringLiteral("Actualiza_Ejercicios_Tesoreria");
    const fs::path file = ctx.companyDir / store::dbFileInfo(store::DbFile::cartera).name;
    if (!ctx.TresoreriaActiva || !text::pathExists(file))
        return {};
    try {
        dao::Database portfolio = dao::Database::open(file);
        const QString main = QStringLiteral("main");
        // The stamps of the treasuries as the record last read them, and the
        // marks of the years' files it keeps; none where it is of another
        // file, of an older build, or not made yet.
        std::optional<std::map<QString, QString>> seen;
        std::optional<std::map<QString, store::FileMarks>> marks;
        // The years whose highest numbers the record does not keep yet: read again once.
        std::vector<QString> unnumbered;
        {
            dao::ReadTransaction read(portfolio);
            if (store::holdersKept(portfolio, main) && store::recordIsOwn(portfolio, main, text::resolvePath(file))) {
                seen = store::stampsRead(portfolio, main);
                if (seen) {
                    marks = store::marksKept(portfolio, main);
                    unnumbered = store::holdersUnnumbered(portfolio, main);
                }
            }
            read.end();
        }
        const bool whole = !seen;
        // The open year is in place, whatever the look found before the
        // upgrade made its files.
        const QString open = ctx.year();
        YearsLook look = lookAtYears(inPlace, open, std::nullopt, YearReads::Treasury);
        // Made whole only from every listed year: a later opening makes it.
        if (whole && !look.away.empty())
            return {};
        look.inPlace.push_back(open);
        // Whether what the year's files hold now is other than what the
        // record knows: their marks, where it keeps any; else the treasury's
        // stamp, another file than it read.
        const auto putInPlaceByHand
            = [&](const QString &year, const store::FileMarks &found,
                  const std::optional<std::map<QString, store::FileMarks>> &kept, const QString &stamp) {
                  if (kept)
                      if (const auto k = kept->find(year); k != kept->end())
                          if (const std::optional<bool> other = store::otherThanKept(k->second, found))
                              return *other;
                  const auto was = seen->find(year);
                  return was != seen->end() && !store::sameFile(was->second, stamp);
              };
        // Each year in place whose files changed since the record read them
        // (every year, made whole), with its treasury's stamp and the marks
        // of its files as found before anything of it is read: a change
        // after that look is seen by the next opening. Their stamps may tell
        // that they changed; only their marks tell that they did not.
        struct ToRead {
            QString year;
            fs::path file;
            QString stamp;
            bool numbersOnly = false; // unchanged, read for the highest numbers it holds alone
        };
        std::vector<ToRead> toRead;
        // Every year's files looked up from the company's folder, held open.
        const text::OpenFolder company(ctx.companyDir);
        for (const QString &year : look.inPlace) {
            const std::string folder = year.toStdString();
            const auto h = std::find_if(
                headers.begin(), headers.end(), [&](const store::TreasuryHeader &t) { return t.folder == folder; });
            std::optional<fs::path> treasury;
            std::optional<dao::FileHeader> header;
            if (h != headers.end() && h->header) {
                header = h->header;
            } else {
                // Made by the upgrade, or named otherwise: looked at now.
                treasury = text::resolvePath(ctx.companyDir / folder / "tesorer.mdb");
                header = dao::headerOf(AT_FDCWD, treasury->c_str());
            }
            if (!header) {
                if (whole)
                    return {}; // a year in place whose treasury cannot be read: a later opening makes it
                continue;
            }
            const QString stamp = store::treasuryStamp(*header);
            bool changed = whole;
            if (!changed) {
                const auto was = seen->find(year);
                changed = was == seen->end() || was->second != stamp;
            }
            if (!changed) {
                // The treasury's mark as its header, just read, holds it.
                const QString treasuryFile = QStringLiteral("tesorer.mdb");
                const store::FileMarks treasuryMark {{treasuryFile, header->contentMark}};
                store::FileMarks found;
                if (const auto looked = invoiceMarks ? invoiceMarks->find(year) : store::YearsMarks::const_iterator();
                    invoiceMarks && looked != invoiceMarks->end()) {
                    found = looked->second;
                    found.insert(treasuryMark.begin(), treasuryMark.end());
                } else {
                    found = store::marksIn(company, year, treasuryMark);
                }
                changed = putInPlaceByHand(year, found, marks, stamp);
            }
            const bool numbersOnly
                = !changed && std::find(unnumbered.begin(), unnumbered.end(), year) != unnumbered.end();
            if (changed || numbersOnly)
                toRead.push_back({year, treasury ? *treasury : fs::path(h->file), stamp, numbersOnly});
        }
        if (toRead.empty() && !whole)
            return {};
        std::vector<dao::Database> treasuries;
        treasuries.reserve(toRead.size());
        for (const ToRead &r : toRead)
            treasuries.push_back(dao::Database::open(r.file));
        std::vector<dao::Database *> alsoRead;
        for (dao::Database &db : treasuries)
            alsoRead.push_back(&db);
        // Read at one moment with the record, as the writer of cartera.mdb:
        // no step notes a year between the read and the write, nor marks a
        // year's files, so their marks looked at again are as they stand.
        dao::Transaction t(portfolio, alsoRead);
        store::createHolders(portfolio, main);
        std::vector<QString> reread;
        for (const ToRead &r : toRead)
            if (!r.numbersOnly)
                reread.push_back(r.year);
        const std::optional<std::map<QString, store::FileMarks>> keptNow
            = whole ? std::nullopt : store::marksKept(portfolio, main, reread);
        for (std::size_t i = 0; i < toRead.size(); ++i) {
            const QString &year = toRead[i].year;
            noteTreasury(portfolio, treasuries[i], year);
            if (toRead[i].numbersOnly)
                continue;
            store::noteRead(portfolio, main, year, toRead[i].stamp);
            // The treasury's mark as this transaction, which holds it, reads it.
            const store::FileMarks found = store::marksIn(
                company, year, {{QStringLiteral("tesorer.mdb"), store::markOf(treasuries[i], QStringLiteral("main"))}});
            // What the company holds of its year is checked against it
            // (years_put_back.h), put in place by hand as its files stand now.
            const bool byHand = whole || putInPlaceByHand(year, found, keptNow, toRead[i].stamp);
            if (!whole)
                store::noteToCheck(portfolio, main, year, byHand);
            // Files no step of the program wrote: what the year closes, and
            // what the year before carries into it, are carried again.
            if (byHand) {
                store::noteClosesMoved(portfolio, main, year);
                store::noteClosesMoved(portfolio, main, store::yearFrom(year, -1));
            }
            // The files as they are now are those the record knows.
            for (const auto &[name, mark] : found)
                store::keepMark(portfolio, main, year, name, mark);
        }
        if (whole)
            store::noteRead(portfolio, main, store::kOwnFile.toString(), store::fileIdentity(text::resolvePath(file)));
        t.commit();
    } catch (const dao::Error &e) {
        // A year deleted or away meanwhile: a later opening reads it.
        if (dao::causeOf(e.code()) != dao::Cause::Gone && dao::causeOf(e.code()) != dao::Cause::Missing)
            return {{routine, QString::fromStdString(e.what()), std::current_exception()}};
    } catch (const SaveRefused &) {
        // The year list no answer: a later opening reads every year.
    }
    return {};
}

void noteHoldersOfYear(const fs::path &companyDir, const QString &year)
{
    const fs::path cartera = text::resolvePath(companyDir / store::dbFileInfo(store::DbFile::cartera).name);
    const std::optional<fs::path> treasury = treasuryFileIn(companyDir / year.toStdString());
    if (!treasury || !text::pathExists(cartera))
        return;
    dao::Database portfolio = dao::Database::open(cartera);
    dao::Database movements = dao::Database::open(*treasury);
    const QString main = QStringLiteral("main");
    dao::Transaction t(portfolio, {&movements});
    if (store::holdersKept(portfolio, main))
        noteTreasury(portfolio, movements, year);
    t.commit();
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

void OtherYears::eachHolderOf(const QString &year, const std::function<bool(const File &, dao::Database &)> &each)
{
    reads(year);
    std::optional<dao::ReadTransaction> read;
    beginOwnRead(read, toRead());
    lookOnce(read.has_value());
    for (const File &f : m_files->files)
        if ((f.withYear || f.year == year) && !each(f, m_files->connections[f.connection]))
            break;
    if (read)
        read->end();
}

std::vector<OtherYears::HeldInvoice> OtherYears::invoicesOfYear(const QString &year)
{
    std::vector<HeldInvoice> out;
    eachHolderOf(year, [&](const File &f, dao::Database &db) {
        for (const store::PortfolioSide &s : store::portfolioSides) {
            const QString number = QString::fromLatin1(s.invoiceField);
            // The year's own movements without a year are its own too.
            const QString which = !f.withYear ? QString()
                : f.year == year              ? QStringLiteral(" AND coalesce(nullif(Ejercicio, ''), ?1) = ?1")
                                              : QStringLiteral(" AND Ejercicio = ?1");
            dao::Statement st = db.prepare(QStringLiteral("SELECT DISTINCT %1, %2 FROM %3 WHERE %1 <> 0%4")
                                               .arg(number, QLatin1String(s.partyField), f.table, which));
            if (f.withYear)
                st.bind({year});
            while (st.next())
                out.push_back({s.side, static_cast<qint32>(st.column(1).toLong()),
                    static_cast<qint32>(st.column(0).toLong()), f.year});
        }
        return true;
    });
    return out;
}

qint32 OtherYears::highestNumber(store::InvoiceSide side, const QString &year)
{
    qint32 highest = 0;
    eachHolderOf(year, [&](const File &f, dao::Database &db) {
        highest = std::max(highest, store::highestInvoiceNumber(db, f.table, side, year, f.year, f.withYear));
        return true;
    });
    return highest;
}

bool OtherYears::holdsNumber(store::InvoiceSide side, const QString &year, qint32 number)
{
    bool held = false;
    eachHolderOf(year, [&](const File &f, dao::Database &db) {
        held = store::holdsInvoiceNumber(db, f.table, side, year, number, f.year, f.withYear);
        return !held;
    });
    return held;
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
