#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/blockmes.h"
#include "shell/main_window/menus.h"
#include "treasury/FormCarteraCobrar.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/treasury.h"
#include "treasury/window_parts.h"
#include "treasury_fixture.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

using namespace treasurytest;
using forms::test::MsgBoxRecorder;
using treasury::FormCarteraCobrar;
using treasury::FormCarteraPagar;
using treasury::PortfolioWindow;
using treasury::Side;

class PortfolioWindowTest : public WindowTest<TreasuryTest> {
protected:
    // Activation as when the user comes back to the window from another one.
    void reactivate(PortfolioWindow &w)
    {
        open<FormCarteraPagar>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static QStringList ids(const forms::FlexGrid *g)
    {
        QStringList out;
        for (int r = 1; r < g->rowCount(); ++r)
            out << g->textMatrix(r, 0);
        return out;
    }
    static int rowOf(const forms::FlexGrid *g, qint32 id)
    {
        for (int r = 1; r < g->rowCount(); ++r)
            if (g->textMatrix(r, 0) == QString::number(id))
                return r;
        return -1;
    }
    static void press(PortfolioWindow &w, const char *key) { commandOf(w, key)->trigger(); }
    static QString status() { return forms::statusPanels().text(forms::StatusPanels::Status); }
    // The collections window with an account and a date chosen, ready to post.
    FormCarteraCobrar &readyToPost()
    {
        FormCarteraCobrar &w = open<FormCarteraCobrar>();
        comboOf(w, "cmbEntitats")->setCurrentIndex(0);
        pickerOf(w, "FechaCobro")->setValue(Date(2008, 6, 15));
        return w;
    }
};

TEST_F(PortfolioWindowTest, StagingFromTheAmountBox)
{
    struct Case {
        const char *typed;
        bool staged;
        const char *boxAfter;
        const char *temporal; // staged amount, or "" when nothing is staged
    };
    const Case cases[] = {
        {"", true, "0,00", "150.5"}, {"0", true, "0,00", "150.5"}, {"-5", true, "0,00", "150.5"},
        {"100,5", true, "0,00", "100.5"}, {"150,50", true, "0,00", "150.5"}, // equal to the outstanding
        {"150,51", false, "150,5", ""}, // one cent above: the box shows the plain outstanding
    };
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const qint32 id = receivable("150,50");
        w.Omple_Llistes();
        MsgBoxRecorder messages;
        gridOf(w, "DbGrid1")->setRow(rowOf(gridOf(w, "DbGrid1"), id));
        editOf(w, "txtCobrar")->setText(QString::fromLatin1(c.typed));
        press(w, "un");
        EXPECT_EQ(editOf(w, "txtCobrar")->text(), QString::fromLatin1(c.boxAfter));
        EXPECT_EQ(rowOf(gridOf(w, "DbGrid2"), id) > 0, c.staged);
        if (c.staged) {
            EXPECT_TRUE(messages.texts().isEmpty());
            EXPECT_EQ(staging(id), std::string("s|") + c.temporal + "|0");
        } else {
            EXPECT_EQ(messages.texts(), QStringList {strings::str(6702)});
            EXPECT_EQ(messages.messages().front().style, forms::vbCritical);
            EXPECT_EQ(staging(id), "n|0|0");
        }
        treasury::unstageAll(ctx(), Side::Receivables);
    }
}

TEST_F(PortfolioWindowTest, NoRowChosenStagesNothingAndTotalFollowsTheDraft)
{
    const qint32 a = receivable("100", "0", QStringLiteral("A"), 1);
    const qint32 b = receivable("40", "0", QStringLiteral("B"), 2);
    FormCarteraCobrar *w = &open<FormCarteraCobrar>();
    EXPECT_EQ(ids(gridOf(*w, "DbGrid1")), (QStringList {QString::number(a), QString::number(b)}));
    EXPECT_EQ(editOf(*w, "txtTotal")->text(), QString()); // an empty draft list has no total
    // Right after a refill the header row is current.
    press(*w, "un");
    press(*w, "tres");
    EXPECT_EQ(staging(a), "n|0|0");

    press(*w, "cuatro");
    EXPECT_TRUE(ids(gridOf(*w, "DbGrid1")).isEmpty());
    EXPECT_EQ(editOf(*w, "txtTotal")->text(), QStringLiteral("140,00"));
    // The draft list lives in the portfolio: a window loaded afresh shows it again.
    w->unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = &open<FormCarteraCobrar>();
    EXPECT_EQ(ids(gridOf(*w, "DbGrid2")), (QStringList {QString::number(a), QString::number(b)}));
    gridOf(*w, "DbGrid2")->setRow(rowOf(gridOf(*w, "DbGrid2"), b));
    press(*w, "tres");
    EXPECT_EQ(ids(gridOf(*w, "DbGrid1")), QStringList {QString::number(b)});
    EXPECT_EQ(editOf(*w, "txtTotal")->text(), QStringLiteral("100,00"));
    press(*w, "dos");
    EXPECT_TRUE(ids(gridOf(*w, "DbGrid2")).isEmpty());
    EXPECT_EQ(editOf(*w, "txtTotal")->text(), QString());
}

TEST_F(PortfolioWindowTest, FilterNarrowsPendingOnlyAndActivationClearsIt)
{
    testsupport::addCustomer(yearDir(), {.nom = QStringLiteral("Alba")});
    testsupport::addCustomer(yearDir(), {.nom = QStringLiteral("Bosch")});
    const qint32 a = receivable("100", "0", QStringLiteral("A"), 1);
    const qint32 b = receivable("40", "0", QStringLiteral("B"), 2);
    const qint32 staged = receivable("10", "0", QStringLiteral("C"), 1);
    treasury::stageRow(ctx(), staged, Currency());
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    ASSERT_EQ(comboOf(w, "CmbClients")->count(), 2);
    EXPECT_EQ(comboOf(w, "CmbClients")->itemText(0), QStringLiteral("ALBA"));
    EXPECT_EQ(comboOf(w, "cmbEntitats")->currentIndex(), -1);

    comboOf(w, "CmbClients")->setCurrentIndex(1); // Bosch, client 2
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), QStringList {QString::number(b)});
    EXPECT_EQ(ids(gridOf(w, "DbGrid2")), QStringList {QString::number(staged)});
    // Stage all takes every client's receivables, not only the ones shown.
    press(w, "cuatro");
    EXPECT_EQ(staging(a), "s|100|0");
    press(w, "dos");

    comboOf(w, "CmbClients")->setCurrentIndex(0);
    comboOf(w, "cmbEntitats")->setCurrentIndex(0);
    editOf(w, "txtCobrar")->setText(QStringLiteral("12"));
    pickerOf(w, "FechaCobro")->setValue(Date(2008, 4, 2));
    reactivate(w);
    EXPECT_EQ(comboOf(w, "CmbClients")->currentIndex(), -1);
    EXPECT_EQ(comboOf(w, "cmbEntitats")->currentIndex(), -1);
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")).size(), 3);
    EXPECT_EQ(editOf(w, "txtCobrar")->text(), QStringLiteral("12"));
    EXPECT_EQ(pickerOf(w, "FechaCobro")->value(), Date(2008, 4, 2));

    comboOf(w, "CmbClients")->setCurrentIndex(0);
    pictureOf(w, "ClearClients")->click();
    EXPECT_EQ(comboOf(w, "CmbClients")->currentIndex(), -1);
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")).size(), 3);
}

TEST_F(PortfolioWindowTest, AmountKeys)
{
    shell::app().ui.SeparadorDecimal = 44;
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    editOf(w, "txtCobrar")->setFocus();
    QTest::keyClicks(editOf(w, "txtCobrar"), QStringLiteral("12.5"));
    EXPECT_EQ(editOf(w, "txtCobrar")->text(), QStringLiteral("12,5"));
    QTest::keyClicks(editOf(w, "txtCobrar"), QStringLiteral("x"));
    EXPECT_EQ(editOf(w, "txtCobrar")->text(), QString());
    QTest::keyClicks(editOf(w, "txtCobrar"), QStringLiteral("-"));
    EXPECT_EQ(editOf(w, "txtCobrar")->text(), QStringLiteral("-"));
    QTest::keyClicks(editOf(w, "txtCobrar"), QStringLiteral("3"));
    EXPECT_EQ(editOf(w, "txtCobrar")->text(), QStringLiteral("-3"));
}

TEST_F(PortfolioWindowTest, PostingChecksInOrderThenPosts)
{
    const qint32 id = receivable("100");
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    MsgBoxRecorder messages;
    // An empty draft list: nothing, not a word.
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(status(), QString());

    press(w, "cuatro");
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_EQ(messages.texts(), QStringList {strings::str(6703)});

    messages.clear();
    comboOf(w, "cmbEntitats")->setCurrentIndex(0);
    pickerOf(w, "FechaCobro")->setValue(Date(2008, 6, 15));
    forms::test::child<QCheckBox>(&forms::form<shell::blockmes>(), "chkmesos", 6)->setChecked(true);
    buttonOf(w, "btnContabilizar")->setFocus();
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_EQ(messages.texts(), QStringList {strings::str(622)});
    EXPECT_EQ(messages.messages().front().style, forms::vbInformation);
    const forms::DatePicker *date = pickerOf(w, "FechaCobro");
    EXPECT_TRUE(date->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == date);
    EXPECT_EQ(staging(id), "s|100|0");

    messages.clear();
    forms::test::child<QCheckBox>(&forms::form<shell::blockmes>(), "chkmesos", 6)->setChecked(false);
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(staging(id), "");
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT data, entidad, D FROM movimientos")),
        std::vector<std::string> {"2008-06-15|1|100"});
    EXPECT_TRUE(ids(gridOf(w, "DbGrid2")).isEmpty());
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QString());
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(w.isEnabled());
}

// Each change of the draft list the database refuses is told and changes
// nothing; a portfolio that cannot be read says so rather than showing empty
// lists. The window stays usable.
TEST_F(PortfolioWindowTest, RefusedStagingAndAnUnreadablePortfolioAreTold)
{
    const qint32 staged = receivable("100");
    const qint32 pending = receivable("50", "0", QStringLiteral("F-2"));
    treasury::stageRow(ctx(), staged, Currency());
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    dao::Database::open(cartera()).execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON cartera BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MsgBoxRecorder messages;
    for (const char *key : {"un", "dos", "tres", "cuatro"}) {
        SCOPED_TRACE(key);
        messages.clear();
        gridOf(w, "DbGrid1")->setRow(rowOf(gridOf(w, "DbGrid1"), pending));
        gridOf(w, "DbGrid2")->setRow(rowOf(gridOf(w, "DbGrid2"), staged));
        press(w, key);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().front().startsWith(strings::str(9805)));
        EXPECT_FALSE(messages.texts().front().contains(QStringLiteral("UPDATE"), Qt::CaseInsensitive));
        EXPECT_EQ(staging(staged), "s|100|0");
        EXPECT_EQ(staging(pending), "n|0|0");
        EXPECT_TRUE(w.isEnabled());
    }

    std::filesystem::remove(cartera());
    {
        QFile junk(QString::fromStdString(cartera().string()));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("no es una base de datos");
    }
    messages.clear();
    reactivate(w);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().back().startsWith(strings::str(9806)));
    EXPECT_TRUE(ids(gridOf(w, "DbGrid1")).isEmpty());
    EXPECT_TRUE(w.isEnabled());
}

// 2008's folder moved by hand while 2009 is open: its receivable is left out
// of the pending list, and the window says so under the lists, naming 2008
// and where its folder was looked for; back in place, it is listed and
// nothing is said.
TEST_F(PortfolioWindowTest, TheRowsOfAYearAwayAreLeftOutAndSaidSo)
{
    const qint32 ofAway = receivable("100");
    testCompany.openAnotherYear(QStringLiteral("2009"));
    const std::filesystem::path folder = testCompany.companyDir() / "2008";
    std::filesystem::rename(folder, testCompany.companyDir() / "2008 copia");
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    EXPECT_TRUE(ids(gridOf(w, "DbGrid1")).isEmpty());
    auto *word = forms::test::child<QLabel>(&w, "lblAway");
    EXPECT_EQ(word->text(),
        strings::str(treasury::RowsOfYearAwayLeftOut).arg(QStringLiteral("2008"), text::pathText(folder)));
    EXPECT_TRUE(word->isVisibleTo(&w));

    std::filesystem::rename(testCompany.companyDir() / "2008 copia", folder);
    reactivate(w);
    EXPECT_EQ(ids(gridOf(w, "DbGrid1")), QStringList {QString::number(ofAway)});
    EXPECT_EQ(word->text(), QString());
}

TEST_F(PortfolioWindowTest, FailedPostingIsToldAndKeepsTheDraft)
{
    const qint32 id = receivable("100");
    treasury::stageRow(ctx(), id, Currency());
    dao::Database::open(tesorer()).execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON movimientos BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    FormCarteraPagar &pay = open<FormCarteraPagar>(); // the payments side lists no receivable
    EXPECT_TRUE(ids(gridOf(pay, "DbGrid2")).isEmpty());
    FormCarteraCobrar &w = readyToPost();
    MsgBoxRecorder messages;
    buttonOf(w, "btnContabilizar")->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages().front().style, forms::vbCritical);
    EXPECT_TRUE(messages.texts().front().startsWith(strings::str(9810)));
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(staging(id), "s|100|0");
    EXPECT_EQ(ids(gridOf(w, "DbGrid2")), QStringList {QString::number(id)});
}

// A list reaching more years than one posting holds, whose later years fail:
// the message says how many rows of which years were posted and how many
// stay staged, and what failed; the draft list shows the rows left.
TEST_F(PortfolioWindowTest, APostingCutShortSaysWhatWasPostedAndWhatStaysStaged)
{
    stageElevenYears();
    refuseInvoiceChanges(2007, true);
    FormCarteraCobrar &w = readyToPost();
    MsgBoxRecorder messages;
    buttonOf(w, "btnContabilizar")->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages().front().style, forms::vbCritical);
    const QString told = messages.texts().front();
    EXPECT_TRUE(told.startsWith(strings::str(treasury::DraftPartlyPosted, 9)
                                    .arg(9)
                                    .arg(QStringLiteral("1998, 1999, 2000, 2001, 2002, 2003, 2004, 2005, 2008"))
        + u' ' + strings::str(treasury::DraftLeftStaged, 2).arg(2).arg(QStringLiteral("2006, 2007"))))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(strings::str(9808))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("UPDATE"), Qt::CaseInsensitive));
    EXPECT_EQ(gridOf(w, "DbGrid2")->rowCount(), 3); // the header and the two rows left
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(w.isEnabled());
}

// The draft list on screen was posted by another program meanwhile: posting
// writes nothing and says so.
TEST_F(PortfolioWindowTest, ADraftListPostedElsewhereIsTold)
{
    const qint32 id = receivable("100");
    treasury::stageRow(ctx(), id, Currency());
    FormCarteraCobrar &w = readyToPost();
    ASSERT_EQ(treasury::postDraft(ctx(), {Side::Receivables, 1, Date(2008, 6, 14), QStringLiteral("2008")}).posted, 1);
    MsgBoxRecorder messages;
    buttonOf(w, "btnContabilizar")->click();
    EXPECT_EQ(messages.texts(), QStringList {strings::str(treasury::DraftAlreadyPosted)});
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT data FROM movimientos")), std::vector<std::string> {"2008-06-14"});
    EXPECT_TRUE(ids(gridOf(w, "DbGrid2")).isEmpty());
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(PortfolioWindowTest, TextsDateRangeKeysAndClosing)
{
    FormCarteraPagar &w = open<FormCarteraPagar>();
    EXPECT_EQ(w.windowTitle(), strings::str(6643));
    EXPECT_EQ(labelOf(w, "Label2")->text(), strings::str(6720));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(0, 3), strings::str(6704));
    EXPECT_EQ(gridOf(w, "DbGrid2")->textMatrix(0, 3), QStringLiteral("TOTAL"));
    // The window's one date picker, whatever its name.
    const auto *picker = w.findChild<forms::DatePicker *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->objectName(), QStringLiteral("FechaPago"));
    EXPECT_EQ(picker->minDate(), Date(2008, 1, 1));
    EXPECT_EQ(picker->maxDate(), Date(2008, 12, 31));
    EXPECT_EQ(picker->value().year(), 2008);

    editOf(w, "txtCobrar")->setFocus();
    QTest::keyClick(editOf(w, "txtCobrar"), Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList {QStringLiteral("10_3_2.html")});
    QTest::keyClick(editOf(w, "txtCobrar"), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isLoaded());
}

TEST_F(PortfolioWindowTest, MenuRoutinesOpenTheWindows)
{
    treasury::registerWindows();
    shell::Obre_CarteraPagar();
    FormCarteraPagar *w = forms::loadedForm<FormCarteraPagar>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    shell::Obre_CarteraCobrar();
    ASSERT_NE(forms::loadedForm<FormCarteraCobrar>(), nullptr);
    EXPECT_TRUE(forms::loadedForm<FormCarteraCobrar>()->isVisible());
    shell::clearWindowRegistry();
}

TEST(DefaultPostingDate, TodayInTheOpenYear)
{
    EXPECT_EQ(treasury::defaultPostingDate(Date(2026, 3, 7), 2008), Date(2008, 3, 7));
    EXPECT_EQ(treasury::defaultPostingDate(Date(2024, 2, 29), 2009), Date(2009, 2, 28));
    EXPECT_EQ(treasury::defaultPostingDate(Date(2024, 2, 29), 2008), Date(2008, 2, 29));
}

class ShopWindowTest : public PortfolioWindowTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = PortfolioWindowTest::companyOptions();
        o.newYear.shop = true;
        return o;
    }
};

TEST_F(ShopWindowTest, OnlyTheCollectionsHideThePartyFilter)
{
    FormCarteraCobrar &in = open<FormCarteraCobrar>();
    EXPECT_FALSE(comboOf(in, "CmbClients")->isVisible());
    EXPECT_FALSE(pictureOf(in, "ClearClients")->isVisible());
    EXPECT_FALSE(labelOf(in, "lblClients")->isVisible());
    FormCarteraPagar &out = open<FormCarteraPagar>();
    EXPECT_TRUE(comboOf(out, "CmbProveidors")->isVisible());
    EXPECT_TRUE(labelOf(out, "lblProveedores")->isVisible());
}

} // namespace
