// For tests of report templates: rows holding the widest values a
// template's columns can carry, and the faults of a laid-out report that a
// reader would see: a text cut by its box or by the page, two texts on top of
// or touching each other, a column of figures without a heading, a total
// without a caption.
//
// The widest values, by what a column holds:
//   - a text: as many W (the widest letter) as its field holds; a memo 100;
//   - an amount (a currency field, or a figure computed in SQL and printed as
//     an amount): -9.999.999,99 on every row, ten of them summing to
//     -99.999.999,90; a stored total or balance (saldo, S, T1..T4, M01..M12,
//     TOT): -99.999.999,99 on the first row, zero on the others; in a year
//     kept in pesetas -999.999.999 and -9.999.999.999, as wide as a total in
//     euros;
//   - a rate (Tipus..., TIva..., TRE..., dto): 100,00;
//   - a quantity (unidades): -99.999,999;
//   - a whole number (a counter, a code, a party's or an account's number): 999999;
//   - a date: 28/12/2008; a Yes/No: Yes.
#pragma once

#include "platform/report/data_source.h"
#include "platform/report/document.h"
#include "platform/report/formula.h"
#include "platform/report/report_template.h"

#include <QStringList>

#include <optional>

namespace report {
class Crystal;
}

namespace fit {

// The template's source, read from the data files the road set (the tables,
// stored queries and attached files must exist, empty or not), as rows of
// the widest values its columns can hold.
class WidestRows final : public report::RowSource {
public:
    // wholeUnits: the year keeps pesetas; functions: the rules the road gave the control.
    WidestRows(const report::ReportTemplate &t, const report::DataFiles &files, int rows = 10, bool wholeUnits = false,
        const report::SqlFunctions &functions = {});

    const report::Columns &columns() const override { return *m_columns; }
    bool next() override;
    const report::Row &row() const override { return m_rows[static_cast<std::size_t>(m_at)]; }
    // Columns the template prints whose widest value is not known.
    const QStringList &unknown() const { return m_unknown; }

private:
    std::optional<report::Columns> m_columns;
    std::vector<report::Row> m_rows;
    int m_at = -1;
    QStringList m_unknown;
};

// The control's formula slots as the report reads them, each value that is
// an amount with decimals ("0,00 ") made the widest amount (so that in a year
// of pesetas such a value is told as one with decimals).
report::FormulaValues widestFormulas(const report::Crystal &control);

// One line a fault of the laid-out pages: a text wider or taller than its
// box, a text out of the printable area, two texts closer than a blank as
// the layout measures them or as a screen of 96 dots an inch draws them; in a
// year kept in whole units, an amount with decimals.
QStringList layoutFaults(const report::Document &doc, bool wholeUnits = false);

// One line a fault of the template with these formula values: a column of
// figures of the detail with no heading over it, a line of totals with no
// caption beside it, a heading that runs into its neighbour or stands less
// than two blanks from it, a rate printed as an amount (whole in pesetas).
QStringList headingFaults(const report::ReportTemplate &t, const report::FormulaValues &formulas);

// One line a column of text that wraps and breaks a word in the middle: each
// of words (the widest first) must fit its width, and what a screen draws of a
// full line must stay clear of the column to its right. Column names are
// those of the template's fields, in lower case; nif columns hold a tax number.
QStringList columnFaults(const report::ReportTemplate &t, const QStringList &words);

// One line a page that shows the page footer's carried-forward line ("Suma y
// sigue") where it should not, or lacks it where it should: on every page
// another page follows, never on the last.
QStringList carriedForwardFaults(
    const report::ReportTemplate &t, const report::FormulaValues &formulas, const report::Document &doc);

} // namespace fit
