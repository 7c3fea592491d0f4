// A typed total broken down by the issued and the received invoice's own
// breakdowns, against the figures worked by hand the way the books have always
// worked them: the withholding to four decimals added back, the base to four
// decimals, base and each quota rounded once to what the box shows. Those
// parts stand, a cent or a peseta off the total, in euros and pesetas, for
// invoices and credit notes; only where they would exceed a positive total,
// which the save refuses, is the base one shown unit lower. Each breakdown
// then meets the save's checks as they decide: silently, or with the question
// on the difference; and a few of each kind, saved, show in the VAT book's
// journal with the very figures.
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
#include <string>
#include <tuple>

namespace {

using text::Currency;

Currency c(const char *text)
{
    return Currency::parse(QString::fromUtf8(text));
}

std::string plain(Currency v)
{
    return v.toPlainString().toStdString();
}

// num / den (den > 0) to a whole number, halves to even or away from zero.
std::int64_t divided(std::int64_t num, std::int64_t den, bool halfEven)
{
    const std::int64_t a = num < 0 ? -num : num;
    std::int64_t q = a / den;
    const std::int64_t r = a % den;
    if (2 * r > den || (2 * r == den && !(halfEven && q % 2 == 0)))
        ++q;
    return num < 0 ? -q : q;
}

constexpr std::int64_t kHundred = 100 * Currency::Scale; // 100 % as a rate's raw value

struct Parts {
    Currency base, iva, re, held; // held: the withholding as its box shows it
    Currency sum() const { return base + iva + re; }
};

// The parts worked by hand: W = withholding base x percentage to four
// decimals (halves to even), B = (T + W) / (1 + rates) the same, then base and
// quotas of B each rounded to the shown unit (halves away from zero); the
// withholding shown is its exact product so rounded, as its box shows it.
Parts byHand(Currency total, Currency wBase, Currency wPct, Currency iva, Currency re, bool whole)
{
    const std::int64_t unit = whole ? Currency::Scale : 100;
    const std::int64_t w = divided(wBase.raw() * wPct.raw(), kHundred, true);
    const std::int64_t b = divided((total.raw() + w) * kHundred, kHundred + iva.raw() + re.raw(), true);
    const auto shown = [unit](std::int64_t num, std::int64_t den) {
        return Currency::fromRaw(divided(num, den * unit, false) * unit);
    };
    return {shown(b, 1), shown(b * iva.raw(), kHundred), shown(b * re.raw(), kHundred),
        shown(wBase.raw() * wPct.raw(), kHundred)};
}

// What the save's checks decide on a breakdown with VAT, as written for the
// issued and the received invoices alike: a breakdown above a positive total
// refused, none or one cent of difference silent, a credit note's cent
// silent either way, any other difference (a peseta included) asked.
enum class Way { Silent, Question, Refused };
struct Decision {
    Way way = Way::Silent;
    Currency outside; // the base outside VAT the difference becomes
};
Decision decide(const Parts &p, Currency total)
{
    const Currency S = p.sum() - p.held;
    if (S > total && total > Currency())
        return {Way::Refused, {}};
    const Currency d = S - total;
    const bool oneCent = d == Currency::fromRaw(100) || d == Currency::fromRaw(-100);
    if (S != total && !oneCent && !S.isZero())
        return {Way::Question, total - S};
    return {Way::Silent, total - S};
}

const char *wayName(Way w)
{
    return w == Way::Silent ? "silent" : w == Way::Question ? "question" : "refused";
}

// The parts a breakdown must give: the worked ones, but for a total they
// would exceed, where the base is lower by what they exceed it.
Parts expected(const Parts &worked, Currency total, bool whole)
{
    Parts want = worked;
    if (decide(worked, total).way == Way::Refused) {
        const std::int64_t unit = whole ? Currency::Scale : 100;
        const std::int64_t over = (worked.sum() - worked.held - total).raw();
        want.base -= Currency::fromRaw((over + unit - 1) / unit * unit);
    }
    return want;
}

const sales::SlotRates kSales2008 {{c("16"), c("7"), c("4")}, {c("4"), c("1"), c("0,5")}, false};
const sales::SlotRates kSalesNow {{c("21"), c("10"), c("4")}, {c("5,2"), c("1,4"), c("0,5")}, false};

// One total broken down by the issued invoice's breakdown.
struct SalesCase {
    Currency total, wBase, wPct;
    sales::SlotRates rates;
    std::size_t slot = 0;
    bool surcharge = false;
};

struct SalesResult {
    Parts parts;
    sales::SumInput in;
};

SalesResult salesBreakdown(const SalesCase &k)
{
    const bool whole = k.rates.wholeUnits;
    sales::EntryAmounts a;
    a.total = k.total;
    a.baseIRPF = k.wPct.isZero() ? Currency() : shell::asShown(k.wBase, whole);
    a.tipusIRPF = k.wPct;
    EXPECT_TRUE(sales::breakDownTotal(a, k.rates, k.rates.iva[k.slot], k.surcharge));
    SalesResult r;
    for (std::size_t i = 0; i < 3; ++i) {
        r.in.base[i] = a.vatSlots[i].base;
        r.in.iva[i] = a.vatSlots[i].iva;
        r.in.re[i] = a.vatSlots[i].re;
        if (i != k.slot) {
            EXPECT_TRUE(r.in.base[i].isZero() && r.in.iva[i].isZero() && r.in.re[i].isZero());
        }
    }
    r.in.baseIRPF = *a.baseIRPF;
    r.in.retencio = a.retencio;
    r.in.total = k.total;
    r.parts = {r.in.base[k.slot], r.in.iva[k.slot], r.in.re[k.slot], r.in.retencio};
    EXPECT_EQ(a.total, k.total); // the total typed stays
    return r;
}

Way wayOf(sales::SumCheck::Outcome o)
{
    return o == sales::SumCheck::Outcome::Accept ? Way::Silent
        : o == sales::SumCheck::Outcome::Ask     ? Way::Question
                                                 : Way::Refused;
}

::testing::AssertionResult sameParts(const Parts &got, const Parts &want)
{
    if (got.base == want.base && got.iva == want.iva && got.re == want.re && got.held == want.held)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << plain(got.base) << " + " << plain(got.iva) << " + "
                                         << plain(got.re) << " - " << plain(got.held) << ", want " << plain(want.base)
                                         << " + " << plain(want.iva) << " + " << plain(want.re) << " - "
                                         << plain(want.held);
}

// Totals of raw units: every one up to `dense`, then one in `step`, up to `last`.
template <class F> void eachTotal(std::int64_t unit, std::int64_t dense, std::int64_t step, std::int64_t last, F f)
{
    for (std::int64_t n = 1; n <= last; n += n < dense ? 1 : step)
        f(Currency::fromRaw(n * unit));
}

// A few of each kind of breakdown, kept to save.
struct Kept {
    std::map<std::string, int> taken;
    bool take(const std::string &kind) { return taken[kind]++ < 1; }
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
        testsupport::Customer cu;
        cu.nom = QStringLiteral("Cooperativa l´Àncora SCCL");
        cu.RE = true;
        client = testsupport::addCustomer(testCompany.yearDir(), cu);
        testsupport::Supplier s;
        s.nom = QStringLiteral("Peñalara S.L.");
        supplier = testsupport::addSupplier(testCompany.yearDir(), s);
        dao::Database db = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        db.execute(QStringLiteral(
            "INSERT INTO Serveis (Grup, NomGrup, Compte, NomCompte) VALUES (62, 'Servicios', 7, 'Luz')"));
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }

    // The journal's slot rows of one side: entry number to base, VAT and surcharge.
    std::map<qint32, Parts> journal(const char *side) const
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("LLibre.mdb"));
        dao::Recordset r
            = db.openRecordset(QStringLiteral("SELECT Ordre, BaseIVA, IVA, REC FROM Diari WHERE Debe_Haber = ?"),
                dao::RecordsetType::Snapshot, {QString::fromLatin1(side)});
        std::map<qint32, Parts> out;
        for (; !r.eof(); r.moveNext())
            out[r.field(0).toInt()] = {r.field(1).toCurrency(), r.field(2).toCurrency(), r.field(3).toCurrency(), {}};
        return out;
    }

    void saveSales(const SalesCase &k, const SalesResult &r, const std::string &trace)
    {
        sales::IssuedInvoice inv;
        inv.Ordre = nextSale++;
        inv.data = text::Date(2008, 5, 12);
        inv.client = client;
        inv.nomClient = QStringLiteral("COOPERATIVA L´ÀNCORA SCCL");
        inv.descripcio = QString::number(inv.Ordre);
        inv.Grup = 70;
        inv.NomGrup = QStringLiteral("Ingresos");
        inv.Compte = 1;
        inv.NomCompte = QStringLiteral("Ventas");
        inv.total = k.total;
        inv.baseIRPF = r.in.baseIRPF;
        inv.tipusIRPF = k.wPct;
        inv.retencio = r.in.retencio;
        inv.base = r.in.base;
        inv.iva = r.in.iva;
        inv.re = r.in.re;
        inv.tiva = k.rates.iva;
        inv.tre = k.rates.re;
        ASSERT_EQ(sales::saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv).rowsWritten, 1) << trace;
        savedSales[inv.Ordre] = r.parts;
    }

    // One received invoice of the year broken down at slot k, checked as the
    // window's checks decide (a question answered Yes) and, when asked, saved.
    void purchase(const shell::OpenYear &year, std::size_t k, Currency total, Currency wBase, Currency wPct,
        const std::string &trace, bool save)
    {
        const bool whole = year.Moneda == QLatin1String("Ptes.");
        const auto typed = [whole](const QString &text) { return purchases::ShownAmount::read(text, whole); };
        purchases::AmountFields f;
        f.total = typed(shell::formatAmount(total, whole));
        f.baseIRPF = typed(wPct.isZero() ? QStringLiteral("0") : shell::formatAmount(wBase, whole));
        f.tipus = typed(shell::plainNumber(wPct));
        f.retencio = typed(QStringLiteral("0"));
        ASSERT_TRUE(purchases::Desglossa_Total(year, f, shell::formatRate(year.IVACompres[k]), false)) << trace;
        const Parts got {f.base[k].orZero(), f.iva[k].orZero(), {}, f.retencio.orZero()};
        const Parts worked = byHand(total, wBase, wPct, year.IVACompres[k], {}, whole);
        const Parts want = expected(worked, total, whole);
        ASSERT_TRUE(sameParts(got, want)) << trace;
        const Decision d = decide(got, total);
        ASSERT_NE(d.way, Way::Refused) << trace;
        if (!save)
            return;

        purchases::CheckSettings settings;
        settings.year = year;
        settings.monthLocked = [](int) { return false; };
        settings.vatPanelShown = true;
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
        shell::CheckOutcome out = purchases::Valida_Apunt(ctx(), settings, e);
        ASSERT_EQ(out.question == shell::EntryQuestion::Difference, d.way == Way::Question) << trace;
        if (d.way == Way::Question) {
            shell::CheckAnswers yes;
            yes.difference = true;
            out = purchases::Valida_Apunt(ctx(), settings, e, yes);
        }
        ASSERT_TRUE(out.ok()) << trace;
        ASSERT_EQ(e.exempta.orZero(), d.outside) << trace;

        purchases::PurchaseRecord r;
        r.data = text::Date(2008, 3, 15);
        r.Proveidor = supplier;
        r.NomProveidor = e.proveidor;
        r.number = QStringLiteral("-");
        r.Grup = e.expenseAccount->Grup;
        r.NomGrup = e.expenseAccount->NomGrup;
        r.Compte = e.expenseAccount->Compte;
        r.NomCompte = e.expenseAccount->NomCompte;
        r.TOTAL = total;
        r.BaseIRPF = e.amounts.baseIRPF.orZero();
        r.TipusIRPF = e.amounts.tipus.orZero();
        r.Retencio = got.held;
        r.Exempta = e.exempta.orZero();
        for (std::size_t i = 0; i < 4; ++i) {
            r.Base[i] = e.amounts.base[i].orZero();
            r.Iva[i] = e.amounts.iva[i].orZero();
        }
        purchases::SaveSettings s;
        s.Exercici = QStringLiteral("2008");
        s.IVACompres = year.IVACompres;
        const purchases::SaveOutcome saved = purchases::savePurchase(ctx(), s, r);
        ASSERT_EQ(saved.affected, 1) << trace;
        savedPurchases[saved.Ordre] = got;
    }

    void expectBooksShowTheSaved()
    {
        books::OMPLE_DIARI_Vendes(ctx());
        books::OMPLE_DIARI_Compres(ctx());
        for (const auto &[side, saved] : {std::pair {"D", &savedSales}, {"H", &savedPurchases}}) {
            const std::map<qint32, Parts> book = journal(side);
            ASSERT_EQ(book.size(), saved->size()) << side;
            for (const auto &[ordre, parts] : *saved) {
                const Parts &row = book.at(ordre);
                EXPECT_EQ(row.base, parts.base) << side << ordre;
                EXPECT_EQ(row.iva, parts.iva) << side << ordre;
                EXPECT_EQ(row.re, parts.re) << side << ordre;
            }
        }
    }

    shell::OpenYear purchaseYear(bool whole) const
    {
        shell::OpenYear y = shell::app().year;
        y.IVACompres = {c("21"), c("10"), c("4"), c("16")};
        y.Moneda = whole ? QStringLiteral("Ptes.") : QStringLiteral("Euros");
        return y;
    }

    qint32 client = 0, supplier = 0, nextSale = 1;
    std::map<qint32, Parts> savedSales, savedPurchases;
};

// The worked figures of the books and the examples, each with the
// parts it must give and how the checks take them.
TEST_F(BreakdownTest, WorkedFiguresAndKnownTotals)
{
    sales::SlotRates pesetas2008 = kSales2008;
    pesetas2008.wholeUnits = true;
    sales::SlotRates pesetasNow = kSalesNow;
    pesetasNow.wholeUnits = true;
    struct Case {
        const char *name;
        const char *total;
        const sales::SlotRates *rates;
        std::size_t slot;
        bool surcharge;
        const char *wBase, *wPct;
        const char *base, *iva, *re, *held;
        Way way;
        const char *outside; // the base outside VAT the checks leave
    };
    const Case cases[] = {
        {"116 at 16 %", "116", &kSales2008, 0, false, "0", "0", "100", "16", "0", "0", Way::Silent, "0"},
        {"100 at 16 % + 4 %", "100", &kSales2008, 0, true, "0", "0", "83,33", "13,33", "3,33", "0", Way::Silent,
            "0,01"},
        {"101 less 15 % of 100", "101", &kSales2008, 0, false, "100", "15", "100", "16", "0", "15", Way::Silent, "0"},
        {"121,72 at 21 % adds up", "121,72", &kSalesNow, 0, false, "0", "0", "100,60", "21,12", "0", "0", Way::Silent,
            "0"},
        {"2,77 at 21 % + 5,2 % less 15 % of 2,77", "2,77", &kSalesNow, 0, true, "2,77", "15", "2,52", "0,53", "0,13",
            "0,42", Way::Silent, "0,01"},
        {"475,60 at 21 % + 5,2 % less 7 % of 2.889,08", "475,60", &kSalesNow, 0, true, "2889,08", "7", "537,11",
            "112,79", "27,93", "202,24", Way::Silent, "0,01"},
        {"50 at 10 % less 19 % of 50", "50", &kSalesNow, 1, false, "50", "19", "54,09", "5,41", "0", "9,50",
            Way::Silent, "0"},
        {"credit note -2.192,43 at 21 % + 5,2 %", "-2192,43", &kSalesNow, 0, true, "0", "0", "-1737,27", "-364,83",
            "-90,34", "0", Way::Silent, "0,01"},
        {"credit note -100 at 16 % + 4 %", "-100", &kSales2008, 0, true, "0", "0", "-83,33", "-13,33", "-3,33", "0",
            Way::Silent, "-0,01"},
        // Parts above a positive total: the base gives the cent.
        {"0,49 at 21 %", "0,49", &kSalesNow, 0, false, "0", "0", "0,40", "0,09", "0", "0", Way::Silent, "0"},
        {"1,18 at 4 % + 0,5 %", "1,18", &kSalesNow, 2, true, "0", "0", "1,12", "0,05", "0,01", "0", Way::Silent, "0"},
        // A peseta is no cent: the difference is asked.
        {"3 pesetas at 21 % + 5,2 %", "3", &pesetasNow, 0, true, "0", "0", "2", "0", "0", "0", Way::Question, "1"},
        {"100 pesetas at 16 % + 4 %", "100", &pesetas2008, 0, true, "0", "0", "83", "13", "3", "0", Way::Question, "1"},
        {"163.071 pesetas at 21 % + 5,2 %", "163071", &pesetasNow, 0, true, "0", "0", "129216", "27135", "6719", "0",
            Way::Question, "1"},
        {"1.160 pesetas at 16 %", "1160", &pesetas2008, 0, false, "0", "0", "1000", "160", "0", "0", Way::Silent, "0"},
        {"credit note -100 pesetas at 16 % + 4 %", "-100", &pesetas2008, 0, true, "0", "0", "-83", "-13", "-3", "0",
            Way::Question, "-1"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const SalesCase sc {c(k.total), c(k.wBase), c(k.wPct), *k.rates, k.slot, k.surcharge};
        const SalesResult r = salesBreakdown(sc);
        EXPECT_TRUE(sameParts(r.parts, {c(k.base), c(k.iva), c(k.re), c(k.held)}));
        const sales::SumCheck sums = sales::checkSums(r.in);
        EXPECT_STREQ(wayName(wayOf(sums.outcome)), wayName(k.way));
        EXPECT_EQ(shell::asShown(sums.baseNoAplicable, k.rates->wholeUnits), c(k.outside));
        saveSales(sc, r, k.name);
    }

    // The received invoice's worked figures at 21 %.
    struct Received {
        const char *total, *wBase, *wPct, *base, *iva, *held;
    };
    const shell::OpenYear year = purchaseYear(false);
    for (const Received &k : {Received {"121", "0", "0", "100", "21", "0"},
             Received {"100", "0", "0", "82,64", "17,36", "0"}, Received {"106", "100", "15", "100", "21", "15"}}) {
        SCOPED_TRACE(k.total);
        purchases::AmountFields f;
        f.total = purchases::ShownAmount::read(QString::fromUtf8(k.total), false);
        f.baseIRPF = purchases::ShownAmount::read(QString::fromUtf8(k.wBase), false);
        f.tipus = purchases::ShownAmount::read(QString::fromUtf8(k.wPct), false);
        ASSERT_TRUE(purchases::Desglossa_Total(year, f, QStringLiteral("21"), false));
        EXPECT_EQ(f.base[0].text, shell::formatAmount(c(k.base), false));
        EXPECT_EQ(f.iva[0].text, shell::formatAmount(c(k.iva), false));
        EXPECT_EQ(f.retencio.orZero(), c(k.held));
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_EQ(f.base[i].text + f.iva[i].text, QStringLiteral("00"));
        purchase(year, 0, c(k.total), c(k.wBase), c(k.wPct), k.total, true);
    }
    expectBooksShowTheSaved();
}

// Totals in euros up to 2.000,00 and in pesetas up to 200.000, invoices and
// credit notes, at every rate with and without surcharge, without withholding
// and with 7, 15 and 19 %: each breakdown against the parts worked by hand,
// each taken by the checks as they decide; one of each kind saved.
TEST_F(BreakdownTest, SampledTotalsGiveTheWorkedPartsAndTheChecksDecision)
{
    Kept kept;
    std::map<std::string, int> seen;
    for (const bool whole : {false, true}) {
        sales::SlotRates rates = kSalesNow;
        rates.wholeUnits = whole;
        const std::int64_t unit = whole ? Currency::Scale : 100;
        const std::int64_t last = whole ? 200000 : 200000; // 2.000,00 euros, 200.000 pesetas
        for (const char *pct : {"0", "7", "15", "19"})
            eachTotal(unit, 300, 211, last, [&](Currency positive) {
                for (const Currency total : {positive, -positive})
                    for (std::size_t k = 0; k < 3; ++k)
                        for (const bool surcharge : {false, true}) {
                            const Currency wPct = c(pct);
                            // The withholding base: the total, or nothing without withholding.
                            const Currency wBase = wPct.isZero() ? Currency() : total;
                            const std::string trace = plain(total) + (whole ? " Ptes." : " EUR") + " at "
                                + plain(rates.iva[k]) + (surcharge ? " + RE" : "") + " less " + pct + " %";
                            const SalesCase sc {total, wBase, wPct, rates, k, surcharge};
                            const SalesResult r = salesBreakdown(sc);
                            const Parts worked
                                = byHand(total, wBase, wPct, rates.iva[k], surcharge ? rates.re[k] : Currency(), whole);
                            ASSERT_TRUE(sameParts(r.parts, expected(worked, total, whole))) << trace;
                            const Decision d = decide(r.parts, total);
                            const sales::SumCheck sums = sales::checkSums(r.in);
                            ASSERT_STREQ(wayName(wayOf(sums.outcome)), wayName(d.way)) << trace;
                            ASSERT_NE(d.way, Way::Refused) << trace;
                            ASSERT_EQ(sums.baseNoAplicable, d.outside) << trace;

                            const bool lowered = decide(worked, total).way == Way::Refused;
                            const std::string kind = std::string(whole ? "Ptes." : "EUR")
                                + (total < Currency() ? " credit" : "") + (wPct.isZero() ? "" : " withheld") + " "
                                + (lowered ? "lowered" : wayName(d.way)) + (d.outside.isZero() ? "" : " apart");
                            ++seen[kind];
                            if (kept.take("sales " + kind))
                                saveSales(sc, r, trace);
                        }
                const shell::OpenYear year = purchaseYear(whole);
                for (const Currency total : {positive, -positive})
                    for (std::size_t k = 0; k < 4; ++k) {
                        const Currency wPct = c(pct);
                        const Currency wBase = wPct.isZero() ? Currency() : total;
                        const Parts worked = byHand(total, wBase, wPct, year.IVACompres[k], {}, whole);
                        const bool lowered = decide(worked, total).way == Way::Refused;
                        const std::string kind = std::string(whole ? "Ptes." : "EUR")
                            + (total < Currency() ? " credit" : "") + (wPct.isZero() ? "" : " withheld") + " "
                            + (lowered ? "lowered" : wayName(decide(worked, total).way));
                        purchase(year, k, total, wBase, wPct,
                            "received " + plain(total) + " at " + plain(year.IVACompres[k]) + " less " + pct + " %",
                            kept.take("purchases " + kind));
                    }
            });
    }
    // Every kind is met: the sample is not too thin to show the rule.
    for (const char *kind : {"EUR silent", "EUR silent apart", "EUR lowered", "EUR credit silent apart",
             "EUR withheld silent apart", "EUR withheld lowered", "Ptes. silent", "Ptes. question apart",
             "Ptes. lowered", "Ptes. credit question apart", "Ptes. withheld question apart"})
        EXPECT_GT(seen[kind], 0) << kind;
    expectBooksShowTheSaved();
}

} // namespace
