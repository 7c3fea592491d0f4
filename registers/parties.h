// Customers and suppliers: the two registers of gest.mdb, one row a party,
// whose name is copied into the invoices and disbursements that name it.
// Customers add the surcharge flag and, with billing, the payment terms of
// fact.mdb; the opening balance exists with the treasury module only.
#pragma once

#include "platform/text/currency.h"
#include "registers/register_types.h"
#include "store/store_context.h"

#include <optional>
#include <vector>

namespace registers {

enum class PartyKind { Customer, Supplier };

// What the year before closes a party being added at, as this year was
// carried it: the parties of the year before that no party of this year is
// and that this one would be (the same NIF, else the same name), by their
// numbers there, and what they were carried at, in this year's currency.
struct OpeningCarried {
    QString year; // the year before
    std::vector<qint64> origins;
    text::Currency amount;
    friend bool operator==(const OpeningCarried &, const OpeningCarried &) = default;
};

struct PartyRecord {
    qint32 key = 0; // client or proveidor; 0 for a new party
    QString nom, direccio, poblacio, provincia, cp, NIF, telefon, fax, email, web;
    bool RE = false; // customers: the equivalence surcharge applies
    text::Currency saldo; // opening balance: read and written with the treasury module only
    // The opening balance as it was shown: a change writes what the clerk
    // moved it by, so what a carry moved it by meanwhile stays.
    text::Currency saldoShown;
    // Customers with the billing module: the payment terms (comercial_clientes).
    QString FormaPago, Entidad, ccc;
    // A new party that the year before closes at something, as shown while
    // it was typed (openingCarriedFor()): its opening balance is its whole
    // opening, which counts that close, and the carry keeps it as typed.
    std::optional<OpeningCarried> carried;
};

// Text numbers: the close the year before carries into a party being added
// (%1 the year, %2 the amount), and the save refused because it moved since
// it was shown (%1 the year, %2 what it is now), a customer's and a supplier's.
inline constexpr int CarriedOpeningShown = 1675;
int carriedMovedMessage(PartyKind kind); // 1673, 1674

// Text numbers of the party's messages.
int emptyNameMessage(PartyKind kind); // 312, 412
int deleteQuestionMessage(PartyKind kind); // 309, 409

// One party by its key; nothing when there is none. Throws dao::Error.
std::optional<PartyRecord> loadParty(const store::YearContext &ctx, PartyKind kind, qint32 key);

// What the year before closes a party of this name and NIF at, where it is
// to be added to the open year: nothing where the year takes no carried
// openings, or no party of the year before that this year lacks would be it.
// Read as the last carry left it: bring the openings up to date first
// (shell::carryClosesOf()). Throws dao::Error.
std::optional<OpeningCarried> openingCarriedFor(
    const store::YearContext &ctx, PartyKind kind, const QString &nom, const QString &nif);

// Saves a new party (refused when the name is empty or another party has it,
// without regard to case) or changes the party of record.key. A change then
// rewrites every copy of the name in the open year: for customers the issued
// invoices and the provisions of funds, for suppliers the received invoices
// and the disbursements (copies, in that order; a file the year lacks holds
// none). A customer's payment terms need fact.mdb while billing is on. The
// party, its terms and its copies are written together or not at all, with
// the company's note that its closes may have moved (store/closes_moved.h).
// A changed party's opening balance moves by what the clerk typed over the
// one shown (saldo less saldoShown), whatever a carry wrote since. A new
// party's record.carried is read again in the save's transaction: refused
// (carriedMovedMessage()) where it no longer stands as shown; else the year
// before's parties it names are carried into the new party from then on, its
// opening taken as counting what they were carried at.
SaveResult saveParty(const store::YearContext &ctx, PartyKind kind, const PartyRecord &record, bool isNew);

// Deletes the party unless a row still names it: the open year's invoices,
// its disbursements or provisions of funds, the treasury movements, the
// portfolio of every year (the treasury files are read whenever they exist,
// whatever the module switch) and, for customers with billing, the billing
// documents. The refusal's text number says which; a refusal for rows of
// other years (the party's by shell/companies/year_parties.h, or of
// namesakes none can tell apart, the party among them) names them in its
// detail. Every other listed year's register is read before the step's
// transaction: one away, damaged or held by another program refuses it,
// its detail naming the year and how to get on. A customer's payment terms
// go with it, in the same step.
DeleteResult deleteParty(const store::YearContext &ctx, PartyKind kind, qint32 key);

} // namespace registers
