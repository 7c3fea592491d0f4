#include "shell/common/general.h"

#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "shell/common/error_text.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"

#include <QLineEdit>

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

void Activa_Menus(bool flag)
{
    if (activaMenusHandler())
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
