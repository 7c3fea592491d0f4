// FormSeleccio: the company selection, the program's first window. Its load
// prepares the program (first-run settings, language, configuration
// database, data folder) and lists the companies of the chosen folder; from
// here a company is opened (handing its fiscal years to FormMenu), created
// from the new-company panel, or deleted.
#pragma once

#include "platform/forms/form.h"
#include "shell/settings/settings_files.h"

#include <filesystem>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace forms {
class ComboBox;
class ListBox;
} // namespace forms

namespace shell {

class FormSeleccio : public forms::Form {
    Q_OBJECT
public:
    FormSeleccio();

    // The data root of the folder chosen in txtUnitat; empty when it names no absolute folder.
    std::filesystem::path dataRoot() const;

protected:
    void onLoad() override;
    void onActivate() override;
    void onQueryUnload(bool &Cancel, forms::UnloadMode mode) override;
    void onUnload(bool &Cancel) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *label_titol;
    QLabel *lblunitat;
    forms::ComboBox *txtUnitat; // the folder that holds Kestlo/LLibres
    QToolBar *Toolbar1; // keys "Nuevo", "Abrir", "eliminar", "Ayuda", "Sortir"
    QGroupBox *FrameEmpresas;
    QLabel *Label5;
    forms::ListBox *ListEmpreses;
    QGroupBox *PanelDades;
    QToolBar *Toolbar3; // keys "Guardar", "Ajuda3", "Deshacer"
    QGroupBox *Frame4;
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
    QLabel *lblVersio;

    void buildCompanyList();
    void buildNewCompanyPanel();
    // A toolbar button by its key; nullptr for an unknown key.
    static QAction *button(QToolBar *bar, const QString &key);
    void wireEvents();
    void Posa_Textos();
    void OMPLE_LLISTA_Empreses();
    void Obre_Empresa();
    void Nova_Empresa();
    void Alta_Empresa();
    void Cancela_Alta();
    void Elimina_Empresa();
    void Ajuda();
    void toolbar1Click(QAction *button);
    void toolbar3Click(QAction *button);
    void setDataFolder(const std::filesystem::path &folder);
    void closeByUser(forms::UnloadMode mode);

    std::vector<CompanyEntry> m_companies; // one a line of ListEmpreses
    bool m_opening = false; // Obre_Empresa is running (the fiscal-year window may be waiting in it)
};

} // namespace shell
