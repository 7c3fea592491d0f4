#include "shell/companies/other_years.h"

#include "platform/text/paths.h"
#include "shell/companies/fiscal_year.h"
#include "store/year_databases.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace shell {

namespace fs = std::filesystem;

OtherYears::OtherYears(const store::YearContext &ctx, const QString &Exercici)
{
    std::vector<std::pair<QString, fs::path>> found;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(ctx.companyDir, ec)) {
        const QString year = text::pathText(entry.path().filename());
        if (!isYearText(year) || year == Exercici || !entry.is_directory(ec))
            continue;
        const fs::path file = text::resolvePath(entry.path() / store::dbFileInfo(store::DbFile::tesorer).name);
        if (text::pathExists(file))
            found.emplace_back(year, file);
    }
    std::sort(found.begin(), found.end());
    // One connection holds its main file and as many attached ones as SQLite allows.
    std::size_t slot = 0;
    for (const auto &[year, file] : found) {
        const QString schema = slot == 0 ? QStringLiteral("main") : QStringLiteral("year") + year;
        try {
            if (slot == 0)
                m_connections.push_back(dao::Database::open(file));
            else
                m_connections.back().attach(file, schema, dao::AttachMode::ReadOnly);
        } catch (const dao::Error &) {
            // Gone since the folder was listed: that year was deleted meanwhile.
            if (text::pathExists(file))
                throw;
            continue;
        }
        slot = (slot + 1) % (dao::kMaxAttached + 1);
        m_opened.push_back(file);
        // A year still being made has no movements yet, nor their table.
        if (m_connections.back()
                .scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND "
                                       "lower(name) = 'movimientos'")
                            .arg(schema))
                .isNull())
            continue;
        m_files.push_back({year, schema + QStringLiteral(".movimientos"), m_connections.size() - 1});
    }
}

std::vector<dao::Database *> OtherYears::connections()
{
    std::vector<dao::Database *> out;
    for (dao::Database &db : m_connections)
        out.push_back(&db);
    return out;
}

bool OtherYears::lost(const dao::Error &e) const
{
    if (dao::causeOf(e.code()) != dao::Cause::Gone && dao::causeOf(e.code()) != dao::Cause::Missing)
        return false;
    std::error_code ec;
    for (const fs::path &f : m_opened)
        if (f == e.file() || fs::equivalent(f, e.file(), ec) || !text::pathExists(f))
            return true;
    return false;
}

const OtherYears::Movements &OtherYears::movements(
    store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    const Key key {side, year, party, number};
    if (m_key == key)
        return m_read;
    m_read = {};
    m_key.reset();
    text::Currency in, out;
    for (const File &f : m_files) {
        dao::Statement st = m_connections[f.connection].prepare(QStringLiteral(
            "SELECT coalesce(entidad, 0), coalesce(D, 0), coalesce(H, 0), * FROM %1 WHERE %2 ORDER BY Id")
                                                                    .arg(f.table, store::movementsOfInvoice(side)));
        st.bind(store::movementsOfInvoice(number, party, year, f.year));
        store::RowsDigest rows;
        std::optional<qint32> entidad;
        const auto count = rows.add(st, [&](const dao::Statement &row) {
            if (!entidad)
                entidad = row.column(0).toInt();
            in += row.column(1).toCurrency();
            out += row.column(2).toCurrency();
        });
        if (count > 0)
            m_read.years.push_back({f.year, rows.result(), entidad.value_or(0)});
    }
    m_read.settled = side == store::InvoiceSide::Issued ? in - out : out - in;
    m_key = key;
    return m_read;
}

QString OtherYears::settling(store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    const std::optional<Movement> m = firstMovement(side, year, party, number);
    return m ? m->year : QString();
}

std::optional<OtherYears::Movement> OtherYears::firstMovement(
    store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    const Movements &m = movements(side, year, party, number);
    if (m.years.empty())
        return std::nullopt;
    return Movement {m.years.front().year, m.years.front().entidad};
}

void OtherYears::addMovements(
    store::RowsDigest &digest, store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    for (const Movements::Year &y : movements(side, year, party, number).years) {
        digest.label(y.year);
        digest.include(y.rows);
    }
}

} // namespace shell
