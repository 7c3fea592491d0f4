// The books window's controls as its tests reach them: found by their names,
// the window keeping them private.
#pragma once

#include "books/FormLLibres.h"

#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/tab_strip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

namespace bookstest {

// Collects typed pointers to the books window's controls in one step, so that a test can drive
// them without access to private members. Giving the struct a window is enough: each default
// initialiser then looks up one control by type and object name. The lookups happen once, when the
// struct is built, so the controls must already exist by then. The pointers are borrowed from the
// window and are of no use once it is gone.
struct BooksControls {
    // Must stay the first member. Members are initialised in the order they are declared, and
    // every lookup below reads this pointer; a control declared above it would search from a
    // pointer not yet set.
    const books::FormLLibres *window;

    // The template argument and the string both belong to the lookup, so a control renamed or
    // given another class in the window needs the same change here. Member names repeat the object
    // names letter for letter, which makes a mismatch easy to spot.
    QToolBar *Toolbar1 = forms::test::child<QToolBar>(window, "Toolbar1");
    forms::TabStrip *TabStrip1 = forms::test::child<forms::TabStrip>(window, "TabStrip1");
    QRadioButton *Opct1 = forms::test::child<QRadioButton>(window, "Opct1");
    QRadioButton *Opct2 = forms::test::child<QRadioButton>(window, "Opct2");
    QRadioButton *Opct3 = forms::test::child<QRadioButton>(window, "Opct3");
    QRadioButton *OpIRPFpro = forms::test::child<QRadioButton>(window, "OpIRPFpro");
    // Close in name to op_series_todas_ventas below, but a separate control; the suffix is what
    // tells the two groups apart.
    QRadioButton *op_series_todas = forms::test::child<QRadioButton>(window, "op_series_todas");
    forms::ComboBox *OpInici = forms::test::child<forms::ComboBox>(window, "OpInici");
    forms::ComboBox *OpFinal = forms::test::child<forms::ComboBox>(window, "OpFinal");
    QPushButton *btnIVAs_simpli = forms::test::child<QPushButton>(window, "btnIVAs_simpli");
    QGroupBox *FrameIRPF = forms::test::child<QGroupBox>(window, "FrameIRPF");
    QRadioButton *op_series_todas_ventas = forms::test::child<QRadioButton>(window, "op_series_todas_ventas");
    // Starts with a capital, unlike op_series_todas_ventas just above. The object names are not
    // uniform in case, so copy them exactly when adding one.
    QRadioButton *Op_series_normales_ventas = forms::test::child<QRadioButton>(window, "Op_series_normales_ventas");
    QRadioButton *Op_series_abonos_ventas = forms::test::child<QRadioButton>(window, "Op_series_abonos_ventas");
    QRadioButton *Op_series_rectificativas_ventas
        = forms::test::child<QRadioButton>(window, "Op_series_rectificativas_ventas");
    QRadioButton *Op_series_Intracomunitarias_Ventas
        = forms::test::child<QRadioButton>(window, "Op_series_Intracomunitarias_Ventas");
    QRadioButton *Op_series_Canarias_Ventas = forms::test::child<QRadioButton>(window, "Op_series_Canarias_Ventas");
    QCheckBox *OpLibroIRPF = forms::test::child<QCheckBox>(window, "OpLibroIRPF");
    // Spelled with a small i after Op, where OpInici, OpIniciS and OpIniciE have a capital. Making
    // the string match the others would make it a different name.
    forms::ComboBox *OpiniciR = forms::test::child<forms::ComboBox>(window, "OpiniciR");
    forms::ComboBox *OpFinalR = forms::test::child<forms::ComboBox>(window, "OpFinalR");
    QPushButton *btn_llibre_IVAr = forms::test::child<QPushButton>(window, "btn_llibre_IVAr");
    forms::ComboBox *OpIniciS = forms::test::child<forms::ComboBox>(window, "OpIniciS");
    forms::ComboBox *OpFinalS = forms::test::child<forms::ComboBox>(window, "OpFinalS");
    QPushButton *btnSuplidos = forms::test::child<QPushButton>(window, "btnSuplidos");
    forms::ComboBox *OpIniciE = forms::test::child<forms::ComboBox>(window, "OpIniciE");
    forms::ComboBox *OpFinalE = forms::test::child<forms::ComboBox>(window, "OpFinalE");
    QRadioButton *OpE1 = forms::test::child<QRadioButton>(window, "OpE1");
    QRadioButton *OpE2 = forms::test::child<QRadioButton>(window, "OpE2");
    QRadioButton *OpE3 = forms::test::child<QRadioButton>(window, "OpE3");
    QPushButton *btnPiG = forms::test::child<QPushButton>(window, "btnPiG");
    QPushButton *btnSaldos = forms::test::child<QPushButton>(window, "btnSaldos");
    QPushButton *btn500 = forms::test::child<QPushButton>(window, "btn500");
    QRadioButton *Opclidom = forms::test::child<QRadioButton>(window, "Opclidom");
    QRadioButton *Opclicon = forms::test::child<QRadioButton>(window, "Opclicon");
    QRadioButton *OpProdom = forms::test::child<QRadioButton>(window, "OpProdom");
    QRadioButton *OpExt1 = forms::test::child<QRadioButton>(window, "OpExt1");
    QRadioButton *OpExt2 = forms::test::child<QRadioButton>(window, "OpExt2");
    QRadioButton *OpExt3 = forms::test::child<QRadioButton>(window, "OpExt3");
    QRadioButton *OpExt4 = forms::test::child<QRadioButton>(window, "OpExt4");
    QGroupBox *FrameExtCli = forms::test::child<QGroupBox>(window, "FrameExtCli");
    QGroupBox *FrameExtPro = forms::test::child<QGroupBox>(window, "FrameExtPro");
    QRadioButton *OpCliMayor = forms::test::child<QRadioButton>(window, "OpCliMayor");
    QRadioButton *OpCliFac = forms::test::child<QRadioButton>(window, "OpCliFac");
    QRadioButton *OpProMayor = forms::test::child<QRadioButton>(window, "OpProMayor");
    QRadioButton *OpProFac = forms::test::child<QRadioButton>(window, "OpProFac");
    forms::ComboBox *CmbClients = forms::test::child<forms::ComboBox>(window, "CmbClients");
    forms::ComboBox *CmbProveidors = forms::test::child<forms::ComboBox>(window, "CmbProveidors");
    // A QToolButton despite its name, while Toolbar1 is a QToolBar, so the two need different
    // template arguments.
    QToolButton *Toolbar2 = forms::test::child<QToolButton>(window, "Toolbar2");
    QPushButton *btnLListatClients = forms::test::child<QPushButton>(window, "btnLListatClients");
    QPushButton *btnLListatProv = forms::test::child<QPushButton>(window, "btnLListatProv");
    QPushButton *btnMajorPro = forms::test::child<QPushButton>(window, "btnMajorPro");
    // One of the project's own form controls, like TabStrip and ComboBox; the buttons, group boxes
    // and progress bar are plain Qt widgets.
    forms::DatePicker *data_fecha_impresion = forms::test::child<forms::DatePicker>(window, "data_fecha_impresion");
    QRadioButton *OPprinter = forms::test::child<QRadioButton>(window, "OPprinter");
    QRadioButton *OpWindow = forms::test::child<QRadioButton>(window, "OpWindow");
    QProgressBar *Prog = forms::test::child<QProgressBar>(window, "Prog");
};

} // namespace bookstest
