// The expense and income accounts register window: seven group options choose
// the table; the list keeps each account's number; a new account is marked
// "ALTA" in the read-only number box; the main window stays unlocked.
#pragma once

#include "registers/register_window.h"

#include <array>

class QRadioButton;

namespace forms {
class ComboBox;
}

namespace registers {

struct AccountGroupOption;

class formComptes : public RegisterWindow {
    Q_OBJECT
public:
    formComptes();

    void OMPLE_LLISTA() override;
    // Shows the account of the selected line (the first when none is), by its number.
    void MUESTRA_DADES() override;

    void Modifica_Registre() override;
    void Alta_Registre() override;
    void Graba_Registre() override;
    void Esborra_Registre() override;
    void Activa_Edicio();
    void Desactiva_Edicio();

protected:
    std::vector<shell::ListItem> readLines(const store::YearContext &ctx) override;
    void Posa_Textos() override;
    void enterBrowse() override;
    void dropEdit() override { Desactiva_Edicio(); }

private:
    void buildDetail(QGroupBox *frame);
    void buildOptions(int width);
    void wireControls();
    const AccountGroupOption *group() const;
    QString Titol_Grup() const;
    void Neteja_Opcions();
    bool Prepara_Alta();
    void dropEditByEscape();
    void fillClassifications(const store::YearContext &ctx);

    int m_group = -1; // the selected option; -1 for none
    bool m_escapeDroppedEdit = false; // the Esc that dropped an edit is still held
    QLabel *lblTitolComptes = nullptr;
    QLabel *lblinfo1 = nullptr;
    forms::ListBox *ListComptes = nullptr;
    QGroupBox *SSPanel2 = nullptr;
    std::array<QRadioButton *, 7> OpData {}; // OpData0 ... OpData6 (the sixth is named OPData5)
    QLineEdit *txtcompte = nullptr;
    QLineEdit *txtGrup = nullptr;
    QLineEdit *txtdescripcio = nullptr;
    forms::ComboBox *ComboExplotacio = nullptr;
    QLabel *lblCompte = nullptr;
    QLabel *lblDescripcio = nullptr;
    QLabel *lblExplotacio = nullptr;
    QLabel *lblGrup = nullptr;
};

} // namespace registers
