#include "purchases/purchase_checks.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "platform/text/date.h"
#include "platform/text/paths.h"
#include "purchases/purchase_lists.h"
#include "shell/amounts.h"
#include "shell/lookups.h"

namespace purchases {

using forms::MsgBox;
using strings::str;
using text::Currency;

namespace {

const QString kTwoReturns = QStringLiteral("\r\r");

// The index of each amount field in CheckOutcome::badAmount.
enum AmountIndex { kBase0 = 0, kIva0 = 4, kBaseIRPF = 8, kTipus = 9, kRetencio = 10, kTotal = 11 };

struct NotAnAmount {
    int field;
};

// An amount field completed as the checks complete it: empty becomes "0".
Currency completed(QString &text, int field, bool whole)
{
    if (text.trimmed().isEmpty())
        text = QStringLiteral("0");
    const std::optional<Currency> v = shell::readAmount(text, whole);
    if (!v)
        throw NotAnAmount {field};
    return *v;
}

// S as plain number text: the local decimal mark, no grouping, no fixed decimals.
QString plainNumber(const Currency &value)
{
    QString out = value.toPlainString();
    if (shell::app().ui.SeparadorDecimal != 46)
        out.replace(QLatin1Char('.'), QLatin1Char(','));
    return out;
}

CheckOutcome refuse(EntryField focus)
{
    CheckOutcome out;
    out.focus = focus;
    return out;
}

// The breakdown against the total; writes the exempt amount.
bool breakdownAccepted(const CheckSettings &settings, EntryTexts &e)
{
    AmountFields &f = e.amounts;
    const bool tickets = settings.year.isShop();
    const bool whole = wholeUnits(settings.year);
    e.exempta = QStringLiteral("0");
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
        MsgBox(str(923) + kTwoReturns + str(6755) + shell::formatAmountText(f.total, whole) + kTwoReturns + str(6756)
                + plainNumber(S) + kTwoReturns + str(6757),
            forms::vbOKOnly + forms::vbCritical);
        return false;
    }
    const Currency D = S - T;
    const bool oneCent = D == Currency::fromRaw(100) || D == Currency::fromRaw(-100);
    if (S == T) {
        if (tickets)
            e.exempta = (S + retencio).formatAmount();
        return true;
    }
    e.exempta = (T - S).formatAmount();
    if (tickets || oneCent)
        return true;
    const int answer = MsgBox(str(644) + kTwoReturns + str(645) + QStringLiteral(" = ") + S.formatAmount()
            + kTwoReturns + str(646) + QStringLiteral(" = ") + f.total + kTwoReturns
            + QStringLiteral("IVA NO APLICABLE = ") + e.exempta + kTwoReturns + str(647) + kTwoReturns + str(648),
        forms::vbYesNo + forms::vbQuestion);
    if (answer == forms::vbYes)
        return true;
    e.exempta = QStringLiteral("0");
    return false;
}

} // namespace

bool Verifica_Data(const QString &text, const QString &mes, QString &fecha)
{
    const std::optional<text::Date> date = text::Date::fromDisplay(text);
    bool monthOk = false;
    const int month = mes.trimmed().toInt(&monthOk);
    if (!date || !monthOk || month != date->month()) {
        forms::beep();
        MsgBox(str(619), forms::vbOKOnly + forms::vbCritical);
        return false;
    }
    fecha = date->toDisplay();
    return true;
}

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

CheckOutcome Valida_Apunt(const store::YearContext &ctx, const CheckSettings &settings, EntryTexts &e)
{
    const auto tell = [](int n, EntryField focus, int style = forms::vbOKOnly + forms::vbInformation) {
        MsgBox(str(n), style);
        return refuse(focus);
    };
    if (e.group < 0)
        return tell(6632, EntryField::Group);
    if (e.dia.isEmpty())
        return tell(635, EntryField::Day);
    bool numeric = false;
    const double day = e.dia.trimmed().toDouble(&numeric);
    if (!numeric)
        return tell(636, EntryField::Day);
    if (static_cast<int>(day) > 31)
        return tell(636, EntryField::Day);
    if (!Verifica_Data(e.dia + QLatin1Char('/') + e.mes + QLatin1Char('/') + settings.year.Exercici, e.mes, e.fecha))
        return tell(637, EntryField::Day);
    if (settings.monthLocked && settings.monthLocked(e.mes.trimmed().toInt())) {
        MsgBox(str(622), forms::vbOKOnly + forms::vbInformation);
        e.mes.clear();
        return refuse(EntryField::Month);
    }
    if (e.proveidor.isEmpty() || !e.supplier || e.proveidor != e.supplier->text)
        return tell(720, EntryField::Supplier);
    if (!Verifica_Proveidor(ctx, e.proveidor))
        return tell(721, EntryField::Supplier, forms::vbOKOnly);
    if (e.despesa.isEmpty() || !e.account || e.despesa.toUpper() != *e.account)
        return tell(722, EntryField::Account);
    CheckOutcome out;
    out.account = Verifica_compte_Despesa(ctx, Taula_Grup(e.group), e.despesa);
    if (!out.account)
        return tell(723, EntryField::Account);
    // The number and series go whole into a 25-character column.
    if ((e.number + e.serie).size() > kInvoiceTextLength)
        return tell(9401, EntryField::Number);

    const QString total = e.amounts.total.trimmed();
    try {
        if (total == QLatin1String("-") || total.isEmpty()) {
            return tell(643, EntryField::Total);
        }
        const std::optional<Currency> t = shell::readAmount(total, wholeUnits(settings.year));
        if (!t)
            throw NotAnAmount {kTotal};
        if (t->isZero())
            return tell(643, EntryField::Total);
        if (e.isNew && !shell::FraIN_Repetida(e.amounts.total, e.number, e.supplier->key, ctx.yearDir)) {
            forms::beep();
            if (MsgBox(str(6753), forms::vbYesNo + forms::vbQuestion) != forms::vbYes)
                return refuse(EntryField::Total);
        }
        if (!settings.year.isShop() && !e.vatPanelVisible) {
            CheckOutcome shown = refuse(EntryField::Base1);
            shown.showVatPanel = true;
            return shown;
        }
        if (!breakdownAccepted(settings, e))
            return refuse(EntryField::None);
    } catch (const NotAnAmount &bad) {
        MsgBox(str(9402), forms::vbOKOnly + forms::vbCritical);
        CheckOutcome failed = refuse(EntryField::Amount);
        failed.badAmount = bad.field;
        return failed;
    }
    out.clearClassification = settings.intracom && e.classification.left(5) == QLatin1String("Selec");
    out.ok = true;
    return out;
}

} // namespace purchases
