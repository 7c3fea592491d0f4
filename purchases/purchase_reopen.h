// Reading a saved received invoice back for the entry window: the invoice
// row and, with the treasury on, its payment's bank account and this year's
// payable. Reading is apart from filling the window so that nothing is
// written to the window unless every row could be read.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "purchases/purchase_save.h"
#include "shell/companies/invoice_as_read.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <optional>

namespace purchases {

struct StoredPurchase {
    qint32 Ordre = 0;
    text::Date data;
    qint32 Proveidor = 0;
    QString NomProveidor, NomCompte, descripcio, Clasificacion;
    text::Currency BaseIRPF, TipusIRPF, Retencio, TOTAL, Exempta;
    std::array<text::Currency, 4> Base {}, Iva {}, TipusIva {};
    qint32 Grup = 0;
    qint32 Marca = 0;
    // Read with the treasury on only.
    qint32 entidad = 0; // the first payment movement's bank account, 0 for none
    text::Date Vencimiento; // this year's payable's due date, null for none
    shell::InvoiceAsRead asRead; // what was read, for the save to check again
};

// The invoice of that entry number; none when the text is not a whole
// number or no row has it. Throws on a file that cannot be read.
std::optional<StoredPurchase> readStoredPurchase(
    const store::YearContext &ctx, const SaveSettings &settings, const QString &number);

// The group combo's item of a stored group number; -1 for any other.
int groupListIndex(qint32 Grup);

} // namespace purchases
