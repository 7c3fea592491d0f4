// Lays out a template over its rows into pages: bands placed top to bottom,
// a new page when the next band does not fit above the page footer (a band
// grown by wrapped texts carries its lines over to the next), groups opened
// and closed as their field changes, sums kept per report, page and group.
#pragma once

#include "platform/report/document.h"
#include "platform/text/date.h"

namespace report {

struct ReportTemplate;
class RowSource;
class FormulaValues;

struct LayoutOptions {
    text::Date printDate; // the empty date: today
    bool wholeUnits = false; // the year keeps whole units (pesetas): amounts without decimals
};

// Throws ReportError (Template for a bad group level, Field for an unknown
// field or a sum over a text).
Document layOut(const ReportTemplate &t, RowSource &rows, const FormulaValues &formulas, const LayoutOptions &options);

} // namespace report
