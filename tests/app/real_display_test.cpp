// The program as a user sees it on a real display: the year opened as the
// user opens it (the main window with its quick view), the working windows
// opened from it, typed and clicked through the X server under a window
// manager (tests/support/real_display.h), and what they show read from them.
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
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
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

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using forms::test::child;
using text::Currency;
using text::Date;

// Answers each message box as a user does, through the X server: a click on
// the button of the next answer given, Enter (the default button) once they
// are spent; keeps the boxes' texts.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QList<int> answers = {})
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_answered || !box->isVisible() || QApplication::activeWindow() != box)
                return;
            m_answered = box;
            texts << box->text();
            const int answer = m_answers.isEmpty() ? 0 : m_answers.takeFirst();
            for (QAbstractButton *b : box->buttons()) {
                if (answer == 0 || b->property("velmoraAnswer").toInt() != answer)
                    continue;
                const QPoint at = b->mapToGlobal(b->rect().center());
                QProcess::execute(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
                return;
            }
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        });
        m_timer.start();
    }
    // Waits until n boxes were answered and none is up.
    bool answered(int n)
    {
        const bool done
            = QTest::qWaitFor([&] { return texts.size() >= n && !QApplication::activeModalWidget(); }, 10000);
        QTest::qWait(500);
        return done;
    }
    QStringList texts;

private:
    QList<int> m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
};

// Counts the times a control takes the keyboard (a popup of its own or a
// menu giving it back aside).
class FocusCount : public QObject {
public:
    explicit FocusCount(QWidget *control) { control->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
                ++count;
        }
        return false;
    }
};

class RealDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        forms::test::ensureApplication();
        shell::clearWindowRegistry();
        shell::clearCommandRegistry();
        shell::clearRoutineRegistry();
    }
    void TearDown() override
    {
        const QList<forms::Form *> open = forms::loadedForms();
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            (*it)->unloadForm(forms::vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::clearWindowRegistry();
        shell::clearCommandRegistry();
        shell::clearRoutineRegistry();
        company.tearDown();
    }

    // The company built, and its year opened by the fiscal-year window's own
    // button, as the user opens it: the main window and the quick view up.
    shell::FormMDI &openYear(const testsupport::CompanyOptions &options)
    {
        company.build(options);
        shell::writeDecimalKey(company.userDir() / "velmora3.cfg", 44);
        shell::writeLanguage(company.userDir() / "idioma.cfg", options.language);
        shell::registerStartWindows();
        app::registerEverything();
        shell::FormMenu &years = forms::form<shell::FormMenu>();
        for (const shell::YearEntry &e : shell::readYearList(company.companyDir()))
            child<forms::ListBox>(&years, "ListExercicis")->addItem(e.year);
        child<QGroupBox>(&years, "FrameAlta")->hide();
        years.showForm();
        child<forms::ListBox>(&years, "ListExercicis")->setListIndex(0);
        child<QAction>(child<QToolBar>(&years, "Toolbar3"), "Abrir")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::FormMDI *mdi = forms::loadedForm<shell::FormMDI>();
        if (!mdi || !mdi->isVisible())
            throw std::runtime_error("the year's opening showed no main window");
        EXPECT_TRUE(QTest::qWaitForWindowActive(mdi));
        return *mdi;
    }

    // The working window opened by its routine, up and active.
    template <class Open> forms::Form &openWindow(Open open, const char *name)
    {
        open();
        forms::Form *w = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            w = forms::activeForm();
            return w && w->objectName() == QLatin1String(name);
        }));
        QTest::qWait(200);
        return *w;
    }

    // The date typed key by key after a click in its day, which selects the
    // day; a key pressed first (Home) leaves a bare cursor before it.
    static void typeDate(forms::DatePicker *picker, const QString &digits, const QString &first = {})
    {
        QLineEdit *text = picker->dateEdit()->findChild<QLineEdit *>();
        const int x = text->fontMetrics().horizontalAdvance(QStringLiteral("0")) + 2;
        testsupport::clickAt(text, QPoint(x, text->height() / 2));
        if (!first.isEmpty())
            testsupport::pressKey(first);
        testsupport::typeKeys(digits);
    }

    void addClient(const QString &name)
    {
        testsupport::Customer c;
        c.nom = name;
        testsupport::addCustomer(company.yearDir(), c);
    }

    // An issued invoice of March 14th, number 4, 100 at 16 % to the one
    // client, of the first sales type, as the sales window holds it typed.
    static void fillEntry(forms::Form &w, const QString &total)
    {
        child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("14"));
        child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
        auto *clients = child<forms::ListBox>(&w, "ListClients");
        clients->setListIndex(0);
        child<QLineEdit>(&w, "txtClient")->setText(clients->selectedText());
        auto *types = child<forms::ListBox>(&w, "ListVendes");
        types->setListIndex(0);
        child<QLineEdit>(&w, "txtTipus")->setText(types->selectedText());
        child<QLineEdit>(&w, "txtdescripcio")->setText(QStringLiteral("4"));
        child<QLineEdit>(&w, "txtTotal")->setText(total);
        testsupport::controls::editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
        testsupport::controls::editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,00"));
        child<QGroupBox>(&w, "PanelIVA")->setVisible(true);
    }

    // The working window in front of the others in the main window, and active.
    static QString frontWindow(shell::FormMDI &mdi)
    {
        QMdiArea *area = mdi.findChild<QMdiArea *>();
        const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::StackingOrder);
        if (order.isEmpty() || area->activeSubWindow() != order.back())
            return QStringLiteral("(none in front and active)");
        return order.back()->widget()->objectName();
    }

    // A widget as "window/name", for what a failure says.
    static QString named(const QWidget *w)
    {
        if (!w)
            return QStringLiteral("(none)");
        const forms::Form *form = nullptr;
        for (const QWidget *p = w; p && !form; p = p->parentWidget())
            form = qobject_cast<const forms::Form *>(p);
        return (form ? form->objectName() : QStringLiteral("?")) + QLatin1Char('/') + w->objectName();
    }

    // The status text the user sees: the status bar's panel shown with it.
    static QString statusShown(shell::FormMDI &mdi)
    {
        const QString text = forms::statusPanels().text(forms::StatusPanels::Status);
        for (const QLabel *label : mdi.findChild<QStatusBar *>()->findChildren<QLabel *>())
            if (label->text() == text && label->isVisible() && !label->visibleRegion().isEmpty())
                return text;
        return QStringLiteral("(not shown)");
    }

    // The rows of a table of the open year.
    qint64 storedRows(const char *file, const char *table) const
    {
        dao::Database db = dao::Database::open(company.yearDir() / file);
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLong();
    }

    testsupport::TestCompany company;
};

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

// Fault of the received-invoice window's opening: its group takes the focus
// and drops its list down before the window is placed in the main window,
// and the list stood where the box had been, far to the right of it.
TEST_F(RealDisplay, TheGroupListDropsDownUnderItsBoxAsThePurchaseWindowOpens)
{
    VELMORA_ON_REAL_DISPLAY();
    openYear({});
    openWindow(shell::Obre_ConsOUT, "FormConsOUT");
    forms::Form &w = openWindow(shell::Obre_Compres, "FormCompres");
    auto *group = child<QComboBox>(&w, "ComboOP");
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

// Fault of the focus after a message: the box closed, the main window gave
// the keyboard to the first field of another child window (the purchase
// window, which dropped its group list over the sales window, or the
// disbursements window over the statement), or to no field at all after a
// refusal, so that the next keys went nowhere or to the wrong window. Three
// windows open; after a question answered No, a refusal and a question of
// the breakdown answered No, and a statement deletion answered each way, the
// window that asked is in front and active with the field that had the
// focus, and the next key lands there.
TEST_F(RealDisplay, AfterEveryMessageTheNextKeyLandsInTheWindowThatAsked)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.treasury = true;
    shell::FormMDI &mdi = openYear(o);
    addClient(QStringLiteral("CLIENTE ALFA"));
    // Two cash movements of other accounts' entries 1 and 2.
    for (const qint32 entry : {1, 2}) {
        testsupport::Movement m;
        m.data = Date(2008, 3, 14);
        m.concepto = QStringLiteral("Ingreso %1").arg(entry);
        m.D = Currency::fromUnits(50);
        m.Otros = entry;
        testsupport::addMovement(company.yearDir(), m);
    }
    forms::Form &purchases = openWindow(shell::Obre_Compres, "FormCompres");
    child<QComboBox>(&purchases, "ComboOP")->hidePopup();
    forms::Form &statement = openWindow(shell::Obre_ConsExtracto, "FormConsEXTRACTO");
    auto *accounts = child<QComboBox>(&statement, "CmbTesoreria");
    ASSERT_GT(accounts->count(), 0);
    accounts->setCurrentIndex(0);
    emit accounts->activated(0);
    auto *grid = child<forms::FlexGrid>(&statement, "DbGrid1");
    ASSERT_EQ(grid->rowCount(), 4); // the header, the opening balance and the two movements
    forms::Form &sales = openWindow(shell::Obre_Vendes, "FormVendes");

    const auto keyLandsIn = [&](forms::Form &w, QLineEdit *field) {
        EXPECT_EQ(QApplication::activeWindow(), &mdi);
        EXPECT_EQ(frontWindow(mdi), w.objectName());
        EXPECT_EQ(named(QApplication::focusWidget()), named(field));
        const QString before = field->text();
        testsupport::typeKeys(QStringLiteral("7"));
        EXPECT_NE(field->text(), before);
        field->setText(before);
    };

    // Escape asks whether to drop the entry; No keeps it, and the field.
    fillEntry(sales, QStringLiteral("116,00"));
    QLineEdit *total = child<QLineEdit>(&sales, "txtTotal");
    testsupport::clickAt(total, QPoint(5, total->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), total);
    {
        BoxAnswerer boxes({forms::vbNo});
        testsupport::pressKey(QStringLiteral("Escape"));
        ASSERT_TRUE(boxes.answered(1));
        EXPECT_EQ(boxes.texts.front(), strings::str(618) + strings::str(25));
    }
    keyLandsIn(sales, total);

    // Refusal 923: a breakdown above the total.
    total->setText(QStringLiteral("100,00"));
    {
        BoxAnswerer boxes;
        testsupport::pressKey(QStringLiteral("KP_Add"));
        ASSERT_TRUE(boxes.answered(1));
        EXPECT_TRUE(boxes.texts.front().startsWith(strings::str(923))) << boxes.texts.front().toStdString();
    }
    keyLandsIn(sales, total);

    // Question 644, a breakdown below the total, answered No.
    total->setText(QStringLiteral("120,00"));
    {
        BoxAnswerer boxes({forms::vbNo});
        testsupport::pressKey(QStringLiteral("KP_Add"));
        ASSERT_TRUE(boxes.answered(1));
        EXPECT_TRUE(boxes.texts.front().startsWith(strings::str(644))) << boxes.texts.front().toStdString();
    }
    keyLandsIn(sales, total);

    // The statement: Delete on a movement, answered No, then Yes.
    mdi.findChild<QMdiArea *>()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(statement.frameWidget()));
    QTest::qWait(300);
    const auto clickRow = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 2));
        testsupport::clickAt(grid->viewport(), cell.center());
        EXPECT_EQ(grid->currentRow(), row);
    };
    const auto gridTakesTheNextKey = [&] {
        EXPECT_EQ(QApplication::activeWindow(), &mdi);
        EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormConsEXTRACTO"));
        EXPECT_EQ(named(QApplication::focusWidget()), named(grid));
        const int row = grid->currentRow();
        testsupport::pressKey(QStringLiteral("Up"));
        EXPECT_EQ(grid->currentRow(), row - 1);
    };
    clickRow(3);
    {
        BoxAnswerer boxes({forms::vbNo});
        testsupport::pressKey(QStringLiteral("Delete"));
        ASSERT_TRUE(boxes.answered(1));
        EXPECT_TRUE(boxes.texts.front().startsWith(strings::str(815))) << boxes.texts.front().toStdString();
    }
    EXPECT_EQ(grid->rowCount(), 4);
    gridTakesTheNextKey();
    clickRow(3);
    {
        BoxAnswerer boxes({forms::vbYes});
        testsupport::pressKey(QStringLiteral("Delete"));
        ASSERT_TRUE(boxes.answered(1));
    }
    EXPECT_EQ(grid->rowCount(), 3);
    gridTakesTheNextKey();
}

// Fault of the received-invoice window after its messages: the save disabled
// the window and enabled it once the message was answered, and its first box
// in tab order, the expense group, took the keyboard before the field the
// check named and dropped its list down over the day and month, so that a
// letter and Enter typed next chose another group without a word. The window
// opened by its key, the group picked from its list, day and month typed;
// after a refusal, the breakdown's question answered No (asked by the keypad's
// "+" and by Enter in the last slot), Escape's question answered No and the
// breakdown's question answered Yes (the invoice saved, the next one begun): no list is down, the group box never had
// the keyboard, the field named (or the one the user was in) has it, and a letter and Enter typed next leave the group
// as picked.
TEST_F(RealDisplay, AfterEveryMessageOfTheReceivedInvoiceWindowTheGroupStaysAsPicked)
{
    VELMORA_ON_REAL_DISPLAY();
    shell::FormMDI &mdi = openYear({});
    testsupport::addSupplier(company.yearDir(), {.nom = QStringLiteral("ACME")});
    forms::Form &w = openWindow([] { testsupport::pressKey(QStringLiteral("F6")); }, "FormCompres");
    auto *group = child<forms::ComboBox>(&w, "ComboOP");
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->view()->isVisible(); }, 5000));
    testsupport::pressKey(QStringLiteral("Down"));
    testsupport::pressKey(QStringLiteral("Return"));
    ASSERT_EQ(group->currentText(), strings::str(6624));
    const int picked = group->currentIndex();
    for (const char *typed : {"12", "3"}) {
        testsupport::typeKeys(QLatin1String(typed));
        testsupport::pressKey(QStringLiteral("Return"));
    }
    QLineEdit *supplier = child<QLineEdit>(&w, "txtProveidor");
    ASSERT_EQ(QApplication::focusWidget(), supplier);

    FocusCount groupTaken(group);
    const auto nextKeysLandIn = [&](QWidget *field) {
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(group->view()->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), &mdi);
        EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormCompres"));
        EXPECT_EQ(named(QApplication::focusWidget()), named(field));
        EXPECT_EQ(groupTaken.count, 0);
        testsupport::typeKeys(QStringLiteral("t"));
        testsupport::pressKey(QStringLiteral("Return"));
        EXPECT_EQ(group->currentIndex(), picked) << group->currentText().toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    };
    const auto answered = [](const QString &key, QList<int> answers, const QString &text) {
        BoxAnswerer boxes(std::move(answers));
        testsupport::pressKey(key);
        ASSERT_TRUE(boxes.answered(1));
        EXPECT_TRUE(boxes.texts.front().startsWith(text)) << boxes.texts.front().toStdString();
    };

    answered(QStringLiteral("KP_Add"), {}, strings::str(720));
    nextKeysLandIn(supplier);
    EXPECT_EQ(supplier->text(), QStringLiteral("t"));

    // The rest typed in: a total of 150 against 100 + 21, asked about.
    supplier->setText(QStringLiteral("ACME"));
    auto *accounts = child<forms::ListBox>(&w, "ListDespeses");
    ASSERT_GT(accounts->count(), 0);
    accounts->setListIndex(0);
    child<QLineEdit>(&w, "txtDespesa")->setText(accounts->selectedText());
    child<QLineEdit>(&w, "txtdescripcio")->setText(QStringLiteral("F1"));
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("150,00"));
    QLineEdit *base = child<QLineEdit>(&w, "txtBase1");
    base->setText(QStringLiteral("100,00"));
    child<QLineEdit>(&w, "txtIVA1")->setText(QStringLiteral("21,00"));
    child<QWidget>(&w, "PanelIVA")->show();
    child<QWidget>(&w, "PanelIVA")->raise();
    base->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), base);

    answered(QStringLiteral("KP_Add"), {forms::vbNo}, strings::str(644));
    nextKeysLandIn(base);
    base->setText(QStringLiteral("100,00"));
    answered(QStringLiteral("Escape"), {forms::vbNo}, strings::str(618) + strings::str(25));
    nextKeysLandIn(base);
    base->setText(QStringLiteral("100,00"));
    // Enter in the last slot shown saves as well.
    QLineEdit *last = base;
    for (int slot = 2; slot <= 4; ++slot)
        if (auto *next = child<QLineEdit>(&w, qPrintable(QStringLiteral("txtBase%1").arg(slot))); !next->isHidden())
            last = next;
    ASSERT_NE(last, base);
    last->setFocus(Qt::OtherFocusReason);
    answered(QStringLiteral("Return"), {forms::vbNo}, strings::str(644));
    nextKeysLandIn(last);
    last->setText(QStringLiteral("0,00"));
    answered(QStringLiteral("KP_Add"), {forms::vbYes}, strings::str(644));
    EXPECT_EQ(storedRows("FrasIN.mdb", "FrasIN"), 1);
    nextKeysLandIn(child<QLineEdit>(&w, "txtDia"));
}

// The disbursement window's refusals: the field each names has the keyboard,
// the bank combo's without its list down, so that the next keys work the
// combo itself: Down twice chooses the bank, Enter saves.
TEST_F(RealDisplay, AfterEveryRefusalOfTheDisbursementWindowTheNextKeysLandInTheFieldNamed)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.treasury = true;
    shell::FormMDI &mdi = openYear(o);
    testsupport::addSupplier(company.yearDir(), {.nom = QStringLiteral("ACME")});
    forms::Form &w = openWindow([] { testsupport::pressKey(QStringLiteral("ctrl+s")); }, "FormSuplidos");
    auto *bank = child<forms::ComboBox>(&w, "ListEntitats");
    ASSERT_GT(bank->count(), 1);
    const auto refused = [&](const QString &text, QWidget *field) {
        BoxAnswerer boxes;
        testsupport::pressKey(QStringLiteral("KP_Add"));
        ASSERT_TRUE(boxes.answered(1));
        EXPECT_EQ(boxes.texts.front(), text);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activeWindow(), &mdi);
        EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormSuplidos"));
        EXPECT_EQ(named(QApplication::focusWidget()), named(field));
    };
    for (const char *typed : {"12", "3"}) {
        testsupport::typeKeys(QLatin1String(typed));
        testsupport::pressKey(QStringLiteral("Return"));
    }
    QLineEdit *counterpart = child<QLineEdit>(&w, "txtClient");
    refused(strings::str(638), counterpart);
    testsupport::typeKeys(QStringLiteral("ac"));
    EXPECT_EQ(counterpart->text(), QStringLiteral("ac"));
    for (const char *typed : {"", "F1"}) {
        testsupport::typeKeys(QLatin1String(typed));
        testsupport::pressKey(QStringLiteral("Return"));
    }
    QLineEdit *total = child<QLineEdit>(&w, "txtTotal");
    ASSERT_EQ(QApplication::focusWidget(), total);
    refused(strings::str(643), total);
    testsupport::typeKeys(QStringLiteral("45"));
    EXPECT_EQ(total->text(), QStringLiteral("45"));
    refused(strings::str(6678), bank);
    testsupport::pressKey(QStringLiteral("Down"));
    testsupport::pressKey(QStringLiteral("Down"));
    EXPECT_EQ(bank->listIndex(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    testsupport::pressKey(QStringLiteral("Return"));
    EXPECT_EQ(storedRows("Supl.mdb", "Suplidos"), 1);
}

// Fault of a dropped-down list whose window stops being the active one: with
// the received-invoice window open, Alt+N and 1 brought another working
// window to the front, and the menu, giving the group box the keyboard back
// on its way out, dropped the group list down over that window, where the
// next keys went. And the list dropped down as its window comes to the
// front again closes when another window is brought in front of it.
TEST_F(RealDisplay, NoListOfTheReceivedInvoiceWindowStaysDownOverTheWindowInFront)
{
    VELMORA_ON_REAL_DISPLAY();
    shell::FormMDI &mdi = openYear({});
    ASSERT_EQ(frontWindow(mdi), QStringLiteral("FormVistaRapida"));
    forms::Form &w = openWindow([] { testsupport::pressKey(QStringLiteral("F6")); }, "FormCompres");
    auto *group = child<forms::ComboBox>(&w, "ComboOP");
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->view()->isVisible(); }, 5000));
    testsupport::pressKey(QStringLiteral("Escape"));
    ASSERT_FALSE(group->view()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), group);

    testsupport::pressKey(QStringLiteral("alt+n"));
    testsupport::pressKey(QStringLiteral("1"));
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVistaRapida"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(group->view()->isVisible());

    QMdiArea *area = mdi.findChild<QMdiArea *>();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w.frameWidget()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->view()->isVisible(); }, 5000));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(forms::form<queries::FormVistaRapida>().frameWidget()));
    QTest::qWait(300);
    EXPECT_EQ(frontWindow(mdi), QStringLiteral("FormVistaRapida"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(group->view()->isVisible());
}

} // namespace
