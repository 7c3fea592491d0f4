/*
 * Exercises the data layer on real files: creating and opening databases, binding values, running
 * statements, enforcing field rules, applying defaults, rolling back and writing SQL literals. The
 * tests get their folder and FrasOut table from the fixture, send statements through Database, and
 * read the outcome back with scalar or a Recordset. Refusals are expected as an Error carrying the
 * file, cause or statement, and several tests then read the data again to show that a refused
 * operation left nothing behind. Stored forms matter throughout: amounts are whole
 * ten-thousandths, truth values are -1 and 0, and dates are year-first text.
 */
#include "dao_fixture.h"

#include "platform/dao/backup.h"

#include <QFile>

#include <fstream>
#include <stdexcept>

using namespace dao;
using daotest::DaoTest;
using text::Currency;
using text::Date;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const std::filesystem::path &p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Values are bound by position, so callers must pass all six in this column order.
const QString kInsert
    = QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient, Data, Base, Total, Cobrat) VALUES (?, ?, ?, ?, ?, ?)");

TEST_F(DaoTest, CreateRefusesAnExistingFileAndOpenAMissingOne)
{
    // The returned Database is dropped at once; just the file it made is wanted here.
    makeInvoices("FrasOUT.mdb");
    EXPECT_THROW(Database::create(file("FrasOUT.mdb")), Error);
    // Has to hold on file systems that tell letter case apart as well, so the name lookup cannot
    // be left to them.
    EXPECT_THROW(Database::create(file("frasout.MDB")), Error); // same file, other letter case
    EXPECT_THROW(Database::open(file("FrasIN.mdb")), Error);
    // SQLite's plain open call creates a missing file, so a failed open must also be shown to
    // leave none behind.
    EXPECT_FALSE(std::filesystem::exists(file("FrasIN.mdb")));
    Database db = Database::open(file("FRASOUT.mdb"));
    EXPECT_TRUE(db.tableExists(QStringLiteral("frasout")));
}

// Another program may look at a new file before anything is put in it.
TEST_F(DaoTest, ANewFileIsADatabaseFromTheStart)
{
    for (const auto &[name, durability] :
        {std::pair {"each.mdb", Durability::EachCommit}, std::pair {"synced.mdb", Durability::WhenSynced}}) {
        // Kept open while the file is examined, as another program would find it. SQLite by itself
        // writes nothing to a new file until the first change, so create has to put a valid header
        // there under both durability settings.
        const Database made = Database::create(file(name), durability);
        EXPECT_TRUE(dao::isDatabaseFile(file(name))) << name;
        // A count of 0 shows a readable schema with no tables in it yet.
        EXPECT_EQ(Database::open(file(name), OpenMode::ReadOnly)
                      .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"))
                      .toInt(),
            0)
            << name;
    }
}

TEST_F(DaoTest, CorruptFileIsReportedClearlyAndLeftUntouched)
{
    const auto p = file("gest.mdb");
    std::ofstream(p, std::ios::binary) << std::string(3000, 'x') << "not a database";
    const QByteArray before = bytesOf(p);
    try {
        Database::open(p);
        // FAIL returns from the test and throws nothing, so the handler below sees errors from
        // open alone.
        FAIL() << "opened a corrupt file";
    } catch (const Error &e) {
        EXPECT_EQ(e.file(), p);
        EXPECT_EQ(causeOf(e.code()), Cause::Damaged) << e.what();
        EXPECT_NE(std::string(e.what()).find("gest.mdb"), std::string::npos);
    }
    // Compared with the bytes taken before the attempt: a refused open must not repair, truncate
    // or initialise the file.
    EXPECT_EQ(bytesOf(p), before);
}

TEST_F(DaoTest, ExecuteBindsValuesAndCountsRows)
{
    Database db = makeInvoices();
    // A name that would break pasted SQL is only a value here.
    const QString tricky = QStringLiteral("O'Neill\"; DROP TABLE FrasOut; --");
    db.execute(kInsert,
        {QStringLiteral("1"), tricky, Date(2008, 1, 31), Currency::parse(QStringLiteral("100")),
            Currency::parse(QStringLiteral("116")), true});
    db.execute(kInsert,
        {QStringLiteral("2"), QStringLiteral("Peña"), Date(2008, 2, 1), Currency::parse(QStringLiteral("10,5")),
            Currency::parse(QStringLiteral("12,18")), false});
    // Counts the last statement alone: 1 after two inserts, then 2 for the update that reaches
    // both dates.
    EXPECT_EQ(db.recordsAffected(), 1);
    db.execute(QStringLiteral("UPDATE FrasOut SET Cobrat = ? WHERE Data >= ?"), {true, Date(2008, 1, 1)});
    EXPECT_EQ(db.recordsAffected(), 2);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT NomClient FROM FrasOut WHERE NumFra = ?"), {QStringLiteral("1")}).toString(),
        tricky);
    // This row was inserted with false, so true here comes from the update.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Cobrat FROM FrasOut WHERE NumFra = '2'")), Value(true));
    // Joins type and value into one text: true is stored as the integer -1, which gives integer-1.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(Cobrat) || Cobrat FROM FrasOut LIMIT 1")).toString(),
        QStringLiteral("integer-1"));
    // No matching row reads as Null and is not an error.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT Total FROM FrasOut WHERE NumFra = 'none'")).isNull());
    // SQLite itself treats unbound parameters as NULL, so the layer has to check the number of
    // values to refuse this.
    EXPECT_THROW(db.execute(kInsert, {QStringLiteral("3")}), Error); // too few parameters
}

TEST_F(DaoTest, AStatementCallsTheProgramsOwnRule)
{
    Database db = makeInvoices();
    for (const char *number : {"A-7", "Peña/12"})
        db.execute(
            QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient) VALUES (?, 'Peña')"), {QString::fromUtf8(number)});
    db.execute(QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES ('Peña')"));
    // The stored text in, a number or a text out; a value the rule refuses fails the statement.
    db.createFunction(QStringLiteral("number_of"), [](const Value &v) -> Value {
        if (v.isNull())
            return QStringLiteral("none");
        if (v.toString() == QLatin1String("X"))
            throw std::invalid_argument("refused X");
        return qint64(v.toString().size());
    });
    // The inner ORDER BY fixes the sequence of the joined results. A-7 has 3 characters and
    // Peña/12 has 7, though 8 bytes in UTF-8; the row without a NumFra gives none.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(n, ',') FROM (SELECT number_of(NumFra) AS n FROM "
                                       "FrasOut ORDER BY Ordre)"))
                  .toString(),
        QStringLiteral("3,7,none"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(number_of('Ñandú'))")).toString(), QStringLiteral("integer"));
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient) VALUES ('X', 'Peña')"));
    try {
        db.execute(QStringLiteral("UPDATE FrasOut SET NomClient = number_of(NumFra)"));
        FAIL() << "the rule's failure did not fail the statement";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("refused X"))) << e.what();
    }
    // All four rows keep their name. Were the statement not undone as a whole, rows handled before
    // X would now hold 3, 7 or none.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut WHERE NomClient = 'Peña'")).toLong(), 4);
}

TEST_F(DaoTest, SumsOfAmountsInSqlAreExact)
{
    Database db = makeInvoices();
    Currency expected;
    // One transaction spans the 5000 inserts, so they are committed once, and the one prepared
    // statement is bound anew on each pass.
    Transaction t(db);
    Statement ins = db.prepare(kInsert);
    for (int i = 0; i < 5000; ++i) {
        // 7919 and 100000 share no factor, so the remainders do not repeat within 5000 passes.
        // Pass 0 gives raw 1000 and pass 13 gives 1000 + 102947 % 100000 = 3947, or 0,3947.
        const Currency amount = Currency::fromRaw(1000 + (i * 7919) % 100000); // 0,1000 .. 10,0999 with four decimals
        expected += amount;
        ins.bind({QString::number(i), QStringLiteral("c"), Date(2008, 1, 1), amount, amount, false}).execute();
    }
    t.commit();
    const Value sum = db.scalar(QStringLiteral("SELECT sum(Total) FROM FrasOut"));
    // Both totals add whole ten-thousandths, so they must be equal to the last digit, with no
    // tolerance.
    EXPECT_EQ(sum.toCurrency(), expected);
    // Just pass 0 yields raw 1000, hence one row.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut WHERE Total = ?"), {Currency::fromRaw(1000)}).toLong(),
        1);
    // Sum over no rows is Null; read as an amount it is zero.
    const Value none = db.scalar(QStringLiteral("SELECT sum(Total) FROM FrasOut WHERE NumFra = 'x'"));
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.toCurrency(), Currency());
}

TEST_F(DaoTest, FieldRulesFailAsJetDoes)
{
    Database db = makeInvoices();
    // Each limit is tried from the accepted or the refused side. Lengths count characters: fifty ñ
    // fit although they take 100 bytes in UTF-8. 12.5 is refused because a stored amount is a
    // whole number of ten-thousandths, and 40000 exceeds the 16-bit maximum of 32767.
    struct Case {
        const char *what;
        QString sql;
        Params params;
        bool ok;
    } cases[] = {
        {"text at its size", QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES (?)"),
            {QString(50, QLatin1Char('n'))}, true},
        {"text too long", QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES (?)"), {QString(51, QLatin1Char('n'))},
            false},
        {"accented text counts characters", QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES (?)"),
            {QString(50, QChar(0xF1))}, true},
        {"empty text refused", QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES (?)"),
            {QString(QLatin1String(""))}, false},
        {"empty text allowed", QStringLiteral("INSERT INTO FrasOut (Compte) VALUES ('')"), {}, true},
        {"no value is Null", QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('9')"), {}, true},
        {"empty memo allowed", QStringLiteral("INSERT INTO FrasOut (Notes) VALUES ('')"), {}, true},
        {"integer range", QStringLiteral("INSERT INTO FrasOut (Tipus) VALUES (?)"), {40000}, false},
        {"integer at its limit", QStringLiteral("INSERT INTO FrasOut (Tipus) VALUES (?)"), {-32768}, true},
        {"letters in a number", QStringLiteral("INSERT INTO FrasOut (Tipus) VALUES ('abc')"), {}, false},
        {"fraction in an amount", QStringLiteral("INSERT INTO FrasOut (Total) VALUES (12.5)"), {}, false},
        {"truth value other than -1/0", QStringLiteral("INSERT INTO FrasOut (Cobrat) VALUES (1)"), {}, false},
        {"not a date", QStringLiteral("INSERT INTO FrasOut (Data) VALUES ('31/12/2008')"), {}, false},
        {"a date", QStringLiteral("INSERT INTO FrasOut (Data) VALUES (?)"), {Date(2008, 12, 31)}, true},
    };
    for (const Case &c : cases) {
        bool ok = true;
        try {
            db.execute(c.sql, c.params);
        } catch (const Error &e) {
            ok = false;
            // The error must carry the exact SQL it was raised for, so that a failure can be
            // traced to its statement.
            EXPECT_EQ(e.statement(), c.sql) << c.what;
        }
        EXPECT_EQ(ok, c.ok) << c.what;
    }
}

TEST_F(DaoTest, DefaultsApplyToRowsThatNameNoValue)
{
    Database db = makeInvoices();
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('1')"));
    // A bare table name is accepted in place of a SELECT, and the recordset starts on its first
    // row.
    Recordset rs = db.openRecordset(QStringLiteral("FrasOut"));
    EXPECT_EQ(rs[QStringLiteral("Total")], Value(Currency()));
    EXPECT_EQ(rs[QStringLiteral("Cobrat")], Value(false));
    EXPECT_EQ(rs[QStringLiteral("Tipus")], Value(0));
    EXPECT_EQ(rs[QStringLiteral("Compte")], Value(QStringLiteral("Ventas")));
    // A column without a default is left Null, which NomClient accepts although it refuses empty
    // text.
    EXPECT_TRUE(rs[QStringLiteral("NomClient")].isNull());
    EXPECT_TRUE(rs[QStringLiteral("Data")].isNull());
}

TEST_F(DaoTest, FailingStatementChangesNothing)
{
    Database db = makeInvoices();
    db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra, NomClient) VALUES ('1', 'abc')"));
    // This name has 48 characters, so three more make 51, one over the limit, while abc would grow
    // to just 6.
    db.execute(QStringLiteral(
        "INSERT INTO FrasOut (NumFra, NomClient) VALUES ('2', 'abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv')"));
    // Appending to the names makes only the second row too long: the whole update fails.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE FrasOut SET NomClient = NomClient || 'xyz'")), Error);
    // Still abc, not abcxyz: a row that passed the rule is undone along with the one that failed.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NomClient FROM FrasOut WHERE NumFra = '1'")).toString(),
        QStringLiteral("abc"));
}

TEST_F(DaoTest, TransactionRollsBackUnlessCommitted)
{
    Database db = makeInvoices();
    try {
        // Leaving the block through the exception destroys t before commit is reached, and that
        // rolls back the accepted first insert too.
        Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('1')"));
        db.execute(QStringLiteral("INSERT INTO FrasOut (NomClient) VALUES ('')")); // refused: throws
        t.commit();
    } catch (const Error &) {
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 0);
    {
        // Starting again on the same connection also shows that the rollback ended the first
        // transaction, since SQLite does not nest BEGIN.
        Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO FrasOut (NumFra) VALUES ('1')"));
        t.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasOut")).toLong(), 1);
}

TEST(DaoQuoting, LiteralsForStoredQueries)
{
    // Literals must match the stored forms, or a query built from them would miss its rows. In
    // 1.234,56 the point groups thousands and the comma marks decimals, so it becomes 1234.56 *
    // 10000 = 12345600. A quote inside text is doubled.
    struct Case {
        Value v;
        const char *sql;
    } cases[] = {
        {Value(QStringLiteral("O'Neill")), "'O''Neill'"},
        {Value(), "NULL"},
        {Value(true), "-1"},
        {Value(false), "0"},
        {Value(Currency::parse(QStringLiteral("1.234,56"))), "12345600"},
        {Value(Date(2008, 2, 29)), "'2008-02-29'"},
        {Value(42), "42"},
        {Value(0.5), "0.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqlLiteral(c.v).toStdString(), c.sql);
    // Names are wrapped in double quotes and an inner one is doubled, so a"b stays a single
    // identifier.
    EXPECT_EQ(sqlName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

} // namespace
