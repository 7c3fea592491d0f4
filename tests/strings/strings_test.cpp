#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"

#include <gtest/gtest.h>

using namespace strings;

class StringTable : public ::testing::Test
{
protected:
    void TearDown() override { resetInterfaceSettings(); }
};

TEST_F(StringTable, ReadsEachHalfByItsBase)
{
    EXPECT_EQ(LoadResString(20003), QStringLiteral("Eliminar"));
    EXPECT_EQ(LoadResString(10003), QStringLiteral("Esborrar"));
    EXPECT_EQ(str(3), QStringLiteral("Eliminar"));
    interfaceSettings() = { QStringLiteral("cat"), 10000 };
    EXPECT_EQ(str(3), QStringLiteral("Esborrar"));
    EXPECT_EQ(str(6408), QStringLiteral("Anul.lar"));
    resetInterfaceSettings();
    EXPECT_EQ(interfaceSettings().Idioma, QStringLiteral("esp"));
    EXPECT_EQ(str(6408), QStringLiteral("Cancelar"));
}

TEST_F(StringTable, KeepsBlanksAndAccentsAsWritten)
{
    EXPECT_EQ(str(314), QStringLiteral("Registros guardados: "));
    EXPECT_EQ(str(25), QString::fromUtf8("¿Esta seguro/a?"));
    EXPECT_EQ(LoadResString(10025), QString::fromUtf8(" Està segur/a?"));
}

TEST_F(StringTable, MissingTextIsVisible)
{
    // Offsets the table lacks, ids below the Catalan half, above the Spanish
    // one, and the offsets a language left unset (BaseIdioma 0) would read.
    for (int id : { 29990, 19990, 5, 9999, 30000, -1 }) {
        EXPECT_FALSE(hasString(id)) << id;
        EXPECT_EQ(LoadResString(id), QStringLiteral("[#%1]").arg(id));
    }
    interfaceSettings().BaseIdioma = 0;
    EXPECT_EQ(str(17), QStringLiteral("[#17]"));
}

TEST_F(StringTable, ParsesLinesEscapesAndComplaints)
{
    const ParsedTable t = parseTable(QByteArrayLiteral("# a comment\r\n"
                                                       "\n"
                                                       "1\tfirst line\\nsecond\\tcolumn\r\n"
                                                       "2\t a back\\\\slash, C:\\Kestlo\\n \n"
                                                       "3\t\n"
                                                       "x4\tnot a number\n"
                                                       "10000\ttoo big\n"
                                                       "5 no tab\n"
                                                       "1\tagain\n"));
    EXPECT_EQ(t.texts.value(1), QStringLiteral("first line\nsecond\tcolumn"));
    EXPECT_EQ(t.texts.value(2), QStringLiteral(" a back\\slash, C:\\Kestlo\n "));
    EXPECT_TRUE(t.texts.contains(3));
    EXPECT_EQ(t.texts.value(3), QString());
    EXPECT_EQ(t.texts.size(), 3);
    ASSERT_EQ(t.errors.size(), 4) << t.errors.join(u'\n').toStdString();
    EXPECT_TRUE(t.errors[0].startsWith(QStringLiteral("line 6:")));
    EXPECT_TRUE(t.errors[3].contains(QStringLiteral("twice")));
}

TEST_F(StringTable, BothHalvesReadCleanlyWithTheSameNumbers)
{
    const ParsedTable &es = spanishTable();
    const ParsedTable &ca = catalanTable();
    EXPECT_TRUE(es.errors.isEmpty()) << es.errors.join(u'\n').toStdString();
    EXPECT_TRUE(ca.errors.isEmpty()) << ca.errors.join(u'\n').toStdString();
    EXPECT_FALSE(es.texts.isEmpty());
    for (auto it = es.texts.cbegin(); it != es.texts.cend(); ++it)
        EXPECT_TRUE(ca.texts.contains(it.key())) << "Catalan lacks " << it.key();
    for (auto it = ca.texts.cbegin(); it != ca.texts.cend(); ++it)
        EXPECT_TRUE(es.texts.contains(it.key())) << "Spanish lacks " << it.key();
}
