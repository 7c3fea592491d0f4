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
    for (const QString &year : shell::yearsOnDisk(companyDir)) {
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
    // The year's invoices its treasury or portfolio followed, with the key of
    // the row that followed it (none for a movement).
    m_db.execute(QStringLiteral("CREATE TEMP TABLE followed (In_Out TEXT, party INTEGER, number INTEGER, Id INTEGER)"));
    m_kept = true;
    if (m_dbs.has(DbFile::tesorer)) {
        // The other years' invoices the year's treasury settled: what they
        // owe changes with it. And the year's own it settled.
        gatherCrossing();
        const QString movimientos = m_dbs.table(DbFile::tesorer, u"movimientos");
        for (const PortfolioSide &s : portfolioSides)
            m_db.execute(QStringLiteral("INSERT INTO temp.followed SELECT DISTINCT '%1', %2, %3, NULL FROM %4 WHERE %3 "
                                        "<> 0 AND coalesce(nullif(Ejercicio, ''), ?1) = ?1")
                             .arg(sideText(s), QLatin1String(s.partyField), QLatin1String(s.invoiceField), movimientos),
                {m_year});
    }
    if (!m_dbs.has(DbFile::cartera))
        return;
    const QString cartera = m_dbs.table(DbFile::cartera, u"cartera");
    // The year's invoices its portfolio followed.
    for (const PortfolioSide &s : portfolioSides)
        m_db.execute(QStringLiteral("INSERT INTO temp.followed SELECT In_Out, %1, %2, Id FROM %3 WHERE In_Out = ? AND "
                                    "Ejercicio = ? AND %2 <> 0")
                         .arg(QLatin1String(s.partyField), QLatin1String(s.invoiceField), cartera),
            {sideText(s), m_year});
    m_db.execute(QStringLiteral("CREATE INDEX temp.followed_key ON followed (number, party)"));
    // A due date does not travel: the dates of the rows about to go, each
    // with the debt it is (side, year, party, invoice, its date and total).
    // Two rows of one debt should never be; where they are, the date of the
    // lowest Id among those with one stands for it.
    m_db.execute(QStringLiteral(
        "CREATE TEMP TABLE kept_due_dates (In_Out, Ejercicio, party, number, data, Total, Vencimiento)"));
    for (const PortfolioSide &s : portfolioSides)
        m_db.execute(QStringLiteral("INSERT INTO temp.kept_due_dates SELECT In_Out, Ejercicio, party, number, data, "
                                    "Total, Vencimiento FROM (SELECT In_Out, Ejercicio, %2 AS party, %3 AS number, "
                                    "data, Total, Vencimiento, min(Id) FROM %1 WHERE In_Out = ? AND Ejercicio = ? AND "
                                    "Vencimiento IS NOT NULL GROUP BY Ejercicio, %2, %3, data, Total)")
                         .arg(cartera, QLatin1String(s.partyField), QLatin1String(s.invoiceField)),
            {sideText(s), m_year});
    m_db.execute(QStringLiteral("CREATE INDEX temp.kept_due_dates_key ON kept_due_dates (number, party)"));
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
    if (m_dbs.has(DbFile::cartera))
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(m_dbs.table(DbFile::cartera, u"cartera")),
            {m_year});
    if (m_dbs.has(DbFile::fact))
        for (const char16_t *t : {u"detalle", u"documentos", u"Numeracion_Documentos"})
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE Ejercicio = ?").arg(m_dbs.table(DbFile::fact, t)),
                {m_year.toInt()});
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
    // Last, so that a receivable or payable the settling wrote back takes the
    // date of the same debt too.
    if (m_dbs.has(DbFile::cartera) && m_kept)
        giveBackDueDates();
    if (m_kept) {
        for (const char *t : {"crossing", "followed"})
            m_db.execute(QStringLiteral("DROP TABLE temp.%1").arg(QLatin1String(t)));
        if (m_dbs.has(DbFile::cartera))
            m_db.execute(QStringLiteral("DROP TABLE temp.kept_due_dates"));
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

// Each portfolio row the file brought back that is the same debt as one that
// went (side, year, party, invoice, its date and total, a missing value
// matching a missing one) falls due when that one did; every other row has
// no due date.
void YearRows::giveBackDueDates()
{
    const QString cartera = m_dbs.table(DbFile::cartera, u"cartera");
    for (const PortfolioSide &s : portfolioSides)
        m_db.execute(QStringLiteral("UPDATE %1 AS c SET Vencimiento = k.Vencimiento FROM temp.kept_due_dates AS k "
                                    "WHERE k.In_Out = ? AND c.In_Out = k.In_Out AND c.Ejercicio IS k.Ejercicio AND "
                                    "c.%2 IS k.party AND c.%3 IS k.number AND c.data IS k.data AND c.Total IS k.Total")
                         .arg(cartera, QLatin1String(s.partyField), QLatin1String(s.invoiceField)),
            {sideText(s)});
}

// Every invoice the treasury follows owes its total less what every year's
// treasury settled of it: the year's own invoices (each number and party of
// one invoice: a received invoice's number may repeat), and the other years'
// invoices the year's treasury settled before the import or settles now.
// One the treasury never followed (no receivable or payable, no movement in
// any year, before or after: saved without the treasury) is left as it is.
void YearRows::settle(shell::OtherYears &others, OtherYearInvoices &invoices)
{
    const QString movimientos = m_dbs.table(DbFile::tesorer, u"movimientos");
    const QString cartera = m_dbs.table(DbFile::cartera, u"cartera");
    m_db.execute(QStringLiteral("CREATE TEMP TABLE owed (In_Out TEXT, year TEXT, party INTEGER, number INTEGER, total "
                                "INTEGER, data, factura TEXT, settled INTEGER, followed INTEGER, first_row INTEGER, "
                                "reuse INTEGER)"));
    for (const PortfolioSide &s : portfolioSides) {
        const store::InvoiceKey key {
            QStringLiteral("f.Ordre"), QStringLiteral("f.") + QLatin1String(s.invoiceParty), QStringLiteral("?1")};
        const QString ofInvoice = store::movementsOfInvoice(s.side, QStringLiteral("m"), key, QStringLiteral("?1"));
        m_db.execute(
            QStringLiteral("INSERT INTO temp.owed SELECT '%1', ?1, f.%2, f.Ordre, coalesce(f.TOTAL, 0), "
                           "f.data, f.%3, (SELECT %4 FROM %5 m WHERE %6), EXISTS (SELECT 1 FROM %5 m WHERE %6), "
                           "NULL, NULL FROM %7 f WHERE f.Ordre <> 0 GROUP BY f.Ordre, f.%2 HAVING count(*) = 1")
                .arg(sideText(s), QLatin1String(s.invoiceParty), QLatin1String(s.invoiceText),
                    store::settledSum(s.side, QStringLiteral("m")), movimientos, ofInvoice,
                    m_dbs.table(s.invoiceFile, QString::fromLatin1(s.invoiceTable))),
            {m_year});
    }
    m_db.execute(QStringLiteral("CREATE UNIQUE INDEX temp.owed_key ON owed (number, party, year, In_Out)"));

    // What the other years' treasuries settled of the year's invoices.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE elsewhere (In_Out TEXT, party INTEGER, number INTEGER, amount "
                                "INTEGER)"));
    {
        dao::Statement add = m_db.prepare(QStringLiteral("INSERT INTO temp.elsewhere VALUES (?, ?, ?, ?)"));
        for (const shell::OtherYears::Settled &e : others.settledOfYear(m_year))
            add.bind({sideText(store::portfolioSide(e.side)), e.party, e.number, e.amount}).execute();
    }
    m_db.execute(QStringLiteral("UPDATE temp.owed AS o SET settled = o.settled + e.amount, followed = 1 FROM "
                                "temp.elsewhere AS e WHERE o.number = e.number AND o.party = e.party AND o.year = ? "
                                "AND o.In_Out = e.In_Out"),
        {m_year});
    m_db.execute(QStringLiteral("DROP TABLE temp.elsewhere"));
    // Those its portfolio or treasury followed before the import; one written
    // back takes the key of the row that followed it, when free, so that an
    // import of the same file again leaves the portfolio as it was.
    m_db.execute(QStringLiteral("UPDATE temp.owed AS o SET followed = 1, reuse = (SELECT min(r.Id) FROM temp.followed "
                                "AS r WHERE r.number = o.number AND r.party = o.party AND r.In_Out = o.In_Out AND "
                                "NOT EXISTS (SELECT 1 FROM %1 AS c WHERE c.Id = r.Id)) FROM temp.followed AS f WHERE "
                                "o.number = f.number AND o.party = f.party AND o.year = ? AND o.In_Out = f.In_Out")
                     .arg(cartera),
        {m_year});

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
    {
        dao::Statement add = m_db.prepare(
            QStringLiteral("INSERT OR IGNORE INTO temp.owed VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, NULL, NULL)"));
        for (const auto &[In_Out, year, party, number] : crossing) {
            const InvoiceSide side = In_Out == QLatin1String("Out") ? InvoiceSide::Issued : InvoiceSide::Received;
            const OtherYearInvoices::Invoice inv = invoices.invoice(year, side, number, party);
            if (inv.count != 1)
                continue; // no such invoice (nor its year), or more than one: its rows stay as they are
            const text::Currency settled
                = store::settledBy(m_db, movimientos, side, store::movementsOfInvoice(number, party, year, m_year))
                + others.movements(side, year, party, number).settled;
            add.bind({In_Out, year, party, number, inv.total, inv.data, inv.text, settled}).execute();
        }
    }

    for (const PortfolioSide &s : portfolioSides) {
        const QString in = QStringLiteral("'%1'").arg(sideText(s));
        // Its receivable or payable: the first, should there be several.
        m_db.execute(
            QStringLiteral("UPDATE temp.owed SET first_row = (SELECT min(c.Id) FROM %1 c WHERE %2) WHERE In_Out = %3")
                .arg(cartera,
                    store::portfolioRowsOfInvoice(s.side, QStringLiteral("c"),
                        {QStringLiteral("owed.number"), QStringLiteral("owed.party"), QStringLiteral("owed.year")}),
                    in));
        // Nothing owed: none; and never a second one.
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE Id IN (SELECT c.Id FROM temp.owed o, %1 c WHERE o.In_Out = "
                                    "%3 AND %2 AND (o.total = o.settled OR c.Id <> o.first_row))")
                         .arg(cartera,
                             store::portfolioRowsOfInvoice(s.side, QStringLiteral("c"),
                                 {QStringLiteral("o.number"), QStringLiteral("o.party"), QStringLiteral("o.year")}),
                             in));
        // Owed and without one: written back for what is owed, with what was
        // settled as its settled part; it falls due on no date.
        m_db.execute(
            QStringLiteral("INSERT INTO %1 (Id, data, %2, In_Out, Ejercicio, Factura, Total, Pendiente, %3) "
                           "SELECT reuse, data, party, In_Out, year, factura, total, settled, number FROM "
                           "temp.owed WHERE In_Out = %4 AND first_row IS NULL AND followed AND total <> settled")
                .arg(cartera, QLatin1String(s.partyField), QLatin1String(s.invoiceField), in));
    }
    // The one it has owes what is owed: what it settled is the rest of its
    // total, a staged amount staying staged.
    m_db.execute(
        QStringLiteral("UPDATE %1 SET Pendiente = coalesce(cartera.Total, 0) - (o.total - o.settled) FROM temp.owed "
                       "AS o WHERE cartera.Id = o.first_row AND o.total <> o.settled AND coalesce(cartera.Total, 0) "
                       "- coalesce(cartera.Pendiente, 0) <> o.total - o.settled")
            .arg(cartera));
    m_db.execute(QStringLiteral("DROP TABLE temp.owed"));
}

} // namespace exchange::detail
