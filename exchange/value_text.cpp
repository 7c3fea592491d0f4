#include "exchange/value_text.h"

#include "platform/text/cp1252.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace exchange {

QString wholeText(std::int64_t n)
{
    return QString::number(n);
}

QString amountText(text::Currency amount)
{
    const std::int64_t raw = amount.raw();
    // Unsigned, so that the smallest amount has a magnitude too.
    const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    QString s = QString::number(magnitude / 10000);
    if (const std::uint64_t fraction = magnitude % 10000) {
        QString decimals = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        s += QLatin1Char(',') + decimals;
    }
    return raw < 0 ? QLatin1Char('-') + s : s;
}

namespace {

// A fractional d as doubleText writes it, into out (48 bytes); its length,
// or 0 when it needs doubleText's own road. The shortest digits that read
// back as d lie within half a unit of its last binary place, far nearer than
// half a step of the fifteenth significant digit: when there are fifteen or
// fewer, rounding d to fifteen gives exactly them.
int shortFraction(double d, char *out)
{
    if (!std::isfinite(d) || d == std::trunc(d) || !(std::fabs(d) < 1e15))
        return 0;
    char sci[40];
    const auto [end, ec] = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
    if (ec != std::errc())
        return 0;
    const char *p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int n = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        if (n == 15)
            return 0;
        digits[n++] = *p;
    }
    if (end - p < 3)
        return 0;
    int exponent = 0;
    if (std::from_chars(p + 2, end, exponent).ec != std::errc())
        return 0;
    const int before = (p[1] == '-' ? -exponent : exponent) + 1; // digits before the point
    // doubleText rounds where its estimate of the magnitude says: the same
    // digits only when that estimate agrees.
    if (before < -16 || before >= n || static_cast<int>(std::floor(std::log10(std::fabs(d)))) + 1 != before)
        return 0;
    char *o = out;
    if (negative)
        *o++ = '-';
    if (before <= 0) {
        *o++ = '0';
        *o++ = ',';
        o = std::fill_n(o, -before, '0');
        o = std::copy_n(digits, n, o);
    } else {
        o = std::copy_n(digits, before, o);
        *o++ = ',';
        o = std::copy_n(digits + before, n - before, o);
    }
    return static_cast<int>(o - out);
}

} // namespace

std::optional<QString> doubleText(double d, int width)
{
    if (!std::isfinite(d))
        return std::nullopt;
    char fraction[48];
    if (const int n = shortFraction(d, fraction); n > 0 && n <= width)
        return QString::fromLatin1(fraction, n);
    return roundedDoubleText(d, width);
}

std::optional<QString> roundedDoubleText(double d, int width)
{
    if (!std::isfinite(d))
        return std::nullopt;
    if (d == 0)
        return QStringLiteral("0");
    const int before = static_cast<int>(std::floor(std::log10(std::fabs(d)))) + 1; // digits before the point
    for (int digits = 15; digits >= 1; --digits) {
        const int decimals = digits - before;
        if (decimals < 0)
            break; // fewer digits would change the whole part
        QString s = QString::number(d, 'f', decimals);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
            s.replace(QLatin1Char('.'), QLatin1Char(','));
        }
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        if (s.size() <= width)
            return s;
    }
    return std::nullopt;
}

QString dateText(const text::Date &d, bool withTime)
{
    if (d.isNull())
        return {};
    QString s = d.toDisplay();
    if (withTime && d.secondsOfDay() != 0) {
        const int t = d.secondsOfDay();
        s += QStringLiteral(" %1:%2:%3")
                 .arg(t / 3600, 2, 10, QLatin1Char('0'))
                 .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(t % 60, 2, 10, QLatin1Char('0'));
    }
    return s;
}

QString flagText(bool b)
{
    return b ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
}

FieldTooWide::FieldTooWide(QString table_, QString key_, QString field_, QString value_)
    : std::runtime_error(QStringLiteral("%1 %2, %3: %4").arg(table_, key_, field_, value_).toStdString())
    , table(std::move(table_))
    , key(std::move(key_))
    , field(std::move(field_))
    , value(std::move(value_))
{
}

namespace {

// A date with a time needs 19 columns: a narrower one keeps the day only.
constexpr int DateTimeWidth = 19;

// A line break left in a text would split its record.
QString oneLine(QString s)
{
    for (QChar &c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return s;
}

// A concept's paragraphs travel joined by "$": a line break is a CR LF pair or
// a line feed alone, as the concept box keeps it; a lone CR becomes a blank.
QString conceptLine(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\r') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) {
            out += QLatin1Char('$');
            ++i;
        } else if (s[i] == QLatin1Char('\n')) {
            out += QLatin1Char('$');
        } else if (s[i] == QLatin1Char('\r')) {
            out += QLatin1Char(' ');
        } else {
            out += s[i];
        }
    }
    return out;
}

QString formText(const Column &column, const dao::Value &v, int width)
{
    switch (column.form) {
    case Form::Fixed:
        return QString::fromLatin1(column.field);
    case Form::FlagDigit:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Form::TableName:
        return {}; // given by the writer
    default:
        break;
    }
    if (v.isNull())
        return {};
    switch (column.form) {
    case Form::Whole:
        return wholeText(v.toLong());
    case Form::Amount:
        return amountText(v.toCurrency());
    case Form::Double:
        return doubleText(v.toDouble(), width).value_or(QString());
    case Form::Date:
        return dateText(v.toDate(), width >= DateTimeWidth);
    case Form::Flag:
        return flagText(v.toBool());
    case Form::Concept:
        return conceptLine(v.toString());
    default:
        return oneLine(v.toString());
    }
}

} // namespace

QString valueText(const Column &column, const dao::Value &v)
{
    if (column.form == Form::Double && !v.isNull())
        return doubleText(v.toDouble()).value_or(QString());
    return formText(column, v, 1000);
}

namespace {

// The writers below fill out[0, width), which holds blanks already: a field
// is its text left-justified, so what they leave is the padding.
enum class Fit { Done, TooWide, General };

// Digits of n into the end of buf, backwards; returns where they start.
char *digitsBackwards(char *end, std::uint64_t n)
{
    do {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    return end;
}

std::uint64_t magnitude(std::int64_t n)
{
    // Unsigned, so that the smallest number has a magnitude too.
    return n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

Fit putBytes(char *out, int width, const char *start, const char *end)
{
    if (end - start > width)
        return Fit::TooWide;
    std::memcpy(out, start, static_cast<std::size_t>(end - start));
    return Fit::Done;
}

Fit putWhole(char *out, int width, std::int64_t n)
{
    char buf[24];
    char *const end = buf + sizeof buf;
    char *start = digitsBackwards(end, magnitude(n));
    if (n < 0)
        *--start = '-';
    return putBytes(out, width, start, end);
}

Fit putAmount(char *out, int width, std::int64_t raw)
{
    char buf[32];
    char *const end = buf + sizeof buf;
    char *start = end;
    const std::uint64_t units = magnitude(raw);
    if (std::uint64_t fraction = units % 10000) {
        int decimals = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
        }
        for (int i = 0; i < decimals; ++i) {
            *--start = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--start = ',';
    }
    start = digitsBackwards(start, units / 10000);
    if (raw < 0)
        *--start = '-';
    return putBytes(out, width, start, end);
}

// A plain ASCII text, cut to the width like any other text.
void putAscii(char *out, int width, const char *text)
{
    std::memcpy(out, text, std::min(std::strlen(text), static_cast<std::size_t>(width)));
}

// dd/mm/yyyy, and " hh:mm:ss" when the time is not midnight and the column is wide enough.
void putDate(char *out, int width, int year, int month, int day, int hour, int minute, int second)
{
    char buf[20];
    char *p = buf;
    auto two = [&p](int n) {
        *p++ = static_cast<char>('0' + n / 10);
        *p++ = static_cast<char>('0' + n % 10);
    };
    two(day);
    *p++ = '/';
    two(month);
    *p++ = '/';
    two(year / 100);
    two(year % 100);
    if ((hour || minute || second) && width >= DateTimeWidth) {
        *p++ = ' ';
        two(hour);
        *p++ = ':';
        two(minute);
        *p++ = ':';
        two(second);
    }
    std::memcpy(out, buf, static_cast<std::size_t>(std::min<std::ptrdiff_t>(p - buf, width)));
}

// Latin-1 outside the C1 controls is Windows-1252 byte for byte; any other
// character takes the general road.
bool plainLatin1(char32_t c)
{
    return c < 0x80 || (c >= 0xA0 && c < 0x100);
}

// A text (with joinLines a concept, its line breaks as "$"), cut to the width in characters;
// false when a character within the width is not plain Latin-1.
bool putUtf16(char *out, int width, const QString &s, bool joinLines)
{
    const QChar *in = s.constData();
    const qsizetype size = s.size();
    int n = 0;
    for (qsizetype i = 0; i < size && n < width; ++i) {
        const char16_t c = in[i].unicode();
        if (!plainLatin1(c))
            return false;
        if (joinLines && c == '\r' && i + 1 < size && in[i + 1] == QLatin1Char('\n')) {
            out[n++] = '$';
            ++i;
        } else if (joinLines && c == '\n') {
            out[n++] = '$';
        } else {
            out[n++] = c == '\r' || c == '\n' ? ' ' : static_cast<char>(c);
        }
    }
    return true;
}

// The same from the stored UTF-8, read as it goes: no QString in between.
// Plain Latin-1 takes one or two bytes there; anything else, or a broken
// sequence, takes the general road.
bool putUtf8(char *out, int width, std::string_view s, bool joinLines)
{
    const auto *in = reinterpret_cast<const unsigned char *>(s.data());
    const std::size_t size = s.size();
    int n = 0;
    for (std::size_t i = 0; i < size && n < width; ++i) {
        char32_t c = in[i];
        if (c >= 0x80) {
            if ((c != 0xC2 && c != 0xC3) || i + 1 == size || (in[i + 1] & 0xC0) != 0x80)
                return false;
            c = ((c & 0x1F) << 6) | (in[++i] & 0x3F);
            if (!plainLatin1(c))
                return false;
        }
        if (joinLines && c == '\r' && i + 1 < size && in[i + 1] == '\n') {
            out[n++] = '$';
            ++i;
        } else if (joinLines && c == '\n') {
            out[n++] = '$';
        } else {
            out[n++] = c == '\r' || c == '\n' ? ' ' : static_cast<char>(c);
        }
    }
    return true;
}

Fit putDouble(char *out, int width, double d)
{
    if (std::fabs(d) < 1e15 && d == std::trunc(d)) {
        // A whole number shows as its digits alone ("-0" as "0").
        const auto n = static_cast<std::int64_t>(d);
        return putWhole(out, width, n);
    }
    char buf[48];
    const int n = shortFraction(d, buf);
    if (n == 0 || n > width)
        return Fit::General; // rounded to fewer digits, or too wide: doubleText decides
    std::memcpy(out, buf, static_cast<std::size_t>(n));
    return Fit::Done;
}

// The plain forms of a Value written straight as bytes: every export line has dozens of them.
Fit putValue(char *out, const Column &column, const dao::Value &v)
{
    const int width = column.width;
    switch (column.form) {
    case Form::Whole:
        return putWhole(out, width, v.toLong());
    case Form::Amount:
        return putAmount(out, width, v.toCurrency().raw());
    case Form::Double:
        return putDouble(out, width, v.toDouble());
    case Form::Date: {
        const text::Date d = v.toDate();
        if (d.isNull())
            return Fit::General;
        // One calendar conversion for all three parts.
        int year = 0, month = 0, day = 0;
        d.toQDate().getDate(&year, &month, &day);
        if (year < 0 || year > 9999)
            return Fit::General;
        const int t = d.secondsOfDay();
        putDate(out, width, year, month, day, t / 3600, t / 60 % 60, t % 60);
        return Fit::Done;
    }
    case Form::Text:
    case Form::Concept: {
        const auto *s = std::get_if<QString>(&v.storage());
        return s && putUtf16(out, width, *s, column.form == Form::Concept) ? Fit::Done : Fit::General;
    }
    case Form::Flag:
        putAscii(out, width, v.toBool() ? "Verdadero" : "Falso");
        return Fit::Done;
    case Form::FlagDigit:
        putAscii(out, width, v.toBool() ? "1" : "0");
        return Fit::Done;
    case Form::Fixed:
        putAscii(out, width, column.field);
        return Fit::Done;
    case Form::TableName:
        return Fit::General;
    }
    return Fit::General;
}

// Exactly n digits of s from at; -1 when they are not digits.
int storedDigits(std::string_view s, std::size_t at, int n)
{
    int v = 0;
    for (std::size_t i = at; i < at + static_cast<std::size_t>(n); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

bool writeRawField(char *out, const Column &column, const dao::RawField &f)
{
    using Type = dao::RawField::Type;
    using dao::ColumnKind;
    const int width = column.width;
    if (column.form == Form::Fixed) {
        putAscii(out, width, column.field);
        return true;
    }
    if (f.type == Type::Null) {
        if (column.form == Form::FlagDigit)
            putAscii(out, width, "0");
        return column.form != Form::TableName; // the rest stay blank
    }
    const bool plain = f.kind == ColumnKind::Plain;
    switch (column.form) {
    case Form::Whole:
        return f.type == Type::Integer && plain && putWhole(out, width, f.integer) == Fit::Done;
    case Form::Amount:
        // A Currency field holds ten-thousandths; a plain whole number reads the same.
        return f.type == Type::Integer && (plain || f.kind == ColumnKind::Currency)
            && putAmount(out, width, f.integer) == Fit::Done;
    case Form::Double:
        if (!plain)
            return false;
        if (f.type == Type::Integer)
            return putDouble(out, width, static_cast<double>(f.integer)) == Fit::Done;
        return f.type == Type::Double && putDouble(out, width, f.real) == Fit::Done;
    case Form::Date: {
        // The stored form yyyy-mm-dd[ hh:mm:ss], once the layer would take it as a date.
        const std::string_view s = f.text;
        if (f.type != Type::Text || f.kind != ColumnKind::Date
            || !text::Date::fromStorage(QLatin1StringView(s.data(), static_cast<qsizetype>(s.size()))))
            return false;
        const bool timed = s.size() == 19;
        putDate(out, width, storedDigits(s, 0, 4), storedDigits(s, 5, 2), storedDigits(s, 8, 2),
            timed ? storedDigits(s, 11, 2) : 0, timed ? storedDigits(s, 14, 2) : 0, timed ? storedDigits(s, 17, 2) : 0);
        return true;
    }
    case Form::Text:
    case Form::Concept:
        return f.type == Type::Text && f.kind != ColumnKind::Date
            && putUtf8(out, width, f.text, column.form == Form::Concept);
    case Form::Flag:
    case Form::FlagDigit:
        if (f.type != Type::Integer || !(plain || f.kind == ColumnKind::Boolean))
            return false;
        putAscii(out, width, column.form == Form::Flag ? (f.integer ? "Verdadero" : "Falso") : (f.integer ? "1" : "0"));
        return true;
    case Form::Fixed:
    case Form::TableName:
        return false;
    }
    return false;
}

void appendField(QByteArray &line, const Column &column, const dao::Value &v, const QString &tableName,
    const QString &table, const QString &key)
{
    const qsizetype from = line.size();
    line.resize(from + column.width);
    std::memset(line.data() + from, ' ', static_cast<std::size_t>(column.width));
    if (v.isNull() && column.form != Form::FlagDigit && column.form != Form::Fixed && column.form != Form::TableName)
        return;
    switch (putValue(line.data() + from, column, v)) {
    case Fit::Done:
        return;
    case Fit::TooWide:
        line.truncate(from);
        throw FieldTooWide(table, key, QString::fromLatin1(column.field), valueText(column, v));
    case Fit::General:
        break;
    }
    line.truncate(from);
    const QString s = column.form == Form::TableName ? tableName : formText(column, v, column.width);
    QByteArray bytes = text::toCp1252(s);
    const bool exact = column.form == Form::Whole || column.form == Form::Amount || column.form == Form::Double;
    if (exact && (bytes.size() > column.width || (column.form == Form::Double && s.isEmpty())))
        throw FieldTooWide(table, key, QString::fromLatin1(column.field), valueText(column, v));
    if (bytes.size() > column.width)
        bytes.truncate(column.width);
    line += bytes;
    line.append(column.width - bytes.size(), ' ');
}

} // namespace exchange

namespace exchange {

std::optional<std::int64_t> parseWhole(QStringView s)
{
    qsizetype i = 0;
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    if (i == s.size() || s.size() - i > 18)
        return std::nullopt; // 18 digits cannot overflow
    std::int64_t n = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

std::optional<text::Currency> parseAmount(QStringView s)
{
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    const QStringView whole = comma < 0 ? s : s.first(comma);
    const QStringView decimals = comma < 0 ? QStringView() : s.sliced(comma + 1);
    if (comma >= 0 && (decimals.isEmpty() || decimals.size() > 4))
        return std::nullopt;
    const bool negative = whole.startsWith(QLatin1Char('-'));
    const std::optional<std::int64_t> units = parseWhole(negative ? whole.sliced(1) : whole);
    if (!units || (negative && whole.size() > 1 && whole[1] == QLatin1Char('-')))
        return std::nullopt;
    std::int64_t fraction = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        const char16_t c = i < decimals.size() ? decimals[i].unicode() : u'0';
        if (c < '0' || c > '9')
            return std::nullopt;
        fraction = fraction * 10 + (c - '0');
    }
    // An amount beyond the 64-bit count of ten-thousandths cannot be stored.
    constexpr std::int64_t maxUnits = std::numeric_limits<std::int64_t>::max() / text::Currency::Scale - 1;
    if (*units > maxUnits)
        return std::nullopt;
    const std::int64_t raw = *units * text::Currency::Scale + fraction;
    return text::Currency::fromRaw(negative ? -raw : raw);
}

std::optional<bool> parseFlag(QStringView s)
{
    if (s == QLatin1String("Verdadero"))
        return true;
    if (s == QLatin1String("Falso"))
        return false;
    return std::nullopt;
}

std::optional<bool> parseFlagDigit(QStringView s)
{
    if (s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("0"))
        return false;
    return std::nullopt;
}

namespace {

// Exactly n digits from position at.
std::optional<int> digits(QStringView s, qsizetype at, int n)
{
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::optional<text::Date> parseDate(QStringView s)
{
    if (s.size() != 10 && s.size() != 19)
        return std::nullopt;
    if (s[2] != QLatin1Char('/') || s[5] != QLatin1Char('/'))
        return std::nullopt;
    const std::optional<int> d = digits(s, 0, 2), m = digits(s, 3, 2), y = digits(s, 6, 4);
    if (!d || !m || !y || !QDate::isValid(*y, *m, *d))
        return std::nullopt;
    if (s.size() == 10)
        return text::Date(*y, *m, *d);
    if (s[10] != QLatin1Char(' ') || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
    const std::optional<int> h = digits(s, 11, 2), mi = digits(s, 14, 2), se = digits(s, 17, 2);
    if (!h || !mi || !se || *h > 23 || *mi > 59 || *se > 59)
        return std::nullopt;
    return text::Date(*y, *m, *d, *h, *mi, *se);
}

std::optional<double> parseDouble(QStringView s)
{
    qsizetype i = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype digits = 0, commas = 0;
    for (qsizetype k = i; k < s.size(); ++k) {
        const char16_t c = s[k].unicode();
        if (c == ',') {
            if (++commas > 1 || digits == 0 || k + 1 == s.size())
                return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || digits > 30)
        return std::nullopt;
    QString c = s.toString();
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = c.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

QString conceptFromLine(QStringView s)
{
    // A line break as the concept box types it.
    QString out = s.toString();
    out.replace(QLatin1Char('$'), QLatin1Char('\n'));
    return out;
}

} // namespace exchange
