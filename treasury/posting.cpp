#include "treasury/posting.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/currency.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/common/counter_movements.h"
#include "shell/common/save_refused.h"
#include "store/movement_holders.h"
#include "store/year_databases.h"
#include "treasury/party_rows.h"
#include "treasury/year_invoices.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace treasury {

namespace {

using store::DbFile;
using text::Currency;

struct StagedRow {
    qint32 Id = 0;
    qint32 party = 0;
    qint32 invoice = 0;
    QString Factura;
    Currency Total, Pendiente, Temporal;
    QString Ejercicio;
};

std::vector<StagedRow> stagedRows(dao::Database &db, const QString &cartera, const SideInfo &info)
{
    std::vector<StagedRow> rows;
    dao::Statement st = db.prepare(QStringLiteral("SELECT Id, %1, %2, Factura, Total, Pendiente, Temporal, Ejercicio "
                                                  "FROM %3 WHERE Borrador = 's' AND In_Out = ? ORDER BY Id DESC")
                                       .arg(QLatin1String(info.partyField), QLatin1String(info.invoiceField), cartera));
    st.bind({QString(QLatin1String(info.In_Out))});
    while (st.next()) {
        StagedRow r;
        r.Id = static_cast<qint32>(st.column(0).toLong());
        r.party = static_cast<qint32>(st.column(1).toLong());
        r.invoice = static_cast<qint32>(st.column(2).toLong());
        r.Factura = st.column(3).toString();
        r.Total = st.column(4).toCurrency();
        r.Pendiente = st.column(5).toCurrency();
        r.Temporal = st.column(6).toCurrency();
        r.Ejercicio = st.column(7).toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

// The invoice statements of one year's invoice file.
struct InvoiceMarks {
    dao::Statement settle;
    dao::Statement mark;
};

InvoiceMarks prepareMarks(dao::Database &db, const QString &table, const SideInfo &info)
{
    return {db.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, Marca = -1 WHERE Ordre = ? AND +%3 = ?")
                           .arg(table, QLatin1String(info.settledFlag), QLatin1String(info.invoiceParty))),
        db.prepare(QStringLiteral("UPDATE %1 SET Marca = -1 WHERE Ordre = ? AND +%2 = ?")
                       .arg(table, QLatin1String(info.invoiceParty)))};
}

// A draft line the posting found changed: whose invoice, and what became of it.
struct ChangedLine {
    QString Factura;
    qint32 party = 0;
    QString Ejercicio;
    Currency amount;
    QString what;
};

// The draft list as shown is not the one a round found: the rows, named once
// the round's transaction is over (a party's name is read from its year's
// register, which no transaction of the posting holds).
struct ListChanged {
    std::vector<ChangedLine> lines;
};

// What became of each row of the draft list as the window showed it (but
// those this posting already posted), and the rows staged that it did not
// show, as read inside the posting's transaction: none when the list is as
// shown.
std::vector<ChangedLine> changedSinceShown(dao::Database &db, const QString &cartera, const SideInfo &info,
    const std::vector<StagedRow> &staged, const std::vector<PortfolioLine> &shown, const std::set<qint32> &posted,
    const store::YearContext &ctx, shell::YearCurrencies &currencies)
{
    std::vector<ChangedLine> out;
    const auto line = [&](const PortfolioLine &l, const QString &what) {
        out.push_back({l.Factura, l.party, l.Ejercicio, l.amount, what});
    };
    std::map<qint32, const StagedRow *> byId;
    for (const StagedRow &r : staged)
        byId.emplace(r.Id, &r);
    dao::Statement held
        = db.prepare(QStringLiteral("SELECT Pendiente FROM %1 WHERE Id = ? AND In_Out = ?").arg(cartera));
    std::set<qint32> seen;
    for (const PortfolioLine &l : shown) {
        seen.insert(l.Id);
        if (posted.count(l.Id))
            continue;
        const auto it = byId.find(l.Id);
        if (it != byId.end()) {
            const StagedRow &r = *it->second;
            if (r.Pendiente != l.Pendiente)
                line(l, strings::str(info.postedInPart));
            else if (r.Temporal != l.Temporal)
                line(l,
                    strings::str(DraftAmountChanged)
                        .arg(shell::formatAmount(currencies.shown(r.Temporal, r.Ejercicio), ctx.wholeUnits)));
            continue;
        }
        held.bind({l.Id, QString(QLatin1String(info.In_Out))});
        if (!held.next())
            line(l, strings::str(info.postedGone));
        else if (held.column(0).toCurrency() != l.Pendiente)
            line(l, strings::str(info.postedInPart));
        else
            line(l, strings::str(info.postedTakenOut));
        held.reset();
    }
    for (const StagedRow &r : staged)
        if (!seen.count(r.Id))
            out.push_back({r.Factura, r.party, r.Ejercicio, currencies.shown(r.Temporal, r.Ejercicio),
                strings::str(info.postedAdded)});
    return out;
}

// The refusal of a list changed since it was shown: each row by its
// invoice's number as typed (and its year, where it is not the open one),
// its party as its year's register names it, and its amount as shown.
DraftChanged draftChanged(const store::YearContext &ctx, const PostingRequest &request, const ListChanged &changed)
{
    const SideInfo &info = sideInfo(request.side);
    shell::YearParties parties(ctx, partyKind(request.side));
    QStringList lines;
    for (const ChangedLine &l : changed.lines) {
        const bool ownYear = l.Ejercicio.isEmpty() || l.Ejercicio == request.Exercici;
        const QString year = ownYear ? request.Exercici : l.Ejercicio;
        QString party = parties.nameOf(l.Ejercicio, l.party);
        if (party.isEmpty())
            party = shell::partyOfYearText(partyKind(request.side), l.party, year);
        lines << strings::str(info.postedLine)
                     .arg(ownYear ? l.Factura : strings::str(DraftRowOfYear).arg(l.Factura, l.Ejercicio), party,
                         shell::formatAmount(l.amount, ctx.wholeUnits), l.what);
    }
    return DraftChanged(strings::str(DraftChangedHead) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\n\n") + strings::str(DraftChangedFoot));
}

} // namespace

QString movementConcept(Side side, const QString &Factura, bool settled)
{
    const SideInfo &info = sideInfo(side);
    QString out;
    if (side == Side::Receivables && settled && Factura.startsWith(QLatin1String("N/Fra."), Qt::CaseSensitive))
        out = Factura;
    else
        out = QLatin1String(info.conceptPrefix) + Factura;
    return out.left(shell::kMovementConceptLength);
}

text::Date defaultPostingDate(const text::Date &today, int year)
{
    const int lastDay = text::lastDayOfMonth(year, today.month()).day();
    return text::Date(year, today.month(), std::min(today.day(), lastDay));
}

namespace {

// SQLite attaches at most ten files to a connection, and posting holds
// cartera.mdb, tesorer.mdb and the open year's invoice file: room for eight
// other years' invoice files. A draft list that reaches more years is posted
// in successive transactions of eight years each; every row is posted whole
// in one of them, and a row posted is no longer staged, so a posting cut
// short between two leaves the rest staged for the next one.
constexpr int kYearsPerPosting = dao::kMaxAttached - 2;
// Rounds in a row that found nothing of their years staged (another program
// posted or changed the list meanwhile) before the posting gives up.
constexpr int kIdleRounds = 3;

// The years the side's draft list reaches with their rows, read only to plan the rounds.
RowsByYear stagedYears(const store::YearContext &ctx, const SideInfo &info)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera});
    RowsByYear years;
    dao::Statement st = dbs.db().prepare(QStringLiteral("SELECT ifnull(Ejercicio, ''), count(*) FROM main.cartera "
                                                        "WHERE Borrador = 's' AND In_Out = ? GROUP BY 1"));
    st.bind({QString(QLatin1String(info.In_Out))});
    while (st.next())
        years[st.column(0).toString()] = static_cast<int>(st.column(1).toLong());
    return years;
}

// One transaction's share of the draft list: the rows of the open year, of
// years whose invoice file is not there, and of the years of its group.
struct Round {
    std::set<QString> unmarked; // years without an invoice file: posted without a mark
    std::vector<QString> group; // years whose invoice file is attached
};

Round planRound(const store::YearContext &ctx, const PostingRequest &request, const RowsByYear &years)
{
    Round round;
    for (const auto &[year, rows] : years) {
        if (year == request.Exercici)
            continue;
        if (!yearInvoiceFile(ctx, request.side, year))
            round.unmarked.insert(year);
        else if (round.group.size() < static_cast<std::size_t>(kYearsPerPosting))
            round.group.push_back(year);
    }
    return round;
}

// Posts the staged rows of the round's years in one transaction, reading
// them inside it; rows of other years stay staged.
PostingResult postRound(
    const store::YearContext &ctx, const PostingRequest &request, const Round &round, std::set<qint32> &posted)
{
    const SideInfo &info = sideInfo(request.side);
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::cartera, DbFile::tesorer, info.invoiceFile});
    dao::Database &db = dbs.db();
    const QString cartera = dbs.table(DbFile::cartera, u"cartera");
    YearInvoices invoices(dbs, ctx, request.side, request.Exercici);
    for (const QString &year : round.group)
        invoices.prepare(year);

    PostingResult result;
    dao::Transaction t(db);
    const std::vector<StagedRow> rows = stagedRows(db, cartera, info);
    // A deletion moves a year aside only while it holds the portfolio, which this holds now.
    shell::YearsAway away(ctx.companyDir);
    QStringList awayYears;
    for (const StagedRow &r : rows)
        if (away(r.Ejercicio) && !awayYears.contains(r.Ejercicio))
            awayYears << r.Ejercicio;
    if (!awayYears.isEmpty()) {
        QStringList lookedAt;
        for (const QString &year : awayYears)
            lookedAt << text::pathText(shell::lookedAtFor(ctx.companyDir, year));
        throw shell::SaveRefused(
            strings::str(DraftYearAway).arg(awayYears.join(QStringLiteral(", ")), lookedAt.join(QStringLiteral(", "))));
    }
    shell::YearCurrencies currencies(ctx);
    if (request.shown) {
        std::vector<ChangedLine> changed
            = changedSinceShown(db, cartera, info, rows, *request.shown, posted, ctx, currencies);
        if (!changed.empty())
            throw ListChanged {std::move(changed)};
    }
    dao::Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (data, entidad, %2, %3, Ejercicio, concepto, D, "
                                                      "H, ImporteFra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                           .arg(dbs.table(DbFile::tesorer, u"movimientos"),
                                               QLatin1String(info.partyField), QLatin1String(info.invoiceField)));
    dao::Statement remove = db.prepare(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(cartera));
    dao::Statement reduce = db.prepare(
        QStringLiteral("UPDATE %1 SET Borrador = 'n', Temporal = 0, Pendiente = ? WHERE Id = ?").arg(cartera));
    std::map<QString, InvoiceMarks> marks; // by the invoice table
    auto marksOf = [&](const QString &table) -> InvoiceMarks & {
        auto it = marks.find(table);
        if (it == marks.end())
            it = marks.emplace(table, prepareMarks(db, table, info)).first;
        return it->second;
    };
    const bool collecting = request.side == Side::Receivables;
    std::vector<qint32> ids; // posted by this round

    for (const StagedRow &r : rows) {
        // A year of a later round, or one staged since the round was planned.
        if (!invoices.prepared(r.Ejercicio) && !round.unmarked.count(r.Ejercicio))
            continue;
        const Currency paid = r.Pendiente + r.Temporal;
        // Above Total (the invoice lowered after staging) is a partial posting too.
        const bool settled = paid == r.Total;
        // The row takes its staged amount, in its own currency; the account
        // takes it in the open year's. Where the two differ the movement
        // records what it took, so that its undo gives back exactly that.
        const Currency banked = currencies.shown(r.Temporal, r.Ejercicio);
        const dao::Value taken
            = currencies.converts(r.Ejercicio) ? dao::Value(collecting ? r.Temporal : -r.Temporal) : dao::Value();
        insert
            .bind({request.date, request.entidad, r.party, r.invoice, r.Ejercicio,
                movementConcept(request.side, r.Factura, settled), collecting ? banked : Currency(),
                collecting ? Currency() : banked, taken})
            .execute();
        // The invoice of the row's own year, and only when it is the row's party's.
        if (const QString invoiceTable = invoices.table(r.Ejercicio); !invoiceTable.isEmpty()) {
            InvoiceMarks &m = marksOf(invoiceTable);
            if (settled)
                m.settle.bind({true, r.invoice, r.party}).execute();
            else
                m.mark.bind({r.invoice, r.party}).execute();
        }
        if (settled) {
            remove.bind({r.Id}).execute();
            ++result.settled;
        } else {
            reduce.bind({paid, r.Id}).execute();
        }
        ++result.posted;
        ++result.years[r.Ejercicio];
        ids.push_back(r.Id);
    }
    // The company's record of which years hold movements of which years' invoices.
    std::vector<QString> years;
    for (const auto &[year, count] : result.years)
        years.push_back(year);
    store::noteHolders(dbs, request.Exercici, years);
    t.commit();
    posted.insert(ids.begin(), ids.end());
    return result;
}

// Whether the list shown has rows this posting has not posted.
bool shownLeft(const PostingRequest &request, const std::set<qint32> &posted)
{
    return request.shown
        && std::any_of(request.shown->begin(), request.shown->end(),
            [&posted](const PortfolioLine &l) { return !posted.count(l.Id); });
}

// Whether e says that a file of another year than the open one went since
// the step opened it.
bool anotherYearGone(const store::YearContext &ctx, const dao::Error &e)
{
    const dao::Cause cause = dao::causeOf(e.code());
    if (cause != dao::Cause::Gone && cause != dao::Cause::Missing)
        return false;
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::weakly_canonical(e.file(), ec);
    const std::filesystem::path own = std::filesystem::weakly_canonical(ctx.yearDir, ec);
    const std::filesystem::path company = std::filesystem::weakly_canonical(ctx.companyDir, ec);
    return file.parent_path() != own && file.parent_path() != company;
}

} // namespace

PostingCutShort::PostingCutShort(PostingResult posted, RowsByYear staged, std::exception_ptr cause)
    : std::runtime_error("the draft list was posted in part")
    , m_posted(std::move(posted))
    , m_staged(std::move(staged))
    , m_cause(std::move(cause))
{
}

PostingResult postDraft(const store::YearContext &ctx, const PostingRequest &request)
{
    const SideInfo &info = sideInfo(request.side);
    PostingResult result;
    RowsByYear staged; // as last read, less what was posted since
    std::set<qint32> posted; // the rows posted so far
    int lostYears = 0;
    try {
        for (int idle = 0; idle < kIdleRounds;) {
            staged = stagedYears(ctx, info);
            // Nothing staged where the list shown had rows: the round says what became of them.
            if (staged.empty() && !shownLeft(request, posted))
                break;
            PostingResult round;
            try {
                round = postRound(ctx, request, planRound(ctx, request, staged), posted);
            } catch (const ListChanged &changed) {
                throw draftChanged(ctx, request, changed);
            } catch (const dao::Error &e) {
                // Another year's invoice file gone since the round attached it: that year is
                // being deleted. The round wrote nothing; planned again, it meets the year as it is now.
                if (!anotherYearGone(ctx, e) || ++lostYears > kIdleRounds)
                    throw;
                continue;
            }
            result.posted += round.posted;
            result.settled += round.settled;
            for (const auto &[year, rows] : round.years) {
                result.years[year] += rows;
                if ((staged[year] -= rows) <= 0)
                    staged.erase(year);
            }
            idle = round.posted == 0 ? idle + 1 : 0;
        }
    } catch (...) {
        if (result.posted == 0)
            throw;
        throw PostingCutShort(std::move(result), std::move(staged), std::current_exception());
    }
    return result;
}

} // namespace treasury
