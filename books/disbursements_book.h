// The book of provisions of funds and disbursements (llibre_s): the stored
// query SelFras of the year's Supl.mdb for a period, and what the book puts
// on the report control, without a window.
#pragma once

#include "books/issued_book.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace books {

// Every Suplidos row of the months, by date, description and Ordre, with
// Provision (TOTAL of a provision, kind "P") and Suplido (of a disbursement,
// kind "S") beside it, as the book sums them apart, and Diferencia, the one
// less the other, for their difference.
QString selFrasSuplidosStatement(int year, int first, int last);

// Defines SelFras of Supl.mdb again. A failure throws and leaves the old
// definition: the caller must not print over it.
void CREA_SelFras_Suplidos(const std::filesystem::path &yearDir, int year, int first, int last);

struct DisbursementsRequest {
    int first = 1, last = 12;
    QString firstName, lastName;
    text::Date printDate;
};

// SelFras defined and the control given its template, data file and
// formulas. progress gets each step's value, ending at 80.
void prepareDisbursementsBook(report::Crystal &control, const BookYear &year, const DisbursementsRequest &request,
    const std::function<void(int)> &progress = {});

// The title of the report's window and of the book.
inline constexpr int DisbursementsTitle = 6508;

} // namespace books
