// The books and the template charts write an elision with the acute accent
// ("d´oficina"), and the windows store a typed apostrophe so; older data may
// hold the apostrophe itself ("d'oficina") and pasted text the typographic
// one ("d’oficina"). Names compare with the three as one character: the
// collation of the data layer, its LIKE and the prefix search of the list
// boxes.
#pragma once

#include <QString>

#include <algorithm>

namespace text {

constexpr bool isApostrophe(char32_t c)
{
    return c == U'\'' || c == U'\u00B4' || c == U'\u2019';
}

// The text with every form of the apostrophe as "'", for comparing only.
inline QString plainApostrophes(QString s)
{
    // Read first: a text with no other form is given back shared, not copied.
    const QChar *begin = s.constData(), *end = begin + s.size();
    const QChar *at = std::find_if(begin, end, [](QChar c) { return isApostrophe(c.unicode()) && c != u'\''; });
    if (at == end)
        return s;
    for (qsizetype i = at - begin, n = s.size(); i < n; ++i)
        if (isApostrophe(s[i].unicode()))
            s[i] = QLatin1Char('\'');
    return s;
}

} // namespace text
