// The watch of a few tables' changed rows: a write outside a transaction is
// refused, and a transaction keeps only what its rules ask for.
#include "tests/dao/dao_fixture.h"

#include <algorithm>
#include <functional>

namespace {

using daotest::DaoTest;

class RowWatchTest : public DaoTest {
protected:
    void SetUp() override
    {
        // An invoice's party and total decide; its notes do not.
        dao::setWatchedTables({{QStringLiteral("FrasOut"), {QStringLiteral("NomClient"), QStringLiteral("Total")},
            {QStringLiteral("NomClient")}}});
        dao::Database db = makeInvoices();
        dao::Transaction t(db);
        for (int i = 1; i <= 3; ++i)
            db.execute(QStringLiteral("INSERT INTO FrasOut (Ordre, NomClient, Total) VALUES (?, ?, ?)"),
                {i, i < 3 ? QStringLiteral("Ana") : QStringLiteral("Luis"), text::Currency::fromUnits(100)});
        t.commit();
    }
    void TearDown() override { dao::setWatchedTables({}); }
    QString kept(const QString &sql) { return dao::Database::open(file("FrasOUT.mdb")).scalar(sql).toString(); }
};

TEST_F(RowWatchTest, AWriteIntoAWatchedTableOutsideATransactionIsRefusedAndNothingIsWritten)
{
    dao::Database db = dao::Database::open(file("FrasOUT.mdb"));
    db.execute(QStringLiteral("CREATE TABLE Otra (x INTEGER)"));
    const struct {
        const char *what;
        std::function<void()> write;
    } writes[] = {
        {"an update", [&] { db.execute(QStringLiteral("UPDATE FrasOut SET Total = 0 WHERE Ordre = 1")); }},
        {"an insert through a kept statement",
            [&] { db.prepare(QStringLiteral("INSERT INTO FrasOut (Ordre, NomClient) VALUES (9, 'Eva')")).execute(); }},
        {"a delete of every row", [&] { db.execute(QStringLiteral("DELETE FROM FrasOut")); }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.what);
        try {
            w.write();
            ADD_FAILURE() << "written outside a transaction";
        } catch (const dao::Error &e) {
            // A refusal of the layer's own, which a window words; the log names the table.
            EXPECT_EQ(e.code(), dao::kUnguardedCode);
            EXPECT_EQ(dao::causeOf(e.code()), dao::Cause::Unguarded);
            EXPECT_TRUE(e.message().contains(QStringLiteral("FrasOut")));
        }
        EXPECT_EQ(kept(QStringLiteral("SELECT group_concat(Ordre || ':' || Total) FROM FrasOut")),
            QStringLiteral("1:1000000,2:1000000,3:1000000"));
    }
    // An unwatched table is written as ever, and the connection goes on:
    // the same write inside a transaction commits.
    db.execute(QStringLiteral("INSERT INTO Otra VALUES (1)"));
    dao::Transaction t(db);
    db.execute(QStringLiteral("UPDATE FrasOut SET Total = 0 WHERE Ordre = 1"));
    t.commit();
    EXPECT_EQ(kept(QStringLiteral("SELECT Total FROM FrasOut WHERE Ordre = 1")), QStringLiteral("0"));
    EXPECT_EQ(kept(QStringLiteral("SELECT count(*) FROM Otra")), QStringLiteral("1"));
}

// The party of each row whose party or total moved, each once; a change of
// anything else keeps nothing.
TEST_F(RowWatchTest, ATransactionKeepsOnlyTheKeptColumnsOfRowsWhoseDecidingColumnsMoved)
{
    dao::Database db = dao::Database::open(file("FrasOUT.mdb"));
    const auto parties = [&] {
        std::vector<QString> out;
        const dao::ChangedRows changed = db.changedRows();
        for (const auto &r : changed.rules) {
            EXPECT_EQ(r.schema, 0);
            EXPECT_FALSE(r.overflowed);
            for (const auto &v : r.values)
                out.push_back(v.at(0).toString());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const struct {
        const char *sql;
        std::vector<QString> parties;
    } cases[] = {
        {"UPDATE FrasOut SET Notes = 'x', Base = 5", {}},
        {"UPDATE FrasOut SET Total = Total WHERE Ordre = 1", {}},
        {"UPDATE FrasOut SET Total = 7", {QStringLiteral("Ana"), QStringLiteral("Luis")}},
        {"UPDATE FrasOut SET NomClient = 'Eva' WHERE Ordre = 3", {QStringLiteral("Eva"), QStringLiteral("Luis")}},
        {"INSERT INTO FrasOut (Ordre, NomClient) VALUES (4, 'Ana')", {QStringLiteral("Ana")}},
        {"DELETE FROM FrasOut WHERE Ordre = 2", {QStringLiteral("Ana")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        dao::Transaction t(db);
        db.execute(QString::fromLatin1(c.sql));
        EXPECT_EQ(parties(), c.parties);
        t.commit();
        EXPECT_TRUE(db.changedRows().empty());
    }
    // A column added (its rows rewritten by the engine's own statement, which
    // moves nothing), then a kept statement prepared again over the new
    // layout: the same as before.
    db.appendField(
        QStringLiteral("FrasOut"), {QStringLiteral("Nuevo"), dao::FieldType::Long, 0, false, false, dao::Value(0)});
    dao::Transaction t(db);
    db.execute(QStringLiteral("UPDATE FrasOut SET Total = 8 WHERE Ordre = 1"));
    EXPECT_EQ(parties(), std::vector<QString> {QStringLiteral("Ana")});
    t.commit();
}

// Another connection (another tool on the company's files) rebuilds the
// table in place, the same columns in another order each time, before each
// change: where the watching connection had NomClient and Total stand other
// columns now. What a statement kept from before, one prepared afresh and a
// deletion change is seen by the columns as they stand.
TEST_F(RowWatchTest, ATableRebuiltInPlaceByAnotherConnectionIsWatchedByItsColumnsAsTheyStand)
{
    dao::Database db = dao::Database::open(file("FrasOUT.mdb"));
    const auto parties = [&] {
        std::vector<QString> out;
        for (const auto &r : db.changedRows().rules) {
            EXPECT_FALSE(r.overflowed);
            for (const auto &v : r.values)
                out.push_back(v.at(0).toString());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto rebuild = [&](const QStringList &order) {
        dao::Database other = dao::Database::open(file("FrasOUT.mdb"));
        QStringList declared;
        for (const QString &name : order) {
            const dao::Value type
                = other.scalar(QStringLiteral("SELECT type FROM pragma_table_info('FrasOut') WHERE name = ?"), {name});
            declared << name + u' ' + type.toString();
        }
        dao::Transaction t(other);
        other.execute(QStringLiteral("CREATE TABLE Nueva (%1)").arg(declared.join(u", ")));
        other.execute(QStringLiteral("INSERT INTO Nueva (%1) SELECT %1 FROM FrasOut").arg(order.join(u", ")));
        other.execute(QStringLiteral("DROP TABLE FrasOut"));
        other.execute(QStringLiteral("ALTER TABLE Nueva RENAME TO FrasOut"));
        t.commit();
        ASSERT_EQ(other.columnNames(QStringLiteral("main"), QStringLiteral("FrasOut")),
            std::vector<QString>(order.begin(), order.end()));
    };
    const QString setTotal = QStringLiteral("UPDATE FrasOut SET Total = ? WHERE Ordre = ?");
    {
        dao::Transaction t(db);
        db.execute(setTotal, {text::Currency::fromUnits(7), 1});
        EXPECT_EQ(parties(), std::vector<QString> {QStringLiteral("Ana")});
        t.commit();
    }
    const QStringList turned
        = QStringLiteral("Ordre NumFra Notes Data Base Taxa Cobrat Tipus Compte Total NomClient").split(u' '),
        third = QStringLiteral("Ordre NomClient NumFra Data Total Base Cobrat Tipus Taxa Notes Compte").split(u' ');
    const struct {
        const char *what;
        QStringList order;
        QString sql;
        dao::Params params;
        std::vector<QString> parties;
    } cases[] = {
        {"the statement kept from before", turned, setTotal, {text::Currency::fromUnits(9), 1},
            {QStringLiteral("Ana")}},
        {"a statement prepared afresh", third, QStringLiteral("UPDATE FrasOut SET NomClient = 'Eva' WHERE Ordre = 3"),
            {}, {QStringLiteral("Eva"), QStringLiteral("Luis")}},
        {"a deletion", turned, QStringLiteral("DELETE FROM FrasOut WHERE Ordre = 2"), {}, {QStringLiteral("Ana")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rebuild(c.order);
        dao::Transaction t(db);
        db.execute(c.sql, c.params);
        EXPECT_EQ(parties(), c.parties);
        t.commit();
    }
    EXPECT_EQ(kept(QStringLiteral("SELECT group_concat(Ordre || ':' || NomClient || ':' || Total) FROM FrasOut")),
        QStringLiteral("1:Ana:90000,3:Eva:1000000"));
}

} // namespace
