// The disbursements window's controls as it was drawn, in typing order: the
// entry on the left, the counterparts' list and the log on the right.
#include "purchases/FormSuplidos.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "purchases/disbursements.h"
#include "purchases/entry_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace forms;
using namespace purchases::detail;

namespace purchases {

// The figures are left, top, width and height, counted from the parent: ListEntitats at 120, 330
// lies inside FrameTesoreria, not at the window's corner. Wiring and list filling need these
// pointers, which are null until this has run.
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
    // Agrees with the entry's default kind, Disbursement, so screen and entry start out the same.
    OpSuplido->setChecked(true);
    // The kind buttons take the focus by mouse only, which keeps Tab on the typing boxes.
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
    // A Qt child inherits its parent's font; with a weight of its own the combo does not turn bold
    // along with the highlighted frame.
    setBold(ListEntitats, false);
    lblinfo1 = label(p, "lblinfo1", 120, 4400, 5500, 540);
    lblinfo1->setWordWrap(true);
    // Ties each caption to its box, so a shortcut letter in the caption moves the focus there. The
    // bank has no label of its own, only its frame.
    for (auto [caption, f] : {std::pair<QLabel *, QWidget *> {lblDia, txtDia}, {lblMes, txtMes}, {lblclient, txtClient},
             {lblDescripcio, txtdescripcio}, {lbltotal, txtTotal}})
        caption->setBuddy(f);

    // Takes exactly the place of FrameList below; both are opaque, so whichever is in front hides
    // the other.
    PanelClients = opaqueFrame(this, "PanelClients", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    lblPanels = label(PanelClients, "lblPanels", 120, 240, 5220, kRowHeight);
    // Starts at 600 and is 720 shorter than the panel, which leaves 120 free at the bottom, as at
    // the left.
    ListClients = placed<ListBox>(PanelClients, "ListClients", 120, 600, 5220, kRightHeight - 720);
    // Lets Qt measure one line instead of all of them, which holds only while every line has the
    // same height.
    ListClients->setUniformItemSizes(true);

    FrameList = opaqueFrame(this, "FrameList", kRightLeft, kRightTop, kRightWidth, kRightHeight);
    lblListRegistres = label(FrameList, "lblListRegistres", 120, 240, 5220, kRowHeight);
    lblListRegistres->setAlignment(Qt::AlignCenter);
    ListRegistres = placed<FlexGrid>(FrameList, "ListRegistres", 120, 600, 5220, kRightHeight - 720);
}

} // namespace purchases
