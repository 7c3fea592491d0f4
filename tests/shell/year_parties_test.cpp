// Who a party of another year is: the rule on two registers' entries as a
// table, and the registers of 2025 and 2026, which number their clients
// apart, read from 2026 (each year's rows of a party, the one party a row
// counts for, each row's name) and with 2025's folder away.
#include "years/year_parties.h"

#include "platform/dao/database.h"
#include "platform/strings/interface_settings.h"
#include "tests/support/clerk_registers.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using shell::PartyEntry;
using shell::YearParties;
namespace fs = std::filesystem;

namespace {

TEST(SameParty, TheNifAsTheTaxOfficeReadsItElseTheNameAsAClerkReadsIt)
{
    struct Case {
        const char *why;
        PartyEntry a, b;
        bool same;
    };
    const QString angels = QStringLiteral("Àngels Ribas");
    const Case cases[] = {
        {"one NIF, another name", {angels, QStringLiteral("11111111H")},
            {QStringLiteral("Ribas SL"), QStringLiteral("11111111H")}, true},
        {"one name, two NIFs: nobody can tell", {angels, QStringLiteral("11111111H")},
            {angels, QStringLiteral("11111111J")}, false},
        {"a NIF as typed by hand", {angels, QStringLiteral(" 11.111.111-h ")}, {angels, QStringLiteral("11111111H")},
            true},
        {"a NIF with its country code", {QStringLiteral("Norte"), QStringLiteral("ESB44444444")},
            {QStringLiteral("Norte SA"), QStringLiteral("B44444444")}, true},
        {"the country code apart", {QStringLiteral("Sur"), QStringLiteral("es b-16161616")},
            {QStringLiteral("Talleres Sur"), QStringLiteral("B16161616")}, true},
        {"a placeholder NIF tells nobody: the names differ",
            {QStringLiteral("ROSA VIDAL"), QStringLiteral("00000000T")},
            {QStringLiteral("VENTAS MOSTRADOR"), QStringLiteral("00000000T")}, false},
        {"a placeholder NIF, the same name", {QStringLiteral("Ventas mostrador"), QStringLiteral("00000000T")},
            {QStringLiteral("VENTAS MOSTRADOR"), QStringLiteral("B12345678")}, true},
        {"a NIF without digits tells nobody", {QStringLiteral("Luna"), QStringLiteral("EXTRANJERO")},
            {QStringLiteral("Sol"), QStringLiteral("EXTRANJERO")}, false},
        {"a NIF in one year only: the name, in any letter case", {angels, QStringLiteral("11111111H")},
            {QStringLiteral("ÀNGELS RIBAS"), QString()}, true},
        {"namesakes without NIF", {QStringLiteral("Joan Puig"), QString()}, {QStringLiteral("Joan Puig"), QString()},
            true},
        {"a name without its accents", {QStringLiteral("JOSE MARIA NUÑEZ"), QString()},
            {QStringLiteral("José María Núñez"), QString()}, true},
        {"an eñe without its tilde", {QStringLiteral("Peña"), QString()}, {QStringLiteral("PENA"), QString()}, true},
        {"punctuation and blanks", {QStringLiteral("  HNOS. PEREZ,  S.L. "), QString()},
            {QStringLiteral("Hnos Pérez SL"), QString()}, true},
        {"a Catalan middle dot", {QStringLiteral("Col·legi Sant Martí"), QString()},
            {QStringLiteral("COLLEGI SANT MARTI"), QString()}, true},
        {"another name without NIF", {QStringLiteral("Núria"), QString()}, {QStringLiteral("Nuria Puig"), QString()},
            false},
        {"neither name nor NIF", {QString(), QString()}, {QStringLiteral(" . "), QString()}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shell::sameParty(c.a, c.b), c.same) << c.why;
        EXPECT_EQ(shell::sameParty(c.b, c.a), c.same) << c.why;
    }
}

// The registers of 2008 and 2009 as clerks keep them (clerk_registers.h):
// each 2008 client is, from 2009, the one a clerk names, or nobody; and a
// 2009 client's rows of 2008 are those, never another's of its number.
class ClerkRegistersParties : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }
};

TEST_F(ClerkRegistersParties, EachRowOfTheEarlierYearIsThePartyAClerkNames)
{
    const store::YearContext y2009 = testsupport::buildClerkYears(testCompany);
    const QString y08 = QStringLiteral("2008"), y09 = QStringLiteral("2009");
    YearParties parties(y2009, shell::PartyKind::Client);
    for (const testsupport::ClerkCase &c : testsupport::kClerkCases) {
        const shell::RowOwner owner = parties.owner(y08, c.before.number);
        EXPECT_EQ(owner.party, c.after) << c.why;
        EXPECT_EQ(owner.why, c.nobody) << c.why;
        // Named as its own year has it; told with its number and year.
        EXPECT_EQ(parties.nameOf(y08, c.before.number), QString::fromUtf8(c.before.nom)) << c.why;
    }
    EXPECT_EQ(parties.toldName(y08, 10), QStringLiteral("ROSA VIDAL (cliente nº 10 del ejercicio 2008)"));
    EXPECT_EQ(parties.toldName(y08, 99), QStringLiteral("cliente nº 99 del ejercicio 2008"));
    // A row without a year is the open year's, by its number.
    EXPECT_EQ(parties.ownerOf(QString(), 11), 11);
    EXPECT_EQ(parties.nameOf(QString(), 11), QStringLiteral("Transportes Roca"));
}

// Names a clerk reads as one once folded, written apart: the open year's two
// namesakes of each, numbered apart from the year before, and that year's
// rows, each the party that writes its name alike (accents and eñe kept;
// letter case, blanks and punctuation aside), the number deciding only
// between names written alike; else nobody's, told why.
TEST_F(ClerkRegistersParties, AmongNamesakesTheOneThatWritesTheNameAlikeIsTheRowsParty)
{
    const store::YearContext y2009 = testsupport::buildClerkYears(testCompany);
    const store::YearContext y2010 = testCompany.openAnotherYear(QStringLiteral("2010"));
    const testsupport::ClerkEntry open[] = {
        {18, "JOSE PEÑA", ""},
        {19, "JOSE PENA", ""},
        {30, "Maria Àngels Puig", ""},
        {31, "MARIA ANGELS PUIG", ""},
        {40, "Núria Roca", ""},
        {41, "NURIA ROCA", ""},
        {50, "Ca l'Agustí", ""},
        {51, "CA LAGUSTI", ""},
    };
    testsupport::writeClerkRegister(y2010.yearDir, open);
    struct Case {
        testsupport::ClerkEntry before;
        std::optional<qint64> after;
    };
    const Case cases[] = {
        {{19, "JOSÉ PEÑA", ""}, std::nullopt}, // its number is JOSE PENA's, who writes it apart
        {{5, "Jose Peña", ""}, 18}, {{18, "jose pena", ""}, 19}, // at JOSE PEÑA's number, written as JOSE PENA
        {{6, " JOSE  PEÑA.", ""}, 18}, {{30, "MARIA ANGELS PUIG", ""}, 31}, {{31, "maria àngels puig", ""}, 30},
        {{7, "Maria Angels Puig", ""}, 31}, {{40, "NÚRIA ROCA", ""}, 40},
        {{8, "Nuria Roça", ""}, std::nullopt}, // neither writes it so
        {{41, "Núria  Roca ", ""}, 40}, {{9, "CA L'AGUSTÍ", ""}, 50},
        {{10, "Ca l'Agusti", ""}, 51}, // its apostrophe aside, as "CA LAGUSTI" writes it
    };
    std::vector<testsupport::ClerkEntry> before;
    for (const Case &c : cases)
        before.push_back(c.before);
    {
        dao::Database gest = dao::Database::open(y2009.yearDir / "gest.mdb");
        testsupport::writeByHand(gest, QStringLiteral("DELETE FROM Clients"));
        for (const testsupport::ClerkEntry &e : before)
            testsupport::writeByHand(gest, QStringLiteral("INSERT INTO Clients (client, nom, NIF) VALUES (?, ?, ?)"),
                {e.number, QString::fromUtf8(e.nom), QString()});
    }
    YearParties parties(y2010, shell::PartyKind::Client);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.nom);
        const shell::RowOwner owner = parties.owner(QStringLiteral("2009"), c.before.number);
        EXPECT_EQ(owner.party, c.after);
        EXPECT_EQ(owner.why, c.after ? shell::NobodyWhy::None : shell::NobodyWhy::Namesakes);
    }
    EXPECT_EQ(shell::nobodyWhyText(shell::PartyKind::Client, shell::NobodyWhy::Namesakes, QStringLiteral("2010")),
        QStringLiteral("varios clientes del ejercicio 2010 responden a su nombre"));
    EXPECT_EQ(shell::nobodyWhyText(shell::PartyKind::Supplier, shell::NobodyWhy::NifDiffers, QStringLiteral("2010")),
        QStringLiteral("su NIF no es el del proveedor de su nombre en el ejercicio 2010"));
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    EXPECT_EQ(shell::nobodyWhyText(shell::PartyKind::Client, shell::NobodyWhy::NoNamesake, QStringLiteral("2010")),
        QStringLiteral("cap client de l'exercici 2010 no té el seu NIF o el seu nom"));
}

// 2025: 1 Àngels (NIF), 2 Martí, 3 Joan Puig, 4 Núria (NIF), 5 Joan Puig
// (NIF). 2026: 1 Martí (NIF now), 2 Àngels (her NIF as typed), 3 JOAN PUIG,
// 4 Núria Vidal SL (her NIF), 5 Joan Puig (another NIF).
class YearPartiesTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.year = QStringLiteral("2025");
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        const std::pair<const char *, const char *> y2025[] = {{"Àngels", "11111111H"}, {"Martí", ""},
            {"Joan Puig", ""}, {"Núria", "22222222J"}, {"Joan Puig", "33333333P"}};
        for (const auto &[nom, nif] : y2025)
            testsupport::addCustomer(testCompany.yearDir(), {.nom = QString::fromUtf8(nom), .NIF = QLatin1String(nif)});
        y2026 = testCompany.openAnotherYear(QStringLiteral("2026"));
        testsupport::forgetWhoIsWho(y2026.yearDir);
        dao::Database gest = dao::Database::open(y2026.yearDir / "gest.mdb");
        const std::pair<const char *, const char *> then[] = {{"Martí", "44444444A"}, {"Àngels", "11.111.111-h"},
            {"JOAN PUIG", ""}, {"Núria Vidal SL", "22222222J"}, {"Joan Puig", "55555555K"}};
        for (int n = 1; n <= 5; ++n)
            testsupport::writeByHand(gest, QStringLiteral("UPDATE Clients SET nom = ?, NIF = ? WHERE client = ?"),
                {QString::fromUtf8(then[n - 1].first), QString::fromLatin1(then[n - 1].second), n});
    }

    store::YearContext y2026;
};

TEST_F(YearPartiesTest, TheOnePartyEachRowOfAnotherYearIs)
{
    const QString y25 = QStringLiteral("2025"), y26 = QStringLiteral("2026");
    YearParties parties(y2026, shell::PartyKind::Client);
    // Each row of 2025 counts once: for the party of its NIF, else of its
    // name, among namesakes the one at its number; nobody's when none is.
    const std::pair<qint64, std::optional<qint64>> owners[]
        = {{1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, 3}, {6, std::nullopt}};
    for (const auto &[number, owner] : owners)
        EXPECT_EQ(parties.ownerOf(y25, number), owner) << "2025's client " << number;
    EXPECT_EQ(parties.ownerOf(y26, 1), 1);
    EXPECT_EQ(parties.nameOf(y25, 1), QStringLiteral("Àngels"));
    EXPECT_EQ(parties.nameOf(y26, 1), QStringLiteral("Martí"));
    EXPECT_EQ(parties.nameOf(y25, 6), QStringLiteral("cliente nº 6 del ejercicio 2025"));
}

TEST_F(YearPartiesTest, AYearAwayIsNamedByNumberAndYearAndIsNobodysRows)
{
    fs::rename(testCompany.companyDir() / "2025", testCompany.companyDir() / "2025 fuera");
    const QString y25 = QStringLiteral("2025"), y26 = QStringLiteral("2026");
    YearParties clients(y2026, shell::PartyKind::Client);
    EXPECT_EQ(clients.registerOf(y25), nullptr);
    EXPECT_EQ(clients.nameOf(y25, 1), QStringLiteral("cliente nº 1 del ejercicio 2025"));
    EXPECT_EQ(YearParties(y2026, shell::PartyKind::Supplier).nameOf(y25, 7),
        QStringLiteral("proveedor nº 7 del ejercicio 2025"));
    EXPECT_EQ(clients.ownerOf(y25, 1), std::nullopt);
    // A year the company never had tells nobody's name either.
    EXPECT_EQ(clients.nameOf(QStringLiteral("1999"), 1), QStringLiteral("cliente nº 1 del ejercicio 1999"));
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    EXPECT_EQ(clients.nameOf(y25, 1), QStringLiteral("client núm. 1 de l'exercici 2025"));
    EXPECT_EQ(shell::partyOfYearText(shell::PartyKind::Supplier, 7, y25),
        QStringLiteral("proveïdor núm. 7 de l'exercici 2025"));
}

// The later years' records of the year before's parties (years/record.h)
// decide before the rule: the party the later year held from its creation or
// took in, renamed, its legal form or its NIF written otherwise, year by
// year, while she is in its register; the rule decides only where the record
// says nothing or its party is gone, never for a party the clerk said it is
// not; one the clerk said is none of hers is nobody's. 2008, 2009 and the
// open 2010, each register and record as a table.
TEST(YearPartiesKnown, TheLaterYearsRecordsDecideBeforeTheRule)
{
    struct Kept {
        qint64 number;
        const char *nom, *nif;
        std::optional<qint64> decided; // the later year's record: the party of it this one is
        std::optional<qint64> refused = std::nullopt; // the party of it the clerk said this one is not
    };
    struct Case {
        const char *why;
        Kept before; // a party of 2009
        std::vector<Kept> open; // 2010's parties it may be
        std::optional<qint64> owner;
        shell::NobodyWhy nobody = shell::NobodyWhy::None;
    };
    const Case cases[] = {
        {"renamed, neither year with a NIF", {1, "Bar Manolo", "", 1}, {{1, "Bar Manolo e Hijos", ""}}, 1},
        {"the legal form written otherwise, a NIF in one year", {2, "TALLERES SUR SL", "B16161616", 2},
            {{2, "TALLERES SUR SLU", ""}}, 2},
        {"a blank kept in one year", {3, "L' ESPLAI", "", 3}, {{3, "L'ESPLAI", "G08123456"}}, 3},
        {"her NIF corrected in the later year", {4, "Ferretería Sol", "12345678A", 4},
            {{4, "FERRETERIA SOL", "12345678Z"}}, 4},
        {"among namesakes none tells, the one it names", {5, "Marta Vila", "", 41},
            {{40, "Marta Vila", ""}, {41, "Marta Vila", ""}}, 41},
        {"renamed, and another party added under her old name", {6, "Joan Puig", "", 6},
            {{6, "Joan Puig Soler", ""}, {60, "Joan Puig", ""}}, 6},
        {"gone from the later year, nobody of her name", {8, "Núria Roca", "", 8}, {{9, "Pau Roca", ""}}, std::nullopt,
            shell::NobodyWhy::RecordGone},
        {"gone from the later year, the rule finds her", {9, "Núria Roca", "", 8}, {{12, "NURIA ROCA", ""}}, 12},
        {"never decided", {10, "Forns Vilà", "", std::nullopt}, {{10, "Forns Vilà SL", ""}}, std::nullopt,
            shell::NobodyWhy::NoNamesake},
        {"the clerk said she is none, whoever the rule finds", {11, "Cal Mañé", "", 0}, {{11, "Cal Mañé", ""}},
            std::nullopt, shell::NobodyWhy::SaidNone},
        {"the clerk said she is not the one the rule finds", {12, "Joan Puig.", "", std::nullopt, 13},
            {{13, "Joan Puig", ""}}, std::nullopt, shell::NobodyWhy::Refused},
        {"the clerk said she is not one of two namesakes: the other", {13, "Joan Puig.", "", std::nullopt, 13},
            {{13, "Joan Puig", ""}, {14, "JOAN PUIG", ""}}, 14},
    };
    const QString y08 = QStringLiteral("2008"), y09 = QStringLiteral("2009"), y10 = QStringLiteral("2010");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        YearParties parties(fs::temp_directory_path(), y10, fs::temp_directory_path(), shell::PartyKind::Client);
        YearParties::Register before, open;
        before.emplace(
            c.before.number, YearParties::entryOf(QString::fromUtf8(c.before.nom), QString::fromUtf8(c.before.nif)));
        for (const Kept &k : c.open)
            open.emplace(k.number, YearParties::entryOf(QString::fromUtf8(k.nom), QString::fromUtf8(k.nif)));
        shell::PartiesKnown known;
        known.upTo = 20;
        if (c.before.decided)
            known.decided[c.before.number] = *c.before.decided;
        if (c.before.refused)
            known.refused[c.before.number].insert(*c.before.refused);
        parties.setRegister(y09, before);
        parties.setRegister(y10, open);
        parties.setKnown(y10, known);
        const shell::RowOwner owner = parties.owner(y09, c.before.number);
        EXPECT_EQ(owner.party, c.owner);
        EXPECT_EQ(owner.why, c.nobody);
    }

    // What the clerk said is told with the year and the party she refused.
    {
        YearParties said(fs::temp_directory_path(), y10, fs::temp_directory_path(), shell::PartyKind::Client);
        said.setRegister(y09, {{1, YearParties::entryOf(QStringLiteral("Joan Puig."), QString())}});
        said.setRegister(y10, {{7, YearParties::entryOf(QStringLiteral("Joan Puig"), QString())}});
        shell::PartiesKnown known;
        known.refused[1].insert(7);
        said.setKnown(y10, known);
        EXPECT_EQ(said.whyText(said.owner(y09, 1)),
            QStringLiteral("se dijo en el ejercicio 2010 que no es Joan Puig, y ningún otro cliente de ese ejercicio "
                           "tiene su NIF o su nombre"));
    }

    // A chain of renames over three years, each year's record deciding: a
    // row of 2008 is 2010's party; where one year's record does not, nobody.
    YearParties parties(fs::temp_directory_path(), y10, fs::temp_directory_path(), shell::PartyKind::Client);
    parties.setRegister(y08,
        {{1, YearParties::entryOf(QStringLiteral("Cal Pep"), QString())},
            {2, YearParties::entryOf(QStringLiteral("Can Roca"), QString())}});
    parties.setRegister(y09,
        {{11, YearParties::entryOf(QStringLiteral("Cal Pep SL"), QString())},
            {12, YearParties::entryOf(QStringLiteral("Can Roca SL"), QString())}});
    parties.setRegister(y10,
        {{21, YearParties::entryOf(QStringLiteral("Cal Pep SLU"), QString())},
            {22, YearParties::entryOf(QStringLiteral("Can Roca SLU"), QString())}});
    parties.setKnown(y09, {2, {{1, 11}, {2, 12}}});
    parties.setKnown(y10, {12, {{11, 21}}});
    EXPECT_EQ(parties.ownerOf(y08, 1), 21);
    EXPECT_EQ(parties.ownerOf(y09, 11), 21);
    EXPECT_EQ(parties.owner(y08, 2).why, shell::NobodyWhy::NoNamesake);
    EXPECT_EQ(shell::nobodyWhyText(shell::PartyKind::Supplier, shell::NobodyWhy::SaidNone, y10),
        QStringLiteral("se dijo en el ejercicio 2010 que no es ninguno de sus proveedores"));
}

} // namespace
