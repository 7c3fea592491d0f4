// The shared fixture: what each set of options builds, what tearing down
// leaves, and that every row helper writes the row it is given.
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/interface_settings.h"
#include "shell/common/state.h"
#include "shell/settings/settings_files.h"

#include <functional>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The rows of a query, fields joined by "|".
QStringList rows(const fs::path &file, const QString &sql)
{
    // The database object is a local, so it lasts for this one query and each call opens the file
    // afresh.
    dao::Database db = dao::Database::open(file);
    QStringList out;
    for (dao::Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << rs.field(i).toString();
        // Fields keep the order of the SELECT list, so a row of 1, P and 30 becomes "1|P|30". The
        // expected strings in the tests depend on that order.
        out << fields.join(u'|');
    }
    return out;
}

// One TestCompany is built again for each case and checked in three places: the files on disk, the
// program state in shell::app(), and the interface settings. The last part rebuilds twice more to
// look at seeded rows rather than at file names.
TEST(TestCompany, TheOptionsReachTheFilesAndTheProgramState)
{
    struct Case {
        const char *name;
        CompanyOptions options;
        // A folder may be listed as well as a file, since fs::exists accepts both: "bkp" and
        // "2008" are folders.
        std::vector<const char *> present, absent; // relative to the company folder
    };
    CompanyOptions modules;
    modules.treasury = modules.billing = modules.intraCommunity = true;
    modules.language = QStringLiteral("cat");
    CompanyOptions created;
    created.stage = YearStage::Created;
    CompanyOptions companyOnly;
    companyOnly.stage = YearStage::None;
    companyOnly.nif = QStringLiteral("B7654321X");
    // The order matters, as each build follows the one before in the same root. The opened case
    // leaves Supl.mdb and a bkp folder, and the later "created" case expects neither, so it also
    // shows that a rebuild starts from nothing.
    const std::vector<Case> cases = {
        {"opened, modules off", {}, {"2008/Supl.mdb", "bkp/copia_v4/2008/gest.mdb", "2008.DAT"},
            {"2008/tesorer.mdb", "cartera.mdb", "fact.mdb"}},
        {"modules on, Catalan", modules, {"2008/tesorer.mdb", "cartera.mdb", "fact.mdb"}, {}},
        {"created", created, {"2008/gest.mdb", "2008/Comptes.mdb"}, {"2008/Supl.mdb", "bkp"}},
        {"company only", companyOnly, {"B7654321.Dat", "tesorer.cfg", "intra.cfg", "fact_mod.cfg"}, {"2008"}},
    };
    TestCompany company;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyOptions &o = c.options;
        company.build(o);
        const shell::OpenCompany &open = shell::app().company;
        const bool withYear = o.stage != YearStage::None;
        // The folder takes the first eight characters of the NIF: "B7654321X" gives B7654321.EMP.
        // The full NIF is still expected in NIFEmpresa below.
        EXPECT_EQ(company.companyDir(), company.dataRoot() / (o.nif.left(8) + QStringLiteral(".EMP")).toStdString());
        EXPECT_EQ(company.yearDir(), withYear ? company.companyDir() / "2008" : fs::path());
        // The whole list is compared, so an entry surviving from an earlier case's company would
        // fail here.
        EXPECT_EQ(
            shell::readCompanyList(company.dataRoot()), (std::vector<shell::CompanyEntry> {{o.name, o.nif.left(8)}}));
        EXPECT_EQ(open.yearOpen, withYear);
        // DirExercici has two meanings: the year's folder while a year is open, the company's own
        // folder while none is.
        EXPECT_EQ(open.DirExercici, withYear ? company.yearDir() : company.companyDir());
        EXPECT_EQ(shell::app().year.Exercici, withYear ? QStringLiteral("2008") : QString());
        EXPECT_EQ(open.NIFEmpresa, o.nif);
        EXPECT_EQ(open.TresoreriaActiva, o.treasury);
        EXPECT_EQ(open.FacturacioActiva, o.billing);
        EXPECT_EQ(open.IntracomunitariaActiva, o.intraCommunity);
        EXPECT_EQ(shell::readSwitchFile(company.companyFile("intra.cfg")), o.intraCommunity);
        EXPECT_EQ(strings::interfaceSettings().Idioma, o.language);
        EXPECT_EQ(shell::app().folders.shipped, company.programDir());
        // The user folder is made by the build, but nothing of the build may be written into it.
        EXPECT_TRUE(fs::is_empty(company.userDir()));
        for (const char *f : c.present)
            EXPECT_TRUE(fs::exists(company.companyDir() / f)) << f;
        for (const char *f : c.absent)
            EXPECT_FALSE(fs::exists(company.companyDir() / f)) << f;
    }
    // The seeds of the treasury set-up came in the interface language of the build.
    company.build(modules);
    EXPECT_EQ(rows(company.yearFile("tesorer.mdb"), QStringLiteral("SELECT entidad FROM entidades")),
        QStringList {QStringLiteral("Caixa efectiu")});
    // The year's accounts come from the program folder's chart, or none at all.
    const QString chart = QStringLiteral("SELECT count(*) > 0 FROM Compres");
    // The query yields 1 or 0 for rows or no rows, so the check holds whatever the number of
    // accounts in the shipped chart.
    EXPECT_EQ(rows(company.yearFile("Comptes.mdb"), chart), QStringList {QStringLiteral("1")});
    CompanyOptions noChart;
    noChart.chartTemplates = false;
    company.build(noChart);
    EXPECT_EQ(rows(company.yearFile("Comptes.mdb"), chart), QStringList {QStringLiteral("0")});
}

// Covers both ways a build ends: an explicit tearDown, after which the same object can build
// again, and destruction while still built.
TEST(TestCompany, TearingDownLeavesNothingAndTheFoldersAsTheyWere)
{
    // These paths are never opened. They only have to differ from the folders a build sets, so
    // that a missing restore shows.
    const shell::ProgramFolders before {"/somewhere/program", "/somewhere/user"};
    shell::app().folders = before;
    // Declared outside the block because it is needed after the company that owned the folder is
    // gone.
    fs::path root;
    {
        TestCompany company;
        root = company.root();
        company.build();
        company.tearDown();
        // tearDown empties the root but keeps it. The root itself goes only with the TestCompany,
        // as checked after the block.
        EXPECT_TRUE(fs::is_empty(root));
        EXPECT_TRUE(shell::app().company.DirExercici.empty());
        EXPECT_FALSE(shell::app().company.yearOpen);
        EXPECT_EQ(shell::app().folders.shipped, before.shipped);
        EXPECT_EQ(shell::app().folders.user, before.user);
        CompanyOptions catalan;
        catalan.language = QStringLiteral("cat");
        company.build(catalan);
    } // destroyed while built
    EXPECT_FALSE(fs::exists(root));
    // The second build was Catalan, so reading "esp" here shows that the destructor reset the
    // language too.
    EXPECT_EQ(strings::interfaceSettings().Idioma, QStringLiteral("esp"));
    EXPECT_EQ(shell::app().folders.shipped, before.shipped);
    // The program state is shared by the tests of one process, so the made-up folders are not left
    // for the next one.
    shell::app().folders = {};
}

// Each case adds one row through a helper, then reads it back with plain SQL. The queries also
// name columns the case left unset, which pins the helpers' defaults.
TEST(TestRows, EachHelperWritesItsRow)
{
    TestCompany company;
    CompanyOptions o;
    o.treasury = o.billing = true;
    company.build(o);
    const fs::path year = company.yearDir();
    // Amounts are typed with a decimal comma and read back with a point: "0,4" comes out as 0.4.
    const auto money = [](const char *typed) { return Currency::parse(QString::fromLatin1(typed)); };

    struct Case {
        const char *what;
        // Kept as a function so the row is written inside the loop, under its own trace, and not
        // while the table of cases is built.
        std::function<qint32()> add;
        // The key the helper must return: 1 for the first row of an empty table, or the number the
        // case chose itself.
        qint32 key;
        fs::path file;
        const char *query;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"issued invoice",
            [&] {
                // The rates are counted from 0 and the columns from 1, so rates[2] lands in Base3.
                // TOTAL is worked out by the helper: 100 + 16 + 4 + 10 + 0.4 - 15 = 115.4, the
                // retention being taken off. The apostrophe in the name must survive the writing.
                IssuedInvoice r;
                r.data = Date(2008, 3, 4);
                r.Client = 7;
                r.NomClient = QStringLiteral("L'Àncora");
                r.rates[0] = {money("100"), money("16"), money("16"), money("4"), money("4")};
                r.rates[2] = {money("10"), money("4"), money("0,4"), {}, {}};
                r.Retencio = money("15");
                return addIssuedInvoice(year, r);
            },
            1, year / "FrasOUT.mdb",
            "SELECT Ordre, data, Client, NomClient, Base1, TIva1, Iva1, TRE1, RE1, Base3, Iva3, Retencio, TOTAL, "
            "Grup FROM FrasOut",
            {QStringLiteral("1|2008-03-04|7|L'Àncora|100|16|16|4|4|10|0.4|15|115.4|70")}},
        {"received invoice",
            [&] {
                // Ordre is given here, so 12 is both stored and returned. TOTAL is 50 + 2.25 + 3 =
                // 55.25. The supplier 1, the paid flag -1 and the period 1T are defaults.
                ReceivedInvoice r;
                r.Ordre = 12;
                r.rates[3] = {money("50"), money("4,5"), money("2,25")};
                r.Exempta = money("3");
                return addReceivedInvoice(year, r);
            },
            12, year / "FrasIN.mdb",
            "SELECT Ordre, Proveidor, Base4, TipusIva4, Iva4, Exempta, TOTAL, Pagada, Periode FROM FrasIN",
            {QStringLiteral("12|1|50|4.5|2.25|3|55.25|-1|1T")}},
        {"provision of funds",
            [&] {
                // Only the letter is set; the helper supplies the matching name, Provisión, in
                // NomTipus.
                Disbursement r;
                r.Tipus = QStringLiteral("P");
                r.TOTAL = money("30");
                return addDisbursement(year, r);
            },
            1, year / "Supl.mdb", "SELECT Ordre, Tipus, NomTipus, TOTAL FROM Suplidos",
            {QStringLiteral("1|P|Provisión|30")}},
        {"movement",
            [&] {
                Movement r;
                r.cliente = 3;
                r.D = money("121");
                return addMovement(year, r);
            },
            1, year / "tesorer.mdb", "SELECT Id, entidad, cliente, D, H FROM movimientos",
            {QStringLiteral("1|1|3|121|0")}},
        {"receivable",
            [&] {
                // The helper is given the year's folder, yet the row goes to a database of the
                // company folder, where Ejercicio tells the years apart.
                PortfolioRow r;
                r.cliente = 3;
                r.Total = money("80");
                return addPortfolioRow(year, r);
            },
            1, company.companyFile("cartera.mdb"),
            "SELECT Id, cliente, In_Out, Ejercicio, Total, Borrador FROM cartera",
            {QStringLiteral("1|3|Out|2008|80|n")}},
        {"billing document",
            [&] {
                // One document with two lines gives two joined rows, the header fields repeated in
                // both. The second line sets only its text, so it shows the defaults of 1 unit and
                // an amount of 0.
                BillingDocument r;
                r.Client = 3;
                r.Albaran = 5;
                r.lines = {{QStringLiteral("Tornillos"), 2, money("1,5"), 0, money("1,5"), money("3"), 16},
                    {QStringLiteral("Tuercas")}};
                return addBillingDocument(year, r);
            },
            1, company.companyFile("fact.mdb"),
            "SELECT d.Id, d.Client, d.Albaran, d.Ejercicio, l.concepto, l.unidades, l.importe FROM documentos d "
            "JOIN detalle l ON l.Albaran = d.Albaran AND l.Client = d.Client AND l.Ejercicio = d.Ejercicio "
            "ORDER BY l.Id",
            {QStringLiteral("1|3|5|2008|Tornillos|2|3"), QStringLiteral("1|3|5|2008|Tuercas|1|0")}},
        {"customer",
            [&] {
                // The postcode is text: as a number, "08500" would lose its leading zero.
                Customer r;
                r.nom = QStringLiteral("Serveis Vall");
                r.cp = QStringLiteral("08500");
                r.saldo = money("12,5");
                return addCustomer(year, r);
            },
            1, year / "gest.mdb", "SELECT client, nom, cp, RE, saldo FROM Clients",
            {QStringLiteral("1|Serveis Vall|08500|0|12.5")}},
        {"supplier",
            [&] {
                // A true flag is stored as -1, which is what the query reads back.
                Supplier r;
                r.Retencio = true;
                return addSupplier(year, r);
            },
            1, year / "gest.mdb", "SELECT proveidor, nom, Retencio, saldo FROM Proveidors",
            {QStringLiteral("1|Proveedor|-1|0")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The helper has to run before the query, which reads what it wrote. Expectations rather
        // than assertions let the remaining helpers be tried after one fails.
        EXPECT_EQ(c.add(), c.key);
        EXPECT_EQ(rows(c.file, QString::fromLatin1(c.query)), c.expected);
    }
}

} // namespace
