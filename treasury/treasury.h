// The treasury's entry for the program: its windows registered with the main
// window under the routines that open them.
#pragma once

#include <QtGlobal>

namespace treasury {

// Registers FormCarteraCobrar (Obre_CarteraCobrar) and FormCarteraPagar
// (Obre_CarteraPagar). Called once at start-up.
// Also FormCarteraRecibos (Obre_CarteraRecibos).
// Other movements: FrmTesoreriaOtros (Obre_TesoreriaOtros), FormConsOtros
// (Obre_ConsOtros) and the routine Modifica_Moviment_Otros.
// The statement of an account: FormConsEXTRACTO (Obre_ConsExtracto).
// The routines FraOut_A_Cartera and FraIN_A_Cartera (an invoice number).
void registerWindows();

// The routines the invoice queries reach by name to put an invoice of the
// open year back into the portfolio (back_to_portfolio.h): the question
// (6869, the issued side doing nothing in shop mode; 6871), the write, then
// what happened told. Invoice 0 does nothing. A failure passes to the caller.
void FraOut_A_Cartera(qint32 number);
void FraIN_A_Cartera(qint32 number);

} // namespace treasury
