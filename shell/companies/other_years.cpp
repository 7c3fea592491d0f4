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
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto &[year, file] = found[i];
        const std::size_t slot = i % (dao::kMaxAttached + 1);
        if (slot == 0) {
            m_connections.push_back(dao::Database::open(file));
            m_files.push_back({year, QStringLiteral("main.movimientos"), m_connections.size() - 1});
            continue;
        }
        const QString alias = QStringLiteral("year") + year;
        m_connections.back().attach(file, alias, dao::AttachMode::ReadOnly);
        m_files.push_back({year, alias + QStringLiteral(".movimientos"), m_connections.size() - 1});
    }
}

OtherYears::~OtherYears()
{
    if (!m_locked)
        return;
    for (dao::Database &db : m_connections) {
        try {
            db.rollback();
        } catch (...) {
            // Closing the connection ends the read all the same.
        }
    }
}

void OtherYears::lock()
{
    if (m_locked)
        return;
    // Each connection takes every file it holds at one moment, and keeps
    // their read locks until it ends; a file deleted or replaced since it was
    // opened (its year being deleted) fails here.
    for (dao::Database &db : m_connections)
        db.beginRead();
    m_locked = true;
}

QString OtherYears::settling(store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    const std::optional<Movement> m = firstMovement(side, year, party, number);
    return m ? m->year : QString();
}

std::optional<OtherYears::Movement> OtherYears::firstMovement(
    store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    for (const File &f : m_files) {
        const dao::Value entidad = m_connections[f.connection].scalar(
            QStringLiteral("SELECT coalesce(entidad, 0) FROM %1 WHERE %2 ORDER BY Id LIMIT 1")
                .arg(f.table, store::movementsOfInvoice(side)),
            store::movementsOfInvoice(number, party, year, f.year));
        if (!entidad.isNull())
            return Movement {f.year, static_cast<qint32>(entidad.toLong())};
    }
    return std::nullopt;
}

void OtherYears::addMovements(
    store::RowsDigest &digest, store::InvoiceSide side, const QString &year, qint32 party, qint32 number)
{
    for (const File &f : m_files) {
        digest.label(f.year);
        digest.add(m_connections[f.connection],
            QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY Id").arg(f.table, store::movementsOfInvoice(side)),
            store::movementsOfInvoice(number, party, year, f.year));
    }
}

} // namespace shell
