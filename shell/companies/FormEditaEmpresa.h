// FormEditaEmpresa: the open company's data (name, address, town, postal
// number, NIF), its treasury switch, and the open fiscal year's VAT and
// surcharge rates. Two saves: the company save keeps the company and year
// open; the rates save closes every window and goes back to the company
// selection, so the year is opened again with its new rates.
#pragma once

#include "platform/forms/form.h"

#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace shell {

class FormEditaEmpresa : public forms::Form {
    Q_OBJECT
public:
    // The window's height in a shop year, without the rates.
    static constexpr int ShopHeight = 4155;

    FormEditaEmpresa();

    int Resposta = 0;

    void Posa_Textos();
    // A toolbar button by its key: "Guardar", "Deshacer".
    QAction *button(const QString &key) const;
    // The company save: asks, stores the typed data and closes the window.
    void Graba_Empresa();
    // Unloads every other loaded window.
    void Tanca_Formularis();

protected:
    void onLoad() override;

private:
    QToolBar *Toolbar3; // keys "Guardar", "Deshacer"
    QLabel *lbl_nova_empresa;
    QLabel *lblinfo1;
    QLabel *Image2;
    QGroupBox *PanelDades;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label10;
    QLineEdit *txtnom;
    QLineEdit *txtDomicili;
    QLineEdit *txtpoblacio;
    QLineEdit *txtCP;
    QLineEdit *txtNIF;
    QCheckBox *chk_tesoreria;
    QGroupBox *FrameIVA;
    QGroupBox *FrameIVAr;
    QLabel *lblinfIVA;
    QLabel *lblinfRE;
    std::array<QLabel *, 4> labelR {}; // 1 to 3; 0 is not used
    QLineEdit *txtIVA1;
    QLineEdit *txtIVA2;
    QLineEdit *txtIVA3;
    QLineEdit *txtRE1;
    QLineEdit *txtRE2;
    QLineEdit *txtRE3;
    QGroupBox *FrameIVAs;
    QLabel *Label8;
    std::array<QLabel *, 5> labelS {}; // 1 to 4; 0 is not used
    QLineEdit *txtIVAs1;
    QLineEdit *txtIVAs2;
    QLineEdit *txtIVAs3;
    QLineEdit *txtIVAs4;
    QPushButton *btnGuardaIVA;

    void Toolbar3_ButtonClick(const QString &key);
    void btnGuardaIVA_Click();
    // The ten rate boxes in the order of the year's settings file.
    std::array<QLineEdit *, 10> rateBoxes() const;
};

} // namespace shell
