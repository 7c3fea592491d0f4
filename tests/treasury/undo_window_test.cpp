// The statement window's deletion and return: the questions and their order,
// the rows that ask nothing, and the search after a change.
#include "bank_statement_fixture.h"
#include "shell/common/routine_names.h"
#include "window_fixture.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/settings/settings_files.h"
#include "tests/support/test_rows.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/treasury.h"
#include "treasury/undo.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>

namespace {

using namespace treasurytest;
using forms::test::MsgBoxRecorder;
using strings::str;
using treasury::FormConsEXTRACTO;

// Adds to the two fixtures it builds on the rows an undo needs, the exact texts the window is
// expected to ask with, and a short view of the portfolio to compare before and after. Each helper
// writes real rows, so their order in a test matters.
class UndoWindowTest : public WindowTest<StatementTest> {
protected:
    // A case that ends early on a failed ASSERT may leave TipusDocs at TICKETS in the
    // application's state; FACTURES is put back here so that the next test does not start as a
    // shop.
    void TearDown() override
    {
        shell::app().year.TipusDocs = QStringLiteral("FACTURES");
        WindowTest::TearDown();
    }
    // The statement of the bank, searched.
    FormConsEXTRACTO &open()
    {
        // The base's template has to be named with its class: this method's own open() hides it.
        FormConsEXTRACTO &w = WindowTest::open<FormConsEXTRACTO>();
        // findText gives -1 when no entry matches, and by default it minds upper and lower case,
        // so the text must be spelt as the list shows it.
        const int target = comboOf(w, "CmbTesoreria")->findText(QStringLiteral("BANCO NORTE"));
        comboOf(w, "CmbTesoreria")->setCurrentIndex(target);
        w.Busca_Registres(QStringLiteral("Buscar"));
        return w;
    }
    // An issued invoice of 100 with 40 collected from the bank; the movement's Id.
    qint32 partlyCollected()
    {
        // The invoice is added first because the portfolio row and the movement both point to it
        // by its id, through FrasOut.
        testsupport::IssuedInvoice inv;
        inv.data = Date(2008, 3, 1);
        inv.TOTAL = amount("100");
        inv.Descripcio = QStringLiteral("F-1");
        invoice = testsupport::addIssuedInvoice(yearDir(), inv);
        testsupport::PortfolioRow row;
        row.data = Date(2008, 3, 1);
        row.cliente = 1;
        row.Factura = QStringLiteral("F-1");
        row.Total = amount("100");
        // Pendiente holds what has been collected, not what is left: 40 of 100 here, and 0 once
        // the collection is undone. The expectations "100|40" and "100|0" read that way.
        row.Pendiente = amount("40");
        row.FrasOut = invoice;
        testsupport::addPortfolioRow(yearDir(), row);
        // The movement is tied to the receivable through FrasOut. It names no Ejercicio, unlike
        // the collections of 2007 below.
        return movement(Date(2008, 4, 1), "N/Fra. F-1", "40", "0", [&](testsupport::Movement &m) {
            m.FrasOut = invoice;
            m.cliente = 1;
        });
    }
    // The text asked about one movement: 815 for a deletion, 6987 for a return. With id 7 it is
    // the message, an empty line, "ID: 7", "De: 01/04/2008" and "Concep: N/Fra. F-1".
    static QString question(int message, qint32 id, const char *date, const char *concepto)
    {
        // The concept goes through fromUtf8 because a returned one holds "Devolución"; the date is
        // digits and slashes, so Latin-1 is enough for it.
        return str(message) + QStringLiteral("\n\nID: ") + QString::number(id) + QStringLiteral("\nDe: ")
            + QLatin1String(date) + QStringLiteral("\nConcep: ") + QString::fromUtf8(concepto);
    }
    // A company built afresh, its statement's tables and its bank.
    void rebuild()
    {
        // The order counts: the tables are made in the new company, and the bank is added last
        // because the one held from the previous build belongs to data that is gone. An empty
        // result from the two table calls is taken as success.
        testCompany.build(companyOptions());
        ASSERT_TRUE(store::Crea_Movimientos_Extracto(ctx()).empty());
        ASSERT_TRUE(store::Actualiza_Extracto_Contrapartida(ctx()).empty());
        bank = addBank(QStringLiteral("Banco Norte"));
    }
    // A collection from the bank of invoice 1 of 2007, whose receivable of
    // 1.300 counts 1.210 collected.
    qint32 collectionOf2007(const char *d, const Date &when)
    {
        // The receivable is added by the first call alone, with both collections already counted:
        // 500 and then 710 give two movements and one row of 1210. A later call adds its movement
        // and leaves the row's figure as it was.
        if (portfolio().empty()) {
            testsupport::PortfolioRow row;
            row.data = Date(2007, 11, 5);
            row.cliente = 1;
            // The year and the number together name the invoice: FrasOut 1 with Ejercicio 2007, on
            // the row and on the movement alike. No invoice is added to the open year for it.
            row.Ejercicio = QStringLiteral("2007");
            row.Factura = QStringLiteral("A-1/07");
            row.Total = amount("1300");
            row.Pendiente = amount("1210");
            row.FrasOut = 1;
            testsupport::addPortfolioRow(yearDir(), row);
        }
        return movement(when, "N/Fra. A-1/07", d, "0", [](testsupport::Movement &m) {
            m.FrasOut = 1;
            m.cliente = 1;
            m.Ejercicio = QStringLiteral("2007");
        });
    }
    // What the question adds: each movement that goes, and their total.
    static QString going(const std::vector<std::pair<qint32, QString>> &movements, const QString &total)
    {
        // Each movement comes as its date and its amount parted by one space, as they are to be
        // printed.
        QStringList lines {str(treasury::GoingTogether)};
        // The line is cut at its first space: "01/02/2008 500,00" gives "01/02/2008" and "500,00".
        // The three texts go into one arg call, which fills the places in a single pass, so
        // nothing inserted is taken for a place mark.
        for (const auto &[id, line] : movements)
            lines << str(treasury::GoingLine)
                         .arg(QString::number(id), line.section(QLatin1Char(' '), 0, 0),
                             line.section(QLatin1Char(' '), 1));
        lines << str(treasury::GoingTotal).arg(total);
        return lines.join(QLatin1Char('\n'));
    }
    // 2007's folder lost, and the year let go at the user's word: its receivable goes.
    void letGo2007() const
    {
        // The folder is moved out of the company rather than erased. rename throws when 2007 has
        // no folder, so a test must list the year first, and can call this once only.
        const std::filesystem::path lost = testCompany.root() / "perdido";
        std::filesystem::create_directories(lost);
        std::filesystem::rename(testCompany.companyDir() / "2007", lost / "2007");
        ASSERT_EQ(shell::letYearGo(testCompany.companyDir(), QStringLiteral("2007")).outcome,
            shell::YearDeletion::Outcome::Deleted);
    }
    // One text for each receivable, Total and Pendiente joined by a bar, in the order they were
    // added; no receivable gives an empty vector, which is how the tests see that a row was
    // removed.
    std::vector<std::string> portfolio() const
    {
        return rows(cartera(), QStringLiteral("SELECT Total, Pendiente FROM cartera ORDER BY Id"));
    }
    // Set by partlyCollected; 0 until then. Kept so that a test can tie another movement to the
    // same invoice or ask for it by number.
    qint32 invoice = 0;
};

// The questions come in order: 815 for the movement, then 6869 for the portfolio, then 6870 when
// the second answer was Yes. A Yes to 6869 leaves the receivable whole, "100|0"; a No removes it.
// With TICKETS neither portfolio text appears and the receivable goes.
TEST_F(UndoWindowTest, DeletingAnInvoiceMovementAsksBothQuestionsFirst)
{
    struct Case {
        const char *name;
        bool shop;
        // Used in the order of the questions: the first answers 815, the second 6869.
        std::vector<int> answers;
        // Whether the receivable stays in the portfolio with nothing collected, instead of being
        // removed.
        bool back;
    };
    const Case cases[] = {
        {"yes, yes", false, {forms::vbYes, forms::vbYes}, true},
        {"yes, no", false, {forms::vbYes, forms::vbNo}, false},
        {"shop", true, {forms::vbYes}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        shell::app().year.TipusDocs = c.shop ? QStringLiteral("TICKETS") : QStringLiteral("FACTURES");
        const qint32 id = partlyCollected();
        // Made anew in each case, so that the texts compared below are of this case alone.
        MsgBoxRecorder messages;
        for (int a : c.answers)
            messages.answer(a);
        FormConsEXTRACTO &w = open();
        // Three rows for a single movement: row 1 is the opening balance and row 2 the first
        // movement. The other tests count on the same places.
        ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
        gridOf(w, "DbGrid1")->setRow(2);
        gridOf(w, "DbGrid1")->setFocus(Qt::OtherFocusReason);
        // Here the deletion starts from the Delete key on the grid; the other tests trigger the
        // Esborrar command.
        QTest::keyClick(gridOf(w, "DbGrid1"), Qt::Key_Delete);

        QStringList expected {question(815, id, "01/04/2008", "N/Fra. F-1")};
        if (!c.shop)
            expected << str(6869);
        if (c.back)
            expected << str(6870);
        EXPECT_EQ(messages.texts(), expected);
        EXPECT_EQ(portfolio(), c.back ? std::vector<std::string>({"100|0"}) : std::vector<std::string>());
        EXPECT_TRUE(ids("movimientos").empty());
        // Searched again: the account has no movement left.
        EXPECT_TRUE(statement().empty());
        // A search that finds no movement hides the whole grid, so this also shows that the search
        // took place.
        EXPECT_TRUE(gridOf(w, "DbGrid1")->isHidden());
        // The window is unloaded before the next case builds the company again beneath it.
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
    }
}

// Invoice 1 of 2007, a listed year, collected twice this year, 500 and 710:
// the question on one of its movements names both and their total, in the
// year's currency; No keeps both, Yes takes both and 2007's receivable is
// outstanding whole again.
TEST_F(UndoWindowTest, DeletingAMovementThatTakesOthersNamesThemAllFirst)
{
    struct Case {
        const char *name;
        const char *moneda;
        int answer;
        // As the question prints them: two decimals in a year in Euros, none in one in Ptes., so
        // 1210 is "1.210,00" or "1.210".
        const char *first, *second, *total;
    };
    const Case cases[] = {
        {"no", "Euros", forms::vbNo, "500,00", "710,00", "1.210,00"},
        {"yes", "Euros", forms::vbYes, "500,00", "710,00", "1.210,00"},
        {"a peseta year", "Ptes.", forms::vbYes, "500", "710", "1.210"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        // The currency is given both to the listed year and to the open one, so the case does not
        // mix two ways of printing amounts.
        listYear(QStringLiteral("2007"), QLatin1String(c.moneda));
        shell::app().year.Moneda = QLatin1String(c.moneda);
        const qint32 first = collectionOf2007("500", Date(2008, 2, 1));
        const qint32 second = collectionOf2007("710", Date(2008, 3, 1));
        MsgBoxRecorder messages;
        messages.answer(c.answer);
        FormConsEXTRACTO &w = open();
        ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 4);
        // Row 2 is the 500 of February. The question's heading names that movement alone; the list
        // under it must add the 710 of March.
        gridOf(w, "DbGrid1")->setRow(2);
        commandOf(w, "Esborrar")->trigger();

        EXPECT_EQ(messages.texts(),
            QStringList({question(815, first, "01/02/2008", "N/Fra. A-1/07") + QStringLiteral("\n\n")
                + going({{first, QStringLiteral("01/02/2008 ") + QLatin1String(c.first)},
                            {second, QStringLiteral("01/03/2008 ") + QLatin1String(c.second)}},
                    QLatin1String(c.total))}));
        const bool yes = c.answer == forms::vbYes;
        EXPECT_EQ(ids("movimientos"),
            yes ? std::vector<std::string>()
                : std::vector<std::string>({std::to_string(first), std::to_string(second)}));
        // With Yes the collected figure falls by both movements, 1210 - 500 - 710 = 0. Had only
        // the chosen one gone, 710 would remain.
        EXPECT_EQ(portfolio(), std::vector<std::string>({yes ? "1300|0" : "1300|1210"}));
        EXPECT_EQ(gridOf(w, "DbGrid1")->isHidden(), yes);
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
    }
}

// Another program collects the invoice again while the question is up: the
// deletion writes nothing and the question comes again, saying why and naming
// all three; Yes then takes them all.
TEST_F(UndoWindowTest, WhatGoesChangedWhileAskedIsAskedAgain)
{
    listYear(QStringLiteral("2007"));
    const qint32 first = collectionOf2007("500", Date(2008, 2, 1));
    const qint32 second = collectionOf2007("710", Date(2008, 3, 1));
    FormConsEXTRACTO &w = open();
    gridOf(w, "DbGrid1")->setRow(2);
    QStringList asked;
    qint32 third = 0;
    // Puts the previous answerer back when the test ends, however it ends. It is declared after
    // the variables its function refers to, so it is destroyed before them and no later question
    // can reach them.
    struct Answerer {
        forms::MsgBoxAnswerer previous;
        ~Answerer() { forms::installMsgBoxAnswerer(previous); }
    } answerer {forms::installMsgBoxAnswerer([&](const QString &prompt, int) {
        asked << prompt;
        // Only the first question brings the change. If each one did, every Yes would find the
        // rows changed again and the deletion would have no end.
        if (asked.size() == 1) {
            third = collectionOf2007("10", Date(2008, 4, 1));
            // The receivable exists already, so collectionOf2007 added the movement only; its
            // figure is raised by hand to match, 1210 + 10 = 1220.
            testsupport::writeByHand(cartera(), QStringLiteral("UPDATE cartera SET Pendiente = ?"), {amount("1220")});
        }
        return forms::vbYes;
    })};
    commandOf(w, "Esborrar")->trigger();

    const QString row = question(815, first, "01/02/2008", "N/Fra. A-1/07") + QStringLiteral("\n\n");
    const std::pair<qint32, QString> two[]
        = {{first, QStringLiteral("01/02/2008 500,00")}, {second, QStringLiteral("01/03/2008 710,00")}};
    // The second text is the reason, an empty line, and then the whole question again with its
    // list and total made afresh: 500 + 710 + 10 = 1220.
    EXPECT_EQ(asked,
        QStringList({row + going({two[0], two[1]}, QStringLiteral("1.210,00")),
            str(treasury::GoingChanged).arg(first) + QStringLiteral("\n\n") + row
                + going({two[0], two[1], {third, QStringLiteral("01/04/2008 10,00")}}, QStringLiteral("1.220,00"))}));
    EXPECT_TRUE(ids("movimientos").empty());
    EXPECT_EQ(portfolio(), std::vector<std::string>({"1300|0"}));
}

// Collections of invoice 1 of 2007, a year the user let go, its folder
// lost: the deletion's question and the return's say that nothing of 2007 is
// written, in the interface language; Yes takes the movement alone, and
// writes the counter-movement alone, no receivable of 2007 written.
TEST_F(UndoWindowTest, TheUndoOfAYearLetGoSaysNothingOfItIsWritten)
{
    struct Case {
        const char *language;
        const char *says; // what both questions add, in that language
    };
    const Case cases[] = {
        {"esp", "que se quitó de la empresa"},
        {"cat", "que es va treure de l'empresa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // rebuild() is not used here, because the language has to be in the options before the
        // company is built.
        testsupport::CompanyOptions options = companyOptions();
        options.language = QLatin1String(c.language);
        testCompany.build(options);
        ASSERT_TRUE(store::Crea_Movimientos_Extracto(ctx()).empty());
        ASSERT_TRUE(store::Actualiza_Extracto_Contrapartida(ctx()).empty());
        bank = addBank(QStringLiteral("Banco Norte"));
        listYear(QStringLiteral("2007"));
        // The collections must come before the year is let go: that removes the receivable, and
        // collectionOf2007, finding the portfolio empty, would add it again.
        const qint32 first = collectionOf2007("500", Date(2008, 2, 1));
        const qint32 second = collectionOf2007("710", Date(2008, 3, 1));
        letGo2007();
        MsgBoxRecorder messages;
        messages.answer({forms::vbYes, forms::vbYes});
        FormConsEXTRACTO &w = open();
        pickerOf(w, "FechaDevolucion")->setValue(Date(2008, 6, 15));
        gridOf(w, "DbGrid1")->setRow(2);
        commandOf(w, "Esborrar")->trigger();
        // The deletion searched again, so the movement of 710 has moved up from row 3 to row 2,
        // and the return below acts on it.
        ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
        gridOf(w, "DbGrid1")->setRow(2);
        buttonOf(w, "btnDevolucion")->click();

        const QString deletion = str(treasury::DeletionYearLetGo).arg(QStringLiteral("2007"));
        const QString back = str(treasury::ReturnYearLetGo).arg(QStringLiteral("2007"));
        // Checked against words of each language. Comparing the prompts with str() alone would
        // also pass if both sides came out in the wrong language.
        EXPECT_TRUE(deletion.contains(QString::fromUtf8(c.says))) << deletion.toStdString();
        EXPECT_TRUE(back.contains(QString::fromUtf8(c.says))) << back.toStdString();
        EXPECT_EQ(messages.texts(),
            QStringList({question(815, first, "01/02/2008", "N/Fra. A-1/07") + QStringLiteral("\n\n") + deletion,
                question(6987, second, "01/03/2008", "N/Fra. A-1/07") + QStringLiteral("\n\n") + back}));
        // The first collection is gone, the second stays beside its counter-movement, which takes
        // the next id.
        EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(second), std::to_string(second + 1)}));
        EXPECT_TRUE(portfolio().empty());
        ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 4); // searched again: the counter-movement shows
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
    }
}

// 2007 is let go while the deletion's question is up: the deletion writes
// nothing, and the question comes again saying why and that only the
// movement goes; Yes then takes it alone, no receivable of 2007 written.
TEST_F(UndoWindowTest, AYearLetGoWhileAskedIsAskedAgain)
{
    listYear(QStringLiteral("2007"));
    const qint32 id = collectionOf2007("500", Date(2008, 2, 1));
    FormConsEXTRACTO &w = open();
    gridOf(w, "DbGrid1")->setRow(2);
    QStringList asked;
    struct Answerer {
        forms::MsgBoxAnswerer previous;
        ~Answerer() { forms::installMsgBoxAnswerer(previous); }
    } answerer {forms::installMsgBoxAnswerer([&](const QString &prompt, int) {
        asked << prompt;
        // Done at the first question only: at the second, the folder would no longer be there to
        // move.
        if (asked.size() == 1)
            letGo2007();
        return forms::vbYes;
    })};
    commandOf(w, "Esborrar")->trigger();

    const QString row = question(815, id, "01/02/2008", "N/Fra. A-1/07");
    // The first question says nothing of the year, since it was still listed when asked. The
    // second has three parts: what changed, the movement, and that nothing of 2007 will be
    // written.
    EXPECT_EQ(asked,
        QStringList({row,
            str(treasury::YearLetGoSinceAsked).arg(QString::number(id), QStringLiteral("2007")) + QStringLiteral("\n\n")
                + row + QStringLiteral("\n\n") + str(treasury::DeletionYearLetGo).arg(QStringLiteral("2007"))}));
    EXPECT_TRUE(ids("movimientos").empty());
    EXPECT_TRUE(portfolio().empty());
}

// Two ways of changing nothing: a Yes on the row that is no movement, and a No on one that is.
// Both are tried with the deletion and with the return.
TEST_F(UndoWindowTest, TheOpeningRowAndANoAskOrChangeNothing)
{
    const qint32 id = partlyCollected();
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
    // The opening row is asked about like a movement; Yes then does nothing,
    // and the statement is not searched again.
    gridOf(w, "DbGrid1")->setRow(1);
    // A mark written in the grid and not in the database. A new search would fill the cell from
    // the database, so finding the mark afterwards proves that there was none.
    gridOf(w, "DbGrid1")->setTextMatrix(2, 2, QStringLiteral("not searched again"));
    messages.answer({forms::vbYes, forms::vbYes});
    commandOf(w, "Esborrar")->trigger();
    buttonOf(w, "btnDevolucion")->click();
    // The opening row has neither id nor date, so both places stay empty; question() cannot make
    // this text because it prints a number for the id.
    const auto openingQuestion
        = [](int message) { return str(message) + QStringLiteral("\n\nID: \nDe: \nConcep: Saldo Inicial..."); };
    EXPECT_EQ(messages.texts(), QStringList({openingQuestion(815), openingQuestion(6987)}));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(2, 2), QStringLiteral("not searched again"));
    // The concept is put back before row 2 is asked about, as the question expected below quotes
    // it.
    gridOf(w, "DbGrid1")->setTextMatrix(2, 2, QStringLiteral("N/Fra. F-1"));
    EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(id)}));
    EXPECT_EQ(portfolio(), std::vector<std::string>({"100|40"}));
    messages.clear();

    gridOf(w, "DbGrid1")->setRow(2);
    messages.answer({forms::vbNo, forms::vbNo});
    commandOf(w, "Esborrar")->trigger();
    buttonOf(w, "btnDevolucion")->click();
    EXPECT_EQ(messages.texts(),
        QStringList({question(815, id, "01/04/2008", "N/Fra. F-1"), question(6987, id, "01/04/2008", "N/Fra. F-1")}));
    EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(id)}));
    EXPECT_EQ(portfolio(), std::vector<std::string>({"100|40"}));
}

// The counter-movement takes the date picked in the window, not that of the collection, and the
// receivable goes back to nothing collected, 40 - 40 = 0.
TEST_F(UndoWindowTest, AReturnWritesTheCounterMovementOnItsDateAndShowsIt)
{
    const qint32 id = partlyCollected();
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    // The date has to be set before the click, which is when the return is made.
    pickerOf(w, "FechaDevolucion")->setValue(Date(2008, 6, 15));
    gridOf(w, "DbGrid1")->setRow(2);
    messages.answer(forms::vbYes);
    buttonOf(w, "btnDevolucion")->click();
    EXPECT_EQ(messages.texts(), QStringList({question(6987, id, "01/04/2008", "N/Fra. F-1")}));
    // The opening row, the collection and its counter-movement, found by the search that follows
    // the return.
    ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 4);
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(3, 1), QStringLiteral("15/06/2008"));
    EXPECT_EQ(gridOf(w, "DbGrid1")->textMatrix(3, 2), QStringLiteral("Devolución n/fra. N/Fra. F-1"));
    EXPECT_EQ(portfolio(), std::vector<std::string>({"100|0"}));

    // A second return is refused with a word; the counter-movement is never returned.
    messages.clear();
    // Row 2 is the collection already returned: its question, then 9804. Row 3 is the
    // counter-movement: its question, and after the Yes no further text.
    for (int row : {2, 3}) {
        gridOf(w, "DbGrid1")->setRow(row);
        messages.answer(forms::vbYes);
        buttonOf(w, "btnDevolucion")->click();
    }
    EXPECT_EQ(messages.texts(),
        QStringList({question(6987, id, "01/04/2008", "N/Fra. F-1"), str(9804),
            question(6987, id + 1, "15/06/2008", "Devolución n/fra. N/Fra. F-1")}));
    EXPECT_EQ(ids("movimientos").size(), 2U);
    EXPECT_FALSE(forms::isBusyPointer());
}

// A deletion or a return the database refuses changes nothing, says so in
// the user's words (the statement goes to the log only) and leaves the
// statement as it was.
TEST_F(UndoWindowTest, ARefusedDeletionOrReturnIsTold)
{
    const qint32 id = partlyCollected();
    // Set only after the rows exist. Both triggers are needed for the two cases, as an undo may
    // either update the receivable or delete it.
    dao::Database::open(cartera()).execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON cartera BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    dao::Database::open(cartera()).execute(
        QStringLiteral("CREATE TRIGGER refuse2 BEFORE DELETE ON cartera BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    struct Case {
        const char *name;
        std::function<void()> act;
        int told;
    };
    const Case cases[] = {
        {"return", [&] { buttonOf(w, "btnDevolucion")->click(); }, 9809},
        {"delete", [&] { commandOf(w, "Esborrar")->trigger(); }, 9807},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        gridOf(w, "DbGrid1")->setRow(2);
        messages.answer(forms::vbYes); // every question
        c.act();
        ASSERT_FALSE(messages.texts().isEmpty());
        // The questions come first, and how many differs between the two cases, so only the last
        // message is looked at.
        const QString told = messages.texts().back();
        EXPECT_TRUE(told.startsWith(str(c.told))) << told.toStdString();
        // A word that the text of an SQL statement would bring along if it reached the user.
        EXPECT_FALSE(told.contains(QStringLiteral("WHERE"), Qt::CaseInsensitive)) << told.toStdString();
        // The mask keeps the part of the style that says which icon is shown and drops the part
        // for the buttons.
        EXPECT_EQ(messages.messages().back().style & 0xF0, forms::vbCritical);
        EXPECT_EQ(portfolio(), std::vector<std::string>({"100|40"}));
        // The movements are in another database than the one refusing, so they are checked too:
        // neither a deleted movement nor a counter-movement may remain from an undo that stopped
        // halfway.
        EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(id)}));
        EXPECT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
        // The window must be usable again after a failure: enabled, and with the ordinary pointer.
        EXPECT_TRUE(w.isEnabled());
        EXPECT_FALSE(forms::isBusyPointer());
    }
}

// The movement on screen was deleted by another program meanwhile: after
// the question, a word and the statement searched again.
TEST_F(UndoWindowTest, AMovementDeletedElsewhereIsTold)
{
    qint32 id = partlyCollected();
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    struct Case {
        const char *name;
        std::function<void()> act;
        int asked;
    };
    const Case cases[] = {
        {"return", [&] { buttonOf(w, "btnDevolucion")->click(); }, 6987},
        {"delete", [&] { commandOf(w, "Esborrar")->trigger(); }, 815},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left no movement but kept the receivable. Only the movement is put back;
        // partlyCollected would add a second invoice and a second receivable.
        if (ids("movimientos").empty())
            id = movement(Date(2008, 4, 1), "N/Fra. F-1", "40", "0", [&](testsupport::Movement &m) {
                m.FrasOut = invoice;
                m.cliente = 1;
            });
        // The search comes before the deletion by hand, so that the grid still shows a movement
        // the database no longer has.
        w.Busca_Registres(QStringLiteral("Buscar"));
        ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 3);
        testsupport::writeByHand(tesorer(), QStringLiteral("DELETE FROM movimientos"));
        gridOf(w, "DbGrid1")->setRow(2);
        messages.clear();
        messages.answer(forms::vbYes);
        c.act();
        EXPECT_EQ(messages.texts(),
            QStringList({question(c.asked, id, "01/04/2008", "N/Fra. F-1"), str(treasury::MovementGone)}));
        // The deletion by hand touched the movements only, so 40 still counted as collected shows
        // that the undo did not write to the receivable.
        EXPECT_EQ(portfolio(), std::vector<std::string>({"100|40"}));
        EXPECT_TRUE(gridOf(w, "DbGrid1")->isHidden()); // searched again
    }
}

// Yes to the portfolio question for an invoice a later year collected:
// refused, naming that year, and nothing deleted.
TEST_F(UndoWindowTest, PuttingBackWholeAnInvoiceALaterYearCollectedIsRefused)
{
    const qint32 id = partlyCollected();
    const std::filesystem::path later = testCompany.companyDir() / "2009";
    std::filesystem::create_directories(later);
    // The copy is made after the collection exists, so 2009 gets tables of the right shape and one
    // movement to turn into its own.
    std::filesystem::copy_file(tesorer(), later / "tesorer.mdb");
    testsupport::listYearFolder(testCompany.companyDir(), QStringLiteral("2009"));
    // In the copy, the movement becomes a collection made in 2009 of an invoice of 2008; the open
    // year's own database is left alone.
    testsupport::writeByHand(dao::Database::open(later / "tesorer.mdb"),
        QStringLiteral("UPDATE movimientos SET data = '2009-01-20', Ejercicio = '2008'"));
    MsgBoxRecorder messages;
    messages.answer({forms::vbYes, forms::vbYes});
    FormConsEXTRACTO &w = open();
    gridOf(w, "DbGrid1")->setRow(2);
    commandOf(w, "Esborrar")->trigger();
    // The refusal stands where 6870 would have come, after the Yes to 6869. The movement had been
    // agreed to already at 815, yet it stays.
    EXPECT_EQ(messages.texts(),
        QStringList({question(815, id, "01/04/2008", "N/Fra. F-1"), str(6869),
            str(treasury::SettledInOtherYear).arg(QStringLiteral("2009"))}));
    EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(id)}));
    EXPECT_EQ(portfolio(), std::vector<std::string>({"100|40"}));
}

// A collection of 2007's invoice while 2007 is listed and its folder is not
// there (moved by hand): neither returned nor deleted, refused before any
// question, naming 2007 and where it was looked for; nothing written.
TEST_F(UndoWindowTest, AnUndoOnTheRowOfAYearAwayIsRefusedBeforeAnyQuestion)
{
    const qint32 id = collectionOf2007("90", Date(2008, 4, 1));
    // appendYear puts 2007 in the company's list without making its folder, which is the state
    // wanted here. A year listed through listYear does have one, as letGo2007 relies on.
    ASSERT_TRUE(shell::appendYear(testCompany.companyDir(), {QStringLiteral("2007"), QStringLiteral("Euros")}));
    MsgBoxRecorder messages;
    FormConsEXTRACTO &w = open();
    struct Case {
        const char *name;
        std::function<void()> act;
        int asked, told;
    };
    const Case cases[] = {
        {"return", [&] { buttonOf(w, "btnDevolucion")->click(); }, 6987, 9809},
        {"delete", [&] { commandOf(w, "Esborrar")->trigger(); }, 815, 9807},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gridOf(w, "DbGrid1")->setRow(2);
        messages.clear();
        c.act();
        // One text in all: no 815 and no 6987 before it, which is why no answer is prepared.
        EXPECT_EQ(messages.texts(),
            QStringList {str(treasury::UndoYearAway)
                             .arg(QStringLiteral("2007"), text::pathText(testCompany.companyDir() / "2007"))});
        EXPECT_EQ(messages.messages().front().style, forms::vbCritical);
        // The 1210 is the figure collectionOf2007 writes whatever the amount collected, so it
        // stays 1210 with a movement of 90.
        EXPECT_EQ(portfolio(), std::vector<std::string>({"1300|1210"}));
        EXPECT_EQ(ids("movimientos"), std::vector<std::string>({std::to_string(id)}));
        EXPECT_FALSE(forms::isBusyPointer());
    }
}

TEST_F(UndoWindowTest, TheInvoiceQueriesReachTheRoutinesByName)
{
    // The names have to be registered before callRoutine can find one.
    treasury::registerWindows();
    partlyCollected();
    MsgBoxRecorder messages;
    messages.answer(forms::vbYes);
    // The invoice's number travels as text. No window is opened and no movement is asked about, so
    // the texts begin at 6869; the Yes leaves the receivable whole.
    EXPECT_TRUE(shell::callRoutine(shell::routine::FraOutACartera, QString::number(invoice)));
    EXPECT_EQ(messages.texts(), QStringList({str(6869), str(6870)}));
    EXPECT_EQ(portfolio(), std::vector<std::string>({"100|0"}));
    // Only its registration is checked; it is not called here.
    EXPECT_TRUE(shell::isRoutineRegistered(shell::routine::FraINACartera));
}

} // namespace
