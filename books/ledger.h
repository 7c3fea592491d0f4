// The ledger of clients or suppliers: the working table mayor of the year's
// tesorer.mdb, rebuilt whole for one party or all of one side, with an
// opening row per party, its invoices and its treasury movements, and the
// running balance of every row.
#pragma once

#include "store/store_context.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace books {

// The party of a ledger or an extract: a client or supplier number, none for all.
using Party = std::optional<qint32>;

// A list's item data as a party: none for no entry or anything that is no number.
Party partyFromItemData(const QVariant &itemData);

// Empties mayor and fills it with the client side (the supplier side) of the
// open year, as the register, the invoices and the movements stood at one
// moment. The sources are only read, briefly; mayor is written in one
// transaction: a failure throws dao::Error and leaves mayor as it was. Every
// text is stored as read.
void OMPLE_MAJOR_Clients(const store::YearContext &year, int exercici, Party party);
void OMPLE_MAJOR_Proveidors(const store::YearContext &year, int exercici, Party party);

// Where the year has a later listed year, what its ledger of clients (of
// suppliers), of the party or of all of them, lists that the later year's
// openings leave out: the invoices no treasury followed, nobody's debt. One
// paragraph in the interface language, amounts in the year's currency;
// empty where they move no party's close. Throws what shell::ledgerCloses()
// throws.
QString ledgerLeavesOut(const store::YearContext &year, bool clients, Party party);

} // namespace books
