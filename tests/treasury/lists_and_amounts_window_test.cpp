// What the treasury windows read from their lists and amount boxes: accented
// names in the Spanish order, a choice kept by its key when two rows share a
// name, and amounts in a year kept in pesetas, where a shown "1.234" is 1234.
#include "other_movements_fixture.h"
#include "window_fixture.h"

#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/list_fill.h"
#include "treasury/FormCarteraCobrar.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/FormCarteraRecibos.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/FormConsOtros.h"
#include "treasury/FrmTesoreriaOtros.h"
#include "treasury/staging.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using namespace treasurytest;
using forms::ComboBox;
using forms::test::MsgBoxRecorder;
using strings::str;
using treasury::FrmTesoreriaOtros;
using treasury::PortfolioWindow;
using treasury::Side;

// The windows run here over the data of the other-movements fixture. The two helpers read a list
// or a grid as it stands on screen, so a test can look for its own lines and ignore the others
// that are there.
class TreasuryListsTest : public WindowTest<OtherMovementsTest> {
protected:
    static QStringList texts(const ComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Row 0 is skipped as the heading, and column 0 is compared as the Id written out. An Id that
    // is not listed gives -1, which a test can also expect, to show that a row was filtered out.
    static int rowOf(const forms::FlexGrid *g, qint32 id)
    {
        for (int r = 1; r < g->rowCount(); ++r)
            if (g->textMatrix(r, 0) == QString::number(id))
                return r;
        return -1;
    }
};

TEST_F(TreasuryListsTest, AccentedNamesComeInTheSpanishOrderInEveryList)
{
    // By bare character code Z (U+005A) comes before Á (U+00C1) and É (U+00C9), which would leave
    // the names just as they are written here. Only an order that files accented letters with
    // their plain ones turns them round.
    const char *names[] = {"Zapata", "Álvarez", "Écija"};
    for (const char *name : names) {
        const QString nom = QString::fromUtf8(name);
        testsupport::Customer c;
        c.nom = nom;
        testsupport::addCustomer(yearDir(), c);
        testsupport::Supplier s;
        s.nom = nom;
        testsupport::addSupplier(yearDir(), s);
        addBank(nom);
        addOther(nom);
    }
    // The match further down is exact, so a name listed in any other case than these capitals
    // would be left out and the comparison would fail.
    const QStringList expected {QStringLiteral("ÁLVAREZ"), QStringLiteral("ÉCIJA"), QStringLiteral("ZAPATA")};
    struct Case {
        const char *list;
        std::function<ComboBox *()> box;
    };
    // Each window is opened inside its lambda, when the loop calls it, so its list is filled after
    // the rows above were added.
    const Case cases[] = {
        {"collections: clients", [&] { return comboOf(open<treasury::FormCarteraCobrar>(), "CmbClients"); }},
        {"collections: accounts", [&] { return comboOf(open<treasury::FormCarteraCobrar>(), "cmbEntitats"); }},
        {"payments: suppliers", [&] { return comboOf(open<treasury::FormCarteraPagar>(), "CmbProveidors"); }},
        {"overview: clients", [&] { return comboOf(open<treasury::FormCarteraRecibos>(), "CmbClients"); }},
        {"overview: suppliers", [&] { return comboOf(open<treasury::FormCarteraRecibos>(), "CmbProveidors"); }},
        {"other movement: cash and banks", [&] { return comboOf(open<FrmTesoreriaOtros>(), "cmbSaleTesoreria"); }},
        {"other movement: other accounts", [&] { return comboOf(open<FrmTesoreriaOtros>(), "cmbEntraOtrasCuentas"); }},
        {"other movements query: accounts", [&] { return comboOf(open<treasury::FormConsOtros>(), "CmbCuenta"); }},
        {"statement: accounts", [&] { return comboOf(open<treasury::FormConsEXTRACTO>(), "CmbTesoreria"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        // Only the three names are kept, in the order the list gives them. Blank lines or other
        // accounts do not matter, but a name that is missing, repeated or out of place does.
        QStringList ours;
        for (const QString &t : texts(c.box()))
            if (expected.contains(t))
                ours << t;
        EXPECT_EQ(ours, expected);
    }
}

TEST_F(TreasuryListsTest, OfTwoAccountsOfOneNameThePickedOneStaysThroughARefill)
{
    const qint32 first = addBank(QStringLiteral("Caja"));
    // The window below picks this account and the statement picks the first. Where both lists put
    // the two lines in the same order, a choice restored by name would land on the same one in
    // each, and one of the two checks would fail.
    const qint32 second = addBank(QStringLiteral("Caja"));
    const qint32 socios = addOther(QStringLiteral("Socios"));
    FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
    pickerOf(w, "Fecha")->setValue(Date(2008, 5, 2));
    FrmTesoreriaOtros::chooseByKey(comboOf(w, "cmbSaleTesoreria"), second);
    FrmTesoreriaOtros::chooseByKey(comboOf(w, "cmbEntraOtrasCuentas"), socios);
    // An account added meanwhile makes the activation's refill read other lines.
    addBank(QStringLiteral("Banco Nuevo"));
    // "Banco Nuevo" sorts ahead of both "Caja" lines and pushes them down by one, so a choice kept
    // as a line number would now point to the line before the one picked.
    w.Omple_Llistes();
    EXPECT_EQ(comboOf(w, "cmbSaleTesoreria")->itemValue(comboOf(w, "cmbSaleTesoreria")->currentIndex()), second);
    editOf(w, "txtConcepte")->setText(QStringLiteral("Aportación"));
    editOf(w, "txtImporte")->setText(QStringLiteral("10"));
    buttonOf(w, "btnContabilizar")->click();
    // The saved entry carries the key of the second account, which shows that the save also goes
    // by the key and not by the name on screen.
    EXPECT_EQ(entries(),
        std::vector<std::string>(
            {"1|2008-05-02|Aportación|10|" + std::to_string(second) + "|0|0|" + std::to_string(socios)}));

    // The statement keeps its own the same way.
    treasury::FormConsEXTRACTO &statement = open<treasury::FormConsEXTRACTO>();
    comboOf(statement, "CmbTesoreria")->setCurrentIndex(shell::indexOfKey(comboOf(statement, "CmbTesoreria"), first));
    addBank(QStringLiteral("Banco Otro"));
    statement.OMPLE_LLISTA_Entitats();
    EXPECT_EQ(comboOf(statement, "CmbTesoreria")->itemValue(comboOf(statement, "CmbTesoreria")->currentIndex()), first);
}

TEST_F(TreasuryListsTest, OfTwoClientsOfOneNameTheChosenOneFiltersThePendingList)
{
    testsupport::Customer garcia;
    garcia.nom = QStringLiteral("García");
    const qint32 one = testsupport::addCustomer(yearDir(), garcia);
    const qint32 two = testsupport::addCustomer(yearDir(), garcia);
    const qint32 ofOne = receivable("10", "0", QStringLiteral("A"), one);
    const qint32 ofTwo = receivable("20", "0", QStringLiteral("B"), two);
    treasury::FormCarteraCobrar &w = open<treasury::FormCarteraCobrar>();
    // Both lines read the same, so the client can only be picked by key. Setting the index is
    // enough to filter the grid; no refill is asked for.
    comboOf(w, "CmbClients")->setCurrentIndex(shell::indexOfKey(comboOf(w, "CmbClients"), two));
    EXPECT_EQ(rowOf(gridOf(w, "DbGrid1"), ofTwo), 1);
    EXPECT_EQ(rowOf(gridOf(w, "DbGrid1"), ofOne), -1);
    // The heading and one pending row.
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 2);
}

class PesetaYearTest : public TreasuryListsTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        // Starting from the inherited options keeps the currency as the only difference from the
        // other tests' company.
        testsupport::CompanyOptions o = TreasuryListsTest::companyOptions();
        o.newYear.currency = QStringLiteral("Ptes.");
        return o;
    }
};

TEST_F(PesetaYearTest, ThePortfolioStagesTheWholePesetasTyped)
{
    struct Case {
        Side side;
        const char *typed;
        const char *boxAfter;
        const char *staged; // Borrador|Temporal|Pendiente
        int message; // 0: none
        const char *refusedAs = nullptr; // a fraction refused, read as that
    };
    // In the refused cases 6000 is more than the 5000 owed: nothing is staged, the box is given
    // the 5000 that can be taken, and the message number depends on the side.
    const Case cases[] = {
        {Side::Receivables, "1234", "0", "s|1234|0", 0},
        {Side::Payables, "1234", "0", "s|1234|0", 0},
        {Side::Receivables, "6000", "5000", "n|0|0", 6702},
        {Side::Payables, "6000", "5000", "n|0|0", 6729},
        // The decimal key types a comma: refused, never staged as 1.235 or 1234,5.
        {Side::Receivables, "1234.5", "1234,5", "n|0|0", 0, "1234,5"},
    };
    // 44 is the character code of the comma, so the point of "1234.5" reaches the box as a comma.
    shell::app().ui.SeparadorDecimal = 44;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.side == Side::Receivables ? "collection " : "payment ") + c.typed);
        // The common base lets one set of steps drive both windows.
        PortfolioWindow &w = c.side == Side::Receivables
            ? static_cast<PortfolioWindow &>(open<treasury::FormCarteraCobrar>())
            : static_cast<PortfolioWindow &>(open<treasury::FormCarteraPagar>());
        const qint32 id = c.side == Side::Receivables ? receivable("5000") : payable("5000");
        // The row was added after the window had opened, so without this refill the grid would not
        // list it and rowOf would give -1.
        w.Omple_Llistes();
        gridOf(w, "DbGrid1")->setRow(rowOf(gridOf(w, "DbGrid1"), id));
        // Keystrokes add to what the box already holds, so it is emptied first. Real keys are sent
        // because setText would bypass the handling of the decimal key.
        editOf(w, "txtCobrar")->clear();
        QTest::keyClicks(editOf(w, "txtCobrar"), QString::fromLatin1(c.typed));
        // Recording starts just before the command, so what is compared below is what the command
        // itself showed.
        MsgBoxRecorder messages;
        commandOf(w, "un")->trigger();
        EXPECT_EQ(staging(id), c.staged);
        EXPECT_EQ(editOf(w, "txtCobrar")->text(), QString::fromLatin1(c.boxAfter));
        // A refused fraction comes first and quotes the box text and its reading; otherwise the
        // numbered message is expected, or none at all.
        const QString told = c.refusedAs
            ? str(shell::FractionInWholeUnits).arg(QLatin1String(c.boxAfter), QLatin1String(c.refusedAs))
            : c.message ? str(c.message)
                        : QString();
        EXPECT_EQ(messages.texts(), told.isEmpty() ? QStringList {} : QStringList {told});
        // Several cases share a side, and a draft left by one would still be there for the next.
        treasury::unstageAll(ctx(), c.side);
    }
}

TEST_F(PesetaYearTest, AnOtherMovementSavesTheWholePesetasShownAndSavesThemAgain)
{
    const qint32 bank = addBank(QStringLiteral("Banco Norte"));
    const qint32 socios = addOther(QStringLiteral("Socios"));
    enum class Road { Button, Enter, Reopened };
    struct Case {
        const char *what;
        Road road;
    };
    const Case cases[] = {
        {"typed, then the button", Road::Button},
        {"typed, then Enter", Road::Enter},
        {"reopened, then the button", Road::Reopened},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round must save its entry as number 1 again, because the reopening and the expected
        // lines below rely on that number.
        for (const qint32 asiento : {1, 2})
            treasury::deleteOtherMovement(ctx(), asiento);
        FrmTesoreriaOtros &w = open<FrmTesoreriaOtros>();
        pickerOf(w, "Fecha")->setValue(Date(2008, 5, 2));
        if (c.road == Road::Reopened) {
            // The entry is stored directly, without the window, and then loaded by its number into
            // the window already open.
            save(entry(Date(2008, 5, 2), "Uno", "1234", bank, 0, 0, socios));
            treasury::Modifica_Moviment_Otros(QStringLiteral("1"));
            // Reopened as the stored number, then shown as an amount once left.
            EXPECT_EQ(editOf(w, "txtImporte")->text(), QStringLiteral("1234"));
        } else {
            FrmTesoreriaOtros::chooseByKey(comboOf(w, "cmbSaleTesoreria"), bank);
            FrmTesoreriaOtros::chooseByKey(comboOf(w, "cmbEntraOtrasCuentas"), socios);
            editOf(w, "txtConcepte")->setText(QStringLiteral("Uno"));
            editOf(w, "txtImporte")->clear();
        }
        // Leaving the box is what rewrites 1234 as "1.234", so it must hold the focus first, even
        // in the reopened round, where nothing is typed.
        editOf(w, "txtImporte")->setFocus(Qt::OtherFocusReason);
        if (c.road != Road::Reopened)
            QTest::keyClicks(editOf(w, "txtImporte"), QStringLiteral("1234"));
        MsgBoxRecorder messages;
        if (c.road == Road::Enter) {
            QTest::keyClick(editOf(w, "txtImporte"), Qt::Key_Return);
        } else {
            // The click takes the focus from the amount, which shows "1.234" before the save reads it.
            buttonOf(w, "btnContabilizar")->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(editOf(w, "txtImporte")->text(), QStringLiteral("1.234"));
            QTest::mouseClick(buttonOf(w, "btnContabilizar"), Qt::LeftButton);
        }
        EXPECT_TRUE(messages.texts().isEmpty());
        // Read with the dot as a decimal mark, "1.234" would be little more than one peseta. A
        // single line also shows that the reopened entry was saved over itself and not added as a
        // second one.
        EXPECT_EQ(entries(),
            std::vector<std::string>(
                {"1|2008-05-02|Uno|1234|" + std::to_string(bank) + "|0|0|" + std::to_string(socios)}));
        // Saving again must likewise leave one leg, not a second beside the old one.
        EXPECT_EQ(legs(),
            std::vector<std::string>(
                {"2008-05-02|" + std::to_string(bank) + "|" + std::to_string(socios) + "|1|Uno|0|1234"}));
        const int last = gridOf(w, "ListRegistres")->rowCount() - 1;
        EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(last, 4), QStringLiteral("1.234"));
        w.unloadForm();
        // Deletions queued by the unloading wait for an event loop that does not run between
        // rounds. Carrying them out here keeps the old window from lingering into the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
