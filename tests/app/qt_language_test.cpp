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
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct QtTexts {
    QString lookIn, cancel, month, weekday;
    QString size, modified; // of a file, in the file dialog's columns
};

// What Qt's widgets made now show; the file dialog lists folder, where
// "llibre.dat" is.
QtTexts qtTexts(const QString &folder)
{
    QFileDialog files(nullptr, QString(), folder);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setViewMode(QFileDialog::Detail);
    files.show();
    const auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    // Qt reads the folder in a thread of its own.
    const auto *view = files.findChild<QTreeView *>(QStringLiteral("treeView"));
    QModelIndex file;
    const bool listed = QTest::qWaitFor([&] {
        const QAbstractItemModel *m = view->model();
        for (int row = 0; row < m->rowCount(view->rootIndex()); ++row)
            if (const QModelIndex i = m->index(row, 0, view->rootIndex()); i.data() == QStringLiteral("llibre.dat"))
                file = i;
        return file.isValid() && !file.siblingAtColumn(3).data().toString().isEmpty();
    });
    EXPECT_TRUE(listed) << "the file dialog never listed llibre.dat";
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCalendarWidget calendar;
    calendar.setCurrentPage(2008, 11);
    const auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    return {lookIn ? lookIn->text() : QString(), buttons.button(QDialogButtonBox::Cancel)->text(),
        month ? month->text() : QString(), calendar.locale().dayName(1, QLocale::ShortFormat),
        file.siblingAtColumn(1).data().toString(), file.siblingAtColumn(3).data().toString()};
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

// The file dialog wrote a file's date and size as the machine's locale does
// ("16 Dec 2008" under an English or bare machine) whatever the interface's:
// they read as the interface's language writes them.
TEST_F(QtLanguage, FollowsTheLanguageTheProgramStartsInAndTheOneChosenLater)
{
    const fs::path folder = fs::path(tmp.path().toStdString()) / "llibres";
    fs::create_directories(folder);
    const QString file = QString::fromStdString((folder / "llibre.dat").string());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1536, 'x'));
    }
    const QDateTime written(QDate(2008, 12, 16), QTime(10, 5));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    const QString in = QString::fromStdString(folder.string());

    // Started in Catalan: the company selection's load reads idioma.cfg.
    shell::writeLanguage(user / "idioma.cfg", QStringLiteral("cat"));
    forms::form<shell::FormSeleccio>();
    QtTexts t = qtTexts(in);
    EXPECT_EQ(t.lookIn, QStringLiteral("Cerca a:"));
    EXPECT_EQ(t.cancel, QStringLiteral("Cancel·la"));
    EXPECT_EQ(t.month, QStringLiteral("novembre"));
    EXPECT_EQ(t.weekday, QStringLiteral("dl."));
    const QLocale catalan(QLocale::Catalan, QLocale::Spain);
    EXPECT_EQ(t.modified, catalan.toString(written, QLocale::ShortFormat));
    EXPECT_EQ(t.size, catalan.formattedDataSize(1536));
    EXPECT_EQ(QLocale().territory(), QLocale::Spain);

    // Spanish chosen in the settings window.
    shell::applyLanguage(QStringLiteral("esp"));
    t = qtTexts(in);
    EXPECT_EQ(t.lookIn, QStringLiteral("Ver en:"));
    EXPECT_EQ(t.cancel, QStringLiteral("Cancelar"));
    EXPECT_EQ(t.month, QStringLiteral("noviembre"));
    EXPECT_EQ(t.weekday, QStringLiteral("lun"));
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    EXPECT_EQ(t.modified, spanish.toString(written, QLocale::ShortFormat));
    EXPECT_EQ(t.size, spanish.formattedDataSize(1536));
    for (const QString &shown : {t.modified, t.size})
        EXPECT_FALSE(shown.contains(QStringLiteral("Dec")) || shown.contains(QStringLiteral("1.5")))
            << shown.toStdString();
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace
