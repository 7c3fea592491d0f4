// Printing a saved billing document straight after the sales window saved
// it (document_print.h sets it up), on the main window's report control,
// with the busy pointer; and its registration among the billing routines.
#pragma once

#include "billing/document_print.h"

namespace billing {

// Prints the document (prepareDocumentPrint) on the shared report control,
// in the copies of the settings. Any failure comes out as
// report::ReportError; the document stays saved. Returns false when no
// printer was there: nothing printed, and the window tells the user.
bool Imprimeix_Document(const QString &word, const DocumentOnScreen &doc);
// The same on a given control (tests).
bool Imprimeix_Document(report::Crystal &control, const QString &word, const DocumentOnScreen &doc);

// The print among the billing routines the sales window runs, with the
// save, the numbering check and the reopening; a failed print reaches the
// caller as report::ReportError.
void registerRoutines();

} // namespace billing
