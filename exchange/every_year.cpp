#include "exchange/every_year.h"
#include "exchange/import.h"

#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/companies/carried_years.h"
#include "shell/companies/invoice_portfolio.h"
#include "shell/companies/other_years.h"
#include "shell/settings/settings_files.h"
#include "store/carried_currencies.h"
#include "store/portfolio_sides.h"
#include "store/treasury_db.h"
#include "store/year_databases.h"
#include "store/years_let_go.h"
#include "years/fiscal_year.h"

#include <algorithm>
#include <system_error>

namespace exchange::detail {

namespace fs = std::filesystem;
using store::DbFile;
using store::InvoiceSide;
using store::PortfolioSide;
using store::portfolioSides;
using strings::str;
using text::Currency;

namespace {

// The import refused for a year the company does not have whose currency nothing tells, %1 the year.
constexpr int CurrencyNotTold = 1478;

QString sideText(const PortfolioSide &s)
{
    return QString::fromLatin1(s.In_Out);
}

InvoiceSide sideOf(const QString &In_Out)
{
    return In_Out == QLatin1String(store::portfolioSide(InvoiceSide::Issued).In_Out) ? InvoiceSide::Issued
                                                                                     : InvoiceSide::Received;
}

// The side's invoice file in the year's folder, when it is there.
std::optional<fs::path> invoiceFileOf(const fs::path &companyDir, const QString &year, InvoiceSide side)
{
    const std::optional<fs::path> folder = shell::yearFolder(companyDir, year);
    if (!folder)
        return std::nullopt;
    const fs::path file = text::resolvePath(*folder / store::dbFileInfo(store::portfolioSide(side).invoiceFile).name);
    if (!text::pathExists(file))
        return std::nullopt;
    return file;
}

} // namespace

// ---- the other years' invoices

struct OtherYearInvoices::File {
    QString year;
    InvoiceSide side;
    dao::Database *connection = nullptr;
    QString table; // as its connection names it
    std::optional<dao::Statement> lookup;
};

OtherYearInvoices::OtherYearInvoices(
    const fs::path &companyDir, const QString &open, dao::Database &main, const Tables &onMain)
    : m_main(main)
{
    struct Found {
        QString year;
        InvoiceSide side;
        fs::path file;
    };
    std::vector<Found> found;
    // The company's years are the listed ones: a folder the list does not name is none of its.
    std::vector<QString> years = shell::listedYears(companyDir);
    std::sort(years.begin(), years.end());
    for (const QString &year : years) {
        if (year == open)
            continue;
        for (const PortfolioSide &s : portfolioSides) {
            if (onMain.count({year, s.side})) {
                m_files.push_back({year, s.side, &m_main, onMain.at({year, s.side}), std::nullopt});
                continue;
            }
            fs::path file = companyDir / year.toStdString() / store::dbFileInfo(s.invoiceFile).name;
            std::error_code ec;
            if (!fs::exists(file, ec)) {
                file = text::resolvePath(file);
                if (!fs::exists(file, ec)) {
                    // A year away cannot tell which invoices it holds: the import waits for it.
                    if (!shell::lookAtYears(companyDir, open, std::vector<QString> {year}).away.empty())
                        throw YearAway(year, shell::lookedAtFor(companyDir, year));
                    continue;
                }
            }
            found.push_back({year, s.side, file});
        }
    }
    // One connection holds its main file and as many attached ones as SQLite
    // allows; the connections are made first, so none moves once a file names it.
    m_connections.reserve((found.size() + dao::kMaxAttached) / (dao::kMaxAttached + 1));
    std::size_t slot = 0;
    for (const Found &f : found) {
        const PortfolioSide &s = store::portfolioSide(f.side);
        const QString schema = slot == 0
            ? QStringLiteral("main")
            : QStringLiteral("y%1%2").arg(f.year, QLatin1String(store::dbFileInfo(s.invoiceFile).alias));
        if (slot == 0)
            m_connections.push_back(dao::Database::open(f.file, dao::OpenMode::ReadOnly));
        else
            m_connections.back().attach(f.file, schema, dao::AttachMode::ReadOnly);
        m_files.push_back(
            {f.year, f.side, &m_connections.back(), schema + u'.' + QLatin1String(s.invoiceTable), std::nullopt});
        slot = (slot + 1) % (dao::kMaxAttached + 1);
    }
}

OtherYearInvoices::~OtherYearInvoices() = default;

std::vector<dao::Database *> OtherYearInvoices::connections()
{
    std::vector<dao::Database *> out;
    for (dao::Database &db : m_connections)
        out.push_back(&db);
    return out;
}

std::vector<QString> OtherYearInvoices::years() const
{
    std::vector<QString> out;
    for (const File &f : m_files)
        if (std::find(out.begin(), out.end(), f.year) == out.end())
            out.push_back(f.year);
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

bool OtherYearInvoices::has(const QString &year, InvoiceSide side) const
{
    return std::any_of(m_files.begin(), m_files.end(), [&](const File &f) { return f.year == year && f.side == side; });
}

OtherYearInvoices::Invoice OtherYearInvoices::invoice(
    const QString &year, InvoiceSide side, qint32 number, qint32 party)
{
    Invoice out;
    for (File &f : m_files) {
        if (f.year != year || f.side != side)
            continue;
        const PortfolioSide &s = store::portfolioSide(side);
        if (!f.lookup)
            f.lookup = f.connection->prepare(
                QStringLiteral("SELECT count(*), max(TOTAL), max(data), max(%2), max(Marca), max(%4) FROM %1 WHERE "
                               "Ordre = ? AND +%3 = ?")
                    .arg(f.table, QLatin1String(s.invoiceText), QLatin1String(s.invoiceParty),
                        QLatin1String(s.settledFlag)));
        dao::Statement &st = *f.lookup;
        st.bind({number, party});
        if (st.next()) {
            out.count = st.column(0).toInt();
            if (out.count == 1) {
                out.total = st.column(1).isNull() ? Currency() : st.column(1).toCurrency();
                out.data = st.column(2);
                out.text = st.column(3).toString();
                out.Marca = st.column(4).isNull() ? 0 : st.column(4).toInt();
                out.settled = !st.column(5).isNull() && st.column(5).toLong() != 0;
            }
        }
        st.reset();
    }
    return out;
}

// ---- the year's rows

QString dueDateOf(const QString &number, const QString &party, const QString &In_Out, const QString &year,
    const QString &data, const QString &total)
{
    return QStringLiteral(
        "SELECT w.Vencimiento FROM temp.went w WHERE w.number IS %1 AND w.party IS %2 AND w.In_Out = %3 "
        "AND w.Ejercicio IS %4 AND w.data IS %5 AND w.Total IS %6 AND w.Vencimiento IS NOT NULL ORDER "
        "BY w.Id LIMIT 1")
        .arg(number, party, In_Out, year, data, total);
}

std::set<QString> yearsNotHad(const store::YearContext &ctx, const FileFacts &facts)
{
    std::set<QString> out = facts.years;
    for (const auto &[invoice, amount] : facts.otherYears)
        out.insert(invoice.year);
    out.erase(ctx.year());
    for (const QString &year : shell::listedYears(ctx.companyDir))
        out.erase(year);
    std::erase_if(out, [](const QString &year) { return !shell::isYearText(year); });
    return out;
}

std::optional<bool> currencyOfYearNotHad(const QString &year, const FileFacts &facts, shell::YearCurrencies &currencies,
    const std::map<QString, bool> &answers)
{
    if (const std::optional<bool> told = shell::carriedWholeUnitsTold(year, facts.withCents.count(year) > 0))
        return told;
    if (const std::optional<bool> known = currencies.wholeUnits(year))
        return known;
    if (const auto answer = answers.find(year); answer != answers.end())
        return answer->second;
    return std::nullopt;
}

YearRows::YearRows(const store::YearContext &ctx, store::YearDatabases &dbs, const FileFacts &facts,
    const std::map<QString, bool> &answers)
    : m_dbs(dbs)
    , m_db(dbs.db())
    , m_facts(facts)
    , m_year(ctx.year())
    , m_companyDir(ctx.companyDir)
    , m_currencies(ctx)
{
    // The company's years are the listed ones: a folder the list does not name is none of its.
    for (const QString &year : shell::listedYears(ctx.companyDir))
        m_companyYears.insert(year);
    m_companyYears.erase(m_year);
    for (const QString &year : facts.years)
        if (shell::isYearText(year) && !m_companyYears.count(year))
            m_carried.insert(year);
    // Every amount of such a year is taken in its own currency: the import
    // never goes on without knowing it. A company without a portfolio holds
    // no amount of it.
    if (!dbs.has(DbFile::cartera))
        return;
    for (const QString &year : yearsNotHad(ctx, facts)) {
        const std::optional<bool> whole = currencyOfYearNotHad(year, facts, m_currencies, answers);
        if (!whole)
            throw ImportRefused(str(CurrencyNotTold).arg(year));
        // Asked, and answered otherwise than another program noted since:
        // the first answer noted stands, and the user is told so.
        if (const auto answer = answers.find(year); answer != answers.end() && answer->second != *whole)
            m_outcome.answersOverruled.insert(year);
        m_notHad[year] = *whole;
        m_currencies.know(year, *whole);
    }
    m_outcome.currencies = m_notHad;
}

YearRows::~YearRows() = default;

QString YearRows::amountText(Currency amount, const QString &year)
{
    return shell::formatAmount(amount, m_currencies.wholeUnits(year).value_or(m_dbs.wholeUnits()));
}

// "Ejercicio IN (...)" over the year and the years carried, their values into params.
QString YearRows::yearsCondition(const QString &field, dao::Params &params, bool numbers) const
{
    QStringList marks;
    const auto add = [&](const QString &year) {
        marks << QStringLiteral("?");
        params.emplace_back(numbers ? dao::Value(static_cast<long long>(year.toLongLong())) : dao::Value(year));
    };
    add(m_year);
    for (const QString &year : m_carried)
        add(year);
    return QStringLiteral("%1 IN (%2)").arg(field, marks.join(u','));
}

// What the year's treasury collects or pays now of other years' invoices.
std::map<InvoiceOf, Currency> YearRows::crossingNow()
{
    std::map<InvoiceOf, Currency> out;
    const QString movimientos = m_dbs.table(DbFile::tesorer, u"movimientos");
    for (const PortfolioSide &s : portfolioSides) {
        dao::Statement st = m_db.prepare(
            QStringLiteral("SELECT Ejercicio, %2, %3, %4 FROM %1 m WHERE %3 <> 0 AND coalesce(nullif(Ejercicio, ''), "
                           "?1) <> ?1 GROUP BY Ejercicio, %2, %3")
                .arg(movimientos, QLatin1String(s.partyField), QLatin1String(s.invoiceField),
                    store::settledSum(s.side, QStringLiteral("m"))));
        st.bind({m_year});
        while (st.next())
            out[{s.side, st.column(0).toString(), st.column(1).toInt(), st.column(2).toInt()}]
                += st.column(3).toCurrency();
    }
    return out;
}

void YearRows::attachChangedYears()
{
    if (!m_dbs.has(DbFile::tesorer))
        return;
    // The other years' invoices whose collections in the year change with the file.
    std::map<InvoiceOf, Currency> changed = crossingNow();
    for (const auto &[invoice, amount] : m_facts.otherYears)
        changed[invoice] -= amount;
    std::set<std::pair<QString, InvoiceSide>> files;
    for (const auto &[invoice, difference] : changed)
        if (!difference.isZero() && m_companyYears.count(invoice.year)
            && invoiceFileOf(m_companyDir, invoice.year, invoice.side))
            files.insert({invoice.year, invoice.side});
    if (files.empty())
        return;
    int attached = 0;
    for (DbFile f : {DbFile::gest, DbFile::Comptes, DbFile::FrasOUT, DbFile::FrasIN, DbFile::Supl, DbFile::LLibre,
             DbFile::tesorer, DbFile::cartera, DbFile::fact})
        if (m_dbs.has(f))
            ++attached;
    // The main file is one of them.
    if (static_cast<int>(files.size()) > dao::kMaxAttached - (attached - 1)) {
        QStringList years;
        for (const auto &[year, side] : files)
            if (!years.contains(year))
                years << year;
        throw ImportRefused(str(9995).arg(years.join(QStringLiteral(", "))));
    }
    for (const auto &[year, side] : files) {
        const QString alias = QStringLiteral("flags%1%2").arg(year, side == InvoiceSide::Issued ? u"out" : u"in");
        m_db.attach(*invoiceFileOf(m_companyDir, year, side), alias);
        m_attached[{year, side}] = alias + u'.' + QLatin1String(store::portfolioSide(side).invoiceTable);
    }
}

void YearRows::refuseContradictions(shell::OtherYears *others, OtherYearInvoices *invoices)
{
    QStringList lines;
    // The invoice as the deletion of a year names it: its number text when known.
    const auto named = [](const QString &text, qint32 number) {
        return text.isEmpty() ? str(9993).arg(number) : str(9992).arg(text).arg(number);
    };
    // Another year's collections or payments of an invoice of the year the file does not bring.
    if (others) {
        for (const shell::OtherYears::Settled &s : others->settledOfYear(m_year)) {
            const bool issued = s.side == InvoiceSide::Issued;
            if ((issued ? m_facts.issued : m_facts.received).count(invoiceKey(s.number, s.party)))
                continue;
            const PortfolioSide &side = store::portfolioSide(s.side);
            dao::Statement st
                = m_db.prepare(QStringLiteral("SELECT %2, %3 FROM %1 WHERE Ordre = ? AND +%4 = ? LIMIT 1")
                                   .arg(m_dbs.table(side.invoiceFile, QString::fromLatin1(side.invoiceTable)),
                                       QLatin1String(side.invoiceText), QLatin1String(side.partyName),
                                       QLatin1String(side.invoiceParty)));
            st.bind({s.number, s.party});
            QString text, name = str(issued ? 9998 : 9999).arg(s.party);
            if (st.next()) {
                text = st.column(0).toString();
                name = st.column(1).toString();
            }
            st.reset();
            lines << str(issued ? 9988 : 9989)
                         .arg(m_year, named(text, s.number), name, s.heldBy, amountText(s.amount, s.heldBy));
        }
    }
    // The file's collections or payments of another year's invoice that is no longer there.
    if (invoices) {
        for (const auto &[invoice, amount] : m_facts.otherYears) {
            if (!m_companyYears.count(invoice.year) || !invoices->has(invoice.year, invoice.side)
                || invoices->invoice(invoice.year, invoice.side, invoice.number, invoice.party).count > 0)
                continue;
            const bool issued = invoice.side == InvoiceSide::Issued;
            const std::map<qint32, QString> &names = issued ? m_facts.customers : m_facts.suppliers;
            const auto name = names.find(invoice.party);
            lines << str(issued ? 9946 : 9947)
                         .arg(invoice.year, named(QString(), invoice.number),
                             name == names.end() ? str(issued ? 9998 : 9999).arg(invoice.party) : name->second, m_year,
                             amountText(amount, m_year));
        }
    }
    if (!lines.isEmpty())
        throw ImportRefused(str(9987) + u'\n' + lines.join(u'\n'));
}

void YearRows::keep()
{
    // Tables of this connection's own: left behind by a failure, they go with it.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE crossing (In_Out TEXT, year TEXT, party INTEGER, number INTEGER)"));
    m_kept = true;
    // The other years' invoices the year's treasury settled: what they owe changes with it.
    if (m_dbs.has(DbFile::tesorer))
        gatherCrossing();
    if (!m_dbs.has(DbFile::cartera))
        return;
    // The receivables and payables about to go, each with the debt it is
    // (side, year, party, invoice, its date and total): a row that is the
    // same debt takes its due date (which does not travel), and an invoice
    // they followed is one the treasury follows.
    QString party = QStringLiteral("CASE In_Out"), number = party;
    for (const PortfolioSide &s : portfolioSides) {
        party += QStringLiteral(" WHEN '%1' THEN %2").arg(sideText(s), QLatin1String(s.partyField));
        number += QStringLiteral(" WHEN '%1' THEN %2").arg(sideText(s), QLatin1String(s.invoiceField));
    }
    // Typed as the portfolio's fields: a look-up by another table's number finds them by the index.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE went (In_Out TEXT, Ejercicio TEXT, party INTEGER, number INTEGER, "
                                "data, Total INTEGER, Vencimiento, Id INTEGER)"));
    dao::Params params;
    const QString years = yearsCondition(QStringLiteral("Ejercicio"), params, false);
    m_db.execute(QStringLiteral("INSERT INTO temp.went SELECT In_Out, Ejercicio, %2 END, %3 END, data, Total, "
                                "Vencimiento, Id FROM %1 WHERE %4")
                     .arg(m_dbs.table(DbFile::cartera, u"cartera"), party, number, years),
        params);
    m_db.execute(QStringLiteral("CREATE INDEX temp.went_key ON went (number, party, Id)"));
}

void YearRows::gatherCrossing()
{
    const QString movimientos = m_dbs.table(DbFile::tesorer, u"movimientos");
    for (const PortfolioSide &s : portfolioSides)
        m_db.execute(QStringLiteral("INSERT INTO temp.crossing SELECT DISTINCT '%1', Ejercicio, %2, %3 FROM %4 WHERE "
                                    "%3 <> 0 AND coalesce(nullif(Ejercicio, ''), ?1) <> ?1")
                         .arg(sideText(s), QLatin1String(s.partyField), QLatin1String(s.invoiceField), movimientos),
            {m_year});
}

void YearRows::empty()
{
    // A table holding no other year's row is emptied whole, far faster than row by row.
    const auto emptyOf = [&](const QString &table, bool numbers) {
        dao::Params params;
        const QString years = yearsCondition(QStringLiteral("Ejercicio"), params, numbers);
        const bool others
            = !m_db.scalar(
                       QStringLiteral("SELECT 1 FROM %1 WHERE Ejercicio IS NULL OR NOT %2 LIMIT 1").arg(table, years),
                       params)
                   .isNull();
        if (others)
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, years), params);
        else
            m_db.execute(QStringLiteral("DELETE FROM %1").arg(table));
    };
    if (m_dbs.has(DbFile::cartera))
        emptyOf(m_dbs.table(DbFile::cartera, u"cartera"), false);
    if (m_dbs.has(DbFile::fact))
        for (const char16_t *t : {u"detalle", u"documentos", u"Numeracion_Documentos"})
            emptyOf(m_dbs.table(DbFile::fact, t), true);
}

YearRows::Coming YearRows::coming(const ImportRow &row, QString &year)
{
    switch (row.layout->kind) {
    case Kind::Portfolio:
    case Kind::DocumentLines:
    case Kind::Documents:
    case Kind::Numbering:
        break;
    default:
        return Coming::Own;
    }
    dao::Value value;
    for (const auto &[name, v] : row.values)
        if (name == QLatin1String("Ejercicio"))
            value = v;
    // The portfolio's year is a text, the billing's a number.
    const QString text = value.isNull() ? QString() : value.toString();
    if (!value.isNull() && (row.layout->kind == Kind::Portfolio ? text == m_year : value.toLong() == m_year.toLong()))
        return Coming::Own;
    year = text.isEmpty() ? QStringLiteral("-") : text;
    if (m_carried.count(text)) {
        ++m_outcome.broughtIn[text];
        return Coming::Brought;
    }
    ++m_outcome.keptOwn[year];
    return Coming::LeftOut;
}

bool YearRows::keyMayBeTaken(const ImportRow &row)
{
    if (row.layout->file != DbFile::cartera && row.layout->file != DbFile::fact)
        return false;
    auto it = m_staying.find(row.table);
    if (it == m_staying.end()) {
        const QString table = m_dbs.table(row.layout->file, row.table);
        std::optional<std::pair<std::int64_t, std::int64_t>> range;
        dao::Statement st = m_db.prepare(
            QStringLiteral("SELECT min(%2), max(%2) FROM %1").arg(table, QLatin1String(row.layout->order)));
        if (st.next() && !st.column(0).isNull())
            range.emplace(st.column(0).toLong(), st.column(1).toLong());
        st.reset();
        it = m_staying.emplace(row.table, range).first;
    }
    if (!it->second)
        return false;
    std::int64_t key = 0;
    for (const auto &[name, value] : row.values)
        if (name == QLatin1String(row.layout->order))
            key = value.toLong();
    return key >= it->second->first && key <= it->second->second;
}

void YearRows::shapeInsert(
    const ImportRow &row, const QString &table, bool guarded, QStringList &names, QStringList &values) const
{
    const auto mark
        = [&](const char *field) { return QStringLiteral("?%1").arg(names.indexOf(QLatin1String(field)) + 1); };
    const QString extra = QStringLiteral("?%1").arg(row.values.size() + 1);
    if (guarded) {
        // A key a staying row has is not the file's row's: it takes one above
        // every key of the table and of the file, so that no later row of the
        // file finds its own key taken by it.
        const qsizetype key = names.indexOf(QLatin1String(row.layout->order));
        values[key] = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = %3) THEN max(coalesce((SELECT "
                                     "max(%2) FROM %1), 0), %4) + 1 ELSE %3 END")
                          .arg(table, names[key], values[key], extra);
    }
    if (row.layout->kind == Kind::Movements) {
        // A movement without its invoice's year (a file of an older program)
        // takes the year when its invoice is the year's own, as it is
        // written; the fill gives the others theirs afterwards.
        const qsizetype year = names.indexOf(QLatin1String("Ejercicio"));
        if (year >= 0) {
            QString found;
            for (const PortfolioSide &s : portfolioSides)
                found += QStringLiteral(" WHEN %1 <> 0 THEN (SELECT %2 FROM %3 f WHERE f.Ordre = %1 AND +f.%4 = %5)")
                             .arg(mark(s.invoiceField), extra,
                                 m_dbs.table(s.invoiceFile, QString::fromLatin1(s.invoiceTable)),
                                 QLatin1String(s.invoiceParty), mark(s.partyField));
            values[year] = QStringLiteral("CASE WHEN nullif(%1, '') IS NOT NULL THEN %1 ELSE coalesce(CASE%2 END, "
                                          "%1) END")
                               .arg(values[year], found);
        }
    }
    if (row.layout->kind == Kind::Portfolio && m_dbs.has(DbFile::cartera)) {
        names << QStringLiteral("Vencimiento");
        const auto bySide = [&](const char *out, const char *in) {
            return QStringLiteral("(CASE %1 WHEN 'Out' THEN %2 ELSE %3 END)").arg(mark("In_Out"), mark(out), mark(in));
        };
        values << QStringLiteral("(%1)").arg(dueDateOf(bySide("FrasOut", "FrasIn"), bySide("cliente", "proveedor"),
            mark("In_Out"), mark("Ejercicio"), mark("data"), mark("Total")));
    }
}

void YearRows::termsComing(const dao::Value &client)
{
    if (!m_terms) {
        m_db.execute(QStringLiteral("CREATE TEMP TABLE terms_brought (Id INTEGER PRIMARY KEY)"));
        m_terms = true;
    }
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE Client = ? AND Id NOT IN (SELECT Id FROM temp.terms_brought)")
                     .arg(m_dbs.table(DbFile::fact, u"comercial_clientes")),
        {client});
}

void YearRows::termsCame()
{
    m_db.execute(QStringLiteral("INSERT INTO temp.terms_brought VALUES (last_insert_rowid())"));
}

void YearRows::finish(shell::OtherYears *others, OtherYearInvoices *invoices)
{
    if (m_terms)
        m_db.execute(QStringLiteral("DROP TABLE temp.terms_brought"));
    if (m_dbs.has(DbFile::tesorer))
        giveMovementsTheirYears(invoices);
    if (others && invoices && m_dbs.has(DbFile::tesorer) && m_dbs.has(DbFile::cartera) && m_kept)
        settle(*others, *invoices);
    if (m_kept) {
        m_db.execute(QStringLiteral("DROP TABLE temp.crossing"));
        if (m_dbs.has(DbFile::cartera))
            m_db.execute(QStringLiteral("DROP TABLE temp.went"));
    }
    // A year let go whose rows the file brings back: they are the company's
    // again, kept true as any carried year's.
    if (m_dbs.has(DbFile::cartera)) {
        std::vector<QString> brought;
        for (const auto &[year, rows] : m_outcome.broughtIn)
            brought.push_back(year);
        store::forgetLetGo(m_db, m_dbs.schema(DbFile::cartera), brought);
        // The currency of each year the company does not have, with its rows:
        // every later step reads them in it.
        for (const auto &[year, whole] : m_notHad)
            store::noteCarriedCurrency(m_db, m_dbs.schema(DbFile::cartera), year, shell::currencyText(whole));
    }
}

// Movements of a file from before the settled invoice's year was kept get it
// from what the files know, the other years' invoices read with the run's own.
void YearRows::giveMovementsTheirYears(OtherYearInvoices *invoices)
{
    store::MovementYearTables tables;
    tables.movimientos = m_dbs.table(DbFile::tesorer, u"movimientos");
    tables.invoices = {m_dbs.table(DbFile::FrasOUT, u"FrasOut"), m_dbs.table(DbFile::FrasIN, u"FrasIN")};
    if (m_dbs.has(DbFile::cartera))
        tables.cartera = m_dbs.table(DbFile::cartera, u"cartera");
    std::vector<std::pair<QString, store::InvoiceInYear>> others;
    if (invoices)
        for (const QString &year : invoices->years())
            others.emplace_back(year, [invoices, year](InvoiceSide side, qint32 number, qint32 party) {
                return invoices->invoice(year, side, number, party).count > 0;
            });
    store::fillMovementYears(m_db, m_year, tables, others);
}

bool YearRows::recordsWhatTheyTook()
{
    if (!m_recorded)
        m_recorded = store::movementsCarryRecorded(m_db, m_dbs.schema(DbFile::tesorer));
    return *m_recorded;
}

bool YearRows::namesReturns()
{
    if (!m_namesReturns)
        m_namesReturns = store::movementsCarryReturned(m_db, m_dbs.schema(DbFile::tesorer));
    return *m_namesReturns;
}

// The year's movements of an invoice of a year kept in the other currency
// came from the file without the figure each took of it, which the file has
// no room for: replayed with every other year's movements of it, as the
// posting took them, each records it again (a part its amount converted, a
// collection in full all that was left, a return what its collection took),
// so that every later count (a reopened save, an undo, a year's deletion)
// finds what it took to the last unit. Where a figure cannot be known and
// the count reads the invoice settled in full, the year's last such
// movement takes what makes it so.
std::optional<Currency> YearRows::settledWithTheYears(
    const InvoiceOf &k, Currency total, const std::vector<shell::Taking> &elsewhere)
{
    const std::optional<bool> conversion = m_currencies.conversion(m_year, k.year);
    const bool recorded = recordsWhatTheyTook();
    const bool issued = k.side == InvoiceSide::Issued;
    std::vector<shell::Taking> takings = elsewhere;
    const std::size_t first = takings.size();
    std::vector<qint64> ids;
    {
        dao::Statement st = m_db.prepare(
            QStringLiteral("SELECT Id, coalesce(entidad, 0), concepto, coalesce(D, 0) - coalesce(H, 0), %1, %4 FROM "
                           "%2 m WHERE %3 ORDER BY Id")
                .arg(QLatin1String(recorded ? "ImporteFra" : "NULL"), m_dbs.table(DbFile::tesorer, u"movimientos"),
                    store::movementsOfInvoice(k.side, QStringLiteral("m"),
                        {QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3")}, QStringLiteral("?4")),
                    QLatin1String(namesReturns() ? "Devuelve" : "NULL")));
        st.bind({k.number, k.party, k.year, m_year});
        while (st.next()) {
            const Currency amount = st.column(3).toCurrency();
            shell::Taking t {m_year, st.column(1).toInt(), st.column(2).toString(), issued ? amount : -amount};
            if (!st.column(4).isNull())
                t.known = issued ? st.column(4).toCurrency() : -st.column(4).toCurrency();
            else if (!conversion)
                t.known = t.amount;
            else
                t.toWholeUnits = *conversion;
            t.id = st.column(0).toInt();
            if (!st.column(5).isNull())
                t.returns = st.column(5).toInt();
            takings.push_back(std::move(t));
            ids.push_back(st.column(0).toLong());
        }
    }
    if (takings.empty())
        return std::nullopt;
    const shell::Taken taken
        = shell::replayTakings(total, takings, k.side, m_currencies.wholeUnits(k.year).value_or(m_dbs.wholeUnits()));
    if (!conversion || !recorded || ids.empty())
        return taken.settled;
    // The last movement the count could only estimate, when it is the year's.
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < takings.size(); ++i)
        if (taken.estimated[i] && (!last || takings[i].heldBy >= takings[*last].heldBy))
            last = i;
    Currency sum;
    for (const Currency &took : taken.took)
        sum += took;
    dao::Statement record = m_db.prepare(
        QStringLiteral("UPDATE %1 SET ImporteFra = ? WHERE Id = ?").arg(m_dbs.table(DbFile::tesorer, u"movimientos")));
    for (std::size_t i = first; i < takings.size(); ++i) {
        if (takings[i].known)
            continue;
        const Currency took = taken.took[i] + (last == i ? taken.settled - sum : Currency());
        record.bind({issued ? took : -took, ids[i - first]}).execute();
    }
    return taken.settled;
}

// An invoice as the settling decides on it.
struct YearRows::Owed {
    InvoiceOf invoice;
    Currency total, settled;
    qint32 Marca = 0;
    bool flag = false; // its settled flag as it stands
    bool moved = false; // a year holds a movement of it
};

// Every invoice the treasury follows owes its total less what every year's
// treasury settled of it, each year's amounts in the invoice's currency: the
// year's own invoices (each number and party of one invoice: a received
// invoice's number may repeat), and the other years' invoices the year's
// treasury settled before the import or settles now. One the treasury
// never followed (no receivable or payable before the import or after, no
// movement in any year, no mark: saved without the treasury) is left as it
// is.
void YearRows::settle(shell::OtherYears &others, OtherYearInvoices &invoices)
{
    const QString movimientos = m_dbs.table(DbFile::tesorer, u"movimientos");
    const QString cartera = m_dbs.table(DbFile::cartera, u"cartera");
    // settled: what every year's treasury settled of the invoice, none when
    // no movement of it is in any; mark and flag: its Marca and settled flag
    // as they stand; followed: another year settled it, or the settling wrote
    // it a row; first_row: its receivable or payable (the first, should it
    // have several).
    m_db.execute(
        QStringLiteral("CREATE TEMP TABLE owed (In_Out TEXT, year TEXT, party INTEGER, number INTEGER, total "
                       "INTEGER, data, factura TEXT, settled INTEGER, mark INTEGER, flag INTEGER, followed "
                       "INTEGER, first_row INTEGER, PRIMARY KEY (number, party, year, In_Out)) WITHOUT ROWID"));
    const QString went
        = QStringLiteral("temp.went r WHERE r.number = o.number AND r.party = o.party AND r.In_Out = o.In_Out AND "
                         "r.Ejercicio = o.year");
    for (const PortfolioSide &s : portfolioSides) {
        const QString party = QStringLiteral("f.") + QLatin1String(s.invoiceParty);
        const QString invoicesTable = m_dbs.table(s.invoiceFile, QString::fromLatin1(s.invoiceTable));
        const store::InvoiceKey key {QStringLiteral("f.Ordre"), party, QStringLiteral("?1")};
        // The issued invoices' numbers are the year's own: the import gave each a free one.
        const QString alone = s.side == InvoiceSide::Issued
            ? QString()
            : QStringLiteral(
                " AND NOT EXISTS (SELECT 1 FROM %1 g WHERE g.Ordre = f.Ordre AND +g.%2 = %3 AND g.rowid <> "
                "f.rowid)")
                  .arg(invoicesTable, QLatin1String(s.invoiceParty), party);
        m_db.execute(
            QStringLiteral("INSERT INTO temp.owed SELECT '%1', ?1, %2, f.Ordre, coalesce(f.TOTAL, 0), f.data, "
                           "f.%3, (SELECT sum(coalesce(m.%4, 0) - coalesce(m.%5, 0)) FROM %6 m WHERE %7), "
                           "coalesce(f.Marca, 0), coalesce(f.%12, 0), 0, (SELECT min(c.Id) FROM %8 c WHERE %9) "
                           "FROM %10 f WHERE f.Ordre <> 0 AND %2 IS NOT NULL%11")
                .arg(sideText(s), party, QLatin1String(s.invoiceText),
                    QLatin1String(s.side == InvoiceSide::Issued ? "D" : "H"),
                    QLatin1String(s.side == InvoiceSide::Issued ? "H" : "D"), movimientos,
                    store::movementsOfInvoice(s.side, QStringLiteral("m"), key, QStringLiteral("?1")), cartera,
                    store::portfolioRowsOfInvoice(s.side, QStringLiteral("c"), key), invoicesTable, alone,
                    QLatin1String(s.settledFlag)),
            {m_year});
    }

    // What the other years' treasuries settled of the year's invoices, in
    // the year's currency, each movement counted as it took.
    {
        struct Elsewhere {
            Currency counted;
            qint64 converted = 0;
        };
        std::map<std::tuple<QString, qint32, qint32>, Elsewhere> elsewhere;
        for (const shell::OtherYears::Settled &e : others.settledOfYear(m_year)) {
            Elsewhere &sum = elsewhere[{sideText(store::portfolioSide(e.side)), e.party, e.number}];
            sum.counted += e.counted;
            sum.converted += e.converted;
        }
        dao::Statement add = m_db.prepare(
            QStringLiteral("UPDATE temp.owed SET settled = coalesce(settled, 0) + ?1, followed = 1 WHERE number = ?2 "
                           "AND party = ?3 AND year = ?4 AND In_Out = ?5 RETURNING total, settled"));
        dao::Statement inFull = m_db.prepare(QStringLiteral(
            "UPDATE temp.owed SET settled = ?1 WHERE number = ?2 AND party = ?3 AND year = ?4 AND In_Out = ?5"));
        for (const auto &[key, sum] : elsewhere) {
            const dao::Params invoice {sum.counted, std::get<2>(key), std::get<1>(key), m_year, std::get<0>(key)};
            add.bind(invoice);
            std::optional<std::pair<Currency, Currency>> now;
            while (add.next())
                now.emplace(add.column(0).toCurrency(), add.column(1).toCurrency());
            // Counted converted without the figures they took: replayed
            // as the posting took them, after the year's own.
            if (!now || sum.converted == 0)
                continue;
            const InvoiceSide side = sideOf(std::get<0>(key));
            std::vector<shell::Taking> takings
                = others.movements(side, m_year, std::get<1>(key), std::get<2>(key)).takings;
            const Currency own = now->second - sum.counted;
            takings.push_back({m_year, 0, QString(), own, own});
            const Currency settled = shell::replayTakings(now->first, takings, side, m_dbs.wholeUnits()).settled;
            if (settled != now->second) {
                dao::Params again = invoice;
                again.front() = settled;
                inFull.bind(again).execute();
            }
        }
    }

    // The other years' invoices the year's treasury settled, before or now:
    // each read from its year's file, with what every year settled of it,
    // each year's amount in the invoice's currency.
    gatherCrossing();
    std::vector<Owed> crossing;
    {
        dao::Statement st
            = m_db.prepare(QStringLiteral("SELECT DISTINCT In_Out, year, party, number FROM temp.crossing"));
        while (st.next())
            crossing.push_back({{sideOf(st.column(0).toString()), st.column(1).toString(), st.column(2).toInt(),
                st.column(3).toInt()}});
    }
    std::vector<Owed> flagged;
    for (Owed &o : crossing) {
        const InvoiceOf &k = o.invoice;
        const OtherYearInvoices::Invoice inv = invoices.invoice(k.year, k.side, k.number, k.party);
        if (inv.count != 1)
            continue; // no such invoice (nor its year), or more than one: its rows stay as they are
        o.total = inv.total;
        o.Marca = inv.Marca;
        o.flag = inv.settled;
        // Every year's collections in the invoice's currency, each movement counted as it took.
        const std::optional<Currency> settled
            = settledWithTheYears(k, inv.total, others.movements(k.side, k.year, k.party, k.number).takings);
        o.settled = settled.value_or(Currency());
        o.moved = settled.has_value();
        m_db.execute(
            QStringLiteral("INSERT OR IGNORE INTO temp.owed SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, "
                           "(SELECT min(c.Id) FROM %1 c WHERE %2)")
                .arg(cartera,
                    store::portfolioRowsOfInvoice(k.side, QStringLiteral("c"),
                        {QStringLiteral("?4"), QStringLiteral("?3"), QStringLiteral("?2")})),
            {sideText(store::portfolioSide(k.side)), k.year, k.party, k.number, inv.total, inv.data, inv.text,
                o.settled, inv.Marca, inv.settled ? -1 : 0});
        if (m_attached.count({k.year, k.side}))
            flagged.push_back(o);
    }

    // The rows that must change, each decided by the one rule: a second row
    // of an invoice (never there), and the row of each invoice that owes
    // other than its row says, or owes and has none (once followed).
    struct Change {
        enum class What { Update, Remove, Insert } what;
        qint64 id = 0;
        Currency Total, Pendiente;
        InvoiceOf invoice;
        dao::Value data;
        QString factura;
        Currency invoiceTotal;
    };
    std::vector<Change> changes;
    QStringList refused;
    const auto decide = [&](const InvoiceOf &k, const QString &factura, const std::optional<shell::StandingRow> &row,
                            Currency total, Currency owed) {
        const shell::OwedRow outcome = shell::rowFromOwed(row, total, owed);
        if (outcome.step == shell::OwedRow::Step::Refused) {
            refused << shell::owedRowRefusal(outcome, k.side, k.year, factura, row ? row->Temporal : Currency(), owed,
                total, m_currencies.wholeUnits(k.year).value_or(m_dbs.wholeUnits()));
            return std::optional<shell::OwedRow>();
        }
        return std::optional<shell::OwedRow>(outcome);
    };
    const auto standing = [](const dao::Statement &st, int at) {
        return shell::StandingRow {st.column(at).isNull() ? Currency() : st.column(at).toCurrency(),
            st.column(at + 1).isNull() ? Currency() : st.column(at + 1).toCurrency(),
            st.column(at + 2).isNull() ? Currency() : st.column(at + 2).toCurrency(),
            st.column(at + 3).toString() == QLatin1String("s")};
    };
    for (const PortfolioSide &s : portfolioSides) {
        dao::Statement st = m_db.prepare(
            QStringLiteral("SELECT c.Id, c.Total, c.Pendiente, c.Temporal, c.Borrador, o.year, o.party, o.number, "
                           "o.factura, o.total FROM temp.owed o, %1 c WHERE o.In_Out = '%3' AND o.first_row IS NOT "
                           "NULL AND %2 AND c.Id <> o.first_row")
                .arg(cartera,
                    store::portfolioRowsOfInvoice(s.side, QStringLiteral("c"),
                        {QStringLiteral("o.number"), QStringLiteral("o.party"), QStringLiteral("o.year")}),
                    sideText(s)));
        while (st.next()) {
            const InvoiceOf k {s.side, st.column(5).toString(), st.column(6).toInt(), st.column(7).toInt()};
            if (const auto outcome
                = decide(k, st.column(8).toString(), standing(st, 1), st.column(9).toCurrency(), Currency());
                outcome && outcome->step == shell::OwedRow::Step::Remove)
                changes.push_back({Change::What::Remove, st.column(0).toLong()});
        }
    }
    {
        dao::Statement st = m_db.prepare(
            QStringLiteral("SELECT o.In_Out, o.year, o.party, o.number, o.total, coalesce(o.settled, 0), o.data, "
                           "o.factura, c.Id, c.Total, c.Pendiente, c.Temporal, c.Borrador FROM temp.owed o LEFT JOIN "
                           "%1 c ON c.Id = o.first_row WHERE CASE WHEN c.Id IS NOT NULL THEN coalesce(c.Total, 0) - "
                           "coalesce(c.Pendiente, 0) <> o.total - coalesce(o.settled, 0) ELSE o.total <> "
                           "coalesce(o.settled, 0) AND (o.settled IS NOT NULL OR o.year <> ?1 OR EXISTS (SELECT 1 "
                           "FROM %2)) END")
                .arg(cartera, went));
        st.bind({m_year});
        while (st.next()) {
            const InvoiceOf k {
                sideOf(st.column(0).toString()), st.column(1).toString(), st.column(2).toInt(), st.column(3).toInt()};
            const Currency total = st.column(4).toCurrency(), owed = total - st.column(5).toCurrency();
            const std::optional<shell::StandingRow> row
                = st.column(8).isNull() ? std::nullopt : std::optional(standing(st, 9));
            const auto outcome = decide(k, st.column(7).toString(), row, total, owed);
            if (!outcome)
                continue;
            switch (outcome->step) {
            case shell::OwedRow::Step::Write:
                changes.push_back({row ? Change::What::Update : Change::What::Insert, row ? st.column(8).toLong() : 0,
                    outcome->Total, outcome->Pendiente, k, st.column(6), st.column(7).toString(), total});
                break;
            case shell::OwedRow::Step::Remove:
                changes.push_back({Change::What::Remove, st.column(8).toLong()});
                break;
            default:
                break;
            }
        }
    }
    if (!refused.isEmpty())
        throw ImportRefused(str(9994) + u'\n' + refused.join(u'\n'));

    dao::Statement remove = m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(cartera));
    // The staged amount stays staged.
    dao::Statement update
        = m_db.prepare(QStringLiteral("UPDATE %1 SET Total = ?, Pendiente = ? WHERE Id = ?").arg(cartera));
    dao::Statement followed = m_db.prepare(
        QStringLiteral("UPDATE temp.owed SET followed = 1 WHERE number = ? AND party = ? AND year = ? AND In_Out = ?"));
    std::map<InvoiceSide, dao::Statement> inserts;
    for (const PortfolioSide &s : portfolioSides) {
        // Under the key of the row that followed it when free, due when the same debt that went was.
        const QString wentRow
            = QStringLiteral("temp.went r WHERE r.number = ?4 AND r.party = ?2 AND r.In_Out = ?3 AND r.Ejercicio = ?5");
        inserts.emplace(s.side,
            m_db.prepare(
                QStringLiteral("INSERT INTO %1 (Id, data, %2, In_Out, Ejercicio, Factura, Total, Pendiente, %3, "
                               "Vencimiento) VALUES ((SELECT min(r.Id) FROM %4 AND NOT EXISTS (SELECT 1 FROM %1 x "
                               "WHERE x.Id = r.Id)), ?1, ?2, ?3, ?5, ?6, ?7, ?8, ?4, (%5))")
                    .arg(cartera, QLatin1String(s.partyField), QLatin1String(s.invoiceField), wentRow,
                        dueDateOf(QStringLiteral("?4"), QStringLiteral("?2"), QStringLiteral("?3"),
                            QStringLiteral("?5"), QStringLiteral("?1"), QStringLiteral("?9")))));
    }
    for (const Change &c : changes) {
        switch (c.what) {
        case Change::What::Remove:
            remove.bind({c.id}).execute();
            break;
        case Change::What::Update:
            update.bind({c.Total, c.Pendiente, c.id}).execute();
            break;
        case Change::What::Insert: {
            const QString In_Out = sideText(store::portfolioSide(c.invoice.side));
            inserts.at(c.invoice.side)
                .bind({c.data, c.invoice.party, In_Out, c.invoice.number, c.invoice.year, c.factura, c.Total,
                    c.Pendiente, c.invoiceTotal})
                .execute();
            followed.bind({c.invoice.number, c.invoice.party, c.invoice.year, In_Out}).execute();
            break;
        }
        }
    }

    // The flags as a collection leaves them (shell::flagsAsCollected()). The
    // year's own invoices the treasury follows (marked, settled by another
    // year, with a row before the import or after) whose flags are otherwise...
    shell::flagsAsCollectedIn(m_db);
    for (const PortfolioSide &s : portfolioSides) {
        const QString table = m_dbs.table(s.invoiceFile, QString::fromLatin1(s.invoiceTable));
        m_db.execute(
            QStringLiteral("UPDATE %1 AS f SET %2 = n.new_flag, Marca = n.new_mark FROM (SELECT * FROM (SELECT "
                           "number, party, year, In_Out, mark, flag, followed, first_row, settled_flag(total, "
                           "settled) AS new_flag, settled_mark(total, settled) AS new_mark FROM temp.owed WHERE "
                           "In_Out = '%3' AND year = ?) o "
                           "WHERE (o.flag <> o.new_flag OR o.mark <> o.new_mark) AND (o.mark <> 0 OR o.followed OR "
                           "o.first_row IS NOT NULL OR EXISTS (SELECT 1 FROM %5))) AS n WHERE f.Ordre = n.number AND "
                           "+f.%4 = n.party")
                .arg(table, QLatin1String(s.settledFlag), sideText(s), QLatin1String(s.invoiceParty), went),
            {m_year});
    }
    // ...and the other years' invoices whose collections the file changed.
    for (const Owed &o : flagged) {
        const shell::SettledFlags now
            = shell::flagsAsCollected(o.total, o.moved ? std::optional(o.settled) : std::nullopt);
        const bool settledFlag = now.settled;
        const qint32 mark = now.marked ? -1 : 0;
        if (settledFlag == o.flag && mark == o.Marca)
            continue;
        const PortfolioSide &s = store::portfolioSide(o.invoice.side);
        m_db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, Marca = ? WHERE Ordre = ? AND +%3 = ?")
                         .arg(m_attached.at({o.invoice.year, o.invoice.side}), QLatin1String(s.settledFlag),
                             QLatin1String(s.invoiceParty)),
            {settledFlag, mark, o.invoice.number, o.invoice.party});
    }
    m_db.execute(QStringLiteral("DROP TABLE temp.owed"));
}

} // namespace exchange::detail
