// FormLLibres: the books window, shown modally from the main window (F9).
// Five tabs of choices (expense books, the issued book, disbursements,
// reports and extracts, listings) over shared choices: the print date, the
// destination and a progress bar. Each command button runs its command
// through one frame (runCommand).
#pragma once

#include "platform/forms/form.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace forms {
class ComboBox;
class DatePicker;
class TabStrip;
}

namespace report {
class Crystal;
}

namespace books {

struct ExtractRequest;

class FormLLibres : public forms::Form {
    Q_OBJECT
public:
    FormLLibres();

    QToolBar *Toolbar1;
    QLabel *lbl_titulo_gral, *lblinfo1, *Image1;
    forms::TabStrip *TabStrip1;

    // Tab 1: expense and investment books.
    QFrame *Frame1;
    QLabel *label_tit_gastos, *lbl_gastos_desde, *lbl_gastos_hasta;
    QRadioButton *Opct1, *Opct2, *Opct3, *OpIRPFpro;
    QGroupBox *Frame_gastos_series;
    QRadioButton *op_series_todas, *Op_series_normales, *Op_series_abonos, *Op_series_rectificativas,
        *Op_series_Intracomunitarias, *Op_series_Canarias;
    forms::ComboBox *OpInici, *OpFinal;
    QPushButton *btnIVAs_simpli;

    // Tab 2: the issued-invoice book.
    QFrame *Frame2;
    QLabel *label_tit_ventas, *lbl_ventas_desde, *lbl_ventas_hasta;
    QGroupBox *Frame_ventas_series, *FrameIRPF;
    QRadioButton *op_series_todas_ventas, *Op_series_normales_ventas, *Op_series_abonos_ventas,
        *Op_series_rectificativas_ventas, *Op_series_Intracomunitarias_Ventas, *Op_series_Canarias_Ventas;
    QCheckBox *OpLibroIRPF;
    forms::ComboBox *OpiniciR, *OpFinalR;
    QPushButton *btn_llibre_IVAr;

    // Tab 3: provisions and disbursements.
    QFrame *FrameSuplidos;
    QLabel *lblSuplidos, *lblSuplidosDesde, *lblSuplidosHasta;
    forms::ComboBox *OpIniciS, *OpFinalS;
    QPushButton *btnSuplidos;

    // Tab 4: reports and extracts.
    QFrame *Frame3;
    QLabel *lbl_informes_explotacion, *lbl_informes_otros, *lbl_informes_desde, *lbl_informes_hasta;
    forms::ComboBox *OpIniciE, *OpFinalE;
    QRadioButton *OpE1, *OpE2, *OpE3;
    QPushButton *btnPiG, *btnSaldos, *btn500;

    // Tab 5: listings.
    QFrame *Frame4;
    QLabel *lbl_informes_clientes, *lbl_informes_proveedores, *lbl_informes_extracto;
    QRadioButton *Opclidom, *Opclicon, *OpProdom, *OpProCon;
    QRadioButton *OpExt1, *OpExt2, *OpExt3, *OpExt4;
    QGroupBox *FrameExtCli, *FrameExtPro;
    QRadioButton *OpCliMayor, *OpCliFac, *OpProMayor, *OpProFac;
    forms::ComboBox *CmbClients, *CmbProveidors;
    QToolButton *Toolbar2, *Toolbar3;
    QPushButton *btnLListatClients, *btnLListatProv, *btnMajorPro;

    // Shared by every tab.
    QGroupBox *Frame_fecha_impresion;
    QLabel *lbl_fecha_impresion;
    forms::DatePicker *data_fecha_impresion;
    QRadioButton *OPprinter, *OpWindow;
    QProgressBar *Prog;

    void Posa_Textos();
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Proveidors();

    // A month pair's check: a first month after the last shows 6142 and
    // answers false.
    bool monthRangeChecked(const forms::ComboBox *first, const forms::ComboBox *last);
    // The month number (item data) and the name of a list's selected month.
    static int selectedMonth(const forms::ComboBox *list);
    static QString selectedMonthName(const forms::ComboBox *list);

    // What a command gives the frame: its check, the data and report setting
    // (template, data files, formulas, moving Prog), and its window title.
    struct Command {
        std::function<bool()> check;
        int firstProgress = 10;
        std::function<void(report::Crystal &)> build;
        int title = 0; // string of the report window's title
        QString titleText; // a fixed title, in place of the string, when set
        bool marginsOnScreen = false; // margins set for the screen as well as the printer
    };
    // The frame every command follows: check, progress, reset of the report
    // control, window disabled, build, printer check, title, destination,
    // margins, run, window restored. A failure is told and the window restored.
    void runCommand(const Command &command);

    void btn_llibre_IVAr_Click();
    // Tab 4: the profit and loss by level, and the balance of accounts.
    void btnPiG_Click();
    void btnSaldos_Click();
    void btnIVAs_simpli_Click();
    void btnSuplidos_Click();
    // The declaration of operations with third parties (tab 4).
    void btn500_Click();
    // Tab 5: the customer and supplier listings.
    void btnLListatClients_Click();
    void btnLListatProv_Click();
    // Tab 5: the extract of the chosen kind.
    void btnMajorPro_Click();
    void LLISTA_EXTRACTE_Clients();
    void LLISTA_EXTRACTE_Proveidors();
    void LLISTA_EXTRACTE_Despeses();
    void LLISTA_EXTRACTE_Ingressos();

protected:
    void onLoad() override;

private:
    // FormLLibres_layout.cpp: the controls, in their typing order.
    void buildHeader();
    void buildExpensesTab();
    void buildIssuedTab();
    void buildDisbursementsTab();
    void buildReportsTab();
    void buildListingsTab();
    void buildSharedChoices();
    void wireEvents();

    void Toolbar1_ButtonClick(const QString &key);
    void TabStrip1_Click();
    void extractSubjectClick(QRadioButton *subject);
    void restoreAfterCommand();
    void fillMonths();
    void GENERA_LLIBRE_Rebudes(bool bIVA, bool bInversiones);
    void printExtract(const ExtractRequest &request);
};

void registerWindows();

} // namespace books
