/*
 * Gives RegisterFrame the controls and record steps for cash and bank accounts. Showing a record
 * turns the stored balance into text and the group number into a combo position; saving reverses
 * both and passes a CashAccount to the register functions. The combo's item order, cash first and
 * banks second, is shared by Posa_Textos, showRecord, clearDetail and saveRecord and must change
 * in all of them together.
 */
#include "registers/frmTesoreria_cuentas.h"

#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "registers/cash_accounts.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <tuple>

using namespace forms;
using strings::str;

namespace registers {

frmTesoreria_cuentas::frmTesoreria_cuentas()
    : RegisterFrame(QStringLiteral("frmTesoreria_cuentas"))
{
    std::tie(lbl_titulo_gral, lblTesoreria) = addHeader("lbl_titulo_gral", "lblTesoreria");
    ListCuentas = addList("ListCuentas", 120, 1230, 3600, kBottomTwips - 1230);
    QGroupBox *frame = addFrame(3840, 1230, 7380, kBottomTwips - 1230);
    // Created in tab order.
    txtId = addKeyField("txtId", 1800, 360);
    txtcuenta = addField(frame, "txtcuenta", 1800, 780, 4800, 40);
    txtccc = addField(frame, "txtccc", 1800, 1200, 3000, 20);
    txtsaldo = addField(frame, "txtsaldo", 1800, 1620, 2000, 25);
    txtsaldo->setAlignment(Qt::AlignRight);
    cmb_grupo = addCombo(frame, "cmb_grupo", 1800, 2040, 3000);
    lbl_entidad = addCaption(frame, "lbl_entidad", 120, 780, 1620, txtcuenta);
    lbl_Cuenta = addCaption(frame, "lbl_Cuenta", 120, 1200, 1620, txtccc);
    lbl_Saldo = addCaption(frame, "lbl_Saldo", 120, 1620, 1620, txtsaldo);
    lbl_Grupo = addCaption(frame, "lbl_Grupo", 120, 2040, 1620, cmb_grupo);
    // Ties the description to the message of emptyNameMessage, 6654, the number saveCashAccount
    // also refuses an empty one with.
    setNameField(txtcuenta);

    m_helpKey = QStringLiteral("tesoreria_cuentas");
    wireList([this] { Modifica_Registre(); });
    // Runs after all four fields exist, since detailFields returns their pointers as they are at
    // this moment.
    for (QWidget *field : detailFields())
        wireFocus(field, frame);
    enterMovesOn(txtcuenta);
    enterMovesOn(txtccc);
    // Enter formats the balance and keeps the focus there.
    amountField(txtsaldo, true, [this] {
        // An empty balance is left empty, not formatted.
        if (!txtsaldo->text().isEmpty())
            txtsaldo->setText(shell::formatAmountText(txtsaldo->text()));
    });
}

void frmTesoreria_cuentas::Posa_Textos()
{
    setWindowTitle(str(6655));
    lblTesoreria->setText(str(6655));
    lbl_titulo_gral->setText(str(6643).toUpper());
    detailFrame()->setTitle(str(6656));
    lbl_entidad->setText(str(6657));
    lbl_Cuenta->setText(str(6658));
    lbl_Grupo->setText(str(6659));
    lbl_Saldo->setText(QStringLiteral("Saldo inicial"));
    // Emptied first, so setting the texts again does not double the two items.
    cmb_grupo->clear();
    cmb_grupo->addItem(str(6660), kGroupCash);
    cmb_grupo->addItem(str(6661), kGroupBanks);
}

QList<QWidget *> frmTesoreria_cuentas::detailFields() const
{
    return {txtcuenta, txtccc, txtsaldo, cmb_grupo};
}

std::vector<shell::ListItem> frmTesoreria_cuentas::readLines(const store::YearContext &ctx)
{
    // The list comes from the shell's shared bank items, with names in upper case; the record
    // itself is read by key in showRecord.
    return shell::bankItems(ctx, shell::NameCase::Upper);
}

bool frmTesoreria_cuentas::showRecord(const store::YearContext &ctx, qint32 key)
{
    const std::optional<CashAccount> a = loadCashAccount(ctx, key);
    // False leaves the fields as they were.
    if (!a)
        return false;
    txtId->setText(QString::number(a->Id));
    txtcuenta->setText(a->entidad);
    txtccc->setText(a->ccc);
    txtsaldo->setText(shell::Format_Import(a->Saldo));
    // Anything but cash shows as a bank.
    cmb_grupo->setCurrentIndex(a->Grup == kGroupCash ? 0 : 1);
    return true;
}

void frmTesoreria_cuentas::clearDetail()
{
    for (QLineEdit *field : {txtId, txtcuenta, txtccc, txtsaldo})
        field->clear();
    // Starts on cash, the same default that CashAccount has.
    cmb_grupo->setCurrentIndex(0);
}

std::optional<SaveResult> frmTesoreria_cuentas::saveRecord(const store::YearContext &ctx, bool isNew)
{
    CashAccount a;
    a.Id = m_key;
    a.entidad = txtcuenta->text();
    a.ccc = txtccc->text();
    // Only the first item gives 570; any other position, even -1 for no choice, gives 572.
    a.Grup = cmb_grupo->currentIndex() == 0 ? kGroupCash : kGroupBanks;
    // An unreadable balance stops the save before saveCashAccount is called.
    const std::optional<text::Currency> saldo = fieldAmount(txtsaldo);
    if (!saldo)
        return std::nullopt;
    a.Saldo = *saldo;
    return saveCashAccount(ctx, a, isNew);
}

DeleteResult frmTesoreria_cuentas::deleteRecord(const store::YearContext &ctx, qint32 key)
{
    return deleteCashAccount(ctx, key);
}

} // namespace registers
