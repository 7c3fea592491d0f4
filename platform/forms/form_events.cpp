// The event plumbing of the windows: one filter on the application turns Qt's
// events into the events the windows' handlers are written for.
//
// Keys: a key press runs, in this order, the window's KeyDown (with key
// preview), the control's KeyDown, then, for a key that types a character, the
// window's KeyPress and the control's KeyPress; only then does the control
// get the key, or the changed character, or nothing. A key release runs KeyUp
// the same way. An Alt key that no menu's or window's command took types
// nothing. Focus: Validate before LostFocus; a cancelled Validate sends the
// focus back with no LostFocus or GotFocus. Focus moves within one control (a
// date picker's parts) and window switches are not focus changes. Every
// handler runs in the trap of its window (trap.h).
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_p.h"
#include "platform/forms/keys.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextEdit>

#include <memory>
#include <utility>

namespace forms {
namespace {

const char *const ControlProperty = "velmoraControl";
const char *const CausesValidationProperty = "causesValidation";

// Widgets that are a control of their window: those given handlers and those
// given a name; unnamed widgets and Qt's own parts belong to the control above them.
bool isControl(const QWidget *w)
{
    if (w->property(ControlProperty).isValid())
        return true;
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

struct Target {
    Form *form = nullptr;
    QWidget *control = nullptr;
};

Target targetOf(QWidget *w)
{
    Target t;
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *form = qobject_cast<Form *>(p)) {
            t.form = form;
            if (!t.control)
                t.control = form;
            return t;
        }
        if (!t.control && isControl(p))
            t.control = p;
        if (p->isWindow())
            break; // popups and other windows are no window's controls
    }
    return {};
}

template <class... Args, class... Given>
void fire(Form *form, const std::function<void(Args...)> &handler, Given &&...args)
{
    if (handler) {
        const auto copy = handler; // a handler may replace itself
        guarded(form, [&] { copy(std::forward<Given>(args)...); });
    }
}

// The Button argument of the mouse events: left 1, right 2, middle 4.
int mouseButton(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

// Controls whose Click comes from their own signal rather than a mouse click.
bool clicksBySignal(const QWidget *control)
{
    return qobject_cast<const QAbstractButton *>(control) || qobject_cast<const QListWidget *>(control)
        || qobject_cast<const QComboBox *>(control) || qobject_cast<const DatePicker *>(control)
        || qobject_cast<const TabStrip *>(control);
}

bool causesValidation(QWidget *newFocus, Form *form)
{
    if (!newFocus)
        return false;
    const Target t = targetOf(newFocus);
    if (t.form != form)
        return false;
    const QVariant v = t.control->property(CausesValidationProperty);
    return !v.isValid() || v.toBool();
}

// The key press that types character number ascii, for a KeyPress handler that changed it.
std::unique_ptr<QKeyEvent> characterEvent(int ascii, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    modifiers &= ~(Qt::KeypadModifier | Qt::ControlModifier);
    switch (ascii) {
    case 13:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, modifiers);
    case 27:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, modifiers);
    case 8:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Backspace, modifiers);
    default:
        break;
    }
    if (ascii < 32)
        return nullptr;
    const QString ch = charOfKeyAscii(ascii);
    const char16_t u = ch.isEmpty() ? char16_t(0) : ch.at(0).toUpper().unicode();
    const int qtKey = u >= 0x20 && u < 0x7F ? static_cast<int>(u) : static_cast<int>(Qt::Key_unknown);
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, qtKey, modifiers, ch, autoRepeat);
}

// An Alt key: Alt and a letter or digit carrying no other character (Ctrl
// not held: Ctrl and Alt are AltGr on some keyboards). It names a command of
// a menu or the window, whose shortcut takes it before any control; one that
// names none types nothing.
bool isAltKey(const QKeyEvent *ke)
{
    const Qt::KeyboardModifiers mods = ke->modifiers();
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier))
        return false;
    const int k = ke->key();
    if (!((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)))
        return false;
    return ke->text().isEmpty() || ke->text().toUpper() == QString(QChar(k));
}

} // namespace

EventDispatcher &EventDispatcher::instance()
{
    static EventDispatcher *dispatcher = [] {
        auto *d = new EventDispatcher;
        QCoreApplication::instance()->installEventFilter(d);
        // Another program's window left for one of ours: a message of our
        // own answered leaves the program the active one throughout, and its
        // first activation, as it starts, is no coming back.
        if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, d, [d](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    d->m_away = true;
                else if (std::exchange(d->m_away, false))
                    d->cameBack();
            });
        return d;
    }();
    return *dispatcher;
}

void EventDispatcher::cameBack()
{
    // A message of ours in front is what the user came back to: its window
    // waits for its answer.
    if (QApplication::activeModalWidget() || m_comingBack)
        return;
    const QScopedValueRollback<bool> once(m_comingBack, true);
    // The other program may have changed what any window shows, not only the
    // one in front: each reads again, that one first, none activated by it.
    QList<QPointer<Form>> windows;
    if (m_active)
        windows << m_active;
    for (Form *form : loadedForms())
        if (form != m_active)
            windows << form;
    for (const QPointer<Form> &form : windows) {
        // One at work (disabled as it saves, or a handler of it waiting
        // midway) is left to end its step; one hidden shows nothing; one
        // being opened is read by its opening.
        if (!form || !form->isLoaded() || !form->isVisible() || form->isOpening() || !form->isEnabled()
            || handlerRunning(form))
            continue;
        guarded(form, [form] { form->onComeBack(); });
        if (form)
            emit form->readOnComingBack();
    }
}

void EventDispatcher::noteActive(Form *form)
{
    if (!form || form == m_active || !form->isLoaded())
        return;
    const QPointer<Form> previous = m_active;
    const QPointer<Form> next = form;
    m_active = form;
    if (previous && previous->isLoaded()) {
        // No list of a window stays dropped down over the one in front of it.
        guarded(previous, [previous] { previous->closeDroppedLists(); });
        if (previous)
            guarded(previous, [previous] { previous->onDeactivate(); });
    }
    // The deactivation may have closed the window or made another active.
    if (!next || !next->isLoaded() || m_active != next)
        return;
    guarded(form, [form] { form->onActivate(); });
}

void EventDispatcher::forget(Form *form)
{
    if (m_active == form)
        m_active = nullptr;
}

void EventDispatcher::wire(Form *form, QWidget *control, ControlEvents *events)
{
    control->setProperty(ControlProperty, true);
    control->setMouseTracking(true);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        area->viewport()->setMouseTracking(true);
    const auto change = [form, events] { fire(form, events->change); };
    const auto click = [form, events] { fire(form, events->click); };
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        connect(edit, &QLineEdit::textChanged, form, change);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        connect(plain, &QPlainTextEdit::textChanged, form, change);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        connect(rich, &QTextEdit::textChanged, form, change);
    else if (auto *label = qobject_cast<Label *>(control))
        connect(label, &Label::captionChanged, form, change);
    else if (auto *picker = qobject_cast<DatePicker *>(control))
        connect(picker, &DatePicker::valueChanged, form, change);
    else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        connect(combo, &QComboBox::editTextChanged, form, change);
        connect(combo, &QComboBox::currentIndexChanged, form, [form, events](int index) {
            if (index >= 0)
                fire(form, events->click);
        });
    } else if (auto *list = qobject_cast<QListWidget *>(control))
        // Click follows the selection: a mouse press makes a line current
        // before it selects it, and the focus alone makes a line current.
        connect(list, &QListWidget::itemSelectionChanged, form, click);
    else if (auto *check = qobject_cast<QCheckBox *>(control))
        connect(check, &QCheckBox::stateChanged, form, click);
    else if (auto *option = qobject_cast<QRadioButton *>(control))
        connect(option, &QRadioButton::toggled, form, [form, events](bool on) {
            if (on)
                fire(form, events->click);
        });
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        connect(button, &QAbstractButton::clicked, form, click);
    else if (auto *strip = qobject_cast<TabStrip *>(control))
        connect(strip, &TabStrip::selectedItemChanged, form, click);
    else if (auto *grid = qobject_cast<FlexGrid *>(control)) {
        connect(grid, &FlexGrid::leaveCell, form, [form, events] { fire(form, events->leaveCell); });
        connect(grid, &FlexGrid::enterCell, form, [form, events] { fire(form, events->enterCell); });
    }
}

bool EventDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Another key or click taken while a key of the user's is handled (a
    // message answered, a window used meanwhile): that key's road ended.
    if (m_userKey && event != m_userKey && event->spontaneous()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick))
        ++m_moment;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_delivering || !watched->isWidgetType())
            return false;
        return key(static_cast<QWidget *>(watched), event);
    case QEvent::FocusIn:
        return watched->isWidgetType() && focusIn(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event));
    case QEvent::FocusOut:
        return watched->isWidgetType() && focusOut(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event));
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return watched->isWidgetType() && mouse(static_cast<QWidget *>(watched), event);
    case QEvent::WindowActivate:
        // The main window active again (a message box answered) leaves its
        // active child window the active one: that is no activation of either.
        // The event goes on to every child window inside it, none of which
        // becomes active by it: the area says which one is.
        if (QMdiArea *area = mdiArea(); area && area->window() == watched && area->activeSubWindow()) {
            noteActive(qobject_cast<Form *>(area->activeSubWindow()->widget()));
        } else if (auto *form = qobject_cast<Form *>(watched); form && form->isWindow()) {
            noteActive(form);
        }
        return false;
    case QEvent::Close:
        // The close box of a child window unloads it, as the form's own would.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(watched)) {
            if (auto *form = qobject_cast<Form *>(sub->widget())) {
                event->ignore();
                guarded(form, [form] { form->unloadForm(vbFormControlMenu); });
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

bool EventDispatcher::key(QWidget *receiver, QEvent *event)
{
    auto *ke = static_cast<QKeyEvent *>(event);
    const Target t = targetOf(receiver);
    if (!t.form)
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && ke->isAutoRepeat())
        return false; // KeyUp comes once, when the key is let go
    QPointer<Form> form = t.form;
    QPointer<QWidget> target = receiver;
    const ControlEvents *own = t.form->eventsOf(t.control);
    const ControlEvents *preview = t.form->keyPreview() ? t.form->eventsOf(t.form) : nullptr;
    if (preview == own)
        preview = nullptr;

    // A key typed by the user (not one the program sends) may leave the
    // keyboard in a list that drops down as it arrives.
    const bool byUser = press && (ke->spontaneous() || ke == m_passedKey);
    const QPointer<QWidget> before = byUser ? QApplication::focusWidget() : nullptr;
    const QEvent *outerKey = m_userKey;
    const quint64 moment = m_moment;
    if (byUser)
        m_userKey = ke;
    const auto ended = qScopeGuard([&] {
        if (!byUser)
            return;
        m_userKey = outerKey;
        if (m_moment == moment && form)
            dropOnArrival(form, before);
    });

    const int originalCode = keyCode(ke->key(), ke->modifiers(), ke->text());
    int code = originalCode;
    const int shift = shiftState(ke->modifiers());
    const auto downOrUp = [press](const ControlEvents *e) { return press ? e->keyDown : e->keyUp; };
    if (code != 0 && preview)
        fire(form, downOrUp(preview), code, shift);
    if (code != 0 && own && form)
        fire(form, downOrUp(own), code, shift);
    // A key whose code a handler set to 0 stays away from the control; its character still comes.
    const bool keepKey = code != 0 || originalCode == 0;

    std::unique_ptr<QKeyEvent> deliver;
    if (press) {
        // An Alt key no command took reaches neither KeyPress nor the control.
        const bool altKey = isAltKey(ke);
        const int typed = altKey ? 0 : keyAscii(ke->key(), ke->modifiers(), ke->text());
        int ascii = typed;
        if (ascii != 0 && preview && form)
            fire(form, preview->keyPress, ascii);
        if (ascii != 0 && own && form)
            fire(form, own->keyPress, ascii);
        if (typed == 0 || (ascii == typed && keepKey)) {
            if (keepKey && !altKey)
                deliver.reset(ke->clone());
        } else if (ascii != 0) {
            deliver = characterEvent(ascii, ke->modifiers(), ke->isAutoRepeat());
        }
    } else if (keepKey) {
        deliver.reset(ke->clone());
    }

    if (deliver && target && form) {
        m_delivering = true;
        QCoreApplication::sendEvent(target, deliver.get());
        m_delivering = false;
    }
    ke->accept();
    return true;
}

namespace {

// The focus went to a popup or the menu bar, or comes back from one: the
// window's controls neither lose nor get it (a menu's command is no Validate
// of the field, and the field is not entered again after it).
bool byMenuOrPopup(Qt::FocusReason reason)
{
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

} // namespace

QWidget *EventDispatcher::fieldInUse(const Form *form)
{
    QWidget *focus = form->window()->focusWidget();
    if (focus && form->isAncestorOf(focus))
        return focus;
    QWidget *last = form->d->lastField;
    return last && form->isAncestorOf(last) ? last : nullptr;
}

void EventDispatcher::handKeyboardOn(Form *hidden)
{
    if (m_handing)
        return;
    const QScopedValueRollback<bool> handing(m_handing, true);
    QMdiArea *mdi = hidden->d->sub ? hidden->d->sub->mdiArea() : nullptr;
    if (!mdi)
        return;
    const auto usable = [](QWidget *w, const QWidget *in) {
        return w && in->isAncestorOf(w) && w->isVisible() && w->isEnabled() ? w : nullptr;
    };
    QMdiSubWindow *front = mdi->activeSubWindow();
    if (front && front != hidden->d->sub && front->isVisible() && front->widget() && front->widget()->isVisible()) {
        // Where the user was in it, as its activation would give it back,
        // else its first field.
        QWidget *window = front->widget();
        QWidget *field = nullptr;
        if (auto *form = qobject_cast<Form *>(window))
            field = usable(form->d->lastField, form);
        if (!field)
            field = usable(window->focusWidget(), window);
        for (QWidget *w = window->nextInFocusChain(); !field && w && w != window; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                field = usable(w, window);
        (field ? field : window)->setFocus(Qt::OtherFocusReason);
        return;
    }
    mdi->window()->setFocus(Qt::OtherFocusReason);
}

void EventDispatcher::passUserKey(QWidget *box, QKeyEvent *key)
{
    const QScopedValueRollback<const QEvent *> passed(m_passedKey, key);
    QCoreApplication::sendEvent(box, key);
}

void EventDispatcher::dropOnArrival(Form *form, QWidget *before)
{
    QWidget *now = QApplication::focusWidget();
    if (!now || QApplication::activePopupWidget())
        return;
    const Target t = targetOf(now);
    auto *list = qobject_cast<ComboBox *>(t.control);
    if (t.form != form || !list || !list->dropsOnArrival())
        return;
    if (before && targetOf(before).control == list)
        return; // the keyboard was there already
    list->dropDown();
}

bool EventDispatcher::focusIn(QWidget *receiver, QFocusEvent *event)
{
    const Target t = targetOf(receiver);
    // A child window hidden (closed) stays a part of the main window, which
    // Qt lets its fields take the focus while it is active: its own road
    // giving a field the focus after the window went (a register back to
    // browsing) would send every key after it to a window no one sees.
    if (t.form && t.form->d->sub && !t.form->isVisible() && !t.form->d->opening) {
        handKeyboardOn(t.form);
        return true;
    }
    if (t.form && receiver != t.form)
        t.form->d->lastField = receiver;
    if (m_bouncing || byMenuOrPopup(event->reason()))
        return false;
    if (!t.form)
        return false;
    Form::Private &fd = *t.form->d;
    if (fd.focusControl == t.control)
        return false; // the window came back to the control that had the focus
    QPointer<Form> form = t.form;
    // The keyboard moved on (a reset, a message's field): no list of the
    // window stays dropped down over the field that has it.
    for (QComboBox *combo : t.form->findChildren<QComboBox *>())
        if (combo != t.control && combo->view() && combo->view()->isVisible())
            combo->hidePopup();
    if (QWidget *stale = fd.focusControl) {
        // It lost the focus while its window was not active.
        fd.focusControl = nullptr;
        if (const ControlEvents *e = t.form->eventsOf(stale))
            fire(form, e->lostFocus);
    }
    if (!form)
        return false;
    fd.focusControl = t.control;
    if (const ControlEvents *e = t.form->eventsOf(t.control))
        fire(form, e->gotFocus);
    return false;
}

bool EventDispatcher::focusOut(QWidget *receiver, QFocusEvent *event)
{
    if (m_bouncing)
        return false;
    const Qt::FocusReason reason = event->reason();
    if (byMenuOrPopup(reason) || reason == Qt::ActiveWindowFocusReason)
        return false;
    const Target t = targetOf(receiver);
    if (!t.form || t.form->d->focusControl != t.control)
        return false;
    QWidget *next = QApplication::focusWidget();
    if (next) {
        const Target n = targetOf(next);
        if (n.form == t.form && n.control == t.control)
            return false; // from one part of the control to another
        // Into the control's own drop-down list, a window of its own: the focus stays with the control.
        for (QWidget *p = next; p; p = p->parentWidget())
            if (p == t.control)
                return false;
    }
    const ControlEvents *e = t.form->eventsOf(t.control);
    if (e && e->validate && causesValidation(next, t.form)) {
        bool cancel = false;
        fire(t.form, e->validate, cancel);
        if (cancel) {
            m_bouncing = true;
            t.control->setFocus(Qt::OtherFocusReason);
            m_bouncing = false;
            return false;
        }
    }
    t.form->d->focusControl = nullptr;
    if (e)
        fire(t.form, e->lostFocus);
    return false;
}

bool EventDispatcher::mouse(QWidget *receiver, QEvent *event)
{
    auto *me = static_cast<QMouseEvent *>(event);
    // A mouse event a widget leaves comes again to its parent: handle it once.
    if (static_cast<int>(event->type()) == m_mouseType && me->timestamp() == m_mouseTime
        && me->globalPosition() == m_mousePos)
        return false;
    const Target t = targetOf(receiver);
    if (!t.form)
        return false;
    m_mouseType = static_cast<int>(event->type());
    m_mouseTime = me->timestamp();
    m_mousePos = me->globalPosition();
    const ControlEvents *e = t.form->eventsOf(t.control);
    if (!e)
        return false;
    const QPoint at = t.control->mapFromGlobal(me->globalPosition().toPoint());
    switch (event->type()) {
    case QEvent::MouseMove: {
        if (!e->hint.isEmpty())
            statusPanels().setText(StatusPanels::Hint, e->hint);
        fire(t.form, e->mouseMove, mouseButton(me->buttons()), shiftState(me->modifiers()), pixelsToTwips(at.x()),
            pixelsToTwips(at.y()));
        break;
    }
    case QEvent::MouseButtonPress:
        fire(t.form, e->mouseDown, mouseButton(me->button()), shiftState(me->modifiers()), pixelsToTwips(at.x()),
            pixelsToTwips(at.y()));
        break;
    case QEvent::MouseButtonRelease:
        fire(t.form, e->mouseUp, mouseButton(me->button()), shiftState(me->modifiers()), pixelsToTwips(at.x()),
            pixelsToTwips(at.y()));
        if (me->button() == Qt::LeftButton && !clicksBySignal(t.control) && t.control->rect().contains(at))
            fire(t.form, e->click);
        break;
    default: // double click
        if (me->button() == Qt::LeftButton)
            fire(t.form, e->dblClick);
        break;
    }
    return false;
}

} // namespace forms
