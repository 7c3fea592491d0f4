// The extracts of the books window: a client's or supplier's invoices or
// ledger (majorcli, majorpro, majorcl2) and the year's expenses and income by
// account (majordes, majorven). The stored query SelFras of FrasOUT.mdb and
// FrasIN.mdb they read, and what each puts on the report control, without a
// window.
#pragma once

#include "books/issued_book.h"
#include "books/ledger.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace books {

// SelFras of FrasOUT.mdb: the party's issued invoices (every one without a
// party) and Neto, the invoice's net amount as the profit and loss counts it:
// TOTAL + Retencio - the VAT and surcharge quotas.
QString selFrasClientStatement(Party party);
// SelFras of FrasIN.mdb: the same over the received invoices, Neto being
// TOTAL + Retencio - the four VAT quotas.
QString selFrasProveidorStatement(Party party);

// Define SelFras again. A failure throws and leaves the old definition: the
// caller must not print over it.
void CREA_SelFras_Client(const store::YearContext &year, Party party);
void CREA_SelFras_Proveidor(const store::YearContext &year, Party party);

enum class ExtractKind { Expenses, Income, Suppliers, Clients };

struct ExtractRequest {
    ExtractKind kind = ExtractKind::Clients;
    Party party; // a party extract's client or supplier; none for all
    bool ledger = false; // the ledger form chosen (it needs the treasury on)
    text::Date printDate;
};

// The ledger form prints only with the treasury on; the invoice list otherwise.
bool printsLedger(const BookYear &year, const ExtractRequest &request);
QString extractTemplate(const BookYear &year, const ExtractRequest &request);
// The string of the report window's title.
int extractTitle(ExtractKind kind);

// A party extract with the treasury on rebuilds the ledger of its side
// first, whichever form is printed; then SelFras is defined and the control
// given its template, data file and formulas. progress gets each step's
// value, ending at 75. A failure throws before anything is printed.
void prepareExtract(report::Crystal &control, const BookYear &year, const ExtractRequest &request,
    const std::function<void(int)> &progress = {});

} // namespace books
