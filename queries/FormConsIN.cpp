#include "queries/FormConsIN.h"

#include "queries/account_list.h"

#include "platform/forms/controls.h"
#include "platform/strings/strings.h"
#include "shell/routine_names.h"
#include "shell/state.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

namespace queries {

using namespace forms;
using strings::str;

namespace {

FrameParams receivedFrame()
{
    FrameParams p {
        &receivedSearch(),
        QStringLiteral("consIN"),
        [](const store::YearContext &ctx) { return shell::supplierItems(ctx, shell::NameCase::AsStored); },
        nullptr, // six tables: fillAccountList
        {{
            {0, "ID", 800, 4},
            {820, nullptr, 1200, 4},
            {921, nullptr, 3500, 1},
            {922, nullptr, 2500, 1},
            {0, "FACTURA", 1200, 1},
            {0, "TOTAL", 1500, 6},
        }},
        shell::routine::ModificaFraIN,
    };
    p.partyList = "CmbProveidors";
    p.accountList = "CmbNaturalesa";
    p.partyOption = "OpProv";
    // Supplier, account, start date, end date, amount.
    p.clearPictures = {"Toolbar1", "Toolbar3", "Toolbar7", "Toolbar4", "Toolbar8"};
    p.partyTag = QStringLiteral("Proveidors");
    p.accountTag = QStringLiteral("Naturalesa");
    p.amountTag = QStringLiteral("Import");
    p.amountTagFocuses = false;
    p.endDateTag = QStringLiteral("Dtdata2");
    p.writesDefaultOperator = false;
    p.enterInOperatorMovesToAmount = true;
    p.managementEntries = {"AddCartera"};
    p.partyCaption = "lblProveidor";
    p.accountCaption = "lblCompte";
    p.emptyLabel = "Label7";
    p.hints = {{"Opdata", 925}, {"OpImport", 926}, {"OpNatur", 927}, {"OpProv", 928}, {"txtApunts", 929},
        {"txtTotal", 930}};
    return p;
}

} // namespace

FormConsIN::FormConsIN()
    : InvoiceQueryFrame(QStringLiteral("FormConsIN"), receivedFrame(), InvoiceKind::Received, {1000, 1650, 1650},
        {1000, 1650, 1650})
{
    CmbProveidors = CmbClients;
    CmbNaturalesa = CmbTipus;
    OpProv = OpClients;
    lblProveidor = lblclient;
    lblCompte = lblingres;
    Label7 = Label4;
    // The frame's pictures by role.
    clearSupplier = Toolbar1;
    clearAccount = Toolbar2;
    clearStart = Toolbar6;
    clearEnd = Toolbar3;
    clearAmount = Toolbar4;
    // The design text, in both languages.
    Label7->setText(QStringLiteral("NO SE HAN ENCONTRADO REGISTROS"));
    button(6)->setText(QStringLiteral("Més info"));
    menuGestio->actions().at(0)->setText(QStringLiteral("añadir recibo"));
}

void FormConsIN::Posa_Textos()
{
    const QString title = str(900);
    setWindowTitle(title);
    lbl_titulo_gral->setText(title);
    lblinfo1->setText(str(6696));
    lblProveidor->setText(str(902));
    lblCompte->setText(str(907));
    lblimport->setText(str(804));
    lbldesde->setText(str(805));
    lblfinsa->setText(str(806));
    lblapunts->setText(str(807));
    FrameOrdre->setTitle(str(808));
    OpId->setText(QStringLiteral("Id"));
    Opdata->setText(str(809));
    OpNatur->setText(str(907));
    OpProv->setText(QStringLiteral("Prov."));
    OpImport->setText(QStringLiteral("Total"));
    button(1)->setText(str(813));
    button(2)->setText(str(6865));
    menuGestio->actions().at(0)->setText(str(6867) + QStringLiteral(" <F11>"));
    button(4)->setText(str(812));
    button(6)->setText(str(819));
    button(7)->setText(str(814));
}

void FormConsIN::OMPLE_LLISTA_Proveidors()
{
    fillPartyList();
}

void FormConsIN::OMPLE_LLISTA_Comptes()
{
    fillAccountList();
}

void FormConsIN::fillAccountList()
{
    fillKeepingText(CmbNaturalesa, receivedAccountNames(shell::yearContext()));
}

bool FormConsIN::managementEnabled() const
{
    // Treasury alone: no billing or shop rule on this side.
    return shell::app().company.TresoreriaActiva;
}

} // namespace queries
