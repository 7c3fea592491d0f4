/*
 * Prints one billing document: prepareDocumentPrint fills the report control, then printer,
 * margins and copies are settled and the control is run. The overload without a control uses the
 * shell's, and registerRoutines adds that path to the routines from saveRoutines.
 */
#include "billing/billing_print.h"
#include "billing/document_save.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/report/report_error.h"
#include "platform/strings/strings.h"
#include "shell/settings/report_setup.h"

#include <QApplication>
#include <QCursor>

namespace billing {

using strings::str;

namespace {

// Holds the wait cursor for its own lifetime, so a return or an exception restores it too.
struct Busy {
    Busy()
    {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor once more than it was set.
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

} // namespace

bool Imprimeix_Document(report::Crystal &c, const QString &word, const DocumentOnScreen &doc)
{
    try {
        Busy busy;
        const TemplateChoice choice = prepareDocumentPrint(c, word, doc);
        // Asked after the preparation, so a failure to read the data is thrown even when there is
        // no printer.
        if (!shell::printerAvailable())
            return false;
        c.setWindowTitle(str(816));
        c.setDestination(report::Destination::Printer);
        shell::Marges_Informe(c);
        c.setCopiesToPrinter(choice.copies);
        c.setAction(1);
        return true;
    } catch (const report::ReportError &) {
        // Passed on unchanged, which keeps its own kind instead of Data.
        throw;
    } catch (const dao::Error &e) {
        throw report::ReportError(report::ReportError::Kind::Data, e.message(), std::current_exception());
    } catch (const std::exception &e) {
        throw report::ReportError(
            report::ReportError::Kind::Data, QString::fromLocal8Bit(e.what()), std::current_exception());
    }
}

bool Imprimeix_Document(const QString &word, const DocumentOnScreen &doc)
{
    return Imprimeix_Document(shell::crystal(), word, doc);
}

void registerRoutines()
{
    shell::DocumentRoutines r = saveRoutines();
    r.print = [](shell::DocumentKind kind, const DocumentOnScreen &doc) {
        return Imprimeix_Document(shell::printedWord(kind), doc);
    };
    shell::registerDocumentRoutines(std::move(r));
}

} // namespace billing
