// The detail panel of a received invoice: the invoice read from FrasIN.mdb,
// and the texts the panel shows for it (labels, the four rate rows and the
// exempt row, the withholding row, the total and the payment status).
#pragma once

#include "queries/invoice_detail.h"

#include <array>
#include <optional>

namespace queries {

struct ReceivedDetail : InvoiceDetail {
    qint32 Proveidor = 0;
    QString NomProveidor;
    std::array<text::Currency, 4> TipusIva {}, Base {}, Iva {};
    text::Currency Exempta;
};

// The invoice of that number in the year's FrasIN.mdb; nullopt when there
// is none. Throws dao::Error when the file cannot be read.
std::optional<ReceivedDetail> readReceivedDetail(const store::YearContext &ctx, qint32 ordre);

struct ReceivedPanel : InvoicePanel {
    QString supplier;
};

// The heading of the VAT grid: three columns, no surcharge.
QString receivedVatHeading();

// The panel's texts; amounts through shell::Format_Import. With tickets the
// VAT grid holds one expense row with the exempt amount.
ReceivedPanel receivedPanel(const ReceivedDetail &d, bool tickets, const std::optional<Collection> &collection);

} // namespace queries
