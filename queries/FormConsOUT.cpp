#include "queries/FormConsOUT.h"

#include "platform/strings/strings.h"
#include "shell/routine_names.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

namespace queries {

using namespace forms;
using strings::str;

namespace {

FrameParams issuedFrame()
{
    return FrameParams {
        &issuedSearch(),
        QStringLiteral("consOUT"),
        [](const store::YearContext &ctx) { return shell::clientItems(ctx, shell::NameCase::AsStored); },
        [](const store::YearContext &ctx) {
            return shell::accountItems(ctx, QStringLiteral("Ingresos"), shell::NameCase::AsStored);
        },
        {{
            {0, "ID", 800, 4},
            {820, nullptr, 1200, 4},
            {821, nullptr, 3500, 1},
            {822, nullptr, 2500, 1},
            {0, "FACTURA", 1200, 1},
            {0, "TOTAL", 1500, 6},
        }},
        shell::routine::ModificaFraOut,
    };
}

} // namespace

FormConsOUT::FormConsOUT()
    : InvoiceQueryFrame(QStringLiteral("FormConsOUT"), issuedFrame(), InvoiceKind::Issued, {800, 1250, 1150, 1150},
        {800, 1450, 1350})
{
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

} // namespace queries
