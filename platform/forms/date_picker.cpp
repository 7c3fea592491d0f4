#include "platform/forms/date_picker.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <stdexcept>

namespace forms {

DatePicker::DatePicker(QWidget *parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new QDateEdit(QDate::currentDate(), this))
{
    // Colours go to the date, as for any field.
    setProperty("velmoraField", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_check);
    row->addWidget(m_edit, 1);
    m_check->setFocusPolicy(Qt::NoFocus);
    m_check->setChecked(true);
    m_check->hide();
    m_edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edit->setCalendarPopup(true);
    m_edit->installEventFilter(this);
    m_text = m_edit->findChild<QLineEdit *>();
    if (m_text)
        m_text->installEventFilter(this);
    m_calendar = m_edit->calendarWidget();
    m_calendar->installEventFilter(this);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);

    m_seen = m_edit->date();
    connect(m_edit, &QDateEdit::dateChanged, this, [this](QDate date) {
        // Enter has the date edit say its date again: a change is told once.
        if (date == m_seen)
            return;
        m_seen = date;
        if (m_empty)
            return;
        if (m_typedWhole && m_typing) {
            m_typedChange = true;
            return;
        }
        m_typedChange = false;
        emit valueChanged();
    });
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) { setEmpty(!checked); });
}

text::Date DatePicker::value() const
{
    return m_empty ? text::Date() : text::Date::fromQDate(m_edit->date());
}

void DatePicker::setValue(const text::Date &date)
{
    if (date.isNull()) {
        if (!allowsEmpty())
            throw std::logic_error("date picker " + objectName().toStdString() + " cannot be empty");
        m_check->setChecked(false);
        return;
    }
    const bool wasEmpty = m_empty;
    const QDate before = m_edit->date();
    {
        const QSignalBlocker quiet(m_edit);
        m_edit->setDate(date.toQDate());
        m_seen = m_edit->date();
    }
    m_check->setChecked(true); // tells when it was empty
    if (!wasEmpty && m_edit->date() != before)
        emit valueChanged();
}

bool DatePicker::isEmpty() const
{
    return m_empty;
}

void DatePicker::setAllowsEmpty(bool on)
{
    m_check->setVisible(on);
    if (!on)
        m_check->setChecked(true);
}

bool DatePicker::allowsEmpty() const
{
    return !m_check->isHidden();
}

text::Date DatePicker::minDate() const
{
    return text::Date::fromQDate(m_edit->minimumDate());
}

void DatePicker::setMinDate(const text::Date &date)
{
    m_edit->setMinimumDate(date.toQDate());
}

text::Date DatePicker::maxDate() const
{
    return text::Date::fromQDate(m_edit->maximumDate());
}

void DatePicker::setMaxDate(const text::Date &date)
{
    m_edit->setMaximumDate(date.toQDate());
}

void DatePicker::setEmpty(bool empty)
{
    if (empty == m_empty)
        return;
    m_empty = empty;
    // The date stays focusable (Space brings it back) but cannot change, greyed.
    m_edit->setReadOnly(empty);
    if (empty) {
        // Only the text colour is the date's own; the rest still follows the picker.
        QPalette pal;
        pal.setColor(QPalette::Text, palette().color(QPalette::PlaceholderText));
        m_edit->setPalette(pal);
    } else {
        m_edit->setPalette(QPalette());
    }
    emit valueChanged();
}

void DatePicker::setCalendarBackColor(VbColor colour)
{
    QPalette pal = m_calendar->palette();
    pal.setColor(QPalette::Base, toQColor(colour));
    m_calendar->setPalette(pal);
}

VbColor DatePicker::calendarBackColor() const
{
    return fromQColor(m_calendar->palette().color(QPalette::Base));
}

void DatePicker::dropDown()
{
    if (m_edit->isReadOnly())
        return;
    // The date edit opens its calendar on a press of its arrow, drawn as a combo's.
    QStyleOptionComboBox opt;
    opt.initFrom(m_edit);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = m_edit->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, m_edit);
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, m_edit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_edit, &press);
}

void DatePicker::tellTyped()
{
    // A date half typed, or out of the limits, goes back to the last whole one.
    if (m_typing && !m_empty)
        m_edit->interpretText();
    m_typing = false;
    m_yearTyped = false;
    if (!m_typedChange)
        return;
    m_typedChange = false;
    if (!m_empty)
        emit valueChanged();
}

QDateTimeEdit::Section DatePicker::partAtCursor() const
{
    if (!m_text)
        return m_edit->currentSection();
    // The parts are told apart by the one character between them.
    const int at = m_text->hasSelectedText() ? m_text->selectionStart() : m_text->cursorPosition();
    int part = 0;
    for (const QChar c : m_text->text().left(at))
        if (!c.isDigit())
            ++part;
    return part < m_edit->sectionCount() ? m_edit->sectionAt(part) : QDateTimeEdit::NoSection;
}

void DatePicker::selectPartAtCursor()
{
    if (m_text && !m_text->hasSelectedText())
        m_edit->setSelectedSection(partAtCursor());
}

bool DatePicker::partWhole(QDateTimeEdit::Section part) const
{
    const char letter = part == QDateTimeEdit::DaySection ? 'd'
        : part == QDateTimeEdit::MonthSection             ? 'M'
        : part == QDateTimeEdit::YearSection              ? 'y'
                                                          : '\0';
    const qsizetype digits = letter ? m_edit->displayFormat().count(QLatin1Char(letter)) : 0;
    const QString shown = m_edit->sectionText(part);
    return digits > 0 && shown.size() == digits
        && std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isDigit(); });
}

namespace {

bool isDigitKey(const QKeyEvent *key)
{
    return key->text().size() == 1 && key->text().front().isDigit()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The separators people write dates with.
bool isSeparatorKey(const QKeyEvent *key)
{
    return (key->text() == QLatin1String("/") || key->text() == QLatin1String("-") || key->text() == QLatin1String("."))
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Shift and the like, pressed on their own on the way to a character.
bool isModifierKey(const QKeyEvent *key)
{
    const int k = key->key();
    return (k >= Qt::Key_Shift && k <= Qt::Key_ScrollLock) || k == Qt::Key_AltGr;
}

} // namespace

bool DatePicker::separatorTyped(const QKeyEvent *key)
{
    if (!isSeparatorKey(key))
        return false;
    const QDateTimeEdit::Section part = partAtCursor();
    const bool movesOn
        = m_digitPart == part && (part == QDateTimeEdit::DaySection || part == QDateTimeEdit::MonthSection);
    if (movesOn) {
        // The date edit's own separator moves on, a one-digit part taken as typed.
        QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
        const QScopedValueRollback<bool> sending(m_movingOn, true);
        QCoreApplication::sendEvent(m_edit, &slash);
    }
    return true;
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_calendar && m_calendar && event->type() == QEvent::Show) {
        m_typing = false; // the calendar's choice is told at once
        emit droppedDown();
    }
    bool spent = false;
    if (watched == m_edit && event->type() == QEvent::KeyPress && !m_edit->isReadOnly() && !m_movingOn) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isDigitKey(key)) {
            // A part shown whole takes no digit beside its own: the digit
            // replaces it. A part being typed takes it after what it holds.
            const QDateTimeEdit::Section part = partAtCursor();
            if (partWhole(part))
                selectPartAtCursor();
            if (part == QDateTimeEdit::YearSection)
                m_yearTyped = true;
            m_digitPart = part;
        } else if (!isModifierKey(key)) {
            spent = separatorTyped(key);
            m_digitPart = QDateTimeEdit::NoSection;
        }
    }
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_digitPart = QDateTimeEdit::NoSection;
    if (watched == m_edit && m_typedWhole) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                tellTyped();
            else
                m_typing = true;
            break;
        }
        case QEvent::KeyRelease:
            // A digit typed into the year, which has all its digits now: the date is whole.
            if (m_typing && m_yearTyped && partWhole(QDateTimeEdit::YearSection))
                tellTyped();
            break;
        case QEvent::FocusOut:
            tellTyped();
            break;
        default:
            break;
        }
    }
    // A click in the date puts no bare cursor in it: the part under the
    // pointer (day, month or year) is selected, so digits typed replace it
    // (typed next to a whole part, they would be refused). A drag keeps what
    // it selected.
    if (watched == m_text && m_text && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_edit->isReadOnly()) {
        selectPartAtCursor();
        m_digitPart = QDateTimeEdit::NoSection;
    }
    if (spent)
        return true;
    if (watched == m_edit && event->type() == QEvent::KeyPress && allowsEmpty()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            m_check->toggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace forms
