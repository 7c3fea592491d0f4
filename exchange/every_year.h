// An import of everything into one year, and the company's files that hold
// every year's rows: the portfolio (cartera.mdb) and the billing documents
// (fact.mdb). What stays, what comes and what is settled, in one place:
//
// - What stays: every row of another year the company has (listed, or its
//   folder there) is that year's own and stays, with its due date; the
//   file's rows of such a year are left out, each told, and counted.
// - What comes: the year's rows are the file's; so are the rows of a year
//   the company does not have (what a carried file brings of its earlier
//   years' debts): those the company held of such a year, which a file
//   carried before, give way to the file's, and are counted.
// - What is settled: afterwards every invoice of every year owes its total
//   less what every year's treasury collected or paid of it, each year's
//   amounts in the invoice's own currency (converted at the fixed rate,
//   rounded once as the invoice's year rounds), with its receivable or
//   payable written by shell::rowFromOwed() where something is owed and none
//   where nothing is, and its settled flag and mark as a collection leaves
//   them (shell::flagsAsCollected()): settled in full, settled and marked;
//   in part, or given back, marked; no movement in any year, neither. Every
//   movement of the year of an invoice kept in the other currency records
//   what it took again (shell::replayTakings()). An invoice the treasury
//   never followed (saved collected, or without the treasury) keeps its
//   flags.
//
// Before anything is written, the import is refused, naming each invoice
// (ImportRefused), where it would leave a collection or payment of an
// invoice no year holds: another year's treasury holding one of an invoice
// of the year that the file does not bring, or the file's treasury holding
// one of another year's invoice that is no longer there. A staged amount the
// settling would leave above what its invoice owes refuses it too.
//
// All of it inside the import's one transaction, which reads the other
// years' files at the same moment as its own (dao::Transaction's alsoRead):
// it decides on what it reads. The invoice files of the other years whose
// collections the file changes are attached to it, their flags written in
// the same commit.
#pragma once

#include "exchange/import.h"

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "shell/companies/invoice_takings.h"
#include "store/invoice_rows.h"
#include "years/year_currencies.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace shell {
class OtherYears;
}
namespace store {
class YearDatabases;
}

namespace exchange::detail {

// An invoice's number and party as one key.
inline std::uint64_t invoiceKey(qint32 number, qint32 party)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 32) | static_cast<std::uint32_t>(party);
}

// An invoice of a year: its side, year, party and number.
struct InvoiceOf {
    store::InvoiceSide side = store::InvoiceSide::Issued;
    QString year;
    qint32 party = 0, number = 0;
    friend bool operator<(const InvoiceOf &a, const InvoiceOf &b)
    {
        return std::tie(a.side, a.year, a.party, a.number) < std::tie(b.side, b.year, b.party, b.number);
    }
};

// What the check read of a file of everything that the year's rows decide on.
struct FileFacts {
    // The file's invoices by side: each number (as it is stored) and party.
    std::unordered_set<std::uint64_t> issued, received;
    // What the file's treasury collects or pays of other years' invoices
    // (the movements that carry their invoice's year), in the year's currency.
    std::map<InvoiceOf, text::Currency> otherYears;
    // The names of the parties it brings.
    std::map<qint32, QString> customers, suppliers;
    // The years of its portfolio and billing rows other than the year imported into.
    std::set<QString> years;
    // Those of them with an amount that has cents: no peseta has any.
    std::set<QString> withCents;
};

// The years the file brings rows of that the company does not have (neither
// listed nor the year imported into): its portfolio and billing rows', and
// those of the invoices its treasury settles.
std::set<QString> yearsNotHad(const store::YearContext &ctx, const FileFacts &facts);
// The currency of such a year, whole units for pesetas, as the import takes
// it: euros where the file's amounts of it have cents or the calendar leaves
// no doubt (shell::carriedWholeUnitsTold()), else as the company already
// tells it (an earlier import noted it), else as the user answered (answers,
// by year); none where nothing tells.
std::optional<bool> currencyOfYearNotHad(const QString &year, const FileFacts &facts, shell::YearCurrencies &currencies,
    const std::map<QString, bool> &answers);

// The invoice files (FrasOUT.mdb, FrasIN.mdb) of the company's other year
// folders, opened read-only, several on a connection; one look-up a year on
// the invoice's number. A file the step's own connection has attached (to
// write) is looked up there instead (onMain: its table by year and side).
// Throws YearAway where a listed year without the file is away.
class OtherYearInvoices {
public:
    using Tables = std::map<std::pair<QString, store::InvoiceSide>, QString>;
    OtherYearInvoices(
        const std::filesystem::path &companyDir, const QString &open, dao::Database &main, const Tables &onMain);
    ~OtherYearInvoices();
    OtherYearInvoices(const OtherYearInvoices &) = delete;
    OtherYearInvoices &operator=(const OtherYearInvoices &) = delete;

    // What a step's transaction reads at the same moment as its own files.
    std::vector<dao::Database *> connections();
    // The years with an invoice file, the latest first.
    std::vector<QString> years() const;
    // Whether the year has the side's invoice file.
    bool has(const QString &year, store::InvoiceSide side) const;

    struct Invoice {
        int count = 0; // the year's invoices of that number and party
        text::Currency total;
        dao::Value data;
        QString text; // its number as typed (Descripcio, descripcio)
        qint32 Marca = 0;
        bool settled = false; // Cobrada, Pagada
    };
    // The year's invoices of that number and party; the fields those of the
    // one there is, when there is exactly one.
    Invoice invoice(const QString &year, store::InvoiceSide side, qint32 number, qint32 party);

private:
    struct File;
    dao::Database &m_main;
    std::vector<dao::Database> m_connections;
    std::vector<File> m_files;
};

// The statement that gives the due date a portfolio row takes: the date of
// the row that went (YearRows::keep) and was the same debt (side, year,
// party, invoice, its date and total, a missing value matching a missing
// one), the lowest key's of those with one; each argument an expression of
// the statement around it.
QString dueDateOf(const QString &number, const QString &party, const QString &In_Out, const QString &year,
    const QString &data, const QString &total);

// The year's rows of the company's files, inside the import's transaction on
// dbs (the year's files and the company's attached).
class YearRows {
public:
    // answers: the user's word on the currency of the years the company does
    // not have whose currency nothing else tells (currencyOfYearNotHad());
    // throws ImportRefused (1478) for such a year without one.
    YearRows(const store::YearContext &ctx, store::YearDatabases &dbs, const FileFacts &facts,
        const std::map<QString, bool> &answers = {});
    ~YearRows();
    YearRows(const YearRows &) = delete;
    YearRows &operator=(const YearRows &) = delete;

    const QString &year() const { return m_year; }

    // Before the step's transaction (a file is attached only outside one):
    // the invoice files of the other years whose invoices the file changes
    // what the year's treasury collected or paid of, attached to write their
    // flags. Throws ImportRefused (9995) when they are more than the
    // connection can hold beside the step's own files.
    void attachChangedYears();
    // Those attached, each table by year and side.
    const OtherYearInvoices::Tables &attached() const { return m_attached; }

    // Inside the transaction, before anything is written: ImportRefused
    // (9987), naming each collection or payment the import would leave of an
    // invoice no year holds.
    void refuseContradictions(shell::OtherYears *others, OtherYearInvoices *invoices);

    // Before the year's treasury and portfolio rows go: what the run needs of
    // them (the other years' invoices its treasury settled, its receivables
    // and payables with their due dates, and those of the years the file
    // carries that the company does not have).
    void keep();
    // The year's portfolio rows, billing documents, lines and numbering go,
    // and those of the years the file carries that the company does not have.
    void empty();

    // Where a row of the file goes: its own year's (or any other table's),
    // in; a row of a year the company does not have, brought in; a row of
    // another year the company has (or of none), left out. year: the row's
    // year when it is not the year's own. Counted for the outcome.
    enum class Coming { Own, Brought, LeftOut };
    Coming coming(const ImportRow &row, QString &year);
    // Whether a row of the company's files may find its key held by a row
    // that stays: only within the keys the table kept, read once a table.
    bool keyMayBeTaken(const ImportRow &row);
    // The insert of a row of a kind into table (as the connection names it),
    // its names and values so far each a bound parameter ?n in order: a key
    // that may be taken takes one above every key of the table and of the
    // file (the parameter after the row's values) where a row that stays has
    // it; a movement without its invoice's year takes the year (that same
    // parameter) when its invoice is the year's own; a portfolio row takes
    // the due date of the same debt that went.
    void shapeInsert(
        const ImportRow &row, const QString &table, bool guarded, QStringList &names, QStringList &values) const;
    // Before a client's terms come from the file: its terms from before go.
    void termsComing(const dao::Value &client);
    // After each of them is in.
    void termsCame();
    // Once the file's rows are in: the movements without a year get it, and
    // every invoice owes what it owes; the currency of each year the company
    // does not have is noted with its rows. Throws ImportRefused (9994) for a
    // row it cannot write so.
    void finish(shell::OtherYears *others, OtherYearInvoices *invoices);

    const ImportOutcome &outcome() const { return m_outcome; }

private:
    struct Owed;
    // Whether the year's movements have the column for what each took (its treasury brought up to date).
    bool recordsWhatTheyTook();
    // Whether they have the column naming the movement a counter-movement gives back.
    bool namesReturns();
    // What every year settled of the invoice of another year k (total its
    // total, elsewhere the other years' movements of it), each movement
    // replayed as the posting took it; the year's own movements of it record
    // what they took. None when no year holds a movement of it.
    std::optional<text::Currency> settledWithTheYears(
        const InvoiceOf &k, text::Currency total, const std::vector<shell::Taking> &elsewhere);
    void giveMovementsTheirYears(OtherYearInvoices *invoices);
    void settle(shell::OtherYears &others, OtherYearInvoices &invoices);
    void gatherCrossing();
    std::map<InvoiceOf, text::Currency> crossingNow();
    QString amountText(text::Currency amount, const QString &year);
    QString yearsCondition(const QString &field, dao::Params &params, bool numbers) const;

    store::YearDatabases &m_dbs;
    dao::Database &m_db;
    const FileFacts &m_facts;
    QString m_year;
    std::filesystem::path m_companyDir;
    shell::YearCurrencies m_currencies;
    std::set<QString> m_companyYears; // every other year the company has
    std::set<QString> m_carried; // the years the file carries that the company does not have
    std::map<QString, bool> m_notHad; // the years it brings rows of that the company does not have: their currency
    OtherYearInvoices::Tables m_attached;
    // The keys of each of the company's tables that stayed: none when it kept no row.
    std::map<QString, std::optional<std::pair<std::int64_t, std::int64_t>>> m_staying;
    ImportOutcome m_outcome;
    bool m_kept = false, m_terms = false;
    std::optional<bool> m_recorded;
    std::optional<bool> m_namesReturns;
};

} // namespace exchange::detail
