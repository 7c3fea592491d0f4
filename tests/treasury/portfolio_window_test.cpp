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

#include <functional>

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
    // What the engine said only after our account; never the statement.
    EXPECT_TRUE(told.endsWith(strings::str(9834) + QStringLiteral(" (refused)"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("UPDATE"), Qt::CaseInsensitive));
    EXPECT_EQ(gridOf(w, "DbGrid2")->rowCount(), 3); // the header and the two rows left
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(w.isEnabled());
}

// A draft line another program collected meanwhile, the user still in the
// program and the lists as they were: the posting writes nothing and names
// the line with what became of it, in the interface language; the lists
// then show the portfolio as it stands, the line another program left staged
// as it was. Fault: the rest was posted, or nothing, and nothing was said.
TEST_F(PortfolioWindowTest, ARowStagedThatAnotherProgramCollectedIsRefusedNamed)
{
    struct Case {
        const char *language;
        const char *says; // what became of the line, in that language
    };
    const Case cases[] = {{"esp", "otro puesto lo ha cobrado del todo"}, {"cat", "un altre lloc l'ha cobrat del tot"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::CompanyOptions options = companyOptions();
        options.language = QLatin1String(c.language);
        testCompany.build(options);
        testsupport::keepCustomer(yearDir(), 1, QString::fromUtf8("Núñez y Peña"));
        const qint32 collected = receivable("100", "0", QStringLiteral("F-1"));
        const qint32 kept = receivable("40", "0", QStringLiteral("F-2"));
        treasury::stageRow(ctx(), collected, Currency());
        treasury::stageRow(ctx(), kept, Currency());
        FormCarteraCobrar &w = readyToPost();
        // The other program collects F-1 alone, F-2 staged again as it was.
        treasury::unstageRow(ctx(), kept);
        ASSERT_EQ(
            treasury::postDraft(ctx(), {Side::Receivables, 1, Date(2008, 6, 14), QStringLiteral("2008")}).posted, 1);
        treasury::stageRow(ctx(), kept, Currency());

        MsgBoxRecorder messages;
        buttonOf(w, "btnContabilizar")->click();
        const QString became = strings::str(treasury::sideInfo(Side::Receivables).postedGone);
        EXPECT_TRUE(became.contains(QString::fromUtf8(c.says))) << became.toStdString();
        EXPECT_EQ(messages.texts(),
            QStringList {strings::str(treasury::DraftChangedHead) + QStringLiteral("\n\n")
                + strings::str(treasury::sideInfo(Side::Receivables).postedLine)
                      .arg(QStringLiteral("F-1"), QString::fromUtf8("Núñez y Peña"), QStringLiteral("100,00"), became)
                + QStringLiteral("\n\n") + strings::str(treasury::DraftChangedFoot)});
        ASSERT_FALSE(messages.messages().empty());
        EXPECT_EQ(messages.messages().front().style, forms::vbExclamation);
        EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT data, D FROM movimientos")),
            std::vector<std::string> {"2008-06-14|100"});
        EXPECT_EQ(ids(gridOf(w, "DbGrid2")), QStringList {QString::number(kept)});
        EXPECT_EQ(staging(kept), "s|40|0");
        EXPECT_TRUE(w.isEnabled());
    }
}

// A line another program collected, staged or posted since the lists showed
// it: staging it, or taking it out of the draft list, says so and shows the
// lists as they stand; nothing is written. Fault: nothing happened, and
// nothing was said.
TEST_F(PortfolioWindowTest, StagingALineAnotherProgramChangedSaysSo)
{
    const auto postAll = [this] {
        treasury::postDraft(ctx(), {Side::Receivables, 1, Date(2008, 6, 14), QStringLiteral("2008")});
    };
    struct Case {
        const char *what;
        const char *key; // the staging button pressed
        bool staged; // the line chosen is in the draft list
        std::function<void(qint32 row)> other;
        int message;
        const char *after; // the row as the other program left it
    };
    const Case cases[] = {
        {"a pending line collected in full", "un", false,
            [&](qint32 row) {
                treasury::stageRow(ctx(), row, Currency());
                postAll();
            },
            1632, ""},
        {"a pending line staged", "un", false, [&](qint32 row) { treasury::stageRow(ctx(), row, amount("30")); }, 1634,
            "s|30|0"},
        {"a draft line posted in part", "tres", true,
            [&](qint32 row) {
                treasury::unstageRow(ctx(), row);
                treasury::stageRow(ctx(), row, amount("25"));
                postAll();
            },
            1636, "n|0|25"},
        {"a draft line taken out", "tres", true, [&](qint32 row) { treasury::unstageRow(ctx(), row); }, 1636, "n|0|0"},
    };
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 row = receivable("100");
        if (c.staged)
            treasury::stageRow(ctx(), row, Currency());
        w.Omple_Llistes();
        forms::FlexGrid *list = gridOf(w, c.staged ? "DbGrid2" : "DbGrid1");
        list->setRow(rowOf(list, row));
        c.other(row);
        const std::string before = staging(row);
        EXPECT_EQ(before, c.after);
        MsgBoxRecorder messages;
        editOf(w, "txtCobrar")->setText(QStringLiteral("12"));
        press(w, c.key);
        EXPECT_EQ(messages.texts(), QStringList {strings::str(c.message)});
        EXPECT_EQ(staging(row), before);
        // The lists show where the row is now.
        const bool pending = !before.empty() && before.front() == 'n';
        const bool draft = !before.empty() && before.front() == 's';
        EXPECT_EQ(rowOf(gridOf(w, "DbGrid1"), row) > 0, pending);
        EXPECT_EQ(rowOf(gridOf(w, "DbGrid2"), row) > 0, draft);
        treasury::unstageAll(ctx(), Side::Receivables);
    }
}

// Back from another program that collected one of Alba's receivables in
// full and staged one of Bosch's: the lists show the portfolio as it
// stands, and the client chosen, the account, the date, the amount typed,
// the line chosen in each list (by its row, not its place) and the keyboard
// stay. A read that fails leaves the lists as they were and says so in the
// status bar. Fault: the lists kept the receivable collected elsewhere until
// the window was closed and opened, and staging it did nothing.
TEST_F(PortfolioWindowTest, ComingBackShowsThePortfolioAsItStandsKeepingWhatTheUserChose)
{
    testsupport::addCustomer(yearDir(), {.nom = QStringLiteral("Alba")});
    testsupport::addCustomer(yearDir(), {.nom = QStringLiteral("Bosch")});
    const qint32 first = receivable("100", "0", QStringLiteral("A-1"), 1);
    const qint32 chosen = receivable("40", "0", QStringLiteral("A-2"), 1);
    const qint32 bosch = receivable("70", "0", QStringLiteral("B-1"), 2);
    const qint32 staged = receivable("10", "0", QStringLiteral("A-3"), 1);
    const qint32 stagedChosen = receivable("20", "0", QStringLiteral("B-2"), 2);
    treasury::stageRow(ctx(), staged, Currency());
    treasury::stageRow(ctx(), stagedChosen, Currency());
    FormCarteraCobrar &w = open<FormCarteraCobrar>();
    comboOf(w, "CmbClients")->setCurrentIndex(0); // Alba
    comboOf(w, "cmbEntitats")->setCurrentIndex(0);
    pickerOf(w, "FechaCobro")->setValue(Date(2008, 4, 2));
    forms::FlexGrid *pending = gridOf(w, "DbGrid1");
    forms::FlexGrid *draft = gridOf(w, "DbGrid2");
    ASSERT_EQ(ids(pending), (QStringList {QString::number(first), QString::number(chosen)}));
    pending->setRow(rowOf(pending, chosen));
    draft->setRow(rowOf(draft, stagedChosen));
    auto *amountBox = editOf(w, "txtCobrar");
    amountBox->setFocus();
    amountBox->setText(QStringLiteral("12"));

    // The other program collects A-1 alone and stages B-1.
    treasury::unstageAll(ctx(), Side::Receivables);
    treasury::stageRow(ctx(), first, Currency());
    ASSERT_EQ(treasury::postDraft(ctx(), {Side::Receivables, 1, Date(2008, 4, 1), QStringLiteral("2008")}).posted, 1);
    for (qint32 row : {staged, stagedChosen, bosch})
        treasury::stageRow(ctx(), row, Currency());
    forms::test::backFromAnotherProgram();

    EXPECT_EQ(ids(pending), QStringList {QString::number(chosen)});
    EXPECT_EQ(pending->textMatrix(pending->currentRow(), 0), QString::number(chosen));
    EXPECT_EQ(
        ids(draft), (QStringList {QString::number(bosch), QString::number(staged), QString::number(stagedChosen)}));
    EXPECT_EQ(draft->textMatrix(draft->currentRow(), 0), QString::number(stagedChosen));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("100,00"));
    EXPECT_EQ(comboOf(w, "CmbClients")->currentText(), QStringLiteral("ALBA"));
    EXPECT_EQ(comboOf(w, "cmbEntitats")->currentIndex(), 0);
    EXPECT_EQ(pickerOf(w, "FechaCobro")->value(), Date(2008, 4, 2));
    EXPECT_EQ(amountBox->text(), QStringLiteral("12"));
    EXPECT_EQ(QApplication::focusWidget(), amountBox);

    std::filesystem::remove(cartera());
    {
        QFile junk(QString::fromStdString(cartera().string()));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("no es una base de datos");
    }
    MsgBoxRecorder messages;
    forms::test::backFromAnotherProgram();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(status().startsWith(strings::str(9911).section(QLatin1Char('%'), 0, 0))) << status().toStdString();
    EXPECT_EQ(ids(pending), QStringList {QString::number(chosen)});
    EXPECT_EQ(ids(draft).size(), 3);
    EXPECT_EQ(amountBox->text(), QStringLiteral("12"));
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
