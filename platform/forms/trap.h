// The trap every handler of a window runs in. An exception that leaves a
// handler (a data-layer, amount or report error, any other exception, or
// anything thrown at all) ends there: the pointer comes back from busy, the
// window is enabled again, the status text is emptied and a critical message
// tells what failed, in the interface language. Nothing reaches Qt, whose code
// cannot pass an exception on.
//
// The event plumbing runs every handler it calls in the trap (the control and
// window events, Activate, Resize and the closing of a window by the user);
// a window runs its own slots of Qt's signals in it (connect(..., trapped(this,
// slot))). A window may still catch what it expects: the trap is the floor.
// Load runs when code asks for a window, and its failure goes to that code.
#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace forms {

// How the trap words a failure: the program's account in the interface
// language (and a note to the log). Until one is installed, the failure's own text.
using FailureWords = std::function<QString(const std::exception &)>;
void installFailureWords(FailureWords words);

// Runs handler in the trap of window (may be nullptr: no window to enable).
// Returns false when an exception was trapped.
bool guarded(QWidget *window, const std::function<void()> &handler);

// A handler of window is running: the window is midway through a step (it
// waits on DoEvents or on something shown meanwhile).
bool handlerRunning(const QWidget *window);

namespace detail {
// The slot called with the signal's arguments, or with none when it takes none.
template <class Slot, class... Args> void callSlot(const Slot &slot, Args &&...args)
{
    if constexpr (std::is_invocable_v<const Slot &, Args...>)
        slot(std::forward<Args>(args)...);
    else
        slot();
}
} // namespace detail

// A slot for connect() that runs slot in the trap of window. The slot takes
// the signal's arguments or none. (The choice is made in a template of its
// own: clang checks a call that depends on nothing as soon as trapped() is.)
template <class Slot> auto trapped(QWidget *window, Slot slot)
{
    return [window = QPointer<QWidget>(window), slot = std::move(slot)](auto &&...args) {
        guarded(window, [&] { detail::callSlot(slot, std::forward<decltype(args)>(args)...); });
    };
}

} // namespace forms
