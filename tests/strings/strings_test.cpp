#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

using namespace strings;

class StringTable : public ::testing::Test {
protected:
    void TearDown() override { resetInterfaceSettings(); }
};

TEST_F(StringTable, ReadsEachHalfByItsBase)
{
    EXPECT_EQ(LoadResString(20003), QStringLiteral("Eliminar"));
    EXPECT_EQ(LoadResString(10003), QStringLiteral("Esborrar"));
    EXPECT_EQ(str(3), QStringLiteral("Eliminar"));
    interfaceSettings() = {QStringLiteral("cat"), 10000};
    EXPECT_EQ(str(3), QStringLiteral("Esborrar"));
    EXPECT_EQ(str(6408), QString::fromUtf8("Anul·lar"));
    resetInterfaceSettings();
    EXPECT_EQ(interfaceSettings().Idioma, QStringLiteral("esp"));
    EXPECT_EQ(str(6408), QStringLiteral("Cancelar"));
}

TEST_F(StringTable, KeepsBlanksAndAccentsAsWritten)
{
    EXPECT_EQ(str(314), QStringLiteral("Registros guardados: "));
    EXPECT_EQ(str(25), QString::fromUtf8("¿Esta seguro/a?"));
    EXPECT_EQ(LoadResString(10648), QString::fromUtf8(" És correcte? "));
}

TEST_F(StringTable, MissingTextIsVisible)
{
    // Offsets the table lacks, ids below the Catalan half, above the Spanish
    // one, and the offsets a language left unset (BaseIdioma 0) would read.
    for (int id : {29990, 19990, 5, 9999, 30000, -1}) {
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

// Questions and messages made of two or three texts: each part but the last
// ends in one blank and the next starts without one, in both languages.
TEST_F(StringTable, JoinedQuestionsReadWithOneBlankBetweenTheirParts)
{
    const std::vector<std::vector<int>> questions {{24, 25}, {26, 27}, {126, 26, 25}, {127, 25}, {129, 37}, {6990, 37},
        {309, 25}, {409, 25}, {516, 25}, {6663, 25}, {6999, 25}, {618, 25}};
    for (const int base : {20000, 10000})
        for (const std::vector<int> &parts : questions)
            for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
                const QString first = LoadResString(base + parts[i]), next = LoadResString(base + parts[i + 1]);
                EXPECT_TRUE(first.endsWith(u' ') && !first.endsWith(QStringLiteral("  ")) && !next.startsWith(u' '))
                    << base + parts[i] << " + " << base + parts[i + 1] << ": \"" << (first + next).toStdString() << '"';
            }
}

// Words that give away Spanish left in the Catalan half, or a Catalan text
// written with the wrong characters.
TEST_F(StringTable, CatalanHalfHoldsNoSpanishLeftInPlace)
{
    const std::vector<std::pair<const char *, QRegularExpression>> faults {
        {"l.l for l·l", QRegularExpression(QStringLiteral(R"(\wl\.l\w)"))},
        {"´ for an apostrophe", QRegularExpression(QStringLiteral("´"))},
        {"Spanish punctuation or letters", QRegularExpression(QStringLiteral("[¿¡ñÑ]"))},
        {"a Spanish ending", QRegularExpression(QStringLiteral(R"(ción\b|\bobligatòri)"))},
        {"another word than desar for save",
            QRegularExpression(QStringLiteral(R"(\b(guard|grav|salv)(ar|at|ats|ada|ades|ant|aran|arà)\b)"),
                QRegularExpression::CaseInsensitiveOption)},
        // The user is addressed formally ("Torni", "Vol..."), never as vosaltres or tu.
        {"the user addressed informally",
            QRegularExpression(
                QStringLiteral(R"(\b(Torneu|Proveu|Comproveu|Tanqueu|Obriu|Trieu|Escolliu|Introduïu|Deseu|Espereu|)"
                               R"(Canvieu|Afegiu|Reviseu|Feu|Digueu|Esborreu|Seleccioneu|Indiqueu|Escriviu|Premeu|)"
                               R"(Desfeu|Consulteu|Voleu|Podeu|Heu|Teniu|Esteu|Vols|Pots|Has|Tens|Estàs)\b)"),
                QRegularExpression::CaseInsensitiveOption)},
    };
    const ParsedTable &ca = catalanTable();
    for (auto it = ca.texts.cbegin(); it != ca.texts.cend(); ++it)
        for (const auto &[fault, pattern] : faults)
            EXPECT_FALSE(pattern.match(it.value()).hasMatch())
                << it.key() << " (" << fault << "): " << it.value().toStdString();
}

// Windows and books recognise these texts by a part that both languages
// share: the opening characters, or a part the books' filters look for.
TEST_F(StringTable, TextsRecognisedByAPartKeepItInBothLanguages)
{
    struct Part {
        int n;
        const char *part;
        bool opening;
    };
    const Part parts[] {{6985, "Devoluc", true}, {6854, "Selec", true}, {6855, "Factura", false}, {6855, "ntra", false},
        {6856, "Factura", false}, {6856, "can", false}};
    for (const Part &p : parts)
        for (const int id : {20000 + p.n, 10000 + p.n}) {
            const QString text = LoadResString(id), part = QString::fromLatin1(p.part);
            EXPECT_TRUE(p.opening ? text.startsWith(part) : text.contains(part, Qt::CaseInsensitive))
                << id << " lacks " << p.part << ": " << text.toStdString();
        }
}

// Fault of twelve Catalan messages sending the user to the fiscal years
// window's "Eliminar", whose Catalan caption is "Esborrar". A text that
// names the window's delete button by its caption (text 3) names it as it
// reads in its own language.
TEST_F(StringTable, TextsNamingTheYearsWindowsDeleteButtonNameItAsItReads)
{
    const ParsedTable &es = spanishTable();
    const ParsedTable &ca = catalanTable();
    const QString esButton = QStringLiteral("con ") + es.texts.value(3);
    const QString caButton = QStringLiteral("amb ") + ca.texts.value(3);
    QList<int> naming;
    for (auto it = es.texts.cbegin(); it != es.texts.cend(); ++it)
        if (it.value().contains(esButton))
            naming << it.key();
    EXPECT_FALSE(naming.isEmpty());
    for (const int n : naming)
        EXPECT_TRUE(ca.texts.value(n).contains(caButton)) << n << ": " << ca.texts.value(n).toStdString();
    // Nor by the other language's caption.
    ASSERT_NE(es.texts.value(3), ca.texts.value(3));
    for (auto it = ca.texts.cbegin(); it != ca.texts.cend(); ++it)
        EXPECT_FALSE(it.value().contains(QStringLiteral("amb ") + es.texts.value(3)))
            << it.key() << ": " << it.value().toStdString();
}
