// Creating a fiscal year of the open company: its folder and databases, the
// account and bank templates, the carry-over of the previous year (registers,
// accounts and treasury, with each balance opening at the previous year's close), its
// settings file with the VAT and surcharge rates, and its entry in the list.
#pragma once

#include "shell/settings/settings_files.h"
#include "shell/settings/typed_rates.h"
#include "store/store_context.h"
#include "years/carry.h"
#include "years/ledger_close.h"
#include "years/new_year.h"
#include "years/year_parties.h"

#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

namespace shell {

// What the new-year panel gives: the year, the rates as typed, the business
// type and the currency. The initial values are the panel's defaults: the
// rates in force (general, reduced, super-reduced, with their surcharges).
struct NewYear {
    QString year;
    QString currency = QStringLiteral("Euros");
    bool shop = false; // a shop under the surcharge that records tickets
    std::array<QString, 3> ivaVendes {QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("4")};
    std::array<QString, 3> recarrec {QStringLiteral("5,2"), QStringLiteral("1,4"), QStringLiteral("0,5")};
    std::array<QString, 4> ivaCompres {
        QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("4,5")};

    // The year's settings file: "TICKETS" and kind 0 for a shop, "FACTURES" and 1 otherwise.
    YearSettings settings() const;
};

// The first of the ten rates (0 to 9, in the order of the settings file)
// that is no usable rate (typedRate); nullopt when all are.
std::optional<int> firstRefusedRate(const NewYear &year);
// The first entry of the list that names the year (its first four characters); -1 when none.
int listedEntry(const QStringList &entries, const QString &year);

// Where new years take their account groups and bank accounts from.
struct TemplateFiles {
    std::filesystem::path comptes; // the chart of accounts, Comptes.mdb
    std::filesystem::path tesorer; // the bank and cash accounts, tesorer.mdb
};
// The templates of the program folder.
TemplateFiles programTemplates();

// Text numbers of a creation refused because the year exists, %1 the year.
inline constexpr int YearAlreadyListed = 9882;
inline constexpr int YearFolderExists = 1744; // %2 where the folder is
inline constexpr int YearOpenWhileCreated = 9884;
// Text numbers of a creation refused because of the year before it: %1 the
// year, %2 the year before, %3 (missing) where its folder was looked for.
inline constexpr int PreviousYearMissing = 9920;
inline constexpr int PreviousYearCutShort = 9921;
// The line of a failure of the new year's file, %1 the year (its cause follows).
inline constexpr int NewYearFailure = 9925;
// Such a cause: the year's folder not made (%1 the year, %2 the company
// folder, %3 what went wrong), a file of it not written (%1 the file, %2 the
// year, %3 what went wrong).
inline constexpr int YearFolderNotMade = 1742;
inline constexpr int YearFileNotWritten = 1743;
// A creation that found another program's file in the folder it made the
// year in, and gave up: %1 the year, %2 the file.
inline constexpr int YearWrittenByAnother = 1560;
// The word of a year made whole whose balances leave rows out, %1 the year;
// the rows follow, one a line.
inline constexpr int CreatedLeavingRowsOut = 1412;

struct CreatedYear {
    // Why a year with a good text and rates was not made: it exists already.
    enum class Refused {
        No,
        Listed, // the company's year list names it
        FolderExists, // its folder is in the company folder, listed or not (lookedAt)
        OpenElsewhere, // its folder is there and another program has the year open
        PreviousMissing, // the year before is listed, its folder missing or without its files (previous, lookedAt)
        PreviousCutShort, // the year before is listed, its deletion or creation cut short (previous)
        MarkNotOurs, // a folder or file of a step's mark's name that no step made (mark), left as it is
    };
    Refused refused = Refused::No;
    QString previous;
    std::filesystem::path lookedAt;
    std::filesystem::path mark;
    // What kept the year from being made (an unusable year text, the
    // company's lock, a file of the new year that could not be made or
    // written, its carry-over included, each named as the new year's file
    // with what went wrong): nothing of it is left, and creating it again
    // makes it.
    store::Failures creation;
    // What the year lacks although it was made and listed: the rows of a
    // template of the program folder that could not be read.
    store::Failures completion;
    // What a whole year's carried balances leave to be carried by hand, one
    // line each, in the interface language: each year whose rows they could
    // not count (its register unread), and each row of another year that no
    // party of the new year is, named with why. No failure: the year is made.
    QStringList notice;
    // What the ledger of the year it is made from lists that no opening of
    // it counts: the invoices no treasury followed, nobody's debt
    // (unfollowedNotice() tells them). No failure either.
    UnfollowedOf unfollowed;
    // What the years before it were carried late, first, so the year it is
    // made from opens at what its own year before closes: each later year's
    // heading and what no party of it is (carryClosesUpTo()).
    QStringList carriedLate;
    bool listed = false;
    bool carriedOver = false; // the previous year's registers, accounts and treasury were taken
};

// Creates the year in the company folder, under the company's lock from its
// first look at the disk to its end: refused when the year list names it or
// its folder is there (whatever a window listed). The year is made whole in
// a folder of its own that no program knows (creationAside(), signed as the
// creation's), held alone, put in place with one rename, then given its
// settings file and listed; a failure before the rename leaves nothing of
// it (the company's record as it was), and a kill after it leaves the year
// in place with a mark that the next creation of it finds: it lists that
// year. Before the rename it syncs only the files it made and the folder:
// a file another program left there (one of an older build, which wrote
// into every folder of the company) stops it, nothing made. What the year
// before kept for a year after it that was away goes once the year is in
// place. A whole year folder that is not
// listed, its settings file beside it (put back after an older loss), is
// listed again as it is, its data untouched. A year listed without its
// folder beside its made folder (a creation that listed before putting in
// place, cut between the two) is made anew; an unlisted year whose deletion
// (or let-go) was cut short after it left the list is finished first. The previous year
// is carried over when the list names it, and only from a whole year:
// refused while its folder is missing or its deletion or creation was cut
// short. Every file the year needs, carried over or made, is made, or none
// is. Nothing is done while a folder or file of a mark's name is there that
// no step made. A year with a refused rate is not made. Nothing is asked and
// nothing is shown.
CreatedYear createFiscalYear(
    const std::filesystem::path &companyDir, const NewYear &year, const TemplateFiles &templates);

// Tests stop a creation at its last steps: the hook runs there. No hook is
// set in the program.
enum class CreationStep {
    Marked, // made whole aside, its mark and settings file written; not in place
    InPlace, // in place beside its mark; not listed, no settings file
    Syncing, // made whole aside, its files' marks kept by the record; not yet synced
};
using CreationHook = void (*)(CreationStep step);
void setCreationHook(CreationHook hook);

// Fills the new year's account groups from the template chart, and its bank
// accounts from the template treasury when the year has a treasury database.
// An empty template table is no failure; a failing table does not stop the others.
store::Failures Copia_Plantilles_Exercici(const std::filesystem::path &yearDir, const TemplateFiles &templates);

// The year whose balances are made, with its currency (its settings file is
// not written yet), and the year its registers were carried from.
struct BalanceYears {
    QString year;
    bool wholeUnits = false; // the year keeps whole pesetas
    QString from;
};
// The opening balance of every client (supplier) of the year's registers:
// what it owed when the year it was carried from closed, as that year's
// ledger closes it (ledger_close.h): its opening balance there, plus (less)
// its invoices of that year, less (plus) what that year's treasury
// collected (paid) of it, converted once into the year's currency where
// the two years keep different ones. A party the previous year holds no
// rows of keeps its balance. What no party of the previous year's register
// is (a movement of another year's invoice whose party nobody is, the rows
// kept under a number the register lacks) counts for nobody and is named,
// for the user to carry by hand; so is each year whose register cannot be
// read to tell whose its movements are.
struct CarriedBalances {
    store::Failures failures;
    std::vector<QString> notCarried; // the years whose movements no balance counts
    std::vector<LedgerCloses::Nobody> nobodys; // amounts in the new year's currency
    // The previous year's invoices no treasury followed, which count for nobody.
    std::vector<LedgerCloses::Unfollowed> unfollowed;
    // What the company's record keeps of what the new year was carried.
    std::optional<NewYearRecord> record;
};
CarriedBalances Recalcula_Saldos_Clients(
    const std::filesystem::path &companyDir, const std::filesystem::path &yearDir, const BalanceYears &years);
CarriedBalances Recalcula_Saldos_Proveidors(
    const std::filesystem::path &companyDir, const std::filesystem::path &yearDir, const BalanceYears &years);

} // namespace shell
