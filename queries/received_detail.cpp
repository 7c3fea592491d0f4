#include "queries/received_detail.h"

#include "queries/issued_detail.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "shell/general.h"
#include "store/year_databases.h"

namespace queries {

using text::Currency;

std::optional<ReceivedDetail> readReceivedDetail(const store::YearContext &ctx, qint32 ordre)
{
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, store::DbFile::FrasIN));
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("select * from FrasIN where Ordre = ? order by rowid limit 1"), dao::RecordsetType::Snapshot,
        {ordre});
    if (rs.eof())
        return std::nullopt;
    ReceivedDetail d;
    d.Ordre = static_cast<qint32>(rs[QStringLiteral("Ordre")].toLong());
    d.Proveidor = static_cast<qint32>(rs[QStringLiteral("Proveidor")].toLong());
    d.NomProveidor = rs[QStringLiteral("NomProveidor")].toString();
    d.Grup = rs[QStringLiteral("Grup")].toString();
    d.NomGrup = rs[QStringLiteral("NomGrup")].toString();
    d.Compte = rs[QStringLiteral("Compte")].toString();
    d.NomCompte = rs[QStringLiteral("NomCompte")].toString();
    d.Descripcio = rs[QStringLiteral("descripcio")].toString();
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        d.TipusIva[i] = rs[QStringLiteral("TipusIva") + n].toCurrency();
        d.Base[i] = rs[QStringLiteral("Base") + n].toCurrency();
        d.Iva[i] = rs[QStringLiteral("Iva") + n].toCurrency();
    }
    d.Exempta = rs[QStringLiteral("Exempta")].toCurrency();
    d.TOTAL = rs[QStringLiteral("TOTAL")].toCurrency();
    d.TipusIRPF = rs[QStringLiteral("TipusIRPF")].toCurrency();
    d.BaseIRPF = rs[QStringLiteral("BaseIRPF")].toCurrency();
    d.Retencio = rs[QStringLiteral("Retencio")].toCurrency();
    return d;
}

QString receivedVatHeading()
{
    return QStringLiteral("\tBASE\tIVA");
}

namespace {

QString joined(std::initializer_list<QString> cells)
{
    return QStringList(cells).join(QLatin1Char('\t'));
}

} // namespace

ReceivedPanel receivedPanel(const ReceivedDetail &d, bool tickets, const std::optional<Collection> &collection)
{
    using shell::Format_Import;
    // The exempt part carries no VAT: its cell is the fixed text whatever
    // the currency shows.
    const QString noVat = QStringLiteral("0,00");
    ReceivedPanel p;
    p.id = QStringLiteral("ID: ") + QString::number(d.Ordre);
    p.supplier = d.NomProveidor;
    p.grup = d.Grup + QStringLiteral(" - ") + d.NomGrup;
    p.compte = d.Compte + QStringLiteral(" - ") + d.NomCompte;
    p.descripcio = QStringLiteral("FACTURA: ") + d.Descripcio;
    p.vatRows << receivedVatHeading();
    if (tickets) {
        p.vatRows << joined({strings::str(231), Format_Import(d.Exempta), noVat});
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            p.vatRows << joined({rateText(d.TipusIva[i]), Format_Import(d.Base[i]), Format_Import(d.Iva[i])});
        p.vatRows << joined({QStringLiteral("0%"), Format_Import(d.Exempta), noVat});
    }
    p.irpfRows << irpfHeading()
               << joined({rateText(d.TipusIRPF), Format_Import(d.BaseIRPF), Format_Import(d.Retencio)});
    p.total = QStringLiteral("TOTAL: ") + Format_Import(d.TOTAL);
    if (collection)
        p.status = collectionText(*collection);
    return p;
}

} // namespace queries
