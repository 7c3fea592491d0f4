// The customers and suppliers windows, one body: the detail of a party (name,
// address, tax number, contact, opening balance with the treasury module),
// and for customers the surcharge flag and, with the billing module, a
// second tab with the payment terms.
#pragma once

#include "registers/parties.h"
#include "registers/register_frame.h"

#include <QStringList>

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
    void onActivate() override;
    void onComeBack() override;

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

    // The openings are brought up to what the years before close: what the
    // carry tells that was not told yet, to be shown (a word that stands, a
    // move no carry can take across, once while it stands; a year before
    // that cannot be read, once until it can).
    QStringList carryOpenings(const store::YearContext &ctx);
    // The same before a party is shown, without a word: a box then would
    // take the keyboard from the click or the keys that led here. What it
    // tells waits for the window's opening or coming back; where it told
    // anything (a party it took in among it) the list is read again, so she
    // shows there.
    void carryBeforeShowing(const store::YearContext &ctx);
    // As the window opens or is come back to: the openings carried, and what
    // the carries tell since it last spoke said, once.
    void sayOpeningsWord();
    // A party being added: where the register has her name already, that is
    // said before any question, naming the party and how to get on; else
    // what the year before closes her at, named beside her tax number and
    // put in the opening balance the clerk has not typed, for the name and
    // NIF as they stand; where it sums several parties of that year, the
    // clerk says which she is. The close offered for a name the register
    // has stays offered for the name typed in its place. Where the carry run
    // first has just taken her into the year, her record is shown in its
    // place. Looked up once for a name and NIF; a save tells again a name
    // the register has.
    enum class Looked { Offered, TakenIn, NameTaken };
    Looked showCarriedOpening(bool saving = false);
    // The party being typed, just taken in by the carry that told told, is
    // shown and said so; false where she is not one just taken in.
    bool showTakenIn(const store::YearContext &ctx, const QStringList &told);
    // Each of the several parties of the year before the opening offered
    // would sum, asked about by name with its close.
    void chooseCarriedOrigins();
    // The parties of this year carrying the year before's close that the new
    // party may be, asked about one by one: false where the clerk says she
    // is one of them, which is shown (nothing is to be saved).
    bool isAnotherParty(const store::YearContext &ctx, const PartyRecord &r);
    // That the name typed is m_takenBy's, and what stays offered.
    void tellNameTaken();
    void clearCarriedOpening();
    // The name and tax number the carried opening was looked up for.
    QString typedParty() const;

    PartyKind m_kind;
    text::Currency m_saldoShown; // the opening balance the shown party was read with
    std::optional<OpeningCarried> m_carried; // a new party's, as shown
    QString m_carriedFor; // typedParty() when it was looked up
    bool m_carriedAsked = false; // the clerk said which of its several parties she is
    bool m_offerKept = false; // m_carried, offered for a name the register has, waits for another
    std::optional<NamedParty> m_takenBy; // the party of the year that has the name typed
    QString m_takenTold; // the name last told as taken
    bool m_saldoTyped = false; // the clerk typed the new party's opening balance
    QString m_lagTold; // the last word on openings that may lag
    QStringList m_toldStanding; // what the last carry told, said once while it stands
    QStringList m_unsaid; // what carries told while a party was shown, for the next opening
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
