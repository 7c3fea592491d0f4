#include "registers/register_window.h"

#include "platform/dao/database.h"
#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include <utility>

namespace registers {

using namespace forms;
using strings::str;

QString newRecordText()
{
    return QStringLiteral("Alta ...");
}

std::optional<text::Currency> amountOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return text::Currency();
    return shell::readAmount(text);
}

RegisterWindow::RegisterWindow(const QString &name)
    : Form(WindowKind::MdiChild)
{
    setObjectName(name);
    resizeTwips(this, kWidthTwips, kHeightTwips);
}

void RegisterWindow::onLoad()
{
    wireWindowKeys();
    Posa_Textos();
    button(QStringLiteral("Grabar"))->setText(str(17));
    button(QStringLiteral("Esborrar"))->setText(str(3));
    setUp();
    enterBrowse();
    onResize();
}

void RegisterWindow::wireWindowKeys()
{
    // The window sees every key first.
    setKeyPreview(true);
    ControlEvents &window = events(this);
    window.keyDown = [this](int &KeyCode, int Shift) {
        if (KeyCode == vbKeyEscape && m_escapeClosesWindow) {
            KeyCode = 0;
            Tanca_Registre();
        } else if (KeyCode == vbKeyAdd) {
            // The keypad "+" saves an edit; while browsing there is nothing to save.
            KeyCode = 0;
            if (m_mode != Mode::Browse)
                Graba_Registre();
        } else if (KeyCode == vbKeyA && Shift == vbCtrlMask) {
            KeyCode = 0;
            Alta_Registre();
        }
    };
    window.keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyEscape && m_escapeClosesWindow)
            KeyAscii = 0;
        // No "+" reaches a field: the save would drop it from the text anyway.
        if (KeyAscii == '+')
            KeyAscii = 0;
    };
    window.keyUp = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(m_helpKey, shell::vbMaximizedFocus);
    };
}

void RegisterWindow::onActivate()
{
    setBusyPointer(false);
    shell::applyWindowMode(frameWidget());
    if (m_refillOnActivate)
        OMPLE_LLISTA();
    // Back at the window, what it shows is read again: other windows and
    // programs may have changed it meanwhile. An edit keeps what is typed.
    if (m_mode == Mode::Browse)
        showAgain();
    shell::Missatge_Barra(modeText());
}

void RegisterWindow::onComeBack()
{
    // Back from another program, which may have changed what is shown.
    if (m_mode == Mode::Browse)
        showAgain();
}

void RegisterWindow::onResize()
{
    shell::keepDesignSize(frameWidget());
}

std::vector<shell::ListItem> RegisterWindow::linesTold()
{
    try {
        return readLines(shell::yearContext());
    } catch (const dao::Error &e) {
        // The list shows what it could read, and the user is told it is short.
        shell::tellIncompleteRead(e);
    }
    return {};
}

void RegisterWindow::OMPLE_LLISTA()
{
    const std::vector<shell::ListItem> lines = linesTold();
    // The refilled list has no line chosen, nor current: a list taking the
    // focus must not make its first line current, as if it had been chosen.
    m_filling = true;
    shell::fillUnchosen(m_list, lines);
    m_filling = false;
}

void RegisterWindow::readListAgain()
{
    const std::vector<shell::ListItem> lines = linesTold();
    m_filling = true;
    shell::fillKeepingKey(m_list, lines);
    m_filling = false;
}

bool RegisterWindow::hasSelection() const
{
    // A list that takes the focus makes its first line current without
    // selecting it: only a selected line counts.
    const QListWidgetItem *item = m_list->currentItem();
    return item && item->isSelected();
}

qint32 RegisterWindow::selectedKey() const
{
    return hasSelection() ? m_list->itemValue(m_list->currentRow()) : 0;
}

void RegisterWindow::selectLine(int row)
{
    const int before = m_list->currentRow();
    m_list->setListIndex(row);
    // The same line made current again gives no click of its own.
    if (m_list->currentRow() == before && !m_filling && m_mode == Mode::Browse)
        MUESTRA_DADES();
}

void RegisterWindow::runCommand(const QString &key)
{
    try {
        if (key == QLatin1String("Modificar"))
            Modifica_Registre();
        else if (key == QLatin1String("Alta"))
            Alta_Registre();
        else if (key == QLatin1String("Grabar"))
            Graba_Registre();
        else if (key == QLatin1String("Esborrar"))
            Esborra_Registre();
        else if (key == QLatin1String("Tancar"))
            Tanca_Registre();
    } catch (const std::exception &e) {
        qWarning("velmora: %s, %s: %s", qPrintable(objectName()), qPrintable(key), e.what());
    }
}

void RegisterWindow::Tanca_Registre()
{
    if (m_mode != Mode::Browse) {
        dropEdit();
        return;
    }
    shell::Missatge_Barra(QString());
    doEvents();
    shell::Activa_Menus(true);
    hideForm();
    setBusyPointer(false);
    onHidden();
}

QAction *RegisterWindow::button(const QString &key) const
{
    return m_toolbar ? m_toolbar->findChild<QAction *>(key) : nullptr;
}

void RegisterWindow::setEditButtons(bool editing)
{
    for (const char *key : {"Modificar", "Alta", "Esborrar"})
        button(QLatin1String(key))->setEnabled(!editing);
    button(QStringLiteral("Grabar"))->setEnabled(editing);
    button(QStringLiteral("Tancar"))->setEnabled(true);
    button(QStringLiteral("Tancar"))->setText(editing ? str(6408) : str(308));
}

QString RegisterWindow::modeText() const
{
    switch (m_mode) {
    case Mode::Browse:
        return QString();
    case Mode::Change:
        return str(314);
    case Mode::New:
        return newRecordText();
    }
    return QString();
}

QLineEdit *RegisterWindow::addField(QWidget *parent, const char *name, int left, int top, int width, int maxLength)
{
    QLineEdit *field = forms::edit(parent, name, left, top, width);
    // The limit holds back typing only: a stored value longer than it shows whole.
    if (maxLength > 0)
        forms::limitTyping(field, maxLength);
    setBackColor(field, Grey);
    setForeColor(field, 0x800000);
    return field;
}

std::pair<QLabel *, QLabel *> RegisterWindow::addHeader(const char *title, const char *line)
{
    addToolbar();
    QLabel *big = label(this, title, 120, 500, 11200, 375);
    setTitleFont(big, big->font().pointSize() + 4);
    return {big, label(this, line, 120, 900, 7000)};
}

QLabel *RegisterWindow::addCaption(QWidget *parent, const char *name, int left, int top, int width, QWidget *field)
{
    QLabel *caption = label(parent, name, left, top, width, kFieldHeight);
    caption->setBuddy(field);
    return caption;
}

QGroupBox *RegisterWindow::addFrame(int left, int top, int width, int height)
{
    m_frame = forms::frame(this, "frame", left, top, width, height);
    return m_frame;
}

void RegisterWindow::addToolbar()
{
    m_toolbar = forms::toolbar(this, "Toolbar1");
    setTwipsGeometry(m_toolbar, 0, 0, kClientWidthTwips, 450);
    // Buttons 1 to 7; 3 and 6 separate. Commands go by key, never by position.
    for (const char *key : {"Modificar", "Alta", "", "Grabar", "Esborrar", "", "Tancar"}) {
        if (!*key) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction *action = addTextButton(m_toolbar, key);
        const QString command = QLatin1String(key);
        connect(action, &QAction::triggered, this, trapped(this, [this, command] { runCommand(command); }));
    }
    keepOutOfTabOrder(m_toolbar);
}

forms::ComboBox *RegisterWindow::addCombo(QWidget *parent, const char *name, int left, int top, int width)
{
    ComboBox *combo = forms::combo(parent, name, left, top, width);
    setBackColor(combo, Grey);
    setForeColor(combo, 0x800000);
    return combo;
}

forms::ListBox *RegisterWindow::addList(const char *name, int left, int top, int width, int height)
{
    m_list = placed<ListBox>(this, name, left, top, width, height);
    return m_list;
}

void RegisterWindow::paint(const QList<QWidget *> &controls, VbColor colour)
{
    for (QWidget *w : controls)
        setBackColor(w, colour);
}

void RegisterWindow::wireFocus(QWidget *field, QWidget *editFrame)
{
    ControlEvents &e = events(field);
    e.gotFocus = [field] { paintFocus(field, true); };
    e.lostFocus = [field, editFrame] {
        paintFocus(field, false);
        if (editFrame && !editFrame->isEnabled())
            setBackColor(field, Grey);
    };
}

void RegisterWindow::enterMovesOn(QWidget *field)
{
    events(field).keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            tabForward();
        }
    };
}

void RegisterWindow::arrowRing(const QList<QWidget *> &ring)
{
    const auto step = [ring](QWidget *from, int direction) {
        const qsizetype n = ring.size();
        const qsizetype i = ring.indexOf(from);
        for (qsizetype k = 1; k < n; ++k) {
            QWidget *next = ring[((i + direction * k) % n + n) % n];
            if (next->isVisibleTo(next->window()) && next->isEnabled()) {
                next->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    };
    for (QWidget *field : ring) {
        events(field).keyDown = [field, step](int &KeyCode, int) {
            if (KeyCode == vbKeyDown || KeyCode == vbKeyUp) {
                step(field, KeyCode == vbKeyDown ? 1 : -1);
                KeyCode = 0;
            }
        };
    }
}

void RegisterWindow::amountField(QLineEdit *field, bool checkOnKeyUp, const std::function<void()> &onEnter)
{
    shell::wireAmountBox(*this, field, onEnter);
    ControlEvents &e = events(field);
    // Without the check the text stays as typed until the save reads it.
    if (!checkOnKeyUp)
        e.keyUp = nullptr;
    const auto colour = e.lostFocus;
    e.lostFocus = [field, colour] {
        field->setText(shell::formatAmountText(field->text()));
        if (colour)
            colour();
    };
}

std::optional<text::Currency> RegisterWindow::fieldAmount(QLineEdit *field)
{
    if (shell::refuseFraction(field))
        return std::nullopt;
    const std::optional<text::Currency> amount = amountOf(field->text());
    if (!amount)
        refuseValue(9301, field);
    return amount;
}

void RegisterWindow::wireList(const std::function<void()> &onEnter, bool enterConsumed)
{
    // A line is chosen when it is selected: a mouse press makes it current
    // before it selects it, and a list that takes the focus makes its first
    // line current without selecting anything.
    const auto chosen = [this] {
        if (m_filling || m_mode != Mode::Browse)
            return;
        if (m_list->currentRow() >= 0 && (!hasSelection() || selectedKey() == m_key))
            return;
        MUESTRA_DADES();
        m_readByPress = true;
    };
    ControlEvents &e = events(m_list);
    e.click = chosen;
    connect(m_list, &QListWidget::itemSelectionChanged, this, trapped(this, chosen));
    // The line shown clicked again: read again, as the files hold it now
    // (another program may have changed it meanwhile). A click that chose
    // the line has just read it.
    e.mouseDown = [this](int, int, int, int) { m_readByPress = false; };
    connect(m_list, &QListWidget::itemClicked, this, trapped(this, [this](QListWidgetItem *item) {
        if (std::exchange(m_readByPress, false) || m_filling || m_mode != Mode::Browse || !hasSelection()
            || item != m_list->currentItem())
            return;
        MUESTRA_DADES();
    }));
    e.dblClick = onEnter;
    e.keyPress = [onEnter, enterConsumed](int &KeyAscii) {
        if (KeyAscii != vbKeyReturn)
            return;
        if (enterConsumed)
            KeyAscii = 0;
        onEnter();
    };
    e.gotFocus = [this] { paintFocus(m_list, true); };
    e.lostFocus = [this] { paintFocus(m_list, false); };
}

bool RegisterWindow::reportSave(const SaveResult &r, bool showCopies)
{
    switch (r.status) {
    case SaveResult::Refused:
        MsgBox(str(r.message), r.message == 6843 ? vbCritical : vbInformation);
        return false;
    case SaveResult::Failed:
        // Nothing was saved: the edit stays with what was typed.
        MsgBox(str(9300) + (r.message ? str(r.message) : shell::databaseCause(r.failureCode, r.failure)), vbCritical);
        return false;
    case SaveResult::Saved:
        break;
    }
    MsgBox(str(314) + QString::number(r.rows), vbInformation);
    if (showCopies)
        for (int rows : r.copies)
            MsgBox(str(327) + QString::number(rows), vbInformation);
    return true;
}

bool RegisterWindow::deleteSelected(
    int question, const std::function<DeleteResult(const store::YearContext &ctx, qint32 key)> &remove)
{
    if (m_mode != Mode::Browse || !hasSelection())
        return false;
    const qint32 key = selectedKey();
    if (MsgBox(str(question) + str(25), vbYesNo + vbQuestion) != vbYes)
        return false;
    const DeleteResult r = remove(shell::yearContext(), key);
    switch (r.status) {
    case DeleteResult::Refused: {
        QStringList words;
        if (r.message)
            words << str(r.message);
        if (!r.detail.isEmpty())
            words << r.detail;
        MsgBox(words.join(QStringLiteral("\n\n")), vbCritical);
        return false;
    }
    case DeleteResult::Failed:
        MsgBox(str(9304) + shell::databaseCause(r.failureCode, r.failure), vbCritical);
        return false;
    case DeleteResult::Deleted:
        break;
    }
    MsgBox(str(311) + QString::number(r.rows), vbOKOnly);
    return true;
}

void RegisterWindow::refuseValue(int message, QWidget *field)
{
    MsgBox(str(message), vbInformation);
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace registers
