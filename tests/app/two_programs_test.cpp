// Two or more programs on one fiscal year at once, each a child process saving
// through the program's own save functions: every entry gets its own number,
// none is lost, a failure is reported, a modification afterwards writes its
// one row; and a backup taken meanwhile holds every invoice with its
// treasury row and no journal.
#include "billing/document_save.h"
#include "purchases/disbursements.h"
#include "purchases/purchase_save.h"
#include "sales/invoice_save.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/companies/invoice_as_read.h"
#include "treasury/other_movements.h"

#include "platform/dao/database.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <array>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using store::DbFile;
using text::Currency;
namespace fs = std::filesystem;

// Unscoped on purpose: the values index the Tally arrays and kKindNames and serve as loop bounds,
// so the names below must keep this order and KindCount must stay last.
enum Kind { Issued, Received, Disbursed, Other, Document, KindCount };
const char *const kKindNames[]
    = {"issued invoice", "received invoice", "disbursement", "other movement", "delivery note"};

// Crosses from child to parent as raw bytes through a pipe, so it must stay trivially copyable: a
// string, vector or pointer in here would mean nothing in the other process.
struct Tally {
    std::array<int, KindCount> saved {}, failed {};
};

// A forked child inherits this fixture as SetUp left it, so parent and children all work on the
// same company folder through ctx().
class TwoProgramsTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        return o;
    }
    void SetUp() override
    {
        // The base goes first: the calls below need the company folder and its year context.
        CompanyTest::SetUp();
        billing::registerSaveRoutines();
        billing::Verifica_Numeracio(ctx(), 2008);
        // Each program's client and supplier.
        for (qint32 party = 1; party <= 3; ++party) {
            // Party numbers start at 1 and program numbers at 0, so program p uses party p + 1:
            // program 0 saves for party 1, named "Cliente 0". invoice(), document() and saveAll()
            // build the same pairs.
            testsupport::keepCustomer(testCompany.yearDir(), party, QStringLiteral("Cliente %1").arg(party - 1));
            testsupport::keepSupplier(testCompany.yearDir(), party, QStringLiteral("Proveedor %1").arg(party - 1));
        }
    }
    void TearDown() override
    {
        shell::clearDocumentRoutines();
        CompanyTest::TearDown();
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }
    // Opens the database file at each call, so the parent reads what the children left on disk and
    // holds no connection across a fork.
    qint64 scalar(DbFile f, const char *sql) const
    {
        return dao::Database::open(store::dbFilePath(ctx(), f)).scalar(QString::fromUtf8(sql)).toLong();
    }

    static sales::IssuedInvoice invoice(int program, int i)
    {
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {true, 2008, true};
        // Wraps within 28 days, so any i gives a valid day of May: 0 gives the 1st, 27 the 28th,
        // and 28 the 1st again.
        inv.data = text::Date(2008, 5, 1 + i % 28);
        inv.client = program + 1;
        inv.nomClient = QStringLiteral("Cliente %1").arg(program);
        inv.total = Currency::fromUnits(100 + i);
        inv.base[0] = inv.total;
        inv.treasury = true;
        inv.entidad = i % 2; // every other one collected, the others left receivable
        return inv;
    }
    static shell::DocumentToSave document(shell::DocumentKind kind, int program)
    {
        shell::DocumentToSave doc;
        doc.kind = kind;
        doc.client = program + 1;
        doc.fecha = text::Date(2008, 5, 2);
        return doc;
    }

    // One program's saves, kind after kind, each failure counted.
    Tally saveAll(int program, int rounds) const
    {
        Tally t;
        // A save counts as saved only once it has returned. An exception counts as failed and the
        // rounds go on, so saved plus failed equals the rounds for each kind.
        const auto attempt = [&t](Kind k, const auto &save) {
            try {
                save();
                ++t.saved[k];
            } catch (const std::exception &) {
                ++t.failed[k];
            }
        };
        // The kinds alternate within a round instead of running in blocks, so the programs keep
        // meeting on different database files. Three programs of ten rounds make 30 saves of each
        // kind.
        for (int i = 0; i < rounds; ++i) {
            attempt(Issued, [&] {
                sales::saveSalesEntry(ctx(), QStringLiteral("2008"), invoice(program, i),
                    document(shell::DocumentKind::Invoice, program));
            });
            attempt(Received, [&] {
                purchases::PurchaseRecord r;
                r.data = text::Date(2008, 6, 3);
                r.Proveidor = program + 1;
                r.NomProveidor = QStringLiteral("Proveedor %1").arg(program);
                r.number = QStringLiteral("-");
                r.TOTAL = Currency::fromUnits(50 + i);
                r.Vencimiento = text::Date(2008, 7, 3);
                purchases::SaveSettings settings;
                settings.treasury = true;
                settings.Exercici = QStringLiteral("2008");
                purchases::savePurchase(ctx(), settings, r);
            });
            attempt(Disbursed, [&] {
                purchases::Disbursement d;
                d.data = text::Date(2008, 6, 4);
                d.Proveidor = program + 1;
                d.NomProveidor = QStringLiteral("Gestoría");
                d.TOTAL = Currency::fromUnits(20 + i);
                d.descripcio = QStringLiteral("-");
                d.entidad = 1;
                purchases::saveDisbursement(ctx(), d, true, std::nullopt);
            });
            attempt(Other, [&] {
                treasury::OtherMovement m;
                m.data = text::Date(2008, 6, 5);
                m.concepto = QStringLiteral("Traspaso %1").arg(program);
                m.Importe = Currency::fromUnits(10 + i);
                m.cta_sale_tesoreria = 1;
                m.cta_entra_otra = 2;
                treasury::saveOtherMovement(ctx(), m, std::nullopt);
            });
            // With no invoice passed, this saves a delivery note alone; it is counted by its
            // Albaran number and must add nothing to FrasOut.
            attempt(Document, [&] {
                sales::saveSalesEntry(
                    ctx(), QStringLiteral("2008"), std::nullopt, document(shell::DocumentKind::DeliveryNote, program));
            });
        }
        return t;
    }
};

// Each child waits for the parent's word, so that all of them start at once.
TEST_F(TwoProgramsTest, ProgramsSavingAtOnceGiveEveryEntryItsOwnNumberAndLoseNone)
{
    constexpr int kPrograms = 3;
    constexpr int kRounds = 10;
    // A starting gate. Nothing is ever written to it: the children block reading it, and the read
    // ends when the last write end is closed.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<std::pair<pid_t, int>> children;
    for (int p = 0; p < kPrograms; ++p) {
        int result[2];
        ASSERT_EQ(pipe(result), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child must drop its own copy of the write end, or the gate would never reach
            // end of file and all the children would wait for ever.
            close(go[1]);
            close(result[0]);
            char c;
            // Zero is end of file, the signal to start; a byte or an error is not expected and
            // ends the child with its own code.
            if (read(go[0], &c, 1) != 0)
                _exit(4);
            const Tally t = saveAll(p, kRounds);
            // The tally is far smaller than a pipe's buffer, so a child can write it and exit
            // before the parent gets round to reading.
            const bool written = write(result[1], &t, sizeof t) == sizeof t;
            // _exit skips destructors and the test framework's own ending; a normal return would
            // let the child run TearDown on the company the others are still using.
            _exit(written ? 0 : 5);
        }
        // Closed before the next fork, so no later child holds this write end. If the child dies
        // early, the parent's read then ends instead of blocking.
        close(result[1]);
        children.emplace_back(pid, result[0]);
    }
    close(go[0]);
    close(go[1]); // go

    Tally total;
    // Read in starting order, whatever the finishing order: each read waits for its own child, and
    // waitpid then collects the exit code.
    for (auto [pid, fd] : children) {
        Tally t;
        const bool read_ = read(fd, &t, sizeof t) == sizeof t;
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(read_ && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program did not finish";
        for (int k = 0; k < KindCount; ++k) {
            total.saved[k] += t.saved[k];
            total.failed[k] += t.failed[k];
        }
    }
    for (int k = 0; k < KindCount; ++k) {
        SCOPED_TRACE(kKindNames[k]);
        // Each save waited its turn: none failed, and each was reported either way.
        EXPECT_EQ(total.failed[k], 0);
        EXPECT_EQ(total.saved[k] + total.failed[k], kPrograms * kRounds);
    }

    // Every saved entry is there, under a number of its own.
    struct Count {
        Kind kind;
        DbFile file;
        const char *rows, *numbers;
    };
    // Rows and distinct numbers must both equal the saves. With 30 saves, a lost entry gives 29
    // rows, while two entries sharing a number give 30 rows but 29 numbers. documentos also holds
    // the invoices' documents, hence the Albaran filter.
    const Count counts[] = {
        {Issued, DbFile::FrasOUT, "SELECT count(*) FROM FrasOut", "SELECT count(DISTINCT Ordre) FROM FrasOut"},
        {Received, DbFile::FrasIN, "SELECT count(*) FROM FrasIN", "SELECT count(DISTINCT Ordre) FROM FrasIN"},
        {Disbursed, DbFile::Supl, "SELECT count(*) FROM Suplidos", "SELECT count(DISTINCT Ordre) FROM Suplidos"},
        {Other, DbFile::tesorer, "SELECT count(*) FROM otros_movimientos",
            "SELECT count(DISTINCT asiento) FROM otros_movimientos"},
        {Document, DbFile::fact, "SELECT count(*) FROM documentos WHERE Albaran > 0",
            "SELECT count(DISTINCT Albaran) FROM documentos WHERE Albaran > 0"},
    };
    for (const Count &c : counts) {
        SCOPED_TRACE(kKindNames[c.kind]);
        EXPECT_EQ(scalar(c.file, c.rows), total.saved[c.kind]);
        EXPECT_EQ(scalar(c.file, c.numbers), total.saved[c.kind]);
    }
    // Each issued invoice has its own document, its number as its text, and
    // exactly one treasury row; the counters stand at the last numbers given.
    EXPECT_EQ(
        scalar(DbFile::fact, "SELECT count(DISTINCT FrasOut) FROM documentos WHERE FrasOut > 0"), total.saved[Issued]);
    EXPECT_EQ(scalar(DbFile::FrasOUT, "SELECT count(*) FROM FrasOut WHERE Descripcio = CAST(Ordre AS TEXT)"),
        total.saved[Issued]);
    // Even rounds leave the invoice receivable, in cartera, and odd ones collect it, in
    // movimientos, so the two files are added: 15 and 15 for 30 invoices. An invoice present in
    // both would raise the sum, one in neither would lower it.
    EXPECT_EQ(scalar(DbFile::cartera, "SELECT count(DISTINCT FrasOut) FROM cartera WHERE In_Out = 'Out'")
            + scalar(DbFile::tesorer, "SELECT count(DISTINCT FrasOut) FROM movimientos WHERE FrasOut > 0"),
        total.saved[Issued]);
    EXPECT_EQ(scalar(DbFile::fact, "SELECT FrasOut FROM Numeracion_Documentos WHERE Ejercicio = 2008"),
        scalar(DbFile::FrasOUT, "SELECT max(Ordre) FROM FrasOut"));
    // Equal to the number of notes only if numbering starts at 1 and leaves no gap: 30 notes, last
    // number 30.
    EXPECT_EQ(scalar(DbFile::fact, "SELECT Albaran FROM Numeracion_Documentos WHERE Ejercicio = 2008"),
        total.saved[Document]);
    EXPECT_EQ(scalar(DbFile::cartera, "SELECT count(DISTINCT FrasIn) FROM cartera WHERE In_Out = 'In'"),
        total.saved[Received]);
    EXPECT_EQ(
        scalar(DbFile::tesorer, "SELECT count(DISTINCT Supl) FROM movimientos WHERE Supl > 0"), total.saved[Disbursed]);

    // A modification after the race writes its own invoice and nothing else.
    const qint64 before = scalar(DbFile::FrasOUT, "SELECT sum(TOTAL) FROM FrasOut WHERE Ordre <> 2");
    const qint64 treasuryRows = scalar(DbFile::cartera, "SELECT count(*) FROM cartera")
        + scalar(DbFile::tesorer, "SELECT count(*) FROM movimientos");
    // Which program got number 2 depends on the race, so this may change the client as well as the
    // total.
    sales::IssuedInvoice changed = invoice(0, 0);
    // Without numbering the invoice keeps the Ordre set below instead of taking a new number.
    changed.numbering.reset();
    changed.Ordre = 2;
    changed.modification = true;
    changed.asRead
        = shell::readInvoiceAsRead(ctx(), store::InvoiceSide::Issued, QStringLiteral("2008"), 2, true, false);
    changed.descripcio = QStringLiteral("2");
    // Left receivable, so its one treasury row must end in cartera. If number 2 was a collected
    // invoice, the row has to move there from movimientos, which is why the row count is compared
    // over both files.
    changed.entidad = 0;
    changed.total = Currency::fromUnits(999);
    const sales::SaveResult r = sales::saveIssuedInvoice(ctx(), QStringLiteral("2008"), changed);
    EXPECT_EQ(r.rowsWritten, 1);
    EXPECT_EQ(scalar(DbFile::FrasOUT, "SELECT TOTAL FROM FrasOut WHERE Ordre = 2"), 999);
    EXPECT_EQ(scalar(DbFile::FrasOUT, "SELECT sum(TOTAL) FROM FrasOut WHERE Ordre <> 2"), before);
    EXPECT_EQ(scalar(DbFile::cartera, "SELECT count(*) FROM cartera WHERE FrasOut = 2 AND In_Out = 'Out'"), 1);
    EXPECT_EQ(scalar(DbFile::cartera, "SELECT count(*) FROM cartera")
            + scalar(DbFile::tesorer, "SELECT count(*) FROM movimientos"),
        treasuryRows);
}

TEST_F(TwoProgramsTest, ABackupTakenWhileAnotherProgramSavesHoldsEveryInvoiceWithItsTreasuryRow)
{
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(started[0]);
        // Has no normal end: the child saves until the parent kills it, and leaves by itself only
        // when a save or the pipe fails.
        for (int i = 0;; ++i) {
            try {
                sales::IssuedInvoice inv = invoice(0, i);
                inv.numbering = sales::InvoiceNumbering {};
                sales::saveIssuedInvoice(ctx(), QStringLiteral("2008"), inv);
            } catch (...) {
                _exit(3);
            }
            const char c = 'x';
            // Sent after the first save has returned, so the first backup already finds an invoice
            // and a program in the middle of its work.
            if (i == 0 && write(started[1], &c, 1) != 1)
                _exit(4);
        }
    }
    // Leaves the child as the only writer, so if it dies before its first save the read returns 0
    // and the test fails instead of hanging.
    close(started[1]);
    char c = 0;
    ASSERT_EQ(read(started[0], &c, 1), 1);
    close(started[0]);

    const fs::path bkp = testCompany.companyDir() / "bkp";
    static const QRegularExpression journal(QStringLiteral("-journal$|-mj|-wal$|-shm$|\\.part$"));
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // The year's first copy was made when it was opened: these go to the weekdays, one replaced.
        const int weekday = 1 + round % 4;
        const store::Failures failures
            = shell::Copia_Seguretat(testCompany.companyDir(), QStringLiteral("2008"), weekday);
        // Checks in this loop are EXPECT, not ASSERT: returning early would skip the kill below
        // and leave the child saving.
        EXPECT_TRUE(failures.empty()) << testsupport::describe(failures);
        const fs::path week = bkp / std::to_string(weekday);
        // Unlike scalar(), reads the copies. The live files change between two queries, while a
        // finished copy stands still and its files can be compared.
        const auto count = [](const fs::path &file, const char *sql) {
            return dao::Database::open(file).scalar(QString::fromUtf8(sql)).toLong();
        };
        const qint64 invoices = count(week / "2008" / "FrasOUT.mdb", "SELECT count(*) FROM FrasOut");
        // Fails if the files were copied at different moments, for instance FrasOUT after a save
        // and cartera before it.
        EXPECT_EQ(count(week / "cartera.mdb", "SELECT count(*) FROM cartera WHERE In_Out = 'Out'")
                + count(week / "2008" / "tesorer.mdb", "SELECT count(*) FROM movimientos WHERE FrasOut > 0"),
            invoices);
        // The directory iterator does not descend, so the year's folder is listed separately.
        for (const fs::path &folder : {week, week / "2008"})
            for (const fs::directory_entry &e : fs::directory_iterator(folder))
                EXPECT_FALSE(journal.match(QString::fromStdString(e.path().filename().string())).hasMatch())
                    << e.path();
        usleep(3000);
    }
    // A child that has already exited stays uncollected until waitpid, so the pid is still its
    // own. It then reports an exit code, 3 or 4, instead of a signal, and the last check fails.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saving program stopped on its own: status " << status;
}

} // namespace
