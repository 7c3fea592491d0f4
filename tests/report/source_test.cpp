// A template whose rows come from a SELECT over data file 0 with another of
// the control's data files attached: a party's name joined from its own file,
// an outstanding amount computed in SQL, the selection and sort on top.
#include "platform/dao/database.h"
#include "platform/report/report_error.h"
#include "sample_report.h"

using report::ReportError;
using text::Currency;
using text::Date;
namespace fs = std::filesystem;

namespace {

Currency euros(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

// Each test gets its own folder with both databases and the template, so a test may overwrite the
// template without disturbing the others.
class SelectSource : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        createParties(path("gest.mdb"));
        createReceipts(path("cartera.mdb"));
        // "attach" gives data file 1 the name gest, which is how the query reaches gest.Clients.
        // The aliases let a formula write {cartera.import} or {Clients.Nom} for columns that
        // really belong to the query's result, the computed pendent included.
        writeTemplate(R"({
          "source": { "select": "SELECT r.id, r.data, r.concepte, r.import, r.import - r.cobrat AS pendent, c.Nom FROM cartera r JOIN gest.Clients c ON c.Codi = r.Client",
                      "attach": { "gest": 1 }, "aliases": [ "cartera", "Clients" ] },
          "groups": [ { "field": "Nom",
                        "header": { "height": 300, "items": [ { "field": "Nom", "w": 5000 } ] },
                        "footer": { "height": 300, "items": [ { "text": "Pendiente", "x": 1500, "w": 2000 },
                                                              { "sum": "pendent", "format": "amount", "x": 8000, "w": 2000, "align": "right" } ] } } ],
          "detail": { "height": 260, "items": [
            { "field": "data", "w": 1400 }, { "field": "concepte", "x": 1500, "w": 4000 },
            { "field": "import", "x": 5800, "w": 2000, "align": "right" },
            { "field": "pendent", "format": "amount", "x": 8000, "w": 2000, "align": "right" } ] },
          "reportFooter": { "height": 300, "items": [
            { "count": true, "w": 1400 }, { "sum": "import", "x": 5800, "w": 2000, "align": "right" },
            { "sum": "pendent", "format": "amount", "x": 8000, "w": 2000, "align": "right" } ] } })");
        m_crystal.setTemplateFolder(path("templates"));
        // Only the base name of this path matters: the template is found as pendientes.json in the
        // template folder, though neither the Windows folder nor an .rpt file exists.
        m_crystal.setReportFileName(QStringLiteral("C:\\Kestlo\\pendientes.rpt"));
        // The numbers are part of the template's contract: 0 is the file the query runs on, 1 the
        // one "attach" asks for.
        m_crystal.setDataFile(0, path("cartera.mdb"));
        m_crystal.setDataFile(1, path("gest.mdb"));
    }

    fs::path path(const char *name) const { return fs::path(m_dir.path().toStdString()) / name; }

    // Replaces the template when there is one already, since opening for writing truncates it. The
    // file is closed on return, so the next layout() finds the whole text. A failed assertion
    // leaves only this function, not the test that called it.
    void writeTemplate(const QByteArray &json)
    {
        fs::create_directories(path("templates"));
        QFile f(QString::fromStdString((path("templates") / "pendientes.json").string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }

    static void createParties(const fs::path &file)
    {
        dao::Database db = dao::Database::create(file);
        db.createTable({QStringLiteral("Clients"),
            {{QStringLiteral("Codi"), dao::FieldType::Long}, {QStringLiteral("Nom"), dao::FieldType::Text, 40}}, {}});
        const char *names[] = {"Bodegas Ñandú S.A.", "Álvarez e Hijos", "Comercial Zamora", "Ultramarinos Pérez"};
        dao::Transaction t(db);
        // Codes run from 1 to 4 in the order of the names, and the receipts below refer to them by
        // number.
        for (int i = 0; i < 4; ++i)
            db.execute(QStringLiteral("INSERT INTO Clients VALUES (?, ?)"), {i + 1, QString::fromUtf8(names[i])});
        t.commit();
    }

    // Receipts of the portfolio: what each party owes, and what it has paid of it.
    static void createReceipts(const fs::path &file)
    {
        using dao::FieldType;
        dao::Database db = dao::Database::create(file);
        // The insert below leaves id out and the table numbers the rows itself from 1, so "Factura
        // 3" has id 3. Tests that expect ids depend on the order of the receipts.
        db.createTable({QStringLiteral("cartera"),
            {{QStringLiteral("id"), FieldType::Long, 0, true}, {QStringLiteral("Client"), FieldType::Long},
                {QStringLiteral("data"), FieldType::Date}, {QStringLiteral("concepte"), FieldType::Text, 60},
                {QStringLiteral("import"), FieldType::Currency}, {QStringLiteral("cobrat"), FieldType::Currency}},
            {}});
        // Amounts stay as text with a decimal comma until euros() parses them. What is outstanding
        // is amount less paid, worked out later by the query.
        struct Receipt {
            int client;
            Date date;
            const char *concepte, *amount, *paid;
        };
        const Receipt receipts[] = {
            {1, Date(2024, 2, 15), "Factura 1", "1200", "1200"}, // paid in full
            {2, Date(2024, 2, 3), "Factura 2", "50", "0"}, // not over 100 euros
            {2, Date(2024, 2, 20), "Factura 3", "350,50", "100"},
            {3, Date(2024, 3, 5), "Factura 4", "980", "0"},
            {1, Date(2024, 3, 10), "Factura 5", "430,25", "30,25"},
            {3, Date(2024, 1, 30), "Factura 6", "700", "0"}, // before February
            {4, Date(2024, 2, 10), "Factura 7", "500", "0"}, // a party the selection leaves out
            {9, Date(2024, 2, 11), "Factura 8", "800", "0"}, // no such party: the join drops it
            {2, Date(2024, 3, 15), "Factura 9", "120", "0"},
        };
        dao::Transaction t(db);
        for (const Receipt &r : receipts)
            db.execute(
                QStringLiteral("INSERT INTO cartera (Client, data, concepte, import, cobrat) VALUES (?, ?, ?, ?, ?)"),
                {r.client, r.date, QString::fromLatin1(r.concepte), euros(r.amount), euros(r.paid)});
        t.commit();
    }

    QTemporaryDir m_dir;
    report::Crystal m_crystal;
};

// Four receipts pass the selection: 3, 4, 5 and 9. Receipt 1 falls out because nothing of it is
// outstanding, 2 by its amount, 6 by its date, 7 by its party's name and 8 in the join.
TEST_F(SelectSource, JoinsTheOtherFileFiltersAndSorts)
{
    // The amounts compare in euros also through the SELECT; the computed
    // amount and the joined name take part in the selection too.
    m_crystal.setSelectionFormula(
        QStringLiteral("{cartera.data} >= Date(2024,02,01) and {cartera.import} > 100 "
                       "and {cartera.pendent} <> 0 and not ({Clients.Nom} startswith \"Ultra\")"));
    // The group's own field orders the rows first and this key only those within a group: Álvarez
    // comes before Bodegas, and inside it 15 March before 20 February.
    m_crystal.setSortField(0, QStringLiteral("-{cartera.data}"));
    const report::Document doc = m_crystal.layout();
    // An assertion and not an expectation, because the next lines read pages[0].
    ASSERT_EQ(doc.pages.size(), 1u);
    // The first group from header to footer: 120,00 and 250,50 outstanding add up to 370,50. The
    // golden file covers the rest of the page.
    EXPECT_EQ(doc.pages[0].textLines().mid(0, 4),
        (QStringList {QStringLiteral("Álvarez e Hijos"), QStringLiteral("15/03/2024 | Factura 9 | 120,00 | 120,00"),
            QStringLiteral("20/02/2024 | Factura 3 | 350,50 | 250,50"), QStringLiteral("Pendiente | 370,50")}));
    expectGolden(doc.toText(), "select_join.txt");
}

TEST_F(SelectSource, WithoutSelectionEveryJoinedRowComes)
{
    const report::Document doc = m_crystal.layout();
    // The report footer is the last line. Eight of the nine receipts have a party; their amounts
    // add up to 4.330,75 and what is outstanding to 3.000,50.
    EXPECT_EQ(doc.pages[0].textLines().back(), QStringLiteral("8 | 4.330,75 | 3.000,50"));
}

TEST_F(SelectSource, TextOtherThanOneQueryChangesNothing)
{
    // Two statements, a bare DELETE, a DELETE behind a WITH, and a text that closes a parenthesis
    // it never opened. Looking at the first word would not be enough to refuse them all.
    for (const char *select : {"SELECT * FROM cartera; DELETE FROM cartera", "DELETE FROM cartera",
             "WITH x AS (SELECT 1) DELETE FROM cartera", "SELECT * FROM cartera WHERE 0) ; DELETE FROM cartera; --"}) {
        writeTemplate(QByteArray(R"({ "source": { "select": ")") + select
            + R"(" }, "detail": { "height": 260, "items": [ { "field": "id" } ] } })");
        EXPECT_THROW(m_crystal.layout(), ReportError) << select;
        // The throw alone does not show that nothing ran, so the table is opened afresh and must
        // still hold its nine receipts after each text.
        EXPECT_EQ(
            dao::Database::open(path("cartera.mdb")).scalar(QStringLiteral("SELECT count(*) FROM cartera")).toLong(), 9)
            << select;
    }
}

// The one parameter a SELECT may name is whether the year keeps whole units,
// bound apart from the selection's values; any other is the template's fault.
TEST_F(SelectSource, AQueryMayAskWhetherTheYearKeepsWholeUnits)
{
    // The query compares the amount as stored, in ten-thousandths: 5000000 is 500 and 4000000 is
    // 400. The parameter appears both in the column list and in the condition, so each answer
    // shows in the text as well as in the rows.
    writeTemplate(
        R"({ "source": { "select": "SELECT r.id, CASE WHEN :wholeUnits THEN 'Ptes.' ELSE 'Euros' END AS Moneda FROM cartera r WHERE r.import > CASE WHEN :wholeUnits THEN 5000000 ELSE 4000000 END",
                                   "aliases": [ "cartera" ] },
                       "sort": [ "+{cartera.id}" ],
                       "detail": { "height": 260, "items": [ { "field": "id", "w": 1000 }, { "field": "Moneda", "x": 1500, "w": 2000 } ] } })");
    // Receipt 4, at 980, would pass either limit. Its absence shows that the selection's value and
    // :wholeUnits each reach their own place.
    m_crystal.setSelectionFormula(QStringLiteral("{cartera.id} <> 4"));
    // Lays out again on the same control with only the setting changed, so a value kept from the
    // run before would show. at() throws when there is no page.
    const auto ids = [this](bool whole) {
        m_crystal.setWholeUnits(whole);
        return m_crystal.layout().pages.at(0).textLines();
    };
    // Above 400 come 1, 5, 6, 7 and 8, with 5 at 430,25 and 7 at 500.
    EXPECT_EQ(ids(false),
        (QStringList {QStringLiteral("1 | Euros"), QStringLiteral("5 | Euros"), QStringLiteral("6 | Euros"),
            QStringLiteral("7 | Euros"), QStringLiteral("8 | Euros")}));
    // Above 500 receipt 5 falls out, and so does 7, which is exactly 500 and not over it.
    EXPECT_EQ(ids(true),
        (QStringList {QStringLiteral("1 | Ptes."), QStringLiteral("6 | Ptes."), QStringLiteral("8 | Ptes.")}));

    // A named parameter and a nameless one: neither has a value to be bound to.
    for (const char *other : {":limite", "?"}) {
        writeTemplate(QByteArray(R"({ "source": { "select": "SELECT id FROM cartera WHERE import > )") + other
            + R"(" }, "detail": { "height": 260, "items": [ { "field": "id" } ] } })");
        try {
            m_crystal.layout();
            ADD_FAILURE() << other;
        } catch (const ReportError &e) {
            // The kind matters: Template puts the fault in the template, not in the user's
            // selection or in the data file.
            EXPECT_EQ(e.kind(), ReportError::Kind::Template) << other;
        }
    }
}

// A rule the print gave the control is called on each row, with as many
// arguments as it takes; the reset takes it away with the report, and a
// SELECT calling a rule no print gave is a query its data file cannot answer.
TEST_F(SelectSource, AQueryCallsTheRulesItsPrintGave)
{
    // The column takes the same name as the function, and the "amount" format prints its result
    // like a stored amount.
    writeTemplate(
        R"({ "source": { "select": "SELECT r.id, doble(r.import, r.Client) AS doble FROM cartera r WHERE r.Client = 2",
                                   "aliases": [ "cartera" ] },
                       "sort": [ "+{cartera.id}" ],
                       "detail": { "height": 260, "items": [ { "field": "id", "w": 1000 }, { "field": "doble", "format": "amount", "x": 1500, "w": 2000 } ] } })");
    // The 2 is the number of arguments the query must pass. They arrive in the order of the call,
    // the amount first and then the party's number as the factor.
    const auto give = [this] {
        m_crystal.setFunction(QStringLiteral("doble"), 2,
            [](const std::vector<dao::Value> &a) { return dao::Value(a[0].toCurrency() * a[1].toLong()); });
    };
    give();
    // The query keeps party 2 only, so each amount is doubled: 50 gives 100,00, 350,50 gives
    // 701,00 and 120 gives 240,00.
    EXPECT_EQ(m_crystal.layout().pages.at(0).textLines(),
        (QStringList {QStringLiteral("2 | 100,00"), QStringLiteral("3 | 701,00"), QStringLiteral("9 | 240,00")}));
    // After the reset the report name and data file 0 are set again, but not the function. The
    // template is the same as before, so the missing rule is what makes this layout fail. It
    // attaches no other file, so data file 1 is not needed.
    m_crystal.reset();
    m_crystal.setReportFileName(QStringLiteral("pendientes"));
    m_crystal.setDataFile(0, path("cartera.mdb"));
    try {
        m_crystal.layout();
        ADD_FAILURE() << "a rule no print gave was called";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Table) << e.what();
    }
}

} // namespace
