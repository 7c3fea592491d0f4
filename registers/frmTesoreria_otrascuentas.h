// The other accounts register window (table Otras).
#pragma once

#include "registers/register_frame.h"

class QComboBox;

namespace forms {
class ComboBox;
}

namespace registers {

// Fills in the steps RegisterFrame leaves to each register, for accounts identified by their
// qint32 number. Each data hook is handed the year context, so the window declares no copy of it,
// nor a field for the current key.
class frmTesoreria_otrascuentas : public RegisterFrame {
    Q_OBJECT
public:
    frmTesoreria_otrascuentas();

protected:
    std::vector<shell::ListItem> readLines(const store::YearContext &ctx) override;
    bool showRecord(const store::YearContext &ctx, qint32 key) override;
    void clearDetail() override;
    std::optional<SaveResult> saveRecord(const store::YearContext &ctx, bool isNew) override;
    DeleteResult deleteRecord(const store::YearContext &ctx, qint32 key) override;
    QList<QWidget *> detailFields() const override;
    // The same number saveOtherAccount() refuses an empty NomCompte with, so change both together.
    int emptyNameMessage() const override { return 6654; }
    int deleteQuestion() const override { return 6663; }
    void Posa_Textos() override;

private:
    // The widget pointers start null, so nothing may use one before it has been assigned.
    QLabel *lblTitulo = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    forms::ListBox *ListCuentas = nullptr;
    QLineEdit *txtcompte = nullptr;
    QLineEdit *txtdescripcio = nullptr;
    QLineEdit *txtsaldo = nullptr;
    forms::ComboBox *CmbActivo_Pasivo = nullptr;
    QLineEdit *txtGrup = nullptr;
    QLineEdit *txtNomGrup = nullptr;
    QLabel *lblCuenta = nullptr;
    QLabel *lblDescripcion = nullptr;
    QLabel *lblSaldo = nullptr;
    QLabel *lblTipoCuenta = nullptr;
    QLabel *lblGrupo = nullptr;
    QLabel *lbl_nom_grup = nullptr;
};

} // namespace registers
