#include "sales/sales_checks.h"

#include "platform/strings/strings.h"
#include "sales/invoice_save.h"
#include "shell/common/amounts.h"
#include "shell/common/entry_date.h"
#include "shell/common/lookups.h"
#include "shell/companies/named_party.h"

namespace sales {

using shell::CheckOutcome;
using shell::EntryField;
using shell::EntryQuestion;
using shell::NoticeKind;
using strings::str;
using text::Currency;

namespace {

const QString CR = QStringLiteral("\r");

// Question 644 with the sums as the year shows amounts and the total as its
// box shows it.
QString sumsQuestionText(const SumCheck &sums, const QString &shownTotal, bool whole)
{
    return str(644) + CR + CR + str(645) + QStringLiteral(" = ") + shell::formatAmount(sums.S, whole) + CR + CR
        + str(646) + QStringLiteral(" = ") + shownTotal + CR + CR + QStringLiteral("NO APLICABLE IVA = ")
        + shell::formatAmount(sums.baseNoAplicable, whole) + CR + CR + str(647) + CR + CR + str(648);
}

// The client, the sales type (found in the chart, into the entry) and the total.
std::optional<CheckOutcome> partiesRefusal(const store::YearContext &ctx, bool shop, SalesEntry &e)
{
    if (!shop) {
        if (e.clientName.isEmpty() || !e.clientLine || e.clientName != e.clientLine->text)
            return CheckOutcome::told(638, EntryField::Party);
        // Deleted since the list was read (by another program or window): named, and how to go on.
        if (!shell::partyInRegister(ctx, shell::PartyKind::Client, e.clientLine->key))
            return shell::partyGoneOutcome(shell::PartyKind::Client, e.clientName, e.clientLine->key);
    }
    if (e.salesTypeName.isEmpty() || !e.salesLine || e.salesTypeName.toUpper() != e.salesLine->text)
        return CheckOutcome::told(641, EntryField::Account);
    const std::optional<SalesType> found = salesType(ctx, e.salesLine->key);
    if (!found)
        return CheckOutcome::told(642, EntryField::Account);
    e.account = *found;
    // A total whose box holds no number is refused as a zero total.
    if (!e.amounts.total || e.amounts.total->isZero())
        return CheckOutcome::told(643, EntryField::Total);
    return std::nullopt;
}

} // namespace

CheckOutcome checkEntry(
    const store::YearContext &ctx, const CheckSettings &settings, SalesEntry &e, const shell::CheckAnswers &answers)
{
    const shell::EntryDateCheck date
        = shell::checkEntryDate(e.day, e.month, settings.year.Exercici.toInt(), settings.monthLocked);
    if (!date.date.isNull())
        e.date = date.date;
    // A new entry's locked month is typed again; a reopened one's stays.
    if (!date.accepted())
        return shell::dateOutcome(date, !e.reopened);
    const bool shop = settings.year.isShop();
    // A shop's tickets are sales of the day, to no client of the register.
    if (shop)
        e.clientName = str(639);
    if (std::optional<CheckOutcome> refused = partiesRefusal(ctx, shop, e))
        return *refused;
    // Before the duplicate question reads the total as the year shows it.
    if (CheckOutcome typed = shell::fractionOutcome(settings.typedAmounts, settings.year.wholeUnits()); !typed.ok())
        return typed;
    if (!e.reopened && settings.askDuplicate && !answers.duplicate) {
        const qint32 client = shop ? 0 : e.client().value_or(0);
        const QString total = shell::formatAmount(*e.amounts.total, settings.year.wholeUnits());
        if (!shell::FraOut_Repetida(total, e.number, client, ctx.yearDir))
            return CheckOutcome::ask(
                EntryQuestion::Duplicate, {str(6754), NoticeKind::Question, true}, EntryField::Total);
    }
    if (!shop && !settings.vatPanelShown) {
        CheckOutcome shown = CheckOutcome::refuse(EntryField::Base);
        shown.showVatPanel = true;
        return shown;
    }
    return CheckOutcome::goOn();
}

CheckOutcome checkBreakdown(const CheckSettings &settings, SalesEntry &e, const shell::CheckAnswers &answers)
{
    const EntryAmounts &a = e.amounts;
    SumInput in;
    for (std::size_t s = 0; s < a.vatSlots.size(); ++s) {
        in.base[s] = a.vatSlots[s].base;
        in.iva[s] = a.vatSlots[s].iva;
        in.re[s] = a.vatSlots[s].re;
    }
    in.baseIRPF = a.baseIRPF.value_or(Currency());
    in.retencio = a.retencio;
    in.total = a.total.value_or(Currency());
    in.shop = settings.year.isShop();
    const bool whole = settings.year.wholeUnits();
    const SumCheck sums = checkSums(in);
    if (sums.outcome == SumCheck::Outcome::Refuse)
        return shell::partsAboveTotal(shell::formatAmount(sums.T, whole), sums.S, whole);
    // The refused difference must not reach later totals.
    e.baseOutsideSlots = Currency();
    if (sums.outcome == SumCheck::Outcome::Ask && !answers.difference) {
        return CheckOutcome::ask(EntryQuestion::Difference,
            {sumsQuestionText(sums, settings.shownTotal, whole), NoticeKind::Question}, EntryField::None);
    }
    e.baseOutsideSlots = shell::asShown(sums.baseNoAplicable, whole);
    CheckOutcome out = CheckOutcome::goOn();
    out.clearClassification = settings.intracom && settings.classification.left(5) == QLatin1String("Selec");
    return out;
}

SumCheck checkSums(const SumInput &in)
{
    SumCheck r;
    for (size_t i = 0; i < 3; ++i)
        r.Q += in.base[i] + in.iva[i] + in.re[i];
    const Currency zero;
    r.S = r.Q == zero ? in.retencio + in.baseIRPF : r.Q - in.retencio;
    r.T = in.total;
    if (!in.shop && r.S > r.T && r.T > zero && r.Q != zero) {
        r.outcome = SumCheck::Outcome::Refuse;
        return r;
    }
    const Currency d = r.S - r.T;
    const Currency cent = Currency::fromRaw(100);
    const bool oneCent = d == cent || d == -cent;
    if (!in.shop && r.S != r.T && !oneCent && r.Q != zero && r.S != zero) {
        r.outcome = SumCheck::Outcome::Ask;
        r.baseNoAplicable = r.T - r.S;
        return r;
    }
    if (!in.shop && r.S != r.T && r.T < zero && r.Q != zero)
        r.baseNoAplicable = r.T - r.S;
    else if (!in.shop && r.Q != zero && oneCent)
        r.baseNoAplicable = r.T - r.S;
    else if (r.T != zero && r.S == zero)
        r.baseNoAplicable = r.T;
    else if (r.T != zero && r.Q == zero && r.S != zero)
        r.baseNoAplicable = r.T + in.retencio;
    return r;
}

} // namespace sales
