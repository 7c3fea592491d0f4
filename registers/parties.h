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

// A party of the year before that a party being added may be: its number
// there, its name and number as that year writes them, and what it was
// carried at, in this year's currency.
struct CarriedOrigin {
    qint64 number = 0;
    QString told; // "Joan Puig (cliente nº 3 del ejercicio 2020)"
    text::Currency amount;
    bool hers = true; // false once the clerk says she is another party
    friend bool operator==(const CarriedOrigin &, const CarriedOrigin &) = default;
};

// What the year before closes a party being added at, as this year was
// carried it: the parties of the year before that no party of this year is
// and that this one would be (the same NIF, else the same name), by their
// numbers there, and what those that are hers were carried at.
struct OpeningCarried {
    QString year; // the year before
    std::vector<CarriedOrigin> origins;
    text::Currency amount;
    // Several parties of the year before summed: which of them she is, the clerk says.
    bool sums() const { return origins.size() > 1; }
    // The clerk says she is not origins[i]: its close is not hers.
    void refuse(std::size_t i);
    bool anyHers() const;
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
    // it was typed (openingCarriedFor()) and chosen by the clerk: its opening
    // balance is its whole opening, which counts the closes that are hers,
    // and the carry keeps it as typed.
    std::optional<OpeningCarried> carried;
};

// Text numbers: the close the year before carries into a party being added
// (%1 the year, %2 the amount), and the save refused because it moved since
// it was shown (%1 the year, %2 what it is now), a customer's and a supplier's.
inline constexpr int CarriedOpeningShown = 1675;
int carriedMovedMessage(PartyKind kind); // 1673, 1674
// A party being typed that the carry has just taken into the year, shown: %1
// her name, %2 her opening balance.
int takenInShownMessage(PartyKind kind); // 1712, 1713
// Whether a party being added is another than one of this year that the year
// before's close was carried into (carryingPartiesLike()): %1 that party's
// name, %2 its number, %3 its opening balance, %4 the year before, %5 the
// name typed.
int anotherPartyQuestion(PartyKind kind); // 1714, 1715
// Whether a party being added is one of the several of the year before whose
// closes would be summed into her: %1 the year before, %2 one line each
// ("- name (number): amount"), %3 the one asked about, %4 what it closes at.
int carriedOriginQuestion(PartyKind kind); // 1716, 1717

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

// A party of the open year whose opening counts what the year before closes
// (a party of this year that a close of the year before was carried into).
struct CarryingParty {
    qint32 key = 0;
    QString nom;
    text::Currency saldo; // her opening balance
    QString year; // the year before
    // How she answers to the party typed: her NIF, her very name, or a name
    // that differs only in letter case, blanks or punctuation.
    enum class Alike { Nif, Name, Written };
    Alike alike = Alike::Nif;
    friend bool operator==(const CarryingParty &, const CarryingParty &) = default;
};
// The words that say how (the question's %6), in the interface language.
QString alikeText(CarryingParty::Alike alike);
// The parties of the open year carrying the year before's close that a party
// being added with this name and NIF may be: the same NIF as the tax office
// reads it, where it tells a party, or the name written alike. A clerk who
// types her again under a short name would count that close twice. Throws
// dao::Error.
std::vector<CarryingParty> carryingPartiesLike(
    const store::YearContext &ctx, PartyKind kind, const QString &nom, const QString &nif);

// The party of the open year that a new party of this name could not be
// saved beside (saveParty() refuses the name), her name as the register
// writes it; nothing where there is none. Throws dao::Error.
struct NamedParty {
    qint32 key = 0;
    QString nom;
};
std::optional<NamedParty> partyNamed(const store::YearContext &ctx, PartyKind kind, const QString &nom);
// A new party refused for her name: the party that has it (%1 her name, %2
// her number), and how to get on.
int nameTakenMessage(PartyKind kind); // 1725, 1726
// The close of the year before offered to the party typed, kept in sight for
// the name typed in its place: %1 the year, %2 the amount.
inline constexpr int OfferedKept = 1727;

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
// (carriedMovedMessage()) where those of the year before's parties it names
// that are hers no longer stand as shown; else they are carried into the new
// party from then on, its opening taken as counting what they were carried
// at, and this year's record of the year before's parties notes them as hers
// and those the clerk said are not hers as nobody's (years/record.h),
// so that no carry sums them into her later.
SaveResult saveParty(const store::YearContext &ctx, PartyKind kind, const PartyRecord &record, bool isNew);

// Deletes the party unless a row still names it: the open year's invoices,
// its disbursements or provisions of funds, the treasury movements, the
// portfolio of every year (the treasury files are read whenever they exist,
// whatever the module switch) and, for customers with billing, the billing
// documents. The refusal's text number says which; a refusal for rows of
// other years (the party's by years/year_parties.h, or of
// namesakes none can tell apart, the party among them) names them in its
// detail. Every other listed year's register is read before the step's
// transaction: one away, damaged or held by another program refuses it,
// its detail naming the year and how to get on. A customer's payment terms
// go with it, in the same step.
DeleteResult deleteParty(const store::YearContext &ctx, PartyKind kind, qint32 key);

} // namespace registers
