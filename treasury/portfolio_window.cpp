#include "treasury/portfolio_window.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/strings/strings.h"
#include "shell/common/amount_box.h"
#include "shell/common/amounts.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/listing_window.h"
#include "shell/common/state.h"
#include "shell/companies/month_locks.h"
#include "shell/main_window/window_mode.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/window_parts.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace treasury {

using namespace forms;
using strings::str;
using text::Currency;

void PortfolioWindow::wireEvents()
{
    setKeyPreview(true);
    ControlEvents &window = events(this);
    window.keyDown = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyEscape) {
            KeyCode = 0;
            Tanca_Consulta();
        }
    };
    window.keyUp = [this](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(
                m_side == Side::Receivables ? QStringLiteral("CarteraCobra") : QStringLiteral("CarteraPaga"),
                shell::vbMaximizedFocus);
    };
    window.mouseMove = [](int, int, int, int) { statusPanels().setText(StatusPanels::Hint, QString()); };

    shell::wireAmountBox(*this, txtCobrar);

    events(CmbParties).click = [this] {
        if (CmbParties->currentIndex() >= 0)
            Omple_Llistes();
    };
    connect(ClearClients, &QToolButton::clicked, this, trapped(this, [this] {
        CmbParties->setCurrentIndex(-1);
        Omple_Llistes();
    }));
    connect(button(QStringLiteral("un")), &QAction::triggered, this,
        trapped(this, [this] { runStaging(&PortfolioWindow::Passa_Borrador); }));
    connect(button(QStringLiteral("dos")), &QAction::triggered, this,
        trapped(this, [this] { runStaging(&PortfolioWindow::Treu_Tots_Borrador); }));
    connect(button(QStringLiteral("tres")), &QAction::triggered, this,
        trapped(this, [this] { runStaging(&PortfolioWindow::Treu_Borrador); }));
    connect(button(QStringLiteral("cuatro")), &QAction::triggered, this,
        trapped(this, [this] { runStaging(&PortfolioWindow::Passa_Tots_Borrador); }));
    connect(button(QStringLiteral("Cancela")), &QAction::triggered, this, trapped(this, [this] { Tanca_Consulta(); }));
    connect(btnContabilizar, &QPushButton::clicked, this, trapped(this, [this] { Contabilizar(); }));
}

QAction *PortfolioWindow::button(const QString &key) const
{
    QAction *a = Toolbar1->findChild<QAction *>(key);
    return a ? a : Toolbar5->findChild<QAction *>(key);
}

void PortfolioWindow::onLoad()
{
    setBusyPointer(false);
    Posa_Textos();
    Capcalera_Grid();
    // A shop records tickets, not clients: its receivables are never filtered.
    if (m_side == Side::Receivables && shell::app().year.isShop()) {
        CmbParties->hide();
        ClearClients->hide();
        lblParties->hide();
    }
    const int year = openYear();
    datePicker->setMinDate(text::Date(year, 1, 1));
    datePicker->setMaxDate(text::Date(year, 12, 31));
    datePicker->setValue(defaultPostingDate(text::Date::today(), year));
    Omple_Combos();
    onResize();
}

void PortfolioWindow::onActivate()
{
    shell::applyWindowMode(frameWidget());
    Omple_Combos();
    Omple_Llistes();
}

void PortfolioWindow::onComeBack()
{
    // Back from another program, which may have collected, paid or staged
    // meanwhile: the lists are read again, and the party and the account
    // chosen, the date, the amount typed and the line chosen in each list
    // stay. A read that fails leaves the window as it was, the user told.
    const shell::GridPlace pending(DbGrid1, 0), draft(DbGrid2, 0);
    ListsRead read;
    try {
        const store::YearContext ctx = shell::yearContext();
        shell::fillKeepingKey(CmbParties,
            m_side == Side::Receivables ? shell::clientItems(ctx, shell::NameCase::Upper)
                                        : shell::supplierItems(ctx, shell::NameCase::Upper));
        shell::fillKeepingKey(cmbEntitats, shell::bankItems(ctx, shell::NameCase::Upper));
        read = readLists();
    } catch (const std::exception &e) {
        shell::tellIncompleteRead(e);
        return;
    }
    showLists(read);
    pending.restore(DbGrid1);
    draft.restore(DbGrid2);
}

void PortfolioWindow::onResize()
{
    shell::keepDesignSize(frameWidget(), designHeightWith(*this, lblAway));
}

void PortfolioWindow::Omple_Combos()
{
    // A register that cannot be read leaves its box empty, the user told; the window goes on.
    try {
        OMPLE_LLISTA_Parties();
        OMPLE_LLISTA_Entitats();
    } catch (const dao::Error &e) {
        shell::tellIncompleteRead(e);
    }
}

// Both lists come back with nothing chosen: a return to the window clears
// the party filter and the account.
void PortfolioWindow::OMPLE_LLISTA_Parties()
{
    const store::YearContext ctx = shell::yearContext();
    shell::fillUnchosen(CmbParties,
        m_side == Side::Receivables ? shell::clientItems(ctx, shell::NameCase::Upper)
                                    : shell::supplierItems(ctx, shell::NameCase::Upper));
}

void PortfolioWindow::OMPLE_LLISTA_Entitats()
{
    shell::fillUnchosen(cmbEntitats, shell::bankItems(shell::yearContext(), shell::NameCase::Upper));
}

void PortfolioWindow::Totales()
{
    txtTotal->clear();
    // An empty draft list has no total: the box stays empty.
    if (const std::optional<Currency> total = draftTotal(shell::yearContext(), m_side))
        txtTotal->setText(shell::Format_Import(*total));
}

void PortfolioWindow::Omple_Llistes()
{
    // A portfolio that cannot be read leaves the lists empty, and says so.
    try {
        showLists(readLists());
    } catch (const dao::Error &e) {
        Capcalera_Grid();
        txtTotal->clear();
        m_draftShown.clear();
        tellFailure(this, PortfolioUnreadable, e);
    }
}

PortfolioWindow::ListsRead PortfolioWindow::readLists() const
{
    ListsRead read;
    const store::YearContext ctx = shell::yearContext();
    read.total = draftTotal(ctx, m_side);
    // The party narrows the pending list alone, to its rows of every year.
    std::optional<PartyRows> party;
    if (CmbParties->isVisibleTo(this))
        if (const std::optional<qint32> key = shell::chosenKey(CmbParties))
            party.emplace(ctx, m_side, *key);
    read.pending = party ? pendingLines(ctx, m_side, *party) : pendingLines(ctx, m_side);
    read.draft = draftLines(ctx, m_side);
    // The rows left out are told where the list is: a year away's always,
    // and, for a party, those of a year whose clients or suppliers cannot be
    // read and those nobody of this year is.
    const std::vector<QString> away = yearsOutOfReach(ctx, m_side);
    QStringList words {yearsAwayWord(RowsOfYearAwayLeftOut, away)};
    if (party)
        words << partyLeftOutWord(*party, away);
    words.removeAll(QString());
    read.word = words.join(QLatin1Char('\n'));
    return read;
}

void PortfolioWindow::showLists(const ListsRead &read)
{
    Capcalera_Grid();
    // An empty draft list has no total: the box stays empty.
    txtTotal->setText(read.total ? shell::Format_Import(*read.total) : QString());
    fillGrid(DbGrid1, read.pending);
    fillGrid(DbGrid2, read.draft);
    m_draftShown = read.draft;
    showWordUnder(*this, lblAway, read.word);
}

void PortfolioWindow::fillGrid(FlexGrid *g, const std::vector<PortfolioLine> &lines)
{
    for (const PortfolioLine &l : lines) {
        g->addItem(QString::number(l.Id) + QLatin1Char('\t') + l.data.toDisplay() + QLatin1Char('\t') + l.Factura
            + QLatin1Char('\t') + shell::Format_Import(l.amount));
    }
    // No data row is current until the user clicks one.
    g->setRow(0);
}

qint32 PortfolioWindow::currentKey(FlexGrid *g) const
{
    const int row = g->currentRow();
    if (row < 1)
        return 0;
    return g->textMatrix(row, 0).toInt();
}

void PortfolioWindow::runStaging(void (PortfolioWindow::*operation)())
{
    // Each operation writes in one statement or one transaction: a failure
    // leaves the draft list as it was, is told, and the lists are not refilled.
    try {
        (this->*operation)();
    } catch (const dao::Error &e) {
        tellFailure(this, DraftNotChanged, e);
    }
}

void PortfolioWindow::Passa_Borrador()
{
    const qint32 key = currentKey(DbGrid1);
    if (key == 0 || shell::refuseFraction(txtCobrar))
        return;
    QString typed = shell::formatAmountText(txtCobrar->text());
    if (typed.isEmpty())
        typed = QStringLiteral("0");
    txtCobrar->setText(typed);
    // A text that is no amount (a lone "-" too) stages nothing and stays.
    const std::optional<Currency> amount = shell::readAmount(typed);
    if (!amount)
        return;
    const StageResult r = stageRow(shell::yearContext(), key, *amount);
    if (r.outcome == StageResult::NoRow || r.outcome == StageResult::AlreadyStaged) {
        tellChangedRow(r.outcome == StageResult::NoRow ? sideInfo(m_side).pendingGone : sideInfo(m_side).pendingStaged);
        return;
    }
    if (r.outcome == StageResult::YearAway) {
        MsgBox(str(StagingYearAway).arg(r.year, lookedAtText(r.year)), vbCritical);
        Omple_Llistes(); // the row leaves the pending list
        return;
    }
    if (r.outcome == StageResult::AboveOutstanding) {
        MsgBox(str(sideInfo(m_side).aboveOutstanding), vbCritical);
        txtCobrar->setText(plainAmountText(r.outstanding));
        return;
    }
    txtCobrar->setText(shell::Format_Import(Currency()));
    Omple_Llistes();
}

void PortfolioWindow::Treu_Borrador()
{
    const qint32 key = currentKey(DbGrid2);
    if (key == 0)
        return;
    if (!unstageRow(shell::yearContext(), key)) {
        tellChangedRow(sideInfo(m_side).draftNotStaged);
        return;
    }
    Omple_Llistes();
}

void PortfolioWindow::tellChangedRow(int message)
{
    // The lists show what became of it behind the message.
    Omple_Llistes();
    MsgBox(str(message), vbExclamation);
}

void PortfolioWindow::Passa_Tots_Borrador()
{
    if (stageAll(shell::yearContext(), m_side))
        Omple_Llistes();
}

void PortfolioWindow::Treu_Tots_Borrador()
{
    unstageAll(shell::yearContext(), m_side);
    Omple_Llistes();
}

void PortfolioWindow::Contabilizar()
{
    if (DbGrid2->rowCount() <= 1)
        return;
    const std::optional<qint32> account = shell::chosenKey(cmbEntitats);
    if (!account) {
        MsgBox(str(sideInfo(m_side).noAccount), vbCritical);
        // The account the message names takes the keyboard, whatever the click on the button gave it to.
        cmbEntitats->setFocus(Qt::OtherFocusReason);
        return;
    }
    const text::Date date = datePicker->value();
    if (shell::isMonthLocked(date.month())) {
        MsgBox(str(622), vbInformation);
        datePicker->setFocus(Qt::OtherFocusReason);
        return;
    }
    setEnabled(false);
    doEvents();
    BusyPointer busy;
    shell::Missatge_Barra(str(725));
    // What the user sees is what is posted, or nothing.
    const PostingRequest request {m_side, *account, date, shell::app().year.Exercici, m_draftShown};
    try {
        postDraft(shell::yearContext(), request);
    } catch (const DraftChanged &changed) {
        // Another program changed the draft list: the lists show it now, the message each row.
        setEnabled(true);
        shell::Missatge_Barra(QString());
        Omple_Llistes();
        setBusyPointer(false);
        MsgBox(changed.message(), vbExclamation);
        return;
    } catch (const PostingCutShort &cut) {
        // Part of the list is posted: the lists show what stays staged, the message what became of each part.
        setEnabled(true);
        shell::Missatge_Barra(QString());
        Omple_Llistes();
        setBusyPointer(false);
        tellCutShort(cut);
        return;
    } catch (const std::exception &e) {
        // Nothing was posted: the draft list stands as it was.
        setEnabled(true);
        shell::Missatge_Barra(QString());
        Omple_Llistes();
        setBusyPointer(false);
        tellFailure(this, DraftNotPosted, e);
        return;
    }
    setEnabled(true);
    shell::Missatge_Barra(QString());
    Omple_Llistes();
    setBusyPointer(false);
    doEvents();
}

namespace {

int rowsOf(const RowsByYear &years)
{
    int rows = 0;
    for (const auto &[year, n] : years)
        rows += n;
    return rows;
}

QString yearsText(const RowsByYear &years)
{
    QStringList out;
    for (const auto &[year, n] : years)
        if (!year.isEmpty())
            out << year;
    return out.isEmpty() ? QStringLiteral("—") : out.join(QStringLiteral(", "));
}

} // namespace

void PortfolioWindow::tellCutShort(const PostingCutShort &cut)
{
    const int left = rowsOf(cut.staged());
    const QString text
        = str(DraftPartlyPosted, cut.posted().posted).arg(cut.posted().posted).arg(yearsText(cut.posted().years)) + u' '
        + str(DraftLeftStaged, left).arg(left).arg(yearsText(cut.staged()));
    try {
        std::rethrow_exception(cut.cause());
    } catch (const std::exception &e) {
        tellFailure(this, text, e);
    }
}

void PortfolioWindow::Tanca_Consulta()
{
    shell::closeListing(this);
}

} // namespace treasury
