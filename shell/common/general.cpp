/*
 * Turns field values, keys and typed text into the forms the windows work with. Stored values go
 * through amountOf, which yields a Currency or throws, before the Currency overloads format them.
 * The decimal key rule reads the configured separator from app() at each call, so it follows a
 * changed setting at once.
 */
#include "shell/common/general.h"

#include "shell/common/amounts.h"
#include "shell/common/state.h"

#include <limits>
#include <stdexcept>

namespace shell {

namespace {

text::Currency amountOf(const dao::Value &value)
{
    if (value.isNull())
        throw text::CurrencyError("Uso no válido de Null");
    if (value.isText()) {
        // Read as the boxes show it: "1.234" in a peseta year is 1234.
        if (const std::optional<text::Currency> shown = readAmount(value.toString()))
            return *shown;
        return text::Currency::parse(value.toString());
    }
    if (value.isDouble())
        return text::Currency::fromDouble(value.toDouble());
    if (value.isInt() || value.isBool())
        return text::Currency::fromUnits(value.toLong());
    return value.toCurrency();
}

} // namespace

int Separador_Decimal(int &key)
{
    // With 44 configured, 46 becomes 44 and 44 stays; with neither configured, each differs from
    // the setting and turns into the other.
    if ((key == 44 || key == 46) && key != app().ui.SeparadorDecimal)
        key = key == 44 ? 46 : 44;
    return key;
}

QString Format_Import(const text::Currency &value)
{
    return formatAmount(value, wholeUnits());
}

QString Format_Import(const dao::Value &value)
{
    return Format_Import(amountOf(value));
}

QString Format_Preu(const text::Currency &value)
{
    return value.formatPrice();
}

QString Format_Preu(const dao::Value &value)
{
    return Format_Preu(amountOf(value));
}

QString Color_Focus(const QString &state)
{
    return state == QLatin1String("focus") ? QStringLiteral("&HC0FFC0") : QStringLiteral("&HFFFFFF");
}

QString Neteja_Text_SQL(QString &text)
{
    // For example, l'any +5% becomes l´any 5.
    text.replace(QLatin1Char('\''), QChar(0x00B4));
    text.remove(QLatin1Char('%'));
    text.remove(QLatin1Char('+'));
    return text;
}

bool Inverteix(int flag)
{
    return flag == 0;
}

bool Es_Import(const QString &text)
{
    if (text == QLatin1String("-"))
        return true;
    if (text.trimmed().isEmpty())
        return false;
    return text::Currency::tryParse(text).has_value();
}

qint32 Nomes_Digits(const QString &text)
{
    if (text.isEmpty())
        return 0;
    qint64 value = 0;
    bool any = false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        any = true;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, while the qint64 still has ample room: 3000000000 throws at
        // its tenth digit.
        if (value > std::numeric_limits<qint32>::max())
            throw std::overflow_error("Desbordamiento");
    }
    // The flag tells a real zero from no digits: 000 gives 0, abc gives 1, a1b2 gives 12.
    return any ? static_cast<qint32>(value) : 1;
}

int Base_Idioma(const QString &Idioma)
{
    if (Idioma == QLatin1String("esp"))
        return 20000;
    if (Idioma == QLatin1String("cat"))
        return 10000;
    return 0;
}

} // namespace shell
