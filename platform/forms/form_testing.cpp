/*
 * Puts message boxes, beeps and modal windows in a test's hands, and finds controls by name. Each
 * of the three helper objects installs a callback when built, keeps the one it displaced and puts
 * that back when destroyed, so nested ones must go in reverse order of construction. The callbacks
 * hold this, which ties them to the object's lifetime.
 */
#include "platform/forms/form_testing.h"

#include "platform/forms/fonts.h"
#include "platform/forms/form.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>

namespace forms::test {

QObject *namedChild(const QObject *parent, const char *name, int index)
{
    const QString wanted = QString::fromUtf8(name);
    // The first match wins; a negative index accepts any object of the name, whatever its Index.
    for (QObject *o : parent->findChildren<QObject *>(wanted)) {
        if (index < 0 || o->property("Index") == QVariant(index))
            return o;
    }
    std::string what = name;
    if (index >= 0)
        what += '(' + std::to_string(index) + ')';
    throw std::logic_error("no control " + what + " in " + parent->objectName().toStdString());
}

void ensureApplication()
{
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv, so both must outlive this call.
    static int argc = 1;
    static char name[] = "velmora_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    useDesignFont();
    Q_UNUSED(app);
}

MsgBoxRecorder::MsgBoxRecorder()
{
    // With 6 and 7 queued, three boxes get 6, 7 and then the third one's default.
    m_previous = installMsgBoxAnswerer([this](const QString &text, int style) {
        m_messages.push_back({text, style});
        if (m_answers.empty())
            return defaultAnswer(style);
        const int next = m_answers.front();
        m_answers.pop_front();
        return next;
    });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    installMsgBoxAnswerer(std::move(m_previous));
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList all;
    for (const Message &m : m_messages)
        all << m.text;
    return all;
}

BeepRecorder::BeepRecorder()
{
    m_previous = installBeepHook([this] { ++m_count; });
}

BeepRecorder::~BeepRecorder()
{
    installBeepHook(std::move(m_previous));
}

ModalScript::ModalScript()
{
    m_previous = installModalRunner([this](Form &form) {
        m_shown << form.objectName();
        // The action may delete the form; the guard then turns null and the hiding is skipped.
        QPointer<Form> guard(&form);
        form.show();
        form.raise();
        form.activateWindow();
        if (!m_actions.empty()) {
            // Taken off the queue before it runs, so a modal window the action opens gets the next
            // action, not this one again.
            const Action action = std::move(m_actions.front());
            m_actions.pop_front();
            action(form);
        }
        if (guard && guard->isVisible())
            guard->hideForm();
    });
}

ModalScript::~ModalScript()
{
    installModalRunner(std::move(m_previous));
}

void backFromAnotherProgram()
{
    // Only the signals are sent, in the order leaving then returning; Qt's own application state
    // stays as it was.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
}

} // namespace forms::test
