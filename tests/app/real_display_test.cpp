// The program as a user sees it on a real display: the year opened as the
// user opens it (the main window with its quick view), the working windows
// opened from it, typed and clicked through the X server under a window
// manager (tests/support/real_display.h), and what they show read from them.
#include "real_display_fixture.h"

#include "app/registrations.h"
#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "queries/FormVistaRapida.h"
#include "sales/invoice_save.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/FormMenu.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/startup.h"
#include "shell/settings/report_setup.h"
#include "shell/settings/settings_files.h"
#include "tests/support/controls.h"
#include "tests/support/real_display.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/window_parts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using apptest::BoxAnswerer;
using forms::test::child;
using text::Currency;
using text::Date;

class RealDisplay : public apptest::ProgramTest { };

// Fault of dates typed as people write them: after the day's two digits the
// date moved on to the month by itself, and the "/" then moved it on again,
// so "15/06/2025" gave 15/01/2025. Dates typed key by key, with their
// separators or without, into a query's range and a collection's date.
TEST_F(RealDisplay, DatesTypedKeyByKeyStayAsTypedAndSearchTheirRange)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.treasury = true;
    openYear(o);
    for (const Date &day : {Date(2008, 2, 10), Date(2008, 3, 20), Date(2008, 7, 15)}) {
        testsupport::IssuedInvoice sale;
        sale.data = day;
        sale.rates[0] = {Currency::fromUnits(100), Currency::fromUnits(16), Currency::fromUnits(16), {}, {}};
        testsupport::addIssuedInvoice(company.yearDir(), sale);
    }
    forms::Form &w = openWindow(shell::Obre_ConsOUT, "FormConsOUT");
    auto *from = child<forms::DatePicker>(&w, "Dtdata1");
    auto *to = child<forms::DatePicker>(&w, "Dtdata2");
    ASSERT_EQ(child<QLineEdit>(&w, "txtApunts")->text(), QStringLiteral("3"));
    typeDate(from, QStringLiteral("15/02/2008"));
    EXPECT_EQ(from->value().toDisplay(), QStringLiteral("15/02/2008"));
    typeDate(to, QStringLiteral("30062008"), QStringLiteral("Home"));
    EXPECT_EQ(from->value().toDisplay(), QStringLiteral("15/02/2008"));
    EXPECT_EQ(to->value().toDisplay(), QStringLiteral("30/06/2008"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtApunts")->text(), QStringLiteral("1"));

    forms::Form &collections = openWindow(shell::Obre_CarteraCobrar, "FormCarteraCobrar");
    auto *day = child<forms::DatePicker>(&collections, "FechaCobro");
    typeDate(day, QStringLiteral("20/11/2008"));
    EXPECT_EQ(day->value().toDisplay(), QStringLiteral("20/11/2008"));
}

// Fault of a print without a printer: nothing was said. The receipt of a
// saved invoice goes to a PDF in the home folder; the user is told so, in a
// box and on the status bar, which still says it once the entry window, in
// front again, is cleared for the next entry and when it comes back to the
// front after another window.
TEST_F(RealDisplay, APrintWithoutAPrinterSaysWhereItWentWithTheWindowInFront)
{
    VELMORA_ON_REAL_DISPLAY();
    shell::FormMDI &mdi = openYear({});
    const std::filesystem::path home = company.root() / "home";
    std::filesystem::create_directories(home);
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    addClient(QStringLiteral("CLIENTE ALFA"));
    shell::receipts() = {true, true};
    shell::crystal().setTemplateFolder(std::filesystem::path(VELMORA_PROGRAM_DIR) / "reports");
    forms::Form &w = openWindow(shell::Obre_Vendes, "FormVendes");
    fillEntry(w, QStringLiteral("116,00"));
    child<QCheckBox>(&w, "chk_rebut")->setChecked(true);
    child<QLineEdit>(&w, "txtRetencio")->setFocus();

    BoxAnswerer boxes;
    testsupport::pressKey(QStringLiteral("KP_Add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }, 10000));
    QTest::qWait(300);
    const QString pdf = text::pathText(home / "Recibo 4 - CLIENTE ALFA.pdf");
    EXPECT_TRUE(QFileInfo::exists(pdf));
    const QString notice = strings::str(9830).arg(pdf);
    EXPECT_EQ(boxes.texts, QStringList {notice});
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVendes"));
    EXPECT_EQ(statusShown(mdi), notice);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtDia"));

    QMdiArea *area = mdi.findChild<QMdiArea *>();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(forms::form<queries::FormVistaRapida>().frameWidget()));
    QTest::qWait(300);
    openWindow(shell::Obre_Vendes, "FormVendes");
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVendes"));
    EXPECT_EQ(statusShown(mdi), notice);
}

// Fault of a refusal in a year with withholding, in Catalan: once the
// refusal was answered, the entry window went behind the quick view, which
// had become the active window during the save and showed the figures of
// before it. Now the entry stays in front with the focus where it was, and
// the quick view, brought to the front, shows the save.
TEST_F(RealDisplay, ARefusedSaveLeavesTheEntryInFrontAndTheQuickViewShowsTheLastSave)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.language = QStringLiteral("cat");
    o.treasury = true;
    shell::FormMDI &mdi = openYear(o);
    ASSERT_EQ(frontWindow(mdi), QStringLiteral("FormVistaRapida"));
    addClient(QStringLiteral("CLIENT ALFA"));
    forms::Form &w = openWindow(shell::Obre_Vendes, "FormVendes");
    // 100 at 16 % less 15 % withheld is 101: a total of 100 is refused.
    fillEntry(w, QStringLiteral("100,00"));
    child<QLineEdit>(&w, "txtBaseIRPF")->setText(QStringLiteral("100,00"));
    child<QLineEdit>(&w, "Text1")->setText(QStringLiteral("15"));
    child<QLineEdit>(&w, "txtRetencio")->setText(QStringLiteral("15,00"));
    QLineEdit *asked = child<QLineEdit>(&w, "txtRetencio");
    asked->setFocus();

    BoxAnswerer boxes;
    testsupport::pressKey(QStringLiteral("KP_Add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }, 10000));
    QTest::qWait(500);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.front().startsWith(strings::str(923))) << boxes.texts.front().toStdString();
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVendes"));
    EXPECT_EQ(QApplication::focusWidget(), asked);

    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("101,00"));
    asked->setFocus();
    testsupport::pressKey(QStringLiteral("KP_Add"));
    // Saved, the window is cleared for the next entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLineEdit>(&w, "txtDia")->text().isEmpty(); }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVendes"));

    auto &quick = forms::form<queries::FormVistaRapida>();
    mdi.findChild<QMdiArea *>()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(quick.frameWidget()));
    QTest::qWait(300);
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVistaRapida"));
    EXPECT_EQ(child<QLineEdit>(&quick, "txtVentas")->text(), QStringLiteral("101,00"));
}

// The received-invoice window opens with the keyboard in its group and the
// group's list closed: a window shown drops no list. Its own key drops it,
// under its box (a list dropped as the window opened once stood where the
// box had been before the window was placed, far to the right of it). F4
// is the main window's: Alt+Down drops a list.
TEST_F(RealDisplay, TheGroupListStaysClosedAsThePurchaseWindowOpensAndDropsUnderItsBoxByItsKey)
{
    VELMORA_ON_REAL_DISPLAY();
    openYear({});
    openWindow(shell::Obre_ConsOUT, "FormConsOUT");
    forms::Form &w = openWindow(shell::Obre_Compres, "FormCompres");
    auto *group = child<QComboBox>(&w, "ComboOP");
    ASSERT_EQ(QApplication::focusWidget(), group);
    EXPECT_FALSE(group->view()->isVisible());
    testsupport::pressKey(QStringLiteral("alt+Down"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->view()->isVisible(); }, 5000));
    const QRect list = group->view()->window()->geometry();
    const QRect box(group->mapToGlobal(QPoint(0, 0)), group->size());
    EXPECT_LE(std::abs(list.left() - box.left()), 4) << list.left() << " " << box.left();
    EXPECT_TRUE(list.top() >= box.top() - list.height() && list.top() <= box.bottom() + 4)
        << list.top() << " " << box.top();
}

// Fault of the query windows: their names grew to their widest and pushed
// the TOTAL column out of view at the size the windows open at; and the
// invoices' detail panel, which opens with them, lay over the number, date
// and name. Invoices and disbursements whose names, accounts and numbers
// fill their fields, with totals of eight figures, in either window mode:
// every column in view, none under the panel, every figure whole, a name
// cut short only with its tooltip.
TEST_F(RealDisplay, TheQueryWindowsShowEveryColumnAtTheSizeTheyOpenAt)
{
    VELMORA_ON_REAL_DISPLAY();
    openYear({});
    const QString party = QStringLiteral("CONSTRUCCIONES Y REFORMAS DEL MARESME SL");
    const QString account = QStringLiteral("PRESTACIONES DE SERVICIOS ARQUITECTURA");
    for (const qint32 units : {-12345678, 98765432, 7}) {
        testsupport::IssuedInvoice sale;
        sale.data = Date(2008, 11, 28);
        sale.NomClient = party;
        sale.NomCompte = account;
        sale.Descripcio = QStringLiteral("2008/FRA-000123-RECTIFICATIVA-MM");
        sale.TOTAL = Currency::fromUnits(units);
        testsupport::addIssuedInvoice(company.yearDir(), sale);
        testsupport::ReceivedInvoice purchase;
        purchase.data = sale.data;
        purchase.NomProveidor = party;
        purchase.NomCompte = account;
        purchase.descripcio = QStringLiteral("MMM/2008-000123456/Abon");
        purchase.TOTAL = sale.TOTAL;
        testsupport::addReceivedInvoice(company.yearDir(), purchase);
        testsupport::Disbursement paid;
        paid.data = sale.data;
        paid.NomProveidor = party;
        paid.descripcio = purchase.descripcio;
        paid.TOTAL = *sale.TOTAL;
        testsupport::addDisbursement(company.yearDir(), paid);
    }
    const std::pair<void (*)(), const char *> queries[] = {{shell::Obre_ConsOUT, "FormConsOUT"},
        {shell::Obre_ConsIN, "FormConsIN"}, {shell::Obre_ConsSupl, "FormConsSupl"}};
    for (const bool fixedSize : {false, true}) {
        shell::app().ui.PantallesMaximitzades = fixedSize;
        for (const auto &[open, name] : queries) {
            SCOPED_TRACE(std::string(name) + (fixedSize ? ", fixed size" : ", maximised"));
            forms::Form &w = openWindow(open, name);
            auto *grid = child<forms::FlexGrid>(&w, "DbGrid1");
            ASSERT_EQ(grid->rowCount(), 4);
            EXPECT_LE(grid->columnViewportPosition(5) + grid->columnWidth(5), grid->viewport()->width());
            EXPECT_EQ(forms::test::clippedTexts(&w).join(QLatin1Char('\n')).toStdString(), "");
            if (QLatin1String(name) != QLatin1String("FormConsSupl")) {
                const QWidget *panel = child<QWidget>(&w, "MesFrame");
                ASSERT_TRUE(panel->isVisible());
                EXPECT_FALSE(panel->geometry().intersects(grid->geometry()))
                    << "panel " << panel->y() << "+" << panel->height() << ", list " << grid->y();
                EXPECT_GE(grid->viewport()->height(), 3 * grid->rowHeight(1));
            }
            w.unloadForm();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Fault of a dropped-down list whose window stops being the active one: with
// the received-invoice window open, Alt+N and 1 brought another working
// window to the front, and the menu, giving the group box the keyboard back
// on its way out, dropped the group list down over that window, where the
// next keys went. Its window brought to the front again drops none either.
TEST_F(RealDisplay, NoListOfTheReceivedInvoiceWindowStaysDownOverTheWindowInFront)
{
    VELMORA_ON_REAL_DISPLAY();
    shell::FormMDI &mdi = openYear({});
    ASSERT_EQ(frontWindow(mdi), QStringLiteral("FormVistaRapida"));
    forms::Form &w = openWindow([] { testsupport::pressKey(QStringLiteral("F6")); }, "FormCompres");
    auto *group = child<forms::ComboBox>(&w, "ComboOP");
    ASSERT_EQ(QApplication::focusWidget(), group);
    EXPECT_FALSE(group->view()->isVisible());

    testsupport::pressKey(QStringLiteral("alt+n"));
    testsupport::pressKey(QStringLiteral("1"));
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVistaRapida"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(group->view()->isVisible());

    // Back in front, the keyboard in the group with its list closed: the next key is the box's.
    QMdiArea *area = mdi.findChild<QMdiArea *>();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w.frameWidget()));
    QTest::qWait(300);
    EXPECT_EQ(QApplication::focusWidget(), group);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    const int before = group->currentIndex();
    testsupport::pressKey(QStringLiteral("Down"));
    EXPECT_EQ(group->currentIndex(), before + 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace

namespace {

using apptest::BoxAnswerer;
using forms::test::child;

class RealYears : public apptest::ProgramTest {
protected:
    // The company with the years made, none open yet.
    std::filesystem::path makeYears(std::initializer_list<const char *> made)
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.stage = testsupport::YearStage::None;
        buildProgram(o);
        const std::filesystem::path companyDir = company.companyDir();
        for (const char *year : made) {
            shell::NewYear y;
            y.year = QString::fromLatin1(year);
            EXPECT_TRUE(shell::createFiscalYear(companyDir, y, shell::programTemplates()).listed);
        }
        return companyDir;
    }
    QStringList listed() const
    {
        QStringList out;
        for (const shell::YearEntry &e : shell::readYearList(company.companyDir()))
            out << e.year;
        return out;
    }
    // The fiscal-year window up and active, the years listed as the list has them.
    shell::FormMenu &showYears()
    {
        shell::FormMenu &years = forms::form<shell::FormMenu>();
        auto *list = child<forms::ListBox>(&years, "ListExercicis");
        for (const QString &year : listed())
            list->addItem(year);
        child<QGroupBox>(&years, "FrameAlta")->hide();
        years.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&years));
        return years;
    }
    static QWidget *deleteButton(shell::FormMenu &years)
    {
        auto *bar = child<QToolBar>(&years, "Toolbar3");
        return bar->widgetForAction(child<QAction>(bar, "Eliminar"));
    }
};

// A year whose folder is lost, deleted from the fiscal-year window as the
// user does it: its entry clicked, then "Eliminar". The question of letting
// it go names where its folder was looked for; answered No with the mouse,
// nothing changes; asked again and answered Yes, the year is off the list
// and the window shows the list as it is, its receivable gone from the
// portfolio, and the folder found elsewhere untouched.
TEST_F(RealYears, ALostYearIsTakenOffTheCompanyThroughTheFiscalYearWindowOnlyAtTheUsersWord)
{
    VELMORA_ON_REAL_DISPLAY();
    const std::filesystem::path companyDir = makeYears({"2008", "2009"});
    const auto receivables = [&] {
        return dao::Database::open(companyDir / "cartera.mdb")
            .scalar(QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = '2009'"))
            .toLong();
    };
    testsupport::writeByHand(dao::Database::open(companyDir / "cartera.mdb"),
        QStringLiteral("INSERT INTO cartera (In_Out, Ejercicio, FrasOut, cliente, Total) VALUES "
                       "('Out', '2009', 1, 1, 1210000)"));
    const std::filesystem::path elsewhere = company.root() / "2009 en otro disco";
    std::filesystem::rename(companyDir / "2009", elsewhere);

    shell::FormMenu &years = showYears();
    auto *list = child<forms::ListBox>(&years, "ListExercicis");
    QWidget *eliminar = deleteButton(years);
    const QString question = strings::str(shell::LetGoAsk)
                                 .arg(QStringLiteral("2009"), text::pathText(text::resolvePath(companyDir / "2009")));

    testsupport::clickAt(list->viewport(), list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(list->currentRow(), 1);
    {
        BoxAnswerer no({forms::vbNo});
        testsupport::clickAt(eliminar, eliminar->rect().center());
        ASSERT_TRUE(no.answered(1));
        EXPECT_TRUE(no.texts.front().startsWith(question)) << no.texts.front().toStdString();
    }
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(receivables(), 1);

    {
        BoxAnswerer yes({forms::vbYes});
        testsupport::clickAt(eliminar, eliminar->rect().center());
        ASSERT_TRUE(yes.answered(1));
        EXPECT_TRUE(yes.texts.front().startsWith(question));
        EXPECT_EQ(yes.texts.size(), 1) << "nothing else told";
    }
    EXPECT_EQ(listed(), QStringList {QStringLiteral("2008")});
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("2008"));
    EXPECT_EQ(receivables(), 0);
    EXPECT_FALSE(std::filesystem::exists(companyDir / "2009.DAT"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "FrasOUT.mdb"));
}

// A lost year let go whose settings file will not go: after the user's Yes,
// the notice says what is left and that the next deletion takes it; Enter
// closes it, and the keyboard is back on the list of years.
TEST_F(RealYears, ALetGoThatLeftSomethingSaysSoAndGivesTheListBackItsKeyboard)
{
    VELMORA_ON_REAL_DISPLAY();
    const std::filesystem::path companyDir = makeYears({"2008", "2009"});
    std::filesystem::rename(companyDir / "2009", company.root() / "2009 en otro disco");
    std::filesystem::remove(companyDir / "2009.DAT");
    std::filesystem::create_directories(companyDir / "2009.DAT" / "dentro");

    shell::FormMenu &years = showYears();
    auto *list = child<forms::ListBox>(&years, "ListExercicis");
    QWidget *eliminar = deleteButton(years);
    testsupport::clickAt(list->viewport(), list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(QApplication::focusWidget(), list);
    {
        BoxAnswerer yesThenEnter({forms::vbYes});
        testsupport::clickAt(eliminar, eliminar->rect().center());
        ASSERT_TRUE(yesThenEnter.answered(2));
        const QString notice = yesThenEnter.texts.back();
        EXPECT_TRUE(notice.startsWith(strings::str(shell::YearDeletedWithLeftovers).arg(QStringLiteral("2009"))))
            << notice.toStdString();
        EXPECT_TRUE(notice.endsWith(strings::str(shell::LetGoFinishedLater).arg(QStringLiteral("2009"))))
            << notice.toStdString();
    }
    EXPECT_EQ(listed(), QStringList {QStringLiteral("2008")});
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(QApplication::activeWindow(), years.frameWidget());
    EXPECT_EQ(QApplication::focusWidget(), list);
}

// 2009 collected 500 of 2008's invoice 1 (1.262); then 2008's folder was put
// back by hand from the opening's own backup, taken before that invoice.
// 2009 opened from the fiscal-year window with Enter: the main window and
// its quick view come up, and one notice over them names the invoice, what
// the portfolio owes of it and 2009's collection, and how to get on; Enter
// closes it, the main window keeps the keyboard, and the next opening tells
// nothing more.
TEST_F(RealYears, AYearFolderPutBackByHandIsToldOnceAsTheNextYearOpens)
{
    VELMORA_ON_REAL_DISPLAY();
    const std::filesystem::path companyDir = makeYears({"2008"});
    const auto open = [&](const char *year) {
        shell::app().company.yearInUse.reset();
        ASSERT_EQ(shell::openFiscalYear(QString::fromLatin1(year), 1).outcome, shell::YearOpening::Opened);
    };
    open("2008");
    store::YearContext y2008 = shell::yearContext();
    testsupport::keepCustomer(y2008.yearDir, 1, QStringLiteral("Núñez y Peña"));
    sales::IssuedInvoice inv;
    inv.numbering = sales::InvoiceNumbering {false, 0, true};
    inv.data = Date(2008, 3, 4);
    inv.client = 1;
    inv.nomClient = QStringLiteral("Núñez y Peña");
    inv.total = inv.base[0] = Currency::fromUnits(1262);
    inv.treasury = true;
    ASSERT_EQ(sales::saveIssuedInvoice(y2008, QStringLiteral("2008"), inv).Ordre, 1);
    shell::NewYear next;
    next.year = QStringLiteral("2009");
    ASSERT_TRUE(shell::createFiscalYear(companyDir, next, shell::programTemplates()).listed);
    open("2009");
    const store::YearContext y2009 = shell::yearContext();
    ASSERT_EQ(treasury::stageRow(y2009,
                  static_cast<qint32>(dao::Database::open(companyDir / "cartera.mdb")
                                          .scalar(QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = '2008'"))
                                          .toLong()),
                  Currency::fromUnits(500))
                  .outcome,
        treasury::StageResult::Staged);
    ASSERT_EQ(
        treasury::postDraft(y2009, {treasury::Side::Receivables, 1, Date(2009, 2, 3), QStringLiteral("2009")}).posted,
        1);
    open("2009");
    shell::app().company.yearInUse.reset();
    std::filesystem::remove_all(companyDir / "2008");
    std::filesystem::copy(
        companyDir / "bkp" / "copia_v4" / "2008", companyDir / "2008", std::filesystem::copy_options::recursive);

    shell::FormMenu &years = showYears();
    auto *list = child<forms::ListBox>(&years, "ListExercicis");
    testsupport::clickAt(list->viewport(), list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(list->currentRow(), 1);
    QString notice;
    {
        BoxAnswerer enter;
        testsupport::pressKey(QStringLiteral("Return"));
        ASSERT_TRUE(enter.answered(1));
        notice = enter.texts.front();
    }
    EXPECT_TRUE(notice.startsWith(strings::str(shell::PutBackHeading).arg(QStringLiteral("2008"))))
        << notice.toStdString();
    // The client named by number: the folder's register is of before it.
    EXPECT_TRUE(notice.contains(QString::fromUtf8("\n- Ejercicio 2008: factura emitida (apunte 1), del cliente nº 1: "
                                                  "pendiente en la cartera: 762,00; cobrado en el ejercicio 2009: "
                                                  "500,00\n")))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(strings::str(shell::PutBackGoOn))) << notice.toStdString();
    shell::FormMDI *mdi = forms::loadedForm<shell::FormMDI>();
    ASSERT_NE(mdi, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == mdi->frameWidget(); }));

    // Told once: the next opening says nothing of it.
    mdi->unloadForm();
    shell::app().company.yearInUse.reset();
    EXPECT_TRUE(shell::openFiscalYear(QStringLiteral("2009"), 2).putBack.empty());
}

} // namespace

namespace {

using apptest::BoxAnswerer;
using forms::test::child;
using text::Currency;
using text::Date;

class RealParties : public apptest::ProgramTest {
protected:
    // 2025 and 2026, each year's register numbering its two clients the other
    // way round (2025: 1 Àngels, 2 Martí; 2026: 1 Martí, 2 Àngels), each with
    // an invoice of each client and its receivable; 2026 opened through the
    // fiscal-year window.
    shell::FormMDI &openSwapped()
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.year = QStringLiteral("2025");
        buildProgram(o);
        const std::filesystem::path companyDir = company.companyDir();
        testsupport::addCustomer(
            companyDir / "2025", {.nom = QStringLiteral("Àngels"), .NIF = QStringLiteral("11111111H")});
        testsupport::addCustomer(companyDir / "2025", {.nom = QStringLiteral("Martí")});
        company.openAnotherYear(QStringLiteral("2026"));
        testsupport::forgetWhoIsWho(companyDir / "2026");
        dao::Database gest = dao::Database::open(companyDir / "2026" / "gest.mdb");
        testsupport::writeByHand(gest, QStringLiteral("UPDATE Clients SET nom = 'Martí', NIF = '' WHERE client = 1"));
        testsupport::writeByHand(
            gest, QStringLiteral("UPDATE Clients SET nom = 'Àngels', NIF = '11111111H' WHERE client = 2"));
        invoice("2025", 1, "A-1/25", 100);
        invoice("2025", 2, "A-2/25", 200);
        invoice("2026", 1, "A-1/26", 300);
        invoice("2026", 2, "A-2/26", 400);

        shell::FormMenu &years = forms::form<shell::FormMenu>();
        auto *list = child<forms::ListBox>(&years, "ListExercicis");
        for (const shell::YearEntry &e : shell::readYearList(companyDir))
            list->addItem(e.year);
        child<QGroupBox>(&years, "FrameAlta")->hide();
        years.showForm();
        list->setListIndex(1);
        child<QAction>(child<QToolBar>(&years, "Toolbar3"), "Abrir")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::FormMDI *mdi = forms::loadedForm<shell::FormMDI>();
        if (!mdi || !mdi->isVisible())
            throw std::runtime_error("the year's opening showed no main window");
        EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2026"));
        EXPECT_TRUE(QTest::qWaitForWindowActive(mdi));
        return *mdi;
    }

    void invoice(const char *year, qint32 client, const char *factura, qint64 total)
    {
        const std::filesystem::path dir = company.companyDir() / year;
        testsupport::IssuedInvoice inv;
        inv.data = Date(QString::fromLatin1(year).toInt(), 3, 1);
        inv.Client = client;
        inv.TOTAL = Currency::fromUnits(total);
        inv.Descripcio = QString::fromLatin1(factura);
        testsupport::PortfolioRow row;
        row.data = inv.data;
        row.Ejercicio = QString::fromLatin1(year);
        row.Factura = inv.Descripcio;
        row.Total = Currency::fromUnits(total);
        row.cliente = client;
        row.FrasOut = testsupport::addIssuedInvoice(dir, inv);
        testsupport::addPortfolioRow(dir, row);
    }

    // The client chosen in a party list as a user chooses one: the list
    // opened with a click, the first letters of the name typed, Enter.
    static void chooseByKeys(QComboBox *parties, const QString &letters)
    {
        testsupport::clickAt(parties, parties->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return parties->view()->isVisible(); }, 5000));
        testsupport::typeKeys(letters);
        testsupport::pressKey(QStringLiteral("Return"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !parties->view()->isVisible(); }, 5000));
        QTest::qWait(200);
    }

    // A grid's column over its data rows.
    static QStringList column(forms::FlexGrid *grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid->rowCount(); ++r)
            out << grid->textMatrix(r, col);
        return out;
    }
};

// Fault of a client chosen in the collections window and the portfolio
// overview: the rows of 2025 were taken by 2026's number, so Martí, chosen by
// his first letters, was shown Àngels' 2025 invoice to collect, and the
// overview named it as his. Chosen now as a user does it, each window lists
// his rows of both years alone, each named from its own year's register.
TEST_F(RealParties, AClientChosenByKeysListsHisRowsOfEveryYearAndNoOneElses)
{
    VELMORA_ON_REAL_DISPLAY();
    openSwapped();

    forms::Form &collections = openWindow(shell::Obre_CarteraCobrar, "FormCarteraCobrar");
    auto *pending = child<forms::FlexGrid>(&collections, "DbGrid1");
    EXPECT_EQ(column(pending, 2).size(), 4);
    chooseByKeys(child<QComboBox>(&collections, "CmbClients"), QStringLiteral("MAR"));
    EXPECT_EQ(child<QComboBox>(&collections, "CmbClients")->currentText(), QStringLiteral("MARTÍ"));
    EXPECT_EQ(column(pending, 2), (QStringList {QStringLiteral("A-2/25"), QStringLiteral("A-1/26")}));

    forms::Form &overview = openWindow(shell::Obre_CarteraRecibos, "FormCarteraRecibos");
    auto *rows = child<forms::FlexGrid>(&overview, "DbGrid1");
    EXPECT_EQ(column(rows, 3).size(), 4);
    chooseByKeys(child<QComboBox>(&overview, "CmbClients"), QStringLiteral("MAR"));
    EXPECT_EQ(column(rows, 4), (QStringList {QStringLiteral("A-2/25"), QStringLiteral("A-1/26")}));
    EXPECT_EQ(column(rows, 3), (QStringList {QStringLiteral("Martí"), QStringLiteral("Martí")}));

    // 2025's folder away: its rows, which no register can tell, are left out
    // of his, and the window says so under its rows, where it can be read whole.
    std::filesystem::rename(company.companyDir() / "2025", company.root() / "2025 fuera");
    auto *clear = child<QToolButton>(&overview, "Toolbar1");
    testsupport::clickAt(clear, clear->rect().center());
    chooseByKeys(child<QComboBox>(&overview, "CmbClients"), QStringLiteral("MAR"));
    EXPECT_EQ(column(rows, 4), QStringList {QStringLiteral("A-1/26")});
    auto *away = child<QLabel>(&overview, "lblAway");
    EXPECT_TRUE(away->isVisible());
    EXPECT_TRUE(away->text().contains(QStringLiteral("2025"))) << away->text().toStdString();
    EXPECT_EQ(forms::test::clippedTexts(&overview), QStringList {});

    forms::Form &again = openWindow(shell::Obre_CarteraCobrar, "FormCarteraCobrar");
    chooseByKeys(child<QComboBox>(&again, "CmbClients"), QStringLiteral("MAR"));
    EXPECT_EQ(column(pending, 2), QStringList {QStringLiteral("A-1/26")});
    EXPECT_TRUE(child<QLabel>(&again, "lblAway")->text().contains(QStringLiteral("2025")));
    EXPECT_EQ(forms::test::clippedTexts(&again), QStringList {});
    if (const char *shot = std::getenv("VELMORA_SHOT"))
        again.window()->grab().save(QString::fromLocal8Bit(shot));
}

// A client renamed in 2026 whom 2025 knew without a NIF: nobody can tell
// that 2025's row is his. Chosen by keys, each window lists his 2026 row
// alone and says, under its rows and whole, that a row of 2025 is nobody's
// of this year.
TEST_F(RealParties, ARowThatNobodyOfTheYearIsIsToldWholeUnderAClientsList)
{
    VELMORA_ON_REAL_DISPLAY();
    openSwapped();
    testsupport::writeByHand(dao::Database::open(company.companyDir() / "2026" / "gest.mdb"),
        QStringLiteral("UPDATE Clients SET nom = 'Martí Soler' WHERE client = 1"));
    const QString word = strings::str(treasury::PartyRowsOfNobodyClients)
                             .arg(strings::str(treasury::PartyRowsWhy)
                                      .arg(QStringLiteral("1"),
                                          shell::nobodyWhyText(shell::PartyKind::Client, shell::NobodyWhy::NoNamesake,
                                              QStringLiteral("2026"))));

    for (const auto &[open, name, facturas] : {std::tuple {&shell::Obre_CarteraCobrar, "FormCarteraCobrar", 2},
             std::tuple {&shell::Obre_CarteraRecibos, "FormCarteraRecibos", 4}}) {
        SCOPED_TRACE(name);
        forms::Form &w = openWindow(open, name);
        chooseByKeys(child<QComboBox>(&w, "CmbClients"), QStringLiteral("MAR"));
        EXPECT_EQ(column(child<forms::FlexGrid>(&w, "DbGrid1"), facturas), QStringList {QStringLiteral("A-1/26")});
        auto *away = child<QLabel>(&w, "lblAway");
        EXPECT_TRUE(away->isVisible());
        EXPECT_EQ(away->text(), word);
        EXPECT_EQ(forms::test::clippedTexts(&w), QStringList {});
    }
}

} // namespace
