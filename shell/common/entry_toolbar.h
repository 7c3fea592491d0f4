// The toolbar of the three entry windows (issued and received invoices,
// disbursements): buttons keyed Guardar, Ayuda and Cancelar.
#pragma once

class QToolBar;

namespace shell {

// The buttons' texts in the interface language: messages 17, 233 and 308.
void setEntryToolbarTexts(const QToolBar &bar);

} // namespace shell
