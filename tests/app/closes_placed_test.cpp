// A close of 2001 reaches the party 2002 knows her as, and stays in sight
// until it is placed. 2002's record of 2001's parties decides before any
// name; a clerk's no to "is this close hers?" keeps it from that party alone;
// a close nobody takes is named, with its amount and why, by 2002's ledger
// and told whenever it moves; an import of everything brings 2001's parties
// back without 2002 forgetting who they are. Customers and suppliers, 2001
// kept in pesetas, figures to the cent of the clerk's own sums.
#include "tests/app/years_carried.h"

#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "registers/parties.h"
#include "shell/common/amounts.h"
#include "years/carry.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace yearscarried;
using registers::PartyKind;

class ClosesPlacedTest : public YearsCarriedTest, public ::testing::WithParamInterface<bool> {
protected:
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    bool clients() const { return GetParam(); }
    PartyKind kind() const { return clients() ? PartyKind::Customer : PartyKind::Supplier; }
    shell::PartyKind shellKind() const { return clients() ? shell::PartyKind::Client : shell::PartyKind::Supplier; }
    // What a client owes, or a supplier is owed, as the register signs it.
    Currency owed(const Currency &amount) const { return clients() ? amount : -amount; }

    qint32 add(const QString &year, const QString &nom, const QString &nif = {}) const
    {
        return party(year, kind(), nom, nif);
    }
    // An invoice of 2001 owed in the portfolio, in pesetas.
    void invoice2001(qint32 number, const QString &nom, qint64 pesetas) const
    {
        if (clients())
            sale(y2001, number, nom, units(pesetas));
        else
            purchase(y2001, number, units(pesetas));
    }
    // The year's register by name: what each opens at, in the register and in the ledger.
    std::map<QString, Currency> opens(const QString &year) const
    {
        std::map<QString, Currency> out;
        for (const auto &[number, row] : registerOf(year, clients()))
            out[row.nom] += row.saldo;
        return out;
    }
    std::map<QString, Currency> ledgerOpens(const QString &year) const
    {
        const std::map<qint64, RegisterRow> names = registerOf(year, clients());
        std::map<QString, Currency> out;
        for (const auto &[party, amount] : ledger(year, clients()).opening)
            out[names.at(party).nom] += amount;
        return out;
    }
    void expectOpens(const std::map<QString, Currency> &expected) const
    {
        std::map<QString, Currency> signedExpected;
        for (const auto &[name, amount] : expected)
            signedExpected[name] = owed(amount);
        EXPECT_EQ(opens(y2002), signedExpected);
        EXPECT_EQ(ledgerOpens(y2002), signedExpected);
    }
    QString carry() const { return shell::carryClosesUpTo(companyDir(), y2002).join(u'\n'); }
    QString unplaced() const { return shell::unplacedNotice(ctx(y2002), shellKind()); }

    // A party typed into 2002 as the window saves her: the closes of 2001
    // she would be offered, those answered No refused, her opening theirs.
    qint32 typeInto2002(const QString &nom, const std::vector<bool> &hers = {}) const
    {
        registers::PartyRecord r;
        r.nom = nom;
        r.carried = registers::openingCarriedFor(ctx(y2002), kind(), nom, QString());
        if (r.carried) {
            for (std::size_t i = 0; i < hers.size() && i < r.carried->origins.size(); ++i)
                if (!hers[i])
                    r.carried->refuse(i);
            r.saldo = r.carried->amount;
        }
        const registers::SaveResult saved = registers::saveParty(ctx(y2002), kind(), r, true);
        EXPECT_EQ(saved.status, registers::SaveResult::Saved) << nom.toStdString();
        return saved.key;
    }
};

// 2001's "Joan Vidal" (no NIF) is 2002's from its creation on; the clerk
// renames her there "Joan Vidal Soler" and later adds a new, different "Joan
// Vidal". Late work for 2001's reaches Soler, never the newcomer, nothing
// told: the record says who she is, whatever name either year gives her.
TEST_P(ClosesPlacedTest, TheLaterYearsRecordDecidesBeforeAName)
{
    const QString vidal = QStringLiteral("Joan Vidal"), soler = QStringLiteral("Joan Vidal Soler");
    const qint32 number = add(y2001, vidal);
    invoice2001(number, vidal, 16639); // 100,00 €
    makeYear(y2002);
    rename(y2002, kind(), number, soler, QString());
    add(y2002, vidal);
    EXPECT_EQ(carry(), QString());
    expectOpens({{soler, cents(10000)}, {vidal, {}}});

    invoice2001(number, vidal, 8319); // 50,00 €
    EXPECT_EQ(carry(), QString());
    expectOpens({{soler, cents(15000)}, {vidal, {}}});
    EXPECT_EQ(unplaced(), QString());
}

// 2001 has "Joan Puig" (100) and "Joan Puig." (200), added after 2002 was
// made, and 2002 neither: which is which the clerk says as she types them.
// No to "is this close hers?" keeps it from her alone: it stays in sight,
// named by 2002's ledger with its true reason, told when it moves, offered
// to the next party typed that answers to it and carried into her. A close
// placed is never told as unplaced. The same with names that differ by an
// accent and letter case.
TEST_P(ClosesPlacedTest, AClerksNoKeepsACloseForTheNextPartyThatAnswersToIt)
{
    makeYear(y2002);
    // 2001's two parties: the first owes 100, the second 200; typing the
    // first into 2002, both are offered and she says which.
    const struct {
        const char *first, *second;
    } cases[] = {
        {"Joan Puig", "Joan Puig."},
        {"Núria Peña", "NURIA PEÑA"},
    };
    for (const auto &c : cases) {
        const QString first = QString::fromUtf8(c.first), second = QString::fromUtf8(c.second);
        SCOPED_TRACE(first.toStdString());
        const qint32 one = add(y2001, first), two = add(y2001, second);
        invoice2001(one, first, 16639); // 100,00 €
        invoice2001(two, second, 33277); // 200,00 €
        // Neither is taken in: several of 2001 answer to one name.
        const QString why = shell::nobodyWhyText(shellKind(), shell::NobodyWhy::NamesakesBefore, y2002);
        QString told = carry();
        EXPECT_TRUE(told.contains(first + QStringLiteral(" (")) && told.contains(why)) << told.toStdString();
        EXPECT_TRUE(unplaced().contains(second + QStringLiteral(" (")));

        // She types the first, and says the second's close is not hers.
        typeInto2002(first, {true, false});
        EXPECT_EQ(opens(y2002).at(first), owed(cents(10000)));
        // Placed, her close is told as nobody's nowhere.
        told = carry();
        EXPECT_FALSE(told.contains(first + QStringLiteral(" ("))) << told.toStdString();
        QString left = unplaced();
        EXPECT_FALSE(left.contains(first + QStringLiteral(" ("))) << left.toStdString();
        EXPECT_TRUE(left.contains(second + QStringLiteral(" ("))) << left.toStdString();
        EXPECT_TRUE(left.contains(shell::nobodyWhyText(shellKind(), shell::NobodyWhy::Refused, y2002, {first})))
            << left.toStdString();

        // Late work moves the second's close: told once, with why, then not.
        invoice2001(two, second, 16639);
        told = carry();
        EXPECT_TRUE(told.contains(second + QStringLiteral(" (")) && told.contains(QStringLiteral("300,00")))
            << told.toStdString();
        EXPECT_EQ(carry(), QString());
        EXPECT_TRUE(unplaced().contains(QStringLiteral("300,00")));

        // The second, typed, is offered her close and opens at it.
        const std::optional<registers::OpeningCarried> offered
            = registers::openingCarriedFor(ctx(y2002), kind(), second, QString());
        ASSERT_TRUE(offered);
        EXPECT_EQ(offered->origins.size(), 1u);
        EXPECT_EQ(offered->amount, owed(cents(30000)));
        typeInto2002(second);
        EXPECT_EQ(carry(), QString());
        EXPECT_EQ(unplaced(), QString());
        EXPECT_EQ(opens(y2002).at(first), owed(cents(10000)));
        EXPECT_EQ(opens(y2002).at(second), owed(cents(30000)));
        EXPECT_EQ(ledgerOpens(y2002).at(second), owed(cents(30000)));

        // Late work for either reaches her alone.
        invoice2001(one, first, 8319);
        invoice2001(two, second, 8319);
        EXPECT_EQ(carry(), QString());
        EXPECT_EQ(opens(y2002).at(first), owed(cents(15000)));
        EXPECT_EQ(opens(y2002).at(second), owed(cents(35000)));
    }
}

// 2001's own export imported back into 2001, as a year carried between
// installations comes back: 2002 keeps knowing its parties. Soler, renamed
// there, stays at what 2001 closes her and late work reaches her; a party
// added to 2001 afterwards is taken into 2002 once.
TEST_P(ClosesPlacedTest, AnImportOfEverythingBackKeepsWhatTheLaterYearKnew)
{
    const QString vidal = QStringLiteral("Joan Vidal"), soler = QStringLiteral("Joan Vidal Soler");
    const QString nova = QStringLiteral("Nova Òptica");
    const qint32 number = add(y2001, vidal);
    invoice2001(number, vidal, 16639);
    makeYear(y2002);
    rename(y2002, kind(), number, soler, QString());
    EXPECT_EQ(carry(), QString());

    const fs::path file = testCompany.root() / "todo.dat";
    exchange::exportYear(ctx(y2001), file,
        {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("C:\\Velmora\\2001"),
            QStringLiteral("12345678Z")},
        {}, {});
    const exchange::ImportChoice everything {true, false, false, false, QStringLiteral("-")};
    const exchange::ImportPlan plan = exchange::checkFile(ctx(y2001), file, everything, exchange::KeepRows::No);
    ASSERT_TRUE(plan.clean()) << exchange::faultsMessage(plan.faults).toStdString();
    exchange::writePlan(ctx(y2001), plan, {});

    EXPECT_EQ(carry(), QString());
    expectOpens({{soler, cents(10000)}});
    invoice2001(number, vidal, 8319);
    EXPECT_EQ(carry(), QString());
    expectOpens({{soler, cents(15000)}});

    const qint32 added = add(y2001, nova);
    invoice2001(added, nova, 16639);
    EXPECT_TRUE(carry().contains(nova));
    expectOpens({{soler, cents(15000)}, {nova, cents(10000)}});
    EXPECT_EQ(carry(), QString());
    EXPECT_EQ(unplaced(), QString());
}

INSTANTIATE_TEST_SUITE_P(Sides, ClosesPlacedTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool> &clients) { return clients.param ? "Customers" : "Suppliers"; });

} // namespace
