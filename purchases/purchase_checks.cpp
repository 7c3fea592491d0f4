/*
 * Decides whether a received invoice may be saved, completing the PurchaseEntry on the way: its
 * date, its expense account, its emptied amounts and its exempt amount. Valida_Apunt goes from the
 * group through date, supplier, account and number to the amounts, and stops at the first refusal
 * or question. A question is answered by calling it again with the answer set in CheckAnswers; the
 * checks then run from the start. breakdownRefusal compares bases, quotas and withholding with the
 * total. A box that holds no amount is reported by throwing NotAnAmount, which Valida_Apunt turns
 * into a message.
 */
#include "purchases/purchase_checks.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "purchases/purchase_lists.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_date.h"
#include "shell/common/general.h"
#include "shell/common/lookups.h"
#include "shell/companies/named_party.h"

namespace purchases {

using strings::str;
using text::Currency;

namespace {

using shell::CheckOutcome;
using shell::EntryField;
using shell::EntryQuestion;
using shell::Notice;
using shell::NoticeKind;

const QString kTwoReturns = QStringLiteral("\r\r");

// An amount box that holds no amount: where the focus goes.
struct NotAnAmount {
    // Thrown by completed() and caught at the end of Valida_Apunt, so the summing code need not
    // test each box. The slot tells the four bases or quotas apart and stays 0 for the other
    // fields.
    EntryField field;
    int slot = 0;
};

// An amount field completed as the checks complete it: cleaned of "%" and
// "+" (an apostrophe becomes "´"), then empty becomes "0".
Currency completed(ShownAmount &amount, NotAnAmount field, bool whole)
{
    // The box is read again only if the cleaning changed its text; otherwise the amount keeps the
    // value it already has.
    if (QString text = amount.text; shell::Neteja_Text_SQL(text) != amount.text)
        amount = ShownAmount::read(text, whole);
    if (amount.text.trimmed().isEmpty())
        amount = ShownAmount::zero();
    if (!amount.value)
        throw field;
    return *amount.value;
}

// The amount boxes as they show them, the withholding rate aside (a rate).
std::vector<shell::TypedAmount> typedAmounts(const AmountFields &f)
{
    std::vector<shell::TypedAmount> out {{f.total.text, EntryField::Total}, {f.baseIRPF.text, EntryField::BaseIRPF},
        {f.retencio.text, EntryField::Retencio}};
    for (int i = 0; i < 4; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // The index goes along because all four bases share one field name, as do the quotas.
        out.push_back({f.base[slot].text, EntryField::Base, i});
        out.push_back({f.iva[slot].text, EntryField::Quota, i});
    }
    return out;
}

// The exempt amount as its box shows it.
ShownAmount exempt(const Currency &amount, bool whole)
{
    return {shell::formatAmount(amount, whole), amount};
}

// The breakdown against the total; writes the exempt amount. Nothing when
// it is accepted, otherwise the refusal or the question.
std::optional<CheckOutcome> breakdownRefusal(
    const CheckSettings &settings, PurchaseEntry &e, const shell::CheckAnswers &answers)
{
    AmountFields &f = e.amounts;
    const bool shop = settings.year.isShop();
    const bool whole = wholeUnits(settings.year);
    // Reset first, so that a refusal or an exception further down leaves no exempt amount from an
    // earlier check.
    e.exempta = ShownAmount::zero();
    Currency Q;
    for (int i = 0; i < 4; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // A base of 1000 and a quota of 210 bring Q to 1210; completing also turns empty boxes
        // into "0" in the entry itself.
        Q += completed(f.base[slot], {EntryField::Base, i}, whole);
        Q += completed(f.iva[slot], {EntryField::Quota, i}, whole);
    }
    completed(f.baseIRPF, {EntryField::BaseIRPF}, whole);
    completed(f.tipus, {EntryField::RateIRPF}, whole);
    const Currency retencio = completed(f.retencio, {EntryField::Retencio}, whole);
    const Currency T = completed(f.total, {EntryField::Total}, whole);
    // What the parts say should have been paid: 1210 less 150 withheld is 1060. When all the parts
    // add up to zero there is no breakdown to compare, and the total is taken as it is.
    const Currency S = Q.isZero() ? T : Q - retencio;

    // Above a positive total even one cent too much is refused. A total of zero or less does not
    // stop here and goes on to the difference below.
    if (S > T && T > Currency())
        return shell::partsAboveTotal(f.total.formatted(whole).text, S, whole);
    const Currency D = S - T;
    const bool oneCent = D == Currency::fromRaw(100) || D == Currency::fromRaw(-100);
    // With nothing left over, a shop's whole amount before withholding counts as exempt: 1060 paid
    // and 150 withheld give 1210. For other years the exempt amount stays zero.
    if (S == T) {
        if (shop)
            e.exempta = exempt(S + retencio, whole);
        return std::nullopt;
    }
    // The part of the total that the breakdown does not explain: a total of 1100 against 1060
    // leaves 40. A shop, a difference of one cent or a question already answered accepts it
    // without asking.
    e.exempta = exempt(T - S, whole);
    if (shop || oneCent || answers.difference)
        return std::nullopt;
    const Notice question {str(644) + kTwoReturns + str(645) + QStringLiteral(" = ") + shell::formatAmount(S, whole)
            + kTwoReturns + str(646) + QStringLiteral(" = ") + f.total.text + kTwoReturns
            + QStringLiteral("IVA NO APLICABLE = ") + e.exempta.text + kTwoReturns + str(647) + kTwoReturns + str(648),
        NoticeKind::Question};
    // Unanswered, the difference is nobody's: no exempt amount.
    e.exempta = ShownAmount::zero();
    return CheckOutcome::ask(EntryQuestion::Difference, question, EntryField::None);
}

} // namespace

std::optional<ExpenseAccount> Verifica_compte_Despesa(
    const store::YearContext &ctx, const QString &table, const QString &name)
{
    if (name.isEmpty() || table.isEmpty())
        return std::nullopt;
    dao::Database db = dao::Database::open(text::resolvePath(ctx.yearDir / "Comptes.mdb"));
    // A table name cannot be bound as a parameter, so it is quoted into the statement by sqlName,
    // while the account name is bound.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT NomCompte, Compte, Grup, NomGrup FROM %1 WHERE NomCompte = ?").arg(dao::sqlName(table)),
        dao::RecordsetType::Snapshot, {name});
    if (rs.eof())
        return std::nullopt;
    // The columns are picked by position, in an order other than the SELECT's; changing the column
    // list means changing these indexes too.
    return ExpenseAccount {static_cast<qint32>(rs.field(2).toLong()), rs.field(3).toString(),
        static_cast<qint32>(rs.field(1).toLong()), rs.field(0).toString()};
}

shell::CheckOutcome Valida_Apunt(
    const store::YearContext &ctx, const CheckSettings &settings, PurchaseEntry &e, const shell::CheckAnswers &answers)
{
    if (e.group < 0)
        return CheckOutcome::told(6632, EntryField::Group);
    const shell::EntryDateCheck date
        = shell::checkEntryDate(e.dia, e.mes, settings.year.Exercici.toInt(), settings.monthLocked);
    // Kept even if the month is locked and the entry is refused just below.
    if (!date.date.isNull())
        e.date = date.date;
    // A locked month is typed again, the invoice's being new or reopened.
    if (!date.accepted())
        return shell::dateOutcome(date, true);
    if (e.proveidor.isEmpty() || !e.supplier || e.proveidor != e.supplier->text)
        return CheckOutcome::told(720, EntryField::Party);
    // The supplier of the line chosen, deleted since the list was read (by
    // another program or window): named, and how to go on.
    if (!shell::partyInRegister(ctx, shell::PartyKind::Supplier, e.supplier->key))
        return shell::partyGoneOutcome(shell::PartyKind::Supplier, e.proveidor, e.supplier->key);
    // The typed text is compared in capitals with the chosen line as it stands, so an account
    // typed in small letters matches a line in capitals.
    if (e.despesa.isEmpty() || !e.account || e.despesa.toUpper() != e.account->text)
        return CheckOutcome::told(722, EntryField::Account);
    // Looked up again in the group's own table, since a chosen line does not prove that the
    // account is still there. The row found stays in the entry.
    e.expenseAccount = Verifica_compte_Despesa(ctx, Taula_Grup(e.group), e.despesa);
    if (!e.expenseAccount)
        return CheckOutcome::told(723, EntryField::Account);
    // The number and series go whole into a 25-character column.
    if ((e.number + e.serie).size() > kInvoiceTextLength)
        return CheckOutcome::told(9401, EntryField::Number);

    // The amounts come last because their checks rewrite boxes and may throw; the handler below
    // covers this whole stretch.
    try {
        if (e.amounts.total.blankOrMinus())
            return CheckOutcome::told(643, EntryField::Total);
        // Before the duplicate question and the breakdown read the amounts.
        if (CheckOutcome typed = shell::fractionOutcome(typedAmounts(e.amounts), wholeUnits(settings.year));
            !typed.ok())
            return typed;
        const std::optional<Currency> t = e.amounts.total.value;
        if (!t)
            throw NotAnAmount {EntryField::Total};
        if (t->isZero())
            return CheckOutcome::told(643, EntryField::Total);
        // The question is put when the call returns false. A reopened entry skips it, and so does
        // a new one whose question has been answered.
        if (e.isNew() && !answers.duplicate
            && !shell::FraIN_Repetida(e.amounts.total.text, e.number, e.supplier->key, ctx.yearDir)) {
            return CheckOutcome::ask(
                EntryQuestion::Duplicate, {str(6753), NoticeKind::Question, true}, EntryField::Total);
        }
        // Outside a shop the breakdown has to have been on view before it is judged. This refusal
        // carries no message of its own: it asks the window to bring up the VAT panel, and the
        // next call, with vatPanelShown set, goes on.
        if (!settings.year.isShop() && !settings.vatPanelShown) {
            CheckOutcome shown = CheckOutcome::refuse(EntryField::Base);
            shown.showVatPanel = true;
            return shown;
        }
        if (std::optional<CheckOutcome> refused = breakdownRefusal(settings, e, answers))
            return *refused;
    } catch (const NotAnAmount &bad) {
        CheckOutcome failed = CheckOutcome::told(9402, bad.field, NoticeKind::Critical);
        // Tells the window which of the four bases or quotas to put the focus on.
        failed.slot = bad.slot;
        return failed;
    }
    CheckOutcome out = CheckOutcome::goOn();
    // Only a flag for the caller; the classification in the entry is not changed here.
    out.clearClassification = settings.intracom && e.classification.left(5) == QLatin1String("Selec");
    return out;
}

} // namespace purchases
