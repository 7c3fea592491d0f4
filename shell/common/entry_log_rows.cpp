// The entry log's rows as plain values (texts, styles, labels), which the
// entry windows' logic builds without a window; entry_log.cpp writes them
// into the log's grid.
#include "shell/common/entry_log_rows.h"

#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "shell/common/amounts.h"

#include <QDateTime>
#include <QHash>

namespace shell {

QString modifyLabel(const QString &style)
{
    static const QHash<QString, QString> labels {
        {QStringLiteral("modificar"), QStringLiteral("MODIFICAR")},
        {QStringLiteral("Bor-modificar"), QStringLiteral("MODIFICAR (BOR)")},
        {QStringLiteral("Pro-modificar"), QStringLiteral("MODIFICAR (PRO)")},
        {QStringLiteral("Pre-modificar"), QStringLiteral("MODIFICAR (PRE)")},
        {QStringLiteral("Alb-modificar"), QStringLiteral("MODIFICAR (ALB)")},
    };
    // A key that is not in the table yields a null QString, since value() adds no entry.
    return labels.value(style);
}

QString entryLogTitle(const QDateTime &when)
{
    return strings::str(621) + when.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("   Hora: ")
        + when.toString(QStringLiteral("hh:mm:ss"));
}

LogRow descRow(const QString &text)
{
    return {text, QStringLiteral("desc"), QString()};
}

LogRow blankRow()
{
    return {QString(), QStringLiteral("blank"), QString()};
}

LogRow startRow(bool modifying)
{
    return {strings::str(modifying ? 651 : 649), QStringLiteral("START"), QString()};
}

LogRow bankRow(const QString &bank)
{
    return descRow(bank.isEmpty() ? strings::str(6676) : strings::str(6677) + bank);
}

// Base and amount share one colour, taken from the amount's sign: base 1000 with amount -150 gives
// two IMPORT_VERMELL rows. The rows keep the texts as passed, so only the colour and the zero test
// depend on reading the amount as a number.
void appendWithholdingRows(std::vector<LogRow> &rows, const QString &base, const QString &rate, const QString &amount)
{
    const text::Currency withheld = logAmount(amount);
    // A default Currency is zero. An unreadable amount also reads as zero here, so it adds no rows
    // at all, not even the blank one.
    if (withheld == text::Currency())
        return;
    const QString style = amountStyle(withheld);
    rows.push_back({base, style, QStringLiteral("BASE IRPF: ") + rate + QStringLiteral("% ")});
    rows.push_back({amount, style, strings::str(653) + QStringLiteral(": ")});
    rows.push_back(blankRow());
}

// Appends six rows, or seven when a modify row is included, after whatever the caller has already
// put in rows.
void appendSummaryEnd(std::vector<LogRow> &rows, const QString &total, bool saved, const QString &modifyStyle)
{
    rows.push_back({total, amountStyle(logAmount(total)), QStringLiteral("TOTAL: ")});
    rows.push_back(blankRow());
    // With saved false, modifyStyle is ignored. The modify row carries only its key, with text and
    // label empty.
    if (saved && !modifyStyle.isEmpty())
        rows.push_back({QString(), modifyStyle, QString()});
    rows.push_back(blankRow());
    rows.push_back({QString(34, QChar(0x00B7)), saved ? QStringLiteral("resultadoSI") : QStringLiteral("resultadoNO"),
        strings::str(saved ? 654 : 655)});
    rows.push_back({QString(), QStringLiteral("final"), QString()});
    rows.push_back(blankRow());
}

QString amountStyle(const text::Currency &value)
{
    // The test is strict, so a total of 0, or a text that logAmount reads as 0, takes
    // IMPORT_VERMELL.
    return value > text::Currency() ? QStringLiteral("IMPORT_VERD") : QStringLiteral("IMPORT_VERMELL");
}

text::Currency logAmount(const QString &text)
{
    return amountOrZero(text);
}

QString logDate(const QString &shown)
{
    const std::optional<text::Date> d = text::Date::fromDisplay(shown);
    return d ? d->toDisplay() : shown;
}

} // namespace shell
