// Opening a fiscal year of the open company: the backup of its files, its
// settings read into the open-year state, the year folder made the working
// folder, and the upgrade run of its databases. The windows that follow
// (month locks, main window, quick view) are the fiscal-year window's part.
#pragma once

#include "shell/common/state.h"
#include "shell/companies/years_put_back.h"
#include "store/store_context.h"
#include "years/fiscal_year.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

namespace shell {

// The year's settings file <year>.DAT of the company folder as the open-year
// state: the rates read from their typed text (a rate that is no number is 0)
// with their "." copies. nullopt when the file is missing, holds fewer than
// its fourteen items or names no four-digit year.
std::optional<OpenYear> readOpenYear(const std::filesystem::path &companyDir, const QString &year);

// Writes the year's settings file anew, for a year whose file is missing or
// cut short: the year, its currency as the year list has it (else "Euros"),
// the business type the file still tells (else a business that issues
// invoices) and the rates a new year proposes. The user corrects the rates
// in the company data window. Throws text::ItemFileError when the file
// cannot be written.
void restoreYearSettings(const std::filesystem::path &companyDir, const QString &year);

// Copies the year's files and the company's files into the company's bkp
// folder: the first time into bkp/copia_v4/<year> (and the company files into
// bkp/copia_v4), later into bkp/<weekday>/<year> (company files into
// bkp/<weekday>), weekday 1 Monday to 7 Sunday. A later copy replaces the one
// of the same weekday; the other years' copies stay. Each copy is made whole
// aside and switched in at once: a failure or a kill leaves the previous copy
// (or no first copy at all), never part of one. Plain files only, never a
// database's journal, a step's mark or the settings file of a year not in
// place (being made or deleted, or away); the databases of the year and the
// company are copied as they all stood at one moment, while other programs
// may be saving. A plain file another program removed since the folder was
// listed is left out and told among the failures, as its user knows it
// (a year's settings by the year); the copy stands without it.
store::Failures Copia_Seguretat(const std::filesystem::path &companyDir, const QString &year, int weekday);
// The same, on the look at the company's years the opening took.
store::Failures Copia_Seguretat(const QString &year, int weekday, YearsInPlace &look);

// Text numbers of an opening refused, %1 the year.
inline constexpr int YearBeingDeleted = 9872;
inline constexpr int YearGone = 9873;
inline constexpr int YearIncomplete = 9888;
inline constexpr int YearCreationCutShort = 9890;
inline constexpr int YearFolderMissing = 9891; // %2 where the folder was looked for
// Text numbers of the opening's word on the other years away.
inline constexpr int YearsAwayAtOpening = 9819;
inline constexpr int YearAwayLine = 9820; // %1 the year, %2 where its folder was looked for
inline constexpr int StepsWaitingForAway = 9821;
// Text number of a file the backup left out: gone since it was listed, %1
// what it was (BackupYearSettings with the year, or BackupFileNamed with the
// file's name).
inline constexpr int BackupFileGone = 9898;
inline constexpr int BackupYearSettings = 9926;
inline constexpr int BackupFileNamed = 9927;

enum class YearOpening {
    Opened,
    NotAYear, // the year text is not four digits
    NoSettings, // the settings file is missing or short: the state is left as it was
    BeingDeleted, // another program holds the year alone (deleting it, compacting...): the state is left as it was
    Gone, // the year not listed (another program deleted it or let it go), its folder there or not
    Incomplete, // its deletion was cut short: deleting it again finishes it
    CreationCutShort, // listed, made aside, not put in place: creating it again makes it
    FolderMissing, // listed, its folder missing or without its files with no step's mark (absenceOf()): untouched
};

struct OpenedYear {
    YearOpening outcome = YearOpening::NotAYear;
    store::Failures backup; // the opening goes on without them
    store::Failures upgrade;
    std::filesystem::path missingAt; // FolderMissing: where the folder was looked for
    std::vector<AwayYear> away; // Opened: the other listed years away (awayYears()), told once
    // Opened: the years put in place by hand that the check of the company's
    // record found (checkYearsPutBack()), told once.
    std::vector<YearPutBack> putBack;
    // Opened: the years the company never had whose rows an import brought
    // without noting their currency (carriedCurrenciesUnknown()), for the
    // user to say, earliest first.
    std::vector<QString> currenciesUnknown;
    // Opened: what bringing the year's openings up to what the years before
    // close told (carryClosesUpTo()), or, where a year it needs could not be
    // read, that the openings may lag and why.
    QStringList carried;
    QString carryLags;
    // Opened: the years the list lacked that the company's record names,
    // listed again (keepYearList()), told once.
    std::vector<QString> listedAgain;
};

// The one message of an opening that names the years away, where each was
// looked for and the steps that wait for them; empty when none is away.
QString awayAtOpeningText(const std::vector<AwayYear> &away);

// Opens the year of the company open in app(): the year's folder held in use
// (OpenCompany::yearInUse) so that no program deletes it meanwhile; a year
// whose deletion or creation was cut short (yearState(), or listed with its
// folder gone, absenceOf() judged under the company's lock) is never
// opened, nor one whose folder is missing; settings,
// what killed copies and saves left (the import's copies completed,
// super-journals no program uses removed), backup (on today's weekday unless
// one is given), the open-year state with DirExercici the year folder, the
// upgrade run, the check of the years' treasuries read again against
// what the company holds of their years, the year's openings brought up to
// what the years before close, and the look for the years an import brought
// whose currency nothing tells.
OpenedYear openFiscalYear(const QString &year);
OpenedYear openFiscalYear(const QString &year, int weekday);

// What the steps of a year's opening could not do, the main window's load
// among them: noted as they happen, taken (and so shown) once when the year
// is open.
void noteOpeningFailures(store::Failures failures);
store::Failures takeOpeningFailures();

// Whether the opening shows the quick view: the program folder's splash.cfg
// says 1, or there is no such file.
bool quickViewWanted();

} // namespace shell
