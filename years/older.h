// A company of an older build kept what each later year was carried, and
// who each party of the year before was, in that year's own gest.mdb, and
// what a year going left behind apart in cartera.mdb. At its first opening
// here each year's part is read into the company's record (record.h); a
// year away then, as soon as it is back. What the older build could not
// keep (a year let go with its register away after the year before moved
// since its last carry into it) is told at every read of the later
// openings, naming the years, the parties and what the year before closes
// for them, until the clerk places each in the year after.
#pragma once

#include "platform/text/currency.h"
#include "store/invoice_rows.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <filesystem>
#include <vector>

namespace dao {
class Database;
}

namespace shell {

// The older build's tables, in a later year's gest.mdb.
inline constexpr QStringView kOlderCarriedTable = u"saldos_llevados";
inline constexpr QStringView kOlderKnownTable = u"partes_del_anterior";
inline constexpr QStringView kOlderRefusedTable = u"partes_no_suyas";
// And in cartera.mdb: what a year going kept, what a year closed when the
// year after it was away at the first reckoning, and a move a let-go could
// not take across.
inline constexpr QStringView kOlderGoneTable = u"saldos_de_idos";
inline constexpr QStringView kOlderLeavingTable = u"saldos_al_quedar";
inline constexpr QStringView kOlderUnknownTable = u"movidos_sin_llevar";

// What the record cannot tell, told until placed: (Ejercicio, the year
// after; In_Out; Anterior, the year before; Ido, the year gone; Origen, the
// party of the year before; Parte, her party in the year after as found
// then, 0 for none; Nombre and NIF as the year before has her; Cierre, what
// the year before closes for her, in its currency).
inline constexpr QStringView kUnplacedMovesTable = u"saldos_sin_traer";

// One party of the year before whose move no carry could take across.
struct UnplacedMove {
    QString after, before, gone;
    store::InvoiceSide side = store::InvoiceSide::Issued;
    qint64 origin = 0, party = 0;
    QString nom, nif;
    text::Currency close;
};
// Keeps them (db's schema the company's cartera.mdb), in place of any kept of their parties.
void keepUnplacedMoves(dao::Database &db, const QString &schema, const std::vector<UnplacedMove> &moves);

// Reads into the record what the years of an older build kept in their
// own files, for each year in place whose part it lacks; the rest wait for
// their year to be back. Under the company's lock. Throws dao::Error.
void readOlderRecord(const std::filesystem::path &companyDir);

// A year whose part of the record is still in its own files (away since the
// company's first opening here) goes, in the going's transaction (db's
// schema the company's cartera.mdb): what it was carried can be read no
// more, and the year after it is told so party by party at the next
// opening, as a let-go of the build before would have left it.
// Whether it was such a year: the year after it then keeps following it
// until that opening reads what was kept.
bool keepUnreadGoing(dao::Database &db, const QString &schema, const QString &year);

// What such goings kept, read into the record: before any carry, so that
// the year before's notes still name the parties the move may concern.
void readUnknownMoves(const std::filesystem::path &companyDir);

// What a read of the later openings up to upTo tells of what the record
// cannot tell: one paragraph a year after and side, in the interface
// language; empty where there is none.
QStringList olderRecordNotice(const std::filesystem::path &companyDir, const QString &upTo);

// The clerk saved party's opening in the year (its register's save, in its
// own transaction; db's schema the company's cartera.mdb): what was told of
// her there is placed.
void placeOpening(dao::Database &db, const QString &schema, store::InvoiceSide side, const QString &year, qint64 party,
    const QString &nom, const QString &nif);

} // namespace shell
