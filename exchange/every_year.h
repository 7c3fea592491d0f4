// An import of everything into one year, and the company's files that hold
// every year's rows: the portfolio (cartera.mdb) and the billing documents
// (fact.mdb). The year's rows there become the file's; every other year's
// stay, with their due dates. Afterwards every invoice the treasury follows,
// of every year, owes its total less what every year's treasury collected or
// paid of it (the year's invoices and treasury as the file brings them, every
// other year's as they stand), with its receivable or payable where something
// is owed and none where nothing is. All of it inside the import's one
// transaction, which reads the other years' files at the same moment as its
// own (dao::Transaction's alsoRead): it decides on what it reads.
#pragma once

#include "exchange/import.h"

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "store/invoice_rows.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace shell {
class OtherYears;
}
namespace store {
class YearDatabases;
}

namespace exchange::detail {

// The invoice files (FrasOUT.mdb, FrasIN.mdb) of the company's other year
// folders, opened read-only, several on a connection; one look-up a year on
// the invoice's number.
class OtherYearInvoices {
public:
    OtherYearInvoices(const std::filesystem::path &companyDir, const QString &open);
    ~OtherYearInvoices();
    OtherYearInvoices(const OtherYearInvoices &) = delete;
    OtherYearInvoices &operator=(const OtherYearInvoices &) = delete;

    // What a step's transaction reads at the same moment as its own files.
    std::vector<dao::Database *> connections();
    // The years with an invoice file, the latest first.
    std::vector<QString> years() const;

    struct Invoice {
        int count = 0; // the year's invoices of that number and party
        text::Currency total;
        dao::Value data;
        QString text; // its number as typed (Descripcio, descripcio)
    };
    // The year's invoices of that number and party; the fields those of the
    // one there is, when there is exactly one.
    Invoice invoice(const QString &year, store::InvoiceSide side, qint32 number, qint32 party);

private:
    struct File;
    std::vector<dao::Database> m_connections;
    std::vector<File> m_files;
};

// The statement that gives the due date a portfolio row of the year takes:
// the date of the row that went (YearRows::keep) and was the same debt (side,
// year, party, invoice, its date and total, a missing value matching a
// missing one), the lowest key's of those with one; each argument an
// expression of the statement around it.
QString dueDateOf(const QString &number, const QString &party, const QString &In_Out, const QString &year,
    const QString &data, const QString &total);

// The year's rows of the company's files, inside the import's transaction on
// dbs (the year's files and the company's attached).
class YearRows {
public:
    YearRows(store::YearDatabases &dbs, QString year);
    ~YearRows();
    YearRows(const YearRows &) = delete;
    YearRows &operator=(const YearRows &) = delete;

    const QString &year() const { return m_year; }

    // Before the year's treasury and portfolio rows go: what the run needs of
    // them (the other years' invoices its treasury settled, its receivables
    // and payables with their due dates).
    void keep();
    // The year's portfolio rows, billing documents, lines and numbering go.
    void empty();
    // The year of a portfolio or billing row of the file when it is another
    // year's (it is left out); a null text for a row of the year, or of any
    // other table.
    QString otherYearOf(const ImportRow &row) const;
    // Before a client's terms come from the file: its terms from before go.
    void termsComing(const dao::Value &client);
    // After each of them is in.
    void termsCame();
    // Once the file's rows are in (each portfolio row of the year that is the
    // same debt as one that went with its due date, dueDateOf()): the
    // movements without a year get it, and every invoice the treasury
    // follows owes what it owes.
    void finish(shell::OtherYears *others, OtherYearInvoices *invoices);

private:
    void giveMovementsTheirYears(OtherYearInvoices *invoices);
    void settle(shell::OtherYears &others, OtherYearInvoices &invoices);
    void gatherCrossing();

    store::YearDatabases &m_dbs;
    dao::Database &m_db;
    QString m_year;
    bool m_kept = false, m_terms = false;
};

} // namespace exchange::detail
