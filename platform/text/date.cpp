/*
 * Builds dates and turns them into the displayed and stored forms and back. The readers check the
 * shape of the text and leave the calendar to the constructor, which makes an impossible day or
 * time the empty date; they then answer nullopt. An invalid m_day is what marks a date as empty,
 * and the writers give "" for it. The stored form is read and written at fixed positions, so its
 * length has to be settled before its digits are read.
 */
#include "platform/text/date.h"

#include <QStringList>

namespace text {

namespace {

// Reads exactly n digits at s[pos]; -1 when they are not digits.
int digitsAt(const QString &s, qsizetype pos, int n)
{
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

Date::Date(int year, int month, int day, int hour, int minute, int second)
    : m_day(year, month, day)
{
    // A time out of range empties the whole value, day included, and m_seconds stays 0. 24:00:00
    // and a sixtieth second are refused.
    if (m_day.isValid() && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60)
        m_seconds = hour * 3600 + minute * 60 + second;
    else
        m_day = QDate();
}

Date Date::fromQDate(QDate d)
{
    Date out;
    // Every invalid day is stored as the same QDate(), so empty dates made here compare equal.
    out.m_day = d.isValid() ? d : QDate();
    return out;
}

Date Date::today()
{
    return fromQDate(QDate::currentDate());
}

Date Date::dateOnly() const
{
    // fromQDate starts from a new Date, whose time is midnight; that is what drops the time.
    return fromQDate(m_day);
}

Date Date::addDays(qint64 days) const
{
    // Working on a copy carries the time of day along.
    Date out = *this;
    out.m_day = m_day.addDays(days);
    return out;
}

Date Date::addMonths(int months) const
{
    Date out = *this;
    // QDate falls back to the last day when the target month is shorter: 31 January plus one month
    // is 28 or 29 February.
    out.m_day = m_day.addMonths(months);
    return out;
}

QString Date::toDisplay() const
{
    if (isNull())
        return {};
    int y = 0, m = 0, d = 0;
    m_day.getDate(&y, &m, &d);
    // By hand: a list shows tens of thousands of dates.
    if (y >= 0 && y <= 9999) {
        // For 2024 the four year digits come from 2024 / 1000, 20 % 10, 202 % 10 and 2024 % 10.
        // The array has no closing null, so its length is passed with it.
        const char16_t text[10] = {static_cast<char16_t>(u'0' + d / 10), static_cast<char16_t>(u'0' + d % 10), u'/',
            static_cast<char16_t>(u'0' + m / 10), static_cast<char16_t>(u'0' + m % 10), u'/',
            static_cast<char16_t>(u'0' + y / 1000), static_cast<char16_t>(u'0' + y / 100 % 10),
            static_cast<char16_t>(u'0' + y / 10 % 10), static_cast<char16_t>(u'0' + y % 10)};
        return QString(reinterpret_cast<const QChar *>(text), 10);
    }
    // Years outside 0 to 9999 come here, as the array above has room for just four year digits.
    return QStringLiteral("%1/%2/%3")
        .arg(day(), 2, 10, QLatin1Char('0'))
        .arg(month(), 2, 10, QLatin1Char('0'))
        .arg(year(), 4, 10, QLatin1Char('0'));
}

std::optional<Date> Date::fromDisplay(const QString &input)
{
    QString s = input.trimmed();
    // After this the separators may even be mixed: "1-2/2024" reads as 1/2/2024. A leading minus
    // makes a fourth, empty part and is refused.
    s.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('.'), QLatin1Char('/'));
    const QStringList parts = s.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > (i == 2 ? 4 : 2))
            return std::nullopt;
        v[i] = digitsAt(p, 0, static_cast<int>(p.size()));
        if (v[i] < 0)
            return std::nullopt;
    }
    int year = v[2];
    // 29 becomes 2029 and 30 becomes 1930; a single digit counts as well, 5 being 2005. The choice
    // goes by the length typed, so "0029" remains the year 29, and three digits are refused.
    if (parts[2].size() <= 2)
        year += year < 30 ? 2000 : 1900;
    else if (parts[2].size() != 4)
        return std::nullopt;
    // The parts were typed day first and the constructor takes the year first. 31/02 has the right
    // shape and is turned down here.
    Date d(year, v[1], v[0]);
    if (d.isNull())
        return std::nullopt;
    return d;
}

QString Date::toStorage() const
{
    if (isNull())
        return {};
    // Written by hand: every date bound to a statement passes here.
    char buf[19];
    // Fills from the right, so a short value gets leading zeros: 7 in two places is "07".
    auto put = [&buf](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            buf[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, year(), 4);
    buf[4] = buf[7] = '-';
    put(5, month(), 2);
    put(8, day(), 2);
    // Midnight is stored as the day alone, ten characters.
    if (!m_seconds)
        return QString::fromLatin1(buf, 10);
    buf[10] = ' ';
    buf[13] = buf[16] = ':';
    // 45296 seconds give 12, then 754 % 60 = 34, then 56: "12:34:56".
    put(11, m_seconds / 3600, 2);
    put(14, m_seconds / 60 % 60, 2);
    put(17, m_seconds % 60, 2);
    return QString::fromLatin1(buf, 19);
}

std::optional<Date> Date::fromStorage(const QString &s)
{
    // This test also keeps the copy below within the 19 places of buf.
    if (s.size() != 10 && s.size() != 19)
        return std::nullopt;
    char buf[19];
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Has to come before the narrowing: U+0130 cut to one byte would be 0x30, the digit 0.
        if (c >= 0x80)
            return std::nullopt;
        buf[i] = static_cast<char>(c);
    }
    return fromStorage(QLatin1StringView(buf, s.size()));
}

std::optional<Date> Date::fromStorage(QLatin1StringView s)
{
    // yyyy-mm-dd, optionally followed by " hh:mm:ss" (or "T"), hand-parsed: this runs for every row read.
    if (s.size() != 10 && s.size() != 19)
        return std::nullopt;
    // Does not check the length itself; the positions asked for exist because s has 10 or 19
    // characters.
    auto digits = [&](qsizetype pos, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            const char c = s[pos + i].toLatin1();
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if (s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return std::nullopt;
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // These stay 0 for the short form, which therefore means midnight.
    int hh = 0, mm = 0, ss = 0;
    if (s.size() == 19) {
        if ((s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')) || s[13] != QLatin1Char(':')
            || s[16] != QLatin1Char(':'))
            return std::nullopt;
        hh = digits(11, 2);
        mm = digits(14, 2);
        ss = digits(17, 2);
    }
    if (y < 0 || m < 0 || d < 0 || hh < 0 || mm < 0 || ss < 0)
        return std::nullopt;
    Date out(y, m, d, hh, mm, ss);
    if (out.isNull())
        return std::nullopt;
    return out;
}

std::strong_ordering operator<=>(const Date &a, const Date &b)
{
    // An empty date gets the lowest day number, so it sorts before the real ones; the time only
    // decides between equal days.
    const qint64 ja = a.m_day.isValid() ? a.m_day.toJulianDay() : std::numeric_limits<qint64>::min();
    const qint64 jb = b.m_day.isValid() ? b.m_day.toJulianDay() : std::numeric_limits<qint64>::min();
    if (auto c = ja <=> jb; c != 0)
        return c;
    return a.m_seconds <=> b.m_seconds;
}

Date lastDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    // The first of the next month less one day: for February 2024, 1 March gives 29 February. A
    // month such as 13 gives the empty date.
    return Date::fromQDate(first.isValid() ? first.addMonths(1).addDays(-1) : QDate());
}

} // namespace text
