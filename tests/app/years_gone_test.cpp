// A company of five years whose middle years go, one or two, in every order
// and every way a year goes (deleted; let go with its treasury, its invoices
// or its whole folder away, the folder left empty or gone), with and without
// a read of the later openings between: what the clerk types into the first
// year afterwards (a correction, a late invoice, a purchase, a collection, a
// party added late) and a rename in a later year, or in a year before it
// went, leave every later year at
// the clerk's own sum, in its register, its ledger and what its customers
// window shows, and nobody else moved. In euros, and with a first year kept
// in pesetas in Catalan.
#include "tests/app/years_carried.h"

#include "registers/parties.h"
#include "shell/companies/fiscal_year_delete.h"
#include "years/carry.h"
#include "years/fiscal_year.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using namespace yearscarried;
using shell::YearDeletion;

using Way = Going;

// What is read of the later openings before each year goes: nothing, every
// year's, or the going year's alone (carried into it, not beyond).
enum class Read { Nothing, Last, GoingOnly };

struct Case {
    std::string name;
    bool pesetas = false;
    std::vector<std::pair<int, Way>> goings; // the year (after the first), in the order they go
    Read read = Read::Nothing;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<Case> cases()
{
    constexpr Way ways[] {Way::Deleted, Way::LetGo, Way::InvoicesAway, Way::FolderEmptied, Way::FolderGone};
    // Two years gone: each way goes first and second at least once.
    constexpr std::pair<Way, Way> pairs[] {{Way::Deleted, Way::FolderGone}, {Way::LetGo, Way::InvoicesAway},
        {Way::FolderEmptied, Way::Deleted}, {Way::InvoicesAway, Way::LetGo}, {Way::FolderGone, Way::FolderEmptied}};
    std::vector<Case> out;
    for (const bool pesetas : {false, true})
        for (const Read read : {Read::Nothing, Read::Last, Read::GoingOnly}) {
            const std::string tail = std::string(read == Read::Last    ? "Read"
                                             : read == Read::GoingOnly ? "ReadGoing"
                                                                       : "")
                + (pesetas ? "Pesetas" : "Euros");
            for (const Way w : ways)
                out.push_back({std::string("Middle") + nameOf(w) + tail, pesetas, {{2, w}}, read});
            int i = 0;
            for (const auto &[a, b] : pairs) {
                // Side by side or apart, the earlier or the later first.
                const bool apart = i % 2 == 1, laterFirst = i / 2 % 2 == 1 || i == 4;
                const int first = 1, second = apart ? 3 : 2;
                std::vector<std::pair<int, Way>> goings {{first, a}, {second, b}};
                if (laterFirst)
                    std::swap(goings[0], goings[1]);
                if (read != Read::GoingOnly || i < 2)
                    out.push_back({std::string(nameOf(goings[0].second)) + "Then" + nameOf(goings[1].second)
                            + (apart ? "Apart" : "SideBySide") + (laterFirst ? "LaterFirst" : "") + tail,
                        pesetas, goings, read});
                ++i;
            }
        }
    return out;
}

class YearsGoneTest : public YearsCarriedTest, public ::testing::WithParamInterface<Case> {
protected:
    bool pesetas() const { return GetParam().pesetas; }
    QString year(int n) const { return QString::number((pesetas() ? 2001 : 2019) + n); }
    QString last() const { return year(4); }
    // An amount of the first year: whole pesetas, or euros.
    Currency first(qint64 n) const { return pesetas() ? units(n * 166) : units(n); }
    QString lastPesetas() const { return pesetas() ? QStringLiteral("2001") : QStringLiteral("2000"); }

    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsCarriedTest::companyOptions();
        o.year = year(0);
        o.newYear.currency = pesetas() ? QStringLiteral("Ptes.") : QStringLiteral("Euros");
        o.language = pesetas() ? QStringLiteral("cat") : QStringLiteral("esp");
        return o;
    }

    void SetUp() override
    {
        YearsCarriedTest::SetUp();
        using registers::PartyKind;
        a = party(year(0), PartyKind::Customer, angels, QStringLiteral("38123456-T"), first(100));
        b = party(year(0), PartyKind::Customer, jose, QString());
        p = party(
            year(0), PartyKind::Customer, QStringLiteral("Pilar Ortega"), QStringLiteral("B-12345674"), first(50));
        s = party(year(0), PartyKind::Supplier, QStringLiteral("Muñoz Hermanos"), QStringLiteral("B-1616161"));
        clerk.add(year(0), true, a, first(100));
        clerk.add(year(0), true, p, first(50));
        a1 = sale(year(0), a, angels, first(1000));
        clerk.add(year(0), true, a, first(1000));
        sale(year(0), b, jose, first(200));
        clerk.add(year(0), true, b, first(200));
        purchase(year(0), s, first(400));
        clerk.add(year(0), false, s, -first(400));
        for (int n = 1; n <= 4; ++n)
            makeYear(year(n));
        // The years that go did work of their own, carried before they go.
        for (const auto &[n, way] : GetParam().goings) {
            const qint32 own = sale(year(n), a, angels, units(70 + n));
            clerk.add(year(n), true, a, units(70 + n));
            settle(year(n), Side::Receivables, year(n), own, units(30));
            clerk.add(year(n), true, a, -units(30));
        }
        ledger(last(), true);
        // The later years call José otherwise, NIF and all, before any goes:
        // only their record says he is the first year's José.
        for (int n = 1; n <= 4; ++n)
            rename(year(n), registers::PartyKind::Customer, b, QStringLiteral("Josep Peña Ruiz"),
                QStringLiteral("12345678-Z"));
        ledger(last(), true);
        // Typed into the first year and never carried before they go.
        sale(year(0), b, jose, first(11));
        clerk.add(year(0), true, b, first(11));
    }

    void goAll() const
    {
        for (const auto &[n, way] : GetParam().goings) {
            if (GetParam().read == Read::Last)
                ledger(last(), true);
            if (GetParam().read == Read::GoingOnly)
                shell::carryClosesUpTo(companyDir(), year(n));
            goes(year(n), way);
        }
    }

    // The company's years after the first.
    std::vector<QString> laterYears() const
    {
        std::vector<QString> out;
        for (const QString &y : shell::listedYears(companyDir()))
            if (y > year(0))
                out.push_back(y);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Each party's opening by name, in the year's register.
    std::map<QString, Currency> byName(const QString &y, bool clients) const
    {
        std::map<QString, Currency> out;
        for (const auto &[number, row] : registerOf(y, clients))
            out[row.nom] += row.saldo;
        return out;
    }

    // Every later year opens, in its register and its ledger, at the clerk's
    // own sum for each party; the year after the gap's window shows it so.
    void expectEveryLaterYear(const char *step) const
    {
        SCOPED_TRACE(step);
        for (const QString &y : laterYears()) {
            SCOPED_TRACE(y.toStdString());
            for (const bool clients : {true, false}) {
                const Ledger opened = ledger(y, clients);
                std::map<qint64, Currency> register_ = openings(y, clients);
                // A party the first year was given late is checked by name.
                std::map<qint64, Currency> kept;
                for (const auto &[number, amount] : register_)
                    if (!clients || number == a || number == b || number == p)
                        kept[number] = amount;
                EXPECT_EQ(kept, clerk.opening(y, clients, kept, lastPesetas())) << (clients ? "clients" : "suppliers");
                EXPECT_EQ(opened.opening, register_) << (clients ? "clients" : "suppliers");
            }
            if (dolors) {
                const std::map<QString, Currency> named = byName(y, true);
                const auto it = named.find(QStringLiteral("Dolors Puig"));
                ASSERT_NE(it, named.end());
                EXPECT_EQ(it->second, shell::YearCurrencies(ctx(y)).shown(first(60), year(0)));
            }
        }
        const QString after = laterYears().front();
        shell::carryClosesOf(ctx(after));
        const std::optional<registers::PartyRecord> shown
            = registers::loadParty(ctx(after), registers::PartyKind::Customer, a);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->saldoShown, clerk.opening(after, true, {{a, Currency()}}, lastPesetas()).at(a));
    }

    const QString angels = QStringLiteral("Àngels Ribas"), jose = QStringLiteral("José Peña");
    qint32 a = 0, b = 0, p = 0, s = 0, a1 = 0;
    bool dolors = false;
    Clerk clerk;
};

TEST_P(YearsGoneTest, LateWorkOfTheFirstYearReachesEveryLaterYear)
{
    goAll();
    expectEveryLaterYear("the years gone");

    typeLate(
        {year(0), a, b, s, a1, jose}, clerk, [this](qint64 n) { return first(n); },
        [this](const char *step) { expectEveryLaterYear(step); });

    const qint32 d
        = party(year(0), registers::PartyKind::Customer, QStringLiteral("Dolors Puig"), QStringLiteral("52111333-M"));
    sale(year(0), d, QStringLiteral("Dolors Puig"), first(60));
    dolors = true;
    expectEveryLaterYear("a party added late to the first year");

    // The year after the gap calls her otherwise, NIF and all, and a clerk
    // there corrects José's opening: what the first year moves still reaches both.
    const QString after = laterYears().front();
    rename(
        after, registers::PartyKind::Customer, a, QStringLiteral("Àngels Ribas i Puig"), QStringLiteral("47111222-K"));
    typeOpening(after, b, units(7));
    clerk.correct(after, true, b, units(7));
    sale(year(0), a, angels, first(33));
    clerk.add(year(0), true, a, first(33));
    sale(year(0), b, jose, first(5));
    clerk.add(year(0), true, b, first(5));
    expectEveryLaterYear("a rename and a correction in the year after, then late work");
}

INSTANTIATE_TEST_SUITE_P(Goings, YearsGoneTest, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<Case> &i) { return i.param.name; });

} // namespace
