#include "shell/companies/ledger_close.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/companies/fiscal_year.h"
#include "shell/companies/other_years.h"
#include "store/invoice_rows.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"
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
    qint64 id = 0;
    // As the ledger lists them: by date, then as entered.
    bool operator<(const OtherYearMovement &o) const { return data != o.data ? data < o.data : id < o.id; }
};

using Invoice = std::pair<qint64, qint64>; // its number, its party

// Of the year's invoices without a portfolio row or a movement of its own
// year, those whose collections (payments) another year's treasury holds:
// the treasury followed them too. The years the company's record names as
// holding movements of the year's invoices are read, every other listed year
// where the record cannot tell; one away refuses.
std::set<Invoice> collectedElsewhere(const store::YearContext &year, store::InvoiceSide side)
{
    const store::PortfolioSide &s = store::portfolioSide(side);
    const QString openYear = year.year();
    std::vector<QString> holders;
    bool told = false;
    const std::filesystem::path cartera = text::resolvePath(year.companyDir / "cartera.mdb");
    if (text::pathExists(cartera)) {
        dao::Database record = dao::Database::open(cartera, dao::OpenMode::ReadOnly);
        if (store::holdersKept(record, QStringLiteral("main"))
            && store::recordIsOwn(record, QStringLiteral("main"), cartera)) {
            holders = store::holdersOf(record, store::holdersIn(QStringLiteral("main")), openYear);
            told = true;
        }
    }
    YearsInPlace look(year.companyDir);
    if (!told)
        holders = look.listed().value_or(std::vector<QString> {});
    std::set<Invoice> out;
    for (const QString &holder : holders) {
        if (holder == openYear || !isYearText(holder))
            continue;
        if (!look.isListed(holder))
            continue;
        if (!look(holder))
            throw CarryBlocked(holder, lookedAtFor(year.companyDir, holder), true);
        const std::filesystem::path file = text::resolvePath(year.companyDir / holder.toStdString() / "tesorer.mdb");
        try {
            dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
            if (!store::movementsCarryYear(db, QStringLiteral("main")))
                continue; // an older treasury holds its own year's movements only
            dao::Statement st = db.prepare(QStringLiteral("SELECT DISTINCT %1, %2 FROM movimientos WHERE Ejercicio "
                                                          "= ? AND %1 <> 0")
                                               .arg(QLatin1String(s.invoiceField), QLatin1String(s.partyField)));
            st.bind({openYear});
            while (st.next())
                out.emplace(st.column(0).toLong(), st.column(1).toLong());
        } catch (const dao::Error &e) {
            throw CarryBlocked(holder, file, e);
        }
    }
    return out;
}

QString partyList(const std::set<qint64> &only)
{
    QStringList numbers;
    for (const qint64 n : only)
        numbers << QString::number(n);
    return numbers.join(u',');
}

} // namespace

CarryBlocked::CarryBlocked(const QString &year, const std::filesystem::path &lookedAt, bool away, const QString &detail)
    : SaveRefused(away ? strings::str(YearAwayForStep).arg(year, text::pathText(lookedAt))
                       : strings::str(CarryUnreadRegister).arg(year, text::pathText(lookedAt), detail))
    , m_year(year)
    , m_lookedAt(lookedAt)
    , m_away(away)
    , m_detail(detail)
{
}

CarryBlocked::CarryBlocked(const QString &year, const std::filesystem::path &lookedAt, const dao::Error &e)
    : CarryBlocked(year, lookedAt, false, e.message())
{
    m_cause = dao::causeOf(e.code());
}

QString CarryBlocked::lagText() const
{
    return m_away ? strings::str(OpeningsMayLagAway).arg(m_year, text::pathText(m_lookedAt))
                  : strings::str(OpeningsMayLagUnread).arg(m_year, text::pathText(m_lookedAt), m_detail);
}

LedgerCloses ledgerCloses(
    const store::YearContext &year, PartyKind kind, const std::set<qint64> *only, const ReadWithCloses &alsoRead)
{
    const bool clients = kind == PartyKind::Client;
    const store::InvoiceSide side = clients ? store::InvoiceSide::Issued : store::InvoiceSide::Received;
    const store::PortfolioSide &s = store::portfolioSide(side);
    const DbFile invoiceFile = s.invoiceFile;
    const QString key = registerKey(kind);
    const QString invoiceParty = QLatin1String(s.invoiceParty);
    const QString movementParty = QLatin1String(s.partyField);
    const QString openYear = year.year();
    // An invoice is the client's debit and the supplier's credit; a movement
    // into the bank (D) is either party's credit, out of it (H) its debit.
    const int invoiceSign = clients ? 1 : -1;
    // The parties asked for, as a condition on column; the numbers are the
    // program's own, never typed.
    const auto partiesIn
        = [&](const QString &column) { return QStringLiteral("%1 IN (%2)").arg(column, partyList(*only)); };
    const auto onlyOwn
        = [&](const QString &column) { return only ? QStringLiteral(" AND ") + partiesIn(column) : QString(); };

    YearParties parties(year, kind);
    LedgerCloses out;
    std::map<qint64, LedgerCloses::Close> own; // the year's own numbers
    std::map<std::pair<QString, qint64>, std::vector<OtherYearMovement>> others;
    std::map<Invoice, Currency> unfollowed; // settled or marked, without a row or a movement of the year
    {
        const std::vector<DbFile> needed {DbFile::gest, invoiceFile};
        const std::vector<DbFile> readOnly {DbFile::gest, invoiceFile, DbFile::tesorer, DbFile::cartera};
        store::YearDatabases files
            = store::YearDatabases::open(year, needed, {DbFile::tesorer, DbFile::cartera}, readOnly);
        dao::Database &db = files.db();
        const QString registerTable = files.table(DbFile::gest, QString(shell::registerTable(kind)));
        dao::ReadTransaction read(db);
        out.yearRegister = YearParties::readRegister(db, registerTable, kind);
        parties.setRegister(openYear, out.yearRegister);

        // A register without its opening balance (treasury never set up) opens at 0.
        const bool hasBalance = store::registerKeepsBalance(db, files.schema(DbFile::gest), shell::registerTable(kind));
        {
            dao::Statement st
                = db.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 <> 0%4")
                                 .arg(key, hasBalance ? QStringLiteral("coalesce(saldo, 0)") : QStringLiteral("0"),
                                     registerTable, onlyOwn(key)));
            while (st.next())
                out.parties.try_emplace(st.column(0).toLong(), LedgerCloses::Close {st.column(1).toCurrency()});
        }
        // A treasury being made holds no movements yet; a company without
        // the treasury follows no invoice.
        const bool treasury
            = files.has(DbFile::tesorer) && files.tableExists(DbFile::tesorer, QStringLiteral("movimientos"));
        const bool portfolio
            = files.has(DbFile::cartera) && files.tableExists(DbFile::cartera, QStringLiteral("cartera"));
        // The invoices the treasury follows: those with a portfolio row or a
        // movement of their own year. Every table is read in one pass.
        std::set<Invoice> followed;
        if (portfolio) {
            dao::Statement st
                = db.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE Ejercicio = ? AND In_Out = ? AND %1 <> 0%4")
                                 .arg(QLatin1String(s.invoiceField), movementParty,
                                     files.table(DbFile::cartera, u"cartera"), onlyOwn(movementParty)));
            st.bind({openYear, QString::fromLatin1(s.In_Out)});
            while (st.next())
                followed.emplace(st.column(0).toLong(), st.column(1).toLong());
        }
        if (treasury) {
            // The year's own movements count for its parties by number;
            // another year's, to be named should nobody of the year be theirs,
            // are kept by date and entry. Only the parties asked for of the
            // year's own, every one of another year's.
            const QString movementYear
                = store::movementYear(db, files.schema(DbFile::tesorer), QStringLiteral("m"), openYear);
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT %1, m.%2, m.%3, m.data, coalesce(m.concepto, ''), coalesce(m.H, 0) - "
                               "coalesce(m.D, 0), m.Id FROM %4 m WHERE m.%2 <> 0%5")
                    .arg(movementYear, movementParty, QLatin1String(s.invoiceField),
                        files.table(DbFile::tesorer, u"movimientos"),
                        only ? QStringLiteral(" AND (%1 <> ?1 OR %2)")
                                   .arg(movementYear, partiesIn(QStringLiteral("m.") + movementParty))
                             : QString()));
            if (only)
                st.bind({openYear});
            while (st.next()) {
                const QString y = st.column(0).toString();
                const qint64 party = st.column(1).toLong();
                if (y == openYear) {
                    LedgerCloses::Close &c = own[party];
                    c.amount += st.column(5).toCurrency();
                    c.hasRows = true;
                    if (const qint64 number = st.column(2).toLong(); number != 0)
                        followed.emplace(number, party);
                } else {
                    others[{y, party}].push_back({st.column(3).toDate(), st.column(4).toString(),
                        st.column(5).toCurrency(), st.column(6).toLong()});
                }
            }
        }
        if (treasury || portfolio) {
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT Ordre, %1, coalesce(TOTAL, 0), coalesce(%2, 0) <> 0 OR coalesce(Marca, 0) <> 0 "
                               "FROM %3 WHERE %1 <> 0 AND Ordre <> 0%4")
                    .arg(invoiceParty, QLatin1String(s.settledFlag),
                        files.table(invoiceFile, QString::fromLatin1(s.invoiceTable)), onlyOwn(invoiceParty)));
            while (st.next()) {
                const Invoice invoice {st.column(0).toLong(), st.column(1).toLong()};
                const Currency total = st.column(2).toCurrency();
                if (followed.count(invoice)) {
                    LedgerCloses::Close &c = own[invoice.second];
                    c.amount += invoiceSign == 1 ? total : -total;
                    c.hasRows = true;
                } else if (st.column(3).toLong() != 0) {
                    // Settled or marked without a row or a movement of its
                    // own year: followed only where another year collected it.
                    unfollowed[invoice] += total;
                }
            }
        }
        if (alsoRead)
            alsoRead(db, files.has(DbFile::cartera) ? files.schema(DbFile::cartera) : QString());
        read.end();
    }
    for (auto &[yearNumber, movements] : others)
        std::sort(movements.begin(), movements.end());

    // An invoice another year collected in full was followed: owed here,
    // taken off where it was collected.
    if (!unfollowed.empty()) {
        const std::set<Invoice> elsewhere = collectedElsewhere(year, side);
        for (const auto &[invoice, total] : unfollowed) {
            if (!elsewhere.count(invoice))
                continue;
            LedgerCloses::Close &c = own[invoice.second];
            c.amount += invoiceSign == 1 ? total : -total;
            c.hasRows = true;
        }
    }

    // The year's own rows are its register's by number.
    for (const auto &[number, rows] : own) {
        const auto party = out.parties.find(number);
        if (party != out.parties.end()) {
            party->second.amount += rows.amount;
            party->second.hasRows = true;
            continue;
        }
        if (only)
            continue;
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
            if (only && !only->count(*owner.party))
                continue;
        }
        if (owner.why == NobodyWhy::Unread
            && std::find(out.unread.begin(), out.unread.end(), invoiceYear) == out.unread.end())
            out.unread.push_back(invoiceYear);
        if (only)
            continue;
        const QString told = parties.toldName(invoiceYear, number);
        for (const OtherYearMovement &m : movements)
            out.nobodys.push_back({true, invoiceYear, number, m.data, m.concepto, m.amount, told,
                owner.why == NobodyWhy::None ? NobodyWhy::NumberUnknown : owner.why});
    }
    std::sort(out.unread.begin(), out.unread.end());
    return out;
}

} // namespace shell
