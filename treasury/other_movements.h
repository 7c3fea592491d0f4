// Other movements: money that leaves one account and enters another, each
// side a cash or bank account (entidades) or another balance-sheet account
// (Otras). One otros_movimientos row per entry, numbered in the year by
// asiento, and one movimientos row for each cash or bank side. Plain
// functions on the open year's tesorer.mdb; failures throw dao::Error.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "store/store_context.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace treasury {

// otros_movimientos.concepto and movimientos.concepto hold 40 characters.
inline constexpr int kOtherConceptLength = 40;

struct OtherMovement {
    qint32 asiento = 0;
    text::Date data;
    QString concepto;
    text::Currency Importe;
    // Each side names either a cash or bank account (entidades.Id) or an
    // other account (Otras.Compte); 0 where that side is not of that kind.
    qint32 cta_sale_tesoreria = 0, cta_sale_otra = 0;
    qint32 cta_entra_tesoreria = 0, cta_entra_otra = 0;
    // Read back: what was read of the entry and its movements, which the
    // save that replaces it checks again.
    QByteArray asRead;
};

// The next free entry number: the highest stored asiento + 1, 1 for none.
qint32 Seguent_Asiento(const store::YearContext &ctx);

// Writes the entry with its movimientos rows in one transaction. replacing
// names a stored entry that this one replaces under the same number (its
// rows deleted first); without it the entry takes the next free number.
// Returns the number written. A failure writes nothing and keeps what was
// stored; so does an entry to replace that is no longer as entry.asRead says
// its reopening read it (changed, deleted or renumbered since:
// shell::SaveRefused), or whose number more than one entry holds (told in the
// interface language).
qint32 saveOtherMovement(const store::YearContext &ctx, OtherMovement entry, std::optional<qint32> replacing);

// The stored entry of a number; nullopt when there is none.
std::optional<OtherMovement> readOtherMovement(const store::YearContext &ctx, qint32 asiento);

// Deletes the entry and its movimientos rows in one transaction; never a
// movement of no origin that is not the entry's own.
void deleteOtherMovement(const store::YearContext &ctx, qint32 asiento);

// The query window's filters.
struct OtherMovementsFilter {
    int year = 0; // the open year: its bounds mean no date condition
    text::Date start, end;
    QString op; // "=", "<>", "<=", ">="; empty means "="
    QString amount; // as the box shows it; empty: no amount condition
    bool wholeUnits = false; // the year keeps whole pesetas: "1.234" is 1234
    std::optional<qint32> account; // an Otras.Compte on either other-account side
};

// The operators the amount filter offers, in their order.
const QStringList &amountOperators();

// The statement of a search, or nullopt when the typed amount is no amount
// ("-" while a negative amount is being typed, letters...): then nothing is
// listed. Values enter the text only through dao::sqlLiteral.
std::optional<QString> otherMovementsStatement(const OtherMovementsFilter &filter);

// Re-creates the stored query SelOtros_movimientos with the statement and
// returns its rows, by date and number. An amount that is no amount drops
// the stored query and lists nothing.
std::vector<OtherMovement> searchOtherMovements(const store::YearContext &ctx, const OtherMovementsFilter &filter);

} // namespace treasury
