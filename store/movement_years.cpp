// The year of the invoice each treasury movement settles, for movements
// written before the field existed or brought by an exchange file without it.
#include "store/treasury_db.h"

#include "platform/text/paths.h"
#include "store/file_marks.h"
#include "store/movement_holders.h"
#include "store/portfolio_sides.h"
#include "store/table_steps.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace store {

namespace {

namespace fs = std::filesystem;

// The company's other year folders, the latest first.
std::vector<std::pair<QString, fs::path>> otherYears(const YearContext &ctx, const QString &open)
{
    std::vector<std::pair<QString, fs::path>> out;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(ctx.companyDir, ec)) {
        const QString name = text::pathText(e.path().filename());
        if (yearFolderName(name) && name != open && e.is_directory(ec))
            out.emplace_back(name, e.path());
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return out;
}

// A movement of one side still without a year, its columns named through
// prefix ("m." or "").
QString missing(const PortfolioSide &s, const QString &prefix = QString())
{
    return QStringLiteral("(%1Ejercicio IS NULL OR %1Ejercicio = '') AND %1%2 <> 0")
        .arg(prefix, QLatin1String(s.invoiceField));
}

// The invoices (number and party) whose movements take one year, keyed, so
// each movement finds its invoice by the key and not by reading them all.
void createFound(dao::Database &db)
{
    db.execute(QStringLiteral(
        "CREATE TEMP TABLE invoice_found (number INTEGER, party INTEGER, PRIMARY KEY (number, party)) WITHOUT ROWID"));
}

// The movements of the invoices found take year; the table goes (left
// behind by a failure, it goes with the connection).
void giveFound(dao::Database &db, const QString &movimientos, const PortfolioSide &s, const QString &year)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM temp.invoice_found LIMIT 1")).isNull()) {
        db.execute(QStringLiteral("UPDATE %1 SET Ejercicio = ? WHERE %2 AND EXISTS (SELECT 1 FROM temp.invoice_found "
                                  "f WHERE f.number = movimientos.%3 AND f.party = movimientos.%4)")
                       .arg(movimientos, missing(s), QLatin1String(s.invoiceField), QLatin1String(s.partyField)),
            {year});
    }
    db.execute(QStringLiteral("DROP TABLE temp.invoice_found"));
}

// Gives the movements of one side still without a year the year when the
// invoice table invoices holds their number with their party. What the
// invoice file holds is read first into a table of this connection's own,
// then the treasury is written from it. The party is
// written "+f.party" so the invoice is found by its number's index: by the
// party's, one client holding every invoice would read them all for each
// movement.
void fillFromInvoices(
    dao::Database &db, const QString &movimientos, const QString &invoices, const PortfolioSide &s, const QString &year)
{
    createFound(db);
    db.execute(QStringLiteral("INSERT OR IGNORE INTO temp.invoice_found SELECT m.%3, m.%5 FROM %1 m WHERE %6 AND "
                              "EXISTS (SELECT 1 FROM %2 f WHERE f.Ordre = m.%3 AND +f.%4 = m.%5)")
                   .arg(movimientos, invoices, QLatin1String(s.invoiceField), QLatin1String(s.invoiceParty),
                       QLatin1String(s.partyField), missing(s, QStringLiteral("m."))));
    giveFound(db, movimientos, s, year);
}

// Gives the movements of one side still without a year the latest other
// year of a portfolio row of their number and party. The portfolio has no
// index on the year: the latest year of each number and party is gathered
// first into an indexed table of this connection's own, or each movement
// would read the whole portfolio.
void fillFromPortfolio(
    dao::Database &db, const QString &movimientos, const QString &cartera, const PortfolioSide &s, const QString &open)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE portfolio_years AS SELECT c.%2 AS number, c.%3 AS party, "
                              "max(c.Ejercicio) AS year FROM %4 c WHERE c.In_Out = '%1' AND c.Ejercicio <> ? GROUP BY "
                              "c.%2, c.%3")
                   .arg(QLatin1String(s.In_Out), QLatin1String(s.invoiceField), QLatin1String(s.partyField), cartera),
        {open});
    db.execute(QStringLiteral("CREATE INDEX temp.portfolio_years_key ON portfolio_years (number, party)"));
    const QString year = QStringLiteral("(SELECT p.year FROM temp.portfolio_years p WHERE p.number = "
                                        "movimientos.%1 AND p.party = movimientos.%2)")
                             .arg(QLatin1String(s.invoiceField), QLatin1String(s.partyField));
    db.execute(
        QStringLiteral("UPDATE %1 SET Ejercicio = %2 WHERE %3 AND %2 IS NOT NULL").arg(movimientos, year, missing(s)));
    // Left behind by a failure, it goes with the connection.
    db.execute(QStringLiteral("DROP TABLE temp.portfolio_years"));
}

} // namespace

void fillMovementYears(const YearContext &ctx)
{
    const QString open = ctx.year();
    dao::Database db = dao::Database::open(detail::fileIn(ctx.yearDir, QStringLiteral("tesorer.mdb")));
    // Nearly always every movement has its year: nothing is written, nor any other file read.
    if (db.scalar(QStringLiteral("SELECT 1 FROM main.movimientos WHERE (Ejercicio IS NULL OR Ejercicio = '') AND "
                                 "(FrasOut <> 0 OR FrasIn <> 0) LIMIT 1"))
            .isNull())
        return;
    // One transaction over the treasury and the company's record, which
    // notes the closes the movements' years move and the years whose
    // invoices the treasury settles; every invoice file it decides on read
    // at the same moment, another year's on a connection of its own.
    MovementYearTables tables;
    tables.movimientos = QStringLiteral("main.movimientos");
    const fs::path cartera = detail::fileIn(ctx.companyDir, QStringLiteral("cartera.mdb"));
    const bool hasCartera = detail::databaseExists(cartera);
    const QString portfolio = QStringLiteral("portfolio");
    if (hasCartera) {
        db.attach(cartera, portfolio);
        tables.cartera = portfolio + QStringLiteral(".cartera");
    }
    const auto invoiceFile = [](const fs::path &folder, const PortfolioSide &s) {
        return detail::fileIn(folder, QString::fromLatin1(dbFileInfo(s.invoiceFile).name));
    };
    for (const PortfolioSide &s : portfolioSides) {
        const fs::path file = invoiceFile(ctx.yearDir, s);
        if (!detail::databaseExists(file))
            continue;
        const QString alias = QStringLiteral("invoices_%1").arg(QLatin1String(s.In_Out).toString().toLower());
        db.attach(file, alias, dao::AttachMode::ReadOnly);
        tables.invoices[s.side == InvoiceSide::Issued ? 0 : 1] = alias + u'.' + QLatin1String(s.invoiceTable);
    }
    struct OtherYear {
        QString year;
        std::array<std::optional<dao::Database>, 2> invoices;
    };
    std::vector<OtherYear> others;
    for (const auto &[year, folder] : otherYears(ctx, open)) {
        OtherYear &o = others.emplace_back(OtherYear {year, {}});
        for (const PortfolioSide &s : portfolioSides)
            if (const fs::path file = invoiceFile(folder, s); detail::databaseExists(file))
                o.invoices[s.side == InvoiceSide::Issued ? 0 : 1] = dao::Database::open(file, dao::OpenMode::ReadOnly);
    }
    std::vector<dao::Database *> alsoRead;
    std::vector<std::pair<QString, InvoiceInYear>> lookUps;
    for (OtherYear &o : others) {
        for (std::optional<dao::Database> &invoices : o.invoices)
            if (invoices)
                alsoRead.push_back(&*invoices);
        lookUps.emplace_back(o.year, [&o](InvoiceSide side, qint32 number, qint32 party) {
            std::optional<dao::Database> &invoices = o.invoices[side == InvoiceSide::Issued ? 0 : 1];
            if (!invoices)
                return false;
            const PortfolioSide &s = portfolioSide(side);
            // The party written "+party": the invoice is found by its number's index.
            return !invoices
                        ->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Ordre = ? AND +%2 = ?")
                                     .arg(QLatin1String(s.invoiceTable), QLatin1String(s.invoiceParty)),
                            {number, party})
                        .isNull();
        });
    }
    dao::Transaction t(db, alsoRead);
    fillMovementYears(db, open, tables, lookUps);
    if (hasCartera)
        noteHoldersOf(db, portfolio, tables.movimientos, open);
    t.commit();
}

void fillMovementYears(dao::Database &db, const QString &open, const MovementYearTables &tables,
    const std::vector<std::pair<QString, InvoiceInYear>> &otherYears)
{
    if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE (Ejercicio IS NULL OR Ejercicio = '') AND (FrasOut <> 0 "
                                 "OR FrasIn <> 0) LIMIT 1")
                      .arg(tables.movimientos))
            .isNull())
        return;
    for (const PortfolioSide &s : portfolioSides) {
        const std::size_t side = s.side == InvoiceSide::Issued ? 0 : 1;
        if (!tables.invoices[side].isEmpty())
            fillFromInvoices(db, tables.movimientos, tables.invoices[side], s, open);
        if (!tables.cartera.isEmpty())
            fillFromPortfolio(db, tables.movimientos, tables.cartera, s, open);
        for (const auto &[year, invoiceIn] : otherYears) {
            // Each invoice still wanted asked once of that year.
            std::vector<std::pair<qint32, qint32>> wanted;
            {
                dao::Statement st = db.prepare(QStringLiteral("SELECT DISTINCT %2, %3 FROM %1 WHERE %4")
                                                   .arg(tables.movimientos, QLatin1String(s.invoiceField),
                                                       QLatin1String(s.partyField), missing(s)));
                while (st.next())
                    wanted.emplace_back(st.column(0).toInt(), st.column(1).toInt());
            }
            if (wanted.empty())
                break;
            createFound(db);
            {
                dao::Statement found
                    = db.prepare(QStringLiteral("INSERT OR IGNORE INTO temp.invoice_found VALUES (?, ?)"));
                for (const auto &[number, party] : wanted)
                    if (invoiceIn(s.side, number, party))
                        found.bind({number, party}).execute();
            }
            giveFound(db, tables.movimientos, s, year);
        }
        db.execute(QStringLiteral("UPDATE %1 SET Ejercicio = ? WHERE %2").arg(tables.movimientos, missing(s)), {open});
    }
}

Failures Actualiza_Movimientos_Ejercicio(const YearContext &ctx)
{
    if (!ctx.TresoreriaActiva)
        return {};
    const QString routine = QStringLiteral("Actualiza_Movimientos_Ejercicio");
    const fs::path tesorer = detail::fileIn(ctx.yearDir, QStringLiteral("tesorer.mdb"));
    Failures out;
    if (!detail::databaseExists(tesorer))
        append(out, Crea_Tesoreria(ctx));
    append(out, detail::completeTables(routine, tesorer, detail::Need::Required, {"movimientos"}));
    if (out.empty())
        append(out, detail::guarded(routine, [&] { fillMovementYears(ctx); }));
    return out;
}

} // namespace store
