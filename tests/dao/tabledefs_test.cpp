/*
 * Checks how the database layer defines tables, indexes and stored queries. Each test makes its
 * own database with makeInvoices() or Database::create(), changes the layout, and reads it back
 * through fields(), indexes(), tableNames() or queryDefNames(), or by running SQL against it.
 * Where a change has to be refused the test expects an Error, and in several cases it then reads
 * the file again to see that nothing was left behind.
 */
#include "dao_fixture.h"

using namespace dao;
using daotest::DaoTest;
using text::Currency;

namespace {

// makeInvoices() has to build the table that invoiceTable() describes, since the file is compared
// with that definition. The lists are compared whole, so the order of fields and indexes counts as
// well.
TEST_F(DaoTest, TableReadsBackExactlyAsDefined)
{
    Database db = makeInvoices();
    const TableDef def = daotest::invoiceTable();
    EXPECT_EQ(db.fields(QStringLiteral("FrasOut")), def.fields);
    EXPECT_EQ(db.indexes(QStringLiteral("FrasOut")), def.indexes);
    EXPECT_EQ(db.tableNames(), std::vector<QString> {QStringLiteral("FrasOut")}); // no sqlite_sequence, no views
    EXPECT_TRUE(db.fieldExists(QStringLiteral("FrasOut"), QStringLiteral("NomClient")));
    EXPECT_FALSE(db.fieldExists(QStringLiteral("FrasOut"), QStringLiteral("nomclient"))); // markers compare exactly
}

TEST_F(DaoTest, CreatingAnExistingTableFailsAndChangesNothing)
{
    Database db = makeInvoices();
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('1')"));
    TableDef other = daotest::invoiceTable();
    // Same name but only two fields: a call that replaced the table would show in the field count
    // below, and one that emptied it in the row count.
    other.fields.resize(2);
    EXPECT_THROW(db.createTable(other), Error);
    EXPECT_EQ(db.fields(QStringLiteral("FrasOut")).size(), daotest::invoiceTable().fields.size());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 1);
    // A table whose second index fails is not left half-made.
    TableDef broken {QStringLiteral("Broken"), {{QStringLiteral("A"), FieldType::Long}},
        {{QStringLiteral("A"), QStringLiteral("Nope")}}};
    // Index A asks for a field Nope that the table lacks, while the table itself is valid, so the
    // table has to go when its index fails.
    EXPECT_THROW(db.createTable(broken), Error);
    EXPECT_FALSE(db.tableExists(QStringLiteral("Broken")));
}

// A table made inside a caller's transaction is part of it: rolled back, the
// file is as before, the table dropped in the same transaction included.
TEST_F(DaoTest, TableCreatedInsideATransactionGoesWithIt)
{
    Database db = makeInvoices();
    {
        // There is no commit() before the end of the block, so the destructor rolls back, which
        // has to bring FrasOut back and take Other away.
        Transaction t(db);
        db.deleteTable(QStringLiteral("FrasOut"));
        db.createTable(daotest::invoiceTable());
        db.createTable({QStringLiteral("Other"), {{QStringLiteral("A"), FieldType::Long}}, {}});
    }
    EXPECT_EQ(db.tableNames(), std::vector<QString> {QStringLiteral("FrasOut")});
    {
        Transaction t(db);
        db.createTable({QStringLiteral("Other"), {{QStringLiteral("A"), FieldType::Long}}, {}});
        t.commit();
    }
    EXPECT_TRUE(db.tableExists(QStringLiteral("Other")));
}

TEST_F(DaoTest, AppendedFieldLeavesOldRowsNullAndDefaultsNewOnes)
{
    Database db = makeInvoices();
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('old')"));
    // The default serves only rows inserted from now on: 'old' reads NULL below and 'new' reads
    // zero.
    db.appendField(QStringLiteral("FrasOut"),
        {QStringLiteral("Pendent"), FieldType::Currency, 0, false, false, Value(Currency())});
    db.appendField(QStringLiteral("FrasOut"), {QStringLiteral("Clasificacion"), FieldType::Text, 50, false, true});
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('new')"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT Pendent FROM FrasOut WHERE NumFra = 'old'")).isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Pendent FROM FrasOut WHERE NumFra = 'new'")), Value(Currency()));
    const auto f = db.fields(QStringLiteral("FrasOut"));
    EXPECT_EQ(f.back().name, QStringLiteral("Clasificacion")); // appended at the end
    EXPECT_EQ(f.back().size, 50);
    // 51 characters against a size of 50: the limit is enforced on an appended field too.
    EXPECT_THROW(
        db.execute(QStringLiteral("INSERT INTO FrasOut (Clasificacion) VALUES (?)"), {QString(51, QLatin1Char('x'))}),
        Error);
    // Differs from Clasificacion only in case, which is enough to clash here, although
    // fieldExists() tells such names apart.
    EXPECT_THROW(db.appendField(QStringLiteral("FrasOut"), {QStringLiteral("clasificacion"), FieldType::Long}), Error);
}

TEST_F(DaoTest, AppendedAutoIncrementNumbersTheRowsAlreadyThere)
{
    Database db = Database::create(file("tesorer.mdb"));
    db.createTable({QStringLiteral("cuentas"),
        {{QStringLiteral("Nom"), FieldType::Text, 40, false, false}, {QStringLiteral("Saldo"), FieldType::Currency}},
        {{QStringLiteral("Nom"), QStringLiteral("Nom")}}});
    db.createQueryDef(QStringLiteral("SelCuentas"), QStringLiteral("SELECT Nom FROM cuentas"));
    // These go in against the order of the Nom index: numbering along that index would give Ahorro
    // 1, while the test wants Caja 1, Banco 2 and Ahorro 3.
    for (const char *n : {"Caja", "Banco", "Ahorro"})
        db.execute(QStringLiteral("INSERT INTO cuentas (Nom) VALUES (?)"), {QString::fromUtf8(n)});
    db.appendField(QStringLiteral("cuentas"), {QStringLiteral("Ordre"), FieldType::Long, 0, true});

    Recordset rs = db.openRecordset(QStringLiteral("SELECT Nom, Ordre FROM cuentas ORDER BY Ordre"));
    QStringList order;
    for (int n = 1; !rs.eof(); rs.moveNext(), ++n) {
        EXPECT_EQ(rs[QStringLiteral("Ordre")], Value(n));
        order << rs[QStringLiteral("Nom")].toString();
    }
    EXPECT_EQ(order, (QStringList {QStringLiteral("Caja"), QStringLiteral("Banco"), QStringLiteral("Ahorro")}));
    // Numbering goes on after the rows that appendField() numbered: they took 1 to 3, so this one
    // gets 4. The index and the stored query made before the new field have to survive as well.
    db.execute(QStringLiteral("INSERT INTO cuentas (Nom) VALUES ('Visa')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Ordre FROM cuentas WHERE Nom = 'Visa'")), Value(4));
    EXPECT_EQ(db.indexes(QStringLiteral("cuentas")),
        (std::vector<IndexDef> {{QStringLiteral("Nom"), QStringLiteral("Nom")}}));
    EXPECT_EQ(db.fields(QStringLiteral("cuentas")).back().autoIncrement, true);
    EXPECT_EQ(db.openRecordset(QStringLiteral("SelCuentas")).recordCount(), 4); // the stored query still reads
}

TEST_F(DaoTest, IndexesAndTablesComeAndGo)
{
    Database db = makeInvoices();
    db.appendIndex(QStringLiteral("FrasOut"), {QStringLiteral("Data"), QStringLiteral("Data")});
    EXPECT_EQ(db.indexes(QStringLiteral("FrasOut")).back().name, QStringLiteral("Data"));
    EXPECT_THROW(db.appendIndex(QStringLiteral("FrasOut"), {QStringLiteral("Data"), QStringLiteral("Data")}), Error);
    // One led by another field reads back whole, and answers a look by that field alone.
    const IndexDef byClient {QStringLiteral("ClientTotal"), QStringLiteral("NomClient"), QStringLiteral("Total")};
    db.appendIndex(QStringLiteral("FrasOut"), byClient);
    EXPECT_EQ(db.indexes(QStringLiteral("FrasOut")).back(), byClient);
    EXPECT_EQ(db.indexes(QStringLiteral("FrasOut")).size(), daotest::invoiceTable().indexes.size() + 2);
    {
        // Column 3 of EXPLAIN QUERY PLAN is SQLite's text for the step, which names the index
        // used. The parameter stays unbound because the plan is reported without running the
        // query.
        Statement plan
            = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT max(Total) FROM FrasOut WHERE NomClient = ?"));
        ASSERT_TRUE(plan.next());
        EXPECT_TRUE(plan.column(3).toString().contains(QLatin1String("ClientTotal")))
            << plan.column(3).toString().toStdString();
    }
    // One that holds every field a read needs reads back whole, and the read
    // takes nothing from the table.
    const IndexDef covering {QStringLiteral("NumFraNomClientTotal"), QStringLiteral("NumFra"),
        QStringLiteral("NomClient"), {QStringLiteral("Total")}};
    db.appendIndex(QStringLiteral("FrasOut"), covering);
    EXPECT_EQ(db.indexes(QStringLiteral("FrasOut")).back(), covering);
    {
        Statement plan = db.prepare(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT Total FROM FrasOut WHERE NumFra = ? AND NomClient > ''"));
        ASSERT_TRUE(plan.next());
        // SQLite says COVERING INDEX only when the index alone answers the read. The name in the
        // file is the table, a dot and the index name, which lets two tables each have an index
        // called Data although SQLite wants index names unique in a database.
        EXPECT_TRUE(plan.column(3).toString().contains(QLatin1String("COVERING INDEX FrasOut.NumFraNomClientTotal")))
            << plan.column(3).toString().toStdString();
    }
    // Index names are per table, as in Jet: another table may use the same one.
    db.createTable({QStringLiteral("FrasIN"), {{QStringLiteral("Data"), FieldType::Date}},
        {{QStringLiteral("Data"), QStringLiteral("Data")}}});
    db.deleteTable(QStringLiteral("FrasIN"));
    EXPECT_FALSE(db.tableExists(QStringLiteral("FrasIN")));
    // A missing table is an error, where deleteQueryDef() ignores a missing query unless told
    // otherwise.
    EXPECT_THROW(db.deleteTable(QStringLiteral("FrasIN")), Error);
}

TEST_F(DaoTest, StoredQueriesReadAsTables)
{
    Database db = makeInvoices();
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient, Total) VALUES ('1', 'O''Neill', ?)"),
        {Currency::fromUnits(5)});
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient, Total) VALUES ('2', 'Peña', ?)"),
        {Currency::fromUnits(7)});
    // The literal has to escape the quote in o'neill, and its match with the stored O'Neill shows
    // that text compares without regard to case. The second row passes the amount, 7 against 5,
    // but not the name, so one row is left.
    const QString where = QStringLiteral("NomClient = %1 AND Total >= %2")
                              .arg(sqlLiteral(QStringLiteral("o'neill")), sqlLiteral(Currency::fromUnits(5)));
    db.createQueryDef(QStringLiteral("SelFras"), QStringLiteral("SELECT NumFra, Total FROM FrasOut WHERE ") + where);
    Recordset rs = db.openRecordset(QStringLiteral("selfras")); // names without regard to case
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("Total")], Value(Currency::fromUnits(5))); // the view keeps the amount type
    EXPECT_EQ(db.queryDefNames(), std::vector<QString> {QStringLiteral("SelFras")});
    // Names of stored queries clash and are found without regard to case: SELFRAS is refused here
    // and deletes SelFras below.
    EXPECT_THROW(db.createQueryDef(QStringLiteral("SELFRAS"), QStringLiteral("SELECT 1")), Error);
    db.deleteQueryDef(QStringLiteral("SELFRAS"));
    EXPECT_NO_THROW(db.deleteQueryDef(QStringLiteral("SelFras"))); // missing: ignored
    EXPECT_THROW(db.deleteQueryDef(QStringLiteral("SelFras"), false), Error);
    EXPECT_TRUE(db.queryDefNames().empty());
}

} // namespace
