// The journal working table Diari of the year's LLibre.mdb, in two sides
// rebuilt apart: issued (Debe_Haber "D") and received ("H"). Each holds one
// row a non-zero VAT slot of every invoice of the year, or one row for an
// invoice without any base, numbered from 1 at every rebuild. The VAT books
// and the declaration of operations read it.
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
// The invoices and the register are read at one moment, the rows written by
// one statement.
void OMPLE_DIARI_Vendes(const store::YearContext &ctx);

// Rebuilds the received side from FrasIN for the whole year, leaving the
// issued side alone. The invoice's total, withholding and expense amount (in
// its group's column) go on its first row; OrdreIVAs numbers the invoices
// that have a VAT row. One transaction, as the issued side: a failure throws
// and the received side of the previous rebuild stays. Read and written as
// the issued side.
void OMPLE_DIARI_Compres(const store::YearContext &ctx);

} // namespace books
