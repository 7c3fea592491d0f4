/*
 * Splits a slot's text into name and value from left to right, throwing at the first part that
 * does not fit.
 */
#include "platform/report/formula.h"

#include "platform/report/report_error.h"

namespace report {

Formula parseFormula(const QString &text)
{
    // Always throws, so the code after each check can rely on what it tested.
    auto refuse = [&](const QString &why) {
        throw ReportError(ReportError::Kind::Formula, QStringLiteral("Fórmula «%1»: %2").arg(text, why));
    };
    // The first "=" ends the name; later ones stay in the value.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        refuse(QStringLiteral("falta el signo ="));
    Formula f;
    f.name = text.left(eq).trimmed();
    if (f.name.isEmpty())
        refuse(QStringLiteral("falta el nombre"));
    for (QChar c : f.name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@')))
            refuse(QStringLiteral("el nombre no es válido"));

    qsizetype open = eq + 1;
    while (open < text.size() && text.at(open).isSpace())
        ++open;
    if (open >= text.size() || (text.at(open) != QLatin1Char('\'') && text.at(open) != QLatin1Char('"')))
        refuse(QStringLiteral("el valor debe ir entre apóstrofos"));
    const QChar quote = text.at(open);
    // Finds at least the opening quote itself, so close equal to open means none closes it.
    const qsizetype close = text.lastIndexOf(quote);
    if (close == open)
        refuse(QStringLiteral("falta el apóstrofo de cierre"));
    for (qsizetype i = close + 1; i < text.size(); ++i)
        if (!text.at(i).isSpace())
            refuse(QStringLiteral("hay texto tras el apóstrofo de cierre"));
    // For n= 'O'Neill' open is 3 and close 11, giving the 7 characters from 4; '' gives an empty
    // value.
    f.value = text.mid(open + 1, close - open - 1);
    return f;
}

} // namespace report
