/*
 * Drives the statement window as a user would, through its list, date pickers, pictures, commands
 * and grid, and checks what the grid, detail panel, focus, message boxes and status bar show.
 * Choosing an account or changing a date starts a search, which rebuilds the work table and then
 * reads it into the grid. From a grid row the user reaches the movement's detail or the window
 * where it was entered. Other tests change or break the treasury file behind the window, so the
 * order of those writes and the next search matters.
 */
#include "bank_statement_fixture.h"
#include "shell/common/routine_names.h"
#include "window_fixture.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/routine_registry.h"
#include "shell/settings/report_setup.h"
#include "tests/support/test_rows.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/FrmTesoreriaOtros.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using namespace treasurytest;
using forms::test::MsgBoxRecorder;
using strings::str;
using treasury::FormConsEXTRACTO;

// Wraps the statement fixture, so the window works on the same bank, with its opening balance of
// 1000.
class StatementWindowTest : public WindowTest<StatementTest> {
protected:
    // Hides the base's template of the same name, which is why the call inside is qualified.
    FormConsEXTRACTO &open() { return WindowTest::open<FormConsEXTRACTO>(); }
    // The grid's rows under the header, cells joined by "|".
    static QStringList gridRows(const FormConsEXTRACTO &w)
    {
        QStringList out;
        // Row 0 is the header. The seven columns are Id, date, concept, counterpart, money in,
        // money out and balance.
        for (int r = 1; r < gridOf(w, "DbGrid1")->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << gridOf(w, "DbGrid1")->textMatrix(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList panel(const FormConsEXTRACTO &w)
    {
        return {labelOf(w, "lblID")->text(), labelOf(w, "lblDebe")->text(), labelOf(w, "lblCuentaDebe")->text(),
            labelOf(w, "lblCuentaHaber")->text(), labelOf(w, "lblHaber")->text(), labelOf(w, "lblDescripcio")->text()};
    }
    // Three movements of the bank: February in, March out, April half a unit in.
    void threeMovements()
    {
        feb = movement(Date(2008, 2, 10), "Febrero", "100", "0");
        mar = movement(Date(2008, 3, 1), "Marzo", "0", "50");
        apr = movement(Date(2008, 4, 1), "Abril", "0,5", "0");
    }
    qint32 feb = 0, mar = 0, apr = 0;
};

// Each control that starts a search is tried with and without an account, and the focus is checked
// after it: it goes to the list when the account is missing and stays with the date picker that
// asked.
TEST_F(StatementWindowTest, SearchesByAccountAndDatesWithTheirMessagesAndFocus)
{
    threeMovements();
    // Recording starts before the window opens, so a message shown while opening would be caught.
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    // First opening: the header alone, no message, the focus on the list, the whole year.
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 3), QStringLiteral("CONTRAPARTIDA"));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), comboOf(w, "CmbTesoreria"));
    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 1, 1));
    EXPECT_EQ(pickerOf(w, "Dtdata2")->value(), Date(2008, 12, 31));

    // With no account "Buscar" and a date warn; the list's picture does not.
    commandOf(w, "Buscar")->trigger();
    // Setting a date from code starts a search just as a user's change does, which accounts for
    // the second of the three warnings.
    pickerOf(w, "Dtdata2")->setValue(Date(2008, 11, 30));
    pictureOf(w, "Toolbar4")->click();
    EXPECT_EQ(messages.texts(), QStringList({str(6750), str(6750), str(6750)}));
    EXPECT_EQ(QApplication::focusWidget(), comboOf(w, "CmbTesoreria"));
    messages.clear();
    pictureOf(w, "Toolbar1")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);

    // The list shows names in capitals, though the bank is stored as Banco Norte. Picking it
    // searches at once, without "Buscar".
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    const auto n = [](qint32 v) { return QString::number(v); };
    EXPECT_EQ(gridRows(w),
        QStringList({QStringLiteral("||Saldo Inicial...||||1.000,00"),
            n(feb) + QStringLiteral("|10/02/2008|Febrero||100,00||1.100,00"),
            n(mar) + QStringLiteral("|01/03/2008|Marzo|||50,00|1.050,00"),
            n(apr) + QStringLiteral("|01/04/2008|Abril||0,50||1.050,50")}));
    // Header 0, opening row 1 and three movements put the last one at row 4, where a search leaves
    // the user.
    EXPECT_EQ(gridOf(w, "DbGrid1")->currentRow(), 4);
    EXPECT_EQ(gridOf(w, "DbGrid1")->currentColumn(), 0);
    EXPECT_TRUE(gridOf(w, "DbGrid1")->isVisible());
    EXPECT_TRUE(messages.texts().isEmpty());

    // From 1 March: the stored balances and the year's opening row stay.
    pickerOf(w, "Dtdata1")->setValue(Date(2008, 3, 1));
    EXPECT_EQ(gridRows(w),
        QStringList({QStringLiteral("||Saldo Inicial...||||1.000,00"),
            n(mar) + QStringLiteral("|01/03/2008|Marzo|||50,00|1.050,00"),
            n(apr) + QStringLiteral("|01/04/2008|Abril||0,50||1.050,50")}));
    // The focus lies in a widget inside the picker, so ancestry is checked rather than equality.
    EXPECT_TRUE(pickerOf(w, "Dtdata1")->isAncestorOf(QApplication::focusWidget()));

    // A range without movements hides the grid; its picture brings the year's bound back.
    pickerOf(w, "Dtdata2")->setValue(Date(2008, 3, 31));
    pickerOf(w, "Dtdata1")->setValue(Date(2008, 3, 2));
    EXPECT_FALSE(gridOf(w, "DbGrid1")->isVisible());
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    pictureOf(w, "Toolbar7")->click();
    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 1, 1));
    EXPECT_TRUE(gridOf(w, "DbGrid1")->isVisible());
    // Only the start went back to 1 January and the end is still 31 March, so the rows are the
    // opening one, February and March.
    EXPECT_EQ(gridRows(w).size(), 3);
    EXPECT_TRUE(pickerOf(w, "Dtdata1")->isAncestorOf(QApplication::focusWidget()));

    // The list's picture: no account, the header alone, no message.
    pictureOf(w, "Toolbar1")->click();
    EXPECT_EQ(comboOf(w, "CmbTesoreria")->currentIndex(), -1);
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), comboOf(w, "CmbTesoreria"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Escape hides the window without losing its state, so opening it again finds the account and
// dates chosen before and has to refresh only what comes from the file.
TEST_F(StatementWindowTest, ReopeningKeepsTheAccountByKeyAndBuildsAfresh)
{
    threeMovements();
    FormConsEXTRACTO &w = open();
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    pickerOf(w, "Dtdata1")->setValue(Date(2008, 3, 1));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    // With the name changed, finding the account again by its text would fail; only its Id still
    // matches.
    dao::Database::open(tesorer()).execute(
        QStringLiteral("UPDATE entidades SET entidad = 'Banco Sur' WHERE Id = ?"), {bank});
    const qint32 may = movement(Date(2008, 5, 1), "Mayo", "1", "0");
    open();
    EXPECT_EQ(comboOf(w, "CmbTesoreria")->currentText(), QStringLiteral("BANCO SUR"));
    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 3, 1));
    const QStringList shown = gridRows(w);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown.last().startsWith(QString::number(may) + QStringLiteral("|01/05/2008|Mayo")));
}

// The queued call is only posted here and runs when the first search lets events through. The
// checks follow with no other turn for events, so the second search must have been asked and
// finished before Busca_Registres returns.
TEST_F(StatementWindowTest, ASearchAskedDuringASearchRunsAfterIt)
{
    threeMovements();
    FormConsEXTRACTO &w = open();
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    // Asked while the first search gives the window system its turn.
    QMetaObject::invokeMethod(
        &w,
        [&w] {
            // Without the blocker the date change would start a search of its own, besides the one
            // asked on the next line.
            const QSignalBlocker quiet(pickerOf(w, "Dtdata1"));
            pickerOf(w, "Dtdata1")->setValue(Date(2008, 3, 1));
            w.Busca_Registres(QStringLiteral("Dtdata1"));
        },
        Qt::QueuedConnection);
    w.Busca_Registres(QStringLiteral("Buscar"));
    EXPECT_EQ(gridRows(w).size(), 3); // the opening row, March and April, once
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(2, 2), QStringLiteral("Marzo"));
    // The focus follows the later search, asked from Dtdata1, and not the first one, asked from
    // "Buscar".
    EXPECT_TRUE(pickerOf(w, "Dtdata1")->isAncestorOf(QApplication::focusWidget()));
}

// The panel is filled only while its frame is shown. Grid row 2 is the collection, with the bank
// under Debe, and row 3 the payment, with the bank under Haber.
TEST_F(StatementWindowTest, DetailPanelFollowsTheCurrentRowWhileShown)
{
    const qint32 cli = client("Ana Ruiz");
    const qint32 cobro = movement(Date(2008, 2, 1), "Cobro F-1", "100", "0", [&](auto &m) { m.cliente = cli; });
    // Supplier 4711 is not in the register, so its text later has an empty name before the two
    // spaces and the code.
    const qint32 pago = movement(Date(2008, 2, 2), "Comisión", "0", "3", [&](auto &m) { m.proveedor = 4711; });
    FormConsEXTRACTO &w = open();
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    QAction *more = commandOf(w, "masinfo");
    const QString account = QStringLiteral("(57.") + QString::number(bank) + QStringLiteral(")  Banco Norte");

    // Hidden: moving changes nothing.
    gridOf(w, "DbGrid1")->setRow(2);
    EXPECT_TRUE(frameOf(w, "MesFrame")->isHidden());
    EXPECT_EQ(panel(w), QStringList(6, QString()));

    more->trigger();
    ASSERT_FALSE(frameOf(w, "MesFrame")->isHidden());
    EXPECT_EQ(panel(w),
        QStringList({QString::number(cobro), QStringLiteral("100,00"), account,
            QStringLiteral("Ana Ruiz  (430.") + QString::number(cli) + QLatin1Char(')'), QStringLiteral("100,00"),
            QStringLiteral("Cobro F-1")}));
    gridOf(w, "DbGrid1")->setRow(3);
    EXPECT_EQ(panel(w),
        QStringList({QString::number(pago), QStringLiteral("3,00"), QStringLiteral("  (400.4711)"), account,
            QStringLiteral("3,00"), QStringLiteral("Comisión")}));
    // The opening row blanks it and shows nothing.
    gridOf(w, "DbGrid1")->setRow(1);
    EXPECT_EQ(panel(w), QStringList(6, QString()));

    // A search ending with the button down shows the last movement.
    commandOf(w, "Buscar")->trigger();
    EXPECT_FALSE(frameOf(w, "MesFrame")->isHidden());
    // The search leaves the grid on its last row, so the panel moves from the blank opening row to
    // the payment.
    EXPECT_EQ(labelOf(w, "lblID")->text(), QString::number(pago));

    // Closing the frame also releases the command's button and blanks the labels, so the two never
    // disagree.
    pictureOf(w, "btn_Mes_close")->click();
    EXPECT_TRUE(frameOf(w, "MesFrame")->isHidden());
    EXPECT_FALSE(more->isChecked());
    gridOf(w, "DbGrid1")->setRow(2);
    EXPECT_EQ(panel(w), QStringList(6, QString()));
}

// Back from another program that undid February's movement and entered
// one in May: the statement shows the account as it stands, and the
// account, the dates, the return's date, the movement chosen with its
// detail and the keyboard stay. A read that fails leaves the statement as it
// was and says so in the status bar. Fault: the statement kept the movement
// undone elsewhere until the window was closed and opened.
TEST_F(StatementWindowTest, ComingBackShowsTheAccountAsItStandsKeepingWhatTheUserChose)
{
    const qint32 cli = client("Ana Ruiz");
    feb = movement(Date(2008, 2, 10), "Febrero", "100", "0");
    mar = movement(Date(2008, 3, 1), "Cobro F-1", "40", "0", [&](auto &m) { m.cliente = cli; });
    apr = movement(Date(2008, 4, 1), "Abril", "0,5", "0");
    FormConsEXTRACTO &w = open();
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    // Neither this date nor the return's date is a default of the year, so a window that reset
    // them would be noticed.
    pickerOf(w, "Dtdata1")->setValue(Date(2008, 2, 1));
    pickerOf(w, "FechaDevolucion")->setValue(Date(2008, 7, 7));
    forms::FlexGrid *grid = gridOf(w, "DbGrid1");
    ASSERT_EQ(gridRows(w).size(), 4);
    grid->setRow(3); // March
    commandOf(w, "masinfo")->trigger();
    ASSERT_EQ(labelOf(w, "lblID")->text(), QString::number(mar));
    grid->setFocus();

    testsupport::writeByHand(tesorer(), QStringLiteral("DELETE FROM movimientos WHERE Id = ?"), {feb});
    const qint32 may = movement(Date(2008, 5, 1), "Mayo", "20", "0");
    forms::test::backFromAnotherProgram();

    QStringList ids;
    for (int r = 2; r < grid->rowCount(); ++r)
        ids << grid->textMatrix(r, 0);
    EXPECT_EQ(ids, (QStringList {QString::number(mar), QString::number(apr), QString::number(may)}));
    // With February gone, March moves from row 3 to row 2. Keeping the row number would land on
    // April, so the choice has to be found again by Id.
    EXPECT_EQ(grid->textMatrix(grid->currentRow(), 0), QString::number(mar));
    EXPECT_FALSE(frameOf(w, "MesFrame")->isHidden());
    EXPECT_EQ(labelOf(w, "lblID")->text(), QString::number(mar));
    EXPECT_EQ(comboOf(w, "CmbTesoreria")->currentText(), QStringLiteral("BANCO NORTE"));
    EXPECT_EQ(pickerOf(w, "Dtdata1")->value(), Date(2008, 2, 1));
    EXPECT_EQ(pickerOf(w, "FechaDevolucion")->value(), Date(2008, 7, 7));
    EXPECT_EQ(QApplication::focusWidget(), grid);

    dao::Database::open(tesorer()).execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON movimientos_extracto BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MsgBoxRecorder messages;
    forms::test::backFromAnotherProgram();
    EXPECT_TRUE(messages.texts().isEmpty());
    // The text is compared only up to its first percent sign, where the part filled in at run time
    // begins.
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Status).startsWith(str(9911).section(u'%', 0, 0)));
    // The opening row, March, April and May stay on view, whereas a failed "Buscar" leaves the
    // header alone.
    EXPECT_EQ(gridRows(w).size(), 4);
    EXPECT_EQ(grid->textMatrix(grid->currentRow(), 0), QString::number(mar));
}

// The four movements fill rows 2 to 5, one for each outcome: two refusals, a disbursement handed
// to its routine and an entry opened in its own window. Both the command and the Return key are
// tried.
TEST_F(StatementWindowTest, ReopeningAMovementFromTheGrid)
{
    const qint32 cli = client("Ana Ruiz");
    movement(Date(2008, 2, 1), "Cobro F-1", "100", "0", [&](auto &m) {
        m.cliente = cli;
        m.FrasOut = 1;
    });
    // No invoice is set here, yet the row is refused like the collection: a client without Supl is
    // enough.
    movement(Date(2008, 2, 2), "Devolución", "0", "100", [&](auto &m) { m.cliente = cli; });
    movement(Date(2008, 2, 3), "Provisión", "50", "0", [&](auto &m) {
        m.cliente = cli;
        m.Supl = 7;
    });
    const qint32 socios = addOther(QStringLiteral("Socios"));
    save(entry(Date(2008, 2, 4), "Aportación", "250", 0, socios, bank, 0));

    QStringList disbursements;
    // Stands in for the disbursement window and notes the number it is given; the list it writes
    // to is a local of this test.
    shell::registerRoutine(
        shell::routine::ModificaSuplit, shell::TextRoutine([&](const QString &number) { disbursements << number; }));
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 6);

    // The opening row reaches nothing.
    gridOf(w, "DbGrid1")->setRow(1);
    commandOf(w, "Modificar")->trigger();
    QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Return);
    EXPECT_TRUE(messages.texts().isEmpty());

    // The collection and its return are refused.
    for (int row : {2, 3}) {
        gridOf(w, "DbGrid1")->setRow(row);
        gridOf(w, "DbGrid1")->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Return);
    }
    EXPECT_EQ(messages.texts(), QStringList({str(6751), str(6751)}));
    EXPECT_TRUE(disbursements.isEmpty());

    gridOf(w, "DbGrid1")->setRow(4);
    commandOf(w, "Modificar")->trigger();
    EXPECT_EQ(disbursements, QStringList({QStringLiteral("7")}));

    gridOf(w, "DbGrid1")->setRow(5);
    commandOf(w, "Modificar")->trigger();
    treasury::FrmTesoreriaOtros &entryWindow = forms::form<treasury::FrmTesoreriaOtros>();
    EXPECT_EQ(control<forms::Label>(entryWindow, "lblOrdre")->caption(), QStringLiteral("1"));
    EXPECT_EQ(editOf(entryWindow, "txtImporte")->text(), QStringLiteral("250"));
    // Still the two refusals from before: rows 4 and 5 opened without a message.
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_FALSE(forms::isBusyPointer());
}

// Each failure must end in one error message with the pointer back to normal, and the window must
// take the next command.
TEST_F(StatementWindowTest, FailuresAreToldAndLeaveTheWindowUsable)
{
    threeMovements();
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    const std::vector<std::string> built = statement();
    ASSERT_EQ(built.size(), 3u);

    // A rebuild that fails keeps the previous statement and says so.
    movement(Date(2008, 5, 1), "Mayo", "1", "0");
    dao::Database::open(tesorer()).execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON movimientos_extracto BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    commandOf(w, "Buscar")->trigger();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("ERROR: ")));
    // The mask drops the button bits of the style and leaves the icon.
    EXPECT_EQ(messages.messages().front().style & 0xF0, forms::vbCritical);
    EXPECT_EQ(statement(), built);
    // The work table keeps the old rows but the grid does not show them, so a failed search cannot
    // pass for a result.
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    EXPECT_FALSE(forms::isBusyPointer());
    messages.clear();

    // Rebuilt, but its rows cannot be read: told the same way, no row shown.
    {
        // The trigger goes first so that the rebuild succeeds and only the reading fails. SQLite
        // keeps tables and views under one set of names, so this table blocks a view of that name
        // and lacks the statement's columns.
        dao::Database db = dao::Database::open(tesorer());
        db.execute(QStringLiteral("DROP TRIGGER refuse"));
        db.execute(QStringLiteral("DROP VIEW IF EXISTS Selmovimientos_extracto"));
        db.execute(QStringLiteral("CREATE TABLE Selmovimientos_extracto (Id INTEGER)"));
    }
    commandOf(w, "Buscar")->trigger();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("ERROR: ")));
    EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 1);
    messages.clear();

    // Reopening without the year's treasury file: told, the pointer and the status text back.
    std::filesystem::remove(tesorer());
    treasury::Modifica_Moviment(QStringLiteral("1"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("ERROR: ")));
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Status).isEmpty());
}

// Printing searches first, so a missing account stops it with the search's own warning. The report
// control is shared by the shell and has to be cleared even when nothing is printed.
TEST_F(StatementWindowTest, PrintGivesTheReportTheAccountAndTheYearsOpeningBalance)
{
    threeMovements();
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    report::Crystal &control = shell::crystal();
    // A leftover from some other report, in a slot the statement does not use, shows whether the
    // control was cleared.
    control.setFormula(40, QStringLiteral("left= 'over'"));

    // No account: the search's warning, then nothing, the pointer back.
    commandOf(w, "Imprimir")->trigger();
    EXPECT_EQ(messages.texts(), QStringList({str(6750)}));
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_TRUE(control.reportFileName().isEmpty());
    EXPECT_TRUE(control.formula(40).isEmpty());
    messages.clear();

    // No printer: the report is set up, 6640 told, nothing run.
    shell::installPrinterCheck([] { return false; });
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("BANCO NORTE"));
    pickerOf(w, "Dtdata1")->setValue(Date(2008, 3, 1));
    // Changed after the search, so the balance must be formatted again for printing: 1.000 and not
    // the grid's 1.000,00.
    shell::app().year.Moneda = QStringLiteral("Ptes.");
    commandOf(w, "Imprimir")->trigger();
    EXPECT_EQ(messages.texts(), QStringList({str(6640)}));
    EXPECT_FALSE(forms::isBusyPointer());
    EXPECT_EQ(control.formula(1), QStringLiteral("lbl_titulo= 'Consulta extracto de cuentas: BANCO NORTE'"));
    // The report gets the year's opening 1000, not the 1100 the account held just before the
    // chosen 1 March.
    EXPECT_EQ(control.formula(9), QStringLiteral("lbl_saldo= '1.000'"));
    EXPECT_EQ(control.formula(2), QStringLiteral("lbl_fecha= '") + Date::today().toDisplay() + QLatin1Char('\''));
    EXPECT_EQ(gridRows(w).size(), 3); // searched again under the date filter
}

} // namespace
