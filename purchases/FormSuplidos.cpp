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
#include "shell/amounts.h"
#include "shell/entry_log.h"
#include "shell/entry_toolbar.h"
#include "shell/error_text.h"
#include "shell/general.h"
#include "shell/help.h"
#include "shell/list_fill.h"
#include "shell/menus.h"
#include "shell/month_locks.h"
#include "shell/state.h"
#include "shell/window_mode.h"

#include <QAction>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

using namespace forms;
using strings::str;
using purchases::DisbursementKind;
using namespace purchases::detail;

namespace {

const QString kAqui = QStringLiteral("aqui");
const QString kHelpKey = QStringLiteral("suplidos");

// This window's frames paint their own background.
void ignoringErrors(const char *what, const std::function<void()> &step)
{
    purchases::detail::ignoringErrors("FormSuplidos", what, step);
}

} // namespace

FormSuplidos::FormSuplidos()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FormSuplidos"));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    buildControls();
    wireEvents();
    wireFields();
}

QAction *FormSuplidos::button(const QString &key) const
{
    return Toolbar1->findChild<QAction *>(key);
}

bool FormSuplidos::modifying() const
{
    return !lblOrdre->caption().isEmpty();
}

void FormSuplidos::buildControls()
{
    Toolbar1 = entryToolbar(this);

    lbl_titulo_gral = label(this, "lbl_titulo_gral", 120, 480, 5500, 375);
    setBold(lbl_titulo_gral, true);
    lblproces = label(this, "lblproces", 120, 880, 5500);
    setForeColor(lblproces, 0x000080);

    QWidget *p = this;
    OpSuplido = placed<QRadioButton>(p, "OpSuplido", 120, 1200, 2600, kRowHeight);
    OpProvision = placed<QRadioButton>(p, "OpProvision", 2760, 1200, 2860, kRowHeight);
    OpSuplido->setChecked(true);
    for (QRadioButton *r : {OpSuplido, OpProvision})
        r->setFocusPolicy(Qt::ClickFocus);

    lblDia = label(p, "lblDia", 120, 1680, 540, kRowHeight);
    txtDia = field(p, "txtDia", 660, 1680, 480, 3);
    lblMes = label(p, "lblMes", 1260, 1680, 480, kRowHeight);
    txtMes = field(p, "txtMes", 1740, 1680, 480, 3);
    lblFecha = label(p, "lblFecha", 2340, 1680, 1200, kRowHeight);
    lblOrdre = label(p, "lblOrdre", 3600, 1680, 2000, kRowHeight);
    lblOrdre->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblclient = label(p, "lblclient", 120, 2120, 1260, kRowHeight);
    txtClient = field(p, "txtClient", 1440, 2120, 4180);
    lblDescripcio = label(p, "lblDescripcio", 120, 2560, 1260, kRowHeight);
    txtdescripcio = field(p, "txtdescripcio", 1440, 2560, 1800, purchases::kDescriptionLength);
    lbltotal = label(p, "lbltotal", 120, 3000, 1260, kRowHeight);
    txtTotal = field(p, "txtTotal", 1440, 3000, 1800);
    FrameTesoreria = opaqueFrame(p, "FrameTesoreria", 120, 3440, 5500, 780);
    ListEntitats = whiteCombo(FrameTesoreria, "ListEntitats", 120, 330, 5260);
    setBold(ListEntitats, false);
    lblinfo1 = label(p, "lblinfo1", 120, 4400, 5500, 540);
    lblinfo1->setWordWrap(true);
    for (auto [caption, f] : {std::pair<QLabel *, QWidget *> {lblDia, txtDia}, {lblMes, txtMes},
             {lblclient, txtClient}, {lblDescripcio, txtdescripcio}, {lbltotal, txtTotal}})
        caption->setBuddy(f);

    PanelClients = opaqueFrame(this, "PanelClients", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    lblPanels = label(PanelClients, "lblPanels", 120, 240, 5220, kRowHeight);
    ListClients = placed<ListBox>(PanelClients, "ListClients", 120, 600, 5220, kRightHeight - 720);
    ListClients->setUniformItemSizes(true);

    FrameList = opaqueFrame(this, "FrameList", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    lblListRegistres = label(FrameList, "lblListRegistres", 120, 240, 5220, kRowHeight);
    lblListRegistres->setAlignment(Qt::AlignCenter);
    ListRegistres = placed<FlexGrid>(FrameList, "ListRegistres", 120, 600, 5220, kRightHeight - 720);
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
    shell::prepareEntryLog(*ListRegistres);
    lblListRegistres->setText(str(614));
    Escriu_Diari(shell::entryLogTitle(QDateTime::currentDateTime()), QStringLiteral("titol"), QString());
    shell::Missatge_Barra(QString());
    OrigenApunt.clear();
    Neteja();
    Canvia_Contrapart();
    onResize();
}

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
    for (QWidget *caption : {static_cast<QWidget *>(lblDia), static_cast<QWidget *>(lblMes),
             static_cast<QWidget *>(lblclient), static_cast<QWidget *>(lblDescripcio),
             static_cast<QWidget *>(lbltotal), static_cast<QWidget *>(FrameTesoreria)})
        setBold(caption, false);
    for (QWidget *w : {static_cast<QWidget *>(txtDia), static_cast<QWidget *>(txtMes),
             static_cast<QWidget *>(txtClient), static_cast<QWidget *>(txtdescripcio),
             static_cast<QWidget *>(txtTotal), static_cast<QWidget *>(ListEntitats)})
        setBackColor(w, White);
}

void FormSuplidos::highlight(QWidget *field, QWidget *caption)
{
    NEGRETES();
    setBackColor(field, FocusBackColor);
    if (caption)
        setBold(caption, true);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

void FormSuplidos::toFront(QWidget *panel)
{
    panel->show();
    panel->raise();
}

void FormSuplidos::Mostra_Diari()
{
    toFront(FrameList);
}

void FormSuplidos::fillCounterparts(bool suppliers)
{
    std::vector<shell::ListItem> items;
    try {
        const store::YearContext ctx = shell::yearContext();
        items = suppliers ? shell::supplierItems(ctx, shell::NameCase::Upper)
                          : shell::clientItems(ctx, shell::NameCase::Upper);
    } catch (const std::exception &e) {
        ListClients->clear();
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(e), vbCritical);
        return;
    }
    // The counterpart chosen in this same table stays chosen by its number
    // (two may share a name); a number of the other table means nothing here.
    if (m_listSuppliers == suppliers)
        shell::fillKeepingKey(ListClients, items);
    else
        shell::fillUnchosen(ListClients, items);
    m_listSuppliers = suppliers;
    findTyped(*ListClients, txtClient->text());
}

void FormSuplidos::OMPLE_LLISTA_Provs()
{
    fillCounterparts(true);
}

void FormSuplidos::OMPLE_LLISTA_Clients()
{
    fillCounterparts(false);
}

void FormSuplidos::Canvia_Contrapart()
{
    const bool disbursement = OpSuplido->isChecked();
    fillCounterparts(disbursement);
    lblclient->setText(disbursement ? QStringLiteral("Perceptor") : QStringLiteral("Pagador"));
}

void FormSuplidos::OMPLE_LLISTA_Entitats()
{
    std::vector<shell::ListItem> items;
    try {
        items = shell::bankItems(shell::yearContext(), shell::NameCase::AsStored);
    } catch (const std::exception &e) {
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(e), vbCritical);
        return;
    }
    // A blank line before the accounts; the chosen account kept by its number.
    if (!items.empty())
        items.insert(items.begin(), shell::ListItem {});
    shell::fillKeepingKey(ListEntitats, items);
    doEvents();
}

void FormSuplidos::Neteja()
{
    ignoringErrors("clearing", [] {
        shell::Missatge_Barra(QStringLiteral("Limpiando..."));
        doEvents();
    });
    ignoringErrors("clearing", [this] {
        lblFecha->clear();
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
        txtDia->setFocus(Qt::OtherFocusReason);
    });
}

void FormSuplidos::Cancela_Apunt()
{
    if (!txtDia->text().isEmpty()) {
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
    EnProces = false;
}

bool FormSuplidos::Valida_Apunt()
{
    purchases::DisbursementFields f;
    f.dia = txtDia->text();
    f.mes = txtMes->text();
    f.year = shell::app().year.Exercici.toInt();
    f.client = txtClient->text();
    f.chosenName = ListClients->listIndex() >= 0 ? ListClients->selectedText() : QString();
    f.total = txtTotal->text();
    f.wholeUnits = shell::wholeUnits();
    f.treasury = shell::app().company.TresoreriaActiva;
    f.bankText = ListEntitats->currentText();
    f.newEntry = !modifying();
    shell::MonthLocks locks {};
    for (int m = 1; m <= 12; ++m)
        locks[static_cast<std::size_t>(m - 1)] = shell::isMonthLocked(m);
    text::Date when;
    const std::optional<purchases::DisbursementCheck> failed = purchases::Valida_Apunt(f, locks, &when);
    if (!failed) {
        lblFecha->setText(when.toDisplay());
        return true;
    }
    if (failed->dateMessageFirst) {
        beep();
        MsgBox(str(619), vbCritical);
    }
    if (failed->emptyMonth)
        txtMes->clear();
    MsgBox(str(failed->message), vbInformation);
    Fi_Proces();
    using F = purchases::DisbursementField;
    QWidget *to = txtDia;
    switch (failed->field) {
    case F::Dia: to = txtDia; break;
    case F::Mes: to = txtMes; break;
    case F::Client: to = txtClient; break;
    case F::Total: to = txtTotal; break;
    case F::Bank: to = ListEntitats; break;
    }
    to->setFocus(Qt::OtherFocusReason);
    return false;
}

void FormSuplidos::GrabaApunt()
{
    if (EnProces)
        return;
    EnProces = true;
    setBusyPointer(true);
    setEnabled(false);
    if (!Valida_Apunt()) {
        setBusyPointer(false);
        Fi_Proces();
        return;
    }
    lblproces->setCaption(QStringLiteral("Grabando Apunte..."));
    shell::Missatge_Barra(str(725));

    const bool treasury = shell::app().company.TresoreriaActiva;
    purchases::Disbursement e;
    e.data = text::Date::fromDisplay(lblFecha->text()).value_or(text::Date());
    e.Proveidor = shell::chosenKey(ListClients).value_or(0);
    e.NomProveidor = txtClient->text();
    e.TOTAL = shell::amountOrZero(txtTotal->text());
    e.descripcio = txtdescripcio->text();
    e.kind = OpProvision->isChecked() ? DisbursementKind::Provision : DisbursementKind::Disbursement;
    e.entidad = treasury ? shell::chosenKey(ListEntitats).value_or(0) : 0;
    const bool wasNew = !modifying();
    std::optional<qint32> replacing;
    if (!wasNew)
        replacing = lblOrdre->caption().toInt();

    purchases::DisbursementSave saved;
    try {
        saved = purchases::saveDisbursement(shell::yearContext(), e, treasury, replacing);
    } catch (const std::exception &err) {
        // Nothing was written: the entry stays on screen to be saved again.
        lblproces->setCaption(QString());
        shell::Missatge_Barra(QString());
        setBusyPointer(false);
        Fi_Proces();
        MsgBox(shell::errorText(err), vbCritical);
        return;
    }
    NumApunt = saved.number;
    txtdescripcio->setText(saved.descripcio);
    setBusyPointer(false);
    Diari_Apunt(saved.affected);
    if (saved.affected > 1)
        MsgBox(str(9861).arg(saved.number), vbExclamation); // nothing was written over the others
    if (OrigenApunt == kAqui || wasNew) {
        Neteja();
    } else {
        Neteja();
        Cancela_Apunt();
    }
}

bool FormSuplidos::Verifica_Client(const QString &name)
{
    try {
        const std::optional<qint32> chosen = shell::chosenKey(ListClients);
        if (!m_listSuppliers && chosen && ListClients->selectedText() == name)
            return purchases::Verifica_Client(shell::yearContext(), name, *chosen);
        return purchases::Verifica_Client(shell::yearContext(), name);
    } catch (const std::exception &e) {
        MsgBox(shell::errorText(e), vbCritical);
        return false;
    }
}

void FormSuplidos::Escriu_Diari(const QString &text, const QString &style, const QString &label)
{
    shell::Escriu_Diari(*ListRegistres, text, style, label, NumApunt);
}

void FormSuplidos::Diari_Apunt(int affected)
{
    std::vector<shell::LogRow> rows;
    rows.push_back(shell::startRow(modifying()));
    rows.push_back(shell::descRow(str(650) + lblFecha->text()));
    rows.push_back(shell::descRow(txtClient->text()));
    rows.push_back(shell::descRow(str(OpSuplido->isChecked() ? 6501 : 6502)));
    rows.push_back(shell::descRow(QStringLiteral("Descrip.: ") + txtdescripcio->text()));
    if (shell::app().company.TresoreriaActiva)
        rows.push_back(shell::bankRow(ListEntitats->currentText()));
    const bool saved = affected == 1;
    if (saved && modifying())
        NumApunt = lblOrdre->caption().toInt();
    shell::appendSummaryEnd(rows, txtTotal->text(), saved, QStringLiteral("modificar"));
    shell::writeLogBlock(*ListRegistres, rows, NumApunt);
}

void FormSuplidos::showStored(const purchases::Disbursement &entry)
{
    lblOrdre->setCaption(QString::number(entry.Ordre));
    lblFecha->setText(entry.data.toDisplay());
    lblFecha->show();
    txtDia->setText(QString::number(entry.data.day()));
    txtMes->setText(QString::number(entry.data.month()));
    txtClient->setText(entry.NomProveidor);
    QRadioButton *kind = entry.kind == DisbursementKind::Provision ? OpProvision : OpSuplido;
    if (kind->isChecked())
        kindChosen();
    else
        kind->setChecked(true);
    // The counterpart by its stored number, not by a name two may share.
    if (const int i = shell::indexOfKey(ListClients, entry.Proveidor); i >= 0)
        ListClients->setListIndex(i);
    txtdescripcio->setText(entry.descripcio);
    txtTotal->setText(shell::Format_Import(entry.TOTAL));
    if (shell::app().company.TresoreriaActiva && entry.entidad != 0) {
        OMPLE_LLISTA_Entitats();
        if (const int i = shell::indexOfKey(ListEntitats, entry.entidad); i > 0)
            ListEntitats->setCurrentIndex(i);
        doEvents();
    }
}

bool FormSuplidos::reopen(const QString &number)
{
    if (number.isEmpty())
        return false;
    if (!txtDia->text().isEmpty()) {
        MsgBox(str(657) + QStringLiteral("\r\r") + str(658) + QStringLiteral("\r\r") + str(659), vbCritical);
        return false;
    }
    setBusyPointer(true);
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    doEvents();
    try {
        // Everything is read before any field is written.
        const std::optional<purchases::Disbursement> entry
            = purchases::readDisbursement(shell::yearContext(), number, shell::app().company.TresoreriaActiva);
        if (!entry) {
            setBusyPointer(false);
            shell::Missatge_Barra(QString());
            return false;
        }
        showStored(*entry);
        setBusyPointer(false);
        lblproces->setCaption(QStringLiteral("Modificando apunte..."));
        shell::Missatge_Barra(str(726));
        shell::openDisbursements();
        doEvents();
        return true;
    } catch (const std::exception &e) {
        setBusyPointer(false);
        shell::Missatge_Barra(QString());
        MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
        return false;
    }
}
