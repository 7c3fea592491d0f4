// The cash and bank accounts register window (table entidades).
#pragma once

#include "registers/register_frame.h"

namespace forms {
class ComboBox;
}

class frmTesoreria_cuentas : public registers::RegisterFrame {
    Q_OBJECT
public:
    frmTesoreria_cuentas();

    QLabel *lblTesoreria, *lbl_titulo_gral;
    forms::ListBox *ListCuentas;
    QLineEdit *txtId, *txtcuenta, *txtccc, *txtsaldo;
    forms::ComboBox *cmb_grupo;
    QLabel *lbl_entidad, *lbl_Cuenta, *lbl_Grupo, *lbl_Saldo;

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
