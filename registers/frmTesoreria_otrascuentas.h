// The other accounts register window (table Otras).
#pragma once

#include "registers/register_frame.h"

class QComboBox;

namespace forms {
class ComboBox;
}

class frmTesoreria_otrascuentas : public registers::RegisterFrame {
    Q_OBJECT
public:
    frmTesoreria_otrascuentas();

    QLabel *lblTitulo, *lbl_titulo_gral;
    forms::ListBox *ListCuentas;
    QLineEdit *txtcompte, *txtdescripcio, *txtsaldo;
    forms::ComboBox *CmbActivo_Pasivo;
    QLineEdit *txtGrup, *txtNomGrup;
    QLabel *lblCuenta, *lblDescripcion, *lblSaldo, *lblTipoCuenta, *lblGrupo, *lbl_nom_grup;

protected:
    std::vector<shell::ListItem> readLines(const store::YearContext &ctx) override;
    bool showRecord(const store::YearContext &ctx, qint32 key) override;
    void clearDetail() override;
    std::optional<registers::SaveResult> saveRecord(const store::YearContext &ctx, bool isNew) override;
    registers::DeleteResult deleteRecord(const store::YearContext &ctx, qint32 key) override;
    QList<QWidget *> detailFields() const override;
    int emptyNameMessage() const override { return 6654; }
    int deleteQuestion() const override { return 6663; }
    void Posa_Textos() override;
};
