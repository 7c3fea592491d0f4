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
enum class Listed;

class FormLLibres : public forms::Form {
    Q_OBJECT
public:
    FormLLibres();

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
    void runListing(Listed who, bool addresses);

    // The controls, by their names; tests find them by those names.
    QToolBar *Toolbar1 = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    QLabel *lblinfo1 = nullptr;
    QLabel *Image1 = nullptr;
    forms::TabStrip *TabStrip1 = nullptr;

    // Tab 1: expense and investment books.
    QFrame *Frame1 = nullptr;
    QLabel *label_tit_gastos = nullptr;
    QLabel *lbl_gastos_desde = nullptr;
    QLabel *lbl_gastos_hasta = nullptr;
    QRadioButton *Opct1 = nullptr;
    QRadioButton *Opct2 = nullptr;
    QRadioButton *Opct3 = nullptr;
    QRadioButton *OpIRPFpro = nullptr;
    QGroupBox *Frame_gastos_series = nullptr;
    QRadioButton *op_series_todas = nullptr;
    QRadioButton *Op_series_normales = nullptr;
    QRadioButton *Op_series_abonos = nullptr;
    QRadioButton *Op_series_rectificativas = nullptr;
    QRadioButton *Op_series_Intracomunitarias = nullptr;
    QRadioButton *Op_series_Canarias = nullptr;
    forms::ComboBox *OpInici = nullptr;
    forms::ComboBox *OpFinal = nullptr;
    QPushButton *btnIVAs_simpli = nullptr;

    // Tab 2: the issued-invoice book.
    QFrame *Frame2 = nullptr;
    QLabel *label_tit_ventas = nullptr;
    QLabel *lbl_ventas_desde = nullptr;
    QLabel *lbl_ventas_hasta = nullptr;
    QGroupBox *Frame_ventas_series = nullptr;
    QGroupBox *FrameIRPF = nullptr;
    QRadioButton *op_series_todas_ventas = nullptr;
    QRadioButton *Op_series_normales_ventas = nullptr;
    QRadioButton *Op_series_abonos_ventas = nullptr;
    QRadioButton *Op_series_rectificativas_ventas = nullptr;
    QRadioButton *Op_series_Intracomunitarias_Ventas = nullptr;
    QRadioButton *Op_series_Canarias_Ventas = nullptr;
    QCheckBox *OpLibroIRPF = nullptr;
    forms::ComboBox *OpiniciR = nullptr;
    forms::ComboBox *OpFinalR = nullptr;
    QPushButton *btn_llibre_IVAr = nullptr;

    // Tab 3: provisions and disbursements.
    QFrame *FrameSuplidos = nullptr;
    QLabel *lblSuplidos = nullptr;
    QLabel *lblSuplidosDesde = nullptr;
    QLabel *lblSuplidosHasta = nullptr;
    forms::ComboBox *OpIniciS = nullptr;
    forms::ComboBox *OpFinalS = nullptr;
    QPushButton *btnSuplidos = nullptr;

    // Tab 4: reports and extracts.
    QFrame *Frame3 = nullptr;
    QLabel *lbl_informes_explotacion = nullptr;
    QLabel *lbl_informes_otros = nullptr;
    QLabel *lbl_informes_desde = nullptr;
    QLabel *lbl_informes_hasta = nullptr;
    forms::ComboBox *OpIniciE = nullptr;
    forms::ComboBox *OpFinalE = nullptr;
    QRadioButton *OpE1 = nullptr;
    QRadioButton *OpE2 = nullptr;
    QRadioButton *OpE3 = nullptr;
    QPushButton *btnPiG = nullptr;
    QPushButton *btnSaldos = nullptr;
    QPushButton *btn500 = nullptr;

    // Tab 5: listings.
    QFrame *Frame4 = nullptr;
    QLabel *lbl_informes_clientes = nullptr;
    QLabel *lbl_informes_proveedores = nullptr;
    QLabel *lbl_informes_extracto = nullptr;
    QRadioButton *Opclidom = nullptr;
    QRadioButton *Opclicon = nullptr;
    QRadioButton *OpProdom = nullptr;
    QRadioButton *OpProCon = nullptr;
    QRadioButton *OpExt1 = nullptr;
    QRadioButton *OpExt2 = nullptr;
    QRadioButton *OpExt3 = nullptr;
    QRadioButton *OpExt4 = nullptr;
    QGroupBox *FrameExtCli = nullptr;
    QGroupBox *FrameExtPro = nullptr;
    QRadioButton *OpCliMayor = nullptr;
    QRadioButton *OpCliFac = nullptr;
    QRadioButton *OpProMayor = nullptr;
    QRadioButton *OpProFac = nullptr;
    forms::ComboBox *CmbClients = nullptr;
    forms::ComboBox *CmbProveidors = nullptr;
    QToolButton *Toolbar2 = nullptr;
    QToolButton *Toolbar3 = nullptr;
    QPushButton *btnLListatClients = nullptr;
    QPushButton *btnLListatProv = nullptr;
    QPushButton *btnMajorPro = nullptr;

    // Shared by every tab.
    QGroupBox *Frame_fecha_impresion = nullptr;
    QLabel *lbl_fecha_impresion = nullptr;
    forms::DatePicker *data_fecha_impresion = nullptr;
    QRadioButton *OPprinter = nullptr;
    QRadioButton *OpWindow = nullptr;
    QProgressBar *Prog = nullptr;
};

void registerWindows();

} // namespace books
