// The listings' search text, its rows and the deletion of a document, on a
// company with billing.
#include "billing/document_list.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace billing;
using text::Date;

namespace {

// The name becomes the suffix of the test's name. A client of nullopt stands for all clients and
// must leave the client clause out of the text.
struct StatementCase {
    const char *name;
    DocumentKind kind;
    std::optional<qint32> client;
    Date from, to;
    const char *expected;
};

class StatementText : public testing::TestWithParam<StatementCase> { };

// The year is fixed at 2008, so bounds of 1 January and 31 December 2008 count as not moved. The
// whole text is compared, including the two blanks after "documentos", so any change to the
// statement's wording shows up here.
TEST_P(StatementText, HasItsClausesInOrder)
{
    const StatementCase &c = GetParam();
    ListFilters f;
    f.client = c.client;
    f.from = c.from;
    f.to = c.to;
    f.year = 2008;
    EXPECT_EQ(listStatement(c.kind, f), QString::fromUtf8(c.expected));
}

// The five cases cover the four forms of the date clause: none when both bounds are the year's
// own, ">=" for a moved start, "<=" for a moved end and "between" for both. The client clause, if
// there is one, comes before the type. gtest accepts just letters, digits and underscores in the
// generated names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, StatementText,
    testing::Values(
        StatementCase {"WholeYear", DocumentKind::Quotation, std::nullopt, Date(2008, 1, 1), Date(2008, 12, 31),
            "select * from documentos  where Presupuesto <> 0 and Ejercicio=2008 order by Fecha asc, Id asc"},
        StatementCase {"Client", DocumentKind::Draft, 7, Date(2008, 1, 1), Date(2008, 12, 31),
            "select * from documentos  where Client = 7 and Borrador <> 0 and Ejercicio=2008 order by Fecha asc, Id "
            "asc"},
        StatementCase {"StartMoved", DocumentKind::DeliveryNote, std::nullopt, Date(2008, 3, 1), Date(2008, 12, 31),
            "select * from documentos  where Albaran <> 0 and Ejercicio=2008 And Fecha >='2008-03-01' order by Fecha "
            "asc, Id asc"},
        StatementCase {"EndMoved", DocumentKind::Proforma, std::nullopt, Date(2008, 1, 1), Date(2008, 6, 30),
            "select * from documentos  where Proforma <> 0 and Ejercicio=2008 And Fecha <='2008-06-30' order by Fecha "
            "asc, Id asc"},
        StatementCase {"BothMovedWithClient", DocumentKind::Quotation, 3, Date(2008, 3, 1), Date(2008, 6, 30),
            "select * from documentos  where Client = 3 and Presupuesto <> 0 and Ejercicio=2008 And Fecha between "
            "'2008-03-01' And '2008-06-30' order by Fecha asc, Id asc"}),
    [](const testing::TestParamInfo<StatementCase> &p) { return std::string(p.param.name); });

class DocumentList : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        return o;
    }

    // Ana is clients[0] and Bea is clients[1]; the tests refer to them by these positions.
    void SetUp() override
    {
        CompanyTest::SetUp();
        for (const char *name : {"Ana", "Bea"}) {
            testsupport::Customer c;
            c.nom = QString::fromUtf8(name);
            clients.push_back(testsupport::addCustomer(testCompany.yearDir(), c));
        }
    }

    // Stores a document of one kind and returns its id, which is not the same as its number. With
    // a year of 0 the document counts as one of 2008 in these tests; another year has to be passed
    // explicitly, since the date alone is not relied on.
    qint32 add(DocumentKind kind, qint32 number, qint32 client, Date date, qint32 year = 0, int lines = 1)
    {
        testsupport::BillingDocument d;
        d.Client = client;
        d.Fecha = date;
        d.Ejercicio = year;
        // Just one number column is filled. The searches recognise a kind by its column being
        // other than 0, so a document with two filled columns would be listed under both kinds.
        switch (kind) {
        case DocumentKind::Quotation:
            d.Presupuesto = number;
            break;
        case DocumentKind::Draft:
            d.Borrador = number;
            break;
        case DocumentKind::DeliveryNote:
            d.Albaran = number;
            break;
        case DocumentKind::Proforma:
            d.Proforma = number;
            break;
        case DocumentKind::Invoice:
            d.FrasOut = number;
            break;
        }
        for (int i = 0; i < lines; ++i) {
            testsupport::DocumentLine l;
            l.concepto = QStringLiteral("L%1").arg(i);
            d.lines.push_back(l);
        }
        return testsupport::addBillingDocument(testCompany.yearDir(), d);
    }

    // The default bounds are the whole of 2008, which adds no date clause to the statement.
    std::vector<ListedDocument> search(DocumentKind kind, Date from = Date(2008, 1, 1), Date to = Date(2008, 12, 31),
        std::optional<qint32> client = std::nullopt)
    {
        ListFilters f;
        f.client = client;
        f.from = from;
        f.to = to;
        f.year = 2008;
        return searchDocuments(testCompany.yearContext(), kind, f);
    }

    // Opens the file anew for each count, so it reads what has been stored and not the state of a
    // connection held by the test. The query must give a single number.
    qint64 count(const QString &sql)
    {
        dao::Database db = dao::Database::open(testCompany.companyFile("fact.mdb"));
        return db.scalar(sql).toLong();
    }

    std::vector<qint32> clients;
};

// Keeps the order of the rows, so comparing the ids also checks the sorting.
std::vector<qint32> ids(const std::vector<ListedDocument> &rows)
{
    std::vector<qint32> out;
    for (const ListedDocument &r : rows)
        out.push_back(r.id);
    return out;
}

// The first document added is not the earliest, so the order of insertion would give a wrong list.
// Two share 10 February and are told apart by id. The quotation of 2007 and the draft must stay
// out, the draft although it has the same number as a quotation.
TEST_F(DocumentList, ListsTheOpenYearsDocumentsOfTheKindByDateThenId)
{
    const qint32 late = add(DocumentKind::Quotation, 1, clients[0], Date(2008, 2, 10));
    const qint32 early = add(DocumentKind::Quotation, 2, clients[1], Date(2008, 1, 5));
    const qint32 sameDay = add(DocumentKind::Quotation, 3, clients[0], Date(2008, 2, 10));
    add(DocumentKind::Quotation, 4, clients[0], Date(2007, 3, 1), 2007);
    add(DocumentKind::Draft, 1, clients[0], Date(2008, 1, 1));

    const std::vector<ListedDocument> rows = search(DocumentKind::Quotation);
    EXPECT_EQ(ids(rows), (std::vector<qint32> {early, late, sameDay}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].clientName, QStringLiteral("Bea"));
    EXPECT_EQ(rows[0].number, 2);
    EXPECT_EQ(rows[0].date, Date(2008, 1, 5));

    EXPECT_EQ(ids(search(DocumentKind::Quotation, Date(2008, 1, 1), Date(2008, 12, 31), clients[0])),
        (std::vector<qint32> {late, sameDay}));
    EXPECT_EQ(ids(search(DocumentKind::Quotation, Date(2008, 2, 1))), (std::vector<qint32> {late, sameDay}));
    // An end of 9 February just misses the two documents of the 10th. The next check turns the
    // bounds round, which gives an empty list and not an error.
    EXPECT_EQ(ids(search(DocumentKind::Quotation, Date(2008, 1, 1), Date(2008, 2, 9))), (std::vector<qint32> {early}));
    EXPECT_TRUE(search(DocumentKind::Quotation, Date(2008, 3, 1), Date(2008, 2, 1)).empty());
    EXPECT_TRUE(search(DocumentKind::Proforma).empty());

    // The print reads the saved query the last search stored.
    dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
    // The search just before this one found nothing, so a count of 2 proves that the saved query
    // was replaced.
    search(DocumentKind::Quotation, Date(2008, 2, 1));
    EXPECT_EQ(fact.openRecordset(QStringLiteral("SelPress")).recordCount(), 2);
}

// Client 999 was not added. The row must still be listed with an empty name; a plain inner join
// with the clients would lose it.
TEST_F(DocumentList, AClientNoLongerInTheYearIsListedWithoutName)
{
    const qint32 gone = add(DocumentKind::DeliveryNote, 1, 999, Date(2008, 5, 1));
    const std::vector<ListedDocument> rows = search(DocumentKind::DeliveryNote);
    ASSERT_EQ(ids(rows), std::vector<qint32> {gone});
    EXPECT_TRUE(rows[0].clientName.isEmpty());
}

// All three documents have number 5: one differs in year, one in kind. Before the deletion there
// are 3 headers and 2 + 1 + 1 = 4 lines; afterwards 2 headers and 2 lines must remain. The lines
// are found by number and year, so leaving out either the year or the type column would delete too
// many. The numbering table must keep its rows.
TEST_F(DocumentList, DeletingRemovesExactlyThatDocumentAndItsLines)
{
    const qint32 target = add(DocumentKind::Quotation, 5, clients[0], Date(2008, 4, 1), 0, 2);
    add(DocumentKind::Quotation, 5, clients[0], Date(2007, 4, 1), 2007, 1);
    add(DocumentKind::Draft, 5, clients[0], Date(2008, 4, 1), 0, 1);
    const qint64 counters = count(QStringLiteral("select count(*) from Numeracion_Documentos"));

    deleteDocument(testCompany.yearContext(), DocumentKind::Quotation, target, 5, 2008);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documentos where Id=%1").arg(target)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documentos")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from detalle where Presupuesto=5 and Ejercicio=2008")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from detalle")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Numeracion_Documentos")), counters);
}

TEST_F(DocumentList, AFailedHeaderDeletionKeepsTheLines)
{
    const qint32 target = add(DocumentKind::Quotation, 5, clients[0], Date(2008, 4, 1), 0, 2);
    {
        // The inner block ends this connection's life before the deletion starts. The trigger
        // stays in the file and makes any deletion from documentos fail.
        dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
        fact.execute(
            QStringLiteral("create trigger keep before delete on documentos begin select raise(abort, 'kept'); end"));
    }
    EXPECT_THROW(deleteDocument(testCompany.yearContext(), DocumentKind::Quotation, target, 5, 2008), std::exception);
    // Header and lines must stand or fall together: once the header could not be deleted, both
    // lines have to be there still.
    EXPECT_EQ(count(QStringLiteral("select count(*) from detalle where Presupuesto=5")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documentos")), 1);
}

// A missing database must raise an error, so that it is not mistaken for a year without documents.
TEST_F(DocumentList, AMissingBillingFileFailsTheSearch)
{
    std::filesystem::remove(testCompany.companyFile("fact.mdb"));
    EXPECT_THROW(search(DocumentKind::Quotation), std::exception);
}

} // namespace
