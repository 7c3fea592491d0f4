/*
 * Checks the conversion between Windows-1252 bytes and QString both ways, including what happens
 * to characters the code page lacks.
 */
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString s = text::fromCp1252(all);
    ASSERT_EQ(s.size(), 256);
    EXPECT_EQ(text::toCp1252(s), all);
}

TEST(Cp1252, KnownCharacters)
{
    EXPECT_EQ(text::fromCp1252(QByteArray("\x80\xB4\xF1\xE7\x93", 5)), QString::fromUtf8("€´ñç“"));
    EXPECT_EQ(text::toCp1252(QString::fromUtf8("Peña ´ Œ")),
        QByteArray("Pe\xF1"
                   "a \xB4 \x8C"));
}

TEST(Cp1252, UnknownCharactersBecomeQuestionMarks)
{
    // The emoji takes two UTF-16 units in a QString, yet must give one question mark, not two.
    EXPECT_EQ(text::toCp1252(QString::fromUtf8("a\u0141b\U0001F600c")), QByteArray("a?b?c"));
    EXPECT_FALSE(text::fitsCp1252(QString::fromUtf8("Łódź")));
    EXPECT_TRUE(text::fitsCp1252(QString::fromUtf8("Lleida, Girona i Çà")));
}
