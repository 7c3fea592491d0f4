// A total broken down in the issued and the received invoice's amounts, at
// every rate of the year, with and without surcharge and withholding: the
// base is the quotient to four decimals, shown rounded, each quota that
// base x rate rounded once, but for the one part a cent lower where those
// parts exceed the total; the parts never exceed it and miss it by a cent at
// most, so the checks accept them without a question; saved, the VAT book
// (its journal) shows the very figures.
#include "books/journal.h"
#include "purchases/purchase_checks.h"
#include "purchases/purchase_save.h"
#include "sales/invoice_save.h"
#include "sales/sales_checks.h"
#include "sales/sales_totals.h"
#include "shell/common/amounts.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using shell::amountOrZero;
using text::Currency;

constexpr std::int64_t kHundred = 100 * Currency::Scale; // 100 % as a rate's raw value
const Currency kCent = Currency::fromRaw(100);

// The parts as worked by hand: the base to four decimals, each part rounded once.
shell::Breakdown byHand(Currency gross, Currency iva, Currency re)
{
    const Currency base = gross.mulDiv(kHundred, kHundred + iva.raw() + re.raw());
    return {base.round(2, text::Rounding::HalfAwayFromZero), shell::shownQuota(base, iva, false),
        shell::shownQuota(base, re, false)};
}

// What a broken-down slot must hold against the parts by hand: those parts
// when they do not exceed the total, else the same with one part a cent lower.
::testing::AssertionResult asByHand(const shell::Breakdown &got, const shell::Breakdown &want, Currency gross)
{
    const Currency sum = got.base + got.iva + got.re;
    const Currency wantSum = want.base + want.iva + want.re;
    const int moved = (got.base != want.base) + (got.iva != want.iva) + (got.re != want.re);
    const bool ok = wantSum <= gross ? moved == 0 : moved == 1 && sum == gross && wantSum - sum == kCent;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.base.toPlainString().toStdString() << " + "
                                         << got.iva.toPlainString().toStdString() << " + "
                                         << got.re.toPlainString().toStdString() << " by hand "
                                         << want.base.toPlainString().toStdString() << " + "
                                         << want.iva.toPlainString().toStdString() << " + "
                                         << want.re.toPlainString().toStdString() << " of "
                                         << gross.toPlainString().toStdString();
}

// Every small total, then one in 67, up to 2.000,00.
template <class F> void eachTotal(F f)
{
    for (std::int64_t cents = 1; cents <= 200000; cents += cents < 300 ? 1 : 67)
        f(Currency::fromRaw(cents * 100));
}

// A few of each way the parts meet the total (add up, a cent short, lowered), kept to save.
struct Kept {
    std::map<int, int> taken;
    bool take(int way) { return taken[way]++ < 2; }
};

class BreakdownTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.chartTemplates = false; // the year's expense account is the test's own
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        testsupport::Customer c;
        c.nom = QStringLiteral("Ángel Núñez");
        c.RE = true;
        client = testsupport::addCustomer(testCompany.yearDir(), c);
        testsupport::Supplier s;
        s.nom = QStringLiteral("Peñalara S.L.");
        supplier = testsupport::addSupplier(testCompany.yearDir(), s);
        dao::Database db = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        db.execute(QStringLiteral(
            "INSERT INTO Serveis (Grup, NomGrup, Compte, NomCompte) VALUES (62, 'Servicios', 7, 'Luz')"));
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }

    // The journal's slot rows of one side: entry number to base, VAT and surcharge.
    std::map<qint32, shell::Breakdown> journal(const char *side) const
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("LLibre.mdb"));
        dao::Recordset r
            = db.openRecordset(QStringLiteral("SELECT Ordre, BaseIVA, IVA, REC FROM Diari WHERE Debe_Haber = ?"),
                dao::RecordsetType::Snapshot, {QString::fromLatin1(side)});
        std::map<qint32, shell::Breakdown> out;
        for (; !r.eof(); r.moveNext())
            out[static_cast<qint32>(r.field(0).toLong())] = {r.field(1).toCurrency(), r.field(2).toCurrency(),
                r.field(3).isNull() ? Currency() : r.field(3).toCurrency()};
        return out;
    }

    qint32 client = 0, supplier = 0;
};

TEST_F(BreakdownTest, AnIssuedTotalKeepsBaseTimesRateAndSavesAsTheBookShows)
{
    const shell::OpenYear &year = shell::app().year;
    const sales::SlotRates rates {year.IVAVendes, year.RecarrecEquiv, false};
    std::map<qint32, shell::Breakdown> saved;
    Kept kept;
    qint32 next = 1;
    for (std::size_t k = 0; k < 3; ++k)
        for (const bool surcharge : {false, true})
            for (const bool withholding : {false, true})
                eachTotal([&](Currency total) {
                    const std::string trace = total.toPlainString().toStdString() + " at slot " + std::to_string(k + 1)
                        + (surcharge ? " with surcharge" : "") + (withholding ? " with withholding" : "");
                    sales::AmountPanel p;
                    p.total = total.formatAmount();
                    p.baseIRPF = withholding ? p.total : QStringLiteral("0");
                    p.tipusIRPF = withholding ? QStringLiteral("15") : QStringLiteral("0");
                    p.retencio = QStringLiteral("0");
                    ASSERT_TRUE(sales::breakDownTotal(p, rates, rates.iva[k], surcharge)) << trace;
                    const Currency held = amountOrZero(p.retencio, false);
                    ASSERT_EQ(
                        held, shell::shownQuota(withholding ? total : Currency(), Currency::fromUnits(15), false));
                    const sales::AmountPanel::Slot &s = p.vatSlots[k];
                    const shell::Breakdown got {
                        amountOrZero(s.base, false), amountOrZero(s.iva, false), amountOrZero(s.re, false)};
                    const shell::Breakdown want
                        = byHand(total + held, rates.iva[k], surcharge ? rates.re[k] : Currency());
                    ASSERT_TRUE(asByHand(got, want, total + held)) << trace;

                    // The checks take it as it stands: a cent short becomes the base outside VAT.
                    sales::SumInput in;
                    for (std::size_t i = 0; i < 3; ++i) {
                        in.base[i] = amountOrZero(p.vatSlots[i].base, false);
                        in.iva[i] = amountOrZero(p.vatSlots[i].iva, false);
                        in.re[i] = amountOrZero(p.vatSlots[i].re, false);
                    }
                    in.baseIRPF = amountOrZero(p.baseIRPF, false);
                    in.retencio = held;
                    in.total = total;
                    const sales::SumCheck sums = sales::checkSums(in);
                    ASSERT_EQ(sums.outcome, sales::SumCheck::Outcome::Accept) << trace;
                    const Currency missing = total + held - (got.base + got.iva + got.re);
                    ASSERT_EQ(sums.baseNoAplicable, missing) << trace;

                    const int way = missing.isZero() ? (got.base == want.base && got.iva == want.iva ? 0 : 2) : 1;
                    if (!kept.take(static_cast<int>(k) * 100 + surcharge * 10 + withholding * 1000 + way))
                        return;
                    sales::IssuedInvoice inv;
                    inv.Ordre = next++;
                    inv.data = text::Date(2008, 5, 12);
                    inv.client = client;
                    inv.nomClient = QStringLiteral("ÁNGEL NÚÑEZ");
                    inv.descripcio = QString::number(inv.Ordre);
                    inv.Grup = 70;
                    inv.NomGrup = QStringLiteral("Ingresos");
                    inv.Compte = 1;
                    inv.NomCompte = QStringLiteral("Ventas");
                    inv.total = total;
                    inv.baseIRPF = in.baseIRPF;
                    inv.tipusIRPF = withholding ? Currency::fromUnits(15) : Currency();
                    inv.retencio = held;
                    inv.base = in.base;
                    inv.iva = in.iva;
                    inv.re = in.re;
                    inv.tiva = rates.iva;
                    inv.tre = rates.re;
                    ASSERT_EQ(sales::saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv).rowsWritten, 1) << trace;
                    saved[inv.Ordre] = got;
                });
    ASSERT_GE(saved.size(), 24u);
    books::OMPLE_DIARI_Vendes(ctx());
    const std::map<qint32, shell::Breakdown> book = journal("D");
    ASSERT_EQ(book.size(), saved.size());
    for (const auto &[ordre, parts] : saved) {
        const shell::Breakdown &row = book.at(ordre);
        EXPECT_EQ(row.base, parts.base) << ordre;
        EXPECT_EQ(row.iva, parts.iva) << ordre;
        EXPECT_EQ(row.re, parts.re) << ordre;
    }
}

TEST_F(BreakdownTest, AReceivedTotalKeepsBaseTimesRateAndSavesAsTheBookShows)
{
    const shell::OpenYear year = shell::app().year;
    purchases::CheckSettings settings;
    settings.year = year;
    settings.monthLocked = [](int) { return false; };
    settings.vatPanelShown = true;
    std::map<qint32, shell::Breakdown> saved;
    Kept kept;
    for (std::size_t k = 0; k < 4; ++k)
        for (const bool withholding : {false, true})
            eachTotal([&](Currency total) {
                const std::string trace = total.toPlainString().toStdString() + " at slot " + std::to_string(k + 1)
                    + (withholding ? " with withholding" : "");
                const auto typed = [](const QString &text) { return purchases::ShownAmount::read(text, false); };
                purchases::AmountFields f;
                f.total = typed(total.formatAmount());
                f.baseIRPF = withholding ? f.total : typed(QStringLiteral("0"));
                f.tipus = typed(withholding ? QStringLiteral("15") : QStringLiteral("0"));
                f.retencio = typed(QStringLiteral("0"));
                ASSERT_TRUE(purchases::Desglossa_Total(year, f, shell::formatRate(year.IVACompres[k]), false)) << trace;
                const Currency held = f.retencio.orZero();
                const shell::Breakdown got {f.base[k].orZero(), f.iva[k].orZero(), {}};
                const shell::Breakdown want = byHand(total + held, year.IVACompres[k], Currency());
                ASSERT_TRUE(asByHand(got, want, total + held)) << trace;
                const Currency missing = total + held - (got.base + got.iva);
                ASSERT_GE(missing, Currency()) << trace;
                ASSERT_LE(missing, kCent) << trace;

                const int way = missing.isZero() ? (got.base == want.base && got.iva == want.iva ? 0 : 2) : 1;
                if (!kept.take(static_cast<int>(k) * 100 + withholding * 10 + way))
                    return;
                // The window's checks accept it without a question; a cent short is the exempt amount.
                purchases::PurchaseEntry e;
                e.group = 1;
                e.dia = QStringLiteral("15");
                e.mes = QStringLiteral("3");
                e.proveidor = QStringLiteral("PEÑALARA S.L.");
                e.supplier = shell::ListItem {supplier, e.proveidor};
                e.despesa = QStringLiteral("LUZ");
                e.account = shell::ListItem {0, QStringLiteral("LUZ")};
                e.number = QStringLiteral("-");
                e.amounts = f;
                const purchases::CheckOutcome c = purchases::Valida_Apunt(ctx(), settings, e);
                ASSERT_TRUE(c.ok) << trace << " " << (c.notices.empty() ? "" : c.notices[0].text.toStdString());
                ASSERT_EQ(e.exempta.orZero(), missing) << trace;

                purchases::PurchaseRecord r;
                r.data = text::Date(2008, 3, 15);
                r.Proveidor = supplier;
                r.NomProveidor = e.proveidor;
                r.number = QStringLiteral("-");
                r.Grup = c.account->Grup;
                r.NomGrup = c.account->NomGrup;
                r.Compte = c.account->Compte;
                r.NomCompte = c.account->NomCompte;
                r.TOTAL = total;
                r.BaseIRPF = e.amounts.baseIRPF.orZero();
                r.TipusIRPF = e.amounts.tipus.orZero();
                r.Retencio = held;
                r.Exempta = e.exempta.orZero();
                for (std::size_t i = 0; i < 4; ++i) {
                    r.Base[i] = e.amounts.base[i].orZero();
                    r.Iva[i] = e.amounts.iva[i].orZero();
                }
                purchases::SaveSettings s;
                s.Exercici = QStringLiteral("2008");
                s.IVACompres = year.IVACompres;
                const purchases::SaveOutcome out = purchases::savePurchase(ctx(), s, r);
                ASSERT_EQ(out.affected, 1) << trace;
                saved[out.Ordre] = got;
            });
    ASSERT_GE(saved.size(), 16u);
    books::OMPLE_DIARI_Compres(ctx());
    const std::map<qint32, shell::Breakdown> book = journal("H");
    ASSERT_EQ(book.size(), saved.size());
    for (const auto &[ordre, parts] : saved) {
        const shell::Breakdown &row = book.at(ordre);
        EXPECT_EQ(row.base, parts.base) << ordre;
        EXPECT_EQ(row.iva, parts.iva) << ordre;
    }
}

} // namespace
