// FormConfiguracio: the settings window, seven tabs each with its own apply:
// the decimal key, the language, the window mode, the billing documents
// (switch, template, copies, next numbers, the company's data for
// documents), treasury, the report margins, and the intra-community
// classification with messaging. Shown modally from the main window, and
// at the first start before anything else; loaded afresh at every showing.
//
// The company's tabs work on the open company; at the first start no
// company is open and they are disabled.
#pragma once

#include "platform/forms/form.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;

namespace forms {
class ComboBox;
}

namespace shell {

class FormConfiguracio : public forms::Form {
    Q_OBJECT
public:
    FormConfiguracio();

    int Resposta = 0;

    void Posa_Textos();
    // Selects the tab of that key and brings its frame to the front.
    void selectTab(const QString &key);
    QString selectedTab() const;

    // Unloads every open window but the main window, this one and the company selection.
    void Tanca_Formularis();

protected:
    void onLoad() override;
    void onActivate() override;

private:
    friend struct FormConfiguracioTesting; // tests see which frame is in front

    // The frame in front.
    QGroupBox *frontFrame() const;

    // Controls, by their names.
    QTabBar *Tabula; // tab keys "nums", "idioma", "pantallas", "cfg_fras", "tesoreria", "impresora", "Otras"

    QGroupBox *Frame_nums;
    QLabel *Label1;
    QRadioButton *OpComa;
    QLabel *lbl_Coma;
    QRadioButton *OpPunt;
    QLabel *lbl_Punt;
    QLabel *Label2;
    QPushButton *btnAplicarFormatoNums;

    QGroupBox *Frame_idioma;
    QLabel *txtIdioma;
    QRadioButton *OpEsp;
    QRadioButton *OpCat;
    QPushButton *btn_aplica_Idioma;

    QGroupBox *Frame_Pantallas;
    QRadioButton *OpPantallas_Clasico;
    QLabel *txtPantallas_Clasico;
    QRadioButton *OpPantallas_Maximizar;
    QLabel *txtPantallas_Maximizar;
    QPushButton *btnPantallas_aplicar;

    QGroupBox *Frame_Facturacion;
    QGroupBox *Frame7;
    QCheckBox *chkFACTURACION;
    QLabel *Label15;
    forms::ComboBox *CmbFacturacion_documentos;
    QLabel *Label17;
    forms::ComboBox *cmbCopies;
    QPushButton *btnAplicaFacturacionConfiguracion;
    QGroupBox *Frame2;
    QLabel *Label12;
    QLabel *Label13;
    QLabel *Label14;
    QLabel *lblFacturacion_NumAlbaranes;
    QLineEdit *txtFacturacion_NumFacturas;
    QLineEdit *txtFacturacion_NumPresupuestos;
    QLineEdit *txtFacturacion_NumProformas;
    QLineEdit *txtFacturacion_NumAlbaranes;
    QPushButton *btnAplicaFacturacionNumeracion;
    QGroupBox *Frame1;
    QLabel *lblFacturacion_Comercial;
    QLabel *lblFacturacion_RazonSocial;
    QLabel *lblFacturacion_Nif;
    QLabel *lblFacturacion_Domicilio;
    QLabel *lblFacturacion_Poblacion;
    QLabel *lblFacturacion_CP;
    QLabel *lblFacturacion_Telefono;
    QLabel *lblFacturacion_Fax;
    QLabel *lblFacturacion_Texto;
    QLineEdit *txtFacturacion_Comercial;
    QLineEdit *txtFacturacion_RazonSocial;
    QLineEdit *txtFacturacion_Nif;
    QLineEdit *txtFacturacion_Domicilio;
    QLineEdit *txtFacturacion_Poblacion;
    QLineEdit *txtFacturacion_CP;
    QLineEdit *txtFacturacion_Telefono;
    QLineEdit *txtFacturacion_Fax;
    QLineEdit *txtFacturacion_Texto;
    QPushButton *btnFacturacionGuardar;

    QGroupBox *Frame_Tesoreria;
    QLabel *lblTesoreria;
    QRadioButton *OpTesoreria_SI;
    QRadioButton *OpTesoreria_NO;
    QPushButton *btnTesoreria_aplicar;

    QGroupBox *Frame_Impresora;
    QLabel *Label16;
    QGroupBox *Frame_Printer_Left;
    QGroupBox *Frame_Printer_Right;
    QGroupBox *Frame_Printer_Top;
    QGroupBox *Frame_Printer_Bottom;
    QSlider *Sl_Printer_Left;
    QSlider *Sl_Printer_Right;
    QSlider *Sl_Printer_top;
    QSlider *Sl_Printer_Bottom;
    QLineEdit *txt_Printer_Left;
    QLineEdit *txt_Printer_Right;
    QLineEdit *txt_Printer_Top;
    QLineEdit *txt_Printer_Bottom;
    QPushButton *btn_Aplica_impresora;

    QGroupBox *Frame_Otras;
    QLabel *lblIntra;
    QRadioButton *OpIntraSi;
    QRadioButton *OpIntraNo;
    QPushButton *btnIntra;
    QLabel *lbl_mens;
    QRadioButton *OpMensajeriaSI;
    QRadioButton *OpMensajeriaNO;
    QPushButton *btnMensajeria;

    QPushButton *btnCancelar;

    void buildNumsTab();
    void buildLanguageTab();
    void buildScreensTab();
    void buildBillingTab();
    void buildTreasuryTab();
    void buildPrinterTab();
    void buildOthersTab();
    void wireApplies();
    // The question of an apply; the answer is kept in Resposta.
    bool asks(int message);
    void btnAplicarFormatoNums_Click();
    void btn_aplica_Idioma_Click();
    void btnPantallas_aplicar_Click();
    void btn_Aplica_impresora_Click();
    void btnMensajeria_Click();
    void btnCancelar_Click();
    void btnAplicaFacturacionConfiguracion_Click();
    void btnAplicaFacturacionNumeracion_Click();
    void btnFacturacionGuardar_Click();
    void btnTesoreria_aplicar_Click();
    void btnIntra_Click();
    void loadCompanyTabs();
    void enableCompanyTabs();
    void Tabula_Click();

    // The closing actions of the applies.
    void closeOthers();
    void restart(bool busyPointer);
    // The number boxes in the order the numbering apply checks them.
    std::array<QLineEdit *, 4> numberBoxes() const;
    // The nine company-data boxes in the order of fact_da.tos.
    std::array<QLineEdit *, 9> documentDataBoxes() const;

    bool m_firstRun = false;
    std::array<QGroupBox *, 7> m_frames {};
};

} // namespace shell
