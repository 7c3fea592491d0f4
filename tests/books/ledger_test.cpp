// The ledger table: opening rows, invoices and movements per party, the
// running balance, the texts stored as typed, and a rebuild that either
// completes or leaves the table as it was.
#include "books/ledger.h"

#include "books_fixture.h"

#include "platform/dao/database.h"
#include "sales/invoice_save.h"
#include "shell/common/lookups.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QVariant>

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace bookstest;
using text::Currency;
using text::Date;

namespace {

// Rebuilds the ledger table mayor from opening balances, invoices and treasury movements, and
// compares its rows. The fixture's helpers store the sources, clients() or suppliers() rebuilds
// the table for one side, and rows() reads it back in printing order. A rebuild replaces what the
// table held, so the rows of one side must be read before the other side is built. The later tests
// add a second year with other client numbers, and a child process that is held up in mid-rebuild
// while the parent saves invoices.
struct LedgerRow {
    Date data;
    qint64 cuenta;
    QString nombrecuenta, contrapartida, documento;
    Currency D, H, saldo;
    friend bool operator==(const LedgerRow &, const LedgerRow &) = default;
};

// Lets GoogleTest print a row in words when a comparison fails. It has to stay in the namespace of
// LedgerRow, where argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &os, const LedgerRow &r)
{
    return os << "{" << r.data.toDisplay().toStdString() << " " << r.cuenta << " '" << r.nombrecuenta.toStdString()
              << "' '" << r.contrapartida.toStdString() << "' '" << r.documento.toStdString() << "' D "
              << r.D.toPlainString().toStdString() << " H " << r.H.toPlainString().toStdString() << " saldo "
              << r.saldo.toPlainString().toStdString() << "}";
}

class Ledger : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.year = QStringLiteral("2024");
        o.treasury = true;
        return o;
    }
    void SetUp() override
    {
        // The base class goes first, since the lookup below needs the company's folder. A failed
        // assertion here keeps GoogleTest from running the test body.
        CompanyTest::SetUp();
        cash = shell::Nom_Entitat(1, testCompany.yearDir());
        ASSERT_FALSE(cash.isEmpty());
    }
    // mayor in the order the ledger prints it.
    std::vector<LedgerRow> rows()
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("tesorer.mdb"));
        // Id settles the order of rows with the same party and date; the test with five movements
        // on one day relies on it to match rows to cases.
        dao::Statement rs = db.prepare(QStringLiteral("select data, cuenta, nombrecuenta, contrapartida, documento, D, "
                                                      "H, saldo from mayor order by cuenta, data, Id"));
        std::vector<LedgerRow> out;
        while (rs.next())
            out.push_back({rs.column(0).toDate(), rs.column(1).toLong(), rs.column(2).toString(),
                rs.column(3).toString(), rs.column(4).toString(), rs.column(5).toCurrency(), rs.column(6).toCurrency(),
                rs.column(7).toCurrency()});
        return out;
    }
    qint32 customer(const char *name, const char *balance)
    {
        testsupport::Customer c;
        c.nom = QString::fromUtf8(name);
        c.saldo = eur(balance);
        return testsupport::addCustomer(testCompany.yearDir(), c);
    }
    qint32 supplier(const char *name, const char *balance)
    {
        testsupport::Supplier s;
        s.nom = QString::fromUtf8(name);
        s.saldo = eur(balance);
        return testsupport::addSupplier(testCompany.yearDir(), s);
    }
    void sale(qint32 client, const char *name, Date date, const char *number, const char *total)
    {
        testsupport::IssuedInvoice f;
        f.Client = client;
        f.NomClient = QString::fromUtf8(name);
        f.data = date;
        f.Descripcio = QString::fromUtf8(number);
        f.TOTAL = eur(total);
        testsupport::addIssuedInvoice(testCompany.yearDir(), f);
    }
    void purchase(qint32 supplier, const char *name, Date date, const char *number, const char *total)
    {
        testsupport::ReceivedInvoice f;
        f.Proveidor = supplier;
        f.NomProveidor = QString::fromUtf8(name);
        f.data = date;
        f.descripcio = QString::fromUtf8(number);
        // Group, account and account name together form the contrapartida of a purchase, here
        // "62.3 - Reparaciones".
        f.Grup = 62;
        f.Compte = 3;
        f.NomCompte = QStringLiteral("Reparaciones");
        f.TOTAL = eur(total);
        testsupport::addReceivedInvoice(testCompany.yearDir(), f);
    }
    // One of client and supplier is 0, which marks the movement as belonging to the other side. in
    // and out are seen from the cash account, so money in from a client ends up in H of the
    // client's ledger.
    void movement(qint32 client, qint32 supplier, Date date, const char *concepto, const char *in, const char *out)
    {
        testsupport::Movement m;
        m.data = date;
        m.cliente = client;
        m.proveedor = supplier;
        m.concepto = QString::fromUtf8(concepto);
        m.D = eur(in);
        m.H = eur(out);
        testsupport::addMovement(testCompany.yearDir(), m);
    }
    // An empty party stands for all clients, a number for that one alone.
    void clients(books::Party party = {}) { books::OMPLE_MAJOR_Clients(testCompany.yearContext(), 2024, party); }
    void suppliers(books::Party party = {}) { books::OMPLE_MAJOR_Proveidors(testCompany.yearContext(), 2024, party); }

    QString cash;
};

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST_F(Ledger, AClientsRowsCarryTheRunningBalanceAndTheirTextsAsTyped)
{
    const qint32 c = customer("L'Hostal Ñandú", "50");
    sale(c, "L'Hostal Ñandú", Date(2024, 3, 1), "A-1", "121");
    movement(c, 0, Date(2024, 3, 20), "Cobro d'abril", "121", "0");
    clients();
    // The balance adds D and takes off H: 50 + 121 = 171, then 171 - 121 = 50. The apostrophes in
    // the name and the concept must come through neither doubled nor cut.
    const std::vector<LedgerRow> expected {
        {Date(2024, 1, 1), c, u("L'Hostal Ñandú"), u("-"), u("Saldo inicial ..."), {}, {}, eur("50")},
        {Date(2024, 3, 1), c, u("L'Hostal Ñandú"), u("700.1 - Ventas"), u("N/fra. A-1"), eur("121"), {}, eur("171")},
        {Date(2024, 3, 20), c, u("L'Hostal Ñandú"), u("57.1 - ") + cash, u("Pag. Cobro d'abril"), {}, eur("121"),
            eur("50")},
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(Ledger, MovementsSwapSidesAndOnlyAClientRefundKeepsItsConcept)
{
    const qint32 c = customer("Cliente", "0");
    const qint32 s = supplier("Proveedor", "0");
    struct Case {
        bool client;
        const char *concepto, *in, *out;
        const char *document, *D, *H;
    };
    // The refund text counts only for a client and only with a capital D: the lower-case one and
    // the supplier's both get "Pag. " in front.
    const Case cases[] {
        {true, "Cobro factura", "100", "0", "Pag. Cobro factura", "0", "100"},
        {true, "Devolución factura 3", "0", "30", "Devolución factura 3", "30", "0"},
        {true, "devolución factura 4", "0", "40", "Pag. devolución factura 4", "40", "0"},
        {false, "Pago factura", "0", "100", "Pag. Pago factura", "100", "0"},
        {false, "Devolución compra", "25", "0", "Pag. Devolución compra", "0", "25"},
    };
    for (const Case &k : cases)
        movement(k.client ? c : 0, k.client ? 0 : s, Date(2024, 5, 2), k.concepto, k.in, k.out);
    // The client rows are copied out here because suppliers() replaces them in the table.
    clients();
    std::vector<LedgerRow> got = rows();
    suppliers();
    const std::vector<LedgerRow> supplierRows = rows();
    // Skips the supplier's opening row. With the client's removed as well, 4 + 3 rows become the 5
    // of the cases, in their order.
    got.insert(got.end(), supplierRows.begin() + 1, supplierRows.end());
    got.erase(got.begin()); // the client's opening row
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].documento, u(cases[i].document)) << i;
        EXPECT_EQ(got[i].D, eur(cases[i].D)) << i;
        EXPECT_EQ(got[i].H, eur(cases[i].H)) << i;
    }
}

TEST_F(Ledger, ACreditNoteLowersTheBalanceAndAnUnregisteredPartyStartsFromZero)
{
    const qint32 c = customer("Cliente", "10");
    sale(c, "Cliente", Date(2024, 2, 1), "A-1", "100");
    sale(c, "Cliente", Date(2024, 2, 5), "R-1", "-40");
    sale(99, "Antiguo", Date(2024, 2, 3), "A-2", "30");
    movement(99, 0, Date(2024, 2, 4), "Cobro", "20", "0");
    clients();
    std::vector<Currency> balances;
    for (const LedgerRow &r : rows())
        balances.push_back(r.saldo);
    // The registered client runs 10, 110, 70, with the credit note of -40 staying in D. Party 99
    // has no opening row, so it starts at its invoice with 30 and falls to 10 after the collection
    // of 20.
    EXPECT_EQ(balances, (std::vector<Currency> {eur("10"), eur("110"), eur("70"), eur("30"), eur("10")}));
    EXPECT_EQ(rows().at(3).nombrecuenta, u("Antiguo"));
    EXPECT_EQ(rows().at(4).nombrecuenta, QString()); // named from the register, where it is not
}

TEST_F(Ledger, OnePartyOrAllAndOneSideAtATime)
{
    const qint32 a = customer("Ana", "1");
    const qint32 b = customer("Bea", "2");
    sale(a, "Ana", Date(2024, 4, 1), "A-1", "10");
    sale(b, "Bea", Date(2024, 4, 1), "A-2", "20");
    movement(b, 0, Date(2024, 4, 2), "Cobro", "20", "0");
    const qint32 s = supplier("Sum, S.L.", "7");
    purchase(s, "Sum, S.L.", Date(2024, 4, 3), "F/77", "-12");

    clients();
    // Two opening rows, two invoices and one collection.
    EXPECT_EQ(rows().size(), 5u);
    clients(b);
    // Asking for one party also clears the other's rows: three are left of five, and Bea ends at 2
    // + 20 - 20 = 2.
    std::vector<LedgerRow> one = rows();
    ASSERT_EQ(one.size(), 3u);
    for (const LedgerRow &r : one)
        EXPECT_EQ(r.cuenta, b);
    EXPECT_EQ(one.back().saldo, eur("2"));

    suppliers();
    // A negative purchase stays in H with its sign, so the balance rises: 7 - (-12) = 19. Its
    // document is the bare number, without the prefix a sale gets.
    const std::vector<LedgerRow> expected {
        {Date(2024, 1, 1), s, u("Sum, S.L."), u("-"), u("Saldo inicial ..."), {}, {}, eur("7")},
        {Date(2024, 4, 3), s, u("Sum, S.L."), u("62.3 - Reparaciones"), u("F/77"), {}, eur("-12"), eur("19")},
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(Ledger, AFortyCharacterNumberFitsTheDocument)
{
    const qint32 c = customer("Cliente", "0");
    const QString number(40, QLatin1Char('9'));
    // The temporary byte array lives until the end of the full expression, so the pointer holds
    // for the whole call.
    sale(c, "Cliente", Date(2024, 6, 1), number.toUtf8().constData(), "1");
    movement(c, 0, Date(2024, 6, 2), QString(40, QLatin1Char('x')).toUtf8().constData(), "1", "0");
    clients();
    ASSERT_EQ(rows().size(), 3u);
    // The prefix comes on top of the 40 characters, which makes 47 here and 45 for the movement;
    // neither may be cut.
    EXPECT_EQ(rows().at(1).documento, QStringLiteral("N/fra. ") + number);
    EXPECT_EQ(rows().at(2).documento, QStringLiteral("Pag. ") + QString(40, QLatin1Char('x')));
}

TEST_F(Ledger, AFailedRebuildLeavesTheLastLedgerWhole)
{
    const qint32 c = customer("Cliente", "5");
    sale(c, "Cliente", Date(2024, 6, 1), "A-1", "1");
    clients();
    const std::vector<LedgerRow> before = rows();
    // Without this table the rebuild cannot read its movements and must fail. rows() reads mayor
    // alone, so the comparison still works afterwards.
    execute(testCompany.yearFile("tesorer.mdb"), QStringLiteral("drop table movimientos"));
    EXPECT_THROW(clients(), dao::Error);
    EXPECT_EQ(rows(), before);
}

// 2025's register numbers 2024's clients the other way round: its 1 is
// Martí, its 2 Àngels. 2025 collects Àngels' 2024 invoice: the movement is
// Àngels' in 2025's ledger, under her 2025 number, never Martí's; with
// 2024's folder away it is nobody's there, named as of 2024.
TEST_F(Ledger, AMovementOfAnotherYearsInvoiceIsThePartyItsOwnYearNames)
{
    // The order of these two calls matters: the rest of the test uses the literal numbers 1 for
    // Àngels and 2 for Martí in 2024.
    customer("Àngels", "0");
    customer("Martí", "0");
    sale(1, "Àngels", Date(2024, 11, 1), "A-1/24", "100");
    const store::YearContext y2025 = testCompany.openAnotherYear(QStringLiteral("2025"));
    testsupport::forgetWhoIsWho(y2025.yearDir);
    execute(y2025.yearDir / "gest.mdb",
        QStringLiteral("UPDATE Clients SET nom = CASE client WHEN 1 THEN 'Martí' ELSE 'Àngels' END"));
    testsupport::Movement m;
    m.data = Date(2025, 2, 1);
    m.cliente = 1;
    m.FrasOut = 1;
    // Ejercicio makes the difference: client 1 is to be read in 2024's register, where it is
    // Àngels, and then found by name in 2025's, where she is 2.
    m.Ejercicio = QStringLiteral("2024");
    m.concepto = QStringLiteral("N/Fra. A-1/24");
    m.D = eur("100");
    testsupport::addMovement(y2025.yearDir, m);
    // cuenta|nombrecuenta|documento of 2025's ledger.
    const auto ledger = [&](books::Party party) {
        books::OMPLE_MAJOR_Clients(y2025, 2025, party);
        std::vector<std::string> out;
        dao::Database db = dao::Database::open(y2025.yearDir / "tesorer.mdb");
        // coalesce shows a row without a party as 0. SQLite sorts nulls first, so such a row leads
        // the list.
        for (dao::Statement st = db.prepare(QStringLiteral(
                 "SELECT coalesce(cuenta, 0), nombrecuenta, documento FROM mayor ORDER BY cuenta, data, Id"));
             st.next();)
            out.push_back((st.column(0).toString() + QLatin1Char('|') + st.column(1).toString() + QLatin1Char('|')
                + st.column(2).toString())
                              .toStdString());
        return out;
    };
    const std::string martiOpens = "1|Martí|Saldo inicial ...", angelsOpens = "2|Àngels|Saldo inicial ...";
    EXPECT_EQ(ledger(2), (std::vector<std::string> {angelsOpens, "2|Àngels|Pag. N/Fra. A-1/24"}));
    // The movement itself says client 1, yet it must not appear under 2025's number 1.
    EXPECT_EQ(ledger(1), std::vector<std::string> {martiOpens});
    EXPECT_EQ(ledger({}), (std::vector<std::string> {martiOpens, angelsOpens, "2|Àngels|Pag. N/Fra. A-1/24"}));

    // With the folder renamed, 2024's register is out of reach. Asking for party 2 then gives her
    // opening row alone, while the ledger of all parties still lists the movement, named by number
    // and year.
    std::filesystem::rename(testCompany.yearDir(), testCompany.companyDir() / "2024 fuera");
    EXPECT_EQ(ledger(2), std::vector<std::string> {angelsOpens});
    EXPECT_EQ(ledger({}),
        (std::vector<std::string> {"0|cliente nº 1 del ejercicio 2024|Pag. N/Fra. A-1/24", martiOpens, angelsOpens}));
}

namespace {

// In a child process: the statement that works out the running balances
// first tells the parent it is there and waits, as over a very large year.
int g_reachedFd = -1;
// SQLite calls this as a statement starts to run, with the prepared statement as the third
// argument.
int pauseAtBalances(unsigned, void *, void *stmt, void *)
{
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
    // Recognises the statement by a piece of its text. If the rebuild's SQL is reworded, no byte
    // is sent, the parent reads end of file and the test fails at its check of heldUp.
    if (sql && std::strstr(sql, "SET saldo = w.s")) {
        if (write(g_reachedFd, "x", 1) != 1)
            _exit(4);
        // The parent's five saves have to finish within this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    return 0;
}
// Has the form of an SQLite extension entry point, so that it can be run on connections the
// rebuild opens by itself and sets the trace there.
int slowBalances(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, pauseAtBalances, nullptr);
    return SQLITE_OK;
}

} // namespace

// A rebuild held up in its long part holds none of its sources: another
// program's saves of invoices with their collections go on meanwhile, each
// within its wait, and the ledger shows the sources at one moment.
TEST_F(Ledger, SavesGoOnBesideARebuildHeldUpInItsLongPart)
{
    const qint32 c = customer("Distribuciones Núñez", "0");
    sale(c, "Distribuciones Núñez", Date(2024, 1, 2), "A-1", "10");
    // One big client holding every invoice of the year: the first one copied.
    constexpr int kInvoices = 3000;
    {
        // Opened in a block of its own, so the connection is closed before fork(); an SQLite
        // connection must not be carried into a child process.
        dao::Database db = dao::Database::open(testCompany.yearFile("FrasOUT.mdb"));
        QStringList columns;
        dao::Statement info = db.prepare(QStringLiteral("select name from pragma_table_info('FrasOut')"));
        // Ordre is left out, so the copies do not take over the first invoice's value.
        while (info.next())
            if (const QString name = info.column(0).toString(); name != QLatin1String("Ordre"))
                columns << name;
        QStringList copied = columns;
        // The anchored pattern swaps the Descripcio column alone for an expression, which numbers
        // the copies B-2, B-3 and so on. Both lists keep the same length and order, as the insert
        // needs.
        copied.replaceInStrings(QRegularExpression(QStringLiteral("^Descripcio$")), QStringLiteral("'B-' || i"));
        // The recursion runs from 2 to 3000 and so adds 2999 rows to the single one there, which
        // makes kInvoices in all.
        testsupport::writeByHand(db,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO FrasOut (%1) SELECT %2 FROM FrasOut, n")
                .arg(columns.join(QLatin1Char(',')), copied.join(QLatin1Char(','))),
            {kInvoices});
    }
    const store::YearContext ctx = testCompany.yearContext();
    // Opens a new connection for each call, so parent and child can both use it. The pattern tells
    // invoices ("N/fra.") from collections ("Pag.").
    const auto count = [&](const char *like) {
        return dao::Database::open(testCompany.yearFile("tesorer.mdb"))
            .scalar(QStringLiteral("select count(*) from mayor where cuenta = ? and documento like ?"),
                {c, QString::fromLatin1(like)})
            .toLong();
    };

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        g_reachedFd = pipeFds[1];
        // Registered after fork(), so it acts on connections the child opens from here on and
        // leaves the parent's saves without a pause.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(slowBalances));
        int code = 0;
        try {
            books::OMPLE_MAJOR_Clients(ctx, 2024, c);
            // The invoices saved meanwhile are not in it, nor their collections.
            if (count("N/fra.%") != kInvoices || count("Pag.%") != 0)
                code = 5;
        } catch (...) {
            code = 3;
        }
        // Ends the child at once. Returning would let it run the rest of the test and the
        // fixture's clean-up on files the parent is still using.
        _exit(code);
    }
    // The parent must give up its copy of the write end. Otherwise read() would wait forever if
    // the child ended without writing; now it returns 0 and heldUp is false.
    close(pipeFds[1]);
    char reached = 0;
    const bool heldUp = read(pipeFds[0], &reached, 1) == 1;
    close(pipeFds[0]);

    const int before = dao::busyTimeout();
    // Well below the pause of 1500 ms, so a save blocked by the rebuild fails instead of waiting
    // until the pause is over.
    dao::setBusyTimeout(300);
    int saved = 0;
    for (int i = 0; heldUp && i < 5; ++i) {
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {false, 0, true};
        inv.data = Date(2024, 5, 1 + i);
        inv.client = c;
        inv.nomClient = u("Distribuciones Núñez");
        inv.total = Currency::fromUnits(100 + i);
        inv.base[0] = inv.total;
        // Makes the save write a collection along with the invoice; the last count expects one per
        // save.
        inv.treasury = true;
        inv.entidad = 1;
        try {
            sales::saveIssuedInvoice(ctx, QStringLiteral("2024"), inv);
            ++saved;
        } catch (const dao::Error &e) {
            // Records the failure without leaving the test, so the timeout is still restored and
            // the child still waited for.
            ADD_FAILURE() << e.what();
        }
    }
    dao::setBusyTimeout(before);
    int status = 0;
    // 0 means the child is still running, so the saves fell within the pause. Had it ended
    // already, this call would fill in status and the next one would find no child and leave
    // status alone.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the saves did not fall while the rebuild was held up";
    waitpid(child, &status, 0);
    // The assertions wait until the child has been collected, as a failed one leaves the test at
    // once.
    ASSERT_TRUE(heldUp);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the rebuild failed; 5: the ledger mixed two moments";
    EXPECT_EQ(saved, 5);
    // The next rebuild holds every save.
    clients(c);
    // 3000 invoices and the 5 saved ones, each of the latter with its collection.
    EXPECT_EQ(count("N/fra.%"), kInvoices + saved);
    EXPECT_EQ(count("Pag.%"), saved);
}

TEST(LedgerParty, AListsItemDataOrNone)
{
    // An empty item and a text that is no number both mean no party, which a rebuild takes as all
    // of them; "x" must not become party 0.
    EXPECT_EQ(books::partyFromItemData(QVariant(qint32(12))), books::Party(12));
    EXPECT_EQ(books::partyFromItemData(QVariant()), books::Party());
    EXPECT_EQ(books::partyFromItemData(QVariant(QStringLiteral("x"))), books::Party());
}
