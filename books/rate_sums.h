// What the VAT books of both sides share: the LLibre.mdb of a year, the
// pattern a series or class text is matched with, and the sums of a stored
// selection per VAT rate of the year.
#pragma once

#include "platform/text/currency.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <span>
#include <vector>

namespace books {

std::filesystem::path llibreFile(const std::filesystem::path &yearDir);

// '%part%' quoted by the one quoting routine.
QString likeLiteral(const QString &part);

// The conditions of a series and a class, each beginning " and ": series ""
// every invoice, "NORMALS" those neither credit notes, nor rectifying, nor
// classified (no class at all counts as none), any other text the number
// contains it; class "" any, otherwise the classification contains it.
QString seriesConditions(const QString &series, const QString &cls);

struct RateColumnSums {
    std::vector<std::vector<text::Currency>> atRate; // one a rate, the columns in order
    std::vector<text::Currency> rest; // every rate but those and 0, together
};

// Sums the columns of the stored selection at each rate, and over the rest,
// in one pass grouped by rate.
// query and columns are the program's own names, never user text.
RateColumnSums sumsPerRate(const std::filesystem::path &yearDir, const QString &query, const QStringList &columns,
    std::span<const text::Currency> rates);

// A rate total's formula, "base1='1.234,56 '": the amount as the book prints
// its amounts ("#,##0.00", "#,##0" in a year kept in whole units), a blank
// before the closing apostrophe.
QString totalFormula(const QString &name, text::Currency value, bool wholeUnits);

} // namespace books
