/*
 * Reads and writes through recordsets and prepared statements on the fixture's invoice table and
 * on small tables made on the spot. Snapshots are read-only, while table recordsets take changes
 * through an edit buffer: addNew or edit opens it, setField fills it, and update writes it or
 * cancelUpdate drops it. Results are checked both through the recordset and by separate queries on
 * the same database, so that what it shows and what was stored must agree.
 */
#include "dao_fixture.h"

#include <limits>

using namespace dao;
using daotest::DaoTest;
using daotest::invoiceTable;
using text::Currency;
using text::Date;

namespace {

TEST_F(DaoTest, EmptySetIsBothBofAndEof)
{
    Database db = makeInvoices();
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM FrasOut"));
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 0);
    // With no current row there is nothing to read, and moving on from the end is an error too, so
    // loops must test eof first.
    EXPECT_THROW(rs.field(QStringLiteral("Total")), Error);
    EXPECT_THROW(rs.moveNext(), Error);
}

TEST_F(DaoTest, SnapshotMovesAndReadsFieldsByAnyCase)
{
    Database db = makeInvoices();
    for (int i = 1; i <= 3; ++i)
        db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra, Total, Data) VALUES (?, ?, ?)"),
            {QString::number(i), Currency::fromUnits(i), Date(2008, i, 1)});
    Recordset rs = db.openRecordset(
        QStringLiteral(
            "SELECT NumFra, Total, Data, Notes, Total * 2 AS Doble FROM FrasOut WHERE Total >= ? ORDER BY NumFra"),
        RecordsetType::Snapshot, {Currency::fromUnits(1)});
    EXPECT_EQ(rs.recordCount(), 3); // true count at once
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs[QStringLiteral("numfra")].toString(), QStringLiteral("1"));
    // A stored Total comes back as a Currency by itself, whereas the computed Doble below is asked
    // for as one.
    EXPECT_TRUE(rs[QStringLiteral("TOTAL")].isCurrency());
    EXPECT_EQ(rs[QStringLiteral("Data")].toDate(), Date(2008, 1, 1));
    EXPECT_TRUE(rs[QStringLiteral("Notes")].isNull());
    // Null reads as empty text without an error, so only isNull tells that the field holds no
    // value.
    EXPECT_EQ(rs[QStringLiteral("Notes")].toString(), QString());
    EXPECT_EQ(rs[QStringLiteral("Doble")].toCurrency(), Currency::fromUnits(2)); // computed: read explicitly
    rs.moveLast();
    EXPECT_EQ(rs[QStringLiteral("NumFra")].toString(), QStringLiteral("3"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // The end is not final for a snapshot: it can go back to its first row.
    rs.moveFirst();
    EXPECT_EQ(rs.field(0).toString(), QStringLiteral("1"));
    EXPECT_TRUE(rs.hasField(QStringLiteral("doble")));
    EXPECT_THROW(rs.field(QStringLiteral("Missing")), Error);
    EXPECT_THROW(rs.addNew(), Error); // a snapshot is read-only
}

TEST_F(DaoTest, TableRecordsetAddsEditsAndDeletes)
{
    Database db = makeInvoices();
    Recordset rs = db.openRecordset(QStringLiteral("FrasOut"), RecordsetType::Table);
    EXPECT_TRUE(rs.eof());
    rs.addNew();
    rs.setField(QStringLiteral("NumFra"), QStringLiteral("A1"));
    rs.setField(QStringLiteral("total"), Currency::parse(QStringLiteral("12,5")));
    rs.update();
    // The row just written is reached through lastModifiedField, because update does not move to
    // it and the set is still at its end.
    EXPECT_EQ(rs.lastModifiedField(QStringLiteral("Ordre")), Value(1));
    EXPECT_EQ(rs.lastModifiedField(QStringLiteral("Cobrat")), Value(false)); // default read back
    EXPECT_TRUE(rs.eof()); // the current row stays where it was

    // An explicit AutoIncrement value is kept, and numbering goes on after it.
    rs.addNew();
    rs.setField(QStringLiteral("Ordre"), 10);
    rs.setField(QStringLiteral("NumFra"), QStringLiteral("A10"));
    rs.update();
    rs.addNew();
    rs.setField(QStringLiteral("NumFra"), QStringLiteral("A11"));
    rs.update();
    EXPECT_EQ(rs.lastModifiedField(QStringLiteral("Ordre")), Value(11));
    // The three rows have Ordre 1, 10 and 11; the gap does not count.
    EXPECT_EQ(rs.recordCount(), 3);

    // The set was empty when opened, so the row found here is one it added itself.
    rs.moveFirst();
    rs.edit();
    rs.setField(QStringLiteral("NomClient"), QStringLiteral("Peña"));
    EXPECT_EQ(rs[QStringLiteral("NomClient")].toString(), QStringLiteral("Peña")); // the edit buffer
    rs.update();
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT NomClient FROM FrasOut WHERE Ordre = 1")).toString(), QStringLiteral("Peña"));

    rs.deleteCurrent();
    EXPECT_THROW(rs.field(QStringLiteral("NumFra")), Error); // no current row after a delete
    // The deleted row still marks the position: moving on leads to the row after it, A10, and
    // skips none.
    rs.moveNext();
    EXPECT_EQ(rs[QStringLiteral("NumFra")].toString(), QStringLiteral("A10"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 2);

    // A refused value fails at Update and writes nothing.
    rs.addNew();
    rs.setField(QStringLiteral("NomClient"), QString(QLatin1String("")));
    // setField took the value without complaint; the refusal comes only when the row is written,
    // and the pending row is then dropped by cancelUpdate.
    EXPECT_THROW(rs.update(), Error);
    rs.cancelUpdate();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 2);
}

// Rows are kept packed: every width of number and length of text must come back as written.
TEST_F(DaoTest, RecordsetReadsBackEveryKindOfValueAsStored)
{
    Database db = makeInvoices();
    // A column declared without a type converts nothing in SQLite, so each value is stored in the
    // kind it was bound with.
    db.execute(QStringLiteral("CREATE TABLE Mix (v)"));
    // The numbers lie around the limits of signed widths: 127 fits one byte and 128 does not,
    // -32769 is just below two bytes, 8388608 just above three, and -2147483649 just below four.
    // The text lengths do the same for a length count: 255 fits one byte, 256 needs two, and 70000
    // is more than two can hold. The 256 accented letters also take 512 bytes in UTF-8.
    const std::vector<Value> values {
        Value(),
        0,
        1,
        -1,
        127,
        128,
        -128,
        -129,
        32767,
        -32769,
        8388608,
        -2147483649LL,
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(),
        -2.5,
        1e300,
        QString(QLatin1String("")),
        QStringLiteral("Peña i Çà"),
        QString(255, QLatin1Char('x')),
        QString(256, QChar(0x00F1)),
        QString(70000, QLatin1Char('y')),
    };
    for (const Value &v : values)
        db.execute(QStringLiteral("INSERT INTO Mix (v) VALUES (?)"), {v});
    auto readAll = [&](RecordsetType type) {
        std::vector<Value> out;
        for (Recordset rs = db.openRecordset(QStringLiteral("Mix"), type); !rs.eof(); rs.moveNext())
            out.push_back(rs.field(0));
        return out;
    };
    EXPECT_EQ(readAll(RecordsetType::Snapshot), values);

    // Rows written through a table recordset are kept from the Values read back.
    Recordset rs = db.openRecordset(QStringLiteral("Mix"), RecordsetType::Table);
    // Every value is now added a second time, so the set holds the rows read at open followed by
    // as many of its own.
    for (const Value &v : values) {
        rs.addNew();
        rs.setField(QStringLiteral("v"), v);
        rs.update();
    }
    // Adding rows has not moved the set from its first row, so one step for each value read at
    // open leads to the first added one.
    for (std::size_t i = 0; i < values.size(); ++i, rs.moveNext())
        ; // the rows read at open
    for (const Value &v : values) {
        // Stops the test at a missing row, since reading a field at the end would throw.
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.field(0), v);
        rs.moveNext();
    }
    EXPECT_TRUE(rs.eof());
}

TEST_F(DaoTest, FieldNamesIgnoreCaseBeyondPlainLetters)
{
    Database db = makeInvoices();
    const QString longName = QStringLiteral("Import") + QString(70, QLatin1Char('x'));
    db.execute(QStringLiteral("CREATE TABLE Clients (\"Població\", %1)").arg(sqlName(longName)));
    db.execute(QStringLiteral("INSERT INTO Clients VALUES ('Vic', 3)"));
    Recordset rs = db.openRecordset(QStringLiteral("Clients"));
    // SQLite itself folds only the plain letters A to Z in names, so matching Ó with ó is up to
    // the recordset.
    EXPECT_EQ(rs[QStringLiteral("POBLACIÓ")].toString(), QStringLiteral("Vic"));
    EXPECT_EQ(rs[longName.toUpper()].toLong(), 3);
    EXPECT_TRUE(rs.hasField(QStringLiteral("població")));
    // Case is ignored but accents are not: without its accent this is another name.
    EXPECT_FALSE(rs.hasField(QStringLiteral("Poblacio")));
}

// The layer keeps its statements prepared; a field added since must still show.
TEST_F(DaoTest, RecordsetSeesAFieldAddedSinceTheLastOpen)
{
    Database db = makeInvoices();
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('1')"));
    // Opening both kinds once before the change means that a statement kept from here would lack
    // the new field.
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Table})
        EXPECT_FALSE(db.openRecordset(QStringLiteral("FrasOut"), type).hasField(QStringLiteral("Extra")));
    db.appendField(QStringLiteral("FrasOut"), {QStringLiteral("Extra"), FieldType::Long, 0, false, false, Value(7)});
    // Setting 5 in the existing row, apart from the 7 given with the field, shows that the current
    // stored value is read.
    db.execute(QStringLiteral("UPDATE FrasOut SET Extra = 5"));
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Table}) {
        Recordset rs = db.openRecordset(QStringLiteral("FrasOut"), type);
        EXPECT_EQ(rs.fieldCount(), static_cast<int>(invoiceTable().fields.size()) + 1);
        EXPECT_EQ(rs[QStringLiteral("Extra")].toLong(), 5);
    }
}

TEST_F(DaoTest, StatementRunsAgainWithNewValues)
{
    Database db = makeInvoices();
    Statement ins = db.prepare(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES (?)"));
    // The same statement is bound and run three times with no reset in between.
    for (const char *n : {"1", "2", "3"})
        ins.bind({QString::fromUtf8(n)}).execute();
    // The three rows have Ordre 1 to 3, so a bound 1 leaves the second and the third.
    Statement sel = db.prepare(QStringLiteral("SELECT NumFra, Ordre FROM FrasOut WHERE Ordre > ? ORDER BY Ordre"));
    QStringList seen;
    sel.bind({1});
    while (sel.next())
        seen << sel.column(0).toString();
    EXPECT_EQ(seen, (QStringList {QStringLiteral("2"), QStringLiteral("3")}));
    // The column's name can still be asked for after the last row has been read.
    EXPECT_EQ(sel.columnName(1), QStringLiteral("Ordre"));
}

} // namespace
