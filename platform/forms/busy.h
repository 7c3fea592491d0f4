// The hourglass while a command works, and letting pending window events run.
#pragma once

namespace forms {

// Shows the busy pointer for its lifetime, unless the default pointer was put
// back meanwhile (setBusyPointer(false)): then its end leaves the pointer alone.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    unsigned m_round;
};

// For commands that set the pointer in one handler and put it back in another:
// true shows the busy pointer (once, however often it is set), false puts back
// the default pointer, ending every busy pointer still shown.
void setBusyPointer(bool busy);
bool isBusyPointer();

// DoEvents: runs the pending window events (painting, timers, posted events).
// What the user types or clicks meanwhile waits until the running handler
// returns, so no handler runs again inside itself.
void doEvents();

} // namespace forms
