// Creating fiscal years: a company's first year from the templates, a second
// one carried over from it, a year after a gap, and what keeps a year unlisted.
#include "company_fixture_years.h"

#include "shell/common/error_text.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/settings/module_settings_company.h"
#include "store/company_years.h"
#include "store/create.h"
#include "store/treasury_db.h"
#include "store/upgrade.h"
#include "years/fiscal_year.h"

#include "platform/dao/folder_use.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "tests/support/test_rows.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

using namespace yearstest;
using shell::NewYear;

namespace {

class CreateYear : public CompanyYears {
protected:
    fs::path templateComptes() const { return fs::path(VELMORA_PROGRAM_DIR) / "Comptes.mdb"; }
};

TEST_F(CreateYear, FirstYearTakesTheTemplatesAndIsListedWithItsRates)
{
    const shell::CreatedYear created = create("2008");
    EXPECT_TRUE(created.creation.empty());
    EXPECT_TRUE(created.completion.empty()) << created.completion.front().message.toStdString();
    EXPECT_TRUE(created.listed);
    EXPECT_FALSE(created.carriedOver);

    for (const char *file : {"gest.mdb", "Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb"})
        EXPECT_TRUE(fs::exists(yearFile("2008", file))) << file;
    // No treasury yet: the treasury set-up makes it when the year is first worked in.
    EXPECT_FALSE(fs::exists(yearFile("2008", "tesorer.mdb")));

    // Each group numbered afresh from 1, with the template's names and zero balances.
    for (const char *table :
        {"Compres", "Serveis", "Tributs", "Personal", "Amortitzacions", "Inversions", "Ingresos"}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        std::vector<std::string> expected;
        int n = 0;
        for (const std::string &row :
            rows(templateComptes(), QStringLiteral("SELECT Grup, NomGrup, NomCompte, Tipus FROM ") + t))
            expected.push_back(std::to_string(++n) + "|" + row + "|0|0|0");
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(rows(yearFile("2008", "Comptes.mdb"),
                      QStringLiteral(
                          "SELECT Compte, Grup, NomGrup, NomCompte, Tipus, Debe, Haber, Saldo FROM %1 ORDER BY Compte")
                          .arg(t)),
            expected);
    }

    EXPECT_EQ(bytesOf(companyDir / "2008.DAT"),
        "\"2008\",\"Euros\",1,\"21\",\"10\",\"4\"\r\n\"5,2\",\"1,4\",\"0,5\",\"FACTURES\"\r\n\"21\",\"10\",\"4\","
        "\"4,5\"\r\n");
    EXPECT_EQ(bytesOf(companyDir / "exercici.LST"), "\"2008\",\"Euros\"\r\n");
}

TEST_F(CreateYear, AShopYearRecordsTickets)
{
    ASSERT_TRUE(create("2008", true).listed);
    const auto settings = shell::readYearSettings(companyDir, QStringLiteral("2008"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->kind, 0);
    EXPECT_EQ(settings->tipusDocs, QStringLiteral("TICKETS"));
}

// 2007 worked in with the treasury on; 2008 carries it over.
TEST_F(CreateYear, TheNextYearCarriesOverRegistersAccountsAndTreasury)
{
    ASSERT_TRUE(create("2007").listed);
    setUpTreasury("2007");
    store::YearContext ctx = store::YearContext::forYear(yearDir("2007"));
    ctx.TresoreriaActiva = true;
    ASSERT_TRUE(store::Crea_Movimientos_Extracto(ctx).empty());
    ASSERT_TRUE(store::Crea_Mayor(ctx).empty());
    {
        dao::Database gest = dao::Database::open(yearFile("2007", "gest.mdb"));
        testsupport::writeByHand(
            gest, QStringLiteral("INSERT INTO Clients (nom, saldo) VALUES ('Alba', ?)"), {amount("100")});
        testsupport::writeByHand(gest, QStringLiteral("INSERT INTO Clients (nom, saldo) VALUES ('Bernat', NULL)"));
        testsupport::writeByHand(
            gest, QStringLiteral("INSERT INTO Clients (nom, saldo) VALUES ('Carme', ?)"), {amount("55")});
        testsupport::writeByHand(
            gest, QStringLiteral("INSERT INTO Proveidors (nom, saldo) VALUES ('Dídac', ?)"), {amount("100")});
        dao::Database frasout = dao::Database::open(yearFile("2007", "FrasOUT.mdb"));
        const auto sale = [&](int ordre, int client, const char *total) {
            testsupport::writeByHand(frasout,
                QStringLiteral("INSERT INTO FrasOut (Ordre, Client, data, TOTAL) VALUES (?, ?, ?, ?)"),
                {ordre, client, text::Date(2007, 11, 5), amount(total)});
        };
        sale(1, 1, "50");
        sale(2, 1, "30");
        sale(3, 2, "10,5");
        dao::Database frasin = dao::Database::open(yearFile("2007", "FrasIN.mdb"));
        for (const auto &[ordre, total] : {std::pair {1, "50"}, std::pair {2, "30"}})
            testsupport::writeByHand(frasin,
                QStringLiteral("INSERT INTO FrasIN (Ordre, Proveidor, data, TOTAL, Pagada) VALUES (?, 1, ?, ?, 0)"),
                {ordre, text::Date(2007, 11, 5), amount(total)});
        // Saved with the treasury on: each owed in the portfolio.
        for (const auto &[ordre, client, total] :
            {std::tuple {1, 1, "50"}, std::tuple {2, 1, "30"}, std::tuple {3, 2, "10,5"}})
            owed("2007", true, ordre, client, total);
        for (const auto &[ordre, total] : {std::pair {1, "50"}, std::pair {2, "30"}})
            owed("2007", false, ordre, 1, total);
        dao::Database tesorer = dao::Database::open(yearFile("2007", "tesorer.mdb"));
        tesorer.execute(QStringLiteral("UPDATE entidades SET Saldo=?"), {amount("500")});
        testsupport::writeByHand(tesorer,
            QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, D) VALUES (?, 1, 1, ?)"),
            {text::Date(2007, 11, 6), amount("20")});
        testsupport::writeByHand(tesorer,
            QStringLiteral("INSERT INTO movimientos (data, entidad, proveedor, H) VALUES (?, 1, 1, ?)"),
            {text::Date(2007, 11, 6), amount("20")});
        tesorer.execute(QStringLiteral("INSERT INTO otros_movimientos (data, Importe) VALUES (?, ?)"),
            {text::Date(2007, 12, 1), amount("7")});
        tesorer.execute(QStringLiteral("INSERT INTO mayor (data, cuenta, D) VALUES (?, 1, ?)"),
            {text::Date(2007, 12, 1), amount("7")});
        tesorer.execute(QStringLiteral("INSERT INTO movimientos_extracto (Id, data, entidad, D) VALUES (1, ?, 1, ?)"),
            {text::Date(2007, 12, 1), amount("7")});
        dao::Database comptes = dao::Database::open(yearFile("2007", "Comptes.mdb"));
        comptes.execute(QStringLiteral("UPDATE Compres SET Saldo=?"), {amount("70")});
        comptes.execute(QStringLiteral("UPDATE Otras SET Saldo=?"), {amount("12")});
    }
    const auto before2007 = snapshot(yearDir("2007"));

    const shell::CreatedYear created = create("2008");
    EXPECT_TRUE(created.creation.empty());
    EXPECT_TRUE(created.completion.empty()) << created.completion.front().message.toStdString();
    EXPECT_TRUE(created.listed);
    EXPECT_TRUE(created.carriedOver);

    // Same clients and suppliers with their numbers; each balance where the
    // year closed: 100 + 80 invoiced - 20 collected, a client without a
    // balance from zero, one without invoices or movements as it was; a
    // supplier the other way round.
    EXPECT_EQ(
        rows(yearFile("2008", "gest.mdb"), QStringLiteral("SELECT client, nom, saldo FROM Clients ORDER BY client")),
        (std::vector<std::string> {"1|Alba|160", "2|Bernat|10.5", "3|Carme|55"}));
    EXPECT_EQ(rows(yearFile("2008", "gest.mdb"), QStringLiteral("SELECT proveidor, nom, saldo FROM Proveidors")),
        (std::vector<std::string> {"1|Dídac|40"}));

    // The treasury: same accounts at zero, no movements of the previous year.
    const fs::path tesorer = yearFile("2008", "tesorer.mdb");
    EXPECT_EQ(rows(tesorer, QStringLiteral("SELECT Id, Grup, entidad, Saldo FROM entidades")),
        (std::vector<std::string> {"1|570|Caja efectivo|0"}));
    for (const char *table : {"movimientos", "otros_movimientos", "mayor", "movimientos_extracto"})
        EXPECT_EQ(count(tesorer, QString::fromLatin1(table)), 0) << table;

    // The accounts: the previous year's chart, balances at zero but for the other accounts.
    const fs::path comptes = yearFile("2008", "Comptes.mdb");
    EXPECT_EQ(rows(comptes, QStringLiteral("SELECT DISTINCT Saldo FROM Compres")), (std::vector<std::string> {"0"}));
    EXPECT_EQ(rows(comptes, QStringLiteral("SELECT DISTINCT Saldo FROM Otras")), (std::vector<std::string> {"12"}));
    EXPECT_EQ(count(comptes, QStringLiteral("Otras")), 3);

    // The previous year is read, never changed.
    EXPECT_EQ(snapshot(yearDir("2007")), before2007);
    EXPECT_EQ(listedYears(), (QStringList {QStringLiteral("2007"), QStringLiteral("2008")}));
}

TEST_F(CreateYear, AYearWorkedWithoutTheTreasuryCarriesNoDebt)
{
    // 2007 was worked in without the treasury; the company's portfolio came
    // later. Its registers have no balances, its invoices no movements nor
    // rows: the treasury never followed them, and nobody owes them.
    ASSERT_TRUE(create("2007").listed);
    {
        dao::Database gest = dao::Database::open(yearFile("2007", "gest.mdb"));
        testsupport::writeByHand(gest, QStringLiteral("INSERT INTO Clients (nom) VALUES ('Alba')"));
        dao::Database frasout = dao::Database::open(yearFile("2007", "FrasOUT.mdb"));
        testsupport::writeByHand(frasout,
            QStringLiteral("INSERT INTO FrasOut (Ordre, Client, data, TOTAL) VALUES (1, 1, ?, ?)"),
            {text::Date(2007, 3, 1), amount("80")});
    }
    store::YearContext ctx = store::YearContext::forYear(yearDir("2007"));
    ctx.TresoreriaActiva = true;
    ASSERT_TRUE(store::Crea_Cartera(ctx).empty());
    const shell::CreatedYear created = create("2008");
    EXPECT_TRUE(created.completion.empty()) << created.completion.front().message.toStdString();
    EXPECT_EQ(rows(yearFile("2008", "gest.mdb"), QStringLiteral("SELECT client, saldo FROM Clients")),
        (std::vector<std::string> {"1|0"}));
}

// 2024 numbered its clients Martí 1 and Àngels 2, its suppliers Núria 1 and
// Joan Puig 2; 2025, kept by hand with no record of which is which, the
// other way round, Martí with a NIF 2024 did not give him. 2025's treasury
// collects and pays 2024's invoices: each movement is the 2025 party that
// its own year's register says it is, as 2025's ledger has it. The collection of a 2023 invoice, whose folder is away,
// is nobody's, and the creation names it with its year.
TEST_F(CreateYear, EachBalanceCountsTheMovementsOfOtherYearsByWhoTheyAre)
{
    for (const char *year : {"2023", "2024"})
        ASSERT_TRUE(create(year).listed);
    setUpTreasury("2024");
    {
        dao::Database gest = dao::Database::open(yearFile("2024", "gest.mdb"));
        testsupport::writeByHand(gest, QStringLiteral("INSERT INTO Clients (nom) VALUES ('Martí'), ('Àngels')"));
        testsupport::writeByHand(
            gest, QStringLiteral("INSERT INTO Proveidors (nom, nif) VALUES ('Núria', '22222222J'), ('Joan Puig', '')"));
    }
    ASSERT_TRUE(create("2025").listed);
    {
        // Worked in as its opening leaves it: its movements name their invoices' year.
        store::YearContext ctx = store::YearContext::forYear(yearDir("2025"));
        ctx.TresoreriaActiva = true;
        ctx.str = [](int n) { return strings::str(n); };
        ASSERT_TRUE(store::Actualiza_Bases(ctx).empty());
        testsupport::forgetWhoIsWho(yearDir("2025"));
        dao::Database gest = dao::Database::open(yearFile("2025", "gest.mdb"));
        testsupport::writeByHand(
            gest, QStringLiteral("UPDATE Clients SET nom = 'Àngels', saldo = ? WHERE client = 1"), {amount("100")});
        testsupport::writeByHand(gest,
            QStringLiteral("UPDATE Clients SET nom = 'Martí', NIF = '44444444A', saldo = ? WHERE client = 2"),
            {amount("200")});
        testsupport::writeByHand(
            gest, QStringLiteral("UPDATE Proveidors SET nom = 'Joan Puig', nif = '', saldo = 0 WHERE proveidor = 1"));
        testsupport::writeByHand(gest,
            QStringLiteral(
                "UPDATE Proveidors SET nom = 'Núria Vidal SL', nif = '22222222J', saldo = ? WHERE proveidor = 2"),
            {amount("-50")});
        dao::Database frasout = dao::Database::open(yearFile("2025", "FrasOUT.mdb"));
        testsupport::writeByHand(frasout,
            QStringLiteral("INSERT INTO FrasOut (Ordre, Client, data, TOTAL) VALUES (1, 1, ?, ?), "
                           "(2, 2, ?, ?)"),
            {text::Date(2025, 6, 1), amount("30"), text::Date(2025, 6, 1), amount("40")});
        dao::Database frasin = dao::Database::open(yearFile("2025", "FrasIN.mdb"));
        testsupport::writeByHand(frasin,
            QStringLiteral("INSERT INTO FrasIN (Ordre, Proveidor, data, TOTAL, Pagada) VALUES (1, 1, ?, ?, 0)"),
            {text::Date(2025, 6, 1), amount("60")});
        owed("2025", true, 1, 1, "30");
        owed("2025", true, 2, 2, "40");
        owed("2025", false, 1, 1, "60");
        dao::Database tesorer = dao::Database::open(yearFile("2025", "tesorer.mdb"));
        const auto movement = [&](const char *year, int client, int supplier, const char *d, const char *h) {
            testsupport::writeByHand(tesorer,
                QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, proveedor, FrasOut, "
                               "FrasIn, Ejercicio, concepto, D, H) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {text::Date(2025, 7, 1), client, supplier, client ? 1 : 0, supplier ? 1 : 0, QString::fromLatin1(year),
                    QStringLiteral("Fra. 1/%1").arg(QLatin1String(year)), amount(d), amount(h)});
        };
        movement("2024", 1, 0, "50", "0"); // Martí
        movement("2024", 2, 0, "10", "0"); // Àngels
        movement("2023", 1, 0, "70", "0"); // 2023's client 1, whoever that was
        movement("2024", 0, 1, "0", "50"); // Núria
    }
    fs::rename(yearDir("2023"), companyDir / "2023 fuera");

    const shell::CreatedYear created = create("2026");
    ASSERT_TRUE(created.listed) << testsupport::describe(created.creation);
    EXPECT_TRUE(created.creation.empty());
    EXPECT_EQ(
        rows(yearFile("2026", "gest.mdb"), QStringLiteral("SELECT client, nom, saldo FROM Clients ORDER BY client")),
        (std::vector<std::string> {"1|Àngels|120", "2|Martí|190"}));
    EXPECT_EQ(rows(yearFile("2026", "gest.mdb"),
                  QStringLiteral("SELECT proveidor, nom, saldo FROM Proveidors ORDER BY proveidor")),
        (std::vector<std::string> {"1|Joan Puig|-60", "2|Núria Vidal SL|0"}));
    // The year is whole: what its balances leave out is a notice, no failure.
    EXPECT_TRUE(created.completion.empty()) << testsupport::describe(created.completion);
    EXPECT_EQ(created.notice,
        (QStringList {
            strings::str(shell::ClientRowsNotCarried)
                .arg(QStringLiteral("2023"), text::pathText(shell::lookedAtFor(companyDir, QStringLiteral("2023")))),
            QStringLiteral("ningún saldo de cliente cuenta el apunte del 01/07/2025 «Fra. 1/2023» (-70,00 en el "
                           "saldo), de una factura de cliente nº 1 del ejercicio 2023: no se pueden leer los clientes "
                           "de su ejercicio. Cuéntelo a mano en el saldo del cliente que corresponda.")}));
}

// 2001 kept its books in pesetas, 2002 in euros: what 2001 closes at is
// converted once, not invoice by invoice (three of 1 peseta are 3 pesetas,
// 0,02 euros, where each converted alone would make 0,03).
TEST_F(CreateYear, APesetaYearsCloseIsCarriedConvertedOnce)
{
    NewYear pesetas;
    pesetas.year = QStringLiteral("2001");
    pesetas.currency = QStringLiteral("Ptes.");
    ASSERT_TRUE(shell::createFiscalYear(companyDir, pesetas, shell::programTemplates()).listed);
    setUpTreasury("2001");
    {
        dao::Database gest = dao::Database::open(yearFile("2001", "gest.mdb"));
        testsupport::writeByHand(gest,
            QStringLiteral("INSERT INTO Clients (nom, saldo) VALUES ('Alba', ?), ('Bernat', ?)"),
            {amount("166"), amount("1000")});
        dao::Database frasout = dao::Database::open(yearFile("2001", "FrasOUT.mdb"));
        for (int i = 1; i <= 3; ++i) {
            testsupport::writeByHand(frasout,
                QStringLiteral("INSERT INTO FrasOut (Ordre, Client, data, TOTAL) VALUES (?, 1, ?, ?)"),
                {i, text::Date(2001, 6, 1), amount("1")});
            owed("2001", true, i, 1, "1");
        }
    }
    const shell::CreatedYear created = create("2002");
    ASSERT_TRUE(created.listed);
    EXPECT_TRUE(created.completion.empty()) << created.completion.front().message.toStdString();
    // 169 pesetas are 1,0157 euros; Bernat, without a row of 2001, keeps his
    // 1.000 pesetas, converted.
    EXPECT_EQ(rows(yearFile("2002", "gest.mdb"), QStringLiteral("SELECT client, saldo FROM Clients")),
        (std::vector<std::string> {"1|1.02", "2|6.01"}));
}

TEST_F(CreateYear, AYearAfterAGapStartsFromTheTemplates)
{
    ASSERT_TRUE(create("2006").listed);
    {
        dao::Database gest = dao::Database::open(yearFile("2006", "gest.mdb"));
        testsupport::writeByHand(gest, QStringLiteral("INSERT INTO Clients (nom) VALUES ('Alba')"));
    }
    const shell::CreatedYear created = create("2008");
    EXPECT_TRUE(created.listed);
    EXPECT_FALSE(created.carriedOver);
    EXPECT_EQ(count(yearFile("2008", "gest.mdb"), QStringLiteral("Clients")), 0);
    EXPECT_EQ(count(yearFile("2008", "Comptes.mdb"), QStringLiteral("Compres")),
        count(templateComptes(), QStringLiteral("Compres")));
}

TEST_F(CreateYear, ATextThatIsNoYearMakesNothing)
{
    ASSERT_TRUE(create("2008").listed);
    const auto before = snapshot(base);
    for (const char *text : {"08", "20O8", "../2008", "2008 ", "", "/tmp", "２００８"}) {
        NewYear y;
        y.year = QString::fromUtf8(text);
        const shell::CreatedYear created = shell::createFiscalYear(companyDir, y, shell::programTemplates());
        EXPECT_FALSE(created.listed) << text;
        EXPECT_FALSE(created.creation.empty()) << text;
    }
    EXPECT_EQ(snapshot(base), before);

    // Told in the interface language.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    NewYear y;
    y.year = QStringLiteral("20O8");
    const shell::CreatedYear created = shell::createFiscalYear(companyDir, y, shell::programTemplates());
    EXPECT_EQ(shell::failuresText(created.creation),
        QString::fromUtf8("Alta_Exercici: «20O8» no és un any de quatre xifres"));
}

// A year folder already there, listed or not, is never taken for the new
// year: refused, naming why, and kept as it was.
TEST_F(CreateYear, AYearThatExistsIsRefusedAndKeptAsItWas)
{
    fs::create_directories(yearDir("2009"));
    writeBytes(yearFile("2009", "gest.mdb"), "not a database");
    ASSERT_TRUE(create("2010").listed);
    const auto before = snapshot(base);
    EXPECT_EQ(create("2009").refused, shell::CreatedYear::Refused::FolderExists);
    EXPECT_EQ(create("2010").refused, shell::CreatedYear::Refused::Listed);
    EXPECT_EQ(snapshot(base), before);
    {
        const dao::FolderUse::Taking open = dao::FolderUse::take(yearDir("2009"), dao::FolderUse::Mode::Shared);
        EXPECT_EQ(create("2009").refused, shell::CreatedYear::Refused::OpenElsewhere);
    }
    EXPECT_EQ(snapshot(base), before);
    EXPECT_EQ(listedYears(), QStringList {QStringLiteral("2010")});
}

// A creation that fails leaves nothing of the year, and the year can be
// made once what stopped it is gone.
TEST_F(CreateYear, AFailedCreationLeavesNothingAndCanBeMadeAgain)
{
    fs::create_directories(companyDir / "2009.DAT"); // no settings file can be written there
    const auto before = snapshot(base);
    const shell::CreatedYear failed = create("2009");
    EXPECT_FALSE(failed.listed);
    EXPECT_EQ(failed.refused, shell::CreatedYear::Refused::No);
    EXPECT_FALSE(failed.creation.empty());
    EXPECT_EQ(snapshot(base), before);

    fs::remove(companyDir / "2009.DAT");
    const shell::CreatedYear again = create("2009");
    EXPECT_TRUE(again.creation.empty());
    EXPECT_TRUE(again.listed);
    EXPECT_EQ(listedYears(), QStringList {QStringLiteral("2009")});
    EXPECT_EQ(count(yearFile("2009", "Comptes.mdb"), QStringLiteral("Compres")),
        count(templateComptes(), QStringLiteral("Compres")));
    EXPECT_EQ(shell::yearState(yearDir("2009")), shell::YearState::Whole);
}

// What a creation could not write is named as the year's: its folder, in the
// company folder, or a file of it, with what went wrong there, in the
// interface language; nothing of the year is left.
TEST_F(CreateYear, WhatACreationCouldNotWriteIsNamedAsTheYears)
{
    ASSERT_TRUE(create("2008").listed);
    const QString company = text::pathText(text::resolvePath(yearDir("2009")).parent_path());
    struct Case {
        const char *language;
        QString file, folder;
    };
    const Case cases[] {
        {"esp",
            QString::fromUtf8(
                "Ejercicio 2009: no se ha podido escribir el fichero gest.mdb de la carpeta del ejercicio "
                "2009: no es una base de datos válida o está dañada"),
            QString::fromUtf8("Ejercicio 2009: no se ha podido crear la carpeta del ejercicio 2009 en la carpeta de la "
                              "empresa (%1): no existe o no se puede abrir")
                .arg(company)},
        {"cat",
            QString::fromUtf8("Exercici 2009: no s'ha pogut escriure el fitxer gest.mdb de la carpeta de l'exercici "
                              "2009: no és una base de dades vàlida o està danyada"),
            QString::fromUtf8("Exercici 2009: no s'ha pogut crear la carpeta de l'exercici 2009 a la carpeta de "
                              "l'empresa (%1): no existeix o no es pot obrir")
                .arg(company)},
    };
    const std::string registers = bytesOf(yearFile("2008", "gest.mdb"));
    static fs::path aside, away;
    aside = shell::creationAside(companyDir, QStringLiteral("2009"));
    away = base / "taken away";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        strings::interfaceSettings()
            = {QLatin1String(c.language), std::string_view(c.language) == "cat" ? 10000 : 20000};

        // The registers the year is carried from cannot be copied into it.
        writeBytes(yearFile("2008", "gest.mdb"), "not a database");
        const shell::CreatedYear uncopied = create("2009");
        EXPECT_FALSE(uncopied.listed);
        const QStringList told = shell::failuresText(uncopied.creation).split(QLatin1Char('\n'));
        EXPECT_TRUE(told.contains(c.file)) << told.join(QLatin1Char('\n')).toStdString();
        writeBytes(yearFile("2008", "gest.mdb"), registers);

        // The folder it is made in gone before it is put in place.
        shell::setCreationHook([](shell::CreationStep step) {
            if (step == shell::CreationStep::Syncing)
                fs::rename(aside, away);
        });
        const shell::CreatedYear unplaced = create("2009");
        shell::setCreationHook(nullptr);
        fs::remove_all(away);
        EXPECT_FALSE(unplaced.listed);
        EXPECT_EQ(shell::failuresText(unplaced.creation), c.folder);
        EXPECT_FALSE(fs::exists(yearDir("2009")));
        EXPECT_EQ(listedYears(), QStringList {QStringLiteral("2008")});
    }
    strings::resetInterfaceSettings();
}

// The company's record held by another program past the wait: the creation
// says which file another program is using and how to go on, in the
// interface language, never the engine's words or statement; nothing is made.
TEST_F(CreateYear, ACreationThatMetTheCompanysRecordHeldSaysHowToGoOn)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    const auto before = snapshot(base);
    struct Case {
        const char *language;
        QString told;
    };
    const Case cases[] {
        {"esp",
            QString::fromUtf8("Ejercicio 2010: Otro programa está usando cartera.mdb y no lo ha dejado libre a tiempo. "
                              "No se ha grabado nada: vuelva a intentarlo dentro de un momento.")},
        {"cat",
            QString::fromUtf8("Exercici 2010: Un altre programa està fent servir cartera.mdb i no l'ha deixat lliure a "
                              "temps. No s'ha desat res: torni-ho a provar d'aquí a un moment.")},
    };
    const int wait = dao::busyTimeout();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        strings::interfaceSettings()
            = {QLatin1String(c.language), std::string_view(c.language) == "cat" ? 10000 : 20000};
        dao::Database other = dao::Database::open(companyDir / "cartera.mdb");
        other.execute(QStringLiteral("BEGIN IMMEDIATE"));
        dao::setBusyTimeout(20);
        const shell::CreatedYear made = create("2010"); // after a gap: nothing carried
        dao::setBusyTimeout(wait);
        other.execute(QStringLiteral("ROLLBACK"));
        EXPECT_FALSE(made.listed);
        EXPECT_EQ(shell::failuresText(made.creation), c.told);
        EXPECT_EQ(snapshot(base), before);
    }
    strings::resetInterfaceSettings();
}

// The list emptied by another program, the company's record held by
// another past the wait: the creation cannot check which years the company
// has, and refuses, naming the record, in the user's language; nothing is
// made, nothing carried from nobody. Once the record is free, the year is
// made on the list mended, carrying from the year before.
TEST_F(CreateYear, ACreationThatCannotCheckTheListRefusesAndMakesNothing)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    std::ofstream(companyDir / "exercici.LST", std::ios::trunc).flush();
    const auto before = snapshot(base);
    const int wait = dao::busyTimeout();
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        strings::interfaceSettings() = {QLatin1String(language), std::string_view(language) == "cat" ? 10000 : 20000};
        dao::Database other = dao::Database::open(companyDir / "cartera.mdb");
        other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        other.execute(QStringLiteral("UPDATE ejercicios_empresa SET Moneda = Moneda"));
        dao::setBusyTimeout(20);
        const shell::CreatedYear made = create("2009");
        dao::setBusyTimeout(wait);
        other.execute(QStringLiteral("ROLLBACK"));
        EXPECT_FALSE(made.listed);
        const QString told = shell::failuresText(made.creation);
        EXPECT_TRUE(told.contains(QStringLiteral("cartera.mdb"))) << told.toStdString();
        EXPECT_EQ(snapshot(base), before);
    }
    strings::resetInterfaceSettings();
    const shell::CreatedYear made = create("2009");
    ASSERT_TRUE(made.listed) << testsupport::describe(made.creation);
    EXPECT_EQ(listedYears(), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
}

// No step decides on a list it could not check against the company's
// record: held past the wait by another program, the record is named, in the
// user's language, where the list used to be taken as it stood.
TEST_F(CreateYear, StepsThatCannotReadTheRecordRefuseNamingIt)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    ASSERT_TRUE(create("2009").listed);
    const auto toldBy = [](const auto &step) {
        try {
            step();
            return QString();
        } catch (const std::exception &e) {
            return shell::errorText(e);
        }
    };
    const std::pair<const char *, std::function<QString()>> steps[] = {
        {"listedYears", [&] { return toldBy([&] { shell::listedYears(companyDir); }); }},
        {"treasuryForEveryYear", [&] { return shell::failuresText(shell::treasuryForEveryYear(companyDir)); }},
        {"shownYears", [&] { return shell::shownYears(companyDir).told().join(u'\n'); }},
    };
    const int wait = dao::busyTimeout();
    for (const char *language : {"esp", "cat"}) {
        strings::interfaceSettings() = {QLatin1String(language), std::string_view(language) == "cat" ? 10000 : 20000};
        dao::Database other = dao::Database::open(companyDir / "cartera.mdb");
        other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        other.execute(QStringLiteral("UPDATE ejercicios_empresa SET Moneda = Moneda"));
        dao::setBusyTimeout(20);
        for (const auto &[name, step] : steps) {
            SCOPED_TRACE(std::string(language) + " " + name);
            const QString told = step();
            EXPECT_TRUE(told.contains(QStringLiteral("cartera.mdb"))) << told.toStdString();
        }
        dao::setBusyTimeout(wait);
        other.execute(QStringLiteral("ROLLBACK"));
    }
    strings::resetInterfaceSettings();
    EXPECT_EQ(shell::listedYears(companyDir), (std::vector<QString> {QStringLiteral("2008"), QStringLiteral("2009")}));
}

// A creation cut after it listed its year and before it noted it in the
// company's record: the next opening (or creation) notes it, so that a list
// read later without it is no answer, never taken as the company's years.
TEST_F(CreateYear, AYearListedButNotNotedIsNotedAtTheNextOpening)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    for (const char *year : {"2009", "2010"})
        ASSERT_TRUE(create(year).listed);
    testsupport::writeByHand(
        companyDir / "cartera.mdb", QStringLiteral("DELETE FROM ejercicios_empresa WHERE Ejercicio = '2010'"));
    EXPECT_EQ(shell::keepYearList(companyDir), std::vector<QString> {});
    const std::optional<std::vector<store::RecordedYear>> recorded = store::companyYears(companyDir);
    ASSERT_TRUE(recorded);
    ASSERT_EQ(recorded->size(), 3u);
    EXPECT_EQ(recorded->back().year, QStringLiteral("2010"));

    // Read short of it, the list is no answer.
    const QByteArray whole = [&] {
        std::ifstream in(companyDir / "exercici.LST", std::ios::binary);
        return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    }();
    const qsizetype cut = whole.indexOf("2010") - 1;
    ASSERT_GT(cut, 0);
    {
        std::ofstream out(companyDir / "exercici.LST", std::ios::binary | std::ios::trunc);
        out.write(whole.constData(), cut);
    }
    EXPECT_THROW(shell::listedYears(companyDir), text::ItemFileError);
}

TEST_F(CreateYear, AnEmptyTemplateTableStopsNoOther)
{
    // A chart whose Amortitzacions is empty and whose accounts carry numbers and balances.
    const fs::path chart = base / "Comptes.mdb";
    fs::copy_file(templateComptes(), chart);
    {
        dao::Database db = dao::Database::open(chart);
        db.execute(QStringLiteral("DELETE FROM Amortitzacions"));
        db.execute(QStringLiteral("UPDATE Compres SET Compte=Compte+100, Saldo=?, Debe=?"), {amount("9"), amount("9")});
    }
    const fs::path treasuryTemplate = fs::path(VELMORA_PROGRAM_DIR) / "tesorer.mdb";
    const fs::path year = yearDir("2010");
    fs::create_directories(year);
    for (auto creator : {store::Crea_Compres, store::Crea_Serveis, store::Crea_Tributs, store::Crea_Personal,
             store::Crea_Amortitzacions, store::Crea_Inversions, store::Crea_Ingresos})
        ASSERT_TRUE(creator(year).empty());
    // A treasury already in the folder keeps its rows and receives the template's after them.
    store::YearContext ctx = store::YearContext::forYear(year);
    ASSERT_TRUE(store::Crea_Entidades(ctx).empty());
    {
        dao::Database db = dao::Database::open(year / "tesorer.mdb");
        db.execute(QStringLiteral("INSERT INTO entidades (Grup, entidad) VALUES (572, 'Banco propio')"));
    }

    const store::Failures f = shell::Copia_Plantilles_Exercici(year, {chart, treasuryTemplate});
    EXPECT_TRUE(f.empty()) << f.front().message.toStdString();

    const fs::path comptes = year / "Comptes.mdb";
    EXPECT_EQ(count(comptes, QStringLiteral("Amortitzacions")), 0);
    for (const char *table : {"Compres", "Serveis", "Tributs", "Personal", "Inversions", "Ingresos"})
        EXPECT_EQ(count(comptes, QString::fromLatin1(table)), count(chart, QString::fromLatin1(table))) << table;
    EXPECT_EQ(
        rows(comptes, QStringLiteral("SELECT min(Compte), max(Compte) - count(*), sum(Saldo), sum(Debe) FROM Compres")),
        (std::vector<std::string> {"1|0|0|0"}));
    std::vector<std::string> banks {"1|572|Banco propio"};
    for (const std::string &row : rows(treasuryTemplate, QStringLiteral("SELECT Grup, entidad FROM entidades")))
        banks.push_back(std::to_string(banks.size() + 1) + "|" + row);
    EXPECT_EQ(rows(year / "tesorer.mdb", QStringLiteral("SELECT Id, Grup, entidad FROM entidades ORDER BY Id")), banks);
}

TEST_F(CreateYear, EveryRateMustBeANumberAboveZero)
{
    // One rule for the new-year panel and the company data window.
    struct Case {
        const char *rate;
        bool refused;
    } cases[] = {{"0", true}, {"0,0", true}, {"0.0", true}, {"00", true}, {"", true}, {" ", true}, {"-", true},
        {"-4", true}, {"x", true}, {"4,5", false}, {"0,5", false}, {"21", false}};
    for (const Case &c : cases)
        for (int box = 0; box < 10; ++box) {
            NewYear y;
            QString *target = box < 3 ? &y.ivaVendes[box] : box < 6 ? &y.recarrec[box - 3] : &y.ivaCompres[box - 6];
            *target = QString::fromLatin1(c.rate);
            EXPECT_EQ(shell::firstRefusedRate(y), c.refused ? std::optional<int>(box) : std::nullopt)
                << c.rate << " in box " << box;
        }
    EXPECT_EQ(shell::firstRefusedRate(NewYear()), std::nullopt);

    // A refused rate makes nothing, whoever asks.
    NewYear y;
    y.year = QStringLiteral("2008");
    y.ivaVendes[0] = QString();
    const auto before = snapshot(base);
    const shell::CreatedYear created = shell::createFiscalYear(companyDir, y, shell::programTemplates());
    EXPECT_FALSE(created.listed);
    EXPECT_FALSE(created.creation.empty());
    EXPECT_EQ(snapshot(base), before);
}

TEST_F(CreateYear, ListedYears)
{
    const QStringList entries {QStringLiteral("2007"), QStringLiteral("2008"), QStringLiteral("2008")};
    EXPECT_EQ(shell::listedEntry(entries, QStringLiteral("2008")), 1);
    EXPECT_EQ(shell::listedEntry(entries, QStringLiteral("2009")), -1);
}

} // namespace

namespace {

// A mark is a step's own only by its sign, written for that step and that
// year in that very folder (or file): a copy of either is not; one that
// holds nothing is no one's; anything else is another's, and removing it
// leaves it whole. A link is read, and removed, with the folder
// it points to.
TEST_F(CreateYear, AMarkIsAStepsOwnOnlyByItsSign)
{
    using shell::MarkState;
    using shell::YearStep;
    const QString year = QStringLiteral("2009");
    const fs::path mark = companyDir / ".2009.marca";
    const fs::path elsewhere = base / "otro disco" / "2009";
    const auto signedFolder = [&](const fs::path &folder, YearStep step, const QString &of) {
        fs::create_directories(folder);
        shell::writeSign(folder / shell::kSignFile, step, of);
    };
    struct Case {
        const char *what;
        std::function<void()> make;
        YearStep step;
        MarkState state;
    };
    const std::vector<Case> cases {
        {"nothing", [] {}, YearStep::Deletion, MarkState::None},
        {"an empty folder", [&] { fs::create_directory(mark); }, YearStep::Deletion, MarkState::Empty},
        {"a folder whose sign was cut as it was written",
            [&] {
                fs::create_directory(mark);
                writeBytes(mark / shell::kSignFile, "");
            },
            YearStep::Creation, MarkState::Empty},
        {"a folder holding an empty sign and a file",
            [&] {
                fs::create_directory(mark);
                writeBytes(mark / shell::kSignFile, "");
                writeBytes(mark / "gest.mdb", "x");
            },
            YearStep::Creation, MarkState::Foreign},
        {"the deletion's sign", [&] { signedFolder(mark, YearStep::Deletion, year); }, YearStep::Deletion,
            MarkState::Ours},
        {"the sign and the year's files",
            [&] {
                signedFolder(mark, YearStep::Deletion, year);
                writeBytes(mark / "gest.mdb", "x");
            },
            YearStep::Deletion, MarkState::Ours},
        {"another year's sign", [&] { signedFolder(mark, YearStep::Deletion, QStringLiteral("2010")); },
            YearStep::Deletion, MarkState::Foreign},
        {"another step's sign", [&] { signedFolder(mark, YearStep::Creation, year); }, YearStep::Deletion,
            MarkState::Foreign},
        {"a user's file in it",
            [&] {
                fs::create_directory(mark);
                writeBytes(mark / "notas.txt", "de Peña");
            },
            YearStep::Deletion, MarkState::Foreign},
        {"a link to a signed folder",
            [&] {
                signedFolder(elsewhere, YearStep::Deletion, year);
                fs::create_directory_symlink(elsewhere, mark);
            },
            YearStep::Deletion, MarkState::Ours},
        {"a link to nothing", [&] { fs::create_directory_symlink(base / "nada", mark); }, YearStep::Deletion,
            MarkState::Empty},
        {"a file", [&] { writeBytes(mark, "de Peña"); }, YearStep::Deletion, MarkState::Foreign},
        {"an empty file", [&] { writeBytes(mark, ""); }, YearStep::Placing, MarkState::Empty},
        {"the placing's sign", [&] { shell::writeSign(mark, YearStep::Placing, year); }, YearStep::Placing,
            MarkState::Ours},
        {"a copy of a signed folder",
            [&] {
                signedFolder(elsewhere, YearStep::Deletion, year);
                fs::copy(elsewhere, mark, fs::copy_options::recursive);
            },
            YearStep::Deletion, MarkState::Foreign},
        {"a user's folder holding a copy of the sign",
            [&] {
                signedFolder(elsewhere, YearStep::Deletion, year);
                fs::create_directory(mark);
                fs::copy_file(elsewhere / shell::kSignFile, mark / shell::kSignFile);
            },
            YearStep::Deletion, MarkState::Foreign},
        {"a copy of the placing's sign",
            [&] {
                fs::create_directories(elsewhere);
                shell::writeSign(elsewhere / "marca", YearStep::Placing, year);
                fs::copy_file(elsewhere / "marca", mark);
            },
            YearStep::Placing, MarkState::Foreign},
        {"a folder for a file mark",
            [&] {
                fs::create_directory(mark);
                writeBytes(mark / "notas.txt", "de Peña");
            },
            YearStep::Placing, MarkState::Foreign},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const auto before = snapshot(base);
        EXPECT_EQ(shell::markState(mark, c.step, year), c.state);
        const bool removed = shell::removeMark(mark, c.step, year);
        EXPECT_EQ(removed, c.state != MarkState::Foreign);
        if (removed) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(mark)));
            EXPECT_FALSE(fs::exists(elsewhere)) << "the folder a link pointed to goes with it";
        } else {
            EXPECT_EQ(snapshot(base), before);
        }
        std::error_code ec;
        fs::remove_all(mark, ec);
        fs::remove_all(base / "otro disco", ec);
    }
}

} // namespace
