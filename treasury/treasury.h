// The treasury's entry for the program: its windows registered with the main
// window under the routines that open them.
#pragma once

namespace treasury {

// Registers FormCarteraCobrar (Obre_CarteraCobrar) and FormCarteraPagar
// (Obre_CarteraPagar). Called once at start-up.
// Also FormCarteraRecibos (Obre_CarteraRecibos).
// Other movements: FrmTesoreriaOtros (Obre_TesoreriaOtros), FormConsOtros
// (Obre_ConsOtros) and the routine Modifica_Moviment_Otros.
// The statement of an account: FormConsEXTRACTO (Obre_ConsExtracto).
// The routines FraOut_A_Cartera and FraIN_A_Cartera (an invoice number).
void registerWindows();

} // namespace treasury
