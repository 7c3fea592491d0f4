// The fixture of the invoice query windows' tests: the reopening routine and
// the help pages recorded, the message boxes answered, every window closed
// and the company removed after each test.
#pragma once

#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/twips.h"
#include "shell/common/help.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "tests/queries/query_controls.h"
#include "tests/support/test_company.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

template <class Window> class QueryWindowTest : public testing::Test {
protected:
    // The routine the window reopens a row with.
    explicit QueryWindowTest(const char *reopenRoutine)
        : m_reopenRoutine(QString::fromLatin1(reopenRoutine))
    {
    }

    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        forms::statusPanels().clear();
        shell::installUrlOpener([this](const QUrl &url, int) { helpPages << url.fileName(); });
        shell::registerRoutine(
            m_reopenRoutine, shell::TextRoutine([this](const QString &number) { reopened << number; }));
    }

    void TearDown() override
    {
        closeWindow();
        shell::clearRoutineRegistry();
        shell::installUrlOpener({});
        forms::statusPanels().clear();
        testCompany.tearDown();
    }

    static void closeWindow()
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The company built with invoices 1 (Ana, 100) and 2 (Bea, 12,50) added
    // by `addInvoice`, the window shown.
    Window &show(const testsupport::CompanyOptions &o,
        void (*addInvoice)(const std::filesystem::path &, qint32, const char *, const char *))
    {
        testCompany.build(o);
        addInvoice(testCompany.yearDir(), 1, "Ana", "100");
        addInvoice(testCompany.yearDir(), 2, "Bea", "12,5");
        shell::app().ui.PantallesMaximitzades = true;
        Window &w = forms::form<Window>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    static void typeAmount(Window &w, const QString &text)
    {
        querytest::editOf(w, "txtImport")->setFocus();
        querytest::editOf(w, "txtImport")->selectAll();
        QTest::keyClick(querytest::editOf(w, "txtImport"), Qt::Key_Backspace);
        QTest::keyClicks(querytest::editOf(w, "txtImport"), text);
    }

    // Opened on rows, the window shows the detail panel where it covers none
    // of the list, every column of which is in view; closed, the list has its
    // whole height again.
    static void expectDetailClearOfTheList(Window &w)
    {
        const forms::FlexGrid *grid = querytest::gridOf(w, "DbGrid1");
        const QWidget *panel = querytest::widgetOf(w, "MesFrame");
        ASSERT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->geometry().intersects(grid->geometry()))
            << "panel " << panel->y() << "+" << panel->height() << ", list " << grid->y() << "+" << grid->height();
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width()) << c;
        QTest::mouseClick(querytest::toolOf(w, "btn_Mes_close"), Qt::LeftButton);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(forms::twipsHeight(grid), 3450);
    }

    testsupport::TestCompany testCompany;
    forms::test::MsgBoxRecorder messages;
    QStringList reopened, helpPages;

private:
    const QString m_reopenRoutine;
};
