/*
 * Builds one SQL query from a report template and the control's settings, and serves its rows one
 * at a time. The constructor opens the files, learns the source's columns, translates the
 * selection and the sort keys against them, then prepares and binds the query; next() afterwards
 * copies each row into a buffer. The steps depend on each other: columns can't be read before the
 * files are attached and the functions registered. Database errors come out as ReportErrors whose
 * kind tells which step failed.
 */
#include "platform/report/data_source.h"

#include "platform/dao/recordset.h"
#include "platform/report/report_error.h"
#include "platform/text/paths.h"

using text::pathText;

namespace report {

namespace {

using Kind = ReportError::Kind;

// The one parameter a template's SELECT may name: whether the year keeps whole units.
const QString kWholeUnits = QStringLiteral(":wholeUnits");

// The data file a template needs, checked before it is opened; what names it
// (the source, or an alias of a SELECT) goes into the message.
const std::filesystem::path &neededFile(
    const DataFiles &files, int index, const ReportTemplate &t, const QString &neededBy = {})
{
    // The index must lie within the array; it is not checked here.
    const std::filesystem::path &file = files[static_cast<std::size_t>(index)];
    // File 1 needed by alias "prev" is called "1 (prev)" in the messages, and the main file just
    // by its number.
    const QString what
        = neededBy.isEmpty() ? QString::number(index) : QStringLiteral("%1 (%2)").arg(index).arg(neededBy);
    if (file.empty())
        throw ReportError(Kind::DataFile,
            QStringLiteral("No se ha indicado el fichero de datos %1 del informe %2")
                .arg(what, pathText(t.file.filename())));
    if (!text::pathExists(file))
        throw ReportError(
            Kind::DataFile, QStringLiteral("No existe el fichero de datos %1: %2").arg(what, pathText(file)));
    return file;
}

} // namespace

DatabaseRows::DatabaseRows(const DataFiles &files, const ReportTemplate &t, const QString &selection,
    const std::vector<SortKey> &sortFields, const FormulaValues &formulas, bool wholeUnits,
    const SqlFunctions &functions)
{
    // Comes first because both ways of reading the columns query the open database, and a
    // template's SELECT may use attached files and registered functions.
    open(files, t, functions);
    // The columns come from the schema or the prepared SELECT, so every name
    // that reaches SQL below is one the source really has.
    if (t.select.isEmpty())
        m_columns.emplace(t.source, t.aliases, tableColumns(t));
    else
        m_columns.emplace(QString(), t.aliases, selectColumns(t));

    // The WHERE text and its values come back apart; the values are bound below in the order they
    // are listed.
    const SqlFilter filter = translateSelection(selection, *m_columns, formulas);

    QStringList order;
    auto addOrder = [&](const SortKey &k) {
        // The field is resolved to a column first, so the SQL carries the source's own spelling of
        // the name, and not the text typed in a setting.
        order << dao::sqlName(m_columns->at(m_columns->resolve(k.field)).name)
                + (k.descending ? QStringLiteral(" DESC") : QString());
    };
    // Group keys go before the sort keys so that the rows of a group arrive together; the sort
    // then orders rows inside the groups.
    for (const Group &g : t.groups)
        addOrder(g.key);
    // Sort fields from the control replace the template's sort entirely. Grouped by city, with one
    // descending sort field name, the order is city, name DESC, whatever the template's sort says.
    for (const SortKey &k : sortFields.empty() ? t.sort : sortFields)
        addOrder(k);

    // The select list follows the order of m_columns, which next() relies on when it stores result
    // column i at index i.
    QStringList names;
    for (int i = 0; i < m_columns->size(); ++i)
        names << dao::sqlName(m_columns->at(i).name);
    // A SELECT source is read as a subquery, so the selection and the order
    // apply to its rows as to a table's.
    const QString from = t.select.isEmpty() ? dao::sqlName(t.source) : QStringLiteral("(%1)").arg(t.select);
    // Both texts are passed to a single arg() call, which does not look for place markers in what
    // it inserts, so a percent sign inside a template's SELECT stays as written.
    m_sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), from);
    if (!filter.where.isEmpty())
        m_sql += QStringLiteral(" WHERE ") + filter.where;
    if (!order.isEmpty())
        m_sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    try {
        m_stmt.emplace(m_db->prepare(m_sql));
        // The SELECT's :wholeUnits takes the year's units; the others are the selection's values, in order.
        auto value = filter.params.begin();
        // Parameters count from 1. The subquery stands before the WHERE, so with :wholeUnits and
        // two selection values, parameter 1 takes the units and 2 and 3 take the values. The
        // iterator moves only for the selection's parameters, and selectColumns() has already
        // refused any other name in the template's SELECT.
        for (int i = 1; i <= m_stmt->parameterCount(); ++i)
            m_stmt->bind(i, m_stmt->parameterName(i) == kWholeUnits ? dao::Value(wholeUnits ? 1 : 0) : *value++);
    } catch (const dao::Error &e) {
        throw ReportError(Kind::Data, QString::fromStdString(e.what()), std::current_exception());
    }
    // Sized once here; next() overwrites the same buffer for every row.
    m_row.resize(static_cast<std::size_t>(m_columns->size()));
}

DatabaseRows::~DatabaseRows() = default;

// Opens the main file, attaches the others under their aliases and registers the functions, all on
// one connection, so a single SELECT can join the files and call the functions.
void DatabaseRows::open(const DataFiles &files, const ReportTemplate &t, const SqlFunctions &functions)
{
    const std::filesystem::path &main = neededFile(files, t.dataFile, t);
    // Every file is checked before any is opened: a missing one is named at once.
    for (const AttachedFile &a : t.attached)
        neededFile(files, a.dataFile, t, a.alias);
    try {
        m_db.emplace(dao::Database::open(main));
    } catch (const dao::Error &e) {
        throw ReportError(Kind::DataFile, QString::fromStdString(e.what()), std::current_exception());
    }
    for (const AttachedFile &a : t.attached) {
        const std::filesystem::path &file = files[static_cast<std::size_t>(a.dataFile)];
        try {
            // Read-only, so no statement of the report can change an attached file.
            m_db->attach(file, a.alias, dao::AttachMode::ReadOnly);
        } catch (const dao::Error &e) {
            throw ReportError(Kind::DataFile,
                QStringLiteral("No se puede abrir el fichero de datos %1 (%2): %3")
                    .arg(QString::number(a.dataFile), a.alias, QString::fromStdString(e.what())),
                std::current_exception());
        }
    }
    try {
        for (const SqlFunction &f : functions)
            m_db->createFunction(f.name, f.arguments, f.function);
    } catch (const dao::Error &e) {
        throw ReportError(Kind::Data, QString::fromStdString(e.what()), std::current_exception());
    }
}

// Reads the columns of a table or view from the schema, without touching its rows.
std::vector<Column> DatabaseRows::tableColumns(const ReportTemplate &t)
{
    std::vector<Column> cols;
    try {
        dao::Recordset rs = m_db->openRecordset(
            QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), dao::RecordsetType::Snapshot, {t.source});
        for (; !rs.eof(); rs.moveNext())
            cols.push_back({rs.field(0).toString(), dao::fieldTypeFromDeclared(rs.field(1).toString())});
    } catch (const dao::Error &e) {
        throw ReportError(Kind::Table, QStringLiteral("No se puede leer %1: %2").arg(t.source, e.message()),
            std::current_exception());
    }
    // SQLite reports no error for an unknown name here, just no rows, so an empty list is what
    // tells that the source does not exist.
    if (cols.empty())
        throw ReportError(Kind::Table,
            QStringLiteral("No existe la tabla o consulta %1 en %2").arg(t.source, pathText(m_db->file())));
    return cols;
}

// Prepares the template's SELECT only to ask for its parameters and columns; it is never stepped,
// so no row is read.
std::vector<Column> DatabaseRows::selectColumns(const ReportTemplate &t)
{
    std::vector<Column> cols;
    try {
        const dao::Statement query = m_db->prepare(t.select);
        // Any other parameter would take one of the selection's values when the constructor binds
        // them, so it is refused here by name, or as "?" when it has none.
        for (int i = 1; i <= query.parameterCount(); ++i)
            if (query.parameterName(i) != kWholeUnits)
                throw ReportError(Kind::Template,
                    QStringLiteral("La consulta de la plantilla %1 lleva el parámetro «%2»: solo admite %3")
                        .arg(pathText(t.file.filename()),
                            query.parameterName(i).isEmpty() ? QStringLiteral("?") : query.parameterName(i),
                            kWholeUnits));
        for (int i = 0; i < query.columnCount(); ++i) {
            // Columns count from 0, unlike parameters. The comparison ignores case as SQLite does
            // for names, so Total and TOTAL count as the same column.
            const QString name = query.columnName(i);
            // The outer query names the columns; two of one name would be one.
            for (const Column &c : cols)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                    throw ReportError(Kind::Template,
                        QStringLiteral("La consulta de la plantilla %1 devuelve dos columnas %2: dé a una otro "
                                       "nombre con AS")
                            .arg(pathText(t.file.filename()), name));
            cols.push_back({name, query.columnType(i)});
        }
    } catch (const dao::Error &e) {
        throw ReportError(Kind::Table,
            QStringLiteral("No se puede leer la consulta de la plantilla %1: %2")
                .arg(pathText(t.file.filename()), e.message()),
            std::current_exception());
    }
    return cols;
}

// Moves to the next row and copies its values into m_row, so a caller must take what it needs
// before the next call.
bool DatabaseRows::next()
{
    try {
        // At the end it returns before the copy, leaving the last row's values in the buffer.
        if (!m_stmt->next())
            return false;
        for (int i = 0; i < m_columns->size(); ++i)
            m_row[static_cast<std::size_t>(i)] = m_stmt->column(i);
        return true;
    } catch (const dao::Error &e) {
        throw ReportError(ReportError::Kind::Data, QString::fromStdString(e.what()), std::current_exception());
    }
}

} // namespace report
