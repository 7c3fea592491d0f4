/*
 * Keeps each amount box's text together with the amount read from it, and turns a checked entry
 * into the record the save writes. Typed text and computed amounts both become a ShownAmount here,
 * so later steps take the value without parsing again. purchaseRecord() comes last, and there an
 * amount with no value becomes zero.
 */
#include "purchases/purchase_entry.h"

#include "purchases/purchase_checks.h"
#include "purchases/purchase_save.h"
#include "shell/common/amounts.h"

namespace purchases {

ShownAmount ShownAmount::read(const QString &text, bool wholeUnits)
{
    return {text, shell::readAmount(text, wholeUnits)};
}

ShownAmount ShownAmount::computed(text::Currency value, bool wholeUnits)
{
    // The amount as shown is the one kept: a quota is computed from the base the box shows.
    return {shell::formatAmount(value, wholeUnits), shell::asShown(value, wholeUnits)};
}

ShownAmount ShownAmount::zero()
{
    return {QStringLiteral("0"), text::Currency()};
}

bool ShownAmount::blankOrMinus() const
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

ShownAmount ShownAmount::formatted(bool wholeUnits) const
{
    // Reading the formatted text back keeps text and value in step. Without a value, such as a
    // lone "-", the text stays as typed.
    return value ? read(shell::formatAmountText(text, wholeUnits), wholeUnits) : *this;
}

AmountFields clearedAmounts()
{
    AmountFields f;
    f.total = f.baseIRPF = f.tipus = f.retencio = ShownAmount::zero();
    f.base.fill(ShownAmount::zero());
    f.iva.fill(ShownAmount::zero());
    return f;
}

PurchaseRecord purchaseRecord(const PurchaseEntry &e, const ExpenseAccount &account)
{
    PurchaseRecord r;
    // 0 stands for a new invoice: savePurchase() then inserts and picks the number itself. Any
    // other number makes it update that row, after checking it against asRead.
    r.Ordre = e.reopened.value_or(0);
    if (e.reopened)
        r.asRead = e.asRead;
    r.data = e.date;
    r.Proveidor = e.supplier ? e.supplier->key : 0;
    r.NomProveidor = e.proveidor;
    r.number = e.number;
    r.serie = e.serie;
    r.Grup = account.Grup;
    r.NomGrup = account.NomGrup;
    r.Compte = account.Compte;
    r.NomCompte = account.NomCompte;
    const AmountFields &f = e.amounts;
    r.TOTAL = f.total.orZero();
    r.BaseIRPF = f.baseIRPF.orZero();
    r.TipusIRPF = f.tipus.orZero();
    r.Retencio = f.retencio.orZero();
    r.Exempta = e.exempta.orZero();
    for (std::size_t i = 0; i < f.base.size(); ++i) {
        r.Base[i] = f.base[i].orZero();
        r.Iva[i] = f.iva[i].orZero();
    }
    r.Clasificacion = e.classification;
    // "Marca" is the window's state, not a name: a bank account so named is paid through.
    if (e.paidFromPortfolio) {
        // Tested before the bank, so an invoice paid from the portfolio never takes an entidad
        // from a line left chosen in the combo.
        r.payment = Payment::FromPortfolio;
    } else if (e.bank && !e.bank->text.isEmpty()) {
        r.payment = Payment::Paid;
        r.entidad = e.bank->key;
    }
    r.Vencimiento = e.dueDate;
    return r;
}

} // namespace purchases
