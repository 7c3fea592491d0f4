/*
 * Checks the statement against a real treasury file. Genera_Extracte writes one account's
 * movements into movimientos_extracto with a running balance, and the filter and page tests read
 * that table, so movements have to be added before the rebuild. The detail and reopening tests
 * need no rebuild, as they go to a movement by its Id. The print tests add a report control and
 * check its formulas and its laid-out page.
 */
#include "bank_statement_fixture.h"

#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "tests/support/test_rows.h"

namespace {

using namespace treasurytest;
using treasury::Genera_Extracte;
using treasury::ReopenKind;

// The movement of 1 March is added second but comes first, so Id order alone would not pass. The
// balance goes 1000 - 30.5 = 969.5, + 100 = 1069.5, - 20 = 1049.5; the two of 5 March follow their
// Ids.
TEST_F(StatementTest, BalanceRunsFromTheAccountsOwnOpeningBalanceInDateThenIdOrder)
{
    const qint32 other = addBank(QStringLiteral("Caja chica"));
    setOpening(other, "5");
    const qint32 late = movement(Date(2008, 3, 5), "Ingreso", "100", "0");
    const qint32 early = movement(Date(2008, 3, 1), "Comisión", "0", "30,5");
    const qint32 sameDay = movement(Date(2008, 3, 5), "Pago", "0", "20");
    testsupport::Movement elsewhere;
    elsewhere.data = Date(2008, 2, 1);
    elsewhere.entidad = other;
    elsewhere.D = amount("999");
    testsupport::addMovement(yearDir(), elsewhere);

    ASSERT_TRUE(Genera_Extracte(ctx(), bank));
    const auto id = [](qint32 n) { return std::to_string(n); };
    EXPECT_EQ(statement(),
        std::vector<std::string>({id(early) + "|2008-03-01|Comisión||0|30.5|969.5",
            id(late) + "|2008-03-05|Ingreso||100|0|1069.5", id(sameDay) + "|2008-03-05|Pago||0|20|1049.5"}));

    // The other account's statement replaces this one, from its own balance.
    ASSERT_TRUE(Genera_Extracte(ctx(), other));
    // Id 4 is the fourth movement added in this test, and its balance is 5 + 999 = 1004.
    EXPECT_EQ(statement(), std::vector<std::string>({"4|2008-02-01|||999|0|1004"}));

    // An account without movements leaves the table empty.
    const qint32 idle = addBank(QStringLiteral("Sin uso"));
    // The answer is still true, as the account exists; false is kept for an account whose row is
    // missing.
    ASSERT_TRUE(Genera_Extracte(ctx(), idle));
    EXPECT_TRUE(statement().empty());
}

// Each case is dated a day after the one before and the statement is rebuilt after it, so the row
// under test is the last.
TEST_F(StatementTest, CounterpartByOriginWithApostrophesKept)
{
    const qint32 nadal = client("L'Hospitalet S.A.");
    const qint32 prov = supplier("Ferros d'Osona");
    const qint32 socios = addOther(QStringLiteral("Socios"));
    const qint32 prestamo = addOther(QStringLiteral("Préstamo"));
    const qint32 caja = addBank(QStringLiteral("Caja"));

    struct Case {
        const char *what;
        std::function<void()> add;
        std::string contrapartida;
    };
    // In entry, the first two accounts after the amount are the side shown under Haber and the
    // last two the side under Debe, as the detail test's texts show. An other account on either
    // side becomes the bank's counterpart; a transfer between two banks names none.
    const Case cases[] = {
        {"client",
            [&] {
                movement(Date(2008, 1, 2), "Cobro d'una factura", "10", "0", [&](auto &m) {
                    m.cliente = nadal;
                    m.FrasOut = 1;
                });
            },
            "L'Hospitalet S.A."},
        {"supplier", [&] { movement(Date(2008, 1, 3), "Pago", "0", "10", [&](auto &m) { m.proveedor = prov; }); },
            "Ferros d'Osona"},
        {"client no longer in the register",
            [&] { movement(Date(2008, 1, 4), "Cobro", "10", "0", [](auto &m) { m.cliente = 999; }); }, ""},
        {"other account entering", [&] { save(entry(Date(2008, 1, 5), "Reintegro", "10", bank, 0, 0, socios)); },
            "Socios"},
        {"other account leaving", [&] { save(entry(Date(2008, 1, 6), "Préstamo", "10", 0, prestamo, bank, 0)); },
            "Préstamo"},
        {"transfer", [&] { save(entry(Date(2008, 1, 7), "Traspaso", "10", bank, 0, caja, 0)); }, ""},
        {"none", [&] { movement(Date(2008, 1, 8), "Ajuste", "1", "0"); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.add();
        ASSERT_TRUE(Genera_Extracte(ctx(), bank));
        const std::vector<std::string> rowsNow = statement();
        ASSERT_FALSE(rowsNow.empty());
        const QStringList last = QString::fromStdString(rowsNow.back()).split(QLatin1Char('|'));
        EXPECT_EQ(last.value(3).toStdString(), c.contrapartida);
    }
    EXPECT_EQ(QString::fromStdString(statement().front()).split(QLatin1Char('|')).value(2),
        QStringLiteral("Cobro d'una factura"));
    // Client 999 has no row in the register, so a join demanding a match would leave six rows
    // instead of seven.
    EXPECT_EQ(statement().size(), std::size(cases)); // no row dropped

    // An entry whose two sides are other accounts names the entering one.
    save(entry(Date(2008, 1, 9), "Cruce", "10", 0, prestamo, 0, socios));
    // The movement is written directly into the bank and tied to its entry by Otros, which takes
    // the entry's asiento.
    dao::Database db = dao::Database::open(tesorer());
    testsupport::writeByHand(db,
        QStringLiteral("INSERT INTO movimientos (data, entidad, Otros, concepto, D) "
                       "SELECT data, ?, asiento, concepto, Importe FROM otros_movimientos WHERE concepto = 'Cruce'"),
        {bank});
    ASSERT_TRUE(Genera_Extracte(ctx(), bank));
    EXPECT_EQ(QString::fromStdString(statement().back()).split(QLatin1Char('|')).value(3), QStringLiteral("Socios"));
}

TEST_F(StatementTest, AFailedRebuildKeepsThePreviousStatement)
{
    movement(Date(2008, 1, 2), "Primero", "10", "0");
    ASSERT_TRUE(Genera_Extracte(ctx(), bank));
    const std::vector<std::string> before = statement();
    ASSERT_EQ(before.size(), 1u);

    movement(Date(2008, 1, 3), "Segundo", "5", "0");
    {
        // The block closes this connection before the rebuild starts. Refusing only Segundo lets
        // the rebuild clear the table and write Primero before failing, so an unchanged table
        // means that all of it was undone.
        dao::Database db = dao::Database::open(tesorer());
        db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON movimientos_extracto "
                                  "WHEN NEW.concepto = 'Segundo' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    EXPECT_THROW(Genera_Extracte(ctx(), bank), dao::Error);
    EXPECT_EQ(statement(), before);

    // An account whose row is gone builds nothing.
    EXPECT_FALSE(Genera_Extracte(ctx(), 4711));
    // An account without movements empties the table; a missing one leaves it alone.
    EXPECT_EQ(statement(), before);
}

// A bound on the first or last day of the filter's year adds no condition, so a whole year gives
// no date text. One remaining bound gives >= or <=, and two give between.
TEST_F(StatementTest, StoredQueryDateConditionsKeepTheStoredBalances)
{
    treasury::StatementFilter f;
    f.year = 2008;
    f.account = bank;
    struct Case {
        Date start, end;
        const char *condition;
    };
    const Case cases[] = {
        {Date(2008, 1, 1), Date(2008, 12, 31), ""},
        {Date(2008, 3, 1), Date(2008, 12, 31), " And data >='2008-03-01'"},
        {Date(2008, 1, 1), Date(2008, 6, 30), " And data <='2008-06-30'"},
        {Date(2008, 3, 1), Date(2008, 6, 30), " And data between '2008-03-01' And '2008-06-30'"},
    };
    for (const Case &c : cases) {
        f.start = c.start;
        f.end = c.end;
        EXPECT_EQ(treasury::statementQueryText(f),
            QStringLiteral("select * from movimientos_extracto  where entidad = %1%2 order by data asc, Id asc")
                .arg(bank)
                .arg(QLatin1String(c.condition)));
    }

    movement(Date(2008, 2, 10), "Febrero", "100", "0");
    movement(Date(2008, 3, 1), "Marzo", "0", "50");
    movement(Date(2008, 7, 1), "Julio", "1", "0");
    ASSERT_TRUE(Genera_Extracte(ctx(), bank));
    f.start = Date(2008, 3, 1);
    f.end = Date(2008, 6, 30);
    const std::vector<treasury::StatementRow> shown = treasury::readStatement(ctx(), f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].concepto, QStringLiteral("Marzo"));
    // The rebuild counts the whole account, 1000 + 100 - 50 = 1050, and the dates apply only when
    // reading. Counting from the first row shown would give 950.
    EXPECT_EQ(shown[0].S, amount("1050"));
}

// In the client and supplier cases, money in puts the bank under Debe and money out puts it under
// Haber, with the other party opposite. Movements saved through an entry take their accounts from
// the entry's two sides instead.
TEST_F(StatementTest, DetailShowsTheEntryBehindEachKindOfMovement)
{
    const qint32 cli = client("Ana Ruiz");
    const qint32 prov = supplier("Hierros SL");
    const qint32 socios = addOther(QStringLiteral("Socios"));
    const qint32 caja = addBank(QStringLiteral("Caja"));
    const auto n = [](qint32 v) { return std::to_string(v); };
    const std::string b = n(bank);
    // Those cases get no movement Id from save, so the newest movement is taken as the highest Id.
    const auto lastId = [this] {
        return static_cast<qint32>(
            dao::Database::open(tesorer()).scalar(QStringLiteral("SELECT max(Id) FROM movimientos")).toLong());
    };

    struct Case {
        const char *what;
        std::function<qint32()> add;
        std::vector<std::string> expected; // Debe, CuentaDebe, CuentaHaber, Haber, Descripcio
    };
    // An account's text joins its name to a prefix and its Id: 57 for a bank, 430 for a client,
    // 400 for a supplier, 170 for an other account. The returned receipt is the collection with
    // its sides swapped, because 100 leaves the bank.
    const Case cases[] = {
        {"collection",
            [&] { return movement(Date(2008, 4, 2), "Cobro F-1", "100", "0", [&](auto &m) { m.cliente = cli; }); },
            {"100,00", "(57." + b + ")  Banco Norte", "Ana Ruiz  (430." + n(cli) + ")", "100,00", "Cobro F-1"}},
        {"payment",
            [&] { return movement(Date(2008, 4, 3), "Pago", "0", "40,5", [&](auto &m) { m.proveedor = prov; }); },
            {"40,50", "Hierros SL  (400." + n(prov) + ")", "(57." + b + ")  Banco Norte", "40,50", "Pago"}},
        {"returned receipt",
            [&] { return movement(Date(2008, 4, 4), "Devuelto", "0", "100", [&](auto &m) { m.cliente = cli; }); },
            {"100,00", "Ana Ruiz  (430." + n(cli) + ")", "(57." + b + ")  Banco Norte", "100,00", "Devuelto"}},
        {"other movement",
            [&] {
                save(entry(Date(2008, 4, 5), "Aportación", "250", bank, 0, 0, socios));
                return lastId();
            },
            {"250,00", "Socios  (170." + n(socios) + ")", "Banco Norte  (57." + b + ")", "250,00", "Aportación"}},
        {"transfer",
            [&] {
                save(entry(Date(2008, 4, 6), "Traspaso", "20", bank, 0, caja, 0));
                return lastId();
            },
            {"20,00", "Caja  (57." + n(caja) + ")", "Banco Norte  (57." + b + ")", "20,00", "Traspaso"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 id = c.add();
        const std::optional<treasury::MovementDetail> d = treasury::movementDetail(ctx(), id);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->ID, QString::number(id));
        EXPECT_EQ(d->Fecha.isEmpty(), false);
        const std::vector<std::string> got {d->Debe.toStdString(), d->CuentaDebe.toStdString(),
            d->CuentaHaber.toStdString(), d->Haber.toStdString(), d->Descripcio.toStdString()};
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_FALSE(treasury::movementDetail(ctx(), 4711));

    // The currency sets the decimals: 1500 reads 1.500 here and would read 1.500,00 in Euros.
    // TearDown restores the shared setting.
    shell::app().year.Moneda = QStringLiteral("Ptes.");
    const qint32 whole = movement(Date(2008, 4, 7), "Cobro", "1500", "0", [&](auto &m) { m.cliente = cli; });
    EXPECT_EQ(treasury::movementDetail(ctx(), whole)->Debe, QStringLiteral("1.500"));
}

TEST_F(StatementTest, ReopeningGoesByTheFirstOriginThatApplies)
{
    struct Case {
        const char *what;
        std::function<void(testsupport::Movement &)> origin;
        ReopenKind kind;
        qint32 number;
    };
    // A client alone does not settle the kind: with FrasOut it gives an invoice, with Supl a
    // disbursement. The invoice kind leaves the number at 0 although FrasOut or FrasIn is 8. None
    // of these numbers needs a row of its own.
    const Case cases[] = {
        {"invoice collection",
            [](auto &m) {
                m.cliente = 3;
                m.FrasOut = 8;
            },
            ReopenKind::Invoice, 0},
        {"invoice payment",
            [](auto &m) {
                m.proveedor = 2;
                m.FrasIn = 8;
            },
            ReopenKind::Invoice, 0},
        {"provision of funds",
            [](auto &m) {
                m.cliente = 3;
                m.Supl = 12;
            },
            ReopenKind::Disbursement, 12},
        {"other movement", [](auto &m) { m.Otros = 5; }, ReopenKind::OtherMovement, 5},
        {"no origin", [](auto &) {}, ReopenKind::None, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 id = movement(Date(2008, 5, 1), "x", "1", "0", c.origin);
        const std::optional<treasury::ReopenTarget> t = treasury::reopenTarget(ctx(), id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->number, c.number);
    }
    EXPECT_FALSE(treasury::reopenTarget(ctx(), 4711));
}

class StatementPrintTest : public StatementTest {
protected:
    // The report measures the texts that wrap in their fonts, which needs the application.
    static void SetUpTestSuite() { forms::test::ensureApplication(); }
    void SetUp() override
    {
        StatementTest::SetUp();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
    }
    void prepare(const QString &balance)
    {
        // A test may prepare the same control twice, so formulas of the earlier call are cleared
        // first.
        control.reset();
        treasury::StatementPrint p;
        p.NomEmpresa = QStringLiteral("Velmora SL");
        p.account = QStringLiteral("CAJA");
        p.openingBalance = balance;
        p.today = Date(2026, 12, 12);
        treasury::prepareStatementPrint(control, ctx(), p);
    }
    report::Crystal control;
};

TEST_F(StatementPrintTest, FormulasInBothLanguages)
{
    struct Language {
        const char *code;
        int base;
        std::vector<const char *> formulas; // slots 0 to 9
    };
    const Language languages[] = {
        {"esp", 20000,
            {"Nom= 'Velmora SL'", "lbl_titulo= 'Consulta extracto de cuentas: CAJA'", "lbl_fecha= '12/12/2026'",
                "lbl_tit_ordre= 'ID'", "lbl_tit_fecha= 'FECHA'", "lbl_tit_concepto= 'CONCEPTO'",
                "lbl_tit_entradas= 'ENTRADAS'", "lbl_tit_salidas= 'SALIDAS'", "lbl_tit_saldo= 'SALDO'",
                "lbl_saldo= '1.000,00'"}},
        {"cat", 10000,
            {"Nom= 'Velmora SL'", "lbl_titulo= 'Consulta d'extracte de comptes: CAJA'", "lbl_fecha= '12/12/2026'",
                "lbl_tit_ordre= 'ID'", "lbl_tit_fecha= 'DATA'", "lbl_tit_concepto= 'CONCEPTE'",
                "lbl_tit_entradas= 'ENTRADES'", "lbl_tit_salidas= 'SORTIDES'", "lbl_tit_saldo= 'SALDO'",
                "lbl_saldo= '1.000,00'"}},
    };
    for (const Language &lang : languages) {
        SCOPED_TRACE(lang.code);
        // The language must be in place before prepare, which puts the translated labels into the
        // formulas.
        strings::interfaceSettings() = {QLatin1String(lang.code), lang.base};
        prepare(QStringLiteral("1.000,00"));
        EXPECT_EQ(control.reportFileName(), QStringLiteral("extracto"));
        EXPECT_EQ(control.dataFile(0), tesorer());
        for (int slot = 0; slot < static_cast<int>(lang.formulas.size()); ++slot)
            EXPECT_EQ(control.formula(slot), QString::fromUtf8(lang.formulas[slot])) << "slot " << slot;
        EXPECT_EQ(control.formula(10), QString());
    }
    // The checks in the loop do not end the test when they fail, so the shared settings are put
    // back even then.
    strings::interfaceSettings() = {QStringLiteral("esp"), 20000};
}

TEST_F(StatementPrintTest, PagesHoldTheRangesRowsWithTheirTotals)
{
    movement(Date(2008, 2, 10), "Febrero", "100", "0");
    movement(Date(2008, 3, 1), "Marzo", "0", "50");
    movement(Date(2008, 4, 1), "Abril", "20,5", "0");
    movement(Date(2008, 7, 1), "Julio", "1", "0");
    ASSERT_TRUE(Genera_Extracte(ctx(), bank));
    treasury::StatementFilter f {2008, bank, Date(2008, 3, 1), Date(2008, 6, 30)};
    // The result goes unused but the call is needed: the print data carries no dates, so the
    // report takes its range from what this read leaves behind.
    treasury::readStatement(ctx(), f);
    prepare(QStringLiteral("1.000,00"));
    const report::Document doc = control.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList lines = doc.pages[0].textLines();
    const qsizetype from = lines.indexOf(QStringLiteral("Saldo Inicial... | 1.000,00"));
    ASSERT_GE(from, 0) << doc.toText().toStdString();
    // An empty amount leaves no field in the line, so Marzo's 50,00 is money out and Abril's 20,50
    // money in.
    const QStringList expected {
        QStringLiteral("Saldo Inicial... | 1.000,00"),
        QStringLiteral("2 | 01/03/2008 | Marzo | 50,00 | 1.050,00"),
        QStringLiteral("3 | 01/04/2008 | Abril | 20,50 | 1.070,50"),
        QStringLiteral("Total | 20,50 | 50,00 | 1.070,50"),
    };
    EXPECT_EQ(lines.mid(from, expected.size()), expected) << doc.toText().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("ID | FECHA | CONCEPTO | CONTRAPARTIDA | ENTRADAS | SALIDAS | SALDO")))
        << doc.toText().toStdString();
}

} // namespace
