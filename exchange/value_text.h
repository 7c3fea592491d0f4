// The text forms of values on an exchange line, in one place and never from
// the locale: the files were always written under Spanish settings, and a
// file must read the same wherever it was made.
#pragma once

#include "exchange/record_layouts.h"

#include "platform/dao/database.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace exchange {

QString wholeText(std::int64_t n); // "-12"
QString amountText(text::Currency amount); // "1234,5", "-0,25", "1234"
// Up to 15 significant digits with "," ("0,333333333333333"), rounded (never
// cut) to at most width characters; nullopt when no rounding fits.
std::optional<QString> doubleText(double d, int width = 17);
// The same by its definition, slowly: Qt's fixed notation at fifteen
// significant digits, fewer until the text fits. doubleText takes a shorter
// road where it gives the same text.
std::optional<QString> roundedDoubleText(double d, int width = 17);
// "dd/mm/yyyy", and " hh:mm:ss" when withTime and the time is not midnight.
QString dateText(const text::Date &d, bool withTime = true);
QString flagText(bool b); // "Verdadero" / "Falso"

// A whole number or amount that does not fit its column: cut, it would change
// value, so the export stops instead.
class FieldTooWide : public std::runtime_error {
public:
    FieldTooWide(QString table, QString key, QString field, QString value);
    QString table, key, field, value;
};

// The value's text as the column writes it, before padding; what a progress
// item shows. Null gives "" (a FlagDigit column "0").
QString valueText(const Column &column, const dao::Value &v);

// Appends the column's bytes (Windows-1252, exactly its width) to line. The
// table and key name a value that cannot fit.
void appendField(QByteArray &line, const Column &column, const dao::Value &v, const QString &tableName,
    const QString &table, const QString &key);

// The raw road of the export: the column's bytes written over out (width
// blanks already there) straight from the stored field. False when the field
// needs appendField: an unusual type or character, or a value that does not fit.
bool writeRawField(char *out, const Column &column, const dao::RawField &f);

} // namespace exchange

namespace exchange {

// Reading back: each form exactly as the writers put it, nothing more (no
// grouping, no "." for ",", no blanks inside). nullopt for any other text.
std::optional<std::int64_t> parseWhole(QStringView s); // "-12"
std::optional<text::Currency> parseAmount(QStringView s); // "1234,5", "-0,25"
std::optional<bool> parseFlag(QStringView s); // "Verdadero" / "Falso"
std::optional<bool> parseFlagDigit(QStringView s); // "1" / "0"
// "dd/mm/yyyy", or "dd/mm/yyyy hh:mm:ss"; a real day and time only.
std::optional<text::Date> parseDate(QStringView s);
// "12,5", "-0,333333333333333", "3": digits with at most one ",".
std::optional<double> parseDouble(QStringView s);
// A concept line back to its text: each "$" a line break, as typed (LF).
QString conceptFromLine(QStringView s);

} // namespace exchange
