// What the tests of years carried share: a company whose first year,
// 2001, is kept in pesetas and the later ones in euros, each made by the
// register's own save; a clerk's own sums of what each party owes; and a
// company of 2001 and two or three later years where Àngels and José owe and
// Muñoz Hermanos is owed, whose later years are checked against 2001's and
// the clerk's sums.
#pragma once

#include "tests/app/company_steps.h"

#include "books/ledger.h"
#include "purchases/disbursements.h"
#include "purchases/purchase_save.h"
#include "tests/support/test_rows.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace yearscarried {

using namespace companysteps;
using treasury::Side;

// What a clerk adds up, year by year: each step's own sum for each party, in
// the currency of the year it is entered in. A year opens at what every
// earlier year added, the peseta years' sum converted once into euros.
class Clerk {
public:
    void add(const QString &year, bool clients, qint64 party, const Currency &amount)
    {
        m_sums[year][{clients, party}] += amount;
    }
    // A correction typed over what the year opens a party at, in its currency.
    void correct(const QString &year, bool clients, qint64 party, const Currency &amount)
    {
        m_corrected[year][{clients, party}] += amount;
        add(year, clients, party, amount);
    }
    Currency correction(const QString &year, bool clients, qint64 party) const
    {
        const auto y = m_corrected.find(year);
        if (y == m_corrected.end())
            return {};
        const auto it = y->second.find({clients, party});
        return it == y->second.end() ? Currency() : it->second;
    }
    // Each party of parties (a year's register) at what it opens year at.
    std::map<qint64, Currency> opening(
        const QString &year, bool clients, const std::map<qint64, Currency> &parties, const QString &lastPesetas) const
    {
        std::map<qint64, Currency> out;
        for (const auto &[party, any] : parties) {
            Currency pesetas, euros;
            for (const auto &[y, sums] : m_sums) {
                if (y >= year)
                    continue;
                const auto it = sums.find({clients, party});
                if (it != sums.end())
                    (y <= lastPesetas ? pesetas : euros) += it->second;
            }
            out[party] = euros + toEuros(pesetas) + correction(year, clients, party);
        }
        return out;
    }

private:
    // 166,386 pesetas a euro, to the cent, half away from zero.
    static Currency toEuros(const Currency &pesetas)
    {
        const qint64 units = pesetas.raw() / 10000;
        const qint64 cents = (std::abs(units) * 100000 + 83193) / 166386;
        return Currency::fromRaw((units < 0 ? -cents : cents) * 100);
    }
    std::map<QString, std::map<std::pair<bool, qint64>, Currency>> m_sums, m_corrected;
};

// How a year goes: deleted, or let go with its treasury or its invoices
// away (its register still there), or its folder emptied or gone.
enum class Going { Deleted, LetGo, InvoicesAway, FolderEmptied, FolderGone };

inline const char *nameOf(Going g)
{
    switch (g) {
    case Going::Deleted:
        return "Deleted";
    case Going::LetGo:
        return "LetGo";
    case Going::InvoicesAway:
        return "InvoicesAway";
    case Going::FolderEmptied:
        return "FolderEmptied";
    case Going::FolderGone:
        return "FolderGone";
    }
    return "";
}

// The parties of the first year that late work moves: a client with an
// invoice collected late (a, her invoice a1), a client invoiced late (b,
// named bName) and a supplier (s).
struct LateParties {
    QString year;
    qint32 a = 0, b = 0, s = 0, a1 = 0;
    QString bName;
};

class YearsCarriedTest : public CompanyStepsTest {
protected:
    // Its parties are its own, each made by the register's save.
    YearsCarriedTest() { ownParties = true; }
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = CompanyStepsTest::companyOptions();
        o.year = QStringLiteral("2001");
        o.newYear.currency = QStringLiteral("Ptes.");
        return o;
    }

    // The year's context, in its own currency.
    store::YearContext ctx(const QString &year) const
    {
        store::YearContext c = ctxOf(year);
        c.wholeUnits = shell::YearCurrencies(companyDir()).wholeUnits(year).value_or(false);
        return c;
    }
    static Currency units(qint64 n) { return Currency::fromUnits(n); }
    static Currency cents(qint64 n) { return Currency::fromRaw(n * 100); }

    qint32 party(const QString &year, registers::PartyKind kind, const QString &nom, const QString &nif,
        const Currency &saldo = {}) const
    {
        registers::PartyRecord r;
        r.nom = nom;
        r.NIF = nif;
        r.saldo = saldo;
        const registers::SaveResult saved = registers::saveParty(ctx(year), kind, r, true);
        EXPECT_EQ(saved.status, registers::SaveResult::Saved) << nom.toStdString();
        return saved.key;
    }
    void rename(
        const QString &year, registers::PartyKind kind, qint32 key, const QString &nom, const QString &nif) const
    {
        std::optional<registers::PartyRecord> r = registers::loadParty(ctx(year), kind, key);
        ASSERT_TRUE(r);
        r->nom = nom;
        r->NIF = nif;
        ASSERT_EQ(registers::saveParty(ctx(year), kind, *r, false).status, registers::SaveResult::Saved);
    }
    // The clerk types more over what the year opens the client at.
    void typeOpening(const QString &year, qint32 client, const Currency &more) const
    {
        std::optional<registers::PartyRecord> r
            = registers::loadParty(ctx(year), registers::PartyKind::Customer, client);
        ASSERT_TRUE(r);
        r->saldo = r->saldoShown + more;
        ASSERT_EQ(registers::saveParty(ctx(year), registers::PartyKind::Customer, *r, false).status,
            registers::SaveResult::Saved);
    }
    // An issued invoice of the year: owed, or collected as it is entered.
    qint32 sale(
        const QString &year, qint32 client, const QString &nom, const Currency &total, bool collected = false) const
    {
        sales::IssuedInvoice inv = invoice(year, 0, collected);
        inv.client = client;
        inv.nomClient = nom;
        inv.total = inv.base[0] = total;
        return sales::saveIssuedInvoice(ctx(year), year, inv).Ordre;
    }
    // The year goes, as way says.
    void goes(const QString &year, Going way) const
    {
        if (way == Going::Deleted) {
            ASSERT_EQ(shell::deleteFiscalYear(companyDir(), year).outcome, shell::YearDeletion::Outcome::Deleted);
            return;
        }
        switch (way) {
        case Going::LetGo:
            fs::remove(yearDir(year) / "tesorer.mdb");
            break;
        case Going::InvoicesAway:
            fs::remove(yearDir(year) / "FrasOUT.mdb");
            break;
        default:
            fs::remove_all(yearDir(year));
            if (way == Going::FolderEmptied)
                fs::create_directory(yearDir(year));
        }
        ASSERT_TRUE(shell::yearLetGo(companyDir(), year));
        ASSERT_EQ(shell::letYearGo(companyDir(), year).outcome, shell::YearDeletion::Outcome::Deleted);
    }
    // Typed late into the first year, the clerk adding each up, checked after
    // each: an opening corrected; an invoice and a purchase; a collection.
    // amount gives n in the first year's currency.
    void typeLate(const LateParties &p, Clerk &clerk, const std::function<Currency(qint64)> &amount,
        const std::function<void(const char *)> &check) const
    {
        typeOpening(p.year, p.a, amount(25));
        clerk.add(p.year, true, p.a, amount(25));
        check("an opening corrected");
        sale(p.year, p.b, p.bName, amount(41));
        clerk.add(p.year, true, p.b, amount(41));
        purchase(p.year, p.s, amount(15));
        clerk.add(p.year, false, p.s, -amount(15));
        check("an invoice and a purchase typed late");
        settle(p.year, Side::Receivables, p.year, p.a1, amount(300));
        clerk.add(p.year, true, p.a, -amount(300));
        check("a collection posted late");
    }
    qint32 purchase(const QString &year, qint32 supplier, const Currency &total) const
    {
        purchases::SaveSettings s;
        s.treasury = true;
        s.Exercici = year;
        purchases::PurchaseRecord r;
        r.data = Date(year.toInt(), 3, 11);
        r.Proveidor = supplier;
        r.NomProveidor = QStringLiteral("Muñoz Hermanos");
        r.number = QStringLiteral("B-1");
        r.TOTAL = r.Base[0] = total;
        r.Vencimiento = Date(year.toInt(), 4, 11);
        return purchases::savePurchase(ctx(year), s, r).Ordre;
    }
    // Collects (pays) amount of the invoice, all it owes for none, from the
    // treasury of year program; the movement's Id.
    qint32 settle(
        const QString &program, Side side, const QString &year, qint32 number, const Currency &amount = {}) const
    {
        const fs::path cartera = testCompany.companyFile("cartera.mdb");
        const qint32 row = static_cast<qint32>(count(cartera,
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND %1 = ? AND In_Out = ?")
                .arg(QLatin1String(side == Side::Receivables ? "FrasOut" : "FrasIn")),
            {year, number, side == Side::Receivables ? QStringLiteral("Out") : QStringLiteral("In")}));
        EXPECT_NE(row, 0);
        EXPECT_EQ(treasury::stageRow(ctx(program), row, amount).outcome, treasury::StageResult::Staged);
        EXPECT_EQ(treasury::postDraft(ctx(program), {side, 1, Date(program.toInt(), 5, 2), program}).posted, 1);
        return static_cast<qint32>(
            count(yearDir(program) / "tesorer.mdb", QStringLiteral("SELECT max(Id) FROM movimientos")));
    }

    // 2002 and 2003 of an older build, neither keeping a word of what was
    // carried: Àngels owes 100 in 2002, and each of also more. The year
    // away is out of its folder (at aside) for the company's first opening
    // under this build.
    struct OlderYears {
        QString name = QStringLiteral("Àngels Ribas");
        qint32 angels = 0;
        std::vector<qint32> also; // the further sales' numbers
        fs::path aside;
    };
    OlderYears olderYearsOneAway(const QString &away, const std::vector<Currency> &also = {}) const
    {
        const QString y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
        OlderYears o;
        makeYear(y2002);
        o.angels = party(y2002, registers::PartyKind::Customer, o.name, QStringLiteral("38123456-T"));
        sale(y2002, o.angels, o.name, units(100));
        for (const Currency &total : also)
            o.also.push_back(sale(y2002, o.angels, o.name, total));
        makeYear(y2003);
        testsupport::withoutRecordOfCarries(companyDir());
        o.aside = companyDir() / (away + QStringLiteral("-en-otro-disco")).toStdString();
        fs::rename(yearDir(away), o.aside);
        return o;
    }

    // The year's register: each party by its number, with its name and its
    // opening balance as the ledger reads it.
    struct RegisterRow {
        QString nom;
        Currency saldo;
    };
    std::map<qint64, RegisterRow> registerOf(const QString &year, bool clients) const
    {
        std::map<qint64, RegisterRow> out;
        dao::Database gest = dao::Database::open(yearDir(year) / "gest.mdb");
        for (dao::Statement st = gest.prepare(QStringLiteral("SELECT %1, nom, coalesce(saldo, 0) FROM %2")
                                                  .arg(QLatin1String(clients ? "client" : "proveidor"),
                                                      QLatin1String(clients ? "Clients" : "Proveidors")));
             st.next();)
            out[st.column(0).toLong()] = {st.column(1).toString(), st.column(2).toCurrency()};
        return out;
    }
    // Each party's opening balance in the year's register.
    std::map<qint64, Currency> openings(const QString &year, bool clients) const
    {
        std::map<qint64, Currency> out;
        for (const auto &[number, row] : registerOf(year, clients))
            out[number] = row.saldo;
        return out;
    }
    // The ledger of the year rebuilt: each party's last running balance,
    // and its opening row's.
    struct Ledger {
        std::map<qint64, Currency> opening, close;
    };
    Ledger ledger(const QString &year, bool clients) const
    {
        if (clients)
            books::OMPLE_MAJOR_Clients(ctx(year), year.toInt(), {});
        else
            books::OMPLE_MAJOR_Proveidors(ctx(year), year.toInt(), {});
        Ledger out;
        dao::Database db = dao::Database::open(yearDir(year) / "tesorer.mdb");
        for (dao::Statement st = db.prepare(QStringLiteral(
                 "SELECT cuenta, documento, saldo FROM mayor WHERE cuenta IS NOT NULL ORDER BY cuenta, data, Id"));
             st.next();) {
            if (st.column(1).toString() == QLatin1String("Saldo inicial ..."))
                out.opening[st.column(0).toLong()] = st.column(2).toCurrency();
            out.close[st.column(0).toLong()] = st.column(2).toCurrency();
        }
        return out;
    }
    // Every year from 2002 to last opens, in its register and its ledger,
    // where the year before closes and where the clerk's sum says.
    // listedClose: the ledger of the year before closes where the next year
    // opens (every invoice it lists followed by the treasury).
    void expectOpensAsTheClerkSays(const Clerk &clerk, int last, bool listedClose = true) const
    {
        for (int y = 2002; y <= last; ++y) {
            const QString year = QString::number(y);
            SCOPED_TRACE(year.toStdString());
            for (const bool clients : {true, false}) {
                // The ledger is read first: it opens each party as the year stands now.
                const Ledger opened = ledger(year, clients);
                const std::map<qint64, Currency> register_ = openings(year, clients);
                EXPECT_EQ(register_, clerk.opening(year, clients, register_, QStringLiteral("2001")))
                    << (clients ? "clients" : "suppliers");
                EXPECT_EQ(opened.opening, register_) << (clients ? "clients" : "suppliers");
                if (!listedClose)
                    continue;
                const QString before = QString::number(y - 1);
                shell::YearCurrencies currencies(ctx(year));
                // What a clerk typed over the opening stays over the close.
                std::map<qint64, Currency> closed;
                for (const auto &[party, close] : ledger(before, clients).close)
                    closed[party] = currencies.shown(close, before) + clerk.correction(year, clients, party);
                EXPECT_EQ(register_, closed) << (clients ? "clients" : "suppliers");
            }
        }
    }

    // The year opens, for every client and supplier, at the ledger close of
    // the year before, converted once; its own ledger opens there too.
    void expectOpensAtTheClose(const QString &year) const
    {
        const QString before = QString::number(year.toInt() - 1);
        SCOPED_TRACE(year.toStdString());
        shell::YearCurrencies currencies(ctx(year));
        for (const bool clients : {true, false}) {
            const Ledger closed = ledger(before, clients);
            std::map<qint64, Currency> expected;
            for (const auto &[party, close] : closed.close)
                expected[party] = currencies.shown(close, before);
            EXPECT_EQ(openings(year, clients), expected) << (clients ? "clients" : "suppliers");
            EXPECT_EQ(ledger(year, clients).opening, expected) << (clients ? "clients" : "suppliers");
        }
    }
};

// 2001 in pesetas, the later years in euros: Àngels and José owe, Muñoz
// Hermanos is owed. Each late step entered in 2001 or 2002 after the later
// years exist reaches every later year's register and ledger.
class LateWorkTest : public YearsCarriedTest, public ::testing::WithParamInterface<int> {
protected:
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    QString lastYear() const { return QString::number(2000 + GetParam()); }

    void SetUp() override
    {
        YearsCarriedTest::SetUp();
        using registers::PartyKind;
        a = party(y2001, PartyKind::Customer, angels, QStringLiteral("38123456-T"), units(10000));
        b = party(y2001, PartyKind::Customer, jose, QString());
        s = party(y2001, PartyKind::Supplier, QStringLiteral("Muñoz Hermanos"), QStringLiteral("B-1616161"));
        clerk.add(y2001, true, a, units(10000));
        a1 = sale(y2001, a, angels, units(100000));
        clerk.add(y2001, true, a, units(100000));
        b1 = sale(y2001, b, jose, units(20000));
        clerk.add(y2001, true, b, units(20000));
        s1 = purchase(y2001, s, units(40000));
        clerk.add(y2001, false, s, -units(40000));
        for (int y = 2002; y <= 2000 + GetParam(); ++y)
            makeYear(QString::number(y));
    }

    // Every year after 2001 opens, in its register and its ledger, where
    // the year before closes and where the clerk's sum says.
    // listedClose: the ledger of the year before closes where the next year
    // opens (every invoice it lists followed by the treasury).
    void expectEveryLaterYear(const char *step, bool listedClose = true) const
    {
        SCOPED_TRACE(step);
        expectOpensAsTheClerkSays(clerk, 2000 + GetParam(), listedClose);
    }

    qint32 provision(const QString &year, qint32 client, const Currency &total) const
    {
        purchases::Disbursement d;
        d.data = Date(year.toInt(), 9, 1);
        d.Proveidor = client;
        d.NomProveidor = angels;
        d.TOTAL = total;
        d.descripcio = QStringLiteral("Provisión");
        d.kind = purchases::DisbursementKind::Provision;
        d.entidad = 1;
        return purchases::saveDisbursement(ctx(year), d, true, std::nullopt).number;
    }
    void undo(const QString &year, qint32 movement) const
    {
        // As the statement asks: the invoice goes back into the portfolio.
        treasury::MovementDeletion d;
        d.id = movement;
        d.receivableBack = true;
        ASSERT_TRUE(treasury::deleteMovement(ctx(year), d, year).found);
    }

    const QString angels = QStringLiteral("Àngels Ribas"), jose = QStringLiteral("José Peña");
    qint32 a = 0, b = 0, s = 0, a1 = 0, b1 = 0, s1 = 0;
    Clerk clerk;
};

} // namespace yearscarried
