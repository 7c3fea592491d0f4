// Deleting a fiscal year of the open company: whether it holds data, its
// folder and settings file, its receivables and payables, and its entry in
// the company's year list.
#pragma once

#include "platform/strings/strings.h"
#include "platform/text/currency.h"
#include "store/invoice_rows.h"

#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace shell {

// Text numbers of what a deletion tells.
inline constexpr int YearOpenElsewhere = 9867; // %1 the year
inline constexpr int YearFilesNotHeld = 9868; // %1 the year; the failure follows
inline constexpr int YearHoldsFolders = 9869; // %1 the year, %2 its folders
inline constexpr int YearNotWhollyDeleted = 9870; // %1 the year; what is left follows
inline constexpr int YearDeletedWithLeftovers = 9871; // %1 the year; what is left follows
inline constexpr int LetGoFinishedLater = 9929; // %1 the year
inline constexpr int YearSettlesOtherYears = 9885; // %1 the year; the invoices follow, one a line
inline constexpr int SettledIssuedInvoice = 9886; // %1 year, %2 number, %3 entry, %4 client, %5 amount
inline constexpr int SettledReceivedInvoice = 9887; // %1 year, %2 number, %3 entry, %4 supplier, %5 amount
inline constexpr int YearSettledByOtherYears = 9893; // %1 the year; the invoices follow, one a line
inline constexpr int IssuedSettledElsewhere = 9894; // %1-%4 as 9886, %5 the year that collected it, %6 amount
inline constexpr int ReceivedSettledElsewhere = 9895; // %1-%4 as 9887, %5 the year that paid it, %6 amount
// The same of an invoice the year no longer holds: %1 year, %2 entry, %3 the
// party (partyWords()), %4 the year holding the movements, %5 amount.
inline constexpr int IssuedGoneSettledElsewhere = 9878;
inline constexpr int ReceivedGoneSettledElsewhere = 9879;
inline constexpr int YearFolderMissingKept = 9892; // %1 the year, %2 where its folder was looked for
inline constexpr int YearMarkNotOurs = 9922; // %1 the mark's name, %2 the year, %3 the company folder
inline constexpr int OtherYearsMissing = 9923; // %1 the year, %2 the years away, %3 where their folders were looked for
// The question of letting a year away go, and what it names.
inline constexpr int LetGoAsk = 9811; // %1 the year, %2 where its folder was looked for
inline constexpr strings::CountedText LetGoPortfolio {1506, 9812}; // %1 receivables (its count), %2 payables
inline constexpr int LetGoBilling = 9813; // %1 the documents, %2 their lines, %3 the numbering rows, each counted
inline constexpr strings::CountedText LetGoDocuments {1541, 1542}; // %1 how many
inline constexpr strings::CountedText LetGoLines {1543, 1544}; // %1 how many
inline constexpr strings::CountedText LetGoNumbering {1545, 1546}; // %1 how many
inline constexpr int LetGoKeptHeading = 9814;
inline constexpr strings::CountedText LetGoKeptYear {
    1505, 9815}; // %1 the year holding them, %2 how many movements (its count)
inline constexpr int LetGoQuestion = 9816;
inline constexpr int LetGoFolderStays = 9817; // %1 the folder, left as it is
inline constexpr int YearBackInPlace = 9818; // %1 the year, %2 its folder

// An invoice of another year that a year's treasury collected or paid.
struct SettledInvoice {
    store::InvoiceSide side = store::InvoiceSide::Issued;
    QString year;
    qint32 Ordre = 0;
    qint32 party = 0;
    QString number; // the invoice's own number text
    QString partyName;
    QString heldBy; // the year whose treasury holds the movement
    // What those movements collected or paid of it, returns taken off, in
    // the currency of the invoice's year (whole units when wholeUnits), each
    // counted as it took.
    text::Currency amount;
    bool wholeUnits = false;
    // False: the year no longer holds the invoice (its folder put back from
    // an older copy); number is then empty, partyName from its register.
    bool held = true;

    friend bool operator==(const SettledInvoice &, const SettledInvoice &) = default;
};
// The party of an invoice as a line names it: "de" its name, or, with no
// register naming it, the client's or supplier's number.
inline constexpr int PartyNamed = 9903;
inline constexpr int ClientNumbered = 9904;
inline constexpr int SupplierNumbered = 9905;
QString partyWords(store::InvoiceSide side, const QString &name, qint32 number);

// One line of the refusal, in the interface language: of an invoice of
// another year that the deleted year settled, or of the deleted year's own
// invoice that another year settled.
QString settledInvoiceText(const SettledInvoice &invoice);
QString settledElsewhereText(const SettledInvoice &invoice);

// Another listed year found away (yearsMissing()) by a check that reads
// what the years hold: what it holds cannot be read, and the check cannot
// be made.
struct OtherYearsAway : std::runtime_error {
    explicit OtherYearsAway(std::vector<QString> away);
    std::vector<QString> years;
};

// The invoices of other years, still in their year's files, that the year's
// treasury (tesorer.mdb) holds collections or payments of: deleting the year
// would leave them neither owed nor collected. Earliest year first. Throws
// dao::Error when the year's treasury cannot be read, OtherYearsAway when
// the year of such an invoice is away.
std::vector<SettledInvoice> invoicesSettledForOtherYears(const std::filesystem::path &companyDir, const QString &year);

// The year's own invoices that other years' treasuries hold collections or
// payments of: deleting the year would leave those movements naming
// invoices that no longer exist (and a year made again under that number
// would read its new invoices as settled by them). Those of invoices the
// year's files no longer hold (a folder put back from an older copy) are
// named as well (held false).
// Every other listed year's treasury is read, from one look at the years,
// all at one moment. Earliest invoice first. A treasury of an older layout
// holds only its own year's movements. Throws dao::Error when a file cannot
// be read, OtherYearsAway while another listed year is away.
std::vector<SettledInvoice> invoicesSettledByOtherYears(const std::filesystem::path &companyDir, const QString &year);

// True when the year's clients, suppliers, received or issued invoices hold a
// row. A database or table that cannot be read adds nothing.
bool yearHoldsData(const std::filesystem::path &yearDir);

// True when another program has the year open (or is deleting it): its
// deletion would be refused.
bool yearInUseElsewhere(const std::filesystem::path &yearDir);

struct YearDeletion {
    enum class Outcome {
        Deleted, // the folder is gone and the year off the list
        NotAYear, // the text is no four-digit year: nothing touched
        OpenElsewhere, // another program has the year open: nothing touched
        NotHeld, // its files could not be held (error): nothing touched
        HoldsFolders, // its folder holds folders of its own (folders): nothing touched
        SettlesOtherYears, // its treasury collected or paid invoices of other years (settled): nothing touched
        SettledByOtherYears, // other years' treasuries collected or paid its invoices (settled): nothing touched
        FolderMissing, // its folder missing or without its files, with no mark of a step (absenceOf()): nothing touched
        OthersMissing, // other listed years' folders are missing (away): nothing touched
        MarkNotOurs, // a folder or file of the name of a deletion's or let-go's mark that no step made (mark): nothing
                     // touched
        Gone, // neither listed nor in place, no mark of a deletion (or let go, cut short off the list): another
              // program deleted it; nothing touched
        BackInPlace, // letYearGo(): the year is whole in place again: nothing touched
        Incomplete, // what could not be removed is in left: the year stays listed, told as incomplete
    };
    Outcome outcome = Outcome::NotAYear;
    std::exception_ptr error;
    std::vector<std::filesystem::path> folders;
    std::vector<SettledInvoice> settled;
    std::filesystem::path missingAt; // FolderMissing: where the folder was looked for
    std::vector<QString> away; // OthersMissing: the years whose folders are missing
    std::filesystem::path mark; // MarkNotOurs
    // Each failure to remove something (std::filesystem::filesystem_error,
    // dao::Error, text::ItemFileError): for Incomplete, files and the folder;
    // for Deleted, what went wrong after the folder was gone (the settings
    // file, the year list, the portfolio rows).
    std::vector<std::exception_ptr> left;
    // Deleted by a let-go with something left: its mark kept, the next
    // deletion or let-go in the company (or the year made again) takes it.
    bool finishedLater = false;
};

// Deletes the year, under the company's lock from its first look at the
// disk to its end: refused while another program has it open (and, while
// this runs, no program can open it: its place is held, whether or not its
// folder is there), while another listed year is away
// (yearsMissing(): its treasury could not be read), while its treasury holds
// collections or payments of other years' invoices, and while other years'
// treasuries hold collections or payments of its invoices. The company's
// shared files (the portfolio cartera.mdb and the billing fact.mdb) and
// every database of the year's folder are held exclusively, all at one
// moment, from those checks until the year's files are removed: no program
// posts meanwhile, a save of another program waiting for them then finds
// them gone and writes nothing, and no file of the year is made again.
// Before anything of the year changes, its folder (a link to one: the link)
// is signed as the deletion's and moved aside (deletionAside()), the mark of
// a deletion under way: a listed year without its folder is never opened,
// and no program posts its rows (YearsAway). Then its receivables and
// payables leave the portfolio, and its billing documents, their lines and
// its numbering the billing file, in one transaction; its files go, its
// settings file <year>.DAT, its entries of exercici.LST
// (Treu_Exercici_Llista) and last the emptied folder aside (and the folder
// a link pointed to). A deletion cut short at any step leaves that mark,
// and deleting it again finishes the job (what is left aside, its rows of
// the shared files, settings file and entries). A listed year whose folder
// is missing, or holds none of its files, with no such mark (nor that of a
// creation cut short) was never deleted: nothing of it is touched
// (FolderMissing), whatever the portfolio holds. A folder holding folders of
// its own is not deleted at all, nor is anything done while a folder or file
// of the mark's name is there that no deletion made: they are no files of
// the program's. Every let-go cut short is finished first (letYearGo()); the
// year's own, off the list, is all the deletion does: its folder, if there,
// stays as it is.
YearDeletion deleteFiscalYear(const std::filesystem::path &companyDir, const QString &year);

// What letting a year away go takes and leaves: a listed year whose folder
// is missing or short of a file it needs (yearState()), with no mark of a
// step of ours (absenceOf() FolderMissing). Its list entry, its settings
// file and its rows of the company's shared files go; its folder, if there,
// stays as it is; the collections and payments of its invoices that other
// years' treasuries hold stay, as those years' movements.
struct YearLetGo {
    QString year;
    std::filesystem::path lookedAt; // where its folder was looked for
    bool folderThere = false; // a folder short of files, left as it is
    qint64 receivables = 0, payables = 0; // its portfolio rows
    qint64 documents = 0, lines = 0, numbering = 0; // its billing rows
    std::vector<std::pair<QString, qint64>> keptElsewhere; // other listed years, the movements of its invoices
};
// nullopt when the year is not away (in place, cut short, not listed). A
// file that cannot be read counts nothing.
std::optional<YearLetGo> yearLetGo(const std::filesystem::path &companyDir, const QString &year);
// The question the user answers, in the interface language.
QString letGoQuestion(const YearLetGo &letGo);

// Takes a year away off the company at the user's word, as one step under
// the company's lock, judged again there: refused while another program has
// it open, when it is whole in place again (BackInPlace) or no longer listed
// (Gone); a deletion of it cut short is finished instead. The year's place
// (dao::FolderUse::takePlace()) is held from its first look to its end,
// whether or not its folder is there: a folder put back meanwhile opens in
// no program until the step is over. The shared files are held before
// anything is written, then the year's own mark (letGoMark()) is made, its
// list entries go, its settings file, and its receivables, payables, billing
// documents, their lines and its numbering in one transaction, with its
// place in the record of movement holders and its note as let go
// (store/years_let_go.h); the mark goes last. Cut short
// before it is off the list, the year is as it was; after, it is gone, and
// the next let-go or deletion (of any year), or the creation of that year,
// takes what is left of it. Nothing is written in its folder, nor in any
// other year's.
YearDeletion letYearGo(const std::filesystem::path &companyDir, const QString &year);

// Why the year's deletion would be refused, looked at before anything is
// asked of the user: its text, another program having it open, a mark of
// another's, a let-go of it cut short off the list (Gone), its folder or
// another year's missing, collections or payments between it and other
// years. nullopt when none; the deletion looks again.
std::optional<YearDeletion> deletionRefusal(const std::filesystem::path &companyDir, const QString &year);

// Writes exercici.LST anew without every entry of the year, keeping the list
// as it was in exercici.cop. Without a list, or for an empty year, nothing
// happens. A failure leaves the list as it was and is returned.
std::exception_ptr Treu_Exercici_Llista(const std::filesystem::path &companyDir, const QString &year);

// Tests stop a deletion or a let-go after each of its steps: the hook runs
// there. No hook is set in the program.
enum class YearDeletionStep {
    MovedAside, // the folder is aside (deletionAside()); nothing else changed
    PortfolioCleared, // the year's receivables and payables are gone
    FilesRemoved, // the year's files are gone, its emptied folder stays aside
    SettingsRemoved, // its entries in the year list and the folder aside stay
    Unlisted, // only the emptied folder aside stays
    LetGoMarked, // the let-go's mark is there (letGoMark()); nothing else changed
    LetGoUnlisted, // the year is off the list; its settings file and rows stay
    LetGoSettingsRemoved, // its settings file is gone too; its rows stay
    LetGoRowsRemoved, // its rows are gone (or, failing, stay); only the mark stays
};
// aside: where the year's folder is moved (deletionAside()), or the let-go's mark.
using YearDeletionHook = void (*)(YearDeletionStep step, const std::filesystem::path &aside);
void setYearDeletionHook(YearDeletionHook hook);

} // namespace shell
