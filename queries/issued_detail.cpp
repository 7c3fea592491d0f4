/*
 * Reads an issued invoice with its three VAT bands and lays out its panel texts. readIssuedDetail
 * fills the common columns through readInvoiceDetail and the others in its callback; issuedPanel
 * does likewise with fillInvoicePanel and adds the VAT grid, where rest supplies the last row.
 */
#include "queries/issued_detail.h"

#include "shell/common/general.h"

namespace queries {

using text::Currency;

// What TOTAL holds beyond the three bands; the withholding is added back because TOTAL is taken as
// net of it. With base 100, VAT 21, withholding 15 and TOTAL 156, the rest is 156 - 121 + 15 = 50.
Currency IssuedDetail::rest() const
{
    Currency r = TOTAL;
    for (std::size_t i = 0; i < 3; ++i)
        r -= Base[i] + Iva[i] + RE[i];
    return r + Retencio;
}

std::optional<IssuedDetail> readIssuedDetail(const store::YearContext &ctx, qint32 ordre)
{
    IssuedDetail d;
    const bool found = readInvoiceDetail(ctx, store::DbFile::FrasOUT, QStringLiteral("FrasOut"), ordre,
        QStringLiteral("Descripcio"), d, [&d](const dao::Recordset &rs) {
            d.Client = static_cast<qint32>(rs[QStringLiteral("Client")].toLong());
            d.NomClient = rs[QStringLiteral("NomClient")].toString();
            d.NIF = rs[QStringLiteral("NIF")].toString();
            // Index 0 holds the columns ending in 1, such as Base1.
            for (int i = 0; i < 3; ++i) {
                const QString n = QString::number(i + 1);
                d.TIva[i] = rs[QStringLiteral("TIva") + n].toCurrency();
                d.Base[i] = rs[QStringLiteral("Base") + n].toCurrency();
                d.Iva[i] = rs[QStringLiteral("Iva") + n].toCurrency();
                d.RE[i] = rs[QStringLiteral("RE") + n].toCurrency();
            }
        });
    if (!found)
        return std::nullopt;
    return d;
}

QString vatHeading()
{
    return QStringLiteral("\tBASE\tIVA\tRE");
}

IssuedPanel issuedPanel(const IssuedDetail &d, bool tickets, const std::optional<Collection> &collection)
{
    using shell::Format_Import;
    IssuedPanel p;
    fillInvoicePanel(p, d, collection);
    p.client = d.NomClient;
    p.nif = d.NIF;
    p.vatRows << vatHeading();
    // With tickets the grid keeps its heading alone.
    if (!tickets) {
        for (std::size_t i = 0; i < 3; ++i)
            p.vatRows << gridRow(
                {rateText(d.TIva[i]), Format_Import(d.Base[i]), Format_Import(d.Iva[i]), Format_Import(d.RE[i])});
        p.vatRows << gridRow(
            {QStringLiteral("0%"), Format_Import(d.rest()), Format_Import(Currency()), Format_Import(Currency())});
    }
    return p;
}

} // namespace queries
