// Product references of the billing module: table Referencias of the
// company's fact.mdb, which serves every year. Billing lines copy a
// reference's description and price, so nothing else holds it.
#pragma once

#include "platform/text/currency.h"
#include "registers/register_types.h"
#include "store/store_context.h"

#include <optional>

namespace registers {

struct Reference {
    qint32 Id = 0; // 0 for a new reference
    QString Referencia;
    QString Descripcion; // several lines
    text::Currency Precio;
};

// One line a reference, as stored (case kept), in reference order (ties by
// Id). A company whose billing database was never made has none.
std::vector<shell::ListItem> referenceLines(const store::YearContext &ctx);
// Throws dao::Error.
std::optional<Reference> loadReference(const store::YearContext &ctx, qint32 Id);

// Refused with 7000 when the reference or the description is empty (the
// table takes neither) or, for a new reference, 6843 (the text exists).
SaveResult saveReference(const store::YearContext &ctx, const Reference &reference, bool isNew);

// Nothing names a reference: the delete checks nothing.
DeleteResult deleteReference(const store::YearContext &ctx, qint32 Id);

} // namespace registers
