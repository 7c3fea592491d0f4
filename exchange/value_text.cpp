#include "exchange/value_text.h"

#include "platform/text/cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

std::optional<QString> doubleText(double d, int width)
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

// A concept's paragraphs travel joined by "$"; a lone CR or LF becomes a blank.
QString conceptLine(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\r') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) {
            out += QLatin1Char('$');
            ++i;
        } else if (s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n')) {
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

// Grows line to width columns from from with blanks: one resize and a fill,
// not QByteArray's generic insert, as it runs for every field.
void pad(QByteArray &line, qsizetype from, int width)
{
    const qsizetype at = line.size();
    const qsizetype blanks = width - (at - from);
    if (blanks <= 0)
        return;
    line.resize(at + blanks);
    std::memset(line.data() + at, ' ', static_cast<std::size_t>(blanks));
}

// Digits of n into the end of buf, backwards; returns where they start.
char *digitsBackwards(char *end, std::uint64_t n)
{
    do {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    return end;
}

// The plain forms written straight as bytes: every export line has dozens of them.
bool appendFast(QByteArray &line, const Column &column, const dao::Value &v, bool &tooWide)
{
    const qsizetype from = line.size();
    char buf[48];
    char *const end = buf + sizeof buf;
    char *start = end;
    switch (column.form) {
    case Form::Whole: {
        const std::int64_t n = v.toLong();
        start = digitsBackwards(end, n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
        if (n < 0)
            *--start = '-';
        break;
    }
    case Form::Amount: {
        const std::int64_t raw = v.toCurrency().raw();
        const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
        std::uint64_t fraction = magnitude % 10000;
        if (fraction) {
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
        start = digitsBackwards(start, magnitude / 10000);
        if (raw < 0)
            *--start = '-';
        break;
    }
    case Form::Date: {
        const text::Date d = v.toDate();
        if (d.isNull())
            return false;
        // One calendar conversion for all three parts.
        int year = 0, month = 0, day = 0;
        d.toQDate().getDate(&year, &month, &day);
        if (year < 0 || year > 9999)
            return false;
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
        const int t = d.secondsOfDay();
        if (t != 0 && column.width >= 19) {
            *p++ = ' ';
            two(t / 3600);
            *p++ = ':';
            two(t / 60 % 60);
            *p++ = ':';
            two(t % 60);
        }
        line.append(buf, p - buf);
        pad(line, from, column.width);
        return true;
    }
    case Form::Text: {
        const auto *s = std::get_if<QString>(&v.storage());
        if (!s)
            return false;
        const qsizetype n = std::min<qsizetype>(s->size(), column.width);
        // The field's bytes are written in place, not appended one by one.
        line.resize(from + n);
        char *out = line.data() + from;
        const QChar *in = s->constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = in[i].unicode();
            // Latin-1 outside the C1 controls is Windows-1252 byte for byte.
            if (c >= 0x100 || (c >= 0x80 && c < 0xA0) || QChar::isSurrogate(c)) {
                line.truncate(from);
                return false;
            }
            out[i] = c == '\r' || c == '\n' ? ' ' : static_cast<char>(c);
        }
        pad(line, from, column.width);
        return true;
    }
    case Form::Double: {
        // A whole number shows as its digits alone; the rest takes the general road.
        const double d = v.toDouble();
        if (!(std::fabs(d) < 1e15) || d != std::trunc(d))
            return false;
        const auto n = static_cast<std::int64_t>(d);
        start = digitsBackwards(end, n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
        if (n < 0)
            *--start = '-';
        break;
    }
    case Form::Concept: {
        const auto *s = std::get_if<QString>(&v.storage());
        if (!s)
            return false;
        line.resize(from + column.width);
        char *out = line.data() + from;
        const QChar *in = s->constData();
        const qsizetype size = s->size();
        int n = 0;
        for (qsizetype i = 0; i < size && n < column.width; ++i) {
            const char16_t c = in[i].unicode();
            if (c >= 0x100 || (c >= 0x80 && c < 0xA0) || QChar::isSurrogate(c)) {
                line.truncate(from);
                return false;
            }
            if (c == '\r' && i + 1 < size && in[i + 1] == QLatin1Char('\n')) {
                out[n++] = '$';
                ++i;
            } else {
                out[n++] = c == '\r' || c == '\n' ? ' ' : static_cast<char>(c);
            }
        }
        std::memset(out + n, ' ', static_cast<std::size_t>(column.width - n));
        return true;
    }
    case Form::Flag:
    case Form::FlagDigit:
    case Form::Fixed: {
        // Plain ASCII texts, cut to the width like any other text.
        const bool yes = column.form != Form::Fixed && v.toBool();
        const char *text = column.form == Form::Fixed ? column.field
            : column.form == Form::Flag                ? (yes ? "Verdadero" : "Falso")
                                                       : (yes ? "1" : "0");
        line.append(text, std::min<qsizetype>(qsizetype(std::strlen(text)), column.width));
        pad(line, from, column.width);
        return true;
    }
    default:
        return false;
    }
    if (end - start > column.width) {
        tooWide = true;
        return true;
    }
    line.append(start, end - start);
    pad(line, from, column.width);
    return true;
}

} // namespace

void appendField(QByteArray &line, const Column &column, const dao::Value &v, const QString &tableName,
    const QString &table, const QString &key)
{
    if (v.isNull() && column.form != Form::FlagDigit && column.form != Form::Fixed && column.form != Form::TableName) {
        pad(line, line.size(), column.width);
        return;
    }
    bool tooWide = false;
    if (appendFast(line, column, v, tooWide)) {
        if (tooWide)
            throw FieldTooWide(table, key, QString::fromLatin1(column.field), valueText(column, v));
        return;
    }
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
    QString out = s.toString();
    out.replace(QLatin1Char('$'), QLatin1String("\r\n"));
    return out;
}

} // namespace exchange
