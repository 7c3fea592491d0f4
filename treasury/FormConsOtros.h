// The query of the other movements of the open year: filtered by a date
// range, an amount comparison and a counter-account; from its list an entry
// is reopened in the entry window or deleted with its movements.
#pragma once

#include "platform/forms/form.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
}

namespace treasury {

class FormConsOtros : public forms::Form {
    Q_OBJECT
public:
    FormConsOtros();

    void OMPLE_LLISTA_Comptes();
    // tag names the control that asked: "Dtdata1", "Dtdata2", "txImport" get the focus back.
    void Busca_Registres(const QString &tag);
    void Esborra_Apunt();
    void Tanca_Consulta();
    // Reopens the entry of the current row in the entry window.
    void modifyCurrent();

    QAction *button(const QString &key) const;

    QLabel *lbl_titulo_gral = nullptr, *Label2 = nullptr, *lbldesde = nullptr, *lblfinsa = nullptr;
    QLabel *lblimport = nullptr, *lblCuenta = nullptr;
    forms::DatePicker *Dtdata1 = nullptr, *Dtdata2 = nullptr;
    QToolButton *Toolbar6 = nullptr, *Toolbar3 = nullptr, *Toolbar4 = nullptr, *ToolbarCuenta = nullptr;
    forms::ComboBox *cmbOperacio = nullptr, *CmbCuenta = nullptr;
    QLineEdit *txtImport = nullptr;
    forms::FlexGrid *ListRegistres = nullptr;
    QToolBar *Toolbar5 = nullptr;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    void build();
    void wireEvents();
    void Posa_Textos();
    void Capcalera_Grid();
};

} // namespace treasury
