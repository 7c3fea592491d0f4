#include "platform/report/preview.h"

#include "platform/report/document.h"
#include "platform/report/render.h"
#include "platform/report/report_error.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace report {

void showPreview(std::shared_ptr<const Document> doc, const QString &title, int copies)
{
    auto *dialog = new QPrintPreviewDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    setUpPrinter(*dialog->printer(), *doc, copies);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [doc](QPrinter *printer) {
        try {
            paintDocument(*doc, *printer);
        } catch (const ReportError &) {
            // The preview shows what it could paint; an exception must not cross Qt's event loop.
        }
    });
    dialog->showMaximized();
}

} // namespace report
