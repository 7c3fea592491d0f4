// Disbursements (money paid to a supplier on a client's behalf, kind "S")
// and provisions of funds (money a client handed over in advance, kind "P"):
// the checks of a typed entry, its number in the year's one sequence, the
// Suplidos row of Supl.mdb with its treasury movement written together, and
// the stored entry read back for modification. Plain functions on the open
// year; database failures throw dao::Error.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/common/check_outcome.h"
#include "store/store_context.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace purchases {

// Suplidos.NomTipus and descripcio as the window lets them be typed.
inline constexpr int kKindNameLength = 10;
inline constexpr int kDescriptionLength = 10;

enum class DisbursementKind { Disbursement, Provision };

// "S" or "P".
QString kindCode(DisbursementKind kind);
// Any stored kind other than "P" is a disbursement.
DisbursementKind kindOfCode(const QString &code);
// Message 6501 or 6506 in the interface language, within Suplidos.NomTipus.
QString kindName(DisbursementKind kind);

// One stored entry.
struct Disbursement {
    qint32 Ordre = 0;
    text::Date data;
    qint32 Proveidor = 0; // supplier (disbursement) or client (provision)
    QString NomProveidor;
    text::Currency TOTAL;
    QString descripcio;
    DisbursementKind kind = DisbursementKind::Disbursement;
    qint32 entidad = 0; // bank account of the movement, 0 for none
    // Read back: what was read of its rows (and its movements with the
    // treasury), which the save of a modification checks again.
    QByteArray asRead;
};

// The fields of the window as typed, for the checks.
struct DisbursementFields {
    QString dia, mes;
    int year = 0;
    QString client; // txtClient
    QString chosenName; // the text of the list's chosen item, empty with none
    QString total;
    bool wholeUnits = false; // the year keeps whole pesetas: "1.234" is 1234
    bool treasury = false;
    QString bankText; // the bank combo's text
    bool newEntry = true;
};

// The checks in their order, the entry date's being shell::checkEntryDate's
// (a new entry's locked month emptied), a total typed with a fraction a year
// in whole units refuses (shell::fractionOutcome) before an empty or zero
// one; the focus goes to Day, Month, Party (the counterpart), Total or Bank.
// On success date receives the entry's date.
shell::CheckOutcome Valida_Apunt(
    const DisbursementFields &fields, const std::function<bool(int month)> &monthLocked, text::Date *date = nullptr);

// The next entry number of the year: the highest Ordre + 1, 1 for none.
// Disbursements and provisions share it.
qint32 nextDisbursementOrdre(const store::YearContext &ctx);

struct DisbursementSave {
    qint32 number = 0; // the number written (or asked for, when nothing was)
    int affected = 0; // Suplidos rows written: 1, or 0 when the entry to update is gone
    QString descripcio; // as stored: "-" of a new entry becomes its number
};

// Writes the entry and, with the treasury on, its one movement, all in one
// transaction over Supl.mdb and tesorer.mdb. modifying names the stored
// entry being replaced (its movement rewritten); without it the entry takes
// the next number. A modification is checked inside the transaction against
// entry.asRead, what its reopening read: anything changed since (a change or
// a deletion saved, its number taken by a new entry) throws
// shell::SaveRefused and writes nothing; so does a counterpart the register
// no longer has (a supplier, or a provision's client), named as
// NomProveidor and its number. A failure throws and leaves both files as
// they were.
DisbursementSave saveDisbursement(
    const store::YearContext &ctx, Disbursement entry, bool treasury, std::optional<qint32> modifying);

// The stored entry of a number, with the bank account of its movement when
// the treasury is on; nullopt for a number that is none or has no row.
std::optional<Disbursement> readDisbursement(const store::YearContext &ctx, const QString &number, bool treasury);

// True when gest.mdb's Clients has a row of exactly that name.
bool Verifica_Client(const store::YearContext &ctx, const QString &name);
// The same for the client of that number: true when it is there under that
// name. Two clients may share a name; the number tells which one is meant.
bool Verifica_Client(const store::YearContext &ctx, const QString &name, qint32 client);

} // namespace purchases
