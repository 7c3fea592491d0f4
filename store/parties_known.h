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
// this year it is, 0 where it is none (the clerk said so). The row of
// Origen 0 says up to which number the year before's register had given
// when this year began to follow it (made from a copy of it, or its carries
// started): every party of the year before up to it was there then, so it
// is no party new to this year, decided or not.)
//
// A clerk asked whether a close of the year before is the party she is
// typing may say it is not: that says no more than that, and is kept apart
// (kPartiesRefusedTable: In_Out, Ejercicio, Origen, Parte, the party of this
// year it is not), so the close stays open for whichever party it is.
#pragma once

#include "platform/dao/database.h"
#include "store/invoice_rows.h"

#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <set>

namespace store {

inline constexpr QStringView kPartiesKnownTable = u"partes_del_anterior";
inline constexpr QStringView kPartiesRefusedTable = u"partes_no_suyas";

// What a later year (schema's gest.mdb) keeps of the year before's parties
// on one side.
struct PartiesKnown {
    // Every party of the year before up to this number was there when this
    // year began to follow it; nullopt where the year cannot tell (a year of
    // an older build, or whose register an import replaced).
    std::optional<qint64> upTo;
    // The parties decided one by one: their number in the year before, the
    // party of this year each is (0: none).
    std::map<qint64, qint64> decided;
    // The parties of this year the clerk said each party of the year before
    // is not, by its number there.
    std::map<qint64, std::set<qint64>> refused;

    bool isRefused(qint64 origin, qint64 party) const
    {
        const auto it = refused.find(origin);
        return it != refused.end() && it->second.count(party) > 0;
    }

    // Whether party number of the year before may be new to this year:
    // added to the year before after this year began to follow it, and never
    // decided. A year that cannot tell takes none for new.
    bool mayBeNew(qint64 number) const { return upTo && number > *upTo && !decided.count(number); }
};

// Makes the table in schema, where missing.
void createPartiesKnown(dao::Database &db, const QString &schema);
// What schema keeps of yearBefore's parties on side; nothing where it keeps no table.
PartiesKnown partiesKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore);
// The highest number of yearBefore's register as this year begins to
// follow it: every party up to it was there then. Makes the table where
// missing.
void noteKnownUpTo(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore, qint64 upTo);
// Party origin of yearBefore is this year's party destino (0: none). Makes
// the table where missing.
void notePartyKnown(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore,
    qint64 origin, qint64 destino);
// Notes parties of yearBefore one after another through one statement, as a
// carry notes every party it reaches. Makes the table at the first note.
class PartyNotes {
public:
    PartyNotes(dao::Database &db, QString schema, InvoiceSide side, QString yearBefore);
    // Party origin of yearBefore is this year's party destino (0: none).
    void note(qint64 origin, qint64 destino);

private:
    dao::Database &m_db;
    QString m_schema, m_inOut, m_yearBefore;
    std::optional<dao::Statement> m_insert;
};

// The clerk said party origin of yearBefore is not this year's party. Makes
// the table where missing.
void notePartyRefused(
    dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore, qint64 origin, qint64 party);
// What schema keeps of the year before's parties on side goes: a year made
// anew starts its own record.
void forgetPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side);
// What schema keeps of the parties numbered origins of the year before goes
// (an import of everything brought them otherwise), and so does whatever
// it keeps of this year's parties numbered parties (brought otherwise too).
void forgetPartiesKnown(dao::Database &db, const QString &schema, InvoiceSide side, const std::set<qint64> &origins,
    const std::set<qint64> &parties);

// The highest number registerTable (key its number, in schema) has given:
// its sequence, else its highest number; 0 for none.
qint64 highestGiven(dao::Database &db, const QString &schema, const QString &registerTable, const QString &key);

// A year made from a copy of yearBefore's register (registerTable in
// schema) starts its record on side: every party the copy holds is this
// year's of the same number, and every number the register had given was
// there.
void knowEveryPartyCopied(dao::Database &db, const QString &schema, InvoiceSide side, const QString &yearBefore,
    const QString &registerTable, const QString &key);

} // namespace store
