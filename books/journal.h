// The journal working table Diari of the year's LLibre.mdb, issued side
// (Debe_Haber "D"): one row a non-zero VAT slot of every issued invoice of the
// year, or one row for an invoice without any base, numbered from 1 at every
// rebuild. The VAT book and the declaration of operations read it.
#pragma once

#include "store/store_context.h"

#include <QString>

namespace books {

// Diari.descripcio of an invoice number: zeros on the left up to 6 characters.
QString paddedNumber(const QString &Descripcio);
// Diari.num_fra: the number formed by the digits of the text; 0 for a number
// too large for a Long, which is written all the same.
qint32 invoiceNumber(const QString &Descripcio);

// Rebuilds the issued side from FrasOut for the whole year, leaving the
// received side alone. Makes LLibre.mdb and its newer fields when missing.
// The delete and every row are one transaction: any failure throws
// (dao::Error naming the file) and the side of the previous rebuild stays.
// The register's NIFs are read once.
void OMPLE_DIARI_Vendes(const store::YearContext &ctx);

} // namespace books
