/*
 * Does exact arithmetic on amounts held as 64-bit counts of ten-thousandths. Sums, products and
 * quotients are worked out in 128 bits, and checked narrows them again, throwing CurrencyError
 * where they would wrap. round, mulDiv and format share the rounding of roundedDivide, while
 * tryParse rounds the typed digits itself and fromDouble rounds in floating point. tryParse
 * reports bad text through its result, and parse turns that into an exception.
 */
#include "platform/text/currency.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace text {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The sum or product has to be made in WideInt before it comes here; one made in 64 bits would
// have overflowed already.
std::int64_t checked(WideInt v)
{
    if (v > kMax || v < kMin)
        throw CurrencyError("Importe fuera de rango");
    return static_cast<std::int64_t>(v);
}

// Callers here pass 0 to 4, so the result lies between 1 and 10000.
std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Plain 0 to 9 only. The digits of other scripts must not pass, because the parser gets a digit's
// value by subtracting '0'.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Checks "1.234.567" style grouping of the integer part against separator sep.
bool validGrouping(const QString &intPart, QChar sep)
{
    const QStringList groups = intPart.split(sep);
    if (groups.size() < 2)
        return true;
    // The first group has one to three digits and the later ones exactly three: "1.234.567"
    // passes, "1234.567" and ".567" do not.
    if (groups.front().isEmpty() || groups.front().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    return true;
}

} // namespace

std::int64_t roundedDivide(WideInt num, WideInt den, Rounding rule)
{
    if (den == 0)
        throw CurrencyError("División por cero");
    // Moving the sign to the numerator leaves den positive, as the comparison with twice the
    // remainder needs.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    WideInt q = num / den;
    WideInt r = num % den; // same sign as num
    const WideInt twice = (r < 0 ? -r : r) * 2;
    // 25 / 10 leaves q 2 and r 5, an exact half: half to even keeps 2, away from zero gives 3. 35
    // / 10 gives 4 by both rules. The direction comes from num because q may be 0 and carry no
    // sign: -7 / 10 has q 0 and must become -1.
    if (twice > den || (twice == den && (rule == Rounding::HalfAwayFromZero || (q % 2) != 0)))
        q += (num < 0) ? -1 : 1;
    return checked(q);
}

Currency Currency::fromUnits(std::int64_t units)
{
    return Currency(checked(static_cast<WideInt>(units) * Scale));
}

Currency Currency::fromDouble(double units)
{
    const double scaled = units * Scale;
    // The limit lies a little under 2^63, about 9.223e18, so the cast below has a value it can
    // hold. NaN and the infinities are refused first.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw CurrencyError("Importe fuera de rango");
    return Currency(static_cast<std::int64_t>(std::nearbyint(scaled))); // default FE mode: half to even
}

std::optional<Currency> Currency::tryParse(const QString &input, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Currency> {
        if (error)
            *error = QStringLiteral("Importe no válido: «%1»: %2").arg(input, why);
        return std::nullopt;
    };

    QString s = input.trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s.remove(0, 1);
        if (s.isEmpty())
            return Currency();
    }
    if (s.isEmpty())
        return fail(QStringLiteral("está vacío"));

    const QChar comma(QLatin1Char(',')), point(QLatin1Char('.'));
    // The leading minus is gone by now, so a second one, a plus sign or a blank between digits is
    // refused here.
    for (QChar c : s)
        if (!isDigit(c) && c != comma && c != point)
            return fail(QStringLiteral("solo admite cifras, un signo menos inicial y separadores"));

    const qsizetype commas = s.count(comma), points = s.count(point);
    // A null QChar means that the text has no such separator; the steps below test for it.
    QChar decimal, grouping;
    if (commas && points) {
        // With both kinds present the last one marks the decimals: the comma in "1.234,56", the
        // point in "1,234.56". "1.234,5,6" then fails, having two decimal marks.
        const bool commaLast = s.lastIndexOf(comma) > s.lastIndexOf(point);
        decimal = commaLast ? comma : point;
        grouping = commaLast ? point : comma;
        if (s.count(decimal) != 1)
            return fail(QStringLiteral("tiene más de un separador decimal"));
    } else if (commas == 1 || points == 1) {
        // A lone separator is never taken for thousands: "1.234" is one unit and 234 thousandths,
        // raw 12340.
        decimal = commas ? comma : point;
    } else if (commas || points) {
        grouping = commas ? comma : point; // several of one kind: thousands only
    }

    QString intPart = s, fracPart;
    if (!decimal.isNull()) {
        const qsizetype at = s.indexOf(decimal);
        intPart = s.left(at);
        fracPart = s.mid(at + 1);
    }
    if (!grouping.isNull()) {
        // The groups are checked before the separators go, since "1.23.456" could not be told from
        // "123.456" afterwards.
        if (fracPart.contains(grouping) || !validGrouping(intPart, grouping))
            return fail(QStringLiteral("los separadores de miles están mal colocados"));
        intPart.remove(grouping);
    }
    // Digits on one side of the mark are enough: ",5" is a half and "5," is five, but "," alone is
    // refused.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return fail(QStringLiteral("no tiene cifras"));

    // Exact: integer part, four decimals, then round what is left half to even.
    WideInt value = 0;
    for (QChar c : intPart) {
        // Testing the limit at each digit keeps value far inside 128 bits, however long the typed
        // number is.
        value = value * 10 + (c.unicode() - '0');
        if (value > static_cast<WideInt>(kMax))
            return fail(QStringLiteral("supera el importe máximo"));
    }
    value *= Scale;
    // Padding on the right gives each digit its place: "5" becomes "5000", half a unit.
    const QString four = fracPart.left(4).leftJustified(4, QLatin1Char('0'));
    for (int i = 0; i < 4; ++i)
        value += static_cast<WideInt>(four[i].unicode() - '0') * pow10(3 - i);
    if (fracPart.size() > 4) {
        const QString rest = fracPart.mid(4);
        const QChar first = rest[0];
        bool beyondHalf = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            beyondHalf = beyondHalf || rest[i] != QLatin1Char('0');
        // Past four decimals, "0,00005" is an exact half above an even 0 and stays 0; "0,00015" is
        // a half above an odd 1 and becomes 2; "0,000051" is beyond the half and becomes 1.
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (beyondHalf || value % 2 != 0)))
            value += 1;
    }
    // The sign comes after the rounding, so -x reads as the exact opposite of x, and before the
    // range test, since the lowest amount has no positive counterpart.
    if (negative)
        value = -value;
    if (value > kMax || value < kMin)
        return fail(QStringLiteral("supera el importe máximo"));
    return Currency(static_cast<std::int64_t>(value));
}

Currency Currency::parse(const QString &text)
{
    QString error;
    if (auto c = tryParse(text, &error))
        return *c;
    throw CurrencyError(error.toStdString());
}

Currency Currency::round(int decimals, Rounding rule) const
{
    if (decimals < 0 || decimals > 4)
        throw CurrencyError("Número de decimales fuera de rango");
    const std::int64_t unit = pow10(4 - decimals);
    // To two decimals unit is 100: raw 23450 gives 234,5, which becomes 234 or 235 by the rule,
    // and then 23400 or 23500. Scaling back up can pass the 64-bit limit, hence the second check.
    return Currency(checked(static_cast<WideInt>(roundedDivide(m_raw, unit, rule)) * unit));
}

Currency Currency::mulDiv(std::int64_t num, std::int64_t den) const
{
    // Only the final quotient has to fit in 64 bits; the product may be larger. A den of 0 throws
    // in roundedDivide.
    return Currency(roundedDivide(static_cast<WideInt>(m_raw) * num, den, Rounding::HalfEven));
}

QString Currency::format(int decimals) const
{
    if (decimals < 0 || decimals > 4)
        throw CurrencyError("Número de decimales fuera de rango");
    const std::int64_t unit = pow10(4 - decimals);
    const std::int64_t scaled = roundedDivide(m_raw, unit, Rounding::HalfAwayFromZero);
    // The sign is read after rounding, so raw -40 at two decimals shows "0,00" and not "-0,00".
    const bool negative = scaled < 0;
    // Magnitude as unsigned so the most negative value still formats.
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    const std::uint64_t div = static_cast<std::uint64_t>(pow10(decimals));
    // Written from the right into one buffer: lists format tens of thousands
    // of amounts, and a string for each part would cost more than the digits.
    std::array<char16_t, 40> buf {};
    // The longest form, the lowest amount with four decimals, takes 25 of the 40 places.
    char16_t *const end = buf.data() + buf.size();
    char16_t *p = end;
    std::uint64_t fraction = mag % div;
    // Counting places instead of stopping at zero keeps the leading zeros: five hundredths come
    // out as "05".
    for (int i = 0; i < decimals; ++i, fraction /= 10)
        *--p = static_cast<char16_t>(u'0' + fraction % 10);
    if (decimals > 0)
        *--p = u',';
    std::uint64_t whole = mag / div;
    // The first digit is written even when whole is 0, so amounts under one unit begin with "0".
    for (int digits = 0; digits == 0 || whole != 0; ++digits, whole /= 10) {
        if (digits > 0 && digits % 3 == 0)
            *--p = u'.';
        *--p = static_cast<char16_t>(u'0' + whole % 10);
    }
    if (negative)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

QString Currency::toPlainString() const
{
    const bool negative = m_raw < 0;
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(m_raw) : static_cast<std::uint64_t>(m_raw);
    QString out = QString::number(mag / Scale);
    std::uint64_t frac = mag % Scale;
    if (frac) {
        // Raw 10050 leaves 50, padded to "0050" and trimmed to "005", giving "1.005". Without the
        // padding it would read "1.5".
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    return negative ? QStringLiteral("-") + out : out;
}

Currency Currency::operator-() const
{
    // The lowest amount has no opposite in 64 bits, so negating it throws.
    return Currency(checked(-static_cast<WideInt>(m_raw)));
}

Currency &Currency::operator+=(Currency other)
{
    // checked throws before the assignment, so a failed sum leaves the amount as it was.
    m_raw = checked(static_cast<WideInt>(m_raw) + other.m_raw);
    return *this;
}

Currency &Currency::operator-=(Currency other)
{
    m_raw = checked(static_cast<WideInt>(m_raw) - other.m_raw);
    return *this;
}

Currency Currency::operator*(std::int64_t factor) const
{
    return Currency(checked(static_cast<WideInt>(m_raw) * factor));
}

} // namespace text
