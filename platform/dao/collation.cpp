// The Spanish collation every text column uses, a LIKE that ignores case
// beyond ASCII, and the few Jet functions the program's queries call.
#include "platform/dao/connection.h"

#include "platform/text/apostrophes.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <vector>

namespace dao::detail {

namespace {

// Primary weight (the letter) and secondary weight (its accent) of a code point.
struct Weight {
    std::uint32_t primary;
    // 0 where the letter has no accent, so the plain letter sorts before its accented forms.
    std::uint32_t secondary;
};

// The bases keep the groups in order: ASCII punctuation keeps its own code below 0x80, digits
// start at 0x100, a to z fill 0x200 to 0x232, and other letters start at 0x300. A base moved into
// the range of another group would make different characters compare equal.
constexpr std::uint32_t kDigitBase = 0x100;
constexpr std::uint32_t kLetterBase = 0x200;
constexpr std::uint32_t kOtherLetterBase = 0x300;
constexpr std::uint32_t kTableSize = 0x250; // Latin-1 and the Latin Extended blocks

// Takes a to z only, already in lower case. Letters stand two apart so that a Spanish letter fits
// between neighbours: n is 0x21A and o is 0x21C, which leaves 0x21B for ñ.
std::uint32_t letterWeight(char32_t lower)
{
    return kLetterBase + (lower - U'a') * 2;
}

// Orders accents on the same letter: e, é, è, ë, ê. Ranks start at 1 because 0 means no accent; a
// mark not listed comes after these, so the caron (0x30C) gives 8 + 0x0C = 20.
std::uint32_t markRank(char32_t mark)
{
    switch (mark) {
    case 0x301:
        return 1; // acute
    case 0x300:
        return 2; // grave
    case 0x308:
        return 3; // diaeresis
    case 0x302:
        return 4; // circumflex
    case 0x303:
        return 5; // tilde
    case 0x327:
        return 6; // cedilla
    case 0x30A:
        return 7; // ring
    default:
        return 8 + (mark & 0xFF);
    }
}

// Upper and lower case of a to z weigh the same. Indexes on columns of this collation are stored
// in the order these weights give, so a change here leaves existing ones out of order until they
// are rebuilt (REINDEX).
Weight computeWeight(char32_t c)
{
    if (text::isApostrophe(c))
        return {U'\'', 0};
    if (c >= U'0' && c <= U'9')
        return {kDigitBase + (c - U'0'), 0};
    if (c < 0x80) {
        if (c >= U'A' && c <= U'Z')
            c += 0x20;
        if (c >= U'a' && c <= U'z')
            return {letterWeight(c), 0};
        return {static_cast<std::uint32_t>(c), 0};
    }
    const char32_t lower = QChar::toLower(c);
    // Tested before the decomposition below, which would split ñ into n and a tilde and make it a
    // mere accented n instead of a letter of its own.
    if (lower == U'ñ')
        return {letterWeight(U'n') + 1, 0};
    if (lower == U'ç')
        return {letterWeight(U'c') + 1, 0};
    // An accented letter takes the weight of its base letter and the rank of its mark: é splits
    // into e and U+0301, giving {0x208, 1}. Only canonical decompositions count, so ª is not taken
    // for an a.
    if (QChar::decompositionTag(lower) == QChar::Canonical) {
        const QString d = QChar::decomposition(lower);
        if (d.size() >= 2 && d[0].unicode() < 0x80 && d[0].isLetter())
            return {letterWeight(QChar::toLower(d[0].unicode())), markRank(d[1].unicode())};
    }
    if (QChar::isLetter(c))
        return {kOtherLetterBase + lower, 0};
    return {0x80 + static_cast<std::uint32_t>(c), 0}; // symbols: after ASCII punctuation, before digits for Latin-1
}

// Built at the first call and only read afterwards; C++ makes that first construction of a local
// static safe among threads.
const std::array<Weight, kTableSize> &weightTable()
{
    static const std::array<Weight, kTableSize> table = [] {
        std::array<Weight, kTableSize> t {};
        for (char32_t c = 0; c < kTableSize; ++c)
            t[c] = computeWeight(c);
        return t;
    }();
    return table;
}

Weight weightOf(char32_t c)
{
    if (c < kTableSize)
        return weightTable()[c];
    const Weight w = computeWeight(c);
    // Beyond the table, what reduces to an apostrophe or a Latin letter keeps its low weight, so ’
    // (U+2019) still equals '. The rest moves above every weight of the table: € (U+20AC) gets
    // 0x80 + 0x20AC = 0x212C, then 0x1212C.
    return w.primary < kOtherLetterBase ? w : Weight {0x10000 + w.primary, w.secondary};
}

// Decodes one UTF-8 code point; malformed bytes read as U+FFFD.
char32_t decode(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = (b >= 0xF0) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    while (extra-- > 0) {
        // The byte that breaks the sequence is not consumed: the next call reads it as the start
        // of a character.
        if (p >= end || (*p & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (*p++ & 0x3F);
    }
    return c;
}

// The first difference of letter decides at once; the first difference of accent is only
// remembered, and counts when the letters and the lengths are equal. So "él" sorts before "em", as
// l is below m, but after "el".
int compareUtf8(const unsigned char *a, const unsigned char *aEnd, const unsigned char *b, const unsigned char *bEnd)
{
    int secondary = 0;
    while (a < aEnd && b < bEnd) {
        const Weight wa = weightOf(decode(a, aEnd));
        const Weight wb = weightOf(decode(b, bEnd));
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (!secondary && wa.secondary != wb.secondary)
            secondary = wa.secondary < wb.secondary ? -1 : 1;
    }
    if (a < aEnd)
        return 1;
    if (b < bEnd)
        return -1;
    return secondary;
}

// Returns 0 also for texts of different bytes, such as "Ana" and "ANA": SQLite then takes them as
// equal in =, DISTINCT and UNIQUE under this collation. "el" and "él" stay different.
int collate(void *, int aLen, const void *a, int bLen, const void *b)
{
    auto *pa = static_cast<const unsigned char *>(a);
    auto *pb = static_cast<const unsigned char *>(b);
    // Most comparisons are of a year or a side against itself: the bytes
    // two texts share weigh alike, so only what follows them is weighed,
    // from the start of the letter they part in.
    const int shorter = std::min(aLen, bLen);
    int same = 0;
    while (same < shorter && pa[same] == pb[same])
        ++same;
    if (same == aLen && same == bLen)
        return 0;
    while (same > 0 && (pa[same] & 0xC0) == 0x80)
        --same;
    return compareUtf8(pa + same, pa + aLen, pb + same, pb + bLen);
}

std::vector<Weight> weightsOf(const unsigned char *p, int len)
{
    std::vector<Weight> out;
    // The byte count is an upper bound, since each character takes at least one byte.
    out.reserve(static_cast<std::size_t>(len));
    const unsigned char *end = p + len;
    while (p < end)
        out.push_back(weightOf(decode(p, end)));
    return out;
}

// Unlike the order, LIKE gives accents full force: "a" matches "A" but not "á".
bool sameLetter(Weight a, Weight b)
{
    return a.primary == b.primary && a.secondary == b.secondary;
}

// % any run, _ any one character, esc makes the next character literal.
bool likeMatch(
    const std::vector<Weight> &pat, std::size_t pi, const std::vector<Weight> &str, std::size_t si, std::uint32_t esc)
{
    const Weight percent = weightOf(U'%'), underscore = weightOf(U'_');
    while (pi < pat.size()) {
        const Weight w = pat[pi];
        // An esc of 0 means no ESCAPE was given. An escape character that ends the pattern has
        // nothing to make literal and goes on to the tests below.
        if (esc && w.primary == esc && pi + 1 < pat.size()) {
            if (si >= str.size() || !sameLetter(pat[pi + 1], str[si]))
                return false;
            pi += 2;
            ++si;
        } else if (sameLetter(w, percent)) {
            while (pi < pat.size() && sameLetter(pat[pi], percent))
                ++pi;
            if (pi == pat.size())
                return true;
            // Tries the rest of the pattern at every position, the end included, since % may stand
            // for nothing. With "%ez" on "Pérez", k = 1 fails as é is not e, and k = 3 matches.
            // Each further run of % recurses once more, so patterns with many of them can be slow
            // on long texts.
            for (std::size_t k = si; k <= str.size(); ++k)
                if (likeMatch(pat, pi, str, k, esc))
                    return true;
            return false;
        } else if (sameLetter(w, underscore)) {
            if (si >= str.size())
                return false;
            ++pi;
            ++si;
        } else {
            if (si >= str.size() || !sameLetter(w, str[si]))
                return false;
            ++pi;
            ++si;
        }
    }
    return si == str.size();
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    auto text = [&](int i) { return sqlite3_value_text(argv[i]); };
    auto bytes = [&](int i) { return sqlite3_value_bytes(argv[i]); };
    const std::vector<Weight> pattern = weightsOf(text(0), bytes(0)); // X LIKE Y calls like(Y, X)
    const std::vector<Weight> subject = weightsOf(text(1), bytes(1));
    std::uint32_t esc = 0;
    if (argc == 3) {
        const std::vector<Weight> e = weightsOf(text(2), bytes(2));
        // Counts characters, not bytes: "ñ" is accepted, an empty text is refused.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0].primary;
    }
    sqlite3_result_int(ctx, likeMatch(pattern, 0, subject, 0, esc) ? 1 : 0);
}

QString argText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT has SQLite take its own copy, as utf8 is gone once this returns.
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

template <bool Upper> void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString s = argText(argv[0]);
    resultText(ctx, Upper ? s.toUpper() : s.toLower());
}

// Year(), Month(), Day() of a stored date ("yyyy-mm-dd...").
template <int From, int Len> void datePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto d = text::Date::fromStorage(argText(argv[0]).left(19));
    if (!d) {
        sqlite3_result_error(ctx, "not a date", -1);
        return;
    }
    sqlite3_result_int(ctx, From == 0 ? d->year() : From == 5 ? d->month() : d->day());
}

// Nz(x) turns NULL into 0, and Nz(x, y) turns it into y, which may itself be NULL.
void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}

} // namespace

// Uses the same weights as the collation, so a list sorted in the program agrees with an ORDER BY
// in SQL.
int compareSpanish(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    auto *pa = reinterpret_cast<const unsigned char *>(ua.constData());
    auto *pb = reinterpret_cast<const unsigned char *>(ub.constData());
    return compareUtf8(pa, pa + ua.size(), pb, pb + ub.size());
}

// SQLite keeps collations and functions per connection, so each one needs this call before it
// compares a column declared with the collation.
void registerExtensions(sqlite3 *db)
{
    // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite
    // reuse a result within a statement; a function that reads the clock or a setting must not get
    // this flag.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    // Functions named "like" with two and three arguments replace what the LIKE operator runs,
    // without and with ESCAPE.
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "UCase", 1, flags, nullptr, caseFunction<true>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "LCase", 1, flags, nullptr, caseFunction<false>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Year", 1, flags, nullptr, datePart<0, 4>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Month", 1, flags, nullptr, datePart<5, 2>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Day", 1, flags, nullptr, datePart<8, 2>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Nz", 1, flags, nullptr, nzFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Nz", 2, flags, nullptr, nzFunction, nullptr, nullptr, nullptr);
}

} // namespace dao::detail

namespace dao {

int compareNames(const QString &a, const QString &b)
{
    return detail::compareSpanish(a, b);
}

} // namespace dao
