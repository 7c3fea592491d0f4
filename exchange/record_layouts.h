// The record layouts of the exchange file: one table of columns per record
// kind, in the order an export of everything writes the kinds, read by the
// writers (export.h) and the import's check (import.h). README.md beside this
// file describes the format.
#pragma once

#include "store/year_databases.h"

#include <span>

namespace exchange {

// How a column's value is written (value_text.h).
enum class Form {
    Whole, // a whole number: digits, "-" when negative
    Amount, // a Currency amount: "," and only its significant decimals
    Double, // a floating number: up to 15 significant digits, rounded to fit
    Date, // "dd/mm/yyyy", " hh:mm:ss" when not midnight and the column is 19 wide or more
    Flag, // "Verdadero" / "Falso"
    FlagDigit, // "1" / "0", also for Null
    Text, // the stored text, cut to the width
    Concept, // text whose CR LF pairs become "$", cut to the width
    Fixed, // the column's fixed text (field), no value
    TableName, // the name of the account table the row came from
};

// What the import does with a column. A text a clerk typed is cleaned as
// every window cleans what is typed: an apostrophe becomes "´", no "%" or "+".
enum class Read {
    AsWritten, // takes the value as the file has it
    Cleaned, // takes the text cleaned
    Skipped, // written but not read back
};

struct Column {
    int width;
    const char *field; // the table's field, or the fixed text of a Fixed column
    Form form;
    Read read = Read::AsWritten;
    bool treasuryOnly = false; // present only when the exporting company has the treasury module
    bool tail = false; // added to the kind later: a line written before ends without it
};

enum class Kind {
    Customers,
    Suppliers,
    Accounts,
    IssuedInvoices,
    ReceivedInvoices,
    Disbursements,
    CashAccounts,
    Movements,
    OtherMovements,
    Portfolio,
    ClientTerms,
    DocumentLines,
    Documents,
    Numbering,
};

struct Layout {
    Kind kind;
    const char *tag; // four characters: "5IN " keeps its blank
    const char *table; // empty for the account kind, written from several tables
    store::DbFile file;
    const char *order; // the key the rows are written in
    const char *progress; // the progress item's prefix: "CLI: "
    std::span<const Column> columns;
};

// Every kind, in writing order.
std::span<const Layout> layouts();
const Layout &layout(Kind kind);
// The kind of a line's tag, compared exactly after trimming blanks ("5IN"); nullptr for no kind.
const Layout *layoutOfTag(QStringView key);

// 4 plus the widths of the columns present: with treasury, every column;
// without, neither the treasury columns nor those a line from before lacks.
int lineLength(const Layout &layout, bool treasury);

// The account tables, in the order they are written.
std::span<const char *const> accountTables();

} // namespace exchange
