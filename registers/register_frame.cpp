/*
 * Runs the cycle the register windows share: browse a list, show the selected record, edit or add
 * one, then save or delete and return to browsing. The derived window supplies the reading,
 * writing and clearing of its fields through virtual methods, while this class keeps m_mode, the
 * enabled controls and their colours in step. m_key holds the key of the record in the detail, 0
 * for none. ACTIVA opens the detail for an edit and DESACTIVA closes it, rereading the list.
 */
#include "registers/register_frame.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace registers {

using namespace forms;
using strings::str;

QList<QWidget *> RegisterFrame::editFrames() const
{
    return {detailFrame()};
}

QList<QWidget *> RegisterFrame::browseControls() const
{
    QList<QWidget *> controls {listBox()};
    if (m_search)
        controls << m_search;
    return controls;
}

QWidget *RegisterFrame::browseFocus() const
{
    return m_search ? static_cast<QWidget *>(m_search) : listBox();
}

void RegisterFrame::Neteja()
{
    shell::Missatge_Barra(QString());
    onNeteja();
    BUIDA_DADES();
    setEditButtons(false);
    // Where wireSearch has set the change handler, emptying typed text also drops the list's
    // selection.
    if (m_search)
        m_search->clear();
    browseFocus()->setFocus(Qt::OtherFocusReason);
    shell::Activa_Menus(true);
    setBusyPointer(false);
}

void RegisterFrame::ACTIVA()
{
    paint(detailFields(), White);
    for (QWidget *w : browseControls()) {
        // Disabled first: losing the focus would paint it white again.
        w->setEnabled(false);
        setBackColor(w, Grey);
    }
    // The frames must be enabled before the name field is given the focus below, since Qt gives
    // none to a disabled widget.
    for (QWidget *f : editFrames())
        f->setEnabled(true);
    m_nameField->setFocus(Qt::OtherFocusReason);
    setEditButtons(true);
}

void RegisterFrame::DESACTIVA()
{
    m_mode = Mode::Browse;
    OMPLE_LLISTA();
    Neteja();
    for (QWidget *w : browseControls())
        w->setEnabled(true);
    for (QWidget *f : editFrames())
        f->setEnabled(false);
    // Neteja asked for this focus already, but after an edit the browse controls were still
    // disabled then, so it is asked for again.
    browseFocus()->setFocus(Qt::OtherFocusReason);
    paint(detailFields(), Grey);
    // The control that has the focus is left out, so that it keeps its focus colour.
    for (QWidget *w : browseControls())
        if (QApplication::focusWidget() != w)
            setBackColor(w, White);
    setEditButtons(false);
}

void RegisterFrame::showInBrowse(qint32 key)
{
    DESACTIVA();
    // Done after DESACTIVA, which refills the list and clears the selection; the key is looked up
    // in the new lines.
    selectLine(shell::indexOfKey(listBox(), key));
}

void RegisterFrame::MUESTRA_DADES()
{
    if (!hasSelection()) {
        BUIDA_DADES();
        return;
    }
    const qint32 key = selectedKey();
    // m_key moves to the new key only once showRecord has succeeded, so a failed read does not
    // claim a record that was not shown.
    try {
        // A record gone meanwhile leaves the detail as it was.
        if (showRecord(shell::yearContext(), key))
            m_key = key;
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
}

void RegisterFrame::showAgain()
{
    // Works from m_key and not from the list's selection, so the record on show is the one read
    // again.
    if (m_key == 0)
        return;
    try {
        // Gone meanwhile, as its line from the list.
        if (!showRecord(shell::yearContext(), m_key))
            BUIDA_DADES();
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
}

void RegisterFrame::BUIDA_DADES()
{
    clearDetail();
    m_key = 0;
}

void RegisterFrame::Modifica_Registre()
{
    if (m_mode != Mode::Browse || !hasSelection())
        return;
    if (m_key != selectedKey())
        MUESTRA_DADES();
    if (m_key == 0)
        return;
    m_mode = Mode::Change;
    shell::Missatge_Barra(modeText());
    ACTIVA();
    shell::Activa_Menus(false);
    doEvents();
}

void RegisterFrame::Alta_Registre()
{
    // Leaves m_key at 0, so a new record being typed is not taken for the one shown before.
    BUIDA_DADES();
    m_mode = Mode::New;
    ACTIVA();
    doEvents();
    shell::Activa_Menus(false);
    shell::Missatge_Barra(modeText());
    doEvents();
}

void RegisterFrame::cleanFields()
{
    for (QWidget *w : detailFields()) {
        if (auto *field = qobject_cast<QLineEdit *>(w)) {
            shell::Neteja_Text_SQL(field);
        } else if (auto *box = qobject_cast<QPlainTextEdit *>(w)) {
            QString text = box->toPlainText();
            // The call cleans text in place and returns it. The box is set only on a difference,
            // because setPlainText resets the cursor and the undo history.
            if (shell::Neteja_Text_SQL(text) != box->toPlainText())
                box->setPlainText(text);
        }
    }
}

void RegisterFrame::Graba_Registre()
{
    if (m_mode == Mode::Browse)
        return;
    // Verifica_Nom: a name of blanks is a name.
    if (m_nameField->text().isEmpty()) {
        MsgBox(str(emptyNameMessage()), vbInformation);
        return;
    }
    // Cleaned before saveRecord reads the fields, so what is stored is what the boxes then show.
    cleanFields();
    const std::optional<SaveResult> r = saveRecord(shell::yearContext(), m_mode == Mode::New);
    // Refused or failed, the edit stays as typed, in its mode.
    if (!r || !reportSave(*r, m_showsCopies))
        return;
    DESACTIVA();
}

void RegisterFrame::Esborra_Registre()
{
    if (!deleteSelected(
            deleteQuestion(), [this](const store::YearContext &ctx, qint32 key) { return deleteRecord(ctx, key); }))
        return;
    DESACTIVA();
}

QLineEdit *RegisterFrame::addKeyField(const char *name, int left, int top, VbColor colour)
{
    m_keyField = addField(detailFrame(), name, left, top, 1200, 0);
    // Disabled on its own account, so it stays closed to typing when ACTIVA enables the frame
    // around it.
    m_keyField->setEnabled(false);
    setBackColor(m_keyField, colour);
    return m_keyField;
}

void RegisterFrame::wireSearch()
{
    ControlEvents &e = events(m_search);
    e.hint = str(318);
    e.change = [this] {
        const QString typed = m_search->text();
        // An empty box is not searched for; it selects line -1, which is none.
        selectLine(typed.isEmpty() ? -1 : listBox()->findString(typed));
    };
    // Up and Down move the list's selection by a line (Up on the first leaves
    // none); the list then has the focus.
    e.keyDown = [this](int &KeyCode, int) {
        if (KeyCode != vbKeyDown && KeyCode != vbKeyUp)
            return;
        const bool down = KeyCode == vbKeyDown;
        KeyCode = 0;
        const int row = hasSelection() ? listBox()->currentRow() : -1;
        if (down && row < listBox()->count() - 1)
            selectLine(row + 1);
        else if (!down && row >= 0)
            selectLine(row - 1);
        listBox()->setFocus(Qt::OtherFocusReason);
    };
    e.keyPress = [this](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        // Zeroed so that the box does not handle the key as well; Return then opens the selected
        // record for editing.
        KeyAscii = 0;
        if (hasSelection())
            Modifica_Registre();
    };
    e.gotFocus = [this] { paintFocus(m_search, true); };
    e.lostFocus = [this] { paintFocus(m_search, false); };
}

} // namespace registers
