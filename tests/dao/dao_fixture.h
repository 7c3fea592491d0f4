// A temporary folder and an "invoice-like" table for the data layer's tests.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "tests/support/memory_dir.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace daotest {

// Tests depend on these exact sizes, flags and defaults: NomClient's limit of 50, the empty text
// accepted by Compte and Notes but not by NomClient, and the defaults of columns an INSERT leaves
// out. Data and Taxa have no default.
inline dao::TableDef invoiceTable()
{
    using dao::FieldType;
    return {QStringLiteral("FrasOut"),
        {
            {QStringLiteral("Ordre"), FieldType::Long, 0, true},
            {QStringLiteral("NumFra"), FieldType::Text, 15, false, false},
            {QStringLiteral("NomClient"), FieldType::Text, 50, false, false},
            {QStringLiteral("Data"), FieldType::Date},
            {QStringLiteral("Base"), FieldType::Currency, 0, false, false, dao::Value(text::Currency())},
            {QStringLiteral("Total"), FieldType::Currency, 0, false, false, dao::Value(text::Currency())},
            {QStringLiteral("Cobrat"), FieldType::Boolean, 0, false, false, dao::Value(false)},
            {QStringLiteral("Tipus"), FieldType::Integer, 0, false, false, dao::Value(0)},
            {QStringLiteral("Taxa"), FieldType::Double},
            {QStringLiteral("Compte"), FieldType::Text, 20, false, true, dao::Value(QStringLiteral("Ventas"))},
            {QStringLiteral("Notes"), FieldType::Memo, 0, false, true},
        },
        {{QStringLiteral("Ordre"), QStringLiteral("Ordre")},
            {QStringLiteral("NomClient"), QStringLiteral("NomClient")}}};
}

// Google Test builds a new fixture object for each test, so files made in one test are not seen by
// the next.
class DaoTest : public testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> root = testsupport::makeTestRoot();
    // Bound to what root owns, so root has to stay declared before it.
    QTemporaryDir &tmp = *root;
    std::filesystem::path file(const char *name) const
    {
        return std::filesystem::path(tmp.path().toStdString()) / name;
    }
    // Three files as a save's invoice, movement and receivable, made anew:
    // one table t each, holding one row.
    void makeThree()
    {
        for (const char *name : {"FrasOUT.mdb", "tesorer.mdb", "cartera.mdb"}) {
            // Database::create refuses an existing file, so a repeated call has to clear the old
            // one first; removing a missing file is no error.
            std::filesystem::remove(file(name));
            dao::Database db = dao::Database::create(file(name));
            db.execute(QStringLiteral("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
            // SQLite numbers k itself, as it is an INTEGER PRIMARY KEY.
            db.execute(QStringLiteral("INSERT INTO t(v) VALUES ('before')"));
        }
    }
    qint64 rows(const char *name)
    {
        // Counts through a connection of its own, so uncommitted work of another connection is not
        // included. Right after makeThree the answer is 1.
        return dao::Database::open(file(name)).scalar(QStringLiteral("SELECT count(*) FROM t")).toLong();
    }
    // Throws when called twice with the same name in one test, because the file then exists.
    dao::Database makeInvoices(const char *name = "FrasOUT.mdb")
    {
        dao::Database db = dao::Database::create(file(name));
        db.createTable(invoiceTable());
        return db;
    }
};

} // namespace daotest
