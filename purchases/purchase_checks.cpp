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

namespace purchases {

using strings::str;
using text::Currency;

namespace {

const QString kTwoReturns = QStringLiteral("\r\r");

// The index of each amount field in CheckOutcome::badAmount.
enum AmountIndex { kBase0 = 0, kIva0 = 4, kBaseIRPF = 8, kTipus = 9, kRetencio = 10, kTotal = 11 };

struct NotAnAmount {
    int field;
};

// An amount field completed as the checks complete it: cleaned of "%" and
// "+" (an apostrophe becomes "´"), then empty becomes "0".
Currency completed(ShownAmount &amount, int field, bool whole)
{
    if (QString text = amount.text; shell::Neteja_Text_SQL(text) != amount.text)
        amount = ShownAmount::read(text, whole);
    if (amount.text.trimmed().isEmpty())
        amount = ShownAmount::zero();
    if (!amount.value)
        throw NotAnAmount {field};
    return *amount.value;
}

// S as plain number text: the local decimal mark, no grouping, no fixed decimals.
QString plainNumber(const Currency &value)
{
    QString out = value.toPlainString();
    if (shell::app().ui.SeparadorDecimal != 46)
        out.replace(QLatin1Char('.'), QLatin1Char(','));
    return out;
}

CheckOutcome refuse(EntryField focus, std::vector<Notice> notices = {})
{
    CheckOutcome out;
    out.focus = focus;
    out.notices = std::move(notices);
    return out;
}

// A refusal that only tells one message of the table.
CheckOutcome told(int n, EntryField focus, NoticeKind kind = NoticeKind::Information)
{
    return refuse(focus, {{str(n), kind}});
}

// A refusal that asks: the answer Yes lets the checks past it.
CheckOutcome asked(EntryQuestion question, Notice notice, EntryField focus)
{
    CheckOutcome out = refuse(focus, {std::move(notice)});
    out.question = question;
    return out;
}

// The breakdown against the total; writes the exempt amount. Nothing when
// it is accepted, otherwise the refusal or the question.
// The exempt amount as its box shows it.
ShownAmount exempt(const Currency &amount)
{
    return {amount.formatAmount(), amount};
}

std::optional<CheckOutcome> breakdownRefusal(
    const CheckSettings &settings, PurchaseEntry &e, const CheckAnswers &answers)
{
    AmountFields &f = e.amounts;
    const bool shop = settings.year.isShop();
    const bool whole = wholeUnits(settings.year);
    e.exempta = ShownAmount::zero();
    Currency Q;
    for (int i = 0; i < 4; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        Q += completed(f.base[slot], kBase0 + i, whole);
        Q += completed(f.iva[slot], kIva0 + i, whole);
    }
    completed(f.baseIRPF, kBaseIRPF, whole);
    completed(f.tipus, kTipus, whole);
    const Currency retencio = completed(f.retencio, kRetencio, whole);
    const Currency T = completed(f.total, kTotal, whole);
    const Currency S = Q.isZero() ? T : Q - retencio;

    if (S > T && T > Currency()) {
        return refuse(EntryField::None,
            {{str(923) + kTwoReturns + str(6755) + f.total.formatted(whole).text + kTwoReturns + str(6756)
                    + plainNumber(S) + kTwoReturns + str(6757),
                NoticeKind::Critical}});
    }
    const Currency D = S - T;
    const bool oneCent = D == Currency::fromRaw(100) || D == Currency::fromRaw(-100);
    if (S == T) {
        if (shop)
            e.exempta = exempt(S + retencio);
        return std::nullopt;
    }
    e.exempta = exempt(T - S);
    if (shop || oneCent || answers.difference)
        return std::nullopt;
    const Notice question {str(644) + kTwoReturns + str(645) + QStringLiteral(" = ") + S.formatAmount() + kTwoReturns
            + str(646) + QStringLiteral(" = ") + f.total.text + kTwoReturns + QStringLiteral("IVA NO APLICABLE = ")
            + e.exempta.text + kTwoReturns + str(647) + kTwoReturns + str(648),
        NoticeKind::Question};
    // Unanswered, the difference is nobody's: no exempt amount.
    e.exempta = ShownAmount::zero();
    return asked(EntryQuestion::Difference, question, EntryField::None);
}

} // namespace

bool Verifica_Proveidor(const store::YearContext &ctx, const QString &name)
{
    if (name.isEmpty())
        return false;
    dao::Database db = dao::Database::open(text::resolvePath(ctx.yearDir / "gest.mdb"));
    return !db.scalar(QStringLiteral("SELECT nom FROM proveidors WHERE nom = ?"), {name}).isNull();
}

std::optional<ExpenseAccount> Verifica_compte_Despesa(
    const store::YearContext &ctx, const QString &table, const QString &name)
{
    if (name.isEmpty() || table.isEmpty())
        return std::nullopt;
    dao::Database db = dao::Database::open(text::resolvePath(ctx.yearDir / "Comptes.mdb"));
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT NomCompte, Compte, Grup, NomGrup FROM %1 WHERE NomCompte = ?").arg(dao::sqlName(table)),
        dao::RecordsetType::Snapshot, {name});
    if (rs.eof())
        return std::nullopt;
    return ExpenseAccount {static_cast<qint32>(rs.field(2).toLong()), rs.field(3).toString(),
        static_cast<qint32>(rs.field(1).toLong()), rs.field(0).toString()};
}

CheckOutcome Valida_Apunt(
    const store::YearContext &ctx, const CheckSettings &settings, PurchaseEntry &e, const CheckAnswers &answers)
{
    if (e.group < 0)
        return told(6632, EntryField::Group);
    const shell::EntryDateCheck date
        = shell::checkEntryDate(e.dia, e.mes, settings.year.Exercici.toInt(), settings.monthLocked);
    if (!date.date.isNull())
        e.date = date.date;
    if (!date.accepted()) {
        CheckOutcome out = told(
            date.message, date.focus == shell::EntryDateCheck::Field::Month ? EntryField::Month : EntryField::Day);
        if (date.noSuchDate)
            out.notices.insert(out.notices.begin(), Notice {str(619), NoticeKind::Critical, true});
        if (date.message == 622)
            e.mes.clear();
        return out;
    }
    if (e.proveidor.isEmpty() || !e.supplier || e.proveidor != e.supplier->text)
        return told(720, EntryField::Supplier);
    if (!Verifica_Proveidor(ctx, e.proveidor))
        return told(721, EntryField::Supplier, NoticeKind::Plain);
    if (e.despesa.isEmpty() || !e.account || e.despesa.toUpper() != e.account->text)
        return told(722, EntryField::Account);
    CheckOutcome out;
    out.account = Verifica_compte_Despesa(ctx, Taula_Grup(e.group), e.despesa);
    if (!out.account)
        return told(723, EntryField::Account);
    // The number and series go whole into a 25-character column.
    if ((e.number + e.serie).size() > kInvoiceTextLength)
        return told(9401, EntryField::Number);

    try {
        if (e.amounts.total.blankOrMinus())
            return told(643, EntryField::Total);
        const std::optional<Currency> t = e.amounts.total.value;
        if (!t)
            throw NotAnAmount {kTotal};
        if (t->isZero())
            return told(643, EntryField::Total);
        if (e.isNew() && !answers.duplicate
            && !shell::FraIN_Repetida(e.amounts.total.text, e.number, e.supplier->key, ctx.yearDir)) {
            return asked(EntryQuestion::Duplicate, {str(6753), NoticeKind::Question, true}, EntryField::Total);
        }
        if (!settings.year.isShop() && !settings.vatPanelShown) {
            CheckOutcome shown = refuse(EntryField::Base1);
            shown.showVatPanel = true;
            return shown;
        }
        if (std::optional<CheckOutcome> refused = breakdownRefusal(settings, e, answers))
            return *refused;
    } catch (const NotAnAmount &bad) {
        CheckOutcome failed = told(9402, EntryField::Amount, NoticeKind::Critical);
        failed.badAmount = bad.field;
        return failed;
    }
    out.clearClassification = settings.intracom && e.classification.left(5) == QLatin1String("Selec");
    out.ok = true;
    return out;
}

} // namespace purchases
