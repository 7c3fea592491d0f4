// The received-invoice window's lifecycle: its texts, load, activation and
// clearing, the register lists it keeps by key, and its boxes read into the
// entry as they change and written from it.
#include "purchases/FormCompres.h"
#include "purchases/entry_window.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "purchases/purchase_amounts.h"
#include "purchases/purchase_lists.h"
#include "purchases/purchase_log.h"
#include "purchases/purchase_vat_panel.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_log.h"
#include "shell/common/entry_toolbar.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"
#include "shell/settings/module_settings_company.h"

#include <QAction>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolBar>

using namespace forms;
using purchases::detail::ignoringErrors;
using purchases::detail::setBold;
using strings::str;

namespace {

// What enterGroup() puts in OrigenApunt when it starts a new entry; Neteja() empties it again.
const QString kAqui = QStringLiteral("aqui");
// The bank combo's single item while a reopened invoice's payment was posted from the portfolio.
const QString kMarca = QStringLiteral("Marca");

} // namespace

namespace purchases {

// The controls must exist before anything is connected to them. Texts and list contents are not
// set here but in onLoad().
FormCompres::FormCompres()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FormCompres"));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    buildControls();
    // Before the events: a box's handlers find the entry already holding what it shows.
    wireEntryReading();
    wireEvents();
}

QAction *FormCompres::button(const QString &key) const
{
    // Actions are found by object name, and an unknown key gives null. The callers here use the
    // result unchecked, so a key has to be the name of an action on the toolbar.
    return Toolbar1->findChild<QAction *>(key);
}

bool FormCompres::entryInProgress() const
{
    // isHidden() tells the panel's own state, even while the whole window is hidden. A panel
    // opened with the day still empty is not yet an entry, so Cancela_Apunt() then closes the
    // window without asking.
    return !PanelDades->isHidden() && !m_entry.dia.isEmpty();
}

void FormCompres::Posa_Textos()
{
    setWindowTitle(str(700));
    lbl_titulo_gral->setText(str(700));
    lblDia->setText(str(601));
    lblProveidor->setText(str(701));
    lblDespesa->setText(str(702));
    lblRetencio->setText(str(703));
    Label3->setText(str(704));
    Label6->setText(str(705));
    Label5->setText(str(706));
    FrameTesoreria->setTitle(str(6675));
    lblinfo1->setText(str(615));
    PanelIVA->setTexts();
    shell::setEntryToolbarTexts(*Toolbar1);
    // Fixed in every language.
    lblMes->setText(QStringLiteral("Mes"));
    lblDescripcio->setText(QStringLiteral("Nº Fra."));
    lbltotal->setText(QStringLiteral("Total"));
    lblExempt->setText(QStringLiteral("Exempt."));
    lblcmbIVA->setText(QStringLiteral("IVA"));
    Label9->setText(QStringLiteral("%"));
    events(ListRegistres).hint = str(630);
}

// Fills what depends on the open year and company, then ends with Neteja(), which brings the boxes
// and the entry to their empty state. The combos are filled with their signals blocked: Qt selects
// the first item added to an empty combo, and the handlers would take that for a choice.
void FormCompres::onLoad()
{
    setBusyPointer(false);
    Posa_Textos();
    EnProces = false;

    shell::prepareEntryLog(*ListRegistres);
    lblListRegistres->setText(str(614));
    Escriu_Diari(shell::entryLogTitle(QDateTime::currentDateTime()), QStringLiteral("titol"), QString());

    shell::Missatge_Barra(QString());

    const shell::OpenYear &year = shell::app().year;
    {
        const QSignalBlocker quiet(CmbIva);
        CmbIva->clear();
        CmbIva->addItem(QStringLiteral("0"));
        if (year.isShop()) {
            CmbIva->hide();
            lblcmbIVA->hide();
        } else {
            PanelIVA->showRates(year.IVACompres);
            for (const shell::Rate &rate : year.IVACompres)
                CmbIva->addItem(shell::rateText(rate));
            CmbIva->addItem(str(6749));
        }
        CmbIva->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker quiet(cmbSerie);
        cmbSerie->clear();
        cmbSerie->addItems({QStringLiteral("/Abon"), QStringLiteral("/Rect")});
        cmbSerie->setCurrentIndex(-1);
    }

    const bool treasury = shell::app().company.TresoreriaActiva;
    FrameTesoreria->setVisible(treasury);
    PanelIVA->setDueDateShown(treasury);
    // With true, a failed read is told in a message box.
    if (treasury)
        OMPLE_LLISTA_Entitats(true);

    OrigenApunt.clear();
    lblFecha->setText(text::Date::today().toDisplay());

    {
        const QSignalBlocker quiet(ComboOP);
        ComboOP->clear();
        for (const purchases::ExpenseGroup &g : purchases::expenseGroups())
            ComboOP->addItem(str(g.text));
        // Undoes the selection Qt made with the first item, so that the user has to choose a
        // group.
        ComboOP->setCurrentIndex(-1);
    }

    Neteja();
    onResize();
}

void FormCompres::Escriu_Diari(const QString &text, const QString &style, const QString &label)
{
    // The line goes out with the value NumApunt has at this moment, so NumApunt must be set before
    // the call.
    shell::Escriu_Diari(*ListRegistres, text, style, label, NumApunt);
}

void FormCompres::onActivate()
{
    // Each step goes on whatever the one before met.
    const auto step = [](const std::function<void()> &f) { ignoringErrors("FormCompres", "activation", f); };
    step([this] { shell::applyWindowMode(frameWidget()); });
    // The lists are read again at each activation, so a supplier or account added in another
    // window appears. Each of these calls catches its own read failure, and the next list is still
    // filled.
    step([this] {
        OMPLE_LLISTA_Provs();
        OMPLE_LLISTA_Despeses();
        if (shell::app().company.TresoreriaActiva)
            OMPLE_LLISTA_Entitats();
    });
    step([this] { shell::Missatge_Barra(lblproces->caption()); });
    step([this] {
        // An entry already begun is taken up again through enterGroup(), which keeps its caption
        // and puts the focus on the day. With nothing begun, the focus goes to the choice of
        // group.
        if (modifying() || !PanelDades->isHidden() || !txtDia->text().isEmpty())
            enterGroup();
        else
            ComboOP->setFocus(Qt::OtherFocusReason);
    });
    step([this] {
        shell::Missatge_Barra(lblproces->caption());
        doEvents();
    });
}

void FormCompres::onResize()
{
    shell::keepDesignSize(frameWidget());
}

// Takes the highlight off the captions and fields named here; highlight() hands it to the shared
// helper. A field that is to be highlighted has to be in these lists, or its mark stays when the
// focus moves on. The casts give the pointers one common type, which a braced list in a range loop
// needs.
void FormCompres::NEGRETES()
{
    for (QWidget *caption : {static_cast<QWidget *>(lblExempt), static_cast<QWidget *>(lblProveidor),
             static_cast<QWidget *>(lblDespesa), static_cast<QWidget *>(lblDescripcio),
             static_cast<QWidget *>(lbltotal), static_cast<QWidget *>(lblRetencio), static_cast<QWidget *>(lblDia),
             static_cast<QWidget *>(lblMes), static_cast<QWidget *>(lblcmbIVA), static_cast<QWidget *>(FrameTesoreria)})
        setBold(caption, false);
    for (QWidget *w :
        {static_cast<QWidget *>(txtDia), static_cast<QWidget *>(txtMes), static_cast<QWidget *>(txtProveidor),
            static_cast<QWidget *>(txtDespesa), static_cast<QWidget *>(txtdescripcio), static_cast<QWidget *>(txtTotal),
            static_cast<QWidget *>(txtBaseIRPF), static_cast<QWidget *>(txtTipus), static_cast<QWidget *>(txtRetencio),
            static_cast<QWidget *>(ListProv), static_cast<QWidget *>(ListDespeses), static_cast<QWidget *>(CmbIva),
            static_cast<QWidget *>(ListEntitats)})
        setBackColor(w, White);
    PanelIVA->clearHighlight();
}

void FormCompres::highlight(QWidget *field, QLabel *caption)
{
    purchases::detail::highlight([this] { NEGRETES(); }, field, caption);
}

// Brings the window back to waiting for a group. Each step runs apart, so one that fails does not
// keep the later ones from closing the panel and enabling the window. The entry is emptied mostly
// through the boxes, whose change handlers carry the new values into m_entry.
void FormCompres::Neteja()
{
    const auto step = [](const std::function<void()> &f) { ignoringErrors("FormCompres", "clearing", f); };
    step([] {
        shell::Missatge_Barra(QStringLiteral("Limpiando..."));
        doEvents();
    });
    step([this] {
        PanelIVA->hide();
        for (QLineEdit *f : {txtDia, txtMes, txtProveidor, txtDespesa, txtdescripcio})
            f->clear();
        txtProveidor->show();
        lblProveidor->show();
        cmbSerie->setCurrentIndex(-1);
        for (QLineEdit *f : {txtRetencio, txtexempta, txtBaseIRPF, txtTipus, txtTotal})
            f->setText(QStringLiteral("0"));
        // wireEntryReading() does not connect txtexempta, so its amount is set to zero by hand.
        m_entry.exempta = ShownAmount::zero();
    });
    step([this] {
        lblcmbIVA->show();
        CmbIva->show();
        PanelIVA->clear(shell::app().year.IVACompres);
    });
    step([this] { PanelIVA->setDueDate(text::Date::today()); });
    step([this] { Fi_Proces(); });
    step([this] {
        if (m_entry.paidFromPortfolio) {
            // The flag has to fall before the list is filled: OMPLE_LLISTA_Entitats() returns at
            // once while it is set, and the combo would stay empty.
            m_entry.paidFromPortfolio = false;
            {
                const QSignalBlocker quiet(ListEntitats);
                ListEntitats->clear();
            }
            if (shell::app().company.TresoreriaActiva)
                OMPLE_LLISTA_Entitats();
        }
        // Outside the blocker, so that dropping a chosen account reaches readBankChoice().
        ListEntitats->setCurrentIndex(-1);
    });
    step([this] { PanelIVA->offerClassification(shell::app().company.IntracomunitariaActiva); });
    step([this] {
        const bool shop = shell::app().year.isShop();
        CmbIva->setVisible(!shop);
        lblcmbIVA->setVisible(!shop);
    });
    step([this] {
        PanelDades->setEnabled(false);
        PanelDades->hide();
        purchases::detail::toFront(FrameList);
        purchases::detail::toFront(ListRegistres);
    });
    step([this] {
        // enterGroup() puts str(6408) on this button while an entry's panel is open.
        button(QStringLiteral("Cancelar"))->setText(str(308));
        doEvents();
        setBusyPointer(false);
    });
    step([this] {
        // An empty lblproces is what enterGroup() takes as the sign of a new entry. Emptying
        // lblOrdre goes through its handler, which reads the entry's reopened number again and
        // drops asRead.
        lblproces->setCaption(QString());
        lblOrdre->setCaption(QString());
        OrigenApunt.clear();
        shell::Missatge_Barra(QString());
    });
}

// With an entry begun, asks first, and a refusal leaves everything as typed. Otherwise the window
// is only hidden, and its caption emptied so that the next enterGroup() starts a new entry.
void FormCompres::Cancela_Apunt()
{
    if (entryInProgress()) {
        // Either answer leaves the group's list closed: the next key is no choice of it.
        const ListsKeptClosed closed(*this);
        if (MsgBox(str(618) + str(25), vbYesNo + vbQuestion) == vbYes) {
            Neteja();
            ComboOP->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    try {
        hideForm();
        lblproces->setCaption(QString());
        shell::Missatge_Barra(QString());
        setBusyPointer(false);
    } catch (const std::exception &e) {
        qWarning("velmora: FormCompres: hiding: %s", e.what());
    }
}

void FormCompres::Mostra_PanelIVA()
{
    // A shop year works without the VAT panel, so FrameList is brought forward in its place.
    purchases::detail::toFront(shell::app().year.isShop() ? static_cast<QWidget *>(FrameList) : PanelIVA);
}

void FormCompres::Fi_Proces()
{
    setEnabled(true);
    doEvents();
    EnProces = false;
}

// Opens the entry panel for the chosen group, both for a new entry and for one already under way.
// The accounts are read first because they depend on the group.
void FormCompres::enterGroup()
{
    try {
        OMPLE_LLISTA_Despeses();
        purchases::detail::toFront(PanelDades);
        // A caption already there means an entry under way, being modified or come back to: its
        // caption, its rate in txtTipus and OrigenApunt are left alone.
        if (lblproces->caption().isEmpty()) {
            lblproces->setCaption(QStringLiteral("Nou Registre..."));
            shell::Missatge_Barra(str(709));
            txtTipus->setText(QStringLiteral("0"));
            OrigenApunt = kAqui;
        }
        button(QStringLiteral("Cancelar"))->setText(str(6408));
        doEvents();
        PanelDades->show();
        // Must come before setFocus(), which does nothing on a field inside a disabled panel.
        PanelDades->setEnabled(true);
        txtDia->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception &e) {
        qWarning("velmora: FormCompres: starting an entry: %s", e.what());
    }
}

// Replaces the banks by the single item "Marca". From then on OMPLE_LLISTA_Entitats() leaves the
// combo alone, so activating the window does not bring the accounts back.
void FormCompres::setPaidFromPortfolio()
{
    m_entry.paidFromPortfolio = true;
    const QSignalBlocker quiet(ListEntitats);
    ListEntitats->clear();
    ListEntitats->addItem(kMarca, 0);
    ListEntitats->setCurrentIndex(0);
    // The combo's signals are blocked, so the entry is told of the new choice by hand.
    readBankChoice();
}

// A change in this name is how OMPLE_LLISTA_Despeses() notices that another group was chosen.
QString FormCompres::Taula_Grup() const
{
    return purchases::Taula_Grup(ComboOP->listIndex());
}

void FormCompres::reportReadFailure(const std::exception &e, bool box)
{
    if (box)
        MsgBox(str(9100) + QStringLiteral("\n\n") + shell::errorText(e), vbCritical);
    else
        shell::tellIncompleteRead(e);
}

// Reads the suppliers into items before touching the list, then restores the choice, matches it
// with the typed text and copies the result into the entry. Returns false when the read failed.
bool FormCompres::OMPLE_LLISTA_Provs(bool report)
{
    std::vector<shell::ListItem> items;
    try {
        items = shell::supplierItems(shell::yearContext(), shell::NameCase::Upper);
    } catch (const std::exception &e) {
        ListProv->clear();
        // The list is now empty, and the entry must not keep a supplier chosen from its old lines.
        readSupplierChoice();
        reportReadFailure(e, report);
        return false;
    }
    // The chosen supplier stays chosen by its number: two may share a name.
    shell::fillKeepingKey(ListProv, items);
    purchases::detail::findTyped(*ListProv, m_entry.proveidor);
    readSupplierChoice();
    return true;
}

bool FormCompres::OMPLE_LLISTA_Despeses(bool report)
{
    const QString table = Taula_Grup();
    std::vector<shell::ListItem> items;
    try {
        items = shell::accountItems(shell::yearContext(), table, shell::NameCase::Upper);
    } catch (const std::exception &e) {
        ListDespeses->clear();
        // Forgetting the table makes the next good read of a named table start with nothing
        // chosen, as for a new group.
        m_accountsTable.clear();
        readAccountChoice();
        reportReadFailure(e, report);
        return false;
    }
    // A chosen number is kept only within one table: account 5 of one group is not account 5 of
    // another, so a change of table starts unchosen.
    if (table == m_accountsTable) {
        shell::fillKeepingKey(ListDespeses, items);
    } else {
        shell::fillUnchosen(ListDespeses, items);
        m_accountsTable = table;
    }
    purchases::detail::findTyped(*ListDespeses, m_entry.despesa);
    readAccountChoice();
    return true;
}

// Returns true without reading while "Marca" stands, since nothing failed. With two accounts read,
// the combo holds three lines, the blank one at index 0; with none it is empty.
bool FormCompres::OMPLE_LLISTA_Entitats(bool report)
{
    if (m_entry.paidFromPortfolio)
        return true; // "Marca" stays until the window is cleared
    FrameTesoreria->show();
    std::vector<shell::ListItem> items;
    try {
        items = shell::bankItems(shell::yearContext(), shell::NameCase::AsStored);
    } catch (const std::exception &e) {
        const QSignalBlocker quiet(ListEntitats);
        ListEntitats->clear();
        reportReadFailure(e, report);
        return false;
    }
    // A blank line before the accounts means not paid; no accounts, no blank line.
    if (!items.empty())
        items.insert(items.begin(), shell::ListItem {});
    // The chosen account stays chosen by its number: two may share a name.
    shell::fillKeepingKey(ListEntitats, items);
    readBankChoice();
    doEvents();
    return true;
}

// From here on m_entry follows the controls: code that sets a box or a combo sets the entry too,
// unless it blocks signals, and then it has to update the entry itself.
void FormCompres::wireEntryReading()
{
    const auto readText = [this](QLineEdit *box, QString PurchaseEntry::*into) {
        // into is captured by value, because the handler outlives this function's locals.
        connect(box, &QLineEdit::textChanged, this, [this, into](const QString &text) { m_entry.*into = text; });
    };
    readText(txtDia, &PurchaseEntry::dia);
    readText(txtMes, &PurchaseEntry::mes);
    readText(txtProveidor, &PurchaseEntry::proveidor);
    readText(txtDespesa, &PurchaseEntry::despesa);
    readText(txtdescripcio, &PurchaseEntry::number);
    const auto readAmount = [this](QLineEdit *box, ShownAmount AmountFields::*into) {
        connect(box, &QLineEdit::textChanged, this, [this, box, into] { readAmountBox(box, m_entry.amounts.*into); });
    };
    readAmount(txtTotal, &AmountFields::total);
    readAmount(txtBaseIRPF, &AmountFields::baseIRPF);
    readAmount(txtTipus, &AmountFields::tipus);
    readAmount(txtRetencio, &AmountFields::retencio);
    connect(ComboOP, &QComboBox::currentIndexChanged, this, [this](int index) { m_entry.group = index; });
    // With nothing chosen the series is an empty text. Otherwise it is the shown text, such as
    // /Abon, not the index.
    connect(cmbSerie, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_entry.serie = index >= 0 ? cmbSerie->currentText() : QString(); });
    connect(ListProv, &QListWidget::itemSelectionChanged, this, [this] { readSupplierChoice(); });
    connect(ListDespeses, &QListWidget::itemSelectionChanged, this, [this] { readAccountChoice(); });
    connect(ListEntitats, &QComboBox::currentIndexChanged, this, [this] { readBankChoice(); });
    connect(lblOrdre, &forms::Label::captionChanged, this, [this] {
        m_entry.reopened = purchases::detail::shownEntryNumber(lblOrdre->caption());
        // What was read belonged to the entry shown before. Code that fills asRead must therefore
        // do so after setting the caption, or this handler drops it.
        m_entry.asRead.reset();
    });
}

void FormCompres::readAmountBox(QLineEdit *box, ShownAmount &into)
{
    // What the window itself wrote from the entry is already there.
    if (box->text() != into.text)
        into = ShownAmount::read(box->text(), purchases::wholeUnits(shell::app().year));
}

void FormCompres::readSupplierChoice()
{
    // The chosen line is kept apart from the typed text, which stays in m_entry.proveidor: the
    // text may match no supplier.
    m_entry.supplier = purchases::detail::chosenLine(*ListProv);
}

void FormCompres::readAccountChoice()
{
    m_entry.account = purchases::detail::chosenLine(*ListDespeses);
}

void FormCompres::readBankChoice()
{
    m_entry.bank = purchases::detail::chosenLine(*ListEntitats);
}

void FormCompres::showAmounts()
{
    // The boxes' own handlers see the amounts already in the entry: nothing is computed again.
    const QScopedValueRollback showing(m_showing, true);
    using purchases::detail::showIn;
    const AmountFields &f = m_entry.amounts;
    showIn(txtTotal, f.total);
    showIn(txtBaseIRPF, f.baseIRPF);
    showIn(txtTipus, f.tipus);
    showIn(txtRetencio, f.retencio);
    PanelIVA->showAmounts();
}

void FormCompres::formatBox(ShownAmount &amount)
{
    // amount has to be a field of m_entry: showAmounts() writes the boxes from there, and any
    // other amount would be formatted but not shown.
    amount = amount.formatted(purchases::wholeUnits(shell::app().year));
    showAmounts();
}

void FormCompres::Desglossa_Total(const QString &rate)
{
    // The sum is worked out in place in m_entry.amounts. The boxes are rewritten whatever the
    // result, and only when it reports that it wrote does the VAT panel learn that the total is
    // broken down.
    const bool written = purchases::Desglossa_Total(shell::app().year, m_entry.amounts, rate, modifying());
    showAmounts();
    if (written)
        PanelIVA->setBrokenDown();
}

void FormCompres::Calcula_Retencio()
{
    const bool written
        = purchases::Calcula_Retencio(shell::app().year, m_entry.amounts, CmbIva->currentText(), modifying());
    showAmounts();
    if (written)
        PanelIVA->setBrokenDown();
}

// Without treasury the bank combo's frame is hidden, so the focus goes to the withholding box
// instead.
void FormCompres::upFromFirstBase()
{
    (shell::app().company.TresoreriaActiva ? static_cast<QWidget *>(ListEntitats) : txtRetencio)
        ->setFocus(Qt::OtherFocusReason);
}

void FormCompres::slotsEntered()
{
    // Disabled before doEvents(), so that keys and clicks already waiting find a window that takes
    // none and cannot start a second save.
    setEnabled(false);
    doEvents();
    GrabaApunt();
    setEnabled(true); // a refused save leaves the window usable
}

} // namespace purchases
