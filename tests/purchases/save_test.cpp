// Saving a received invoice: the FrasIN row, new or updated, and its
// treasury side, written together or not at all.
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"
#include "shell/companies/invoice_as_read.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using purchases::Payment;
using purchases::PurchaseRecord;
using text::Currency;
using text::Date;

// The amounts in these tests are whole numbers, so no decimal separator comes into play.
Currency money(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

// Calls savePurchase on a freshly built company with no window involved, then reads the three
// files it may write: FrasIN.mdb and tesorer.mdb in the year's folder, and cartera.mdb, which
// belongs to the company and holds rows of several years. Tests start from record(), change a few
// fields, pass it through save() and compare rows, often against texts taken beforehand.
class SaveTest : public testsupport::CompanyTest {
protected:
    // The company has the treasury on; a test that wants it off says so for the single save,
    // through settings(false). Tests that build the company again pass these same options.
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }

    void SetUp() override
    {
        // The base class goes first: the suppliers are written into the year folder that it sets
        // up.
        CompanyTest::SetUp();
        keepSuppliers();
    }
    // The suppliers the invoices name.
    void keepSuppliers() const
    {
        // The quote in O'Brien would end an SQL text early if the name were pasted into a
        // statement, and the ü in the other name lies outside ASCII. A test that rebuilds the
        // company and needs these suppliers must call this again.
        testsupport::keepSupplier(testCompany.yearDir(), 3, QStringLiteral("O'Brien"));
        testsupport::keepSupplier(testCompany.yearDir(), 4, QStringLiteral("Suministros Güell"));
    }

    purchases::SaveSettings settings(bool treasury = true) const
    {
        purchases::SaveSettings s;
        s.treasury = treasury;
        s.Exercici = QStringLiteral("2008");
        // The rates of the four slots, written to TipusIva1 to TipusIva4 of a new invoice. The
        // third, 16, is the one that goes with Base[2] and Iva[2] of record().
        s.IVACompres = {money("4"), money("7"), money("16"), Currency()};
        return s;
    }

    // 100 at 16 % with a 15 % withholding on the base, number A-12 "/Abon".
    static PurchaseRecord record()
    {
        // Ordre is left alone, which makes this a new invoice; a test sets it to stand for a
        // reopened one. The arrays count from 0 and the columns from 1, so Base[2] lands in Base3.
        PurchaseRecord r;
        r.data = Date(2008, 3, 31);
        r.Proveidor = 3;
        r.NomProveidor = QStringLiteral("O'Brien");
        // Number and serie are stored joined, as "A'12/Abon". The quote tests the SQL here too.
        r.number = QStringLiteral("A'12");
        r.serie = QStringLiteral("/Abon");
        r.Grup = 62;
        r.NomGrup = QStringLiteral("Servicios");
        r.Compte = 4;
        r.NomCompte = QStringLiteral("LUZ");
        r.Base[2] = money("100");
        r.Iva[2] = money("16");
        r.BaseIRPF = money("100");
        r.TipusIRPF = money("15");
        r.Retencio = money("15");
        // 100 + 16 VAT - 15 withheld = 101.
        r.TOTAL = money("101");
        r.Exempta = Currency();
        r.Clasificacion = QStringLiteral("Intracomunitaria");
        r.Vencimiento = Date(2008, 5, 30);
        return r;
    }

    // The record comes by value, so the asRead filled in here never reaches the caller's copy. A
    // test can save the same record several times, and each save starts from the state the
    // previous one left. Without that, a later save would work from rows that have since been
    // replaced.
    purchases::SaveOutcome save(PurchaseRecord r, bool treasury = true)
    {
        // A reopened invoice, as a window reopened it just now.
        if (r.Ordre != 0 && !r.asRead)
            r.asRead = shell::readInvoiceAsRead(testCompany.yearContext(), store::InvoiceSide::Received,
                QStringLiteral("2008"), r.Ordre, treasury, false);
        return purchases::savePurchase(testCompany.yearContext(), settings(treasury), r);
    }

    // The database is kept in m_db so that it stays open while the caller reads the recordset. The
    // next call replaces it, so one result must be read to the end of its use before another is
    // asked for. company picks the company's file over the year's.
    dao::Recordset rows(const char *file, const QString &sql, bool company = false)
    {
        m_db = std::make_unique<dao::Database>(
            dao::Database::open(company ? testCompany.companyFile(file) : testCompany.yearFile(file)));
        return m_db->openRecordset(sql);
    }
    // Uses a database of its own and leaves m_db alone, so it can be called while a recordset from
    // rows() is still in use.
    qint64 count(const char *file, const QString &table, bool company = false)
    {
        dao::Database db = dao::Database::open(company ? testCompany.companyFile(file) : testCompany.yearFile(file));
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLong();
    }

    // The rows sql selects, one text a row, sorted; the key Id left out with
    // withId false, for a row the save may write again under a new key.
    QStringList texts(const char *file, const QString &sql, bool company = false, bool withId = true)
    {
        // A row becomes a text such as "proveedor=3|entidad=1", with the cells in the order of the
        // SELECT. Having the column name in the text makes a failed comparison readable.
        dao::Database db = dao::Database::open(company ? testCompany.companyFile(file) : testCompany.yearFile(file));
        dao::Recordset rs = db.openRecordset(sql);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                if (withId || rs.fieldName(i).compare(QLatin1String("Id"), Qt::CaseInsensitive) != 0)
                    cells << rs.fieldName(i) + u'=' + rs.field(i).toString();
            }
            out << cells.join(u'|');
        }
        // The SELECTs give no order, so sorting lets two lists be compared even if a row was
        // written again and comes back in another place.
        out.sort();
        return out;
    }
    // A payment from bank 1 and a payable of invoice ordre of supplier in
    // year: another invoice's rows beside this year's. A movement may have
    // no year; a portfolio row then takes the open one.
    void addOtherInvoiceRows(qint32 ordre, qint32 supplier, const QString &year)
    {
        // The 50 paid here matches the 50 in Pendiente of the payable below, so the two rows tell
        // one story: 90 owed, 50 of it paid.
        testsupport::Movement m;
        m.data = Date(2008, 2, 1);
        m.proveedor = supplier;
        m.FrasIn = ordre;
        m.H = money("50");
        m.concepto = QStringLiteral("S/Fra. otra");
        m.Ejercicio = year;
        const qint32 id = testsupport::addMovement(testCompany.yearDir(), m);
        // NULL and an empty text are different values to SQL, and the case needs a real NULL, so
        // the column is set by hand for just this movement.
        if (year.isEmpty()) {
            dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
            testsupport::writeByHand(db, QStringLiteral("UPDATE movimientos SET Ejercicio = NULL WHERE Id = ?"), {id});
        }
        testsupport::PortfolioRow payable;
        payable.data = Date(2007, 12, 1);
        payable.In_Out = QStringLiteral("In");
        payable.proveedor = supplier;
        payable.Ejercicio = year;
        payable.Factura = QStringLiteral("otra");
        payable.Total = money("90");
        // Pendiente carries what has been paid so far, as the tests show: a new unpaid invoice has
        // 0 in it.
        payable.Pendiente = money("50");
        payable.FrasIn = ordre;
        // Unlike the 30 May of record(), so a due date read from the wrong row shows up at once.
        payable.Vencimiento = Date(2008, 1, 31);
        testsupport::addPortfolioRow(testCompany.yearDir(), payable);
    }

    // Holds the database of the last rows() call open for the recordset it returned.
    std::unique_ptr<dao::Database> m_db;
};

// Invoice 7 is there already, so the new one must be 8, one more than the highest number and not
// the count of rows plus one.
TEST_F(SaveTest, ANewInvoiceWithTheTreasuryOffIsTheNextNumberWithEveryColumn)
{
    testsupport::ReceivedInvoice old;
    old.Ordre = 7;
    old.data = Date(2008, 1, 2);
    testsupport::addReceivedInvoice(testCompany.yearDir(), old);

    const purchases::SaveOutcome out = save(record(), false);
    EXPECT_EQ(out.Ordre, 8);
    EXPECT_EQ(out.affected, 1);
    dao::Recordset rs = rows("FrasIN.mdb", QStringLiteral("SELECT * FROM FrasIN WHERE Ordre = 8"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(QStringLiteral("TOTAL")).toCurrency(), money("101"));
    EXPECT_EQ(rs.field(QStringLiteral("Base3")).toCurrency(), money("100"));
    EXPECT_EQ(rs.field(QStringLiteral("Iva3")).toCurrency(), money("16"));
    // The rates of all slots are written, also of those with no base, so slot 1 holds 4 although
    // only slot 3 has amounts.
    EXPECT_EQ(rs.field(QStringLiteral("TipusIva1")).toCurrency(), money("4"));
    EXPECT_EQ(rs.field(QStringLiteral("TipusIva3")).toCurrency(), money("16"));
    EXPECT_EQ(rs.field(QStringLiteral("Retencio")).toCurrency(), money("15"));
    EXPECT_EQ(rs.field(QStringLiteral("TipusIRPF")).toCurrency(), money("15"));
    EXPECT_EQ(rs.field(QStringLiteral("Proveidor")).toLong(), 3);
    EXPECT_EQ(rs.field(QStringLiteral("NomProveidor")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(rs.field(QStringLiteral("descripcio")).toString(), QStringLiteral("A'12/Abon"));
    EXPECT_EQ(rs.field(QStringLiteral("data")).toDate(), Date(2008, 3, 31));
    // With the treasury off the due date stored is the invoice's own date, 31 March, and the 30
    // May in the record is not used.
    EXPECT_EQ(rs.field(QStringLiteral("Venciment")).toDate(), Date(2008, 3, 31));
    EXPECT_EQ(rs.field(QStringLiteral("Grup")).toLong(), 62);
    EXPECT_EQ(rs.field(QStringLiteral("NomCompte")).toString(), QStringLiteral("LUZ"));
    EXPECT_EQ(rs.field(QStringLiteral("Periode")).toString(), QStringLiteral("1T"));
    EXPECT_FALSE(rs.field(QStringLiteral("Pagada")).toBool());
    EXPECT_EQ(rs.field(QStringLiteral("Clasificacion")).toString(), QStringLiteral("Intracomunitaria"));
    // With the treasury off neither a payable nor a movement is written, even though the company
    // has both files.
    EXPECT_EQ(count("cartera.mdb", QStringLiteral("cartera"), true), 0);
    EXPECT_EQ(count("tesorer.mdb", QStringLiteral("movimientos")), 0);
}

TEST_F(SaveTest, TheNumberDashBecomesTheEntryNumberAndTheQuarterFollowsTheMonth)
{
    const struct {
        Date date;
        const char *quarter;
    } cases[]
        = {{Date(2008, 3, 31), "1T"}, {Date(2008, 4, 1), "2T"}, {Date(2008, 9, 30), "3T"}, {Date(2008, 12, 31), "4T"}};
    // The dates lie on the edges of the quarters: 31 March is still 1T and 1 April is already 2T.
    for (const auto &c : cases)
        EXPECT_EQ(purchases::quarterOf(c.date), QLatin1String(c.quarter));

    PurchaseRecord r = record();
    r.number = QStringLiteral("-");
    // Without the serie the stored text is the entry number alone, so it can be compared with "1".
    r.serie.clear();
    EXPECT_EQ(save(r, false).Ordre, 1); // an empty year starts at 1
    dao::Recordset rs = rows("FrasIN.mdb", QStringLiteral("SELECT descripcio FROM FrasIN"));
    EXPECT_EQ(rs.field(0).toString(), QStringLiteral("1"));
}

// Saves two invoices into one company: the first unpaid, the second paid from bank 1. Each must
// leave a row in just one treasury file.
TEST_F(SaveTest, ANewInvoiceGetsItsPayableOrItsPayment)
{
    // Unpaid: a payable "In" of the year with its due date, nothing paid yet.
    save(record());
    {
        dao::Recordset rs = rows("cartera.mdb", QStringLiteral("SELECT * FROM cartera"), true);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.field(QStringLiteral("In_Out")).toString(), QStringLiteral("In"));
        EXPECT_EQ(rs.field(QStringLiteral("Ejercicio")).toString(), QStringLiteral("2008"));
        EXPECT_EQ(rs.field(QStringLiteral("Factura")).toString(), QStringLiteral("A'12/Abon"));
        EXPECT_EQ(rs.field(QStringLiteral("Total")).toCurrency(), money("101"));
        EXPECT_EQ(rs.field(QStringLiteral("Pendiente")).toCurrency(), Currency());
        EXPECT_EQ(rs.field(QStringLiteral("FrasIn")).toLong(), 1);
        EXPECT_EQ(rs.field(QStringLiteral("proveedor")).toLong(), 3);
        // With the treasury on, the due date typed goes to the payable.
        EXPECT_EQ(rs.field(QStringLiteral("Vencimiento")).toDate(), Date(2008, 5, 30));
    }
    EXPECT_EQ(count("tesorer.mdb", QStringLiteral("movimientos")), 0);

    // Paid: the bank's movement, no payable.
    PurchaseRecord paid = record();
    paid.payment = Payment::Paid;
    paid.entidad = 1;
    EXPECT_EQ(save(paid).Ordre, 2);
    dao::Recordset mv = rows("tesorer.mdb", QStringLiteral("SELECT * FROM movimientos"));
    ASSERT_FALSE(mv.eof());
    EXPECT_EQ(mv.field(QStringLiteral("entidad")).toLong(), 1);
    EXPECT_EQ(mv.field(QStringLiteral("proveedor")).toLong(), 3);
    EXPECT_EQ(mv.field(QStringLiteral("FrasIn")).toLong(), 2);
    EXPECT_EQ(mv.field(QStringLiteral("concepto")).toString(), QStringLiteral("S/Fra. A'12/Abon"));
    EXPECT_EQ(mv.field(QStringLiteral("D")).toCurrency(), Currency());
    // Money paid out stands in H, for the full total of 101, and D stays at zero.
    EXPECT_EQ(mv.field(QStringLiteral("H")).toCurrency(), money("101"));
    EXPECT_EQ(mv.field(QStringLiteral("data")).toDate(), Date(2008, 3, 31));
    // The one payable is the first invoice's; paying the second added none.
    EXPECT_EQ(count("cartera.mdb", QStringLiteral("cartera"), true), 1);
    dao::Database frasin = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
    // A true yes/no column is kept as -1 in these files, so that is what it gives when read as a
    // number.
    EXPECT_EQ(frasin.scalar(QStringLiteral("SELECT Pagada FROM FrasIN WHERE Ordre = 2")).toLong(), -1);
}

// Takes one invoice from unpaid to paid and back. Each change must remove the row of the old state
// and write that of the new one, while a payable with the same number in 2007 stays put.
TEST_F(SaveTest, AReopenedInvoiceRewritesItsTreasurySideAndKeepsItsRates)
{
    // Invoice 5 of the year with its payable, and a payable of invoice 5 of another year.
    testsupport::ReceivedInvoice inv;
    inv.Ordre = 5;
    inv.data = Date(2008, 2, 1);
    // Stored at 18 %, while settings() now says 16 for this slot. The difference shows which of
    // the two the save keeps.
    inv.rates[2] = {money("100"), money("18"), money("18")};
    testsupport::addReceivedInvoice(testCompany.yearDir(), inv);
    testsupport::PortfolioRow payable;
    payable.In_Out = QStringLiteral("In");
    // The payable must carry the supplier the invoice is stored under, since the save finds an
    // invoice's rows by supplier as well as by number and year.
    payable.proveedor = inv.Proveidor;
    payable.FrasIn = 5;
    payable.Total = money("118");
    testsupport::addPortfolioRow(testCompany.yearDir(), payable);
    // The same row added once more under another year; only the year and the text in Factura tell
    // the two apart.
    payable.Ejercicio = QStringLiteral("2007");
    payable.Factura = QStringLiteral("other year");
    testsupport::addPortfolioRow(testCompany.yearDir(), payable);

    const auto payables = [&] {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        return db.scalar(QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = '2008'")).toLong();
    };
    const auto otherYearUntouched = [&] {
        dao::Database db = dao::Database::open(testCompany.companyFile("cartera.mdb"));
        return db.scalar(QStringLiteral("SELECT Factura FROM cartera WHERE Ejercicio = '2007' AND FrasIn = 5"))
                   .toString()
            == QLatin1String("other year");
    };

    // Unpaid to paid: the payable goes, one movement comes.
    PurchaseRecord r = record();
    r.Ordre = 5;
    r.payment = Payment::Paid;
    r.entidad = 1;
    // r names supplier 3, but the rows to replace are those of the supplier that was stored, which
    // save() reads before writing.
    EXPECT_EQ(save(r).affected, 1);
    EXPECT_EQ(payables(), 0);
    EXPECT_EQ(count("tesorer.mdb", QStringLiteral("movimientos")), 1);
    EXPECT_TRUE(otherYearUntouched());
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
        // The rate of the day it was first saved stays; the amounts are the new ones.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT TipusIva3 FROM FrasIN WHERE Ordre = 5")).toCurrency(), money("18"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT Iva3 FROM FrasIN WHERE Ordre = 5")).toCurrency(), money("16"));
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT Pagada FROM FrasIN WHERE Ordre = 5")).toBool());
        // The row was updated in place; a second one would mean the reopened invoice was taken for
        // a new one.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM FrasIN")).toLong(), 1);
    }

    // Paid to unpaid: the movement goes, a payable comes.
    r.payment = Payment::Unpaid;
    // r still has no asRead, so save() reads the invoice again and finds the movement that the
    // previous save wrote.
    save(r);
    EXPECT_EQ(payables(), 1);
    EXPECT_EQ(count("tesorer.mdb", QStringLiteral("movimientos")), 0);
    EXPECT_TRUE(otherYearUntouched());
}

// With FromPortfolio the save neither drops nor adds treasury rows. It brings the existing payable
// and movement in line with the invoice and leaves the amounts already paid alone.
TEST_F(SaveTest, APaymentFromThePortfolioKeepsWhatWasPaid)
{
    testsupport::ReceivedInvoice inv;
    inv.Ordre = 5;
    inv.data = Date(2008, 2, 1);
    inv.TOTAL = money("200");
    testsupport::addReceivedInvoice(testCompany.yearDir(), inv);
    testsupport::PortfolioRow payable;
    payable.In_Out = QStringLiteral("In");
    payable.proveedor = inv.Proveidor;
    payable.FrasIn = 5;
    payable.Total = money("200");
    // 50 of the 200 have been paid, and the movement added below is that payment.
    payable.Pendiente = money("50");
    testsupport::addPortfolioRow(testCompany.yearDir(), payable);
    testsupport::Movement m;
    m.proveedor = inv.Proveidor;
    m.FrasIn = 5;
    m.H = money("50");
    m.concepto = QStringLiteral("Pag. old");
    testsupport::addMovement(testCompany.yearDir(), m);

    PurchaseRecord r = record();
    r.Ordre = 5;
    r.payment = Payment::FromPortfolio;
    save(r);
    dao::Recordset c = rows("cartera.mdb", QStringLiteral("SELECT * FROM cartera"), true);
    // The total goes from 200 to 101, yet the 50 paid stays: it records money that really moved
    // and does not follow the invoice.
    EXPECT_EQ(c.field(QStringLiteral("Pendiente")).toCurrency(), money("50"));
    EXPECT_EQ(c.field(QStringLiteral("Total")).toCurrency(), money("101"));
    EXPECT_EQ(c.field(QStringLiteral("Factura")).toString(), QStringLiteral("A'12/Abon"));
    EXPECT_EQ(c.field(QStringLiteral("Vencimiento")).toDate(), Date(2008, 5, 30));
    dao::Recordset mv = rows("tesorer.mdb", QStringLiteral("SELECT * FROM movimientos"));
    // The payment keeps its amount too; only its supplier and its text follow the invoice.
    EXPECT_EQ(mv.field(QStringLiteral("H")).toCurrency(), money("50"));
    EXPECT_EQ(mv.field(QStringLiteral("proveedor")).toLong(), 3);
    EXPECT_EQ(mv.field(QStringLiteral("concepto")).toString(), QStringLiteral("A'12/Abon"));
    dao::Database db = dao::Database::open(testCompany.yearFile("FrasIN.mdb"));
    // The invoice is not marked as paid, with 50 paid out of 101.
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT Pagada FROM FrasIN WHERE Ordre = 5")).toBool());
}

// Invoice 1 of 2008 reopened beside the rows of another invoice 1: read
// without a bank and with its own due date, and saved again unchanged it
// stays a payable. Only the payable, written again, takes a new key.
TEST_F(SaveTest, ReopenedBesideAnotherInvoiceOfItsNumberItShowsNoBankAndStaysUnpaid)
{
    // Each case differs from the saved invoice in one thing that must be enough to keep them
    // apart: the year, the supplier, or a supplier whose movement has no year at all.
    const struct {
        const char *what;
        qint32 supplier;
        const char *year;
    } cases[] = {
        {"last year's invoice 1 of the same supplier, paid this year", 3, "2007"},
        {"another supplier's invoice 1 of this year", 9, "2008"},
        {"another supplier's movement of no year", 9, ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // A new company for each case, so that the invoice saved is number 1 again and no rows are
        // left from the case before.
        testCompany.build(companyOptions());
        keepSuppliers();
        save(record());
        addOtherInvoiceRows(1, k.supplier, QString::fromLatin1(k.year));
        const QStringList invoices = texts("FrasIN.mdb", QStringLiteral("SELECT * FROM FrasIN"));
        const QStringList movements = texts("tesorer.mdb", QStringLiteral("SELECT * FROM movimientos"));
        // The keys are left out for the portfolio only. The movements are compared with their
        // keys, so deleting one and writing it again would be noticed.
        const QStringList portfolio = texts("cartera.mdb", QStringLiteral("SELECT * FROM cartera"), true, false);

        const std::optional<purchases::StoredPurchase> stored
            = purchases::readStoredPurchase(testCompany.yearContext(), settings(), QStringLiteral("1"));
        ASSERT_TRUE(stored.has_value());
        // Bank 0 means no payment was found. Taking the other invoice's movement for this one's
        // would give its bank here.
        EXPECT_EQ(stored->entidad, 0);
        EXPECT_EQ(stored->Vencimiento, Date(2008, 5, 30));

        PurchaseRecord again = record();
        again.Ordre = 1;
        // Chooses the payment from the bank that was read. A bank read by mistake would turn the
        // unpaid invoice into a paid one, and the three comparisons below would fail.
        again.payment = stored->entidad != 0 ? Payment::Paid : Payment::Unpaid;
        again.entidad = stored->entidad;
        again.Vencimiento = stored->Vencimiento;
        EXPECT_EQ(save(again).affected, 1);
        EXPECT_EQ(texts("FrasIN.mdb", QStringLiteral("SELECT * FROM FrasIN")), invoices);
        EXPECT_EQ(texts("tesorer.mdb", QStringLiteral("SELECT * FROM movimientos")), movements);
        EXPECT_EQ(texts("cartera.mdb", QStringLiteral("SELECT * FROM cartera"), true, false), portfolio);
    }
}

// A reopened invoice's rows are those of the supplier it was stored under,
// in its own year: changing its supplier, paying it and following a posted
// payment never touch last year's invoice 1 of the same supplier, nor
// another supplier's rows of number 1.
TEST_F(SaveTest, AReopenedInvoiceMovesItsOwnRowsOnly)
{
    save(record());
    addOtherInvoiceRows(1, 3, QStringLiteral("2007"));
    addOtherInvoiceRows(1, 9, QStringLiteral("2008"));
    // Covers both foreign invoices: the one of 2007 by its year and the one of supplier 9 by its
    // supplier.
    const QString others = QStringLiteral(" WHERE Ejercicio = '2007' OR proveedor = 9");
    const auto othersRows = [&] {
        return texts("tesorer.mdb", QStringLiteral("SELECT * FROM movimientos") + others)
            + texts("cartera.mdb", QStringLiteral("SELECT * FROM cartera") + others, true);
    };
    const QStringList untouched = othersRows();
    // Two movements and two payables. Without this check an empty list would equal an empty list,
    // and the comparisons below would prove nothing.
    ASSERT_EQ(untouched.size(), 4);
    // What is left is this invoice's, whether it stands under supplier 3 or 4 at the time.
    const QString own = QStringLiteral(" WHERE Ejercicio = '2008' AND proveedor <> 9");

    PurchaseRecord r = record();
    r.Ordre = 1;
    r.Proveidor = 4; // unpaid, to another supplier
    save(r);
    // A single row under supplier 4: the payable of supplier 3 was found by the old supplier, and
    // not left behind beside a new one.
    EXPECT_EQ(texts("cartera.mdb", QStringLiteral("SELECT proveedor FROM cartera") + own, true),
        QStringList {QStringLiteral("proveedor=4")});
    EXPECT_EQ(texts("tesorer.mdb", QStringLiteral("SELECT Id FROM movimientos") + own), QStringList());
    EXPECT_EQ(othersRows(), untouched);

    // Supplier and number are now the same as in the 2007 rows, so only the year separates them.
    r.Proveidor = 3; // paid from bank 1, back to last year's invoice's supplier
    r.payment = Payment::Paid;
    r.entidad = 1;
    save(r);
    EXPECT_EQ(texts("cartera.mdb", QStringLiteral("SELECT Id FROM cartera") + own, true), QStringList());
    EXPECT_EQ(texts("tesorer.mdb", QStringLiteral("SELECT proveedor, entidad FROM movimientos") + own),
        QStringList {QStringLiteral("proveedor=3|entidad=1")});
    EXPECT_EQ(othersRows(), untouched);

    // A payment posted from the portfolio: the movement follows the new supplier.
    r.payment = Payment::FromPortfolio;
    // The movement written by the previous save, under supplier 3, plays the part of the posted
    // payment.
    r.Proveidor = 4;
    r.serie.clear();
    save(r);
    // The text becomes the bare invoice number, A'12, without the "S/Fra. " that a payment written
    // by the save itself starts with.
    EXPECT_EQ(texts("tesorer.mdb", QStringLiteral("SELECT proveedor, concepto FROM movimientos") + own),
        QStringList {QStringLiteral("proveedor=4|concepto=A'12")});
    EXPECT_EQ(othersRows(), untouched);
}

// The record says it is invoice 9, but FrasIN has no such row. The update then touches nothing,
// and the treasury side must be left alone as well.
TEST_F(SaveTest, AnInvoiceDeletedMeanwhileWritesNothing)
{
    testsupport::Movement m;
    m.FrasIn = 9;
    m.H = money("10");
    testsupport::addMovement(testCompany.yearDir(), m);
    PurchaseRecord r = record();
    r.Ordre = 9;
    // Zero affected rows is how the caller learns that the invoice is gone; nothing is thrown, and
    // the invoice is not added anew.
    EXPECT_EQ(save(r).affected, 0);
    EXPECT_EQ(count("tesorer.mdb", QStringLiteral("movimientos")), 1);
    EXPECT_EQ(count("cartera.mdb", QStringLiteral("cartera"), true), 0);
    EXPECT_EQ(count("FrasIN.mdb", QStringLiteral("FrasIN")), 0);
}

TEST_F(SaveTest, AFailingTreasuryWriteLeavesEveryFileAsItWas)
{
    // Pairs each treasury table with the payment that writes to it: a paid invoice needs
    // movimientos, an unpaid one needs cartera.
    const struct {
        const char *file;
        const char *table;
        bool company;
        Payment payment;
    } cases[]
        = {{"tesorer.mdb", "movimientos", false, Payment::Paid}, {"cartera.mdb", "cartera", true, Payment::Unpaid}};
    for (const auto &c : cases) {
        testCompany.build(companyOptions());
        {
            dao::Database db
                = dao::Database::open(c.company ? testCompany.companyFile(c.file) : testCompany.yearFile(c.file));
            // Dropping the table makes the treasury write fail for certain. The block closes this
            // database before the save opens its own.
            db.deleteTable(QLatin1String(c.table));
        }
        PurchaseRecord r = record();
        r.payment = c.payment;
        r.entidad = 1;
        EXPECT_ANY_THROW(save(r)) << c.table;
        // No invoice may remain without its treasury side, so the FrasIN row must be undone
        // whichever of the two writes failed.
        EXPECT_EQ(count("FrasIN.mdb", QStringLiteral("FrasIN")), 0) << c.table;
    }
}

} // namespace
