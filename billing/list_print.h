// The printed list of a listing: its template, data files and formulas.
#pragma once

#include "billing/document_list.h"

#include "platform/text/date.h"

namespace report {
class Crystal;
}

namespace billing {

// Sets the kind's template, fact.mdb (its saved query) as data file 0 and the
// year's gest.mdb, where the template reads the client names, as data file 1,
// and the formulas of the heading.
void prepareListPrint(report::Crystal &control, const store::YearContext &ctx, DocumentKind kind,
    const QString &company, const text::Date &today);

} // namespace billing
