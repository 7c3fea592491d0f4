// Paints a laid-out document onto a printer or a PDF file.
#pragma once

#include <QString>

#include <filesystem>

class QPagedPaintDevice;
class QPageLayout;
class QPrinter;

namespace report {

struct Document;

// The document's paper, orientation and margins (in points, a twentieth of them in twips).
QPageLayout pageLayout(const Document &doc);
// A document's name made fit to name a file: no folder separator nor any
// character a file system refuses; accents and apostrophes stay.
QString fileNameOf(const QString &name);
// Paper, orientation, margins and copies of the document; its name (or title)
// as the job's, fit to name the file a print to PDF proposes.
void setUpPrinter(QPrinter &printer, const Document &doc, int copies);
// Paints every page; the device's page layout must already be the document's.
// Throws ReportError(Output) when the device cannot be painted on.
void paintDocument(const Document &doc, QPagedPaintDevice &device);
// Throws ReportError(Output) when the file cannot be written.
void writePdf(const Document &doc, const std::filesystem::path &file);

} // namespace report
