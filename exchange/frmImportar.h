// frmImportar: the exchange window, opened modally from the main window's
// menu. Its export page writes the open year to an exchange file; its import
// page is laid out here and read by the import run.
#pragma once

#include "platform/forms/common_dialog.h"
#include "platform/forms/form.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace forms {
class ListBox;
class TabStrip;
}

namespace exchange {

struct ImportChoice;

class frmImportar : public forms::Form {
    Q_OBJECT
public:
    frmImportar();

    QToolBar *Toolbar1;
    forms::TabStrip *TabStrip1;
    QLabel *lbl_titulo_gral, *lblinfo1, *lblEmpresa, *lblExercici;
    forms::CommonDialog CommonDialog1;

    QFrame *frame_exporta;
    QLabel *lbl_tit_exporta, *Frame2, *Label6, *Label7, *lblInfoFac1;
    QLineEdit *txtDirExporta;
    QPushButton *btnBuscaExp, *btn_Exporta;
    QRadioButton *OpExportaTodo, *OpExportaParcial;
    QCheckBox *OpChkClientes, *OpChkProveedores, *OpChkCuentas;
    forms::ListBox *List_exporta;

    QFrame *frame_importa;
    QLabel *lbl_tit_importa, *Frame1, *Label3, *Label4, *Label8, *lblInfoFac2;
    QLineEdit *txtDirImporta;
    QPushButton *btnBuscaImp, *btn_Importa;
    forms::ListBox *ListArchivo, *List1;
    QRadioButton *OpImportaTodo, *OpImportaParcial;
    QCheckBox *OpChkClientesImporta, *OpChkProveedoresImporta, *OpChkCuentasImporta;

    // What the header of the file chosen for import holds ("ALL", "PAR") and where it came from.
    QString ContingutFitxer, OrigenFitxer;

    void Posa_Textos();
    // Both pages back to where they start.
    void Activa_Opcions();
    // Lists the header of the file in txtDirImporta and presets the import options.
    void Llegeix_Capcalera();
    // Closes every window but the main one and this one; one that refuses
    // stays, at most 25 rounds.
    void Tanca_Formularis();

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void Toolbar1_ButtonClick(const QString &key);
    void TabStrip1_Click();
    void btnBuscaExp_Click();
    void btnBuscaImp_Click();
    void btn_Exporta_Click();
    void btn_Importa_Click();
    // Runs the import of a checked choice; false when it was refused or failed.
    bool importFile(const QString &file, const ImportChoice &choice);
    void addProgress(forms::ListBox *list, const QString &item);
};

void registerWindows();

} // namespace exchange
