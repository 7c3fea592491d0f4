/*
 * Gives RegisterFrame the controls and record steps for the accounts of table Otras. A record's
 * type is a letter in the table and a position in the combo, with kTypes translating both ways,
 * and its group number is typed like an amount but must be whole. Saving collects the fields, then
 * checks the balance and the group number in that order, and only when both can be read calls
 * saveOtherAccount.
 */
#include "registers/frmTesoreria_otrascuentas.h"

#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "registers/other_accounts.h"
#include "shell/common/amount_box.h"
#include "shell/common/general.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <tuple>

#include <limits>

using namespace forms;
using strings::str;

namespace registers {

namespace {

// The type is kept as a letter, whatever the item's text in the language.
const QString kTypes[] = {QStringLiteral("A"), QStringLiteral("P")};

// A group number: a whole number; "" is 0.
std::optional<qint32> groupNumberOf(const QString &text)
{
    // Reads the text as an amount, whose raw value is the number times Scale. A remainder means
    // decimals: 12 gives 12 * Scale and passes, while twelve and a half leaves Scale / 2 and is
    // refused.
    const std::optional<text::Currency> n = amountOf(text);
    if (!n || n->raw() % text::Currency::Scale != 0)
        return std::nullopt;
    const qint64 units = n->raw() / text::Currency::Scale;
    // Checked while still 64 bits wide, because the cast below would silently change a larger
    // number: 3000000000 exceeds 2147483647 and is refused.
    if (units < std::numeric_limits<qint32>::min() || units > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(units);
}

} // namespace

frmTesoreria_otrascuentas::frmTesoreria_otrascuentas()
    : RegisterFrame(QStringLiteral("frmTesoreria_otrascuentas"))
{
    std::tie(lbl_titulo_gral, lblTitulo) = addHeader("lbl_titulo_gral", "lblTitulo");
    // The list as wide as the longest name of the template's accounts.
    ListCuentas = addList("ListCuentas", 120, 1230, 4440, kBottomTwips - 1230);
    QGroupBox *frame = addFrame(4680, 1230, 6540, kBottomTwips - 1230);
    // Created in tab order.
    txtcompte = addKeyField("txtcompte", 1800, 360, Grey);
    txtdescripcio = addField(frame, "txtdescripcio", 1800, 780, 4560, 40);
    txtsaldo = addField(frame, "txtsaldo", 1800, 1200, 2000, 25);
    txtsaldo->setAlignment(Qt::AlignRight);
    CmbActivo_Pasivo = addCombo(frame, "CmbActivo_Pasivo", 1800, 1620, 2000);
    txtGrup = addField(frame, "txtGrup", 1800, 2040, 800, 3);
    txtNomGrup = addField(frame, "txtNomGrup", 1800, 2460, 4560, 40);
    lblCuenta = addCaption(frame, "lblCuenta", 120, 360, 1620, txtcompte);
    lblDescripcion = addCaption(frame, "lblDescripcion", 120, 780, 1620, txtdescripcio);
    lblSaldo = addCaption(frame, "lblSaldo", 120, 1200, 1620, txtsaldo);
    lblTipoCuenta = addCaption(frame, "lblTipoCuenta", 120, 1620, 1620, CmbActivo_Pasivo);
    lblGrupo = addCaption(frame, "lblGrupo", 120, 2040, 1620, txtGrup);
    lbl_nom_grup = addCaption(frame, "lbl_nom_grup", 120, 2460, 1620, txtNomGrup);
    setNameField(txtdescripcio);

    m_helpKey = QStringLiteral("tesoreria_OtrasCuentas");
    wireList([this] { Modifica_Registre(); });
    // The account number is not among these fields, as it is never edited.
    for (QWidget *field : detailFields())
        wireFocus(field, frame);
    // Enter goes round the five fields.
    const auto enterTo = [this](QWidget *field, QWidget *next) {
        // The target is captured by value because the handler outlives this call.
        events(field).keyPress = [next](int &KeyAscii) {
            if (KeyAscii == vbKeyReturn) {
                KeyAscii = 0;
                next->setFocus(Qt::OtherFocusReason);
            }
        };
    };
    // The ring runs description, balance, type, group number, group name and back to the
    // description. The balance and the group number are not wired here: they get their next field
    // through amountField and wireNumberBox, which also handle what is typed.
    enterTo(txtdescripcio, txtsaldo);
    enterTo(CmbActivo_Pasivo, txtGrup);
    enterTo(txtNomGrup, txtdescripcio);
    amountField(txtsaldo, true, [this] { CmbActivo_Pasivo->setFocus(Qt::OtherFocusReason); });
    // The group number is typed as an amount is.
    shell::wireNumberBox(*this, txtGrup, [this] { txtNomGrup->setFocus(Qt::OtherFocusReason); });
    // An apostrophe typed into the balance empties it as any other key that is no amount.
    for (QLineEdit *field : {txtdescripcio, txtsaldo, txtNomGrup})
        typeAcuteForApostrophe(events(field));
}

void frmTesoreria_otrascuentas::Posa_Textos()
{
    setWindowTitle(str(6667));
    lblTitulo->setText(str(6667));
    lbl_titulo_gral->setText(str(500).toUpper());
    detailFrame()->setTitle(str(6672));
    lblCuenta->setText(str(6668));
    lblDescripcion->setText(str(6669));
    lblTipoCuenta->setText(str(6670));
    lblGrupo->setText(str(6671));
    lbl_nom_grup->setText(str(6963));
    lblSaldo->setText(QStringLiteral("Saldo inicial"));
    // Emptied first so that setting the texts again adds no duplicates. The two items must keep
    // the order of kTypes, A then P, and -1 leaves the type blank until a record is shown.
    CmbActivo_Pasivo->clear();
    CmbActivo_Pasivo->addItem(str(6673));
    CmbActivo_Pasivo->addItem(str(6674));
    CmbActivo_Pasivo->setCurrentIndex(-1);
}

QList<QWidget *> frmTesoreria_otrascuentas::detailFields() const
{
    return {txtdescripcio, txtsaldo, CmbActivo_Pasivo, txtGrup, txtNomGrup};
}

std::vector<shell::ListItem> frmTesoreria_otrascuentas::readLines(const store::YearContext &ctx)
{
    // Uses the same reader as the expense and income window, with the table fixed to Otras.
    return shell::accountItems(ctx, QStringLiteral("Otras"), shell::NameCase::Upper);
}

bool frmTesoreria_otrascuentas::showRecord(const store::YearContext &ctx, qint32 key)
{
    const std::optional<OtherAccount> a = loadOtherAccount(ctx, key);
    // Nothing has been written to the fields yet, so a missing record leaves them unchanged.
    if (!a)
        return false;
    txtcompte->setText(QString::number(a->Compte));
    txtdescripcio->setText(a->NomCompte);
    txtsaldo->setText(shell::Format_Import(a->Saldo));
    // A selects item 0 and P item 1; any other stored text shows no type.
    CmbActivo_Pasivo->setCurrentIndex(a->Tipus == kTypes[0] ? 0 : a->Tipus == kTypes[1] ? 1 : -1);
    txtGrup->setText(QString::number(a->Grup));
    txtNomGrup->setText(a->NomGrup);
    return true;
}

void frmTesoreria_otrascuentas::clearDetail()
{
    for (QLineEdit *field : {txtcompte, txtdescripcio, txtsaldo, txtGrup, txtNomGrup})
        field->clear();
    // A new account therefore starts with no type, unlike a choice that falls back on the first
    // item.
    CmbActivo_Pasivo->setCurrentIndex(-1);
}

std::optional<SaveResult> frmTesoreria_otrascuentas::saveRecord(const store::YearContext &ctx, bool isNew)
{
    OtherAccount a;
    a.Compte = m_key;
    a.NomCompte = txtdescripcio->text();
    a.NomGrup = txtNomGrup->text();
    const int type = CmbActivo_Pasivo->currentIndex();
    // The test keeps the index inside kTypes: with no choice it is -1, and the type is saved as an
    // empty string.
    a.Tipus = type == 0 || type == 1 ? kTypes[type] : QString();
    // Comes before the group number, so when neither can be read only the balance is dealt with
    // first.
    const std::optional<text::Currency> saldo = fieldAmount(txtsaldo);
    if (!saldo)
        return std::nullopt;
    a.Saldo = *saldo;
    const std::optional<qint32> grup = groupNumberOf(txtGrup->text());
    // Decimals or a number out of range are refused with 9303 at the field itself, and nothing is
    // saved. An empty box is no refusal: it gives group 0.
    if (!grup) {
        refuseValue(9303, txtGrup);
        return std::nullopt;
    }
    a.Grup = *grup;
    return saveOtherAccount(ctx, a, isNew);
}

DeleteResult frmTesoreria_otrascuentas::deleteRecord(const store::YearContext &ctx, qint32 key)
{
    return deleteOtherAccount(ctx, key);
}

} // namespace registers
