// The rows a report lays out: the template's table, stored query or SELECT
// over its data file, filtered by the selection formula and ordered by the
// groups and then by the sort fields.
#pragma once

#include "platform/dao/database.h"
#include "platform/report/selection.h"
#include "platform/report/sql_function.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace report {

using Row = std::vector<dao::Value>;
// The control's data files 0-9; an empty path is a file not set.
using DataFiles = std::array<std::filesystem::path, 10>;

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const Columns &columns() const = 0;
    // Moves to the next row; false when there is none left.
    virtual bool next() = 0;
    virtual const Row &row() const = 0;
};

class DatabaseRows final : public RowSource {
public:
    // Opens the template's data file, with the files a SELECT source reads
    // attached read-only and the functions it may call. sortFields replace
    // the template's own sort when not empty. A SELECT's :wholeUnits is 1
    // when wholeUnits, else 0. Throws ReportError (DataFile, Table, Field,
    // Selection, Template) before any row is read.
    DatabaseRows(const DataFiles &files, const ReportTemplate &t, const QString &selection,
        const std::vector<SortKey> &sortFields, const FormulaValues &formulas, bool wholeUnits = false,
        const SqlFunctions &functions = {});
    ~DatabaseRows() override;

    const Columns &columns() const override { return *m_columns; }
    bool next() override;
    const Row &row() const override { return m_row; }
    const QString &sql() const { return m_sql; }

private:
    void open(const DataFiles &files, const ReportTemplate &t, const SqlFunctions &functions);
    std::vector<Column> tableColumns(const ReportTemplate &t);
    std::vector<Column> selectColumns(const ReportTemplate &t);

    std::optional<dao::Database> m_db;
    std::optional<dao::Statement> m_stmt;
    std::optional<Columns> m_columns;
    QString m_sql;
    Row m_row;
};

} // namespace report
