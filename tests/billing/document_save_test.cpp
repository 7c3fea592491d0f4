// Saving a billing document under its number: numbering per kind and year,
// the re-save of a reopened document, and a refused save leaving everything
// as it was.
#include "billing/document_save.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace billing;
using text::Currency;
using text::Date;

namespace {

// Saves and reopens billing documents in a test company and reads the tables back with SQL, so the
// checks rest on what was stored and not just on the returned value. Typed lines wait in
// detalle_temp, a save puts them in detalle with a header in documentos, and Numeracion_Documentos
// holds the last number used per kind and year. Tests seed the counter, older documents and typed
// lines first, then call save(), which reads all three. Numbers repeat from year to year, so the
// helpers always look at a number together with its Ejercicio.
class DocumentSave : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        return o;
    }

    dao::Database fact() { return dao::Database::open(testCompany.companyFile("fact.mdb")); }

    // For counts and single numbers: the value goes through toLong, so text columns need a
    // recordset instead. The database is opened for the call alone, after the save under test has
    // returned.
    qint64 scalar(const QString &sql)
    {
        dao::Database db = fact();
        return db.scalar(sql).toLong();
    }

    // The kind is pasted in as a column name, which a bound parameter cannot be, so it must be
    // spelled exactly as in the table. The value is the last number used, not the next one: after
    // a quotation is saved as 5 it reads 5.
    qint64 counter(const char *kind, int year = 2008)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Numeracion_Documentos WHERE Ejercicio = %2")
                          .arg(QLatin1String(kind))
                          .arg(year));
    }

    // Sets the last number used in 2008, so the next new document of the kind starts from n + 1: a
    // counter of 4 leads to number 5.
    void setCounter(const char *kind, qint64 n)
    {
        dao::Database db = fact();
        // Has to come before the UPDATE, which would change no row and report nothing if 2008 had
        // no counter row yet.
        verifyNumbering(db, 2008);
        db.execute(
            QStringLiteral("UPDATE Numeracion_Documentos SET %1 = ? WHERE Ejercicio = 2008").arg(QLatin1String(kind)),
            {dao::Value(n)});
    }

    dao::Database work() { return testsupport::openWorkLines(testCompany.yearDir()); }

    // Adds one typed line whose amounts agree with each other: 2 units at 10 with no discount make
    // 20. No Id is given, so the table numbers the lines itself and the order of the calls becomes
    // the order of the lines.
    void workLine(const char *concepto, Date fecha = Date(2008, 3, 5), int year = 2008)
    {
        dao::Database db = work();
        db.execute(QStringLiteral("INSERT INTO detalle_temp (fecha, concepto, unidades, pvp, dto, importe, iva, "
                                  "Ejercicio) VALUES (?, ?, 2, ?, 0, ?, 16, ?)"),
            {dao::Value(fecha), dao::Value(QString::fromUtf8(concepto)), dao::Value(Currency::fromUnits(10)),
                dao::Value(Currency::fromUnits(20)), dao::Value(year)});
    }

    // Puts a stored document in place without going through saveDocument, so no counter moves.
    // Tests use that to make a counter lag behind the numbers already taken.
    void savedDocument(const char *kind, qint32 number, int year = 2008, int lines = 1)
    {
        testsupport::BillingDocument d;
        d.Ejercicio = year;
        d.Fecha = Date(year, 1, 2);
        // The conditional chain picks the one number field to assign. A word it does not know
        // falls through to FrasOut without complaint, so a misspelt kind would seed an invoice.
        const QString k = QLatin1String(kind);
        (k == u"Presupuesto"       ? d.Presupuesto
                : k == u"Borrador" ? d.Borrador
                : k == u"Albaran"  ? d.Albaran
                : k == u"Proforma" ? d.Proforma
                                   : d.FrasOut)
            = number;
        for (int i = 0; i < lines; ++i) {
            testsupport::DocumentLine l;
            l.concepto = QStringLiteral("old");
            d.lines.push_back(l);
        }
        testsupport::addBillingDocument(testCompany.yearDir(), d);
    }

    // A new document: no reopened kind or number is set, and a test adds those when it wants a
    // re-save. The date falls in 2008, the year save() passes on.
    DocumentToSave document(const char *kind)
    {
        DocumentToSave d;
        // The lookup result is dereferenced unchecked, so the word has to be one that
        // kindOfStoredWord knows.
        d.kind = *shell::kindOfStoredWord(QLatin1String(kind));
        d.client = 7;
        d.fecha = Date(2008, 3, 5);
        d.vencimiento = Date(2008, 4, 5);
        d.formaPago = QStringLiteral("Transferencia");
        d.compte = 70000001;
        d.nomCompte = QStringLiteral("Ventas");
        return d;
    }

    // A reopened document as a window reopened it just now.
    SavedDocument save(DocumentToSave d)
    {
        dao::Database db = fact();
        // The digest is taken from what is stored at this moment, so the older document must be
        // seeded before save() is called. A test that fills reopenedAsRead itself keeps its own
        // value.
        if (d.reopenedKind && d.reopenedAsRead.isEmpty())
            d.reopenedAsRead
                = shell::documentDigest(db, QStringLiteral("main"), *d.reopenedKind, d.reopenedNumber, 2008);
        return saveDocument(db, 2008, d);
    }

    // Table and column names go in through one arg call with two strings, then the number and the
    // year fill %3 and %4. The year matters because the same number may exist in 2007 and 2008.
    qint64 rows(const char *table, const char *kind, qint64 number, int year = 2008)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3 AND Ejercicio = %4")
                          .arg(QLatin1String(table), QLatin1String(kind))
                          .arg(number)
                          .arg(year));
    }
};

// The second call finds the row of the first and must not add another. One sum checks the five
// counters together: it is 0 when each of them starts at 0.
TEST_F(DocumentSave, CounterRowMadeOnceWithZeros)
{
    {
        dao::Database db = fact();
        db.execute(QStringLiteral("DELETE FROM Numeracion_Documentos"));
    }
    Verifica_Numeracio(testCompany.yearContext(), 2009);
    Verifica_Numeracio(testCompany.yearContext(), 2009);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Numeracion_Documentos WHERE Ejercicio = 2009")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT FrasOut + Presupuesto + Proforma + Albaran + Borrador FROM "
                                    "Numeracion_Documentos WHERE Ejercicio = 2009")),
        0);
}

// The counter goes from 4 to 5 and both typed lines are stored under 5.
TEST_F(DocumentSave, NewQuotationTakesTheNextNumberAndMovesItsCounter)
{
    setCounter("Presupuesto", 4);
    workLine("uno");
    workLine("dos");
    const SavedDocument s = save(document("Presupuesto"));
    EXPECT_EQ(s.number, 5);
    // Stays 1 although two lines were saved, so this figure does not count lines.
    EXPECT_EQ(s.rowsTouched, 1);
    EXPECT_EQ(counter("Presupuesto"), 5);
    EXPECT_EQ(rows("detalle", "Presupuesto", 5), 2);
    EXPECT_EQ(rows("documentos", "Presupuesto", 5), 1);
    // The lines carry the header's client, and the number columns of the other four kinds stay 0,
    // so a line belongs to one document.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM detalle WHERE Presupuesto = 5 AND Client = 7 AND FrasOut = 0 "
                                    "AND Borrador = 0 AND Proforma = 0 AND Albaran = 0")),
        2);
    dao::Database db = fact();
    dao::Recordset lines = db.openRecordset(QStringLiteral("SELECT concepto FROM detalle ORDER BY Id"));
    EXPECT_EQ(lines.field(0).toString(), QStringLiteral("uno"));
}

// The counter says 4 but 5 and 6 are taken, so the save moves on to 7. The counter must end at 7
// too, not at 5, or the next draft would walk over the same taken numbers again.
TEST_F(DocumentSave, NewDraftSkipsNumbersAlreadySaved)
{
    setCounter("Borrador", 4);
    savedDocument("Borrador", 5);
    savedDocument("Borrador", 6);
    EXPECT_EQ(save(document("Borrador")).number, 7);
    EXPECT_EQ(counter("Borrador"), 7);
}

// With the row gone, the save itself makes one starting at 0, which gives number 1.
TEST_F(DocumentSave, YearWithoutCounterRowGetsOneInTheSave)
{
    {
        dao::Database db = fact();
        db.execute(QStringLiteral("DELETE FROM Numeracion_Documentos"));
    }
    const SavedDocument s = save(document("Albaran"));
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.rowsTouched, 1);
    EXPECT_EQ(counter("Albaran"), 1);
}

// Three stored lines are replaced by the single typed one, so a count of 1 shows that the old
// lines went and the new one came. The counter stays at 8: it neither drops to 5 nor advances to
// 9.
TEST_F(DocumentSave, ReopenedQuotationResavedKeepsItsNumberAndCounters)
{
    setCounter("Presupuesto", 8);
    savedDocument("Presupuesto", 5, 2008, 3);
    savedDocument("Presupuesto", 5, 2007, 2);
    workLine("nueva");
    DocumentToSave d = document("Presupuesto");
    d.reopenedKind = shell::DocumentKind::Quotation;
    d.reopenedNumber = 5;
    d.numberText = QStringLiteral("5");
    const SavedDocument s = save(d);
    EXPECT_EQ(s.number, 5);
    EXPECT_FALSE(s.newNumber);
    EXPECT_EQ(counter("Presupuesto"), 8);
    EXPECT_EQ(rows("detalle", "Presupuesto", 5), 1);
    EXPECT_EQ(rows("documentos", "Presupuesto", 5), 1);
    // The other year's quotation 5 is another document.
    EXPECT_EQ(rows("detalle", "Presupuesto", 5, 2007), 2);
    EXPECT_EQ(rows("documentos", "Presupuesto", 5, 2007), 1);
}

// The typed number 5 belongs to the quotation and is not carried over when the kind changes: the
// delivery note takes 3 from its own counter, which stood at 2. The quotation's header and line
// are gone afterwards, so the document exists once.
TEST_F(DocumentSave, ReopenedQuotationSavedAsDeliveryNoteIsANewDeliveryNote)
{
    setCounter("Albaran", 2);
    savedDocument("Presupuesto", 5);
    workLine("x");
    DocumentToSave d = document("Albaran");
    d.reopenedKind = shell::DocumentKind::Quotation;
    d.reopenedNumber = 5;
    d.numberText = QStringLiteral("5");
    EXPECT_EQ(save(d).number, 3);
    EXPECT_EQ(counter("Albaran"), 3);
    EXPECT_EQ(rows("documentos", "Presupuesto", 5), 0);
    EXPECT_EQ(rows("detalle", "Presupuesto", 5), 0);
    EXPECT_EQ(rows("detalle", "Albaran", 3), 1);
}

// An invoice is saved under invoiceNumber, here 41, and the invoice counter follows to 41. The
// draft is turned into the invoice, so the stored header has Borrador at 0.
TEST_F(DocumentSave, ReopenedDraftSavedAsInvoiceTakesTheInvoiceNumber)
{
    savedDocument("Borrador", 2);
    workLine("x");
    DocumentToSave d = document("FrasOut");
    d.reopenedKind = shell::DocumentKind::Draft;
    d.reopenedNumber = 2;
    d.invoiceNumber = 41;
    EXPECT_EQ(save(d).number, 41);
    EXPECT_EQ(counter("FrasOut"), 41);
    EXPECT_EQ(rows("documentos", "Borrador", 2), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM documentos WHERE FrasOut = 41 AND Borrador = 0")), 1);
    EXPECT_EQ(rows("detalle", "FrasOut", 41), 1);
}

// The counter is already past this invoice, at 50. Pulling it back to 41 would offer numbers that
// later invoices may hold.
TEST_F(DocumentSave, ReopenedInvoiceResavedMovesNoCounter)
{
    setCounter("FrasOut", 50);
    savedDocument("FrasOut", 41, 2008, 2);
    workLine("x");
    DocumentToSave d = document("FrasOut");
    d.reopenedKind = shell::DocumentKind::Invoice;
    d.reopenedNumber = 41;
    d.invoiceNumber = 41;
    d.numberText = QStringLiteral("41");
    EXPECT_EQ(save(d).number, 41);
    EXPECT_EQ(counter("FrasOut"), 50);
    EXPECT_EQ(rows("detalle", "FrasOut", 41), 1);
    EXPECT_EQ(rows("documentos", "FrasOut", 41), 1);
}

// With an empty work table the header must still be written, since the document would otherwise
// leave no trace of its number.
TEST_F(DocumentSave, DocumentWithoutLinesHasItsHeader)
{
    const SavedDocument s = save(document("Proforma"));
    EXPECT_EQ(rows("documentos", "Proforma", s.number), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM detalle")), 0);
}

// An apostrophe would end a quoted SQL text early, so these values come back whole only if the
// save hands them over intact.
TEST_F(DocumentSave, ApostrophesInPaymentTextsAndAccountNameAreStored)
{
    DocumentToSave d = document("Presupuesto");
    d.formaPago = QStringLiteral("Pago a 30 d'ías");
    d.entidad = QStringLiteral("Caixa d'Estalvis");
    d.nomCompte = QStringLiteral("Vendes d'articles");
    const SavedDocument s = save(d);
    dao::Database db = fact();
    dao::Recordset r = db.openRecordset(QStringLiteral("SELECT FormaPago, Entidad, NomCompte, Compte, Fecha FROM "
                                                       "documentos WHERE Presupuesto = ?"),
        dao::RecordsetType::Snapshot, {dao::Value(s.number)});
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.field(0).toString(), d.formaPago);
    EXPECT_EQ(r.field(1).toString(), d.entidad);
    EXPECT_EQ(r.field(2).toString(), d.nomCompte);
    EXPECT_EQ(r.field(3).toLong(), 70000001);
}

// One refused number: the text typed in the window and the string table entry whose text the
// exception must carry. The name becomes part of the test's name, so it has to be unique and made
// of letters and digits.
struct RefusalCase {
    const char *name;
    const char *numberText;
    qint32 heldNumber; // another saved quotation of the year, 0 for none
    int message;
};

// DocumentSave already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedSave : public DocumentSave, public testing::WithParamInterface<RefusalCase> { };

// Quotation 5 is reopened and given a number that cannot be used. For HeldByAnother, 6 is stored
// as well and typed for 5, so the save throws the text of 9801 and both headers remain.
TEST_P(RefusedSave, LeavesTheReopenedDocumentAndCounterAsTheyWere)
{
    const RefusalCase &c = GetParam();
    setCounter("Presupuesto", 9);
    savedDocument("Presupuesto", 5, 2008, 2);
    if (c.heldNumber)
        savedDocument("Presupuesto", c.heldNumber);
    workLine("x");
    DocumentToSave d = document("Presupuesto");
    d.reopenedKind = shell::DocumentKind::Quotation;
    d.reopenedNumber = 5;
    d.numberText = QString::fromUtf8(c.numberText);
    try {
        save(d);
        // Reached only when the save went through. Without it a number wrongly accepted would pass
        // unnoticed by the catch below.
        ADD_FAILURE() << "saved";
    } catch (const std::invalid_argument &e) {
        // Were the string missing from the table, an empty message would equal an empty text and
        // the next check would prove nothing.
        EXPECT_FALSE(strings::str(c.message).isEmpty());
        EXPECT_EQ(QString::fromUtf8(e.what()), strings::str(c.message));
    }
    EXPECT_EQ(rows("detalle", "Presupuesto", 5), 2);
    EXPECT_EQ(rows("documentos", "Presupuesto", 5), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM documentos")), c.heldNumber ? 2 : 1);
    EXPECT_EQ(counter("Presupuesto"), 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSave,
    testing::Values(RefusalCase {"NotANumber", "5a", 0, 9800}, RefusalCase {"Zero", "0", 0, 9800},
        RefusalCase {"HeldByAnother", "6", 6, 9801}),
    [](const testing::TestParamInfo<RefusalCase> &p) { return std::string(p.param.name); });

// The trigger makes the header insert fail in the middle of turning quotation 5 into a delivery
// note. The whole save has to be one transaction: the two old lines are back, the typed line is
// not in detalle, and the Albaran counter is still 0.
TEST_F(DocumentSave, RefusedHeaderInsertUndoesTheWholeSave)
{
    setCounter("Presupuesto", 9);
    savedDocument("Presupuesto", 5, 2008, 2);
    workLine("x");
    {
        dao::Database db = fact();
        db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON documentos BEGIN SELECT RAISE(ABORT, "
                                  "'refused'); END"));
    }
    DocumentToSave d = document("Albaran");
    d.reopenedKind = shell::DocumentKind::Quotation;
    d.reopenedNumber = 5;
    EXPECT_ANY_THROW(save(d));
    EXPECT_EQ(rows("detalle", "Presupuesto", 5), 2);
    EXPECT_EQ(rows("documentos", "Presupuesto", 5), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM detalle")), 2);
    EXPECT_EQ(counter("Albaran"), 0);
    EXPECT_EQ(counter("Presupuesto"), 9);
}

// Three lines are typed and the first is deleted before the save, so two are stored. The reopen
// then has to bring back those two in their order, with the header's fields as they were saved.
TEST_F(DocumentSave, ReopenRefillsTheWorkTableInOrderWithNewIds)
{
    workLine("stale");
    workLine("uno", Date(2008, 3, 5));
    workLine("dos", Date(2008, 3, 6));
    DocumentToSave d = document("Albaran");
    d.baseIRPF = Currency::fromUnits(100);
    d.formaPago = QStringLiteral("Contado");
    {
        dao::Database db = work();
        db.execute(QStringLiteral("DELETE FROM detalle_temp WHERE concepto = 'stale'"));
    }
    const SavedDocument s = save(d);
    // Typed after the save, this line must be gone once the document is reopened: the work table
    // is refilled, not added to.
    workLine("otra");

    dao::Database db = fact();
    const std::optional<ReopenedDocument> r
        = reopenDocument(db, 2008, shell::DocumentKind::DeliveryNote, QString::number(s.number));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->number, s.number);
    EXPECT_EQ(r->fecha, Date(2008, 3, 5));
    EXPECT_EQ(r->client, 7);
    EXPECT_EQ(r->formaPago, QStringLiteral("Contado"));
    EXPECT_EQ(r->baseIRPF, Currency::fromUnits(100));
    EXPECT_EQ(r->lines, 2);
    dao::Database typed = work();
    dao::Recordset lines
        = typed.openRecordset(QStringLiteral("SELECT concepto, Albaran, Id FROM detalle_temp ORDER BY Id"));
    std::vector<QString> texts;
    for (; !lines.eof(); lines.moveNext()) {
        texts.push_back(lines.field(0).toString());
        EXPECT_EQ(lines.field(1).toLong(), s.number);
        EXPECT_GT(lines.field(2).toLong(), 3); // the work table's own new Ids
    }
    EXPECT_EQ(texts, (std::vector<QString> {QStringLiteral("uno"), QStringLiteral("dos")}));
}

// Draft 4 exists in 2007 alone, so asking for it in 2008 finds nothing, and the other three texts
// are no usable number. In each case the line being typed must survive, which means the work table
// is not emptied before the document is found.
TEST_F(DocumentSave, ReopenOfNothingLeavesTheWorkTable)
{
    savedDocument("Borrador", 4, 2007);
    workLine("en curso");
    dao::Database db = fact();
    for (const char *number : {"4", "4; DELETE FROM detalle", "", "-1"})
        EXPECT_FALSE(reopenDocument(db, 2008, shell::DocumentKind::Draft, QString::fromUtf8(number)).has_value())
            << number;
    EXPECT_EQ(work().scalar(QStringLiteral("SELECT count(*) FROM detalle_temp")).toLong(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM detalle")).toLong(), 1);
}

} // namespace
