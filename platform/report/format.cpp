#include "platform/report/format.h"

namespace report {

namespace {

using text::Currency;

QString decimalComma(QString s)
{
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Whole numbers with the thousands dot: 1.234.567.
QString groupThousands(std::int64_t n)
{
    QString digits = QString::number(n < 0 ? -static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString formatValue(const dao::Value &v, Format f, bool wholeUnits)
{
    if (v.isNull())
        return {};
    const bool amount = f == Format::Amount || f == Format::Whole || f == Format::Price || f == Format::Rate;
    auto money = [f, wholeUnits](Currency c) {
        switch (f) {
        case Format::Auto:
        case Format::Amount:
            return wholeUnits ? c.formatWhole() : c.formatAmount();
        case Format::Whole:
            return c.formatWhole();
        case Format::Price:
            return c.formatPrice();
        case Format::Number:
        case Format::Text:
            return decimalComma(c.toPlainString());
        default:
            return c.formatAmount();
        }
    };
    if (v.isCurrency())
        return money(v.toCurrency());
    if (v.isInt() || v.isDouble()) {
        // A number marked as an amount was computed in SQL from amounts
        // (sum(Base), Base*TipusIVA/100): ten-thousandths, as they are stored.
        if (amount)
            return money(v.toCurrency());
        if (v.isInt())
            return f == Format::Number ? groupThousands(v.toLong()) : QString::number(v.toLong());
        return decimalComma(QString::number(v.toDouble(), 'g', 15));
    }
    if (v.isDate())
        return v.toDate().toDisplay();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    // Text: amounts and dates kept as text by a query still print in their form.
    const QString s = v.toString();
    if (amount)
        if (const auto c = Currency::tryParse(s))
            return money(*c);
    if (f == Format::Date)
        if (const auto d = text::Date::fromStorage(s))
            return d->toDisplay();
    return s;
}

} // namespace report
