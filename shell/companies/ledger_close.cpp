#include "shell/companies/ledger_close.h"

#include "platform/dao/database.h"
#include "store/invoice_rows.h"
#include "store/year_databases.h"

#include <algorithm>

namespace shell {

using store::DbFile;
using text::Currency;

namespace {

// A movement of another year's invoice, as its year numbers the party.
struct OtherYearMovement {
    text::Date data;
    QString concepto;
    Currency amount;
};

} // namespace

LedgerCloses ledgerCloses(const store::YearContext &year, PartyKind kind)
{
    const bool clients = kind == PartyKind::Client;
    const DbFile invoiceFile = clients ? DbFile::FrasOUT : DbFile::FrasIN;
    const QString key = QLatin1String(clients ? "client" : "proveidor");
    const QString invoiceParty = QLatin1String(clients ? "Client" : "Proveidor");
    const QString movementParty = QLatin1String(clients ? "cliente" : "proveedor");
    const QString openYear = year.year();
    // An invoice is the client's debit and the supplier's credit; a movement
    // into the bank (D) is either party's credit, out of it (H) its debit.
    const int invoiceSign = clients ? 1 : -1;

    YearParties parties(year, kind);
    LedgerCloses out;
    std::map<qint64, LedgerCloses::Close> own; // the year's own numbers
    std::map<std::pair<QString, qint64>, std::vector<OtherYearMovement>> others;
    {
        const std::vector<DbFile> needed {DbFile::gest, invoiceFile};
        store::YearDatabases files
            = store::YearDatabases::open(year, needed, {DbFile::tesorer}, {DbFile::gest, invoiceFile, DbFile::tesorer});
        dao::Database &db = files.db();
        const QString registerTable = files.table(DbFile::gest, clients ? u"Clients" : u"Proveidors");
        dao::ReadTransaction read(db);
        parties.setRegister(openYear, YearParties::readRegister(db, registerTable, kind));

        // A register without its opening balance (treasury never set up) opens at 0.
        const bool hasBalance = store::registerKeepsBalance(
            db, files.schema(DbFile::gest), QString::fromLatin1(clients ? "Clients" : "Proveidors"));
        {
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT %1, %2 FROM %3")
                    .arg(key, hasBalance ? QStringLiteral("coalesce(saldo, 0)") : QStringLiteral("0"), registerTable));
            while (st.next())
                out.parties.try_emplace(st.column(0).toLong(), LedgerCloses::Close {st.column(1).toCurrency()});
        }
        {
            dao::Statement st
                = db.prepare(QStringLiteral("SELECT %1, sum(coalesce(TOTAL, 0)) FROM %2 GROUP BY %1")
                                 .arg(invoiceParty, files.table(invoiceFile, clients ? u"FrasOut" : u"FrasIn")));
            while (st.next()) {
                LedgerCloses::Close &c = own[st.column(0).toLong()];
                c.amount += invoiceSign == 1 ? st.column(1).toCurrency() : -st.column(1).toCurrency();
                c.hasRows = true;
            }
        }
        // A treasury being made holds no movements yet.
        if (files.has(DbFile::tesorer) && files.tableExists(DbFile::tesorer, QStringLiteral("movimientos"))) {
            const QString movements = files.table(DbFile::tesorer, u"movimientos");
            const QString movementYear
                = store::movementYear(db, files.schema(DbFile::tesorer), QStringLiteral("m"), openYear);
            // The year's own movements summed by party; another year's read
            // one by one, to be named should nobody of the year be theirs.
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT y, %1, sum(coalesce(H, 0) - coalesce(D, 0)) FROM (SELECT %2 AS y, m.* FROM "
                               "%3 m WHERE m.%1 <> 0) WHERE y = ?1 GROUP BY %1")
                    .arg(movementParty, movementYear, movements));
            st.bind({openYear});
            while (st.next()) {
                LedgerCloses::Close &c = own[st.column(1).toLong()];
                c.amount += st.column(2).toCurrency();
                c.hasRows = true;
            }
            dao::Statement other = db.prepare(
                QStringLiteral("SELECT y, %1, data, coalesce(concepto, ''), coalesce(H, 0) - coalesce(D, 0) FROM "
                               "(SELECT %2 AS y, m.* FROM %3 m WHERE m.%1 <> 0) WHERE y <> ?1 ORDER BY data, Id")
                    .arg(movementParty, movementYear, movements));
            other.bind({openYear});
            while (other.next())
                others[{other.column(0).toString(), other.column(1).toLong()}].push_back(
                    {other.column(2).toDate(), other.column(3).toString(), other.column(4).toCurrency()});
        }
        read.end();
    }

    // The year's own rows are its register's by number.
    for (const auto &[number, rows] : own) {
        const auto party = out.parties.find(number);
        if (party != out.parties.end()) {
            party->second.amount += rows.amount;
            party->second.hasRows = true;
            continue;
        }
        LedgerCloses::Nobody n;
        n.movement = false;
        n.year = openYear;
        n.number = number;
        n.amount = rows.amount;
        n.party = partyOfYearText(kind, number, openYear);
        n.why = NobodyWhy::NumberUnknown;
        out.nobodys.push_back(std::move(n));
    }
    // Another year's, the party its own register names, read now that the
    // year's files are let go.
    for (const auto &[yearNumber, movements] : others) {
        const auto &[invoiceYear, number] = yearNumber;
        const RowOwner owner = parties.owner(invoiceYear, number);
        if (owner.party) {
            const auto party = out.parties.find(*owner.party);
            if (party != out.parties.end()) {
                for (const OtherYearMovement &m : movements)
                    party->second.amount += m.amount;
                party->second.hasRows = true;
                continue;
            }
        }
        if (owner.why == NobodyWhy::Unread
            && std::find(out.unread.begin(), out.unread.end(), invoiceYear) == out.unread.end())
            out.unread.push_back(invoiceYear);
        const QString told = parties.toldName(invoiceYear, number);
        for (const OtherYearMovement &m : movements)
            out.nobodys.push_back({true, invoiceYear, number, m.data, m.concepto, m.amount, told,
                owner.why == NobodyWhy::None ? NobodyWhy::NumberUnknown : owner.why});
    }
    std::sort(out.unread.begin(), out.unread.end());
    return out;
}

} // namespace shell
