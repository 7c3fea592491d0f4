// The company selection's load: first-run settings, the language, the
// configuration database and the data folder, with and without each file,
// and the program's start.
#include "shell/main_window/FormSeleccio.h"

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/company.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/startup.h"
#include "shell/settings/settings_files.h"
#include "store/create.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace shell;
namespace fs = std::filesystem;

namespace {

// What the settings window does at a first start, as far as the load cares:
// whatever the test asks of it.
class StartSettingsStandIn : public forms::Form {
public:
    // Takes the name of the window it stands for, which is the name the tests look for in
    // modals.shown().
    StartSettingsStandIn() { setObjectName(QStringLiteral("FormConfiguracio")); }
};

// Gives the load a machine of its own: program folders and a HOME inside a temporary directory,
// with the process-wide state reset before and after. Message boxes and modal windows go to
// recorders, so a test can check that none appeared.
class StartLoad : public testing::Test {
protected:
    // Qt needs its application object before any widget is made, hence once ahead of the whole
    // suite.
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    QTemporaryDir tmp;
    // Members are initialised in the order they are declared, so tmp must stay above dir, and dir
    // above user and home.
    fs::path dir = fs::path(tmp.path().toStdString());
    fs::path user = dir / "user";
    fs::path home = dir / "home";
    // Read while the fixture is constructed, before SetUp points HOME elsewhere.
    QByteArray savedHome = qgetenv("HOME");
    forms::test::MsgBoxRecorder messages;
    forms::test::ModalScript modals;

    ProgramEnd m_previousEnd;

    void SetUp() override
    {
        m_previousEnd = installProgramEnd([] {}); // a test never quits the application
        resetApp();
        strings::resetInterfaceSettings();
        clearWindowRegistry();
        fs::create_directories(user);
        fs::create_directories(dir / "shipped");
        fs::create_directories(home);
        // The load falls back on the home folder, and startProgram puts the user folder below it;
        // without this both would reach the real home of whoever runs the tests.
        qputenv("HOME", QByteArray::fromStdString(home.string()));
        // Comes after resetApp, which starts the application state afresh.
        app().folders = {dir / "shipped", user};
    }
    void TearDown() override
    {
        // The windows go while the test's own program end is still installed, because closing the
        // last one calls it. Putting the previous end back first could end the test run.
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        // No event loop runs between tests, so windows waiting for deferred deletion are deleted
        // here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qputenv("HOME", savedHome);
        clearWindowRegistry();
        installProgramEnd(m_previousEnd);
        strings::resetInterfaceSettings();
        resetApp();
    }

    void settingsWindowDoes(std::function<void()> what)
    {
        registerWindow(
            QStringLiteral("FormConfiguracio"), []() -> forms::Form & { return forms::form<StartSettingsStandIn>(); });
        // One step is used up for each showing, and the load may show the window twice, as at a
        // first start that leaves a setting missing.
        for (int i = 0; i < 2; ++i)
            modals.then([what](forms::Form &) { what(); });
    }

    // Running the load is a matter of asking for the form. Once it is unloaded and its deletion
    // has been carried out, the next call loads it again from the files.
    FormSeleccio &load() { return forms::form<FormSeleccio>(); }
};

TEST_F(StartLoad, FirstStartOnANewMachine)
{
    // The settings window sets the decimal key but no language: it shows twice.
    settingsWindowDoes([this] {
        writeDecimalKey(user / "velmora3.cfg", 44);
        // The language is set in memory and no idioma.cfg is written, yet the load takes it up:
        // the Catalan base and title follow.
        strings::interfaceSettings().Idioma = QStringLiteral("cat");
    });
    FormSeleccio &w = load();
    EXPECT_EQ(modals.shown(), (QStringList {QStringLiteral("FormConfiguracio"), QStringLiteral("FormConfiguracio")}));
    EXPECT_EQ(strings::interfaceSettings().BaseIdioma, 10000);
    EXPECT_EQ(forms::test::child<QLabel>(&w, "label_titol")->text(), QStringLiteral("EMPRESES"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora 5 - Brindvale"));
    // cfg.mdb is made in the user's program folder with its empty table.
    dao::Database cfg = dao::Database::open(user / "cfg.mdb");
    // Stops here if the table is missing, as the count below could not be read.
    ASSERT_TRUE(cfg.tableExists(QStringLiteral("unitat")));
    EXPECT_EQ(cfg.scalar(QStringLiteral("select count(*) from unitat")).toLong(), 0);
    // The data folder is the home folder, with no company yet.
    EXPECT_EQ(
        forms::test::child<forms::ComboBox>(&w, "txtUnitat")->currentText(), QString::fromStdString(home.string()));
    EXPECT_EQ(forms::test::child<forms::ListBox>(&w, "ListEmpreses")->count(), 0);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(StartLoad, SetUpProgramShowsNoSettingsWindow)
{
    // The steps do nothing and should never be used; they are there so that a window shown by
    // mistake ends up in modals.shown(), checked after the loop.
    settingsWindowDoes([] {});
    writeDecimalKey(user / "velmora3.cfg", 46);
    // Just the exact lower-case cat selects Catalan. An empty value, CAT in capitals and an empty
    // file all give Spanish, and none of them brings up the settings window, as the decimal key is
    // stored.
    struct Case {
        const char *file; // idioma.cfg's bytes
        int base;
        const char *title;
    } cases[] = {
        {"\"cat\"\r\n", 10000, "EMPRESES"},
        {"\"esp\"\r\n", 20000, "EMPRESAS"},
        {"\"\"\r\n", 20000, "EMPRESAS"},
        {"\"CAT\"\r\n", 20000, "EMPRESAS"},
        {"", 20000, "EMPRESAS"},
    };
    for (const Case &c : cases) {
        QFile f(QString::fromStdString((user / "idioma.cfg").string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
        // Closed before the load so that the bytes are on disk when it reads them.
        f.close();
        FormSeleccio &w = load();
        EXPECT_EQ(strings::interfaceSettings().BaseIdioma, c.base) << c.file;
        EXPECT_EQ(forms::test::child<QLabel>(&w, "label_titol")->text(), QString::fromUtf8(c.title)) << c.file;
        w.unloadForm();
        // Lets the closed window really go, so the next pass loads a new one instead of meeting
        // the old.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(modals.shown().isEmpty());
}

TEST_F(StartLoad, WithoutASettingsWindowTheLoadGoesOn)
{
    FormSeleccio &w = load(); // nothing registered, nothing present
    EXPECT_TRUE(modals.shown().isEmpty());
    // With no idioma.cfg and no window to ask in, the language ends up as Spanish.
    EXPECT_EQ(strings::interfaceSettings().BaseIdioma, 20000);
    EXPECT_EQ(forms::test::child<QLabel>(&w, "label_titol")->text(), QStringLiteral("EMPRESAS"));
}

TEST_F(StartLoad, AnExistingConfigurationDatabaseIsLeftAsItIs)
{
    writeDecimalKey(user / "velmora3.cfg", 44);
    writeLanguage(user / "idioma.cfg", QStringLiteral("esp"));
    ASSERT_TRUE(store::Crea_Cfg(user).empty());
    // The row serves as a marker: a database made anew would have an empty unitat table, as at a
    // first start.
    dao::Database::open(user / "cfg.mdb").execute(QStringLiteral("INSERT INTO unitat (unitat) VALUES ('2')"));
    load();
    EXPECT_EQ(dao::Database::open(user / "cfg.mdb").scalar(QStringLiteral("select unitat from unitat")).toString(),
        QStringLiteral("2"));
}

TEST_F(StartLoad, TheChosenFolderIsRememberedItself)
{
    writeDecimalKey(user / "velmora3.cfg", 44);
    writeLanguage(user / "idioma.cfg", QStringLiteral("esp"));
    // The blank and the ñ show that the path survives being written to unitat.cfg, read back and
    // shown in the box.
    const fs::path data = dir / "datos con ñ";
    const fs::path other = dir / "otros";
    fs::create_directories(dataRootOf(data));
    fs::create_directories(dataRootOf(other));
    // The comma inside the name checks that the company list does not split it into two fields.
    appendCompany(dataRootOf(data), {QStringLiteral("Peña, S.L."), QStringLiteral("12345678")});
    appendCompany(dataRootOf(other), {QStringLiteral("Otra"), QStringLiteral("87654321")});
    writeDataFolder(user / "unitat.cfg", data);

    // A pointer and not a reference, because the window is closed and loaded again further down.
    FormSeleccio *w = &load();
    EXPECT_EQ(
        forms::test::child<forms::ComboBox>(w, "txtUnitat")->currentText(), QString::fromStdString(data.string()));
    ASSERT_EQ(forms::test::child<forms::ListBox>(w, "ListEmpreses")->count(), 1);
    EXPECT_EQ(forms::test::child<forms::ListBox>(w, "ListEmpreses")->lineText(0),
        companyListEntry({QStringLiteral("Peña, S.L."), QStringLiteral("12345678")}));

    // Another folder, typed: its list at once; closing remembers it.
    forms::test::child<forms::ComboBox>(w, "txtUnitat")->setEditText(QString::fromStdString(other.string()));
    ASSERT_EQ(forms::test::child<forms::ListBox>(w, "ListEmpreses")->count(), 1);
    EXPECT_TRUE(
        forms::test::child<forms::ListBox>(w, "ListEmpreses")->lineText(0).endsWith(QStringLiteral("87654321")));
    forms::test::child<forms::ComboBox>(w, "txtUnitat")->setEditText(QStringLiteral("no/absoluta"));
    // A path that is not absolute empties the list at once instead of leaving the companies of the
    // folder before it.
    EXPECT_EQ(forms::test::child<forms::ListBox>(w, "ListEmpreses")->count(), 0);
    // The usable folder is typed again before closing, so the one expected in unitat.cfg is the
    // last one entered.
    forms::test::child<forms::ComboBox>(w, "txtUnitat")->setEditText(QString::fromStdString(other.string()));
    w->unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(readDataFolder(user / "unitat.cfg"), other);

    // Nothing is typed this time: the folder shown can come only from what closing stored.
    w = &load();
    EXPECT_EQ(
        forms::test::child<forms::ComboBox>(w, "txtUnitat")->currentText(), QString::fromStdString(other.string()));
    w->unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A remembered folder that is gone gives the home folder.
    writeDataFolder(user / "unitat.cfg", dir / "gone");
    EXPECT_EQ(forms::test::child<forms::ComboBox>(&load(), "txtUnitat")->currentText(),
        QString::fromStdString(home.string()));
}

TEST_F(StartLoad, TheProgramStartsOnTheCompanySelection)
{
    startProgram();
    // SetUp had set another user folder; startProgram replaces it with one worked out from HOME.
    EXPECT_EQ(app().folders.user, home / ".local" / "share" / "velmora");
    // Looks for a window that is already loaded and does not make one, so a null here means the
    // start opened nothing.
    auto *w = forms::loadedForm<FormSeleccio>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(modals.shown().isEmpty()); // shown as the first window, not modally
    EXPECT_TRUE(isWindowRegistered(QStringLiteral("FormSeleccio")));
    // The registry must hand out the window already open, not a second one.
    EXPECT_EQ(registeredWindow(QStringLiteral("FormSeleccio")), w);
}

TEST_F(StartLoad, ClosingTheLastWindowEndsTheProgram)
{
    int ends = 0;
    // Takes the place of SetUp's empty end and counts the calls. TearDown puts back the end saved
    // in m_previousEnd, so the reference to this local is not kept past the test.
    installProgramEnd([&ends] { ++ends; });
    FormSeleccio &w = load();
    forms::test::child<QAction>(&w, "Sortir")->trigger();
    // The window can still be asked after closing, since its deletion waits for the deferred
    // events that TearDown sends.
    EXPECT_FALSE(w.isLoaded());
    // Exactly one: closing through the menu must not report the end a second time as the window
    // unloads.
    EXPECT_EQ(ends, 1);
}

} // namespace
