// The month-lock window: loading the year's locks, ticking, select and clear
// all, saving, closing with and without changes, help.
#include "company_fixture_years.h"

#include "shell/common/help.h"
#include "shell/companies/blockmes.h"
#include "shell/companies/fiscal_year_open.h"

#include "platform/forms/msgbox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using namespace yearstest;
using forms::vbCritical;
using forms::vbNo;
using forms::vbQuestion;
using forms::vbYes;
using forms::vbYesNo;
using forms::test::child;
using shell::MonthLocks;
using strings::str;

namespace {

// Drives the real month-lock window over a freshly created and opened year 2008, and compares
// three views of the same locks: the boxes, the file in the year folder and what the shell answers
// for the open year. SetUp has to open the year before a test calls shown(). Tests then act
// through clicks on buttons, labels and boxes, with message boxes caught by a recorder that also
// supplies the answers. Pic_canvis is the mark for unsaved changes, so its hidden state is checked
// beside the locks after most steps.
class MonthLockWindow : public CompanyYears {
protected:
    void SetUp() override
    {
        // The base set-up fills in companyDir, which create() needs, so it runs first.
        CompanyYears::SetUp();
        ASSERT_TRUE(create("2008").listed);
        ASSERT_EQ(shell::openFiscalYear(QStringLiteral("2008"), 1).outcome, shell::YearOpening::Opened);
    }
    // Tied to the year that SetUp creates and opens: another year there needs both names changed
    // here.
    fs::path lockFile() const { return yearFile("2008", "2008blocks.DAT"); }

    // The window as the main window's menu shows it: loaded, then shown.
    shell::blockmes &shown()
    {
        // Closing hides the window without unloading it, so a second call in a test shows the same
        // object again and references taken earlier stay good.
        shell::blockmes &w = forms::form<shell::blockmes>();
        w.showForm();
        return w;
    }
    // Triggers the action itself, so the toolbar's layout doesn't matter; a disabled action would
    // do nothing.
    static void click(shell::blockmes &w, const char *key) { w.button(QString::fromLatin1(key))->trigger(); }
    static void clickLabel(QLabel *label) { QTest::mouseClick(label, Qt::LeftButton); }
    // A click on the box itself, as the user ticks it.
    static void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    // Months count from 1 and the locks from 0, so only({8}) sets index 7. Months not listed stay
    // false; 0 must not be passed, since 0 - 1 turns into a huge index.
    static MonthLocks only(std::initializer_list<int> months)
    {
        MonthLocks l {};
        for (int m : months)
            l[static_cast<std::size_t>(m - 1)] = true;
        return l;
    }

    // As a member it outlives TearDown, so it is still in place while the windows are being
    // unloaded.
    forms::test::MsgBoxRecorder messages;
};

TEST_F(MonthLockWindow, AYearWithoutLocksShowsEveryMonthOpenAndClosesWithoutAQuestion)
{
    shell::blockmes &w = shown();
    EXPECT_EQ(w.locks(), MonthLocks {});
    // isHidden() reads the label's own flag, while isVisible() would also be false whenever the
    // window is closed. That lets the later tests check the mark after closing.
    EXPECT_TRUE(child<QLabel>(&w, "Pic_canvis")->isHidden());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("BLOQUEO DE MESES"));
    EXPECT_EQ(child<QCheckBox>(&w, "chkmesos", 1)->text(), QStringLiteral("ENERO"));
    EXPECT_EQ(child<QCheckBox>(&w, "chkmesos", 12)->text(), QStringLiteral("DICIEMBRE"));
    EXPECT_EQ(w.button(QStringLiteral("cancelar"))->text(), QStringLiteral("Cerrar"));

    click(w, "cancelar");
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isLoaded());
    // Neither loading nor closing without changes may create the lock file.
    EXPECT_FALSE(fs::exists(lockFile()));
}

TEST_F(MonthLockWindow, ChangesAreKeptOnNoAndDroppedOnYes)
{
    shell::blockmes &w = shown();
    tick(child<QCheckBox>(&w, "chkmesos", 3));
    EXPECT_TRUE(child<QCheckBox>(&w, "chkmesos", 3)->isChecked());
    EXPECT_FALSE(child<QLabel>(&w, "Pic_canvis")->isHidden());

    // The answer has to be queued before the click, because the question is raised and answered
    // while the click is being handled.
    messages.answer(vbNo);
    click(w, "cancelar");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Los cambios no se guardaran. ¿Desea salir?"));
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(child<QCheckBox>(&w, "chkmesos", 3)->isChecked());
    EXPECT_FALSE(child<QLabel>(&w, "Pic_canvis")->isHidden());

    messages.answer(vbYes);
    click(w, "cancelar");
    EXPECT_EQ(w.Resposta, vbYes);
    EXPECT_FALSE(w.isVisible());
    // Yes undoes the tick as the window closes, not at the next load, so the hidden window already
    // shows the stored state.
    EXPECT_FALSE(child<QCheckBox>(&w, "chkmesos", 3)->isChecked());
    EXPECT_TRUE(child<QLabel>(&w, "Pic_canvis")->isHidden());
    EXPECT_FALSE(shell::isMonthLocked(3));
}

TEST_F(MonthLockWindow, SavedLocksAreWhatTheWindowShowsNext)
{
    shell::blockmes &w = shown();
    clickLabel(child<QLabel>(&w, "OpSel"));
    EXPECT_EQ(w.locks(), only({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(child<QLabel>(&w, "Pic_canvis")->isHidden());
    // August was ticked by the select-all just before, so this click clears it and leaves eleven
    // months locked.
    tick(child<QCheckBox>(&w, "chkmesos", 8));
    click(w, "guardar");
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(child<QLabel>(&w, "Pic_canvis")->isHidden());
    EXPECT_EQ(shell::readMonthLocks(lockFile()), only({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}));
    // With eleven months locked, the one left is given by its number, 8, not by its index, 7.
    EXPECT_EQ(shell::onlyOpenMonth(), 8);

    // Shown again: the saved ticks, no mark; selecting all again changes
    // nothing once August is ticked, and closing asks nothing.
    shown();
    EXPECT_TRUE(child<QLabel>(&w, "Pic_canvis")->isHidden());
    // Ticks August back on and saves, so all twelve are stored and the select-all that follows
    // leaves no box different.
    tick(child<QCheckBox>(&w, "chkmesos", 8));
    click(w, "guardar");
    shown();
    clickLabel(child<QLabel>(&w, "OpSel"));
    EXPECT_TRUE(child<QLabel>(&w, "Pic_canvis")->isHidden());
    click(w, "cancelar");
    EXPECT_TRUE(messages.texts().isEmpty());

    // Clearing all is a change; closing on Yes puts back what was saved.
    shown();
    clickLabel(child<QLabel>(&w, "OpLimp"));
    EXPECT_EQ(w.locks(), MonthLocks {});
    messages.answer(vbYes);
    click(w, "cancelar");
    EXPECT_TRUE(shell::isMonthLocked(1) && shell::isMonthLocked(12));
}

TEST_F(MonthLockWindow, ASaveThatCannotBeWrittenIsToldAndTheWindowStays)
{
    // Made before the window loads, so the load meets the folder too; the single message expected
    // below shows that only the save complains.
    fs::create_directories(lockFile()); // a folder where the file should be
    shell::blockmes &w = shown();
    tick(child<QCheckBox>(&w, "chkmesos", 2));
    click(w, "guardar");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(str(7605))) << messages.messages()[0].text.toStdString();
    EXPECT_EQ(messages.messages()[0].style, vbCritical);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(child<QCheckBox>(&w, "chkmesos", 2)->isChecked());
    EXPECT_FALSE(child<QLabel>(&w, "Pic_canvis")->isHidden());
}

TEST_F(MonthLockWindow, EveryLoadReadsTheCaptionsInTheLanguageOfTheMoment)
{
    // Set before shown(), because the captions are read during the load.
    strings::interfaceSettings().Idioma = QStringLiteral("cat");
    strings::interfaceSettings().BaseIdioma = 10000;
    shell::blockmes &w = shown();
    EXPECT_EQ(child<QCheckBox>(&w, "chkmesos", 3)->text(), QStringLiteral("MARÇ"));
    // The tooltip is expected in Spanish even though the month captions are now in Catalan.
    EXPECT_EQ(w.button(QStringLiteral("guardar"))->toolTip(),
        QStringLiteral("Guardar la información sobre los meses bloqueados"));
}

TEST_F(MonthLockWindow, HelpFromTheButtonAndF1)
{
    QStringList opened;
    const shell::UrlOpener previous = shell::installUrlOpener(
        [&](const QUrl &url, int mode) { opened << url.path() + QStringLiteral(" %1").arg(mode); });
    shell::blockmes &w = shown();
    click(w, "Ajuda");
    // F1 is pressed on a month box, not on the window, to show that help also opens from a child
    // control.
    child<QCheckBox>(&w, "chkmesos", 5)->setFocus();
    QTest::keyClick(child<QCheckBox>(&w, "chkmesos", 5), Qt::Key_F1);
    // Put back before the assertion below, which would leave the test on failure with an opener
    // still holding a reference to the local list.
    shell::installUrlOpener(previous);
    ASSERT_EQ(opened.size(), 2);
    // Only the end of the path is compared, as what precedes it can differ between machines; the
    // closing 3 is the mode handed to the opener.
    for (const QString &o : opened)
        EXPECT_TRUE(o.endsWith(QStringLiteral("esp_help/9/9_1.html 3"))) << o.toStdString();
    EXPECT_TRUE(w.isVisible());
}

} // namespace
