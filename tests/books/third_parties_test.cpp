// The declaration of operations with third parties: who is declared and with
// what amounts, the working table's refill and its failure, and the laid-out
// declaration.
#include "books/third_parties.h"

#include "books/journal.h"

#include "books_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "shell/settings/report_setup.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace bookstest;
using strings::str;
using text::Currency;
using text::Date;

namespace {

// Checks the yearly declaration of third parties at two points: the rows of the Terceros table and
// the text of the laid-out report. The fixture writes customers, suppliers and invoices straight
// into the year's files; the code under test then refills the journals and the table, and
// declared() reads the table back as values that can be compared and printed. The table keeps
// parties of any total, while the threshold shows in the layout, so a test of the amounts reads
// the table and a test of the threshold reads the lines. The company must exist before its year
// context is taken, and the context is taken again when the company is rebuilt.
struct Declared {
    QString Clave, nom, nif;
    Currency T1, T2, T3, T4, Total;
    // Comparing whole vectors of rows relies on this: a difference in any field, or in the order
    // of the rows, fails the test.
    friend bool operator==(const Declared &, const Declared &) = default;
};

// googletest finds this by argument lookup, so it has to stay in the namespace of Declared. A
// failed comparison then shows the rows as text, with the four quarters and the total, instead of
// raw bytes.
std::ostream &operator<<(std::ostream &os, const Declared &d)
{
    const auto a = [](const Currency &c) { return c.toPlainString().toStdString(); };
    return os << "{" << d.Clave.toStdString() << " '" << d.nom.toStdString() << "' '" << d.nif.toStdString() << "' "
              << a(d.T1) << "/" << a(d.T2) << "/" << a(d.T3) << "/" << a(d.T4) << " = " << a(d.Total) << "}";
}

class ThirdParties : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        // The invoices below are dated in 2024, so the company's year has to agree with them.
        o.year = QStringLiteral("2024");
        return o;
    }
    void SetUp() override
    {
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        // Taken after the base SetUp, since the context describes the company prepared there. The
        // report control is a member of this fixture, not the shared one, so nothing has to be
        // undone afterwards.
        year.year = testCompany.yearContext();
        year.Exercici = QStringLiteral("2024");
        year.NomEmpresa = QStringLiteral("Gestoría Peña");
    }
    qint32 customer(const char *name, const char *nif = "")
    {
        testsupport::Customer c;
        c.nom = QString::fromUtf8(name);
        c.NIF = QString::fromLatin1(nif);
        // The same address for every customer keeps the expected report lines predictable. The
        // returned key is what sale() stores in the invoice.
        c.direccio = QStringLiteral("Calle Mayor 1");
        c.poblacio = QStringLiteral("Lleida");
        c.cp = QStringLiteral("25001");
        c.provincia = QStringLiteral("Lleida");
        return testsupport::addCustomer(testCompany.yearDir(), c);
    }
    qint32 supplier(const char *name, const char *nif = "")
    {
        testsupport::Supplier s;
        // No address is given, so a supplier's printed line goes straight from the name to the
        // amounts.
        s.nom = QString::fromUtf8(name);
        s.nif = QString::fromLatin1(nif);
        return testsupport::addSupplier(testCompany.yearDir(), s);
    }
    // An issued invoice of that total; with a withholding or a classification when given.
    void sale(qint32 client, Date date, const char *total, const char *classification = "", bool withheld = false)
    {
        testsupport::IssuedInvoice i;
        i.data = date;
        i.Client = client;
        // Base and TOTAL both take the amount passed in, with no tax added although the rate is
        // 21. The figure given to sale() is thus the figure expected in the declaration.
        i.rates = {testsupport::SalesSlot {eur(total), eur("21"), {}, {}, {}}};
        i.TOTAL = eur(total);
        i.Clasificacion = QString::fromUtf8(classification);
        if (withheld) {
            i.BaseIRPF = eur(total);
            i.TipusIRPF = eur("15");
            // A fixed amount, not 15 percent of the base: the withheld cases need a withholding to
            // be present, and its size plays no part in what they expect.
            i.Retencio = eur("1");
        }
        testsupport::addIssuedInvoice(testCompany.yearDir(), i);
    }
    void purchase(qint32 supplier, Date date, const char *total, bool withheld = false)
    {
        testsupport::ReceivedInvoice r;
        r.data = date;
        r.Proveidor = supplier;
        r.rates = {testsupport::PurchaseSlot {eur(total), eur("21"), {}}};
        r.TOTAL = eur(total);
        if (withheld) {
            r.BaseIRPF = eur(total);
            r.TipusIRPF = eur("15");
            r.Retencio = eur("1");
        }
        testsupport::addReceivedInvoice(testCompany.yearDir(), r);
    }
    std::vector<Declared> declared()
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("LLibre.mdb"));
        // Codigo settles the order of two parties with the same name in one section, so the
        // comparison does not depend on how the rows were stored. Columns are read by position:
        // the three texts are 0 to 2 and the amounts 3 to 7.
        dao::Statement rs = db.prepare(QStringLiteral(
            "select Clave, nom, nif, T1, T2, T3, T4, Total from Terceros order by OrdenSeccion, nom, Codigo"));
        std::vector<Declared> out;
        while (rs.next()) {
            const auto c = [&](int i) { return rs.column(i).toCurrency(); };
            out.push_back({rs.column(0).toString(), rs.column(1).toString(), rs.column(2).toString(), c(3), c(4), c(5),
                c(6), c(7)});
        }
        return out;
    }

    report::Crystal control;
    books::BookYear year;
};

} // namespace

// Each party stands for one rule: every party is written, whatever its
// total, credit notes count, each side is summed apart, one NIF is one party,
// intra-community and withheld invoices stay out, and the quarter is the
// invoice date's.
TEST_F(ThirdParties, WhatEachPartyAddsUp)
{
    // One cent apart, at and just above the 3.005,06 threshold. Both are expected in the table,
    // which shows that the refill does not filter by amount.
    sale(customer("Exacto", "11111111H"), Date(2024, 5, 1), "3005,06");
    sale(customer("Justo", "22222222J"), Date(2024, 5, 1), "3005,07");
    const qint32 credit = customer("Abonado", "33333333P");
    // Both fall in the first quarter and the credit note is subtracted: 4000 - 1000 = 3000.
    sale(credit, Date(2024, 2, 1), "4000");
    sale(credit, Date(2024, 3, 1), "-1000");
    const qint32 both = customer("Mixto SL", "B44444444");
    // The same NIF as customer and as supplier gives two rows, 5000 under B and 1000 under A, not
    // one row of 6000 or 4000.
    sale(both, Date(2024, 7, 1), "5000");
    purchase(supplier("Mixto SL", "B44444444"), Date(2024, 7, 1), "1000");
    sale(customer("Uno SL", "B55555555"), Date(2024, 1, 10), "2000");
    // The NIF differs in case and has a trailing space, yet it counts as the one above. The result
    // is a single row under the name "Uno SL", with 2000 in the first quarter, 2000 in the fourth
    // and 4000 in all.
    sale(customer("Uno SL (tienda)", "b55555555 "), Date(2024, 10, 10), "2000");
    const qint32 intra = customer("Intra GmbH", "DE123");
    // The exclusion goes by invoice, not by customer: these 9000 stay out while the 1000 of the
    // next day, without the classification, are declared.
    sale(intra, Date(2024, 4, 1), "9000", "Factura Intracomunitaria");
    sale(intra, Date(2024, 4, 2), "1000");
    // The customer's one invoice is withheld, so no row at all is expected, not a row of zeros.
    // Profesional below checks the same for a supplier.
    sale(customer("Retenido", "66666666Q"), Date(2024, 4, 1), "9000", "", true);
    const qint32 quarters = customer("Trimestres", "77777777B");
    // The last day of March and the first of April fix the border between quarters: 2000 in T1 and
    // 1500 in T2.
    sale(quarters, Date(2024, 3, 31), "2000");
    sale(quarters, Date(2024, 4, 1), "1500");
    // An empty NIF identifies nobody, so these two must not be joined into one party of 8000.
    sale(customer("Sin NIF A"), Date(2024, 6, 1), "4000");
    sale(customer("Sin NIF B"), Date(2024, 6, 1), "4000");
    const qint32 big = supplier("Grande SA", "A88888888");
    purchase(big, Date(2024, 12, 31), "6000");
    purchase(supplier("Profesional", "99999999R"), Date(2024, 12, 31), "6000", true);

    // Called step by step here, journals first and the table last. The other tests use
    // prepareThirdPartyDeclaration, which needs no such calls before it.
    books::OMPLE_DIARI_Vendes(year.year);
    books::OMPLE_DIARI_Compres(year.year);
    books::fillThirdPartyTable(year.year);

    const Currency z;
    struct Want {
        const char *Clave, *nom, *nif;
        Currency T1, T2, T3, T4, Total;
    };
    // Customers (B) come before suppliers (A), and names are sorted within each section. Retenido
    // and Profesional are missing on purpose; an extra row would fail the comparison as much as a
    // wrong amount.
    const std::vector<Want> want {
        {"B", "Abonado", "33333333P", eur("3000"), z, z, z, eur("3000")},
        {"B", "Exacto", "11111111H", z, eur("3005,06"), z, z, eur("3005,06")},
        {"B", "Intra GmbH", "DE123", z, eur("1000"), z, z, eur("1000")},
        {"B", "Justo", "22222222J", z, eur("3005,07"), z, z, eur("3005,07")},
        {"B", "Mixto SL", "B44444444", z, z, eur("5000"), z, eur("5000")},
        {"B", "Sin NIF A", "", z, eur("4000"), z, z, eur("4000")},
        {"B", "Sin NIF B", "", z, eur("4000"), z, z, eur("4000")},
        {"B", "Trimestres", "77777777B", eur("2000"), eur("1500"), z, z, eur("3500")},
        {"B", "Uno SL", "B55555555", eur("2000"), z, z, eur("2000"), eur("4000")},
        {"A", "Grande SA", "A88888888", z, z, z, eur("6000"), eur("6000")},
        {"A", "Mixto SL", "B44444444", z, z, eur("1000"), z, eur("1000")},
    };
    std::vector<Declared> expected;
    for (const Want &w : want)
        expected.push_back({QString::fromLatin1(w.Clave), QString::fromLatin1(w.nom), QString::fromLatin1(w.nif), w.T1,
            w.T2, w.T3, w.T4, w.Total});
    EXPECT_EQ(declared(), expected);
}

TEST_F(ThirdParties, AYearWithoutInvoicesEmptiesTheJournalAndPrintsEmptySections)
{
    sale(customer("Justo", "22222222J"), Date(2024, 5, 1), "5000");
    purchase(supplier("Grande SA", "A88888888"), Date(2024, 5, 1), "5000");
    // A first run with invoices puts one customer and one supplier in the table. Without it, the
    // empty tables checked below would prove nothing about the second run clearing them.
    books::prepareThirdPartyDeclaration(control, year, Date(2024, 12, 31));
    ASSERT_EQ(declared().size(), 2u);

    execute(testCompany.yearFile("FrasOUT.mdb"), QStringLiteral("delete from FrasOut"));
    execute(testCompany.yearFile("FrasIN.mdb"), QStringLiteral("delete from FrasIN"));
    books::prepareThirdPartyDeclaration(control, year, Date(2024, 12, 31));
    EXPECT_TRUE(journalRows(testCompany.yearDir()).empty());
    EXPECT_TRUE(receivedRows(testCompany.yearDir()).empty());
    EXPECT_TRUE(declared().empty());
    const report::Document doc = control.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(doc.pages[0].contains(str(6135)));
    const QStringList lines = doc.pages[0].textLines();
    const QString all = lines.join(QLatin1Char('\n'));
    // Matches the whole line, so the section's heading is found and not its totals line, which
    // also begins with CLIENTES. When it is absent the index is -1, and the assertion stops the
    // test before mid() uses it.
    const auto from = lines.indexOf(QStringLiteral("CLIENTES"));
    ASSERT_GE(from, 0) << all.toStdString();
    const QString captions = QStringLiteral(
        "NIF | NOMBRE O RAZON SOCIAL | DOMICILIO | POBLACION | CP | PROVINCIA | 1T | 2T | 3T | 4T | Total");
    // A section without parties still prints its heading, captions and totals: a count of 0 and
    // five zero sums.
    const QStringList expected {QStringLiteral("CLIENTES"), captions,
        QStringLiteral("CLIENTES | 0 | 0,00 | 0,00 | 0,00 | 0,00 | 0,00"), QStringLiteral("PROVEEDORES"), captions,
        QStringLiteral("PROVEEDORES | 0 | 0,00 | 0,00 | 0,00 | 0,00 | 0,00"), QStringLiteral("> 3.005,06 €")};
    EXPECT_EQ(lines.mid(from, expected.size()), expected) << all.toStdString();
}

TEST_F(ThirdParties, AFailedRefillKeepsTheLastRowsAndThrows)
{
    sale(customer("Justo", "22222222J"), Date(2024, 5, 1), "5000");
    books::prepareThirdPartyDeclaration(control, year, Date(2024, 12, 31));
    // The register lacks a field the refill reads after it has emptied the
    // table: the emptying is undone with it.
    execute(testCompany.yearFile("gest.mdb"), QStringLiteral("alter table Clients rename column provincia to prov"));
    // Drops the report name set by the successful run. Otherwise the check below could not tell
    // whether the failed run had set up the report.
    control.reset();
    EXPECT_THROW(books::prepareThirdPartyDeclaration(control, year, Date(2024, 12, 31)), std::exception);
    EXPECT_TRUE(control.reportFileName().isEmpty());
    ASSERT_EQ(declared().size(), 1u);
    EXPECT_EQ(declared()[0].nom, QStringLiteral("Justo"));
}

TEST_F(ThirdParties, TheDeclarationLaidOutBySectionWithCountsAndSums)
{
    // Added before Abad but expected after it, since the lines are sorted by name. The customers'
    // totals add 5.000,00 in T2 and 3.100,50 in T4 to 8.100,50, with a count of 2.
    sale(customer("Zapatería Álvarez", "22222222J"), Date(2024, 5, 1), "5000");
    sale(customer("Abad", "11111111H"), Date(2024, 11, 1), "3100,50");
    purchase(supplier("L'Hortet SL", "B12345678"), Date(2024, 2, 1), "10000");
    books::prepareThirdPartyDeclaration(control, year, Date(2024, 12, 31));
    EXPECT_EQ(control.reportFileName(), QStringLiteral("500000.rpt"));
    // The report reads its tables from several files by position, so each slot has to point at the
    // file that holds its table: the working rows in LLibre.mdb, the others in Comptes.mdb and
    // gest.mdb.
    EXPECT_EQ(control.dataFile(0), testCompany.yearFile("Comptes.mdb"));
    EXPECT_EQ(control.dataFile(6), testCompany.yearFile("Comptes.mdb"));
    EXPECT_EQ(control.dataFile(7), testCompany.yearFile("LLibre.mdb"));
    EXPECT_EQ(control.dataFile(9), testCompany.yearFile("gest.mdb"));
    EXPECT_EQ(
        control.formula(1), QStringLiteral("tlbl_titulo= 'DECLARACION DE OPERACIONES CON TERCEROS - MODELO 347'"));
    EXPECT_EQ(control.formula(2), QStringLiteral("lbl_titulo_gral= 'CLIENTES  |  PROVEEDORES'"));
    EXPECT_EQ(control.formula(10), QStringLiteral("lbl_tit_provincia= 'PROVINCIA'"));
    EXPECT_EQ(control.formula(11), QStringLiteral("lbl_ejercicio= 'Ejercicio: 2024'"));

    const QStringList lines = control.layout().pages.at(0).textLines();
    const QString all = lines.join(QLatin1Char('\n'));
    const auto from = lines.indexOf(QStringLiteral("CLIENTES"));
    ASSERT_GE(from, 0) << all.toStdString();
    const QStringList expected {
        QStringLiteral("CLIENTES"),
        QStringLiteral(
            "NIF | NOMBRE O RAZON SOCIAL | DOMICILIO | POBLACION | CP | PROVINCIA | 1T | 2T | 3T | 4T | Total"),
        QStringLiteral(
            "11111111H | Abad | Calle Mayor 1 | Lleida | 25001 | Lleida | 0,00 | 0,00 | 0,00 | 3.100,50 | 3.100,50"),
        QStringLiteral("22222222J | Zapatería Álvarez | Calle Mayor 1 | Lleida | 25001 | Lleida | 0,00 | 5.000,00 | "
                       "0,00 | 0,00 | 5.000,00"),
        QStringLiteral("CLIENTES | 2 | 0,00 | 5.000,00 | 0,00 | 3.100,50 | 8.100,50"),
        QStringLiteral("PROVEEDORES"),
        QStringLiteral(
            "NIF | NOMBRE O RAZON SOCIAL | DOMICILIO | POBLACION | CP | PROVINCIA | 1T | 2T | 3T | 4T | Total"),
        QStringLiteral("B12345678 | L'Hortet SL | 10.000,00 | 0,00 | 0,00 | 0,00 | 10.000,00"),
        QStringLiteral("PROVEEDORES | 1 | 10.000,00 | 0,00 | 0,00 | 0,00 | 10.000,00"),
        QStringLiteral("> 3.005,06 €"),
    };
    EXPECT_EQ(lines.mid(from, expected.size()), expected) << all.toStdString();
}

// The threshold is in the year's currency: above 500.000 pesetas in a year
// kept in pesetas, above 3.005,06 euros otherwise; the same figures read in
// either currency, and the footer names the threshold in it.
TEST_F(ThirdParties, DeclaredAboveTheThresholdInTheYearsCurrency)
{
    struct Case {
        const char *Moneda;
        std::vector<const char *> declared; // the customers' totals, as the year shows amounts
        const char *zero, *sum, *footer;
    };
    // In euros 3005 falls short of 3.005,06 and the other five add up to 1.683.257,00. In pesetas
    // exactly 500000 is not above the threshold, which leaves 500001 + 600000 = 1.100.001. The
    // order is that of the names as text, so 80250 comes after 600000.
    const Case cases[] = {
        {"Euros", {"3.006,00", "500.000,00", "500.001,00", "600.000,00", "80.250,00"}, "0,00", "1.683.257,00",
            "> 3.005,06 €"},
        {"Ptes.", {"500.001", "600.000"}, "0", "1.100.001", "> 500.000 Ptes."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Moneda);
        testsupport::CompanyOptions o = companyOptions();
        o.newYear.currency = QString::fromLatin1(k.Moneda);
        // Each currency needs a company of its own, so it is built anew and the year context taken
        // again; the one from SetUp describes the earlier company.
        testCompany.build(o);
        year.year = testCompany.yearContext();
        for (const char *total : {"3005", "3006", "80250", "500000", "500001", "600000"}) {
            const QByteArray name = QByteArray("Cliente ") + total;
            // The total also serves as the NIF, which keeps the six customers from being joined as
            // one party. The name is held in a variable so that its characters stay valid during
            // the call.
            sale(customer(name.constData(), total), Date(2024, 5, 1), total);
        }
        shell::Neteja_Informe(control);
        books::prepareThirdPartyDeclaration(control, year, Date(2024, 12, 31));

        const QStringList lines = control.layout().pages.at(0).textLines();
        const QString all = lines.join(QLatin1Char('\n'));
        const auto from = lines.indexOf(QStringLiteral("CLIENTES"));
        ASSERT_GE(from, 0) << all.toStdString();
        const QString captions = QStringLiteral(
            "NIF | NOMBRE O RAZON SOCIAL | DOMICILIO | POBLACION | CP | PROVINCIA | 1T | 2T | 3T | 4T | Total");
        const QString zero = QLatin1String(k.zero);
        QStringList expected {QStringLiteral("CLIENTES"), captions};
        for (const char *shown : k.declared) {
            // Recovers the plain number used in the name and NIF from the amount as shown:
            // "3.006,00" loses its decimals and then its dots to give 3006. An amount in pesetas
            // has no comma, so "500.001" is kept whole and becomes 500001.
            const QString digits = QString::fromLatin1(shown).section(QLatin1Char(','), 0, 0).remove(QLatin1Char('.'));
            // Invoices are dated in May, so the amount goes in the second quarter and again in the
            // total, with zeros in the other three.
            expected << QStringLiteral(
                "%1 | Cliente %1 | Calle Mayor 1 | Lleida | 25001 | Lleida | %2 | %3 | %2 | %2 | %3")
                            .arg(digits, zero, QLatin1String(shown));
        }
        expected << QStringLiteral("CLIENTES | %1 | %2 | %3 | %2 | %2 | %3")
                        .arg(QString::number(k.declared.size()), zero, QLatin1String(k.sum))
                 << QStringLiteral("PROVEEDORES") << captions
                 << QStringLiteral("PROVEEDORES | 0 | %1 | %1 | %1 | %1 | %1").arg(zero) << QString::fromUtf8(k.footer);
        // Takes everything up to the end of the page, unlike the tests that cut to the expected
        // length: no line may follow the footer.
        EXPECT_EQ(lines.mid(from), expected) << all.toStdString();
    }
}

namespace {

class CatalanThirdParties : public ThirdParties {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        // Starts from the parent's options so that the year stays 2024 and the language is the one
        // difference.
        testsupport::CompanyOptions o = ThirdParties::companyOptions();
        o.language = QStringLiteral("cat");
        return o;
    }
};

} // namespace

// The Catalan title carries an apostrophe inside its formula's apostrophes.
TEST_F(CatalanThirdParties, TheTitleAndSectionsInTheInterfaceLanguage)
{
    purchase(supplier("Grande SA", "A88888888"), Date(2024, 5, 1), "5000");
    books::prepareThirdPartyDeclaration(control, year, Date(2024, 12, 31));
    const QStringList lines = control.layout().pages.at(0).textLines();
    const QString all = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("DECLARACIÓ D'OPERACIONS AMB TERCERS - MODEL 347"))) << all.toStdString();
    const auto from = lines.indexOf(QStringLiteral("CLIENTS"));
    ASSERT_GE(from, 0) << all.toStdString();
    // Skips the heading and the captions of the customers' section, empty here because there is
    // just a purchase. The three lines compared are its totals, the suppliers' heading and the
    // translated captions.
    EXPECT_EQ(lines.mid(from + 2, 3),
        (QStringList {QStringLiteral("CLIENTS | 0 | 0,00 | 0,00 | 0,00 | 0,00 | 0,00"), QStringLiteral("PROVEÏDORS"),
            QStringLiteral(
                "NIF | NOM O RAÓ SOCIAL | DOMICILI | POBLACIÓ | CP | PROVÍNCIA | 1T | 2T | 3T | 4T | Total")}))
        << all.toStdString();
}
