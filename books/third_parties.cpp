/*
 * Builds the yearly declaration of operations with third parties. The journal is rebuilt for sales
 * and purchases, its amounts are summed per party and quarter, parties sharing a NIF are merged,
 * and the result replaces the rows of Terceros and TercerosSecciones in one transaction. Only then
 * is the report control pointed at the files and given its captions. Both sides run through the
 * same code, told apart by a constant table of field and register names.
 */
#include "books/third_parties.h"

#include "books/book_formulas.h"
#include "books/journal.h"

#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "store/working_tables.h"
#include "store/year_databases.h"

#include <QHash>

#include <array>
#include <map>
#include <vector>

namespace books {

using strings::str;
using text::Currency;

namespace {

// One side of the declaration: the journal side and the register it reads.
struct Side {
    const char *key; // "B" sales, "A" purchases
    int order; // of the section in the declaration
    int caption;
    const char *journalSide, *amount, *party; // Diari's side, amount and party fields
    const char *partyName;
    const char *registerTable, *registerKey, *registerNif;
};

// The position in this array also indexes the registers read in fillThirdPartyTable, so a side and
// its parties stay paired. Names go into the SQL as text because identifiers cannot be bound, so
// they must remain constants like these.
constexpr std::array<Side, 2> kSides {{
    {"B", 1, 6101, "D", "Debe", "Client", "NomClient", "Clients", "client", "NIF"},
    {"A", 2, 6111, "H", "Haber", "Proveidor", "NomProveidor", "Proveidors", "proveidor", "nif"},
}};

// The number identifies a party within one side only: customer 7 and supplier 7 are unrelated.
struct Party {
    qint64 number = 0;
    QString nif, name, address, town, postcode, province;
};

// The total is the sum of the four quarters, since both are added to from the same rows.
struct PartyTotal {
    Party party; // the lowest-numbered party of the NIF gives the address
    bool seen = false;
    std::array<Currency, 4> quarters {};
    Currency total;
};

// The register's parties by number.
QHash<qint64, Party> registerParties(dao::Database &db, const QString &table, const Side &side)
{
    QHash<qint64, Party> out;
    dao::Statement rs = db.prepare(QStringLiteral("SELECT %1, nom, direccio, poblacio, cp, provincia, %2 FROM %3")
                                       .arg(QLatin1String(side.registerKey), QLatin1String(side.registerNif), table));
    while (rs.next()) {
        Party p;
        p.number = rs.column(0).toLong();
        p.name = rs.column(1).toString();
        p.address = rs.column(2).toString();
        p.town = rs.column(3).toString();
        p.postcode = rs.column(4).toString();
        p.province = rs.column(5).toString();
        // Trimmed because the NIF becomes the merging key: a stray blank would split one party in
        // two, and a NIF of blanks alone must count as none.
        p.nif = rs.column(6).toString().trimmed();
        out.insert(p.number, p);
    }
    return out;
}

// The parties of one side, by the order they are written in.
std::vector<PartyTotal> partyTotals(dao::Database &db, const QHash<qint64, Party> &parties, const Side &side)
{
    // Sums per party and quarter; the invoice's amount and withholding sit
    // on its first row, its classification on every row.
    dao::Statement rs = db.prepare(
        QStringLiteral("SELECT %1, max(nif), max(%2), (CAST(substr(data, 6, 2) AS INTEGER) + 2) / 3 AS q, sum(%3) "
                       "FROM main.Diari WHERE Debe_Haber = ? AND coalesce(Clasificacion, '') NOT LIKE '%ntra%' "
                       "AND coalesce(BaseRET, 0) = 0 AND coalesce(RET, 0) = 0 GROUP BY %1, q")
            .arg(QLatin1String(side.party), QLatin1String(side.partyName), QLatin1String(side.amount)));
    // In the statement above, coalesce keeps rows whose classification or withholding is NULL; a
    // bare comparison with NULL would drop them. The pattern %ntra% passes through arg()
    // unchanged, as no digit follows its percent signs.
    rs.bind(1, QString::fromLatin1(side.journalSide));

    // Ordered by key, which is the order of the rows returned. Keys starting with # come ahead of
    // NIFs that start with a digit or a letter, and compare as text, so #10 precedes #9.
    std::map<QString, PartyTotal> byKey;
    while (rs.next()) {
        const qint64 number = rs.column(0).toLong();
        // The quarter is (month + 2) / 3 in whole numbers: March gives 5 / 3 = 1, April 6 / 3 = 2
        // and December 14 / 3 = 4. An empty date reads as month 0 and gives 0.
        const int quarter = int(rs.column(3).toLong());
        if (quarter < 1 || quarter > 4)
            continue; // a row without a date falls in no quarter
        Party party;
        if (const auto found = parties.constFind(number); found != parties.constEnd()) {
            party = *found;
        } else {
            // No longer in the register: what the journal kept.
            party.number = number;
            party.nif = rs.column(1).toString().trimmed();
            party.name = rs.column(2).toString();
        }
        // Without a NIF the party's number makes the key, so such parties are not lumped together
        // under an empty one. Capitals let b123 and B123 meet in one row.
        const QString key = party.nif.isEmpty() ? QStringLiteral("#%1").arg(number) : party.nif.toUpper();
        PartyTotal &d = byKey[key];
        // The flag is needed because a new entry holds number 0, which no positive number would
        // undercut. With parties 12 and 7 under one NIF, the name and address end up being those
        // of 7, whichever comes first.
        if (!d.seen || party.number < d.party.number)
            d.party = party;
        d.seen = true;
        const Currency amount = rs.column(4).toCurrency();
        d.quarters[std::size_t(quarter - 1)] = d.quarters[std::size_t(quarter - 1)] + amount;
        d.total = d.total + amount;
    }
    std::vector<PartyTotal> out;
    // The entries can be moved out because the map is dropped on return.
    for (auto &[key, d] : byKey)
        out.push_back(std::move(d));
    return out;
}

} // namespace

void fillThirdPartyTable(const store::YearContext &ctx)
{
    store::YearDatabases files
        = store::YearDatabases::open(ctx, {store::DbFile::LLibre, store::DbFile::gest}, {}, {store::DbFile::gest});
    dao::Database &db = files.db();
    // The registers are read first and let go: the tables are then written
    // holding no lock on gest.mdb, which saves write.
    std::array<QHash<qint64, Party>, kSides.size()> parties;
    {
        // One read transaction spans both registers, so customers and suppliers come from the same
        // state of the file.
        dao::ReadTransaction read(db);
        for (std::size_t i = 0; i < kSides.size(); ++i)
            parties[i] = registerParties(
                db, files.table(store::DbFile::gest, QString::fromLatin1(kSides[i].registerTable)), kSides[i]);
        read.end();
    }
    // SQLite does not detach a database that is still being read, so the transaction has to be
    // over by now. From here on the parties come from memory and the amounts from main.Diari.
    files.detach(store::DbFile::gest);
    // Creating, emptying and filling share this transaction: until the commit at the end, a
    // failure undoes all of it, new tables included.
    dao::Transaction t(db);
    for (const dao::TableDef &layout : {store::thirdPartyTable(), store::thirdPartySections()})
        if (!db.tableExists(layout.name))
            db.createTable(layout);
    db.execute(QStringLiteral("DELETE FROM main.Terceros"));
    db.execute(QStringLiteral("DELETE FROM main.TercerosSecciones"));
    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO main.Terceros (Clave, Seccion, OrdenSeccion, Codigo, nif, nom, direccio, poblacio, cp, "
        "provincia, T1, T2, T3, T4, Total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (std::size_t k = 0; k < kSides.size(); ++k) {
        const Side &side = kSides[k];
        const QString caption = str(side.caption);
        // Written before the parties are known, so a side with none still has its section row.
        db.execute(QStringLiteral("INSERT INTO main.TercerosSecciones (Clave, Seccion, OrdenSeccion) VALUES (?, ?, ?)"),
            {QString::fromLatin1(side.key), caption, side.order});
        // Each side is merged on its own: a NIF that both buys and sells gets one row under B and
        // another under A.
        const auto rows = partyTotals(db, parties[k], side);
        for (const PartyTotal &d : rows) {
            // The order must follow the column list of the insert: ten fields of key, section and
            // party, four quarters and the total, fifteen in all.
            const dao::Value values[] {QString::fromLatin1(side.key), caption, side.order, d.party.number, d.party.nif,
                d.party.name, d.party.address, d.party.town, d.party.postcode, d.party.province, d.quarters[0],
                d.quarters[1], d.quarters[2], d.quarters[3], d.total};
            // Statement parameters count from 1, the array from 0.
            for (int i = 0; i < int(std::size(values)); ++i)
                insert.bind(i + 1, values[i]);
            insert.execute();
        }
    }
    t.commit();
}

void prepareThirdPartyDeclaration(report::Crystal &control, const BookYear &year, const text::Date &printDate,
    const std::function<void(int)> &progress)
{
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };
    // Both sides must be rebuilt before the table is filled, because the filling reads Diari as it
    // finds it.
    OMPLE_DIARI_Vendes(year.year);
    OMPLE_DIARI_Compres(year.year);
    fillThirdPartyTable(year.year);
    step(40);
    control.setReportFileName(QStringLiteral("500000.rpt"));
    step(50);
    const auto comptes = store::dbFilePath(year.year, store::DbFile::Comptes);
    // Data files 0 to 6 are all Comptes, 7 is the file holding the table just filled, and 8 and 9
    // are both gest.
    for (int i = 0; i <= 6; ++i)
        control.setDataFile(i, comptes);
    control.setDataFile(7, store::dbFilePath(year.year, store::DbFile::LLibre));
    const auto gest = store::dbFilePath(year.year, store::DbFile::gest);
    control.setDataFile(8, gest);
    control.setDataFile(9, gest);
    step(60);
    control.setFormula(0, labelFormula("Nom= '", year.NomEmpresa));
    control.setFormula(1, labelFormula("tlbl_titulo= '", str(6135)));
    control.setFormula(2, labelFormula("lbl_titulo_gral= '", str(6136)));
    control.setFormula(3, labelFormula("lbl_fecha= '", printDate.toDisplay()));
    control.setFormula(4, labelFormula("lbl_tit_razon_social= '", str(6137)));
    control.setFormula(5, labelFormula("lbl_tit_domicilio= '", str(6138)));
    control.setFormula(6, labelFormula("lbl_poblacion= '", str(6139)));
    // The texts 6101 and 6111 are also the section captions stored with the rows; changing one use
    // alone would make them differ.
    control.setFormula(7, labelFormula("cli= '", str(6101)));
    control.setFormula(8, labelFormula("pro= '", str(6111)));
    control.setFormula(9, labelFormula("lbl_pagina= '", str(6113)));
    control.setFormula(10, labelFormula("lbl_tit_provincia= '", str(6403).toUpper()));
    // The year, which the form asks for, in a free slot.
    control.setFormula(11, labelFormula("lbl_ejercicio= '", str(6143) + year.Exercici));
    step(70);
}

} // namespace books
