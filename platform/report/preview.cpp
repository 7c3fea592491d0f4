#include "platform/report/preview.h"

#include "platform/report/document.h"
#include "platform/report/render.h"
#include "platform/report/report_error.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace report {

namespace {

// The window a preview belongs to: the modal window open now, which blocks
// every window that is not its own, else the active window.
QWidget *previewOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// When its owner goes (hidden, or closed and about to be deleted), the preview
// stays open on its own rather than going with it.
class KeepWhenOwnerGoes : public QObject {
public:
    KeepWhenOwnerGoes(QWidget *owner, QWidget *preview)
        : QObject(preview)
        , m_preview(preview)
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && m_preview && m_preview->parentWidget() == watched) {
            watched->removeEventFilter(this);
            const bool shown = m_preview->isVisible();
            const Qt::WindowStates state = m_preview->windowState();
            m_preview->setParent(nullptr, m_preview->windowFlags());
            if (shown) {
                m_preview->setWindowState(state);
                m_preview->show();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_preview;
};

} // namespace

QWidget *showPreview(std::shared_ptr<const Document> doc, const QString &title, int copies)
{
    QWidget *owner = previewOwner();
    auto *dialog = new QPrintPreviewDialog(owner);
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
    if (owner)
        new KeepWhenOwnerGoes(owner, dialog);
    // A window manager maximises it; without one it still opens at a readable size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog->resize(screen->availableGeometry().size() * 9 / 10);
    dialog->showMaximized();
    return dialog;
}

} // namespace report
