// The report control's run: a laid-out report sent to the preview window, a
// printer (a PDF file when the system has none) or a PDF file.
#include "platform/report/crystal.h"

#include "platform/dao/database.h"
#include "platform/report/crystal_impl.h"
#include "platform/report/document.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report_error.h"
#include "platform/text/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace fs = std::filesystem;

namespace report {

// Tries the document name, the window title and the template's name in turn, taking the first that
// fileNameOf() does not leave empty, and "informe" if none is left.
fs::path Crystal::Impl::fallbackPdf() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString base = fileNameOf(documentName);
    if (base.isEmpty())
        base = fileNameOf(title);
    // The name may carry Windows separators, which QFileInfo does not split on other systems, so
    // the part after the last slash or backslash is cut out first: "C:\x\llibrei1.rpt" gives
    // "llibrei1".
    if (base.isEmpty())
        base = fileNameOf(
            QFileInfo(reportFileName.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1)).completeBaseName());
    if (base.isEmpty())
        base = QStringLiteral("informe");
    QString name = QDir(folder).filePath(base + QStringLiteral(".pdf"));
    // The first name has no number, so counting starts at 2: informe.pdf, informe (2).pdf, informe
    // (3).pdf.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return fs::path(name.toStdString());
}

bool Crystal::hasPrinter()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return true;
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    return pdf.isValid();
}

void Crystal::setAction(int action)
{
    if (action == 1)
        run();
}

void Crystal::run()
{
    Impl &d = *m_impl;
    try {
        // Cleared before anything can fail, so a layout error does not leave the previous run's
        // file as this run's result.
        d.output.clear();
        // Shared ownership lets the preview window keep the document after run() has returned.
        auto doc = std::make_shared<const Document>(layout());
        switch (d.destination) {
        case Destination::Window:
            if (d.preview)
                d.preview(doc, d.title);
            else
                showPreview(doc, d.title, d.copies);
            break;
        case Destination::Printer: {
            QPrinter printer(QPrinter::HighResolution);
            // The printer must be switched to PDF and given its file before setUpPrinter() and the
            // painting use it.
            if (QPrinterInfo::availablePrinterNames().isEmpty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                d.output = d.fallbackPdf();
                printer.setOutputFileName(text::pathText(d.output));
            }
            setUpPrinter(printer, *doc, d.copies);
            if (d.print)
                d.print(*doc, printer);
            else
                paintDocument(*doc, printer);
            // On this path the output is set only by the PDF fallback, so a real printer never
            // triggers the handler, and a failed painting never reaches it.
            if (!d.output.empty() && d.outputHandler)
                d.outputHandler(d.output);
            break;
        }
        case Destination::File:
            if (d.printFile.empty())
                throw ReportError(ReportError::Kind::Output, QStringLiteral("No se ha indicado el fichero PDF"));
            writePdf(*doc, d.printFile);
            // Recorded only once writePdf() has returned, so a failed write leaves the output
            // empty.
            d.output = d.printFile;
            break;
        }
    } catch (const ReportError &) {
        // A ReportError keeps its kind by leaving unchanged. The order of the catches matters:
        // dao::Error has to be caught before the general case to become Data rather than Output.
        throw;
    } catch (const dao::Error &e) {
        throw ReportError(ReportError::Kind::Data, QString::fromStdString(e.what()), std::current_exception());
    } catch (const std::exception &e) {
        throw ReportError(ReportError::Kind::Output, QString::fromStdString(e.what()), std::current_exception());
    }
}

} // namespace report
