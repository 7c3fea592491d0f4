#include "shell/companies/fiscal_year_delete.h"

#include "years/older.h"
#include "years/record.h"

#include "shell/common/amounts.h"
#include "shell/settings/settings_files.h"
#include "store/closes_moved.h"
#include "store/company_years.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"
#include "store/years_let_go.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "platform/text/folder_entries.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <tuple>

#include <fcntl.h>
#include <stdio.h>

namespace fs = std::filesystem;

namespace shell {

namespace {

YearDeletionHook deletionHook = nullptr;

bool tableHoldsRows(const fs::path &file, const char *table)
{
    try {
        dao::Database db = dao::Database::open(text::resolvePath(file));
        dao::Recordset rs
            = db.openRecordset(QStringLiteral("SELECT * FROM ") + dao::sqlName(QString::fromLatin1(table)));
        return !(rs.bof() && rs.eof()) && rs.recordCount() > 0;
    } catch (const dao::Error &) {
        return false;
    }
}

std::exception_ptr fileFailure(const char *what, const fs::path &path, const std::error_code &ec)
{
    return std::make_exception_ptr(fs::filesystem_error(what, path, ec));
}

struct FolderContent {
    std::vector<fs::path> files, databases, folders;
};

// What the year's folder holds. Throws std::filesystem::filesystem_error
// when it cannot be read.
FolderContent contentOf(const fs::path &folder)
{
    FolderContent out;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        if (isSignFile(entry.path()))
            continue; // the deletion's own, removed last
        if (entry.symlink_status(ec).type() == fs::file_type::directory) {
            out.folders.push_back(entry.path());
            continue;
        }
        out.files.push_back(entry.path());
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && dao::isDatabaseFile(entry.path()))
            out.databases.push_back(entry.path());
    }
    return out;
}

// Whether a program can open the file as a database. A file no program can
// open (damaged) is removed without being held; one that another program
// keeps busy past the wait throws.
bool opensAsDatabase(const fs::path &file)
{
    try {
        dao::Database::open(file);
        return true;
    } catch (const dao::Error &e) {
        if (dao::causeOf(e.code()) == dao::Cause::InUse)
            throw;
        return false;
    }
}

void runHook(YearDeletionStep step, const fs::path &yearDir)
{
    if (deletionHook)
        deletionHook(step, yearDir);
}

using store::PortfolioSide;
using store::portfolioSides;

QString fileOf(const PortfolioSide &side)
{
    return QString::fromLatin1(store::dbFileInfo(side.invoiceFile).name);
}

// The invoice's number text and party name, from its table as a connection
// names it; false when the invoice is no longer there.
bool nameInvoice(dao::Database &db, const QString &table, const PortfolioSide &side, SettledInvoice &invoice)
{
    dao::Recordset found = db.openRecordset(QStringLiteral("SELECT %1, %2 FROM %3 WHERE Ordre = ? AND +%4 = ?")
                                                .arg(QLatin1String(side.invoiceText), QLatin1String(side.partyName),
                                                    table, QLatin1String(side.invoiceParty)),
        dao::RecordsetType::Snapshot, {invoice.Ordre, invoice.party});
    if (found.eof())
        return false;
    invoice.number = found.field(0).toString();
    invoice.partyName = found.field(1).toString();
    return true;
}

// What a treasury's movements (table as its connection names it) settled
// of each invoice of invoiceYear, one row an invoice and party: number,
// party, amount, each movement counted as it took.
dao::Recordset settledRows(dao::Database &db, const QString &table, const PortfolioSide &side,
    const QString &invoiceYear, bool recorded, std::optional<bool> conversion)
{
    return db.openRecordset(
        QStringLiteral("SELECT %1, %2, %3 FROM %4 m WHERE %1 <> 0 AND Ejercicio = ? GROUP BY %1, %2")
            .arg(QLatin1String(side.invoiceField), QLatin1String(side.partyField),
                countedSum(side.side, QStringLiteral("m"), recorded, conversion), table),
        dao::RecordsetType::Snapshot, {invoiceYear});
}

// The invoice a row of settledRows() names, held by heldBy.
SettledInvoice settledOf(const dao::Recordset &rows, const PortfolioSide &side, const QString &invoiceYear,
    const QString &heldBy, bool wholeUnits)
{
    SettledInvoice invoice;
    invoice.side = side.side;
    invoice.year = invoiceYear;
    invoice.Ordre = static_cast<qint32>(rows.field(0).toLong());
    invoice.party = static_cast<qint32>(rows.field(1).toLong());
    invoice.heldBy = heldBy;
    invoice.amount = rows.field(2).toCurrency();
    invoice.wholeUnits = wholeUnits;
    return invoice;
}

void sortSettled(std::vector<SettledInvoice> &out)
{
    std::sort(out.begin(), out.end(), [](const SettledInvoice &a, const SettledInvoice &b) {
        return std::tie(a.year, a.side, a.Ordre, a.party, a.heldBy)
            < std::tie(b.year, b.side, b.Ordre, b.party, b.heldBy);
    });
}

// What the year's treasury holds of other years' invoices, read on the
// connection that has it (as main, or attached as schema).
std::vector<SettledInvoice> settledIn(
    dao::Database &db, const QString &schema, const fs::path &companyDir, const QString &year)
{
    std::vector<SettledInvoice> out;
    // A treasury that never had the invoice's year kept only its own year's movements.
    if (!store::movementsCarryYear(db, schema))
        return out;
    std::vector<QString> years; // the other years whose invoices it settled
    {
        dao::Recordset rows = db.openRecordset(
            QStringLiteral("SELECT DISTINCT Ejercicio FROM %1.movimientos WHERE (FrasOut <> 0 OR FrasIn <> 0) AND "
                           "coalesce(nullif(Ejercicio, ''), ?) <> ? ORDER BY Ejercicio")
                .arg(schema),
            dao::RecordsetType::Snapshot, {year, year});
        for (; !rows.eof(); rows.moveNext())
            years.push_back(rows.field(0).toString());
    }
    // Each movement counted in its invoice's currency, as it took.
    YearCurrencies currencies(companyDir);
    const bool recorded = store::movementsCarryRecorded(db, schema);
    for (const QString &invoiceYear : years) {
        const std::optional<bool> conversion = currencies.conversion(year, invoiceYear);
        if (conversion)
            convertingIn(db);
        for (const PortfolioSide &side : portfolioSides) {
            dao::Recordset rows
                = settledRows(db, schema + QStringLiteral(".movimientos"), side, invoiceYear, recorded, conversion);
            for (; !rows.eof(); rows.moveNext()) {
                SettledInvoice invoice
                    = settledOf(rows, side, invoiceYear, year, currencies.wholeUnits(invoiceYear).value_or(false));
                const std::optional<fs::path> otherDir = yearFolder(companyDir, invoice.year);
                const fs::path file = otherDir ? text::resolvePath(*otherDir / fileOf(side).toStdString()) : fs::path();
                if (!otherDir || !text::pathExists(file)) {
                    // An invoice of a year away cannot be told gone.
                    const YearsLook now = lookAtYears(companyDir, year, std::vector<QString> {invoice.year});
                    if (!now.away.empty())
                        throw OtherYearsAway(now.away);
                    // An invoice no longer there has nothing left to owe.
                    continue;
                }
                dao::Database invoices = dao::Database::open(file, dao::OpenMode::ReadOnly);
                if (nameInvoice(invoices, QLatin1String(side.invoiceTable), side, invoice))
                    out.push_back(invoice);
            }
        }
    }
    sortSettled(out);
    return out;
}

// Runs step(other, db) on the treasury of every other listed year that holds
// movements carrying their invoice's year, opened read-only. A treasury that
// cannot be read is passed over.
template <class Step> void eachOtherTreasury(const fs::path &companyDir, const QString &year, Step step)
{
    for (const QString &other : listedYears(companyDir)) {
        if (other == year)
            continue;
        const fs::path tesorer = text::resolvePath(companyDir / other.toStdString() / "tesorer.mdb");
        if (!text::pathExists(tesorer))
            continue;
        try {
            dao::Database db = dao::Database::open(tesorer, dao::OpenMode::ReadOnly);
            // Still being made, or of the older layout: none of another year's.
            if (db.tableExists(QStringLiteral("movimientos")) && store::movementsCarryYear(db, QStringLiteral("main")))
                step(other, db);
        } catch (const dao::Error &) {
            // what cannot be read is no count of the question's
        }
    }
}

// The year's invoice tables as a step reads them: a connection and the
// table as it names it; none for a file the year lacks.
struct InvoiceTable {
    dao::Database *db = nullptr;
    QString table;
};
using InvoiceTables = std::array<InvoiceTable, 2>; // issued, received

// The party of an invoice the year no longer holds, named from the year's
// register (gest.mdb, as the connection names it) where it still has it.
void nameGoneInvoice(const InvoiceTable &register_, const PortfolioSide &side, SettledInvoice &invoice)
{
    invoice.held = false;
    invoice.number.clear();
    if (!register_.db)
        return;
    const bool issued = side.side == store::InvoiceSide::Issued;
    try {
        invoice.partyName = registerName(
            *register_.db, register_.table, issued ? PartyKind::Client : PartyKind::Supplier, invoice.party);
    } catch (const dao::Error &) {
        // A register that cannot be read names the party by its number alone.
    }
}

// The movements of the year's invoices in every other listed year's
// treasury, named from the year's own invoice tables: the years from one
// look, each in place or the check refused; their treasuries read at one
// moment.
std::vector<SettledInvoice> settledByOthers(
    const fs::path &companyDir, const QString &year, const InvoiceTables &own, const InvoiceTable &register_)
{
    const YearsLook look = lookAtYears(companyDir, year);
    if (!look.away.empty())
        throw OtherYearsAway(look.away);
    std::vector<QString> years;
    std::vector<dao::Database> treasuries;
    for (const QString &other : look.inPlace) {
        const fs::path tesorer = text::resolvePath(companyDir / other.toStdString() / "tesorer.mdb");
        if (!text::pathExists(tesorer)) {
            // In place without one, the treasury off; gone since the look, away or deleted.
            const YearsLook now = lookAtYears(companyDir, year, std::vector<QString> {other});
            if (!now.away.empty())
                throw OtherYearsAway(now.away);
            continue;
        }
        treasuries.push_back(dao::Database::open(tesorer, dao::OpenMode::ReadOnly));
        years.push_back(other);
    }
    std::vector<SettledInvoice> out;
    if (treasuries.empty())
        return out;
    std::vector<dao::Database *> rest;
    for (std::size_t i = 1; i < treasuries.size(); ++i)
        rest.push_back(&treasuries[i]);
    dao::ReadTransaction read(treasuries.front(), std::move(rest));
    YearCurrencies currencies(companyDir);
    for (std::size_t t = 0; t < treasuries.size(); ++t) {
        dao::Database &db = treasuries[t];
        const QString &other = years[t];
        // Still being made, or of the older layout: none of another year's.
        if (!db.tableExists(QStringLiteral("movimientos")) || !store::movementsCarryYear(db, QStringLiteral("main")))
            continue;
        // Each movement counted in the year's currency, as it took.
        const bool recorded = store::movementsCarryRecorded(db, QStringLiteral("main"));
        const std::optional<bool> conversion = currencies.conversion(other, year);
        if (conversion)
            convertingIn(db);
        for (std::size_t s = 0; s < portfolioSides.size(); ++s) {
            const PortfolioSide &side = portfolioSides[s];
            if (!own[s].db)
                continue;
            dao::Recordset rows = settledRows(db, QStringLiteral("movimientos"), side, year, recorded, conversion);
            for (; !rows.eof(); rows.moveNext()) {
                SettledInvoice invoice
                    = settledOf(rows, side, year, other, currencies.wholeUnits(year).value_or(false));
                // One of an invoice the year no longer holds (its folder put
                // back from an older copy) would count against the invoice a
                // year made again gives that number: named all the same.
                if (!nameInvoice(*own[s].db, own[s].table, side, invoice))
                    nameGoneInvoice(register_, side, invoice);
                out.push_back(invoice);
            }
        }
    }
    read.end();
    sortSettled(out);
    return out;
}

// The year's folder (a link to it: the link) signed as the deletion's and
// moved aside, on the disk before anything of the year changes; never over
// another folder.
void moveAside(const fs::path &yearDir, const fs::path &aside, const QString &year)
{
    const fs::path sign = yearDir / kSignFile;
    try {
        writeSign(sign, YearStep::Deletion, year);
    } catch (const fs::filesystem_error &) {
        std::error_code ec;
        fs::remove(sign, ec);
        throw;
    }
    if (::renameat2(AT_FDCWD, yearDir.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        std::error_code ec;
        fs::remove(sign, ec);
        throw fs::filesystem_error("rename", yearDir, aside, std::error_code(err, std::generic_category()));
    }
    dao::syncFolder(aside.parent_path());
}

// The company's files that hold the rows of every year: the portfolio and
// the billing documents, those the company has and any program can open.
struct SharedFiles {
    std::vector<fs::path> files;
    std::optional<std::size_t> portfolio, billing;
};

SharedFiles sharedFiles(const fs::path &companyDir)
{
    SharedFiles out;
    for (const char *name : {"cartera.mdb", "fact.mdb"}) {
        const fs::path file = text::resolvePath(companyDir / name);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec) || !opensAsDatabase(file))
            continue;
        (std::string_view(name) == "cartera.mdb" ? out.portfolio : out.billing) = out.files.size();
        out.files.push_back(file);
    }
    return out;
}

bool hasTable(dao::Database &db, const QString &schema, const char *table)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = lower(?)")
                          .arg(schema),
                  {QString::fromLatin1(table)})
                .isNull();
}

// The year's rows of the shared files, removed and kept so at once, in one
// transaction: its receivables and payables, its billing documents with
// their lines, and its document numbering. No other year's row is touched.
// A let-go notes the year as let go with its rows' going: other years'
// movements of its invoices are then undone alone.
void removeYearRows(dao::ExclusiveFiles &held, const SharedFiles &shared, const QString &year, bool letGo = false)
{
    // Its rows going note nothing of it: it goes with its notes.
    const store::YearGoing going(year);
    if (shared.portfolio) {
        dao::Database &db = held.database(*shared.portfolio);
        const QString schema = held.schema(*shared.portfolio);
        db.execute(QStringLiteral("DELETE FROM %1.cartera WHERE Ejercicio = ?").arg(schema), {year});
        // The year after it follows the year before it from now on; where
        // what it was carried was never read here, as soon as it is told.
        if (keepUnreadGoing(db, schema, year)) {
            forgetFollowing(db, schema, year);
            store::dropClosesMoved(db, schema, year);
        } else {
            joinAcross(db, schema, year);
        }
        // Its treasury gone, it holds nobody's movements; other years' of its invoices stay theirs.
        store::forgetHolder(db, schema, year);
        // No longer the company's, whatever folder is left: its list may lose it now.
        store::noteYearGone(db, schema, year);
        if (letGo)
            store::noteLetGo(db, schema, year);
    }
    if (shared.billing) {
        dao::Database &db = held.database(*shared.billing);
        const QString schema = held.schema(*shared.billing);
        for (const char *table : {"detalle", "documentos", "Numeracion_Documentos"})
            if (hasTable(db, schema, table))
                db.execute(QStringLiteral("DELETE FROM %1.%2 WHERE Ejercicio = ?")
                               .arg(schema, dao::sqlName(QString::fromLatin1(table))),
                    {year.toInt()});
    }
    held.commit();
}

bool named(const fs::path &file, const QString &name)
{
    return text::pathText(file.filename()).compare(name, Qt::CaseInsensitive) == 0;
}

// The year's files removed while no program can read or write them; true
// when none is left in its folder, which stays aside as the deletion's mark.
bool removeYearFiles(const fs::path &companyDir, const QString &year, const fs::path &yearDir, YearDeletion &out)
{
    FolderContent content;
    try {
        content = contentOf(yearDir);
    } catch (const fs::filesystem_error &) {
        out.outcome = YearDeletion::Outcome::Incomplete;
        out.left.push_back(std::current_exception());
        return false;
    }
    if (!content.folders.empty()) {
        out.outcome = YearDeletion::Outcome::HoldsFolders;
        out.folders = content.folders;
        return false;
    }

    // The shared files and the year's own files, held from the checks on: no
    // program posts a collection of the year's invoices, nor saves a
    // document of it, between them and the year's going.
    std::unique_ptr<dao::ExclusiveFiles> portfolio, files;
    SharedFiles shared;
    try {
        shared = sharedFiles(companyDir);
        std::vector<fs::path> held;
        std::optional<std::size_t> treasury, registerFile;
        std::array<std::optional<std::size_t>, 2> invoiceFiles;
        for (const fs::path &file : content.databases)
            if (opensAsDatabase(file)) {
                if (named(file, QStringLiteral("tesorer.mdb")))
                    treasury = held.size();
                if (named(file, QStringLiteral("gest.mdb")))
                    registerFile = held.size();
                for (std::size_t s = 0; s < portfolioSides.size(); ++s)
                    if (named(file, fileOf(portfolioSides[s])))
                        invoiceFiles[s] = held.size();
                held.push_back(file);
            }
        // Both at one moment: neither is held while the other is waited for.
        auto sets = dao::ExclusiveFiles::together({shared.files, held});
        if (!shared.files.empty())
            portfolio = std::move(sets[0]);
        files = std::move(sets[1]);
        if (treasury)
            out.settled = settledIn(files->database(*treasury), files->schema(*treasury), companyDir, year);
        if (!out.settled.empty()) {
            out.outcome = YearDeletion::Outcome::SettlesOtherYears;
            return false;
        }
        InvoiceTables own;
        for (std::size_t s = 0; s < portfolioSides.size(); ++s)
            if (invoiceFiles[s])
                own[s] = {&files->database(*invoiceFiles[s]),
                    files->schema(*invoiceFiles[s]) + QLatin1Char('.') + QLatin1String(portfolioSides[s].invoiceTable)};
        InvoiceTable register_;
        if (registerFile)
            register_ = {&files->database(*registerFile), files->schema(*registerFile)};
        out.settled = settledByOthers(companyDir, year, own, register_);
        if (!out.settled.empty()) {
            out.outcome = YearDeletion::Outcome::SettledByOtherYears;
            return false;
        }
    } catch (const OtherYearsAway &e) {
        out.outcome = YearDeletion::Outcome::OthersMissing;
        out.away = e.years;
        return false;
    } catch (const dao::Error &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return false;
    }

    // From here the year is whole no more: moved aside, it is a listed year
    // without its folder, told as such and never opened; a cut at any later
    // step leaves it so, and deleting it again finishes the job.
    const fs::path aside = deletionAside(companyDir, year);
    try {
        // One of a deletion of ours that got no further, or holding nothing.
        if (!removeMark(aside, YearStep::Deletion, year)) {
            out.outcome = YearDeletion::Outcome::MarkNotOurs;
            out.mark = aside;
            return false;
        }
        moveAside(yearDir, aside, year);
    } catch (const fs::filesystem_error &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return false;
    }
    runHook(YearDeletionStep::MovedAside, aside);
    // The year's receivables, payables and billing go before its invoices do.
    if (portfolio) {
        try {
            removeYearRows(*portfolio, shared, year);
        } catch (const dao::Error &) {
            // Nothing of the year changed: it is put back whole.
            std::error_code ec;
            fs::rename(aside, yearDir, ec);
            if (!ec)
                fs::remove(yearDir / kSignFile, ec);
            if (ec) {
                out.outcome = YearDeletion::Outcome::Incomplete;
                out.left.push_back(std::current_exception());
            } else {
                out.outcome = YearDeletion::Outcome::NotHeld;
                out.error = std::current_exception();
            }
            return false;
        }
        portfolio.reset();
    }
    runHook(YearDeletionStep::PortfolioCleared, aside);

    std::vector<std::exception_ptr> filesLeft;
    std::error_code ec;
    for (const fs::path &file : content.files) {
        const fs::path moved = aside / file.filename();
        if (fs::remove(moved, ec); ec)
            filesLeft.push_back(fileFailure("remove", moved, ec));
    }
    runHook(YearDeletionStep::FilesRemoved, aside);
    // Whatever another program put there meanwhile keeps the year listed, told.
    if (filesLeft.empty())
        for (const fs::directory_entry &entry : fs::directory_iterator(aside, ec))
            if (!isSignFile(entry.path())) {
                filesLeft.push_back(fileFailure("remove", aside, std::make_error_code(std::errc::directory_not_empty)));
                break;
            }
    // Let go only now: a save that waited for the files finds them gone.
    files.reset();
    if (filesLeft.empty())
        return true;
    out.outcome = YearDeletion::Outcome::Incomplete;
    out.left.insert(out.left.end(), filesLeft.begin(), filesLeft.end());
    return false;
}

// A listed year whose folder is gone, by a deletion or a creation cut short:
// what was left aside and in the portfolio goes too. False, with the
// failure noted, when it cannot.
bool removeWhatWasLeft(const fs::path &companyDir, const QString &year, YearDeletion &out)
{
    try {
        // A year made but never put in place holds nothing of anyone's.
        const fs::path made = creationAside(companyDir, year);
        if (markState(made, YearStep::Creation, year) == MarkState::Ours)
            removeMark(made, YearStep::Creation, year);
        const fs::path aside = deletionAside(companyDir, year);
        if (markState(aside, YearStep::Deletion, year) == MarkState::Ours)
            emptyMark(aside);
    } catch (const fs::filesystem_error &) {
        out.outcome = YearDeletion::Outcome::Incomplete;
        out.left.push_back(std::current_exception());
        return false;
    }
    try {
        const SharedFiles shared = sharedFiles(companyDir);
        if (!shared.files.empty()) {
            dao::ExclusiveFiles held(shared.files);
            removeYearRows(held, shared, year);
        }
        return true;
    } catch (const dao::Error &) {
        out.outcome = YearDeletion::Outcome::Incomplete;
        out.left.push_back(std::current_exception());
        return false;
    }
}

// The read-only invoice tables of the year's folder, on one connection,
// with its register.
struct OwnInvoices {
    std::optional<dao::Database> db;
    InvoiceTables tables;
    InvoiceTable register_;
};

void openOwnInvoices(const fs::path &yearDir, OwnInvoices &own)
{
    if (const fs::path gest = text::resolvePath(yearDir / "gest.mdb"); text::pathExists(gest)) {
        own.db.emplace(dao::Database::open(gest, dao::OpenMode::ReadOnly));
        own.register_ = {&*own.db, QStringLiteral("main")};
    }
    for (std::size_t s = 0; s < portfolioSides.size(); ++s) {
        const fs::path file = text::resolvePath(yearDir / fileOf(portfolioSides[s]).toStdString());
        if (!text::pathExists(file))
            continue;
        QString schema = QStringLiteral("main");
        if (!own.db) {
            own.db.emplace(dao::Database::open(file, dao::OpenMode::ReadOnly));
        } else {
            schema = QStringLiteral("own%1").arg(s);
            own.db->attach(file, schema, dao::AttachMode::ReadOnly);
        }
        own.tables[s] = {nullptr, schema + QLatin1Char('.') + QLatin1String(portfolioSides[s].invoiceTable)};
    }
    for (InvoiceTable &t : own.tables)
        if (!t.table.isEmpty())
            t.db = &*own.db;
}

qint64 countOf(dao::Database &db, const QString &sql, const dao::Params &params)
{
    return db.scalar(sql, params).toLong();
}

// A folder of the name of a deletion's or a let-go's mark that no step of
// ours made: left as it is, and the step refused naming it.
bool markNotOurs(const fs::path &companyDir, const QString &year, YearDeletion &out)
{
    for (const auto &[mark, step] : {std::pair {deletionAside(companyDir, year), YearStep::Deletion},
             std::pair {letGoMark(companyDir, year), YearStep::LetGo}})
        if (markState(mark, step, year) == MarkState::Foreign) {
            out.outcome = YearDeletion::Outcome::MarkNotOurs;
            out.mark = mark;
            return true;
        }
    return false;
}

// The year's settings file removed; what could not be is in out.left.
void removeSettings(const fs::path &companyDir, const QString &year, YearDeletion &out)
{
    std::error_code ec;
    const fs::path settings = text::resolvePath(companyDir / (year + QStringLiteral(".DAT")).toStdString());
    if (!fs::remove(settings, ec) && ec)
        out.left.push_back(fileFailure("remove", settings, ec));
}

// Takes the company's lock for a step on the year (no program makes, deletes
// or lists a year meanwhile), and refuses a mark of the year that is not
// ours; false, out saying why, when the step cannot go on.
bool companyTaken(
    const fs::path &companyDir, const QString &year, std::optional<dao::FolderLock> &company, YearDeletion &out)
{
    try {
        company.emplace(companyDir);
    } catch (const std::exception &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return false;
    }
    return !markNotOurs(companyDir, year, out);
}

// Whether a let-go of the year was cut short: its own mark is beside it.
bool letGoCut(const fs::path &companyDir, const QString &year)
{
    return markState(letGoMark(companyDir, year), YearStep::LetGo, year) == MarkState::Ours;
}

// The let-go's mark, made and signed before it writes anything else. Throws
// std::filesystem::filesystem_error.
void markLetGo(const fs::path &mark, const QString &year)
{
    removeMark(mark, YearStep::LetGo, year);
    std::error_code ec;
    if (!fs::create_directory(mark, ec) && ec)
        throw fs::filesystem_error("mkdir", mark, ec);
    try {
        writeSign(mark / kSignFile, YearStep::LetGo, year);
        dao::syncFolder(mark.parent_path());
    } catch (const fs::filesystem_error &) {
        // Unsigned, it names nothing: not left for another step to wonder at.
        fs::remove(mark / kSignFile, ec);
        fs::remove(mark, ec);
        throw;
    }
}

// The shared files held alone, all at one moment; none where the company
// has none. Throws dao::Error.
std::unique_ptr<dao::ExclusiveFiles> holdShared(const SharedFiles &shared)
{
    if (shared.files.empty())
        return nullptr;
    return std::make_unique<dao::ExclusiveFiles>(shared.files);
}

// The shared files held for a step on a year: false, out told why
// (NotHeld), when a program busy in them keeps them.
bool holdSharedFor(
    const fs::path &companyDir, SharedFiles &shared, std::unique_ptr<dao::ExclusiveFiles> &held, YearDeletion &out)
{
    try {
        shared = sharedFiles(companyDir);
        held = holdShared(shared);
        return true;
    } catch (const dao::Error &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return false;
    }
}

// What a let-go takes once its year is off the list: its settings file, its
// rows of the shared files (held), then its mark. What fails is in
// out.left, the mark kept: the next step finishes.
void letGoRest(const fs::path &companyDir, const QString &year, dao::ExclusiveFiles *held, const SharedFiles &shared,
    YearDeletion &out)
{
    const fs::path mark = letGoMark(companyDir, year);
    removeSettings(companyDir, year, out);
    runHook(YearDeletionStep::LetGoSettingsRemoved, mark);
    if (held) {
        try {
            removeYearRows(*held, shared, year, true);
        } catch (const dao::Error &) {
            out.left.push_back(std::current_exception());
        }
    }
    runHook(YearDeletionStep::LetGoRowsRemoved, mark);
    out.finishedLater = true;
    if (!out.left.empty())
        return;
    try {
        removeMark(mark, YearStep::LetGo, year);
        out.finishedLater = false;
    } catch (const fs::filesystem_error &) {
        out.left.push_back(std::current_exception());
    }
}

// A let-go cut short after its year left the list, finished under the
// year's place: what is left of it goes.
YearDeletion finishLetGo(const fs::path &companyDir, const QString &year)
{
    YearDeletion out;
    SharedFiles shared;
    std::unique_ptr<dao::ExclusiveFiles> held;
    if (!holdSharedFor(companyDir, shared, held, out))
        return out;
    letGoRest(companyDir, year, held.get(), shared, out);
    out.outcome = YearDeletion::Outcome::Deleted;
    return out;
}

// The let-goes of the company cut short, each finished, under the company's
// lock: beside a year still listed the let-go got no further than its mark,
// which goes; a year it took off the list loses what is left of it, under
// its place (a year another program has open waits for the next step).
// What became of year's own, where it had one off the list.
std::optional<YearDeletion> finishLetGos(const fs::path &companyDir, const QString &year)
{
    std::optional<YearDeletion> own;
    std::error_code ec;
    for (const text::FolderEntry &entry : text::folderEntries(companyDir, ec)) {
        if (entry.name.size() < 6 || entry.name[0] != '.')
            continue;
        const QString cut = QString::fromLatin1(entry.name.data() + 1, 4);
        if (!isYearText(cut) || letGoMark(companyDir, cut).filename().native() != entry.name)
            continue;
        const fs::path mark = letGoMark(companyDir, cut);
        const MarkState state = markState(mark, YearStep::LetGo, cut);
        if (state == MarkState::Foreign)
            continue; // the step on that year refuses, naming it
        if (state == MarkState::Empty || isListed(companyDir, cut)) {
            try {
                removeMark(mark, YearStep::LetGo, cut);
            } catch (const fs::filesystem_error &) {
                // Beside a listed year it changes nothing: gone with the next step.
            }
            continue;
        }
        const dao::FolderUse::Taking place
            = dao::FolderUse::takePlace(*yearFolder(companyDir, cut), dao::FolderUse::Mode::Exclusive);
        if (place.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
            if (cut == year)
                own.emplace().outcome = YearDeletion::Outcome::OpenElsewhere;
            continue;
        }
        YearDeletion done = finishLetGo(companyDir, cut);
        if (cut == year)
            own = std::move(done);
    }
    return own;
}

} // namespace

bool yearHoldsData(const fs::path &yearDir)
{
    return tableHoldsRows(yearDir / "gest.mdb", "clients") || tableHoldsRows(yearDir / "gest.mdb", "proveidors")
        || tableHoldsRows(yearDir / "FrasIN.mdb", "frasin") || tableHoldsRows(yearDir / "FrasOUT.mdb", "frasout");
}

bool yearInUseElsewhere(const fs::path &yearDir)
{
    return dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Exclusive).outcome
        == dao::FolderUse::Outcome::HeldElsewhere;
}

YearDeletion deleteFiscalYear(const fs::path &companyDir, const QString &year)
{
    YearDeletion out;
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir)
        return out;
    std::optional<dao::FolderLock> company;
    if (!companyTaken(companyDir, year, company, out))
        return out;
    // A let-go of it cut short off the list is finished: its folder, if
    // there, is no year of the company's any more, and stays as it is.
    if (std::optional<YearDeletion> finished = finishLetGos(companyDir, year))
        return std::move(*finished);
    const fs::path aside = deletionAside(companyDir, year);
    // Held to the end, its place too: no program opens the year while it goes.
    const dao::FolderUse::Taking use = dao::FolderUse::takePlace(*yearDir, dao::FolderUse::Mode::Exclusive);
    if (use.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
        out.outcome = YearDeletion::Outcome::OpenElsewhere;
        return out;
    }
    if (use.outcome == dao::FolderUse::Outcome::Taken) {
        // A folder without the year's files is not where they are: they stay.
        if (yearState(*yearDir) != YearState::Whole) {
            out.outcome = YearDeletion::Outcome::FolderMissing;
            out.missingAt = *yearDir;
            return out;
        }
        // What the other years hold is read whole, or the year is not deleted.
        out.away = yearsMissing(companyDir, year);
        if (!out.away.empty()) {
            out.outcome = YearDeletion::Outcome::OthersMissing;
            return out;
        }
        if (!removeYearFiles(companyDir, year, *yearDir, out))
            return out;
    } else if (absenceOf(companyDir, year) == YearAbsence::FolderMissing) {
        // Off the list and nowhere: another program deleted it, and nothing is left to do.
        if (!isListed(companyDir, year)) {
            out.outcome = YearDeletion::Outcome::Gone;
            return out;
        }
        // Moved, renamed or on a disk not there, not by a step of ours: its
        // receivables, payables, billing, settings and entry stay for when it
        // is back, or until the user lets it go (letYearGo()).
        out.outcome = YearDeletion::Outcome::FolderMissing;
        out.missingAt = *yearDir;
        return out;
    } else if (!removeWhatWasLeft(companyDir, year, out)) {
        return out;
    }
    removeSettings(companyDir, year, out);
    runHook(YearDeletionStep::SettingsRemoved, aside);
    if (std::exception_ptr e = Treu_Exercici_Llista(companyDir, year))
        out.left.push_back(e);
    runHook(YearDeletionStep::Unlisted, aside);
    // The mark goes last: the year is off the list.
    try {
        removeMark(aside, YearStep::Deletion, year);
        removeMark(creationMark(companyDir, year), YearStep::Placing, year);
    } catch (const fs::filesystem_error &) {
        out.left.push_back(std::current_exception());
    }
    out.outcome = YearDeletion::Outcome::Deleted;
    return out;
}

std::optional<YearDeletion> deletionRefusal(const fs::path &companyDir, const QString &year)
{
    YearDeletion out;
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir)
        return out;
    if (markNotOurs(companyDir, year, out))
        return out;
    // Let go, cut short off the list: what is left of it goes with the next step.
    if (letGoCut(companyDir, year) && !isListed(companyDir, year)) {
        out.outcome = YearDeletion::Outcome::Gone;
        return out;
    }
    if (yearInUseElsewhere(*yearDir)) {
        out.outcome = YearDeletion::Outcome::OpenElsewhere;
        return out;
    }
    const YearState state = yearState(*yearDir);
    if (state == YearState::Missing && absenceOf(companyDir, year) == YearAbsence::FolderMissing
        && !isListed(companyDir, year)) {
        out.outcome = YearDeletion::Outcome::Gone;
        return out;
    }
    if (state == YearState::Incomplete
        || (state == YearState::Missing && absenceOf(companyDir, year) == YearAbsence::FolderMissing)) {
        out.outcome = YearDeletion::Outcome::FolderMissing;
        out.missingAt = *yearDir;
        return out;
    }
    // A deletion cut short finishes what its checks let it begin.
    if (state == YearState::Missing)
        return std::nullopt;
    out.away = yearsMissing(companyDir, year);
    if (!out.away.empty()) {
        out.outcome = YearDeletion::Outcome::OthersMissing;
        return out;
    }
    try {
        out.settled = invoicesSettledForOtherYears(companyDir, year);
        out.outcome = YearDeletion::Outcome::SettlesOtherYears;
        if (out.settled.empty()) {
            out.settled = invoicesSettledByOtherYears(companyDir, year);
            out.outcome = YearDeletion::Outcome::SettledByOtherYears;
        }
    } catch (const OtherYearsAway &e) {
        out.settled.clear();
        out.outcome = YearDeletion::Outcome::OthersMissing;
        out.away = e.years;
        return out;
    } catch (const dao::Error &) {
        // A treasury that cannot be read now is told by the deletion itself.
        out.settled.clear();
    }
    if (!out.settled.empty())
        return out;
    return std::nullopt;
}

std::optional<YearLetGo> yearLetGo(const fs::path &companyDir, const QString &year)
{
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir || !isListed(companyDir, year) || yearState(*yearDir) == YearState::Whole
        || absenceOf(companyDir, year) != YearAbsence::FolderMissing)
        return std::nullopt;
    YearLetGo out;
    out.year = year;
    out.lookedAt = *yearDir;
    out.folderThere = isFolder(*yearDir);
    // What the shared files hold of it: read as they stand, nothing held.
    const auto counted = [&](const char *name, const auto &count) {
        const fs::path file = text::resolvePath(companyDir / name);
        if (!text::pathExists(file))
            return;
        try {
            dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
            count(db);
        } catch (const dao::Error &) {
            // Counted as nothing: the step takes whatever is there.
        }
    };
    counted("cartera.mdb", [&](dao::Database &db) {
        const QString sql = QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = ? AND In_Out = ?");
        out.receivables = countOf(db, sql, {year, QString::fromLatin1(portfolioSides[0].In_Out)});
        out.payables = countOf(db, sql, {year, QString::fromLatin1(portfolioSides[1].In_Out)});
    });
    counted("fact.mdb", [&](dao::Database &db) {
        const QString main = QStringLiteral("main");
        qint64 *counts[] = {&out.documents, &out.lines, &out.numbering};
        const char *tables[] = {"documentos", "detalle", "Numeracion_Documentos"};
        for (int i = 0; i < 3; ++i)
            if (hasTable(db, main, tables[i]))
                *counts[i] = countOf(db,
                    QStringLiteral("SELECT count(*) FROM %1 WHERE Ejercicio = ?")
                        .arg(dao::sqlName(QString::fromLatin1(tables[i]))),
                    {year.toInt()});
    });
    // What the other listed years' treasuries hold of its invoices.
    eachOtherTreasury(companyDir, year, [&](const QString &other, dao::Database &db) {
        if (const qint64 n = countOf(db,
                QStringLiteral(
                    "SELECT count(*) FROM movimientos WHERE Ejercicio = ? AND (FrasOut <> 0 OR FrasIn <> 0)"),
                {year});
            n > 0)
            out.keptElsewhere.emplace_back(other, n);
    });
    return out;
}

QString letGoQuestion(const YearLetGo &letGo)
{
    QStringList lines {strings::str(LetGoAsk).arg(letGo.year, text::pathText(letGo.lookedAt))};
    lines << strings::str(LetGoPortfolio, letGo.receivables).arg(letGo.receivables).arg(letGo.payables);
    const auto counted = [](strings::CountedText text, qint64 n) { return strings::str(text, n).arg(n); };
    lines << strings::str(LetGoBilling)
                 .arg(counted(LetGoDocuments, letGo.documents), counted(LetGoLines, letGo.lines),
                     counted(LetGoNumbering, letGo.numbering));
    if (!letGo.keptElsewhere.empty()) {
        lines << strings::str(LetGoKeptHeading);
        for (const auto &[other, movements] : letGo.keptElsewhere)
            lines << strings::str(LetGoKeptYear, movements).arg(other).arg(movements);
    }
    if (letGo.folderThere)
        lines << strings::str(LetGoFolderStays).arg(text::pathText(letGo.lookedAt));
    lines << QString() << strings::str(LetGoQuestion);
    return lines.join(QLatin1Char('\n'));
}

YearDeletion letYearGo(const fs::path &companyDir, const QString &year)
{
    YearDeletion out;
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir)
        return out;
    std::optional<dao::FolderLock> company;
    if (!companyTaken(companyDir, year, company, out))
        return out;
    // A let-go of it cut short off the list is finished, as every other's is.
    if (std::optional<YearDeletion> finished = finishLetGos(companyDir, year))
        return std::move(*finished);
    // A deletion of it cut short meanwhile is finished as a deletion.
    if (absenceOf(companyDir, year) != YearAbsence::FolderMissing)
        return deleteFiscalYear(companyDir, year);
    // Its place held from here to the end, whether or not its folder is
    // there: a folder put back meanwhile opens in no program, and a folder
    // short of its files that another program has open is not taken from it.
    const dao::FolderUse::Taking place = dao::FolderUse::takePlace(*yearDir, dao::FolderUse::Mode::Exclusive);
    if (place.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
        out.outcome = YearDeletion::Outcome::OpenElsewhere;
        return out;
    }
    if (!isListed(companyDir, year)) {
        out.outcome = YearDeletion::Outcome::Gone;
        return out;
    }
    // The shared files held before anything is written: a program busy in
    // them refuses the step with nothing changed, and no program reads the
    // year's rows between its going off the list and theirs.
    SharedFiles shared;
    std::unique_ptr<dao::ExclusiveFiles> held;
    if (!holdSharedFor(companyDir, shared, held, out))
        return out;
    // Back in place before anything is written: nothing is taken.
    if (yearState(*yearDir) == YearState::Whole) {
        out.outcome = YearDeletion::Outcome::BackInPlace;
        out.missingAt = *yearDir;
        return out;
    }
    // Its mark first, then off the list: a kill before that leaves the year
    // as it was, after it a year gone, whose settings file and rows the next
    // step takes if this one does not.
    const fs::path mark = letGoMark(companyDir, year);
    try {
        markLetGo(mark, year);
    } catch (const fs::filesystem_error &) {
        out.outcome = YearDeletion::Outcome::NotHeld;
        out.error = std::current_exception();
        return out;
    }
    runHook(YearDeletionStep::LetGoMarked, mark);
    if (std::exception_ptr e = Treu_Exercici_Llista(companyDir, year)) {
        // The list as it was: so is the year.
        try {
            removeMark(mark, YearStep::LetGo, year);
        } catch (const fs::filesystem_error &) {
            // Beside a listed year it changes nothing: gone with the next step.
        }
        out.outcome = YearDeletion::Outcome::Incomplete;
        out.left.push_back(e);
        return out;
    }
    runHook(YearDeletionStep::LetGoUnlisted, mark);
    letGoRest(companyDir, year, held.get(), shared, out);
    out.outcome = YearDeletion::Outcome::Deleted;
    return out;
}

OtherYearsAway::OtherYearsAway(std::vector<QString> away)
    : std::runtime_error("another listed year is away")
    , years(std::move(away))
{
}

std::vector<SettledInvoice> invoicesSettledForOtherYears(const fs::path &companyDir, const QString &year)
{
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    const fs::path tesorer = yearDir ? text::resolvePath(*yearDir / "tesorer.mdb") : fs::path();
    if (!yearDir || !text::pathExists(tesorer))
        return {};
    dao::Database db = dao::Database::open(tesorer, dao::OpenMode::ReadOnly);
    return settledIn(db, QStringLiteral("main"), companyDir, year);
}

std::vector<SettledInvoice> invoicesSettledByOtherYears(const fs::path &companyDir, const QString &year)
{
    const std::optional<fs::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir)
        return {};
    OwnInvoices own;
    openOwnInvoices(*yearDir, own);
    if (!own.db)
        return {};
    return settledByOthers(companyDir, year, own.tables, own.register_);
}

QString settledInvoiceText(const SettledInvoice &invoice)
{
    return strings::str(invoice.side == store::InvoiceSide::Issued ? SettledIssuedInvoice : SettledReceivedInvoice)
        .arg(invoice.year, invoice.number, QString::number(invoice.Ordre), invoice.partyName,
            formatAmount(invoice.amount, invoice.wholeUnits));
}

QString partyWords(store::InvoiceSide side, const QString &name, qint32 number)
{
    if (!name.trimmed().isEmpty())
        return strings::str(PartyNamed).arg(name);
    return strings::str(side == store::InvoiceSide::Issued ? ClientNumbered : SupplierNumbered).arg(number);
}

QString settledElsewhereText(const SettledInvoice &invoice)
{
    const bool issued = invoice.side == store::InvoiceSide::Issued;
    if (!invoice.held)
        return strings::str(issued ? IssuedGoneSettledElsewhere : ReceivedGoneSettledElsewhere)
            .arg(invoice.year, QString::number(invoice.Ordre),
                partyWords(invoice.side, invoice.partyName, invoice.party), invoice.heldBy,
                formatAmount(invoice.amount, invoice.wholeUnits));
    return strings::str(issued ? IssuedSettledElsewhere : ReceivedSettledElsewhere)
        .arg(invoice.year, invoice.number, QString::number(invoice.Ordre), invoice.partyName, invoice.heldBy,
            formatAmount(invoice.amount, invoice.wholeUnits));
}

std::exception_ptr Treu_Exercici_Llista(const fs::path &companyDir, const QString &year)
{
    if (year.isEmpty() || !text::pathExists(companyDir / "exercici.LST"))
        return {};
    try {
        removeYear(companyDir, year);
    } catch (const std::exception &) {
        return std::current_exception();
    }
    return {};
}

void setYearDeletionHook(YearDeletionHook hook)
{
    deletionHook = hook;
}

} // namespace shell
