// The fiscal-year window: the open company's fiscal years, between company
// selection and the main window. From here a year is opened, created (the
// new-year panel FrameAlta with its rates) or deleted, and the user goes back
// to company selection. Opening a company fills ListExercicis, hides
// FrameAlta and shows the window modally.
#pragma once

#include "platform/forms/form.h"

#include <array>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace forms {
class ComboBox;
class ListBox;
} // namespace forms

namespace shell {
struct NewYear;
struct SettledInvoice;
struct YearDeletion;
} // namespace shell

namespace shell {

class FormMenu : public forms::Form {
    Q_OBJECT
public:
    FormMenu();

    void Posa_Textos();

protected:
    void onLoad() override;
    void onActivate() override;

private:
    QToolBar *Toolbar3; // "Nuevo", "Abrir", "Eliminar", "Ayuda", "Cancela"
    QLabel *lbl_titol;
    std::array<QLabel *, 2> Label5 {}; // "Empresa: ", "Nif: "
    QLabel *lblEmpresa;
    QLabel *lblNIF;
    QLabel *lblsit;
    QLabel *lblDirectori;
    QGroupBox *frm_infoexercicis;
    forms::ListBox *ListExercicis; // one entry a year, as the year list holds them
    QLabel *lbl_infoexercicis;
    QLabel *lblVersio;

    // The new-year panel.
    QGroupBox *FrameAlta;
    QToolBar *Toolbar1; // "Guardar", "Cancela"
    QLabel *lbl_titol_nou;
    QLabel *lblExercici;
    QLineEdit *txtExercici;
    QWidget *UpDown;
    QToolButton *UpDownUp;
    QToolButton *UpDownDown;
    QGroupBox *FrameTipus;
    QRadioButton *Option1; // a business that issues invoices
    QRadioButton *OpBotiga; // a shop that records tickets
    QLabel *lblINFO;
    QGroupBox *FrameIVAr;
    QLabel *lblinfIVA;
    QLabel *lblinfRE;
    // The captions of output rates A, B, C.
    QLabel *Label3;
    QLabel *Label2;
    QLabel *Label1;
    QLineEdit *txtIVA1;
    QLineEdit *txtIVA2;
    QLineEdit *txtIVA3;
    QLineEdit *txtRE1;
    QLineEdit *txtRE2;
    QLineEdit *txtRE3;
    QGroupBox *FrameIVAs;
    QLabel *Label4;
    std::array<QLabel *, 4> Label8 {}; // (0), (3), (2), (1): input rates A, B, C, D
    QLineEdit *txtIVAs1;
    QLineEdit *txtIVAs2;
    QLineEdit *txtIVAs3;
    QLineEdit *txtIVAs4;
    QLabel *lblmoneda;
    forms::ComboBox *cmbMoneda;

    // A toolbar button by its key.
    QAction *button(QToolBar *bar, const QString &key) const;
    void Toolbar3_ButtonClick(const QString &key);
    void Toolbar1_ButtonClick(const QString &key);

    void buildYearList();
    void buildNewYearPanel();
    void buildRateFrames();
    void wireEvents();
    void wireRateBoxes();
    std::array<QLineEdit *, 10> rateBoxes() const;
    NewYear panelYear() const;
    void fillYears();

    void Nou_Exercici();
    void IVA_Defecte();
    void Alta_Exercici();
    void Obre_Exercici();
    bool restoreSettings(const QString &year);
    void Elimina_Exercici();
    // A year away: what letting it go takes and leaves, asked (default No), and done at the user's word.
    void letGo(const QString &year);
    // What became of a deletion, told in the interface language.
    void tellDeletion(const QString &year, const YearDeletion &deletion);
    // The refusal of a year whose treasury settled other years' invoices, naming them.
    void tellSettled(const QString &year, const std::vector<SettledInvoice> &settled);
    void tellSettledElsewhere(const QString &year, const std::vector<SettledInvoice> &settled);
    void backToCompanySelection();
    void stepYear(int by);

    QString m_versionCaption;
    bool m_opening = false; // Obre_Exercici is running
};

} // namespace shell
