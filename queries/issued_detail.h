// The detail panel of an issued invoice: the invoice read from FrasOUT.mdb,
// and the texts the panel shows for it (labels, the VAT rows per rate with
// the "0%" rest, the withholding row, the total and the collection status).
#pragma once

#include "queries/collection.h"
#include "store/store_context.h"

#include "platform/text/currency.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace queries {

struct IssuedDetail {
    qint32 Ordre = 0;
    qint32 Client = 0;
    QString NomClient, NIF, Grup, NomGrup, Compte, NomCompte, Descripcio;
    std::array<text::Currency, 3> TIva {}, Base {}, Iva {}, RE {};
    text::Currency TOTAL, TipusIRPF, BaseIRPF, Retencio;

    // The part of the total no rate slot accounts for: the total less the
    // bases, VAT and surcharges, plus the withholding. Exact.
    text::Currency rest() const;
};

// The invoice of that number in the year's FrasOUT.mdb; nullopt when there
// is none. Throws dao::Error when the file cannot be read.
std::optional<IssuedDetail> readIssuedDetail(const store::YearContext &ctx, qint32 ordre);

struct IssuedPanel {
    QString id, client, nif, grup, compte, descripcio, total;
    QStringList vatRows; // the heading row first, cells joined by tabs
    QStringList irpfRows; // likewise
    QString status; // empty with the treasury off
};

// The headings of the two grids, shown too when the panel is reset.
QString vatHeading();
QString irpfHeading();
// A rate as the panel shows it: plain number text and "%" ("21%", "7,5%").
QString rateText(const text::Currency &rate);

// The panel's texts; amounts through shell::Format_Import. With tickets the
// VAT grid has its heading only.
IssuedPanel issuedPanel(const IssuedDetail &d, bool tickets, const std::optional<Collection> &collection);

} // namespace queries
