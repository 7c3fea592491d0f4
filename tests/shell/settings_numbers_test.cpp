// The numbering of billing documents as the settings window shows and sets
// it: the next free number of a kind, the numbers a user may type, and the
// counters they reach.
#include "year_fixture_settings.h"

#include "shell/common/document_numbers.h"
#include "shell/settings/module_settings.h"
#include "store/billing_db.h"

using namespace shell;
using settingstest::SettingsYear;
namespace fs = std::filesystem;

namespace {

// Works on a fact.mdb in the company folder, where Numeracion_Documentos has a row per Ejercicio
// and documentos has the saved documents. A counter column holds the last number, so the search
// for the next one starts at counter plus one and moves on while a document of that year has the
// number. storeDocumentNumbers goes the other way and writes the typed number less one. The tests
// seed rows with exec, call the code under test and read the result back with counter. Billing has
// to be on and its tables made before that, which SetUp sees to.
class SettingsNumbers : public SettingsYear {
protected:
    void SetUp() override
    {
        SettingsYear::SetUp();
        app().company.FacturacioActiva = true;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // half-made tables.
        ASSERT_TRUE(store::Actualiza_Facturacion(yearContext()).empty());
    }
    void exec(const QString &sql)
    {
        dao::Database db = dao::Database::open(companyDir / "fact.mdb");
        db.execute(sql);
    }
    qint64 counter(const char *column, int year = 2008)
    {
        dao::Database db = dao::Database::open(companyDir / "fact.mdb");
        // A column name cannot be a bound parameter, so it is spliced into the text; the year is
        // bound.
        return db
            .scalar(
                QStringLiteral("SELECT %1 FROM Numeracion_Documentos WHERE Ejercicio = ?").arg(QLatin1String(column)),
                {year})
            .toLong();
    }
};

TEST_F(SettingsNumbers, NextNumberSkipsNumbersSavedDocumentsHold)
{
    // No counter row for the year: 1, or past the documents of the year.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Presupuesto")), 1);
    exec(QStringLiteral("INSERT INTO documentos (Ejercicio, Presupuesto) VALUES (2008, 1)"));
    // With no counter row the search starts at 1, which the document just saved holds, so 2 is
    // next.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Presupuesto")), 2);

    exec(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, Presupuesto, Albaran) VALUES (2008, 4, 4)"));
    exec(QStringLiteral("INSERT INTO documentos (Ejercicio, Presupuesto) VALUES (2008, 5)"));
    exec(QStringLiteral("INSERT INTO documentos (Ejercicio, Presupuesto) VALUES (2008, 6)"));
    exec(QStringLiteral("INSERT INTO documentos (Ejercicio, Albaran) VALUES (2008, 3)"));
    exec(QStringLiteral("INSERT INTO documentos (Ejercicio, Albaran) VALUES (2008, 8)"));
    exec(QStringLiteral("INSERT INTO documentos (Ejercicio, Albaran) VALUES (2007, 5)")); // another year's
    // Counter 4 gives 5 as the first candidate; documents hold 5 and 6, so 7 comes back.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Presupuesto")), 7);
    // Counter 4 gives 5 here too. The 5 of 2007 does not count, and the 8 of this year does not
    // push the number past itself: the first gap is taken, not the highest number plus one.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Albaran")), 5);
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Albaran")), 5); // nothing was claimed
    // The search past 5 and 6 is not written back; the counter changes by other means than asking.
    EXPECT_EQ(counter("Presupuesto"), 4);
    // Zero is the answer for a word that is no kind, and it can never be mistaken for a number, as
    // these start at 1. The lower-case borrador gets it although the table has a Borrador column.
    for (const char *word : {"Factura", "", "borrador"})
        EXPECT_EQ(Seguent_Numero_Document(QString::fromLatin1(word)), 0) << word;
}

TEST_F(SettingsNumbers, ADatabaseErrorGivesZeroAndIsReported)
{
    // The counter reads, the documents cannot be searched: no untested candidate comes back.
    exec(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, Presupuesto) VALUES (2008, 4)"));
    exec(QStringLiteral("DROP TABLE documentos"));
    store::Failures failures;
    // Counter 4 would make 5 the candidate, but without documentos nobody can tell whether 5 is
    // taken.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Presupuesto"), &failures), 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].routine, QStringLiteral("Seguent_Numero_Document"));
    EXPECT_TRUE(failures[0].message.contains(QStringLiteral("documentos"))) << failures[0].message.toStdString();

    // The same list goes into the next call, so it is emptied for the count of 1 to belong to that
    // call alone.
    failures.clear();
    fs::remove(companyDir / "fact.mdb");
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("FrasOut"), &failures), 0);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_FALSE(fs::exists(companyDir / "fact.mdb")); // looking makes nothing

    // Neither a word that is no kind nor a company not open is a database error.
    failures.clear();
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Factura"), &failures), 0);
    resetApp();
    // FrasOut is a valid kind, so this 0 comes from the company no longer being open.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("FrasOut"), &failures), 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(SettingsNumbers, OnlyWholeNumbersFromOneUpAreDocumentNumbers)
{
    // Blanks around the digits and leading zeros are accepted; a separator is refused, so 1.000 is
    // read neither as 1 nor as 1000. The upper limit follows from storing the number less one:
    // 2147483648 is kept as 2147483647, the largest signed 32-bit value.
    struct Case {
        const char *typed;
        std::optional<qint64> number;
    } cases[] = {
        {"25", 25}, {"1", 1}, {" 7 ", 7}, {"0007", 7}, {"2147483648", 2147483648LL}, {"", std::nullopt},
        {"-", std::nullopt}, {"0", std::nullopt}, {"-3", std::nullopt}, {"2,5", std::nullopt}, {"2.5", std::nullopt},
        {"1.000", std::nullopt}, {"abc", std::nullopt},
        {"2147483649", std::nullopt}, // its counter would not fit a Long field
    };
    for (const Case &c : cases)
        EXPECT_EQ(typedDocumentNumber(QString::fromLatin1(c.typed)), c.number) << c.typed;
}

TEST_F(SettingsNumbers, TypedNumbersReachTheYearsCounters)
{
    exec(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, FrasOut) VALUES (2007, 40)"));
    exec(QStringLiteral("INSERT INTO Numeracion_Documentos (Ejercicio, FrasOut, Borrador) VALUES (2008, 3, 2)"));
    // The four numbers go to FrasOut, Presupuesto, Proforma and Albaran, in that order.
    storeDocumentNumbers(companyDir, QStringLiteral("2008"), {25, 20, 7, 12});
    EXPECT_EQ(counter("FrasOut"), 24);
    EXPECT_EQ(counter("Presupuesto"), 19);
    EXPECT_EQ(counter("Proforma"), 6);
    EXPECT_EQ(counter("Albaran"), 11);
    EXPECT_EQ(counter("Borrador"), 2); // drafts are not set here
    // The row of 2007 was seeded to show that the update is confined to the year passed in.
    EXPECT_EQ(counter("FrasOut", 2007), 40);
    // The stored 24 plus one gives back the 25 that was typed.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("FrasOut")), 25);
    exec(QStringLiteral("INSERT INTO documentos (Ejercicio, Presupuesto) VALUES (2008, 20)"));
    // The typed 20 was stored as 19, so 20 is the candidate, but a document now holds it.
    EXPECT_EQ(Seguent_Numero_Document(QStringLiteral("Presupuesto")), 21);
}

TEST_F(SettingsNumbers, AYearWithoutItsCounterRowGetsOne)
{
    storeDocumentNumbers(companyDir, QStringLiteral("2008"), {5, 1, 1, 1});
    dao::Database db = dao::Database::open(companyDir / "fact.mdb");
    // One row for the whole year, not one for each kind.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Numeracion_Documentos")).toLong(), 1);
    EXPECT_EQ(counter("FrasOut"), 4);
    // A typed 1 is stored as 0, from which the next number is 1 again.
    EXPECT_EQ(counter("Presupuesto"), 0);
}

TEST_F(SettingsNumbers, NoBillingDatabaseStoresNothing)
{
    fs::remove(companyDir / "fact.mdb");
    EXPECT_THROW(storeDocumentNumbers(companyDir, QStringLiteral("2008"), {5, 1, 1, 1}), dao::Error);
    // A failed store must not leave a new, empty database behind.
    EXPECT_FALSE(fs::exists(companyDir / "fact.mdb"));
}

} // namespace
