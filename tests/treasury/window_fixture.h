// The treasury windows' tests, over any of the treasury fixtures: the
// application up, the status bar empty and the help pages asked for recorded
// (never opened) during each test; after it every window unloaded and deleted,
// the pointer back, and what a test may have installed (routines, printer
// check) taken away.
#pragma once

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/tab_strip.h"
#include "shell/common/help.h"
#include "shell/common/routine_registry.h"
#include "shell/settings/report_setup.h"
#include "tests/support/controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace treasurytest {

using namespace testsupport::controls;

inline QLabel *labelOf(const QObject &w, const char *name)
{
    return control<QLabel>(w, name);
}
inline QFrame *frameOf(const QObject &w, const char *name)
{
    return control<QFrame>(w, name);
}
// A flat picture button (the clear and date buttons).
inline QToolButton *pictureOf(const QObject &w, const char *name)
{
    return control<QToolButton>(w, name);
}

template <class Fixture> class WindowTest : public Fixture {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        Fixture::SetUp();
        shell::installUrlOpener([this](const QUrl &url, int) { helpPages << url.fileName(); });
        forms::statusPanels().clear();
    }
    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::setBusyPointer(false);
        forms::statusPanels().clear();
        shell::clearRoutineRegistry();
        shell::installPrinterCheck({});
        shell::installUrlOpener({});
        Fixture::TearDown();
    }

    // The window shown and active, loaded first when it is not.
    template <class T> T &open()
    {
        T &w = forms::form<T>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // A user's pick in a list, by the keyboard.
    static void pick(forms::ComboBox *box, const QString &shown)
    {
        box->setFocus(Qt::OtherFocusReason);
        const int target = box->findText(shown);
        ASSERT_GE(target, 0) << shown.toStdString();
        if (box->currentIndex() < 0)
            QTest::keyClick(box, Qt::Key_Home);
        while (box->currentIndex() < target)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > target)
            QTest::keyClick(box, Qt::Key_Up);
    }

    QStringList helpPages; // the file names of the help pages asked for
};

} // namespace treasurytest
