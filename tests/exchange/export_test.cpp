// The export against files kept beside the tests: a small year with every
// kind and the values that matter at their edges, byte for byte.
#include "exchange/export.h"
#include "exchange/value_text.h"

#include "platform/dao/database.h"
#include "platform/text/cp1252.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;
using namespace exchange;
using namespace testsupport;
using text::Currency;
using text::Date;

namespace {

// Reads an amount written with a decimal comma, as "-12,5". Amounts keep four decimals, so
// "0,0001" is the smallest step.
Currency amount(const char *text)
{
    return Currency::parse(QString::fromLatin1(text));
}

// Fixed header data, so that the output does not change with the clock. Minute 5 and second 9 show
// the zero padding, 23:05:09, and the accented name has to come out in code page 1252.
HeaderFacts facts()
{
    return {QDateTime(QDate(2008, 12, 31), QTime(23, 5, 9)), QStringLiteral("Ferretería Peña"),
        QStringLiteral("C:\\Velmora\\Kestlo\\LLibres\\12345678\\2008\\"), QStringLiteral("12345678Z")};
}

// A file that cannot be opened reads as empty, so a missing golden copy is compared as no bytes
// instead of raising an exception.
QByteArray readFile(const fs::path &file)
{
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Binary mode keeps CR LF as given on every platform. The stream is a temporary that closes at the
// end of the statement, so the file can be read back at once.
void writeFile(const fs::path &file, const QByteArray &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes.toStdString();
}

// The file compared with its golden copy, the first differing line named.
void expectGolden(const char *name, const QByteArray &bytes)
{
    const fs::path golden = fs::path(VELMORA_EXCHANGE_GOLDEN) / name;
    // With this variable set, the golden copy is replaced by the present output and nothing is
    // compared, so a run with it proves nothing about the export and the new copy has to be read
    // before it is kept.
    if (qEnvironmentVariableIsSet("VELMORA_UPDATE_GOLDEN")) {
        writeFile(golden, bytes);
        return;
    }
    const QByteArray expected = readFile(golden);
    if (bytes == expected)
        return;
    const QList<QByteArray> got = bytes.split('\n'), want = expected.split('\n');
    // value(i) gives an empty array past the end of a list, so the shorter file can be walked to
    // the length of the longer one.
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        const QByteArray g = got.value(i), w = want.value(i);
        if (g != w) {
            ADD_FAILURE() << name << " line " << i + 1 << "\n got: " << g.toStdString()
                          << "\nwant: " << w.toStdString();
            return;
        }
    }
}

// Lines of the file beginning with the tag.
int linesTagged(const QByteArray &bytes, const char *tag)
{
    int n = 0;
    for (const QByteArray &line : bytes.split('\n'))
        n += line.startsWith(tag);
    return n;
}

// Builds a company year through the add methods and exports it to one target file. The rows hold
// values at the edge of a field: full width, accents, line breaks, NULL, negative and very small
// amounts. Later rows refer to customer 1 and supplier 1 by number, so customers and suppliers go
// in first. Each open() gives a connection of its own.
class ExportTest : public CompanyTest {
protected:
    fs::path target() const { return testCompany.root() / "export.dat"; }
    fs::path yearDir() const { return testCompany.yearDir(); }

    dao::Database open(const char *file, bool company = false) const
    {
        return dao::Database::open(company ? testCompany.companyFile(file) : testCompany.yearFile(file));
    }

    // Exports to target() and reads the file back; an exception from exportYear() passes through
    // before the read. A choice of {} means every kind. Otherwise the four flags stand, in order,
    // for everything, customers, suppliers and the kind the header calls PLC.
    QByteArray exportBytes(const ExportChoice &choice, QStringList *progress = nullptr)
    {
        exportYear(testCompany.yearContext(), target(), facts(), choice, [&](const QString &item) {
            if (progress)
                progress->append(item);
        });
        return readFile(target());
    }

    void addCustomers()
    {
        Customer a;
        a.nom = QStringLiteral("L'Hospitalet Ñandú € ") + QString(19, QLatin1Char('x')); // the field's 40
        // The line break must not reach the file as one, or the exported line would end early and
        // miss its fixed length.
        a.direccio = QStringLiteral("Calle Mayor, 1\r\n2º");
        a.poblacio = QStringLiteral("Peñíscola");
        a.telefon = QStringLiteral("+34964000000");
        a.RE = true;
        a.NIF = QStringLiteral("B12345678");
        if (testCompany.options().treasury)
            a.saldo = amount("-12,5");
        addCustomer(yearDir(), a);
        Customer b;
        b.nom = QStringLiteral("  Blancos  ");
        const qint32 id = addCustomer(yearDir(), b);
        // The NULLs go in by SQL after the row is saved, so that the export meets a NULL text and
        // a NULL flag.
        testsupport::writeByHand(
            open("gest.mdb"), QStringLiteral("UPDATE Clients SET email = NULL, RE = NULL WHERE client = ?"), {id});
    }

    void addSuppliers()
    {
        Supplier s;
        s.nom = QStringLiteral("Suministros O'Neill");
        s.telefon = QStringLiteral("964 111 222");
        s.Retencio = true;
        s.saldo = amount("0,0001");
        addSupplier(yearDir(), s);
    }

    void addAccounts()
    {
        // Three accounts in two tables with the same columns, which end up as three 5CTA lines.
        // Tipus is once empty, once NULL and once a letter, and account 2 goes in before account
        // 1, so the golden copy pins how each is written and in what order.
        dao::Database db = open("Comptes.mdb");
        const char *sql = "INSERT INTO %1 (Grup, NomGrup, Compte, NomCompte, Debe, Haber, Saldo, Tipus) VALUES (?, ?, "
                          "?, ?, ?, ?, ?, ?)";
        db.execute(QString::fromLatin1(sql).arg(QStringLiteral("Compres")),
            {600, QStringLiteral("Compras"), 2, QStringLiteral("Mercaderías"), amount("100,25"), amount("0"),
                amount("-3,1415"), QStringLiteral("")});
        db.execute(QString::fromLatin1(sql).arg(QStringLiteral("Compres")),
            {600, QStringLiteral("Compras"), 1, QStringLiteral("Materias primas"), amount("0"), amount("0"),
                amount("0"), dao::Value()});
        db.execute(QString::fromLatin1(sql).arg(QStringLiteral("Ingresos")),
            {700, QStringLiteral("Ventas"), 1, QStringLiteral("Ventas de mercaderías"), amount("0"), amount("2500,5"),
                amount("0"), QStringLiteral("I")});
    }

    void addInvoices()
    {
        IssuedInvoice a;
        a.Ordre = 1;
        a.data = Date(2008, 1, 15, 10, 30, 0); // the time stays out of a 15-wide date
        a.Client = 1;
        a.NomClient = QStringLiteral("L'Hospitalet Ñandú");
        // Base, rate, tax, surcharge rate and surcharge: 16% of 1000,1234 is 160,019744, kept as
        // 160,0197, and 4% is 40,004936, kept as 40,0049. The next entry is negative and leaves
        // the surcharge unset.
        a.rates[0] = {amount("1000,1234"), amount("16"), amount("160,0197"), amount("4"), amount("40,0049")};
        a.rates[1] = {amount("-50"), amount("7"), amount("-3,5"), {}, {}};
        a.BaseIRPF = amount("1000");
        a.TipusIRPF = amount("15");
        a.Retencio = amount("150");
        a.Descripcio = QStringLiteral("A-2008/001");
        a.Venciment = Date(2008, 2, 15);
        a.Clasificacion = QStringLiteral("Ventas nacionales");
        addIssuedInvoice(yearDir(), a);
        IssuedInvoice b;
        b.Ordre = 2;
        b.data = Date(2008, 12, 31);
        b.NomClient = QStringLiteral("Blancos");
        b.rates[0] = {amount("99,99"), amount("16"), amount("16"), {}, {}};
        b.Descripcio = QStringLiteral("A-2008/002");
        b.Cobrada = true; // collected when saved, without the treasury
        addIssuedInvoice(yearDir(), b);
        testsupport::writeByHand(open("FrasOUT.mdb"),
            QStringLiteral("UPDATE FrasOut SET Venciment = NULL, Clasificacion = NULL WHERE Ordre = 2"));
        // Collected in part from the portfolio: marked, not settled.
        testsupport::writeByHand(open("FrasOUT.mdb"), QStringLiteral("UPDATE FrasOut SET Marca = -1 WHERE Ordre = 1"));

        ReceivedInvoice r;
        r.Ordre = 1;
        r.data = Date(2008, 3, 1);
        r.NomProveidor = QStringLiteral("Suministros O'Neill");
        r.rates[0] = {amount("200"), amount("16"), amount("32")};
        // Entries 1 and 2 stay unset between two used ones, so the export meets a gap in the
        // rates.
        r.rates[3] = {amount("10,5"), amount("4"), amount("0,42")};
        r.Exempta = amount("5,25");
        r.descripcio = QStringLiteral("F-77");
        r.Venciment = Date(2008, 4, 1);
        r.Periode = QStringLiteral("1T");
        r.Clasificacion = QStringLiteral("Compras");
        r.Pagada = false; // paid in part from the portfolio: marked, not settled
        addReceivedInvoice(yearDir(), r);
        testsupport::writeByHand(open("FrasIN.mdb"), QStringLiteral("UPDATE FrasIN SET Marca = -1 WHERE Ordre = 1"));

        Disbursement d;
        d.Ordre = 1;
        d.data = Date(2008, 5, 20);
        d.NomProveidor = QStringLiteral("L'Hospitalet Ñandú");
        d.TOTAL = amount("60,1");
        d.descripcio = QStringLiteral("Tasas registro");
        d.Tipus = QStringLiteral("P");
        d.Periode = QStringLiteral("2T");
        addDisbursement(yearDir(), d);
    }

    void addTreasury()
    {
        Movement m;
        m.data = Date(2008, 1, 15, 10, 30, 0);
        m.cliente = 1;
        m.FrasOut = 1;
        m.concepto = QStringLiteral("Cobro A-2008/001\r\nparcial");
        m.D = amount("500,5");
        addMovement(yearDir(), m);
        Movement n;
        n.data = Date(2008, 3, 1);
        n.proveedor = 1;
        n.FrasIn = 1;
        n.concepto = QStringLiteral("Pago F-77");
        n.H = amount("247,92");
        addMovement(yearDir(), n);
        open("tesorer.mdb")
            .execute(QStringLiteral(
                         "INSERT INTO otros_movimientos (data, cta_sale_tesoreria, cta_sale_otra, cta_entra_tesoreria, "
                         "cta_entra_otra, asiento, concepto, Importe) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {Date(2008, 6, 30), 1, 0, 0, 5720001, 3, QStringLiteral("Traspaso a banco"), amount("-1000,75")});
    }

    void addPortfolio()
    {
        // A row left from the year before, with 160,5 of 1160,5 still pending. The second row sets
        // no due date, year or pending amount and stays with the defaults of PortfolioRow.
        PortfolioRow a;
        a.data = Date(2007, 11, 30);
        a.cliente = 1;
        a.Ejercicio = QStringLiteral("2007");
        a.Factura = QStringLiteral("A-2007/120 L'Hospitalet Ñandú y cía. €€"); // the field's 40
        a.Total = amount("1160,5");
        a.Pendiente = amount("160,5");
        a.FrasOut = 120;
        a.Vencimiento = Date(2008, 1, 30);
        addPortfolioRow(yearDir(), a);
        PortfolioRow b;
        b.data = Date(2008, 3, 1);
        b.proveedor = 1;
        b.In_Out = QStringLiteral("In");
        b.Factura = QStringLiteral("F-77");
        b.Total = amount("247,92");
        b.FrasIn = 1;
        addPortfolioRow(yearDir(), b);
    }

    void addBilling()
    {
        BillingDocument d;
        d.Client = 1;
        d.FrasOut = 1;
        d.Fecha = Date(2008, 1, 15);
        d.Vencimiento = Date(2008, 2, 15, 12, 0, 0);
        d.FormaPago = QStringLiteral("Transferencia");
        d.Entidad = QStringLiteral("Caja Rural");
        d.ccc = QStringLiteral("30580000000000000000");
        DocumentLine one;
        // CR LF, a lone LF and a dollar sign of the text's own in one field: a CR LF is written as
        // "$" in the Concept form, so the two have to live side by side.
        one.concepto = QStringLiteral("Tornillos\r\nde 5 mm\nsueltos $ caja");
        one.unidades = 1.0 / 3;
        one.pvp = amount("3,0001");
        one.dto = 2.5;
        one.precio_neto = amount("2,9251");
        one.importe = amount("0,975");
        one.iva = 16;
        DocumentLine two;
        two.concepto = QString(498, QLatin1Char('c')) + QStringLiteral("\r\nfin"); // "$" at 499, cut at 500
        two.unidades = -2;
        two.pvp = amount("10");
        two.precio_neto = amount("10");
        two.importe = amount("-20");
        two.iva = 7;
        d.lines = {one, two};
        addBillingDocument(yearDir(), d);
        BillingDocument older;
        older.Client = 1;
        older.Presupuesto = 7;
        older.Ejercicio = 2007;
        older.Fecha = Date(2007, 6, 1);
        older.lines = {DocumentLine {QStringLiteral("Presupuesto"), 1, amount("1"), 0, amount("1"), amount("1"), 16}};
        addBillingDocument(yearDir(), older);
        dao::Database fact = open("fact.mdb", true);
        fact.execute(
            QStringLiteral("INSERT INTO comercial_clientes (Client, FormaPago, Entidad, ccc) VALUES (?, ?, ?, ?)"),
            {1, QStringLiteral("Recibo 30 días"), QStringLiteral("Caja Rural"), dao::Value()});
        fact.execute(
            QStringLiteral("INSERT INTO Numeracion_Documentos (FrasOut, Presupuesto, Proforma, Albaran, Ejercicio, "
                           "Borrador) VALUES (?, ?, ?, ?, ?, ?)"),
            {1, 7, 0, 0, 2008, -1});
    }

    // Needs a company with treasury and billing on: addTreasury() and addBilling() write into
    // tesorer.mdb and fact.mdb, which a company without them does not have.
    void fillYear()
    {
        addCustomers();
        addSuppliers();
        addAccounts();
        addInvoices();
        addTreasury();
        addPortfolio();
        addBilling();
    }
};

// Turns on the parts that fillYear() needs. Without the chart templates the accounts are those of
// addAccounts() alone, so the golden copy does not depend on a template.
class FullYearExport : public ExportTest {
protected:
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        o.chartTemplates = false;
        return o;
    }
};

} // namespace

TEST_F(FullYearExport, WritesEveryKindByteForByte)
{
    fillYear();
    QStringList progress;
    const QByteArray bytes = exportBytes({}, &progress);
    expectGolden("full.dat", bytes);
    // Each line at its kind's length, CR LF ended.
    const QList<QByteArray> lines = bytes.split('\n');
    // The header takes nine lines, 0 to 8, with lengths of their own, so the check starts at 9.
    // The piece after the final LF is empty and is left out.
    for (qsizetype i = 9; i + 1 < lines.size(); ++i) {
        const Layout *l = layoutOfTag(QString::fromLatin1(lines[i].left(4)).trimmed());
        ASSERT_NE(l, nullptr) << i;
        // split() took the LF away but left the CR, which is the one byte above lineLength().
        EXPECT_EQ(lines[i].size(), lineLength(*l, true) + 1) << l->tag;
        EXPECT_TRUE(lines[i].endsWith('\r'));
    }
    EXPECT_EQ(progress.value(0).left(8), QStringLiteral("CLI: 1 1"));
    EXPECT_TRUE(progress.contains(QStringLiteral("TSM: 2 1-1"))) << progress.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FullYearExport, IsTheSameUnderEveryLocale)
{
    fillYear();
    // Qt's default locale and the C library's are both changed, since either could bring its own
    // decimal sign or grouping into the numbers: 1.234,5 in German, 1,234.5 in American English.
    // Both belong to the whole process, so they are set back at the end for the tests that follow.
    const QLocale saved;
    for (const char *name : {"en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        std::setlocale(LC_ALL, (std::string(name) + ".UTF-8").c_str());
        expectGolden("full.dat", exportBytes({}));
    }
    QLocale::setDefault(saved);
    std::setlocale(LC_ALL, "C");
}

TEST_F(FullYearExport, SuppliersOnlyWritesTheirHeaderAndLines)
{
    fillYear();
    expectGolden("suppliers.dat", exportBytes({false, false, true, false}));
}

TEST_F(FullYearExport, EachKindIsWrittenWhenItsOwnTableHasRows)
{
    fillYear();
    // Empties one table in each of three files. The entidades go while the two movements and the
    // one other movement in the same file stay, so a kind is left out for its own empty table and
    // not for the state of its file.
    open("tesorer.mdb").execute(QStringLiteral("DELETE FROM entidades"));
    open("fact.mdb", true).execute(QStringLiteral("DELETE FROM comercial_clientes"));
    testsupport::writeByHand(open("FrasOUT.mdb"), QStringLiteral("DELETE FROM FrasOut"));
    const QByteArray bytes = exportBytes({});
    EXPECT_EQ(linesTagged(bytes, "5OUT"), 0);
    EXPECT_EQ(linesTagged(bytes, "5IN "), 1);
    EXPECT_EQ(linesTagged(bytes, "5TSE"), 0);
    EXPECT_EQ(linesTagged(bytes, "5TSM"), 2);
    EXPECT_EQ(linesTagged(bytes, "5TSO"), 1);
    EXPECT_EQ(linesTagged(bytes, "5FTC"), 0);
    EXPECT_EQ(linesTagged(bytes, "5FTD"), 3);
    EXPECT_EQ(linesTagged(bytes, "5FTM"), 2);
}

TEST_F(FullYearExport, AFailureKeepsTheOlderFileAndLeavesNoOther)
{
    fillYear();
    struct Case {
        const char *what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"an amount too wide",
            [&] {
                testsupport::writeByHand(open("FrasOUT.mdb"),
                    QStringLiteral("UPDATE FrasOut SET TIva1 = ? WHERE Ordre = 2"), {amount("1234567,891")});
            }},
        {"unreadable FrasIN.mdb", [&] { writeFile(testCompany.yearFile("FrasIN.mdb"), "not a database"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(target(), "older");
        c.spoil();
        EXPECT_ANY_THROW(exportBytes({}));
        EXPECT_EQ(readFile(target()), QByteArray("older"));
        // Counts every name that contains export.dat, so a temporary file named after the target
        // with something added would show up as a second one.
        int files = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(testCompany.root()))
            files += entry.path().filename().string().find("export.dat") != std::string::npos;
        EXPECT_EQ(files, 1);
    }
}

TEST_F(FullYearExport, AWideAmountNamesItsTableKeyAndField)
{
    fillYear();
    testsupport::writeByHand(
        open("FrasOUT.mdb"), QStringLiteral("UPDATE FrasOut SET TIva1 = ? WHERE Ordre = 2"), {amount("1234567,891")});
    try {
        // ADD_FAILURE() is reached only when nothing is thrown; an exception of another type
        // leaves the test body and fails it too. The key is the invoice's Ordre as text.
        exportBytes({});
        ADD_FAILURE();
    } catch (const FieldTooWide &e) {
        EXPECT_EQ(e.table, QStringLiteral("FrasOut"));
        EXPECT_EQ(e.key, QStringLiteral("2"));
        EXPECT_EQ(e.field, QStringLiteral("TIva1"));
    }
}

namespace {
// The program's own default: no treasury, no billing.
class PlainYearExport : public ExportTest {
protected:
    CompanyOptions companyOptions() const override
    {
        CompanyOptions o;
        o.chartTemplates = false;
        return o;
    }
};
} // namespace

TEST_F(PlainYearExport, CustomersOfATreasuryOffCompanyEndAtColumn500)
{
    addCustomers();
    expectGolden("customers-no-treasury.dat", exportBytes({false, true, false, false}));
}

TEST_F(PlainYearExport, MissingTreasuryPortfolioBillingAndOtrasWriteNothing)
{
    addCustomers();
    addAccounts();
    open("Comptes.mdb").execute(QStringLiteral("DROP TABLE IF EXISTS Otras"));
    // Both files have to be missing, or the counts of 0 below would only show that their tables
    // are empty.
    ASSERT_FALSE(fs::exists(testCompany.yearFile("tesorer.mdb")));
    ASSERT_FALSE(fs::exists(testCompany.companyFile("fact.mdb")));
    const QByteArray bytes = exportBytes({});
    EXPECT_EQ(linesTagged(bytes, "5CLI"), 2);
    EXPECT_EQ(linesTagged(bytes, "5CTA"), 3);
    for (const char *tag : {"5OUT", "5TSE", "5TSM", "5TSO", "5CAR", "5FTC", "5FTD", "5FTM", "5FTN"})
        EXPECT_EQ(linesTagged(bytes, tag), 0) << tag;
}

TEST(ExchangeExportCheck, RefusesATargetNamedAfterTheYearAndAnEmptyChoice)
{
    struct Case {
        const char *target;
        ExportCheck check;
    };
    // A target is refused when its name has the year right before a .dat extension, in capitals or
    // not: empresa2005.dat is refused, while 2005b.dat, 2004.dat and datos2005.txt go on. An empty
    // target has a result of its own.
    const Case cases[] = {
        {"/home/u/2005.dat", ExportCheck::TargetNamedAfterYear},
        {"/home/u/2005.DAT", ExportCheck::TargetNamedAfterYear},
        {"/home/u/empresa2005.dat", ExportCheck::TargetNamedAfterYear},
        {"/home/u/2005b.dat", ExportCheck::Go},
        {"/home/u/2004.dat", ExportCheck::Go},
        {"/home/u/datos2005.txt", ExportCheck::Go},
        {"", ExportCheck::NoTarget},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkExport(QString::fromLatin1(c.target), QStringLiteral("2005"), {}), c.check) << c.target;
    EXPECT_EQ(checkExport(QStringLiteral("/home/u/x.dat"), QStringLiteral("2005"), {false, false, false, false}),
        ExportCheck::NothingChosen);
}

TEST(ExchangeHeader, NamesTheChoiceOnItsLastFourLines)
{
    const QByteArray all = headerBytes(facts(), {});
    // The literal is split after the bytes ed and f1 because a hex escape takes in every hex digit
    // that follows, and the next letter, a, is one. Choosing everything gives CNT ALL and leaves
    // the three DAT lines as dashes.
    EXPECT_EQ(all,
        QByteArray("INF 31/12/2008   23:05:09\r\nINF Ferreter\xed"
                   "a Pe\xf1"
                   "a\r\n"
                   "INF C:\\Velmora\\Kestlo\\LLibres\\12345678\\2008\\\r\nINF 12345678Z\r\nINF V5.0\r\n"
                   "CNT ALL\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n"));
    // A partial choice gives CNT PAR and then one DAT line each for the second, third and fourth
    // flag, in that fixed order, with dashes for a kind not chosen.
    EXPECT_TRUE(
        headerBytes(facts(), {false, false, true, false}).endsWith("CNT PAR\r\nDAT ---\r\nDAT PRO\r\nDAT ---\r\n"));
    EXPECT_TRUE(
        headerBytes(facts(), {false, true, false, true}).endsWith("CNT PAR\r\nDAT CLI\r\nDAT ---\r\nDAT PLC\r\n"));
}

TEST_F(PlainYearExport, AHeaderThatCannotBeWrittenStopsTheExport)
{
    addCustomers();
    const fs::path nowhere = testCompany.root() / "missing" / "datos.dat";
    // The parent folder does not exist, so the target cannot be opened; the export has to throw
    // and must not make the folder.
    EXPECT_THROW(exportYear(testCompany.yearContext(), nowhere, facts(), {}, {}), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

// The export copies most fields straight from the engine's bytes and sends the
// rest through a Value: both roads must give the same bytes for every kind of
// stored value, including those a field of its declared type does not hold.
TEST_F(PlainYearExport, StoredFieldsWriteTheSameBytesStraightOrThroughAValue)
{
    dao::Database db = open("gest.mdb");
    // SQLite takes a column's affinity from words in the declared type, so DATETIME TEXT keeps
    // text as it is. Affinity converts only what it can: 'x' stays text in an INTEGER column and
    // 25000.25 stays a real, which gives the cases their odd values.
    db.execute(QStringLiteral("CREATE TABLE Campos (n LONG INTEGER, m CURRENCY INTEGER, d DOUBLE, "
                              "t DATETIME TEXT, s TEXT(255), b BOOLEAN INTEGER)"));
    // One stored value and the bytes it must give at the column's width. In the Text form a CR or
    // LF becomes a blank; in the Concept form a CR LF becomes "$". A character that code page 1252
    // lacks is written as "?". The cut counts characters of the output, so '€uros' in 3 columns
    // gives the euro sign, u and r.
    struct Case {
        const char *field, *stored; // an SQL literal, as the engine keeps it
        Column column;
        QByteArray bytes;
        bool copied; // straight from the engine's bytes, no Value
    };
    // Amounts are stored in ten-thousandths: -2500 is -0,25. A double is rounded to the digits
    // that fit: 123456789012.345 in 15 columns gives 123456789012,35, and 9.96 in 2 gives 10. A
    // date takes 10 columns and 19 with its time, so at 15 the time is left out; midnight is left
    // out even at 20. An impossible date such as 2008-02-30 is written as blanks.
    const Case cases[] = {
        {"n", "-123", {6, "", Form::Whole}, "-123  ", true},
        {"n", "'x'", {3, "", Form::Whole}, "0  ", false},
        {"n", "7", {10, "", Form::Flag}, "Verdadero ", true},
        {"n", "NULL", {2, "", Form::FlagDigit}, "0 ", true},
        {"n", "NULL", {4, "", Form::Whole}, "    ", true},
        {"m", "-2500", {6, "", Form::Amount}, "-0,25 ", true},
        {"m", "25000.25", {6, "", Form::Amount}, "2,5   ", false},
        {"m", "12340000", {6, "", Form::Whole}, "1234  ", false},
        {"d", "2.5", {15, "", Form::Double}, QByteArray("2,5").leftJustified(15), true},
        {"d", "-0.05", {15, "", Form::Double}, QByteArray("-0,05").leftJustified(15), true},
        {"d", "1e-7", {15, "", Form::Double}, QByteArray("0,0000001").leftJustified(15), true},
        {"d", "16", {15, "", Form::Double}, QByteArray("16").leftJustified(15), true},
        {"d", "0.3333333333333333", {15, "", Form::Double}, "0,3333333333333", false},
        {"d", "123456789012.345", {15, "", Form::Double}, "123456789012,35", false},
        {"d", "9.96", {2, "", Form::Double}, "10", false},
        {"t", "'2008-02-29'", {10, "", Form::Date}, "29/02/2008", true},
        {"t", "'2008-02-29 13:05:09'", {20, "", Form::Date}, "29/02/2008 13:05:09 ", true},
        {"t", "'2008-02-29T13:05:09'", {19, "", Form::Date}, "29/02/2008 13:05:09", true},
        {"t", "'2008-02-29 13:05:09'", {15, "", Form::Date}, "29/02/2008     ", true},
        {"t", "'2008-02-29 00:00:00'", {20, "", Form::Date}, QByteArray("29/02/2008").leftJustified(20), true},
        {"t", "'29/02/2008'", {10, "", Form::Date}, "29/02/2008", false},
        {"t", "'2008-02-30'", {10, "", Form::Date}, "          ", false},
        {"s", "'Peña'", {6, "", Form::Text},
            "Pe\xf1"
            "a  ",
            true},
        {"s", "'€uros'", {3, "", Form::Text}, "\x80ur", false},
        {"s", "'ab😀'", {2, "", Form::Text}, "ab", true},
        {"s", "'a' || char(13, 10) || 'b' || char(10)", {6, "", Form::Text}, "a  b  ", true},
        {"s", "'Pago' || char(13, 10) || 'Ñandú' || char(13)", {12, "", Form::Concept},
            "Pago$\xd1"
            "and\xfa  ",
            true},
        {"s", "'abc' || char(13, 10) || 'd'", {4, "", Form::Concept}, "abc$", true},
        {"s", "char(133) || 'x'", {3, "", Form::Text}, "?x ", false},
        {"s", "CAST(X'C328' AS TEXT)", {3, "", Form::Text}, "?( ", false},
        {"s", "X'4142'", {3, "", Form::Text}, "AB ", false},
        {"b", "-1", {10, "", Form::Flag}, "Verdadero ", true},
        {"b", "0", {2, "", Form::FlagDigit}, "0 ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        db.execute(QStringLiteral("DELETE FROM Campos"));
        // The stored text goes into the SQL as it stands, not bound, so SQLite gives it the type
        // of the literal: X'4142' is a blob, 1e-7 a real. The DELETE before it leaves one row, so
        // the SELECT needs no condition.
        db.execute(QStringLiteral("INSERT INTO Campos (%1) VALUES (%2)")
                       .arg(QString::fromLatin1(c.field), QString::fromUtf8(c.stored)));
        dao::Statement st = db.prepare(QStringLiteral("SELECT %1 FROM Campos").arg(QString::fromLatin1(c.field)));
        ASSERT_TRUE(st.next());
        // Raw first, as the export reads: reading as text converts the engine's field.
        QByteArray straight(c.column.width, ' ');
        // A false result means that the value has to go through appendField(), and the buffer is
        // then not compared. The result itself is checked so that a change in which values are
        // copied straight does not go unnoticed.
        EXPECT_EQ(writeRawField(straight.data(), c.column, st.raw(0)), c.copied);
        if (c.copied) {
            EXPECT_EQ(straight, c.bytes);
        }
        QByteArray general;
        appendField(general, c.column, st.column(0), QString(), QStringLiteral("Campos"), QString());
        EXPECT_EQ(general, c.bytes);
    }
}

TEST_F(PlainYearExport, TheSinkWritesEveryByteInOrderAcrossItsBlocks)
{
    QByteArray expected;
    {
        LineSink sink(target());
        for (int i = 0; i < 40000; ++i) {
            const QByteArray line = QByteArray::number(i).rightJustified(70, '.');
            // writeLine() adds the CR LF itself; take() hands out room for 72 bytes, 70 of text
            // and 2 for the CR LF, which the caller fills before its next call. Mixing the two
            // shows that both keep one order in the file.
            if (i % 3 == 0) {
                sink.writeLine(line);
            } else {
                std::memcpy(sink.take(72), (line + "\r\n").constData(), 72);
            }
            expected += line + "\r\n";
        }
        // A piece larger than the buffer.
        const QByteArray big(3 << 20, 'x');
        std::memcpy(
            sink.take(static_cast<std::size_t>(big.size())), big.constData(), static_cast<std::size_t>(big.size()));
        // write() adds no line end, so the file ends in these three bytes. close() comes before
        // the file is read back, when every block has to be written out.
        sink.write("end");
        sink.close();
        expected += big + "end";
    }
    EXPECT_EQ(readFile(target()), expected);
}
