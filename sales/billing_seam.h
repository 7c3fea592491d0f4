// The billing-document routines the sales window runs while the billing
// module is on: the year's row of document counters and the emptying of the
// work table of lines. The billing subsystem registers them by name; until it
// does they do nothing.
#pragma once

#include <QString>
#include <QStringList>

namespace sales {

void Verifica_Numeracio();
void Buida_Linies();
// The billing document of the entry saved under its number.
void GrabaDocument(qint32 number);
// Its print, with what the window shows, in this order: the number, the kind
// ("" for an invoice, "PROFORMA", "PRESUPUESTO", "BORRADOR", "ALBARAN"), the
// series, the client's number ("" for none), the client's name, the
// withholding base, rate and amount, the three VAT bases, VAT rates, VAT
// amounts, surcharge rates, surcharge amounts, and the total.
void Imprimeix_Document(const QStringList &texts);

} // namespace sales
