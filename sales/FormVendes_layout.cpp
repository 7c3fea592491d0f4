// FormVendes laid out: every control under its name, in twips as the window
// was drawn. The containers are made in the order of the window's definition,
// so a later one lies above an earlier one until a step brings another to the front.
#include "sales/FormVendes.h"

#include "sales/billing_panel.h"
#include "sales/receipt_frame.h"
#include "sales/sales_vat_panel.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace sales {

using namespace forms;

namespace {

// The window's client area as drawn.
constexpr int kClientWidth = 11340;
// At the usual 15 twips to a pixel (96 dpi) the area comes to 756 by 454 pixels.
constexpr int kClientHeight = 6810;

} // namespace

// Must run before wireReceipts, which connects to FRAME_recibos, and before any check, save or
// reopening, since those use the panels without testing their pointers.
void FormVendes::buildWindow()
{
    setObjectName(QStringLiteral("FormVendes"));
    resizeTwips(this, kClientWidth, kClientHeight);

    // The strip lies under the panels: only its row of tabs takes clicks.
    TabFacturacion = place(new TabStrip(this), "TabFacturacion", 0, 840, 11295, 360);
    TabFacturacion->tabs().add(QStringLiteral("General"));
    TabFacturacion->tabs().add(QStringLiteral("Detalles"));

    lbl_titulo_gral = label(this, "lbl_titulo_gral", QString(), 120, 120, 8200, 375);
    setTitleFont(lbl_titulo_gral, 12);
    lblinfo1 = label(this, "lblinfo1", QString(), 120, 540, 8200);
    Image2 = place(new QLabel(this), "Image2", 7800, 60, 495, 495);
    Label1 = indexed(label(this, "Label1", QString(), 6000, 540, 2400), 1);
    lblproces = label(this, "lblproces", QString(), 120, 6600, 3000);
    lblproces->setVisible(false);

    // Made whether or not the billing module is active: planSave asks it for the document kind in
    // both cases.
    FrameFacturacion = new BillingPanel(*this, *this);
    chk_imprimir = place(new QCheckBox(QStringLiteral("Imprimir"), this), "chk_imprimir", 6240, 120, 2055, 285);
    // Hiding does not untick: afterSave asks only whether the box is checked, so code that hides
    // it again must also clear it if nothing is to be printed.
    chk_imprimir->setVisible(false);
    buildRightStack();
    buildEntryPanel();
    FRAME_recibos = new ReceiptFrame(*this);
}

void FormVendes::buildRightStack()
{
    // FrameList, PanelVendes and PanelClients share the corner 5760, 1320 and cover one another,
    // so a step that needs one must raise it or hide those above. PanelVendes is 120 twips taller
    // than the other two and shows below them if left visible.
    FrameList = opaqueFrame(this, "FrameList", 5760, 1320, 5415, 5175);
    lblListRegistres = label(FrameList, "lblListRegistres", QString(), 120, 200, 5175);
    lblListRegistres->setAlignment(Qt::AlignCenter);
    // Placed relative to FrameList, as are all children to their frame. ListRegistres_Click takes
    // the entry's number from column 1, so the columns cannot be reordered freely.
    ListRegistres = place(new FlexGrid(FrameList), "ListRegistres", 120, 480, 5175, 4575);

    PanelVendes = opaqueFrame(this, "PanelVendes", 5760, 1320, 5400, 5295);
    Label_titol_tipus_vendes = label(PanelVendes, "Label_titol_tipus_vendes", QString(), 120, 200, 5160);
    ListVendes = place(new ListBox(PanelVendes), "ListVendes", 120, 480, 5160, 4680);
    ListVendes->setUniformItemSizes(true);

    PanelClients = opaqueFrame(this, "PanelClients", 5760, 1320, 5415, 5175);
    lblPanels = label(PanelClients, "lblPanels", QString(), 120, 200, 5175);
    ListClients = place(new ListBox(PanelClients), "ListClients", 120, 480, 5175, 4575);
    // Lines of one height: a refill of thousands of customers lays out at once.
    ListClients->setUniformItemSizes(true);

    // Ends flush with the client area: 8520 + 2820 = 11340. A wider window needs a new left
    // position here.
    Toolbar1 = place(new QToolBar(this), "Toolbar1", 8520, 0, 2820, 690);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(16, 16));
    // Buttons 1, 3 and 5; 2 and 4 separate them. Clicks go by key.
    addToolButton(Toolbar1, "Guardar", QStyle::SP_DialogSaveButton);
    Toolbar1->addSeparator();
    addToolButton(Toolbar1, "Ayuda", QStyle::SP_DialogHelpButton);
    Toolbar1->addSeparator();
    addToolButton(Toolbar1, "Cancelar", QStyle::SP_DialogCloseButton);

    PanelIVA = new SalesVatPanel(*this, *this);
}

void FormVendes::buildEntryPanel()
{
    // Ends at 120 + 5535 = 5655, 105 twips short of the right-hand stack, so both stay readable
    // side by side.
    SSPanel2 = opaqueFrame(this, "SSPanel2", 120, 1440, 5535, 5175);
    QGroupBox *p = SSPanel2;
    Frame4 = opaqueFrame(p, "Frame4", 2760, 0, 2535, 375);
    lblOrdre = label(Frame4, "lblOrdre", QString(), 60, 90, 1035);
    lblFecha = label(Frame4, "lblFecha", QString(), 1155, 90, 1320);

    lblDia = label(p, "lblDia", QString(), 120, 480, 600);
    // Doubles as the sign that an entry is under way: both reopenings refuse while it holds text.
    // It must start empty, and a default day here would block them.
    txtDia = edit(p, "txtDia", 120, 735, 600);
    Label6 = label(p, "Label6", QStringLiteral("/"), 750, 765, 120);
    lblMes = label(p, "lblMes", QStringLiteral("Mes"), 900, 480, 600);
    txtMes = edit(p, "txtMes", 900, 735, 600);

    lblclient = label(p, "lblclient", QString(), 120, 1110, 3000);
    txtClient = edit(p, "txtClient", 120, 1365, 5175);
    lblTipus = label(p, "lblTipus", QString(), 120, 1740, 3000);
    txtTipus = edit(p, "txtTipus", 120, 1995, 5175);

    lblDescripcio = label(p, "lblDescripcio", QStringLiteral("Nº Fra."), 120, 2370, 1500);
    lbl_info_rebut = label(p, "lbl_info_rebut", QString(), 1680, 2370, 3615);
    txtdescripcio = edit(p, "txtdescripcio", 120, 2625, 2400);
    cmbSerie = combo(p, "cmbSerie", 2580, 2625, 1200);
    // The blank item comes first, so a combo box just filled stands on no series. The slash
    // belongs to the other items because invoiceToSave joins number and series with nothing
    // between: 125 and /Abon give 125/Abon.
    cmbSerie->addItem(QString());
    cmbSerie->addItem(QStringLiteral("/Abon"));
    cmbSerie->addItem(QStringLiteral("/Rect"));

    lbltotal = label(p, "lbltotal", QStringLiteral("Total"), 120, 3000, 1800);
    txtTotal = edit(p, "txtTotal", 120, 3255, 1800);
    txtTotal->setAlignment(Qt::AlignRight);
    lblcmbIVA = label(p, "lblcmbIVA", QStringLiteral("% IVA"), 2040, 3000, 1000);
    // Hidden together with its label when a saved entry is reopened, as its VAT is then shown slot
    // by slot in PanelIVA.
    CmbIva = combo(p, "CmbIva", 2040, 3255, 1000);

    lblRetencio = label(p, "lblRetencio", QString(), 120, 3630, 3000);
    // Base, rate and amount withheld, from left to right; Text1 is the rate. checkAmounts writes 0
    // into any of them left empty.
    txtBaseIRPF = edit(p, "txtBaseIRPF", 120, 3885, 1500);
    Text1 = edit(p, "Text1", 1680, 3885, 600);
    Label9 = label(p, "Label9", QStringLiteral("%"), 2310, 3915, 200);
    txtRetencio = edit(p, "txtRetencio", 2580, 3885, 1500);
    for (QLineEdit *e : {txtBaseIRPF, Text1, txtRetencio})
        e->setAlignment(Qt::AlignRight);

    chk_rebut = place(new QCheckBox(p), "chk_rebut", 1680, 750, 2400, 285);
    // Its tick counts only for an invoice and with receipts active; afterSave then prints the
    // receipt.
    chk_rebut->setVisible(false);
    lblINFO = label(p, "lblINFO", QStringLiteral("Factura"), 120, 4680, 1260);
    FrameTesoreria = opaqueFrame(p, "FrameTesoreria", 1440, 4200, 3855, 855);
    // Accounts are picked by key, since names may repeat. For a reopened invoice with marca set,
    // the list is replaced by a single line and the frame hidden, so it needs refilling before the
    // next choice.
    ListEntitats = combo(FrameTesoreria, "ListEntitats", 120, 360, 3615);
    FrameTesoreria->setVisible(false);
}

} // namespace sales
