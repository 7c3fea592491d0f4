#include "shell/common/general_windows.h"

#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/strings/strings.h"
#include "shell/common/error_text.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace shell {

namespace {

std::function<void(bool)> &activaMenusHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

QString &shownNotice()
{
    static QString notice;
    return notice;
}

// A window's failure is told in the user's words (errorText).
const bool trapWords = (forms::installFailureWords([](const std::exception &e) { return errorText(e); }), true);
// A routine called by a name nobody registered says so on the status bar.
const bool missingRoutines = (installMissingRoutineNotice([](const QString &text) { Missatge_Barra(text); }), true);

QStringList &printedFiles()
{
    static QStringList files;
    return files;
}

// Told once the road that printed is over (its hourglass gone, or after a
// few seconds at most): its own status texts would hide the notice, and the
// prints of one road are told together.
void tellPrintedFiles(int waited)
{
    if (forms::isBusyPointer() && waited < 100) {
        QTimer::singleShot(50, QCoreApplication::instance(), [waited] { tellPrintedFiles(waited + 1); });
        return;
    }
    const QStringList files = std::exchange(printedFiles(), {});
    if (files.isEmpty())
        return;
    noticeOnStatusBar(strings::str(9830).arg(files.back()));
    forms::MsgBox(files.size() == 1 ? strings::str(9830).arg(files.front())
                                    : strings::str(9910).arg(files.join(QLatin1Char('\n'))),
        forms::vbInformation);
}

} // namespace

void Neteja_Text_SQL(QLineEdit *box)
{
    QString text = box->text();
    if (Neteja_Text_SQL(text) != box->text())
        box->setText(text);
}

void Missatge_Barra(const QString &text)
{
    forms::StatusPanels &panels = forms::statusPanels();
    QString &notice = shownNotice();
    if (text.isEmpty() && !notice.isEmpty() && panels.text(forms::StatusPanels::Status) == notice)
        return;
    notice.clear();
    panels.setText(forms::StatusPanels::Status, text);
}

void noticeOnStatusBar(const QString &text)
{
    forms::statusPanels().setText(forms::StatusPanels::Status, text);
    shownNotice() = text;
}

void withdrawNotice(const QString &text)
{
    QString &notice = shownNotice();
    if (text.isEmpty() || notice != text)
        return;
    notice.clear();
    forms::StatusPanels &panels = forms::statusPanels();
    if (panels.text(forms::StatusPanels::Status) == text)
        panels.setText(forms::StatusPanels::Status, QString());
}

QString tellIncompleteRead(const QString &failure)
{
    const QString text = strings::str(9911).arg(failure);
    noticeOnStatusBar(text);
    return text;
}

QString tellIncompleteRead(const std::exception &e)
{
    return tellIncompleteRead(errorText(e));
}

void tellPrintedToFile(const QString &file)
{
    printedFiles() << file;
    if (printedFiles().size() == 1)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { tellPrintedFiles(0); });
}

void Activa_Menus(bool flag)
{
    // The window that locks the menus (a register's edit) unlocks them when
    // it is closed, by whatever road: a close box, the main window's own
    // closing of its windows. Minimised, it still holds them.
    static QMetaObject::Connection closing;
    QObject::disconnect(closing);
    if (!activaMenusHandler())
        return;
    forms::Form *holder = !flag && QCoreApplication::instance() ? forms::activeForm() : nullptr;
    if (holder)
        closing = QObject::connect(holder, &forms::Form::closed, holder, [] { Activa_Menus(true); });
    activaMenusHandler()(flag);
}

void installActivaMenus(std::function<void(bool)> handler)
{
    activaMenusHandler() = std::move(handler);
}

void Tanca_Finestres()
{
    // A window that stays first (the caller, already closing, or one whose
    // QueryUnload said no) would stay first on every later pass: stop there
    // rather than ask it again.
    for (int pass = 0; pass < 25; ++pass) {
        const QList<forms::Form *> open = forms::loadedForms();
        if (open.isEmpty() || !open.first()->unloadForm(forms::vbFormCode))
            break;
    }
    forms::setBusyPointer(false);
}

void closeOtherWindows(const forms::Form *caller, const QStringList &kept)
{
    qsizetype i = 0;
    qsizetype n = forms::loadedForms().size();
    for (int rounds = 0; i != n && rounds < 25; ++rounds) {
        const QList<forms::Form *> open = forms::loadedForms();
        if (i >= open.size())
            break;
        forms::Form *f = open[i];
        // The program unloads them: the main window asks nothing.
        if (f == caller || kept.contains(f->objectName()) || !f->unloadForm(forms::vbFormCode))
            ++i;
        n = forms::loadedForms().size();
    }
}

} // namespace shell
