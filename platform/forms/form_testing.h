// For tests of windows: an application to build them in, a message recorder
// that answers every MsgBox from a script, a beep counter, and a script for
// modal windows, so that no test ever waits on a window nobody answers.
#pragma once

#include "platform/forms/msgbox.h"
#include "platform/text/text_printing.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

class QObject;

namespace forms {
class Form;
}

namespace forms::test {

// Makes the QApplication the windows need, with the program's font, once per
// test program.
void ensureApplication();

// The object of that name under parent, at any depth; with index 0 or more,
// the member of that Index of a control array. Throws std::logic_error naming
// it when there is none, so that a test fails rather than crashes.
QObject *namedChild(const QObject *parent, const char *name, int index = -1);

// The same as a T: a window's controls as tests find them, by the names
// they were given. Throws when it is no T.
template <class T> T *child(const QObject *parent, const char *name, int index = -1)
{
    if (T *found = dynamic_cast<T *>(namedChild(parent, name, index)))
        return found;
    throw std::logic_error(std::string(name) + " is of another type");
}

// While it lives, every MsgBox is recorded and answered from the queue; with
// the queue empty, the style's default button answers.
class MsgBoxRecorder {
public:
    struct Message {
        QString text;
        int style;
    };

    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

    // The next answers, in order.
    void answer(int answer) { m_answers.push_back(answer); }
    void answer(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }

    const std::vector<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    // Answers queued and not used yet.
    std::size_t pendingAnswers() const { return m_answers.size(); }
    void clear() { m_messages.clear(); }

private:
    std::vector<Message> m_messages;
    std::deque<int> m_answers;
    MsgBoxAnswerer m_previous;
};

// While it lives, every beep is counted instead of sounded.
class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder &) = delete;
    BeepRecorder &operator=(const BeepRecorder &) = delete;

    int count() const { return m_count; }

private:
    int m_count = 0;
    BeepHook m_previous;
};

// The user back from another program's window, as the window system tells
// the program: its active window never stopped being the active one, and
// every window shown reads again.
void backFromAnotherProgram();

// While it lives, a window shown modally is shown as an ordinary window and
// handed to the next scripted action, which drives it like a user (type,
// click, close it). When the action returns and the window is still shown, it
// is hidden, so the showing returns. With no action queued it is hidden at once.
class ModalScript {
public:
    using Action = std::function<void(Form &)>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    void then(Action action) { m_actions.push_back(std::move(action)); }
    // Object names of the windows shown modally, in order.
    const QStringList &shown() const { return m_shown; }

private:
    std::deque<Action> m_actions;
    QStringList m_shown;
    std::function<void(Form &)> m_previous;
};

} // namespace forms::test
