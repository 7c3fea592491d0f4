/*
 * Keeps at most one help window and shows pages in it, one after another. showHelpWindow makes the
 * window or takes the open one, gives it the right parent, loads the page and brings it to the
 * front. Closing deletes the window, and the shared QPointer then turns null, so the next request
 * makes a new one.
 */
#include "shell/common/help_window.h"

#include "platform/forms/building.h"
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
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Without this a closed window would live on hidden, and helpWindow() would still return it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(strings::str(7502));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar = forms::named(new QToolBar(this), "toolbar");
    back = forms::named(toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), strings::str(7503)), "back");
    back->setShortcut(QKeySequence::Back);
    forward = forms::named(
        toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), strings::str(7504)), "forward");
    forward->setShortcut(QKeySequence::Forward);
    layout->addWidget(toolbar);
    browser = forms::named(new QTextBrowser(this), "browser");
    // Links to other sites go to the desktop; the pages of the help stay here.
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser, 1);
    // A new browser has no history; from here on its two signals switch the buttons.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    resize(800, 600);
}

void HelpWindow::showPage(const QUrl &page)
{
    browser->setSource(page);
}

HelpWindow &showHelpWindow(const QUrl &page)
{
    // Null when no modal window is up; the help window then stands without a parent.
    QWidget *modal = QApplication::activeModalWidget();
    QPointer<HelpWindow> &window = instance();
    if (!window) {
        window = new HelpWindow(modal);
    } else if (window->parentWidget() != modal) {
        // A window opened before this modal one would be blocked by it.
        window->setParent(modal, Qt::Window);
    }
    window->showPage(page);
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
