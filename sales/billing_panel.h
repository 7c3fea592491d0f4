// The billing panel of the sales window: the line buttons, the line amount
// while typing, the lines grid with the VAT bases it carries, the document
// type, the client's payment terms and the product reference search. The
// window stays thin: the logic is billing_lines.h.
#pragma once

#include <QtGlobal>

namespace sales {

class FormVendes;

// Gives the panel's controls their handlers; run once when the window is built.
void wireBillingPanel(FormVendes &w);

// The work table of lines emptied, with the billing module on; a failure is told.
void Buida_Linies();

// The panel's steps, also run by the window's other handlers.
void Calcula_Import_Linia(FormVendes &w);
void OMPLE_GRID_Facturacio(FormVendes &w);
void btnFacturacionAlta_Click(FormVendes &w);
void btnFacturacionModificaLinea_Click(FormVendes &w);
// A stored line into the editors for modification; 0 or a missing Id loads nothing.
void Carrega_Linia(FormVendes &w, qint32 Id);
// Deletes a stored line of the work table; 0 deletes nothing.
void Esborra_Linia(qint32 Id);
void btnFacturacionEliminaLinea_Click(FormVendes &w);
void Carrega_Forma_Pagament(FormVendes &w);
// The reference search: opened over the line editors; the reference typed
// there puts its description and price into the line and closes it.
void FacRef_Muestra_Click(FormVendes &w);
void FacRef_Busca_Click(FormVendes &w);
void FacRef_Cancelar_Click(FormVendes &w);

} // namespace sales
