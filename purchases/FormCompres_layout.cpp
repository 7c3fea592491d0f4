// The controls of the received-invoice window, in twips: the group chooser
// and the data panel on the left, the four frames that share the right-hand
// place (the VAT panel, built by its own class, the supplier list, the
// account list, the entry log), the toolbar.
#include "purchases/FormCompres.h"
#include "purchases/entry_window.h"
#include "purchases/purchase_vat_panel.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

using namespace forms;

using namespace purchases::detail;

namespace purchases {

void FormCompres::buildControls()
{
    Toolbar1 = entryToolbar(this);

    lbl_titulo_gral = label(this, "lbl_titulo_gral", 120, 480, 5500, 375);
    setTitleFont(lbl_titulo_gral, lbl_titulo_gral->font().pointSize() + 2);
    lblproces = label(this, "lblproces", 120, 880, 5500);
    setForeColor(lblproces, 0x000080);

    // The group chooser.
    PanelOpcions = frame(this, "PanelOpcions", 120, 1140, 5500, 900);
    Label3 = label(PanelOpcions, "Label3", 120, 180, 5260, 255);
    ComboOP = whiteCombo(PanelOpcions, "ComboOP", 120, 480, 3900);
    btnok = placed<QPushButton>(PanelOpcions, "btnok", 4140, 420, 1200, 420);
    btnok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    btnok->setText(QStringLiteral("OK"));

    // The data panel, in typing order.
    PanelDades = frame(this, "PanelDades", 120, 2100, 5500, kClientHeight - 120 - 2100);
    QWidget *p = PanelDades;
    lblDia = label(p, "lblDia", 120, 240, 540, kRowHeight);
    txtDia = field(p, "txtDia", 660, 240, 480, 3);
    lblMes = label(p, "lblMes", 1260, 240, 480, kRowHeight);
    txtMes = field(p, "txtMes", 1740, 240, 480, 3);
    lblFecha = label(p, "lblFecha", 2340, 240, 1200, kRowHeight);
    lblOrdre = label(p, "lblOrdre", 3600, 240, 1740, kRowHeight);
    lblOrdre->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblProveidor = label(p, "lblProveidor", 120, 640, 1260, kRowHeight);
    txtProveidor = field(p, "txtProveidor", 1440, 640, 3900);
    lblDespesa = label(p, "lblDespesa", 120, 1040, 1260, kRowHeight);
    txtDespesa = field(p, "txtDespesa", 1440, 1040, 3900);
    lblDescripcio = label(p, "lblDescripcio", 120, 1440, 1260, kRowHeight);
    txtdescripcio = field(p, "txtdescripcio", 1440, 1440, 2460, 25);
    cmbSerie = whiteCombo(p, "cmbSerie", 4020, 1440, 1320);
    lbltotal = label(p, "lbltotal", 120, 1840, 1260, kRowHeight);
    txtTotal = field(p, "txtTotal", 1440, 1840, 1740);
    lblcmbIVA = label(p, "lblcmbIVA", 3300, 1840, 480, kRowHeight);
    CmbIva = whiteCombo(p, "CmbIva", 3780, 1840, 1560);
    lblRetencio = label(p, "lblRetencio", 120, 2240, 1260, kRowHeight);
    txtBaseIRPF = field(p, "txtBaseIRPF", 1440, 2240, 1440);
    txtTipus = field(p, "txtTipus", 2940, 2240, 600, 4);
    Label9 = label(p, "Label9", 3570, 2240, 180, kRowHeight);
    txtRetencio = field(p, "txtRetencio", 3780, 2240, 1560);
    lblExempt = label(p, "lblExempt", 120, 2640, 1260, kRowHeight);
    txtexempta = field(p, "txtexempta", 1440, 2640, 1740);
    FrameTesoreria = frame(p, "FrameTesoreria", 120, 3000, 5260, 780);
    ListEntitats = whiteCombo(FrameTesoreria, "ListEntitats", 120, 330, 5020);
    lblinfo1 = label(p, "lblinfo1", 120, 3900, 5260, 540);
    lblinfo1->setWordWrap(true);
    for (auto [caption, f] : {std::pair<QLabel *, QWidget *> {lblDia, txtDia}, {lblMes, txtMes},
             {lblProveidor, txtProveidor}, {lblDespesa, txtDespesa}, {lblDescripcio, txtdescripcio},
             {lbltotal, txtTotal}, {lblcmbIVA, CmbIva}, {lblExempt, txtexempta}})
        caption->setBuddy(f);

    // The four frames of the right-hand place; the one raised last is seen.
    PanelIVA = new PurchaseVatPanel(*this, static_cast<PurchaseVatPanel::Host &>(*this));

    // The frame in front hides the others whole.
    PanelProveidors = opaqueFrame(this, "PanelProveidors", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    Label5 = label(PanelProveidors, "Label5", 120, 240, 5220, kRowHeight);
    ListProv = placed<ListBox>(PanelProveidors, "ListProv", 120, 600, 5220, kRightHeight - 720);
    // One line height for all: a list of thousands of names is laid out at once.
    ListProv->setUniformItemSizes(true);

    PanelDespeses = opaqueFrame(this, "PanelDespeses", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    Label6 = label(PanelDespeses, "Label6", 120, 240, 5220, kRowHeight);
    ListDespeses = placed<ListBox>(PanelDespeses, "ListDespeses", 120, 600, 5220, kRightHeight - 720);
    ListDespeses->setUniformItemSizes(true);

    FrameList = opaqueFrame(this, "FrameList", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    lblListRegistres = label(FrameList, "lblListRegistres", 120, 240, 5220, kRowHeight);
    lblListRegistres->setAlignment(Qt::AlignCenter);
    ListRegistres = placed<FlexGrid>(FrameList, "ListRegistres", 120, 600, 5220, kRightHeight - 720);
}

} // namespace purchases
