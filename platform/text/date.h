// Date: a Jet date value (a day, and a time of day that is usually midnight).
// Display form dd/mm/yyyy; storage form yyyy-mm-dd, with " hh:mm:ss" only when
// the time is not midnight, so stored dates compare and sort as text.
#pragma once

#include <QDate>
#include <QString>

#include <compare>
#include <optional>

namespace text {

class Date {
public:
    Date() = default; // the empty date
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static Date fromQDate(QDate d);
    static Date today();

    bool isNull() const { return !m_day.isValid(); }
    int year() const { return m_day.year(); }
    int month() const { return m_day.month(); }
    int day() const { return m_day.day(); }
    int secondsOfDay() const { return m_seconds; }
    QDate toQDate() const { return m_day; }
    Date dateOnly() const;

    Date addDays(qint64 days) const;
    Date addMonths(int months) const;
    qint64 daysTo(Date other) const { return m_day.daysTo(other.m_day); }

    // "dd/mm/yyyy" (time left out); the empty date shows as "".
    QString toDisplay() const;
    // Typed dates: d/m/yyyy with "/", "-" or "." between the parts; a two-digit
    // year means 1930..2029. Returns nullopt for anything that is not a real date.
    static std::optional<Date> fromDisplay(const QString &text);

    QString toStorage() const;
    static std::optional<Date> fromStorage(const QString &text);
    static std::optional<Date> fromStorage(QLatin1StringView text);

    friend bool operator==(const Date &, const Date &) = default;
    friend std::strong_ordering operator<=>(const Date &a, const Date &b);

private:
    QDate m_day;
    int m_seconds = 0;
};

// The last day of the month of (year, month).
Date lastDayOfMonth(int year, int month);

} // namespace text
