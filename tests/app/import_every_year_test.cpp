// An import of everything among the company's years, through the program's
// own roads: a year carried to a new company brings its earlier years'
// debts, which the new company's year collects; an older file is refused,
// naming the invoices, where it would leave a collection of an invoice no
// year holds, beside another program collecting too (a child process); and
// invoices another year collected after the export read as their
// collections say, and save again.
#include "tests/app/company_steps.h"

#include "books/ledger.h"
#include "exchange/frmImportar.h"
#include "platform/dao/database.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tab_strip.h"
#include "platform/strings/interface_settings.h"
#include "platform/text/cp1252.h"
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"
#include "queries/invoice_deletion.h"
#include "queries/quick_view.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "shell/common/save_refused.h"
#include "shell/companies/carried_years.h"
#include "store/carried_currencies.h"
#include "store/years_let_go.h"
#include "tests/support/test_rows.h"
#include "treasury/portfolio_overview.h"
#include "years/year_currencies.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

namespace {

using namespace companysteps;
using treasury::Side;

QByteArray readFile(const fs::path &file)
{
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const fs::path &file, const QByteArray &bytes)
{
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ImportEveryYearTest : public CompanyStepsTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = CompanyStepsTest::companyOptions();
        o.billing = true;
        return o;
    }

    // The company made again as 2001, kept in pesetas, and 2002 in euros.
    void pesetasThenEuros()
    {
        testCompany.tearDown();
        testsupport::CompanyOptions o = companyOptions();
        o.year = QStringLiteral("2001");
        o.newYear.currency = QStringLiteral("Ptes.");
        testCompany.build(o);
        keepOurParties(testCompany.yearDir());
        makeYear(QStringLiteral("2002"));
    }

    // The year as its opening sets it up: its files and its currency.
    store::YearContext yearCtx(const QString &year) const
    {
        store::YearContext ctx = ctxOf(year);
        const std::optional<shell::YearSettings> settings = shell::readYearSettings(companyDir(), year);
        ctx.wholeUnits = settings && settings->currency == QLatin1String("Ptes.");
        return ctx;
    }

    fs::path exportOf(const QString &year, const char *name) const
    {
        const fs::path file = testCompany.root() / name;
        exchange::exportYear(yearCtx(year), file,
            {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"),
                QStringLiteral("12345678Z")},
            {}, {});
        return file;
    }

    static exchange::ImportChoice everything() { return {true, false, false, false, QStringLiteral("-")}; }

    // The import of everything as the window runs it: the years whose
    // currency it asks into asked, each answered from inPesetas where it has
    // one (true for pesetas).
    exchange::ImportOutcome importInto(const QString &year, const fs::path &file,
        const std::map<QString, bool> &inPesetas = {}, std::vector<QString> *asked = nullptr) const
    {
        exchange::ImportPlan plan = exchange::checkFile(yearCtx(year), file, everything(), exchange::KeepRows::No);
        if (!plan.clean())
            throw std::runtime_error(exchange::faultsMessage(plan.faults).toStdString());
        const std::vector<QString> questions = exchange::currencyQuestions(yearCtx(year), plan);
        if (asked)
            *asked = questions;
        for (const QString &q : questions)
            if (const auto answer = inPesetas.find(q); answer != inPesetas.end())
                plan.inPesetas[q] = answer->second;
        return exchange::writePlan(yearCtx(year), plan, {});
    }

    // An invoice of year for Núñez y Peña, with its receivable: its number.
    qint32 owedInvoice(const QString &year, int total) const
    {
        sales::IssuedInvoice inv = invoice(year, 0, false);
        inv.total = inv.base[0] = Currency::fromUnits(total);
        return sales::saveIssuedInvoice(yearCtx(year), year, inv).Ordre;
    }

    qint32 rowOf(const QString &year, qint32 number) const
    {
        return static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND FrasOut = ? AND In_Out = 'Out'"),
            {year, number}));
    }

    // The program of year collects amount (0: all it owes) of the invoice of invoiceYear.
    void collect(const QString &year, const QString &invoiceYear, qint32 number, int amount = 0) const
    {
        const store::YearContext ctx = ctxOf(year);
        ASSERT_EQ(treasury::stageRow(ctx, rowOf(invoiceYear, number), Currency::fromUnits(amount)).outcome,
            treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(ctx, {Side::Receivables, 1, Date(year.toInt(), 6, 1), year}).posted, 1);
    }

    // The program of year undoes its collections of the invoice of invoiceYear.
    void undoCollections(const QString &year, const QString &invoiceYear, qint32 number) const
    {
        const store::YearContext ctx = ctxOf(year);
        for (;;) {
            const qint64 id = count(yearDir(year) / "tesorer.mdb",
                QStringLiteral("SELECT coalesce(min(Id), 0) FROM movimientos WHERE Ejercicio = ? AND FrasOut = ?"),
                {invoiceYear, number});
            if (id == 0)
                return;
            ASSERT_TRUE(treasury::deleteMovement(ctx, {static_cast<qint32>(id)}, year).found);
        }
    }

    qint64 flags(const QString &year, qint32 number) const
    {
        return count(yearDir(year) / "FrasOUT.mdb",
            QStringLiteral("SELECT Cobrada * 10 + Marca FROM FrasOut WHERE Ordre = ?"), {number});
    }
    QString owed(const QString &year, qint32 number) const
    {
        return dao::Database::open(testCompany.companyFile("cartera.mdb"))
            .scalar(
                QStringLiteral("SELECT group_concat(Total || ':' || Pendiente) FROM cartera WHERE Ejercicio = ? AND "
                               "FrasOut = ? AND In_Out = 'Out'"),
                {year, number})
            .toString();
    }
    QString numberText(const QString &year, qint32 number) const
    {
        return dao::Database::open(yearDir(year) / "FrasOUT.mdb")
            .scalar(QStringLiteral("SELECT Descripcio FROM FrasOut WHERE Ordre = ?"), {number})
            .toString();
    }

    // Every file of the company, by its path, as bytes' digest.
    std::map<std::string, QByteArray> files() const
    {
        std::map<std::string, QByteArray> out;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(companyDir()))
            if (e.is_regular_file())
                out[e.path().string()] = QCryptographicHash::hash(readFile(e.path()), QCryptographicHash::Sha1).toHex();
        return out;
    }

    // Every collection in any year's treasury is of an invoice its year holds.
    void expectNoCollectionOfAnInvoiceNoYearHolds() const
    {
        for (const char *holder : {"2008", "2009"})
            for (const QString &invoiceYear : {QStringLiteral("2008"), QStringLiteral("2009")}) {
                dao::Database db = dao::Database::open(yearDir(holder) / "tesorer.mdb");
                db.execute(QStringLiteral("ATTACH DATABASE ? AS inv"),
                    {QString::fromStdString((yearDir(invoiceYear) / "FrasOUT.mdb").string())});
                EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM movimientos m WHERE m.FrasOut <> 0 AND "
                                                   "coalesce(nullif(m.Ejercicio, ''), ?) = ? AND NOT EXISTS (SELECT 1 "
                                                   "FROM inv.FrasOut f WHERE f.Ordre = m.FrasOut AND f.Client = "
                                                   "m.cliente)"),
                                {QString::fromLatin1(holder), invoiceYear})
                              .toLong(),
                    0)
                    << holder << " holds a collection of an invoice of " << invoiceYear.toStdString()
                    << " no year holds";
            }
    }

    // An installation of its own: the company made again as year, kept in currency.
    void installation(const QString &year, const QString &currency, const QString &language = QStringLiteral("esp"))
    {
        testCompany.tearDown();
        testsupport::CompanyOptions o = companyOptions();
        o.year = year;
        o.newYear.currency = currency;
        o.language = language;
        testCompany.build(o);
        keepOurParties(testCompany.yearDir());
    }
    // A received invoice of year from Muñoz Hermanos, as the purchases window
    // takes it, and how it saves it with the treasury.
    static purchases::PurchaseRecord bought(const QString &year, int total)
    {
        purchases::PurchaseRecord r;
        r.data = Date(year.toInt(), 11, 5);
        r.Proveidor = 1;
        r.NomProveidor = QStringLiteral("Muñoz Hermanos");
        r.number = QStringLiteral("B-%1").arg(total);
        r.TOTAL = r.Base[0] = Currency::fromUnits(total);
        r.Vencimiento = Date(year.toInt(), 12, 5);
        return r;
    }
    // Such an invoice, owed: its number.
    qint32 owedPurchase(const QString &year, int total) const
    {
        return purchases::savePurchase(yearCtx(year), purchaseSettings(year), bought(year, total)).Ordre;
    }
    // The year opened as the fiscal-year window opens it: its currency the program's.
    store::YearContext opened(const QString &year) const
    {
        shell::app().company.yearInUse.reset();
        EXPECT_EQ(shell::openFiscalYear(year, 1).outcome, shell::YearOpening::Opened);
        return shell::yearContext();
    }
    // The open year collects amount (none: all it owes) of the receivable of
    // the invoice of invoiceYear: the movement's Id.
    qint32 collected(const QString &invoiceYear, qint32 number, Currency amount = {}) const
    {
        const store::YearContext ctx = shell::yearContext();
        const QString year = ctx.year();
        EXPECT_EQ(treasury::stageRow(ctx, rowOf(invoiceYear, number), amount).outcome, treasury::StageResult::Staged);
        EXPECT_EQ(treasury::postDraft(ctx, {Side::Receivables, 1, Date(year.toInt(), 6, 1), year}).posted, 1);
        return static_cast<qint32>(
            count(ctx.yearDir / "tesorer.mdb", QStringLiteral("SELECT max(Id) FROM movimientos")));
    }
    // Every figure the open year's windows show of the portfolio, the bank and
    // the ledgers, and the register's opening balances, as text.
    std::vector<std::string> figures() const
    {
        const store::YearContext ctx = shell::yearContext();
        std::vector<std::string> out;
        const auto put = [&](const char *what, const QStringList &texts) {
            out.push_back(std::string(what) + ": " + texts.join(QStringLiteral(", ")).toStdString());
        };
        const auto shown
            = [](const std::optional<Currency> &a) { return a ? shell::Format_Import(*a) : QStringLiteral("-"); };
        for (const Side side : {Side::Receivables, Side::Payables}) {
            QStringList lines, staged, overview;
            for (const treasury::PortfolioLine &l : treasury::pendingLines(ctx, side, std::nullopt))
                lines << shell::Format_Import(l.amount);
            for (const treasury::PortfolioLine &l : treasury::draftLines(ctx, side))
                staged << shell::Format_Import(l.amount);
            if (const std::optional<Currency> total = treasury::draftTotal(ctx, side))
                staged << shell::Format_Import(*total);
            const treasury::OverviewFill fill
                = treasury::readOverview(ctx, side, nullptr, treasury::OverviewOrder::Date, false);
            for (const treasury::OverviewLine &l : fill.lines)
                overview << shell::Format_Import(l.Total) + u'/' + shell::Format_Import(l.Pendiente);
            overview.sort();
            overview << shown(fill.totals.toCollect) << shown(fill.totals.toPay);
            lines.sort();
            put(side == Side::Receivables ? "to collect" : "to pay", lines);
            put("draft list", staged);
            put("overview", overview);
        }
        const queries::QuickFigures q = queries::quickFigures(ctx, true);
        put("quick view", {q.receivables.text, q.payables.text, q.cashAndBanks.text});
        for (const bool clients : {true, false}) {
            if (clients)
                books::OMPLE_MAJOR_Clients(ctx, ctx.year().toInt(), {});
            else
                books::OMPLE_MAJOR_Proveidors(ctx, ctx.year().toInt(), {});
            QStringList ledger;
            dao::Database db = dao::Database::open(ctx.yearDir / "tesorer.mdb");
            for (dao::Statement st = db.prepare(
                     QStringLiteral("SELECT documento, coalesce(D, 0), coalesce(H, 0) FROM mayor ORDER BY data, Id"));
                 st.next();)
                ledger << st.column(0).toString() + u' ' + shell::Format_Import(st.column(1).toCurrency()) + u'/'
                        + shell::Format_Import(st.column(2).toCurrency());
            ledger.sort();
            put(clients ? "clients' ledger" : "suppliers' ledger", ledger);
            QStringList openings;
            dao::Database gest = dao::Database::open(ctx.yearDir / "gest.mdb");
            for (dao::Statement st = gest.prepare(QStringLiteral("SELECT %1, coalesce(saldo, 0) FROM %2 ORDER BY 1")
                                                      .arg(QLatin1String(clients ? "client" : "proveidor"),
                                                          QLatin1String(clients ? "Clients" : "Proveidors")));
                 st.next();)
                openings << st.column(0).toString() + u' ' + shell::Format_Import(st.column(1).toCurrency());
            put("opening balances", openings);
        }
        return out;
    }
};

// A company of 2025 and 2026 exports 2026: its file carries 2025's receivable
// still owed, a 2025 billing document and its numbering. Imported into a new
// company of 2026 alone, they are there as the file says (and told), the
// receivable collected from 2026 as any other year's; exported again, every
// portfolio and billing line of the file comes back.
TEST_F(ImportEveryYearTest, AYearCarriedToANewCompanyBringsItsEarlierYearsDebtsAndCollectsThem)
{
    testCompany.tearDown();
    testsupport::CompanyOptions o = companyOptions();
    o.year = QStringLiteral("2025");
    testCompany.build(o);
    keepOurParties(testCompany.yearDir());
    const QString y2025 = QStringLiteral("2025"), y2026 = QStringLiteral("2026");
    const qint32 owed2025 = owedInvoice(y2025, 187);
    testsupport::BillingDocument d;
    d.Client = 1;
    d.FrasOut = owed2025;
    d.Fecha = Date(2025, 3, 1);
    d.FormaPago = QStringLiteral("Giro a 30 días");
    d.lines.push_back({QStringLiteral("Tornillería"), 2, Currency::fromUnits(5), 0, Currency::fromUnits(5),
        Currency::fromUnits(10), 21});
    testsupport::addBillingDocument(yearDir(y2025), d);
    dao::Database::open(testCompany.companyFile("fact.mdb"))
        .execute(QStringLiteral("INSERT INTO Numeracion_Documentos (FrasOut, Presupuesto, Ejercicio) VALUES (87, 3, "
                                "2025)"));
    makeYear(y2026);
    owedInvoice(y2026, 126);
    const QByteArray carried = readFile(exportOf(y2026, "2026.dat"));
    const auto companyLines = [](const QByteArray &bytes) {
        QStringList out;
        for (const QByteArray &line : bytes.split('\n'))
            if (line.startsWith("5CAR") || line.startsWith("5FT"))
                out << text::fromCp1252(line);
        out.sort();
        return out;
    };
    ASSERT_EQ(companyLines(carried).filter(QStringLiteral("2025")).size(), 4)
        << "its receivable, document, line and numbering";

    // A new company, of 2026 alone.
    testCompany.tearDown();
    o.year = y2026;
    o.nif = QStringLiteral("87654321X");
    testCompany.build(o);
    keepOurParties(testCompany.yearDir());
    const fs::path file = testCompany.root() / "llevado.dat";
    writeFile(file, carried);
    const exchange::ImportOutcome outcome = importInto(y2026, file);
    EXPECT_EQ(outcome.broughtIn, (std::map<QString, int> {{y2025, 4}}));
    EXPECT_TRUE(outcome.keptOwn.empty());
    EXPECT_EQ(owed(y2025, owed2025), QStringLiteral("1870000:0"));
    EXPECT_EQ(count(testCompany.companyFile("fact.mdb"),
                  QStringLiteral("SELECT count(*) FROM Numeracion_Documentos WHERE Ejercicio = 2025 AND FrasOut = 87")),
        1);
    EXPECT_EQ(companyLines(readFile(exportOf(y2026, "otra vez.dat"))), companyLines(carried));

    // 2026 collects 2025's receivable as any other year's.
    collect(y2026, y2025, owed2025);
    EXPECT_EQ(owed(y2025, owed2025), QString());
    EXPECT_EQ(
        count(yearDir(y2026) / "tesorer.mdb",
            QStringLiteral("SELECT sum(D) FROM movimientos WHERE Ejercicio = '2025' AND FrasOut = ?"), {owed2025}),
        Currency::fromUnits(187).raw());
}

// A company of 2025 and 2026 whose 2025 owes debts of 187 and 300 (two
// of each); 2026's file carries them into a new company of 2026 alone.
// There 2026 collects each 187 in full and 120 of each 300; one collection
// of each deleted as a mistake, the other returned by the bank, leaves its
// debt owing what it owed before it and the bank as before the deletion, or
// as after the return; no 2025 file is made. In the company the file came
// from, the same collections once 2025 is let go (its folder lost): each
// undo takes the movement alone, the bank changed by it, and no row of 2025
// is written; the file imported there again brings the debts back, 2025 no
// longer let go.
TEST_F(ImportEveryYearTest, ACarriedDebtOwesAgainWhenItsCollectionIsUndoneUnlessItsYearWasLetGo)
{
    testCompany.tearDown();
    testsupport::CompanyOptions o = companyOptions();
    o.year = QStringLiteral("2025");
    testCompany.build(o);
    keepOurParties(testCompany.yearDir());
    const QString y2025 = QStringLiteral("2025"), y2026 = QStringLiteral("2026");
    struct Case {
        const char *name;
        int total, amount; // amount 0: all it owes
        bool returned;
        qint32 number = 0; // 2025's invoice
    };
    Case cases[] = {
        {"in full, deleted", 187, 0, false},
        {"in full, returned", 187, 0, true},
        {"in part, deleted", 300, 120, false},
        {"in part, returned", 300, 120, true},
    };
    for (Case &c : cases)
        c.number = owedInvoice(y2025, c.total);
    makeYear(y2026);
    owedInvoice(y2026, 126);
    const QByteArray carried = readFile(exportOf(y2026, "2026.dat"));

    const auto bank = [&] {
        return count(yearDir(y2026) / "tesorer.mdb",
            QStringLiteral("SELECT coalesce(sum(D), 0) - coalesce(sum(H), 0) FROM movimientos WHERE entidad = 1"));
    };
    // 2026's collection of the case's invoice.
    const auto collected = [&](const Case &c) {
        collect(y2026, y2025, c.number, c.amount);
        return static_cast<qint32>(count(yearDir(y2026) / "tesorer.mdb",
            QStringLiteral("SELECT max(Id) FROM movimientos WHERE Ejercicio = ? AND FrasOut = ?"), {y2025, c.number}));
    };
    // The collection deleted or returned, as the statement window does it.
    const auto undo = [&](const Case &c, qint32 id) {
        const store::YearContext ctx = ctxOf(y2026);
        const QString letGo = treasury::invoiceYearLetGo(ctx, id, y2026);
        if (c.returned) {
            EXPECT_EQ(
                treasury::returnMovement(ctx, id, Date(2026, 7, 1), y2026, letGo), treasury::ReturnOutcome::Returned);
            return letGo;
        }
        treasury::MovementDeletion request;
        request.id = id;
        request.asked = treasury::movementsGoing(ctx, id, y2026);
        request.letGo = letGo;
        EXPECT_TRUE(treasury::deleteMovement(ctx, request, y2026).found);
        return letGo;
    };

    // Here, once 2025 is let go.
    std::vector<qint32> ids;
    for (const Case &c : cases)
        ids.push_back(collected(c));
    shell::app().company.yearInUse.reset();
    fs::create_directories(testCompany.root() / "perdido");
    fs::rename(yearDir(y2025), testCompany.root() / "perdido" / "2025");
    ASSERT_EQ(shell::letYearGo(companyDir(), y2025).outcome, YearDeletion::Outcome::Deleted);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(std::string("2025 let go, ") + cases[i].name);
        const qint64 before = bank();
        const qint64 amount = count(yearDir(y2026) / "tesorer.mdb",
            QStringLiteral("SELECT coalesce(D, 0) - coalesce(H, 0) FROM movimientos WHERE Id = ?"), {ids[i]});
        EXPECT_EQ(undo(cases[i], ids[i]), y2025);
        EXPECT_EQ(bank(), before - amount);
        EXPECT_EQ(receivablesOf(y2025), 0);
    }
    // The file imported here again brings 2025's debts back: the company's again, 2025 no more let go.
    EXPECT_TRUE(store::isLetGo(companyDir(), y2025));
    const fs::path again = testCompany.root() / "otra vez.dat";
    writeFile(again, carried);
    importInto(y2026, again);
    EXPECT_EQ(receivablesOf(y2025), 4);
    EXPECT_FALSE(store::isLetGo(companyDir(), y2025));

    // In the new company made by importing the file.
    testCompany.tearDown();
    o.year = y2026;
    o.nif = QStringLiteral("87654321X");
    testCompany.build(o);
    keepOurParties(testCompany.yearDir());
    const fs::path file = testCompany.root() / "llevado.dat";
    writeFile(file, carried);
    importInto(y2026, file);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = owed(y2025, c.number);
        ASSERT_EQ(before, QStringLiteral("%1:0").arg(Currency::fromUnits(c.total).raw()));
        const qint64 bankBefore = bank();
        const qint32 id = collected(c);
        EXPECT_NE(owed(y2025, c.number), before);
        EXPECT_EQ(bank(), bankBefore + Currency::fromUnits(c.amount == 0 ? c.total : c.amount).raw());
        EXPECT_EQ(undo(c, id), QString());
        EXPECT_EQ(owed(y2025, c.number), before);
        EXPECT_EQ(bank(), bankBefore);
    }
    EXPECT_FALSE(fs::exists(yearDir(y2025)));
}

// 2008's older file, and since its export 2009 collected 2008's invoice saved
// after it in full: the import would leave 2009 a collection of an invoice no
// year holds. 2009's file, whose treasury collected part of 2008's invoice,
// since undone there and the invoice deleted: the import would bring back a
// collection of an invoice no year holds. Each refused before anything is
// written, naming the invoice, every file as it was; with the collection
// undone first (the invoice saved again), each goes through.
TEST_F(ImportEveryYearTest, AnOlderFileThatWouldLeaveACollectionOfAnInvoiceNoYearHoldsIsRefusedNamingIt)
{
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");
    makeYear(y2009);
    owedInvoice(y2008, 101);
    const fs::path older2008 = exportOf(y2008, "2008.dat");
    const qint32 later = owedInvoice(y2008, 102);
    collect(y2009, y2008, later);

    std::map<std::string, QByteArray> before = files();
    try {
        importInto(y2008, older2008);
        ADD_FAILURE() << "imported";
    } catch (const exchange::ImportRefused &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
            strings::str(9987) + u'\n'
                + strings::str(9988).arg(y2008, strings::str(9992).arg(numberText(y2008, later)).arg(later),
                    QStringLiteral("Núñez y Peña"), y2009, QStringLiteral("102,00")));
    }
    EXPECT_EQ(files(), before);
    undoCollections(y2009, y2008, later);
    EXPECT_NO_THROW(importInto(y2008, older2008));
    EXPECT_EQ(count(yearDir(y2008) / "FrasOUT.mdb", QStringLiteral("SELECT count(*) FROM FrasOut")), 1);
    expectNoCollectionOfAnInvoiceNoYearHolds();

    // 2009's treasury collects 50 of 2008's invoice 2; its file is taken.
    const qint32 second = owedInvoice(y2008, 200);
    collect(y2009, y2008, second, 50);
    const fs::path file2009 = exportOf(y2009, "2009.dat");
    undoCollections(y2009, y2008, second);
    ASSERT_EQ(queries::deleteInvoice(ctxOf(y2008), queries::InvoiceKind::Issued, second, y2008).outcome,
        queries::InvoiceDeletion::Deleted);
    before = files();
    try {
        importInto(y2009, file2009);
        ADD_FAILURE() << "imported";
    } catch (const exchange::ImportRefused &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
            strings::str(9987) + u'\n'
                + strings::str(9946).arg(y2008, strings::str(9993).arg(second), QStringLiteral("Núñez y Peña"), y2009,
                    QStringLiteral("50,00")));
    }
    EXPECT_EQ(files(), before);
    ASSERT_EQ(owedInvoice(y2008, 200), second);
    EXPECT_NO_THROW(importInto(y2009, file2009));
    EXPECT_EQ(owed(y2008, second), QStringLiteral("2000000:500000"));
    expectNoCollectionOfAnInvoiceNoYearHolds();
}

// 2008's file taken, and since then 2009 collected one of its invoices in
// full and another in part: after the import each owes what its collections
// say, with its row, settled flag and mark as the collection left them
// (settled in full: settled and marked; in part: marked), and each reopened
// saves again.
TEST_F(ImportEveryYearTest, InvoicesAnotherYearCollectedAfterTheExportReadAsTheirCollectionsSayAndSave)
{
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");
    makeYear(y2009);
    const qint32 whole = owedInvoice(y2008, 101), part = owedInvoice(y2008, 102);
    const fs::path older = exportOf(y2008, "2008.dat");
    collect(y2009, y2008, whole);
    collect(y2009, y2008, part, 40);
    importInto(y2008, older);

    EXPECT_EQ(owed(y2008, whole), QString());
    EXPECT_EQ(flags(y2008, whole), -11);
    EXPECT_EQ(owed(y2008, part), QStringLiteral("1020000:400000"));
    EXPECT_EQ(flags(y2008, part), -1);
    for (const qint32 number : {whole, part}) {
        SCOPED_TRACE(number);
        const auto read = sales::readIssuedInvoice(ctxOf(y2008), y2008, number, true);
        ASSERT_TRUE(read && read->marca);
        sales::IssuedInvoice inv = read->inv;
        inv.treasury = true;
        inv.marca = true;
        EXPECT_NO_THROW(sales::saveIssuedInvoice(ctxOf(y2008), y2008, inv));
    }
    EXPECT_EQ(owed(y2008, whole), QString());
    EXPECT_EQ(owed(y2008, part), QStringLiteral("1020000:400000"));

    // The file's own marks where 2009 took back what it had collected.
    undoCollections(y2009, y2008, whole);
    undoCollections(y2009, y2008, part);
    importInto(y2008, older);
    EXPECT_EQ(flags(y2008, whole), 0);
    EXPECT_EQ(owed(y2008, whole), QStringLiteral("1010000:0"));
}

// 2001 kept in pesetas, 2002 in euros: 2002 collected 300 euros of 2001's
// invoice and 2001 16.639 pesetas of 2002's. After 2002's file is imported
// back, each invoice owes its own total less both, each converted into its
// currency first (49.916 pesetas, 100,00 euros), never a figure of the other
// currency taken off as it stands.
TEST_F(ImportEveryYearTest, AfterAnImportEachInvoiceOwesInItsOwnCurrency)
{
    pesetasThenEuros();
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const qint32 ofPesetas = owedInvoice(y2001, 100'000), ofEuros = owedInvoice(y2002, 1'000);
    const auto collection = [&](const QString &holder, const QString &year, qint32 number, Currency amount) {
        testsupport::Movement m;
        m.data = Date(holder.toInt(), 6, 1);
        m.cliente = 1;
        m.FrasOut = number;
        m.Ejercicio = year;
        m.D = amount;
        testsupport::addMovement(yearDir(holder), m);
    };
    collection(y2002, y2001, ofPesetas, Currency::fromUnits(300));
    collection(y2001, y2002, ofEuros, Currency::fromUnits(16'639));
    importInto(y2002, exportOf(y2002, "2002.dat"));
    EXPECT_EQ(owed(y2001, ofPesetas), QStringLiteral("1000000000:499160000"));
    EXPECT_EQ(owed(y2002, ofEuros), QStringLiteral("10000000:1000000"));
}

// 2001 kept in pesetas, 2002 in euros, and 2002 collects (pays) 2001
// invoices in full: 1.234 pesetas are banked as 7,42 euros, which read back
// as 1.235; 1.247 pesetas as 7,49 euros, which read back as 1.246. Every
// count takes what the movement took: 2001's deletion names the 1.234
// (1.247) collected, and a reopened save keeps the invoice settled. 2002's
// own export, whose movements carry no such figure, imported back leaves
// each settled with no row, and each saves again; so does 2001's.
TEST_F(ImportEveryYearTest, ACollectionInFullAcrossCurrenciesStaysSettledThroughAnExportAndBack)
{
    struct Case {
        const char *name;
        Side side;
        int total; // pesetas
        const char *banked; // euros
        qint32 number = 0;
    };
    Case cases[] = {
        {"collected, reading back one above", Side::Receivables, 1'234, "7,42"},
        {"collected, reading back one below", Side::Receivables, 1'247, "7,49"},
        {"paid, reading back one above", Side::Payables, 1'234, "7,42"},
        {"paid, reading back one below", Side::Payables, 1'247, "7,49"},
    };
    pesetasThenEuros();
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    shell::app().company.yearInUse.reset(); // at the fiscal-year window: 2001 may be deleted
    const store::YearContext c2001 = yearCtx(y2001), c2002 = yearCtx(y2002);
    const purchases::SaveSettings settings = purchaseSettings(y2001);
    const auto issued = [](const Case &k) { return k.side == Side::Receivables; };
    const auto field = [&](const Case &k) { return QLatin1String(issued(k) ? "FrasOut" : "FrasIn"); };
    const auto rows = [&](const Case &k) {
        return count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = '2001' AND %1 = ? AND In_Out = ?")
                .arg(field(k)),
            {k.number, QString(QLatin1String(issued(k) ? "Out" : "In"))});
    };
    // Settled in full as its flags say: settled and marked.
    const auto settledFlags = [&](const Case &k) {
        return count(yearDir(y2001) / (issued(k) ? "FrasOUT.mdb" : "FrasIN.mdb"),
                   QStringLiteral("SELECT %1 * 10 + Marca FROM %2 WHERE Ordre = ?")
                       .arg(QLatin1String(issued(k) ? "Cobrada" : "Pagada"),
                           QLatin1String(issued(k) ? "FrasOut" : "FrasIN")),
                   {k.number})
            == -11;
    };
    // What 2002's movement of the invoice banked, and what it recorded it took (D - H, in pesetas).
    const auto movement = [&](const Case &k) {
        dao::Database db = dao::Database::open(yearDir(y2002) / "tesorer.mdb");
        dao::Statement st
            = db.prepare(QStringLiteral("SELECT D + H, ImporteFra FROM movimientos WHERE Ejercicio = '2001' AND %1 = ?")
                             .arg(field(k)));
        st.bind({k.number});
        std::string out;
        while (st.next())
            out += shell::formatAmount(st.column(0).toCurrency(), false).toStdString() + " took "
                + (st.column(1).isNull() ? std::string("-")
                                         : shell::formatAmount(st.column(1).toCurrency(), true).toStdString());
        return out;
    };
    const auto expected = [&](const Case &k) {
        const Currency took = Currency::fromUnits(issued(k) ? k.total : -k.total);
        return std::string(k.banked) + " took " + shell::formatAmount(took, true).toStdString();
    };

    for (Case &k : cases) {
        k.number = issued(k) ? owedInvoice(y2001, k.total)
                             : purchases::savePurchase(c2001, settings, bought(y2001, k.total)).Ordre;
        const qint32 row = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2001' AND %1 = ? AND In_Out = ?").arg(field(k)),
            {k.number, QString(QLatin1String(issued(k) ? "Out" : "In"))}));
        ASSERT_EQ(treasury::stageRow(c2002, row, Currency()).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(c2002, {k.side, 1, Date(2002, 2, 1), y2002}).settled, 1);
        ASSERT_EQ(movement(k), expected(k)) << k.name;
    }

    const auto expectSettledInFull = [&](const char *when) {
        SCOPED_TRACE(when);
        // 2001's deletion names each collection at what it took.
        const YearDeletion refused = shell::deleteFiscalYear(companyDir(), y2001);
        EXPECT_EQ(refused.outcome, YearDeletion::Outcome::SettledByOtherYears);
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            EXPECT_EQ(rows(k), 0);
            EXPECT_TRUE(settledFlags(k));
            const auto named = std::find_if(refused.settled.begin(), refused.settled.end(), [&](const auto &s) {
                return s.Ordre == k.number
                    && s.side == (issued(k) ? store::InvoiceSide::Issued : store::InvoiceSide::Received);
            });
            ASSERT_NE(named, refused.settled.end());
            EXPECT_EQ(named->amount, Currency::fromUnits(k.total));
            const QString line = shell::settledElsewhereText(*named);
            EXPECT_TRUE(
                line.endsWith(QStringLiteral("ejercicio 2002: %1").arg(shell::formatAmount(named->amount, true))))
                << line.toStdString();
            // Reopened in 2001 and saved again, it stays settled.
            if (issued(k)) {
                const auto read = sales::readIssuedInvoice(c2001, y2001, k.number, true);
                ASSERT_TRUE(read && read->marca);
                sales::IssuedInvoice inv = read->inv;
                inv.treasury = true;
                inv.marca = true;
                EXPECT_NO_THROW(sales::saveIssuedInvoice(c2001, y2001, inv));
            } else {
                const auto read = purchases::readStoredPurchase(c2001, settings, QString::number(k.number));
                ASSERT_TRUE(read && read->Marca == -1);
                purchases::PurchaseRecord again = bought(y2001, k.total);
                again.Ordre = k.number;
                again.payment = purchases::Payment::FromPortfolio;
                again.asRead = read->asRead;
                EXPECT_NO_THROW(purchases::savePurchase(c2001, settings, again));
            }
            EXPECT_EQ(rows(k), 0);
            EXPECT_TRUE(settledFlags(k));
        }
    };
    expectSettledInFull("collected");

    // The exchange file has no room for what a movement took: brought back,
    // each records it again.
    importInto(y2002, exportOf(y2002, "2002.dat"));
    for (const Case &k : cases)
        EXPECT_EQ(movement(k), expected(k)) << k.name;
    expectSettledInFull("2002's own export imported back");
    importInto(y2001, exportOf(y2001, "2001.dat"));
    expectSettledInFull("2001's own export imported back");
}

// A collection in full from 2002 of a 2001 invoice of 1.234 pesetas whose
// movement carries no figure of what it took (a file of 2002 imported while
// the company had no 2001): its 7,42 euros read back as 1.235. Counted so,
// the invoice would have been collected above its total and its save
// refused; a unit above for each movement so counted is the total, all it
// owed: a reopened save, and the import of 2001's own export, leave it
// settled.
TEST_F(ImportEveryYearTest, ACollectionInFullWithoutItsFigureReadsAsTheTotalNotAboveIt)
{
    pesetasThenEuros();
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const qint32 number = owedInvoice(y2001, 1'234);
    const store::YearContext c2002 = yearCtx(y2002);
    ASSERT_EQ(treasury::stageRow(c2002, rowOf(y2001, number), Currency()).outcome, treasury::StageResult::Staged);
    ASSERT_EQ(treasury::postDraft(c2002, {Side::Receivables, 1, Date(2002, 2, 1), y2002}).settled, 1);
    testsupport::writeByHand(dao::Database::open(yearDir(y2002) / "tesorer.mdb"),
        QStringLiteral("UPDATE movimientos SET ImporteFra = NULL"));

    const auto read = sales::readIssuedInvoice(yearCtx(y2001), y2001, number, true);
    ASSERT_TRUE(read && read->marca);
    sales::IssuedInvoice inv = read->inv;
    inv.treasury = true;
    inv.marca = true;
    EXPECT_NO_THROW(sales::saveIssuedInvoice(yearCtx(y2001), y2001, inv));
    EXPECT_EQ(owed(y2001, number), QString());
    EXPECT_EQ(flags(y2001, number), -11);

    EXPECT_NO_THROW(importInto(y2001, exportOf(y2001, "2001.dat")));
    EXPECT_EQ(owed(y2001, number), QString());
    EXPECT_EQ(flags(y2001, number), -11);
    // A total lowered below what was banked is still refused.
    const auto again = sales::readIssuedInvoice(yearCtx(y2001), y2001, number, true);
    ASSERT_TRUE(again);
    inv = again->inv;
    inv.treasury = true;
    inv.marca = true;
    inv.total = inv.base[0] = Currency::fromUnits(1'233);
    EXPECT_THROW(sales::saveIssuedInvoice(yearCtx(y2001), y2001, inv), shell::SaveRefused);
}

// A 2001 invoice in pesetas collected (paid) from 2002 in euros, at once or
// a part and then all the rest, each movement without the figure it took (a
// file of 2002 brought in, or movements written before the figure was
// kept): the last banked what the rest converts to, 1.247 pesetas 7,49
// euros, which read back 1.246. Reopened in 2001 and saved unchanged, it
// owes nothing: no row is written, and it reads settled. A part whose
// figure is kept and left a peseta owed still owes it.
TEST_F(ImportEveryYearTest, APesetaInvoiceCollectedInEurosWithoutItsFiguresSavesAgainOwingNothing)
{
    const struct {
        const char *name;
        Side side;
        int total; // pesetas
        std::vector<const char *> parts; // euros typed, each posted alone
        bool rest; // then all it owes
        bool figures; // the figures each took kept
        const char *owed; // Total - Pendiente, pesetas; "" for no row
        qint64 flags; // settled flag * 10 + mark
    } cases[] = {
        {"collected at once, 1.247 by 7,49", Side::Receivables, 1'247, {}, true, false, "", -11},
        {"collected at once, 1.004 by 6,03", Side::Receivables, 1'004, {}, true, false, "", -11},
        {"1,01, then the rest of 1.079 by 6,48", Side::Receivables, 1'247, {"1,01"}, true, false, "", -11},
        {"1,01, then the rest of 836 by 5,02", Side::Receivables, 1'004, {"1,01"}, true, false, "", -11},
        {"paid at once, 1.247 by 7,49", Side::Payables, 1'247, {}, true, false, "", -11},
        {"paid 1,01, then the rest of 836 by 5,02", Side::Payables, 1'004, {"1,01"}, true, false, "", -11},
        {"a part of 5,01 took 834 of 835, its figure kept", Side::Receivables, 835, {"5,01"}, false, true, "1", -1},
    };
    pesetasThenEuros();
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const store::YearContext c2001 = yearCtx(y2001), c2002 = yearCtx(y2002);
    const purchases::SaveSettings settings = purchaseSettings(y2001);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const bool issued = k.side == Side::Receivables;
        const QLatin1String field(issued ? "FrasOut" : "FrasIn");
        const QString In_Out = QLatin1String(issued ? "Out" : "In");
        const qint32 number = issued ? owedInvoice(y2001, k.total)
                                     : purchases::savePurchase(c2001, settings, bought(y2001, k.total)).Ordre;
        const fs::path cartera = testCompany.companyFile("cartera.mdb");
        const auto post = [&](Currency typed) {
            const auto row = static_cast<qint32>(count(cartera,
                QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2001' AND %1 = ? AND In_Out = ?").arg(field),
                {number, In_Out}));
            ASSERT_EQ(treasury::stageRow(c2002, row, typed).outcome, treasury::StageResult::Staged);
            ASSERT_EQ(treasury::postDraft(c2002, {k.side, 1, Date(2002, 2, 1), y2002}).posted, 1);
        };
        for (const char *part : k.parts)
            post(Currency::parse(QString::fromLatin1(part)));
        if (k.rest)
            post(Currency());
        if (!k.figures)
            testsupport::writeByHand(dao::Database::open(yearDir(y2002) / "tesorer.mdb"),
                QStringLiteral("UPDATE movimientos SET ImporteFra = NULL WHERE %1 = ?").arg(field), {number});

        if (issued) {
            const auto read = sales::readIssuedInvoice(c2001, y2001, number, true);
            ASSERT_TRUE(read && read->marca);
            sales::IssuedInvoice inv = read->inv;
            inv.treasury = true;
            inv.marca = true;
            EXPECT_NO_THROW(sales::saveIssuedInvoice(c2001, y2001, inv));
        } else {
            const auto read = purchases::readStoredPurchase(c2001, settings, QString::number(number));
            ASSERT_TRUE(read && read->Marca == -1);
            purchases::PurchaseRecord again = bought(y2001, k.total);
            again.Ordre = number;
            again.payment = purchases::Payment::FromPortfolio;
            again.asRead = read->asRead;
            EXPECT_NO_THROW(purchases::savePurchase(c2001, settings, again));
        }
        const QString owes = dao::Database::open(cartera)
                                 .scalar(QStringLiteral("SELECT group_concat((Total - Pendiente) / 10000) FROM cartera "
                                                        "WHERE Ejercicio = '2001' AND %1 = ? AND In_Out = ?")
                                             .arg(field),
                                     {number, In_Out})
                                 .toString();
        EXPECT_EQ(owes, QString::fromLatin1(k.owed));
        EXPECT_EQ(
            count(yearDir(y2001) / (issued ? "FrasOUT.mdb" : "FrasIN.mdb"),
                QStringLiteral("SELECT %1 * 10 + Marca FROM %2 WHERE Ordre = ?")
                    .arg(QLatin1String(issued ? "Cobrada" : "Pagada"), QLatin1String(issued ? "FrasOut" : "FrasIN")),
                {number}),
            k.flags);
    }
}

// 2001's invoice of 100.000 pesetas collected from 2002 in seven parts, the
// last all that was left (51.542 pesetas, banked as 309,77 euros, which read
// back 51.541), and the part of 12,34 euros returned: it owes that part,
// 2.053 pesetas. 2002's own export imported back gives every movement the
// figure it took again (the return what its part took), not only where they
// settle the invoice in full: it owes the same to the peseta, and the next
// collection of all it owes banks 12,34 euros for those 2.053 and settles it.
TEST_F(ImportEveryYearTest, AnImportGivesEveryMovementBackTheFigureItTook)
{
    pesetasThenEuros();
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const store::YearContext c2002 = yearCtx(y2002);
    const qint32 number = owedInvoice(y2001, 100'000);
    const auto post = [&](Currency typed) {
        ASSERT_EQ(treasury::stageRow(c2002, rowOf(y2001, number), typed).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(c2002, {Side::Receivables, 1, Date(2002, 2, 1), y2002}).posted, 1);
    };
    for (const char *part : {"100", "50", "12,34", "75,55", "33,33", "20,02"})
        post(Currency::parse(QString::fromLatin1(part)));
    post(Currency());
    const fs::path tesorer = yearDir(y2002) / "tesorer.mdb";
    const auto part = static_cast<qint32>(
        count(tesorer, QStringLiteral("SELECT Id FROM movimientos WHERE Ejercicio = '2001' AND FrasOut = ? AND D = ?"),
            {number, Currency::parse(QStringLiteral("12,34"))}));
    ASSERT_EQ(treasury::returnMovement(c2002, part, Date(2002, 3, 1), y2002), treasury::ReturnOutcome::Returned);

    // Each movement: what it banked and what it took, in pesetas.
    const auto figures = [&] {
        dao::Database db = dao::Database::open(tesorer);
        dao::Statement st = db.prepare(QStringLiteral("SELECT D - H, ImporteFra FROM movimientos WHERE Ejercicio = "
                                                      "'2001' AND FrasOut = ? ORDER BY Id"));
        st.bind({number});
        std::vector<std::string> out;
        while (st.next())
            out.push_back(shell::formatAmount(st.column(0).toCurrency(), false).toStdString() + " took "
                + (st.column(1).isNull() ? std::string("-")
                                         : shell::formatAmount(st.column(1).toCurrency(), true).toStdString()));
        return out;
    };
    const auto owes = [&] {
        return count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT (Total - Pendiente) / 10000 FROM cartera WHERE Ejercicio = '2001' AND FrasOut = ? "
                           "AND In_Out = 'Out'"),
            {number});
    };
    const std::vector<std::string> posted = figures();
    ASSERT_EQ(posted.size(), 8u);
    EXPECT_EQ(posted[6], "309,77 took 51.542");
    EXPECT_EQ(posted[7], "-12,34 took -2.053");
    EXPECT_EQ(owes(), 2'053);

    importInto(y2002, exportOf(y2002, "2002.dat"));
    EXPECT_EQ(figures(), posted);
    EXPECT_EQ(owes(), 2'053);

    post(Currency());
    EXPECT_EQ(figures().back(), "12,34 took 2.053");
    EXPECT_EQ(owed(y2001, number), QString());
    EXPECT_EQ(flags(y2001, number), -11);
}

// Another program opens 2009 and collects 2008's invoice saved after the
// older export, leaves the year with the collection standing, and comes back
// to undo it, over and over, while this one imports that file into 2008
// round after round (saving the invoice again after each import that took
// it): a round goes through only while no collection of it stands, and is
// refused otherwise (that program has a year open, or 2009 holds the
// collection, named). Never does any year hold a collection of an invoice
// no year holds.
TEST_F(ImportEveryYearTest, ImportsBesideAnotherProgramCollectingNeverLeaveACollectionOfAnInvoiceNoYearHolds)
{
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");
    makeYear(y2009);
    owedInvoice(y2008, 101);
    const fs::path older = exportOf(y2008, "2008.dat");
    const qint32 later = owedInvoice(y2008, 102);
    shell::app().company.yearInUse.reset(); // this program is at its exchange window, its year closed

    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        int failures = 0;
        bool holding = false; // its collection of the later invoice stands
        char c;
        while (read(stop[0], &c, 1) < 0) {
            try {
                if (shell::openFiscalYear(y2009, 1).outcome == shell::YearOpening::Opened) {
                    const store::YearContext ctx = shell::yearContext();
                    if (!holding) {
                        const qint64 row = dao::Database::open(ctx.companyDir / "cartera.mdb")
                                               .scalar(QStringLiteral("SELECT coalesce(min(Id), 0) FROM cartera WHERE "
                                                                      "Ejercicio = '2008' AND FrasOut = ?"),
                                                   {later})
                                               .toLong();
                        if (row != 0
                            && treasury::stageRow(ctx, static_cast<qint32>(row), Currency()).outcome
                                == treasury::StageResult::Staged)
                            holding
                                = treasury::postDraft(ctx, {Side::Receivables, 1, Date(2009, 6, 1), y2009}).posted > 0;
                    } else {
                        const qint64 id = dao::Database::open(ctx.yearDir / "tesorer.mdb")
                                              .scalar(QStringLiteral("SELECT coalesce(min(Id), 0) FROM movimientos "
                                                                     "WHERE Ejercicio = '2008' AND FrasOut = ?"),
                                                  {later})
                                              .toLong();
                        if (id != 0)
                            treasury::deleteMovement(ctx, {static_cast<qint32>(id)}, y2009);
                        holding = false;
                    }
                }
            } catch (const shell::SaveRefused &) {
            } catch (const dao::Error &e) {
                if (dao::causeOf(e.code()) != dao::Cause::InUse) {
                    std::fprintf(stderr, "other program: %s\n", e.what());
                    ++failures;
                }
            } catch (const std::exception &e) {
                std::fprintf(stderr, "other program: %s\n", e.what());
                ++failures;
            }
            // Back at the company selection, for a while.
            shell::app().company.yearInUse.reset();
            usleep(20000);
        }
        _exit(failures == 0 ? 0 : 3);
    }
    close(stop[0]);
    int inUse = 0, refused = 0, imported = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        try {
            importInto(y2008, older);
            ++imported;
            // Saved again for the next round, as a clerk would.
            EXPECT_EQ(owedInvoice(y2008, 102), later);
        } catch (const shell::CompanyInUse &) {
            ++inUse;
        } catch (const exchange::ImportRefused &e) {
            ++refused;
            EXPECT_NE(QString::fromStdString(e.what()).indexOf(QStringLiteral("102,00")), -1) << e.what();
        } catch (const dao::Error &e) {
            ASSERT_EQ(dao::causeOf(e.code()), dao::Cause::InUse) << e.what();
        }
        expectNoCollectionOfAnInvoiceNoYearHolds();
        usleep(5000);
    }
    close(stop[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a step of the other program failed";
    expectNoCollectionOfAnInvoiceNoYearHolds();
    EXPECT_GT(inUse + refused + imported, 0);
    std::printf(
        "%d rounds refused while 2009 was open, %d naming the collection, %d imported\n", inUse, refused, imported);
}

// A first installation keeps a year (2001 in pesetas, 2001 in euros, or
// 2005) whose invoices of 116.000 and 58.000 (697 and 349 euros) and a
// purchase of 36.400 (219) stay owed; it makes the next two years, and the
// third's file of everything carries those debts to another installation
// that never had the first two years, kept in Catalan in one case. The
// import asks 2001's currency, naming it (unless a year of 2002 or later),
// and its closing box names the currency beside the rows it brought. Both
// installations make the next year and walk it alike: a collection in full,
// one of 50 euros, the first undone, the second returned, 100 euros staged
// and sent back to the pending list; after each step every window's figure
// (the amounts to collect and to pay, the draft list, the overview, the
// quick view, both ledgers, the opening balances) is the first
// installation's. The file imported again asks nothing.
TEST_F(ImportEveryYearTest, AYearCarriedToAnotherInstallationReadsInItsOwnCurrencyEverywhere)
{
    const struct {
        const char *name;
        const char *first, *currency;
        int big, small, bought;
        const char *language;
        std::optional<bool> answer; // the question's answer; none: no question
        const char *quick, *banked; // the quick view's three figures before the walk; what the collection in full banks
    } cases[] = {
        {"2001 in pesetas", "2001", "Ptes.", 116'000, 58'000, 36'400, "cat", true, "1.071,76, 218,77, 0,00", "348,59"},
        {"2001 in euros", "2001", "Euros", 697, 349, 219, "esp", false, "1.072,00, 219,00, 0,00", "349,00"},
        {"2005", "2005", "Euros", 697, 349, 219, "esp", std::nullopt, "1.072,00, 219,00, 0,00", "349,00"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const QString first = QString::fromLatin1(k.first), second = QString::number(first.toInt() + 1),
                      third = QString::number(first.toInt() + 2), fourth = QString::number(first.toInt() + 3);
        // The steps of the fourth year, alike in both installations, and what each leaves shown.
        const auto walk = [&](qint32 big, qint32 small) {
            std::vector<std::vector<std::string>> seen;
            const store::YearContext ctx = opened(fourth);
            seen.push_back(figures());
            const qint32 inFull = collected(first, small);
            EXPECT_EQ(dao::Database::open(ctx.yearDir / "tesorer.mdb")
                          .scalar(QStringLiteral("SELECT D FROM movimientos WHERE Id = ?"), {inFull})
                          .toCurrency(),
                Currency::parse(QString::fromLatin1(k.banked)));
            seen.push_back(figures());
            const qint32 part = collected(first, big, Currency::fromUnits(50));
            seen.push_back(figures());
            treasury::MovementDeletion undo;
            undo.id = inFull;
            undo.asked = treasury::movementsGoing(ctx, inFull, fourth);
            EXPECT_TRUE(treasury::deleteMovement(ctx, undo, fourth).found);
            seen.push_back(figures());
            EXPECT_EQ(treasury::returnMovement(ctx, part, Date(fourth.toInt(), 7, 1), fourth),
                treasury::ReturnOutcome::Returned);
            seen.push_back(figures());
            const qint32 row = rowOf(first, big);
            EXPECT_EQ(treasury::stageRow(ctx, row, Currency::fromUnits(100)).outcome, treasury::StageResult::Staged);
            seen.push_back(figures());
            treasury::unstageRow(ctx, row);
            seen.push_back(figures());
            return seen;
        };

        installation(first, QString::fromLatin1(k.currency), QString::fromLatin1(k.language));
        const qint32 big = owedInvoice(first, k.big), small = owedInvoice(first, k.small);
        owedPurchase(first, k.bought);
        makeYear(second);
        makeYear(third);
        owedInvoice(third, 126);
        // The third year collects part of the first year's: the next year
        // opens without it in either installation.
        opened(third);
        collected(first, big, Currency::fromUnits(100));
        const QByteArray carried = readFile(exportOf(third, "llevado.dat"));
        makeYear(fourth);
        const std::vector<std::vector<std::string>> there = walk(big, small);

        installation(third, QStringLiteral("Euros"), QString::fromLatin1(k.language));
        const fs::path file = testCompany.root() / "llevado.dat";
        writeFile(file, carried);
        std::vector<QString> asked;
        std::map<QString, bool> answers;
        if (k.answer)
            answers[first] = *k.answer;
        const exchange::ImportOutcome outcome = importInto(third, file, answers, &asked);
        EXPECT_EQ(asked, k.answer ? std::vector<QString> {first} : std::vector<QString> {});
        const bool pesetas = QLatin1String(k.currency) == QLatin1String("Ptes.");
        EXPECT_EQ(exchange::closingMessage(outcome, 0),
            strings::str(6611) + QStringLiteral("\n\n")
                + strings::str(9997).arg(first).arg(3).arg(shell::currencyName(pesetas)));
        if (pesetas) {
            EXPECT_EQ(shell::currencyName(true), QStringLiteral("pessetes"));
        }
        EXPECT_EQ(store::carriedCurrencies(companyDir()),
            (std::map<QString, QString> {{first, QString::fromLatin1(k.currency)}}));
        makeYear(fourth);
        const std::vector<std::vector<std::string>> here = walk(big, small);
        ASSERT_EQ(here.size(), there.size());
        for (std::size_t i = 0; i < here.size(); ++i)
            EXPECT_EQ(here[i], there[i]) << "after step " << i;
        EXPECT_NE(std::find(here.front().begin(), here.front().end(), std::string("quick view: ") + k.quick),
            here.front().end());

        // The file imported again asks nothing, the company telling the
        // year's currency now; its safety copy of cartera.mdb holds the
        // note with the rows as they stood, and the year reads as before.
        opened(third);
        std::vector<QString> again;
        EXPECT_EQ(importInto(third, file, {}, &again).currencies, (std::map<QString, bool> {{first, pesetas}}));
        EXPECT_TRUE(again.empty());
        {
            dao::Database copy = dao::Database::open(companyDir() / "_cartera.bck", dao::OpenMode::ReadOnly);
            EXPECT_EQ(store::carriedCurrency(copy, QStringLiteral("main"), first), QString::fromLatin1(k.currency));
        }
        opened(fourth);
        EXPECT_EQ(figures(), here.back());
    }
}

// An installation whose import, by an older build, brought 2001's debts of
// 116.000 and 58.000 pesetas without noting 2001's currency: the overview
// reads them as 174.000 euros. Another program opens 2003 (its opening finds
// 2001's currency unknown, and its user has not answered yet) and stages 50
// of the 58.000; this one opens 2003 and answers pesetas: noted, that staged
// row back in the pending list. The other program then reads 348,59 owed,
// finds nothing to post, and its user's later answer of euros changes
// nothing, told that pesetas stand. The next opening asks nothing.
TEST_F(ImportEveryYearTest, AnAnswerOnACarriedYearsCurrencyReachesAnotherProgramWithTheYearOpen)
{
    const QString y2001 = QStringLiteral("2001"), y2003 = QStringLiteral("2003");
    installation(y2001, QStringLiteral("Ptes."));
    const qint32 big = owedInvoice(y2001, 116'000), small = owedInvoice(y2001, 58'000);
    makeYear(QStringLiteral("2002"));
    makeYear(y2003);
    const QByteArray carried = readFile(exportOf(y2003, "llevado.dat"));
    installation(y2003, QStringLiteral("Euros"));
    const fs::path file = testCompany.root() / "llevado.dat";
    writeFile(file, carried);
    importInto(y2003, file, {{y2001, true}});
    // As an older build left it.
    dao::Database::open(testCompany.companyFile("cartera.mdb"))
        .execute(QStringLiteral("DROP TABLE %1").arg(store::kCarriedCurrencyTable));
    const auto toCollect
        = [&] { return treasury::portfolioTotals(shell::yearContext()).toCollect.value_or(Currency()); };
    opened(y2003);
    EXPECT_EQ(toCollect(), Currency::fromUnits(174'000));
    shell::app().company.yearInUse.reset();

    const auto rowOwes = [&](qint32 number) {
        for (const treasury::PortfolioLine &l :
            treasury::pendingLines(shell::yearContext(), Side::Receivables, std::nullopt))
            if (l.Id == rowOf(y2001, number))
                return l.amount;
        return Currency::fromUnits(-1);
    };
    OtherProgram other(
        [&] {
            const shell::OpenedYear o = shell::openFiscalYear(y2003, 1);
            if (o.outcome != shell::YearOpening::Opened || o.currenciesUnknown != std::vector<QString> {y2001})
                throw std::runtime_error("2001's currency not asked at the opening");
            if (treasury::stageRow(shell::yearContext(), rowOf(y2001, small), Currency::fromUnits(50)).outcome
                != treasury::StageResult::Staged)
                throw std::runtime_error("not staged");
        },
        [&] {
            const store::YearContext ctx = shell::yearContext();
            const shell::CurrencyAnswered late = shell::answerCarriedCurrency(ctx, y2001, false);
            return rowOwes(small) == Currency::parse(QStringLiteral("348,59"))
                && rowOwes(big) == Currency::parse(QStringLiteral("697,17"))
                && treasury::draftLines(ctx, Side::Receivables).empty()
                && treasury::postDraft(ctx, {Side::Receivables, 1, Date(2003, 6, 1), y2003}).posted == 0 && !late.noted
                && late.wholeUnits == true
                && shell::currencyAnsweredText(y2001, late) == strings::str(1474).arg(y2001, shell::currencyName(true));
        });
    ASSERT_TRUE(other.ready());
    const shell::OpenedYear here = shell::openFiscalYear(y2003, 1);
    ASSERT_EQ(here.outcome, shell::YearOpening::Opened);
    EXPECT_EQ(here.currenciesUnknown, std::vector<QString> {y2001});
    const shell::CurrencyAnswered answered = shell::answerCarriedCurrency(shell::yearContext(), y2001, true);
    EXPECT_TRUE(answered.noted);
    EXPECT_EQ(answered.unstaged, 1);
    EXPECT_TRUE(other.finish()) << "the other program read otherwise";
    EXPECT_EQ(toCollect(), Currency::parse(QStringLiteral("1045,76")));
    shell::app().company.yearInUse.reset();
    EXPECT_TRUE(shell::openFiscalYear(y2003, 1).currenciesUnknown.empty());
}

// Fault of the import of everything beside another program with a year of
// the company open: it asked whether to start and the currency of a year the
// company never had, and only then was refused, the answers thrown away. It
// is refused before it asks anything; once the other program has let the
// year go, the questions come and the answers are used.
TEST_F(ImportEveryYearTest, BesideAnotherProgramWithAYearOpenTheWindowIsRefusedBeforeAnyQuestion)
{
    forms::test::ensureApplication();
    const QString y2001 = QStringLiteral("2001"), y2003 = QStringLiteral("2003"), y2004 = QStringLiteral("2004");
    installation(y2001, QStringLiteral("Ptes."));
    owedInvoice(y2001, 116'000);
    makeYear(QStringLiteral("2002"));
    makeYear(y2003);
    const QByteArray carried = readFile(exportOf(y2003, "llevado.dat"));
    installation(y2003, QStringLiteral("Euros"));
    makeYear(y2004);
    const fs::path file = testCompany.root() / "llevado.dat";
    writeFile(file, carried);
    opened(y2003);

    forms::test::MsgBoxRecorder messages;
    forms::test::ModalScript modals;
    forms::installFileDialogAnswerer(
        [&](const forms::CommonDialog &, bool) { return std::optional(QString::fromStdString(file.string())); });
    auto *w = &forms::form<exchange::frmImportar>();
    forms::test::child<forms::TabStrip>(w, "TabStrip1")->setSelectedItem(2);
    forms::test::child<QPushButton>(w, "btnBuscaImp")->click();
    ASSERT_TRUE(forms::test::child<QRadioButton>(w, "OpImportaTodo")->isChecked());
    const auto receivablesOf2001 = [&] {
        return count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = '2001'"));
    };
    {
        OtherProgram other([&] {
            if (shell::openFiscalYear(y2004, 1).outcome != shell::YearOpening::Opened)
                throw std::runtime_error("2004 did not open");
        });
        ASSERT_TRUE(other.ready());
        forms::test::child<QPushButton>(w, "btn_Importa")->click();
        EXPECT_EQ(messages.texts(), QStringList {strings::str(shell::CompanyYearOpenElsewhere).arg(y2004)});
        EXPECT_EQ(messages.pendingAnswers(), 0u);
        EXPECT_EQ(receivablesOf2001(), 0);
        EXPECT_TRUE(other.finish());
    }
    messages.clear();
    messages.answer({forms::vbYes, forms::vbYes});
    forms::test::child<QPushButton>(w, "btn_Importa")->click();
    const QStringList told = messages.texts();
    ASSERT_EQ(told.size(), 3) << told.join(u'|').toStdString();
    EXPECT_EQ(told[0], strings::str(6890));
    EXPECT_EQ(told[1],
        exchange::currencyQuestionLead(y2001) + QStringLiteral("\n\n") + shell::carriedCurrencyQuestion(y2001));
    EXPECT_TRUE(told[2].startsWith(strings::str(6611))) << told[2].toStdString();
    EXPECT_EQ(receivablesOf2001(), 1);
    EXPECT_EQ(store::carriedCurrencies(companyDir()).at(y2001), QStringLiteral("Ptes."));
    forms::installFileDialogAnswerer({});
    for (forms::Form *f : forms::loadedForms())
        f->unloadForm();
}

// Fault of a partial import of customers and suppliers from a year kept in
// the other currency: the balances were taken as the open year's (418,3
// pesetas for 418,30 euros), the closing box said only "PROCESO
// FINALIZADO", and the second record of a party the year already had
// brought its balance too, which the year after then took on top of the
// first record's. A euro year's file into a peseta year, and a peseta year's
// into a euro year, each in one language: the new parties' balances are
// converted once; a party the year had keeps its own record's balance, its
// new record none, and the year after opens it as before; the closing box
// counts what was added, says what was converted and whose balance stayed.
TEST_F(ImportEveryYearTest, APartialImportTakesBalancesInTheYearsCurrencyOnceAndSaysWhatItAdded)
{
    const struct {
        const char *name;
        const char *from, *fromCurrency, *into, *intoCurrency, *language;
        // In the file: Núñez y Peña's and García Peña's balances, Muñoz Hermanos' and Hierros Sol's.
        const char *owes[2], *owed[2];
        // What the year imported into had: Núñez y Peña's and Muñoz Hermanos' balances.
        const char *had[2];
        // García Peña's and Hierros Sol's as stored.
        const char *stored[2];
        const char *told;
    } cases[] = {
        {"euros into pesetas", "2003", "Euros", "2001", "Ptes.", "esp", {"418,30", "100,05"}, {"80", "250"},
            {"20000", "5000"}, {"16647", "41597"},
            "PROCESO FINALIZADO\n\nSe han añadido 2 clientes.\nSe han añadido 2 proveedores.\n\nLos importes del "
            "archivo, del ejercicio 2003, estaban en euros: se han pasado a pesetas.\n\n1 cliente ya estaba en el "
            "ejercicio (Núñez y Peña): se ha añadido sin saldo inicial, porque lo que debe ya lo cuenta la ficha que "
            "tenía.\n\n1 proveedor ya estaba en el ejercicio (Muñoz Hermanos): se ha añadido sin saldo inicial, "
            "porque lo que se le debe ya lo cuenta la ficha que tenía."},
        {"pesetas into euros", "2001", "Ptes.", "2003", "Euros", "cat", {"69600", "16647"}, {"13311", "41597"},
            {"120,20", "30,05"}, {"100,05", "250"},
            "PROCÉS FINALITZAT\n\nS'han afegit 2 clients.\nS'han afegit 2 proveïdors.\n\nEls imports del fitxer, de "
            "l'exercici 2001, eren en pessetes: s'han passat a euros.\n\n1 client ja era a l'exercici (Núñez y "
            "Peña): s'ha afegit sense saldo inicial, perquè el que deu ja ho compta la fitxa que tenia.\n\n1 "
            "proveïdor ja era a l'exercici (Muñoz Hermanos): s'ha afegit sense saldo inicial, perquè el que se li "
            "deu ja ho compta la fitxa que tenia."},
    };
    strings::InterfaceSettings &ui = strings::interfaceSettings();
    const strings::InterfaceSettings spanish = ui;
    const auto amount = [](const char *text) { return Currency::parse(QString::fromLatin1(text)); };
    const auto balances = [&](const QString &year, const char *table) {
        std::map<qint64, std::pair<QString, Currency>> out;
        dao::Database gest = dao::Database::open(yearDir(year) / "gest.mdb");
        for (dao::Statement st
             = gest.prepare(QStringLiteral("SELECT %1, nom, saldo FROM %2")
                                .arg(QLatin1String(table == std::string("Clients") ? "client" : "proveidor"),
                                    QLatin1String(table)));
             st.next();)
            out[st.column(0).toLong()] = {st.column(1).toString(), st.column(2).toCurrency()};
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = QString::fromLatin1(c.from), into = QString::fromLatin1(c.into);
        const QString next = store::yearFrom(into, 1);
        installation(from, QString::fromLatin1(c.fromCurrency));
        {
            dao::Database gest = dao::Database::open(yearDir(from) / "gest.mdb");
            testsupport::writeByHand(gest,
                QStringLiteral("UPDATE Clients SET saldo = ?, NIF = '12345678Z' WHERE client = 1"),
                {amount(c.owes[0])});
            testsupport::writeByHand(
                gest, QStringLiteral("UPDATE Proveidors SET saldo = ? WHERE proveidor = 1"), {amount(c.owed[0])});
        }
        testsupport::Customer garcia;
        garcia.nom = QStringLiteral("García Peña");
        garcia.saldo = amount(c.owes[1]);
        testsupport::addCustomer(yearDir(from), garcia);
        testsupport::Supplier hierros;
        hierros.nom = QStringLiteral("Hierros Sol");
        hierros.saldo = amount(c.owed[1]);
        testsupport::addSupplier(yearDir(from), hierros);
        const fs::path file = testCompany.root() / "clientes.dat";
        exchange::exportYear(yearCtx(from), file,
            {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"),
                QStringLiteral("C:\\Velmora\\Kestlo\\LLibres\\87654321\\%1\\").arg(from), QStringLiteral("12345678Z")},
            {false, true, true, false}, {});
        const QByteArray exported = readFile(file);

        installation(into, QString::fromLatin1(c.intoCurrency), QString::fromLatin1(c.language));
        writeFile(file, exported);
        {
            dao::Database gest = dao::Database::open(yearDir(into) / "gest.mdb");
            testsupport::writeByHand(gest,
                QStringLiteral("UPDATE Clients SET saldo = ?, NIF = 'ES-12345678-Z' WHERE client = 1"),
                {amount(c.had[0])});
            testsupport::writeByHand(
                gest, QStringLiteral("UPDATE Proveidors SET saldo = ? WHERE proveidor = 1"), {amount(c.had[1])});
        }
        makeYear(next);
        shell::carryClosesUpTo(companyDir(), next);
        const auto nextClients = balances(next, "Clients"), nextSuppliers = balances(next, "Proveidors");

        ui.Idioma = QString::fromLatin1(c.language);
        ui.BaseIdioma = ui.Idioma == QLatin1String("cat") ? 10000 : 20000;
        exchange::ImportPlan plan
            = exchange::checkFile(yearCtx(into), file, {false, true, true, false, QString()}, exchange::KeepRows::No);
        ASSERT_TRUE(plan.clean()) << exchange::faultsMessage(plan.faults).toStdString();
        // A year before 2002 that the installation imported into never had is
        // asked; the clerk answers as it was kept.
        const std::vector<QString> asked = exchange::currencyQuestions(yearCtx(into), plan);
        EXPECT_EQ(asked, from.toInt() < 2002 ? std::vector<QString> {from} : std::vector<QString> {});
        for (const QString &year : asked)
            plan.inPesetas[year] = QLatin1String(c.fromCurrency) == QLatin1String("Ptes.");
        const QString told = exchange::closingMessage(exchange::writePlan(yearCtx(into), plan, {}), plan.skippedLines);
        ui = spanish;
        EXPECT_EQ(told, QString::fromUtf8(c.told));

        using Balances = std::map<qint64, std::pair<QString, Currency>>;
        EXPECT_EQ(balances(into, "Clients"),
            (Balances {{1, {QStringLiteral("Núñez y Peña"), amount(c.had[0])}},
                {2, {QStringLiteral("Núñez y Peña"), Currency()}},
                {3, {QStringLiteral("García Peña"), amount(c.stored[0])}}}));
        EXPECT_EQ(balances(into, "Proveidors"),
            (Balances {{1, {QStringLiteral("Muñoz Hermanos"), amount(c.had[1])}},
                {2, {QStringLiteral("Muñoz Hermanos"), Currency()}},
                {3, {QStringLiteral("Hierros Sol"), amount(c.stored[1])}}}));
        // The year after counts each debt once: its parties open as before,
        // and the parties new to the year imported into are taken in at
        // what it closes them, converted once.
        shell::carryClosesUpTo(companyDir(), next);
        shell::YearCurrencies currencies(yearCtx(next));
        Balances clientsAfter = nextClients, suppliersAfter = nextSuppliers;
        clientsAfter[2] = {QStringLiteral("García Peña"), currencies.shown(amount(c.stored[0]), into)};
        suppliersAfter[2] = {QStringLiteral("Hierros Sol"), currencies.shown(amount(c.stored[1]), into)};
        EXPECT_EQ(balances(next, "Clients"), clientsAfter);
        EXPECT_EQ(balances(next, "Proveidors"), suppliersAfter);
    }
}

// 2009 exported and imported back into itself, its client's opening typed
// over what 2008 carried: the register the file brings opens him as it
// stood, and later work in 2008 moves it by what it moves 2008's close.
TEST_F(ImportEveryYearTest, AnImportedRegisterKeepsItsOpeningsAndFollowsTheYearBefore)
{
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009");
    owedInvoice(y2008, 300);
    makeYear(y2009);
    const auto opening = [&] {
        books::OMPLE_MAJOR_Clients(yearCtx(y2009), 2009, {});
        return dao::Database::open(yearDir(y2009) / "gest.mdb")
            .scalar(QStringLiteral("SELECT saldo FROM Clients WHERE client = 1"))
            .toCurrency();
    };
    EXPECT_EQ(opening(), Currency::fromUnits(300));
    {
        std::optional<registers::PartyRecord> r
            = registers::loadParty(yearCtx(y2009), registers::PartyKind::Customer, 1);
        ASSERT_TRUE(r);
        r->saldo = r->saldoShown + Currency::fromUnits(20);
        ASSERT_EQ(registers::saveParty(yearCtx(y2009), registers::PartyKind::Customer, *r, false).status,
            registers::SaveResult::Saved);
    }
    EXPECT_EQ(opening(), Currency::fromUnits(320));
    const fs::path file = exportOf(y2009, "2009.dat");
    opened(y2009);
    importInto(y2009, file);
    EXPECT_EQ(opening(), Currency::fromUnits(320));
    owedInvoice(y2008, 45);
    EXPECT_EQ(opening(), Currency::fromUnits(365));
}

// An import of everything gives the year's parties the file's numbers: what
// the year after noted of them by the numbers they had goes. 2009, as
// another installation numbers it, holds Pau Roca at 2, where 2010 (made
// from 2009 before) holds Forns Vilà: late work for Pau Roca in 2009 is
// told in 2010, never carried to Forns Vilà; Núñez y Peña opens at what
// 2008 left her, and 2010 takes nobody in.
TEST_F(ImportEveryYearTest, AnImportedRegistersNumbersSayNothingOfTheOldOnesToTheYearAfter)
{
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009"), y2010 = QStringLiteral("2010");
    owedInvoice(y2008, 300);
    makeYear(y2009);
    testsupport::keepCustomer(yearDir(y2009), 2, QStringLiteral("Forns Vilà"));
    makeYear(y2010);
    const auto openingOf = [&](qint32 client) {
        return dao::Database::open(yearDir(y2010) / "gest.mdb")
            .scalar(QStringLiteral("SELECT coalesce(saldo, 0) FROM Clients WHERE client = ?"), {client})
            .toCurrency();
    };
    EXPECT_EQ(openingOf(1), Currency::fromUnits(300));
    // The file as the other installation writes it, 2009 left as it was.
    const auto name2 = [&](const QString &nom) {
        testsupport::writeByHand(dao::Database::open(yearDir(y2009) / "gest.mdb"),
            QStringLiteral("UPDATE Clients SET nom = ? WHERE client = 2"), {nom});
    };
    name2(QStringLiteral("Pau Roca"));
    const fs::path file = exportOf(y2009, "2009.dat");
    name2(QStringLiteral("Forns Vilà"));
    opened(y2009);
    importInto(y2009, file);
    const qint64 in2010 = count(yearDir(y2010) / "gest.mdb", QStringLiteral("SELECT count(*) FROM Clients"));

    sales::IssuedInvoice pau = invoice(y2009, 5, false);
    pau.client = 2;
    pau.nomClient = QStringLiteral("Pau Roca");
    sales::saveIssuedInvoice(yearCtx(y2009), y2009, pau);
    const QString told = shell::carryClosesUpTo(companyDir(), y2010).join(u'\n');
    EXPECT_TRUE(told.contains(QStringLiteral("Pau Roca (cliente nº 2 del ejercicio 2009) (105,00)")))
        << told.toStdString();
    EXPECT_EQ(openingOf(2), Currency());
    EXPECT_EQ(openingOf(1), Currency::fromUnits(300));
    EXPECT_EQ(count(yearDir(y2010) / "gest.mdb", QStringLiteral("SELECT count(*) FROM Clients")), in2010);
}

} // namespace
