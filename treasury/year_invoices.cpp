/*
 * Gives a treasury step the invoice table of any year for one side, under the name its connection
 * knows. The open year's comes from the databases already held, and another year's file is
 * attached once and its table name remembered. Years are prepared first and their tables asked for
 * afterwards.
 */
#include "treasury/year_invoices.h"

#include "platform/text/paths.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"

#include <algorithm>
#include <system_error>

namespace treasury {

namespace fs = std::filesystem;

std::optional<fs::path> yearInvoiceFile(const store::YearContext &ctx, Side side, const QString &year)
{
    const auto folder = shell::yearFolder(ctx.companyDir, year);
    if (!folder)
        return std::nullopt;
    const fs::path file = text::resolvePath(*folder / store::dbFileInfo(sideInfo(side).invoiceFile).name);
    if (!text::pathExists(file))
        return std::nullopt;
    return file;
}

YearInvoices::YearInvoices(store::YearDatabases &dbs, const store::YearContext &ctx, Side side, QString Exercici)
    : m_dbs(dbs)
    , m_ctx(ctx)
    , m_side(side)
    , m_Exercici(std::move(Exercici))
{
}

void YearInvoices::prepare(const QString &year)
{
    if (year == m_Exercici || m_tables.count(year))
        return;
    QString table;
    if (const auto file = yearInvoiceFile(m_ctx, m_side, year)) {
        // The side is part of the alias, so both sides of 2023 can be attached together, as
        // issued2023 and received2023.
        const QString alias
            = (m_side == Side::Receivables ? QStringLiteral("issued") : QStringLiteral("received")) + year;
        m_dbs.db().attach(*file, alias);
        table = alias + QLatin1Char('.') + QLatin1String(sideInfo(m_side).invoiceTable);
    }
    // A year without a file is kept with an empty name: it counts as prepared and is not looked
    // for again. If attaching throws, nothing is kept.
    m_tables.emplace(year, table);
}

bool YearInvoices::prepared(const QString &year) const
{
    return year == m_Exercici || m_tables.count(year) > 0;
}

QString YearInvoices::table(const QString &year) const
{
    if (year == m_Exercici) {
        const SideInfo &info = sideInfo(m_side);
        return m_dbs.table(info.invoiceFile, QString::fromLatin1(info.invoiceTable));
    }
    const auto known = m_tables.find(year);
    return known == m_tables.end() ? QString() : known->second;
}

} // namespace treasury
