// The product references register window (table Referencias of fact.mdb).
#pragma once

#include "registers/register_frame.h"

class QPlainTextEdit;

class frmReferencias : public registers::RegisterFrame {
    Q_OBJECT
public:
    frmReferencias();

    QLabel *lblTesoreria, *lbl_titulo_gral;
    forms::ListBox *ListReferencias;
    QLineEdit *txtId, *txtReferencia;
    QPlainTextEdit *txtDescripcion;
    QLineEdit *txtPrecio;
    QLabel *lblReferencia, *lblDescripcion, *lblPrecio;

protected:
    std::vector<shell::ListItem> readLines(const store::YearContext &ctx) override;
    bool showRecord(const store::YearContext &ctx, qint32 key) override;
    void clearDetail() override;
    std::optional<registers::SaveResult> saveRecord(const store::YearContext &ctx, bool isNew) override;
    registers::DeleteResult deleteRecord(const store::YearContext &ctx, qint32 key) override;
    QList<QWidget *> detailFields() const override;
    int emptyNameMessage() const override { return 7000; }
    int deleteQuestion() const override { return 6999; }
    void Posa_Textos() override;
};
