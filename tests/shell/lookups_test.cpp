// The lookups and duplicate checks on a fiscal year made by the store's own
// creators, with names that hold apostrophes and accents.
#include "shell/common/lookups.h"

#include "platform/dao/database.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"
#include "store/create.h"
#include "store/treasury_db.h"
#include "tests/support/test_rows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell;
using text::Currency;
namespace fs = std::filesystem;

namespace {

// Reads an amount as the books write it, with a decimal comma: "1500,25".
Currency amount(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

// One fiscal year for the whole suite: the lookups only read it.
class Lookups : public testing::Test {
protected:
    // Static because googletest builds a new fixture object for each test, while the folder must
    // outlive them all. SetUpTestSuite allocates it and TearDownTestSuite frees it.
    static QTemporaryDir *tmp;
    static fs::path companyDir, yearDir;

    static void SetUpTestSuite()
    {
        forms::test::ensureApplication();
        strings::resetInterfaceSettings();
        tmp = new QTemporaryDir;
        companyDir = fs::path(tmp->path().toStdString()) / "Kestlo" / "LLibres" / "12345678.EMP";
        yearDir = companyDir / "2008";
        fs::create_directories(yearDir);
        // A creator returns the failures it met, so an empty result means its files were made. The
        // treasury is left for later because its creator takes a context and not a folder.
        for (auto creator : {store::Crea_Clients, store::Crea_Proveidors, store::Crea_Compres, store::Crea_Serveis,
                 store::Crea_Tributs, store::Crea_Personal, store::Crea_Amortitzacions, store::Crea_Inversions,
                 store::Crea_Ingresos, store::Crea_FrasIN, store::Crea_FrasOUT})
            EXPECT_TRUE(creator(yearDir).empty());
        // The names the treasury writes come from the string table in the language of this moment.
        // The settings were reset above and SetUp resets them again, so tests may compare the
        // stored names with strings::str.
        store::YearContext ctx = store::YearContext::forYear(yearDir);
        ctx.TresoreriaActiva = true;
        ctx.str = [](int n) { return strings::str(n); };
        EXPECT_TRUE(store::Crea_Tesoreria(ctx).empty()); // entidades, the opening balances, Otras

        dao::Database gest = dao::Database::open(yearDir / "gest.mdb");
        const QString client
            = QStringLiteral("INSERT INTO clients (client, nom, NIF, RE, saldo) VALUES (?, ?, ?, ?, ?)");
        // Client 1 carries the awkward values: apostrophes and an accent in the name, a tax number
        // of 14 characters, the surcharge on and a balance with decimals.
        testsupport::writeByHand(gest, client,
            {1, QStringLiteral("L'Hostal de l'Àngel"), QStringLiteral("ESB25123456ABC"), true, amount("1500,25")});
        testsupport::writeByHand(
            gest, client, {2, QStringLiteral("Peña Ñandú"), QStringLiteral("12345678Z"), false, amount("0")});
        // Only key and name are given, so that a lookup meets a row that exists but has no tax
        // number.
        testsupport::writeByHand(
            gest, QStringLiteral("INSERT INTO clients (client, nom) VALUES (3, ?)"), {QStringLiteral("Sin NIF")});
        testsupport::writeByHand(gest, QStringLiteral("INSERT INTO proveidors (proveidor, nom, nif) VALUES (?, ?, ?)"),
            {7, QStringLiteral("Cal D'Ors"), QStringLiteral("B25123456ABCD")});

        dao::Database tesorer = dao::Database::open(yearDir / "tesorer.mdb");
        // An update, since the treasury's creator has already made row 1; the second entity is
        // inserted and gets a negative balance to check the sign.
        tesorer.execute(QStringLiteral("UPDATE entidades SET Saldo = ? WHERE Id = 1"), {amount("1500,25")});
        tesorer.execute(QStringLiteral("INSERT INTO entidades (Id, Grup, entidad, Saldo) VALUES (2, 572, ?, ?)"),
            {QStringLiteral("Caixa d'Estalvis"), amount("-20")});

        dao::Database comptes = dao::Database::open(yearDir / "Comptes.mdb");
        // The apostrophe lets the account check be tried with the other sign the books use for it.
        comptes.execute(QStringLiteral("INSERT INTO Personal (Grup, Compte, NomCompte) VALUES (640, 1, ?)"),
            {QStringLiteral("Sueldos d'empleats")});

        dao::Database out = dao::Database::open(yearDir / "FrasOUT.mdb");
        // Client 7 has no row among the clients. The duplicate check has to find this invoice by
        // the party's number alone.
        testsupport::writeByHand(out,
            QStringLiteral("INSERT INTO FrasOut (Ordre, Client, NomClient, TOTAL, Descripcio) VALUES (1, 7, ?, ?, ?)"),
            {QStringLiteral("x"), amount("1210"), QStringLiteral("15")});
        testsupport::writeByHand(out,
            QStringLiteral("INSERT INTO FrasOut (Ordre, Client, NomClient, TOTAL, Descripcio) VALUES (2, 1, ?, ?, ?)"),
            {QStringLiteral("x"), amount("99,99"), QStringLiteral("F'2008/1")});
        // The number is stored as "a-15" and asked for as "A-15", so the match must ignore letter
        // case.
        dao::Database in = dao::Database::open(yearDir / "FrasIN.mdb");
        testsupport::writeByHand(in,
            QStringLiteral(
                "INSERT INTO FrasIN (Ordre, Proveidor, NomProveidor, TOTAL, descripcio) VALUES (1, 7, ?, ?, ?)"),
            {QStringLiteral("x"), amount("1234,56"), QStringLiteral("a-15")});
    }
    static void TearDownTestSuite()
    {
        // Destroying the QTemporaryDir also deletes the folder and the databases in it.
        delete tmp;
        tmp = nullptr;
    }

    void SetUp() override
    {
        // The lookups called without a folder take it from the application's state. It is rebuilt
        // before each test, because a test may change it, as AccountNamesTaken does with the
        // treasury switch.
        resetApp();
        strings::resetInterfaceSettings();
        app().company.DirExercici = yearDir;
        app().company.yearOpen = true;
    }
    void TearDown() override { resetApp(); }
};

// Null until the suite's setup runs; static members need this definition outside the class.
QTemporaryDir *Lookups::tmp = nullptr;
fs::path Lookups::companyDir;
fs::path Lookups::yearDir;

TEST_F(Lookups, NamesAndNumbersByKey)
{
    EXPECT_EQ(Nom_Client(1), QStringLiteral("L'Hostal de l'Àngel"));
    EXPECT_EQ(Nom_Client(QStringLiteral("2")), QStringLiteral("Peña Ñandú")); // a text box's digits
    EXPECT_EQ(Nom_Client(0), QString()); // runs, finds nothing
    EXPECT_EQ(Nom_Client(QStringLiteral("1 or 1=1")), QString()); // no number: no row
    EXPECT_EQ(Nom_Proveidor(7), QStringLiteral("Cal D'Ors"));
    EXPECT_EQ(NIF_Client(1), QStringLiteral("ESB25123456AB")); // the first 13 of 14
    EXPECT_EQ(NIF_Client(3), QString()); // a NIF never filled
    EXPECT_EQ(NIF_Proveidor(7), QStringLiteral("B25123456ABCD"));
    EXPECT_EQ(Saldo_Inicial_Client(1), amount("1500,25"));
    EXPECT_EQ(Saldo_Inicial_Client(99), Currency());
    EXPECT_EQ(Nom_Entitat(2), QStringLiteral("Caixa d'Estalvis"));
    // An entity's balance comes back as text, not as Currency. A missing entity can therefore give
    // an empty string, while a missing client gives a zero that looks like a real balance.
    EXPECT_EQ(Saldo_Inicial_Entitat(1), QStringLiteral("1500,25"));
    EXPECT_EQ(Saldo_Inicial_Entitat(2), QStringLiteral("-20"));
    EXPECT_EQ(Saldo_Inicial_Entitat(99), QString());
    EXPECT_EQ(Nom_Compte_Otras(2), strings::str(6665));
    EXPECT_EQ(Grup_Compte_Otras(2), QStringLiteral("475"));
    EXPECT_EQ(Grup_Compte_Otras(99), QString());
}

TEST_F(Lookups, AnEmptyKeyOpensNothing)
{
    // The folder does not exist, so opening a database in it throws, as the last line of the test
    // shows. A quiet empty answer thus proves that the empty key was caught before any file was
    // opened.
    const fs::path nowhere = yearDir / "missing";
    EXPECT_EQ(Nom_Client(dao::Value(), nowhere), QString());
    EXPECT_EQ(Nom_Client(QString(), nowhere), QString());
    EXPECT_EQ(Saldo_Inicial_Client(QString(), nowhere), Currency());
    EXPECT_TRUE(FraOut_Repetida(QString(), QStringLiteral("15"), 7, nowhere));
    EXPECT_THROW(Nom_Client(1, nowhere), dao::Error); // a key does open the (missing) file
}

TEST_F(Lookups, SurchargeByNameWithApostrophesAndAccents)
{
    EXPECT_TRUE(Client_Te_RE(QStringLiteral("L'Hostal de l'Àngel")));
    EXPECT_TRUE(Client_Te_RE(QStringLiteral("l'hostal de l'àngel"))); // letter case aside
    EXPECT_TRUE(
        Client_Te_RE(QString::fromUtf8("L\u00B4Hostal de l\u2019Àngel"))); // apostrophes as the books write them
    EXPECT_FALSE(Client_Te_RE(QStringLiteral("L'Hostal de l'Angel"))); // an accent is not
    // This client is found, but its surcharge is off; an empty name gives the same answer.
    EXPECT_FALSE(Client_Te_RE(QStringLiteral("Peña Ñandú")));
    EXPECT_FALSE(Client_Te_RE(QString()));
}

// The result reads the other way round from the name: true means the invoice may be saved, false
// that it is already in the books. A repeat needs total, number and party to match together.
TEST_F(Lookups, RepeatedInvoices)
{
    struct Case {
        // Totals are given as typed. "1.210,00", "1210" and "1210,0000" are one amount and all
        // meet the stored 1210, while "1.210,01" does not. An unreadable or empty total, or an
        // empty number, matches nothing and lets the invoice be saved.
        const char *total, *number;
        int party;
        bool mayBeSaved;
    } sales[] = {
        {"1.210,00", "15", 7, false},
        {"1210", "15", 7, false},
        {"1210,0000", "15", 7, false},
        {"1.210,00", "15", 8, true},
        {"1.210,01", "15", 7, true},
        {"121,00", "15", 7, true},
        {"1.210,00", "16", 7, true},
        {"99,99", "f'2008/1", 1, false},
        {"abc", "15", 7, true},
        {"", "15", 7, true},
        {"1.210,00", "", 7, true},
    };
    for (const Case &c : sales)
        EXPECT_EQ(FraOut_Repetida(QString::fromUtf8(c.total), QString::fromUtf8(c.number), c.party), c.mayBeSaved)
            << c.total << " " << c.number << " " << c.party;
    // Without a party there is nothing to compare with, so the invoice may be saved; the purchases
    // below behave alike and also take the party as digits in a text.
    EXPECT_TRUE(FraOut_Repetida(QStringLiteral("1.210,00"), QStringLiteral("15"), QString()));
    EXPECT_FALSE(FraIN_Repetida(QStringLiteral("1.234,56"), QStringLiteral("A-15"), QStringLiteral("7")));
    EXPECT_TRUE(FraIN_Repetida(QStringLiteral("1.234,56"), QStringLiteral("A-15"), 8));
    EXPECT_TRUE(FraIN_Repetida(QStringLiteral("1.234,56"), QStringLiteral("A-15"), dao::Value()));

    // Only the open year counts: the same invoice in the year before is no repeat.
    const fs::path nextYear = companyDir / "2009";
    // The new year needs its own invoice file, since a lookup with a full key throws when the file
    // is missing. It stays empty, so the invoice that is refused in 2008 is accepted here.
    fs::create_directories(nextYear);
    ASSERT_TRUE(store::Crea_FrasOUT(nextYear).empty());
    EXPECT_TRUE(FraOut_Repetida(QStringLiteral("1.210,00"), QStringLiteral("15"), 7, nextYear));
}

TEST_F(Lookups, AccountNamesTaken)
{
    // The check tells nothing itself: a name found carries the message the window shows.
    forms::test::MsgBoxRecorder messages;
    const QString other = strings::str(6666); // only among the other accounts
    // The second argument says whether the treasury's other accounts are searched too. The same
    // name is free without them and taken with them.
    EXPECT_FALSE(Nom_Compte_Existeix(other, false, yearDir));
    EXPECT_EQ(Nom_Compte_Existeix(other, false, yearDir).message, 0);
    const AccountNameTaken found = Nom_Compte_Existeix(other, true, yearDir);
    EXPECT_TRUE(found);
    EXPECT_EQ(found.message, 6843);

    // Letter case and the kind of apostrophe are ignored, but the whole name must match: "Sueldos"
    // alone is still free.
    EXPECT_TRUE(Nom_Compte_Existeix(QStringLiteral("SUELDOS D'EMPLEATS"), false, yearDir));
    EXPECT_EQ(Nom_Compte_Existeix(QString::fromUtf8("Sueldos d\u00B4empleats"), false, yearDir).message, 6843);
    EXPECT_FALSE(Nom_Compte_Existeix(QStringLiteral("Sueldos"), false, yearDir));

    // Empty, or not checkable: taken, with nothing to tell.
    EXPECT_TRUE(Nom_Compte_Existeix(QString(), false, yearDir));
    EXPECT_EQ(Nom_Compte_Existeix(QString(), false, yearDir).message, 0);
    // Unlike Nom_Client, this check does not throw on a missing file. It answers "taken", so a
    // name that could not be checked is not accepted, and message 0 marks that there is nothing to
    // show.
    const AccountNameTaken unchecked = Nom_Compte_Existeix(QStringLiteral("Nueva"), false, yearDir / "missing");
    EXPECT_TRUE(unchecked);
    EXPECT_EQ(unchecked.message, 0);
    EXPECT_TRUE(messages.messages().empty());

    app().company.TresoreriaActiva = true; // the open company's switch
    // With both arguments left out, the open year and the company's treasury switch are used. The
    // switch was turned on just above, so the name is now found.
    EXPECT_TRUE(Nom_Compte_Existeix(other));
}

} // namespace
