// Recordsets: the rows of a table, a stored query or a SELECT, read into
// memory when opened, so RecordCount is always true and no lock is held.
// Table recordsets also write: AddNew / Edit, setField, Update, Delete.
#pragma once

#include "platform/dao/database.h"

#include <memory>

namespace dao {

class Recordset {
public:
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;
    ~Recordset();

    bool eof() const;
    bool bof() const;
    int recordCount() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();

    int fieldCount() const;
    QString fieldName(int index) const;
    bool hasField(const QString &name) const;
    // Fields by name without regard to case; throws Error for an unknown name
    // or when there is no current row.
    const Value &field(const QString &name) const;
    const Value &field(int index) const;
    const Value &operator[](const QString &name) const { return field(name); }

    // Table recordsets only. Between addNew()/edit() and update(), field()
    // reads what setField() wrote. After update() of a new row, the row is
    // read back (defaults and its AutoIncrement number included) and becomes
    // the last row; the current row stays where it was.
    void addNew();
    void edit();
    void setField(const QString &name, const Value &v);
    void update();
    void cancelUpdate();
    // Deletes the current row; moveNext() then goes to the row after it.
    void deleteCurrent();
    // The row written by the last update(), as DAO's LastModified.
    const Value &lastModifiedField(const QString &name) const;

    void close();

    struct Impl;

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace dao
