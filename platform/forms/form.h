// Form: the base of every window. A window builds its controls in its
// constructor (each with its given object name) and reacts through the
// lifecycle hooks below and the event handlers of events(control).
//
// Each window class has one global instance, made and loaded on first use
// (form<FormVendes>()); unloading it deletes it, and the next use loads a fresh
// one. The loaded windows are kept in load order (loadedForms()), which is the
// order the closing routines walk. A window is either a child of the main
// window (shown inside its MDI area) or a top-level window; either can be shown
// modally, through a runner that tests replace so no test waits on a window.
#pragma once

#include "platform/forms/events.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMdiArea;

namespace forms {

enum class WindowKind { TopLevel, MdiChild };

// Why a window is unloaded, as QueryUnload is told.
enum UnloadMode : int {
    vbFormControlMenu = 0, // the user closed it (close box)
    vbFormCode = 1, // the program unloads it
    vbAppWindows = 2,
    vbAppTaskManager = 3,
    vbFormMDIForm = 4, // its main window is closing
    vbFormOwner = 5,
};

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(WindowKind kind = WindowKind::TopLevel);
    ~Form() override;

    WindowKind kind() const;
    // Load has run and the window has not been unloaded since.
    bool isLoaded() const;
    // Runs Load the first time (form<T>() and every showing call it).
    void ensureLoaded();

    // Loads the window if needed and shows it, in front and active; a child
    // window opens inside the main window's MDI area (top-level when there is
    // none), the first time where it shows whole, cascaded from the others.
    void showForm();
    // Inside showForm: the window shows and takes the focus before it is
    // placed; opened() says it is in place.
    bool isOpening() const;
    // Loads and shows the window modally, centred on the window it is shown
    // from: returns once it is hidden or unloaded.
    void showModal();
    // Hides the window; it stays loaded with everything it holds.
    void hideForm();
    // QueryUnload and Unload, either of which may cancel (false is returned);
    // then the window is hidden, leaves the registry and is deleted later.
    bool unloadForm(UnloadMode mode = vbFormCode);

    // What moves and sizes as the window: the MDI sub-window of a shown child window, else the form.
    QWidget *frameWidget();

    // With key preview the window's own key handlers (events(this)) see every
    // key before the control that has the focus.
    void setKeyPreview(bool on);
    bool keyPreview() const;

    // The event handlers of one control of this window, or of the window itself.
    ControlEvents &events(QWidget *control);
    // The handlers given for a control; nullptr when none were.
    const ControlEvents *eventsOf(const QWidget *control) const;

    // The simulated Tab and Shift+Tab: the focus moves in tab order.
    void tabForward();
    void tabBackward();

    // A ListsKeptClosed of the window lives: no list of it drops down by itself.
    bool keepsListsClosed() const;
    // Closes the lists of the window that are dropped down.
    void closeDroppedLists();

signals:
    // The window was hidden or unloaded: a modal showing ends.
    void closedOrHidden();
    // The window was closed: hidden by hideForm or unloaded (not minimised).
    void closed();
    // showForm ended: the window is shown where it stays.
    void opened();
    // The user came back to the program and the window's ComeBack ran.
    void readOnComingBack();

protected:
    // Lifecycle hooks.
    virtual void onLoad() { }
    virtual void onActivate() { }
    // Another window of the program became the active one.
    virtual void onDeactivate() { }
    // The user came back to the program from another one, which may have
    // changed what the window shows: it runs in every window shown, the
    // active one first, and activates none (no Activate). A window hidden,
    // at work (disabled, or a handler of it running) or under a message of
    // the program is left alone.
    virtual void onComeBack() { }
    virtual void onQueryUnload(bool &Cancel, UnloadMode mode);
    virtual void onUnload(bool &Cancel);
    virtual void onResize() { }

    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showAndPlace();
    friend class EventDispatcher;
    friend class KeptField;
    friend class ListsKeptClosed;
    struct Private;
    std::unique_ptr<Private> d;
};

// While the window works or tells something (a save and its messages, a
// question's answer acted on), no list of it drops down by itself: a list
// drops down when the user takes its box, never under the next key typed.
// Made before the work and gone after it.
class ListsKeptClosed {
public:
    explicit ListsKeptClosed(Form &window);
    ~ListsKeptClosed();
    ListsKeptClosed(const ListsKeptClosed &) = delete;
    ListsKeptClosed &operator=(const ListsKeptClosed &) = delete;

private:
    QPointer<Form> m_window;
};

// A window disabled while it works (a save) takes the keyboard from its
// field. Made before the work and gone after it, a KeptField gives that field
// the keyboard again as soon as the window is enabled, shown and the active
// one (before any other field of it, the first in tab order, can take it),
// and once more at its end when the work gave no other field of it the
// keyboard: a refusal that names no field leaves the user typing where they
// were, one that names a field sends the keyboard from there. Its lists stay
// closed meanwhile.
class KeptField {
public:
    explicit KeptField(Form &window);
    ~KeptField();
    KeptField(const KeptField &) = delete;
    KeptField &operator=(const KeptField &) = delete;

private:
    QPointer<Form> m_window;
    QPointer<QWidget> m_field;
    QPointer<QWidget> m_outer; // the field an enclosing KeptField keeps
    ListsKeptClosed m_lists;
};

// The loaded windows, oldest first.
QList<Form *> loadedForms();
// The window that was last activated (nullptr when none, or when it was hidden).
Form *activeForm();

// The main window's MDI area, where child windows open; nullptr unsets it.
void setMdiArea(QMdiArea *area);
QMdiArea *mdiArea();

// Shows a window modally and returns when it is closed or hidden. The default
// runs a local event loop; under a headless platform (offscreen, minimal),
// where nobody could close it, it warns and hides the window at once.
using ModalRunner = std::function<void(Form &)>;
// Installs a runner (an empty one restores the default); returns the one it replaces.
ModalRunner installModalRunner(ModalRunner runner);

namespace detail {
template <class T> QPointer<T> &instanceSlot()
{
    static QPointer<T> instance;
    return instance;
}
} // namespace detail

// The global instance of window class T, made and loaded when it is not loaded.
template <class T> T &form()
{
    QPointer<T> &instance = detail::instanceSlot<T>();
    if (!instance || !instance->isLoaded()) {
        instance = new T;
        instance->ensureLoaded();
    }
    return *instance;
}

// The global instance of T when it is loaded, else nullptr (never loads it).
template <class T> T *loadedForm()
{
    QPointer<T> &instance = detail::instanceSlot<T>();
    return instance && instance->isLoaded() ? instance.data() : nullptr;
}

} // namespace forms
