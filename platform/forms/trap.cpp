/*
 * Runs window handlers so that an exception ends in a message instead of unwinding into Qt's event
 * code. guarded() keeps the window on a shared stack while its handler runs and pops it only after
 * recover() has finished, so handlerRunning() still answers true during the recovery. The stack
 * and the installed failure words are function-local statics, built on first use.
 */
#include "platform/forms/trap.h"

#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"

#include <QList>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace forms {
namespace {

FailureWords &failureWords()
{
    static FailureWords words;
    return words;
}

// What a failed handler leaves behind is put right before the message shows.
void recover(QWidget *window, const QString &words)
{
    setBusyPointer(false);
    if (window) {
        window->setEnabled(true);
        if (auto *form = qobject_cast<Form *>(window))
            form->frameWidget()->setEnabled(true);
    }
    statusPanels().setText(StatusPanels::Status, QString());
    const QString intro = strings::str(9100);
    MsgBox(words.isEmpty() ? intro : intro + QStringLiteral("\n\n") + words, vbCritical);
}

// The windows whose handlers are running, the innermost last.
QList<QPointer<QWidget>> &running()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

void installFailureWords(FailureWords words)
{
    failureWords() = std::move(words);
}

bool guarded(QWidget *window, const std::function<void()> &handler)
{
    // The handler may destroy its own window; the QPointer then turns null and recover() skips the
    // enabling.
    const QPointer<QWidget> guard(window);
    running().append(guard);
    const auto ended = qScopeGuard([] { running().removeLast(); });
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        // With no words installed, the exception's own text, read as UTF-8, goes below the intro.
        recover(guard, failureWords() ? failureWords()(e) : QString::fromUtf8(e.what()));
    } catch (...) {
        recover(guard, QString());
    }
    return false;
}

bool handlerRunning(const QWidget *window)
{
    return window && std::any_of(running().cbegin(), running().cend(), [window](const QPointer<QWidget> &w) {
        return w == window;
    });
}

} // namespace forms
