/*
 * Builds an entry form with a client list, a framed group of fields and a grid of saved entries,
 * and attaches what each control does. The constructor creates the controls, onLoad fills them,
 * and wireFields then installs the handlers. Key handlers take the code by reference: the window's
 * see it before the field's, and setting it to 0 swallows the key. Graba confirms an entry and
 * writes it to the grid through Escriu_Diari. Counters and keyLog record which handlers ran, and
 * in what order.
 */
#include "sample_form.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/currency.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace forms;
using strings::str;

namespace {

} // namespace

FormMostra::FormMostra(WindowKind kind)
    : Form(kind)
{
    setObjectName(QStringLiteral("FormMostra"));
    resizeTwips(this, 11460, 7425);
    // Created in tab order.
    txtBuscaNom = named(new QLineEdit(this), "txtBuscaNom");
    setTwipsGeometry(txtBuscaNom, 120, 120, 3000, 315);
    ListClients = named(new ListBox(this), "ListClients");
    setTwipsGeometry(ListClients, 120, 480, 3000, 3000);
    // Must exist before the controls that take it as parent. Their positions count from its
    // corner, so txtnom at 1400 lies 3240 + 1400 = 4640 twips from the form's left edge.
    frame = named(new QGroupBox(this), "frame");
    setTwipsGeometry(frame, 3240, 120, 7000, 3400);
    lblnom = named(new QLabel(QStringLiteral("Nombre"), frame), "lblnom");
    setTwipsGeometry(lblnom, 120, 300, 1200, 315);
    txtnom = named(new QLineEdit(frame), "txtnom");
    setTwipsGeometry(txtnom, 1400, 300, 4000, 315);
    txtnom->setMaxLength(40);
    lblnom->setBuddy(txtnom);
    lblimport = named(new QLabel(QStringLiteral("Importe"), frame), "lblimport");
    setTwipsGeometry(lblimport, 120, 700, 1200, 315);
    txtimport = named(new QLineEdit(frame), "txtimport");
    setTwipsGeometry(txtimport, 1400, 700, 1500, 315);
    lblimport->setBuddy(txtimport);
    chkRecEquiv = named(new QCheckBox(QStringLiteral("R.E."), frame), "chkRecEquiv");
    setTwipsGeometry(chkRecEquiv, 3100, 700, 1200, 315);
    CmbIva = named(new ComboBox(frame), "CmbIva");
    setTwipsGeometry(CmbIva, 1400, 1100, 1500, 315);
    OpFactura = named(new QRadioButton(QStringLiteral("Factura"), frame), "OpFactura");
    setTwipsGeometry(OpFactura, 120, 1500, 1500, 315);
    OpAlbaran = named(new QRadioButton(QStringLiteral("Albaran"), frame), "OpAlbaran");
    setTwipsGeometry(OpAlbaran, 1700, 1500, 1500, 315);
    DtVencimiento = named(new DatePicker(frame), "DtVencimiento");
    setTwipsGeometry(DtVencimiento, 1400, 1900, 2200, 315);
    DtVencimiento->setAllowsEmpty(true);
    lblOrdre = named(new Label(frame), "lblOrdre");
    setTwipsGeometry(lblOrdre, 120, 2300, 1500, 315);
    btnGrabar = named(new QPushButton(frame), "btnGrabar");
    setTwipsGeometry(btnGrabar, 4000, 2800, 1500, 400);
    ListRegistres = named(new FlexGrid(this), "ListRegistres");
    setTwipsGeometry(ListRegistres, 120, 3600, 11000, 3600);
}

void FormMostra::onLoad()
{
    ++loads;
    btnGrabar->setText(str(17));
    frame->setTitle(str(3));
    // Each rate is stored as text and as the item's value; the click handler reads the value, so
    // it never has to parse the text.
    for (int iva : {0, 4, 7, 16})
        CmbIva->addItem(QString::number(iva), iva);
    for (const auto &[name, key] : {std::pair {"ALBA", 11}, {"ALBERTO", 12}, {"BENITO", 13}, {"CARMEN", 14}})
        ListClients->addItem(QString::fromLatin1(name), key);
    ListRegistres->setColumnCount(2);
    // The grid is 11000 twips wide, so the columns take about 9400 and 1350, leaving some 250
    // free.
    ListRegistres->setColWidth(0, twipsWidth(ListRegistres) - 1600);
    ListRegistres->setColWidth(1, 1350);
    // The heading has to be the first row written, because the "titol" branch formats row 0
    // whatever the grid holds.
    Escriu_Diari(str(614), QStringLiteral("titol"), QString());
    // Comes last, so that filling the lists above cannot run the click handlers and set rate or
    // the order label.
    wireFields();
}

void FormMostra::wireFields()
{
    // The window sees every key first: Esc closes, the keypad "+" saves, and
    // no "+" of the keypad reaches a field; the main "+" types.
    setKeyPreview(true);
    ControlEvents &window = events(this);
    window.keyDown = [this](int &KeyCode, int Shift) {
        keyLog << QStringLiteral("form down:%1").arg(KeyCode);
        if (KeyCode == vbKeyEscape) {
            KeyCode = 0;
            hideForm();
        } else if (KeyCode == vbKeyAdd) {
            KeyCode = 0;
            // Both plus keys arrive in keyPress as the same '+', so the difference, known only
            // here, is kept in a flag. It is set before Graba, which may stop at a message.
            m_keypadPlus = true;
            Graba();
        } else if (KeyCode == vbKeyA && Shift == vbCtrlMask) {
            KeyCode = 0;
            txtnom->clear();
        }
    };
    window.keyPress = [this](int &KeyAscii) {
        keyLog << QStringLiteral("form press:%1").arg(KeyAscii);
        if (m_keypadPlus && KeyAscii == '+')
            KeyAscii = 0;
        // Cleared after any character, so the flag affects one press at most.
        m_keypadPlus = false;
    };
    window.keyUp = [this](int &KeyCode, int) { keyLog << QStringLiteral("form up:%1").arg(KeyCode); };

    // Every field: the focus colours, and Enter moves on.
    for (QLineEdit *field : {txtnom, txtimport, txtBuscaNom}) {
        ControlEvents &e = events(field);
        // The pointer is captured by value; a reference to the loop variable would dangle once the
        // loop ends.
        e.gotFocus = [field] { paintFocus(field, true); };
        e.lostFocus = [field] { paintFocus(field, false); };
        e.keyPress = [this](int &KeyAscii) {
            if (KeyAscii == vbKeyReturn) {
                KeyAscii = 0;
                tabForward();
            }
        };
    }
    // The same object the loop filled in. The keyPress given below replaces the loop's, so it has
    // to handle Enter again, while the focus handlers stay in force.
    ControlEvents &nom = events(txtnom);
    nom.hint = str(323);
    nom.keyDown = [this](int &KeyCode, int) { keyLog << QStringLiteral("txtnom down:%1").arg(KeyCode); };
    nom.keyUp = [this](int &KeyCode, int) { keyLog << QStringLiteral("txtnom up:%1").arg(KeyCode); };
    nom.keyPress = [this](int &KeyAscii) {
        keyLog << QStringLiteral("txtnom press:%1").arg(KeyAscii);
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            tabForward();
        } else if (KeyAscii == '\'') {
            KeyAscii = 180; // the acute accent: no apostrophe reaches the data
        }
    };
    // The decimal key types the configured separator, the point here; a text
    // that is no amount cannot be left.
    ControlEvents &import = events(txtimport);
    // A copy of the loop's handler, taken before the assignment overwrites it. The new handler
    // turns a comma into a point and then calls the copy; without that call Enter would no longer
    // move on from the amount.
    const auto moveOn = import.keyPress;
    import.keyPress = [moveOn](int &KeyAscii) { if (KeyAscii == ',') KeyAscii = '.';
    moveOn(KeyAscii);
};
import.validate = [this](bool &Cancel) {
    // An empty amount may be left; only text that does not parse holds the keyboard here.
    Cancel = !txtimport->text().isEmpty() && !text::Currency::tryParse(txtimport->text());
}
;

// The type-ahead search of the list.
ControlEvents &search = events(txtBuscaNom);
search.hint = str(318);
search.change = [this] {
    const QString typed = txtBuscaNom->text();
    // With the box empty the selection is cleared by -1 and no search is made.
    ListClients->setListIndex(typed.isEmpty() ? -1 : ListClients->findString(typed));
};
ControlEvents &list = events(ListClients);
list.hint = str(317);
list.click = [this] {
    const int i = ListClients->listIndex();
    // Shows the number stored with the line, so BENITO gives 13; with no line selected the label
    // is emptied and no value is asked for.
    lblOrdre->setCaption(i < 0 ? QString() : QString::number(ListClients->itemValue(i)));
};
list.dblClick = [this] { txtnom->setText(ListClients->selectedText()); };
events(lblOrdre).change = [this] { ++ordreChanges; };
events(chkRecEquiv).click = [this] { ++checkClicks; };
events(CmbIva).click = [this] { rate = CmbIva->itemValue(CmbIva->listIndex()); };
events(DtVencimiento).change = [this] { ++dateChanges; };
events(frame).click = [this] { ++frameClicks; };
events(btnGrabar).click = [this] { Graba(); };
// A click on a "MODIFICAR" cell reopens the entry whose number is beside it.
events(ListRegistres).click = [this] {
    // The text compared must stay the same as the one Escriu_Diari writes in column 0. The number
    // is read from column 1 of the same row, and a click on the number itself does nothing.
    if (ListRegistres->text() == QStringLiteral("MODIFICAR"))
        lblOrdre->setCaption(ListRegistres->textMatrix(ListRegistres->currentRow(), 1));
};
}

void FormMostra::onActivate()
{
    ++activations;
}

void FormMostra::onQueryUnload(bool &Cancel, UnloadMode)
{
    // With the name empty Cancel is left as it came and nothing is asked; otherwise any answer but
    // Yes keeps the form open.
    if (!txtnom->text().isEmpty())
        Cancel = MsgBox(str(309) + str(25), vbYesNo + vbQuestion) != vbYes;
}

// Reached from the keypad "+" and from the button. Nothing is counted or written until the name is
// filled in and the question answered with Yes.
void FormMostra::Graba()
{
    if (txtnom->text().isEmpty()) {
        MsgBox(str(312), vbInformation);
        txtnom->setFocus();
        return;
    }
    // The second button, No, is the default, so an Enter pressed out of habit does not save.
    if (MsgBox(str(309) + str(25), vbYesNo + vbQuestion + vbDefaultButton2) != vbYes)
        return;
    // Raised before the rows are written, because the "modificar" row shows this number: the first
    // entry gets 1.
    ++saves;
    Escriu_Diari(txtnom->text(), QStringLiteral("desc"), QString());
    Escriu_Diari(txtimport->text(), QStringLiteral("IMPORT_VERD"), QStringLiteral("TOTAL: "));
    Escriu_Diari(QString(), QStringLiteral("modificar"), QString());
    MsgBox(str(314) + QStringLiteral("1"), vbInformation);
    // Scrolls towards the newest rows. A heading and three rows a save make 10 rows after the
    // third, so row 2 goes to the top.
    ListRegistres->setTopRow(ListRegistres->rowCount() - 8);
}

// The style chooses the kind of row, and one that matches no branch writes nothing. Only
// "IMPORT_VERD" uses label, and "modificar" ignores text as well.
void FormMostra::Escriu_Diari(const QString &text, const QString &style, const QString &label)
{
    FlexGrid &g = *ListRegistres;
    const VbColor grey = rgb(128, 128, 128), green = rgb(0, 128, 128);
    if (style == QStringLiteral("titol")) {
        g.addItem(text);
        g.setRow(0);
        g.setCol(0);
        g.cell().setBold(true).setAlignment(CellAlign::CenterCenter).setForeColor(White).setBackColor(grey);
        // setText and cell() without arguments act on the current cell, so the column must be
        // moved first.
        g.setCol(1);
        g.setText(str(652));
        g.cell().setBold(true).setAlignment(CellAlign::CenterCenter).setForeColor(White).setBackColor(grey);
    } else if (style == QStringLiteral("desc")) {
        g.setRow(g.addItem(text));
        g.cell(g.currentRow(), 1).setBackColor(rgb(224, 224, 224));
    } else if (style == QStringLiteral("IMPORT_VERD")) {
        // The tab splits the text into cells: "TOTAL: " goes to column 0 and the amount to column
        // 1. addItem returns the new row, which setRow makes current for the formatting below.
        g.setRow(g.addItem(label + QLatin1Char('\t') + text));
        g.cell(g.currentRow(), 0).setAlignment(CellAlign::RightCenter);
        g.cell(g.currentRow(), 1).setBold(true).setAlignment(CellAlign::RightCenter).setForeColor(green);
    } else if (style == QStringLiteral("modificar")) {
        g.setRow(g.addItem(QStringLiteral("MODIFICAR\t%1").arg(saves)));
        g.cell(g.currentRow(), 0)
            .setBold(true)
            .setUnderline(true)
            .setAlignment(CellAlign::CenterCenter)
            .setForeColor(rgb(0, 0, 255));
        g.cell(g.currentRow(), 1).setAlignment(CellAlign::CenterCenter).setForeColor(rgb(0, 128, 0));
    }
}
