// The customers and suppliers windows, one body: the detail of a party (name,
// address, tax number, contact, opening balance with the treasury module),
// and for customers the surcharge flag and, with the billing module, a
// second tab with the payment terms.
#pragma once

#include "registers/parties.h"
#include "registers/register_frame.h"

#include <map>

class QCheckBox;
class QTabBar;

namespace registers {

class PartyForm : public RegisterFrame {
    Q_OBJECT
protected:
    PartyForm(PartyKind kind, const char *name, const char *list, const char *key, const char *title);

    std::vector<shell::ListItem> readLines(const store::YearContext &ctx) override;
    bool showRecord(const store::YearContext &ctx, qint32 key) override;
    void clearDetail() override;
    std::optional<SaveResult> saveRecord(const store::YearContext &ctx, bool isNew) override;
    DeleteResult deleteRecord(const store::YearContext &ctx, qint32 key) override;
    QList<QWidget *> detailFields() const override;
    QList<QWidget *> editFrames() const override;
    int emptyNameMessage() const override;
    int deleteQuestion() const override;
    void onNeteja() override;
    void Posa_Textos() override;
    void setUp() override;

private:
    bool customers() const { return m_kind == PartyKind::Customer; }
    bool billing() const;
    void buildTabs();
    void buildDetail(QGroupBox *frame, const char *key);
    void buildTerms();
    void wireFields();
    void wireTerms();
    // The tab strip brings the customer data or the payment terms to the front.
    void Tabula_Click();

    // The openings are brought up to what the years before close before
    // one is shown; what cannot be carried is told, the same lag once.
    void carryBeforeShowing(const store::YearContext &ctx);
    // A party being added that the year before closes at something: what it
    // closes it at, named beside its tax number and put in the opening
    // balance the clerk has not typed, for the name and NIF as they stand.
    void showCarriedOpening();
    void clearCarriedOpening();
    // The name and tax number the carried opening was looked up for.
    QString typedParty() const;

    PartyKind m_kind;
    text::Currency m_saldoShown; // the opening balance the shown party was read with
    std::optional<OpeningCarried> m_carried; // a new party's, as shown
    QString m_carriedFor; // typedParty() when it was looked up
    bool m_saldoTyped = false; // the clerk typed the new party's opening balance
    QString m_lagTold; // the last word on openings that may lag
    QLabel *lblTitle = nullptr; // lblClients, lblProveidors
    QLabel *lblinfo1 = nullptr;
    QLineEdit *txtBuscaNom = nullptr;
    std::map<int, QLabel *> lblLabels; // the caption array, by element
    QLineEdit *txtKey = nullptr; // txtClient, txtProv
    QLineEdit *txtnom = nullptr;
    QLineEdit *txtdireccio = nullptr;
    QLineEdit *txtpoblacio = nullptr;
    QLineEdit *txtProvincia = nullptr;
    QLineEdit *txtCP = nullptr;
    QLineEdit *txttelefon = nullptr;
    QLineEdit *txtFax = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLineEdit *txtWeb = nullptr;
    QLineEdit *txtsaldo = nullptr;
    QLineEdit *txtNIF = nullptr;
    QLabel *lbl_Saldo = nullptr;
    QLabel *lblCierreAnterior = nullptr; // what the year before closes a new party at
    // Customers only.
    QCheckBox *chkRecEquiv = nullptr;
    QTabBar *Tabula = nullptr;
    QGroupBox *Frame_Comercial = nullptr;
    QLabel *lblFacturacionFormaPago = nullptr;
    QLabel *lblFacturacionEntidadBancaria = nullptr;
    QLabel *lblFacturacionCuenta = nullptr;
    QLineEdit *txtFacturacionFormadePago = nullptr;
    QLineEdit *txtFacturacionEntidadBancaria = nullptr;
    QLineEdit *txtFacturacionCCC = nullptr;
};

} // namespace registers
