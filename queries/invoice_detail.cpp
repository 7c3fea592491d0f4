/*
 * Reads the columns that both invoice kinds have in common and turns them into panel texts. The
 * code of a kind passes a callback for its own columns, then calls fillInvoicePanel and adds its
 * own texts and VAT rows.
 */
#include "queries/invoice_detail.h"

#include "platform/dao/database.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"

namespace queries {

bool readInvoiceDetail(const store::YearContext &ctx, store::DbFile file, const QString &table, qint32 ordre,
    const QString &descripcioColumn, InvoiceDetail &detail, const std::function<void(const dao::Recordset &)> &readRest)
{
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, file));
    // Should a number occur twice, the row with the lowest rowid is taken. The number is bound,
    // but the table name goes into the SQL as text, so it must be a fixed name.
    dao::Recordset rs
        = db.openRecordset(QStringLiteral("select * from %1 where Ordre = ? order by rowid limit 1").arg(table),
            dao::RecordsetType::Snapshot, {ordre});
    // Nothing has been written to detail yet, and readRest is not called.
    if (rs.eof())
        return false;
    detail.Ordre = static_cast<qint32>(rs[QStringLiteral("Ordre")].toLong());
    detail.Grup = rs[QStringLiteral("Grup")].toString();
    detail.NomGrup = rs[QStringLiteral("NomGrup")].toString();
    detail.Compte = rs[QStringLiteral("Compte")].toString();
    detail.NomCompte = rs[QStringLiteral("NomCompte")].toString();
    detail.Descripcio = rs[descripcioColumn].toString();
    detail.TOTAL = rs[QStringLiteral("TOTAL")].toCurrency();
    detail.TipusIRPF = rs[QStringLiteral("TipusIRPF")].toCurrency();
    detail.BaseIRPF = rs[QStringLiteral("BaseIRPF")].toCurrency();
    detail.Retencio = rs[QStringLiteral("Retencio")].toCurrency();
    // The recordset lives only until this function returns, so the callback must copy what it
    // needs.
    readRest(rs);
    return true;
}

QString irpfHeading()
{
    return QStringLiteral("\tBASE IRPF\tQUOTA");
}

QString rateText(const text::Currency &rate)
{
    return shell::plainNumber(rate) + QLatin1Char('%');
}

QString gridRow(std::initializer_list<QString> cells)
{
    return QStringList(cells).join(QLatin1Char('\t'));
}

// Rows are appended, so p has to come in empty: a second call on the same panel would repeat the
// withholding heading and row.
void fillInvoicePanel(InvoicePanel &p, const InvoiceDetail &d, const std::optional<Collection> &collection)
{
    using shell::Format_Import;
    p.id = QStringLiteral("ID: ") + QString::number(d.Ordre);
    p.grup = d.Grup + QStringLiteral(" - ") + d.NomGrup;
    p.compte = d.Compte + QStringLiteral(" - ") + d.NomCompte;
    p.descripcio = QStringLiteral("FACTURA: ") + d.Descripcio;
    p.irpfRows << irpfHeading()
               << gridRow({rateText(d.TipusIRPF), Format_Import(d.BaseIRPF), Format_Import(d.Retencio)});
    p.total = QStringLiteral("TOTAL: ") + Format_Import(d.TOTAL);
    if (collection)
        p.status = collectionText(*collection);
}

} // namespace queries
