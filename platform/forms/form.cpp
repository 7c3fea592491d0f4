#include "platform/forms/form.h"

#include "platform/forms/form_p.h"
#include "platform/forms/trap.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <utility>

namespace forms {
namespace {

QList<QPointer<Form>> &registry()
{
    static QList<QPointer<Form>> forms;
    return forms;
}

QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> mdi;
    return mdi;
}

bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

void runModalLoop(Form &form)
{
    if (headless()) {
        qWarning(
            "velmora: modal window %s shown with nobody to close it; closed at once", qPrintable(form.objectName()));
        form.hideForm();
        return;
    }
    QPointer<Form> guard(&form);
    QEventLoop loop;
    QObject::connect(&form, &Form::closedOrHidden, &loop, &QEventLoop::quit);
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    form.raise();
    form.activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->setWindowModality(Qt::NonModal);
}

ModalRunner &modalRunner()
{
    static ModalRunner runner;
    return runner;
}

// A new child window opens one title bar's height below and right of the
// window opened before it, where it shows whole inside the area; where no
// step of that cascade does, at the area's top left corner.
void placeInArea(QMdiArea *mdi, QMdiSubWindow *sub)
{
    int open = 0;
    for (const QMdiSubWindow *other : mdi->subWindowList())
        if (other != sub && other->isVisible())
            ++open;
    const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    const QSize room = mdi->viewport()->size();
    for (int k = open; k > 0; --k) {
        const QRect at(QPoint(k * step, k * step), sub->size());
        if (at.right() < room.width() && at.bottom() < room.height()) {
            sub->move(at.topLeft());
            return;
        }
    }
    sub->move(0, 0);
}

// A modal window opens centred on the window it is shown from (the active
// one, else the main window), or on the screen when there is none, and never
// past the screen's edges.
void centreOnOwner(Form &form)
{
    QWidget *owner = QApplication::activeWindow();
    if (!owner || owner == &form || !owner->isVisible())
        owner = mdiArea() ? mdiArea()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect around = owner ? owner->frameGeometry() : screen->availableGeometry();
    const QRect room = screen->availableGeometry();
    // A window never shown has no frame yet: it will get one like its owner's.
    QSize outer = form.frameGeometry().size();
    if (outer == form.size() && owner)
        outer += owner->frameGeometry().size() - owner->size();
    QRect placed(QPoint(), outer);
    placed.moveCenter(around.center());
    placed.moveRight(qMin(placed.right(), room.right()));
    placed.moveBottom(qMin(placed.bottom(), room.bottom()));
    placed.moveLeft(qMax(placed.left(), room.left()));
    placed.moveTop(qMax(placed.top(), room.top()));
    form.move(placed.topLeft());
}

} // namespace

Form::Form(WindowKind kind)
    : d(std::make_unique<Private>())
{
    d->kind = kind;
    EventDispatcher::instance(); // installs the application's filter once
}

Form::~Form()
{
    EventDispatcher::instance().forget(this);
    registry().removeAll(this);
    // The controls go after the handlers: nothing of theirs may reach them.
    for (const auto &entry : d->events)
        if (entry.first != this)
            disconnect(entry.first, nullptr, this, nullptr);
}

WindowKind Form::kind() const
{
    return d->kind;
}

bool Form::isLoaded() const
{
    return d->loaded;
}

void Form::ensureLoaded()
{
    if (d->loaded || d->everLoaded)
        return;
    d->loaded = d->everLoaded = true;
    registry().append(this);
    onLoad();
}

void Form::showForm()
{
    ensureLoaded();
    if (!d->loaded)
        return; // Load unloaded it again
    {
        const QScopedValueRollback<bool> opening(d->opening, true);
        showAndPlace();
    }
    emit opened();
}

bool Form::isOpening() const
{
    return d->opening;
}

void Form::showAndPlace()
{
    QMdiArea *mdi = area();
    if (d->kind == WindowKind::MdiChild && mdi) {
        const bool opening = !d->sub;
        const QSize designed = size();
        if (opening) {
            d->sub = mdi->addSubWindow(this);
            d->sub->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        d->sub->show();
        show();
        // The area gives a new window no more than its title bar: it opens at its own size.
        if (opening && !d->sub->isMaximized())
            d->sub->resize(designed + (d->sub->size() - size()));
        mdi->setActiveSubWindow(d->sub);
        // The area does not tell when it makes active again a window it had active before it was hidden.
        if (mdi->activeSubWindow() == d->sub)
            EventDispatcher::instance().noteActive(this);
        // Placed at the size its Activate gave it; shown again, it stays where the user left it.
        if (opening && d->sub && !d->sub->isMaximized())
            placeInArea(mdi, d->sub);
    } else {
        show();
        raise();
        activateWindow();
        // Still the window with the focus from before it was hidden: no activation event will come.
        if (isActiveWindow() || (windowHandle() && QGuiApplication::focusWindow() == windowHandle()))
            EventDispatcher::instance().noteActive(this);
    }
}

void Form::showModal()
{
    ensureLoaded();
    if (!d->loaded)
        return;
    if (d->kind == WindowKind::TopLevel)
        centreOnOwner(*this);
    EventDispatcher::instance().interrupted();
    const QPointer<Form> self(this);
    const bool outer = !d->inModalLoop;
    d->inModalLoop = true;
    if (modalRunner())
        modalRunner()(*this);
    else
        runModalLoop(*this);
    if (!self || !outer)
        return;
    d->inModalLoop = false;
    if (std::exchange(d->unloadedInModalLoop, false) && !d->loaded)
        frameWidget()->deleteLater();
}

void Form::hideForm()
{
    QWidget *frame = frameWidget();
    const bool wasShown = frame->isVisible();
    frame->hide();
    EventDispatcher::instance().forget(this);
    // A hidden child window hands the activation on to the child window used before it.
    QMdiArea *mdi = area();
    if (d->sub && mdi && mdi->activeSubWindow() == d->sub) {
        const QList<QMdiSubWindow *> order = mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
        QMdiSubWindow *next = nullptr;
        for (auto it = order.crbegin(); it != order.crend() && !next; ++it)
            if (*it != d->sub && (*it)->isVisible())
                next = *it;
        mdi->setActiveSubWindow(next);
    }
    // Whatever kept the keyboard in it goes on to the window in front.
    if (QWidget *focus = QApplication::focusWidget(); d->sub && focus && frame->isAncestorOf(focus))
        EventDispatcher::instance().handKeyboardOn(this);
    if (!wasShown)
        emit closedOrHidden();
    emit closed();
}

bool Form::unloadForm(UnloadMode mode)
{
    if (!d->loaded || d->unloading)
        return !d->loaded;
    bool cancel = false;
    {
        // A hook that fails leaves the window loaded and free to unload later.
        const QScopedValueRollback<bool> unloading(d->unloading, true);
        onQueryUnload(cancel, mode);
        if (!cancel)
            onUnload(cancel);
    }
    if (cancel)
        return false;
    d->loaded = false;
    registry().removeAll(this);
    hideForm();
    if (d->inModalLoop)
        d->unloadedInModalLoop = true;
    else
        frameWidget()->deleteLater();
    return true;
}

QWidget *Form::frameWidget()
{
    return d->sub ? static_cast<QWidget *>(d->sub.data()) : this;
}

void Form::setKeyPreview(bool on)
{
    d->keyPreview = on;
}

bool Form::keyPreview() const
{
    return d->keyPreview;
}

ControlEvents &Form::events(QWidget *control)
{
    auto it = d->events.find(control);
    if (it != d->events.end())
        return *it->second;
    auto &slot = d->events[control];
    slot = std::make_unique<ControlEvents>();
    ControlEvents *events = slot.get();
    if (control != this)
        connect(control, &QObject::destroyed, this, [this, control] { d->events.erase(control); });
    EventDispatcher::wire(this, control, events);
    return *events;
}

const ControlEvents *Form::eventsOf(const QWidget *control) const
{
    const auto it = d->events.find(control);
    return it == d->events.end() ? nullptr : it->second.get();
}

void Form::tabForward()
{
    focusNextChild();
}

void Form::tabBackward()
{
    focusPreviousChild();
}

bool Form::keepsListsClosed() const
{
    return d->listsKeptClosed > 0;
}

void Form::closeDroppedLists()
{
    for (QComboBox *combo : findChildren<QComboBox *>())
        if (combo->view() && combo->view()->isVisible())
            combo->hidePopup();
    // Any other list of the window (a date's calendar) is a popup of its own.
    // Each is asked once: one that will not close ends the closing, as it
    // keeps any under it open.
    QList<QWidget *> asked;
    for (QWidget *popup = QApplication::activePopupWidget(); popup && !asked.contains(popup);
         popup = QApplication::activePopupWidget()) {
        QWidget *owner = popup->parentWidget();
        while (owner && owner != this)
            owner = owner->parentWidget();
        if (!owner)
            return;
        asked.append(popup);
        popup->close();
    }
}

void Form::onQueryUnload(bool &, UnloadMode) { }

void Form::onUnload(bool &) { }

void Form::closeEvent(QCloseEvent *event)
{
    // Closing is unloading; a cancelled or failed unload keeps the window.
    event->ignore();
    guarded(this, [this] { unloadForm(vbFormControlMenu); });
}

void Form::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit closedOrHidden();
}

void Form::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled()) {
        // Enabled again after its work: the field kept (KeptField), else the
        // one its disabling took the keyboard from, has it again before the
        // window's activation can give it to the first field in tab order.
        // That is no taking of the field by the user: its list stays closed.
        QWidget *field = d->keptField ? d->keptField.data() : d->lastField.data();
        if (!field || !isAncestorOf(field) || !isVisible() || activeForm() != this || !field->isVisible()
            || !field->isEnabled())
            return;
        QWidget *now = window()->focusWidget();
        if (!now || !isAncestorOf(now)) {
            const ListsKeptClosed closed(*this);
            field->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // A child window disabled while it works (a save) loses the focus it
    // held. Its frame keeps it: the main window, active again once a message
    // is answered, would otherwise give it to the first field of another
    // child window, which would come in front of this one. The window's own
    // road gives a field the focus when it enables the window again.
    if (event->type() != QEvent::EnabledChange || isEnabled() || !d->sub || !d->sub->isVisible())
        return;
    QMdiArea *mdi = d->sub->mdiArea();
    if (mdi && mdi->activeSubWindow() == d->sub && !QApplication::focusWidget())
        d->sub->setFocus(Qt::OtherFocusReason);
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (d->loaded)
        guarded(this, [this] { onResize(); });
}

ListsKeptClosed::ListsKeptClosed(Form &window)
    : m_window(&window)
{
    ++window.d->listsKeptClosed;
}

ListsKeptClosed::~ListsKeptClosed()
{
    if (m_window)
        --m_window->d->listsKeptClosed;
}

KeptField::KeptField(Form &window)
    : m_window(&window)
    , m_outer(window.d->keptField)
    , m_lists(window)
{
    // The window's field, or the one it gets back once its main window is
    // active again, or the one the window's disabling took the keyboard from.
    m_field = EventDispatcher::fieldInUse(&window);
    // Inside a work that already disabled the window, the field its start kept.
    if (!m_field)
        m_field = m_outer;
    window.d->keptField = m_field;
}

KeptField::~KeptField()
{
    if (m_window)
        m_window->d->keptField = m_outer;
    if (!m_window || !m_field || activeForm() != m_window)
        return;
    if (!m_window->isVisible() || !m_window->isEnabled() || !m_field->isVisible() || !m_field->isEnabled())
        return;
    QWidget *now = m_window->window()->focusWidget();
    if (now && m_window->isAncestorOf(now))
        return;
    m_field->setFocus(Qt::OtherFocusReason);
}

QList<Form *> loadedForms()
{
    QList<Form *> forms;
    for (const QPointer<Form> &form : registry())
        if (form && form->isLoaded())
            forms.append(form);
    return forms;
}

Form *activeForm()
{
    return EventDispatcher::instance().active();
}

void setMdiArea(QMdiArea *mdi)
{
    static QMetaObject::Connection activation;
    QObject::disconnect(activation);
    area() = mdi;
    if (mdi)
        activation = QObject::connect(mdi, &QMdiArea::subWindowActivated, mdi, [](QMdiSubWindow *sub) {
            if (sub)
                EventDispatcher::instance().noteActive(qobject_cast<Form *>(sub->widget()));
        });
}

QMdiArea *mdiArea()
{
    return area();
}

ModalRunner installModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(modalRunner());
    modalRunner() = std::move(runner);
    return previous;
}

} // namespace forms
