// FormVendes laid out: every control under its name, in twips as the window
// was drawn. The containers are made in the order of the window's definition,
// so a later one lies above an earlier one until a step brings another to the front.
#include "sales/FormVendes.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace sales {

using namespace forms;

namespace {

// The window's client area as drawn.
constexpr int kClientWidth = 11340;
// Sizes are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so 6810 comes to
// 454 pixels.
constexpr int kClientHeight = 6810;
// Shared by the line edits and the combo boxes, and handed to the due-date picker and the search
// button too, so that controls standing in one row end level.
constexpr int kFieldHeight = 315;
// Also the step from a caption to its field: a label at top 480 ends at 735, which is where the
// field under it starts. Changing this height moves no field, because the tops are written out at
// each call.
constexpr int kLabelHeight = 255;

// Names and places a control its caller has just built, and returns it under its own type so the
// result can go straight into the typed member. The caller passes the parent to the constructor;
// that parent owns the control and is the origin of left and top.
template <class T> T *place(T *w, const char *name, int left, int top, int width, int height)
{
    named(w, name);
    setTwipsGeometry(w, left, top, width, height);
    return w;
}

// An empty caption here means the text comes later, from the code that fills the window. The
// height is passed just for captions in a larger or bolder type.
Label *label(
    QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height = kLabelHeight)
{
    return place(new Label(caption, parent), name, left, top, width, height);
}

QLineEdit *edit(QWidget *parent, const char *name, int left, int top, int width)
{
    return place(new QLineEdit(parent), name, left, top, width, kFieldHeight);
}

ComboBox *combo(QWidget *parent, const char *name, int left, int top, int width)
{
    return place(new ComboBox(parent), name, left, top, width, kFieldHeight);
}

// Frames are opaque: the panels of one stack hide the ones beneath.
QGroupBox *frame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *f = place(new QGroupBox(parent), name, left, top, width, height);
    f->setAutoFillBackground(true);
    return f;
}

QPushButton *pushButton(
    QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height = 375)
{
    auto *b = place(new QPushButton(caption, parent), name, left, top, width, height);
    // With this policy the button is reached by Tab but takes no focus from a click. A click
    // therefore leaves the focus in the field being edited, and no focus-out runs there before the
    // click is handled.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// One member of a control array: the shared name and its index.
template <class T> T *indexed(T *w, int index)
{
    // Members of one array share their object name, so the name alone does not tell them apart;
    // this property does. The window's own code reaches them through its pointer arrays.
    w->setProperty("Index", index);
    return w;
}

} // namespace

// Creates the whole window once. Qt stacks a later sibling above an earlier one, so the order of
// the four builders matters: the billing panel lies lowest, then the right-hand stack, the entry
// panel, and the receipt frame on top. The billing panel and the receipt frame end hidden, which
// leaves the entry panel and the right-hand stack in view.
void FormVendes::buildWindow()
{
    setObjectName(QStringLiteral("FormVendes"));
    resizeTwips(this, kClientWidth, kClientHeight);

    // The strip lies under the panels: only its row of tabs takes clicks.
    TabFacturacion = place(new TabStrip(this), "TabFacturacion", 0, 840, 11295, 360);
    TabFacturacion->tabs().add(QStringLiteral("General"));
    TabFacturacion->tabs().add(QStringLiteral("Detalles"));

    lbl_titulo_gral = label(this, "lbl_titulo_gral", QString(), 120, 120, 8200, 375);
    // A copy of the label's font is changed and then set back, since the font a widget returns
    // cannot be edited in place.
    QFont title = lbl_titulo_gral->font();
    title.setBold(true);
    title.setPointSize(12);
    lbl_titulo_gral->setFont(title);
    lblinfo1 = label(this, "lblinfo1", QString(), 120, 540, 8200);
    Image2 = place(new QLabel(this), "Image2", 7800, 60, 495, 495);
    Label1 = indexed(label(this, "Label1", QString(), 6000, 540, 2400), 1);
    lblproces = label(this, "lblproces", QString(), 120, 6600, 3000);
    // A child hidden explicitly before its window appears stays hidden when the window is shown.
    // The other controls hidden during building rely on the same rule.
    lblproces->setVisible(false);

    buildBillingPanel();
    chk_imprimir = place(new QCheckBox(QStringLiteral("Imprimir"), this), "chk_imprimir", 6240, 120, 2055, 285);
    chk_imprimir->setVisible(false);
    buildRightStack();
    buildEntryPanel();
    buildReceiptFrame();
}

// Four frames share the place to the right of the entry: the entry log, the sales types, the
// clients and the VAT slots. None is hidden here, so the last one made, PanelIVA, covers the
// others at first. Whoever wants another one seen has to raise it or hide those above.
void FormVendes::buildRightStack()
{
    FrameList = frame(this, "FrameList", 5760, 1320, 5415, 5175);
    lblListRegistres = label(FrameList, "lblListRegistres", QString(), 120, 200, 5175);
    lblListRegistres->setAlignment(Qt::AlignCenter);
    ListRegistres = place(new FlexGrid(FrameList), "ListRegistres", 120, 480, 5175, 4575);

    PanelVendes = frame(this, "PanelVendes", 5760, 1320, 5400, 5295);
    Label_titol_tipus_vendes = label(PanelVendes, "Label_titol_tipus_vendes", QString(), 120, 200, 5160);
    ListVendes = place(new ListBox(PanelVendes), "ListVendes", 120, 480, 5160, 4680);
    // The view measures one line and takes the rest to be as high, so no line of this list may
    // need a different height.
    ListVendes->setUniformItemSizes(true);

    PanelClients = frame(this, "PanelClients", 5760, 1320, 5415, 5175);
    lblPanels = label(PanelClients, "lblPanels", QString(), 120, 200, 5175);
    ListClients = place(new ListBox(PanelClients), "ListClients", 120, 480, 5175, 4575);
    // Lines of one height: a refill of thousands of customers lays out at once.
    ListClients->setUniformItemSizes(true);

    // Flush with the right edge: 8520 + 2820 = 11340, the client width. It ends at 690, above the
    // tabs at 840.
    Toolbar1 = place(new QToolBar(this), "Toolbar1", 8520, 0, 2820, 690);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(16, 16));
    // Buttons 1, 3 and 5; 2 and 4 separate them. Clicks go by key.
    addToolButton(Toolbar1, "Guardar", QStyle::SP_DialogSaveButton);
    Toolbar1->addSeparator();
    addToolButton(Toolbar1, "Ayuda", QStyle::SP_DialogHelpButton);
    Toolbar1->addSeparator();
    addToolButton(Toolbar1, "Cancelar", QStyle::SP_DialogCloseButton);

    PanelIVA = frame(this, "PanelIVA", 5760, 1200, 5415, 5370);
    lblTitol = label(PanelIVA, "lblTitol", QString(), 120, 240, 1800);
    Label4_relacio_iva = label(PanelIVA, "Label4_relacio_iva", QString(), 1980, 240, 3315);
    // Slots count from 1 to 3, and entry 0 of these arrays is not filled here, so loops over them
    // must start at 1. Each row lies 840 below the last: for i = 2 the fields stand at 1680, their
    // captions at 1425 and the rate at 1710.
    for (int i = 1; i <= 3; ++i) {
        const int top = 840 + (i - 1) * 840;
        const auto slot = static_cast<std::size_t>(i);
        lbliva[slot] = indexed(label(PanelIVA, "lbliva", QString(), 120, top + 30, 700), i);
        lblbase[slot] = indexed(label(PanelIVA, "lblbase", QStringLiteral("Base"), 900, top - 255, 1500), i);
        txtBase[slot] = indexed(edit(PanelIVA, "txtBase", 900, top, 1500), i);
        // Each column starts 60 after the one before it ends: 900 + 1500 + 60 = 2460, and 2460 +
        // 1380 + 60 = 3900. Widening one column means moving those to its right.
        lblQuota[slot] = indexed(label(PanelIVA, "lblQuota", QString(), 2460, top - 255, 1380), i);
        txtIVA[slot] = indexed(edit(PanelIVA, "txtIVA", 2460, top, 1380), i);
        lblRE[slot] = indexed(label(PanelIVA, "lblRE", QString(), 3900, top - 255, 1380), i);
        txtRE[slot] = indexed(edit(PanelIVA, "txtRE", 3900, top, 1380), i);
        for (QLineEdit *e : {txtBase[slot], txtIVA[slot], txtRE[slot]})
            e->setAlignment(Qt::AlignRight);
    }
    // A rule between the slots and the classification. The third row of fields ends at 2520 + 315
    // = 2835, well above it.
    LineClasificacion = place(new QFrame(PanelIVA), "LineClasificacion", 120, 3360, 5175, 15);
    LineClasificacion->setFrameShape(QFrame::HLine);
    lblClasificacion = label(PanelIVA, "lblClasificacion", QStringLiteral("Clasificación"), 120, 3480, 5175);
    CmbClasificacion = combo(PanelIVA, "CmbClasificacion", 120, 3735, 5175);
    Label7 = label(PanelIVA, "Label7", QString(), 120, 4440, 5175);
    Label10 = label(PanelIVA, "Label10", QString(), 120, 4740, 5175);
}

// The left half of the window, where an entry is typed: date, client, sales type, number, total
// and withholding. Its controls are children of SSPanel2, so hiding, moving or disabling that
// frame takes them along.
void FormVendes::buildEntryPanel()
{
    SSPanel2 = frame(this, "SSPanel2", 120, 1440, 5535, 5175);
    QGroupBox *p = SSPanel2;
    Frame4 = frame(p, "Frame4", 2760, 0, 2535, 375);
    // Empty text here has a meaning: the save takes it as a new entry, while a reopened one shows
    // its number. Nothing else may be written into this label.
    lblOrdre = label(Frame4, "lblOrdre", QString(), 60, 90, 1035);
    // More than a display: the save reads the entry's date back from this caption, so its text
    // must stay in the day, month and year form that the date check writes.
    lblFecha = label(Frame4, "lblFecha", QString(), 1155, 90, 1320);

    lblDia = label(p, "lblDia", QString(), 120, 480, 600);
    // Day and month are typed without a year, which comes from the open fiscal year.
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
    // The empty first line stands for an ordinary invoice. The save appends the chosen text to the
    // number, so 125 with the second line becomes 125/Abon, and with this one stays 125.
    cmbSerie->addItem(QString());
    cmbSerie->addItem(QStringLiteral("/Abon"));
    cmbSerie->addItem(QStringLiteral("/Rect"));

    lbltotal = label(p, "lbltotal", QStringLiteral("Total"), 120, 3000, 1800);
    txtTotal = edit(p, "txtTotal", 120, 3255, 1800);
    txtTotal->setAlignment(Qt::AlignRight);
    lblcmbIVA = label(p, "lblcmbIVA", QStringLiteral("% IVA"), 2040, 3000, 1000);
    CmbIva = combo(p, "CmbIva", 2040, 3255, 1000);

    lblRetencio = label(p, "lblRetencio", QString(), 120, 3630, 3000);
    txtBaseIRPF = edit(p, "txtBaseIRPF", 120, 3885, 1500);
    // The withholding rate, between its base and its amount; the save stores it as tipusIRPF.
    Text1 = edit(p, "Text1", 1680, 3885, 600);
    Label9 = label(p, "Label9", QStringLiteral("%"), 2310, 3915, 200);
    txtRetencio = edit(p, "txtRetencio", 2580, 3885, 1500);
    for (QLineEdit *e : {txtBaseIRPF, Text1, txtRetencio})
        e->setAlignment(Qt::AlignRight);

    chk_rebut = place(new QCheckBox(p), "chk_rebut", 1680, 750, 2400, 285);
    // Hidden, yet its state still counts: the save prints a receipt if it is checked and receipts
    // are active.
    chk_rebut->setVisible(false);
    lblINFO = label(p, "lblINFO", QStringLiteral("Factura"), 120, 4680, 1260);
    FrameTesoreria = frame(p, "FrameTesoreria", 1440, 4200, 3855, 855);
    ListEntitats = combo(FrameTesoreria, "ListEntitats", 120, 360, 3615);
    // Hiding the frame hides the bank list but leaves its current line, which the save reads
    // whether or not the frame is seen.
    FrameTesoreria->setVisible(false);
}

// The receipt covers both halves of the window, from 120 to 11055. It is made hidden;
// Prepara_Rebut fills it and brings it to the front, and its two buttons hide it again.
void FormVendes::buildReceiptFrame()
{
    FRAME_recibos = frame(this, "FRAME_recibos", 120, 1320, 10935, 5235);
    QGroupBox *f = FRAME_recibos;
    lblTitulo = label(f, "lblTitulo", QString(), 120, 240, 6000, 375);
    QFont bold = lblTitulo->font();
    bold.setBold(true);
    lblTitulo->setFont(bold);
    Frame1 = frame(f, "Frame1", 7200, 180, 3600, 855);
    lbl_rebut_num = label(Frame1, "lbl_rebut_num", QString(), 120, 240, 3360);
    lbl_rebut_data = label(Frame1, "lbl_rebut_data", QString(), 120, 510, 3360);
    lbl_rebut_client = label(f, "lbl_rebut_client", QString(), 120, 840, 6900);
    lbl_rebut_domicili = label(f, "lbl_rebut_domicili", QString(), 120, 1110, 6900);
    lbl_rebut_poblacio = label(f, "lbl_rebut_poblacio", QString(), 120, 1380, 6900);
    lbl_rebut_nif = label(f, "lbl_rebut_nif", QString(), 120, 1650, 6900);
    Label3 = label(f, "Label3", QString(), 120, 2040, 6900);
    // The loop below runs to the size of txt_rebut_concepte, so this table needs a name for each
    // of its entries; a longer array would read past the end.
    static const char *const names[] = {"txt_rebut_concepte", "txt_rebut_concepte2", "txt_rebut_concepte3",
        "txt_rebut_concepte4", "txt_rebut_concepte5"};
    for (std::size_t k = 0; k < txt_rebut_concepte.size(); ++k)
        txt_rebut_concepte[k] = edit(f, names[k], 120, 2310 + static_cast<int>(k) * 390, 10695);
    btn_rebut_grava = pushButton(f, "btn_rebut_grava", QString(), 7800, 4440, 1400, 495);
    btn_rebut_cancela = pushButton(f, "btn_rebut_cancela", QString(), 9360, 4440, 1400, 495);
    FRAME_recibos->setVisible(false);
}

// The second tab's panel, as wide as both halves of the window: document type, line editors, grid
// of lines and payment details.
void FormVendes::buildBillingPanel()
{
    FrameFacturacion = frame(this, "FrameFacturacion", 120, 1200, 11055, 5505);
    QGroupBox *f = FrameFacturacion;

    // The document types at the top right, one under another.
    Frame3 = frame(f, "Frame3", 8820, 120, 2115, 1620);
    // The buttons share Frame3 as parent, which is what makes Qt switch one off when another goes
    // on. Row 4 stands at 120 + 4 * 285 = 1260 and ends at 1545, inside the frame's 1620. None is
    // checked here, so readers must allow for no type at all.
    const auto option = [this](const char *name, const QString &caption, int row) {
        return place(new QRadioButton(caption, Frame3), name, 120, 120 + row * 285, 1875, 285);
    };
    OpFacturacionFactura = option("OpFacturacionFactura", QStringLiteral("Factura"), 0);
    OpFacturacionAlbaran = option("OpFacturacionAlbaran", QStringLiteral("Albaran"), 1);
    OpFacturacionProforma = option("OpFacturacionProforma", QStringLiteral("Proforma"), 2);
    OpFacturacionPresupuesto = option("OpFacturacionPresupuesto", QStringLiteral("Presupuesto"), 3);
    OpFacturacionBorrador = option("OpFacturacionBorrador", QStringLiteral("Borrador"), 4);

    FacRef_Muestra = pushButton(f, "FacRef_Muestra", QString(), 120, 120, 495, kFieldHeight);
    FacRef_Muestra->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    // The line editors: quantity, price, discount and the concept four lines
    // high beside them; under the first two the rate and the amount, then the
    // add button.
    lblFacturacionCantidad = label(f, "lblFacturacionCantidad", QStringLiteral("Cantidad"), 120, 480, 900);
    txtFacturacionCantidad = edit(f, "txtFacturacionCantidad", 120, 735, 900);
    lblFacturacionPrecio = label(f, "lblFacturacionPrecio", QStringLiteral("Precio"), 1080, 480, 1200);
    txtFacturacionPrecio = edit(f, "txtFacturacionPrecio", 1080, 735, 1200);
    lblFacturacionDte = label(f, "lblFacturacionDte", QStringLiteral("% dto."), 2340, 480, 700);
    txtFacturacionDto = edit(f, "txtFacturacionDto", 2340, 735, 700);
    Label13 = label(f, "Label13", QStringLiteral("Iva"), 120, 1110, 900);
    txtFacturacionIVA = combo(f, "txtFacturacionIVA", 120, 1365, 900);
    lblFacturacionImporte = label(f, "lblFacturacionImporte", QStringLiteral("Importe"), 1080, 1110, 1200);
    txtFacturacionImporte = edit(f, "txtFacturacionImporte", 1080, 1365, 1200);
    // Closed to typing, while code can still write the computed amount with setText.
    txtFacturacionImporte->setReadOnly(true);
    setBackColor(txtFacturacionImporte, 0xE0E0E0);
    btnFacturacionAlta = pushButton(f, "btnFacturacionAlta", QString(), 2340, 1335, 1680);
    lblFacturacionConcepto = label(f, "lblFacturacionConcepto", QStringLiteral("Concepto"), 4140, 480, 4560);
    // Reaches from 735 to 1680, level with the bottom of the rate and amount row beside it, 1365 +
    // 315.
    txtFacturacionConcepto = place(new QPlainTextEdit(f), "txtFacturacionConcepto", 4140, 735, 4560, 945);
    txtFacturacionConcepto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Enter breaks the line; Tab leaves.
    txtFacturacionConcepto->setTabChangesFocus(true);
    // The list's type is spelled out because its members are pointers to different classes, from
    // which the compiler could deduce no common one.
    for (QWidget *e : std::initializer_list<QWidget *> {txtFacturacionCantidad, txtFacturacionPrecio,
             txtFacturacionDto, txtFacturacionIVA, txtFacturacionImporte, txtFacturacionConcepto})
        setForeColor(e, 0x800000);

    btnFacturacionModificaLinea = pushButton(f, "btnFacturacionModificaLinea", QString(), 120, 1800, 1680);
    btnFacturacionEliminaLinea = pushButton(f, "btnFacturacionEliminaLinea", QString(), 1860, 1800, 1680);
    btnFacturacionLimpia = pushButton(f, "btnFacturacionLimpia", QString(), 3600, 1800, 495);
    btnFacturacionLimpia->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // A picture without a border; a border only while the mouse holds it down.
    btnFacturacionLimpia->setFlat(true);
    txtFacturacionID = edit(f, "txtFacturacionID", 4140, 1830, 600);
    txtFacturacionID->setReadOnly(true);
    txtFacturacionID->setAlignment(Qt::AlignCenter);

    GridFacturacion = place(new FlexGrid(f), "GridFacturacion", 120, 2280, 10815, 2190);

    lblFacturacionFormaPago = label(f, "lblFacturacionFormaPago", QStringLiteral("Forma de pago"), 120, 4545, 3000);
    txtFacturacionFormadePago = edit(f, "txtFacturacionFormadePago", 120, 4800, 3000);
    lblFacturacionEntidadBancaria
        = label(f, "lblFacturacionEntidadBancaria", QStringLiteral("Entidad bancaria"), 3180, 4545, 3000);
    txtFacturacionEntidadBancaria = edit(f, "txtFacturacionEntidadBancaria", 3180, 4800, 3000);
    lblFacturacionCuenta = label(f, "lblFacturacionCuenta", QStringLiteral("Nº cuenta"), 6240, 4545, 2700);
    txtFacturacionCCC = edit(f, "txtFacturacionCCC", 6240, 4800, 2700);
    lblFacturacionVencimiento = label(f, "lblFacturacionVencimiento", QStringLiteral("Vencimiento"), 9000, 4545, 1935);
    DtFacturacionVencimiento = place(new DatePicker(f), "DtFacturacionVencimiento", 9000, 4800, 1935, kFieldHeight);
    // An empty picker is a valid state: the save then falls back on the due date kept from the
    // reopened invoice.
    DtFacturacionVencimiento->setAllowsEmpty(true);
    // Called after the line editors exist, so that the search frame, a later sibling, lies over
    // them.
    buildReferenceSearch();
    FrameFacturacion->setVisible(false);
}

// Needs FrameFacturacion as its parent, so it cannot run before that frame is made. The frame
// spans 120 to 4020 across and 420 to 1740 down, which hides the editors and the add button,
// ending at 1710, but leaves the concept at 4140 in view.
void FormVendes::buildReferenceSearch()
{
    // Over the line editors, from the quantity to the amount, until called.
    FacRef_frame = frame(FrameFacturacion, "FacRef_frame", 120, 420, 3900, 1320);
    QGroupBox *f = FacRef_frame;
    setBackColor(f, 0xC0C000);
    FacRef_lblTitulo = label(f, "FacRef_lblTitulo", QStringLiteral("REFERENCIAS"), 0, 0, 3900);
    FacRef_lblTitulo->setAlignment(Qt::AlignCenter);
    setBackColor(FacRef_lblTitulo, 0x808000);
    setForeColor(FacRef_lblTitulo, White);
    FacRef_txtReferencia = edit(f, "FacRef_txtReferencia", 120, 420, 3000);
    setBackColor(FacRef_txtReferencia, 0xC0FFFF);
    FacRef_Busca = pushButton(f, "FacRef_Busca", QString(), 3180, 420, 495, kFieldHeight);
    FacRef_Busca->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    FacRef_Referencias = pushButton(f, "FacRef_Referencias", QStringLiteral("Referencias"), 120, 855, 1740);
    FacRef_Cancelar = pushButton(f, "FacRef_Cancelar", QStringLiteral("Cancelar"), 1935, 855, 1740);
    FacRef_frame->setVisible(false);
}

} // namespace sales
