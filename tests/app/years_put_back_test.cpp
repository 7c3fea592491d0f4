// A year folder put in place by hand while the company went on working:
// from the opening's own backup, taken before the year's invoices, after
// another year collected some of them; from a backup whose treasury
// collected more than the portfolio says; from another installation. The
// next opening tells what the company holds that the folder contradicts,
// once; every invoice's row owes its total less every year's collections;
// a new invoice, received invoice or billing document of the year takes no
// number the company holds, also with the year holding its highest numbers
// away, or another year's treasury put in place while the year is open; the
// year's deletion names the collections of invoices it no longer holds; an
// invoice deleted after the copy was made comes back with its receivable or
// payable, one saved without the treasury stays as it is, and one the
// company's record cannot tell about is told.
#include "tests/app/company_steps.h"

#include "billing/document_save.h"
#include "books/ledger.h"
#include "platform/text/paths.h"
#include "purchases/purchase_save.h"
#include "queries/invoice_deletion.h"
#include "shell/common/billing_documents.h"
#include "shell/common/document_numbers.h"
#include "shell/common/save_refused.h"
#include "shell/companies/other_years.h"
#include "shell/companies/repair.h"
#include "shell/companies/years_put_back.h"
#include "shell/settings/module_settings_company.h"
#include "store/deleted_invoices.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "years/year_currencies.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace companysteps;
using shell::DocumentKind;
using shell::PutBackInvoice;
using shell::YearPutBack;
using treasury::Side;

class YearsPutBackTest : public CompanyStepsTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = CompanyStepsTest::companyOptions();
        o.year = y2025;
        o.billing = billing;
        return o;
    }
    void SetUp() override
    {
        CompanyStepsTest::SetUp();
        if (billing) {
            billing::registerSaveRoutines();
            billing::Verifica_Numeracio(ctxOf(y2025), 2025);
        }
    }
    void TearDown() override
    {
        shell::clearDocumentRoutines();
        CompanyStepsTest::TearDown();
    }

    const QString y2025 = QStringLiteral("2025"), y2026 = QStringLiteral("2026"), y2027 = QStringLiteral("2027");
    bool billing = false;

    fs::path cartera() const { return testCompany.companyFile("cartera.mdb"); }
    // The year's context, in its own currency.
    store::YearContext ctx(const QString &year) const
    {
        store::YearContext c = ctxOf(year);
        c.wholeUnits = shell::YearCurrencies(companyDir()).wholeUnits(year).value_or(false);
        return c;
    }
    static const char *numberField(Side side) { return side == Side::Receivables ? "FrasOut" : "FrasIn"; }
    static QString inOut(Side side) { return side == Side::Receivables ? QStringLiteral("Out") : QStringLiteral("In"); }

    // An issued invoice of the year owed, of total, numbered by the save.
    qint32 owedInvoice(const QString &year, qint64 total, qint32 client = 1) const
    {
        sales::IssuedInvoice inv = invoice(year, 0, false);
        inv.client = client;
        inv.total = inv.base[0] = Currency::fromUnits(total);
        if (billing) {
            inv.numbering = sales::InvoiceNumbering {true, year.toInt(), true};
            shell::DocumentToSave doc;
            doc.kind = DocumentKind::Invoice;
            doc.client = client;
            doc.fecha = inv.data;
            const sales::EntrySaved saved = sales::saveSalesEntry(ctx(year), year, inv, doc);
            EXPECT_EQ(saved.document ? saved.document->number : 0, saved.invoice.Ordre);
            return saved.invoice.Ordre;
        }
        return sales::saveIssuedInvoice(ctx(year), year, inv).Ordre;
    }
    // A received invoice of the year owed, of total (in another context: the year elsewhere).
    qint32 receivedInvoice(const QString &year, qint64 total, const std::optional<store::YearContext> &in = {}) const
    {
        purchases::PurchaseRecord r;
        r.data = Date(year.toInt(), 3, 11);
        r.Proveidor = 1;
        r.NomProveidor = QStringLiteral("Muñoz Hermanos");
        r.number = QStringLiteral("B-%1").arg(total);
        r.TOTAL = r.Base[0] = Currency::fromUnits(total);
        r.Vencimiento = Date(year.toInt(), 4, 11);
        return purchases::savePurchase(in.value_or(ctx(year)), purchaseSettings(year), r).Ordre;
    }
    qint32 rowOf(Side side, const QString &year, qint32 number) const
    {
        return static_cast<qint32>(count(cartera(),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND %1 = ? AND In_Out = ?")
                .arg(QLatin1String(numberField(side))),
            {year, number, inOut(side)}));
    }
    // Posts amount (0: all it owes) of the year's invoice from program's year.
    void settle(const QString &program, Side side, const QString &year, qint32 number, const Currency &amount) const
    {
        const qint32 row = rowOf(side, year, number);
        ASSERT_NE(row, 0);
        ASSERT_EQ(treasury::stageRow(ctx(program), row, amount).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(ctx(program), {side, 1, Date(program.toInt(), 5, 2), program}).posted, 1);
    }
    shell::OpenedYear reopen(const QString &year, int weekday) const
    {
        shell::app().company.yearInUse.reset();
        shell::OpenedYear opened = shell::openFiscalYear(year, weekday);
        EXPECT_EQ(opened.outcome, shell::YearOpening::Opened);
        EXPECT_TRUE(opened.upgrade.empty()) << testsupport::describe(opened.upgrade);
        // Told, as the main window tells it.
        EXPECT_TRUE(shell::putBackSeen(ctxOf(year), opened.putBack).empty());
        return opened;
    }
    void putBack(const QString &year, const fs::path &from) const { putBackAs(Way::Folder, year, from); }
    // The ways people put a year's files back by hand.
    enum class Way {
        Folder, // the folder removed, the copy copied in (its files may take the old inodes)
        InPlace, // each file copied over the one in place: the same inode
        MovedOver, // each file copied beside, then moved over the one in place
        InvoiceFilesAlone, // FrasOUT.mdb and FrasIN.mdb copied over, the treasury kept
    };
    void putBackAs(Way way, const QString &year, const fs::path &from) const
    {
        ASSERT_TRUE(fs::exists(from / "tesorer.mdb"));
        const fs::path to = yearDir(year);
        if (way == Way::Folder) {
            fs::remove_all(to);
            fs::copy(from, to, fs::copy_options::recursive);
            return;
        }
        for (const fs::directory_entry &e : fs::directory_iterator(from)) {
            const fs::path name = e.path().filename();
            if (!e.is_regular_file()
                || (way == Way::InvoiceFilesAlone && name != "FrasOUT.mdb" && name != "FrasIN.mdb"))
                continue;
            if (way == Way::MovedOver) {
                fs::copy_file(e.path(), to / (name.string() + ".copia"), fs::copy_options::overwrite_existing);
                fs::rename(to / (name.string() + ".copia"), to / name);
            } else {
                fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
            }
        }
    }
    // What the portfolio owes of an invoice: its rows' Total less Pendiente.
    Currency owedInPortfolio(Side side, const QString &year, qint32 number) const
    {
        return Currency::fromRaw(count(cartera(),
            QStringLiteral("SELECT coalesce(sum(Total - Pendiente), 0) FROM cartera WHERE Ejercicio = ? AND %1 = ? AND "
                           "In_Out = ?")
                .arg(QLatin1String(numberField(side))),
            {year, number, inOut(side)}));
    }
    // Every invoice of the year (its files as they are now) owes in the
    // portfolio its total less what every listed year's treasury settled of
    // it, each movement at what it took of it (its recorded figure, else its
    // amount); settled in full, it has no row and its flags say so (one
    // collected at entry is left unmarked).
    void expectEveryInvoiceOwesWhatIsLeft(const QString &year) const
    {
        SCOPED_TRACE(year.toStdString());
        for (const Side side : {Side::Receivables, Side::Payables}) {
            const bool issued = side == Side::Receivables;
            dao::Database invoices = dao::Database::open(yearDir(year) / (issued ? "FrasOUT.mdb" : "FrasIN.mdb"));
            dao::Statement st = invoices.prepare(
                QStringLiteral("SELECT Ordre, %1, TOTAL, %2, Marca FROM %3")
                    .arg(QLatin1String(issued ? "Client" : "Proveidor"), QLatin1String(issued ? "Cobrada" : "Pagada"),
                        QLatin1String(issued ? "FrasOut" : "FrasIN")));
            while (st.next()) {
                const qint32 number = st.column(0).toInt(), party = st.column(1).toInt();
                SCOPED_TRACE(number);
                const Currency total = st.column(2).toCurrency();
                Currency settled;
                bool moved = false, byAnother = false;
                for (const QString &holder : listed()) {
                    dao::Database t = dao::Database::open(yearDir(holder) / "tesorer.mdb");
                    dao::Statement m = t.prepare(
                        QStringLiteral("SELECT coalesce(ImporteFra, D - H) FROM movimientos WHERE %1 = ? AND %2 = ? "
                                       "AND coalesce(nullif(Ejercicio, ''), ?) = ?")
                            .arg(QLatin1String(numberField(side)), QLatin1String(issued ? "cliente" : "proveedor")));
                    m.bind({number, party, holder, year});
                    while (m.next()) {
                        settled += issued ? m.column(0).toCurrency() : -m.column(0).toCurrency();
                        moved = true;
                        byAnother = byAnother || holder != year;
                    }
                }
                EXPECT_EQ(owedInPortfolio(side, year, number), total - settled)
                    << "total " << total.toPlainString().toStdString();
                if (moved) {
                    EXPECT_EQ(st.column(3).toBool(), settled == total);
                    // Collected at entry, by its own year in full, it is left unmarked.
                    if (byAnother || settled != total) {
                        EXPECT_NE(st.column(4).toLong(), 0);
                    }
                }
            }
        }
    }
    static const PutBackInvoice *named(const std::vector<PutBackInvoice> &in, store::InvoiceSide side, qint32 number)
    {
        for (const PutBackInvoice &i : in)
            if (i.side == side && i.Ordre == number)
                return &i;
        return nullptr;
    }
    static std::vector<std::pair<QString, Currency>> by(const QString &year, qint64 amount)
    {
        return {{year, Currency::fromUnits(amount)}};
    }
    // The year as its opening of that weekday copied it, copied aside.
    fs::path copiedAside(const QString &year, int weekday) const
    {
        const fs::path aside = testCompany.root() / "copia de Begoña";
        fs::remove_all(aside);
        fs::copy(
            companyDir() / "bkp" / std::to_string(weekday) / year.toStdString(), aside, fs::copy_options::recursive);
        return aside;
    }
    void deleted(queries::InvoiceKind kind, const QString &year, qint32 number) const
    {
        shell::app().company.yearInUse.reset();
        ASSERT_EQ(queries::deleteInvoice(ctx(year), kind, number, year).outcome, queries::InvoiceDeletion::Deleted);
    }
    qint64 deletionsNoted() const
    {
        return count(cartera(), QStringLiteral("SELECT count(*) FROM %1").arg(store::kDeletedTable));
    }
};

// 2025's invoices 1 (1.262) and 2 (300) and its received invoice 1 (200),
// owed; 2026, with its own invoice 1, collected 500 of the first, all of the
// second, and paid 80 of the third. Then 2025's folder was put back from the
// opening's own backup, taken before 2025's invoices. Its next opening tells
// them, naming the years holding their collections, and no later opening
// of either year tells them again; 2025's new invoices take numbers none of them holds, and
// 2026's collections of the old ones count against none of them; 2025's
// deletion names 2026's collections of the invoices it no longer holds.
// With the billing module or without; the folder put back whole (its files
// other files than the record knew) or its files copied over the year's in
// place (the same files, their invoices short of what the company holds).
// A way of putting files back (YearsPutBackTest::Way) as a test's name says it.
std::string wayName(int way, const char *folder)
{
    switch (way) {
    case 1:
        return "FilesCopiedInPlace";
    case 2:
        return "CopiesMovedOver";
    case 3:
        return "InvoiceFilesAlone";
    default:
        return folder;
    }
}

struct HowPutBack {
    bool billing = false;
    int way = 0; // YearsPutBackTest::Way
};
class FolderPutBackFromTheBackupTest : public YearsPutBackTest, public testing::WithParamInterface<HowPutBack> {
protected:
    FolderPutBackFromTheBackupTest() { billing = GetParam().billing; }
};

TEST_P(FolderPutBackFromTheBackupTest, IsToldOnceAndItsNewInvoicesTakeNoNumberHeld)
{
    const fs::path backup = companyDir() / "bkp" / "copia_v4" / "2025";
    ASSERT_TRUE(fs::exists(backup / "FrasOUT.mdb")) << "the first opening made it";
    ASSERT_EQ(owedInvoice(y2025, 1262), 1);
    ASSERT_EQ(owedInvoice(y2025, 300), 2);
    ASSERT_EQ(receivedInvoice(y2025, 200), 1);
    makeYear(y2026);
    ASSERT_EQ(owedInvoice(y2026, 50), 1);
    settle(y2026, Side::Receivables, y2025, 1, Currency::fromUnits(500));
    settle(y2026, Side::Receivables, y2025, 2, Currency());
    settle(y2026, Side::Payables, y2025, 1, Currency::fromUnits(80));
    EXPECT_TRUE(reopen(y2026, 1).putBack.empty());

    putBackAs(static_cast<Way>(GetParam().way), y2025, backup);
    if (billing) // the settings window may have set the next invoice back
        dao::Database::open(testCompany.companyFile("fact.mdb"))
            .execute(QStringLiteral("UPDATE Numeracion_Documentos SET FrasOut = 0 WHERE Ejercicio = 2025"));
    const shell::OpenedYear opened = reopen(y2025, 2);
    ASSERT_EQ(opened.putBack.size(), 1u);
    const YearPutBack &told = opened.putBack.front();
    EXPECT_EQ(told.year, y2025);
    ASSERT_EQ(told.notHeld.size(), 3u);
    const PutBackInvoice *first = named(told.notHeld, store::InvoiceSide::Issued, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->owed, Currency::fromUnits(762));
    EXPECT_EQ(first->settledBy, by(y2026, 500));
    const PutBackInvoice *second = named(told.notHeld, store::InvoiceSide::Issued, 2);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->owed);
    EXPECT_EQ(second->settledBy, by(y2026, 300));
    const PutBackInvoice *bought = named(told.notHeld, store::InvoiceSide::Received, 1);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->owed, Currency::fromUnits(120));
    EXPECT_EQ(bought->settledBy, by(y2026, 80));
    EXPECT_FALSE(told.numbering) << "the counter was set back";
    const QString text = shell::putBackText(opened.putBack);
    for (const char *words : {"2025", "762,00", "cobrado en el ejercicio 2026: 500,00",
             "cobrado en el ejercicio 2026: 300,00", "pagado en el ejercicio 2026: 80,00", "póngala en su sitio"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    EXPECT_TRUE(opened.away.empty());

    // The copy is older than its register's client and supplier: the clerk
    // gives them back before the year's new invoices name them.
    keepOurParties(yearDir(y2025));
    // Its new invoice takes 3, its new received invoice 2: 2026's collection
    // of the old 2025/1 counts against none of them.
    ASSERT_EQ(owedInvoice(y2025, 100), 3);
    ASSERT_EQ(receivedInvoice(y2025, 90), 2);
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 3), Currency::fromUnits(100));
    EXPECT_EQ(owedInPortfolio(Side::Payables, y2025, 2), Currency::fromUnits(90));
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2026, 1), Currency::fromUnits(50));
    expectEveryInvoiceOwesWhatIsLeft(y2025);
    expectEveryInvoiceOwesWhatIsLeft(y2026);
    // A new document of the year takes no number the company holds either.
    if (billing) {
        EXPECT_EQ(shell::nextDocumentNumber(companyDir(), y2025, DocumentKind::Invoice), 4);
    }

    // Told once, whatever the year opened, though 2025's treasury changed since.
    sales::IssuedInvoice collected = invoice(y2025, 0, true);
    collected.numbering->billing = billing;
    collected.numbering->year = 2025;
    EXPECT_EQ(sales::saveIssuedInvoice(ctx(y2025), y2025, collected).Ordre, 4);
    EXPECT_TRUE(reopen(y2026, 3).putBack.empty());
    EXPECT_TRUE(reopen(y2025, 4).putBack.empty());

    shell::app().company.yearInUse.reset();
    const YearDeletion refused = shell::deleteFiscalYear(companyDir(), y2025);
    EXPECT_EQ(refused.outcome, YearDeletion::Outcome::SettledByOtherYears);
    ASSERT_EQ(refused.settled.size(), 3u);
    for (const shell::SettledInvoice &s : refused.settled) {
        EXPECT_FALSE(s.held);
        EXPECT_EQ(s.heldBy, y2026);
    }
    const QString line = shell::settledElsewhereText(refused.settled.front());
    EXPECT_EQ(line.section(QStringLiteral(", cobrada"), 0, 0),
        QStringLiteral("- Ejercicio 2025: factura emitida (apunte 1) que el ejercicio ya no tiene, ")
            + shell::partyWords(store::InvoiceSide::Issued, refused.settled.front().partyName, 1));
    EXPECT_TRUE(line.endsWith(QStringLiteral(", cobrada en el ejercicio 2026: 500,00"))) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, FolderPutBackFromTheBackupTest,
    testing::Values(HowPutBack {false, 0}, HowPutBack {true, 0}, HowPutBack {false, 1}, HowPutBack {false, 2},
        HowPutBack {false, 3}),
    [](const testing::TestParamInfo<HowPutBack> &p) {
        return std::string(p.param.billing ? "Billing" : "NoBilling") + wayName(p.param.way, "");
    });

// 2025's invoices 1 to 3 owed (100, 101, 102); 2026 collected 40 of the first
// and the second in full, and was opened, its backup taking those
// collections; then they were undone, 2026 deleted, made again with an
// invoice 1 of its own, and opened. Its folder put back from the backup, the
// next opening of 2025 finds another treasury than the record knew: it
// tells the rows it set and 2026's own invoice 1 the folder no longer holds,
// and every invoice owes its total less every year's collections, the one
// the folder leaves untouched as before.
// The folder removed and the backup copied in, or the backup's files copied
// over those of the year made again: the same inodes, their invoices all
// there; either way another treasury than the record knew.
class TreasuryPutBackWaysTest : public YearsPutBackTest, public testing::WithParamInterface<int> { };

TEST_P(TreasuryPutBackWaysTest, AFolderWhoseTreasuryCollectedMoreThanThePortfolioSays)
{
    for (const int total : {100, 101, 102})
        owedInvoice(y2025, total);
    makeYear(y2026);
    settle(y2026, Side::Receivables, y2025, 1, Currency::fromUnits(40));
    settle(y2026, Side::Receivables, y2025, 2, Currency());
    reopen(y2026, 1);
    const fs::path backup = companyDir() / "bkp" / "copia_v4" / "2026";
    shell::app().company.yearInUse.reset();
    for (const qint32 number : {1, 2}) {
        const auto id = static_cast<qint32>(count(yearDir(y2026) / "tesorer.mdb",
            QStringLiteral("SELECT Id FROM movimientos WHERE Ejercicio = '2025' AND FrasOut = ?"), {number}));
        const treasury::DeletionResult undone = treasury::deleteMovement(
            ctx(y2026), {id, true, false, treasury::movementsGoing(ctx(y2026), id, y2026)}, y2026);
        ASSERT_TRUE(undone.found);
    }
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2026).outcome, YearDeletion::Outcome::Deleted);
    makeYear(y2026);
    ASSERT_EQ(owedInvoice(y2026, 77), 1);
    reopen(y2026, 1);
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 2), Currency::fromUnits(101));

    putBackAs(static_cast<Way>(GetParam()), y2026, backup);
    const shell::OpenedYear opened = reopen(y2025, 2);
    ASSERT_EQ(opened.putBack.size(), 1u);
    const YearPutBack &told = opened.putBack.front();
    EXPECT_EQ(told.year, y2026);
    ASSERT_EQ(told.notHeld.size(), 1u);
    EXPECT_EQ(told.notHeld.front().year, y2026);
    EXPECT_EQ(told.notHeld.front().owed, Currency::fromUnits(77));
    ASSERT_EQ(told.set.size(), 2u);
    const PutBackInvoice *first = named(told.set, store::InvoiceSide::Issued, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->year, y2025);
    EXPECT_EQ(first->owedBefore, Currency::fromUnits(100));
    EXPECT_EQ(first->owed, Currency::fromUnits(60));
    EXPECT_EQ(first->settledBy, by(y2026, 40));
    EXPECT_EQ(first->partyName, QStringLiteral("Núñez y Peña"));
    const PutBackInvoice *second = named(told.set, store::InvoiceSide::Issued, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->owed, Currency());
    EXPECT_EQ(second->settledBy, by(y2026, 101));
    const QString text = shell::putBackText(opened.putBack);
    EXPECT_TRUE(text.contains(QStringLiteral("debía 101,00 y ahora debe 0,00"))) << text.toStdString();

    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 2), Currency());
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 3), Currency::fromUnits(102));
    expectEveryInvoiceOwesWhatIsLeft(y2025);
    expectEveryInvoiceOwesWhatIsLeft(y2026);
    // 2026's own row of an invoice its folder no longer holds stays, told.
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2026, 1), Currency::fromUnits(77));
    // A clerk cannot collect 2025/2 a second time: it has no row.
    EXPECT_EQ(rowOf(Side::Receivables, y2025, 2), 0);
    EXPECT_TRUE(reopen(y2025, 3).putBack.empty());
    EXPECT_TRUE(reopen(y2026, 4).putBack.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, TreasuryPutBackWaysTest, testing::Values(0, 1),
    [](const testing::TestParamInfo<int> &p) { return wayName(p.param, "FolderCopiedIn"); });

// A company whose 2025 keeps pesetas, 2026 and 2027 euros. 2027 collected 1
// euro of 2025's invoices 2 and 3; then 2026 was worked on in a copy of the
// company in another installation, collecting the rest of invoice 2 and 30
// euros of invoice 3 there, and its folder was copied back. The next opening
// sets 2025's rows from every year's collections, each at what it took in
// pesetas; invoice 1, which nobody collected, owes what it owed.
class FolderFromAnotherInstallationTest : public YearsPutBackTest, public testing::WithParamInterface<int> {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsPutBackTest::companyOptions();
        o.newYear.currency = QStringLiteral("Ptes.");
        return o;
    }
};

TEST_P(FolderFromAnotherInstallationTest, SetsEveryRowFromEveryYearsCollections)
{
    for (const int total : {10000, 20000, 30000})
        owedInvoice(y2025, total);
    makeYear(y2026);
    makeYear(y2027);
    for (const qint32 number : {2, 3})
        settle(y2027, Side::Receivables, y2025, number, Currency::fromUnits(1));
    reopen(y2025, 1);
    const Currency owed3 = owedInPortfolio(Side::Receivables, y2025, 3);

    const fs::path elsewhere = testCompany.root() / "instal·lació de l'Àngels";
    fs::copy(companyDir(), elsewhere, fs::copy_options::recursive);
    store::YearContext there = ctx(y2026);
    there.companyDir = elsewhere;
    there.yearDir = elsewhere / "2026";
    for (const auto &[number, amount] : {std::pair {2, 0}, {3, 30}}) {
        const auto row = static_cast<qint32>(count(elsewhere / "cartera.mdb",
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2025' AND FrasOut = ?"), {number}));
        ASSERT_EQ(treasury::stageRow(there, row, Currency::fromUnits(amount)).outcome, treasury::StageResult::Staged);
    }
    ASSERT_EQ(treasury::postDraft(there, {Side::Receivables, 1, Date(2026, 5, 2), y2026}).posted, 2);
    putBackAs(static_cast<Way>(GetParam()), y2026, elsewhere / "2026");
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 3), owed3) << "nothing of it reached this portfolio";

    const shell::OpenedYear opened = reopen(y2025, 2);
    ASSERT_EQ(opened.putBack.size(), 1u);
    EXPECT_TRUE(opened.putBack.front().notHeld.empty());
    EXPECT_EQ(opened.putBack.front().set.size(), 2u);
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 1), Currency::fromUnits(10000));
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 2), Currency());
    EXPECT_LT(owedInPortfolio(Side::Receivables, y2025, 3), owed3);
    for (const QString &year : {y2025, y2026, y2027})
        expectEveryInvoiceOwesWhatIsLeft(year);
    // Amounts in pesetas, whole: a euro took 166 of each.
    const QString text = shell::putBackText(opened.putBack);
    for (const char *words : {"debía 19.834 y ahora debe 0;", "cobrado en el ejercicio 2027: 166"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    EXPECT_TRUE(reopen(y2026, 3).putBack.empty());
    // A new invoice of 2025 takes a number none of its invoices holds.
    EXPECT_EQ(owedInvoice(y2025, 500), 4);
}

INSTANTIATE_TEST_SUITE_P(Ways, FolderFromAnotherInstallationTest, testing::Values(0, 1, 2),
    [](const testing::TestParamInfo<int> &p) { return wayName(p.param, "FolderCopiedIn"); });

// 2026 paid and collected in full 2025's received invoice 2 and invoice 2,
// as the company's record notes, and 2025's invoice files were put back from
// a copy taken before them; then 2026's folder and 2027's (which holds
// nothing of 2025's) went to a disk not there. A new invoice and received
// invoice of 2025 take 3, past what the record notes of 2026. Where the
// record cannot tell 2026's numbers (one of an older build, keeping none;
// the portfolio put back from a copy, whose record no step trusts), both
// are refused naming 2026 and where it was looked for, nothing written;
// with the folders back, both take a number past what 2026 holds.
enum class RecordLeft { AsNoted, WithoutNumbers, PortfolioCopied };
class YearAwayNumbersTest : public YearsPutBackTest, public testing::WithParamInterface<RecordLeft> { };

TEST_P(YearAwayNumbersTest, ANewInvoiceIsNumberedPastWhatTheRecordNotesOfAYearAwayOrRefused)
{
    ASSERT_EQ(owedInvoice(y2025, 1262), 1);
    ASSERT_EQ(receivedInvoice(y2025, 200), 1);
    const fs::path before = testCompany.root() / "2025 antes";
    fs::create_directory(before);
    for (const char *file : {"FrasOUT.mdb", "FrasIN.mdb"})
        fs::copy_file(yearDir(y2025) / file, before / file);
    ASSERT_EQ(owedInvoice(y2025, 300), 2);
    ASSERT_EQ(receivedInvoice(y2025, 90), 2);
    makeYear(y2026);
    makeYear(y2027);
    settle(y2026, Side::Receivables, y2025, 2, Currency());
    settle(y2026, Side::Payables, y2025, 2, Currency());
    for (const char *file : {"FrasOUT.mdb", "FrasIN.mdb"})
        fs::copy_file(before / file, yearDir(y2025) / file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(rowOf(Side::Receivables, y2025, 2), 0) << "collected in full";

    const RecordLeft left = GetParam();
    if (left == RecordLeft::WithoutNumbers)
        dao::Database::open(cartera()).execute(QStringLiteral("DROP TABLE %1").arg(store::kHighestTable));
    if (left == RecordLeft::PortfolioCopied) {
        fs::copy_file(cartera(), companyDir() / "cartera.copia");
        fs::rename(companyDir() / "cartera.copia", cartera());
    }
    const fs::path away = testCompany.root() / "disco externo";
    fs::create_directory(away);
    for (const QString &year : {y2026, y2027})
        fs::rename(yearDir(year), away / year.toStdString());

    if (left == RecordLeft::AsNoted) {
        EXPECT_EQ(owedInvoice(y2025, 100), 3);
        EXPECT_EQ(receivedInvoice(y2025, 110), 3);
    } else {
        const QString refusal = strings::str(shell::YearAwayForStep).arg(y2026, text::pathText(yearDir(y2026)));
        for (const bool issued : {true, false}) {
            SCOPED_TRACE(issued);
            try {
                (void)(issued ? owedInvoice(y2025, 100) : receivedInvoice(y2025, 110));
                ADD_FAILURE() << "numbered while nothing could tell what 2026 holds";
            } catch (const shell::SaveRefused &e) {
                EXPECT_EQ(e.message(), refusal);
            }
            EXPECT_EQ(count(yearDir(y2025) / (issued ? "FrasOUT.mdb" : "FrasIN.mdb"),
                          QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(issued ? "FrasOut" : "FrasIN"))),
                1);
        }
    }

    for (const QString &year : {y2026, y2027})
        fs::rename(away / year.toStdString(), yearDir(year));
    const qint32 next = left == RecordLeft::AsNoted ? 4 : 3;
    EXPECT_EQ(owedInvoice(y2025, 120), next);
    EXPECT_EQ(receivedInvoice(y2025, 130), next);
}

INSTANTIATE_TEST_SUITE_P(Records, YearAwayNumbersTest,
    testing::Values(RecordLeft::AsNoted, RecordLeft::WithoutNumbers, RecordLeft::PortfolioCopied),
    [](const testing::TestParamInfo<RecordLeft> &p) {
        return std::string(p.param == RecordLeft::AsNoted ? "AsNoted"
                : p.param == RecordLeft::WithoutNumbers   ? "WithoutNumbers"
                                                          : "PortfolioCopied");
    });

// 2025 open in this program with its invoice 1 and received invoice 1. In
// a copy of the company in another installation, 2025 took its invoice 2
// and received invoice 2 and 2026 settled both in full; 2026's files were
// then copied back over those here while 2025 stays open (each file copied
// over the one in place, keeping its inode; or copied beside and moved
// over it). This company's record knows nothing of what that treasury
// holds: the next new invoice and received invoice of 2025 see that it is
// not the file the record knows (by its mark; by its stamp as the last
// opening read it, where the record is of an older build keeping no marks),
// read it and take 3. They leave the record as it was, and the next opening
// reads 2026 again as put in place by hand.
struct WhilePutBack {
    int way = 0; // YearsPutBackTest::Way
    bool marksKept = true;
};
class TreasuryPutBackWhileOpenTest : public YearsPutBackTest, public testing::WithParamInterface<WhilePutBack> { };

TEST_P(TreasuryPutBackWhileOpenTest, ANewInvoiceTakesNoNumberThatTreasuryHolds)
{
    ASSERT_EQ(owedInvoice(y2025, 1262), 1);
    ASSERT_EQ(receivedInvoice(y2025, 200), 1);
    makeYear(y2026);
    reopen(y2025, 1);
    if (!GetParam().marksKept)
        dao::Database::open(cartera()).execute(QStringLiteral("DROP TABLE %1").arg(store::kMarksTable));

    const fs::path elsewhere = testCompany.root() / "còpia de la Núria";
    fs::copy(companyDir(), elsewhere, fs::copy_options::recursive);
    store::YearContext there = ctx(y2025);
    there.companyDir = elsewhere;
    there.yearDir = elsewhere / "2025";
    ASSERT_EQ(sales::saveIssuedInvoice(there, y2025, invoice(y2025, 1, false)).Ordre, 2);
    ASSERT_EQ(receivedInvoice(y2025, 90, there), 2);
    there.yearDir = elsewhere / "2026";
    for (const Side side : {Side::Receivables, Side::Payables}) {
        const auto row = static_cast<qint32>(count(elsewhere / "cartera.mdb",
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2025' AND %1 = 2 AND In_Out = ?")
                .arg(QLatin1String(numberField(side))),
            {inOut(side)}));
        ASSERT_EQ(treasury::stageRow(there, row, Currency()).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(there, {side, 1, Date(2026, 5, 2), y2026}).posted, 1);
    }
    putBackAs(static_cast<Way>(GetParam().way), y2026, elsewhere / "2026");

    EXPECT_EQ(owedInvoice(y2025, 100), 3);
    EXPECT_EQ(receivedInvoice(y2025, 110), 3);

    reopen(y2025, 2);
    dao::Database db = dao::Database::open(cartera());
    for (const bool issued : {true, false})
        EXPECT_EQ(store::recordedHighestOf(db, QStringLiteral("main"), cartera(), issued, y2025, y2026),
            std::optional<qint32>(2));
    EXPECT_EQ(owedInvoice(y2025, 120), 4);
    EXPECT_EQ(receivedInvoice(y2025, 130), 4);
}

INSTANTIATE_TEST_SUITE_P(Ways, TreasuryPutBackWhileOpenTest,
    testing::Values(WhilePutBack {1, true}, WhilePutBack {2, true}, WhilePutBack {1, false}),
    [](const testing::TestParamInfo<WhilePutBack> &p) {
        return wayName(p.param.way, "") + (p.param.marksKept ? "" : "RecordWithoutMarks");
    });

// An opening killed once its check has told what it found, before the user
// saw its message: the next opening tells it, and once seen no later one.
TEST_F(YearsPutBackTest, AnOpeningKilledBeforeItsMessageTellsItAtTheNextOpening)
{
    for (const int total : {100, 101})
        owedInvoice(y2025, total);
    makeYear(y2026);
    settle(y2026, Side::Receivables, y2025, 2, Currency());
    reopen(y2026, 1);
    const fs::path backup = companyDir() / "bkp" / "copia_v4" / "2026";
    settle(y2026, Side::Receivables, y2025, 1, Currency::fromUnits(30));
    reopen(y2025, 1);
    // 2026 put back from before its collection of 2025/1, over its files in place.
    putBackAs(Way::InPlace, y2026, backup);

    shell::app().company.yearInUse.reset();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const shell::OpenedYear opened = shell::openFiscalYear(y2025, 2);
        std::raise(opened.putBack.empty() ? SIGTERM : SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child's opening told nothing";
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 1), Currency::fromUnits(100)) << "the rows were set";

    const shell::OpenedYear opened = reopen(y2025, 3);
    ASSERT_EQ(opened.putBack.size(), 1u);
    const PutBackInvoice *first = named(opened.putBack.front().set, store::InvoiceSide::Issued, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->owedBefore, Currency::fromUnits(70));
    EXPECT_EQ(first->owed, Currency::fromUnits(100));
    EXPECT_TRUE(shell::putBackText(opened.putBack).contains(QStringLiteral("debía 70,00 y ahora debe 100,00")));
    EXPECT_TRUE(reopen(y2025, 4).putBack.empty());
    EXPECT_TRUE(reopen(y2026, 5).putBack.empty());
}

// 2025's invoices 1 (1.262) and 2 (500) and its received invoice 1 (200),
// owed, and its invoice 3 (180) collected at entry; 2026 collected 500 of
// the first. 2025 opened, its backup copied aside; then invoices 2 and 3 and
// the received invoice deleted, and 2025's copy put back each way. The next
// opening gives the owed ones their rows back, owing their totals (nobody
// collected or paid any of them), and says so until the user has seen it;
// the first invoice still owes what 2026 left of it. Invoice 3 is collected
// again where its treasury came back with it; alone, its file brings it
// back owing its total.
class DeletedInvoicePutBackTest : public YearsPutBackTest, public testing::WithParamInterface<int> { };

TEST_P(DeletedInvoicePutBackTest, ComesBackWithItsRowOwingWhatEveryYearLeaves)
{
    const bool treasuryBack = static_cast<Way>(GetParam()) != Way::InvoiceFilesAlone;
    ASSERT_EQ(owedInvoice(y2025, 1262), 1);
    ASSERT_EQ(owedInvoice(y2025, 500), 2);
    ASSERT_EQ(receivedInvoice(y2025, 200), 1);
    ASSERT_EQ(sales::saveIssuedInvoice(ctx(y2025), y2025, invoice(y2025, 80, true)).Ordre, 3);
    makeYear(y2026);
    settle(y2026, Side::Receivables, y2025, 1, Currency::fromUnits(500));
    reopen(y2025, 6);
    const fs::path copy = copiedAside(y2025, 6);
    deleted(queries::InvoiceKind::Issued, y2025, 2);
    deleted(queries::InvoiceKind::Issued, y2025, 3);
    deleted(queries::InvoiceKind::Received, y2025, 1);
    ASSERT_EQ(rowOf(Side::Receivables, y2025, 2), 0);
    ASSERT_EQ(rowOf(Side::Payables, y2025, 1), 0);
    EXPECT_EQ(deletionsNoted(), 3);

    putBackAs(static_cast<Way>(GetParam()), y2025, copy);
    // An opening whose message the user did not see: the next one tells it again.
    shell::app().company.yearInUse.reset();
    ASSERT_EQ(shell::openFiscalYear(y2025, 2).putBack.size(), 1u);
    const shell::OpenedYear opened = reopen(y2025, 3);
    ASSERT_EQ(opened.putBack.size(), 1u);
    const YearPutBack &told = opened.putBack.front();
    EXPECT_EQ(told.year, y2025);
    EXPECT_TRUE(told.notHeld.empty());
    EXPECT_TRUE(told.set.empty());
    EXPECT_TRUE(told.unknown.empty());
    ASSERT_EQ(told.back.size(), treasuryBack ? 2u : 3u);
    const PutBackInvoice *cash = named(told.back, store::InvoiceSide::Issued, 3);
    EXPECT_EQ(cash != nullptr, !treasuryBack);
    const PutBackInvoice *sold = named(told.back, store::InvoiceSide::Issued, 2);
    ASSERT_TRUE(sold);
    EXPECT_EQ(sold->owed, Currency::fromUnits(500));
    EXPECT_FALSE(sold->owedBefore);
    EXPECT_EQ(sold->partyName, QStringLiteral("Núñez y Peña"));
    const PutBackInvoice *bought = named(told.back, store::InvoiceSide::Received, 1);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->owed, Currency::fromUnits(200));
    const QString text = shell::putBackText(opened.putBack);
    for (const char *words : {"se habían borrado después de hacerse la copia",
             "factura emitida (apunte 2), de Núñez y Peña: no estaba en la cartera y ahora debe 500,00",
             "factura recibida (apunte 1), de Muñoz Hermanos: no estaba en la cartera y ahora debe 200,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();

    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 2), Currency::fromUnits(500));
    EXPECT_EQ(owedInPortfolio(Side::Payables, y2025, 1), Currency::fromUnits(200));
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 1), Currency::fromUnits(762));
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 3), treasuryBack ? Currency() : Currency::fromUnits(180));
    EXPECT_EQ(count(yearDir(y2025) / "FrasOUT.mdb", QStringLiteral("SELECT Cobrada FROM FrasOut WHERE Ordre = 3")) != 0,
        treasuryBack);
    expectEveryInvoiceOwesWhatIsLeft(y2025);
    expectEveryInvoiceOwesWhatIsLeft(y2026);
    EXPECT_EQ(deletionsNoted(), 0) << "the notes of invoices back go";
    EXPECT_TRUE(reopen(y2025, 4).putBack.empty());
    EXPECT_TRUE(reopen(y2026, 5).putBack.empty());
    // Back in the portfolio, it is collected as any other.
    settle(y2026, Side::Receivables, y2025, 2, Currency());
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 2), Currency());
}

INSTANTIATE_TEST_SUITE_P(Ways, DeletedInvoicePutBackTest, testing::Values(0, 1, 2, 3),
    [](const testing::TestParamInfo<int> &p) { return wayName(p.param, "FolderCopiedIn"); });

// A company that kept its books without the treasury: 2025's invoices 1 and
// 2 saved so. The treasury switched on and 2025 opened, invoice 3 (500)
// saved owed and 2025 opened again; then invoices 2 and 3 deleted and 2025's copy put back over its
// files. Invoice 3 gets its receivable back; 1 and 2, saved without the
// treasury, stay without one, and nothing is told of them; also where the
// company's files were compacted (cartera.mdb a new file) before the
// deletions.
class UntreasuredPutBackTest : public YearsPutBackTest, public testing::WithParamInterface<bool> {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsPutBackTest::companyOptions();
        o.treasury = false;
        return o;
    }
};

TEST_P(UntreasuredPutBackTest, InvoicesSavedWithoutTheTreasuryStayAsTheyAre)
{
    for (const int i : {200, 300}) {
        sales::IssuedInvoice inv = invoice(y2025, i, false);
        inv.treasury = false;
        sales::saveIssuedInvoice(ctx(y2025), y2025, inv);
    }
    const testsupport::CompanyOptions o = companyOptions();
    ASSERT_TRUE(shell::saveCompanyData({o.name, o.address, o.town, o.postcode, o.nif}, true).treasury.empty());
    reopen(y2025, 5);
    ASSERT_EQ(owedInvoice(y2025, 500), 3);
    reopen(y2025, 6);
    const fs::path copy = copiedAside(y2025, 6);
    if (GetParam()) {
        const shell::MaintenanceRun run = shell::compactFiles(yearDir(y2025), companyDir());
        ASSERT_TRUE(run.ok && !run.refused) << run.error.toStdString();
    }
    deleted(queries::InvoiceKind::Issued, y2025, 2);
    deleted(queries::InvoiceKind::Issued, y2025, 3);

    putBackAs(Way::InPlace, y2025, copy);
    const shell::OpenedYear opened = reopen(y2025, 2);
    ASSERT_EQ(opened.putBack.size(), 1u);
    const YearPutBack &told = opened.putBack.front();
    EXPECT_TRUE(told.unknown.empty());
    EXPECT_TRUE(told.set.empty());
    ASSERT_EQ(told.back.size(), 1u);
    EXPECT_EQ(told.back.front().Ordre, 3);
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 3), Currency::fromUnits(500));
    for (const qint32 number : {1, 2})
        EXPECT_EQ(rowOf(Side::Receivables, y2025, number), 0) << number;
    EXPECT_FALSE(shell::putBackText(opened.putBack).contains(QStringLiteral("apunte 1")));
    EXPECT_EQ(deletionsNoted(), 0);
    EXPECT_TRUE(reopen(y2025, 3).putBack.empty());
}

INSTANTIATE_TEST_SUITE_P(Compacted, UntreasuredPutBackTest, testing::Bool(),
    [](const testing::TestParamInfo<bool> &p) { return p.param ? "AfterACompaction" : "AsSaved"; });

// The record cannot tell: 2025's invoice 2 deleted by a build that noted no
// deletions (its record without the tables), and invoice 3's deletion
// noted with another total than the copy's (changed before it was
// deleted). Put back, both are named for the user to check, left without
// rows, once.
TEST_F(YearsPutBackTest, InvoicesTheRecordCannotTellAboutAreTold)
{
    for (const int total : {300, 500, 700})
        owedInvoice(y2025, total);
    reopen(y2025, 6);
    const fs::path copy = copiedAside(y2025, 6);
    deleted(queries::InvoiceKind::Issued, y2025, 2);
    deleted(queries::InvoiceKind::Issued, y2025, 3);
    {
        dao::Database record = dao::Database::open(cartera());
        record.execute(QStringLiteral("DELETE FROM %1 WHERE Numero = 2").arg(store::kDeletedTable));
        record.execute(QStringLiteral("UPDATE %1 SET Total = Total + 500000").arg(store::kDeletedTable));
        for (const QStringView table : {store::kUntreasuredYearsTable, store::kUntreasuredTable})
            record.execute(QStringLiteral("DROP TABLE ") + table.toString());
    }

    putBackAs(Way::Folder, y2025, copy);
    const shell::OpenedYear opened = reopen(y2025, 2);
    ASSERT_EQ(opened.putBack.size(), 1u);
    const YearPutBack &told = opened.putBack.front();
    EXPECT_TRUE(told.back.empty());
    ASSERT_EQ(told.unknown.size(), 2u);
    const PutBackInvoice *second = named(told.unknown, store::InvoiceSide::Issued, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->total, Currency::fromUnits(500));
    const QString text = shell::putBackText(opened.putBack);
    for (const char *words : {"el programa no puede saber si se borraron", "(apunte 2), de Núñez y Peña: total 500,00",
             "(apunte 3), de Núñez y Peña: total 700,00", "Compruébelas"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    for (const qint32 number : {2, 3})
        EXPECT_EQ(rowOf(Side::Receivables, y2025, number), 0) << number;
    EXPECT_EQ(owedInPortfolio(Side::Receivables, y2025, 1), Currency::fromUnits(300));
    EXPECT_TRUE(reopen(y2025, 3).putBack.empty());
}

// 2025's folder put back from a copy taken before a late invoice: 2026,
// which opened at what 2025 closed with it, opens again at what the copy
// closes once the opening has checked it.
TEST_F(YearsPutBackTest, AYearPutBackByHandIsCarriedAgain)
{
    owedInvoice(y2025, 1262);
    makeYear(y2026);
    const auto opening = [&] {
        books::OMPLE_MAJOR_Clients(ctxOf(y2026), 2026, {});
        return dao::Database::open(yearDir(y2026) / "gest.mdb")
            .scalar(QStringLiteral("SELECT saldo FROM Clients WHERE client = 1"))
            .toCurrency();
    };
    EXPECT_EQ(opening(), Currency::fromUnits(1262));
    const fs::path copy = companyDir() / "copia 2025";
    fs::copy(yearDir(y2025), copy, fs::copy_options::recursive);
    owedInvoice(y2025, 300);
    EXPECT_EQ(opening(), Currency::fromUnits(1562));

    putBack(y2025, copy);
    reopen(y2026, 2);
    EXPECT_EQ(opening(), Currency::fromUnits(1262));
}

} // namespace
