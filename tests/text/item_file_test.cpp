/*
 * Checks files of comma-separated items, written line by line and read back one item at a time.
 * Writers are checked against exact bytes, then a reader takes the items in order, each call
 * moving on to the next and naming the type it expects. Malformed input is fed from memory through
 * fromBytes, and each failure must surface as an ItemFileError.
 */
#include "platform/text/item_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace text;

namespace {

QByteArray readBytes(const fs::path &p)
{
    // A failed open marks the test failed but does not stop it; the bytes then come back empty.
    QFile f(QString::fromStdString(p.string()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class ItemFile : public testing::Test {
protected:
    QTemporaryDir tmp;
    // Each test gets a new fixture and so a folder of its own, letting tests reuse names freely.
    fs::path file(const char *name) const { return fs::path(tmp.path().toStdString()) / name; }
};

TEST_F(ItemFile, WritesTheYearSettingsByteForByte)
{
    const fs::path p = file("2008.DAT");
    // The item's type decides its form: the qint64 1 is written bare, while the text "16" is
    // quoted. Quotes also keep the comma of "0,5" from splitting it into two items.
    writeItemFile(p,
        {
            {QStringLiteral("2008"), QStringLiteral("Euros"), qint64(1), QStringLiteral("16"), QStringLiteral("7"),
                QStringLiteral("4")},
            {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("0,5"), QStringLiteral("FACTURES")},
            {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("4,5")},
        });
    EXPECT_EQ(readBytes(p),
        QByteArray("\"2008\",\"Euros\",1,\"16\",\"7\",\"4\"\r\n"
                   "\"4\",\"1\",\"0,5\",\"FACTURES\"\r\n"
                   "\"16\",\"7\",\"4\",\"4,5\"\r\n"));
    // Fourteen items read in order whatever the lines.
    ItemReader r(p);
    EXPECT_EQ(r.readText(), QStringLiteral("2008"));
    EXPECT_EQ(r.readText(), QStringLiteral("Euros"));
    EXPECT_EQ(r.readInt(), 1);
    // These run over the line ends: the first "4" closes line one and the next opens line two.
    for (const char *want : {"16", "7", "4", "4", "1", "0,5", "FACTURES", "16", "7", "4", "4,5"})
        EXPECT_EQ(r.readText(), QString::fromUtf8(want));
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.readText(), ItemFileError);
}

TEST_F(ItemFile, AccentedNamesAndTruthValuesRoundTrip)
{
    const fs::path p = file("Empreses.Lst");
    // The file does not exist yet, so the first append creates it and the second adds to it.
    appendItemLine(p, {QString::fromUtf8("Ferretería Peña i Çà, S.L."), QStringLiteral("12345678")});
    appendItemLine(p, {QString::fromUtf8("O´Neill"), QStringLiteral("-1234567")});
    // Accented letters take one byte each, í being ED. The literal is split after \xED and \xF1
    // because the "a" that follows is a hex digit and would be read as part of the escape.
    EXPECT_EQ(readBytes(p),
        QByteArray("\"Ferreter\xED"
                   "a Pe\xF1"
                   "a i \xC7\xE0, S.L.\",\"12345678\"\r\n"
                   "\"O\xB4Neill\",\"-1234567\"\r\n"));
    ItemReader r(p);
    EXPECT_EQ(r.readText(), QString::fromUtf8("Ferretería Peña i Çà, S.L."));
    EXPECT_EQ(r.readText(), QStringLiteral("12345678"));
    // readLine gives the rest of the line as it stands, quotes and commas included, unlike
    // readText.
    EXPECT_EQ(r.readLine(), QString::fromUtf8("\"O´Neill\",\"-1234567\""));

    const fs::path b = file("tesorer.cfg");
    writeItemFile(b, {{true}, {false, qint64(-44), Date(2008, 1, 31)}});
    EXPECT_EQ(readBytes(b), QByteArray("#TRUE#\r\n#FALSE#,-44,#2008-01-31#\r\n"));
    ItemReader rb(b);
    EXPECT_TRUE(rb.readBool());
    EXPECT_FALSE(rb.readBool());
    EXPECT_EQ(rb.readInt(), -44);
    EXPECT_EQ(rb.readDate(), Date(2008, 1, 31));
}

TEST_F(ItemFile, DoubleQuoteInsideATextCannotShiftItems)
{
    const fs::path p = file("12345678.Dat");
    // A quote inside a text is doubled, so a lone quote becomes four in a row. The empty text
    // still writes a pair of quotes; without them "08001" would be read one place too early.
    writeItemFile(
        p, {{QStringLiteral("Bar \"Pepe\"")}, {QStringLiteral("\"")}, {QString()}, {QStringLiteral("08001")}});
    EXPECT_EQ(readBytes(p), QByteArray("\"Bar \"\"Pepe\"\"\"\r\n\"\"\"\"\r\n\"\"\r\n\"08001\"\r\n"));
    ItemReader r(p);
    EXPECT_EQ(r.readText(), QStringLiteral("Bar \"Pepe\""));
    EXPECT_EQ(r.readText(), QStringLiteral("\""));
    EXPECT_EQ(r.readText(), QString());
    EXPECT_EQ(r.readText(), QStringLiteral("08001"));
}

TEST_F(ItemFile, MissingShortAndGarbledFilesGiveClearErrors)
{
    EXPECT_THROW(ItemReader(file("nothing.cfg")), ItemFileError);

    struct Case {
        const char *bytes;
        int op; // 0 text, 1 int, 2 bool
    } cases[] = {
        {"", 0}, // empty file
        {"\"abc", 0}, // unterminated text
        {"\"abc\"x,1\r\n", 0}, // garbage after a text
        {"abc\r\n", 1}, // not a number
        {"\"12\"x", 1}, {"maybe\r\n", 2}, // not a truth value
        {"#TRUE", 2}, // unterminated #
    };
    for (const Case &c : cases) {
        // The name given here stands in for a path, so that the error message can say which file
        // is damaged.
        ItemReader r = ItemReader::fromBytes(QByteArray(c.bytes), "garbled.cfg");
        try {
            if (c.op == 0)
                r.readText();
            else if (c.op == 1)
                r.readInt();
            else
                r.readBool();
            // Reached only when the read did not throw.
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const ItemFileError &e) {
            EXPECT_NE(std::string(e.what()).find("garbled.cfg"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ItemFile, ReadsLooseSpacingAndBareTexts)
{
    // Spaces around items, bare line feeds, a blank line and a last line without an ending are all
    // accepted; the space inside "plain text" is kept.
    ItemReader r = ItemReader::fromBytes("  \"a\" , 12 ,plain text\n#FALSE#\n\n\"b\"");
    EXPECT_EQ(r.readText(), QStringLiteral("a"));
    EXPECT_EQ(r.readInt(), 12);
    EXPECT_EQ(r.readText(), QStringLiteral("plain text"));
    EXPECT_FALSE(r.readBool());
    EXPECT_EQ(r.readText(), QStringLiteral("b"));
    EXPECT_TRUE(r.atEnd());
}

TEST_F(ItemFile, UncommittedOutputLeavesTheOldFile)
{
    const fs::path p = file("exercici.LST");
    writeItemFile(p, {{QStringLiteral("2008"), QStringLiteral("Euros")}});
    {
        // The inner scope destroys the writer before the file is read, so the check sees what an
        // abandoned rewrite leaves behind.
        ItemWriter w(p, ItemWriter::Mode::Output);
        w.writeLine({QStringLiteral("2009"), QStringLiteral("Euros")});
        // no commit: as if the rewrite failed half-way
    }
    EXPECT_EQ(readBytes(p), QByteArray("\"2008\",\"Euros\"\r\n"));
}

} // namespace
