#include "years/ledger_close.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"
#include "years/record.h"
#include "years/year_currencies.h"

#include <algorithm>
#include <iterator>
#include <optional>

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

// The invoices the treasury followed, each once, in order: read in the
// order of their number, they are looked up in a pass over the invoices.
// Each source mostly gives them in order already: its run is sorted only
// where it is not, and merged with those before it.
class Followed {
public:
    void insert(const Invoice &i) { m_invoices.push_back(i); }
    // What is inserted from now on is a run of its own.
    void nextRun() { m_runEnds.push_back(m_invoices.size()); }
    void seal()
    {
        m_runEnds.push_back(m_invoices.size());
        const auto begin = m_invoices.begin();
        std::size_t start = 0;
        for (const std::size_t end : m_runEnds) {
            const auto first = begin + static_cast<std::ptrdiff_t>(start);
            const auto last = begin + static_cast<std::ptrdiff_t>(end);
            if (!std::is_sorted(first, last))
                std::sort(first, last);
            std::inplace_merge(begin, first, last);
            start = end;
        }
        m_invoices.erase(std::unique(m_invoices.begin(), m_invoices.end()), m_invoices.end());
    }
    // Asked mostly in their order, as the invoices were entered: the one
    // after the last found is looked at first.
    bool has(const Invoice &i)
    {
        if (m_next < m_invoices.size() && m_invoices[m_next] == i) {
            ++m_next;
            return true;
        }
        const auto at = std::lower_bound(m_invoices.begin(), m_invoices.end(), i);
        m_next = static_cast<std::size_t>(at - m_invoices.begin());
        if (at == m_invoices.end() || *at != i)
            return false;
        ++m_next;
        return true;
    }

private:
    std::vector<Invoice> m_invoices;
    std::vector<std::size_t> m_runEnds;
    std::size_t m_next = 0;
};

// The years the company's record, read in the close's own transaction
// through cartera.mdb attached as schema, names as holding movements of the
// year's invoices; nullopt where it cannot tell (no record, or one put back
// from a copy).
std::optional<std::vector<QString>> recordedHolders(
    dao::Database &db, const QString &schema, const std::filesystem::path &cartera, const QString &year)
{
    if (schema.isEmpty() || !store::holdersKept(db, schema) || !store::recordIsOwn(db, schema, cartera))
        return std::nullopt;
    return store::holdersOf(db, store::holdersIn(schema), year);
}

// Of the year's invoices without a portfolio row or a movement of its own
// year, those whose collections (payments) another year's treasury holds:
// the treasury followed them too. The holders the record names are read,
// every listed year where it cannot tell; one away refuses.
std::set<Invoice> collectedElsewhere(
    const store::YearContext &year, store::InvoiceSide side, const std::optional<std::vector<QString>> &recorded)
{
    const store::PortfolioSide &s = store::portfolioSide(side);
    const QString openYear = year.year();
    YearsInPlace look(year.companyDir);
    // The company's years are the ones its list names: a list that is no
    // answer refuses the read, never reads fewer years.
    std::vector<QString> listed;
    try {
        listed = look.years();
    } catch (const text::ItemFileError &e) {
        throw CarryBlocked(e);
    }
    const std::vector<QString> holders = recorded ? *recorded : listed;
    std::set<Invoice> out;
    for (const QString &holder : holders) {
        if (holder == openYear || !isYearText(holder))
            continue;
        if (std::find(listed.begin(), listed.end(), holder) == listed.end())
            continue;
        if (!look(holder))
            throw CarryBlocked::away(year.companyDir, holder);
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

// A column the statement gives as a whole number (a number, a party, a
// flag), read without making a value of it; anything else as a value reads.
qint64 wholeOf(const dao::Statement &st, int column)
{
    const dao::RawField f = st.raw(column);
    return f.type == dao::RawField::Type::Integer ? f.integer : st.column(column).toLong();
}

// An amount stored as ten-thousandths, read alike.
Currency amountOf(const dao::Statement &st, int column)
{
    const dao::RawField f = st.raw(column);
    return f.type == dao::RawField::Type::Integer ? Currency::fromRaw(f.integer) : st.column(column).toCurrency();
}

// A text column read as stored, made a text once.
QString textOf(const dao::Statement &st, int column)
{
    const dao::RawField f = st.raw(column);
    return f.type == dao::RawField::Type::Text ? QString::fromUtf8(f.text.data(), static_cast<qsizetype>(f.text.size()))
                                               : st.column(column).toString();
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
    // Away, detail is the refusal in full where the folder is not what is missing.
    : SaveRefused(away ? (detail.isEmpty() ? strings::str(YearAwayForStep).arg(year, text::pathText(lookedAt)) : detail)
                       : strings::str(CarryUnreadRegister).arg(year, text::pathText(lookedAt), detail))
    , m_year(year)
    , m_lookedAt(lookedAt)
    , m_away(away)
    , m_detail(detail)
{
}

CarryBlocked::CarryBlocked(const QString &year, const std::filesystem::path &lookedAt, const dao::Error &e)
    // A file another program held past the wait is told as such.
    : SaveRefused(dao::causeOf(e.code()) == dao::Cause::InUse
            ? strings::str(CarryHeldTooLong).arg(year, text::pathText(lookedAt))
            : strings::str(CarryUnreadRegister)
                  .arg(year, text::pathText(lookedAt), databaseCause(e.code(), e.message())))
    , m_year(year)
    , m_lookedAt(lookedAt)
    , m_away(false)
    , m_detail(databaseCause(e.code(), e.message()))
    , m_cause(dao::causeOf(e.code()))
{
}

CarryBlocked::CarryBlocked(const text::ItemFileError &list)
    : SaveRefused(QString::fromUtf8(list.what()))
    , m_lookedAt(list.file())
    , m_away(false)
    , m_detail(QString::fromUtf8(list.what()))
    , m_list(true)
{
}

CarryBlocked CarryBlocked::away(const std::filesystem::path &companyDir, const QString &year)
{
    const std::filesystem::path lookedAt = lookedAtFor(companyDir, year);
    if (absenceOf(companyDir, year) != YearAbsence::DeletionCutShort)
        return CarryBlocked(year, lookedAt, true);
    CarryBlocked out(year, lookedAt, true, strings::str(CarryDeletionCut).arg(year));
    out.m_deletionCut = true;
    return out;
}

QString CarryBlocked::lagText() const
{
    if (m_list)
        return strings::str(OpeningsMayLagList).arg(m_detail);
    if (m_deletionCut)
        return strings::str(OpeningsMayLagDeletionCut).arg(m_year);
    if (m_away)
        return strings::str(OpeningsMayLagAway).arg(m_year, text::pathText(m_lookedAt));
    if (m_cause == dao::Cause::InUse)
        return strings::str(OpeningsMayLagHeld).arg(m_year, text::pathText(m_lookedAt));
    return strings::str(OpeningsMayLagUnread).arg(m_year, text::pathText(m_lookedAt), m_detail);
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
    const QString invoiceNumber = QLatin1String(s.invoiceField);
    const QString movementParty = QLatin1String(s.partyField);
    const QString openYear = year.year();
    // An invoice is the client's debit and the supplier's credit; a movement
    // into the bank (D) is either party's credit, out of it (H) its debit.
    const auto invoiceAmount = [clients](const Currency &total) { return clients ? total : -total; };
    // The parties asked for, as a condition on column; the numbers are the
    // program's own, never typed.
    const auto onlyOwn = [&](const QString &column) {
        return only ? QStringLiteral(" AND %1 IN (%2)").arg(column, partyList(*only)) : QString();
    };

    YearParties parties(year, kind);
    LedgerCloses out;
    std::map<qint64, LedgerCloses::Close> own; // the year's own numbers
    std::map<std::pair<QString, qint64>, std::vector<OtherYearMovement>> others;
    // The year's invoices that no portfolio row or movement of the year follows.
    struct NotFollowed {
        LedgerCloses::Unfollowed invoice;
        bool marked = false; // settled or marked: another year may have collected it
    };
    std::vector<NotFollowed> notFollowed;
    // Who holds movements of them, as the record read with them tells.
    std::optional<std::vector<QString>> holders;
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
        if (files.has(DbFile::cartera))
            parties.setKnown(openYear, partiesKnown(db, files.schema(DbFile::cartera), side, openYear));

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
        // movement of their own year, by number and party.
        Followed followed;
        if (treasury) {
            const QString movements = files.table(DbFile::tesorer, u"movimientos");
            const QString movementYear
                = store::movementYear(db, files.schema(DbFile::tesorer), QStringLiteral("m"), openYear);
            // The year's own movements (its year written as the year's own,
            // letter for letter) count for their parties by number, summed
            // for each invoice they settle (0: none).
            dao::Statement sums
                = db.prepare(QStringLiteral("SELECT m.%1, m.%2, sum(coalesce(m.H, 0) - coalesce(m.D, 0)) FROM %3 m "
                                            "WHERE m.%1 <> 0 AND %4 = ? COLLATE BINARY%5 GROUP BY m.%2, m.%1")
                                 .arg(movementParty, invoiceNumber, movements, movementYear,
                                     onlyOwn(QStringLiteral("m.") + movementParty)));
            sums.bind({openYear});
            while (sums.next()) {
                const qint64 party = sums.column(0).toLong();
                LedgerCloses::Close &c = own[party];
                c.amount += sums.column(2).toCurrency();
                c.hasRows = true;
                if (const qint64 number = sums.column(1).toLong(); number != 0)
                    followed.insert({number, party});
            }
            // Another year's, every party's, are kept one by one, by date and
            // entry: nobody of the year may be their party, and then each is
            // named. An older treasury holds its own year's alone.
            if (store::movementsCarryYear(db, files.schema(DbFile::tesorer))) {
                dao::Statement st = db.prepare(
                    QStringLiteral("SELECT %1, m.%2, m.data, coalesce(m.concepto, ''), coalesce(m.H, 0) - "
                                   "coalesce(m.D, 0), m.Id FROM %3 m WHERE m.%2 <> 0 AND %1 <> ? COLLATE BINARY")
                        .arg(movementYear, movementParty, movements));
                st.bind({openYear});
                while (st.next())
                    others[{st.column(0).toString(), st.column(1).toLong()}].push_back({st.column(2).toDate(),
                        st.column(3).toString(), st.column(4).toCurrency(), st.column(5).toLong()});
            }
        }
        if (portfolio) {
            followed.nextRun();
            // The year's rows of the side, on the index of the year, the side
            // and the number (below 0, then above it), which holds the party.
            const QString rows = QStringLiteral("SELECT c.%1, c.%2 FROM %3 c WHERE c.Ejercicio = ?1 AND c.%1 %4 0 AND "
                                                "c.In_Out = ?2%5")
                                     .arg(invoiceNumber, movementParty, files.table(DbFile::cartera, u"cartera"),
                                         QStringLiteral("%1"), onlyOwn(QStringLiteral("c.") + movementParty));
            dao::Statement st = db.prepare(
                rows.arg(QStringLiteral("<")) + QStringLiteral(" UNION ALL ") + rows.arg(QStringLiteral(">")));
            st.bind({openYear, QString::fromLatin1(s.In_Out)});
            while (st.next())
                followed.insert({wholeOf(st, 0), wholeOf(st, 1)});
        }
        followed.seal();
        if (treasury || portfolio) {
            // Each invoice of a party in one pass: a followed one counts for
            // its party; any other is kept, with its number as typed.
            dao::Statement st = db.prepare(
                QStringLiteral("SELECT f.Ordre, f.%1, coalesce(f.TOTAL, 0), coalesce(f.%2, 0) <> 0 OR "
                               "coalesce(f.Marca, 0) <> 0, coalesce(f.%3, '') FROM %4 f WHERE f.%1 <> 0 AND "
                               "f.Ordre <> 0%5")
                    .arg(invoiceParty, QLatin1String(s.settledFlag), QLatin1String(s.invoiceText),
                        files.table(invoiceFile, QString::fromLatin1(s.invoiceTable)),
                        onlyOwn(QStringLiteral("f.") + invoiceParty)));
            // Read as stored: the texts are made only of the invoices kept.
            LedgerCloses::Close *last = nullptr;
            qint64 lastParty = 0;
            while (st.next()) {
                const Invoice invoice {wholeOf(st, 0), wholeOf(st, 1)};
                if (followed.has(invoice)) {
                    if (!last || lastParty != invoice.second) {
                        last = &own[invoice.second];
                        lastParty = invoice.second;
                    }
                    last->amount += invoiceAmount(amountOf(st, 2));
                    last->hasRows = true;
                    continue;
                }
                NotFollowed &n = notFollowed.emplace_back();
                n.invoice.number = invoice.first;
                n.invoice.party = invoice.second;
                n.invoice.total = amountOf(st, 2);
                n.marked = wholeOf(st, 3) != 0;
                n.invoice.text = textOf(st, 4);
            }
        }
        const QString carteraSchema = files.has(DbFile::cartera) ? files.schema(DbFile::cartera) : QString();
        // Who the parties of other years' movements are, as the record says
        // now, read with them: none of it later, under whatever the caller holds.
        if (!carteraSchema.isEmpty() && !others.empty())
            parties.readRecordThrough(db, carteraSchema, others.begin()->first.first);
        if (std::any_of(notFollowed.begin(), notFollowed.end(), [](const NotFollowed &n) { return n.marked; }))
            holders = recordedHolders(db, carteraSchema, text::resolvePath(year.companyDir / "cartera.mdb"), openYear);
        if (alsoRead)
            alsoRead(db, carteraSchema);
        read.end();
    }
    for (auto &[yearNumber, movements] : others)
        std::sort(movements.begin(), movements.end());

    // An invoice settled or marked without a row or a movement of its own
    // year was followed where another year collected it: owed here, taken
    // off where it was collected. Any other is nobody's debt.
    std::optional<std::set<Invoice>> elsewhere;
    out.unfollowed.reserve(notFollowed.size());
    for (NotFollowed &n : notFollowed) {
        if (n.marked) {
            if (!elsewhere)
                elsewhere = collectedElsewhere(year, side, holders);
            if (elsewhere->count({n.invoice.number, n.invoice.party})) {
                LedgerCloses::Close &c = own[n.invoice.party];
                c.amount += invoiceAmount(n.invoice.total);
                c.hasRows = true;
                continue;
            }
            n.invoice.why = LedgerCloses::Unfollowed::Why::Marked;
        }
        if (const auto entry = out.yearRegister->find(n.invoice.party); entry != out.yearRegister->end())
            n.invoice.name = entry->second.nom;
        out.unfollowed.push_back(std::move(n.invoice));
    }
    // Read in the order they were entered, which is mostly already theirs.
    const auto byPartyAndNumber = [](const LedgerCloses::Unfollowed &a, const LedgerCloses::Unfollowed &b) {
        return a.party != b.party ? a.party < b.party : a.number < b.number;
    };
    if (!std::is_sorted(out.unfollowed.begin(), out.unfollowed.end(), byPartyAndNumber))
        std::stable_sort(out.unfollowed.begin(), out.unfollowed.end(), byPartyAndNumber);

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
        const NobodyWhy why = owner.why == NobodyWhy::None ? NobodyWhy::NumberUnknown : owner.why;
        const QString whyTold = owner.why == NobodyWhy::None ? QString() : parties.whyText(owner);
        for (const OtherYearMovement &m : movements)
            out.nobodys.push_back({true, invoiceYear, number, m.data, m.concepto, m.amount, told, why, whyTold});
    }
    std::sort(out.unread.begin(), out.unread.end());
    return out;
}

QString unfollowedNotice(const UnfollowedOf &of, UnfollowedAt at, const QString &nextYear, bool readInWholeUnits)
{
    // An amount of a year kept in the other currency says which.
    const auto amount = [&](Currency a) {
        const QString shown = formatAmount(a, of.wholeUnits);
        return of.wholeUnits == readInWholeUnits ? shown : shown + u' ' + currencyName(of.wholeUnits);
    };
    QStringList lines;
    qint64 invoicesNamed = 0;
    for (const PartyKind kind : {PartyKind::Client, PartyKind::Supplier}) {
        const std::vector<LedgerCloses::Unfollowed> &invoices = kind == PartyKind::Client ? of.clients : of.suppliers;
        const int side = kind == PartyKind::Client ? 0 : 1;
        for (auto first = invoices.begin(); first != invoices.end();) {
            const qint64 party = first->party;
            const auto last = std::find_if(
                first, invoices.end(), [party](const LedgerCloses::Unfollowed &u) { return u.party != party; });
            Currency leftOut;
            QStringList named;
            for (auto u = first; u != last; ++u) {
                if (u->total == Currency())
                    continue; // it moves nothing
                leftOut += u->total;
                const QString number = QString::number(u->number);
                const QString why = strings::str(UnfollowedWhyTexts + 2 * static_cast<int>(u->why) + side);
                // An invoice typed as its number is named once.
                named << (u->text.trimmed().isEmpty() || u->text.trimmed() == number
                        ? strings::str(InvoiceByNumberLeftOut).arg(number, amount(u->total), why)
                        : strings::str(InvoiceLeftOut).arg(number, u->text, amount(u->total), why));
            }
            const QString name = first->name;
            first = last;
            // Where they even out, the ledger and the next year agree.
            if (leftOut == Currency())
                continue;
            invoicesNamed += named.size();
            const QString number = partyOfYearText(kind, party, of.year);
            lines << strings::str(PartyLeftOut)
                         .arg(name.isEmpty() ? number : name + QStringLiteral(" (") + number + QLatin1Char(')'),
                             amount(leftOut), named.join(QStringLiteral("; ")));
        }
    }
    if (lines.isEmpty())
        return {};
    const QString heading = at == UnfollowedAt::Ledger
        ? strings::str(LedgerLeavesOut, invoicesNamed).arg(nextYear)
        : strings::str(NewYearLeavesOut, invoicesNamed).arg(nextYear, of.year);
    return heading + QStringLiteral("\n- ") + lines.join(QStringLiteral("\n- "));
}

} // namespace shell
