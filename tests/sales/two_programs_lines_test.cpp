// Two programs typing billing lines into one company at once, each a child
// process through the program's own functions: each saved invoice holds its
// own lines and no other's, clearing or reopening in one program leaves the
// other's lines, and the work of a program that died is swept.
#include "billing/document_save.h"
#include "sales/billing_lines.h"
#include "sales/invoice_save.h"

#include "platform/dao/database.h"
#include "store/billing_work.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using store::DbFile;
using text::Currency;
namespace fs = std::filesystem;

class TwoProgramsLines : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        billing::registerSaveRoutines();
        billing::Verifica_Numeracio(ctx(), 2008);
        // The clients the programs' invoices name.
        for (qint32 client : {1, 2})
            testsupport::keepCustomer(testCompany.yearDir(), client, QStringLiteral("Peña %1").arg(client));
    }
    void TearDown() override
    {
        shell::clearDocumentRoutines();
        CompanyTest::TearDown();
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }
    fs::path factFile() const { return store::dbFilePath(ctx(), DbFile::fact); }

    static sales::BillingLine line(const QString &concepto, int units)
    {
        sales::BillingLine l;
        l.fecha = text::Date(2008, 5, 6);
        l.concepto = concepto;
        l.unidades = Currency::fromUnits(1);
        l.pvp = l.importe = Currency::fromUnits(units);
        l.iva = Currency::fromUnits(21);
        l.Ejercicio = 2008;
        return l;
    }
    QStringList typed() const
    {
        QStringList out;
        for (const sales::BillingLine &l : sales::listLines(ctx()))
            out << l.concepto;
        return out;
    }
    // The lines the program has typed, saved as an invoice of client, its
    // total theirs, as the sales window's save does; then its window cleared.
    void saveTyped(qint32 client) const
    {
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {true, 2008, true};
        inv.data = text::Date(2008, 5, 6);
        inv.client = client;
        inv.nomClient = QStringLiteral("Peña %1").arg(client);
        for (const sales::BillingLine &l : sales::listLines(ctx()))
            inv.total += l.importe;
        inv.base[0] = inv.total;
        shell::DocumentToSave doc;
        doc.kind = shell::DocumentKind::Invoice;
        doc.client = client;
        doc.fecha = inv.data;
        sales::saveSalesEntry(ctx(), QStringLiteral("2008"), inv, doc);
        sales::emptyLines(ctx());
    }
    // Waits for a child and says whether it ended well.
    static bool finished(pid_t pid)
    {
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(TwoProgramsLines, EachSavedInvoiceHoldsItsOwnLinesAndItsTotalIsTheirs)
{
    constexpr int kPrograms = 2;
    constexpr int kInvoices = 4;
    // Program p, invoice i: 1 to 3 lines "Caña p.i.k", the program's client p + 1.
    const auto lines = [](int p, int i) { return 1 + (p + i) % 3; };
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0)
                _exit(4);
            try {
                sales::emptyLines(ctx()); // the window opened
                for (int i = 0; i < kInvoices; ++i) {
                    for (int k = 0; k < lines(p, i); ++k) {
                        sales::addLine(ctx(), line(QStringLiteral("Caña %1.%2.%3").arg(p).arg(i).arg(k), 10 + k));
                        usleep(2000); // the other program types meanwhile
                    }
                    saveTyped(p + 1);
                }
            } catch (...) {
                _exit(3);
            }
            store::closeBillingWork();
            _exit(0);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t pid : children)
        ASSERT_TRUE(finished(pid)) << "a program did not finish";

    dao::Database frasout = dao::Database::open(store::dbFilePath(ctx(), DbFile::FrasOUT));
    dao::Database fact = dao::Database::open(factFile());
    dao::Statement invoices
        = frasout.prepare(QStringLiteral("SELECT Ordre, Client, TOTAL FROM FrasOut ORDER BY Ordre"));
    dao::Statement detail = fact.prepare(QStringLiteral("SELECT concepto, importe, Client FROM detalle "
                                                        "WHERE FrasOut = ? AND Ejercicio = 2008 ORDER BY Id"));
    std::map<QString, int> seen; // "p.i": the invoices saved with its lines
    int count = 0;
    while (invoices.next()) {
        ++count;
        const qint64 ordre = invoices.column(0).toLong();
        const qint64 client = invoices.column(1).toLong();
        SCOPED_TRACE(ordre);
        QStringList concepts;
        Currency sum;
        detail.bind({dao::Value(ordre)});
        while (detail.next()) {
            concepts << detail.column(0).toString();
            sum += detail.column(1).toCurrency();
            EXPECT_EQ(detail.column(2).toLong(), client);
        }
        ASSERT_FALSE(concepts.isEmpty());
        // Every line of one program's one invoice, in the order typed, and none other.
        const QStringList key = concepts[0].mid(5).split(u'.');
        ASSERT_EQ(key.size(), 3);
        const int p = key[0].toInt(), i = key[1].toInt();
        EXPECT_EQ(client, p + 1);
        QStringList expected;
        for (int k = 0; k < lines(p, i); ++k)
            expected << QStringLiteral("Caña %1.%2.%3").arg(p).arg(i).arg(k);
        EXPECT_EQ(concepts, expected);
        EXPECT_EQ(sum, invoices.column(2).toCurrency());
        ++seen[key[0] + u'.' + key[1]];
    }
    EXPECT_EQ(count, kPrograms * kInvoices);
    EXPECT_EQ(seen.size(), std::size_t(kPrograms * kInvoices));
    for (const auto &[k, n] : seen)
        EXPECT_EQ(n, 1) << k.toStdString();
}

TEST_F(TwoProgramsLines, ClearingOrReopeningInOneProgramLeavesTheOthersLines)
{
    testsupport::BillingDocument saved;
    saved.Presupuesto = 3;
    saved.Fecha = text::Date(2008, 4, 1);
    testsupport::DocumentLine old;
    old.concepto = QStringLiteral("Presupuesto guardado");
    saved.lines.push_back(old);
    testsupport::addBillingDocument(testCompany.yearDir(), saved);

    // This program types two lines; another opens its window, types, clears
    // and reopens the quotation meanwhile.
    sales::addLine(ctx(), line(QStringLiteral("Tuerca"), 4));
    sales::addLine(ctx(), line(QStringLiteral("Muñeca"), 6));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        bool ok = false;
        try {
            const bool emptyAtStart = sales::listLines(ctx()).empty();
            sales::addLine(ctx(), line(QStringLiteral("Ajena"), 99));
            sales::emptyLines(ctx());
            dao::Database fact = dao::Database::open(factFile());
            const auto r = billing::reopenDocument(fact, 2008, shell::DocumentKind::Quotation, QStringLiteral("3"));
            ok = emptyAtStart && r && typed() == QStringList {QStringLiteral("Presupuesto guardado")};
        } catch (...) {
        }
        store::closeBillingWork();
        _exit(ok ? 0 : 3);
    }
    ASSERT_TRUE(finished(pid)) << "the other program saw lines not its own";
    EXPECT_EQ(typed(), (QStringList {QStringLiteral("Tuerca"), QStringLiteral("Muñeca")}));

    // Its save takes its own two lines.
    saveTyped(1);
    dao::Database fact = dao::Database::open(factFile());
    dao::Statement st = fact.prepare(QStringLiteral("SELECT concepto FROM detalle WHERE FrasOut > 0 ORDER BY Id"));
    QStringList concepts;
    while (st.next())
        concepts << st.column(0).toString();
    EXPECT_EQ(concepts, (QStringList {QStringLiteral("Tuerca"), QStringLiteral("Muñeca")}));
    EXPECT_TRUE(typed().isEmpty());
}

TEST_F(TwoProgramsLines, TheWorkOfAProgramThatDiedIsSweptByTheNextAndAClosedOnesIsGone)
{
    sales::addLine(ctx(), line(QStringLiteral("Propia"), 5));
    // Two programs type a line each, one after the other: the first is
    // killed, the second closes.
    std::vector<fs::path> files;
    for (bool killed : {true, false}) {
        int report[2], hold[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(hold), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(report[0]);
            close(hold[1]);
            std::string file;
            try {
                sales::addLine(ctx(), line(QStringLiteral("Suya"), 7));
                file = store::billingWorkFile(factFile()).value_or(fs::path()).string();
            } catch (...) {
            }
            const bool written = write(report[1], file.c_str(), file.size()) == ssize_t(file.size());
            close(report[1]);
            char c;
            if (read(hold[0], &c, 1) != 0)
                _exit(4);
            store::closeBillingWork();
            _exit(written ? 0 : 5);
        }
        close(report[1]);
        close(hold[0]);
        char buffer[4096];
        const ssize_t n = read(report[0], buffer, sizeof buffer);
        close(report[0]);
        ASSERT_GT(n, 0);
        const fs::path file(std::string(buffer, std::size_t(n)));
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(file != store::billingWorkFile(factFile()).value_or(fs::path()));
        if (killed)
            kill(pid, SIGKILL);
        close(hold[1]);
        if (killed) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(fs::exists(file)) << "the killed program's work should be left to sweep";
        } else {
            EXPECT_TRUE(finished(pid));
            EXPECT_FALSE(fs::exists(file)) << "a closed program left its work";
        }
        files.push_back(file);
    }
    // The next program to type lines swept the killed one's.
    EXPECT_FALSE(fs::exists(files[0]));
    // Never read as anyone's own: this program keeps its line alone.
    EXPECT_EQ(typed(), QStringList {QStringLiteral("Propia")});
}

} // namespace
