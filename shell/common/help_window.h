// The program's own help window: a plain viewer of the help pages with back
// and forward, for a machine whose desktop cannot open them in a browser.
#pragma once

#include <QWidget>

class QAction;
class QTextBrowser;
class QToolBar;
class QUrl;

namespace shell {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows that page of the help, after the ones shown before.
    void showPage(const QUrl &page);

private:
    QToolBar *toolbar;
    QAction *back;
    QAction *forward;
    QTextBrowser *browser;
};

// Shows the page in the help window, made when there is none. Over a modal
// window it belongs to that window, so it can be read and worked while the
// modal window waits.
HelpWindow &showHelpWindow(const QUrl &page);
// The help window while it is open; nullptr when there is none.
HelpWindow *helpWindow();

} // namespace shell
