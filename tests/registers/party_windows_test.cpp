// The customers and suppliers windows typed into: a new entry, the search,
// a change with its copies, the delete checks, the keys of the window and the
// module switches.
#include "window_fixture.h"

#include "platform/forms/colours.h"
#include "registers/frmProveidors.h"
#include "registers/frmclients.h"
#include "shell/settings/settings_files.h"
#include "tests/registers/register_window_testing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabBar>
#include <QToolBar>

using forms::test::child;
using namespace registers;
using forms::vbCritical;
using forms::vbInformation;
using forms::vbOKOnly;
using forms::vbQuestion;
using forms::vbYes;
using forms::vbYesNo;
using registerstest::WindowTest;
using strings::str;

namespace {

// Drives the customers window by keys, clicks and buttons. seed() writes through saveParty and
// customers() reads the file, so what the window shows can be held against what is stored.
class CustomersWindow : public WindowTest {
protected:
    // Null until show() runs, so every look-up of a child has to come after it.
    frmclients *w = nullptr;

    // A test that needs customers in the list calls openYear and seed first and then this. One
    // that starts from an empty register can call this alone.
    void show(bool treasury, bool billing) { w = &open<frmclients>(treasury, billing); }
    qint32 seed(const QString &nom)
    {
        // Only the name and town are set; the town "Vic" is what later tells a seeded customer
        // from a namesake.
        PartyRecord r;
        r.nom = nom;
        r.poblacio = QStringLiteral("Vic");
        const SaveResult s = saveParty(ctx, PartyKind::Customer, r, true);
        EXPECT_TRUE(s.saved());
        return s.key;
    }
    QStringList customers() const
    {
        // Stored values, joined by "|" and sorted by number, for checks that must not rely on what
        // the window shows.
        return rows(
            yearFile("gest.mdb"), QStringLiteral("SELECT client, nom, direccio, NIF, RE FROM Clients ORDER BY client"));
    }
};

TEST_F(CustomersWindow, ANewCustomerIsTypedAndSavedAsTyped)
{
    show(true, true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("MANTENIMIENTO DE CLIENTES"));
    // The window opens for browsing: the search box has the focus, and the data fields and the
    // save button are closed until an entry is begun.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtBuscaNom"));
    EXPECT_FALSE(child<QGroupBox>(w, "frame")->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("Grabar"))->isEnabled());

    // Ctrl+A does what the Alta button does in the tests below.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::New);
    EXPECT_EQ(statusText(), QStringLiteral("Alta ..."));
    // The list gains a value each time the window locks or frees the menus: false when an edit
    // begins, true when it ends.
    EXPECT_EQ(menuLocks, std::vector<bool> {false});
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtnom"));
    // The colours tell the state of each box: the focused field has its own, the other open fields
    // are white, and the search box and list turn grey while an entry is typed.
    EXPECT_EQ(forms::backColor(child<QLineEdit>(w, "txtnom")), forms::FocusBackColor);
    EXPECT_EQ(forms::backColor(child<QLineEdit>(w, "txtdireccio")), forms::White);
    EXPECT_FALSE(child<forms::ListBox>(w, "ListClients")->isEnabled());
    EXPECT_EQ(forms::backColor(child<QLineEdit>(w, "txtBuscaNom")), Grey);
    EXPECT_EQ(forms::backColor(child<forms::ListBox>(w, "ListClients")), Grey);
    // The button is still looked up as Tancar; its caption alone changes during an edit.
    EXPECT_EQ(w->button(QStringLiteral("Tancar"))->text(), QStringLiteral("Cancelar"));

    // No "+" reaches a field; in the name an apostrophe types "´", elsewhere the save turns it.
    type(QStringLiteral("L'Hostal +34"));
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("L´Hostal 34"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtdireccio"));
    // The address keeps the apostrophe on the screen. It is the save that turns it, as the stored
    // row shows further down.
    type(QStringLiteral("Pl. d'en Coll"));
    EXPECT_EQ(child<QLineEdit>(w, "txtdireccio")->text(), QStringLiteral("Pl. d'en Coll"));
    child<QLineEdit>(w, "txtsaldo")->setFocus();
    // Typed with a point for the decimals, and shown by Enter with the point for thousands and the
    // comma for decimals.
    type(QStringLiteral("1234.5"));
    key(Qt::Key_Return); // formats and moves on to the surcharge box
    EXPECT_EQ(child<QLineEdit>(w, "txtsaldo")->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(QApplication::focusWidget(), child<QCheckBox>(w, "chkRecEquiv"));
    // Space ticks the box. Enter, which moves on from the text fields, leaves the focus here.
    key(Qt::Key_Space);
    key(Qt::Key_Return); // stays
    EXPECT_EQ(QApplication::focusWidget(), child<QCheckBox>(w, "chkRecEquiv"));
    child<QLineEdit>(w, "txtNIF")->setFocus();
    // Has to exist before the typing starts, or the beeps would not be counted.
    forms::test::BeepRecorder beeps;
    type(QStringLiteral("b-12 345.6"));
    // The hyphen, the blank and the point are dropped, which makes the three beeps. The small "b"
    // is kept as typed.
    EXPECT_EQ(child<QLineEdit>(w, "txtNIF")->text(), QStringLiteral("b123456"));
    EXPECT_EQ(beeps.count(), 3); // each key dropped beeps
    key(Qt::Key_Return);
    // The NIF is the last stop of the ring, so Enter leads back to the name.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtnom"));

    // The two tabs take turns in the same window: showing the commercial frame hides the customer
    // data.
    child<QTabBar>(w, "Tabula")->setCurrentIndex(1);
    EXPECT_TRUE(child<QGroupBox>(w, "Frame_Comercial")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(w, "frame")->isVisible());
    child<QLineEdit>(w, "txtFacturacionCCC")->setFocus();
    // The field takes digits alone, so the "a" is lost and the rest closes up.
    type(QStringLiteral("21a00"));
    EXPECT_EQ(child<QLineEdit>(w, "txtFacturacionCCC")->text(), QStringLiteral("2100"));

    w->button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Registros guardados: 1")});
    EXPECT_EQ(messages.messages()[0].style, vbInformation);
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Browse);
    EXPECT_EQ(statusText(), QString());
    // The second value is the menus being freed once the save is done.
    EXPECT_EQ(menuLocks, (std::vector<bool> {false, true}));
    EXPECT_EQ(lines(child<forms::ListBox>(w, "ListClients")), QStringList {QStringLiteral("L´HOSTAL 34")});
    // A save does not select the new line. The window goes back to browsing with nothing chosen
    // and the fields empty.
    EXPECT_EQ(child<forms::ListBox>(w, "ListClients")->listIndex(), -1);
    EXPECT_TRUE(child<QLineEdit>(w, "txtnom")->text().isEmpty());
    EXPECT_EQ(forms::backColor(child<QLineEdit>(w, "txtnom")), Grey);
    EXPECT_EQ(forms::backColor(child<forms::ListBox>(w, "ListClients")), forms::White);
    EXPECT_EQ(forms::backColor(child<QLineEdit>(w, "txtBuscaNom")), forms::FocusBackColor);
    // The stored row has the "´" in the address too, the NIF in the case it was typed, and -1 for
    // the ticked surcharge box.
    EXPECT_EQ(customers(), QStringList {QStringLiteral("1|L´Hostal 34|Pl. d´en Coll|b123456|-1")});
    // Shown as "1.234,50", stored as the plain number.
    EXPECT_EQ(rows(yearFile("gest.mdb"), QStringLiteral("SELECT saldo FROM Clients")),
        QStringList {QStringLiteral("1234.5")});
    // The billing module's own row is written by the same save and under the same number, 1.
    EXPECT_EQ(rows(companyFile("fact.mdb"), QStringLiteral("SELECT Client, ccc FROM comercial_clientes")),
        QStringList {QStringLiteral("1|2100")});

    // Shown again as stored.
    clickLine(child<forms::ListBox>(w, "ListClients"), 0);
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("L´Hostal 34"));
    EXPECT_EQ(child<QLineEdit>(w, "txtdireccio")->text(), QStringLiteral("Pl. d´en Coll"));
    EXPECT_EQ(child<QLineEdit>(w, "txtClient")->text(), QStringLiteral("1"));
    EXPECT_TRUE(child<QCheckBox>(w, "chkRecEquiv")->isChecked());
    EXPECT_EQ(child<QLineEdit>(w, "txtsaldo")->text(), QStringLiteral("1.234,50"));
}

TEST_F(CustomersWindow, TypeAheadSearchFindsLinesWithoutRegardToCase)
{
    // The year is opened and filled before the window is shown, so the list has its three lines
    // from the start.
    openYear(false, false);
    seed(QStringLiteral("Serveis Vall"));
    seed(QStringLiteral("Aigües"));
    seed(QStringLiteral("Serra"));
    show(false, false);
    EXPECT_EQ(lines(child<forms::ListBox>(w, "ListClients")),
        (QStringList {QString::fromUtf8("AIGÜES"), QStringLiteral("SERRA"), QStringLiteral("SERVEIS VALL")}));
    type(QStringLiteral("ser"));
    EXPECT_EQ(child<forms::ListBox>(w, "ListClients")->listIndex(), 1);
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("Serra"));
    type(QStringLiteral("v"));
    EXPECT_EQ(child<forms::ListBox>(w, "ListClients")->listIndex(), 2);
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("Serveis Vall"));
    // Nothing begins with "servx": the selection goes, and the fields are emptied so that they do
    // not show a customer who is not chosen.
    type(QStringLiteral("x"));
    EXPECT_EQ(child<forms::ListBox>(w, "ListClients")->listIndex(), -1);
    EXPECT_TRUE(child<QLineEdit>(w, "txtnom")->text().isEmpty());

    // Up and Down move the selection and hand the focus to the list.
    child<QLineEdit>(w, "txtBuscaNom")->clear();
    child<QLineEdit>(w, "txtBuscaNom")->setFocus();
    // With no line chosen, Down takes the first one.
    key(Qt::Key_Down);
    EXPECT_EQ(child<forms::ListBox>(w, "ListClients")->listIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ListBox>(w, "ListClients"));
    // The list has the name in capitals, the field as it is stored.
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QString::fromUtf8("Aigües"));
    child<QLineEdit>(w, "txtBuscaNom")->setFocus();
    // Up from the first line leaves no customer shown.
    key(Qt::Key_Up);
    EXPECT_TRUE(child<QLineEdit>(w, "txtnom")->text().isEmpty());
    child<QLineEdit>(w, "txtBuscaNom")->setFocus();
    // "a" finds AIGÜES, which gives Enter a line to open.
    type(QStringLiteral("a"));
    key(Qt::Key_Return); // Enter in the search box opens the line for a change
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Change);
    EXPECT_EQ(statusText(), QStringLiteral("Registros guardados: "));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtnom"));
}

TEST_F(CustomersWindow, AChangeRewritesTheCopiesAndSaysHowMany)
{
    openYear(false, false);
    const qint32 key = seed(QStringLiteral("Old"));
    addIssuedInvoice(1, key, QStringLiteral("Old"));
    addIssuedInvoice(2, key, QStringLiteral("Old"));
    // "P" marks the disbursement as a customer's, so the rename has to reach it.
    addDisbursement(1, key, QStringLiteral("Old"), QStringLiteral("P"));
    show(false, false);
    clickLine(child<forms::ListBox>(w, "ListClients"), 0);
    w->button(QStringLiteral("Modificar"))->trigger();
    EXPECT_EQ(menuLocks, std::vector<bool> {false});
    // The old name is selected, so the typing replaces it and is not added to it.
    child<QLineEdit>(w, "txtnom")->selectAll();
    type(QStringLiteral("New"));
    // During an edit the keypad's plus saves, as the Grabar button does.
    keypadPlus();
    // One message for the customer's own row, then one for each kind of copy: 2 invoices and 1
    // disbursement.
    EXPECT_EQ(messages.texts(),
        (QStringList {QStringLiteral("Registros guardados: 1"), QStringLiteral("Registros actualizados: 2"),
            QStringLiteral("Registros actualizados: 1")}));
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QString()); // no "+" reached a field
    // DISTINCT gives one row only if both invoices carry the same name, so a copy left at "Old"
    // would show as a second.
    EXPECT_EQ(rows(yearFile("FrasOUT.mdb"), QStringLiteral("SELECT DISTINCT NomClient FROM FrasOut")),
        QStringList {QStringLiteral("New")});
    EXPECT_EQ(rows(yearFile("Supl.mdb"), QStringLiteral("SELECT NomProveidor FROM Suplidos")),
        QStringList {QStringLiteral("New")});
}

TEST_F(CustomersWindow, TheKeypadPlusWhileBrowsingSavesNothing)
{
    openYear(false, false);
    seed(QStringLiteral("Shown"));
    show(false, false);
    clickLine(child<forms::ListBox>(w, "ListClients"), 0);
    // A customer is shown but not being edited, so the key has nothing to save.
    keypadPlus();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Browse);
    child<QLineEdit>(w, "txtBuscaNom")->setFocus();
    // Tried again from the search box, where a plus could otherwise be typed into the text.
    keypadPlus();
    EXPECT_EQ(child<QLineEdit>(w, "txtBuscaNom")->text(), QString());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(CustomersWindow, ANewEntryStaysNewWhenTheWindowIsActivatedAgain)
{
    show(false, false);
    w->button(QStringLiteral("Alta"))->trigger();
    type(QStringLiteral("Nova"));
    // A second window takes the activation away, so that the customers window is really activated
    // again afterwards.
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation comes from the window system some time after the call. Without the wait the test
    // could go on before anything had changed hands.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Showing the window again must not take it back to browsing or drop the half-typed entry.
    w->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(statusText(), QStringLiteral("Alta ..."));
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::New);
    w->button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Registros guardados: 1")});
    // The entry was still a new one when saved, so the empty register now has one customer.
    EXPECT_EQ(customers().size(), 1);
}

TEST_F(CustomersWindow, ARefusedOrFailedSaveSaysSoAndKeepsWhatWasTyped)
{
    // Treasury is on because the balance field is needed for the wrong amount further down.
    openYear(true, false);
    seed(QStringLiteral("Acme"));
    show(true, false);
    w->button(QStringLiteral("Alta"))->trigger();
    // Nothing has been typed yet, so the missing name is refused first. The entry stays open and
    // the next typing goes into it.
    w->button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {str(312)});

    // The register has the name: said so, naming the party that has it.
    type(QStringLiteral("ACME"));
    w->button(QStringLiteral("Grabar"))->trigger();
    // The refusal is followed by a blank line and a second text with two places to fill: the name
    // as the register has it, "Acme" and not the typed "ACME", and its number, 1.
    EXPECT_EQ(messages.messages().back().text,
        str(6843) + QStringLiteral("\n\n")
            + str(registers::nameTakenMessage(registers::PartyKind::Customer))
                  .arg(QStringLiteral("Acme"), QStringLiteral("1")));
    EXPECT_EQ(messages.messages().back().style, vbCritical);
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::New);
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("ACME"));
    EXPECT_EQ(statusText(), QStringLiteral("Alta ..."));

    child<QLineEdit>(w, "txtnom")->setText(QStringLiteral("Acme 2"));
    // Two commas cannot be read as an amount. The name is now free, so the amount is what stops
    // this save.
    child<QLineEdit>(w, "txtsaldo")->setText(QStringLiteral("12,3,4"));
    w->button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.messages().back().text, QString::fromUtf8("El importe no es válido."));
    // The focus goes to the field that has to be put right.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtsaldo"));
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::New);

    child<QLineEdit>(w, "txtsaldo")->setText(QStringLiteral("12"));
    // With the amount corrected and the register's file removed, the save fails in the database
    // and no longer in a check.
    std::filesystem::remove(yearFile("gest.mdb"));
    messages.clear();
    w->button(QStringLiteral("Grabar"))->trigger();
    ASSERT_EQ(messages.texts().size(), 1);
    // The beginning is compared and the cause that follows it left open.
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("No se han guardado los datos. ")));
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::New);
    // After a failure the typed values are still there, so the clerk can try again.
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("Acme 2"));
    EXPECT_EQ(child<QLineEdit>(w, "txtsaldo")->text(), QStringLiteral("12"));
}

TEST_F(CustomersWindow, EntriesOfOneNameAreEachShownChangedAndDeletedByTheirKey)
{
    openYear(false, false);
    const qint32 first = seed(QStringLiteral("Twin"));
    // A change may give a customer the name of another.
    PartyRecord second;
    // Saved first under a free name, since a new entry called "twin" would be refused. The change
    // that follows may take the name.
    second.nom = QStringLiteral("Other");
    second.poblacio = QStringLiteral("Olot");
    second.key = saveParty(ctx, PartyKind::Customer, second, true).key;
    second.nom = QStringLiteral("twin");
    ASSERT_TRUE(saveParty(ctx, PartyKind::Customer, second, false).saved());
    show(false, false);
    ASSERT_EQ(
        lines(child<forms::ListBox>(w, "ListClients")), (QStringList {QStringLiteral("TWIN"), QStringLiteral("TWIN")}));
    const int olot = child<forms::ListBox>(w, "ListClients")->itemValue(0) == second.key ? 0 : 1;
    clickLine(child<forms::ListBox>(w, "ListClients"), olot);
    EXPECT_EQ(child<QLineEdit>(w, "txtpoblacio")->text(), QStringLiteral("Olot"));
    EXPECT_EQ(child<QLineEdit>(w, "txtClient")->text(), QString::number(second.key));
    // The answer is set before the button is pressed, because the question comes up while the
    // press is being handled.
    messages.answer(vbYes);
    w->button(QStringLiteral("Esborrar"))->trigger();
    EXPECT_EQ(messages.texts(), (QStringList {str(309) + str(25), QStringLiteral("Se ha eliminado: 1")}));
    // The question has Yes and No, the report of the delete just an OK.
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    EXPECT_EQ(messages.messages()[1].style, vbOKOnly);
    // The customer from Vic is left: the line chosen was deleted by its key and the namesake was
    // not touched.
    EXPECT_EQ(rows(yearFile("gest.mdb"), QStringLiteral("SELECT client, poblacio FROM Clients")),
        QStringList {QStringLiteral("%1|Vic").arg(first)});
}

// 2008 names her otherwise and under another number: looking in 2009 the
// clerk finds no receipt of hers, so the refusal names 2008's, as 2008 has it.
TEST_F(CustomersWindow, ARefusalForARowOfAnotherYearNamesTheRow)
{
    openYear(true, false);
    PartyRecord angels;
    angels.nom = QStringLiteral("Àngels Ribas Puig");
    angels.NIF = QStringLiteral("33333333P");
    const qint32 key = saveParty(ctx, PartyKind::Customer, angels, true).key;
    // 2008, a year of the company's, whole, its register its own.
    std::filesystem::copy(yearDir, companyDir / "2008", std::filesystem::copy_options::recursive);
    // Copying the folder does not make 2008 a year of the company; it also has to be entered in
    // the list of years.
    shell::appendYear(companyDir, {QStringLiteral("2008"), QStringLiteral("Euros")});
    // In 2008 she has another number and a shorter name, so the NIF is the one link left. It is
    // written differently too: "33.333.333-p" and "33333333P" agree once the points, the hyphen
    // and the case are set aside.
    exec(companyDir / "2008" / "gest.mdb",
        QStringLiteral("UPDATE Clients SET client = 40, nom = 'Àngels Ribas', NIF = '33.333.333-p'"));
    // The row lies in this year's files but belongs to 2008, so its customer 40 is a number of
    // 2008's register. In this year's register nobody has it.
    testsupport::PortfolioRow row;
    row.data = text::Date(2008, 5, 1);
    row.cliente = 40;
    row.Ejercicio = QStringLiteral("2008");
    row.Factura = QStringLiteral("A-9/08");
    row.Total = text::Currency::fromUnits(100);
    testsupport::addPortfolioRow(yearDir, row);
    show(true, false);
    clickLine(child<forms::ListBox>(w, "ListClients"), 0);
    messages.answer(vbYes);
    w->button(QStringLiteral("Esborrar"))->trigger();
    // The text gives the receipt, its year, the name and number 2008 has for her, and the amount
    // still open, 100 units written as "100,00".
    EXPECT_EQ(messages.texts().back(),
        QStringLiteral("Baja imposible, el cliente tiene recibos pendientes en la cartera\n\nSon de este cliente "
                       "estos recibos de otros ejercicios (con el nombre y el número que le da cada uno):\nrecibo "
                       "A-9/08 del ejercicio 2008 de Àngels Ribas (cliente nº 40 del ejercicio 2008), pendiente: "
                       "100,00"));
    EXPECT_EQ(messages.messages().back().style, vbCritical);
    // The refused delete left her in this year's register.
    EXPECT_TRUE(loadParty(ctx, PartyKind::Customer, key).has_value());
}

TEST_F(CustomersWindow, EachRowThatNamesTheCustomerRefusesTheDelete)
{
    openYear(true, true);
    const qint32 key = seed(QStringLiteral("Busy"));
    addBillingDocument(key);
    show(true, true);
    clickLine(child<forms::ListBox>(w, "ListClients"), 0);
    messages.answer(vbYes);
    w->button(QStringLiteral("Esborrar"))->trigger();
    // The question comes first and the checks after it, so a refusal is seen only once Yes has
    // been answered.
    EXPECT_EQ(messages.texts(), (QStringList {str(309) + str(25), str(6839)}));
    EXPECT_EQ(messages.messages()[1].style, vbCritical);
    EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("Busy")); // still shown, still browsing
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Browse);
    // No: nothing happens.
    messages.clear();
    // This time the document is removed as well, so the answer No is all that can keep the
    // customer.
    messages.answer(forms::vbNo);
    exec(companyFile("fact.mdb"), QStringLiteral("DELETE FROM documentos"));
    w->button(QStringLiteral("Esborrar"))->trigger();
    // The question and nothing after it: no delete was tried and so none was reported.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(lines(child<forms::ListBox>(w, "ListClients")).size(), 1);
}

TEST_F(CustomersWindow, TheModulesDecideTheBalanceAndTheCommercialTab)
{
    // All four settings of the two modules, since each must show or hide its own part whatever the
    // other is.
    for (const auto &[treasury, billing] : {std::pair {false, false}, {true, false}, {false, true}, {true, true}}) {
        // The two switches print as digits, so "10" in a failure means treasury without billing.
        SCOPED_TRACE(std::to_string(treasury) + std::to_string(billing));
        // Every window of the round before is unloaded, so that show() builds a new one under the
        // new switches. Until then w still points to the old window.
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        // Qt puts off such deletions until its event loop runs. Sending them now has the old
        // windows gone before the year is opened again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reopenYear(treasury, billing);
        show(treasury, billing);
        EXPECT_EQ(child<QLineEdit>(w, "txtsaldo")->isVisible(), treasury);
        EXPECT_EQ(child<QLabel>(w, "lbl_Saldo")->isVisible(), treasury);
        EXPECT_EQ(child<QTabBar>(w, "Tabula")->isVisible(), billing);
        // Under the tabs the frame is drawn flat; without tabs it keeps its border and its title.
        EXPECT_EQ(child<QGroupBox>(w, "frame")->isFlat(), billing);
        // The customer data is named once: by its tab, or by its frame without one.
        EXPECT_EQ(child<QGroupBox>(w, "frame")->title(), billing ? QString() : str(307));
        // The arrow ring passes over a hidden balance.
        w->button(QStringLiteral("Alta"))->trigger();
        // From the web field Down leads to the balance when treasury shows it, and straight to the
        // NIF when it does not.
        child<QLineEdit>(w, "txtWeb")->setFocus();
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(),
            treasury ? static_cast<QWidget *>(child<QLineEdit>(w, "txtsaldo")) : child<QLineEdit>(w, "txtNIF"));
        // Ends the entry just begun, so the next round does not unload a window in the middle of
        // an edit.
        key(Qt::Key_Escape);
        EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Browse);
    }
}

TEST_F(CustomersWindow, EscCancelsAnEditThenHidesTheWindowAndF1OpensItsHelp)
{
    openYear(false, false);
    seed(QStringLiteral("Kept"));
    show(false, false);
    clickLine(child<forms::ListBox>(w, "ListClients"), 0);
    w->button(QStringLiteral("Modificar"))->trigger();
    child<QLineEdit>(w, "txtnom")->setText(QStringLiteral("Changed"));
    // Esc drops the typed change without a question or a message, and the stored name stays as it
    // was.
    key(Qt::Key_Escape);
    EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Browse);
    EXPECT_TRUE(messages.texts().isEmpty());
    // The rows are joined by "|", so section 1 is the name: "1|Kept|..." gives "Kept".
    EXPECT_EQ(customers().front().section(u'|', 1, 1), QStringLiteral("Kept"));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txtBuscaNom"));
    key(Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList {QStringLiteral("4_2.html")});
    // While browsing, Esc closes nothing for good: the window is hidden but stays loaded.
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->isLoaded());
    w->showForm();
    // Shown again, the window starts with no line chosen and the list filled.
    EXPECT_EQ(child<forms::ListBox>(w, "ListClients")->listIndex(), -1);
    EXPECT_EQ(lines(child<forms::ListBox>(w, "ListClients")), QStringList {QStringLiteral("KEPT")});
}

TEST_F(CustomersWindow, HintsAndCaptionsFollowTheLanguage)
{
    // Set before the window is opened, so that it comes up with its captions in Catalan.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    show(true, true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("MANTENIMENT DE CLIENTS"));
    EXPECT_EQ(child<QLabel>(w, "lblLabels(0)")->text(), QStringLiteral("Codi"));
    EXPECT_EQ(child<QLabel>(w, "lblLabels(12)")->text(), QStringLiteral("C.Postal"));
    EXPECT_EQ(child<QTabBar>(w, "Tabula")->tabText(1), QString::fromUtf8("Informació comercial"));
    // While browsing the button has its own caption; the word for cancelling belongs to an edit.
    EXPECT_EQ(w->button(QStringLiteral("Tancar"))->text(), QStringLiteral("Tancar"));
    EXPECT_EQ(child<QLabel>(w, "lbl_Saldo")->text(), QStringLiteral("Saldo inicial"));
    // The hint follows the mouse and not the focus, so each box is tried by moving the pointer
    // onto it.
    QTest::mouseMove(child<QLineEdit>(w, "txtnom"));
    EXPECT_EQ(hintText(), QStringLiteral("Nom o Raó Social"));
    QTest::mouseMove(child<QLineEdit>(w, "txtNIF"));
    EXPECT_EQ(hintText(), QStringLiteral("NIF o DNI"));
    QTest::mouseMove(child<QLineEdit>(w, "txtClient"));
    EXPECT_EQ(hintText(), QStringLiteral("Número de client"));
}

TEST_F(CustomersWindow, AnyAnswerButYesToADeleteLeavesTheWindowAsItWas)
{
    openYear(false, false);
    seed(QStringLiteral("Primer"));
    seed(QStringLiteral("Segon"));
    showMainWindow();
    show(false, false);
    // No and Cancel are tried alike: the delete must wait for a Yes and not merely for the lack of
    // a No.
    for (const int answer : {forms::vbNo, forms::vbCancel}) {
        SCOPED_TRACE(answer);
        clickLine(child<forms::ListBox>(w, "ListClients"), 1);
        ASSERT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("Segon"));
        {
            // Held in its own block, so the boxes are done with before the window is looked at
            // again.
            registerstest::MessageBoxes boxes({answer});
            w->button(QStringLiteral("Esborrar"))->trigger();
            registerstest::MessageBoxes::giveBack(w->window());
            EXPECT_EQ(boxes.texts, QStringList {str(309) + str(25)});
        }
        // The selection, the fields and both customers are as they were before the question.
        EXPECT_EQ(child<forms::ListBox>(w, "ListClients")->listIndex(), 1);
        EXPECT_EQ(child<QLineEdit>(w, "txtnom")->text(), QStringLiteral("Segon"));
        EXPECT_EQ(customers().size(), 2);
        // The line is still the one the commands work on.
        w->button(QStringLiteral("Modificar"))->trigger();
        EXPECT_EQ(registers::RegisterWindowTesting {*w}.mode(), RegisterWindow::Mode::Change);
        // Leaves the edit, so the next answer is tried from browsing again.
        key(Qt::Key_Escape);
    }
}

class SuppliersWindow : public WindowTest { };

TEST_F(SuppliersWindow, TheNumberBoxHasNoHint)
{
    frmProveidors &w = open<frmProveidors>(false, false);
    QTest::mouseMove(child<QLineEdit>(&w, "txtnom"));
    // The pointer passes from the name to the number. Having no hint of its own, the number box
    // does not change the one shown, unlike the customers' number box.
    QTest::mouseMove(child<QLineEdit>(&w, "txtProv"));
    EXPECT_EQ(hintText(), str(323)); // the name's hint stays
}

TEST_F(SuppliersWindow, AddChangeAndTheChecksOfASupplier)
{
    frmProveidors &w = open<frmProveidors>(false, false);
    EXPECT_EQ(child<QLabel>(&w, "lblProveidors")->text(), QStringLiteral("MANTENIMIENTO DE PROVEEDORES"));
    EXPECT_FALSE(child<QLineEdit>(&w, "txtsaldo")->isVisible());
    key(Qt::Key_A, Qt::ControlModifier);
    // An entry without a name is refused with the suppliers' text, 412. It stays open, so the
    // typing that follows lands in the name.
    w.button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {str(412)});
    type(QStringLiteral("Fusteria d'en Pou"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtnom")->text(), QStringLiteral("Fusteria d´en Pou"));
    child<QLineEdit>(&w, "txtNIF")->setFocus();
    // Fourteen digits are typed and the last one is not taken.
    type(QStringLiteral("12345678901234"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtNIF")->text(), QStringLiteral("1234567890123")); // 13 at most
    keypadPlus();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Registros guardados: 1"));
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListProv")), QStringList {QStringLiteral("FUSTERIA D´EN POU")});

    // Rows of older data keep the apostrophe; they are the supplier's all the same.
    const qint32 supplier = child<forms::ListBox>(&w, "ListProv")->itemValue(0);
    // The copied name has the straight apostrophe, while the register now has "´". The checks
    // below must find these rows by number, not by comparing names.
    addReceivedInvoice(1, supplier, QStringLiteral("Fusteria d'en Pou"));
    addDisbursement(1, supplier, QStringLiteral("Fusteria d'en Pou"), QStringLiteral("S"));
    clickLine(child<forms::ListBox>(&w, "ListProv"), 0);
    messages.clear();
    messages.answer(vbYes);
    w.button(QStringLiteral("Esborrar"))->trigger();
    // Both an invoice and a disbursement name the supplier; the invoice is the one reported.
    EXPECT_EQ(messages.texts().back(), str(410));
    // With the invoices gone the next delete gets as far as the disbursement.
    exec(yearFile("FrasIN.mdb"), QStringLiteral("DELETE FROM FrasIN"));
    messages.answer(vbYes);
    w.button(QStringLiteral("Esborrar"))->trigger();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Baja imposible, el proveedor tiene suplidos registrados."));

    // Renamed: the disbursement follows; the supplier list shows the new name.
    w.button(QStringLiteral("Modificar"))->trigger();
    child<QLineEdit>(&w, "txtnom")->setText(QStringLiteral("Fusteria Pou"));
    messages.clear();
    w.button(QStringLiteral("Grabar"))->trigger();
    // Each kind of copy is reported even when there was none to change: 0 for the invoices deleted
    // above, then 1 for the disbursement that kept its old spelling.
    EXPECT_EQ(messages.texts(),
        (QStringList {QStringLiteral("Registros guardados: 1"), QStringLiteral("Registros actualizados: 0"),
            QStringLiteral("Registros actualizados: 1")}));
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListProv")), QStringList {QStringLiteral("FUSTERIA POU")});
    key(Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList {QStringLiteral("4_3.html")});
}

} // namespace
