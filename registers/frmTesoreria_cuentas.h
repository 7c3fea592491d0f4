// The cash and bank accounts register window (table entidades).
#pragma once

#include "registers/register_frame.h"

namespace forms {
class ComboBox;
}

namespace registers {

// Holds no account data beyond what the fields show; each save builds a fresh CashAccount from
// them.
class frmTesoreria_cuentas : public RegisterFrame {
    Q_OBJECT
public:
    frmTesoreria_cuentas();

protected:
    std::vector<shell::ListItem> readLines(const store::YearContext &ctx) override;
    // False when no account has the key.
    bool showRecord(const store::YearContext &ctx, qint32 key) override;
    void clearDetail() override;
    // Empty when the balance cannot be read; a refusal by the register comes back as a result
    // instead.
    std::optional<SaveResult> saveRecord(const store::YearContext &ctx, bool isNew) override;
    DeleteResult deleteRecord(const store::YearContext &ctx, qint32 key) override;
    QList<QWidget *> detailFields() const override;
    int emptyNameMessage() const override { return 6654; }
    int deleteQuestion() const override { return 6663; }
    void Posa_Textos() override;

private:
    QLabel *lblTesoreria = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    forms::ListBox *ListCuentas = nullptr;
    // Shows the key and is not among detailFields.
    QLineEdit *txtId = nullptr;
    QLineEdit *txtcuenta = nullptr;
    QLineEdit *txtccc = nullptr;
    QLineEdit *txtsaldo = nullptr;
    // Item 0 is cash and item 1 banks; the code goes by position, not by the item's text.
    forms::ComboBox *cmb_grupo = nullptr;
    QLabel *lbl_entidad = nullptr;
    QLabel *lbl_Cuenta = nullptr;
    QLabel *lbl_Grupo = nullptr;
    QLabel *lbl_Saldo = nullptr;
};

} // namespace registers
