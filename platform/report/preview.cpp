#include "platform/report/preview.h"

#include "platform/report/document.h"
#include "platform/report/render.h"
#include "platform/report/report_error.h"

#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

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
    // A window manager maximises it; without one it still opens at a readable size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog->resize(screen->availableGeometry().size() * 9 / 10);
    dialog->showMaximized();
}

} // namespace report
