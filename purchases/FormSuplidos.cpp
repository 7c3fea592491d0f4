// The disbursements window's lifecycle: its texts, load, activation and
// clearing, the kind of entry chosen, and the counterparts' and banks' lists.
#include "purchases/FormSuplidos.h"

#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "purchases/disbursements.h"
#include "purchases/entry_window.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_log.h"
#include "shell/common/entry_toolbar.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/window_mode.h"

#include <QAction>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

using namespace forms;
using strings::str;
using namespace purchases::detail;

namespace {

// Compared with OrigenApunt in escape: a reopened entry carrying this mark is cancelled like a new
// one, with the question asked first.
const QString kAqui = QStringLiteral("aqui");
const QString kHelpKey = QStringLiteral("suplidos");

// Adds the window's name to the shared helper. Callers pass steps that do not depend on each other
// in separate calls, so a failure in one does not keep the next from running.
void ignoringErrors(const char *what, const std::function<void()> &step)
{
    purchases::detail::ignoringErrors("FormSuplidos", what, step);
}

} // namespace

namespace purchases {

FormSuplidos::FormSuplidos()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FormSuplidos"));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    // The controls come first because all the wiring connects to them. Qt runs slots in the order
    // they were connected, which is why the order of the wiring calls below matters too.
    buildControls();
    // Before the events: a box's handlers find the entry already holding what it shows.
    wireEntryReading();
    wireEvents();
    wireFields();
}

// The key is the action's object name; a key that no action carries gives null.
QAction *FormSuplidos::button(const QString &key) const
{
    return Toolbar1->findChild<QAction *>(key);
}

void FormSuplidos::Posa_Textos()
{
    setWindowTitle(str(6500));
    lbl_titulo_gral->setText(str(6500));
    lblDia->setText(str(601));
    lblinfo1->setText(str(615));
    OpSuplido->setText(str(6501));
    OpProvision->setText(str(6502));
    shell::setEntryToolbarTexts(*Toolbar1);
    // The same choice of title is made in kindChosen when the kind changes, so the two must be
    // kept in step.
    FrameTesoreria->setTitle(str(OpProvision->isChecked() ? 6758 : 6677));
    lblPanels->setText(str(6633));
    // Fixed in every language.
    lblMes->setText(QStringLiteral("Mes"));
    lblDescripcio->setText(QStringLiteral("Factura"));
    lbltotal->setText(QStringLiteral("Total"));
    events(ListRegistres).hint = str(630);
}

void FormSuplidos::onLoad()
{
    setBusyPointer(false);
    Posa_Textos();
    FrameTesoreria->setVisible(shell::app().company.TresoreriaActiva);
    EnProces = false;
    // The log is prepared before its title row is written below.
    shell::prepareEntryLog(*ListRegistres);
    lblListRegistres->setText(str(614));
    Escriu_Diari(shell::entryLogTitle(QDateTime::currentDateTime()), QStringLiteral("titol"), QString());
    shell::Missatge_Barra(QString());
    OrigenApunt.clear();
    // Clearing goes before the counterparts are filled: it empties the typed name in m_entry,
    // which the filling would otherwise look for in the new list.
    Neteja();
    Canvia_Contrapart();
    onResize();
}

// Refills the lists at each activation, so records changed in other windows appear, while a line
// already chosen is kept by its number. Banks are read only with treasury active. The day takes
// the focus last.
void FormSuplidos::onActivate()
{
    ignoringErrors("activation", [this] { shell::applyWindowMode(frameWidget()); });
    ignoringErrors("activation", [this] { Canvia_Contrapart(); });
    ignoringErrors("activation", [this] {
        if (shell::app().company.TresoreriaActiva)
            OMPLE_LLISTA_Entitats();
    });
    ignoringErrors("activation", [this] { shell::Missatge_Barra(lblproces->caption()); });
    ignoringErrors("activation", [this] { txtDia->setFocus(Qt::OtherFocusReason); });
}

void FormSuplidos::onResize()
{
    shell::keepDesignSize(frameWidget());
}

void FormSuplidos::wireEvents()
{
    wireEntryKeys(
        *this, Toolbar1, kHelpKey, [this] { escape(); }, [this] { GrabaApunt(); },
        [this](const QString &key) { runToolbar(key); });
    // Switching kind makes both buttons emit toggled, one with false and one with true. Testing on
    // lets kindChosen run once per switch.
    for (QRadioButton *r : {OpSuplido, OpProvision})
        connect(r, &QRadioButton::toggled, this, trapped(this, [this](bool on) {
            if (on)
                kindChosen();
        }));
    events(lblOrdre).change = [this] {
        // A stored entry written in from elsewhere.
        if (!lblOrdre->caption().isEmpty())
            OrigenApunt.clear();
    };
    events(ListRegistres).click = [this] { logClicked(ListRegistres->mouseRow(), ListRegistres->mouseCol()); };
}

// A new or marked entry goes straight to Cancela_Apunt, which asks before dropping a typed day.
// For any other reopened entry Neteja empties the day first, so Cancela_Apunt finds nothing typed
// and hides the window without asking.
void FormSuplidos::escape()
{
    if (OrigenApunt == kAqui || !modifying()) {
        Cancela_Apunt();
    } else {
        Neteja();
        Cancela_Apunt();
    }
}

void FormSuplidos::runToolbar(const QString &key)
{
    if (key == QLatin1String("Ayuda"))
        shell::Obre_Ajuda(kHelpKey, shell::vbMaximizedFocus);
    else if (key == QLatin1String("Guardar"))
        GrabaApunt();
    else
        escape();
}

// All in one guarded step, so if the refill throws, the later lines are skipped.
void FormSuplidos::kindChosen()
{
    ignoringErrors("kind", [this] {
        Canvia_Contrapart();
        Fi_Proces();
        txtDia->setFocus(Qt::OtherFocusReason);
        FrameTesoreria->setTitle(str(OpProvision->isChecked() ? 6758 : 6677));
    });
}

void FormSuplidos::NEGRETES()
{
    // The casts are needed because a braced list in a for loop must have a single element type.
    // The treasury frame is reset along with the captions, and the bank list along with the
    // fields.
    for (QWidget *caption : {static_cast<QWidget *>(lblDia), static_cast<QWidget *>(lblMes),
             static_cast<QWidget *>(lblclient), static_cast<QWidget *>(lblDescripcio), static_cast<QWidget *>(lbltotal),
             static_cast<QWidget *>(FrameTesoreria)})
        setBold(caption, false);
    for (QWidget *w : {static_cast<QWidget *>(txtDia), static_cast<QWidget *>(txtMes),
             static_cast<QWidget *>(txtClient), static_cast<QWidget *>(txtdescripcio), static_cast<QWidget *>(txtTotal),
             static_cast<QWidget *>(ListEntitats)})
        setBackColor(w, White);
}

// Hands NEGRETES over as the reset, so the mark on the field left behind can be taken off.
void FormSuplidos::highlight(QWidget *field, QWidget *caption)
{
    purchases::detail::highlight([this] { NEGRETES(); }, field, caption);
}

// Keeps m_entry in step with the controls, so other methods can read the entry instead of the
// widgets. textChanged also fires for text set by code, which is how Neteja empties the entry by
// clearing the boxes.
void FormSuplidos::wireEntryReading()
{
    const auto readText = [this](QLineEdit *box, QString DisbursementEntry::*into) {
        connect(box, &QLineEdit::textChanged, this, [this, into](const QString &text) { m_entry.*into = text; });
    };
    readText(txtDia, &DisbursementEntry::dia);
    readText(txtMes, &DisbursementEntry::mes);
    readText(txtClient, &DisbursementEntry::counterpart);
    readText(txtdescripcio, &DisbursementEntry::descripcio);
    connect(txtTotal, &QLineEdit::textChanged, this, [this](const QString &text) {
        // What the window itself wrote from the entry is already there.
        if (text != m_entry.total.text)
            m_entry.total = ShownAmount::read(text, shell::wholeUnits());
    });
    // One button is enough, as the two exclude each other: provision off means disbursement.
    connect(OpProvision, &QRadioButton::toggled, this,
        [this](bool on) { m_entry.kind = on ? DisbursementKind::Provision : DisbursementKind::Disbursement; });
    connect(ListClients, &QListWidget::itemSelectionChanged, this, [this] { readCounterpartChoice(); });
    connect(ListEntitats, &QComboBox::currentIndexChanged, this, [this] { readBankChoice(); });
    // A new number means another entry, so what asRead held no longer applies. Code that fills
    // asRead must do it after setting this caption.
    connect(lblOrdre, &forms::Label::captionChanged, this, [this] {
        m_entry.reopened = purchases::detail::shownEntryNumber(lblOrdre->caption());
        m_entry.asRead.clear();
    });
}

void FormSuplidos::readCounterpartChoice()
{
    m_entry.chosen = purchases::detail::chosenLine(*ListClients);
}

void FormSuplidos::readBankChoice()
{
    m_entry.bank = purchases::detail::chosenLine(*ListEntitats);
}

void FormSuplidos::formatTotal()
{
    // The entry is updated before the box is written. The textChanged that follows then carries
    // the text m_entry already holds, and the amount is not read again from its formatted form.
    m_entry.total = m_entry.total.formatted(shell::wholeUnits());
    purchases::detail::showIn(txtTotal, m_entry.total);
}

void FormSuplidos::Mostra_Diari()
{
    purchases::detail::toFront(FrameList);
}

// Reads all the items before touching the list. If reading fails the list is emptied, since its
// old lines may belong to the other table, and the choice is read again so m_entry keeps no line
// that is gone.
void FormSuplidos::fillCounterparts(bool suppliers)
{
    std::vector<shell::ListItem> items;
    try {
        const store::YearContext ctx = shell::yearContext();
        items = suppliers ? shell::supplierItems(ctx, shell::NameCase::Upper)
                          : shell::clientItems(ctx, shell::NameCase::Upper);
    } catch (const std::exception &e) {
        ListClients->clear();
        readCounterpartChoice();
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(e), vbCritical);
        return;
    }
    // The counterpart chosen in this same table stays chosen by its number
    // (two may share a name); a number of the other table means nothing here.
    if (m_listSuppliers == suppliers)
        shell::fillKeepingKey(ListClients, items);
    else
        shell::fillUnchosen(ListClients, items);
    // Changed only after the comparison above, which needs the table of the previous filling. If
    // client 12 was chosen and suppliers are now loaded, 12 is not carried over.
    m_listSuppliers = suppliers;
    findTyped(*ListClients, m_entry.counterpart);
    // Read directly, so m_entry.chosen does not depend on whether the filling raised a selection
    // signal.
    readCounterpartChoice();
}

void FormSuplidos::OMPLE_LLISTA_Provs()
{
    fillCounterparts(true);
}

void FormSuplidos::OMPLE_LLISTA_Clients()
{
    fillCounterparts(false);
}

// The kind decides the table: a disbursement picks from the suppliers, a provision from the
// clients. List and caption change together here, so callers need only this method.
void FormSuplidos::Canvia_Contrapart()
{
    const bool disbursement = OpSuplido->isChecked();
    if (disbursement)
        OMPLE_LLISTA_Provs();
    else
        OMPLE_LLISTA_Clients();
    lblclient->setText(disbursement ? QStringLiteral("Perceptor") : QStringLiteral("Pagador"));
}

void FormSuplidos::OMPLE_LLISTA_Entitats()
{
    std::vector<shell::ListItem> items;
    try {
        items = shell::bankItems(shell::yearContext(), shell::NameCase::AsStored);
    } catch (const std::exception &e) {
        // Unlike the counterparts, the bank list and the chosen bank stay as they were when
        // reading fails.
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(e), vbCritical);
        return;
    }
    // A blank line before the accounts; the chosen account kept by its number.
    if (!items.empty())
        items.insert(items.begin(), shell::ListItem {});
    shell::fillKeepingKey(ListEntitats, items);
    readBankChoice();
    doEvents();
}

// Empties the entry but leaves the kind chosen as it is. Each guarded group runs even if an
// earlier one failed, so the window is still enabled and the pointer restored.
void FormSuplidos::Neteja()
{
    ignoringErrors("clearing", [] {
        shell::Missatge_Barra(QStringLiteral("Limpiando..."));
        doEvents();
    });
    ignoringErrors("clearing", [this] {
        lblFecha->clear();
        // Emptying the caption also resets m_entry.reopened and asRead through captionChanged, so
        // the next entry counts as new.
        lblOrdre->setCaption(QString());
        for (QLineEdit *f : {txtDia, txtMes, txtClient, txtdescripcio})
            f->clear();
        txtTotal->setText(QStringLiteral("0"));
        OrigenApunt.clear();
        ListEntitats->setCurrentIndex(-1);
    });
    ignoringErrors("clearing", [this] { Fi_Proces(); });
    ignoringErrors("clearing", [this] { button(QStringLiteral("Cancelar"))->setText(str(308)); });
    ignoringErrors("clearing", [this] {
        lblproces->setCaption(QString());
        shell::Missatge_Barra(QString());
        doEvents();
        setBusyPointer(false);
        // Comes after Fi_Proces on purpose: Qt gives no focus to a field in a disabled window.
        txtDia->setFocus(Qt::OtherFocusReason);
    });
}

// The day alone tells whether something has been typed. With a day, Yes clears the entry and No
// keeps it, and the window stays open both times. Only with an empty day is it hidden, so closing
// after typing takes a second cancel.
void FormSuplidos::Cancela_Apunt()
{
    if (!m_entry.dia.isEmpty()) {
        if (MsgBox(str(618) + str(25), vbYesNo + vbQuestion) == vbYes)
            Neteja();
        return;
    }
    ignoringErrors("hiding", [this] {
        hideForm();
        lblproces->setCaption(QString());
        shell::Missatge_Barra(QString());
        setBusyPointer(false);
    });
}

void FormSuplidos::Fi_Proces()
{
    setEnabled(true);
    doEvents();
    // Cleared after doEvents, so handlers run by those pending events still find the window marked
    // as busy.
    EnProces = false;
}

} // namespace purchases
