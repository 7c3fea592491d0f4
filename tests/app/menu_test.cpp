// Every command of the main window's menus, with the windows and routines the
// program itself registers, on the year opened as the user opens it: each
// opens its window or dialog (or does its one other thing), tells no failure,
// and leaves the main window usable once what it opened is closed.
#include "app/registrations.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "shell/common/help.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/FormMenu.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/startup.h"
#include "shell/settings/settings_files.h"
#include "tests/shell/window_testing.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using forms::Form;

// What a command does when it opens no window of its own.
enum class Effect {
    Window, // a working window or a dialog, shown
    Selection, // the main window goes and the company selection is shown
    Help, // the help index goes to the browser
    Message, // a message tells how the maintenance went
    Exit, // the windows close and the program ends
};

const std::map<std::string, Effect> &effects()
{
    static const std::map<std::string, Effect> table = {
        {"empresa", Effect::Selection},
        {"Nova", Effect::Selection},
        {"contingut", Effect::Help},
        {"mnuRepara", Effect::Message},
        {"mnuCompactar", Effect::Message},
        {"sortir", Effect::Exit},
    };
    return table;
}

Effect effectOf(const QString &item)
{
    const auto it = effects().find(item.toStdString());
    return it == effects().end() ? Effect::Window : it->second;
}

// Every command under a menu, its submenus included; reachable: shown and
// enabled, and so is every menu above it.
void collectCommands(const QList<QAction *> &actions, std::vector<QPointer<QAction>> &into, bool reachableOnly = false)
{
    for (QAction *a : actions) {
        if (a->isSeparator() || (reachableOnly && !(a->isVisible() && a->isEnabled())))
            continue;
        if (QMenu *sub = a->menu())
            collectCommands(sub->actions(), into, reachableOnly);
        else
            into.emplace_back(a);
    }
}

struct Message {
    QString text;
    int style;
};

// The companies the commands run on: every module on, with rows in every
// window and without, in both languages; a shop's year with no module.
struct Case {
    const char *name;
    bool modules;
    bool shop;
    const char *language;
    bool rows;
};

const Case cases[] = {
    {"EveryModuleWithRows", true, false, "esp", true},
    {"EveryModuleEmptyInCatalan", true, false, "cat", false},
    {"ShopWithNoModule", false, true, "esp", true},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class MainMenu : public testsupport::CompanyTest, public testing::WithParamInterface<Case> {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = GetParam().modules;
        o.billing = GetParam().modules;
        o.intraCommunity = GetParam().modules;
        o.language = QString::fromLatin1(GetParam().language);
        o.newYear.shop = GetParam().shop;
        return o;
    }

    // A row of each kind the working windows list.
    void addRows()
    {
        using namespace testsupport;
        const std::filesystem::path year = testCompany.yearDir();
        const Date day(2008, 3, 14);
        addCustomer(year, {});
        addSupplier(year, {});
        IssuedInvoice sale;
        sale.data = day;
        sale.rates[0] = {Currency::fromUnits(100), Currency::fromUnits(21), Currency::fromUnits(21), {}, {}};
        addIssuedInvoice(year, sale);
        ReceivedInvoice purchase;
        purchase.data = day;
        purchase.rates[0] = {Currency::fromUnits(50), Currency::fromUnits(21), Currency::parse(QStringLiteral("10,5"))};
        addReceivedInvoice(year, purchase);
        Disbursement disbursement;
        disbursement.data = day;
        disbursement.TOTAL = Currency::fromUnits(30);
        addDisbursement(year, disbursement);
        if (!GetParam().modules)
            return;
        Movement movement;
        movement.data = day;
        movement.concepto = QStringLiteral("Cobro");
        movement.D = Currency::fromUnits(121);
        movement.cliente = 1;
        movement.FrasOut = 1;
        addMovement(year, movement);
        PortfolioRow receivable;
        receivable.data = day;
        receivable.cliente = 1;
        receivable.Factura = QStringLiteral("1");
        receivable.Total = receivable.Pendiente = Currency::fromUnits(121);
        receivable.FrasOut = 1;
        receivable.Vencimiento = Date(2008, 4, 14);
        addPortfolioRow(year, receivable);
        for (int kind = 0; kind < 4; ++kind) {
            BillingDocument document;
            (kind == 0          ? document.Presupuesto
                    : kind == 1 ? document.Proforma
                    : kind == 2 ? document.Albaran
                                : document.Borrador)
                = 1;
            document.Fecha = day;
            document.lines.push_back({QStringLiteral("Tornillos"), 2, Currency::fromUnits(5), 0, Currency::fromUnits(5),
                Currency::fromUnits(10), 21});
            addBillingDocument(year, document);
        }
    }

    void SetUp() override
    {
        forms::test::ensureApplication();
        shell::clearWindowRegistry();
        shell::clearCommandRegistry();
        shell::clearRoutineRegistry();
        CompanyTest::SetUp();
        if (GetParam().rows)
            addRows();
        // A program set up before: the company selection asks for no settings.
        shell::writeDecimalKey(testCompany.userDir() / "velmora3.cfg", 44);
        shell::writeLanguage(testCompany.userDir() / "idioma.cfg", QString::fromLatin1(GetParam().language));
        shell::registerStartWindows();
        app::registerEverything();
        // Questions are answered No (or Cancel): nothing is changed or deleted.
        m_answerer = forms::installMsgBoxAnswerer([this](const QString &text, int style) {
            messages.push_back({text, style});
            switch (style & 7) {
            case forms::vbOKOnly:
                return int(forms::vbOK);
            case forms::vbYesNo:
            case forms::vbYesNoCancel:
                return int(answerYes ? forms::vbYes : forms::vbNo);
            case forms::vbAbortRetryIgnore:
                return int(forms::vbAbort);
            default:
                return int(forms::vbCancel);
            }
        });
        m_opener = shell::installUrlOpener([this](const QUrl &url, int) { opened.push_back(url); });
        m_end = shell::installProgramEnd([this] { ++programEnds; });
        // A dialog of no window of ours, shown modally, would wait for a user: it is closed.
        m_modalGuard.setInterval(50);
        QObject::connect(&m_modalGuard, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                closedDialogs << QString::fromLatin1(modal->metaObject()->className());
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        m_modalGuard.start();
    }

    void TearDown() override
    {
        m_modalGuard.stop();
        closeAll();
        forms::installMsgBoxAnswerer(std::move(m_answerer));
        shell::installUrlOpener(std::move(m_opener));
        shell::installProgramEnd(std::move(m_end));
        shell::clearWindowRegistry();
        shell::clearCommandRegistry();
        shell::clearRoutineRegistry();
        CompanyTest::TearDown();
    }

    static void closeAll()
    {
        const QList<Form *> open = forms::loadedForms();
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            (*it)->unloadForm(forms::vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The year opened by the fiscal-year window's own button, as the user opens it.
    shell::FormMDI &openMainWindow()
    {
        shell::FormMenu &years = forms::form<shell::FormMenu>();
        for (const shell::YearEntry &e : shell::readYearList(testCompany.companyDir()))
            forms::test::child<forms::ListBox>(&years, "ListExercicis")->addItem(e.year);
        forms::test::child<QGroupBox>(&years, "FrameAlta")->hide();
        years.showForm();
        forms::test::child<forms::ListBox>(&years, "ListExercicis")->setListIndex(0);
        messages.clear();
        forms::test::child<QAction>(forms::test::child<QToolBar>(&years, "Toolbar3"), "Abrir")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const Message &m : messages)
            ADD_FAILURE() << "opening the year: " << m.text.toStdString();
        messages.clear();
        shell::FormMDI *mdi = forms::loadedForm<shell::FormMDI>();
        if (!mdi || !mdi->isVisible())
            throw std::runtime_error("the year's opening showed no main window");
        return *mdi;
    }

    // The names of the commands that can be run now.
    static std::set<QString> enabledCommands(shell::FormMDI &mdi)
    {
        mdi.refreshCommands();
        std::vector<QPointer<QAction>> all;
        collectCommands(mdi.findChild<QMenuBar *>()->actions(), all, true);
        std::set<QString> enabled;
        for (const QPointer<QAction> &a : all)
            if (shell::menuEntry(a->objectName())) // not the window list's entries
                enabled.insert(a->objectName());
        return enabled;
    }

    static bool isCritical(const Message &m) { return (m.style & 0x70) == forms::vbCritical; }

    std::vector<Message> messages;
    std::vector<QUrl> opened;
    QStringList closedDialogs;
    int programEnds = 0;
    bool answerYes = false;

private:
    forms::MsgBoxAnswerer m_answerer;
    shell::UrlOpener m_opener;
    shell::ProgramEnd m_end;
    QTimer m_modalGuard;
};

// The program's registrations leave no shown command disabled.
TEST_P(MainMenu, EveryShownCommandIsRegistered)
{
    shell::FormMDI &mdi = openMainWindow();
    mdi.refreshCommands();
    std::vector<QPointer<QAction>> all;
    collectCommands(mdi.findChild<QMenuBar *>()->actions(), all);
    ASSERT_FALSE(all.empty());
    for (const QPointer<QAction> &a : all) {
        if (a->isVisible()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString() << " is not registered";
        }
    }
}

TEST_P(MainMenu, EveryCommandOpensItsWindowAndLeavesTheMainWindowUsable)
{
    shell::FormMDI *mdi = &openMainWindow();
    const std::set<QString> before = enabledCommands(*mdi);
    ASSERT_FALSE(before.empty());
    const QString notAvailable = strings::str(9101);

    // The commands that close the main window come last.
    std::vector<QString> order;
    for (const QString &name : before)
        if (effectOf(name) == Effect::Window || effectOf(name) == Effect::Help || effectOf(name) == Effect::Message)
            order.push_back(name);
    for (const QString &name : before)
        if (effectOf(name) == Effect::Selection)
            order.push_back(name);
    order.push_back(QStringLiteral("sortir"));

    for (const QString &name : order) {
        SCOPED_TRACE(name.toStdString());
        if (!forms::loadedForm<shell::FormMDI>())
            mdi = &openMainWindow();
        messages.clear();
        opened.clear();
        closedDialogs.clear();
        programEnds = 0;
        forms::statusPanels().setText(forms::StatusPanels::Status, QString());

        std::set<Form *> loadedBefore;
        for (Form *f : forms::loadedForms())
            loadedBefore.insert(f);
        QStringList visibleModal;
        forms::test::ModalScript modal;
        for (int i = 0; i < 4; ++i)
            modal.then([&visibleModal](Form &f) {
                if (f.isVisible())
                    visibleModal << f.objectName();
            });

        QAction *action = shell::FormMDITesting {*mdi}.menuItem(name);
        ASSERT_NE(action, nullptr);
        EXPECT_NO_THROW(action->trigger());
        QCoreApplication::processEvents();

        for (const Message &m : messages)
            EXPECT_FALSE(isCritical(m)) << m.text.toStdString();
        EXPECT_NE(forms::statusPanels().text(forms::StatusPanels::Status), notAvailable);

        // The working windows it opened, shown and not yet closed.
        std::vector<QPointer<Form>> newWindows;
        for (Form *f : forms::loadedForms())
            if (!loadedBefore.count(f) && f->frameWidget()->isVisible())
                newWindows.emplace_back(f);

        switch (effectOf(name)) {
        case Effect::Window:
            EXPECT_TRUE(!newWindows.empty() || !visibleModal.isEmpty() || !closedDialogs.isEmpty())
                << "nothing was shown";
            break;
        case Effect::Help:
            EXPECT_EQ(opened.size(), 1u);
            break;
        case Effect::Message:
            EXPECT_EQ(messages.size(), 1u);
            break;
        case Effect::Selection:
            EXPECT_EQ(modal.shown(), QStringList {QStringLiteral("FormSeleccio")});
            EXPECT_EQ(forms::loadedForm<shell::FormMDI>(), nullptr);
            break;
        case Effect::Exit:
            EXPECT_EQ(programEnds, 1);
            EXPECT_TRUE(forms::loadedForms().isEmpty());
            break;
        }

        EXPECT_FALSE(forms::isBusyPointer());

        // Closing what it opened by its close box, as the user does, leaves the main window as it was.
        messages.clear();
        for (auto it = newWindows.rbegin(); it != newWindows.rend(); ++it) {
            if (*it) {
                const std::string window = (*it)->objectName().toStdString();
                (*it)->frameWidget()->close();
                EXPECT_FALSE(*it && (*it)->isLoaded()) << window;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (const Message &m : messages)
            EXPECT_FALSE(isCritical(m)) << m.text.toStdString();
        EXPECT_FALSE(forms::isBusyPointer());
        if (effectOf(name) == Effect::Selection || effectOf(name) == Effect::Exit) {
            closeAll();
            continue;
        }
        ASSERT_EQ(forms::loadedForm<shell::FormMDI>(), mdi);
        EXPECT_TRUE(mdi->isVisible());
        EXPECT_TRUE(mdi->isEnabled());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(enabledCommands(*mdi), before);
    }
}

// The working windows stay open together: each command again brings its one
// window forward, and the shortcuts and toolbar buttons open what their menu
// items open.
TEST_P(MainMenu, WorkingWindowsOpenTogetherOnceEach)
{
    shell::FormMDI &mdi = openMainWindow();
    const std::set<QString> commands = enabledCommands(mdi);
    // The window each command shows inside the main window.
    std::map<QString, QPointer<Form>> windowOf;
    for (const QString &name : commands) {
        if (effectOf(name) != Effect::Window)
            continue;
        forms::test::ModalScript modal;
        const QList<Form *> before = forms::loadedForms();
        shell::FormMDITesting {mdi}.menuItem(name)->trigger();
        if (!modal.shown().isEmpty())
            continue; // a dialog: closed again before the command returns
        for (Form *f : forms::loadedForms())
            if (!before.contains(f))
                windowOf[name] = f;
        ASSERT_TRUE(windowOf[name]) << name.toStdString();
        EXPECT_FALSE(windowOf[name]->windowTitle().isEmpty()) << name.toStdString();
    }
    ASSERT_FALSE(windowOf.empty());
    const qsizetype loaded = forms::loadedForms().size();
    for (auto &[name, window] : windowOf) {
        SCOPED_TRACE(name.toStdString());
        const QString windowName = window->objectName();
        shell::FormMDITesting {mdi}.menuItem(name)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(forms::loadedForms().size(), loaded);
        // The quick view is loaded afresh to compute its figures again.
        window = nullptr;
        for (Form *f : forms::loadedForms())
            if (f->objectName() == windowName)
                window = f;
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->frameWidget()->isVisible());
        EXPECT_EQ(forms::mdiArea()->activeSubWindow(), window->frameWidget());
    }
    for (const Message &m : messages)
        EXPECT_FALSE(isCritical(m)) << m.text.toStdString();

    // Shortcuts and buttons, each on a main window with no working window open.
    std::map<QString, QString> windowNameOf;
    for (const auto &[name, window] : windowOf)
        windowNameOf[name] = window->objectName();
    QStringList workingWindows;
    for (const auto &[name, window] : windowOf)
        workingWindows << window->objectName();
    const auto closeWorkingWindows = [&] {
        for (Form *f : forms::loadedForms())
            if (workingWindows.contains(f->objectName())) {
                EXPECT_TRUE(f->unloadForm(forms::vbFormCode)) << f->objectName().toStdString();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto opens = [&](const QString &item, const std::function<void()> &press) {
        SCOPED_TRACE(item.toStdString());
        closeWorkingWindows();
        const QList<Form *> before = forms::loadedForms();
        press();
        QStringList shown;
        for (Form *f : forms::loadedForms())
            if (!before.contains(f) && f->frameWidget()->isVisible())
                shown << f->objectName();
        EXPECT_EQ(shown, QStringList {windowNameOf.at(item)});
    };
    for (const shell::MenuEntry &e : shell::menuEntries()) {
        const QString item = QString::fromLatin1(e.name);
        if (e.shortcut && windowOf.count(item))
            opens(item, [&] { EXPECT_TRUE(shell::pressMenuShortcut(e.shortcut)); });
    }
    for (const shell::ToolbarButton &b : shell::toolbarButtons()) {
        const QString item = QString::fromLatin1(b.item ? b.item : "");
        if (windowOf.count(item))
            opens(item, [&] { mdi.BarraMDI_ButtonClick(QString::fromLatin1(b.key)); });
    }
    closeWorkingWindows();
    EXPECT_EQ(enabledCommands(mdi), commands);

    // The main window's close box asks first; No keeps every window open, Yes closes them all.
    for (const auto &[name, window] : windowNameOf)
        shell::FormMDITesting {mdi}.menuItem(name)->trigger();
    QStringList shownAgain;
    for (Form *f : forms::loadedForms())
        if (workingWindows.contains(f->objectName()) && f->frameWidget()->isVisible())
            shownAgain << f->objectName();
    shownAgain.sort();
    workingWindows.sort();
    EXPECT_EQ(shownAgain, workingWindows); // each loads again once closed
    const QList<Form *> open = forms::loadedForms();
    QPointer<Form> main(&mdi);
    messages.clear();
    mdi.close();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(forms::loadedForms(), open);
    EXPECT_EQ(programEnds, 0);
    answerYes = true;
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main && main->isLoaded());
    for (Form *f : forms::loadedForms())
        EXPECT_FALSE(f->isVisible()) << f->objectName().toStdString();
    EXPECT_EQ(programEnds, 1);
}

// Going back to the company selection with every working window open closes
// them all without a question before the selection shows.
TEST_P(MainMenu, GoingBackToTheSelectionClosesEveryWindow)
{
    shell::FormMDI &mdi = openMainWindow();
    QStringList working;
    for (const QString &name : enabledCommands(mdi)) {
        if (effectOf(name) != Effect::Window)
            continue;
        forms::test::ModalScript modal;
        shell::FormMDITesting {mdi}.menuItem(name)->trigger();
    }
    for (Form *f : forms::loadedForms())
        if (f->kind() == forms::WindowKind::MdiChild && f->isVisible())
            working << f->objectName();
    ASSERT_FALSE(working.isEmpty());
    // While the year is open no other program deletes it; at the selection it may.
    EXPECT_TRUE(shell::yearInUseElsewhere(testCompany.yearDir()));
    messages.clear();
    QStringList stillOpenAtSelection;
    bool yearFreeAtSelection = false;
    forms::test::ModalScript modal;
    modal.then([&](Form &) {
        for (Form *f : forms::loadedForms())
            if (f->kind() == forms::WindowKind::MdiChild)
                stillOpenAtSelection << f->objectName();
        yearFreeAtSelection = !shell::yearInUseElsewhere(testCompany.yearDir());
    });
    shell::FormMDITesting {mdi}.menuItem(QStringLiteral("empresa"))->trigger();
    EXPECT_EQ(modal.shown(), QStringList {QStringLiteral("FormSeleccio")});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(stillOpenAtSelection, QStringList());
    EXPECT_TRUE(yearFreeAtSelection);
    EXPECT_EQ(forms::loadedForm<shell::FormMDI>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Companies, MainMenu, testing::ValuesIn(cases),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

} // namespace
