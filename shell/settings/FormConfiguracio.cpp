/*
 * Builds and runs the settings window: a tab strip over seven stacked frames, one shown at a time.
 * The constructor creates and wires the controls, onLoad reads the stored settings into them, and
 * Posa_Textos fills in the captions for the language just read. An apply handler, in most cases
 * after a yes/no question, passes its tab's choices to an apply or store function and tells a
 * failure in a message box. On success the window closes, and a change of language or treasury
 * leads back to the company selection. TabKeys, the tab indexes and m_frames share one order,
 * which ties a tab to its frame.
 */
#include "shell/settings/FormConfiguracio.h"

#include "platform/forms/building.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/settings/module_settings.h"
#include "shell/settings/module_settings_program.h"
#include "shell/settings/qt_language.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/fonts.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

using namespace forms;
using strings::str;

namespace shell {

namespace {

// Name and place of the tab strip's frames, all in one spot.
constexpr int FrameLeft = 120, FrameTop = 600, FrameWidth = 9360, FrameHeight = 5880;
// The apply button of a tab, bottom right of its frame.
constexpr int ApplyLeft = 7320, ApplyTop = 5280, ApplyWidth = 1800, ApplyHeight = 420;

// The position counts as much as the key: entry i belongs to m_frames[i] and to tab i in
// Posa_Textos. A new tab needs its place in all three, so "tesoreria", entry 4, goes with
// Frame_Tesoreria and setTabText(4, ...).
const char *const TabKeys[] = {"nums", "idioma", "pantallas", "cfg_fras", "tesoreria", "impresora", "Otras"};

// A caption that wraps, read from its top left corner.
QLabel *wrapped(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    QLabel *l = wrapping(label(parent, name, left, top, width, height));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The default place fits a button that sits directly on a tab's frame. Buttons inside a smaller
// inner frame pass their own left and top, since positions count from the parent's corner.
QPushButton *applyButton(QWidget *frame, const char *name, int left = ApplyLeft, int top = ApplyTop)
{
    QPushButton *b = placed<QPushButton>(frame, name, left, top, ApplyWidth, ApplyHeight);
    b->setText(QStringLiteral("Aplicar"));
    return b;
}

// An option pair whose chosen option shows its caption in bold.
void boldPair(Form *form, QRadioButton *yes, QRadioButton *no)
{
    // The group makes the two options exclude each other and nothing else. Frame_Otras holds two
    // such pairs under one parent, and without groups Qt would treat its four radio buttons as one
    // exclusive set.
    auto *group = new QButtonGroup(form);
    group->addButton(yes);
    group->addButton(no);
    // These handlers serve the user's clicks; code that selects an option goes through choose,
    // which sets both weights itself.
    form->events(yes).click = [yes, no] {
        setBold(yes, true);
        setBold(no, false);
    };
    form->events(no).click = [yes, no] {
        setBold(no, true);
        setBold(yes, false);
    };
}

// Selects an option as a click would, also when it was selected already.
void choose(QRadioButton *option, QRadioButton *other)
{
    // Checking an option that is already checked changes nothing in Qt, so the weights below are
    // set outright and do not depend on a change of state.
    option->setChecked(true);
    setBold(option, true);
    setBold(other, false);
}

// Finds a window among the loaded ones by object name and answers null when it is not there; it
// never loads one. Callers use the null as an answer in itself: no main window to resize, or no
// company selection waiting.
Form *loadedWindow(const char *name)
{
    for (Form *f : loadedForms())
        if (f->objectName() == QLatin1String(name))
            return f;
    return nullptr;
}

void reportFailure(const QString &what)
{
    MsgBox(str(6406) + QStringLiteral("\n") + what, vbCritical);
}

// Runs an apply; a failure of the kind it can meet is told and answers false,
// the window staying as it is.
template <class Failure, class Apply> bool applied(const Apply &apply)
{
    // Only the named kind of failure is caught here. An exception of an unrelated type passes
    // through to the caller, so the template argument has to cover what the apply can throw and
    // the user should be told.
    try {
        apply();
        return true;
    } catch (const Failure &e) {
        reportFailure(errorText(e));
        return false;
    }
}

} // namespace

// The order of the steps matters: the tabs get their keys, the build methods create the controls,
// m_frames collects the finished frames, and only then are the signals and clicks connected.
// Settings and translated captions come later, in onLoad.
FormConfiguracio::FormConfiguracio()
    : Form(WindowKind::TopLevel)
{
    setObjectName(QStringLiteral("FormConfiguracio"));
    resizeTwips(this, 9600, 7200);

    Tabula = placed<QTabBar>(this, "Tabula", 120, 120, 9360, 420);
    // Tabs start without a caption, which Posa_Textos supplies. The key goes into the tab's data,
    // so code can look a tab up without depending on the language of its caption.
    for (const char *key : TabKeys)
        Tabula->setTabData(Tabula->addTab(QString()), QString::fromLatin1(key));

    // Each build method fills in the frame and control pointers used from here on, so all seven
    // run before m_frames copies the frames and before wireApplies touches the buttons.
    buildNumsTab();
    buildLanguageTab();
    buildScreensTab();
    buildBillingTab();
    buildTreasuryTab();
    buildPrinterTab();
    buildOthersTab();
    // Same order as TabKeys, because Tabula_Click finds the frame by the index of the key.
    m_frames
        = {Frame_nums, Frame_idioma, Frame_Pantallas, Frame_Facturacion, Frame_Tesoreria, Frame_Impresora, Frame_Otras};
    for (QGroupBox *f : m_frames)
        setTwipsGeometry(f, FrameLeft, FrameTop, FrameWidth, FrameHeight);

    btnCancelar = placed<QPushButton>(this, "btnCancelar", 7680, 6600, 1800, 420);
    btnCancelar->setText(QStringLiteral("Cancelar"));

    // Connected only now because QTabBar already emits currentChanged when its first tab is added,
    // at a time when there were no frames to show. The first tab is therefore current without its
    // frame having been brought forward; onLoad does that through selectTab.
    connect(Tabula, &QTabBar::currentChanged, this, trapped(this, [this] { Tabula_Click(); }));
    wireApplies();

    setKeyPreview(true);
    events(this).keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            Obre_Ajuda(QStringLiteral("opciones"), vbMaximizedFocus);
    };
}

// The two labels beside the options are left empty here; onLoad fills them with a sample amount
// for each decimal key.
void FormConfiguracio::buildNumsTab()
{
    Frame_nums = named(new QGroupBox(this), "Frame_nums");
    Label1 = wrapped(Frame_nums, "Label1", 240, 360, 8880, 720);
    OpComa = placed<QRadioButton>(Frame_nums, "OpComa", 480, 1200, 4200, kFieldHeight);
    lbl_Coma = label(Frame_nums, "lbl_Coma", 5040, 1200, 3000, kFieldHeight);
    OpPunt = placed<QRadioButton>(Frame_nums, "OpPunt", 480, 1620, 4200, kFieldHeight);
    lbl_Punt = label(Frame_nums, "lbl_Punt", 5040, 1620, 3000, kFieldHeight);
    // The form is the group's parent and deletes it along with itself, so no pointer to it is
    // kept.
    auto *group = new QButtonGroup(this);
    group->addButton(OpComa);
    group->addButton(OpPunt);
    Label2 = wrapped(Frame_nums, "Label2", 240, 2160, 8880, 315);
    btnAplicarFormatoNums = applyButton(Frame_nums, "btnAplicarFormatoNums");
}

void FormConfiguracio::buildLanguageTab()
{
    Frame_idioma = named(new QGroupBox(this), "Frame_idioma");
    Frame_idioma->setTitle(QStringLiteral("IDIOMA"));
    txtIdioma = wrapped(Frame_idioma, "txtIdioma", 240, 360, 8880, 315);
    OpEsp = placed<QRadioButton>(Frame_idioma, "OpEsp", 480, 900, 4200, kFieldHeight);
    // Both language names are fixed here and Posa_Textos leaves them alone, so they read the same
    // whichever language is in force.
    OpEsp->setText(QString::fromUtf8("ESPAÑOL"));
    OpCat = placed<QRadioButton>(Frame_idioma, "OpCat", 480, 1320, 4200, kFieldHeight);
    OpCat->setText(QString::fromUtf8("CATALÀ"));
    auto *group = new QButtonGroup(this);
    group->addButton(OpEsp);
    group->addButton(OpCat);
    btn_aplica_Idioma = applyButton(Frame_idioma, "btn_aplica_Idioma");
}

// Each option has its explanation in a separate label below it. The apply looks only at
// OpPantallas_Maximizar, the group making the other option its opposite.
void FormConfiguracio::buildScreensTab()
{
    Frame_Pantallas = named(new QGroupBox(this), "Frame_Pantallas");
    Frame_Pantallas->setTitle(QStringLiteral("Formato de las pantallas"));
    OpPantallas_Clasico = placed<QRadioButton>(Frame_Pantallas, "OpPantallas_Clasico", 240, 360, 8800, kFieldHeight);
    txtPantallas_Clasico = wrapped(Frame_Pantallas, "txtPantallas_Clasico", 600, 720, 8400, 720);
    OpPantallas_Maximizar
        = placed<QRadioButton>(Frame_Pantallas, "OpPantallas_Maximizar", 240, 1560, 8800, kFieldHeight);
    txtPantallas_Maximizar = wrapped(Frame_Pantallas, "txtPantallas_Maximizar", 600, 1920, 8400, 720);
    auto *group = new QButtonGroup(this);
    group->addButton(OpPantallas_Clasico);
    group->addButton(OpPantallas_Maximizar);
    btnPantallas_aplicar = applyButton(Frame_Pantallas, "btnPantallas_aplicar");
}

// Three inner frames, each with its own save button and handler: general settings, next document
// numbers, and the company's data. Saving one does not store what was typed in the other two.
void FormConfiguracio::buildBillingTab()
{
    Frame_Facturacion = named(new QGroupBox(this), "Frame_Facturacion");
    Frame_Facturacion->setTitle(QStringLiteral("FACTURACION"));

    Frame7 = frame(Frame_Facturacion, "Frame7", 120, 300, 9120, 1260);
    Frame7->setTitle(QString::fromUtf8("Configuración general del módulo de facturación"));
    chkFACTURACION = placed<QCheckBox>(Frame7, "chkFACTURACION", 120, 300, 6000, kFieldHeight);
    Label15 = label(Frame7, "Label15", 120, 720, 1800, kFieldHeight);
    CmbFacturacion_documentos = combo(Frame7, "CmbFacturacion_documentos", 1980, 720, 2640);
    Label15->setBuddy(CmbFacturacion_documentos);
    Label17 = label(Frame7, "Label17", 4800, 720, 900, kFieldHeight);
    cmbCopies = combo(Frame7, "cmbCopies", 5760, 720, 900);
    // The items run from 1 upwards without gaps, so the index is the number of copies less one: 3
    // copies sit at index 2. loadCompanyTabs selects by that sum, and the apply reads the number
    // back from the text.
    for (int n = 1; n <= 6; ++n)
        cmbCopies->addItem(QString::number(n));
    Label17->setBuddy(cmbCopies);
    // Placed by hand because the default top of 5280 would lie far below this frame, which is only
    // 1260 high.
    btnAplicaFacturacionConfiguracion = applyButton(Frame7, "btnAplicaFacturacionConfiguracion", 7200, 660);
    btnAplicaFacturacionConfiguracion->setText(QStringLiteral("Guardar"));

    Frame2 = frame(Frame_Facturacion, "Frame2", 120, 1620, 9120, 1260);
    // Creates one caption and box and stores both through the reference parameters, which are the
    // class's own pointers. The box starts 1500 right of its caption, so the pair at 3000 has its
    // box from 4500 to 5700, clear of the button at 7200.
    const auto number = [this](const char *caption, const char *box, int left, int top, QLabel *&l, QLineEdit *&e) {
        l = label(Frame2, caption, left, top, 1440, kFieldHeight);
        e = edit(Frame2, box, left + 1500, top, 1200);
        e->setAlignment(Qt::AlignRight);
        l->setBuddy(e);
    };
    number("Label12", "txtFacturacion_NumFacturas", 120, 360, Label12, txtFacturacion_NumFacturas);
    number("Label13", "txtFacturacion_NumPresupuestos", 3000, 360, Label13, txtFacturacion_NumPresupuestos);
    number("Label14", "txtFacturacion_NumProformas", 120, 780, Label14, txtFacturacion_NumProformas);
    number("lblFacturacion_NumAlbaranes", "txtFacturacion_NumAlbaranes", 3000, 780, lblFacturacion_NumAlbaranes,
        txtFacturacion_NumAlbaranes);
    btnAplicaFacturacionNumeracion = applyButton(Frame2, "btnAplicaFacturacionNumeracion", 7200, 660);
    btnAplicaFacturacionNumeracion->setText(QStringLiteral("Guardar"));

    Frame1 = frame(Frame_Facturacion, "Frame1", 120, 2940, 9120, 2820);
    // Captions wide enough for "Nombre comercial" in bold, as it shows while its box has the focus.
    const auto dataBox
        = [this](const char *caption, const char *box, int left, int top, int boxWidth, QLabel *&l, QLineEdit *&e) {
              // The sums keep two columns inside the frame's 9120: on the left the box runs from
              // 1860 to 4440, short of the second column at 4560, whose boxes run from 6300 to
              // 9000.
              l = label(Frame1, caption, left, top, 1680, kFieldHeight);
              e = edit(Frame1, box, left + 1740, top, boxWidth);
              l->setBuddy(e);
          };
    dataBox("lblFacturacion_Comercial", "txtFacturacion_Comercial", 120, 360, 2580, lblFacturacion_Comercial,
        txtFacturacion_Comercial);
    dataBox("lblFacturacion_RazonSocial", "txtFacturacion_RazonSocial", 120, 760, 2580, lblFacturacion_RazonSocial,
        txtFacturacion_RazonSocial);
    dataBox("lblFacturacion_Nif", "txtFacturacion_Nif", 120, 1160, 2580, lblFacturacion_Nif, txtFacturacion_Nif);
    dataBox("lblFacturacion_Domicilio", "txtFacturacion_Domicilio", 120, 1560, 2580, lblFacturacion_Domicilio,
        txtFacturacion_Domicilio);
    dataBox("lblFacturacion_Poblacion", "txtFacturacion_Poblacion", 120, 1960, 2580, lblFacturacion_Poblacion,
        txtFacturacion_Poblacion);
    dataBox("lblFacturacion_CP", "txtFacturacion_CP", 4560, 360, 2700, lblFacturacion_CP, txtFacturacion_CP);
    dataBox("lblFacturacion_Telefono", "txtFacturacion_Telefono", 4560, 760, 2700, lblFacturacion_Telefono,
        txtFacturacion_Telefono);
    dataBox("lblFacturacion_Fax", "txtFacturacion_Fax", 4560, 1160, 2700, lblFacturacion_Fax, txtFacturacion_Fax);
    dataBox(
        "lblFacturacion_Texto", "txtFacturacion_Texto", 4560, 1560, 2700, lblFacturacion_Texto, txtFacturacion_Texto);
    // These three captions are the same in both languages and are set once here; Posa_Textos sets
    // the other six.
    lblFacturacion_Nif->setText(QStringLiteral("Nif"));
    lblFacturacion_CP->setText(QStringLiteral("C. Postal"));
    lblFacturacion_Fax->setText(QStringLiteral("Fax"));
    btnFacturacionGuardar = applyButton(Frame1, "btnFacturacionGuardar", 7200, 2220);
    btnFacturacionGuardar->setText(QStringLiteral("Guardar"));
}

void FormConfiguracio::buildTreasuryTab()
{
    Frame_Tesoreria = named(new QGroupBox(this), "Frame_Tesoreria");
    lblTesoreria = wrapped(Frame_Tesoreria, "lblTesoreria", 240, 360, 8880, 315);
    OpTesoreria_SI = placed<QRadioButton>(Frame_Tesoreria, "OpTesoreria_SI", 480, 900, 6000, kFieldHeight);
    OpTesoreria_NO = placed<QRadioButton>(Frame_Tesoreria, "OpTesoreria_NO", 480, 1320, 6000, kFieldHeight);
    boldPair(this, OpTesoreria_SI, OpTesoreria_NO);
    btnTesoreria_aplicar = applyButton(Frame_Tesoreria, "btnTesoreria_aplicar");
}

void FormConfiguracio::buildPrinterTab()
{
    Frame_Impresora = named(new QGroupBox(this), "Frame_Impresora");
    Label16 = wrapped(Frame_Impresora, "Label16", 240, 360, 8880, 480);
    // Builds one margin group, a slider with a read-only box that repeats its value, and hands the
    // three controls back through the reference parameters.
    const auto margin = [this](const char *group, const char *slider, const char *box, int left, int top, QGroupBox *&f,
                            QSlider *&s, QLineEdit *&t) {
        f = frame(Frame_Impresora, group, left, top, 4320, 1080);
        s = place(new QSlider(Qt::Horizontal, f), slider, 120, 360, 2880, 480);
        // The slider limits what can be chosen: Qt pulls a value outside 0 to 5000 back to the
        // nearer end.
        s->setRange(0, 5000);
        s->setSingleStep(1);
        s->setPageStep(5);
        s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(500);
        t = edit(f, box, 3120, 420, 1080);
        // It only shows the slider's position.
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setAlignment(Qt::AlignCenter);
        setBackColor(t, 0xE0E0E0);
        // A new slider already stands at 0 and emits valueChanged only on a change, so the box
        // needs its first text from here.
        t->setText(QStringLiteral("0"));
        // More than display depends on this connection: btn_Aplica_impresora_Click reads the
        // margins from the boxes, not from the sliders.
        connect(s, &QSlider::valueChanged, this, trapped(this, [t](int value) {
            t->setText(QString::number(value));
            doEvents();
        }));
    };
    margin("Frame_Printer_Left", "Sl_Printer_Left", "txt_Printer_Left", 240, 1020, Frame_Printer_Left, Sl_Printer_Left,
        txt_Printer_Left);
    margin("Frame_Printer_Right", "Sl_Printer_Right", "txt_Printer_Right", 4800, 1020, Frame_Printer_Right,
        Sl_Printer_Right, txt_Printer_Right);
    margin("Frame_Printer_Top", "Sl_Printer_top", "txt_Printer_Top", 240, 2280, Frame_Printer_Top, Sl_Printer_top,
        txt_Printer_Top);
    margin("Frame_Printer_Bottom", "Sl_Printer_Bottom", "txt_Printer_Bottom", 4800, 2280, Frame_Printer_Bottom,
        Sl_Printer_Bottom, txt_Printer_Bottom);
    btn_Aplica_impresora = applyButton(Frame_Impresora, "btn_Aplica_impresora");
}

// Holds two unrelated settings, each with its own option pair and its own apply button placed
// beside that pair.
void FormConfiguracio::buildOthersTab()
{
    Frame_Otras = named(new QGroupBox(this), "Frame_Otras");
    Frame_Otras->setTitle(QStringLiteral("Otras Opciones"));
    lblIntra = wrapped(Frame_Otras, "lblIntra", 240, 360, 8880, 315);
    OpIntraSi = placed<QRadioButton>(Frame_Otras, "OpIntraSi", 480, 780, 6000, kFieldHeight);
    OpIntraNo = placed<QRadioButton>(Frame_Otras, "OpIntraNo", 480, 1140, 6000, kFieldHeight);
    boldPair(this, OpIntraSi, OpIntraNo);
    btnIntra = applyButton(Frame_Otras, "btnIntra", ApplyLeft, 900);
    lbl_mens = wrapped(Frame_Otras, "lbl_mens", 240, 2160, 8880, 315);
    OpMensajeriaSI = placed<QRadioButton>(Frame_Otras, "OpMensajeriaSI", 480, 2580, 6000, kFieldHeight);
    OpMensajeriaNO = placed<QRadioButton>(Frame_Otras, "OpMensajeriaNO", 480, 2940, 6000, kFieldHeight);
    boldPair(this, OpMensajeriaSI, OpMensajeriaNO);
    btnMensajeria = applyButton(Frame_Otras, "btnMensajeria", ApplyLeft, 2700);
}

std::array<QLineEdit *, 4> FormConfiguracio::numberBoxes() const
{
    // The order has to match the targets array in btnAplicaFacturacionNumeracion_Click, which
    // pairs box and field by index. Swapping two boxes here alone would store one document type's
    // number under another.
    return {txtFacturacion_NumFacturas, txtFacturacion_NumPresupuestos, txtFacturacion_NumProformas,
        txtFacturacion_NumAlbaranes};
}

std::array<QLineEdit *, 9> FormConfiguracio::documentDataBoxes() const
{
    // Position is meaning here: loadCompanyTabs puts documentData[i] into box i, and
    // btnFacturacionGuardar_Click takes typed[i] from it. Changing the order would move the stored
    // data into the wrong boxes.
    return {txtFacturacion_Comercial, txtFacturacion_RazonSocial, txtFacturacion_Nif, txtFacturacion_Domicilio,
        txtFacturacion_Poblacion, txtFacturacion_CP, txtFacturacion_Telefono, txtFacturacion_Fax, txtFacturacion_Texto};
}

// Needs the language setting already read, since the first-start branch works from ui.Idioma. It
// is public and only sets texts, apart from that branch, which also sets the base and selects a
// tab.
void FormConfiguracio::Posa_Textos()
{
    strings::InterfaceSettings &ui = strings::interfaceSettings();
    // A base of 0 counts as not yet set, so this branch also runs outside a first start when no
    // language base has been chosen.
    if (m_firstRun || ui.BaseIdioma == 0) {
        // The first start: the texts in the language idioma.cfg names, on the language tab.
        const int base = Base_Idioma(ui.Idioma);
        // When Base_Idioma answers 0, 20000 takes its place, so the base is never left at 0. It is
        // set ahead of the first str call below.
        ui.BaseIdioma = base ? base : 20000;
        useQtLanguage(ui.Idioma);
        // Overrides the "nums" tab that onLoad selected shortly before; onActivate then leaves the
        // language tab in front.
        selectTab(QStringLiteral("idioma"));
    }
    setWindowTitle(str(208));
    // The indexes follow TabKeys. Tab 1 keeps a fixed caption, while the others take theirs from
    // the string table.
    Tabula->setTabText(0, str(6800));
    Tabula->setTabText(1, QStringLiteral("Idioma"));
    Tabula->setTabText(2, str(6801));
    Tabula->setTabText(3, str(6802));
    Tabula->setTabText(4, str(6803));
    Tabula->setTabText(5, str(6833));
    Tabula->setTabText(6, str(6857));

    Frame_nums->setTitle(str(6766));
    Label1->setText(str(6768));
    Label2->setText(str(6767));
    OpComa->setText(str(6769));
    OpPunt->setText(str(6770));
    txtIdioma->setText(str(6804));
    OpPantallas_Clasico->setText(str(6796));
    txtPantallas_Clasico->setText(str(6798));
    OpPantallas_Maximizar->setText(str(6797));
    txtPantallas_Maximizar->setText(str(6799));
    Frame_Impresora->setTitle(str(6832));
    Label16->setText(str(6827));
    Frame_Printer_Left->setTitle(str(6828));
    Frame_Printer_Right->setTitle(str(6829));
    Frame_Printer_Top->setTitle(str(6830));
    Frame_Printer_Bottom->setTitle(str(6831));
    lbl_mens->setText(str(6970));
    OpMensajeriaSI->setText(str(6971));
    OpMensajeriaNO->setText(str(6972));

    chkFACTURACION->setText(str(6837));
    Label15->setText(str(6814));
    Label17->setText(str(6993));
    Frame2->setTitle(str(6815));
    Label12->setText(str(6817));
    Label13->setText(str(6818));
    Label14->setText(str(6819));
    lblFacturacion_NumAlbaranes->setText(str(7013));
    Frame1->setTitle(str(6816));
    lblFacturacion_Comercial->setText(str(6820));
    lblFacturacion_RazonSocial->setText(str(6821));
    lblFacturacion_Domicilio->setText(str(6822));
    lblFacturacion_Poblacion->setText(str(6823));
    lblFacturacion_Telefono->setText(str(6824));
    lblFacturacion_Texto->setText(str(6825));
    Frame_Tesoreria->setTitle(str(6803));
    lblTesoreria->setText(str(6811));
    OpTesoreria_SI->setText(str(6812));
    OpTesoreria_NO->setText(str(6813));
    lblIntra->setText(str(6858));
    OpIntraSi->setText(str(6859));
    OpIntraNo->setText(str(6860));
}

// Reads the settings into the controls in an order that matters: the language before the captions,
// and the enabling of the company's tabs at the end, after they are filled.
void FormConfiguracio::onLoad()
{
    const ProgramFolders &folders = app().folders;
    // The first start: no company yet and the program not set up.
    m_firstRun
        = app().company.DirExercici.empty() && !text::pathExists(folders.programFile(QStringLiteral("velmora3.cfg")));
    // Selects the ordinary starting tab; Posa_Textos may still move to the language tab further
    // down.
    selectTab(QStringLiteral("nums"));

    // The value read also goes into the shared state, not just into the options. 44 selects OpComa
    // and any other value OpPunt.
    app().ui.SeparadorDecimal = readDecimalKeySetting(folders);
    (app().ui.SeparadorDecimal == 44 ? OpComa : OpPunt)->setChecked(true);
    lbl_Coma->setText(decimalSample(QStringLiteral("123456,78")));
    lbl_Punt->setText(decimalSample(QStringLiteral("123456.78")));

    // Has to come before Posa_Textos, which takes the language from these shared settings. Only
    // "cat" selects OpCat; any other value, an empty one included, falls to OpEsp.
    strings::interfaceSettings().Idioma = readLanguageSetting(folders);
    (strings::interfaceSettings().Idioma == QLatin1String("cat") ? OpCat : OpEsp)->setChecked(true);

    Posa_Textos();

    (app().ui.PantallesMaximitzades ? OpPantallas_Maximizar : OpPantallas_Clasico)->setChecked(true);

    // Called with or without an open company; enableCompanyTabs at the end decides what can be
    // used.
    loadCompanyTabs();

    if (app().ui.MissatgeriaActiva)
        choose(OpMensajeriaSI, OpMensajeriaNO);
    else
        choose(OpMensajeriaNO, OpMensajeriaSI);

    // The four margins go left, right, top, bottom, the order of the two arrays below and of the
    // call to applyMargins.
    const std::array<int, 4> margins = readMarginSettings(folders);
    app().ui.margins = margins;
    const std::array<QSlider *, 4> sliders = {Sl_Printer_Left, Sl_Printer_Right, Sl_Printer_top, Sl_Printer_Bottom};
    const std::array<QLineEdit *, 4> boxes = {txt_Printer_Left, txt_Printer_Right, txt_Printer_Top, txt_Printer_Bottom};
    for (std::size_t i = 0; i < 4; ++i) {
        // The text comes first because setValue emits nothing when the slider already stands at
        // the value: a margin of 0 is shown by this line alone. With 6000 the slider stops at
        // 5000, and its signal then rewrites the box as 5000.
        boxes[i]->setText(QString::number(margins[i]));
        sliders[i]->setValue(margins[i]);
    }
    enableCompanyTabs();
}

// Fetches the billing tab's content in one call and spreads it over the controls; the three
// switches come straight from the open company's state.
void FormConfiguracio::loadCompanyTabs()
{
    const OpenCompany &company = app().company;
    const BillingTab tab = loadBillingTab(app().folders, company, app().year.Exercici);
    // The old list is emptied before the new one is added, and the index is set last because it
    // counts within the new list.
    CmbFacturacion_documentos->clear();
    CmbFacturacion_documentos->addItems(tab.templates);
    CmbFacturacion_documentos->setCurrentIndex(tab.templateIndex);
    const std::array<QLineEdit *, 9> dataBoxes = documentDataBoxes();
    for (std::size_t i = 0; i < dataBoxes.size(); ++i)
        dataBoxes[i]->setText(tab.documentData[i]);
    const std::array<QLineEdit *, 4> numbers = numberBoxes();
    // Without next numbers the boxes are left empty, so that no made-up number such as 0 appears
    // in them.
    if (tab.next) {
        txtFacturacion_NumPresupuestos->setText(QString::number(tab.next->Presupuesto));
        txtFacturacion_NumProformas->setText(QString::number(tab.next->Proforma));
        txtFacturacion_NumFacturas->setText(QString::number(tab.next->FrasOut));
        txtFacturacion_NumAlbaranes->setText(QString::number(tab.next->Albaran));
    } else {
        for (QLineEdit *box : numbers)
            box->clear();
    }
    // Failures in reading the numbers are told here and the load goes on, so the remaining
    // controls still get their values.
    if (!tab.numberFailures.empty())
        MsgBox(str(7702) + QStringLiteral("\n") + failuresText(tab.numberFailures), vbCritical);
    // Turns the number of copies into an index of the list that starts at 1: 1 copy gives index 0,
    // 6 copies index 5.
    cmbCopies->setCurrentIndex(tab.copies - 1);
    chkFACTURACION->setChecked(company.FacturacioActiva);
    if (company.TresoreriaActiva)
        choose(OpTesoreria_SI, OpTesoreria_NO);
    else
        choose(OpTesoreria_NO, OpTesoreria_SI);
    if (company.IntracomunitariaActiva)
        choose(OpIntraSi, OpIntraNo);
    else
        choose(OpIntraNo, OpIntraSi);
}

// The company's tabs need an open company; the billing tab, a year that issues invoices.
void FormConfiguracio::enableCompanyTabs()
{
    const bool companyOpen = openCompanyFolder().has_value();
    // Disabling a frame disables the controls inside it, its save buttons included, so their
    // handlers cannot be reached by a click.
    Frame_Facturacion->setEnabled(companyOpen && !app().year.isShop());
    Frame_Tesoreria->setEnabled(companyOpen);
    // Only the intra-community half of Frame_Otras depends on a company. The messaging options
    // share the frame and stay usable, which is why the controls are disabled one by one.
    for (QWidget *w : std::initializer_list<QWidget *> {lblIntra, OpIntraSi, OpIntraNo, btnIntra})
        w->setEnabled(companyOpen);
}

// Checks again whether a company is open, then returns to the first tab. The language tab is the
// exception; otherwise the choice made at the first start would be lost on activation.
void FormConfiguracio::onActivate()
{
    enableCompanyTabs();
    if (selectedTab() != QLatin1String("idioma"))
        selectTab(QStringLiteral("nums"));
}

// A key that no tab carries changes nothing and raises no error.
void FormConfiguracio::selectTab(const QString &key)
{
    for (int i = 0; i < Tabula->count(); ++i)
        if (Tabula->tabData(i).toString() == key) {
            // QTabBar emits currentChanged only when the index really changes, so for the current
            // tab the handler has to be called directly. This is the path of the first load, where
            // tab 0 is already current.
            if (Tabula->currentIndex() == i)
                Tabula_Click(); // brought to the front all the same
            else
                Tabula->setCurrentIndex(i);
        }
}

// Answers the key and not the caption, so comparisons hold in either language.
QString FormConfiguracio::selectedTab() const
{
    return Tabula->tabData(Tabula->currentIndex()).toString();
}

QGroupBox *FormConfiguracio::frontFrame() const
{
    // isHidden looks at the frame's own state, not at whether it can be seen on screen, so the
    // answer also holds while the window itself is not shown.
    for (QGroupBox *f : m_frames)
        if (f && !f->isHidden())
            return f;
    return nullptr;
}

// Goes from the current tab's key to its index in TabKeys and from there to the frame. It relies
// on m_frames being filled, as it uses the pointers without a check.
void FormConfiguracio::Tabula_Click()
{
    const QString key = selectedTab();
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        if (key != QLatin1String(TabKeys[i]))
            continue;
        // The frames lie one on another; the others stay loaded behind.
        for (QGroupBox *f : m_frames)
            if (f != m_frames[i])
                f->hide();
        // Shown after the others are hidden and then raised, because all the frames occupy the
        // same rectangle.
        m_frames[i]->show();
        m_frames[i]->raise();
        doEvents();
    }
}

// Needs the buttons and number boxes to exist, so the constructor calls it after the build
// methods.
void FormConfiguracio::wireApplies()
{
    const std::pair<QPushButton *, void (FormConfiguracio::*)()> clicks[] = {
        {btnAplicarFormatoNums, &FormConfiguracio::btnAplicarFormatoNums_Click},
        {btn_aplica_Idioma, &FormConfiguracio::btn_aplica_Idioma_Click},
        {btnPantallas_aplicar, &FormConfiguracio::btnPantallas_aplicar_Click},
        {btn_Aplica_impresora, &FormConfiguracio::btn_Aplica_impresora_Click},
        {btnMensajeria, &FormConfiguracio::btnMensajeria_Click},
        {btnCancelar, &FormConfiguracio::btnCancelar_Click},
        {btnAplicaFacturacionConfiguracion, &FormConfiguracio::btnAplicaFacturacionConfiguracion_Click},
        {btnAplicaFacturacionNumeracion, &FormConfiguracio::btnAplicaFacturacionNumeracion_Click},
        {btnFacturacionGuardar, &FormConfiguracio::btnFacturacionGuardar_Click},
        {btnTesoreria_aplicar, &FormConfiguracio::btnTesoreria_aplicar_Click},
        {btnIntra, &FormConfiguracio::btnIntra_Click},
    };
    // The handler is copied into the lambda, as the table is gone once this method returns while
    // the clicks come later.
    for (const auto &[button, handler] : clicks)
        events(button).click = [this, handler] { (this->*handler)(); };

    // A box left holding no amount is emptied at once, with a beep.
    for (QLineEdit *box : numberBoxes())
        events(box).keyUp = [box](int &, int) {
            // Runs on key release, when the typed character is already in the box. The numbering
            // apply does not rely on it and parses each text again.
            if (!Es_Import(box->text())) {
                forms::beep();
                box->clear();
            }
        };
}

bool FormConfiguracio::asks(int message)
{
    // Any answer other than Yes counts as a refusal, and the handlers then return with nothing
    // applied.
    Resposta = MsgBox(str(message), vbYesNo + vbQuestion);
    return Resposta == vbYes;
}

void FormConfiguracio::btnAplicarFormatoNums_Click()
{
    // The conditions run from left to right: a No skips the apply, and a failed apply skips the
    // closing, so the window stays open in both cases. 44 and 46 are the character codes of comma
    // and point.
    if (asks(6806) && applied<text::ItemFileError>([this] { applyDecimalKey(OpComa->isChecked() ? 44 : 46); }))
        closeOthers();
}

// Does not use applied because its two kinds of failure end differently: one stops the change, the
// other is told and the restart still follows.
void FormConfiguracio::btn_aplica_Idioma_Click()
{
    if (!asks(6805))
        return;
    setBusyPointer(true);
    try {
        applyLanguage(OpCat->isChecked() ? QStringLiteral("cat") : QStringLiteral("esp"));
    } catch (const text::ItemFileError &e) {
        // The pointer goes back to normal before the message box opens. The return then leaves the
        // window open, with no restart.
        setBusyPointer(false);
        reportFailure(errorText(e));
        return;
    } catch (const std::exception &e) {
        // The language is set; only the chart template stays as it was.
        setBusyPointer(false);
        reportFailure(errorText(e));
        // Busy again after the message, since the work continues with the restart below.
        setBusyPointer(true);
    }
    restart(true);
}

void FormConfiguracio::btnPantallas_aplicar_Click()
{
    if (!asks(6807))
        return;
    // Taken once, so that the stored setting and the change to the open window follow the same
    // choice.
    const bool maximised = OpPantallas_Maximizar->isChecked();
    if (!applied<text::ItemFileError>([maximised] { applyWindowMode(maximised); }))
        return;
    // When the main window is not loaded, the setting is stored and there is nothing to resize.
    if (Form *main = loadedWindow("FormMDI")) {
        QWidget *w = main->frameWidget();
        if (maximised) {
            w->setWindowState(Qt::WindowMaximized);
        } else {
            // The maximised state is left first, so that the position and size below apply to the
            // normal window. At 15 twips a pixel, 11505 by 8505 twips make 767 by 567 pixels.
            w->setWindowState(Qt::WindowNoState);
            w->move(0, 0);
            resizeTwips(w, 11505, 8505);
        }
    }
    closeOthers();
}

void FormConfiguracio::btn_Aplica_impresora_Click()
{
    if (!asks(6826))
        return;
    const bool done = applied<text::ItemFileError>([this] {
        // The boxes repeat the sliders, so their texts are plain whole numbers: a slider at 1200
        // passes 1200. The order is left, right, top, bottom, as in onLoad.
        applyMargins({txt_Printer_Left->text().toInt(), txt_Printer_Right->text().toInt(),
            txt_Printer_Top->text().toInt(), txt_Printer_Bottom->text().toInt()});
    });
    if (done)
        closeOthers();
}

void FormConfiguracio::btnMensajeria_Click()
{
    // Asks no question and, on success, closes this window alone; other open windows stay as they
    // are.
    if (applied<text::ItemFileError>([this] { applyMessaging(!OpMensajeriaNO->isChecked()); }))
        unloadForm();
}

void FormConfiguracio::btnCancelar_Click()
{
    unloadForm();
}

// The company's tabs, on the open company.

void FormConfiguracio::btnAplicaFacturacionConfiguracion_Click()
{
    if (!asks(6808))
        return;
    // Trouble comes in two forms. An exception ends the apply and keeps the window open, whereas
    // failures collected in this list are told and the windows close all the same. It is declared
    // outside the lambda so that it outlives the call.
    store::Failures failures;
    const bool done = applied<std::exception>([&] {
        // Lives only as long as the lambda, so it is gone before a message box opens, also when an
        // exception is thrown.
        BusyPointer busy;
        failures = applyBillingSettings(
            chkFACTURACION->isChecked(), CmbFacturacion_documentos->currentText(), cmbCopies->currentText().toInt());
    });
    if (!done)
        return;
    if (!failures.empty())
        reportFailure(failuresText(failures));
    closeOthers();
}

void FormConfiguracio::btnAplicaFacturacionNumeracion_Click()
{
    if (!asks(6809))
        return;
    DocumentNumbers next;
    // Pointers to the fields in the order of numberBoxes: box 0 fills FrasOut, box 1 Presupuesto,
    // box 2 Proforma and box 3 Albaran.
    qint64 *const targets[] = {&next.FrasOut, &next.Presupuesto, &next.Proforma, &next.Albaran};
    const std::array<QLineEdit *, 4> boxes = numberBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // All four texts are parsed before anything is stored. If the third is not accepted, its
        // box gets the focus and the first two are not written either.
        const std::optional<qint64> n = typedDocumentNumber(boxes[i]->text());
        if (!n) {
            MsgBox(QStringLiteral("Error"), vbCritical);
            boxes[i]->setFocus();
            return;
        }
        *targets[i] = *n;
    }
    // With no company open there is nowhere to store the numbers, so the method ends without a
    // message and leaves the window open.
    const std::optional<std::filesystem::path> companyDir = openCompanyFolder();
    if (!companyDir)
        return;
    if (applied<dao::Error>([&] { storeDocumentNumbers(*companyDir, app().year.Exercici, next); }))
        closeOthers();
}

void FormConfiguracio::btnFacturacionGuardar_Click()
{
    if (!asks(6808))
        return;
    DocumentData typed;
    const std::array<QLineEdit *, 9> boxes = documentDataBoxes();
    // Texts are taken as typed, an empty box included, and land at the index they were loaded
    // from.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        typed[i] = boxes[i]->text();
    // The selected template goes along with the data, so saving depends on the template list of
    // the upper frame as well.
    if (applied<std::exception>([&] { saveDocumentData(typed, CmbFacturacion_documentos->currentText()); }))
        closeOthers();
}

void FormConfiguracio::btnTesoreria_aplicar_Click()
{
    if (!asks(6810))
        return;
    store::Failures failures;
    const bool done = applied<std::exception>([&] {
        BusyPointer busy;
        failures = applyTreasurySwitch(OpTesoreria_SI->isChecked());
    });
    if (!done)
        return;
    // Collected failures do not stop the change: they are told, and the restart below still takes
    // place.
    if (!failures.empty())
        reportFailure(failuresText(failures));
    // Unlike the billing applies, this one leads back to the company selection, so the company is
    // opened again under the new switch.
    restart(false);
}

void FormConfiguracio::btnIntra_Click()
{
    // Asks no question, but on success closes the other windows too, unlike the messaging apply.
    if (applied<std::exception>([this] { applyIntraSwitch(!OpIntraNo->isChecked()); }))
        closeOthers();
}

void FormConfiguracio::Tanca_Formularis()
{
    // Spares this window, whose method is still running, besides the two named ones. closeOthers
    // and restart unload it themselves afterwards.
    closeOtherWindows(this, {QStringLiteral("FormMDI"), QStringLiteral("FormSeleccio")});
}

void FormConfiguracio::closeOthers()
{
    // The others go first and this window last, since both steps are calls on this object.
    Tanca_Formularis();
    unloadForm();
}

// Back to the company selection, where the user opens a company and a year
// again under the new setting. At the first start the company selection is
// the window that showed this one and is still loading: it carries on by
// itself once this window is gone.
void FormConfiguracio::restart(bool busyPointer)
{
    if (busyPointer)
        setBusyPointer(true);
    Tanca_Formularis();
    // Tanca_Formularis leaves the main window open, so it is unloaded separately; at the first
    // start it may not be loaded at all.
    if (Form *main = loadedWindow("FormMDI"))
        main->unloadForm(vbFormCode);
    setBusyPointer(false);
    // Looked up before this window is unloaded and kept in a local, so the decision below needs no
    // member of the window and reflects the state before it closed.
    const bool selectionWaiting = loadedWindow("FormSeleccio") != nullptr;
    unloadForm();
    // A selection that was already loaded resumes by itself, and showing it here would open it a
    // second time. Otherwise it is fetched from the registry and shown, if the registry has one.
    if (!selectionWaiting)
        if (Form *selection = registeredWindow(QStringLiteral("FormSeleccio")))
            selection->showModal();
}

} // namespace shell
