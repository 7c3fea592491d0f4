// The year of the invoice each treasury movement settles, for movements
// written before the field existed or brought by an exchange file without it.
#include "store/treasury_db.h"

#include "platform/text/paths.h"
#include "store/portfolio_sides.h"
#include "store/table_steps.h"

#include <algorithm>
#include <array>

namespace store {

namespace {

namespace fs = std::filesystem;

bool isYearName(const QString &name)
{
    return name.size() == 4 && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
}

QString folderName(const fs::path &dir)
{
    const fs::path p = dir.has_filename() ? dir : dir.parent_path();
    return text::pathText(p.filename());
}

// The company's other year folders, the latest first.
std::vector<std::pair<QString, fs::path>> otherYears(const YearContext &ctx, const QString &open)
{
    std::vector<std::pair<QString, fs::path>> out;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(ctx.companyDir, ec)) {
        const QString name = text::pathText(e.path().filename());
        if (isYearName(name) && name != open && e.is_directory(ec))
            out.emplace_back(name, e.path());
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return out;
}

// Gives the movements of one side still without a year the year when the
// invoice file attached as alias holds their number with their party. What
// the invoice file holds is read first into a table of this connection's
// own, then the treasury is written alone: a statement that wrote it while
// reading the invoice file would hold that file while it waits to commit,
// as a save of that year holds its invoice file while it waits for this
// treasury it reads. The party is written "+f.party" so the invoice is found
// by its number's index: by the party's, one client holding every invoice
// would read them all for each movement.
void fillFromInvoices(dao::Database &db, const PortfolioSide &s, const QString &missing, const QString &year)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE invoice_found AS SELECT DISTINCT %3 AS number, %5 AS party FROM "
                              "main.movimientos WHERE %1 AND EXISTS (SELECT 1 FROM invoices.%2 f WHERE f.Ordre = "
                              "movimientos.%3 AND +f.%4 = movimientos.%5)")
                   .arg(missing, QLatin1String(s.invoiceTable), QLatin1String(s.invoiceField),
                       QLatin1String(s.invoiceParty), QLatin1String(s.partyField)));
    const bool any = !db.scalar(QStringLiteral("SELECT 1 FROM temp.invoice_found LIMIT 1")).isNull();
    if (any)
        db.execute(QStringLiteral("UPDATE main.movimientos SET Ejercicio = ? WHERE %1 AND EXISTS (SELECT 1 FROM "
                                  "temp.invoice_found f WHERE f.number = movimientos.%2 AND f.party = movimientos.%3)")
                       .arg(missing, QLatin1String(s.invoiceField), QLatin1String(s.partyField)),
            {year});
    // Left behind by a failure, it goes with the connection.
    db.execute(QStringLiteral("DROP TABLE temp.invoice_found"));
}

// Gives the movements of one side still without a year the latest other
// year of a portfolio row of their number and party. The portfolio has no
// index on the invoice's number: the latest year of each number and party is
// gathered first into an indexed table of this connection's own, or each
// movement would read the whole portfolio.
void fillFromPortfolio(dao::Database &db, const PortfolioSide &s, const QString &missing, const QString &open)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE portfolio_years AS SELECT c.%2 AS number, c.%3 AS party, "
                              "max(c.Ejercicio) AS year FROM portfolio.cartera c WHERE c.In_Out = '%1' AND "
                              "c.Ejercicio <> ? GROUP BY c.%2, c.%3")
                   .arg(QLatin1String(s.In_Out), QLatin1String(s.invoiceField), QLatin1String(s.partyField)),
        {open});
    db.execute(QStringLiteral("CREATE INDEX temp.portfolio_years_key ON portfolio_years (number, party)"));
    const QString year = QStringLiteral("(SELECT p.year FROM temp.portfolio_years p WHERE p.number = "
                                        "movimientos.%1 AND p.party = movimientos.%2)")
                             .arg(QLatin1String(s.invoiceField), QLatin1String(s.partyField));
    db.execute(
        QStringLiteral("UPDATE main.movimientos SET Ejercicio = %1 WHERE %2 AND %1 IS NOT NULL").arg(year, missing));
    // Left behind by a failure, it goes with the connection.
    db.execute(QStringLiteral("DROP TABLE temp.portfolio_years"));
}

void attachInvoices(
    dao::Database &db, const fs::path &folder, const PortfolioSide &s, const std::function<void()> &fill)
{
    const fs::path file = detail::fileIn(folder, QString::fromLatin1(dbFileInfo(s.invoiceFile).name));
    if (!detail::databaseExists(file))
        return;
    db.attach(file, QStringLiteral("invoices"), dao::AttachMode::ReadOnly);
    try {
        fill();
    } catch (...) {
        db.detach(QStringLiteral("invoices"));
        throw;
    }
    db.detach(QStringLiteral("invoices"));
}

} // namespace

void fillMovementYears(const YearContext &ctx)
{
    const QString open = folderName(ctx.yearDir);
    dao::Database db = dao::Database::open(detail::fileIn(ctx.yearDir, QStringLiteral("tesorer.mdb")));
    // Nearly always every movement has its year: nothing is written, nor any other file read.
    if (db.scalar(QStringLiteral("SELECT 1 FROM main.movimientos WHERE (Ejercicio IS NULL OR Ejercicio = '') AND "
                                 "(FrasOut <> 0 OR FrasIn <> 0) LIMIT 1"))
            .isNull())
        return;
    const fs::path cartera = detail::fileIn(ctx.companyDir, QStringLiteral("cartera.mdb"));
    const bool hasCartera = detail::databaseExists(cartera);
    if (hasCartera)
        db.attach(cartera, QStringLiteral("portfolio"), dao::AttachMode::ReadOnly);
    const std::vector<std::pair<QString, fs::path>> others = otherYears(ctx, open);
    for (const PortfolioSide &s : portfolioSides) {
        const QString missing
            = QStringLiteral("(Ejercicio IS NULL OR Ejercicio = '') AND %1 <> 0").arg(QLatin1String(s.invoiceField));
        // The open year's invoice of that number and party.
        attachInvoices(db, ctx.yearDir, s, [&] { fillFromInvoices(db, s, missing, open); });
        // A portfolio row of another year with that number and party.
        if (hasCartera)
            fillFromPortfolio(db, s, missing, open);
        // The latest other year whose invoice of that number is the party's.
        for (const auto &[year, folder] : others)
            attachInvoices(db, folder, s, [&] { fillFromInvoices(db, s, missing, year); });
        // Nothing tells otherwise: the open year's, as it always was taken.
        db.execute(QStringLiteral("UPDATE main.movimientos SET Ejercicio = ? WHERE %1").arg(missing), {open});
    }
    if (hasCartera)
        db.detach(QStringLiteral("portfolio"));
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
