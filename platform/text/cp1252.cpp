/*
 * Converts between UTF-16 text and single bytes through one table, read by index to decode and
 * searched to encode. toCp1252 and fitsCp1252 both ask byteFor, so they agree on which characters
 * have a byte. Only 0x80 to 0x9F need the table.
 */
#include "platform/text/cp1252.h"

#include <array>

namespace text {

namespace {

// Bytes 0x80..0x9F; the others equal their code point.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// -1 when the character has no byte.
int byteFor(char16_t c)
{
    // U+0080 to U+009F are left to the search: the five that stand in the table have a byte, while
    // U+0080 itself has none.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The place in the table gives the byte: 0x20AC is at 0, so it becomes 0x80.
    for (int i = 0; i < 32; ++i)
        if (kHigh[static_cast<std::size_t>(i)] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QByteArray toCp1252(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i; // one character outside the set, one "?"
        // A surrogate without its partner gets here as well and also becomes one "?".
        const int b = c.isSurrogate() ? -1 : byteFor(c.unicode());
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

QString fromCp1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and give the wrong character
        // without this cast.
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80u] : char16_t(b));
    }
    return out;
}

bool fitsCp1252(const QString &s)
{
    // A real "?" fits, so this check tells it from the "?" that toCp1252 puts for a lost
    // character.
    for (QChar c : s)
        if (c.isSurrogate() || byteFor(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace text
