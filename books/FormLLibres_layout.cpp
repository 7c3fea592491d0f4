// The books window's controls: where each sits, in the typing order they
// are created in. The wiring of their events is in FormLLibres.cpp.
#include "books/FormLLibres.h"

#include "platform/forms/building.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <initializer_list>

namespace books {

using namespace forms;

namespace {

// All pages take this one rectangle, directly below the tab strip, whose bottom edge is at 1560 +
// 360 = 1920. They lie on top of each other, so one at a time may be visible.
QFrame *page(QWidget *parent, const char *name)
{
    QFrame *f = placed<QFrame>(parent, name, 120, 1920, 9560, 4560);
    f->setFrameShape(QFrame::StyledPanel);
    // A frame does not fill its own background by default, so without this whatever lies behind
    // the page would show between its controls.
    f->setAutoFillBackground(true);
    return f;
}

// One radio group: only one of its options can be selected.
void exclusive(QWidget *owner, std::initializer_list<QRadioButton *> options)
{
    // A button group is exclusive by default. The owner deletes it, while the buttons stay with
    // their own parents. Explicit groups matter where one page holds several sets, since Qt
    // otherwise treats radio buttons with the same parent as one set.
    auto *group = new QButtonGroup(owner);
    for (QRadioButton *o : options)
        group->addButton(o);
}

// Six series options in a frame, one under the other.
std::array<QRadioButton *, 6> seriesOptions(QGroupBox *frame, std::array<const char *, 6> names)
{
    std::array<QRadioButton *, 6> out {};
    // The options step down by 300: the first sits at 300 and the sixth at 300 + 300 * 5 = 1800,
    // ending at 2085 inside the 2160 of the caller's frame. They need no call to exclusive, as
    // that frame holds no other radio buttons. The result keeps the order of the names, which the
    // callers rely on when they pick options by index.
    for (std::size_t i = 0; i < names.size(); ++i)
        out[i] = placed<QRadioButton>(frame, names[i], 120, 300 + 300 * int(i), 5100, 285);
    return out;
}

} // namespace

// The toolbar, the titles and the tabs.
void FormLLibres::buildHeader()
{
    Toolbar1 = toolbar(this, "Toolbar1", Qt::ToolButtonTextUnderIcon);
    // Geometry is in twips, 1440 to the inch, so at 96 dots per inch 15 twips make one pixel and
    // this bar is 52 pixels high.
    setTwipsGeometry(Toolbar1, 0, 0, 9800, 780);
    addToolButton(Toolbar1, "Ajuda", QStyle::SP_DialogHelpButton)
        ->setToolTip(QStringLiteral("Ajyuda sobre la pantalla"));
    Toolbar1->addSeparator();
    addToolButton(Toolbar1, "Tancar", QStyle::SP_DialogCloseButton)->setToolTip(QStringLiteral("Cerrar la pantalla"));
    keepOutOfTabOrder(Toolbar1);

    lbl_titulo_gral = bold(label(this, "lbl_titulo_gral", 240, 840, 7800, 300));
    lblinfo1 = label(this, "lblinfo1", 240, 1140, 7800, 285);
    Image1 = placed<QLabel>(this, "Image1", 8760, 840, 600, 600);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    TabStrip1 = placed<TabStrip>(this, "TabStrip1", 120, 1560, 9560, 360);
    // The tabs start without captions, but their number and order must follow the pages: Frame1,
    // Frame2, FrameSuplidos, Frame3, Frame4.
    for (int i = 0; i < 5; ++i)
        TabStrip1->tabs().add(QString());
}

// Tab 1: expense and investment books.
void FormLLibres::buildExpensesTab()
{
    Frame1 = page(this, "Frame1");
    label_tit_gastos = bold(label(Frame1, "label_tit_gastos", 120, 120, 9300, 285));
    Opct1 = placed<QRadioButton>(Frame1, "Opct1", 120, 480, 5400, 285);
    Opct2 = placed<QRadioButton>(Frame1, "Opct2", 120, 780, 5400, 285);
    Opct3 = placed<QRadioButton>(Frame1, "Opct3", 120, 1080, 5400, 285);
    OpIRPFpro = placed<QRadioButton>(Frame1, "OpIRPFpro", 120, 1380, 9300, 285);
    // These four form one choice. The series options below belong to their own group box, so
    // picking a series leaves this choice alone.
    exclusive(this, {Opct1, Opct2, Opct3, OpIRPFpro});
    Frame_gastos_series = frame(Frame1, "Frame_gastos_series", 120, 1800, 5400, 2160);
    const auto gastos = seriesOptions(Frame_gastos_series,
        {"op_series_todas", "Op_series_normales", "Op_series_abonos", "Op_series_rectificativas",
            "Op_series_Intracomunitarias", "Op_series_Canarias"});
    // The indexes follow the list of names above. Moving a name there means changing these lines
    // too, or a member would point at another option's button.
    op_series_todas = gastos[0];
    Op_series_normales = gastos[1];
    Op_series_abonos = gastos[2];
    Op_series_rectificativas = gastos[3];
    Op_series_Intracomunitarias = gastos[4];
    Op_series_Canarias = gastos[5];
    lbl_gastos_desde = label(Frame1, "lbl_gastos_desde", 5700, 1900, 900, 285);
    // The month lists are placed here without items. They are created after the series options, so
    // the Tab key reaches them next: Qt follows creation order unless told otherwise.
    OpInici = combo(Frame1, "OpInici", 6600, 1860, 2000, 315);
    lbl_gastos_hasta = label(Frame1, "lbl_gastos_hasta", 5700, 2300, 900, 285);
    OpFinal = combo(Frame1, "OpFinal", 6600, 2260, 2000, 315);
    btnIVAs_simpli = placed<QPushButton>(Frame1, "btnIVAs_simpli", 5700, 3300, 3600, 600);
}

// Tab 2: the issued-invoice book.
void FormLLibres::buildIssuedTab()
{
    Frame2 = page(this, "Frame2");
    label_tit_ventas = bold(label(Frame2, "label_tit_ventas", 120, 120, 9300, 285));
    Frame_ventas_series = frame(Frame2, "Frame_ventas_series", 120, 480, 5400, 2160);
    const auto ventas = seriesOptions(Frame_ventas_series,
        {"op_series_todas_ventas", "Op_series_normales_ventas", "Op_series_abonos_ventas",
            "Op_series_rectificativas_ventas", "Op_series_Intracomunitarias_Ventas", "Op_series_Canarias_Ventas"});
    op_series_todas_ventas = ventas[0];
    Op_series_normales_ventas = ventas[1];
    Op_series_abonos_ventas = ventas[2];
    Op_series_rectificativas_ventas = ventas[3];
    Op_series_Intracomunitarias_Ventas = ventas[4];
    Op_series_Canarias_Ventas = ventas[5];
    FrameIRPF = frame(Frame2, "FrameIRPF", 120, 2760, 9300, 700);
    // A check box rather than a seventh radio button, so it can be combined with whichever series
    // is chosen.
    OpLibroIRPF = placed<QCheckBox>(FrameIRPF, "OpLibroIRPF", 120, 300, 9000, 285);
    lbl_ventas_desde = label(Frame2, "lbl_ventas_desde", 5700, 600, 900, 285);
    OpiniciR = combo(Frame2, "OpiniciR", 6600, 560, 2000, 315);
    lbl_ventas_hasta = label(Frame2, "lbl_ventas_hasta", 5700, 1000, 900, 285);
    OpFinalR = combo(Frame2, "OpFinalR", 6600, 960, 2000, 315);
    btn_llibre_IVAr = placed<QPushButton>(Frame2, "btn_llibre_IVAr", 5700, 1800, 3600, 600);
}

// Tab 3: provisions and disbursements.
void FormLLibres::buildDisbursementsTab()
{
    FrameSuplidos = page(this, "FrameSuplidos");
    lblSuplidos = bold(label(FrameSuplidos, "lblSuplidos", 120, 120, 9300, 285));
    lblSuplidosDesde = label(FrameSuplidos, "lblSuplidosDesde", 120, 600, 900, 285);
    // Each of the first four tabs has a pair of month lists of its own, so this period is held
    // apart from those of the other books.
    OpIniciS = combo(FrameSuplidos, "OpIniciS", 1020, 560, 2000, 315);
    lblSuplidosHasta = label(FrameSuplidos, "lblSuplidosHasta", 3240, 600, 900, 285);
    OpFinalS = combo(FrameSuplidos, "OpFinalS", 4140, 560, 2000, 315);
    btnSuplidos = placed<QPushButton>(FrameSuplidos, "btnSuplidos", 120, 1200, 6000, 600);
}

// Tab 4: reports and extracts.
void FormLLibres::buildReportsTab()
{
    Frame3 = page(this, "Frame3");
    lbl_informes_explotacion = bold(label(Frame3, "lbl_informes_explotacion", 120, 120, 9300, 285));
    lbl_informes_desde = label(Frame3, "lbl_informes_desde", 120, 540, 900, 285);
    OpIniciE = combo(Frame3, "OpIniciE", 1020, 500, 2000, 315);
    lbl_informes_hasta = label(Frame3, "lbl_informes_hasta", 3240, 540, 900, 285);
    OpFinalE = combo(Frame3, "OpFinalE", 4140, 500, 2000, 315);
    OpE1 = placed<QRadioButton>(Frame3, "OpE1", 120, 960, 1600, 285);
    OpE2 = placed<QRadioButton>(Frame3, "OpE2", 1800, 960, 1600, 285);
    OpE3 = placed<QRadioButton>(Frame3, "OpE3", 3480, 960, 1600, 285);
    exclusive(this, {OpE1, OpE2, OpE3});
    btnPiG = placed<QPushButton>(Frame3, "btnPiG", 120, 1380, 6000, 500);
    lbl_informes_otros = bold(label(Frame3, "lbl_informes_otros", 120, 2100, 9300, 285));
    btnSaldos = placed<QPushButton>(Frame3, "btnSaldos", 120, 2500, 4400, 500);
    btn500 = placed<QPushButton>(Frame3, "btn500", 4700, 2500, 4700, 500);
}

// Tab 5: listings.
void FormLLibres::buildListingsTab()
{
    Frame4 = page(this, "Frame4");
    lbl_informes_clientes = bold(label(Frame4, "lbl_informes_clientes", 120, 120, 4400, 285));
    Opclidom = placed<QRadioButton>(Frame4, "Opclidom", 120, 420, 4400, 285);
    Opclicon = placed<QRadioButton>(Frame4, "Opclicon", 120, 720, 4400, 285);
    // Three independent sets of radio buttons share this page: customers, suppliers and the
    // extract's kind. Without a group for each, choosing Opclidom would clear OpProdom and the
    // extract's kind.
    exclusive(this, {Opclidom, Opclicon});
    btnLListatClients = placed<QPushButton>(Frame4, "btnLListatClients", 120, 1080, 4400, 450);
    lbl_informes_proveedores = bold(label(Frame4, "lbl_informes_proveedores", 4800, 120, 4600, 285));
    OpProdom = placed<QRadioButton>(Frame4, "OpProdom", 4800, 420, 4600, 285);
    OpProCon = placed<QRadioButton>(Frame4, "OpProCon", 4800, 720, 4600, 285);
    exclusive(this, {OpProdom, OpProCon});
    btnLListatProv = placed<QPushButton>(Frame4, "btnLListatProv", 4800, 1080, 4600, 450);
    lbl_informes_extracto = bold(label(Frame4, "lbl_informes_extracto", 120, 1700, 9300, 285));
    OpExt1 = placed<QRadioButton>(Frame4, "OpExt1", 120, 2000, 2300, 285);
    OpExt2 = placed<QRadioButton>(Frame4, "OpExt2", 2460, 2000, 2300, 285);
    OpExt3 = placed<QRadioButton>(Frame4, "OpExt3", 4800, 2000, 2300, 285);
    OpExt4 = placed<QRadioButton>(Frame4, "OpExt4", 7140, 2000, 2300, 285);
    exclusive(this, {OpExt1, OpExt2, OpExt3, OpExt4});
    CmbClients = combo(Frame4, "CmbClients", 120, 2450, 4000, 315);
    // The button starts 40 twips after its list ends, 120 + 4000 + 40 = 4160, and Toolbar3 follows
    // CmbProveidors likewise at 4800 + 4100 + 40 = 8940. Widening a list means moving its button.
    Toolbar2 = placed<QToolButton>(Frame4, "Toolbar2", 4160, 2450, 360, 315);
    FrameExtCli = frame(Frame4, "FrameExtCli", 120, 2850, 4400, 700);
    // This pair and the supplier pair below are each alone in a group box, which already makes
    // them exclusive, so neither is passed to exclusive.
    OpCliMayor = placed<QRadioButton>(FrameExtCli, "OpCliMayor", 120, 300, 2100, 285);
    OpCliFac = placed<QRadioButton>(FrameExtCli, "OpCliFac", 2220, 300, 2100, 285);
    CmbProveidors = combo(Frame4, "CmbProveidors", 4800, 2450, 4100, 315);
    Toolbar3 = placed<QToolButton>(Frame4, "Toolbar3", 8940, 2450, 360, 315);
    FrameExtPro = frame(Frame4, "FrameExtPro", 4800, 2850, 4600, 700);
    OpProMayor = placed<QRadioButton>(FrameExtPro, "OpProMayor", 120, 300, 2200, 285);
    OpProFac = placed<QRadioButton>(FrameExtPro, "OpProFac", 2320, 300, 2200, 285);
    btnMajorPro = placed<QPushButton>(Frame4, "btnMajorPro", 120, 3700, 4400, 500);
    for (QToolButton *clear : {Toolbar2, Toolbar3}) {
        clear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
        clear->setAutoRaise(true); // the border shows only while it is pressed
        // Without a focus policy the Tab key passes over these buttons, and a click on one leaves
        // the focus where it was.
        clear->setFocusPolicy(Qt::NoFocus);
    }
}

// Below the tabs: the print date, the destination and the progress bar.
void FormLLibres::buildSharedChoices()
{
    // These controls belong to the window itself, so hiding a page does not hide them. They start
    // at 6600, below the pages' bottom edge at 1920 + 4560 = 6480.
    Frame_fecha_impresion = frame(this, "Frame_fecha_impresion", 120, 6600, 4000, 760);
    lbl_fecha_impresion = label(Frame_fecha_impresion, "lbl_fecha_impresion", 120, 330, 1700, 285);
    data_fecha_impresion = placed<DatePicker>(Frame_fecha_impresion, "data_fecha_impresion", 1860, 300, 1900, 315);
    OPprinter = placed<QRadioButton>(this, "OPprinter", 4500, 6640, 3000, 300);
    OpWindow = placed<QRadioButton>(this, "OpWindow", 4500, 6980, 3000, 300);
    OPprinter->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    OpWindow->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    exclusive(this, {OPprinter, OpWindow});
    Prog = placed<QProgressBar>(this, "Prog", 120, 7500, 9560, 300);
    // The commands report their steps on this scale: the disbursements book goes from 25 to 80 and
    // the extracts from 40 to 75, which leaves the rest to the code that runs the report.
    Prog->setRange(0, 100);
    Prog->setTextVisible(false);
}

} // namespace books
