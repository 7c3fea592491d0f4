#include "exchange/every_year.h"

#include "platform/text/paths.h"
#include "shell/companies/fiscal_year.h"
#include "shell/companies/other_years.h"
#include "store/portfolio_sides.h"
#include "store/treasury_db.h"
#include "store/year_databases.h"

#include <algorithm>
#include <system_error>
#include <tuple>

namespace exchange::detail {

namespace fs = std::filesystem;
using store::DbFile;
using store::InvoiceSide;
using store::PortfolioSide;
using store::portfolioSides;

// ---- the other years' invoices

struct OtherYearInvoices::File {
    QString year;
    InvoiceSide side;
    std::size_t connection = 0;
    QString table; // as its connection names it
    std::optional<dao::Statement> lookup;
};

OtherYearInvoices::OtherYearInvoices(const fs::path &companyDir, const QString &open)
{
    // One connection holds its main file and as many attached ones as SQLite allows.
    std::size_t slot = 0;
    // The company's years are the listed ones: a folder the list does not name is none of its.
    std::vector<QString> years = shell::listedYears(companyDir);
    std::sort(years.begin(), years.end());
    for (const QString &year : years) {
        if (year == open)
            continue;
        for (const PortfolioSide &s : portfolioSides) {
            fs::path file = companyDir / year.toStdString() / store::dbFileInfo(s.invoiceFile).name;
            std::error_code ec;
            if (!fs::exists(file, ec)) {
                file = text::resolvePath(file);
                if (!fs::exists(file, ec))
                    continue;
            }
            const QString schema = slot == 0
                ? QStringLiteral("main")
                : QStringLiteral("y%1%2").arg(year, QLatin1String(store::dbFileInfo(s.invoiceFile).alias));
            if (slot == 0)
                m_connections.push_back(dao::Database::open(file, dao::OpenMode::ReadOnly));
            else
                m_connections.back().attach(file, schema, dao::AttachMode::ReadOnly);
            m_files.push_back(
                {year, s.side, m_connections.size() - 1, schema + u'.' + QLatin1String(s.invoiceTable), std::nullopt});
            slot = (slot + 1) % (dao::kMaxAttached + 1);
        }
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

OtherYearInvoices::Invoice OtherYearInvoices::invoice(
    const QString &year, InvoiceSide side, qint32 number, qint32 party)
{
    Invoice out;
    for (File &f : m_files) {
        if (f.year != year || f.side != side)
            continue;
        const PortfolioSide &s = store::portfolioSide(side);
        if (!f.lookup)
            f.lookup = m_connections[f.connection].prepare(
                QStringLiteral("SELECT count(*), max(TOTAL), max(data), max(%2) FROM %1 WHERE Ordre = ? AND +%3 = ?")
                    .arg(f.table, QLatin1String(s.invoiceText), QLatin1String(s.invoiceParty)));
        dao::Statement &st = *f.lookup;
        st.bind({number, party});
        if (st.next()) {
            out.count = st.column(0).toInt();
            if (out.count == 1) {
                out.total = st.column(1).isNull() ? text::Currency() : st.column(1).toCurrency();
                out.data = st.column(2);
                out.text = st.column(3).toString();
            }
        }
        st.reset();
    }
    return out;
}

// ---- the year's rows

namespace {

QString sideText(const PortfolioSide &s)
{
    return QString::fromLatin1(s.In_Out);
}

} // namespace

QString dueDateOf(const QString &number, const QString &party, const QString &In_Out, const QString &year,
    const QString &data, const QString &total)
{
    return QStringLiteral(
        "SELECT w.Vencimiento FROM temp.went w WHERE w.number IS %1 AND w.party IS %2 AND w.In_Out = %3 "
        "AND w.Ejercicio IS %4 AND w.data IS %5 AND w.Total IS %6 AND w.Vencimiento IS NOT NULL ORDER "
        "BY w.Id LIMIT 1")
        .arg(number, party, In_Out, year, data, total);
}

YearRows::YearRows(store::YearDatabases &dbs, QString year)
    : m_dbs(dbs)
    , m_db(dbs.db())
    , m_year(std::move(year))
{
}

YearRows::~YearRows() = default;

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
    // The year's receivables and payables about to go, each with the debt it
    // is (side, year, party, invoice, its date and total): a row of the year
    // that is the same debt takes its due date (which does not travel), and
    // an invoice they followed is one the treasury follows.
    QString party = QStringLiteral("CASE In_Out"), number = party;
    for (const PortfolioSide &s : portfolioSides) {
        party += QStringLiteral(" WHEN '%1' THEN %2").arg(sideText(s), QLatin1String(s.partyField));
        number += QStringLiteral(" WHEN '%1' THEN %2").arg(sideText(s), QLatin1String(s.invoiceField));
    }
    // Typed as the portfolio's fields: a look-up by another table's number finds them by the index.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE went (In_Out TEXT, Ejercicio TEXT, party INTEGER, number INTEGER, "
                                "data, Total INTEGER, Vencimiento, Id INTEGER)"));
    m_db.execute(QStringLiteral("INSERT INTO temp.went SELECT In_Out, Ejercicio, %2 END, %3 END, data, Total, "
                                "Vencimiento, Id FROM %1 WHERE Ejercicio = ?")
                     .arg(m_dbs.table(DbFile::cartera, u"cartera"), party, number),
        {m_year});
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
    const auto emptyOf = [&](const QString &table, const dao::Value &year) {
        const bool others
            = !m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Ejercicio IS NOT ? LIMIT 1").arg(table), {year})
                   .isNull();
        if (others)
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(table), {year});
        else
            m_db.execute(QStringLiteral("DELETE FROM %1").arg(table));
    };
    if (m_dbs.has(DbFile::cartera))
        emptyOf(m_dbs.table(DbFile::cartera, u"cartera"), m_year);
    if (m_dbs.has(DbFile::fact))
        for (const char16_t *t : {u"detalle", u"documentos", u"Numeracion_Documentos"})
            emptyOf(m_dbs.table(DbFile::fact, t), m_year.toInt());
}

QString YearRows::otherYearOf(const ImportRow &row) const
{
    switch (row.layout->kind) {
    case Kind::Portfolio:
    case Kind::DocumentLines:
    case Kind::Documents:
    case Kind::Numbering:
        break;
    default:
        return QString();
    }
    for (const auto &[name, value] : row.values) {
        if (name != QLatin1String("Ejercicio"))
            continue;
        // The portfolio's year is a text, the billing's a number.
        const QString year = value.isNull() ? QString() : value.toString();
        if (row.layout->kind == Kind::Portfolio ? year == m_year : value.toLong() == m_year.toLong())
            return QString();
        return year.isEmpty() ? QStringLiteral("-") : year;
    }
    return QStringLiteral("-");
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

// Every invoice the treasury follows owes its total less what every year's
// treasury settled of it: the year's own invoices (each number and party of
// one invoice: a received invoice's number may repeat), and the other years'
// invoices the year's treasury settled before the import or settles now.
// One the treasury never followed (no receivable or payable before the
// import or after, no movement in any year: saved without the treasury) is
// left as it is.
void YearRows::settle(shell::OtherYears &others, OtherYearInvoices &invoices)
{
    const QString movimientos = m_dbs.table(DbFile::tesorer, u"movimientos");
    const QString cartera = m_dbs.table(DbFile::cartera, u"cartera");
    // settled: what every year's treasury settled of the invoice, none when
    // no movement of it is in any; first_row: its receivable or payable (the
    // first, should it have several).
    m_db.execute(QStringLiteral("CREATE TEMP TABLE owed (In_Out TEXT, year TEXT, party INTEGER, number INTEGER, total "
                                "INTEGER, data, factura TEXT, settled INTEGER, first_row INTEGER, PRIMARY KEY (number, "
                                "party, year, In_Out)) WITHOUT ROWID"));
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
        m_db.execute(QStringLiteral("INSERT INTO temp.owed SELECT '%1', ?1, %2, f.Ordre, coalesce(f.TOTAL, 0), f.data, "
                                    "f.%3, (SELECT sum(coalesce(m.%4, 0) - coalesce(m.%5, 0)) FROM %6 m WHERE %7), "
                                    "(SELECT min(c.Id) FROM %8 c WHERE %9) FROM %10 f WHERE f.Ordre <> 0 AND %2 IS NOT "
                                    "NULL%11")
                         .arg(sideText(s), party, QLatin1String(s.invoiceText),
                             QLatin1String(s.side == InvoiceSide::Issued ? "D" : "H"),
                             QLatin1String(s.side == InvoiceSide::Issued ? "H" : "D"), movimientos,
                             store::movementsOfInvoice(s.side, QStringLiteral("m"), key, QStringLiteral("?1")), cartera,
                             store::portfolioRowsOfInvoice(s.side, QStringLiteral("c"), key), invoicesTable, alone),
            {m_year});
    }

    // What the other years' treasuries settled of the year's invoices.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE elsewhere (In_Out TEXT, party INTEGER, number INTEGER, amount "
                                "INTEGER)"));
    {
        dao::Statement add = m_db.prepare(QStringLiteral("INSERT INTO temp.elsewhere VALUES (?, ?, ?, ?)"));
        for (const shell::OtherYears::Settled &e : others.settledOfYear(m_year))
            add.bind({sideText(store::portfolioSide(e.side)), e.party, e.number, e.amount}).execute();
    }
    m_db.execute(QStringLiteral("UPDATE temp.owed AS o SET settled = coalesce(o.settled, 0) + e.amount FROM "
                                "temp.elsewhere AS e WHERE o.number = e.number AND o.party = e.party AND o.year = ? "
                                "AND o.In_Out = e.In_Out"),
        {m_year});
    m_db.execute(QStringLiteral("DROP TABLE temp.elsewhere"));

    // The other years' invoices the year's treasury settled, before or now:
    // each read from its year's file, with what every year settled of it.
    gatherCrossing();
    std::vector<std::tuple<QString, QString, qint32, qint32>> crossing;
    {
        dao::Statement st
            = m_db.prepare(QStringLiteral("SELECT DISTINCT In_Out, year, party, number FROM temp.crossing"));
        while (st.next())
            crossing.emplace_back(
                st.column(0).toString(), st.column(1).toString(), st.column(2).toInt(), st.column(3).toInt());
    }
    for (const auto &[In_Out, year, party, number] : crossing) {
        const InvoiceSide side = In_Out == QLatin1String(store::portfolioSide(InvoiceSide::Issued).In_Out)
            ? InvoiceSide::Issued
            : InvoiceSide::Received;
        const OtherYearInvoices::Invoice inv = invoices.invoice(year, side, number, party);
        if (inv.count != 1)
            continue; // no such invoice (nor its year), or more than one: its rows stay as they are
        const text::Currency settled
            = store::settledBy(m_db, movimientos, side, store::movementsOfInvoice(number, party, year, m_year))
            + others.movements(side, year, party, number).settled;
        m_db.execute(QStringLiteral("INSERT OR IGNORE INTO temp.owed SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, (SELECT "
                                    "min(c.Id) FROM %1 c WHERE %2)")
                         .arg(cartera,
                             store::portfolioRowsOfInvoice(side, QStringLiteral("c"),
                                 {QStringLiteral("?4"), QStringLiteral("?3"), QStringLiteral("?2")})),
            {In_Out, year, party, number, inv.total, inv.data, inv.text, settled});
    }

    for (const PortfolioSide &s : portfolioSides) {
        const QString in = QStringLiteral("'%1'").arg(sideText(s));
        // Nothing owed: none; and never a second one.
        m_db.execute(
            QStringLiteral("DELETE FROM %1 WHERE Id IN (SELECT c.Id FROM temp.owed o, %1 c WHERE o.In_Out = "
                           "%3 AND o.first_row IS NOT NULL AND %2 AND (o.total = coalesce(o.settled, 0) OR c.Id "
                           "<> o.first_row))")
                .arg(cartera,
                    store::portfolioRowsOfInvoice(s.side, QStringLiteral("c"),
                        {QStringLiteral("o.number"), QStringLiteral("o.party"), QStringLiteral("o.year")}),
                    in));
        // Owed and without one, once followed by the treasury (settled in
        // any year, or another year's, or followed by the year's portfolio
        // before the import): written back for what is owed, with what was
        // settled as its settled part, under the key of the row that
        // followed it when free, due when the same debt that went was.
        const QString went
            = QStringLiteral("temp.went r WHERE r.number = o.number AND r.party = o.party AND r.In_Out = "
                             "o.In_Out AND r.Ejercicio = o.year");
        m_db.execute(
            QStringLiteral("INSERT INTO %1 (Id, data, %2, In_Out, Ejercicio, Factura, Total, Pendiente, %3, "
                           "Vencimiento) SELECT (SELECT min(r.Id) FROM %5 AND NOT EXISTS (SELECT 1 FROM %1 x "
                           "WHERE x.Id = r.Id)), o.data, o.party, o.In_Out, o.year, o.factura, o.total, "
                           "coalesce(o.settled, 0), o.number, (%6) FROM temp.owed o WHERE o.In_Out = %4 AND "
                           "o.first_row IS NULL AND o.total <> coalesce(o.settled, 0) AND (o.settled IS NOT "
                           "NULL OR o.year <> ?1 OR EXISTS (SELECT 1 FROM %5))")
                .arg(cartera, QLatin1String(s.partyField), QLatin1String(s.invoiceField), in, went,
                    dueDateOf(QStringLiteral("o.number"), QStringLiteral("o.party"), QStringLiteral("o.In_Out"),
                        QStringLiteral("o.year"), QStringLiteral("o.data"), QStringLiteral("o.total"))),
            {m_year});
    }
    // The one it has owes what is owed: what it settled is the rest of its
    // total, a staged amount staying staged.
    m_db.execute(
        QStringLiteral("UPDATE %1 SET Pendiente = coalesce(cartera.Total, 0) - (o.total - coalesce(o.settled, "
                       "0)) FROM temp.owed AS o WHERE cartera.Id = o.first_row AND o.total <> coalesce(o.settled, "
                       "0) AND coalesce(cartera.Total, 0) - coalesce(cartera.Pendiente, 0) <> o.total - "
                       "coalesce(o.settled, 0)")
            .arg(cartera));
    m_db.execute(QStringLiteral("DROP TABLE temp.owed"));
}

} // namespace exchange::detail
