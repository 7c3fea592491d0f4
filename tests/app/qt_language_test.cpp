// Qt's own dialogs and calendars speak the interface language: the one the
// program starts in, and the one chosen later in the settings window. Measured
// on Qt's real widgets: the file dialog's labels, a dialog's buttons and the
// month a calendar shows.
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/FormSeleccio.h"
#include "shell/main_window/startup.h"
#include "shell/settings/module_settings_program.h"
#include "shell/settings/qt_language.h"
#include "shell/settings/settings_files.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct QtTexts {
    QString lookIn, cancel, month, weekday;
};

// What Qt's widgets made now show.
QtTexts qtTexts()
{
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    const auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCalendarWidget calendar;
    calendar.setCurrentPage(2008, 11);
    const auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    return {lookIn ? lookIn->text() : QString(), buttons.button(QDialogButtonBox::Cancel)->text(),
        month ? month->text() : QString(), calendar.locale().dayName(1, QLocale::ShortFormat)};
}

class QtLanguage : public testing::Test {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    QTemporaryDir tmp;
    fs::path user = fs::path(tmp.path().toStdString()) / "user";
    forms::test::MsgBoxRecorder messages;

    void SetUp() override
    {
        shell::resetApp();
        strings::resetInterfaceSettings();
        shell::clearWindowRegistry();
        fs::create_directories(user);
        // The shipped chart templates, which a change of language copies.
        shell::app().folders = {fs::path(VELMORA_PROGRAM_DIR), user};
        shell::writeDecimalKey(user / "velmora3.cfg", 44);
        shell::writeDataFolder(user / "unitat.cfg", fs::path(tmp.path().toStdString()));
    }
    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::useQtLanguage(QStringLiteral("esp"));
        shell::clearWindowRegistry();
        strings::resetInterfaceSettings();
        shell::resetApp();
    }
};

TEST_F(QtLanguage, FollowsTheLanguageTheProgramStartsInAndTheOneChosenLater)
{
    // Started in Catalan: the company selection's load reads idioma.cfg.
    shell::writeLanguage(user / "idioma.cfg", QStringLiteral("cat"));
    forms::form<shell::FormSeleccio>();
    QtTexts t = qtTexts();
    EXPECT_EQ(t.lookIn, QStringLiteral("Cerca a:"));
    EXPECT_EQ(t.cancel, QStringLiteral("Cancel·la"));
    EXPECT_EQ(t.month, QStringLiteral("novembre"));
    EXPECT_EQ(t.weekday, QStringLiteral("dl."));
    EXPECT_EQ(QLocale().territory(), QLocale::Spain);

    // Spanish chosen in the settings window.
    shell::applyLanguage(QStringLiteral("esp"));
    t = qtTexts();
    EXPECT_EQ(t.lookIn, QStringLiteral("Ver en:"));
    EXPECT_EQ(t.cancel, QStringLiteral("Cancelar"));
    EXPECT_EQ(t.month, QStringLiteral("noviembre"));
    EXPECT_EQ(t.weekday, QStringLiteral("lun"));
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace
