// An issued invoice deleted from its query window takes its billing document
// with it: a new invoice under that number saves with its own lines only, and
// the export carries nothing of the deleted one.
#include "queries/invoice_deletion.h"

#include "billing/document_save.h"
#include "exchange/export.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QFile>

#include <tuple>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class InvoiceDocument : public CompanyTest {
protected:
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        return o;
    }

    void SetUp() override
    {
        CompanyTest::SetUp();
        IssuedInvoice inv;
        inv.Ordre = 5;
        inv.data = Date(2008, 3, 5);
        inv.TOTAL = Currency::fromUnits(100);
        addIssuedInvoice(testCompany.yearDir(), inv);
        // Its document, and what must stay: invoice 5 of 2007 and quotation 5 of 2008.
        for (const auto &[frasOut, presupuesto, year, text] :
            {std::tuple {5, 0, 2008, "Viejo"}, std::tuple {5, 0, 2007, "De 2007"}, std::tuple {0, 5, 2008, "Oferta"}}) {
            BillingDocument d;
            d.FrasOut = frasOut;
            d.Presupuesto = presupuesto;
            d.Ejercicio = year;
            d.Fecha = Date(year, 3, 5);
            d.lines = {{QString::fromUtf8(text), 1, Currency::fromUnits(100), 0, Currency::fromUnits(100),
                Currency::fromUnits(100), 21}};
            addBillingDocument(testCompany.yearDir(), d);
        }
    }

    QStringList concepts(const char *where) const
    {
        dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
        dao::Statement st = fact.prepare(
            QStringLiteral("SELECT concepto FROM detalle WHERE %1 ORDER BY Id").arg(QLatin1String(where)));
        QStringList out;
        while (st.next())
            out << st.column(0).toString();
        return out;
    }
};

TEST_F(InvoiceDocument, DeletedWithItsDocumentTheNumberTakesANewInvoiceWithItsOwnLines)
{
    ASSERT_EQ(queries::deleteInvoice(testCompany.yearContext(), queries::InvoiceKind::Issued, 5, QStringLiteral("2008"))
                  .outcome,
        queries::InvoiceDeletion::Deleted);
    EXPECT_EQ(concepts("FrasOut = 5 AND Ejercicio = 2008"), QStringList());
    EXPECT_EQ(concepts("Ejercicio = 2007 OR Presupuesto = 5"),
        (QStringList {QStringLiteral("De 2007"), QStringLiteral("Oferta")}));

    // The counter set back, as the settings allow: invoice 5 again, its line typed.
    dao::Database fact = dao::Database::open(testCompany.companyFile("fact.mdb"));
    dao::Database work = testsupport::openWorkLines(testCompany.yearDir());
    work.execute(QStringLiteral("DELETE FROM detalle_temp"));
    work.execute(
        QStringLiteral("INSERT INTO detalle_temp (fecha, concepto, unidades, pvp, dto, importe, iva, Ejercicio) "
                       "VALUES (?, ?, 1, ?, 0, ?, 21, 2008)"),
        {dao::Value(Date(2008, 4, 1)), QStringLiteral("Nuevo\ncon dos líneas"), dao::Value(Currency::fromUnits(80)),
            dao::Value(Currency::fromUnits(80))});
    billing::DocumentToSave doc;
    doc.kind = shell::DocumentKind::Invoice;
    doc.invoiceNumber = 5;
    doc.client = 1;
    doc.fecha = Date(2008, 4, 1);
    EXPECT_EQ(billing::saveDocument(fact, 2008, doc).number, 5);
    EXPECT_EQ(concepts("FrasOut = 5 AND Ejercicio = 2008"), QStringList {QStringLiteral("Nuevo\ncon dos líneas")});
    fact.close();

    const std::filesystem::path file = testCompany.root() / "export.dat";
    {
        exchange::LineSink sink(file);
        exchange::writeKinds(testCompany.yearContext(), exchange::ExportChoice {}, sink, {});
        sink.close();
    }
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("Viejo"));
    // The new invoice's two lines travel as one, joined where the user broke them.
    EXPECT_TRUE(bytes.contains("Nuevo$con dos l\xedneas"));
}

} // namespace
