// A command that runs a nested event loop (a modal window, a message) can be
// asked again from within it, by a second double click already on its way.
// The window's flag says the command is running; the guard clears it when
// the command ends, unless the window was deleted meanwhile.
#pragma once

#include <QObject>
#include <QPointer>

namespace shell {

class RunningGuard {
public:
    RunningGuard(QObject *window, bool &running)
        : m_window(window)
        , m_running(&running)
    {
        running = true;
    }
    ~RunningGuard()
    {
        if (m_window)
            *m_running = false;
    }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    QPointer<QObject> m_window;
    bool *m_running;
};

} // namespace shell
