#include "treasury/year_invoices.h"

#include "platform/dao/database.h"
#include "platform/text/paths.h"
#include "shell/companies/fiscal_year.h"

namespace treasury {

YearInvoices::YearInvoices(store::YearDatabases &dbs, const store::YearContext &ctx, Side side, QString Exercici)
    : m_dbs(dbs)
    , m_ctx(ctx)
    , m_side(side)
    , m_Exercici(std::move(Exercici))
{
}

QString YearInvoices::table(const QString &year)
{
    const SideInfo &info = sideInfo(m_side);
    if (year == m_Exercici)
        return m_dbs.table(info.invoiceFile, QString::fromLatin1(info.invoiceTable));
    const auto known = m_tables.find(year);
    if (known != m_tables.end())
        return known->second;
    QString table;
    if (const auto folder = shell::yearFolder(m_ctx.companyDir, year)) {
        const std::filesystem::path file = text::resolvePath(*folder / store::dbFileInfo(info.invoiceFile).name);
        if (text::pathExists(file)) {
            const QString alias
                = (m_side == Side::Receivables ? QStringLiteral("issued") : QStringLiteral("received")) + year;
            m_dbs.db().attach(file, alias);
            table = alias + QLatin1Char('.') + QLatin1String(info.invoiceTable);
        }
    }
    m_tables.emplace(year, table);
    return table;
}

} // namespace treasury
