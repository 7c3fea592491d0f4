// A window used only by the tests: a small register-and-log window with every
// kind of control, written the way the program's windows are written.
#pragma once

#include "platform/forms/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
class Label;
class ListBox;
} // namespace forms

class FormMostra : public forms::Form {
    Q_OBJECT
public:
    explicit FormMostra(forms::WindowKind kind = forms::WindowKind::TopLevel);

    // Controls, by their names.
    QLineEdit *txtBuscaNom;
    forms::ListBox *ListClients;
    QGroupBox *frame;
    QLabel *lblnom;
    QLineEdit *txtnom;
    QLabel *lblimport;
    QLineEdit *txtimport;
    QCheckBox *chkRecEquiv;
    forms::ComboBox *CmbIva;
    QRadioButton *OpFactura;
    QRadioButton *OpAlbaran;
    forms::DatePicker *DtVencimiento;
    forms::Label *lblOrdre;
    QPushButton *btnGrabar;
    forms::FlexGrid *ListRegistres;

    // What the handlers did, for the tests to read.
    int loads = 0;
    int activations = 0;
    int saves = 0;
    int ordreChanges = 0;
    int checkClicks = 0;
    int dateChanges = 0;
    int frameClicks = 0;
    int rate = -1;
    QStringList keyLog; // "down:13", "press:13", "up:13" as the window and txtnom see them

    // Appends one row of the entry log by its style keyword.
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    void Graba();

protected:
    void onLoad() override;
    void onActivate() override;
    void onQueryUnload(bool &Cancel, forms::UnloadMode mode) override;

private:
    void wireFields();
    bool m_keypadPlus = false;
};
