#include "sales/sales_checks.h"

#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"

namespace sales {

using strings::str;
using text::Currency;

namespace {

Refusal refuse(int message, EntryField focus, bool plain = false)
{
    return {message, focus, plain};
}

using shell::plainNumber;

const QString CR = QStringLiteral("\r");

} // namespace

PartiesCheck checkParties(const store::YearContext &ctx, const EntryParties &e)
{
    PartiesCheck out;
    if (!e.shop) {
        if (e.client.isEmpty() || !e.clientLine || e.client != e.clientLine->text) {
            out.refusal = refuse(638, EntryField::Client);
            return out;
        }
        if (!clientExists(ctx, e.clientLine->key)) {
            out.refusal = refuse(640, EntryField::Client, true);
            return out;
        }
    }
    if (e.tipus.isEmpty() || !e.salesLine || e.tipus.toUpper() != e.salesLine->text) {
        out.refusal = refuse(641, EntryField::SalesType);
        return out;
    }
    out.salesType = salesType(ctx, e.salesLine->key);
    if (!out.salesType) {
        out.refusal = refuse(642, EntryField::SalesType);
        return out;
    }
    // A total whose box holds no number is refused as a zero total.
    if (!e.total || e.total->isZero())
        out.refusal = refuse(643, EntryField::Total);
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

QString sumsRefusalText(const SumCheck &sums)
{
    return str(923) + CR + CR + str(6755) + shell::Format_Import(sums.T) + CR + CR + str(6756) + plainNumber(sums.S)
        + CR + CR + str(6757);
}

QString sumsQuestionText(const SumCheck &sums, const QString &typedTotal)
{
    // The sum with its cents in either currency; the total as its box holds it.
    return str(644) + CR + CR + str(645) + QStringLiteral(" = ") + shell::formatAmount(sums.S, false) + CR + CR
        + str(646) + QStringLiteral(" = ") + typedTotal + CR + CR + QStringLiteral("NO APLICABLE IVA = ")
        + shell::Format_Import(sums.baseNoAplicable) + CR + CR + str(647) + CR + CR + str(648);
}

} // namespace sales
