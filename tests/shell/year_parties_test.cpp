// Who a party of another year is: the rule on two registers' entries as a
// table, and the registers of 2025 and 2026, which number their clients
// apart, read from 2026 (each year's rows of a party, the one party a row
// counts for, each row's name) and with 2025's folder away.
#include "shell/companies/year_parties.h"

#include "platform/dao/database.h"
#include "platform/strings/interface_settings.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

using shell::PartyEntry;
using shell::YearParties;
namespace fs = std::filesystem;

namespace {

TEST(SameParty, NifWhereBothHaveOneElseTheName)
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
        {"one name, two NIFs", {angels, QStringLiteral("11111111H")}, {angels, QStringLiteral("22222222J")}, false},
        {"a NIF as typed by hand", {angels, QStringLiteral(" 11.111.111-h ")}, {angels, QStringLiteral("11111111H")},
            true},
        {"a NIF in one year only: the name, in any letter case", {angels, QStringLiteral("11111111H")},
            {QStringLiteral("ÀNGELS RIBAS"), QString()}, true},
        {"namesakes without NIF", {QStringLiteral("Joan Puig"), QString()}, {QStringLiteral("Joan Puig"), QString()},
            true},
        {"an accent tells two names apart", {QStringLiteral("Martí"), QString()}, {QStringLiteral("Marti"), QString()},
            false},
        {"another name without NIF", {QStringLiteral("Núria"), QString()}, {QStringLiteral("Nuria Puig"), QString()},
            false},
        {"neither name nor NIF", {QString(), QString()}, {QStringLiteral(" "), QString()}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shell::sameParty(c.a, c.b), c.same) << c.why;
        EXPECT_EQ(shell::sameParty(c.b, c.a), c.same) << c.why;
    }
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
        dao::Database gest = dao::Database::open(y2026.yearDir / "gest.mdb");
        const std::pair<const char *, const char *> then[] = {{"Martí", "44444444A"}, {"Àngels", "11.111.111-h"},
            {"JOAN PUIG", ""}, {"Núria Vidal SL", "22222222J"}, {"Joan Puig", "55555555K"}};
        for (int n = 1; n <= 5; ++n)
            gest.execute(QStringLiteral("UPDATE Clients SET nom = ?, NIF = ? WHERE client = ?"),
                {QString::fromUtf8(then[n - 1].first), QString::fromLatin1(then[n - 1].second), n});
    }
    static std::vector<std::pair<QString, qint64>> sorted(std::vector<std::pair<QString, qint64>> keys)
    {
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    store::YearContext y2026;
};

TEST_F(YearPartiesTest, EachYearsRowsOfAPartyAndTheOnePartyARowCountsFor)
{
    const QString y25 = QStringLiteral("2025"), y26 = QStringLiteral("2026");
    struct Case {
        qint64 party; // of 2026
        std::vector<std::pair<QString, qint64>> rows;
    };
    const Case cases[] = {
        {1, {{y25, 2}, {y26, 1}}}, // Martí, by name: 2025 gave him no NIF
        {2, {{y25, 1}, {y26, 2}}}, // Àngels, by NIF
        {3, {{y25, 3}, {y25, 5}, {y26, 3}}}, // JOAN PUIG without NIF: both of 2025's by name
        {4, {{y25, 4}, {y26, 4}}}, // Núria renamed, by NIF
        {5, {{y25, 3}, {y26, 5}}}, // Joan Puig of another NIF than 2025's 5
        {9, {{y26, 9}}}, // no such client: its number alone
    };
    YearParties parties(y2026, shell::PartyKind::Client);
    for (const Case &c : cases) {
        const YearParties::Rows rows = parties.rowsOf(c.party, {y25, y26});
        EXPECT_EQ(sorted(rows.keys), c.rows) << "party " << c.party;
        EXPECT_TRUE(rows.unread.empty());
    }
    // Each row of 2025 counts once: for the party of its number where the two
    // agree, else for the first that agrees; nobody's when none does.
    const std::pair<qint64, std::optional<qint64>> owners[]
        = {{1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, 3}, {6, std::nullopt}};
    for (const auto &[number, owner] : owners)
        EXPECT_EQ(parties.ownerOf(y25, number), owner) << "2025's client " << number;
    EXPECT_EQ(parties.ownerOf(y26, 1), 1);
    EXPECT_EQ(parties.nameOf(y25, 1), QStringLiteral("Àngels"));
    EXPECT_EQ(parties.nameOf(y26, 1), QStringLiteral("Martí"));
    EXPECT_EQ(parties.nameOf(y25, 6), QString());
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
    const YearParties::Rows rows = clients.rowsOf(2, {y25, y26});
    EXPECT_EQ(rows.keys, (std::vector<std::pair<QString, qint64>> {{y26, 2}}));
    EXPECT_EQ(rows.unread, std::vector<QString> {y25});
    EXPECT_EQ(clients.ownerOf(y25, 1), std::nullopt);
    // A year the company never had tells nobody's name either.
    EXPECT_EQ(clients.nameOf(QStringLiteral("1999"), 1), QStringLiteral("cliente nº 1 del ejercicio 1999"));
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    EXPECT_EQ(clients.nameOf(y25, 1), QStringLiteral("client núm. 1 de l'exercici 2025"));
    EXPECT_EQ(shell::partyOfYearText(shell::PartyKind::Supplier, 7, y25),
        QStringLiteral("proveïdor núm. 7 de l'exercici 2025"));
}

} // namespace
