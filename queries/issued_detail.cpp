#include "queries/issued_detail.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "shell/general.h"
#include "store/year_databases.h"

namespace queries {

using text::Currency;

Currency IssuedDetail::rest() const
{
    Currency r = TOTAL;
    for (std::size_t i = 0; i < 3; ++i)
        r -= Base[i] + Iva[i] + RE[i];
    return r + Retencio;
}

std::optional<IssuedDetail> readIssuedDetail(const store::YearContext &ctx, qint32 ordre)
{
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::FrasOUT));
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("select * from FrasOut where Ordre = ? order by rowid limit 1"), dao::RecordsetType::Snapshot,
        {ordre});
    if (rs.eof())
        return std::nullopt;
    IssuedDetail d;
    d.Ordre = static_cast<qint32>(rs[QStringLiteral("Ordre")].toLong());
    d.Client = static_cast<qint32>(rs[QStringLiteral("Client")].toLong());
    d.NomClient = rs[QStringLiteral("NomClient")].toString();
    d.NIF = rs[QStringLiteral("NIF")].toString();
    d.Grup = rs[QStringLiteral("Grup")].toString();
    d.NomGrup = rs[QStringLiteral("NomGrup")].toString();
    d.Compte = rs[QStringLiteral("Compte")].toString();
    d.NomCompte = rs[QStringLiteral("NomCompte")].toString();
    d.Descripcio = rs[QStringLiteral("Descripcio")].toString();
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        d.TIva[i] = rs[QStringLiteral("TIva") + n].toCurrency();
        d.Base[i] = rs[QStringLiteral("Base") + n].toCurrency();
        d.Iva[i] = rs[QStringLiteral("Iva") + n].toCurrency();
        d.RE[i] = rs[QStringLiteral("RE") + n].toCurrency();
    }
    d.TOTAL = rs[QStringLiteral("TOTAL")].toCurrency();
    d.TipusIRPF = rs[QStringLiteral("TipusIRPF")].toCurrency();
    d.BaseIRPF = rs[QStringLiteral("BaseIRPF")].toCurrency();
    d.Retencio = rs[QStringLiteral("Retencio")].toCurrency();
    return d;
}

QString vatHeading()
{
    return QStringLiteral("\tBASE\tIVA\tRE");
}

QString irpfHeading()
{
    return QStringLiteral("\tBASE IRPF\tQUOTA");
}

QString rateText(const Currency &rate)
{
    return rate.toPlainString().replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}

namespace {

QString joined(std::initializer_list<QString> cells)
{
    return QStringList(cells).join(QLatin1Char('\t'));
}

QString joinedLabel(const QString &number, const QString &name)
{
    return number + QStringLiteral(" - ") + name;
}

} // namespace

IssuedPanel issuedPanel(const IssuedDetail &d, bool tickets, const std::optional<Collection> &collection)
{
    using shell::Format_Import;
    IssuedPanel p;
    p.id = QStringLiteral("ID: ") + QString::number(d.Ordre);
    p.client = d.NomClient;
    p.nif = d.NIF;
    p.grup = joinedLabel(d.Grup, d.NomGrup);
    p.compte = joinedLabel(d.Compte, d.NomCompte);
    p.descripcio = QStringLiteral("FACTURA: ") + d.Descripcio;
    p.vatRows << vatHeading();
    if (!tickets) {
        for (std::size_t i = 0; i < 3; ++i)
            p.vatRows << joined({rateText(d.TIva[i]), Format_Import(d.Base[i]), Format_Import(d.Iva[i]),
                Format_Import(d.RE[i])});
        p.vatRows << joined({QStringLiteral("0%"), Format_Import(d.rest()), Format_Import(Currency()),
            Format_Import(Currency())});
    }
    p.irpfRows << irpfHeading()
               << joined({rateText(d.TipusIRPF), Format_Import(d.BaseIRPF), Format_Import(d.Retencio)});
    p.total = QStringLiteral("TOTAL: ") + Format_Import(d.TOTAL);
    if (collection)
        p.status = collectionText(*collection);
    return p;
}

} // namespace queries
