// The detail panel of an issued invoice: the invoice read from FrasOUT.mdb,
// and the texts the panel shows for it (labels, the VAT rows per rate with
// the "0%" rest, the withholding row, the total and the collection status).
#pragma once

#include "queries/invoice_detail.h"

#include <array>
#include <optional>

namespace queries {

struct IssuedDetail : InvoiceDetail {
    qint32 Client = 0;
    QString NomClient, NIF;
    std::array<text::Currency, 3> TIva {}, Base {}, Iva {}, RE {};

    // The part of the total no rate slot accounts for: the total less the
    // bases, VAT and surcharges, plus the withholding. Exact.
    text::Currency rest() const;
};

// The invoice of that number in the year's FrasOUT.mdb; nullopt when there
// is none. Throws dao::Error when the file cannot be read.
std::optional<IssuedDetail> readIssuedDetail(const store::YearContext &ctx, qint32 ordre);

struct IssuedPanel : InvoicePanel {
    QString client, nif;
};

// The heading of the VAT grid, shown too when the panel is reset.
QString vatHeading();

// The panel's texts; amounts through shell::Format_Import. With tickets the
// VAT grid has its heading only.
IssuedPanel issuedPanel(const IssuedDetail &d, bool tickets, const std::optional<Collection> &collection);

} // namespace queries
