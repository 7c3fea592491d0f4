#include "queries/FormConsOUT.h"

#include "queries/detail_panel.h"
#include "queries/invoice_actions.h"
#include "queries/issued_detail.h"

#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "shell/state.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace queries {

using namespace forms;
using strings::str;

namespace {

FrameParams issuedFrame()
{
    return FrameParams {
        &issuedSearch(),
        QStringLiteral("consOUT"),
        store::DbFile::gest,
        QStringLiteral("select nom, client from clients order by nom asc"),
        store::DbFile::Comptes,
        QStringLiteral("select NomCompte, Compte from Ingresos order by NomCompte asc"),
        {{
            {0, "ID", 800, 4},
            {820, nullptr, 1200, 4},
            {821, nullptr, 3500, 1},
            {822, nullptr, 2500, 1},
            {0, "FACTURA", 1200, 1},
            {0, "TOTAL", 1500, 6},
        }},
        QStringLiteral("Modifica_FraOut"),
    };
}

} // namespace

FormConsOUT::FormConsOUT()
    : QueryFrame(QStringLiteral("FormConsOUT"), issuedFrame())
{
    buildPanel();
}

void FormConsOUT::buildPanel()
{
    const DetailPanel p = buildDetailPanel(this, {800, 1250, 1150, 1150}, {800, 1450, 1350});
    MesFrame = p.MesFrame;
    MesGrid = p.MesGrid;
    MesGridIRPF = p.MesGridIRPF;
    lblMesID = p.lblMesID;
    lblMesClient = p.lblMesClient;
    lblMesNIF = p.lblMesNIF;
    lblMesGrup = p.lblMesGrup;
    lblMesCompte = p.lblMesCompte;
    lblMesDescripcio = p.lblMesDescripcio;
    lblMesTotal = p.lblMesTotal;
    lblMesPagada = p.lblMesPagada;
    btn_Mes_close = p.btn_Mes_close;
    connect(btn_Mes_close, &QToolButton::clicked, this, trapped(this, [this] {
        button(QStringLiteral("masinfo"))->setChecked(false);
        hideDetail();
    }));
    resetDetail();
}

void FormConsOUT::Posa_Textos()
{
    const QString title = str(800);
    setWindowTitle(title);
    lbl_titulo_gral->setText(title);
    lblinfo1->setText(str(6696));
    lblclient->setText(str(802));
    lblingres->setText(str(803));
    lblimport->setText(str(804));
    lbldesde->setText(str(805));
    lblfinsa->setText(str(806));
    lblapunts->setText(str(807));
    FrameOrdre->setTitle(str(808));
    OpId->setText(QStringLiteral("Id"));
    Opdata->setText(str(809));
    OpNatur->setText(str(810));
    OpClients->setText(str(802));
    OpImport->setText(QStringLiteral("Total"));
    Label4->setText(str(811));
    button(1)->setText(str(813));
    button(2)->setText(str(6865));
    menuGestio->actions().at(0)->setText(str(6866));
    menuGestio->actions().at(1)->setText(str(6867) + QStringLiteral(" <F11>"));
    button(4)->setText(str(812));
    button(6)->setText(str(819));
    button(7)->setText(str(814));
}

void FormConsOUT::OMPLE_LLISTA_Clients()
{
    fillPartyList();
}

void FormConsOUT::OMPLE_LLISTA_Vendes()
{
    fillAccountList();
}

void FormConsOUT::Mes_FraOut(const QString &number)
{
    if (number.trimmed().isEmpty())
        return;
    bool ok = false;
    const qint32 ordre = number.trimmed().toInt(&ok);
    if (!ok)
        return;
    try {
        const store::YearContext ctx = shell::yearContext();
        const std::optional<IssuedDetail> invoice = readIssuedDetail(ctx, ordre);
        if (!invoice)
            return;
        std::optional<Collection> collection;
        if (shell::app().company.TresoreriaActiva)
            collection = issuedCollection(ctx, invoice->Ordre, invoice->Client, shell::app().year.Exercici);
        const IssuedPanel p
            = issuedPanel(*invoice, shell::app().year.TipusDocs == QLatin1String("TICKETS"), collection);
        lblMesID->setText(p.id);
        lblMesClient->setText(p.client);
        lblMesNIF->setText(p.nif);
        lblMesGrup->setText(p.grup);
        lblMesCompte->setText(p.compte);
        lblMesDescripcio->setText(p.descripcio);
        fillGrid(MesGrid, p.vatRows);
        fillGrid(MesGridIRPF, p.irpfRows);
        lblMesTotal->setText(p.total);
        lblMesPagada->setText(p.status);
        MesFrame->setVisible(true);
        MesFrame->raise();
    } catch (const std::exception &e) {
        // The panel keeps what it showed; the grid stays usable.
        qWarning("velmora: FormConsOUT: the detail of %s could not be read: %s", qPrintable(number), e.what());
    }
}

void FormConsOUT::showDetail(const QString &number)
{
    Mes_FraOut(number);
}

void FormConsOUT::resetDetail()
{
    fillGrid(MesGrid, {vatHeading()});
    fillGrid(MesGridIRPF, {irpfHeading()});
    lblMesID->setText(QStringLiteral("ID: "));
    for (QLabel *l : {lblMesClient, lblMesNIF, lblMesGrup, lblMesCompte, lblMesDescripcio, lblMesTotal})
        l->clear();
}

void FormConsOUT::hideDetail()
{
    MesFrame->hide();
}

void FormConsOUT::deleteCurrent()
{
    deleteCurrentInvoice(*this, InvoiceKind::Issued);
}

void FormConsOUT::printList()
{
    printInvoiceList(*this, InvoiceKind::Issued);
}

void FormConsOUT::managementEntry(const QString &key)
{
    runManagementEntry(*this, InvoiceKind::Issued, key);
}

void FormConsOUT::onF11()
{
    portfolioKey(*this, InvoiceKind::Issued);
}

} // namespace queries
