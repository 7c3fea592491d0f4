// Importing an exchange file into the open fiscal year, in two phases. The
// check reads the whole file once, cuts every line of a kind the run takes by
// its layout, parses each field in its written form and looks across lines;
// every fault is kept with its line and column. Only a clean file is written:
// the backup copies first, then one transaction over the attached files that
// empties and inserts, so a failure or a kill leaves the databases as before.
// Plain functions over the year's files; the window only asks and shows.
#pragma once

#include "exchange/record_layouts.h"

#include "platform/dao/value.h"
#include "shell/companies/carried_years.h"
#include "store/store_context.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace exchange {

// What the first nine lines of a file say.
struct FileHeader {
    // The entries of lines 1 to 5 read so far, each with every "INF " removed
    // and trimmed (the window puts its prefixes before them).
    QStringList info;
    bool hasContent = false; // line 6 was read
    QString content; // ContingutFitxer: line 6 less every "CNT ", trimmed ("ALL", "PAR")
};

// Reads the header; a file that cannot be opened or ends early gives what was
// read up to there. Lines 7 to 9 (the kinds of a partial file) change nothing:
// the partial option enables all three boxes whatever they say.
FileHeader readHeader(const std::filesystem::path &file);

struct ImportChoice {
    bool everything = false; // replace everything; otherwise add the ticked kinds
    bool customers = false, suppliers = false, accounts = false;
    // OrigenFitxer: six characters of the header's third line. A file of the
    // billing product's origin replaces only the customers of everything.
    QString origin;
};

// The origin tag of the billing product's files.
inline constexpr QLatin1StringView billingOrigin("Tovrin");
// Whether an import of everything empties only the customers.
inline bool customersOnly(const ImportChoice &choice)
{
    return choice.everything && choice.origin == billingOrigin;
}

enum class ImportCheck {
    Go,
    NoFile, // nothing chosen: nothing to do
    NoHeader, // the header gave no entry: 6612
    OldVersion, // fewer than five entries, or not V5.0: 6613
    NothingChosen, // a partial import with no kind ticked: 6891
    EverythingFromPartial, // a partial file cannot replace everything
};
// The refusals before the question (file, header and version).
ImportCheck checkHeader(const QString &file, const QStringList &entries);
// The refusals after it (the choice against the file's content).
ImportCheck checkChoice(const QString &content, const ImportChoice &choice);

// Why a field or a line is refused.
enum class Reason {
    NotWhole, // not a whole number in its written form
    OutOfRange, // a whole number beyond its field's type
    NotAmount, // not an amount in its written form
    NotFlag, // not one of the flag's two words
    TooLong, // a text longer than its field
    Empty, // empty where the field refuses the empty text
    UnknownTable, // an account line naming none of the eight tables
    MissingTable, // an account table the year's database does not have
    RepeatedKey, // a key that an earlier line of the file carries
    Unreadable, // the file cannot be read
    NotDate, // not a date in its written form
    KeyTaken, // a key a row that stays already has
    NoFreeNumber, // an issued invoice whose number and every candidate are taken or out of range
    LineTooLong, // a record line longer than its kind: a line end was lost
    CutLine, // the last line, without its line end, shorter than its kind: the file was cut
    LoneCarriageReturn, // a CR without its LF: lines ended by CR alone
    BadByte, // a NUL, or a byte Windows-1252 leaves undefined
    NoData, // no record of any kind the run takes: nothing to replace anything with
};

struct Fault {
    int line = 0; // 1-based
    int column = 0; // 1-based, where the field starts
    QString field; // the field's name; empty for the whole line
    Reason reason = Reason::Unreadable;
    QString value; // the text found
    int firstLine = 0; // a repeated key: the line that has it first
    int length = 0, kindLength = 0; // a line too long or cut: its length and its kind's
};

// One row to insert: its table, the fields with their values and the progress item.
struct ImportRow {
    const Layout *layout = nullptr;
    int line = 0;
    QString table;
    std::vector<std::pair<QString, dao::Value>> values;
    QString progress;
};

// What the check found in the files and how the file read (import.cpp).
struct CheckedFile;

struct ImportPlan {
    ImportChoice choice;
    std::vector<ImportRow> rows; // when the check keeps them
    std::size_t rowCount = 0; // the rows the file brings, kept or not
    std::vector<Fault> faults;
    bool emptiesAccounts = false; // the account tables are replaced
    int skippedLines = 0; // lines of no known tag, passed over
    std::filesystem::path file; // the file checked, which the write reads again
    std::shared_ptr<const CheckedFile> checked; // set when the file was read to its end
    // The user's answers to currencyQuestions(), by year: true for pesetas.
    std::map<QString, bool> inPesetas;
    bool clean() const { return faults.empty(); }
};

// Whether the check keeps every row in the plan. The write never needs them:
// it reads the file again, one row at a time, so a year of any size is
// imported in the memory of one row.
enum class KeepRows { Yes, No };

// The check phase: reads the file, parses every line of a kind the choice
// takes and looks across lines and at the rows that stay. Changes nothing.
// Every line of a known tag, taken or not, must keep the file's framing: no
// longer than its kind, the last one (without its CR LF) not cut short, no CR
// without its LF, no NUL or undefined byte. A file that brings no row at all
// is refused (NoData): an import never empties tables for nothing.
ImportPlan checkFile(const store::YearContext &ctx, const std::filesystem::path &file, const ImportChoice &choice,
    KeepRows keep = KeepRows::Yes);

// The number an issued invoice is stored under: its own when free (not 0 and
// not in taken); otherwise "77777" before it, or "66666" in place of a
// leading "88888", "99999" or "77777", cut to 11 characters, until one is
// free. nullopt when a candidate is no whole number or leaves the 32-bit range.
std::optional<qint32> freeInvoiceNumber(const QString &number, const std::unordered_set<qint32> &taken);

// One fault in the interface language: "Línea 12, columna 5, campo client: ...".
QString faultText(const Fault &fault);
// The message of a refused file: what happened and its first faults; for a
// file without data, that alone.
QString faultsMessage(const std::vector<Fault> &faults);

using ImportProgress = std::function<void(const QString &item)>;

// The years of a clean plan of everything (its file's portfolio and billing
// rows, and the invoices its treasury settles) that the company does not
// have and whose currency neither the file nor the company tells: the user
// says, each year's answer into the plan's inPesetas before it is written
// (shell::carriedCurrencyQuestion(), pesetas the likely answer before
// 2002). A year whose amounts have cents, or of 2002 or later, is in euros;
// one the company already tells (an earlier import noted it) keeps it.
// Earliest first. Throws what reading the company's files throws.
//
// A clean partial plan: the year its file was written from, where an
// amount depends on it and neither the file (cents, a year from 2002: euros)
// nor the company's own settings of that year tell its currency, whatever
// folder or installation the file names (a header's "C:\...\2001\" is
// 2001). The answer goes into inPesetas the same way.
std::vector<QString> currencyQuestions(const store::YearContext &ctx, const ImportPlan &plan);
// What the window says before it asks about a year: of an import of
// everything (1472), of the plan's (1472 or 1720).
QString currencyQuestionLead(const QString &year);
QString currencyQuestionLead(const ImportPlan &plan, const QString &year);

// What an import of everything did beyond its own year: the file's
// portfolio and billing rows of other years, counted by year. Those of a
// year the company has were left out (the year keeps its own); those of a
// year it does not have were brought in, in place of any it held. The
// currency of each year it brought rows of that the company does not have,
// as noted with them (true for pesetas). The years among them whose
// currency the user answered otherwise than another program had noted
// meanwhile: that program's answer stands.
//
// A partial import: the records it added of each kind it took; of the
// customers and suppliers, the names of those of a party the year already
// had (the same NIF, else the same name, as the ledger takes a party of
// another year), added without the balance the file gave them, which the
// year's own record counts already; and, where the file's year kept the
// other currency, that year and whether it kept whole pesetas: every amount
// was converted into the open year's; and the year the user was asked about
// where there is something to tell of the answer (another program noted
// that year's currency first, which stands; staged rows of it went back).
struct ImportOutcome {
    std::map<QString, int> keptOwn, broughtIn;
    std::map<QString, bool> currencies;
    std::set<QString> answersOverruled;
    std::map<Kind, int> added;
    bool accountsReplaced = false; // the account tables were emptied first
    std::map<Kind, QStringList> balancesLeft;
    // The parties the year before has that the open year had not: added
    // without the file's balance, the year before's close carried instead.
    std::map<Kind, QStringList> balancesCarried;
    QString yearBefore;
    // What bringing the openings up to date before the run told.
    QStringList carriedBefore;
    QString convertedFrom;
    bool convertedFromWholeUnits = false;
    QString answeredYear;
    shell::CurrencyAnswered answered;
};

// Before an import of everything asks anything: it decides on every year's
// treasury and portfolio, so it is refused while another program has a year
// of the company open (shell::CompanyInUse) or a listed year is away
// (YearAway). It only looks, under the company's lock, and lets go: the run
// holds the company itself, refused so again where a year was opened
// meanwhile. Any other import goes on.
void refuseBesideOtherPrograms(const store::YearContext &ctx, const ImportChoice &choice);

// The write phase, for a clean plan: one transaction over the attached
// files, begun as the writer of all of them; in it first the backup copies
// of the files it empties (all as they stood at that moment, put in place as
// one set: a kill leaves the previous copies or these, once the next import
// or opening of a year has completed what it left), then the emptying and
// the inserts, each row read again from the plan's file as it is inserted (a
// file that no longer reads as the check read it stops the run: 9977).
// Throws what stopped it; then the databases are as they were. An import of
// everything backs up and empties gest, Comptes, FrasOUT, FrasIN and Supl;
// one of the billing product's origin backs up gest and empties only the
// customers. Runs under the company's lock.
//
// Any other import of everything takes the amounts of a year the company
// does not have in that year's currency, noted with its rows: refused
// (ImportRefused, 1478), nothing written, for such a year that neither the
// file, the company nor plan.inPesetas tells. It replaces the year's own
// rows of the company's portfolio and billing files, and those of the years the file
// carries that the company does not have, and leaves every other year's:
// the file's rows of another year the company has are left out, each told
// in the progress as such (9979); a client's payment terms come from the
// file for the clients it brings them for. Afterwards every invoice of
// every year owes its total less what every year's treasury collected or
// paid of it, each year's amounts in the invoice's currency, with its
// receivable or payable where something is owed and its flags as a
// collection leaves them (every_year.h). Before it writes anything, not
// even the copies, it is refused (ImportRefused) where it would leave a
// collection or payment of an invoice no year holds. It decides on every
// year's treasury: it holds every year of the company alone first, and
// throws shell::CompanyInUse, writing nothing, while another program has
// any of them open, the year imported into among them; and YearAway while a
// listed year is away (being deleted, or its folder not where the list
// says). It reads the other years' files in its transaction, at the same
// moment as its own, and begins again, nothing written, where a year was
// made or listed since this program last read them. The due date does not travel: a portfolio row it brings
// back keeps the date of the row it replaced when both are the same debt
// (side, year, party, invoice, its date and total, a missing value matching
// a missing one); every other row has none.
//
// A partial import decides the currency of its file's year in its
// transaction, as currencyQuestions() tells it; where nothing tells it by
// now, plan.inPesetas does, noted as shell::answerCarriedCurrency() notes
// it where the company has its portfolio; a currency another program noted
// meanwhile stands over the answer, and the outcome says so. Where neither
// tells, it is refused (ImportRefused, 1721) before it writes anything.
ImportOutcome writePlan(const store::YearContext &ctx, const ImportPlan &plan, const ImportProgress &progress);

// The closing message of an import that went through, in the interface
// language: "finished" (6611), then, for a partial import, the records it
// added of each kind, the currency its amounts were converted from and the
// parties the year had whose balance it left; for an import of everything,
// what it did beyond its own year, year by year (9996, 9997 with the year's
// currency; 1479 for a year it brought only collections or payments of),
// the answers on a year's currency that another program's stood over (1474,
// naming the year and the currency that stands); and the lines of no known
// kind it passed over (9975). A count of one reads in the singular.
QString closingMessage(const ImportOutcome &outcome, int skippedLines);

// An import of everything refused before it changed anything: what() tells
// why in the interface language, each invoice it names on a line of its own.
class ImportRefused : public std::runtime_error {
public:
    explicit ImportRefused(const QString &message);
};

// An import of everything refused while a listed year of the company is
// away: what() tells it in the interface language, naming the year.
class YearAway : public std::runtime_error {
public:
    // lookedAt: where the year's folder was looked for.
    YearAway(const QString &year, const std::filesystem::path &lookedAt);
    const QString &year() const { return m_year; }

private:
    QString m_year;
};

// The text that tells a row of the file's portfolio or billing of another
// year left out: its progress item and the year (9979).
inline constexpr int LeftOutOfAnotherYear = 9979;

// The backup copy beside a database: "_Comptes.bck" for "Comptes.mdb".
std::filesystem::path backupPath(const std::filesystem::path &database);

} // namespace exchange
