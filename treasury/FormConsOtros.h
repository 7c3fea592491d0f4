// The query of the other movements of the open year: filtered by a date
// range, an amount comparison and a counter-account; from its list an entry
// is reopened in the entry window or deleted with its movements.
#pragma once

#include "platform/forms/form.h"
#include "treasury/other_movements.h"

#include <vector>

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

protected:
    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onResize() override;

private:
    QAction *button(const QString &key) const;
    void build();
    void wireEvents();
    void Posa_Textos();
    void Capcalera_Grid();
    // What the filters ask for.
    OtherMovementsFilter filter() const;
    // The movements found listed; false, the header alone, for none.
    bool showMovements(const std::vector<OtherMovement> &found);

    QLabel *lbl_titulo_gral = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lbldesde = nullptr;
    QLabel *lblfinsa = nullptr;
    QLabel *lblimport = nullptr;
    QLabel *lblCuenta = nullptr;
    forms::DatePicker *Dtdata1 = nullptr;
    forms::DatePicker *Dtdata2 = nullptr;
    QToolButton *Toolbar6 = nullptr;
    QToolButton *Toolbar3 = nullptr;
    QToolButton *Toolbar4 = nullptr;
    QToolButton *ToolbarCuenta = nullptr;
    forms::ComboBox *cmbOperacio = nullptr;
    forms::ComboBox *CmbCuenta = nullptr;
    QLineEdit *txtImport = nullptr;
    forms::FlexGrid *ListRegistres = nullptr;
    QToolBar *Toolbar5 = nullptr;
    QString m_lastError; // what the last search said it could not read; "" when nothing
};

} // namespace treasury
