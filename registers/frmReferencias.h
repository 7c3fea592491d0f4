// The product references register window (table Referencias of fact.mdb).
#pragma once

#include "registers/register_frame.h"

class QPlainTextEdit;

namespace registers {

// Overrides the record steps of RegisterFrame; the rules for the stored data lie in the functions
// of references.h.
class frmReferencias : public RegisterFrame {
    Q_OBJECT
public:
    frmReferencias();

protected:
    std::vector<shell::ListItem> readLines(const store::YearContext &ctx) override;
    // False when no reference has the key.
    bool showRecord(const store::YearContext &ctx, qint32 key) override;
    void clearDetail() override;
    // Empty when the price cannot be read, as opposed to a result that carries a refusal.
    std::optional<SaveResult> saveRecord(const store::YearContext &ctx, bool isNew) override;
    DeleteResult deleteRecord(const store::YearContext &ctx, qint32 key) override;
    QList<QWidget *> detailFields() const override;
    // Goes with txtReferencia, which the constructor registers as the name field.
    int emptyNameMessage() const override { return 7000; }
    int deleteQuestion() const override { return 6999; }
    void Posa_Textos() override;

private:
    QLabel *lblTesoreria = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    forms::ListBox *ListReferencias = nullptr;
    // Shows the key only; a save uses m_key.
    QLineEdit *txtId = nullptr;
    QLineEdit *txtReferencia = nullptr;
    QPlainTextEdit *txtDescripcion = nullptr;
    QLineEdit *txtPrecio = nullptr;
    QLabel *lblReferencia = nullptr;
    QLabel *lblDescripcion = nullptr;
    QLabel *lblPrecio = nullptr;
};

} // namespace registers
