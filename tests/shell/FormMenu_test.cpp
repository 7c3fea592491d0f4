// The fiscal-year window driven as a user would: the new-year panel with its
// checks and messages, opening a year into the main window, deleting a year,
// going back to company selection, help.
#include "company_fixture_years.h"

#include "shell/common/help.h"
#include "shell/companies/blockmes.h"
#include "shell/companies/carried_years.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/companies/month_locks.h"
#include "shell/main_window/FormMenu.h"
#include "shell/main_window/shell_windows.h"
#include "shell/main_window/startup.h"
#include "store/company_years.h"

#include "platform/dao/folder_use.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/interface_settings.h"
#include "platform/text/paths.h"
#include "store/carried_currencies.h"
#include "store/upgrade.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <tuple>

using namespace yearstest;
using forms::vbCritical;
using forms::vbExclamation;
using forms::vbNo;
using forms::vbQuestion;
using forms::vbYes;
using forms::vbYesNo;
using forms::test::child;
using shell::FormMenu;
using strings::str;

namespace {

// Fixture of the tests below, which find controls by object name and drive them through the
// helpers here. The list is read once, in shown(), so a test makes the years it wants listed
// before calling shown(); a change made on the disk afterwards plays the part of another program.
// Answers to questions are queued in messages before the click that raises them, because the click
// returns after its message boxes are done.
class FiscalYearWindow : public CompanyYears {
protected:
    // The window as opening the company leaves it: the years listed, the
    // new-year panel hidden, shown.
    FormMenu &shown()
    {
        // The reference is good while the form is loaded. Once a year has opened or the user has
        // gone back, and the deferred deletes have been sent, the form is gone, and a test that
        // needs the window again must call shown() again.
        FormMenu &w = forms::form<FormMenu>();
        // The lines go in in the order of the company's list, and the tests select by that
        // position: with 2007 and 2008 created in turn, index 1 is 2008.
        for (const QString &year : listedYears())
            child<forms::ListBox>(&w, "ListExercicis")->addItem(year);
        // Hidden before the window is shown, because Qt shows a form's children along with it
        // unless they were hidden explicitly.
        child<QGroupBox>(&w, "FrameAlta")->hide();
        w.showForm();
        return w;
    }
    static void click(FormMenu &w, const char *bar, const char *key)
    {
        // The action is found by its key and not by its caption, which changes with the language.
        // Triggering it directly moves no focus, so a box being edited does not get the leaving
        // step that a Tab would give it.
        child<QAction>(child<QToolBar>(&w, bar), key)->trigger();
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        // The focused widget is asked for twice on purpose: Tab moves the focus on the press, and
        // the release then belongs to the new widget, as with a real keyboard. Some widget must
        // have the focus, which is why the tests that use this wait for the window to be active
        // first.
        QTest::keyPress(QApplication::focusWidget(), k, mods);
        QTest::keyRelease(QApplication::focusWidget(), k, mods);
    }
    // Sends the text key by key, so a box's handling of single keys takes part. The setText used
    // elsewhere puts the whole text in at once and skips that handling.
    static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static QStringList entries(const FormMenu &w)
    {
        // Reads the lines of the control, not the company's file. Comparing this with
        // listedYears() shows whether the window and the disk agree, and a duplicated year appears
        // twice.
        QStringList out;
        for (int i = 0; i < child<forms::ListBox>(&w, "ListExercicis")->count(); ++i)
            out << child<forms::ListBox>(&w, "ListExercicis")->lineText(i);
        return out;
    }
    // The panel filled as the user would, then saved.
    void save(FormMenu &w, const char *year)
    {
        // Nuevo puts the default rates back, so a year saved through here differs from the
        // defaults in its year text alone. A test that wants another rate has to go through the
        // panel's steps itself, as the one saving 18 does.
        click(w, "Toolbar3", "Nuevo");
        child<QLineEdit>(&w, "txtExercici")->setText(QString::fromLatin1(year));
        click(w, "Toolbar1", "Guardar");
    }

    // Takes the place of the real message boxes: it keeps the text and style of each one shown and
    // hands back the queued answers. Checking the number of messages therefore also proves that no
    // further question was asked.
    forms::test::MsgBoxRecorder messages;
};

TEST_F(FiscalYearWindow, LoadShowsTheCompanyAndTheCaptions)
{
    FormMenu &w = shown();
    // Activation comes from the window system some time after the window is shown, and the version
    // label is tied to it, so the test waits before reading any label.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(child<QLabel>(&w, "lblEmpresa")->text(), QStringLiteral("Ferretería Puig S.L."));
    EXPECT_EQ(child<QLabel>(&w, "lblNIF")->text(), QStringLiteral("12345678Z"));
    // Just the tail is compared: what stands before it is the fixture's base folder, which is not
    // a fixed text.
    EXPECT_TRUE(child<QLabel>(&w, "lblDirectori")->text().endsWith(QStringLiteral("Kestlo/LLibres/12345678.EMP/")));
    EXPECT_EQ(child<QLabel>(&w, "lbl_titol")->text(), QStringLiteral("ADMINISTRACION DE EJERCICIOS"));
    EXPECT_EQ(child<QGroupBox>(&w, "frm_infoexercicis")->title(), QStringLiteral("LISTA DE EJERCICIOS"));
    EXPECT_EQ(child<QLabel>(&w, "Label8", 1)->text(), QStringLiteral("Tipo IVA (D)"));
    EXPECT_EQ(child<QLabel>(&w, "Label1")->text(), QStringLiteral("Tipo IVA (C)"));
    QStringList buttons;
    // Keys and captions differ: the key Cancela reads Volver on this toolbar and leads back to the
    // company selection, while the Cancela of Toolbar1 closes the new-year panel.
    for (const char *k : {"Nuevo", "Abrir", "Eliminar", "Ayuda", "Cancela"})
        buttons << child<QAction>(child<QToolBar>(&w, "Toolbar3"), k)->text();
    EXPECT_EQ(buttons,
        (QStringList {QStringLiteral("Nuevo"), QStringLiteral("Abrir"), QStringLiteral("Eliminar"),
            QStringLiteral("Ayuda"), QStringLiteral("Volver")}));
    EXPECT_FALSE(child<QGroupBox>(&w, "FrameAlta")->isVisible());
    // Built from programVersion() so that a new version number does not break the test.
    const QString version = QStringLiteral("Velmora - ") + shell::programVersion();
    EXPECT_EQ(child<QLabel>(&w, "lblVersio")->text(), version);
    // Activated again (after a message, say): the version is not added twice.
    QWidget other;
    // A second window has to take the activation before the first can be activated anew. Both
    // waits are needed, since without them the label could be read before the second activation
    // has arrived and the check would pass without testing it.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(child<QLabel>(&w, "lblVersio")->text(), version);
}

TEST_F(FiscalYearWindow, NewShowsThePanelWithTheDefaults)
{
    FormMenu &w = shown();
    click(w, "Toolbar3", "Nuevo");
    EXPECT_TRUE(child<QGroupBox>(&w, "FrameAlta")->isVisible());
    // The proposed year follows the clock, so the expected text is computed here and not written
    // out.
    EXPECT_EQ(child<QLineEdit>(&w, "txtExercici")->text(), QString::number(QDate::currentDate().year()));
    QStringList rates;
    // The order of the boxes is the order of the expected string: three IVA rates 21 10 4, three
    // RE rates 5,2 1,4 0,5, then the four IVAs rates 21 10 4 4,5. A box moved in this list must
    // move there too.
    for (QLineEdit *box : {child<QLineEdit>(&w, "txtIVA1"), child<QLineEdit>(&w, "txtIVA2"),
             child<QLineEdit>(&w, "txtIVA3"), child<QLineEdit>(&w, "txtRE1"), child<QLineEdit>(&w, "txtRE2"),
             child<QLineEdit>(&w, "txtRE3"), child<QLineEdit>(&w, "txtIVAs1"), child<QLineEdit>(&w, "txtIVAs2"),
             child<QLineEdit>(&w, "txtIVAs3"), child<QLineEdit>(&w, "txtIVAs4")})
        rates << box->text();
    EXPECT_EQ(rates.join(u' '), QStringLiteral("21 10 4 5,2 1,4 0,5 21 10 4 4,5"));
    EXPECT_EQ(child<forms::ComboBox>(&w, "cmbMoneda")->currentText(), QStringLiteral("Euros"));
    EXPECT_TRUE(child<QRadioButton>(&w, "Option1")->isChecked());

    // The arrows step the typed year by one: from 2008 one step up gives 2009, and two steps down
    // from there give 2007.
    child<QLineEdit>(&w, "txtExercici")->setText(QStringLiteral("2008"));
    QTest::mouseClick(child<QToolButton>(&w, "UpDownUp"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(&w, "txtExercici")->text(), QStringLiteral("2009"));
    QTest::mouseClick(child<QToolButton>(&w, "UpDownDown"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(&w, "UpDownDown"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(&w, "txtExercici")->text(), QStringLiteral("2007"));
    // A text that is no number has no next year, so the arrow leaves it as it was instead of
    // replacing it with a number.
    child<QLineEdit>(&w, "txtExercici")->setText(QStringLiteral("año"));
    QTest::mouseClick(child<QToolButton>(&w, "UpDownUp"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(&w, "txtExercici")->text(), QStringLiteral("año"));

    // The business type is kept from one showing of the panel to the next; the rates are not.
    QTest::mouseClick(child<QRadioButton>(&w, "OpBotiga"), Qt::LeftButton);
    child<QLineEdit>(&w, "txtIVA1")->setText(QStringLiteral("21"));
    // Cancelling closes the panel without asking. The check at the end of the test, that no
    // message was recorded, covers this click as well as the arrows.
    click(w, "Toolbar1", "Cancela");
    EXPECT_FALSE(child<QGroupBox>(&w, "FrameAlta")->isVisible());
    click(w, "Toolbar3", "Nuevo");
    EXPECT_TRUE(child<QRadioButton>(&w, "OpBotiga")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&w, "txtIVA1")->text(), QStringLiteral("21"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(FiscalYearWindow, TheTypingOrderOfThePanel)
{
    FormMenu &w = shown();
    click(w, "Toolbar3", "Nuevo");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    child<QLineEdit>(&w, "txtExercici")->setFocus();
    // Fourteen names are compared: the starting box plus one for each of the thirteen Tabs. The
    // rates are visited in pairs, txtIVA1 then txtRE1 and so on, the business type takes a single
    // stop, and the last Tab leaves the panel for the list of years.
    QStringList order {QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 13; ++i) {
        key(Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order.join(u' '),
        QStringLiteral("txtExercici Option1 txtIVA1 txtRE1 txtIVA2 txtRE2 txtIVA3 txtRE3 "
                       "txtIVAs1 txtIVAs2 txtIVAs3 txtIVAs4 cmbMoneda ListExercicis"));
}

TEST_F(FiscalYearWindow, RateBoxesTakeTheDecimalMarkAndRefuseEmptyAndZeroRates)
{
    // 44 is the character code of the comma. With it as decimal mark, the point typed in 5.2
    // arrives in the box as 5,2.
    shell::app().ui.SeparadorDecimal = 44;
    FormMenu &w = shown();
    click(w, "Toolbar3", "Nuevo");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    child<QLineEdit>(&w, "txtRE3")->setFocus();
    child<QLineEdit>(&w, "txtRE3")->clear();
    type(QStringLiteral("5.2"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtRE3")->text(), QStringLiteral("5,2"));
    // The x would make the text 5,2x. The box does not merely refuse the key, it loses the amount
    // typed before it as well.
    type(QStringLiteral("x"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtRE3")->text(), QString()); // no amount: emptied
    key(Qt::Key_Tab);
    EXPECT_EQ(child<QLineEdit>(&w, "txtRE3")->text(), QStringLiteral("0")); // left empty: zero

    child<QLineEdit>(&w, "txtExercici")->setText(QStringLiteral("2008"));
    // The zero left in txtRE3 is enough to refuse the year, although the message speaks of IVA.
    // One recorded message means that the rates are checked before the user is asked to confirm.
    click(w, "Toolbar1", "Guardar");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Los tipos de IVA vigentes no pueden ser 0%"));
    EXPECT_EQ(messages.messages()[0].style, vbCritical);
    EXPECT_FALSE(child<QGroupBox>(&w, "FrameAlta")->isVisible()); // the panel closes all the same
    EXPECT_FALSE(fs::exists(yearDir("2008")));
    EXPECT_TRUE(entries(w).isEmpty());

    // The toolbar's save takes no focus: a box emptied and never left holds "", which is no rate either.
    for (const char *typed : {"", "-", "0,0", "-4"}) {
        // Each round starts from a reopened panel, because a refusal closes it. Nuevo also
        // restores the other rates, so txtIVA1 is the one value at fault: empty, a lone sign, zero
        // written with decimals, and a negative rate.
        messages.clear();
        click(w, "Toolbar3", "Nuevo");
        child<QLineEdit>(&w, "txtIVA1")->setFocus();
        // Set while the box keeps the focus, so the step that turns an empty box into 0 on leaving
        // does not run, and the save meets the raw text.
        child<QLineEdit>(&w, "txtIVA1")->setText(QString::fromLatin1(typed));
        child<QLineEdit>(&w, "txtExercici")->setText(QStringLiteral("2008"));
        click(w, "Toolbar1", "Guardar");
        EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Los tipos de IVA vigentes no pueden ser 0%")})
            << typed;
    }
    // Neither the year's folder nor its settings file may appear: the refusal has to come before
    // the first write.
    EXPECT_FALSE(fs::exists(yearDir("2008")));
    EXPECT_FALSE(fs::exists(companyDir / "2008.DAT"));
    EXPECT_TRUE(entries(w).isEmpty());
}

// 2008 holds an invoice of a client its register no longer has: 2009,
// made from it, is whole, and its closing word says so, naming what its
// balances leave to be carried by hand and why, never as a failure.
TEST_F(FiscalYearWindow, AWholeYearWhoseBalancesLeaveARowOutSaysItWasMadeAndNamesTheRow)
{
    ASSERT_TRUE(create("2008").listed);
    // No client is ever added to 2008, so the number 7 used below belongs to nobody in its
    // register. That is what keeps its balance from being carried into 2009.
    setUpTreasury("2008");
    {
        // The inner block closes the database before the window makes 2009 from these files.
        dao::Database frasout = dao::Database::open(yearFile("2008", "FrasOUT.mdb"));
        testsupport::writeByHand(frasout,
            QStringLiteral("INSERT INTO FrasOut (Ordre, data, Descripcio, Client, TOTAL) VALUES (1, "
                           "'2008-05-01', 'F-7', 7, ?)"),
            {amount("50")});
    }
    // Same order number, client and amount as the invoice above, so the treasury follows it and
    // 2008 closes with 50,00 for client 7, the sum the closing word must name.
    owed("2008", true, 1, 7, "50");
    FormMenu &w = shown();
    messages.answer(vbYes);
    save(w, "2009");
    // The first message is the question whether the data are right, the second the closing word.
    // Its information style sets it apart from the exclamation used for a year that could not be
    // completed.
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text,
        QStringLiteral("El ejercicio 2009 se ha creado completo, pero los saldos iniciales de sus clientes y "
                       "proveedores no cuentan lo siguiente:\n- ningún saldo de cliente cuenta lo que el ejercicio "
                       "2008 cierra para el cliente nº 7 del ejercicio 2008 (50,00): los clientes de su ejercicio ya "
                       "no tienen su número. Cuéntelo a mano en el saldo del cliente que corresponda."));
    EXPECT_EQ(messages.messages()[1].style, forms::vbInformation);
    EXPECT_EQ(entries(w), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
    // The remark about the balance must not leave the year marked as unfinished, so its state is
    // read from the folder as well.
    EXPECT_EQ(shell::yearState(yearDir("2009")), shell::YearState::Whole);
}

// 2008 also holds an invoice of that client that no treasury followed:
// the year's one closing word names it too, with why and what it leaves
// out of the client's close, apart from what is to be carried by hand.
TEST_F(FiscalYearWindow, TheClosingWordNamesTheInvoicesTheLastYearsLedgerListsAndTheNewYearDoesNotOpenAt)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    {
        dao::Database frasout = dao::Database::open(yearFile("2008", "FrasOUT.mdb"));
        // Two invoices for client 7: number 1, F-7, of 50 and number 2, F-8, of 30. The receivable
        // written afterwards matches the first alone.
        for (const auto &[ordre, text, total] : {std::tuple {1, "F-7", "50"}, std::tuple {2, "F-8", "30"}})
            testsupport::writeByHand(frasout,
                QStringLiteral("INSERT INTO FrasOut (Ordre, data, Descripcio, Client, TOTAL) VALUES (?, "
                               "'2008-05-01', ?, 7, ?)"),
                {ordre, QString::fromLatin1(text), amount(total)});
    }
    // With the 50 of invoice 1 owed and nothing recorded for invoice 2, the message has two parts:
    // 50,00 to be carried by hand, and 30,00 left outside the balance because no receivable or
    // collection exists for F-8.
    owed("2008", true, 1, 7, "50");
    FormMenu &w = shown();
    messages.answer(vbYes);
    save(w, "2009");
    // Still two messages, the question and one closing word: both findings share a single box,
    // separated by a blank line.
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text,
        QStringLiteral("El ejercicio 2009 se ha creado completo, pero los saldos iniciales de sus clientes y "
                       "proveedores no cuentan lo siguiente:\n- ningún saldo de cliente cuenta lo que el ejercicio "
                       "2008 cierra para el cliente nº 7 del ejercicio 2008 (50,00): los clientes de su ejercicio ya "
                       "no tienen su número. Cuéntelo a mano en el saldo del cliente que corresponda.\n\nLos saldos "
                       "iniciales del ejercicio 2009 no cuentan esta factura del ejercicio 2008, que su extracto de "
                       "cuentas lista: la tesorería nunca la siguió y no es deuda de nadie. Esto es lo que deja "
                       "fuera del saldo:\n- cliente nº 7 del ejercicio 2008: 30,00 fuera de su saldo, por "
                       "la factura 2 «F-8», de 30,00, sin recibo en cartera ni cobro en ningún ejercicio (se guardó "
                       "con la tesorería desactivada o se sacó de la cartera)"));
    EXPECT_EQ(messages.messages()[1].style, forms::vbInformation);
    EXPECT_EQ(entries(w), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
}

TEST_F(FiscalYearWindow, SavingAsksThenCreatesAndRefusesAListedYear)
{
    FormMenu &w = shown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Answering No must leave no trace of the year. The same year is then saved with Yes, which
    // would fail if the first attempt had left its folder behind.
    messages.answer(vbNo);
    save(w, "2008");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Compruebe los datos del nuevo ejercicio. ¿Son Correctos?"));
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    EXPECT_FALSE(fs::exists(yearDir("2008")));

    messages.clear();
    messages.answer(vbYes);
    // The panel is filled step by step here, since the rate has to change between opening it and
    // saving, which save() does not allow.
    click(w, "Toolbar3", "Nuevo");
    child<QLineEdit>(&w, "txtExercici")->setText(QStringLiteral("2008"));
    child<QLineEdit>(&w, "txtIVA1")->setText(QStringLiteral("18"));
    click(w, "Toolbar1", "Guardar");
    // The question is the single message: a year made without anything to report is not announced,
    // it just appears in the list.
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2008")});
    EXPECT_EQ(listedYears(), QStringList {QStringLiteral("2008")});
    // The rate reaches the settings file as typed, 18, and not as the default 21. The box itself
    // is back at the default once the year is saved.
    EXPECT_EQ(shell::readYearSettings(companyDir, QStringLiteral("2008"))->ivaVendes[0], QStringLiteral("18"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtIVA1")->text(), QStringLiteral("21")); // the defaults again
    EXPECT_FALSE(child<QGroupBox>(&w, "FrameAlta")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ListBox>(&w, "ListExercicis"));

    messages.clear();
    // This time the year is among the window's own lines, so it is refused before the question,
    // and the existing line is selected to show the user where it is.
    save(w, "2008");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("El ejercicio ya existe. "));
    EXPECT_EQ(messages.messages()[0].style, vbCritical);
    EXPECT_EQ(child<forms::ListBox>(&w, "ListExercicis")->listIndex(), 0);
    EXPECT_EQ(listedYears(), QStringList {QStringLiteral("2008")});
}

TEST_F(FiscalYearWindow, AYearTextThatIsNoYearIsRefused)
{
    FormMenu &w = shown();
    // Taken after the window is shown, so that the later comparison covers the saves and nothing
    // else.
    const auto before = snapshot(base);
    // The text becomes part of folder and file names such as 2008.DAT, so four digits are demanded
    // and length is not enough: 20-8 and ../x have four characters but are refused, as are the two
    // digits of 08, the slash in 2008/ and an empty box.
    for (const char *text : {"08", "20-8", "../x", "2008/", ""}) {
        messages.clear();
        save(w, text);
        // One message and no answer queued: the year's text is checked before the user is asked to
        // confirm.
        ASSERT_EQ(messages.messages().size(), 1u) << text;
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("El año del ejercicio debe tener cuatro cifras. "));
        EXPECT_EQ(messages.messages()[0].style, vbCritical);
    }
    EXPECT_EQ(snapshot(base), before);
}

TEST_F(FiscalYearWindow, AYearThatCouldNotBeCreatedIsToldAndNotListed)
{
    // A folder stands where the settings file should go, and the folder inside it keeps it from
    // being replaced or removed as an empty one could be.
    fs::create_directories(companyDir / "2009.DAT" / "dentro"); // no settings file can be written there
    FormMenu &w = shown();
    const auto before = snapshot(base);
    messages.answer(vbYes);
    save(w, "2009");
    ASSERT_EQ(messages.messages().size(), 2u);
    // Just the beginning is compared, up to the name of the file that failed. When the check
    // fails, the whole text is printed.
    EXPECT_TRUE(messages.messages()[1].text.startsWith(
        QStringLiteral("No se ha podido crear el ejercicio: \nEjercicio 2009: Error en 2009.DAT: ")))
        << messages.messages()[1].text.toStdString();
    EXPECT_EQ(messages.messages()[1].style, vbCritical);
    EXPECT_TRUE(entries(w).isEmpty());
    // What had been made of the year before the failure has been taken away again, so the
    // company's folder is exactly as it was.
    EXPECT_EQ(snapshot(base), before);
}

// The year exists on the disk though the window did not list it when it was
// shown (another program made it, or a year's folder was left unlisted):
// refused naming it, nothing written, the list as the company's now stands.
TEST_F(FiscalYearWindow, AYearThatExistsOnTheDiskIsRefusedWhateverTheWindowListed)
{
    FormMenu &w = shown();
    ASSERT_TRUE(create("2009").listed); // by another program, after the window was shown
    // A bare folder with the year's name, without a settings file or a line in the list.
    fs::create_directories(yearDir("2010"));
    const auto before = snapshot(base);
    for (const char *year : {"2009", "2010"}) {
        messages.clear();
        messages.answer(vbYes);
        save(w, year);
        // Two messages, unlike the refusal of a year the window lists: its own lines do not hold
        // this year, so the question is asked, and the refusal comes from what is found on the
        // disk when the year is about to be made.
        ASSERT_EQ(messages.messages().size(), 2u) << year;
        // A folder that is no listed year: where it is, and how to go on.
        const QString expected = QLatin1String(year) == QLatin1String("2009")
            ? str(128) + str(shell::YearAlreadyListed).arg(QLatin1String(year))
            : QString::fromUtf8("El ejercicio ya existe. La carpeta del ejercicio 2010 ya existe en la carpeta de la "
                                "empresa (%1). No se ha creado nada ni se ha cambiado esa carpeta: para crear el "
                                "ejercicio, mueva esa carpeta a otro lugar o cámbiele el nombre y vuelva a crearlo.")
                  .arg(text::pathText(text::resolvePath(yearDir("2010"))));
        EXPECT_EQ(messages.messages()[1].text, expected);
        EXPECT_EQ(messages.messages()[1].style, vbCritical);
    }
    EXPECT_EQ(snapshot(base), before);
    // 2009 has joined the window's list because the company lists it. 2010 has not, since a folder
    // alone does not make a listed year.
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2009")});
}

TEST_F(FiscalYearWindow, WhatKeptAYearFromBeingMadeReadsInTheInterfaceLanguage)
{
    // The language is set before the window is made, so its texts and the messages that follow are
    // in Catalan.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    fs::create_directories(companyDir / "2009.DAT" / "dentro");
    FormMenu &w = shown();
    messages.answer(vbYes);
    save(w, "2009");
    ASSERT_EQ(messages.messages().size(), 2u);
    // The comparison runs on into the reason, that the file cannot be written. So the cause of the
    // failure is translated too, and not just the sentence that introduces it.
    EXPECT_TRUE(messages.messages()[1].text.startsWith(
        QString::fromUtf8("No s'ha pogut crear l'exercici: \nExercici 2009: Error a 2009.DAT: no s'hi pot escriure")))
        << messages.messages()[1].text.toStdString();
}

TEST_F(FiscalYearWindow, AnIncompleteYearIsListedAndTold)
{
    // Without the template chart the year is made, but its accounts are empty.
    shell::app().folders.shipped = base / "no program folder";
    // The folder the program's own files come from now points to a place that does not exist, so
    // the copy of the templates fails after the year itself has been made.
    FormMenu &w = shown();
    messages.answer(vbYes);
    save(w, "2009");
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.messages()[1].text.startsWith(
        QStringLiteral("El ejercicio se ha creado, pero no se ha podido completar: \nCopia_Plantilles_Exercici: ")));
    // An exclamation and not a critical message: the year exists and is listed, in contrast to the
    // failed creation above, which leaves nothing.
    EXPECT_EQ(messages.messages()[1].style, vbExclamation);
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2009")});
}

TEST_F(FiscalYearWindow, DeletingAnEmptyYearAsksOnceAndTouchesNothingElse)
{
    ASSERT_TRUE(create("2007").listed);
    ASSERT_TRUE(create("2008").listed);
    // Both years get a treasury, and the single question asked below shows that this alone does
    // not make a year count as holding data.
    setUpTreasury("2007");
    setUpTreasury("2008");
    // The process's working folder holds files that must stay where they are.
    const fs::path elsewhere = base / "elsewhere";
    fs::create_directories(elsewhere);
    // The file has the name of one of a year's own databases. A deletion that worked with names
    // relative to the current folder would take this one.
    writeBytes(elsewhere / "gest.mdb", "not this one");
    const fs::path cwd = fs::current_path();
    // The working folder belongs to the whole process. It is put back right after the click and
    // before the first ASSERT, because a failing ASSERT leaves the test at once and later tests
    // would run from the wrong folder.
    fs::current_path(elsewhere);

    auto before = snapshot(base);
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    // Noted before the folder is restored, to prove that the deletion itself did not change it.
    const fs::path stillIn = fs::current_path();
    fs::current_path(cwd);

    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Se eliminará el ejercicio. ¿Esta seguro/a?"));
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    EXPECT_EQ(stillIn, elsewhere);
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2007")});

    // What went: the year's files, its settings file; the list rewritten with
    // its copy kept, the company's record of its years without it.
    auto after = snapshot(base);
    // Takes out of the earlier picture what is expected to go or change, so that the rest can be
    // compared whole. erase returns the next element, hence the step forward in the other branch
    // only.
    for (auto it = before.begin(); it != before.end();) {
        const std::string &name = it->first;
        // A search starting at position 0 tests for a prefix. This one covers the folder 2008 with
        // its contents and also 2008.DAT beside it.
        const bool yearFileGone = name.rfind("Kestlo/LLibres/12345678.EMP/2008", 0) == 0;
        if (yearFileGone || name == "Kestlo/LLibres/12345678.EMP/exercici.LST"
            || name == "Kestlo/LLibres/12345678.EMP/cartera.mdb")
            it = before.erase(it);
        else
            ++it;
    }
    // The database changes in its bytes, so it is left out of both pictures, and the record of the
    // years is read and checked instead.
    after.erase("Kestlo/LLibres/12345678.EMP/cartera.mdb");
    const std::optional<std::vector<store::RecordedYear>> recorded = store::companyYears(companyDir);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->size(), 1u);
    EXPECT_EQ(recorded->front().year, QStringLiteral("2007"));
    EXPECT_EQ(bytesOf(companyDir / "exercici.LST"), "\"2007\",\"Euros\"\r\n");
    // The copy holds the list as it was before the rewrite, still with 2008, while the list itself
    // has 2007 alone. Each line has the year and its currency in quotes and ends in CR LF.
    EXPECT_EQ(bytesOf(companyDir / "exercici.cop"), "\"2007\",\"Euros\"\r\n\"2008\",\"Euros\"\r\n");
    after.erase("Kestlo/LLibres/12345678.EMP/exercici.LST");
    after.erase("Kestlo/LLibres/12345678.EMP/exercici.cop");
    // Whatever else was removed, altered or added anywhere under the base folder, the working
    // folder's gest.mdb included, would make the two pictures differ.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(yearDir("2008")));
}

// A year folder holding a folder of its own is no folder the program made:
// the year is not deleted, and the user is told what to move.
TEST_F(FiscalYearWindow, AYearFolderHoldingAFolderIsNotDeleted)
{
    ASSERT_TRUE(create("2008").listed);
    // The inner folder holds a file of the user's. Deleting the year's folder with its contents
    // would take it along.
    fs::create_directories(yearDir("2008") / "notes");
    writeBytes(yearDir("2008") / "notes" / "kept.txt", "kept");
    const auto before = snapshot(base);
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text,
        QStringLiteral(
            "No se elimina el ejercicio 2008: su carpeta contiene otras carpetas (notes), que el programa no "
            "crea. Muévalas a otro lugar y vuelva a eliminar el ejercicio. No se ha eliminado nada."));
    EXPECT_EQ(messages.messages()[1].style, vbCritical);
    // The folder is looked through before the first file is removed. A refusal halfway would leave
    // a year without some of its databases.
    EXPECT_EQ(snapshot(base), before);
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2008")});
}

// While another program has the year open nothing is asked nor deleted;
// what could not be removed keeps the year listed and is told.
TEST_F(FiscalYearWindow, AYearOpenElsewhereOrNotWhollyRemovedStaysListed)
{
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    const auto before = snapshot(base);
    {
        // The shared use lasts as long as this object, so the click has to stay inside the block.
        // No answer is queued, and the refusal is the single message: the use of the folder is
        // checked before the question.
        const dao::FolderUse::Taking open = dao::FolderUse::take(yearDir("2008"), dao::FolderUse::Mode::Shared);
        click(w, "Toolbar3", "Eliminar");
    }
    EXPECT_EQ(messages.texts(),
        QStringList {
            QStringLiteral("No se puede eliminar el ejercicio 2008: otro programa lo tiene abierto. Ciérrelo en "
                           "ese programa (vuelva a la selección de empresa) y elimínelo después.")});
    EXPECT_EQ(snapshot(base), before);

    // A file another program puts in the folder as its files go keeps it.
    messages.clear();
    // The hook runs in the middle of the deletion, when the year's files are gone and its folder
    // is not. The file written there keeps the folder from being removed, which gives a deletion
    // stopped at a known point.
    shell::setYearDeletionHook([](shell::YearDeletionStep step, const fs::path &folder) {
        if (step == shell::YearDeletionStep::FilesRemoved)
            writeBytes(folder / "intruso.txt", "x");
    });
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    // Taken off at once, or the second deletion further down would be disturbed in the same way.
    shell::setYearDeletionHook(nullptr);
    ASSERT_EQ(messages.messages().size(), 2u);
    const QString told = messages.messages()[1].text;
    EXPECT_TRUE(told.startsWith(str(shell::YearNotWhollyDeleted).arg(QStringLiteral("2008")) + QLatin1Char('\n')))
        << told.toStdString();
    // The error names .2008.eliminando and not 2008: the folder bears that name while it is being
    // deleted.
    EXPECT_TRUE(told.contains(QStringLiteral("Error en .2008.eliminando: "))) << told.toStdString();
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2008")});
    // The settings file outlives the databases, and the year keeps its line in the list, so the
    // user can select it and delete it again.
    EXPECT_TRUE(fs::exists(companyDir / "2008.DAT"));
    EXPECT_FALSE(fs::exists(yearFile("2008", "gest.mdb")));

    // Never opened so; deleting again finishes: the year leaves the list with
    // what was left of its folder, and a settings file that would not go is told.
    messages.clear();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    click(w, "Toolbar3", "Abrir");
    EXPECT_EQ(messages.texts(), QStringList {str(shell::YearIncomplete).arg(QStringLiteral("2008"))});
    fs::remove(companyDir / "2008.DAT");
    // A settings path that is a folder with something in it cannot be removed. The year now leaves
    // the list nonetheless, and the message is an exclamation that names 2008.DAT as left over.
    fs::create_directories(companyDir / "2008.DAT" / "dentro");
    messages.clear();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.messages()[1].text.startsWith(
        str(shell::YearDeletedWithLeftovers).arg(QStringLiteral("2008")) + QStringLiteral("\nError en 2008.DAT: ")))
        << messages.messages()[1].text.toStdString();
    EXPECT_EQ(messages.messages()[1].style, vbExclamation);
    EXPECT_FALSE(fs::exists(yearDir("2008")));
    EXPECT_TRUE(entries(w).isEmpty());
}

// A year whose folder was moved by hand while its receivables stand: told
// where it was looked for, never opened. Its deletion asks, alone, whether
// to take it off the company, naming what goes and where its folder was
// looked for, No by default: No changes nothing; Yes takes it off the list
// with its settings and receivable, the list shown again.
TEST_F(FiscalYearWindow, AYearWhoseFolderWasMovedIsLetGoOnlyAtTheUsersWord)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_TRUE(create("2009").listed);
    setUpTreasury("2008");
    {
        dao::Database cartera = dao::Database::open(companyDir / "cartera.mdb");
        testsupport::writeByHand(cartera,
            QStringLiteral("INSERT INTO cartera (In_Out, Ejercicio, FrasOut, cliente, Total) VALUES "
                           "('Out', '2008', 1, 1, 1210000)"));
    }
    // The folder leaves the company but stays under the base folder, so the snapshots below would
    // also show any change to its files.
    fs::rename(yearDir("2008"), base / "2008 en otro disco");
    FormMenu &w = shown();
    const auto before = snapshot(base);
    // The path where the program looks, not the one the folder was moved to. Both the refusal to
    // open and the question must show it.
    const QString lookedIn = text::pathText(yearDir("2008"));

    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    click(w, "Toolbar3", "Abrir");
    EXPECT_EQ(messages.texts(), QStringList {str(shell::YearFolderMissing).arg(QStringLiteral("2008"), lookedIn)});
    messages.clear();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    messages.answer(vbNo);
    click(w, "Toolbar3", "Eliminar");
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString question = messages.messages()[0].text;
    // The counts come from the company's common files, which can be read although the year cannot:
    // the one row put in cartera gives 1 receivable and 0 payable, and there are no invoicing
    // documents.
    EXPECT_EQ(question,
        QStringLiteral("El ejercicio 2008 no está en su sitio: no se encuentra su carpeta, o le falta alguno de sus "
                       "ficheros (se ha buscado en %1), y no se puede leer nada de él. Si se ha perdido para siempre, "
                       "se puede quitar de la empresa: se quitan su entrada en la lista de ejercicios y su "
                       "configuración, y de los ficheros comunes de la empresa:\n"
                       "- 1 recibo por cobrar y 0 por pagar de la cartera\n"
                       "- 0 documentos de facturación, con 0 líneas, y 0 filas de su numeración\n\n")
                .arg(lookedIn)
            + str(shell::LetGoQuestion));
    // The second button, No, is the default, so pressing Return without reading does not take the
    // year off the company.
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion + forms::vbDefaultButton2);
    EXPECT_EQ(snapshot(base), before);
    EXPECT_EQ(entries(w), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));

    messages.clear();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    // The same question, word for word, and no message after it: a let-go that took everything is
    // not announced.
    EXPECT_EQ(messages.texts(), QStringList {question});
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2009")});
    EXPECT_EQ(listedYears(), QStringList {QStringLiteral("2009")});
    EXPECT_FALSE(fs::exists(companyDir / "2008.DAT"));
    // The row is gone from the database shared by the years, so no receivable is left pointing to
    // a year the company no longer has.
    EXPECT_EQ(dao::Database::open(companyDir / "cartera.mdb")
                  .scalar(QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = '2008'"))
                  .toLong(),
        0);
    EXPECT_TRUE(fs::exists(base / "2008 en otro disco" / "FrasOUT.mdb")) << "nothing of its folder touched";
}

// A let-go whose settings file will not go: the year leaves the company all
// the same, the user told what is left and that the next deletion takes it;
// deleting another year then does.
TEST_F(FiscalYearWindow, ALetGoThatCouldNotTakeEverythingSaysWhenTheRestGoes)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_TRUE(create("2009").listed);
    ASSERT_TRUE(create("2010").listed);
    fs::rename(yearDir("2008"), base / "2008 en otro disco");
    fs::remove(companyDir / "2008.DAT");
    // The folder inside keeps 2008.DAT from being removed, so this let-go is bound to end with
    // something left over.
    fs::create_directories(companyDir / "2008.DAT" / "dentro");
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    ASSERT_EQ(messages.messages().size(), 2u);
    const QString told = messages.messages()[1].text;
    EXPECT_TRUE(told.startsWith(
        str(shell::YearDeletedWithLeftovers).arg(QStringLiteral("2008")) + QStringLiteral("\nError en 2008.DAT: ")))
        << told.toStdString();
    // The message has three parts: the heading with the year, the error for 2008.DAT, and after a
    // blank line the sentence on when the rest goes.
    EXPECT_TRUE(told.endsWith(QStringLiteral("\n\n") + str(shell::LetGoFinishedLater).arg(QStringLiteral("2008"))))
        << told.toStdString();
    EXPECT_EQ(entries(w), (QStringList {QStringLiteral("2009"), QStringLiteral("2010")}));
    // The mark stays on the disk while something of the year remains. The year is no longer in the
    // list, so the mark is the trace of the unfinished let-go.
    EXPECT_TRUE(fs::exists(shell::letGoMark(companyDir, QStringLiteral("2008"))));

    fs::remove_all(companyDir / "2008.DAT");
    fs::create_directories(companyDir / "2008.DAT"); // an empty folder of its name goes as a file would
    messages.clear();
    // The list is now 2009 and 2010, so index 1 is 2010. Deleting it also finishes the let-go of
    // 2008: its settings path and its mark are both gone afterwards.
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2009")});
    EXPECT_FALSE(fs::exists(companyDir / "2008.DAT"));
    EXPECT_FALSE(fs::exists(shell::letGoMark(companyDir, QStringLiteral("2008"))));
    EXPECT_TRUE(fs::exists(base / "2008 en otro disco" / "FrasOUT.mdb")) << "nothing of its folder touched";
}

// A year another program deleted, still listed here: told as gone, and the
// list shown as it is now.
TEST_F(FiscalYearWindow, AYearDeletedElsewhereIsToldGoneAndTheListShownAgain)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_TRUE(create("2009").listed);
    FormMenu &w = shown();
    // Called directly and after the window was shown, as another program would do it, so the
    // window still has the line of 2009.
    ASSERT_EQ(
        shell::deleteFiscalYear(companyDir, QStringLiteral("2009")).outcome, shell::YearDeletion::Outcome::Deleted);
    const auto before = snapshot(base);
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    click(w, "Toolbar3", "Eliminar");
    // No question comes first, since asking about a year that no longer exists would be pointless,
    // and the snapshot shows that the click writes nothing.
    EXPECT_EQ(messages.texts(), QStringList {str(shell::YearGone).arg(QStringLiteral("2009"))});
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2008")});
    EXPECT_EQ(snapshot(base), before);
}

// A year whose folder is missing stops the steps that need it, told before
// anything is asked: deleting another year, which must read what every year
// collected; making the year after it, which takes its registers. So does a
// folder of a step's mark's name that no step made. Nothing changes.
TEST_F(FiscalYearWindow, AYearAwayOrAMarkOfAnothersIsToldAndNothingChanges)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_TRUE(create("2009").listed);
    // The folder remains inside the company under another name. That does not help: a year is
    // looked for at its own path alone.
    fs::rename(yearDir("2009"), companyDir / "2009 copia");
    FormMenu &w = shown();
    auto before = snapshot(base);
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    // Yes is queued, yet the refusal is the one message recorded, so the missing year is noticed
    // before the question about deleting 2008.
    EXPECT_EQ(messages.texts(),
        QStringList {str(shell::OtherYearsMissing)
                         .arg(QStringLiteral("2008"), QStringLiteral("2009"), text::pathText(yearDir("2009")))});
    messages.clear();
    messages.answer(vbYes);
    save(w, "2010");
    // Making a year asks first and looks at the previous year afterwards, so here the refusal is
    // the second message.
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text,
        QStringLiteral("No se crea el ejercicio 2010: el ejercicio anterior, 2009, del que toma los clientes, "
                       "proveedores, cuentas y bancos, no tiene su carpeta o sus ficheros (se ha buscado en %1). "
                       "Devuelva la carpeta a su sitio y vuelva a crearlo. No se ha creado nada.")
            .arg(text::pathText(yearDir("2009"))));
    EXPECT_EQ(snapshot(base), before);

    fs::rename(companyDir / "2009 copia", yearDir("2009"));
    // With 2009 back in its place, the obstacle is now a folder with the name the program uses
    // while making 2010. The note inside shows that it belongs to someone else, so it must be
    // neither used nor removed.
    fs::create_directory(companyDir / ".2010.nuevo");
    writeBytes(companyDir / ".2010.nuevo" / "notas.txt", "de Peña");
    // Taken again, because putting 2009 back and adding the foreign folder have changed the
    // picture.
    before = snapshot(base);
    messages.clear();
    messages.answer(vbYes);
    save(w, "2010");
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text,
        str(shell::YearMarkNotOurs)
            .arg(QStringLiteral(".2010.nuevo"), QStringLiteral("2010"), text::pathText(companyDir)));
    EXPECT_EQ(messages.messages()[1].style, vbCritical);
    EXPECT_EQ(snapshot(base), before);
    EXPECT_EQ(entries(w), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
}

TEST_F(FiscalYearWindow, DeletingAYearWithDataAsksTwice)
{
    ASSERT_TRUE(create("2008").listed);
    {
        dao::Database gest = dao::Database::open(yearFile("2008", "gest.mdb"));
        // One client is enough for the year to count as holding data, which brings the stronger
        // wording and the second question.
        testsupport::writeByHand(gest, QStringLiteral("INSERT INTO Clients (nom) VALUES ('Alba')"));
    }
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    const auto before = snapshot(base);
    // No to the first question ends it there: a single message, nothing changed.
    messages.answer(vbNo);
    click(w, "Toolbar3", "Eliminar");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
        QStringLiteral("El ejercicio seleccionado no está vacio y los datos se perderán. ¡ATENCION! ¿Esta seguro/a?"));
    EXPECT_EQ(snapshot(base), before);

    messages.clear();
    // The first Yes is not enough. With No to the second question the year is still whole, so
    // nothing may be removed between the two.
    messages.answer({vbYes, vbNo});
    click(w, "Toolbar3", "Eliminar");
    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(snapshot(base), before);

    messages.answer({vbYes, vbYes});
    click(w, "Toolbar3", "Eliminar");
    EXPECT_FALSE(fs::exists(yearDir("2008")));
    EXPECT_TRUE(entries(w).isEmpty());
    // After the last year goes, the list file stays with no lines in it and is not removed.
    EXPECT_EQ(bytesOf(companyDir / "exercici.LST"), ""); // present and empty: the company can now be deleted
}

// 2009's treasury holds a collection of 2008's invoice: deleting 2009 would
// leave that invoice neither owed nor collected. Refused before any
// question, naming the invoice; nothing goes.
TEST_F(FiscalYearWindow, AYearThatCollectedAnotherYearsInvoiceIsRefusedNamingIt)
{
    ASSERT_TRUE(create("2008").listed);
    ASSERT_TRUE(create("2009").listed);
    setUpTreasury("2009");
    // Brings 2009's files up to date with its treasury active, and stops the test if a step fails,
    // before any row is written by hand. The context is given str so that the upgrade can word its
    // messages.
    store::YearContext ctx = store::YearContext::forYear(yearDir("2009"));
    ctx.TresoreriaActiva = true;
    ctx.str = [](int n) { return str(n); };
    const store::Failures upgrade = store::Actualiza_Bases(ctx);
    ASSERT_TRUE(upgrade.empty()) << upgrade.front().message.toStdString();
    // Amounts in these rows are stored in ten-thousandths: 1210000 is the 121,00 that the refusal
    // shows.
    testsupport::writeByHand(dao::Database::open(yearFile("2008", "FrasOUT.mdb")),
        QStringLiteral("INSERT INTO FrasOut (Ordre, data, Client, NomClient, TOTAL, Descripcio, Grup) "
                       "VALUES (3, '2008-11-02', 7, 'Muñoz Ibáñez', 1210000, 'A-3', 700)"));
    // The collection lies in 2009's treasury but carries FrasOut 3 and Ejercicio 2008. Those two
    // values tie it to the invoice above, and they are what the deletion of 2009 has to look for.
    testsupport::writeByHand(dao::Database::open(yearFile("2009", "tesorer.mdb")),
        QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, concepto, D, Ejercicio) "
                       "VALUES ('2009-01-15', 1, 7, 3, 'N/Fra. A-3', 1210000, '2008')"));
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    const auto before = snapshot(base);
    click(w, "Toolbar3", "Eliminar");
    // The invoice is named by its text A-3, by its order number 3 as the entry, by its client and
    // by the amount collected, so the user can find it in 2008. No question precedes this.
    EXPECT_EQ(messages.texts(),
        QStringList {str(shell::YearSettlesOtherYears).arg(QStringLiteral("2009")) + QLatin1Char('\n')
            + QStringLiteral("- Ejercicio 2008: factura emitida nº A-3 (apunte 3), de Muñoz Ibáñez; cobrado: 121,00")});
    EXPECT_EQ(messages.messages()[0].style, vbCritical);
    EXPECT_EQ(snapshot(base), before);
    EXPECT_EQ(entries(w), (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
}

TEST_F(FiscalYearWindow, AYearListedTwiceGoesEntirelyAndNoSelectionDoesNothing)
{
    ASSERT_TRUE(create("2008").listed);
    // The program refuses to add a year twice, so the doubled list has to be written straight into
    // the file.
    EXPECT_FALSE(shell::appendYear(companyDir, {QStringLiteral("2008"), QStringLiteral("Euros")}));
    writeBytes(
        companyDir / "exercici.LST", "\"2008\",\"Euros\"\r\n\"2008\",\"Euros\"\r\n"); // as older programs left it
    FormMenu &w = shown();
    ASSERT_EQ(entries(w).size(), 2);
    // Nothing is selected: no message and no change.
    click(w, "Toolbar3", "Eliminar");
    EXPECT_TRUE(messages.texts().isEmpty());

    // Selecting the second of the two equal lines removes both, as they stand for one folder. A
    // line left behind would list a year without files.
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    messages.answer(vbYes);
    click(w, "Toolbar3", "Eliminar");
    EXPECT_TRUE(entries(w).isEmpty());
    EXPECT_TRUE(listedYears().isEmpty());
}

TEST_F(FiscalYearWindow, OpeningHandsOverToTheMainWindowAndTheQuickView)
{
    registerStandIns();
    ASSERT_TRUE(create("2007").listed);
    ASSERT_TRUE(create("2008").listed);
    FormMenu &w = shown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    child<forms::ListBox>(&w, "ListExercicis")->setFocus();
    // Return in the list does the same as the Abrir button.
    key(Qt::Key_Return);
    // A closed form is deleted through a posted event, which needs an event loop to arrive.
    // Sending those events by hand lets the next checks see the form gone, and w must not be used
    // after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(forms::loadedForm<FormMenu>(), nullptr);
    EXPECT_TRUE(shell::app().company.yearOpen);
    EXPECT_EQ(shell::app().company.DirExercici, yearDir("2008"));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::FiscalYear), QStringLiteral("2008"));
    // Opening a year copies it first, and the copy lands in the company's bkp folder.
    EXPECT_TRUE(fs::exists(companyDir / "bkp" / "copia_v4" / "2008" / "gest.mdb"));

    FakeFormMDI *mdi = forms::loadedForm<FakeFormMDI>();
    ASSERT_NE(mdi, nullptr);
    EXPECT_TRUE(mdi->isVisible());
    FakeVistaRapida *quick = forms::loadedForm<FakeVistaRapida>();
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick->isVisible());
    EXPECT_TRUE(quick->frameWidget()->windowState() & Qt::WindowMaximized);
    // The month locks are loaded, hidden, before the main window.
    const QList<forms::Form *> order = forms::loadedForms();
    ASSERT_NE(forms::loadedForm<shell::blockmes>(), nullptr);
    // The position in the list of loaded forms gives the order of loading. The locks have to be
    // there first, because the main window may be used as soon as it is shown.
    EXPECT_LT(order.indexOf(forms::loadedForm<shell::blockmes>()), order.indexOf(mdi));
    EXPECT_FALSE(forms::loadedForm<shell::blockmes>()->isVisible());
}

TEST_F(FiscalYearWindow, SplashZeroOpensWithoutTheQuickViewAndADoubleClickOpensToo)
{
    registerStandIns();
    // The 0 in this file turns off the quick view, and the main window opens alone.
    writeBytes(userProgramDir / "splash.cfg", "0\r\n");
    ASSERT_TRUE(create("2008").listed);
    FormMenu &w = shown();
    const QRect first = child<forms::ListBox>(&w, "ListExercicis")
                            ->visualItemRect(child<forms::ListBox>(&w, "ListExercicis")->item(0));
    // The mouse events go to the viewport, where a Qt item view receives them, and at the centre
    // of the line. The click selects the year and the double-click then opens it.
    QTest::mouseClick(child<forms::ListBox>(&w, "ListExercicis")->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(child<forms::ListBox>(&w, "ListExercicis")->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_NE(forms::loadedForm<FakeFormMDI>(), nullptr);
    EXPECT_EQ(forms::loadedForm<FakeVistaRapida>(), nullptr);
    EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2008"));
}

// A main window whose load stands for the time the opening takes: the user
// double-clicks the year again meanwhile.
class ImpatientFormMDI : public StandIn {
public:
    // Bears the name of the window it replaces.
    ImpatientFormMDI() { setObjectName(QStringLiteral("FormMDI")); }

protected:
    void onLoad() override
    {
        StandIn::onLoad();
        // The menu is looked up while the main window is loading, that is, from inside the first
        // opening. It can be absent, hence the test before use.
        if (FormMenu *menu = forms::loadedForm<FormMenu>()) {
            const QRect line = child<forms::ListBox>(menu, "ListExercicis")
                                   ->visualItemRect(child<forms::ListBox>(menu, "ListExercicis")->item(0));
            // Delivered at once, so the list's double-click handling is entered again before the
            // first opening has returned.
            QTest::mouseDClick(
                child<forms::ListBox>(menu, "ListExercicis")->viewport(), Qt::LeftButton, {}, line.center());
        }
    }
};

TEST_F(FiscalYearWindow, ASecondDoubleClickDuringTheOpeningOpensNothingAgain)
{
    registerStandIns();
    shell::registerWindow(QStringLiteral("FormMDI"), []() -> forms::Form & { return forms::form<ImpatientFormMDI>(); });
    writeBytes(userProgramDir / "splash.cfg", "0\r\n");
    ASSERT_TRUE(create("2008").listed);
    FormMenu &w = shown();
    const QRect line = child<forms::ListBox>(&w, "ListExercicis")
                           ->visualItemRect(child<forms::ListBox>(&w, "ListExercicis")->item(0));
    QTest::mouseClick(child<forms::ListBox>(&w, "ListExercicis")->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(child<forms::ListBox>(&w, "ListExercicis")->viewport(), Qt::LeftButton, {}, line.center());
    ASSERT_NE(forms::loadedForm<ImpatientFormMDI>(), nullptr);
    EXPECT_EQ(shell::app().company.DirExercici, yearDir("2008"));
    // One opening, one backup: the first copy of the year, and no second one.
    QStringList copies;
    // Lists what the openings left in the backup folder. The fixture's company starts without a
    // backup, so a second opening would show up as a further name here.
    for (const auto &e : fs::directory_iterator(companyDir / "bkp"))
        copies << QString::fromStdString(e.path().filename().string());
    EXPECT_EQ(copies, QStringList {QStringLiteral("copia_v4")});
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(FiscalYearWindow, WhatTheUpgradeCouldNotDoIsToldOnceTheYearIsOpen)
{
    registerStandIns();
    writeBytes(userProgramDir / "splash.cfg", "0\r\n");
    ASSERT_TRUE(create("2008").listed);
    // There, and no database: a folder without it would be a year away.
    fs::remove(yearFile("2008", "gest.mdb"));
    // The name is there, so the year does not count as missing, but the contents cannot be opened
    // as a database and the upgrade fails on this file.
    writeBytes(yearFile("2008", "gest.mdb"), "no es una base de datos");
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    click(w, "Toolbar3", "Abrir");

    ASSERT_NE(forms::loadedForm<FakeFormMDI>(), nullptr);
    EXPECT_TRUE(forms::loadedForm<FakeFormMDI>()->isVisible());
    // The failure does not stop the opening: the main window is visible, and one exclamation
    // follows with a general heading and, below it, the failure that mentions gest.mdb.
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString told = messages.messages()[0].text;
    EXPECT_TRUE(told.startsWith(str(7606) + QLatin1Char('\n'))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("gest.mdb"))) << told.toStdString();
    EXPECT_EQ(messages.messages()[0].style, vbExclamation);
}

// The opening of 2008 while 2007 and 2009 are away: the year opens, and one
// message names both, where each was looked for and what waits for them.
TEST_F(FiscalYearWindow, OpeningTellsTheYearsAwayInOneMessage)
{
    registerStandIns();
    for (const char *year : {"2007", "2008", "2009"})
        ASSERT_TRUE(create(year).listed);
    fs::rename(yearDir("2007"), base / "2007 en otro disco");
    // The two years are away in different ways: 2007 has no folder at its place, 2009 has one with
    // nothing in it. Both must be reported.
    fs::remove_all(yearDir("2009"));
    fs::create_directory(yearDir("2009"));
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    click(w, "Toolbar3", "Abrir");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell::app().company.yearOpen);
    ASSERT_EQ(messages.messages().size(), 1u);
    // One line for each year away, in the order of the years, then a blank line and a closing text
    // that applies to both.
    EXPECT_EQ(messages.texts().front(),
        str(shell::YearsAwayAtOpening) + QLatin1Char('\n')
            + str(shell::YearAwayLine).arg(QStringLiteral("2007"), text::pathText(yearDir("2007"))) + QLatin1Char('\n')
            + str(shell::YearAwayLine).arg(QStringLiteral("2009"), text::pathText(yearDir("2009")))
            + QStringLiteral("\n\n") + str(shell::StepsWaitingForAway));
    EXPECT_EQ(messages.messages().front().style, vbExclamation);
}

// A receivable of 2000, a year the company never had, brought by an older
// build's import that noted no currency: the opening tells it and asks the
// import's question, pesetas offered first; the answer is noted, and the
// next opening asks nothing.
TEST_F(FiscalYearWindow, OpeningAsksTheCurrencyOfAYearAnImportBroughtWithoutIt)
{
    registerStandIns();
    ASSERT_TRUE(create("2008").listed);
    setUpTreasury("2008");
    testsupport::writeByHand(dao::Database::open(companyDir / "cartera.mdb"),
        QStringLiteral("INSERT INTO cartera (In_Out, Ejercicio, FrasOut, cliente, Total) VALUES ('Out', "
                       "'2000', 1, 1, 580000000)"));
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    click(w, "Toolbar3", "Abrir");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell::app().company.yearOpen);
    ASSERT_EQ(messages.messages().size(), 1u);
    // No answer is queued for this question. Pesetas end up noted, which is what the first button,
    // the default, stands for.
    EXPECT_EQ(messages.texts().front(),
        shell::currencyUnknownText(QStringLiteral("2000")) + QStringLiteral("\n\n")
            + shell::carriedCurrencyQuestion(QStringLiteral("2000")));
    EXPECT_EQ(messages.messages().front().style, vbYesNo + vbQuestion + forms::vbDefaultButton1);
    EXPECT_EQ(store::carriedCurrencies(companyDir),
        (std::map<QString, QString> {{QStringLiteral("2000"), QStringLiteral("Ptes.")}}));
    // Lets go of the use of 2008 taken by the first opening, so that the year can be opened a
    // second time in the same process.
    shell::app().company.yearInUse.reset();
    EXPECT_TRUE(shell::openFiscalYear(QStringLiteral("2008"), 1).currenciesUnknown.empty());
}

TEST_F(FiscalYearWindow, OpeningWithoutASelectionStaysAndWithoutSettingsAsks)
{
    registerStandIns();
    ASSERT_TRUE(create("2008").listed);
    FormMenu &w = shown();
    forms::test::BeepRecorder beeps;
    // Opening without a selection beeps and deleting without one stays silent, but neither shows a
    // message.
    click(w, "Toolbar3", "Abrir"); // no selection: a beep
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_NE(forms::loadedForm<FormMenu>(), nullptr);

    // Without its settings file the year can be given one with the default rates.
    fs::remove(companyDir / "2008.DAT");
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(0);
    // Refusing must leave things as they were: no settings file, no year open, and the window
    // still there to try again.
    messages.answer(vbNo);
    click(w, "Toolbar3", "Abrir");
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString question = messages.messages()[0].text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("El ejercicio no dispone de datos, no se puede abrir\n\n")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QString::fromStdString((companyDir / "2008.DAT").string())));
    EXPECT_TRUE(question.endsWith(str(7607)));
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    EXPECT_FALSE(fs::exists(companyDir / "2008.DAT"));
    EXPECT_NE(forms::loadedForm<FormMenu>(), nullptr);
    EXPECT_FALSE(shell::app().company.yearOpen);
    EXPECT_EQ(forms::loadedForm<FakeFormMDI>(), nullptr);

    messages.clear();
    // Yes writes the settings and goes on to open the year in the same click, without a second
    // message. The rate read back, 21, is the panel's default.
    messages.answer(vbYes);
    click(w, "Toolbar3", "Abrir");
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(shell::app().company.yearOpen);
    EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2008"));
    EXPECT_EQ(shell::app().year.IVAVendes[0], amount("21"));
    EXPECT_NE(forms::loadedForm<FakeFormMDI>(), nullptr);
}

// A year another program is deleting does not open, nor one it deleted; the
// list then shows the company's years as they now are.
TEST_F(FiscalYearWindow, AYearBeingDeletedOrDeletedElsewhereDoesNotOpen)
{
    registerStandIns();
    ASSERT_TRUE(create("2007").listed);
    ASSERT_TRUE(create("2008").listed);
    FormMenu &w = shown();
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    {
        // Holding the folder exclusively is what a program deleting the year does. The hold ends
        // with the block, so the click must come before that.
        const dao::FolderUse::Taking deleting = dao::FolderUse::take(yearDir("2008"), dao::FolderUse::Mode::Exclusive);
        click(w, "Toolbar3", "Abrir");
    }
    EXPECT_EQ(messages.texts(),
        QStringList {QStringLiteral("No se puede abrir el ejercicio 2008: otro programa lo está eliminando, o está "
                                    "eliminando la empresa, importando en ella un fichero con todos los datos o "
                                    "compactando o reparando sus bases de datos. Vuelva a abrirlo cuando ese "
                                    "programa termine.")});
    EXPECT_FALSE(shell::app().company.yearOpen);

    ASSERT_EQ(
        shell::deleteFiscalYear(companyDir, QStringLiteral("2008")).outcome, shell::YearDeletion::Outcome::Deleted);
    messages.clear();
    // The window still shows the year deleted behind its back, and the earlier selection remains,
    // so the next click acts on 2008. That click also brings the list up to date.
    EXPECT_EQ(entries(w), (QStringList {QStringLiteral("2007"), QStringLiteral("2008")}));
    click(w, "Toolbar3", "Abrir");
    EXPECT_EQ(messages.texts(),
        QStringList {QStringLiteral("El ejercicio 2008 ya no existe: se ha eliminado desde otro programa.")});
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2007")});
    EXPECT_FALSE(shell::app().company.yearOpen);
    EXPECT_EQ(forms::loadedForm<FakeFormMDI>(), nullptr);
    EXPECT_FALSE(fs::exists(yearDir("2008")));
}

// A year another program let go while the window listed it, its folder
// then put back whole: told as gone and the list shown as it is now; it is
// not opened, nor given settings again.
TEST_F(FiscalYearWindow, AYearLetGoElsewhereDoesNotOpenWhenItsFolderIsBack)
{
    registerStandIns();
    ASSERT_TRUE(create("2008").listed);
    ASSERT_TRUE(create("2009").listed);
    FormMenu &w = shown();
    // The order matters: the folder is moved away, the year is let go while its folder is missing,
    // and the folder is then put back. The result is a complete folder whose year the company no
    // longer lists.
    fs::rename(yearDir("2009"), base / "2009 en otro disco");
    ASSERT_EQ(shell::letYearGo(companyDir, QStringLiteral("2009")).outcome, shell::YearDeletion::Outcome::Deleted);
    fs::rename(base / "2009 en otro disco", yearDir("2009"));
    const auto before = snapshot(base);
    child<forms::ListBox>(&w, "ListExercicis")->setListIndex(1);
    // Yes is queued so that, if the opening offered to write new settings, it would go through and
    // the snapshot would show it. The company's list decides, not the folder.
    messages.answer(vbYes);
    click(w, "Toolbar3", "Abrir");
    EXPECT_EQ(messages.texts(), QStringList {str(shell::YearGone).arg(QStringLiteral("2009"))});
    EXPECT_EQ(entries(w), QStringList {QStringLiteral("2008")});
    EXPECT_FALSE(shell::app().company.yearOpen);
    EXPECT_EQ(snapshot(base), before);
}

TEST_F(FiscalYearWindow, EachOpeningLoadsTheLocksOfItsOwnYear)
{
    ASSERT_TRUE(create("2007").listed);
    ASSERT_TRUE(create("2008").listed);
    // The braces start the twelve months unlocked. The array counts from 0 and isMonthLocked from
    // 1, so index 0 is the January asked for as month 1.
    shell::MonthLocks january {};
    january[0] = true;
    shell::writeMonthLocks(yearFile("2007", "2007blocks.DAT"), january);

    // A pointer and not a reference, because the second half of the test works with a newly loaded
    // window.
    FormMenu *w = &shown();
    child<forms::ListBox>(w, "ListExercicis")->setListIndex(0);
    click(*w, "Toolbar3", "Abrir");
    EXPECT_TRUE(shell::isMonthLocked(1));

    // Back to the company, and its other year: the main window is not there to take over.
    shell::app().company.DirExercici = companyDir;
    shell::app().company.yearOpen = false;
    // Removes the first window before shown() runs again. Otherwise the same form could be found
    // still loaded, and the years would be added to its list a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = &shown();
    child<forms::ListBox>(w, "ListExercicis")->setListIndex(1);
    click(*w, "Toolbar3", "Abrir");
    EXPECT_EQ(shell::app().year.Exercici, QStringLiteral("2008"));
    // January is free in 2008, so the locks of 2007 were replaced on opening and did not stay in
    // memory from the year before.
    EXPECT_FALSE(shell::isMonthLocked(1));
}

TEST_F(FiscalYearWindow, BackToCompanySelection)
{
    registerStandIns();
    // Records the windows shown modally and keeps them from waiting for a user, so the click
    // returns and the name of the selection window can be checked.
    forms::test::ModalScript modal;
    FormMenu &w = shown();
    click(w, "Toolbar3", "Cancela");
    EXPECT_EQ(forms::loadedForm<FormMenu>(), nullptr);
    EXPECT_EQ(modal.shown(), QStringList {QStringLiteral("FormSeleccio")});
}

TEST_F(FiscalYearWindow, HelpFromTheButtonAndF1)
{
    QStringList opened;
    // The opener belongs to the whole program and this one writes to a local list. The previous
    // one is put back before the ASSERT, which could leave the test early with the list gone.
    const shell::UrlOpener previous = shell::installUrlOpener(
        [&](const QUrl &url, int mode) { opened << url.path() + QStringLiteral(" %1").arg(mode); });
    FormMenu &w = shown();
    click(w, "Toolbar3", "Ayuda");
    child<forms::ListBox>(&w, "ListExercicis")->setFocus();
    QTest::keyClick(child<forms::ListBox>(&w, "ListExercicis"), Qt::Key_F1);
    shell::installUrlOpener(previous);
    ASSERT_EQ(opened.size(), 2);
    // The button and F1 must ask for the same page. The last 3 is not part of the path: it is the
    // mode, added after a space when the call was recorded.
    for (const QString &o : opened)
        EXPECT_TRUE(o.endsWith(QStringLiteral("esp_help/3/3.html 3"))) << o.toStdString();
}

TEST_F(FiscalYearWindow, TheWindowsAreRegistered)
{
    // Asking for a window by name has to give the very form that the rest of the program finds by
    // its type, not a second copy of it.
    shell::registerYearWindows();
    forms::Form *menu = shell::registeredWindow(QStringLiteral("FormMenu"));
    forms::Form *locks = shell::registeredWindow(QStringLiteral("blockmes"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, forms::loadedForm<FormMenu>());
    EXPECT_EQ(locks, forms::loadedForm<shell::blockmes>());
}

} // namespace
