/*
 * Drives the whole program from a test and reads back what its windows show. SetUp and TearDown
 * empty the window, command and routine registries; buildProgram fills them in between and builds
 * the company on disk, so it has to run, directly or through openYear, before a year is opened.
 * The company member is the state the steps share: the years listed, the clients added and the
 * rows counted are all found through it. BoxAnswerer works beside the test on a timer, sending
 * real input through xdotool, while fillEntry sets the fields directly.
 */
#include "real_display_fixture.h"

#include "app/registrations.h"
#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/FormMenu.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/startup.h"
#include "shell/settings/settings_files.h"
#include "tests/support/controls.h"
#include "tests/support/real_display.h"
#include "tests/support/test_rows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QToolBar>

#include <stdexcept>

namespace apptest {

using forms::test::child;

BoxAnswerer::BoxAnswerer(QList<int> answers)
    : m_answers(std::move(answers))
{
    m_timer.setInterval(100);
    // A modal box holds the code that raised it in an event loop of its own, where timers still
    // fire: polling reaches the box while the test itself is stuck behind it.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box still closing is met again on later ticks and must not use up the next answer.
        // Input goes to whatever window is active, so a box not yet active waits for another tick.
        if (!box || box == m_answered || !box->isVisible() || QApplication::activeWindow() != box)
            return;
        m_answered = box;
        texts << box->text();
        // 0 stands for Enter. Given {vbYes} and two boxes, the first gets its click and the
        // second, the list being empty, gets Enter. An answer that no button carries is used up
        // and ends in Enter too.
        const int answer = m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        for (QAbstractButton *b : box->buttons()) {
            if (answer == 0 || b->property("velmoraAnswer").toInt() != answer)
                continue;
            const QPoint at = b->mapToGlobal(b->rect().center());
            QProcess::execute(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QStringLiteral("1")});
            return;
        }
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    });
    m_timer.start();
}

bool BoxAnswerer::answered(int n)
{
    // The count runs from the answerer's creation, not from the last call. A text is kept before
    // its box gets the input, so the count alone could be reached with the box still up.
    const bool done = QTest::qWaitFor([&] { return texts.size() >= n && !QApplication::activeModalWidget(); }, 10000);
    QTest::qWait(500);
    return done;
}

FocusCount::FocusCount(QWidget *control)
{
    control->installEventFilter(this);
}

bool FocusCount::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            ++count;
    }
    return false;
}

void ProgramTest::SetUp()
{
    forms::test::ensureApplication();
    shell::clearWindowRegistry();
    shell::clearCommandRegistry();
    shell::clearRoutineRegistry();
}

void ProgramTest::TearDown()
{
    // A list of its own, since unloading changes the set of loaded forms during the loop.
    const QList<forms::Form *> open = forms::loadedForms();
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        (*it)->unloadForm(forms::vbFormCode);
    // No event loop is running here to carry out pending deleteLater calls; they are done now,
    // before the registries and the company go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearWindowRegistry();
    shell::clearCommandRegistry();
    shell::clearRoutineRegistry();
    company.tearDown();
}

void ProgramTest::buildProgram(const testsupport::CompanyOptions &options)
{
    company.build(options);
    shell::writeDecimalKey(company.userDir() / "velmora3.cfg", 44);
    shell::writeLanguage(company.userDir() / "idioma.cfg", options.language);
    shell::registerStartWindows();
    app::registerEverything();
}

shell::FormMDI &ProgramTest::openYear(const testsupport::CompanyOptions &options)
{
    buildProgram(options);
    return openListedYear(0);
}

shell::FormMDI &ProgramTest::openListedYear(int index)
{
    shell::FormMenu &years = forms::form<shell::FormMenu>();
    for (const shell::YearEntry &e : shell::readYearList(company.companyDir()))
        child<forms::ListBox>(&years, "ListExercicis")->addItem(e.year);
    child<QGroupBox>(&years, "FrameAlta")->hide();
    years.showForm();
    child<forms::ListBox>(&years, "ListExercicis")->setListIndex(index);
    child<QAction>(child<QToolBar>(&years, "Toolbar3"), "Abrir")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::FormMDI *mdi = forms::loadedForm<shell::FormMDI>();
    // Thrown because the method returns a reference and has none to give; googletest reports the
    // exception as the test's failure.
    if (!mdi || !mdi->isVisible())
        throw std::runtime_error("the year's opening showed no main window");
    EXPECT_TRUE(QTest::qWaitForWindowActive(mdi));
    return *mdi;
}

void ProgramTest::typeDate(forms::DatePicker *picker, const QString &digits, const QString &first)
{
    QLineEdit *text = picker->dateEdit()->findChild<QLineEdit *>();
    // One digit's width and 2 pixels in, to land in the day: with a "0" 8 pixels wide, x is 10.
    const int x = text->fontMetrics().horizontalAdvance(QStringLiteral("0")) + 2;
    testsupport::clickAt(text, QPoint(x, text->height() / 2));
    if (!first.isEmpty())
        testsupport::pressKey(first);
    testsupport::typeKeys(digits);
}

void ProgramTest::addClient(const QString &name)
{
    testsupport::Customer c;
    c.nom = name;
    testsupport::addCustomer(company.yearDir(), c);
}

// Needs a client and a sales type already in the window's lists, as it takes the first of each.
// The total is not checked against the rest: 100,00 and 16,00 make 116,00, and a test may pass
// another figure to have the save refused.
void ProgramTest::fillEntry(forms::Form &w, const QString &total)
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

QString ProgramTest::frontWindow(shell::FormMDI &mdi)
{
    QMdiArea *area = mdi.findChild<QMdiArea *>();
    const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::StackingOrder);
    // Stacking order runs from the bottom up, so the last is the topmost; it must be the active
    // one as well.
    if (order.isEmpty() || area->activeSubWindow() != order.back())
        return QStringLiteral("(none in front and active)");
    return order.back()->widget()->objectName();
}

QString ProgramTest::named(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    const forms::Form *form = nullptr;
    // The search starts at the widget itself, so a form is named by its own name twice, and a
    // widget within no form gets "?".
    for (const QWidget *p = w; p && !form; p = p->parentWidget())
        form = qobject_cast<const forms::Form *>(p);
    return (form ? form->objectName() : QStringLiteral("?")) + QLatin1Char('/') + w->objectName();
}

QString ProgramTest::statusShown(shell::FormMDI &mdi)
{
    const QString text = forms::statusPanels().text(forms::StatusPanels::Status);
    // The text being set is not enough: a visible label must hold it, with some part of it not
    // clipped away.
    for (const QLabel *label : mdi.findChild<QStatusBar *>()->findChildren<QLabel *>())
        if (label->text() == text && label->isVisible() && !label->visibleRegion().isEmpty())
            return text;
    return QStringLiteral("(not shown)");
}

qint64 ProgramTest::storedRows(const char *file, const char *table) const
{
    dao::Database db = dao::Database::open(company.yearDir() / file);
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLong();
}

} // namespace apptest
