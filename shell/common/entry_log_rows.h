// The entry log's rows as plain values, which the three entry windows'
// logic builds without a window: each row a text, a style key ("titol",
// "desc", "START", "IMPORT_VERD", "IMPORT_VERMELL", "resultadoSI",
// "resultadoNO", the modify rows, "blank", "final") and a label; the
// summaries lists of such rows. entry_log.h writes them into the log's grid.
#pragma once

#include "platform/text/currency.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace shell {

// One row as a window asks for it: the text, the style key and the label.
struct LogRow {
    QString text;
    QString style;
    QString label;

    friend bool operator==(const LogRow &, const LogRow &) = default;
};

// Row makers the windows' summaries share: a "desc" row, a "blank" row, and
// the amount style of a value ("IMPORT_VERD" above 0, else "IMPORT_VERMELL").
LogRow descRow(const QString &text);
LogRow blankRow();
QString amountStyle(const text::Currency &value);
// The summary's first row: "START" with message 651 for a modify, else 649.
LogRow startRow(bool modifying);
// The bank's row: message 6676 without a bank, else 6677 and the bank.
LogRow bankRow(const QString &bank);
// The withholding's base and amount rows and a blank one; nothing when the amount reads as 0.
void appendWithholdingRows(std::vector<LogRow> &rows, const QString &base, const QString &rate, const QString &amount);
// The rows that close every summary: "TOTAL: " and a blank row; for a save
// that wrote its row (saved) the modify row of modifyStyle (none when it is
// empty); a blank row, the result row ("resultadoSI" or "resultadoNO"),
// "final" and a blank row.
void appendSummaryEnd(std::vector<LogRow> &rows, const QString &total, bool saved, const QString &modifyStyle);
// A field's text as an amount for the log; a text that reads as none counts as 0.
text::Currency logAmount(const QString &text);
// A date label's text as the log shows it (dd/mm/yyyy); a text that is no date as it stands.
QString logDate(const QString &shown);

// The modify rows' labels by style key: "modificar" is "MODIFICAR",
// "Bor-modificar" "MODIFICAR (BOR)" and so on; "" for any other key.
QString modifyLabel(const QString &style);

// The title row's text: message 621, the date "dd/mm/yy", "   Hora: " and the time "hh:mm:ss".
QString entryLogTitle(const QDateTime &when);

} // namespace shell
