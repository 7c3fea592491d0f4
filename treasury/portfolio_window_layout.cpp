// The controls of the collections and payments windows: where they lie, in
// the twips they were drawn in, and what they say.
#include "treasury/portfolio_window.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "shell/main_window/window_mode.h"
#include "treasury/window_parts.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace treasury {

using namespace forms;
using strings::str;

namespace {

// Header cells: white on dark red.
constexpr VbColor kHeaderBack = 0xC0;
constexpr VbColor kHeaderFore = 0xFFFFFF;
constexpr VbColor kTotalBack = 0xE0E0E0;

// The captions that differ by side, as text numbers.
struct Captions {
    // The two tables in captionsOf() fill these fields by position, so a field added or moved here
    // must be added or moved in both. For example, step1 is the second number: 6707 for
    // receivables, 6722 for payables.
    int subtitle, step1, step2, pendingFrame, draftFrame, party, partAmount, paidBy, dateLabel, total;
};

// The tables are static, so the reference returned stays valid after the call. Any side but
// Receivables gets the payables' numbers.
const Captions &captionsOf(Side side)
{
    static const Captions receivables {6706, 6707, 6708, 6709, 6710, 6711, 6712, 6714, 6715, 6716};
    // These numbers don't run in sequence as the receivables' do; sorting them would put captions
    // on the wrong controls.
    static const Captions payables {6720, 6722, 6725, 6724, 6719, 6718, 6727, 6723, 6721, 6726};
    return side == Side::Receivables ? receivables : payables;
}

// Makes either list, with a header row and no data rows; its header texts come later from
// Capcalera_Grid().
FlexGrid *grid(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *g = placed<FlexGrid>(parent, name, left, top, width, height);
    g->setColumnCount(4);
    g->setRowCount(1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    // In twips, one per column: together 4200, which fits inside both lists (4455 and 4575 wide)
    // until the invoice column grows.
    const int widths[] = {600, 1100, 1250, 1250};
    const CellAlign aligns[]
        = {CellAlign::CenterCenter, CellAlign::CenterCenter, CellAlign::LeftCenter, CellAlign::RightCenter};
    for (int c = 0; c < 4; ++c) {
        g->setColWidth(c, widths[c]);
        g->setColAlignment(c, aligns[c]);
    }
    g->setColFitsTexts(2, true); // the invoice grows to its text
    g->setSelectsRows(true);
    return g;
}

} // namespace

// The control pointers are null until build() fills them, so build() must run before wireEvents()
// and before whatever sets texts or fills lists.
PortfolioWindow::PortfolioWindow(Side side, const char *name)
    : Form(WindowKind::MdiChild)
    , m_side(side)
{
    setObjectName(QLatin1String(name));
    resizeTwips(this, shell::kWorkingWidthTwips, shell::kWorkingHeightTwips);
    build();
    wireEvents();
}

// Lays out both windows in one pass. Positions are relative to the parent given, so a control
// moved to another frame needs new coordinates. Captions are left to Posa_Textos().
void PortfolioWindow::build()
{
    const bool collecting = m_side == Side::Receivables;
    lbl_titulo_gral = titleLabel(this, 840, 3000);
    Label2 = label(this, "Label2", 840, 480, 3200, 255);
    Label6 = label(this, "Label6", 4080, 120, 6200, 255);
    Label7 = label(this, "Label7", 4080, 360, 6200, 255);
    QLabel *image2 = label(this, "Image2", 120, 120, 600, 600);
    image2->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32));

    // The close button: in a frame of its own at the collections, on the window at the payments.
    QWidget *closeParent = this;
    if (collecting) {
        closeParent = frame(this, "Frame1", 10320, 0, 855, 855);
    }
    // Inside the frame the bar's left edge falls at 10320 + 60 = 10380 of the window; without the
    // frame it is placed at 10320 directly.
    Toolbar5 = collecting ? commandBar(closeParent, 60, 60, 735, 735) : commandBar(closeParent, 10320, 120, 705, 690);
    addToolButton(Toolbar5, "Cancela", QStyle::SP_DialogCloseButton);

    // Both frames and the notice under them hang from this one value, so they move together.
    const int framesTop = collecting ? 840 : 960;
    Frame2 = frame(this, "Frame2", 120, framesTop, 4935, 5895);
    QLabel *image1 = label(Frame2, "Image1", 120, 360, 480, 480);
    image1->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(24, 24));
    // The member is shared by both sides, but the object name follows the side; a lookup by name
    // must use the right one.
    lblParties = label(Frame2, collecting ? "lblClients" : "lblProveedores", 720, 480, 2490, 210);
    CmbParties = combo(Frame2, collecting ? "CmbClients" : "CmbProveidors", 720, 720, 3600, 330);
    ClearClients = pictureButton(Frame2, "ClearClients", 4380, 720, 330, 330, QStyle::SP_DialogResetButton);
    DbGrid1 = grid(Frame2, "DbGrid1", 240, 1200, 4455, 3735);
    Label1 = label(Frame2, "Label1", 240, 5070, 3060, 255);
    txtCobrar = edit(Frame2, "txtCobrar", 3360, 5040, 1335);
    txtCobrar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblapunts = label(Frame2, "lblapunts", 240, 5430, 4455, 255);

    Toolbar1 = toolbar(this, "Toolbar1", Qt::ToolButtonIconOnly);
    Toolbar1->setOrientation(Qt::Vertical);
    // Stands in the gap between the frames: the left one ends at 120 + 4935 = 5055 and the right
    // one starts at 6120.
    setTwipsGeometry(Toolbar1, 5280, 2280, 660, 2400);
    // The keys are what button() finds the actions by, so changing one here breaks its lookups.
    addToolButton(Toolbar1, "un", QStyle::SP_ArrowRight);
    addToolButton(Toolbar1, "dos", QStyle::SP_MediaSkipBackward);
    addToolButton(Toolbar1, "tres", QStyle::SP_ArrowLeft);
    addToolButton(Toolbar1, "cuatro", QStyle::SP_MediaSkipForward);

    FrameBorrador = frame(this, "FrameBorrador", 6120, framesTop, 5055, 5895);
    Label5 = label(FrameBorrador, "Label5", 240, 300, 4575, 255);
    cmbEntitats = combo(FrameBorrador, "cmbEntitats", 240, 560, 4575, 330);
    const int pickerLeft = collecting ? 1800 : 1680;
    // The label starts at 120 and is pickerLeft - 150 wide, so it ends 30 twips short of the
    // picker on either side: at 1770 before 1800, or at 1650 before 1680.
    lbldesde = label(FrameBorrador, "lbldesde", 120, 1020, pickerLeft - 150, 255);
    datePicker = placed<DatePicker>(FrameBorrador, collecting ? "FechaCobro" : "FechaPago", pickerLeft, 960, 1695, 330);
    DbGrid2 = grid(FrameBorrador, "DbGrid2", 240, 1440, 4575, 3015);
    Label3 = label(FrameBorrador, "Label3", 240, 4590, 2100, 255);
    txtTotal = edit(FrameBorrador, "txtTotal", 3480, 4560, 1335);
    txtTotal->setReadOnly(true);
    txtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setBackColor(txtTotal, kTotalBack);
    btnContabilizar = placed<QPushButton>(FrameBorrador, "btnContabilizar", 3000, 5160, 1815, 495);
    // Starts 30 twips under the frames, at 6765 for collections or 6885 for payments, and spans
    // from the left frame's left edge to the right frame's right edge, 11175. Its height leaves
    // room for a second line when the text wraps.
    lblAway = label(this, "lblAway", 120, framesTop + 5895 + 30, 11055, 540);
    lblAway->setWordWrap(true);
    lblAway->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setForeColor(lblAway, 0xC0);
}

// Needs the controls and the close action that build() makes. Numbers written out here are shared
// by both sides; the rest come from the side's table.
void PortfolioWindow::Posa_Textos()
{
    const Captions &c = captionsOf(m_side);
    lbl_titulo_gral->setText(str(6643).toUpper());
    setWindowTitle(str(6643));
    Label2->setText(str(c.subtitle));
    Label6->setText(str(c.step1));
    Label7->setText(str(c.step2));
    Frame2->setTitle(str(c.pendingFrame));
    FrameBorrador->setTitle(str(c.draftFrame));
    lblParties->setText(str(c.party));
    Label1->setText(str(c.partAmount));
    lblapunts->setText(str(6713));
    Label5->setText(str(c.paidBy));
    lbldesde->setText(str(c.dateLabel));
    Label3->setText(str(c.total));
    btnContabilizar->setText(str(6717));
    button(QStringLiteral("Cancela"))->setText(str(814));
}

// Empties both lists down to their header, so rows must be filled in after this call, not before.
void PortfolioWindow::Capcalera_Grid()
{
    for (FlexGrid *g : {DbGrid1, DbGrid2}) {
        g->clear();
        g->setRowCount(1);
        // With the header as current row, currentKey() gives 0: no line is chosen until one is
        // picked.
        g->setRow(0);
        const QString headers[] = {QStringLiteral("ID"), str(820), QStringLiteral("FACTURA"),
            g == DbGrid1 ? str(6704) : QStringLiteral("TOTAL")};
        for (int c = 0; c < 4; ++c) {
            g->cell(0, c)
                .setBold(true)
                .setAlignment(CellAlign::CenterCenter)
                .setBackColor(kHeaderBack)
                .setForeColor(kHeaderFore)
                .setText(headers[c]);
        }
    }
}

} // namespace treasury
