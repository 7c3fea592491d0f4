// The product references window typed into, and the six windows registered
// under their opening routines.
#include "window_fixture.h"

#include "registers/formComptes.h"
#include "registers/frmProveidors.h"
#include "registers/frmReferencias.h"
#include "registers/frmTesoreria_cuentas.h"
#include "registers/frmTesoreria_otrascuentas.h"
#include "registers/frmclients.h"
#include "registers/registers.h"
#include "shell/common/window_registry.h"

#include "platform/forms/colours.h"
#include "platform/forms/twips.h"
#include "tests/registers/register_window_testing.h"

#include <QPlainTextEdit>

using forms::test::child;
using namespace registers;
using registerstest::WindowTest;
using strings::str;

namespace {

// The tests work the references window as a clerk does, with typed keys, focus changes and button
// triggers, and then compare the fields, the recorded messages, the list and the rows in fact.mdb.
// Ctrl+A begins a new record, the keypad plus or "Grabar" saves it, and a refused save leaves the
// window in its mode with the entry still open. The second group checks the registry that hands
// out windows by routine name, and the fixed size of the customers window. Both fixtures add
// nothing to WindowTest and only keep the two groups apart.
class ReferencesWindow : public WindowTest { };

// One long scenario in which each part needs the state the part before it left: the reference
// saved first is the list's only line, then the record opened for change, then the name a
// duplicate collides with, and at last the record deleted.
TEST_F(ReferencesWindow, AReferenceOfSeveralLinesAndItsRefusals)
{
    frmReferencias &w = open<frmReferencias>(false, true);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Facturación. Administración de referencias"));
    EXPECT_EQ(QApplication::focusWidget(), child<forms::ListBox>(&w, "ListReferencias"));
    // Ctrl+A also moves the focus from the list to the reference box, so the text typed next lands
    // there without a setFocus.
    key(Qt::Key_A, Qt::ControlModifier);
    // Typed as it comes: the save writes "´" for the apostrophe and drops "%".
    type(QStringLiteral("tor-8 'inox' 18%"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtReferencia")->text(), QStringLiteral("tor-8 'inox' 18%"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QPlainTextEdit>(&w, "txtDescripcion"));
    w.button(QStringLiteral("Grabar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {str(7000)}); // the description too is needed
    child<QPlainTextEdit>(&w, "txtDescripcion")->setFocus();
    type(QStringLiteral("Cargol"));
    key(Qt::Key_Return); // a new line, not the next field
    type(QStringLiteral("+ femella d'acer")); // no "+" reaches a field
    // Only the "+" is dropped; the blank typed after it stays, so the second line begins with a
    // space.
    EXPECT_EQ(child<QPlainTextEdit>(&w, "txtDescripcion")->toPlainText(), QStringLiteral("Cargol\n femella d'acer"));
    child<QLineEdit>(&w, "txtPrecio")->setFocus();
    // A lone minus has to be let through while typing, as it may begin a negative amount; it is
    // the save that refuses it.
    type(QStringLiteral("-"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtPrecio")->text(), QStringLiteral("-"));
    w.button(QStringLiteral("Grabar"))->trigger();
    // Messages pile up through the test, so from here on only the last one is compared.
    EXPECT_EQ(messages.texts().back(), QString::fromUtf8("El importe no es válido."));
    EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::New);
    child<QLineEdit>(&w, "txtPrecio")->clear();
    // The point typed is shown as a decimal comma, "0,35", while the query below reads the stored
    // number back as 0.35.
    type(QStringLiteral("0.35"));
    key(Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(&w, "txtPrecio")->text(), QStringLiteral("0,35"));
    keypadPlus();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Registros guardados: 1"));
    EXPECT_EQ(lines(child<forms::ListBox>(&w, "ListReferencias")), QStringList {QStringLiteral("tor-8 ´inox´ 18")});
    EXPECT_EQ(rows(companyFile("fact.mdb"), QStringLiteral("SELECT Referencia, Descripcion, Precio FROM Referencias")),
        QStringList {QStringLiteral("tor-8 ´inox´ 18|Cargol\n femella d´acer|0.35")});

    // Enter in the list starts a change; a new one named like it is refused.
    child<forms::ListBox>(&w, "ListReferencias")->setListIndex(0);
    child<forms::ListBox>(&w, "ListReferencias")->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::Change);
    EXPECT_EQ(child<QLineEdit>(&w, "txtPrecio")->text(), QStringLiteral("0,35"));
    key(Qt::Key_A, Qt::ControlModifier);
    // The stored name is "tor-8 ´inox´ 18", so this entry matches it only once its apostrophes are
    // converted and capitals are ignored.
    type(QStringLiteral("TOR-8 'INOX' 18"));
    child<QPlainTextEdit>(&w, "txtDescripcion")->setPlainText(QStringLiteral("x"));
    keypadPlus();
    EXPECT_EQ(messages.texts().back(), str(6843));
    // The refused entry is still open; Escape drops it before a line of the list is chosen for
    // deletion.
    key(Qt::Key_Escape);
    child<forms::ListBox>(&w, "ListReferencias")->setListIndex(0);
    // The answer is set before the trigger because the question is asked while the deletion runs.
    messages.answer(forms::vbYes);
    w.button(QStringLiteral("Esborrar"))->trigger();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Se ha eliminado: 1"));
    EXPECT_EQ(child<forms::ListBox>(&w, "ListReferencias")->count(), 0);
    key(Qt::Key_F1);
    EXPECT_EQ(helpPages, QStringList {QStringLiteral("indice.html")});
}

// A sign of a Spanish keyboard typed after an amount empties the price box as a
// letter does: every key that types reaches the box's KeyUp.
TEST_F(ReferencesWindow, ANonAmountSignEmptiesThePriceAsALetterDoes)
{
    frmReferencias &w = open<frmReferencias>(false, true);
    key(Qt::Key_A, Qt::ControlModifier);
    for (const char *sign : {"a", "'", "ñ", "ç", "º", "¡", ";", "é"}) {
        child<QLineEdit>(&w, "txtPrecio")->setFocus();
        child<QLineEdit>(&w, "txtPrecio")->clear();
        type(QStringLiteral("12"));
        // As the keyboard sends it: the key of the character (its capital) and the character.
        const QString ch = QString::fromUtf8(sign);
        // Qt numbers the keys of Latin-1 characters by their capital: "ñ" (U+00F1) gives U+00D1,
        // which is Key_Ntilde, while "º" has no capital and keeps its own code.
        const auto qtKey = static_cast<Qt::Key>(ch.at(0).toUpper().unicode());
        // Press and release are sent one by one with the character given explicitly; without the
        // release the box would get no KeyUp, and the "12" would not be emptied.
        QTest::sendKeyEvent(QTest::Press, child<QLineEdit>(&w, "txtPrecio"), qtKey, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, child<QLineEdit>(&w, "txtPrecio"), qtKey, ch, Qt::NoModifier);
        EXPECT_EQ(child<QLineEdit>(&w, "txtPrecio")->text(), QString()) << sign;
    }
    child<QLineEdit>(&w, "txtPrecio")->clear();
    // The counterpart: a minus in front belongs to an amount and survives the same KeyUp. The
    // focus is still in the price box from the last round.
    type(QStringLiteral("-12"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtPrecio")->text(), QStringLiteral("-12"));
}

TEST_F(ReferencesWindow, AfterASaveTheDetailIsGreyWhereverTheFocusWas)
{
    frmReferencias &w = open<frmReferencias>(false, true);
    // Each round saves with the focus in a different field, since the field holding it at the save
    // is the one that might keep its editing colour.
    for (QWidget *last : std::initializer_list<QWidget *> {
             child<QPlainTextEdit>(&w, "txtDescripcion"), child<QLineEdit>(&w, "txtPrecio")}) {
        SCOPED_TRACE(last->objectName().toStdString());
        key(Qt::Key_A, Qt::ControlModifier);
        // The field's name makes the reference differ in each round; the same one twice would be
        // refused as a duplicate.
        type(QStringLiteral("ref-") + last->objectName());
        child<QPlainTextEdit>(&w, "txtDescripcion")->setFocus();
        type(QStringLiteral("Cargol"));
        child<QLineEdit>(&w, "txtPrecio")->setFocus();
        type(QStringLiteral("1,5"));
        // Filling the fields ended in the price box, so the focus is put back in the field this
        // round is about.
        last->setFocus();
        {
            registerstest::MessageBoxes boxes({});
            // The box takes the focus before the key is released.
            QTest::keyClick(last, Qt::Key_Plus, Qt::KeypadModifier);
            registerstest::MessageBoxes::giveBack(&w);
            EXPECT_EQ(boxes.texts, QStringList {QStringLiteral("Registros guardados: 1")});
        }
        EXPECT_EQ(registers::RegisterWindowTesting {w}.mode(), RegisterWindow::Mode::Browse);
        // All three fields are checked, whichever had the focus, and the name printed tells which
        // one failed.
        for (QWidget *field : std::initializer_list<QWidget *> {child<QLineEdit>(&w, "txtReferencia"),
                 child<QPlainTextEdit>(&w, "txtDescripcion"), child<QLineEdit>(&w, "txtPrecio")})
            EXPECT_EQ(forms::backColor(field), Grey) << field->objectName().toStdString();
    }
}

class Registration : public WindowTest { };

TEST_F(Registration, EachWindowIsReachedUnderItsOpeningRoutine)
{
    // Both switches are on because the list mixes windows that other tests open with treasury
    // alone and one they open with billing alone.
    openYear(true, true);
    // Emptied first, so that what is found below can come only from registerWindows().
    shell::clearWindowRegistry();
    registerWindows();
    const std::vector<std::pair<const char *, const char *>> windows {{"Obre_Clients", "frmclients"},
        {"Obre_Proveidors", "frmProveidors"}, {"Obre_Comptes", "formComptes"},
        {"Obre_Tesoreria_OtrasCuentas", "frmTesoreria_otrascuentas"},
        {"Obre_Tesoreria_Cuentas", "frmTesoreria_cuentas"}, {"Obre_Referencias", "frmReferencias"}};
    for (const auto &[routine, window] : windows) {
        forms::Form *f = shell::registeredWindow(QLatin1String(routine));
        // Asserted, not expected, because the lines below dereference the pointer.
        ASSERT_TRUE(f) << routine;
        EXPECT_EQ(f->objectName(), QLatin1String(window));
        EXPECT_EQ(f->kind(), forms::WindowKind::MdiChild);
        EXPECT_TRUE(f->isLoaded());
        // One instance: reached again, the same window.
        EXPECT_EQ(shell::registeredWindow(QLatin1String(routine)), f);
    }
    // The registry is not part of the fixture, so its entries are removed here and not left to the
    // next test.
    shell::clearWindowRegistry();
}

TEST_F(Registration, TheClassicWindowModeKeepsTheDesignSize)
{
    frmclients &w = open<frmclients>(false, false);
    EXPECT_EQ(forms::twipsWidth(&w), kWidthTwips);
    EXPECT_EQ(forms::twipsHeight(&w), kHeightTwips);
    // Asks for a size in pixels; the width read back in twips must still be the design width, so
    // the window does not follow the resize.
    w.resize(1200, 900);
    EXPECT_EQ(forms::twipsWidth(&w), kWidthTwips);
}

} // namespace
