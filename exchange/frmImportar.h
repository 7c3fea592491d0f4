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
    void buildHeader();
    void buildExportPage();
    void buildImportPage();
    void wireExportOptions();
    void wireImportOptions();
    void wireCommands();
    void Toolbar1_ButtonClick(const QString &key);
    void TabStrip1_Click();
    void btnBuscaExp_Click();
    void btnBuscaImp_Click();
    void btn_Exporta_Click();
    void btn_Importa_Click();
    // Whether no other program keeps the import from going on (an import of
    // everything beside another program with a year open, or a year away):
    // false once the refusal is told.
    bool freeOfOtherPrograms(const ImportChoice &choice);
    // Runs the import of a checked choice; false when it was refused or failed.
    bool importFile(const QString &file, const ImportChoice &choice);
    void addProgress(forms::ListBox *list, const QString &item);

    forms::CommonDialog CommonDialog1;
    QToolBar *Toolbar1 = nullptr;
    forms::TabStrip *TabStrip1 = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    QLabel *lblinfo1 = nullptr;
    QLabel *lblEmpresa = nullptr;
    QLabel *lblExercici = nullptr;

    QFrame *frame_exporta = nullptr;
    QLabel *lbl_tit_exporta = nullptr;
    QLabel *Frame2 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *lblInfoFac1 = nullptr;
    QLineEdit *txtDirExporta = nullptr;
    QPushButton *btnBuscaExp = nullptr;
    QPushButton *btn_Exporta = nullptr;
    QRadioButton *OpExportaTodo = nullptr;
    QRadioButton *OpExportaParcial = nullptr;
    QCheckBox *OpChkClientes = nullptr;
    QCheckBox *OpChkProveedores = nullptr;
    QCheckBox *OpChkCuentas = nullptr;
    forms::ListBox *List_exporta = nullptr;

    QFrame *frame_importa = nullptr;
    QLabel *lbl_tit_importa = nullptr;
    QLabel *Frame1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *lblInfoFac2 = nullptr;
    QLineEdit *txtDirImporta = nullptr;
    QPushButton *btnBuscaImp = nullptr;
    QPushButton *btn_Importa = nullptr;
    forms::ListBox *ListArchivo = nullptr;
    forms::ListBox *List1 = nullptr;
    QRadioButton *OpImportaTodo = nullptr;
    QRadioButton *OpImportaParcial = nullptr;
    QCheckBox *OpChkClientesImporta = nullptr;
    QCheckBox *OpChkProveedoresImporta = nullptr;
    QCheckBox *OpChkCuentasImporta = nullptr;
};

void registerWindows();

} // namespace exchange
