// A company of four years that carries its balances: 2001 kept in pesetas,
// the others in euros. Debts stay unpaid over several years, are collected
// in part from later years, a collection is returned, a client types his
// opening balance, another is renamed, and one collection is nobody's. Each
// year opens at what the year before closed, as that year's ledger closes it.
#include "tests/app/held_commit.h"
#include "tests/app/years_carried.h"

#include "books/ledger.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/record_layouts.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "purchases/disbursements.h"
#include "purchases/purchase_save.h"
#include "queries/invoice_deletion.h"
#include "shell/common/amounts.h"
#include "shell/settings/settings_files.h"
#include "tests/support/test_rows.h"
#include "treasury/portfolio_overview.h"
#include "years/carry.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace {

using namespace yearscarried;

TEST_F(YearsCarriedTest, EveryYearOpensAtWhatTheYearBeforeClosed)
{
    using registers::PartyKind;
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003"),
                  y2004 = QStringLiteral("2004");
    // 2001, in pesetas: Àngels types 10.000 she owed before; she is
    // invoiced 100.000 and 50.000 and pays 30.000; José pays his as it is
    // entered; the supplier is owed 40.000.
    const QString angels = QStringLiteral("Àngels Ribas"), jose = QStringLiteral("José Peña");
    const qint32 a = party(y2001, PartyKind::Customer, angels, QStringLiteral("38123456-T"), units(10000));
    const qint32 b = party(y2001, PartyKind::Customer, jose, QString());
    const qint32 s = party(y2001, PartyKind::Supplier, QStringLiteral("Muñoz Hermanos"), QStringLiteral("B-1616161"));
    const qint32 a1 = sale(y2001, a, angels, units(100000));
    const qint32 a2 = sale(y2001, a, angels, units(50000));
    sale(y2001, b, jose, units(20000), true);
    settle(y2001, Side::Receivables, y2001, a1, units(30000));
    const qint32 s1 = purchase(y2001, s, units(40000));

    makeYear(y2002);
    // 130.000 pesetas and 40.000 owed, each converted once.
    EXPECT_EQ(openings(y2002, true), (std::map<qint64, Currency> {{a, cents(78132)}, {b, Currency()}}));
    EXPECT_EQ(openings(y2002, false), (std::map<qint64, Currency> {{s, -cents(24040)}}));
    expectOpensAtTheClose(y2002);

    // 2002: 2001's 50.000 collected and returned, the rest of the first
    // paid, the supplier paid; a new client owed 500 and Àngels 1.000.
    const QString sol = QStringLiteral("Ferretería Sol");
    const qint32 c = party(y2002, PartyKind::Customer, sol, QStringLiteral("B12345674"));
    const qint32 c1 = sale(y2002, c, sol, units(500));
    const qint32 a3 = sale(y2002, a, angels, units(1000));
    const qint32 collected = settle(y2002, Side::Receivables, y2001, a2);
    ASSERT_EQ(
        treasury::returnMovement(ctx(y2002), collected, Date(2002, 6, 1), y2002), treasury::ReturnOutcome::Returned);
    settle(y2002, Side::Receivables, y2001, a1);
    settle(y2002, Side::Payables, y2001, s1);

    makeYear(y2003);
    // 781,32 + 1.000 - 420,71 (70.000 pesetas), the return giving back what it took.
    EXPECT_EQ(
        openings(y2003, true), (std::map<qint64, Currency> {{a, cents(136061)}, {b, Currency()}, {c, units(500)}}));
    EXPECT_EQ(openings(y2003, false), (std::map<qint64, Currency> {{s, Currency()}}));
    expectOpensAtTheClose(y2003);

    // 2003's clerk renames Àngels (her NIF kept) and corrects Ferretería
    // Sol's NIF: 2003's record says both are 2002's, so 2002's invoices
    // each pays are theirs, and nothing is told.
    rename(y2003, PartyKind::Customer, a, QStringLiteral("Àngels Ribas Puig"), QStringLiteral("38123456T"));
    rename(y2003, PartyKind::Customer, c, sol, QStringLiteral("B99999999"));
    settle(y2003, Side::Receivables, y2002, a3, units(400));
    settle(y2003, Side::Receivables, y2002, c1);
    sale(y2003, a, QStringLiteral("Àngels Ribas Puig"), units(200));

    shell::NewYear next;
    next.year = y2004;
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    ASSERT_TRUE(made.listed && made.creation.empty()) << testsupport::describe(made.creation);
    ASSERT_TRUE(store::Actualiza_Bases(ctxOf(y2004)).empty());
    // Ferretería Sol paid 2002's 500 in 2003: she opens 2004 at nothing.
    EXPECT_EQ(
        openings(y2004, true), (std::map<qint64, Currency> {{a, cents(116061)}, {b, Currency()}, {c, Currency()}}));
    EXPECT_EQ(openings(y2003, true).at(c), units(500));
    expectOpensAtTheClose(y2004);
    EXPECT_EQ(made.carriedLate, QStringList {});
    EXPECT_EQ(made.notice, QStringList {});
}

TEST_P(LateWorkTest, EveryLateStepReachesEveryLaterYear)
{
    expectEveryLaterYear("the years as made");

    const qint32 late = sale(y2001, b, jose, units(41597));
    clerk.add(y2001, true, b, units(41597));
    expectEveryLaterYear("an invoice typed late");

    const qint32 collected = settle(y2001, Side::Receivables, y2001, a1, units(30000));
    clerk.add(y2001, true, a, -units(30000));
    expectEveryLaterYear("a collection posted late");

    undo(y2001, collected);
    clerk.add(y2001, true, a, units(30000));
    expectEveryLaterYear("that collection undone");

    ASSERT_EQ(queries::deleteInvoice(ctx(y2001), queries::InvoiceKind::Issued, late, y2001).outcome,
        queries::InvoiceDeletion::Deleted);
    clerk.add(y2001, true, b, -units(41597));
    expectEveryLaterYear("an owed invoice deleted");

    settle(y2001, Side::Payables, y2001, s1);
    clerk.add(y2001, false, s, units(40000));
    expectEveryLaterYear("the supplier paid");

    purchase(y2001, s, units(15000));
    clerk.add(y2001, false, s, -units(15000));
    expectEveryLaterYear("a purchase typed late");

    provision(y2001, a, units(5000));
    clerk.add(y2001, true, a, -units(5000));
    expectEveryLaterYear("a provision of funds");

    typeOpening(y2001, b, units(2500));
    clerk.add(y2001, true, b, units(2500));
    expectEveryLaterYear("an opening balance typed");

    settle(y2001, Side::Receivables, y2001, b1);
    clerk.add(y2001, true, b, -units(20000));
    ASSERT_EQ(
        treasury::invoiceBackToPortfolio(ctx(y2001), Side::Receivables, b1, y2001).outcome, treasury::BackResult::Done);
    clerk.add(y2001, true, b, units(20000));
    expectEveryLaterYear("a collected invoice put back in the portfolio");

    const std::optional<sales::StoredInvoice> read = sales::readIssuedInvoice(ctx(y2001), y2001, a1, true);
    ASSERT_TRUE(read);
    sales::IssuedInvoice reopened = read->inv;
    reopened.treasury = true;
    reopened.marca = read->marca;
    reopened.total = reopened.base[0] = units(110000);
    sales::saveSalesEntry(ctx(y2001), y2001, reopened, std::nullopt);
    clerk.add(y2001, true, a, units(10000));
    expectEveryLaterYear("an invoice reopened and changed");

    // 2001's invoice collected from 2002, in euros, then returned.
    const qint32 a2 = sale(y2001, a, angels, units(12000));
    clerk.add(y2001, true, a, units(12000));
    const qint32 fromLater = settle(y2002, Side::Receivables, y2001, a2);
    clerk.add(y2002, true, a, -cents(7212));
    expectEveryLaterYear("an invoice collected from the year after");
    ASSERT_EQ(
        treasury::returnMovement(ctx(y2002), fromLater, Date(2002, 6, 1), y2002), treasury::ReturnOutcome::Returned);
    clerk.add(y2002, true, a, cents(7212));
    expectEveryLaterYear("that collection returned");

    sale(y2002, a, angels, units(58));
    clerk.add(y2002, true, a, units(58));
    expectEveryLaterYear("an invoice of 2002 typed late");
}

INSTANTIATE_TEST_SUITE_P(Years, LateWorkTest, ::testing::Values(3, 4),
    [](const ::testing::TestParamInfo<int> &years) { return "Of" + std::to_string(years.param) + "Years"; });

// A clerk corrects 2002's opening of Àngels by hand; later work in 2001
// moves it by what 2001's close moved, the correction kept, and 2003 with it.
TEST_P(LateWorkTest, AnOpeningTypedByHandKeepsItsCorrection)
{
    typeOpening(y2002, a, units(100));
    clerk.correct(y2002, true, a, units(100)); // 2002's close moves with it, 2003 opens there
    expectEveryLaterYear("the correction typed");

    sale(y2001, a, angels, units(16639)); // 100,00 euros
    clerk.add(y2001, true, a, units(16639));
    expectEveryLaterYear("late work before the correction");
}

// Two programs: one has the last year open and its ledger read; the other
// posts into 2001 meanwhile. The first program's next read is right.
TEST_P(LateWorkTest, AnotherProgramsLateWorkReachesAYearOpenHere)
{
    ASSERT_EQ(shell::openFiscalYear(lastYear(), 1).outcome, shell::YearOpening::Opened);
    expectEveryLaterYear("before");
    companysteps::OtherProgram other([&] {
        settle(y2001, Side::Receivables, y2001, a1, units(40000));
        purchase(y2001, s, units(7000));
    });
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(other.finish());
    clerk.add(y2001, true, a, -units(40000));
    clerk.add(y2001, false, s, -units(7000));
    expectEveryLaterYear("after the other program's work");
}

// Another tool rewrites the company's year list in place (cut, then written
// again) while a clerk works in 2002: read empty, cut after its first line
// (2001 alone) or inside its second. A correction of an opening is noted all
// the same (the company's record of its years says which are its); a sale,
// whose number looks at the other years, is refused naming the list; so is
// a read of the later years' openings, never carried short. Every later
// year opens right once the list is whole again.
TEST_P(LateWorkTest, ASaleWhileTheYearListIsCutReachesEveryLaterYear)
{
    expectEveryLaterYear("the years as made");
    const fs::path list = companyDir() / "exercici.LST";
    const QByteArray whole = text::smallFileBytes(list, 4096, true).value_or(QByteArray());
    const qsizetype firstLine = whole.indexOf("\r\n") + 2;
    ASSERT_GT(firstLine, 1);
    ASSERT_GT(whole.size(), firstLine + 4);
    const auto writeInPlace = [&](const QByteArray &bytes) {
        QFile f(QString::fromStdString(list.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const struct {
        const char *what;
        QByteArray cut;
    } cuts[] = {
        {"read empty", QByteArray()},
        {"cut after a line", whole.left(firstLine)},
        {"cut inside a line", whole.left(firstLine + 3)},
    };
    qint64 total = 41597;
    for (const auto &c : cuts) {
        SCOPED_TRACE(c.what);
        writeInPlace(c.cut);
        typeOpening(y2002, b, units(++total));
        clerk.correct(y2002, true, b, units(total));
        try {
            sale(y2002, b, jose, units(7));
            ADD_FAILURE() << "a sale numbered on a list cut short";
        } catch (const shell::SaveRefused &e) {
            EXPECT_TRUE(e.message().contains(strings::str(shell::YearListLacks, 1).arg(QString()).left(20)))
                << e.message().toStdString();
        }
        EXPECT_THROW(shell::carryClosesOf(ctx(lastYear())), shell::CarryBlocked) << "read while the list is cut";
        writeInPlace(whole);
        expectEveryLaterYear("the list whole again");
    }
}

// What the year list answers: the years it names where it names every year
// of the company's record of its years, whatever folders are there or away;
// nothing where it lacks one (read empty, or cut short, as another program
// rewrites it in place): a step refuses naming the list. Where the company
// keeps no record (an older build's), a list answers where it names a year
// whose folder is there, or where no year's folder is.
TEST_F(YearsCarriedTest, AYearListLackingAYearOfTheCompanyIsNoAnswer)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    makeYear(y2002);
    const fs::path list = companyDir() / "exercici.LST", aside = companyDir() / "en-otro-disco";
    const QByteArray whole = text::smallFileBytes(list, 4096, true).value_or(QByteArray());
    const qsizetype firstLine = whole.indexOf("\r\n") + 2;
    ASSERT_GT(firstLine, 1);
    using Years = std::vector<QString>;
    const struct {
        const char *what;
        QByteArray bytes;
        bool away; // every year's folder elsewhere
        std::optional<Years> years, withoutRecord;
    } cases[] = {
        {"whole", whole, false, Years {y2001, y2002}, Years {y2001, y2002}},
        {"cut to its last line", whole.mid(firstLine), false, std::nullopt, Years {y2002}},
        {"read empty", QByteArray(), false, std::nullopt, std::nullopt},
        {"naming a year gone", whole.left(firstLine).replace("2001", "2009"), false, std::nullopt, std::nullopt},
        {"every year away", whole, true, Years {y2001, y2002}, Years {y2001, y2002}},
        {"read empty, every year away", QByteArray(), true, std::nullopt, Years {}},
    };
    fs::create_directories(aside);
    for (const bool record : {true, false}) {
        if (!record)
            dao::Database::open(testCompany.companyFile("cartera.mdb"))
                .execute(QStringLiteral("DROP TABLE ejercicios_empresa"));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (record ? "" : ", no record"));
            const std::optional<Years> &expected = record ? c.years : c.withoutRecord;
            {
                QFile f(QString::fromStdString(list.string()));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(f.write(c.bytes), c.bytes.size());
            }
            if (c.away)
                for (const QString &y : {y2001, y2002})
                    fs::rename(yearDir(y), aside / y.toStdString());
            try {
                const Years years = shell::listedYears(companyDir());
                EXPECT_EQ(std::optional<Years>(years), expected);
            } catch (const text::ItemFileError &e) {
                EXPECT_FALSE(expected) << e.what();
                EXPECT_EQ(e.file(), text::resolvePath(list));
            }
            shell::YearsInPlace look(companyDir());
            if (expected)
                EXPECT_FALSE(look.has(QStringLiteral("2009")));
            else
                EXPECT_THROW(look.years(), text::ItemFileError);
            if (c.away)
                for (const QString &y : {y2001, y2002})
                    fs::rename(aside / y.toStdString(), yearDir(y));
        }
    }
}

// The notes of closes still to carry into a later year.
qint64 notesBefore(const fs::path &cartera, const QString &year)
{
    return dao::Database::open(cartera)
        .scalar(QStringLiteral("SELECT count(*) FROM saldos_por_llevar WHERE Ejercicio < ?"), {year})
        .toLong();
}

// Two programs carry 2001's closes at once while a third enters late work
// in 2001, in every order of their reads, the late work and their writes
// (each carry held after its read, before it writes anything): no order
// leaves a later year at an older close, nor a note behind. Both carries
// find two clients' notes, one of which the late work makes again.
class CarriesAtOnceTest : public LateWorkTest {
protected:
    // A read of the last year's openings as a child tells it: "S", or "F" and why.
    std::string carried()
    {
        try {
            shell::carryClosesUpTo(companyDir(), lastYear());
            return "S";
        } catch (const std::exception &e) {
            return std::string("F") + e.what();
        }
    }
    // A sale of 2001 the clerk counts.
    void owes(qint32 party, const QString &name, const Currency &amount)
    {
        sale(y2001, party, name, amount);
        clerk.add(y2001, true, party, amount);
    }
    // A read of the last year's openings held once it has read, before it
    // writes anything, while meanwhile runs.
    void carryHeldWhile(const std::function<void()> &meanwhile)
    {
        heldtest::Side held([&] { return carried(); }, "cartera.mdb", heldtest::Hold::Begin);
        held.ask('g');
        ASSERT_TRUE(held.said('b'));
        ASSERT_TRUE(held.said('p'));
        meanwhile();
        held.ask('c');
        EXPECT_EQ(held.result(), "S");
    }
};

TEST_P(CarriesAtOnceTest, TwoCarriesAtOnceNeverLeaveAnOlderClose)
{
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    const QString last = lastYear();
    // a, b: a carry reads (and holds before it writes); A, B: it writes; L: the late sale.
    std::string order = "ABLab";
    std::sort(order.begin(), order.end());
    int round = 0;
    do {
        if (order.find('a') > order.find('A') || order.find('b') > order.find('B'))
            continue;
        SCOPED_TRACE("order " + order);
        ++round;
        // The notes both carries find.
        owes(a, angels, units(1000 + round));
        owes(b, jose, units(500 + round));
        const auto carry = [&] { return carried(); };
        heldtest::Side first(carry, "cartera.mdb", heldtest::Hold::Begin);
        heldtest::Side second(carry, "cartera.mdb", heldtest::Hold::Begin);
        std::map<char, bool> holding;
        for (const char step : order) {
            heldtest::Side &side = std::tolower(step) == 'a' ? first : second;
            switch (step) {
            case 'a':
            case 'b':
                side.ask('g');
                ASSERT_TRUE(side.said('b'));
                // Held once it has read, or ended: nothing left for it to carry.
                holding[step] = side.said('p');
                break;
            case 'A':
            case 'B':
                if (holding[char(std::tolower(step))])
                    side.ask('c');
                EXPECT_EQ(side.result(), "S");
                break;
            case 'L': // her close moves again
                owes(a, angels, units(round));
                break;
            }
        }
        // What the late sale noted after both read is carried by the next reader.
        shell::carryClosesUpTo(companyDir(), last);
        EXPECT_EQ(notesBefore(cartera, last), 0) << "a note left behind";
        expectEveryLaterYear("both carries done");
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(round, 30);
}

// The notes of 2001 still to carry, by client.
std::map<qint64, int> notesOf2001(const fs::path &cartera)
{
    dao::Database db = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT Parte, count(*) FROM saldos_por_llevar WHERE Ejercicio = '2001' AND In_Out = 'Out' "
                       "GROUP BY Parte"));
    std::map<qint64, int> out;
    while (st.next())
        out[st.column(0).toLong()] = static_cast<int>(st.column(1).toLong());
    return out;
}

// A carry that read two clients' notes writes beside the late sale that
// moved one of them again after its read: what it read lands, the late
// sale's note stays, and the next read carries it. Then another program
// reads after it and carries everything first, and a later sale notes
// Àngels anew: the carry held since its read writes nothing older over
// what the other carried, and carries the later sale itself.
TEST_P(CarriesAtOnceTest, ALateSaleAfterACarrysReadStaysForTheNextRead)
{
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    const QString last = lastYear();
    shell::carryClosesUpTo(companyDir(), last);
    owes(a, angels, units(700));
    owes(b, jose, units(300));
    carryHeldWhile([&] { owes(a, angels, units(40)); });
    // José's note was carried, Àngels's made again stays.
    EXPECT_EQ(notesOf2001(cartera), (std::map<qint64, int> {{a, 1}}));
    shell::carryClosesUpTo(companyDir(), last);
    EXPECT_EQ(notesBefore(cartera, last), 0) << "a note left behind";
    expectEveryLaterYear("the late sale carried by the next read");

    owes(a, angels, units(900));
    owes(b, jose, units(90));
    carryHeldWhile([&] {
        owes(a, angels, units(60));
        // Another program reads after it and carries everything first.
        shell::carryClosesUpTo(companyDir(), last);
        expectEveryLaterYear("the other program's carry");
        owes(a, angels, units(5));
    });
    EXPECT_EQ(notesBefore(cartera, last), 0) << "a note left behind";
    expectEveryLaterYear("the carry held since its read");
}

// Three years show every order.
INSTANTIATE_TEST_SUITE_P(Years, CarriesAtOnceTest, ::testing::Values(3),
    [](const ::testing::TestParamInfo<int> &years) { return "Of" + std::to_string(years.param) + "Years"; });

// One, two and six programs save sales into 2001 as fast as they can while
// two others read the last year's openings again and again, one as the
// customers' window does, one through its ledger: no read is refused, and
// once the saves end every later year opens where 2001 closes (how long a
// read takes beside them is bench/late_work_bench's). Àngels owes 2,000
// invoices of 2001 besides, so that a read of her close takes a while.
class ReadsBesideSavesTest : public LateWorkTest { };

TEST_P(ReadsBesideSavesTest, AReadOfLaterOpeningsBesideOthersSavesIsNeverRefused)
{
    using Clock = std::chrono::steady_clock;
    const QString last = lastYear();
    {
        constexpr int kOwed = 2000;
        dao::Database db = dao::Database::open(yearDir(y2001) / "FrasOUT.mdb");
        db.attach(testCompany.companyFile("cartera.mdb"), QStringLiteral("c"));
        dao::Transaction t(db);
        dao::Statement invoice
            = db.prepare(QStringLiteral("INSERT INTO FrasOut (Ordre, Client, NomClient, "
                                        "Descripcio, data, TOTAL, Base1) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        dao::Statement owed = db.prepare(QStringLiteral("INSERT INTO c.cartera (data, cliente, In_Out, Ejercicio, "
                                                        "Factura, Total, FrasOut, Vencimiento) VALUES (?, ?, 'Out', ?, "
                                                        "?, ?, ?, ?)"));
        for (int i = 1; i <= kOwed; ++i) {
            const Date date(2001, 1 + i % 12, 1 + i % 28);
            const QString number = QStringLiteral("M-%1").arg(i);
            invoice.bind({100000 + i, a, angels, number, date, units(121), units(100)}).execute();
            owed.bind({date, a, y2001, number, units(121), 100000 + i, date}).execute();
        }
        t.commit();
        clerk.add(y2001, true, a, units(121) * kOwed);
    }
    expectEveryLaterYear("her owed invoices");
    for (const int savers : {1, 2, 6}) {
        SCOPED_TRACE(std::to_string(savers) + " programs saving");
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(2500);
        std::vector<std::unique_ptr<heldtest::Side>> saving;
        for (int i = 0; i < savers; ++i)
            saving.push_back(std::make_unique<heldtest::Side>([&] {
                int saved = 0;
                for (; Clock::now() < until; ++saved)
                    sale(y2001, a, angels, units(1));
                return std::to_string(saved);
            }));
        // What a reader tells: its reads, those refused, the last refusal.
        const auto reader = [&](bool throughTheLedger) {
            return std::make_unique<heldtest::Side>([&, throughTheLedger] {
                int reads = 0, refused = 0;
                std::string why;
                while (Clock::now() < until) {
                    try {
                        if (throughTheLedger)
                            books::OMPLE_MAJOR_Clients(ctx(last), last.toInt(), {});
                        else
                            shell::carryClosesUpTo(companyDir(), last);
                    } catch (const std::exception &e) {
                        ++refused;
                        why = e.what();
                    }
                    ++reads;
                }
                return std::to_string(reads) + ' ' + std::to_string(refused) + ' ' + why;
            });
        };
        std::vector<std::unique_ptr<heldtest::Side>> reading;
        reading.push_back(reader(false));
        reading.push_back(reader(true));
        for (auto &side : saving)
            side->ask('g');
        for (auto &side : reading)
            side->ask('g');
        int saved = 0;
        for (auto &side : saving) {
            const std::string result = side->result();
            ASSERT_FALSE(result.empty() || result == "?" || result[0] == 'F') << result;
            saved += std::stoi(result);
        }
        clerk.add(y2001, true, a, units(saved));
        for (auto &side : reading) {
            std::istringstream told(side->result());
            int reads = -1, refused = -1;
            told >> reads >> refused;
            std::string why;
            std::getline(told, why);
            EXPECT_GT(reads, 0) << told.str();
            EXPECT_EQ(refused, 0) << why;
        }
        EXPECT_GT(saved, 0);
        expectEveryLaterYear("the saves done");
    }
}

INSTANTIATE_TEST_SUITE_P(Years, ReadsBesideSavesTest, ::testing::Values(3),
    [](const ::testing::TestParamInfo<int> &years) { return "Of" + std::to_string(years.param) + "Years"; });

// The company's record held by another program past the wait: the read of
// 2002's openings is refused, told as a file held, in both languages; once
// let go, the next read carries.
TEST_F(YearsCarriedTest, AReadRefusedOnlyForAFileHeldPastTheWaitSaysSo)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const QString name = QStringLiteral("Àngels Ribas");
    const qint32 a = party(y2001, registers::PartyKind::Customer, name, QStringLiteral("38123456-T"));
    makeYear(y2002);
    const fs::path cartera = text::resolvePath(testCompany.companyFile("cartera.mdb"));
    const QString held = text::pathText(cartera);
    struct Case {
        const char *language;
        int base;
        QString refusal, lag;
    };
    const Case cases[] {
        {"esp", 20000,
            QStringLiteral("No se ha hecho nada: otro programa ha tenido ocupado %1, del ejercicio 2001, más tiempo "
                           "del que se espera, y los saldos iniciales de los ejercicios siguientes dependen de lo que "
                           "guarda. Vuelva a intentarlo dentro de un momento.")
                .arg(held),
            QStringLiteral("Los saldos iniciales que se muestran pueden no contar todo lo que cierra el ejercicio "
                           "anterior: otro programa ha tenido ocupado %1, del ejercicio 2001, más tiempo del que se "
                           "espera. Vuelva a abrir esta ventana dentro de un momento.")
                .arg(held)},
        {"cat", 10000,
            QStringLiteral("No s'ha fet res: un altre programa ha tingut ocupat %1, de l'exercici 2001, més temps del "
                           "que s'espera, i els saldos inicials dels exercicis següents depenen del que desa. "
                           "Torni-ho a intentar d'aquí a un moment.")
                .arg(held),
            QStringLiteral("Els saldos inicials que es mostren poden no comptar tot el que tanca l'exercici anterior: "
                           "un altre programa ha tingut ocupat %1, de l'exercici 2001, més temps del que s'espera. "
                           "Torni a obrir aquesta finestra d'aquí a un moment.")
                .arg(held)},
    };
    Currency owed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        strings::interfaceSettings() = {QString::fromLatin1(c.language), c.base};
        sale(y2001, a, name, units(16639)); // 100,00 euros
        owed += units(100);
        const int before = dao::busyTimeout();
        dao::setBusyTimeout(100);
        {
            dao::Database other = dao::Database::open(cartera);
            other.execute(QStringLiteral("BEGIN IMMEDIATE"));
            try {
                shell::carryClosesUpTo(companyDir(), y2002);
                ADD_FAILURE() << "not refused";
            } catch (const shell::CarryBlocked &e) {
                EXPECT_EQ(e.cause(), dao::Cause::InUse);
                EXPECT_EQ(e.message(), c.refusal);
                EXPECT_EQ(e.lagText(), c.lag);
            }
            other.execute(QStringLiteral("ROLLBACK"));
        }
        dao::setBusyTimeout(before);
        EXPECT_TRUE(shell::carryClosesUpTo(companyDir(), y2002).isEmpty());
        EXPECT_EQ(openings(y2002, true), (std::map<qint64, Currency> {{a, owed}}));
    }
    strings::resetInterfaceSettings();
}

// A receivable and a payable taken out of the portfolio (the overview's
// removal) are no longer followed by the treasury, so no longer owed: 2001
// closes without them, and every later year follows at once.
TEST_P(LateWorkTest, AReceiptTakenOutOfThePortfolioReachesEveryLaterYear)
{
    expectEveryLaterYear("the years as made");
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    for (const auto &[side, number, party, amount] :
        {std::tuple {Side::Receivables, a1, a, units(100000)}, std::tuple {Side::Payables, s1, s, -units(40000)}}) {
        const bool clients = side == Side::Receivables;
        const qint32 id = static_cast<qint32>(count(cartera,
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND In_Out = ? AND %1 = ?")
                .arg(QLatin1String(clients ? "FrasOut" : "FrasIn")),
            {y2001, clients ? QStringLiteral("Out") : QStringLiteral("In"), number}));
        ASSERT_NE(id, 0);
        ASSERT_EQ(treasury::removeReceipt(ctx(y2001), side, id).outcome, treasury::RemovalResult::Removed);
        clerk.add(y2001, clients, party, -amount);
        // The removal noted 2001 in its own commit: the next reader carries it.
        EXPECT_GT(notesBefore(cartera, QStringLiteral("2002")), 0);
        // 2001's ledger lists the invoice still: its close is not what 2002 opens at.
        expectEveryLaterYear(clients ? "a receivable taken out" : "a payable taken out", false);
    }
    // Nothing noted of a year the company does not list.
    EXPECT_EQ(count(cartera, QStringLiteral("SELECT count(*) FROM saldos_por_llevar WHERE Ejercicio < '2001'")), 0);
}

// A partial import of customers, or of suppliers, brings each party with
// its balance, what 2001 opens it at: a party 2001 did not have, whom the
// later years have, opens there at it. The year's own parties imported
// again come in beside them, named alike, without their balance: their own
// records count what they owe, and every later year opens them as before
// (the fault was a second balance of each, which the later years took on
// top of the first).
TEST_P(LateWorkTest, APartialImportOfPartiesWithBalancesReachesEveryLaterYear)
{
    const fs::path file = testCompany.root() / "terceros.dat";
    const QString sol = QStringLiteral("Talleres Sol");
    for (const bool clients : {true, false}) {
        SCOPED_TRACE(clients ? "customers" : "suppliers");
        const qint32 party = clients ? a : s;
        const registers::PartyKind kind = clients ? registers::PartyKind::Customer : registers::PartyKind::Supplier;
        std::optional<registers::PartyRecord> r = registers::loadParty(ctx(y2001), kind, party);
        ASSERT_TRUE(r);
        // Balances whose euros, each converted, add up to their sum's.
        r->saldo = r->saldoShown + units(1000);
        ASSERT_EQ(registers::saveParty(ctx(y2001), kind, *r, false).status, registers::SaveResult::Saved);
        clerk.add(y2001, clients, party, units(1000));
        // Once 2001 numbers its customers twice, its ledger's closes are by its own numbers.
        expectEveryLaterYear("a balance typed", clients);
        // Talleres Sol, whom the later years have and 2001 does not.
        std::optional<qint32> solLater;
        for (int y = 2002; y <= 2000 + GetParam(); ++y) {
            const qint32 made = this->party(QString::number(y), kind, sol, QStringLiteral("B-27272727"));
            EXPECT_EQ(solLater.value_or(made), made);
            solLater = made;
        }
        exchange::ExportChoice out;
        out.everything = false;
        out.customers = clients;
        out.suppliers = !clients;
        exchange::exportYear(ctx(y2001), file,
            {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"),
                QStringLiteral("12345678Z")},
            out, {});
        {
            // Its line, with a balance of 2.500.
            const exchange::Kind of = clients ? exchange::Kind::Customers : exchange::Kind::Suppliers;
            QByteArray line = clients ? "5CLI" : "5PRO";
            for (const exchange::Column &c : exchange::layout(of).columns) {
                const QLatin1StringView field(c.field);
                const QByteArray text = field == QLatin1String("nom")               ? QByteArray("Talleres Sol")
                    : field == QLatin1String("saldo")                               ? QByteArray("2500")
                    : field == QLatin1String("Retencio")                            ? QByteArray("Falso")
                    : field == QLatin1String("RE")                                  ? QByteArray("0")
                    : field.compare(QLatin1String("nif"), Qt::CaseInsensitive) == 0 ? QByteArray("B-27272727")
                    : field == QLatin1String(clients ? "client" : "proveidor")      ? QByteArray("9")
                                                                                    : QByteArray();
                line += text.leftJustified(c.width, ' ');
            }
            QFile f(QString::fromStdString(file.string()));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(line + "\r\n");
        }
        exchange::ImportChoice in;
        in.customers = clients;
        in.suppliers = !clients;
        const exchange::ImportPlan plan = exchange::checkFile(ctx(y2001), file, in);
        ASSERT_TRUE(plan.clean()) << exchange::faultsMessage(plan.faults).toStdString();
        const exchange::ImportOutcome outcome = exchange::writePlan(ctx(y2001), plan, {});
        EXPECT_EQ(outcome.balancesLeft.at(clients ? exchange::Kind::Customers : exchange::Kind::Suppliers),
            QStringList {clients ? angels : QStringLiteral("Muñoz Hermanos")});
        clerk.add(y2001, clients, *solLater, units(2500));
        expectEveryLaterYear("the parties imported again", false);
    }
}

// Only what the treasury followed is owed: 2001 invoiced 100.000 pesetas
// with the treasury off (no row, no movement) and 50.000 with it on.
TEST_F(YearsCarriedTest, AnInvoiceTheTreasuryNeverFollowedIsNobodysDebt)
{
    const QString y2001 = QStringLiteral("2001");
    const QString name = QStringLiteral("Àngels Ribas");
    const qint32 a = party(y2001, registers::PartyKind::Customer, name, QStringLiteral("38123456-T"));
    sales::IssuedInvoice off = invoice(y2001, 0, false);
    off.client = a;
    off.nomClient = name;
    off.total = off.base[0] = units(100000);
    off.treasury = false;
    sales::saveIssuedInvoice(ctx(y2001), y2001, off);
    sale(y2001, a, name, units(50000));
    makeYear(QStringLiteral("2002"));
    EXPECT_EQ(openings(QStringLiteral("2002"), true), (std::map<qint64, Currency> {{a, cents(30051)}}));
    EXPECT_EQ(ledger(QStringLiteral("2002"), true).opening, (std::map<qint64, Currency> {{a, cents(30051)}}));
}

// 2001, in pesetas: José owes 80.000, the treasury following it; 7.000
// saved with the treasury off and 5.000 whose receivable was taken out of
// the portfolio are nobody's debt, and so is the supplier's 3.000 saved with
// the treasury off. 2001's ledger closes José at 92.000 and 2002 opens him
// at 80.000 (480,81 €): the ledger and the new year say why, naming the
// invoices, each in the interface language. Ana's invoice and credit note
// left out even out, and a counter ticket is nobody's: neither is told.
TEST_F(YearsCarriedTest, TheLedgerAndTheNewYearTellTheInvoicesNoTreasuryFollowed)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const QString jose = QStringLiteral("José Peña"), ana = QStringLiteral("Ana Ruiz");
    const qint32 j = party(y2001, registers::PartyKind::Customer, jose, QStringLiteral("38123456-T"));
    const qint32 a = party(y2001, registers::PartyKind::Customer, ana, QStringLiteral("B12345674"));
    const qint32 s = party(y2001, registers::PartyKind::Supplier, QStringLiteral("Muñoz Hermanos"), QString());
    const auto sell = [&](qint32 client, const QString &nom, qint64 total, bool treasury) {
        sales::IssuedInvoice inv = invoice(y2001, 0, false);
        inv.client = client;
        inv.nomClient = nom;
        inv.descripcio = QStringLiteral("/A");
        inv.total = inv.base[0] = units(total);
        inv.treasury = treasury;
        return sales::saveIssuedInvoice(ctx(y2001), y2001, inv).Ordre;
    };
    sell(j, jose, 80000, true);
    const qint32 off = sell(j, jose, 7000, false);
    const qint32 removed = sell(j, jose, 5000, true);
    sell(a, ana, 1000, false);
    sell(a, ana, -1000, false);
    sell(0, QStringLiteral("Ventas mostrador"), 1750, false);
    purchase(y2001, s, units(40000));
    {
        purchases::SaveSettings settings;
        settings.Exercici = y2001;
        purchases::PurchaseRecord r;
        r.data = Date(2001, 5, 11);
        r.Proveidor = s;
        r.NomProveidor = QStringLiteral("Muñoz Hermanos");
        r.number = QStringLiteral("B-2");
        r.TOTAL = r.Base[0] = units(3000);
        purchases::savePurchase(ctx(y2001), settings, r);
    }
    const qint32 receivable = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
        QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND FrasOut = ? AND In_Out = 'Out'"),
        {y2001, removed}));
    ASSERT_EQ(
        treasury::removeReceipt(ctx(y2001), Side::Receivables, receivable).outcome, treasury::RemovalResult::Removed);

    const QString never = QStringLiteral(
        "sin recibo en cartera ni cobro en ningún ejercicio (se guardó con la tesorería desactivada o se sacó de la "
        "cartera)");
    // The year's own ledger names its amounts bare; a euro year made from it, with their currency.
    const auto joseLine = [&](const QString &unit) {
        return QStringLiteral("José Peña (cliente nº %1 del ejercicio 2001): 12.000%5 fuera de su saldo, por la "
                              "factura %2 «%2/A», de 7.000%5, %4; la factura %3 «%3/A», de 5.000%5, %4")
            .arg(j)
            .arg(off)
            .arg(removed)
            .arg(never, unit);
    };
    const auto supplierLine = [&](const QString &unit) {
        return QStringLiteral("Muñoz Hermanos (proveedor nº %1 del ejercicio 2001): 3.000%2 fuera de su saldo, por la "
                              "factura 2 «B-2», de 3.000%2, sin recibo en cartera ni pago en ningún ejercicio (se "
                              "guardó con la tesorería desactivada o se sacó de la cartera)")
            .arg(s)
            .arg(unit);
    };
    const QString pesetas = QStringLiteral(" pesetas");
    // The last year's ledger has no year after it to tell of.
    EXPECT_EQ(books::ledgerLeavesOut(ctx(y2001), true, {}), QString());

    shell::NewYear next;
    next.year = y2002;
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    ASSERT_TRUE(made.listed && made.creation.empty()) << testsupport::describe(made.creation);
    EXPECT_TRUE(made.notice.isEmpty()) << made.notice.join(u'\n').toStdString();
    EXPECT_EQ(openings(y2002, true), (std::map<qint64, Currency> {{j, cents(48081)}, {a, Currency()}}));
    EXPECT_EQ(
        ledger(y2001, true).close, (std::map<qint64, Currency> {{0, units(1750)}, {j, units(92000)}, {a, Currency()}}));
    EXPECT_EQ(shell::unfollowedNotice(made.unfollowed, shell::UnfollowedAt::NewYear, y2002, false),
        QStringLiteral("Los saldos iniciales del ejercicio 2002 no cuentan estas facturas del ejercicio 2001, que su "
                       "extracto de cuentas lista: la tesorería nunca las siguió y no son deuda de nadie. Esto es lo "
                       "que dejan fuera del saldo de cada uno:\n- ")
            + joseLine(pesetas) + QStringLiteral("\n- ") + supplierLine(pesetas));

    // 2001's ledger of every client, of José alone, of Ana alone, and of the supplier.
    EXPECT_EQ(books::ledgerLeavesOut(ctx(y2001), true, {}),
        QStringLiteral("El extracto de cuentas lista facturas que la tesorería nunca siguió: no son deuda de nadie, y "
                       "el ejercicio 2002 no las cuenta en los saldos iniciales. Esto es lo que dejan fuera del saldo "
                       "de cada uno:\n- ")
            + joseLine({}));
    EXPECT_EQ(books::ledgerLeavesOut(ctx(y2001), true, j), books::ledgerLeavesOut(ctx(y2001), true, {}));
    EXPECT_EQ(books::ledgerLeavesOut(ctx(y2001), true, a), QString());
    EXPECT_TRUE(books::ledgerLeavesOut(ctx(y2001), false, {}).endsWith(QStringLiteral(":\n- ") + supplierLine({})));
    EXPECT_EQ(books::ledgerLeavesOut(ctx(y2002), true, {}), QString());

    strings::InterfaceSettings &ui = strings::interfaceSettings();
    const strings::InterfaceSettings spanish = ui;
    ui.Idioma = QStringLiteral("cat");
    ui.BaseIdioma = 10000;
    const QString catalan = books::ledgerLeavesOut(ctx(y2001), true, {});
    const QString catalanMade = shell::unfollowedNotice(made.unfollowed, shell::UnfollowedAt::NewYear, y2002, false);
    ui = spanish;
    EXPECT_EQ(catalanMade,
        QStringLiteral("Els saldos inicials de l'exercici 2002 no compten aquestes factures de l'exercici 2001, que el "
                       "seu extracte de comptes llista: la tresoreria no les va seguir mai i no són deute de ningú. "
                       "Això és el que deixen fora del saldo de cadascú:\n- José Peña (client núm. %1 de l'exercici "
                       "2001): 12.000 pessetes fora del seu saldo, per la factura %2 «%2/A», de 7.000 pessetes, %4; la "
                       "factura %3 «%3/A», de 5.000 pessetes, %4\n- Muñoz Hermanos (proveïdor núm. %5 de l'exercici "
                       "2001): 3.000 pessetes fora del seu saldo, per la factura 2 «B-2», de 3.000 pessetes, sense "
                       "rebut a la cartera ni pagament en cap exercici (es va desar amb la tresoreria desactivada o es "
                       "va treure de la cartera)")
            .arg(j)
            .arg(off)
            .arg(removed)
            .arg(QStringLiteral("sense rebut a la cartera ni cobrament en cap exercici (es va desar amb la "
                                "tresoreria desactivada o es va treure de la cartera)"))
            .arg(s));
    EXPECT_EQ(catalan,
        QStringLiteral("L'extracte de comptes llista factures que la tresoreria no va seguir mai: no són deute de "
                       "ningú, i l'exercici 2002 no les compta en els saldos inicials. Això és el que deixen fora del "
                       "saldo de cadascú:\n- José Peña (client núm. %1 de l'exercici 2001): 12.000 fora del seu "
                       "saldo, per la factura %2 «%2/A», de 7.000, %4; la factura %3 «%3/A», de 5.000, %4")
            .arg(j)
            .arg(off)
            .arg(removed)
            .arg(QStringLiteral("sense rebut a la cartera ni cobrament en cap exercici (es va desar amb la tresoreria "
                                "desactivada o es va treure de la cartera)")));
}

// An invoice marked collected whose receivable is gone, with no
// collection in any year's treasury (as an older program left it), is told
// as the files have it: marked, and followed by nothing.
TEST_F(YearsCarriedTest, AnInvoiceMarkedCollectedWithoutACollectionIsToldAsSuch)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const QString jose = QStringLiteral("José Peña");
    const qint32 j = party(y2001, registers::PartyKind::Customer, jose, QStringLiteral("38123456-T"));
    const qint32 marked = sale(y2001, j, jose, units(16639));
    makeYear(y2002);
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    testsupport::writeByHand(
        cartera, QStringLiteral("DELETE FROM cartera WHERE Ejercicio = ? AND FrasOut = ?"), {y2001, marked});
    testsupport::writeByHand(dao::Database::open(yearDir(y2001) / "FrasOUT.mdb"),
        QStringLiteral("UPDATE FrasOut SET Marca = -1 WHERE Ordre = ?"), {marked});
    EXPECT_EQ(books::ledgerLeavesOut(ctx(y2001), true, {}),
        QStringLiteral("El extracto de cuentas lista una factura que la tesorería nunca siguió: no es deuda de nadie, "
                       "y el ejercicio 2002 no la cuenta en los saldos iniciales. Esto es lo que deja fuera del "
                       "saldo:\n- José Peña (cliente nº %1 del ejercicio 2001): 16.639 fuera de su saldo, por la "
                       "factura %2, de 16.639, marcada como cobrada, sin recibo en cartera ni cobro en ningún "
                       "ejercicio")
            .arg(j)
            .arg(marked));
}

// A year carried from another installation: 2001's collection of 1999's
// invoice, a year this company never had (an import of everything brought
// its rows), is the client its row names in the first year after it the
// company has, and the next year opens at what is owed.
TEST_F(YearsCarriedTest, ACollectionOfAYearNeverHadIsTheClientItsRowNames)
{
    const QString y2001 = QStringLiteral("2001");
    // 2001 opens her at what 1999 left owed: 26.084 and 58.000 pesetas.
    const qint32 a = party(y2001, registers::PartyKind::Customer, QStringLiteral("Àngels Ribas"),
        QStringLiteral("38123456-T"), units(84084));
    testsupport::PortfolioRow row;
    row.data = Date(1999, 5, 2);
    row.cliente = a;
    row.Ejercicio = QStringLiteral("1999");
    row.Factura = QStringLiteral("F-1/99");
    row.Total = units(26084);
    row.FrasOut = 1;
    testsupport::addPortfolioRow(yearDir(y2001), row);
    testsupport::Movement m;
    m.data = Date(2001, 4, 1);
    m.cliente = a;
    m.FrasOut = 2;
    m.Ejercicio = QStringLiteral("1999");
    m.concepto = QStringLiteral("N/Fra. F-2/99");
    m.D = units(58000);
    testsupport::addMovement(yearDir(y2001), m);

    shell::NewYear next;
    next.year = QStringLiteral("2002");
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    ASSERT_TRUE(made.listed && made.creation.empty()) << testsupport::describe(made.creation);
    EXPECT_TRUE(made.notice.isEmpty()) << made.notice.join(u'\n').toStdString();
    // 26.084 pesetas.
    EXPECT_EQ(openings(QStringLiteral("2002"), true), (std::map<qint64, Currency> {{a, cents(15677)}}));
}

// A company of an older build: 2002 keeps no word of what it was carried,
// its cartera.mdb no notes, and its clerk typed her opening by hand. Its
// next opening takes the openings as they stand; later work in 2001 moves them.
TEST_F(YearsCarriedTest, AnOlderBuildsYearsStartFollowingAtTheirNextOpening)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const QString name = QStringLiteral("Àngels Ribas");
    const qint32 a = party(y2001, registers::PartyKind::Customer, name, QStringLiteral("38123456-T"));
    sale(y2001, a, name, units(16639)); // 100,00 euros
    makeYear(y2002);
    testsupport::writeByHand(
        yearDir(y2002) / "gest.mdb", QStringLiteral("UPDATE Clients SET saldo = ? WHERE client = ?"), {units(150), a});
    testsupport::withoutRecordOfCarries(companyDir());
    // Entered by the older build: no note of it.
    sale(y2001, a, name, units(8320));
    ASSERT_EQ(shell::openFiscalYear(y2002, 1).outcome, shell::YearOpening::Opened);
    EXPECT_EQ(openings(y2002, true), (std::map<qint64, Currency> {{a, units(150)}}));
    sale(y2001, a, name, units(16639));
    EXPECT_EQ(ledger(y2002, true).opening, (std::map<qint64, Currency> {{a, units(250)}}));
}

// A company of an older build whose 2002 is away (on a disk not there) at
// its first opening under this build: 2002 is taken as carried as it stands
// once it is back, before anything typed in it, so what is typed then
// reaches 2003.
TEST_F(YearsCarriedTest, AYearAwayAtAnOlderBuildsFirstOpeningIsReckonedWhenBack)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const QString name = QStringLiteral("Àngels Ribas");
    const qint32 a = party(y2001, registers::PartyKind::Customer, name, QStringLiteral("38123456-T"));
    sale(y2001, a, name, units(16639)); // 100,00 euros
    makeYear(y2002);
    makeYear(y2003);
    testsupport::withoutRecordOfCarries(companyDir());
    const fs::path aside = companyDir() / "2002-en-otro-disco";
    fs::rename(yearDir(y2002), aside);
    ASSERT_EQ(shell::openFiscalYear(y2001, 1).outcome, shell::YearOpening::Opened);
    fs::rename(aside, yearDir(y2002));
    // Back, then opened and worked in: a sale of 40 for her in 2002.
    ASSERT_EQ(shell::openFiscalYear(y2002, 1).outcome, shell::YearOpening::Opened);
    sale(y2002, a, name, units(40));
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, units(140)}}));
    EXPECT_EQ(openings(y2003, true), (std::map<qint64, Currency> {{a, units(140)}}));
}

// A company of an older build whose 2003 is away at its first opening under
// this build, of 2002: what the program that has 2002 open types into it
// once 2003 is back, before anything reckons 2003, reaches 2003, whether
// the first read of 2003's openings reckons it or an opening does.
class YearAfterBackTest : public YearsCarriedTest, public ::testing::WithParamInterface<bool> { };

TEST_P(YearAfterBackTest, WhatIsTypedBeforeTheYearAfterIsReckonedReachesIt)
{
    const bool atAnOpening = GetParam();
    const QString y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const OlderYears o = olderYearsOneAway(y2003);
    const qint32 a = o.angels;
    ASSERT_EQ(shell::openFiscalYear(y2002, 1).outcome, shell::YearOpening::Opened);
    fs::rename(o.aside, yearDir(y2003));
    sale(y2002, a, o.name, units(40));
    if (atAnOpening) {
        ASSERT_EQ(shell::openFiscalYear(y2003, 1).outcome, shell::YearOpening::Opened);
    }
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, units(140)}}));
    EXPECT_EQ(openings(y2003, true), (std::map<qint64, Currency> {{a, units(140)}}));
    EXPECT_EQ(count(testCompany.companyFile("cartera.mdb"),
                  QStringLiteral("SELECT count(*) FROM saldos_por_llevar WHERE Parte = ?"), {store::kPartsToTake}),
        0);
}

INSTANTIATE_TEST_SUITE_P(ReckonedBy, YearAfterBackTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "AnOpening" : "TheFirstRead"; });

// A company of an older build of 2002, 2003 and 2004 whose 2003 is away at
// its first opening under this build, of 2002, then put back: by a move, a
// copy keeping its times, or a copy with fresh ones, and reckoned by an
// opening of 2004 or by the first read of its openings. What was typed into
// 2002 meanwhile, and after, reaches 2003 and 2004 alike, registers and ledgers.
enum class PutBack { Moved, CopiedKeepingTimes, CopiedAfresh };
class PutBackAfterFirstReckoningTest : public YearsCarriedTest,
                                       public ::testing::WithParamInterface<std::tuple<PutBack, bool>> { };

TEST_P(PutBackAfterFirstReckoningTest, WhatIsTypedInTheYearBeforeReachesEveryLaterYear)
{
    const auto [way, atAnOpening] = GetParam();
    const QString y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003"), y2004 = QStringLiteral("2004");
    const QString name = QStringLiteral("Àngels Ribas");
    makeYear(y2002);
    const qint32 a = party(y2002, registers::PartyKind::Customer, name, QStringLiteral("38123456-T"));
    sale(y2002, a, name, units(100));
    makeYear(y2003);
    sale(y2003, a, name, units(12));
    makeYear(y2004);
    ASSERT_EQ(openings(y2004, true), (std::map<qint64, Currency> {{a, units(112)}}));
    testsupport::withoutRecordOfCarries(companyDir());
    const fs::path aside = companyDir() / "2003-en-otro-disco";
    fs::rename(yearDir(y2003), aside);
    ASSERT_EQ(shell::openFiscalYear(y2002, 1).outcome, shell::YearOpening::Opened);
    sale(y2002, a, name, units(40));

    if (way == PutBack::Moved) {
        fs::rename(aside, yearDir(y2003));
    } else {
        fs::copy(aside, yearDir(y2003), fs::copy_options::recursive);
        if (way == PutBack::CopiedKeepingTimes)
            for (const fs::directory_entry &e : fs::directory_iterator(aside))
                fs::last_write_time(yearDir(y2003) / e.path().filename(), e.last_write_time());
        fs::remove_all(aside);
    }
    if (atAnOpening) {
        ASSERT_EQ(shell::openFiscalYear(y2004, 1).outcome, shell::YearOpening::Opened);
    }
    const auto expectOpenings = [&](const Currency &in2003, const Currency &in2004) {
        EXPECT_EQ(ledger(y2004, true).opening, (std::map<qint64, Currency> {{a, in2004}}));
        EXPECT_EQ(openings(y2004, true), (std::map<qint64, Currency> {{a, in2004}}));
        EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, in2003}}));
        EXPECT_EQ(openings(y2003, true), (std::map<qint64, Currency> {{a, in2003}}));
    };
    expectOpenings(units(140), units(152));
    // Then worked in.
    sale(y2002, a, name, units(5));
    expectOpenings(units(145), units(157));
    ASSERT_EQ(shell::openFiscalYear(y2003, 1).outcome, shell::YearOpening::Opened);
    expectOpenings(units(145), units(157));
}

INSTANTIATE_TEST_SUITE_P(Ways, PutBackAfterFirstReckoningTest,
    ::testing::Combine(
        ::testing::Values(PutBack::Moved, PutBack::CopiedKeepingTimes, PutBack::CopiedAfresh), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<PutBack, bool>> &i) {
        const PutBack way = std::get<0>(i.param);
        return std::string(way == PutBack::Moved            ? "Moved"
                       : way == PutBack::CopiedKeepingTimes ? "CopiedKeepingTimes"
                                                            : "CopiedAfresh")
            + (std::get<1>(i.param) ? "AnOpening" : "TheFirstRead");
    });

// What 2002 closed when 2003 was away is 2003's alone: 2003 deleted once
// back, or its folder, list entry and settings taken away by hand, and made again
// from 2002, opens at what 2002 closes then, and later reads keep it there.
class YearAwayGoneTest : public YearsCarriedTest, public ::testing::WithParamInterface<bool> { };

TEST_P(YearAwayGoneTest, WhatAYearClosedForAYearAwayGoesWithThatYear)
{
    const bool byHand = GetParam();
    const QString y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const OlderYears o = olderYearsOneAway(y2003);
    const qint32 a = o.angels;
    ASSERT_EQ(shell::openFiscalYear(y2002, 1).outcome, shell::YearOpening::Opened);
    if (byHand) {
        // Its folder, list entry and settings file taken away by hand: the
        // next look at the company's list (an opening's) finds it gone.
        fs::remove_all(o.aside);
        shell::removeYear(companyDir(), y2003);
        fs::remove(companyDir() / "2003.DAT");
        EXPECT_TRUE(shell::keepYearList(companyDir()).empty());
    } else {
        fs::rename(o.aside, yearDir(y2003));
        ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2003).outcome, YearDeletion::Outcome::Deleted);
    }
    sale(y2002, a, o.name, units(40));
    makeYear(y2003);
    EXPECT_EQ(openings(y2003, true), (std::map<qint64, Currency> {{a, units(140)}}));
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, units(140)}}));
    ASSERT_EQ(shell::openFiscalYear(y2003, 1).outcome, shell::YearOpening::Opened);
    EXPECT_EQ(openings(y2003, true), (std::map<qint64, Currency> {{a, units(140)}}));
}

INSTANTIATE_TEST_SUITE_P(Gone, YearAwayGoneTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "ByHand" : "Deleted"; });

// The same company with 2002 itself away at that opening, of 2003: a
// receivable of 2002 taken out of the portfolio from 2003's window once
// 2002 is back moves 2002's close, and 2003 follows.
TEST_F(YearsCarriedTest, AReceivableOfAYearBackTakenOutBeforeItIsReckonedReachesTheYearAfter)
{
    const QString y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const OlderYears o = olderYearsOneAway(y2002, {units(40)});
    const qint32 a = o.angels;
    ASSERT_EQ(shell::openFiscalYear(y2003, 1).outcome, shell::YearOpening::Opened);
    fs::rename(o.aside, yearDir(y2002));
    const qint32 id = static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
        QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND In_Out = 'Out' AND FrasOut = ?"),
        {y2002, o.also.front()}));
    ASSERT_EQ(treasury::removeReceipt(ctx(y2003), Side::Receivables, id).outcome, treasury::RemovalResult::Removed);
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, units(100)}}));
    EXPECT_EQ(openings(y2003, true), (std::map<qint64, Currency> {{a, units(100)}}));
}

// 2001 and 2003 made, 2003 its openings typed (no year before it then);
// 2002 made later in the gap: 2003 keeps them, and 2002's work moves them.
TEST_F(YearsCarriedTest, AYearMadeInTheGapLeavesTheNextYearsOpeningsAsTyped)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const QString name = QStringLiteral("Àngels Ribas"), nif = QStringLiteral("38123456-T");
    const qint32 a = party(y2001, registers::PartyKind::Customer, name, nif);
    sale(y2001, a, name, units(16639));
    makeYear(y2003);
    const qint32 a3 = party(y2003, registers::PartyKind::Customer, name, nif, units(500));
    makeYear(y2002);
    EXPECT_EQ(openings(y2002, true), (std::map<qint64, Currency> {{a, units(100)}}));
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a3, units(500)}}));
    sale(y2002, a, name, units(40));
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a3, units(540)}}));
}

// 2002 made in the gap before 2003 (made first, 2003's openings typed; or
// made again after the first 2002 was deleted) while 2003 is away: once 2003
// is back, it opens at what it stood at, moved by what was typed into 2002
// meanwhile.
class MadeWhileAwayTest : public YearsCarriedTest, public ::testing::WithParamInterface<bool> { };

TEST_P(MadeWhileAwayTest, WhatIsTypedInAYearMadeWhileTheYearAfterIsAwayReachesIt)
{
    const bool again = GetParam();
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const QString name = QStringLiteral("Àngels Ribas"), nif = QStringLiteral("38123456-T");
    const qint32 a = party(y2001, registers::PartyKind::Customer, name, nif);
    sale(y2001, a, name, units(16639)); // 100,00 euros
    qint32 a3 = 0;
    if (again) {
        makeYear(y2002);
        makeYear(y2003);
        a3 = a;
        sale(y2002, a, name, units(40));
        ASSERT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a3, units(140)}}));
    } else {
        makeYear(y2003);
        a3 = party(y2003, registers::PartyKind::Customer, name, nif, units(500));
    }
    if (again) {
        ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2002).outcome, YearDeletion::Outcome::Deleted);
    }
    const fs::path aside = companyDir() / "2003-en-otro-disco";
    fs::rename(yearDir(y2003), aside);
    makeYear(y2002);
    sale(y2002, a, name, units(10));
    fs::rename(aside, yearDir(y2003));
    const Currency stood = again ? units(140) : units(500);
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a3, stood + units(10)}}));
    EXPECT_EQ(openings(y2003, true), (std::map<qint64, Currency> {{a3, stood + units(10)}}));
}

INSTANTIATE_TEST_SUITE_P(Made, MadeWhileAwayTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Again" : "First"; });

// 2002 deleted and made again while 2003 stands: 2003 keeps its openings as
// they stand, taken as carried from the new 2002, whose work then moves them.
TEST_F(YearsCarriedTest, AYearMadeAgainInTheGapLeavesTheNextYearsOpeningsAsTheyStand)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const QString name = QStringLiteral("Àngels Ribas");
    const qint32 a = party(y2001, registers::PartyKind::Customer, name, QStringLiteral("38123456-T"));
    sale(y2001, a, name, units(16639));
    makeYear(y2002);
    makeYear(y2003);
    sale(y2002, a, name, units(40));
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, units(140)}}));
    ASSERT_EQ(shell::deleteFiscalYear(companyDir(), y2002).outcome, YearDeletion::Outcome::Deleted);
    makeYear(y2002);
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, units(140)}}));
    sale(y2002, a, name, units(10));
    EXPECT_EQ(ledger(y2003, true).opening, (std::map<qint64, Currency> {{a, units(150)}}));
}

// A shop's counter tickets are client 0's, collected as they are entered:
// nobody's debt, never told.
class ShopYearsTest : public YearsCarriedTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsCarriedTest::companyOptions();
        o.newYear.shop = true;
        return o;
    }
};

TEST_F(ShopYearsTest, CounterTicketsCarryNothingAndTellNothing)
{
    const QString y2001 = QStringLiteral("2001");
    sale(y2001, 0, QStringLiteral("Ventas mostrador"), units(1750), true);
    sale(y2001, 0, QStringLiteral("Ventas mostrador"), units(1751), true);
    shell::NewYear next;
    next.year = QStringLiteral("2002");
    next.shop = true;
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    ASSERT_TRUE(made.listed && made.creation.empty()) << testsupport::describe(made.creation);
    EXPECT_TRUE(made.notice.isEmpty()) << made.notice.join(u'\n').toStdString();
    EXPECT_TRUE(made.carriedLate.isEmpty());
    EXPECT_EQ(count(testCompany.companyFile("cartera.mdb"),
                  QStringLiteral("SELECT count(*) FROM saldos_traidos WHERE Ejercicio = '2002'")),
        0);
}

} // namespace
