/*
 * Shows an invoice's details in a panel on the query window and passes the window's commands on to
 * the shared invoice functions with its kind. For a number, showDetail reads the invoice, adds the
 * collection state when the treasury is on, builds the texts and only then touches the labels.
 * placeDetail runs when the panel appears or goes and when the window is resized, since the grid's
 * height depends on both.
 */
#include "queries/invoice_query_frame.h"

#include "queries/invoice_actions.h"
#include "queries/issued_detail.h"
#include "queries/received_detail.h"

#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "shell/common/general_windows.h"
#include "shell/common/state.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace queries {

// QueryFrame is built before DetailPanel, whose widgets are created on this window. m_kind is set
// before the body runs, as resetDetail picks the VAT heading by it.
InvoiceQueryFrame::InvoiceQueryFrame(const QString &name, FrameParams params, InvoiceKind kind,
    std::initializer_list<int> vatWidths, std::initializer_list<int> irpfWidths)
    : QueryFrame(name, std::move(params))
    , DetailPanel(buildDetailPanel(this, vatWidths, irpfWidths))
    , m_kind(kind)
{
    connect(btn_Mes_close, &QToolButton::clicked, this, forms::trapped(this, [this] {
        releaseMoreInfo();
        hideDetail();
    }));
    resetDetail();
}

void InvoiceQueryFrame::showDetail(const QString &number)
{
    bool ok = false;
    const qint32 ordre = number.trimmed().toInt(&ok);
    if (!ok)
        return;
    try {
        const store::YearContext ctx = shell::yearContext();
        const shell::AppState &app = shell::app();
        const bool tickets = app.year.isShop();
        if (m_kind == InvoiceKind::Issued) {
            const std::optional<IssuedDetail> invoice = readIssuedDetail(ctx, ordre);
            if (!invoice)
                return;
            std::optional<Collection> collection;
            if (app.company.TresoreriaActiva)
                collection = issuedCollection(ctx, invoice->Ordre, invoice->Client, app.year.Exercici);
            // The texts are complete before the first label changes, so a failed read cannot leave
            // a mix of two invoices.
            const IssuedPanel p = issuedPanel(*invoice, tickets, collection);
            lblMesClient->setText(p.client);
            lblMesNIF->setText(p.nif);
            showTexts(p);
        } else {
            const std::optional<ReceivedDetail> invoice = readReceivedDetail(ctx, ordre);
            if (!invoice)
                return;
            std::optional<Collection> payment;
            if (app.company.TresoreriaActiva)
                payment = receivedCollection(ctx, invoice->Ordre, invoice->Proveidor, app.year.Exercici);
            const ReceivedPanel p = receivedPanel(*invoice, tickets, payment);
            lblMesClient->setText(p.supplier);
            showTexts(p);
        }
    } catch (const std::exception &e) {
        // The panel keeps what it showed and the user is told; the grid stays usable.
        shell::tellIncompleteRead(e);
    }
}

void InvoiceQueryFrame::showTexts(const InvoicePanel &p)
{
    lblMesID->setText(p.id);
    lblMesGrup->setText(p.grup);
    lblMesCompte->setText(p.compte);
    lblMesDescripcio->setText(p.descripcio);
    fillGrid(MesGrid, p.vatRows);
    fillGrid(MesGridIRPF, p.irpfRows);
    lblMesTotal->setText(p.total);
    lblMesPagada->setText(p.status);
    // Shown before placeDetail, which takes a hidden panel as the sign to give the grid its full
    // height.
    MesFrame->setVisible(true);
    MesFrame->raise();
    placeDetail();
}

// Only the heading rows are left in the grids; whether the panel shows is not changed.
void InvoiceQueryFrame::resetDetail()
{
    fillGrid(MesGrid, {m_kind == InvoiceKind::Issued ? vatHeading() : receivedVatHeading()});
    fillGrid(MesGridIRPF, {irpfHeading()});
    lblMesID->setText(QStringLiteral("ID: "));
    for (QLabel *l : {lblMesClient, lblMesNIF, lblMesGrup, lblMesCompte, lblMesDescripcio, lblMesTotal, lblMesPagada})
        l->clear();
}

void InvoiceQueryFrame::hideDetail()
{
    MesFrame->hide();
    placeDetail();
}

void InvoiceQueryFrame::onResize()
{
    QueryFrame::onResize();
    placeDetail();
}

// With a gap of 120 and a height of 1920, the panel goes under the totals when the window reaches
// 2160 twips below TotalsBottom. Otherwise the grid gives up 2040 twips, the panel and one gap,
// and the panel's foot lies at ListTop + ListHeight.
void InvoiceQueryFrame::placeDetail()
{
    constexpr int gap = 120;
    const int below = TotalsBottom + gap;
    // isHidden rather than isVisible: a panel shown while its window is not yet on screen is
    // placed too.
    if (MesFrame->isHidden()) {
        shortenList(0);
        return;
    }
    if (forms::twipsHeight(this) >= below + DetailHeightTwips + gap) {
        shortenList(0);
        forms::setTwipsGeometry(MesFrame, ListLeft, below, DetailWidthTwips, DetailHeightTwips);
        return;
    }
    shortenList(DetailHeightTwips + gap);
    forms::setTwipsGeometry(
        MesFrame, ListLeft, ListTop + ListHeight - DetailHeightTwips, DetailWidthTwips, DetailHeightTwips);
}

void InvoiceQueryFrame::deleteCurrent()
{
    deleteCurrentInvoice(*this, m_kind);
}

void InvoiceQueryFrame::printList()
{
    printInvoiceList(*this, m_kind);
}

void InvoiceQueryFrame::managementEntry(const QString &key)
{
    runManagementEntry(*this, m_kind, key);
}

void InvoiceQueryFrame::onF11()
{
    portfolioKey(*this, m_kind);
}

} // namespace queries
