// The billing-document routines the sales window runs while the billing
// module is on: the year's row of document counters and the emptying of the
// work table of lines. The billing subsystem registers them by name; until it
// does they do nothing.
#pragma once

#include <QString>

namespace sales {

void Verifica_Numeracio();
void Buida_Linies();
// The billing document of the entry saved under its number, and its print
// (kind "" for an invoice, "PROFORMA", "PRESUPUESTO", "BORRADOR", "ALBARAN").
void GrabaDocument(qint32 number);
void Imprimeix_Document(qint32 number, const QString &kind);

} // namespace sales
