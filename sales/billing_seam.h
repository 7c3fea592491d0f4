// The billing-document routines the sales window runs by name while the
// billing module is on: the emptying of the work table of lines and the print
// of a saved document. Until they are registered they do nothing. (The save,
// the counters and the reopening are typed: shell/billing_documents.h.)
#pragma once

#include <QString>
#include <QStringList>

namespace sales {

void Buida_Linies();
// Its print, with what the window shows, in this order: the number, the kind
// ("" for an invoice, "PROFORMA", "PRESUPUESTO", "BORRADOR", "ALBARAN"), the
// series, the client's number ("" for none), the client's name, the
// withholding base, rate and amount, the three VAT bases, VAT rates, VAT
// amounts, surcharge rates, surcharge amounts, the total, and the number as
// the user typed it (the first is the document's key: an invoice's entry number).
void Imprimeix_Document(const QStringList &texts);

} // namespace sales
