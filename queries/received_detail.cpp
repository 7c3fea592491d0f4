/*
 * Turns one received invoice into the texts of its detail panel, in two steps. readReceivedDetail
 * gives the shared invoice reader a callback that picks up the supplier and VAT fields on top of
 * the common ones. receivedPanel then works from the filled struct alone, with no database access,
 * so the invoice must have been read and found first.
 */
#include "queries/received_detail.h"

#include "platform/strings/strings.h"
#include "shell/common/general.h"

namespace queries {

std::optional<ReceivedDetail> readReceivedDetail(const store::YearContext &ctx, qint32 ordre)
{
    ReceivedDetail d;
    const bool found = readInvoiceDetail(ctx, store::DbFile::FrasIN, QStringLiteral("FrasIN"), ordre,
        QStringLiteral("descripcio"), d, [&d](const dao::Recordset &rs) {
            d.Proveidor = static_cast<qint32>(rs[QStringLiteral("Proveidor")].toLong());
            d.NomProveidor = rs[QStringLiteral("NomProveidor")].toString();
            for (int i = 0; i < 4; ++i) {
                // The columns are numbered from 1 and the arrays from 0: i = 2 reads TipusIva3,
                // Base3 and Iva3.
                const QString n = QString::number(i + 1);
                d.TipusIva[i] = rs[QStringLiteral("TipusIva") + n].toCurrency();
                d.Base[i] = rs[QStringLiteral("Base") + n].toCurrency();
                d.Iva[i] = rs[QStringLiteral("Iva") + n].toCurrency();
            }
            d.Exempta = rs[QStringLiteral("Exempta")].toCurrency();
        });
    if (!found)
        return std::nullopt;
    return d;
}

QString receivedVatHeading()
{
    return QStringLiteral("\tBASE\tIVA");
}

ReceivedPanel receivedPanel(const ReceivedDetail &d, bool tickets, const std::optional<Collection> &collection)
{
    using shell::Format_Import;
    // The exempt part carries no VAT: its cell is the fixed text whatever
    // the currency shows.
    const QString noVat = QStringLiteral("0,00");
    ReceivedPanel p;
    fillInvoicePanel(p, d, collection);
    p.supplier = d.NomProveidor;
    p.vatRows << receivedVatHeading();
    if (tickets) {
        p.vatRows << gridRow({strings::str(231), Format_Import(d.Exempta), noVat});
    } else {
        // Rates with zero amounts get a row too, so the exempt row stays the fifth below the
        // heading.
        for (std::size_t i = 0; i < 4; ++i)
            p.vatRows << gridRow({rateText(d.TipusIva[i]), Format_Import(d.Base[i]), Format_Import(d.Iva[i])});
        p.vatRows << gridRow({QStringLiteral("0%"), Format_Import(d.Exempta), noVat});
    }
    return p;
}

} // namespace queries
