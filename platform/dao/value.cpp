/*
 * Converts a stored variant to whichever type the caller asks for, choosing by the alternative it
 * holds. Null, and text that does not parse, give zero, false, or an empty or null result instead
 * of an error.
 */
#include "platform/dao/value.h"

#include <cmath>

namespace dao {

namespace {

// Joins several lambdas into one visitor, so overload resolution picks the branch. A new
// alternative needs its own lambda: an implicit conversion, such as bool to integer, could
// otherwise pick another branch silently.
template <class... F> struct Overload : F... {
    using F::operator()...;
};
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

Value::Value(const Date &d)
{
    // A null date is not stored as a Date, so toBool can answer true for a Date it holds.
    if (!d.isNull())
        m_v = d;
}

bool Value::toBool() const
{
    return std::visit(
        Overload {[](std::monostate) { return false; }, [](bool b) { return b; }, [](std::int64_t n) { return n != 0; },
            [](double d) { return d != 0; }, [](Currency c) { return !c.isZero(); },
            [](const QString &s) {
                // Other text counts by its whole number: "-1" is true, "0.5" is false because it
                // does not parse as an integer.
                return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                    || s.compare(QLatin1String("verdadero"), Qt::CaseInsensitive) == 0 || (s.toLongLong() != 0);
            },
            [](const Date &) { return true; }},
        m_v);
}

std::int64_t Value::toLong() const
{
    // True is -1, as Jet stores it. Halves go to the even neighbour, for doubles under the default
    // rounding mode: 2.5 gives 2, 3.5 gives 4.
    return std::visit(
        Overload {[](std::monostate) -> std::int64_t { return 0; }, [](bool b) -> std::int64_t { return b ? -1 : 0; },
            [](std::int64_t n) -> std::int64_t { return n; },
            [](double d) { return static_cast<std::int64_t>(std::nearbyint(d)); },
            [](Currency c) -> std::int64_t { return c.round(0, text::Rounding::HalfEven).raw() / Currency::Scale; },
            [](const QString &s) -> std::int64_t { return s.trimmed().toLongLong(); },
            [](const Date &d) { return static_cast<std::int64_t>(d.toQDate().toJulianDay()); }},
        m_v);
}

double Value::toDouble() const
{
    return std::visit(
        Overload {[](std::monostate) { return 0.0; }, [](bool b) { return b ? -1.0 : 0.0; },
            [](std::int64_t n) { return static_cast<double>(n); }, [](double d) { return d; },
            [](Currency c) { return c.toDouble(); }, [](const QString &s) { return s.trimmed().toDouble(); },
            [](const Date &d) { return static_cast<double>(d.toQDate().toJulianDay()); }},
        m_v);
}

Currency Value::toCurrency() const
{
    // Integers and doubles are taken as raw amounts, so a double equal to Scale is one unit; a
    // bool counts in whole units.
    return std::visit(
        Overload {[](std::monostate) { return Currency(); },
            [](bool b) { return b ? Currency::fromUnits(-1) : Currency(); },
            [](std::int64_t n) { return Currency::fromRaw(n); },
            [](double d) { return Currency::fromDouble(d / Currency::Scale); }, [](Currency c) { return c; },
            [](const QString &s) { return Currency::tryParse(s).value_or(Currency()); },
            [](const Date &) { return Currency(); }},
        m_v);
}

QString Value::toString() const
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3".
    return std::visit(
        Overload {[](std::monostate) { return QString(); },
            [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); },
            [](std::int64_t n) { return QString::number(n); }, [](double d) { return QString::number(d, 'g', 15); },
            [](Currency c) { return c.toPlainString(); }, [](const QString &s) { return s; },
            [](const Date &d) { return d.toStorage(); }},
        m_v);
}

Date Value::toDate() const
{
    if (const auto *d = std::get_if<Date>(&m_v))
        return *d;
    // The storage form is tried before the display form; numbers give a null date, so toLong's
    // Julian day does not convert back.
    if (const auto *s = std::get_if<QString>(&m_v)) {
        if (auto d = Date::fromStorage(*s))
            return *d;
        if (auto d = Date::fromDisplay(*s))
            return *d;
    }
    return {};
}

} // namespace dao
