#include "shell/companies/fiscal_year_create.h"

#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/other_years.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"
#include "years/year_parties.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/dao/maintenance.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "store/closes_moved.h"
#include "store/create.h"
#include "store/file_marks.h"
#include "store/kept_files.h"
#include "store/table_layouts.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using store::Failure;
using store::Failures;
using text::Currency;

namespace shell {

namespace {

fs::path fileIn(const fs::path &dir, const char *name)
{
    return text::resolvePath(dir / name);
}

bool fileExists(const fs::path &file)
{
    std::error_code ec;
    return fs::is_regular_file(text::resolvePath(file), ec);
}

// Called inside a catch block: the failure keeps the exception, for the window to word.
Failure failure(const QString &routine, const std::exception &e)
{
    return {routine, QString::fromUtf8(e.what()), std::current_exception()};
}

Failure failure(const char *routine, const std::exception &e)
{
    return failure(QString::fromLatin1(routine), e);
}

// Runs one step; its failure is noted and the next step runs all the same.
template <class Step> void step(Failures &failures, const char *routine, Step &&run)
{
    try {
        run();
    } catch (const std::exception &e) {
        failures.push_back(failure(routine, e));
    }
}

// A failure of a step that makes the new year's folder, or writes a file of
// it: told as that folder's or file's (whatever file the engine named: the
// previous year's, which a carry-over copies, or the folder the year is made
// in), in the interface language, with what went wrong there. A file another
// program kept past the wait is told as that file, with how to go on.
Failure newYearFailure(const QString &year, const fs::path &file, const std::exception_ptr &error)
{
    const QString routine = strings::str(NewYearFailure).arg(year);
    QString cause;
    try {
        std::rethrow_exception(error);
    } catch (const dao::Error &e) {
        if (dao::causeOf(e.code()) == dao::Cause::InUse)
            return {routine, QString::fromUtf8(e.what()), error};
        cause = causeText(e);
    } catch (const std::exception &e) {
        cause = causeText(e);
    } catch (...) {
        return {routine, QString(), error};
    }
    // The year's folder has the year's name, which no file of it has.
    const bool folder = text::pathText(file.filename()) == year;
    const QString told = folder ? strings::str(YearFolderNotMade).arg(year, text::pathText(file.parent_path()), cause)
                                : strings::str(YearFileNotWritten).arg(text::pathText(file.filename()), year, cause);
    return {routine, told, std::make_exception_ptr(ToldFailure(told, error))};
}

// The new year's folder or file a failure of a step on the folder it is
// made in names (fresh itself, or a file there), where it names one.
std::optional<fs::path> madeAside(const fs::path &fresh, const fs::path &yearDir, const std::exception &e)
{
    fs::path named;
    if (const auto *db = dynamic_cast<const dao::Error *>(&e))
        named = db->file();
    else if (const auto *fsError = dynamic_cast<const fs::filesystem_error *>(&e))
        named = fsError->path1();
    if (named.empty())
        return std::nullopt;
    if (named == fresh)
        return yearDir;
    if (named.parent_path() == fresh)
        return yearDir / named.filename();
    return std::nullopt;
}

// The file of the new year's folder a failure names (the file the engine
// named there, or in the previous year's folder).
fs::path failingFile(const fs::path &yearDir, const Failure &f, const char *fallback)
{
    try {
        if (f.error)
            std::rethrow_exception(f.error);
    } catch (const dao::Error &e) {
        if (!e.file().empty())
            return yearDir / e.file().filename();
    } catch (const fs::filesystem_error &e) {
        if (!e.path1().empty())
            return yearDir / e.path1().filename();
    } catch (...) {
    }
    return yearDir / fallback;
}

// Runs one step that writes `file` of the new year; its failure is the
// creation's, told as that file's.
template <class Step> void making(Failures &failures, const QString &year, const fs::path &file, Step &&run)
{
    try {
        run();
    } catch (const std::exception &) {
        failures.push_back(newYearFailure(year, file, std::current_exception()));
    }
}

// What a routine of the creation reported, each failure told as the new
// year's file it wrote (`file`, or the one its error names).
void madeOf(
    Failures &failures, const QString &year, const fs::path &yearDir, Failures reported, const char *file = nullptr)
{
    for (const Failure &f : reported)
        failures.push_back(newYearFailure(year, file ? yearDir / file : failingFile(yearDir, f, "gest.mdb"),
            f.error ? f.error : std::make_exception_ptr(std::runtime_error(f.message.toStdString()))));
}

// The files a carried year takes from the previous year whole.
constexpr const char *kCarriedRegisters = "gest.mdb";
constexpr const char *kCarriedAccounts = "Comptes.mdb";

// The year's file becomes a compacted copy of the previous year's. The copy
// is made beside it first, so the year keeps its own file when the copy fails.
void replaceByCopy(const fs::path &source, const fs::path &target)
{
    fs::path fresh = target;
    fresh += ".nuevo";
    std::error_code ec;
    fs::remove(fresh, ec);
    dao::compactDatabase(source, fresh);
    fs::rename(fresh, target);
}

// The previous year's movements belong to it: the new year starts its
// treasury with the same accounts, no movements and zero balances. A table
// the previous year's treasury does not have (a working table never made, or
// every table of a treasury another program was making as it was copied) has
// nothing to empty: the treasury's tables are completed after.
void clearTreasury(const fs::path &tesorer)
{
    dao::Database db = store::openFile(tesorer);
    dao::Transaction tx(db);
    for (const char *table : {"mayor", "movimientos", "movimientos_extracto", "otros_movimientos"}) {
        const QString name = QString::fromLatin1(table);
        if (db.tableExists(name))
            db.execute(QStringLiteral("DELETE FROM ") + dao::sqlName(name));
    }
    if (db.tableExists(QStringLiteral("entidades")))
        db.execute(QStringLiteral("UPDATE entidades SET Saldo=0"));
    tx.commit();
}

void zeroAccountBalances(const fs::path &yearDir)
{
    dao::Database db = store::openFile(fileIn(yearDir, "Comptes.mdb"));
    dao::Transaction tx(db);
    for (const store::AccountGroup &group : store::accountGroups())
        db.execute(QStringLiteral("UPDATE %1 SET Saldo=0").arg(dao::sqlName(group.table)));
    tx.commit();
}

// The previous year's registers, accounts and treasury become the new
// year's (made in `fresh`, to be `yearDir`): each failure is the new year's.
// What its balances could not count is told to be carried by hand (notice).
void carryOver(const fs::path &companyDir, const fs::path &fresh, const fs::path &yearDir, const NewYear &newYear,
    const QString &previous, Failures &failures, QStringList &notice, UnfollowedOf &unfollowed,
    std::vector<NewYearRecord> &records)
{
    const QString &year = newYear.year;
    const fs::path previousDir = text::resolvePath(companyDir / previous.toStdString());
    const auto copied = [&](const char *name) {
        if (fileExists(previousDir / name))
            making(
                failures, year, yearDir / name, [&] { replaceByCopy(fileIn(previousDir, name), fileIn(fresh, name)); });
    };
    copied(kCarriedRegisters);
    if (fileExists(companyDir / "cartera.mdb")) {
        OpenYear currency;
        currency.Moneda = newYear.currency;
        const BalanceYears balances {year, currency.wholeUnits(), previous};
        struct Side {
            CarriedBalances (*recompute)(const fs::path &, const fs::path &, const BalanceYears &);
            int notCarriedText;
            PartyKind kind;
        };
        unfollowed.year = previous;
        unfollowed.wholeUnits = YearCurrencies(companyDir).wholeUnits(previous).value_or(false);
        for (const Side &side : {Side {&Recalcula_Saldos_Clients, ClientRowsNotCarried, PartyKind::Client},
                 Side {&Recalcula_Saldos_Proveidors, SupplierRowsNotCarried, PartyKind::Supplier}}) {
            CarriedBalances carried = side.recompute(companyDir, fresh, balances);
            madeOf(failures, year, yearDir, std::move(carried.failures), "gest.mdb");
            for (const QString &away : carried.notCarried)
                notice << strings::str(side.notCarriedText).arg(away, text::pathText(lookedAtFor(companyDir, away)));
            notice << nobodyNotice(side.kind, previous, year, carried.nobodys, balances.wholeUnits);
            if (carried.record)
                records.push_back(std::move(*carried.record));
            (side.kind == PartyKind::Client ? unfollowed.clients : unfollowed.suppliers)
                = std::move(carried.unfollowed);
        }
    }
    copied(kCarriedAccounts);
    if (fileExists(previousDir / "tesorer.mdb"))
        making(failures, year, yearDir / "tesorer.mdb", [&] {
            const fs::path target = fileIn(fresh, "tesorer.mdb");
            replaceByCopy(fileIn(previousDir, "tesorer.mdb"), target);
            clearTreasury(target);
        });
}

// The new year's folder takes its place, never that of a folder there.
void putInPlace(const fs::path &fresh, const fs::path &yearDir)
{
    int rc = ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, yearDir.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A disk that cannot refuse a rename over a folder: whoever makes
        // years does it under the company's lock, which this one holds.
        if (fs::exists(yearDir))
            errno = EEXIST;
        else
            rc = ::rename(fresh.c_str(), yearDir.c_str());
    }
    if (rc != 0)
        throw fs::filesystem_error("rename", fresh, yearDir, std::error_code(errno, std::generic_category()));
}

// Another program wrote into the folder the year is made in (one of an
// older build walks every folder of the company): the year is not put in
// place with what it left there.
class WrittenByAnother : public std::runtime_error {
public:
    explicit WrittenByAnother(const fs::path &file)
        : std::runtime_error("written by another program: " + file.string())
        , m_file(file)
    {
    }
    const fs::path &file() const { return m_file; }

private:
    fs::path m_file;
};

// The names a creation gives what it makes in its folder.
bool madeByCreation(const std::string &name)
{
    if (name == kSignFile)
        return true;
    for (const char *file : store::wholeYearFiles(true))
        if (name == file)
            return true;
    return false;
}

// Throws WrittenByAnother at the first entry of the folder no creation makes.
void refuseOthersEntries(const fs::path &fresh)
{
    for (const text::FolderEntry &entry : text::folderEntries(fresh))
        if (!madeByCreation(entry.name))
            throw WrittenByAnother(fresh / entry.name);
}

// What the creation wrote without waiting for the disk goes on it: its own
// files, named as it made them (never whatever else the folder lists), and
// then the folder's entries. What another program left there stops it.
void syncMade(const fs::path &fresh)
{
    refuseOthersEntries(fresh);
    dao::syncFiles(fresh);
    refuseOthersEntries(fresh);
    dao::syncFolder(fresh);
}

// The record keeps again what it kept of the year before the creation
// noted the year's files.
void restoreMarks(const fs::path &companyDir, const QString &year, const store::FileMarks &before)
{
    dao::Database db = dao::Database::open(text::resolvePath(companyDir / "cartera.mdb"));
    dao::Transaction t(db);
    // What it was carried goes with it: it was never made.
    forgetFollowing(db, QStringLiteral("main"), year);
    store::forgetMarks(db, QStringLiteral("main"), year);
    for (const auto &[file, mark] : before)
        store::keepMark(db, QStringLiteral("main"), year, file, mark);
    t.commit();
}

CreationHook &creationHook()
{
    static CreationHook hook = nullptr;
    return hook;
}

void creationStep(CreationStep step)
{
    if (creationHook())
        creationHook()(step);
}

// One balance routine for both registers.
struct Register {
    const char *routine;
    PartyKind kind;
};

CarriedBalances recomputeBalances(
    const fs::path &companyDir, const fs::path &yearDir, const BalanceYears &years, const Register &r)
{
    CarriedBalances out;
    Failures &failures = out.failures;
    const QString routine = QString::fromLatin1(r.routine);
    try {
        // The balance field comes with the treasury; a register carried over
        // from a year that never had it gets it now, so its balance is kept.
        const store::YearContext ctx = store::YearContext::forYear(yearDir);
        store::append(failures,
            r.kind == PartyKind::Client ? store::Actualiza_Clients_Saldo(ctx) : store::Actualiza_Proveidors_Saldo(ctx));
        // What each party owed when the previous year closed, converted
        // once into the new year's currency; what that close leaves out of
        // its ledger is kept as it is read.
        CarriedInto carried = carryIntoNewYear(companyDir, years.from, years.year, years.wholeUnits, yearDir, r.kind);
        out.notCarried = std::move(carried.unread);
        out.nobodys = std::move(carried.nobodys);
        out.unfollowed = std::move(carried.unfollowed);
        out.record = std::move(carried.record);
    } catch (const std::exception &e) {
        failures.push_back(failure(routine, e));
    }
    return out;
}

} // namespace

YearSettings NewYear::settings() const
{
    YearSettings s;
    s.year = year;
    s.currency = currency;
    s.kind = shop ? 0 : 1;
    s.ivaVendes = ivaVendes;
    s.recarrec = recarrec;
    s.tipusDocs = shop ? QStringLiteral("TICKETS") : QStringLiteral("FACTURES");
    s.ivaCompres = ivaCompres;
    return s;
}

std::optional<int> firstRefusedRate(const NewYear &y)
{
    return firstRefusedRate(TypedRates {y.ivaVendes[0], y.ivaVendes[1], y.ivaVendes[2], y.recarrec[0], y.recarrec[1],
        y.recarrec[2], y.ivaCompres[0], y.ivaCompres[1], y.ivaCompres[2], y.ivaCompres[3]});
}

int listedEntry(const QStringList &entries, const QString &year)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (yearOfEntry(entries[i]) == year)
            return static_cast<int>(i);
    return -1;
}

TemplateFiles programTemplates()
{
    const ProgramFolders &f = app().folders;
    return {f.programFile(QStringLiteral("Comptes.mdb")), f.programFile(QStringLiteral("tesorer.mdb"))};
}

namespace {

// The year in place is listed with its settings, and the mark goes. Made
// from the year before (carried), what that year kept for a year after it
// away goes first, as the creation cut short would have let it go.
void listYear(const fs::path &companyDir, const NewYear &year)
{
    writeYearSettings(companyDir, year.settings());
    addToYearList(companyDir, {year.year, year.currency},
        [&](dao::Database &db) { followNewYear(db, QStringLiteral("main"), year.year, {}); });
    removeMark(creationMark(companyDir, year.year), YearStep::Placing, year.year);
}

// The year's settings file, when it is whole and names the year.
std::optional<YearSettings> settingsOf(const fs::path &companyDir, const QString &year)
{
    try {
        std::optional<YearSettings> s = readYearSettings(companyDir, year);
        if (s && s->year == year)
            return s;
    } catch (const text::ItemFileError &) {
    }
    return std::nullopt;
}

// Why the year before cannot be carried over: nullopt when it is whole.
std::optional<CreatedYear::Refused> previousRefused(const fs::path &companyDir, const QString &previous)
{
    const fs::path previousDir = text::resolvePath(companyDir / previous.toStdString());
    const YearState state = yearState(previousDir);
    if (state == YearState::Whole)
        return std::nullopt;
    if (state == YearState::Incomplete || absenceOf(companyDir, previous) == YearAbsence::FolderMissing)
        return CreatedYear::Refused::PreviousMissing;
    return CreatedYear::Refused::PreviousCutShort;
}

} // namespace

CreatedYear createFiscalYear(const fs::path &companyDir, const NewYear &year, const TemplateFiles &templates)
{
    CreatedYear out;
    const std::optional<fs::path> folder = yearFolder(companyDir, year.year);
    if (!folder) {
        out.creation.push_back({QStringLiteral("Alta_Exercici"), strings::str(7650).arg(year.year)});
        return out;
    }
    if (firstRefusedRate(year)) {
        // The year opening would read it as 0%.
        out.creation.push_back({QStringLiteral("Alta_Exercici"), strings::str(6997)});
        return out;
    }
    const fs::path &yearDir = *folder;

    // What exists is decided on the disk, with no other program making,
    // deleting or listing a year meanwhile.
    std::optional<dao::FolderLock> company;
    QStringList listed;
    try {
        company.emplace(companyDir);
        // The list whole first: a year made on a list read cut short would
        // leave the company's other years off it, and carry from none. The
        // year made is this creation's to list, even one the list lost. A
        // record that cannot be read or written (another program holds it
        // past the wait) refuses the creation: nothing is made on a list it
        // could not check.
        keepYearList(companyDir, year.year);
        for (const YearEntry &e : listedEntries(companyDir, year.year))
            listed << yearOfEntry(e.year);
    } catch (const std::exception &e) {
        out.creation.push_back(failure("Alta_Exercici", e));
        return out;
    }
    const fs::path mark = creationMark(companyDir, year.year);
    const fs::path fresh = creationAside(companyDir, year.year);
    const fs::path aside = deletionAside(companyDir, year.year);
    const fs::path letGo = letGoMark(companyDir, year.year);
    // A folder or file of a mark's name that no step of ours made stays as it is.
    for (const auto &[path, step] : {std::pair {fresh, YearStep::Creation}, std::pair {aside, YearStep::Deletion},
             std::pair {mark, YearStep::Placing}, std::pair {letGo, YearStep::LetGo}})
        if (markState(path, step, year.year) == MarkState::Foreign) {
            out.refused = CreatedYear::Refused::MarkNotOurs;
            out.mark = path;
            return out;
        }
    std::error_code ec;
    if (listed.contains(year.year)) {
        // A creation that listed the year before putting it in place (as
        // this program once did) and was cut between the two: made anew.
        if (fs::exists(fs::symlink_status(yearDir, ec))
            || absenceOf(companyDir, year.year) != YearAbsence::CreationCutShort) {
            out.refused = CreatedYear::Refused::Listed;
            return out;
        }
        try {
            removeYear(companyDir, year.year);
        } catch (const std::exception &e) {
            out.creation.push_back(failure("Alta_Exercici", e));
            return out;
        }
        listed.removeAll(year.year);
    }
    // An unlisted year whose let-go was cut after it left the list: what is
    // left of it goes first, its folder, if there, no year of the company's.
    if (markState(letGo, YearStep::LetGo, year.year) == MarkState::Ours) {
        const YearDeletion finished = letYearGo(companyDir, year.year);
        if (finished.outcome == YearDeletion::Outcome::OpenElsewhere) {
            out.refused = CreatedYear::Refused::OpenElsewhere;
            return out;
        }
        for (const std::exception_ptr &left : finished.left)
            out.creation.push_back({QStringLiteral("Alta_Exercici"), QString(), left});
        if (finished.error)
            out.creation.push_back({QStringLiteral("Alta_Exercici"), QString(), finished.error});
        if (!out.creation.empty())
            return out;
    }
    if (text::pathExists(yearDir) || fs::exists(fs::symlink_status(yearDir, ec))) {
        // An existing year's files are never replaced, whoever has it.
        dao::FolderUse::Taking use = dao::FolderUse::take(yearDir, dao::FolderUse::Mode::Exclusive);
        if (use.outcome == dao::FolderUse::Outcome::HeldElsewhere) {
            out.refused = CreatedYear::Refused::OpenElsewhere;
            return out;
        }
        if (yearState(yearDir) == YearState::Whole) {
            try {
                if (markState(mark, YearStep::Placing, year.year) == MarkState::Ours) {
                    // Put in place whole by a creation cut before it listed the year: listed now, as now asked.
                    listYear(companyDir, year);
                    out.listed = true;
                } else if (const std::optional<YearSettings> kept = settingsOf(companyDir, year.year)) {
                    // Put back after it was lost to the list: listed again as
                    // it is, the years whose invoices its treasury settles
                    // noted first.
                    noteHoldersOfYear(companyDir, year.year);
                    addToYearList(companyDir, {year.year, kept->currency});
                    out.listed = true;
                }
            } catch (const std::exception &e) {
                out.creation.push_back(failure("Alta_Exercici", e));
                return out;
            }
            if (out.listed)
                return out;
        }
        out.refused = CreatedYear::Refused::FolderExists;
        out.lookedAt = yearDir;
        return out;
    }

    // An unlisted year whose deletion was cut after it left the list: what
    // the deletion left goes first, as deleting it again would.
    if (markState(aside, YearStep::Deletion, year.year) == MarkState::Ours) {
        const YearDeletion finished = deleteFiscalYear(companyDir, year.year);
        for (const std::exception_ptr &left : finished.left)
            out.creation.push_back({QStringLiteral("Alta_Exercici"), QString(), left});
        if (finished.error)
            out.creation.push_back({QStringLiteral("Alta_Exercici"), QString(), finished.error});
        if (finished.outcome != YearDeletion::Outcome::Deleted && out.creation.empty())
            out.creation.push_back({QStringLiteral("Alta_Exercici"), text::pathText(aside)});
        if (!out.creation.empty())
            return out;
    }

    // The year before is carried over only whole: never a new year made
    // from part of it.
    const QString previous = QString::number(year.year.toInt() - 1);
    const bool first = listed.isEmpty();
    const bool carried = listed.contains(previous);
    if (carried) {
        if (const std::optional<CreatedYear::Refused> why = previousRefused(companyDir, previous)) {
            out.refused = *why;
            out.previous = previous;
            out.lookedAt = text::resolvePath(companyDir / previous.toStdString());
            return out;
        }
    }

    // The year it is made from opens first at what its own year before
    // closes, whatever was entered there since.
    if (carried && text::pathExists(companyDir / "cartera.mdb")) {
        try {
            out.carriedLate = carryClosesUpTo(companyDir, previous);
        } catch (const std::exception &e) {
            out.creation.push_back(failure("Alta_Exercici", e));
            return out;
        }
    }

    // Made where no program looks for a year, signed as the creation's
    // first: what a cut creation of it left there goes first.
    try {
        removeMark(fresh, YearStep::Creation, year.year);
        removeMark(mark, YearStep::Placing, year.year);
    } catch (const std::exception &e) {
        out.creation.push_back(failure("Alta_Exercici", e));
        return out;
    }
    const auto dropMark = [&] {
        try {
            removeMark(mark, YearStep::Placing, year.year);
        } catch (const fs::filesystem_error &) {
            // Beside no year in place and off the list, it names nothing.
        }
    };
    // The new year's files, each opened once for every step that makes,
    // fills or marks it, and let go before the year is put in place.
    std::optional<store::KeptFiles> kept;
    // What the company's record is to keep of what the year was carried.
    std::vector<NewYearRecord> records;
    // What the company's record kept of the year, once the creation noted
    // the year's files there: kept again where the year is not made.
    std::optional<store::FileMarks> marksBefore;
    const auto giveUp = [&] {
        kept.reset();
        if (marksBefore) {
            try {
                restoreMarks(companyDir, year.year, *marksBefore);
            } catch (const std::exception &) {
                // Marks of a year not listed nor in place name nothing: a
                // year made later notes its own over them.
            }
        }
        out.notice.clear(); // nothing was made to carry anything to
        out.unfollowed = {};
        fs::remove_all(fresh, ec);
        dropMark();
        return out;
    };
    making(out.creation, year.year, yearDir, [&] {
        fs::create_directory(fresh);
        writeSign(fresh / kSignFile, YearStep::Creation, year.year);
    });
    const dao::FolderUse::Taking held = dao::FolderUse::take(fresh, dao::FolderUse::Mode::Exclusive);
    if (!out.creation.empty())
        return giveUp();

    kept.emplace(fresh);
    // The year's databases: a year without one of them could not be worked in.
    // A carried year's registers and accounts are the previous year's files
    // copied whole over what would be made here: only a file the previous
    // year lacks is made empty.
    const fs::path previousDir = text::resolvePath(companyDir / previous.toStdString());
    const auto copiedOver = [&](const char *file) { return file && carried && fileExists(fileIn(previousDir, file)); };
    using Creator = store::Failures (*)(const fs::path &);
    const std::pair<Creator, const char *> creators[]
        = {{store::Crea_Clients, kCarriedRegisters}, {store::Crea_Proveidors, kCarriedRegisters},
            {store::Crea_Compres, kCarriedAccounts}, {store::Crea_Serveis, kCarriedAccounts},
            {store::Crea_Tributs, kCarriedAccounts}, {store::Crea_Personal, kCarriedAccounts},
            {store::Crea_Amortitzacions, kCarriedAccounts}, {store::Crea_Inversions, kCarriedAccounts},
            {store::Crea_Ingresos, kCarriedAccounts}, {store::Crea_FrasIN, nullptr}, {store::Crea_FrasOUT, nullptr}};
    for (const auto &[creator, copied] : creators)
        if (!copiedOver(copied))
            madeOf(out.creation, year.year, yearDir, creator(fresh));
    if (!out.creation.empty())
        return giveUp();

    // A template the program folder cannot give leaves the year without its
    // rows, told; a file of the year that cannot take them leaves no year.
    // The chart of a carried year is the previous year's (the new year has
    // no treasury yet for the template's bank accounts).
    for (const Failure &f : copiedOver(kCarriedAccounts) ? Failures {} : Copia_Plantilles_Exercici(fresh, templates)) {
        bool fromTemplate = false;
        try {
            if (f.error)
                std::rethrow_exception(f.error);
        } catch (const dao::Error &e) {
            std::error_code same;
            fromTemplate = fs::equivalent(e.file(), templates.comptes, same)
                || fs::equivalent(e.file(), templates.tesorer, same) || e.file() == templates.comptes
                || e.file() == templates.tesorer;
        } catch (...) {
        }
        if (fromTemplate)
            out.completion.push_back(f);
        else
            madeOf(out.creation, year.year, yearDir, {f}, "Comptes.mdb");
    }

    // Balances start at zero when the year is the company's first or follows a
    // listed year; a year after a gap keeps what its templates gave it.
    if (carried)
        carryOver(companyDir, fresh, yearDir, year, previous, out.creation, out.notice, out.unfollowed, records);
    out.carriedOver = carried && out.creation.empty();
    if (out.creation.empty() && (first || carried))
        making(out.creation, year.year, yearDir / "Comptes.mdb", [&] { zeroAccountBalances(fresh); });
    // With the treasury on, a year is whole with its treasury: made (or
    // completed, a carried one) as its first opening would, before any
    // program sees the year.
    const std::vector<const char *> needed = yearFiles(companyDir);
    if (out.creation.empty() && std::find_if(needed.begin(), needed.end(), [](const char *f) {
            return std::string_view(f) == "tesorer.mdb";
        }) != needed.end()) {
        store::YearContext made = store::YearContext::forYear(fresh);
        made.TresoreriaActiva = true;
        made.str = [](int n) { return strings::str(n); };
        madeOf(out.creation, year.year, yearDir, store::Crea_Tesoreria(made), "tesorer.mdb");
    }
    if (out.creation.empty() && yearState(fresh, needed) != YearState::Whole)
        out.creation.push_back(newYearFailure(year.year, yearDir,
            std::make_exception_ptr(
                fs::filesystem_error("create", yearDir, std::make_error_code(std::errc::no_such_file_or_directory)))));
    if (!out.creation.empty())
        return giveUp();

    // Put in place whole, then listed: never a listed year without its
    // folder. A kill between the two leaves the mark, and the next creation
    // lists the year it finds in place; a failure undoes what was done.
    const fs::path settings = text::resolvePath(companyDir / (year.year + QStringLiteral(".DAT")).toStdString());
    bool settingsWritten = false;
    try {
        // Its files' marks kept by the company's record before the year is
        // in place: a copy put in its place later is known by them; and
        // what it was carried, where it was carried from the year before.
        marksBefore = store::markNewYear(companyDir, year.year, fresh, [&](dao::Database &db) {
            if (out.carriedOver)
                for (const NewYearRecord &record : records)
                    keepNewYear(db, QStringLiteral("main"), record);
        });
        kept.reset();
        creationStep(CreationStep::Syncing);
        // Written without waiting for the disk while no program looked here.
        syncMade(fresh);
        writeSign(mark, YearStep::Placing, year.year);
        writeYearSettings(companyDir, year.settings());
        settingsWritten = true;
        creationStep(CreationStep::Marked);
        putInPlace(fresh, yearDir);
        dao::syncFolder(companyDir);
    } catch (const WrittenByAnother &e) {
        out.creation.push_back({strings::str(NewYearFailure).arg(year.year),
            strings::str(YearWrittenByAnother).arg(year.year, text::pathText(e.file().filename()))});
        if (settingsWritten)
            fs::remove(settings, ec);
        return giveUp();
    } catch (const std::exception &e) {
        // What was made aside, or its place, is named as the year's folder or file.
        const std::optional<fs::path> made = madeAside(fresh, yearDir, e);
        out.creation.push_back(made ? newYearFailure(year.year, *made, std::current_exception())
                                    : failure(strings::str(NewYearFailure).arg(year.year), e));
        if (settingsWritten)
            fs::remove(settings, ec);
        return giveUp();
    }
    // Held alone since it was made: no program has seen it. Taken back
    // aside, or left in place with its mark for the next creation to list.
    const auto takeBack = [&] {
        if (fs::rename(yearDir, fresh, ec); !ec) {
            fs::remove(settings, ec);
            return giveUp();
        }
        return out;
    };
    // In place the creation's sign is no file of the year's.
    fs::remove(yearDir / kSignFile, ec);
    creationStep(CreationStep::InPlace);
    // Made in the gap before a year of the company's: that year follows this
    // one from now on. Made from the year before, it moves by what the year
    // before moved since it was last carried; made afresh, it takes its
    // openings as carried from this one as they stand, before any program
    // works in it.
    std::optional<QString> later;
    for (const QString &y : listed)
        if (y > year.year && (!later || y < *later))
            later = y;
    bool toTake = false;
    try {
        addToYearList(companyDir, {year.year, year.currency}, [&](dao::Database &db) {
            const QString main = QStringLiteral("main");
            followNewYear(db, main, year.year, records);
            if (later)
                for (const store::InvoiceSide side : {store::InvoiceSide::Issued, store::InvoiceSide::Received})
                    if (const std::optional<Follows> f = followsOf(db, main, side, *later);
                        !f || f->before != year.year) {
                        store::noteClosesMoved(db, main, side, year.year, store::kPartsToTake);
                        toTake = true;
                    }
        });
    } catch (const std::exception &e) {
        out.creation.push_back(failure(strings::str(NewYearFailure).arg(year.year), e));
        return takeBack();
    }
    dropMark();
    out.listed = true;
    if (toTake) {
        try {
            establishCarries(companyDir);
        } catch (const std::exception &) {
            // Not taken yet: the first carry of the year takes them as they stand.
        }
    }
    return out;
}

void setCreationHook(CreationHook hook)
{
    creationHook() = hook;
}

Failures Copia_Plantilles_Exercici(const fs::path &yearDir, const TemplateFiles &templates)
{
    Failures failures;
    const auto copyRows = [&](dao::Database &to, dao::Database &from, const QString &table, const char *columns) {
        step(failures, "Copia_Plantilles_Exercici", [&] {
            const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','));
            dao::Recordset rows = from.openRecordset(QStringLiteral("SELECT * FROM ") + dao::sqlName(table));
            dao::Transaction tx(to);
            dao::Statement insert = to.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(dao::sqlName(table), names.join(QLatin1Char(',')),
                                                       QStringLiteral("?,").repeated(names.size()).chopped(1)));
            for (; !rows.eof(); rows.moveNext()) {
                dao::Params values;
                for (const QString &name : names)
                    values.push_back(rows.field(name));
                insert.bind(values).execute();
            }
            tx.commit();
        });
    };

    // The year's files through the creation's kept files: made aside, their
    // commits wait for no disk until the year is put in place.
    step(failures, "Copia_Plantilles_Exercici", [&] {
        dao::Database year = store::openFile(fileIn(yearDir, "Comptes.mdb"));
        dao::Database chart = dao::Database::open(templates.comptes, dao::OpenMode::ReadOnly);
        for (const store::AccountGroup &group : store::accountGroups())
            copyRows(year, chart, group.table, "Grup,NomGrup,NomCompte,Tipus");
    });
    // Bank accounts go only into a treasury the year already has: the
    // treasury set-up makes it, with its cash account, when the year is first
    // worked in with the treasury on.
    if (fileExists(yearDir / "tesorer.mdb"))
        step(failures, "Copia_Plantilles_Exercici", [&] {
            dao::Database year = store::openFile(fileIn(yearDir, "tesorer.mdb"));
            dao::Database treasury = dao::Database::open(templates.tesorer, dao::OpenMode::ReadOnly);
            copyRows(year, treasury, QStringLiteral("entidades"), "Grup,entidad,ccc");
        });
    return failures;
}

CarriedBalances Recalcula_Saldos_Clients(const fs::path &companyDir, const fs::path &yearDir, const BalanceYears &years)
{
    return recomputeBalances(companyDir, yearDir, years, {"Recalcula_Saldos_Clients", PartyKind::Client});
}

CarriedBalances Recalcula_Saldos_Proveidors(
    const fs::path &companyDir, const fs::path &yearDir, const BalanceYears &years)
{
    return recomputeBalances(companyDir, yearDir, years, {"Recalcula_Saldos_Proveidors", PartyKind::Supplier});
}

} // namespace shell
