/*
 * Pins down the text order of the data layer, where letter case is ignored while accents, ñ and ç
 * count, on two sides that have to agree: detail::compareSpanish called directly, and the SQL
 * engine with its SPANISH collation, text columns, LIKE and an index. One table of name pairs runs
 * through both sides, so a rule changed on one side alone shows up as a failing pair. The engine
 * tests create a new FrasOut table through the fixture, insert names, then count or read back what
 * matches. The closing test covers date functions and Nz in SQL.
 */
#include "dao_fixture.h"

#include "platform/dao/connection.h"

#include <algorithm>

using namespace dao;
using daotest::DaoTest;

namespace {

// The list is not sorted, whatever the name suggests: Abad stands before ábaco, Çà before cap and
// Nuño before Nuez, so a sort has entries to move.
QStringList spanishOrder()
{
    return {QStringLiteral("1 de mayo"), QStringLiteral("9"), QStringLiteral("Abad"), QStringLiteral("ábaco"),
        QStringLiteral("Cava"), QStringLiteral("Cz"), QStringLiteral("Çà"), QStringLiteral("cap"),
        QStringLiteral("Nuño"), QStringLiteral("Nuez"), QStringLiteral("Ñandú"), QStringLiteral("Oca"),
        QStringLiteral("Zapata")};
}

TEST(SpanishCollation, OrdersAsASpanishReaderExpects)
{
    // ç after every c and ñ after every n, as letters of their own.
    // Accents weigh only after the letters: ábaco before Abad, since c < d.
    const QStringList want = {QStringLiteral("1 de mayo"), QStringLiteral("9"), QStringLiteral("ábaco"),
        QStringLiteral("Abad"), QStringLiteral("cap"), QStringLiteral("Cava"), QStringLiteral("Cz"),
        QStringLiteral("Çà"), QStringLiteral("Nuez"), QStringLiteral("Nuño"), QStringLiteral("Ñandú"),
        QStringLiteral("Oca"), QStringLiteral("Zapata")};
    QStringList got = spanishOrder();
    // std::sort needs a strict less-than, hence the test of the result against 0. It is not a
    // stable sort, but no two of these names compare equal, so there is one possible result.
    std::sort(
        got.begin(), got.end(), [](const QString &a, const QString &b) { return detail::compareSpanish(a, b) < 0; });
    EXPECT_EQ(got, want);
}

// Both texts are UTF-8. The sign is that of a compared with b, so -1 means a sorts first.
struct NamesCompared {
    const char *a, *b;
    int sign;
};

// Texts that share their first bytes are also weighed from the letter they
// part in (ñ and ó share their first byte).
constexpr NamesCompared kCases[] = {
    {"JOSÉ", "josé", 0},
    {"Jose", "José", -1},
    {"José", "Josf", -1},
    {"PEÑA", "peña", 0},
    {"Pena", "Peña", -1},
    {"Peña", "Penb", 1},
    {"", "a", -1},
    {"ab", "a", 1},
    {"Àngel", "Ángel", 1},
    {"Peña", "Peóa", -1},
    {"Peña", "Peña", 0},
    {"Peñas", "Peña", 1},
    {"Martínez", "MARTINEZ", 1},
};

TEST(SpanishCollation, CaseIgnoredAccentsSecondary)
{
    for (const NamesCompared &c : kCases) {
        const int r = detail::compareSpanish(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Reduces the result to -1, 0 or 1, since its size carries no meaning here: 5 gives 1 - 0
        // = 1 and -3 gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(DaoTest, TheEngineComparesTextsAsTheProgramDoes)
{
    Database db = makeInvoices();
    for (const NamesCompared &c : kCases) {
        // Bound values have no column to take a collation from, so each comparison names SPANISH
        // itself; without it SQLite would compare bytes and JOSÉ would differ from josé. The
        // numbered placeholders let two bound values serve four places.
        const qint64 sign = db.scalar(QStringLiteral("SELECT CASE WHEN ?1 = ?2 COLLATE SPANISH THEN 0 WHEN ?1 < ?2 "
                                                     "COLLATE SPANISH THEN -1 ELSE 1 END"),
                                  {QString::fromUtf8(c.a), QString::fromUtf8(c.b)})
                                .toLong();
        EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(DaoTest, TextColumnsCompareAndSortSpanishStyle)
{
    Database db = makeInvoices();
    for (const QString &n : spanishOrder())
        db.execute(QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES (?)"), {n});
    // There is no COLLATE clause, so the order has to come from the column as createTable declared
    // it.
    Recordset rs = db.openRecordset(QStringLiteral("SELECT NomClient FROM FrasOut ORDER BY NomClient"));
    QStringList got;
    for (; !rs.eof(); rs.moveNext())
        got << rs.field(0).toString();
    // The expected order comes from the program's own comparator, so this checks that engine and
    // program agree; the order written out by hand is in the first test.
    QStringList want = spanishOrder();
    std::sort(
        want.begin(), want.end(), [](const QString &a, const QString &b) { return detail::compareSpanish(a, b) < 0; });
    EXPECT_EQ(got, want);

    auto count = [&](const char *sql, const char *arg) {
        return db.scalar(QString::fromUtf8(sql), {QString::fromUtf8(arg)}).toLong();
    };
    // Equality ignores case even for Ñ and Ú, yet the next line shows that a plain n and u do not
    // stand in for them.
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient = ?", "ÑANDÚ"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient = ?", "Nandu"), 0);
    // Finds Ñandú alone, as Nuño and Nuez start with a plain n. SQLite's built-in LIKE folds case
    // for ASCII letters only, so this match and the one on %ÇÀ need more than that.
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "ñ%"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "%ÇÀ"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "nu_z"), 1);
    // The eight are 1 de mayo, Abad, ábaco (by its second a), Cava, cap, Ñandú, Oca and Zapata.
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "%a%"), 8); // not Çà: accents count
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "%À"), 1);
    // A function result has no column collation in SQLite, so the match depends on UCase itself
    // turning á into Á.
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE UCase(NomClient) = ?", "ÁBACO"), 1);
}

// The older books write an elision with the acute accent, the keyboard types
// an apostrophe and pasted text brings the typographic one: one character.
TEST(SpanishCollation, TheThreeApostrophesAreOneCharacter)
{
    // The fourth and fifth pairs show why folding must come before weighing: by code point '
    // precedes ´, which would put l'b before l´a, while as one character the a and b decide. The
    // last pair keeps the grave accent apart from the three.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"Ca l'Aleix", "CA L\u00B4ALEIX", 0},
        {"d\u2019oficina", "D'OFICINA", 0},
        {"l\u00B4a", "l\u2019a", 0},
        {"l\u00B4a", "l'b", -1},
        {"l'b", "l\u00B4a", 1},
        {"l'a", "la", -1},
        {"l`a", "l'a", 1},
    };
    for (const Case &c : cases) {
        const int r = detail::compareSpanish(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(DaoTest, NamesMeetWhicheverApostropheTheyWereWrittenWith)
{
    Database db = makeInvoices();
    for (const char *n : {"MATERIAL D\u00B4OFICINA", "Ca l'Aleix", "Cal D\u2019Ors", "Sense apostrof"})
        db.execute(QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES (?)"), {QString::fromUtf8(n)});
    auto count = [&](const char *sql, const char *arg) {
        return db.scalar(QString::fromUtf8(sql), {QString::fromUtf8(arg)}).toLong();
    };
    // One stored row, written with the acute accent, must answer to each typed form, whatever its
    // case.
    for (const char *typed : {"Material d'oficina", "material d\u2019oficina", "MATERIAL D\u00B4OFICINA"})
        EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient = ?", typed), 1) << typed;
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient = ?", "Ca l\u00B4Aleix"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient = ?", "Cal D'Ors"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "%d'o%"), 2); // d´oficina, D’Ors
    // The pattern's own apostrophe is folded too, so it finds every row but Sense apostrof.
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "%\u00B4%"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut WHERE NomClient LIKE ?", "ca l_aleix"), 1);
    // An index on the column finds them too.
    db.execute(QStringLiteral("CREATE INDEX FrasOut_NomClient2 ON FrasOut (NomClient)"));
    // INDEXED BY makes SQLite reject the statement if it cannot use that index, so a silent table
    // scan cannot produce this count.
    EXPECT_EQ(count("SELECT count(*) FROM FrasOut INDEXED BY FrasOut_NomClient2 WHERE NomClient = ?", "cal d'ors"), 1);
}

TEST_F(DaoTest, JetFunctionsOnDates)
{
    Database db = makeInvoices();
    db.execute(QStringLiteral("INSERT INTO FrasOut (Data) VALUES (?)"), {text::Date(2008, 2, 29)});
    // Packs the parts into one number: 2008 * 10000 + 2 * 100 + 29 = 20080229.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Year(Data) * 10000 + Month(Data) * 100 + Day(Data) FROM FrasOut")).toLong(),
        20080229);
    // The one row is dated 2008, so the filter leaves none, sum gives Null and Nz replaces it with
    // 0.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nz(sum(Total), 0) FROM FrasOut WHERE Data > '2009-01-01'")).toLong(), 0);
}

} // namespace
