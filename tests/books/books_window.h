// The books window's controls as its tests reach them: found by their names,
// the window keeping them private.
#pragma once

#include "books/FormLLibres.h"

#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/tab_strip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace bookstest {

struct BooksControls {
    const books::FormLLibres *window;

    template <class T> T *find(const char *name) const
    {
        T *c = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    QToolBar *Toolbar1 = find<QToolBar>("Toolbar1");
    forms::TabStrip *TabStrip1 = find<forms::TabStrip>("TabStrip1");
    QRadioButton *Opct1 = find<QRadioButton>("Opct1");
    QRadioButton *Opct2 = find<QRadioButton>("Opct2");
    QRadioButton *Opct3 = find<QRadioButton>("Opct3");
    QRadioButton *OpIRPFpro = find<QRadioButton>("OpIRPFpro");
    QRadioButton *op_series_todas = find<QRadioButton>("op_series_todas");
    forms::ComboBox *OpInici = find<forms::ComboBox>("OpInici");
    forms::ComboBox *OpFinal = find<forms::ComboBox>("OpFinal");
    QPushButton *btnIVAs_simpli = find<QPushButton>("btnIVAs_simpli");
    QGroupBox *FrameIRPF = find<QGroupBox>("FrameIRPF");
    QRadioButton *op_series_todas_ventas = find<QRadioButton>("op_series_todas_ventas");
    QRadioButton *Op_series_normales_ventas = find<QRadioButton>("Op_series_normales_ventas");
    QRadioButton *Op_series_abonos_ventas = find<QRadioButton>("Op_series_abonos_ventas");
    QRadioButton *Op_series_rectificativas_ventas = find<QRadioButton>("Op_series_rectificativas_ventas");
    QRadioButton *Op_series_Intracomunitarias_Ventas = find<QRadioButton>("Op_series_Intracomunitarias_Ventas");
    QRadioButton *Op_series_Canarias_Ventas = find<QRadioButton>("Op_series_Canarias_Ventas");
    QCheckBox *OpLibroIRPF = find<QCheckBox>("OpLibroIRPF");
    forms::ComboBox *OpiniciR = find<forms::ComboBox>("OpiniciR");
    forms::ComboBox *OpFinalR = find<forms::ComboBox>("OpFinalR");
    QPushButton *btn_llibre_IVAr = find<QPushButton>("btn_llibre_IVAr");
    forms::ComboBox *OpIniciS = find<forms::ComboBox>("OpIniciS");
    forms::ComboBox *OpFinalS = find<forms::ComboBox>("OpFinalS");
    QPushButton *btnSuplidos = find<QPushButton>("btnSuplidos");
    forms::ComboBox *OpIniciE = find<forms::ComboBox>("OpIniciE");
    forms::ComboBox *OpFinalE = find<forms::ComboBox>("OpFinalE");
    QRadioButton *OpE1 = find<QRadioButton>("OpE1");
    QRadioButton *OpE2 = find<QRadioButton>("OpE2");
    QRadioButton *OpE3 = find<QRadioButton>("OpE3");
    QPushButton *btnPiG = find<QPushButton>("btnPiG");
    QPushButton *btnSaldos = find<QPushButton>("btnSaldos");
    QPushButton *btn500 = find<QPushButton>("btn500");
    QRadioButton *Opclidom = find<QRadioButton>("Opclidom");
    QRadioButton *Opclicon = find<QRadioButton>("Opclicon");
    QRadioButton *OpProdom = find<QRadioButton>("OpProdom");
    QRadioButton *OpExt1 = find<QRadioButton>("OpExt1");
    QRadioButton *OpExt2 = find<QRadioButton>("OpExt2");
    QRadioButton *OpExt3 = find<QRadioButton>("OpExt3");
    QRadioButton *OpExt4 = find<QRadioButton>("OpExt4");
    QGroupBox *FrameExtCli = find<QGroupBox>("FrameExtCli");
    QGroupBox *FrameExtPro = find<QGroupBox>("FrameExtPro");
    QRadioButton *OpCliMayor = find<QRadioButton>("OpCliMayor");
    QRadioButton *OpCliFac = find<QRadioButton>("OpCliFac");
    QRadioButton *OpProMayor = find<QRadioButton>("OpProMayor");
    QRadioButton *OpProFac = find<QRadioButton>("OpProFac");
    forms::ComboBox *CmbClients = find<forms::ComboBox>("CmbClients");
    forms::ComboBox *CmbProveidors = find<forms::ComboBox>("CmbProveidors");
    QToolButton *Toolbar2 = find<QToolButton>("Toolbar2");
    QPushButton *btnLListatClients = find<QPushButton>("btnLListatClients");
    QPushButton *btnLListatProv = find<QPushButton>("btnLListatProv");
    QPushButton *btnMajorPro = find<QPushButton>("btnMajorPro");
    forms::DatePicker *data_fecha_impresion = find<forms::DatePicker>("data_fecha_impresion");
    QRadioButton *OPprinter = find<QRadioButton>("OPprinter");
    QRadioButton *OpWindow = find<QRadioButton>("OpWindow");
    QProgressBar *Prog = find<QProgressBar>("Prog");
};

} // namespace bookstest
