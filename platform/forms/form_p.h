// Inside Form: shared by form.cpp and the event dispatcher.
#pragma once

#include "platform/forms/form.h"

#include <QMdiSubWindow>

#include <memory>
#include <unordered_map>

class QKeyEvent;

namespace forms {

struct Form::Private {
    WindowKind kind = WindowKind::TopLevel;
    bool loaded = false;
    bool everLoaded = false;
    bool unloading = false;
    bool opening = false; // inside showForm
    // Inside its modal loop: an unload then only hides it, and the loop's end
    // lets it go, so that nothing run meanwhile deletes the window its loop
    // still serves.
    bool inModalLoop = false;
    bool unloadedInModalLoop = false;
    bool keyPreview = false;
    QPointer<QMdiSubWindow> sub;
    // The control that holds the focus as the window's handlers were told.
    QPointer<QWidget> focusControl;
    // The field that gets the keyboard when the window is enabled again (KeptField).
    QPointer<QWidget> keptField;
    // The field of the window that last had the keyboard: the one a message
    // or the window's enabling gives it back to once it is gone from the
    // window (the window disabled while it works takes it from its field).
    QPointer<QWidget> lastField;
    // ListsKeptClosed alive.
    int listsKeptClosed = 0;
    std::unordered_map<const QWidget *, std::unique_ptr<ControlEvents>> events;
};

// Sends a window's events to its handlers: one filter on the application for
// every window.
class EventDispatcher : public QObject {
public:
    static EventDispatcher &instance();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The window became active; runs its Activate when it was not already.
    void noteActive(Form *form);
    // The program became the one the user works in again.
    void cameBack();
    void forget(Form *form);
    Form *active() const { return m_active; }
    // Wires the signals of a control whose handlers were just asked for.
    static void wire(Form *form, QWidget *control, ControlEvents *events);
    // The window's field that has the keyboard, or, while none has it (the
    // window disabled as it works, or another window in front), the one that
    // had it last; nullptr when there is none.
    static QWidget *fieldInUse(const Form *form);
    // A child window hidden or closed holds the keyboard no more: it goes to
    // the child window in front, else to the main window.
    void handKeyboardOn(Form *hidden);

    // A message or a window shown modally while a key of the user's is
    // handled: where that key's road leaves the keyboard is no more the key's
    // doing (the user answered something in between), and drops no list.
    void interrupted() { ++m_moment; }
    // A key the user typed into a dropped list, sent on to its box as the
    // user's own key.
    void passUserKey(QWidget *box, QKeyEvent *key);

private:
    EventDispatcher() = default;
    bool key(QWidget *receiver, QEvent *event);
    bool focusIn(QWidget *receiver, QFocusEvent *event);
    // The user's key ended: a list it brought the keyboard to drops down.
    void dropOnArrival(Form *form, QWidget *before);
    bool focusOut(QWidget *receiver, QFocusEvent *event);
    bool mouse(QWidget *receiver, QEvent *event);

    QPointer<Form> m_active;
    bool m_delivering = false; // a key we pass on to the control itself
    bool m_bouncing = false; // Validate sent the focus back
    bool m_handing = false; // inside handKeyboardOn
    bool m_comingBack = false; // inside cameBack
    bool m_away = false; // the program stopped being the active one since it was last
    // The user's key being handled (nullptr: none), one passed on from a
    // dropped list, and the count of what came in between a key's start and
    // its end (another input, a message): a key whose count moved drops nothing.
    const QEvent *m_userKey = nullptr;
    const QEvent *m_passedKey = nullptr;
    quint64 m_moment = 0;
    // The last mouse event handled, so a copy passed on to a parent is not handled again.
    int m_mouseType = 0;
    quint64 m_mouseTime = 0;
    QPointF m_mousePos;
};

} // namespace forms
