// DatePicker: a date field with a drop-down calendar (dd/mm/yyyy) that can also
// hold no date. A picker that allows the empty value shows a check box before
// the date: unticked, the picker is empty and the date beside it is greyed;
// ticking it (or Space in the date) gives back the date shown. A click in the
// date selects the part under it (day, month or year), so digits typed there
// replace it; a digit typed where a bare cursor stands goes into the part the
// cursor is in. A separator ("/", "-" or ".") typed after the digits of a day
// or a month moves on to the next part, a one-digit part taken as typed
// ("5/6/2008"); after a part the date moved on from by itself (the day "15")
// the separator is the one the user writes there, and moves nothing.
#pragma once

#include "platform/forms/colours.h"
#include "platform/text/date.h"

#include <QDateTimeEdit>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QKeyEvent;
class QLineEdit;

namespace forms {

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

    // The date; the empty date when the picker is empty.
    text::Date value() const;
    // An empty date empties the picker, which must allow it (std::logic_error
    // otherwise); a date outside the limits is moved to the nearest limit.
    void setValue(const text::Date &date);
    bool isEmpty() const;

    void setAllowsEmpty(bool on);
    bool allowsEmpty() const;

    text::Date minDate() const;
    void setMinDate(const text::Date &date);
    text::Date maxDate() const;
    void setMaxDate(const text::Date &date);

    QDateEdit *dateEdit() const { return m_edit; }

    // CalendarBackColor: the background of the drop-down calendar's days.
    void setCalendarBackColor(VbColor colour);
    VbColor calendarBackColor() const;
    // Drops the calendar down, as the button beside the date does.
    void dropDown();

    // Typed whole: a date typed from the keyboard changes the value as each
    // key makes a date, but Change is told once, when a digit typed into the
    // year leaves it with all its digits (four, or two where the date shows
    // two), on Enter or when the date is left, so what a change does (a
    // search, a move of the focus) never cuts the typing short. A date left
    // half typed goes back to the last whole one. A date chosen in the
    // calendar, or set by code, is told at once. Off by default.
    void setTypedWhole(bool on) { m_typedWhole = on; }
    bool typedWhole() const { return m_typedWhole; }

signals:
    // Change: the value changed, by the user or by code.
    void valueChanged();
    // DropDown: the calendar has just been shown.
    void droppedDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setEmpty(bool empty);
    // A change the keys made, told now when it is pending.
    void tellTyped();
    // The part (day, month, year) the cursor or the selection starts in.
    QDateTimeEdit::Section partAtCursor() const;
    // Where no part is selected, the part the cursor is in.
    void selectPartAtCursor();
    // The part shows all the digits the date shows it with (two for the
    // day, four for the year, or two where the date shows two).
    bool partWhole(QDateTimeEdit::Section part) const;
    // A separator typed: moves on from the day or month being typed, else
    // nothing. True when the key is spent.
    bool separatorTyped(const QKeyEvent *key);
    QCheckBox *m_check;
    QDateEdit *m_edit;
    QLineEdit *m_text = nullptr; // the date edit's own text box, which takes its clicks
    QPointer<QCalendarWidget> m_calendar;
    QDate m_seen; // the date last told or set
    bool m_empty = false;
    bool m_typedWhole = false;
    bool m_typing = false; // a key in the date is being handled
    bool m_typedChange = false; // a change the keys made, not told yet
    bool m_yearTyped = false; // a digit went into the year since the last telling
    // The part the last digit went into, while the cursor has not left it.
    QDateTimeEdit::Section m_digitPart = QDateTimeEdit::NoSection;
    bool m_movingOn = false; // the separator the date edit itself takes is being sent
};

} // namespace forms
