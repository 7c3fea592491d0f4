// Whether and where an invoice was collected or paid: the first movement (by
// Id) of the year's treasury of the invoice, or when it has none the first of
// another year's (the draft list spans every year; earliest year first), and
// whether the company's portfolio still holds a receivable (payable) of it. Both are found by side,
// number, party and year (a movement without a year counting as the open
// year's): this year's collection of an earlier year's invoice of the same
// number, or of another party's, never counts.
#pragma once

#include "store/store_context.h"

#include <QString>

#include <optional>

namespace queries {

// The cash or bank account (entidades.Id) of the first movement of issued
// invoice frasOut of client and year (the open year).
std::optional<qint32> issuedInvoiceMovementAccount(
    const store::YearContext &ctx, qint32 frasOut, qint32 client, const QString &year);

enum class CollectionState {
    Pending, // no movement
    InPart, // a movement and a pending receivable
    InFull, // a movement and no receivable
};

struct Collection {
    CollectionState state = CollectionState::Pending;
    QString account; // the name of the account collected into
};

// The collection of issued invoice frasOut of year (the year as text, as
// cartera.Ejercicio holds it). Needs the treasury files; throws dao::Error.
Collection issuedCollection(const store::YearContext &ctx, qint32 frasOut, qint32 client, const QString &year);

// The payment of received invoice frasIn of supplier proveidor, as above:
// its first movement by Id, and a payable of the invoice still in the portfolio.
std::optional<qint32> receivedInvoiceMovementAccount(
    const store::YearContext &ctx, qint32 frasIn, qint32 proveidor, const QString &year);
Collection receivedCollection(const store::YearContext &ctx, qint32 frasIn, qint32 proveidor, const QString &year);

// Message 6705 or 6677 with the account's name, or 6676.
QString collectionText(const Collection &c);

} // namespace queries
