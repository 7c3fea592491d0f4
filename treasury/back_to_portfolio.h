// The routines the invoice queries reach by name to put an invoice of the
// open year back into the portfolio as wholly outstanding. They stand at the
// program's edge: they read the open year, ask and tell through message
// boxes, and leave the write to invoiceBackToPortfolio (undo.h).
#pragma once

#include <QtGlobal>

namespace treasury {

// The question (6869, the issued side doing nothing in shop mode; 6871), the
// write, then 6870; or, nothing written, what stood in the way: the invoice
// gone, already back whole, or collected (paid) in a later year, named.
// Invoice 0 does nothing. A failure passes to the caller.
void FraOut_A_Cartera(qint32 number);
void FraIN_A_Cartera(qint32 number);

} // namespace treasury
