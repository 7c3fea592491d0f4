// Deleting an invoice from its query window with its movements and portfolio
// rows, the management menu and F11, on both windows.
#include "queries/FormConsIN.h"
#include "queries/FormConsOUT.h"
#include "queries/invoice_deletion.h"

#include "platform/dao/database.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/settings/settings_files.h"
#include "tests/queries/query_controls.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace queries;
using namespace querytest;
using text::Currency;
using text::Date;

namespace {

// Row counts of the three files a deletion touches, kept together so that one comparison checks
// them all. counts(), before and afterDelete fill the fields by position, so their order matters:
// {0, 2, 1} means no invoice, two movements and one portfolio row.
struct Counts {
    qint64 invoices, movements, portfolio;
    bool operator==(const Counts &) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it in failure messages, so
// a mismatch reads as 1/3/2 against 0/2/1 instead of a dump of raw bytes.
void PrintTo(const Counts &c, std::ostream *os)
{
    *os << c.invoices << "/" << c.movements << "/" << c.portfolio;
}

// Runs its tests once per invoice kind. The helpers choose tables, columns and window through
// issued(), so a test body states its expectations once for both sides. Window tests call build(),
// openWindow() and selectFive() in that order, then send a command or key and compare the files
// with counts().
class InvoiceActions : public testing::TestWithParam<InvoiceKind> {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void TearDown() override
    {
        // The forms go first, while the company files and the registered routines they may use
        // still exist.
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        // Objects released with deleteLater() wait for an event loop, and none runs between tests.
        // Sending the deferred deletes here destroys them before the company is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Some registered routines capture a test's local variables by reference, so none may stay
        // registered into the next test.
        shell::clearRoutineRegistry();
        testCompany.tearDown();
    }

    bool issued() const { return GetParam() == InvoiceKind::Issued; }

    // Invoice 5 of party 1 (and 6 of party 1) in 2008, with a movement and a
    // 2008 portfolio row each; a 2007 portfolio row of number 5 and a 2008
    // movement of number 5 with party 2, paying 2007's invoice 5.
    void build(bool treasury = true)
    {
        testsupport::CompanyOptions o;
        o.treasury = true; // the files made; the switch set below
        o.billing = true;
        testCompany.build(o);
        const auto dir = testCompany.yearDir();
        // Both invoices get the same party, amount and kinds of row. Number 6 therefore shows
        // whether a deletion reaches beyond the number it was given.
        for (qint32 n : {5, 6}) {
            if (issued()) {
                testsupport::IssuedInvoice inv;
                inv.Ordre = n;
                inv.data = Date(2008, 3, n);
                inv.Client = 1;
                inv.NomClient = QStringLiteral("Ana");
                inv.TOTAL = Currency::parse(QStringLiteral("100"));
                testsupport::addIssuedInvoice(dir, inv);
            } else {
                testsupport::ReceivedInvoice inv;
                inv.Ordre = n;
                inv.data = Date(2008, 3, n);
                inv.Proveidor = 1;
                inv.NomProveidor = QStringLiteral("Ana");
                inv.TOTAL = Currency::parse(QStringLiteral("100"));
                testsupport::addReceivedInvoice(dir, inv);
            }
            movement(n, 1);
            portfolio(n, QString());
        }
        // This row and the two after it share number 5 but differ in party or year. A deletion
        // that matched on the number alone would take them too, and counts() would then show fewer
        // than two movements or no portfolio row.
        movement(5, 2);
        movement(5, 1, QStringLiteral("2007")); // settles 2007's invoice 5 of that party
        portfolio(5, QStringLiteral("2007"));
        // Changes only the switch, after the files and rows are in place. build(false) therefore
        // gives a company with treasury off whose treasury files still hold rows.
        shell::app().company.TresoreriaActiva = treasury;
    }

    // Adds one movement of 100 that settles invoice n. An empty year stands for an invoice of the
    // company's own year, 2008, and a given year such as 2007 for an older invoice with the same
    // number. The kind decides which link, party and amount columns are filled.
    void movement(qint32 n, qint32 party, const QString &year = QString())
    {
        testsupport::Movement m;
        m.Ejercicio = year;
        m.data = Date(2008, 4, 1);
        m.concepto = QStringLiteral("cobro");
        (issued() ? m.FrasOut : m.FrasIn) = n;
        (issued() ? m.cliente : m.proveedor) = party;
        (issued() ? m.D : m.H) = Currency::parse(QStringLiteral("100"));
        testsupport::addMovement(testCompany.yearDir(), m);
    }

    // Adds one portfolio row, with party 1 in every case. In_Out has to agree with the link column
    // that is filled: "Out" goes with FrasOut and cliente, "In" with FrasIn and proveedor.
    void portfolio(qint32 n, const QString &year)
    {
        testsupport::PortfolioRow row;
        row.data = Date(2008, 3, 1);
        (issued() ? row.cliente : row.proveedor) = 1;
        row.In_Out = QLatin1String(issued() ? "Out" : "In");
        row.Ejercicio = year;
        row.Total = row.Pendiente = Currency::parse(QStringLiteral("100"));
        (issued() ? row.FrasOut : row.FrasIn) = n;
        testsupport::addPortfolioRow(testCompany.yearDir(), row);
    }

    qint64 count(const std::filesystem::path &file, const QString &sql) const
    {
        // Opened afresh for each count, so the query reads what the file holds at that moment and
        // shares no connection with the code being tested.
        dao::Database db = dao::Database::open(file);
        return db.scalar(sql).toLong();
    }

    // Of number 5: the invoice, its movements (any party), its portfolio rows (any year).
    Counts counts() const
    {
        // The link column is spelled the same in the movements and the portfolio, but the received
        // invoices' own table is FrasIN, not FrasIn, so the table name is chosen separately below.
        const QString link = QLatin1String(issued() ? "FrasOut" : "FrasIn");
        // The invoice and movement files belong to the year folder, while the portfolio file sits
        // in the company folder and holds rows of several years. That is why its count can include
        // a row of 2007.
        return {count(testCompany.yearFile(issued() ? "FrasOUT.mdb" : "FrasIN.mdb"),
                    QStringLiteral("SELECT count(*) FROM %1 WHERE Ordre = 5")
                        .arg(QLatin1String(issued() ? "FrasOut" : "FrasIN"))),
            count(testCompany.yearFile("tesorer.mdb"),
                QStringLiteral("SELECT count(*) FROM movimientos WHERE %1 = 5").arg(link)),
            count(testCompany.companyFile("cartera.mdb"),
                QStringLiteral("SELECT count(*) FROM cartera WHERE %1 = 5").arg(link))};
    }

    // Of number 6, untouched by every deletion of 5.
    qint64 others() const
    {
        const QString link = QLatin1String(issued() ? "FrasOut" : "FrasIn");
        // One movement plus one portfolio row gives 2 after build(). Losing either one would bring
        // the sum down to 1.
        return count(testCompany.yearFile("tesorer.mdb"),
                   QStringLiteral("SELECT count(*) FROM movimientos WHERE %1 = 6").arg(link))
            + count(testCompany.companyFile("cartera.mdb"),
                QStringLiteral("SELECT count(*) FROM cartera WHERE %1 = 6").arg(link));
    }

    QueryFrame &openWindow()
    {
        // The two forms are different types, so both branches are cast to their common base to
        // give the conditional a single type.
        QueryFrame &w = issued() ? static_cast<QueryFrame &>(forms::form<FormConsOUT>())
                                 : static_cast<QueryFrame &>(forms::form<FormConsIN>());
        w.showForm();
        // Keyboard tests need the window active before they send keys. EXPECT is used because the
        // ASSERT macros return without a value and cannot stand in a function that returns a
        // reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    // The grid on the row of number 5.
    static void selectFive(QueryFrame &w)
    {
        // Row 0 is the header, so the search starts at row 1. If no row matches, the current cell
        // stays where it was and the check on currentNumber() below reports it.
        for (int r = 1; r < gridOf(w, "DbGrid1")->rowCount(); ++r)
            if (gridOf(w, "DbGrid1")->textMatrix(r, 0).trimmed() == QLatin1String("5"))
                gridOf(w, "DbGrid1")->setCurrentCell(r, 0);
        ASSERT_EQ(w.currentNumber(), QStringLiteral("5"));
    }

    testsupport::TestCompany testCompany;
    // Takes the user's place at message boxes. The reply is set with answer() before the command
    // that asks, and messages() keeps the text and style of what was shown, in order.
    forms::test::MsgBoxRecorder messages;
};

// Left after deleting 5: 2007's portfolio row, the movement of party 2 and
// the one that settles 2007's invoice 5.
const Counts afterDelete {0, 2, 1};
// What build() leaves for number 5: one invoice; three movements, from party 1, from party 2 and
// from party 1 for 2007; and two portfolio rows, one with an empty year and one of 2007.
const Counts before {1, 3, 2};

TEST_P(InvoiceActions, DeletesTheInvoiceWithItsOwnMovementsAndThisYearsPortfolioRows)
{
    build();
    ASSERT_EQ(counts(), before);
    EXPECT_EQ(deleteInvoice(testCompany.yearContext(), GetParam(), 5, QStringLiteral("2008")).outcome,
        InvoiceDeletion::Deleted);
    EXPECT_EQ(counts(), afterDelete);
    EXPECT_EQ(others(), 2);
    // No invoice 77 was built, so the call must report NotFound rather than count an empty
    // deletion as a success.
    EXPECT_EQ(deleteInvoice(testCompany.yearContext(), GetParam(), 77, QStringLiteral("2008")).outcome,
        InvoiceDeletion::NotFound);
}

TEST_P(InvoiceActions, TreasuryOffStillCleansTheTreasuryFilesThatExist)
{
    // The result must equal the one with treasury on. Rows left behind while the switch is off
    // would still point at number 5 if treasury were turned on again.
    build(false);
    EXPECT_EQ(deleteInvoice(testCompany.yearContext(), GetParam(), 5, QStringLiteral("2008")).outcome,
        InvoiceDeletion::Deleted);
    EXPECT_EQ(counts(), afterDelete);
}

TEST_P(InvoiceActions, WithoutTreasuryFilesOnlyTheInvoiceGoes)
{
    // Built with default options, so there is no portfolio file. The invoice is added by hand
    // because the fixture's build() would create the treasury files.
    testCompany.build();
    if (issued()) {
        testsupport::IssuedInvoice inv;
        inv.Ordre = 5;
        inv.data = Date(2008, 3, 5);
        testsupport::addIssuedInvoice(testCompany.yearDir(), inv);
    } else {
        testsupport::ReceivedInvoice inv;
        inv.Ordre = 5;
        inv.data = Date(2008, 3, 5);
        testsupport::addReceivedInvoice(testCompany.yearDir(), inv);
    }
    // Guards the premise: if the portfolio file existed, the deletion below would not show that a
    // missing one is tolerated.
    ASSERT_FALSE(std::filesystem::exists(testCompany.companyFile("cartera.mdb")));
    EXPECT_EQ(deleteInvoice(testCompany.yearContext(), GetParam(), 5, QStringLiteral("2008")).outcome,
        InvoiceDeletion::Deleted);
}

TEST_P(InvoiceActions, TheWindowAsksAndDeletesOnYesOnly)
{
    build();
    QueryFrame &w = openWindow();
    selectFive(w);
    messages.answer(forms::vbNo);
    w.runCommand(QStringLiteral("Esborrar"));
    ASSERT_EQ(messages.messages().size(), 1u);
    // The question names what is about to go: the fixed text, two carriage returns, then the
    // number in brackets and the party's name.
    EXPECT_EQ(messages.messages()[0].text, strings::str(815) + QStringLiteral("\r\r(5) Ana"));
    EXPECT_EQ(messages.messages()[0].style, forms::vbYesNo | forms::vbQuestion);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3); // not searched again

    messages.answer(forms::vbYes);
    gridOf(w, "DbGrid1")->setFocus();
    // The second round uses the Delete key on the grid instead of the command, so both ways in are
    // covered. With yes as the answer, the grid drops from three rows to two: the header and
    // invoice 6.
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Delete);
    EXPECT_EQ(counts(), afterDelete);
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 2); // searched again
    EXPECT_EQ(others(), 2);

    // The header row and a hidden grid ask nothing.
    messages.clear();
    gridOf(w, "DbGrid1")->setCurrentCell(0, 0);
    w.runCommand(QStringLiteral("Esborrar"));
    gridOf(w, "DbGrid1")->hide();
    // Row 1 is a real invoice row, so the hidden grid is the only thing left that can keep the
    // question from appearing.
    gridOf(w, "DbGrid1")->setCurrentCell(1, 0);
    w.runCommand(QStringLiteral("Esborrar"));
    EXPECT_TRUE(messages.messages().empty());
}

// An invoice a later year collected (paid) is not deleted, and that year is
// named; one another program deleted meanwhile is told. Nothing else goes.
TEST_P(InvoiceActions, AnInvoiceSettledInALaterYearOrDeletedElsewhereIsTold)
{
    build();
    const std::filesystem::path later = testCompany.companyDir() / "2009";
    std::filesystem::create_directories(later);
    // 2009's treasury holds the movements of 2008's invoices 5 and 6.
    std::filesystem::copy_file(testCompany.yearFile("tesorer.mdb"), later / "tesorer.mdb");
    testsupport::listYearFolder(testCompany.companyDir(), QStringLiteral("2009"));
    testsupport::noteHolder(later, QStringLiteral("2008"));
    QueryFrame &w = openWindow();
    selectFive(w);
    messages.answer(forms::vbYes);
    w.runCommand(QStringLiteral("Esborrar"));
    // The first message is the question and the second the refusal. The user is asked before the
    // later year's settlement is reported.
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text, strings::str(InvoiceSettledElsewhere).arg(QStringLiteral("2009")));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(others(), 2);

    // Takes the later year away, both its folder and its entry in the company, so that it no
    // longer blocks the deletion that follows.
    std::filesystem::remove_all(later);
    shell::removeYear(testCompany.companyDir(), QStringLiteral("2009"));
    // Deletes directly, behind the open window's back. Its grid still shows invoice 5, which is
    // the state another program would leave.
    ASSERT_EQ(deleteInvoice(testCompany.yearContext(), GetParam(), 5, QStringLiteral("2008")).outcome,
        InvoiceDeletion::Deleted);
    messages.clear();
    messages.answer(forms::vbYes);
    w.runCommand(QStringLiteral("Esborrar"));
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text, strings::str(InvoiceAlreadyDeleted));
    EXPECT_EQ(counts(), afterDelete);
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 2); // searched again
}

TEST_P(InvoiceActions, AFailureInThePortfolioDeletesNothingAndIsShown)
{
    build();
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        // SQLite runs this trigger before a row of cartera is deleted, and ABORT makes the
        // statement fail. The enclosing block ends the connection's scope before the window starts
        // work.
        db.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON cartera BEGIN SELECT RAISE(ABORT, 'no'); END"));
    }
    QueryFrame &w = openWindow();
    selectFive(w);
    messages.answer(forms::vbYes);
    w.runCommand(QStringLiteral("Esborrar"));
    // The invoice, the movements and the portfolio live in three separate files, yet a failure in
    // one must leave the rows of all three in place: still 1/3/2.
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(others(), 2);
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.messages()[1].style & forms::vbCritical);
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
}

TEST_P(InvoiceActions, ThePortfolioEntryAndF11ReachTheRoutineWithTheNumber)
{
    build();
    QStringList calls;
    // Both portfolio routines are registered whichever window is tested. A call to the wrong side
    // then shows up as a wrong prefix in calls instead of passing unnoticed.
    shell::registerRoutine(shell::routine::FraOutACartera,
        shell::TextRoutine([&](const QString &n) { calls << QStringLiteral("out ") + n; }));
    shell::registerRoutine(shell::routine::FraINACartera,
        shell::TextRoutine([&](const QString &n) { calls << QStringLiteral("in ") + n; }));
    shell::registerRoutine(shell::routine::ModificaFraOut,
        shell::TextRoutine([&](const QString &n) { calls << QStringLiteral("dup ") + n; }));
    QueryFrame &w = openWindow();
    selectFive(w);
    const QString expected = QLatin1String(issued() ? "out 5" : "in 5");
    control<QAction>(w, "AddCartera")->trigger();
    QTest::keyClick(&w, Qt::Key_F11);
    // One entry comes from the menu action and one from F11. Both must pass the selected number as
    // text, so the issued window gives "out 5" twice.
    QStringList want {expected, expected};
    if (issued()) {
        control<QAction>(w, "duplicado")->trigger();
        want << QStringLiteral("dup 5");
    }
    EXPECT_EQ(calls, want);
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);

    // The header row, then treasury off: F11 does nothing.
    calls.clear();
    gridOf(w, "DbGrid1")->setCurrentCell(0, 0);
    QTest::keyClick(&w, Qt::Key_F11);
    selectFive(w);
    if (issued()) {
        // Shop mode: the issued side's portfolio key does nothing.
        shell::app().year.TipusDocs = QStringLiteral("TICKETS");
        QTest::keyClick(&w, Qt::Key_F11);
        // Put back before treasury is switched off. Otherwise shop mode alone could explain why
        // the next F11 does nothing.
        shell::app().year.TipusDocs = QStringLiteral("FACTURES");
    }
    // The window is already open when the switch changes, so the key has to follow the state at
    // the moment it is pressed. The check on calls below covers all the F11 presses since it was
    // cleared.
    shell::app().company.TresoreriaActiva = false;
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_P(InvoiceActions, AFailingPortfolioRoutineIsShownAndTheWindowStays)
{
    build();
    shell::registerRoutine(QString(issued() ? shell::routine::FraOutACartera : shell::routine::FraINACartera),
        shell::TextRoutine([](const QString &) { throw std::runtime_error("cartera.mdb missing"); }));
    QueryFrame &w = openWindow();
    selectFive(w);
    // Qt does not support exceptions leaving an event handler, so the window has to catch the
    // routine's error itself and turn it into a message.
    QTest::keyClick(&w, Qt::Key_F11);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].style & forms::vbCritical);
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(BothWindows, InvoiceActions, testing::Values(InvoiceKind::Issued, InvoiceKind::Received),
    [](const testing::TestParamInfo<InvoiceKind> &i) {
        // Becomes the last part of the test name, as in DeletesTheInvoice.../Issued. GoogleTest
        // needs these suffixes to be unique and free of spaces.
        return std::string(i.param == InvoiceKind::Issued ? "Issued" : "Received");
    });

} // namespace
