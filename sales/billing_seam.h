// The billing-document routines the sales window runs while the billing
// module is on: the year's row of document counters and the emptying of the
// work table of lines. The billing subsystem registers them by name; until it
// does they do nothing.
#pragma once

namespace sales {

void Verifica_Numeracio();
void Buida_Linies();

} // namespace sales
