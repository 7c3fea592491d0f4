// Windows-1252, the character set of every text file and database text the
// program shares with the Spanish and Catalan systems it serves.
#pragma once

#include <QByteArray>
#include <QString>

namespace text {

// Each character becomes one byte; a character the set cannot hold becomes "?".
QByteArray toCp1252(const QString &s);
// Each byte becomes one character. The five bytes the set leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// number, as Windows does, so every byte string survives a round trip.
QString fromCp1252(const QByteArray &bytes);
// True when toCp1252 keeps every character of s.
bool fitsCp1252(const QString &s);

} // namespace text
