/*
 * Shows the help pages in a single browser window, made at the first request and reused while it
 * stays open. showHelpWindow() also moves it under the modal window of the moment, and
 * helpWindow() gives it, or null when there is none.
 */
#include "shell/help_window.h"

#include "platform/strings/strings.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

namespace {

QPointer<HelpWindow> &instance()
{
    // The window deletes itself on closing; the QPointer then turns null, and the next request
    // builds a new one.
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(strings::str(7502));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar = new QToolBar(this);
    back = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), strings::str(7503));
    back->setShortcut(QKeySequence::Back);
    forward = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), strings::str(7504));
    forward->setShortcut(QKeySequence::Forward);
    layout->addWidget(toolbar);
    browser = new QTextBrowser(this);
    // Links to other sites go to the desktop; the pages of the help stay here.
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser, 1);
    // No page has been visited yet; the browser's signals below enable each action once there is
    // somewhere to go.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    resize(800, 600);
}

HelpWindow &showHelpWindow(const QUrl &page)
{
    QWidget *modal = QApplication::activeModalWidget();
    QPointer<HelpWindow> &window = instance();
    if (!window) {
        // With a modal window as parent, the help goes when that window is destroyed. Without one
        // it stands alone.
        window = new HelpWindow(modal);
    } else if (window->parentWidget() != modal) {
        // A window opened before this modal one would be blocked by it.
        window->setParent(modal, Qt::Window);
    }
    window->browser->setSource(page);
    // Needed for a window already open too, as setParent() hides it.
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

HelpWindow *helpWindow()
{
    return instance().data();
}

} // namespace shell
