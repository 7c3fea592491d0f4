#include "platform/report/data_source.h"

#include "platform/dao/recordset.h"
#include "platform/report/report_error.h"
#include "platform/text/paths.h"

namespace report {

namespace {

QString pathText(const std::filesystem::path &p) { return QString::fromStdString(p.string()); }

} // namespace

DatabaseRows::DatabaseRows(const std::filesystem::path &file, const ReportTemplate &t, const QString &selection,
    const std::vector<SortKey> &sortFields, const FormulaValues &formulas)
{
    using Kind = ReportError::Kind;
    if (file.empty())
        throw ReportError(Kind::DataFile,
            QStringLiteral("No se ha indicado el fichero de datos %1 del informe %2")
                .arg(t.dataFile)
                .arg(pathText(t.file.filename())));
    if (!text::pathExists(file))
        throw ReportError(Kind::DataFile, QStringLiteral("No existe el fichero de datos %1").arg(pathText(file)));
    try {
        m_db.emplace(dao::Database::open(file));
    } catch (const dao::Error &e) {
        throw ReportError(Kind::DataFile, QString::fromStdString(e.what()));
    }

    // The columns come from the schema, so every name that reaches SQL below
    // is one the source really has.
    std::vector<Column> cols;
    try {
        dao::Recordset rs = m_db->openRecordset(
            QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), dao::RecordsetType::Snapshot, {t.source});
        for (; !rs.eof(); rs.moveNext())
            cols.push_back({rs.field(0).toString(), dao::fieldTypeFromDeclared(rs.field(1).toString())});
    } catch (const dao::Error &e) {
        throw ReportError(Kind::Table, QStringLiteral("No se puede leer %1: %2").arg(t.source, e.message()));
    }
    if (cols.empty())
        throw ReportError(
            Kind::Table, QStringLiteral("No existe la tabla o consulta %1 en %2").arg(t.source, pathText(file)));
    m_columns.emplace(t.source, t.aliases, std::move(cols));

    const SqlFilter filter = translateSelection(selection, *m_columns, formulas);

    QStringList order;
    auto addOrder = [&](const SortKey &k) {
        order << dao::sqlName(m_columns->at(m_columns->resolve(k.field)).name)
                + (k.descending ? QStringLiteral(" DESC") : QString());
    };
    for (const Group &g : t.groups)
        addOrder(g.key);
    for (const SortKey &k : sortFields.empty() ? t.sort : sortFields)
        addOrder(k);

    QStringList names;
    for (int i = 0; i < m_columns->size(); ++i)
        names << dao::sqlName(m_columns->at(i).name);
    m_sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), dao::sqlName(t.source));
    if (!filter.where.isEmpty())
        m_sql += QStringLiteral(" WHERE ") + filter.where;
    if (!order.isEmpty())
        m_sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    try {
        m_stmt.emplace(m_db->prepare(m_sql));
        m_stmt->bind(filter.params);
    } catch (const dao::Error &e) {
        throw ReportError(Kind::Data, QString::fromStdString(e.what()));
    }
    m_row.resize(static_cast<std::size_t>(m_columns->size()));
}

DatabaseRows::~DatabaseRows() = default;

bool DatabaseRows::next()
{
    try {
        if (!m_stmt->next())
            return false;
        for (int i = 0; i < m_columns->size(); ++i)
            m_row[static_cast<std::size_t>(i)] = m_stmt->column(i);
        return true;
    } catch (const dao::Error &e) {
        throw ReportError(ReportError::Kind::Data, QString::fromStdString(e.what()));
    }
}

} // namespace report
