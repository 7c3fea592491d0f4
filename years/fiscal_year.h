// What every road of a company's fiscal years shares: the year text, which
// names the year's folder and files, the year of a list entry, where a
// year's folder is and what the steps on a year leave beside it.
#pragma once

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "shell/settings/settings_files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace shell {

// Text number of a step refused while a year is away: %1 the year, %2 where its folder was looked for.
inline constexpr int YearAwayForStep = 9924;

// A year names a folder and files of the company: it must be exactly four
// digits before any path is made of it.
bool isYearText(const QString &year);

// The year of an entry of the fiscal-year list: its first four characters.
// Every step reads an entry so, and a deletion removes every entry it reads
// as its year.
QString yearOfEntry(const QString &entry);

// The year's folder in the company folder; nullopt for a text that is no year.
std::optional<std::filesystem::path> yearFolder(const std::filesystem::path &companyDir, const QString &year);

// A folder, or a symbolic link to one (a year moved to another disk and
// linked back): a year's folder for every step.
bool isFolder(const std::filesystem::path &path);

// The years whose folders are in the company folder now, whatever the year
// list says, earliest first.
std::vector<QString> yearsOnDisk(const std::filesystem::path &companyDir);

// The years the company's list names, each once, in the list's order: the
// company's years for every step that reads other years (a folder on disk
// that the list does not name is no year of the company's, whatever left
// it there). A list that is not whole is no answer: one that lacks a year
// the company's record names (store/company_years.h), or, where the company
// keeps no record, that names none of the years whose folders are there
// (read empty, or cut short, as another program writes it in place), is
// read again a few moments apart until it is whole. Throws
// text::ItemFileError when the list cannot be read, or is still not whole:
// YearListLacks (%1 the years it lacks) or YearListNamesNoYear, after the
// list's path, in the interface language; and, naming cartera.mdb, when the
// record cannot be read (another program holds it past the wait): no step
// decides on a list it could not check.
inline constexpr int YearListNamesNoYear = 1800;
inline constexpr strings::CountedText YearListLacks {1801, 1802};
std::vector<QString> listedYears(const std::filesystem::path &companyDir);
// The same, each year's entry with the currency the list gives it. `except`
// may be missing from the list: a creation of that year decides on it.
std::vector<YearEntry> listedEntries(const std::filesystem::path &companyDir, const QString &except = {});
// Under the company's lock (every change of the list): a list that lacks
// years the company's record names, still so when read again a few moments
// apart, is written whole again: a year the record names whose settings file
// is there (a year the list lost, as another program rewrote it) listed
// again, one without it (deleted or let go by hand, or by an older build)
// no longer noted. The years listed again, earliest first. Throws
// text::ItemFileError (the list cannot be read), dao::Error (the record),
// std::filesystem::filesystem_error.
// `except` is never listed again here: a creation of that year decides on it.
std::vector<QString> completeYearList(const std::filesystem::path &companyDir, const QString &except = {});
// At an opening or a creation, under the company's lock: the company's
// record of its years started from its list where it keeps none yet, then
// the list completed (completeYearList()). The years listed again.
std::vector<QString> keepYearList(const std::filesystem::path &companyDir, const QString &except = {});
// The company's years as its windows list them: the list, read again and
// mended from the company's record where it is not whole (keepYearList()),
// then read as it stands. What could not be checked is said, never taken
// for the years the company has.
struct ShownYears {
    std::vector<YearEntry> entries; // as far as the list can be read
    std::vector<QString> listedAgain; // years the list had lost, listed again
    QString unchecked; // why the list could not be checked, in the interface language; empty where it was
    // What the user is told of it, a text a box each; empty for nothing.
    QStringList told() const;
};
ShownYears shownYears(const std::filesystem::path &companyDir);
// What an opening tells of the years listed again; empty for none.
QString yearsListedAgainText(const std::vector<QString> &years);
inline constexpr strings::CountedText YearsListedAgain {1804, 1805};
// A creation lists its year, under the company's lock: the list completed
// first, so that no year it names goes, then the entry added and the year
// noted in the company's record. False where the year was listed already.
// alsoNote writes, in the transaction that notes it (on cartera.mdb as
// main), what becomes true as it is the company's.
bool addToYearList(const std::filesystem::path &companyDir, const YearEntry &entry,
    const std::function<void(dao::Database &db)> &alsoNote = {});
// Whether the list names the year; a list that cannot be read names it, so
// that nothing is told gone that may not be.
bool isListed(const std::filesystem::path &companyDir, const QString &year);

// The files a year's folder holds when whole (store::wholeYearFiles()), by
// the company's treasury switch (its tesorer.cfg).
std::vector<const char *> yearFiles(const std::filesystem::path &companyDir);

// What a year's folder holds. A year is made whole in a folder of its own
// and put in place at once, and a deletion moves the folder aside before it
// touches anything: no step leaves a year's folder in place short of a file
// it needs.
enum class YearState {
    Whole, // every file yearFiles() names
    Incomplete, // in place, short of a file the year needs: its files are not all there (a disk not mounted,
                // files moved by hand, an older program's deletion): away, never taken for a deletion
    Missing, // no folder
};
// Of a year's folder in its company folder (the folder above it).
YearState yearState(const std::filesystem::path &yearDir);
YearState yearState(const std::filesystem::path &yearDir, const std::vector<const char *> &needed);
// Whether the year's folder is where the list says (the year's name in the
// company folder), whole with the files needed (yearFiles()): each file
// looked for on the disk, nothing taken from an earlier look.
bool yearInPlace(const std::filesystem::path &companyDir, const QString &year, const std::vector<const char *> &needed);

// What a step reads of the years it looks at, and so what a year's folder
// must hold to be in place for it. Each file is looked for at every look:
// a step looks only for what it reads.
enum class YearReads {
    Whole, // the year itself (its invoices, its register, its rows): every file yearFiles() names
    Treasury, // what every year collected or paid: its treasury where the company keeps one (tesorer.cfg), else Whole
};

// yearInPlace() of a company's years, each looked at once, and the year
// list read once: a step that decides several things on the years (an
// opening's backup and its word on the years away; an undo's years away,
// listed and let go) decides them all on one look. The treasury switch is
// read only where a year lacks its treasury: a folder holding it is in
// place whatever the switch says.
class YearsInPlace {
public:
    explicit YearsInPlace(std::filesystem::path companyDir);
    // Whole.
    bool operator()(const QString &year);
    bool operator()(const QString &year, YearReads reads);
    const std::filesystem::path &companyDir() const { return m_companyDir; }
    // The years the list names (listedYears()) as this look read it;
    // nullopt where it cannot be read.
    const std::optional<std::vector<QString>> &listed();
    // isListed() on this look: a list that cannot be read names every year.
    bool isListed(const QString &year);
    // The same for a step that decides which years the company has (a later
    // year to carry into, the years whose closes or collections it reads):
    // a list that cannot be read, or is not whole, is no answer, and refuses
    // the step (throws the text::ItemFileError listedYears() threw).
    const std::vector<QString> &years();
    bool has(const QString &year);

private:
    // The company's treasury switch, read once a look where it decides.
    bool treasuryOn();

    std::filesystem::path m_companyDir;
    std::optional<bool> m_treasury;
    // Each year once for each kind of read: a company of many years is
    // looked at year by year, again and again.
    struct Seen {
        std::optional<bool> whole, treasury;
    };
    std::map<QString, Seen> m_seen;
    bool m_listRead = false;
    std::optional<std::vector<QString>> m_listed;
    std::exception_ptr m_listError;
};

// Where a deletion moves the year's folder before it removes its files: a
// name no program takes for a year. The deletion removes it last, once the
// year is off the list: while it is there, the deletion was cut short.
std::filesystem::path deletionAside(const std::filesystem::path &companyDir, const QString &year);

// Where a creation makes the year before it puts it in place and lists it.
std::filesystem::path creationAside(const std::filesystem::path &companyDir, const QString &year);
// A mark beside the year while a creation puts it in place and lists it: a
// year found in place, unlisted, beside it is one whose creation was cut
// between the two, which the next creation of it finishes.
std::filesystem::path creationMark(const std::filesystem::path &companyDir, const QString &year);
// A folder beside the year while the user's letting it go takes it off the
// company: listed beside it, the year is as it was (the step got no
// further); off the list, the year is gone and what is left of it (its
// settings file, its rows of the shared files) goes with the next step.
std::filesystem::path letGoMark(const std::filesystem::path &companyDir, const QString &year);

// The steps that leave a mark of their own beside a year, each known by its
// sign: a file the step writes before anything else, naming the step, the
// year and the folder (or, for a file mark, the file) it was written in, by
// its identity on the disk. A copy of the folder or of the sign is no mark
// of the program's: the program empties or removes a mark only where its
// sign shows that the step made it, there.
enum class YearStep {
    Deletion, // deletionAside(): the year's folder, the sign written into it before it is moved
    Creation, // creationAside(): the folder the year is made in, the sign its first file
    Placing, // creationMark(): a file, its content the sign
    LetGo, // letGoMark(): a folder made for it, the sign its only file
};
// The sign's file in a folder a step marks. It is no file of the year's: no
// copy nor count of the year's files takes it.
inline constexpr const char *kSignFile = ".velmora-paso";
bool isSignFile(const std::filesystem::path &file);
// Writes the sign (into the folder's sign file, or as the mark file itself)
// and puts it on the disk. Throws std::filesystem::filesystem_error.
void writeSign(const std::filesystem::path &file, YearStep step, const QString &year);

enum class MarkState {
    None, // nothing of that name
    Ours, // the step's own, its sign in it
    Empty, // holds nothing (an empty folder or file, a link to nothing): a step cut as it began or ended; nothing
           // of anyone's is lost with it
    Foreign, // anything else: no step of the program's made it, and it is left as it is
};
MarkState markState(const std::filesystem::path &mark, YearStep step, const QString &year);

// Removes the plain files of a mark that is the step's own, but for its
// sign; for a link, in the folder it points to. Throws
// std::filesystem::filesystem_error.
void emptyMark(const std::filesystem::path &mark);
// Removes a mark that is the step's own or holds nothing: its files, its
// sign last, then the folder (for a link, the folder it points to, then the
// link). A mark of another's is left whole: false. Throws
// std::filesystem::filesystem_error (a folder inside it keeps it).
bool removeMark(const std::filesystem::path &mark, YearStep step, const QString &year);

// Why a listed year's folder is not in its place, or holds none of its files.
enum class YearAbsence {
    DeletionCutShort, // its deletion's own mark (deletionAside()) holds it
    CreationCutShort, // made whole aside (creationAside()) and listed, not yet put in place
    FolderMissing, // no step's mark: moved, renamed, on a disk not there, whatever the portfolio holds
};
// To be judged under the company's lock, which every creation and deletion
// holds.
YearAbsence absenceOf(const std::filesystem::path &companyDir, const QString &year);

// The years whose rows of the company's portfolio are out of reach: a year
// listed (or being deleted) whose folder is not in place, or holds none of
// its files, and a year a let-go cut short took off the list. No program
// posts, stages or collects them: the year is being deleted, or its folder
// is missing and its invoices with it. A row without a year, or of a year
// this company never listed, stays within reach. Looks at the disk once a
// year.
class YearsAway {
public:
    explicit YearsAway(std::filesystem::path companyDir);
    // On a look a step took already, which this adds to.
    explicit YearsAway(YearsInPlace &look);
    bool operator()(const QString &year);

private:
    std::shared_ptr<YearsInPlace> m_own;
    YearsInPlace *m_look;
    std::vector<std::pair<QString, bool>> m_seen;
};

// The listed years, but `except`, whose folder is missing or holds none of
// its files with no mark of a step's (absenceOf() FolderMissing): a step that
// must read what every year holds (a deletion's checks, a save that counts
// every year's collections) refuses while there is one, naming it. A year
// whose deletion or creation was cut short holds nothing of another's. A
// list that cannot be read is read as empty here: the steps that read it
// fail on it themselves. Earliest first.
std::vector<QString> yearsMissing(const std::filesystem::path &companyDir, const QString &except = {});
// The same among the years of among alone.
std::vector<QString> yearsMissing(
    const std::filesystem::path &companyDir, const QString &except, const std::vector<QString> &among);

// One look at the company's listed years but `except` (those of `among`
// alone, where given), earliest first: the years in place for what the step
// reads of them (YearsInPlace), and those away (yearsMissing()). What a step
// reads of the other years and its word on the years away come from one
// such look. A list that cannot be read, or is not whole, is no answer:
// throws SaveRefused, its words the list's (listedYears()).
struct YearsLook {
    std::vector<QString> inPlace, away;
};
YearsLook lookAtYears(const std::filesystem::path &companyDir, const QString &except,
    const std::optional<std::vector<QString>> &among = std::nullopt, YearReads reads = YearReads::Whole);
// The same on a look a step took already.
YearsLook lookAtYears(YearsInPlace &look, const QString &except,
    const std::optional<std::vector<QString>> &among = std::nullopt, YearReads reads = YearReads::Whole);

// A listed year away as the user is told it: the year, and where its folder
// was looked for.
struct AwayYear {
    QString year;
    std::filesystem::path lookedAt;
    friend bool operator==(const AwayYear &, const AwayYear &) = default;
};
std::filesystem::path lookedAtFor(const std::filesystem::path &companyDir, const QString &year);
// The listed years but `except` that the steps reading every year's
// collections and payments wait for (YearReads::Treasury): the opening's
// word on the years away.
std::vector<AwayYear> awayYears(const std::filesystem::path &companyDir, const QString &except = {});
// The same, on the look a step took already.
std::vector<AwayYear> awayYears(YearsInPlace &look, const QString &except);

// The refusal of a step that reads what every year collected or paid while
// a listed year but `except` is away for it (YearReads::Treasury), in the
// interface language, naming the first such year and where its folder was
// looked for: told before any question, as the step itself refuses
// (OtherYears::connections()). nullopt when none is.
std::optional<QString> refusalForYearsAway(const std::filesystem::path &companyDir, const QString &except);
// The same on the look a step took already.
std::optional<QString> refusalForYearsAway(YearsInPlace &look, const QString &except);

} // namespace shell
