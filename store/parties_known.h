// Which party of a later year each party of the year before it is, as the
// later year decided it once, kept in the later year's gest.mdb. Clerks keep
// two years' registers apart (a rename, a legal form written otherwise, a
// NIF corrected), so the name and the NIF alone cannot always say whether a
// party of the year before is one the later year already keeps: this record
// can. A party the later year held from its creation on, or took in once,
// stays the one its closes reach; only a party added to the year before
// after the later year began to follow it, and matched by nothing, is new
// there.
//
// (In_Out: "Out" clients, "In" suppliers; Ejercicio, the year before;
// Origen, a party's number in that year's register; Destino, the party of
// this year it is, 0 where it is none (the clerk said so, or nobody can
// tell). The row of Origen 0 says up to which number the year before's
// register was this year's when this year began to follow it (made from a
// copy of it, or its carries started): Destino holds that number, and every
// party of the year before up to it is this year's party of the same
// number, where this year still keeps it.)
#pragma once

#include "platform/dao/database.h"
#include "store/invoice_rows.h"

#include <QString>
#include <QStringView>

#include <map>
#include <optional>

namespace store {

inline constexpr QStringView kPartiesKnownTable = u"partes_del_anterior";

// What a later year (schema's gest.mdb) keeps of the year before's parties
// on one side.
struct PartiesKnown {
    // Every party of the year before up to this number was this year's of
    // the same number when this year began to follow it; nullopt where the
    // year cannot tell (a year of an older build).
    std::optional<qint64> upTo;
    // The parties decided one by one: their number in the year before, the
    // party of this year each is (0: none).
    std::map<qint64, qint64> decided;
};

// Makes the table in schema, where missing.
void createPartiesKnown(dao::Database &db, const QString &schema);
// What schema keeps of yearBefore's parties on side; nothing where it keeps no table.
PartiesKnown partiesKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore);
// The highest number of yearBefore's register as this year begins to
// follow it: every party up to it is this year's of the same number. Makes
// the table where missing.
void noteKnownUpTo(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore, qint64 upTo);
// Party origin of yearBefore is this year's party destino (0: none). Makes
// the table where missing.
void notePartyKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore,
    qint64 origin, qint64 destino);
// A year made anew from a copy of the year before's register starts its own
// record: what the copy kept of an earlier year goes, on side.
void forgetPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side);

} // namespace store
