/*
 * Runs the window where an option picks one of seven account tables, the list shows its accounts
 * and the detail frame shows or edits one of them. m_group selects the table, m_mode tells
 * browsing from a change or a new account, and m_key is the number of the loaded account, 0 for
 * none. Activa_Edicio locks the options and the list and opens the fields; Graba_Registre saves,
 * then Desactiva_Edicio returns to browsing before the list is read again. Until an option is
 * clicked group() is null, and showing, adding, saving and deleting return at once.
 */
#include "registers/formComptes.h"

#include "platform/dao/database.h"
#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "registers/accounts.h"
#include "shell/common/general_windows.h"
#include "shell/common/state.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <tuple>
#include <utility>

using namespace forms;
using strings::str;

namespace registers {

namespace {

// The new-account marker of the number box.
const QString kAlta = QStringLiteral("ALTA");

} // namespace

formComptes::formComptes()
    : RegisterWindow(QStringLiteral("formComptes"))
{
    m_refillOnActivate = false;
    // Esc has two meanings here, so the handlers in wireControls deal with it: in a detail field
    // it drops the edit, in the list it closes the window.
    m_escapeClosesWindow = false;
    m_helpKey = QStringLiteral("cuentas");
    std::tie(lblTitolComptes, lblinfo1) = addHeader("lblTitolComptes", "lblinfo1");
    // Created in tab order: the two detail fields, the seven options, the list.
    // The options and the list as wide as the longest name of the template's accounts.
    constexpr int listWidth = 4680, frameLeft = 120 + listWidth + 120;
    // frameLeft is 120 + 4680 + 120 = 4920 twips: the frame starts one margin to the right of the
    // list and ends 120 short of the client width.
    buildDetail(addFrame(frameLeft, 1230, kClientWidthTwips - 120 - frameLeft, 2400));
    buildOptions(listWidth);
    ListComptes = addList("ListComptes", 120, 3720, listWidth, kBottomTwips - 3720);
    // Last, because it attaches handlers to the controls the builders above create.
    wireControls();
}

void formComptes::buildDetail(QGroupBox *frame)
{
    txtcompte = addField(frame, "txtcompte", 1800, 360, 1200, 0);
    txtcompte->setReadOnly(true); // the marker or the number: nothing typed reaches a statement
    txtcompte->setFocusPolicy(Qt::NoFocus);
    // Display only: a save takes the group number from the chosen option, not from this box.
    txtGrup = addField(frame, "txtGrup", 5400, 360, 800, 0);
    txtGrup->setReadOnly(true);
    txtGrup->setFocusPolicy(Qt::NoFocus);
    txtdescripcio = addField(frame, "txtdescripcio", 1800, 780, 4320, 40);
    ComboExplotacio = addCombo(frame, "ComboExplotacio", 1800, 1200, 4320);
    ComboExplotacio->setEditable(true);
    // Otherwise Qt would add the typed text to the drop-down on Enter; the entries come from
    // fillClassifications alone.
    ComboExplotacio->setInsertPolicy(QComboBox::NoInsert);
    forms::limitTyping(ComboExplotacio->lineEdit(), 40); // what the classification column holds
    lblCompte = addCaption(frame, "lblCompte", 120, 360, 1620, txtcompte);
    lblGrup = addCaption(frame, "lblGrup", 3600, 360, 1620, txtGrup);
    lblDescripcio = addCaption(frame, "lblDescripcio", 120, 780, 1620, txtdescripcio);
    lblExplotacio = addCaption(frame, "lblExplotacio", 120, 1200, 1620, ComboExplotacio);
}

void formComptes::buildOptions(int width)
{
    SSPanel2 = forms::frame(this, "SSPanel2", 120, 1230, width, 2400);
    // Index i matches the entry of accountGroupOptions(). The last option starts at 150 + 6 * 315
    // = 2040 and ends at 2340, inside the frame's 2400.
    for (int i = 0; i < 7; ++i) {
        const QString name = i == 5 ? QStringLiteral("OPData5") : QStringLiteral("OpData%1").arg(i);
        OpData[i] = place(new QRadioButton(SSPanel2), qPrintable(name), 120, 150 + i * 315, width - 240, 300);
        events(OpData[i]).click = [this, i] {
            // Set before OMPLE_LLISTA, which finds the table through it. Bold is taken off all
            // seven before the clicked one gets it.
            m_group = i;
            Neteja_Opcions();
            bold(OpData[i]);
            OMPLE_LLISTA();
            doEvents();
        };
    }
}

void formComptes::wireControls()
{
    events(this).mouseMove = [](int, int, int, int) {
        statusPanels().setText(StatusPanels::Hint, QString());
        doEvents();
    };
    // The list: Enter and a double click start a change, Esc closes; its colour stays.
    wireList([this] { Activa_Edicio(); });
    ControlEvents &list = events(ListComptes);
    list.gotFocus = nullptr;
    list.lostFocus = nullptr;
    // A fresh press in the list is its own: the release of the Esc that
    // dropped an edit lands here too, and closes nothing.
    list.keyDown = [this](int &, int) { m_escapeDroppedEdit = false; };
    list.keyUp = [this](int &KeyCode, int) {
        // The exchange reads and clears the flag in one go, so only the first Esc release after a
        // dropped edit is swallowed; the next one closes the window. The release of another key
        // fails the first test and leaves the flag alone.
        if (KeyCode == vbKeyEscape && !std::exchange(m_escapeDroppedEdit, false))
            Tanca_Registre();
    };

    wireFocus(txtdescripcio, detailFrame());
    wireFocus(ComboExplotacio, detailFrame());
    events(txtdescripcio).hint = str(522);
    // Enter walks description, classification, save; Esc drops the edit.
    events(txtdescripcio).keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            ComboExplotacio->setFocus(Qt::OtherFocusReason);
        } else if (KeyAscii == vbKeyEscape) {
            KeyAscii = 0;
            dropEditByEscape();
        }
    };
    typeAcuteForApostrophe(events(txtdescripcio));
    events(ComboExplotacio).keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            Graba_Registre();
        } else if (KeyAscii == vbKeyEscape) {
            KeyAscii = 0;
            dropEditByEscape();
        }
    };
}

void formComptes::Posa_Textos()
{
    setWindowTitle(str(500));
    lblTitolComptes->setText(str(500));
    lblinfo1->setText(str(508));
    for (std::size_t i = 0; i < OpData.size(); ++i)
        OpData[i]->setText(str(accountGroupOptions()[i].captionText));
    lblCompte->setText(str(518));
    lblDescripcio->setText(str(519));
    lblExplotacio->setText(str(520));
    lblGrup->setText(str(521));
    // Stands only until an account is shown or a new one is begun; both put the group's caption
    // here.
    detailFrame()->setTitle(QStringLiteral("Información del Gasto (AMORTIZACIONES)"));
}

void formComptes::enterBrowse()
{
    setBusyPointer(false);
    Desactiva_Edicio();
    shell::Missatge_Barra(QString());
}

const AccountGroupOption *formComptes::group() const
{
    // Null while no option is chosen. Callers test it before dereferencing; fillClassifications
    // relies on its callers having done so.
    return m_group < 0 ? nullptr : &accountGroupOptions()[static_cast<std::size_t>(m_group)];
}

QString formComptes::Titol_Grup() const
{
    return group() ? str(group()->captionText) : QString();
}

void formComptes::Neteja_Opcions()
{
    for (QRadioButton *option : OpData) {
        QFont f = option->font();
        f.setBold(false);
        option->setFont(f);
    }
}

std::vector<shell::ListItem> formComptes::readLines(const store::YearContext &ctx)
{
    return group() ? shell::accountItems(ctx, group()->table, shell::NameCase::Upper) : std::vector<shell::ListItem> {};
}

void formComptes::OMPLE_LLISTA()
{
    if (!group())
        return;
    RegisterWindow::OMPLE_LLISTA();
    if (ListComptes->count() == 0)
        return; // an empty group leaves the detail as it was
    txtdescripcio->clear();
    txtGrup->clear();
    txtcompte->clear();
    ComboExplotacio->setEditText(QString());
    // With 0 here Activa_Edicio sees that the selected account is not the loaded one and reads it
    // before a change starts.
    m_key = 0;
    ListComptes->setFocus(Qt::OtherFocusReason);
}

void formComptes::fillClassifications(const store::YearContext &ctx)
{
    // Clearing and refilling the combo overwrites its edit text, so the text is set aside and put
    // back. Index -1 keeps the first classification from being taken as the choice.
    const QString typed = ComboExplotacio->currentText();
    ComboExplotacio->clear();
    ComboExplotacio->addItems(accountClassifications(ctx, group()->table));
    ComboExplotacio->setCurrentIndex(-1);
    ComboExplotacio->setEditText(typed);
}

void formComptes::MUESTRA_DADES()
{
    if (!group() || ListComptes->count() == 0)
        return;
    if (!hasSelection()) {
        // m_filling is up only while the code, not the clerk, selects the line.
        m_filling = true;
        ListComptes->setListIndex(0);
        m_filling = false;
    }
    const qint32 key = selectedKey();
    try {
        const store::YearContext ctx = shell::yearContext();
        const std::optional<Account> a = loadAccount(ctx, group()->table, key);
        if (!a)
            return;
        txtGrup->setText(QString::number(a->Grup));
        txtcompte->setText(QString::number(a->Compte));
        txtdescripcio->setText(a->NomCompte);
        // Goes in before fillClassifications, which preserves whatever text it finds in the box.
        ComboExplotacio->setEditText(a->Tipus);
        detailFrame()->setTitle(Titol_Grup());
        fillClassifications(ctx);
        // Set once both reads have succeeded. If the key was 0 and a read fails, it stays 0 and
        // Activa_Edicio starts no change.
        m_key = key;
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
}

void formComptes::Activa_Edicio()
{
    // A new account passes straight through, since it has no line in the list. A change needs
    // browse mode and a selected line with text, so a second call during a change does nothing.
    if (m_mode != Mode::New) {
        if (m_mode != Mode::Browse || !hasSelection() || ListComptes->selectedText().isEmpty())
            return;
        if (m_key != selectedKey())
            MUESTRA_DADES();
        if (m_key == 0)
            return;
        m_mode = Mode::Change;
    }
    // With options and list locked, neither the table nor the selected account can be switched by
    // hand during an edit, so m_key still belongs to the table the save writes to.
    SSPanel2->setEnabled(false);
    ListComptes->setEnabled(false);
    detailFrame()->setEnabled(true);
    setEditButtons(true);
    paint({txtdescripcio, ComboExplotacio}, White);
    doEvents();
    txtdescripcio->setFocus(Qt::OtherFocusReason);
}

// The keyboard goes to the list, where the clerk picks the next account;
// the window stays open.
void formComptes::dropEditByEscape()
{
    // Must come first: it enables the list again, and a disabled control cannot take the focus.
    // The flag is set before the focus moves because the release of this Esc arrives in the list.
    Desactiva_Edicio();
    m_escapeDroppedEdit = true;
    ListComptes->setFocus(Qt::OtherFocusReason);
}

void formComptes::Desactiva_Edicio()
{
    m_mode = Mode::Browse;
    SSPanel2->setEnabled(true);
    ListComptes->setEnabled(true);
    detailFrame()->setEnabled(false);
    setEditButtons(false);
    paint({txtdescripcio, ComboExplotacio}, Grey);
    txtcompte->clear();
    txtGrup->clear();
    txtdescripcio->clear();
    ComboExplotacio->setEditText(QString());
    // The key and the fields are emptied before the reload, so an empty list or a failed read
    // leaves a blank detail rather than the abandoned edit.
    m_key = 0;
    // The selected account, or the first, is shown again.
    MUESTRA_DADES();
}

bool formComptes::Prepara_Alta()
{
    if (!group())
        return false;
    m_mode = Mode::New;
    m_key = 0;
    txtcompte->setText(kAlta);
    txtdescripcio->clear();
    ComboExplotacio->setEditText(QString());
    shell::Missatge_Barra(newRecordText());
    doEvents();
    detailFrame()->setTitle(Titol_Grup());
    // A failed read costs only the suggestions: the new account goes on, and the classification
    // can still be typed.
    try {
        fillClassifications(shell::yearContext());
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
    return true;
}

void formComptes::Modifica_Registre()
{
    if (hasSelection())
        Activa_Edicio();
}

void formComptes::Alta_Registre()
{
    if (!group())
        return;
    // A change under way is dropped for the new account of the same group.
    if (m_mode == Mode::Change)
        m_mode = Mode::Browse;
    // The order matters: MUESTRA_DADES fills the fields and m_key from the selected account,
    // Prepara_Alta then empties them and sets Mode::New, and Activa_Edicio sees that mode and
    // skips its checks of the selection.
    MUESTRA_DADES();
    Prepara_Alta();
    Activa_Edicio();
}

void formComptes::Graba_Registre()
{
    if (m_mode == Mode::Browse || !group())
        return;
    if (txtdescripcio->text().isEmpty()) {
        refuseValue(509, txtdescripcio);
        return;
    }
    if (ComboExplotacio->currentText().isEmpty()) {
        refuseValue(510, ComboExplotacio);
        return;
    }
    QString description = txtdescripcio->text();
    QString classification = ComboExplotacio->currentText();
    txtdescripcio->setText(shell::Neteja_Text_SQL(description));
    ComboExplotacio->setEditText(shell::Neteja_Text_SQL(classification));
    // m_key is 0 for a new account. The group name stays empty because saveAccount takes it from
    // the option.
    const Account account {m_key, group()->Grup, {}, description, classification};
    const SaveResult r = saveAccount(shell::yearContext(), *group(), account, m_mode == Mode::New);
    // After a refusal the mode and the fields stay as they are, so the clerk can correct the entry
    // and save again.
    if (!reportSave(r, false))
        return;
    // Before OMPLE_LLISTA, which ends by giving the focus to the list that this call enables.
    Desactiva_Edicio();
    OMPLE_LLISTA();
    shell::Missatge_Barra(QString());
    doEvents();
    shell::Activa_Menus(true);
}

void formComptes::Esborra_Registre()
{
    if (!group())
        return;
    const AccountGroupOption &g = *group();
    // The callback adds the option to the key it is given, since a number identifies an account
    // only within its table. On false the detail and the list stay as they are.
    if (!deleteSelected(516, [&g](const store::YearContext &ctx, qint32 key) { return deleteAccount(ctx, g, key); }))
        return;
    Desactiva_Edicio();
    OMPLE_LLISTA();
}

} // namespace registers
