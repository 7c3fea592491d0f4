// A reopened entry saved after something else happened to it meanwhile: a
// collection or payment posted from the portfolio (by the same year or the
// other one), a change saved, a deletion, a deletion and a new entry that took
// the freed number, a quotation turned into an invoice. The step in between
// runs in this process (another window) or in a child process (another
// program). The late save is refused and writes nothing; the step in between
// stands whole. Invoice 1 stands in both years, of two clients of one name.
#include "billing/document_list.h"
#include "billing/document_save.h"
#include "books/journal.h"
#include "exchange/export.h"
#include "exchange/record_layouts.h"
#include "purchases/disbursements.h"
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"
#include "queries/collection.h"
#include "queries/disbursements_query.h"
#include "queries/invoice_deletion.h"
#include "results/explota.h"
#include "sales/invoice_save.h"
#include "shell/common/counter_movements.h"
#include "shell/common/general.h"
#include "shell/common/save_refused.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_delete.h"
#include "treasury/other_movements.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"

#include "platform/dao/database.h"
#include "store/year_databases.h"
#include "tests/app/held_commit.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using shell::DocumentKind;
using store::DbFile;
using text::Currency;
using text::Date;
namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// The values double as indexes into the name table of kindName, so their order matters. Only
// Issued and Received have a row in the portfolio; collect is called for those two kinds alone,
// and treats any kind but Issued as the payable side.
enum class Kind { Issued, Received, Disbursement, Other, Quotation };
// What happens between the reopening and the late save, carried out by runStep. The values index
// the table in stepName. Invoice makes sense for a quotation only, since runStep hands it the year
// and not the kind.
enum class Step { Collect, CollectFromOtherYear, Change, Delete, DeleteAndReuse, Invoice };
// ThisProgram calls the step directly in the test process. ChildProgram runs it through inChild,
// so the late save meets changes that reached it through the databases alone and not through the
// memory of its own process.
enum class Where { ThisProgram, ChildProgram };

// Gives the word that SCOPED_TRACE prints, so that a failure deep inside a loop tells which kind
// it was working on.
const char *kindName(Kind k)
{
    // Indexed by the enumerator's value: Kind::Disbursement is 2 and gives "disbursement". A new
    // kind needs its name at the same position here, or the lookup reads the wrong entry or runs
    // past the end.
    static const char *const names[] = {"issued", "received", "disbursement", "other", "quotation"};
    return names[static_cast<int>(k)];
}
const char *stepName(Step s)
{
    // Same arrangement as in kindName: Step::DeleteAndReuse is 4 and gives the fifth text. Keep
    // both lists in step when one grows.
    static const char *const names[]
        = {"collect", "collect from the other year", "change", "delete", "delete and reuse", "invoice"};
    return names[static_cast<int>(s)];
}

// Runs step in a child process; true when it ran to its end.
bool inChild(const std::function<void()> &step)
{
    // The child starts as a copy of this process, with the fixture, the year contexts and the
    // registered routines as they stand now. What the step writes to the databases is seen by the
    // parent afterwards; what it changes in memory is not.
    const pid_t pid = fork();
    // No child could be made, so the step never ran. The callers assert on the result and stop
    // there, rather than expect a refusal for which there was no cause.
    if (pid < 0)
        return false;
    if (pid == 0) {
        // An exception must not leave this block in the child: it would unwind into the test
        // framework's copy and a second process would go on running the tests. Exit code 3 turns
        // it into a failed step for the parent.
        try {
            step();
        } catch (...) {
            _exit(3);
        }
        // _exit ends the child at once, without destructors, exit handlers or a second flush of
        // buffered output. The child's copy of the fixture therefore does not tear down the
        // company that the parent is still using.
        _exit(0);
    }
    int status = 0;
    // Blocks until the child is gone, so the step is complete before the caller takes its snapshot
    // or runs the late save. It also collects the child's status, which would otherwise leave a
    // zombie process behind.
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after WIFEXITED; a child killed by a signal gives false here.
    // Only code 0 counts: the 3 of a step that threw gives false too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One company with two open years, and the helpers the tests are built from. The usual order is
// makeEntries, then reopenAndChangeText, which reads an entry and hands back its save as a
// function, then runStep, then the snapshot from everything, and last the call of that function.
// Calling reopenAndChangeText after the step would read the changed entry, and there would be no
// late save to refuse.
class ReopenedSavesTest : public testsupport::CompanyTest {
protected:
    // Treasury and billing are both switched on because the entries span them: invoices that go to
    // the portfolio and are collected in the treasury, and quotations kept as documents. The year
    // set here is the one SetUp then takes as y2025.
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.year = QStringLiteral("2025");
        o.treasury = true;
        o.billing = true;
        return o;
    }
    // Runs once before each test, and several tests call it again in mid-test, after TearDown, to
    // get a fresh company. Everything a test relies on must therefore be built here and not just
    // once per test object.
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The quotation helpers reach their reopening through shell::documentRoutines(), so the
        // routines have to be registered before one of them is called. TearDown clears them, and
        // each new SetUp registers them again.
        billing::registerSaveRoutines();
        y2025 = testCompany.yearContext();
        billing::Verifica_Numeracio(y2025, 2025);
        y2026 = testCompany.openAnotherYear(QStringLiteral("2026"));
        billing::Verifica_Numeracio(y2026, 2026);
        // The clients and suppliers the entries name, in both years' registers.
        for (const store::YearContext *c : {&y2025, &y2026})
            for (qint32 party = 1; party <= 8; ++party) {
                // Parties 1 to 8 exist in both years and share one name on each side. The entries
                // use 1, 2 and 3 of them. Code that matched an invoice to its party by name
                // instead of by number would find several, and the tests would show it.
                testsupport::keepCustomer(c->yearDir, party, QStringLiteral("José Núñez"));
                testsupport::keepSupplier(c->yearDir, party, QStringLiteral("Muñoz Hermanos"));
            }
    }
    // The reverse order of SetUp: the routines go first, while the company still stands, and the
    // base class takes the company down last. Tests that start afresh in mid-test call this and
    // SetUp as a pair.
    void TearDown() override
    {
        shell::clearDocumentRoutines();
        CompanyTest::TearDown();
    }

    // Knows two years: "2025" gives the first context and any other text gives 2026's. The
    // reference points into the fixture, where the next SetUp assigns new contexts, so whatever
    // must outlive that has to copy it.
    const store::YearContext &ctx(const QString &year) const { return year == QLatin1String("2025") ? y2025 : y2026; }
    // Switches between the two years of the fixture: "2025" gives "2026", and anything else gives
    // "2025".
    static QString otherYear(const QString &year)
    {
        return year == QLatin1String("2025") ? QStringLiteral("2026") : QStringLiteral("2025");
    }

    // Every row of every file of the company, both years.
    Rows everything() const
    {
        // Two of these lists compared with == show whether anything was written in between. A row
        // reads like "FrasOUT.mdb:FrasOut|1|..."; the year is not part of it, but the databases
        // are visited in a fixed order, 2025's before 2026's, so a row that moved from one year to
        // the other still changes the list.
        Rows out;
        for (const fs::path &file : {y2025.yearDir / "FrasOUT.mdb", y2025.yearDir / "FrasIN.mdb",
                 y2025.yearDir / "Supl.mdb", y2025.yearDir / "tesorer.mdb", y2026.yearDir / "FrasOUT.mdb",
                 y2026.yearDir / "FrasIN.mdb", y2026.yearDir / "Supl.mdb", y2026.yearDir / "tesorer.mdb",
                 testCompany.companyFile("cartera.mdb"), testCompany.companyFile("fact.mdb")}) {
            // Opened anew for each database at each call, so the snapshot reads what is stored at
            // that moment, including what a child process has committed, and not something an
            // earlier connection kept.
            dao::Database db = dao::Database::open(file);
            for (const QString &table : db.tableNames()) {
                // Without an ORDER BY, SQL promises no order of rows, and two snapshots of the
                // same data could differ. The rowid gives a fixed one. The table name is put into
                // the text because a bound parameter cannot stand for a name.
                dao::Statement st
                    = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(dao::sqlName(table)));
                while (st.next()) {
                    std::string row = file.filename().string() + ":" + table.toStdString();
                    // Columns are joined with a bar, and a null is written as "-" while an empty
                    // text adds nothing after its bar. A field that went from null to empty
                    // therefore shows as a difference.
                    for (int c = 0; c < st.columnCount(); ++c)
                        row += "|" + (st.column(c).isNull() ? std::string("-") : st.column(c).toString().toStdString());
                    out.push_back(std::move(row));
                }
            }
        }
        return out;
    }
    // Opens the database for this one question and reads the first value as a whole number. The
    // callers that look up an Id take 0 to mean that no row was found, and assert against it
    // before they use the Id.
    qint64 scalar(const fs::path &file, const QString &sql, const dao::Params &p = {}) const
    {
        return dao::Database::open(file).scalar(sql, p).toLong();
    }

    // ---- The entries, saved through the program's own saves.

    static sales::IssuedInvoice issued(int year, qint32 client, qint64 total)
    {
        // The total is also the first base, so the invoice carries no tax and its amounts agree. A
        // later change of total has to set base[0] as well, as change and the tests do. Nothing
        // here marks the invoice as reopened, so saving it makes a new one.
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {false, year, false};
        inv.data = Date(year, 3, 10);
        inv.vencimiento = Date(year, 4, 10);
        inv.client = client;
        inv.nomClient = QStringLiteral("José Núñez"); // two clients, one name
        inv.descripcio = QStringLiteral("A-1");
        inv.total = Currency::fromUnits(total);
        inv.base[0] = inv.total;
        // With this set and entidad left alone, the saved invoice gets the portfolio row that
        // portfolioRow looks up afterwards. Setting entidad to 1 instead has it collected at
        // entry.
        inv.treasury = true;
        return inv;
    }
    static shell::DocumentToSave document(DocumentKind kind, int year, qint32 client)
    {
        // Describes a new document. A reopened one needs three more fields, which the callers add:
        // reopenedKind, reopenedNumber and reopenedAsRead, the last holding the state that was
        // read and that the save compares against.
        shell::DocumentToSave doc;
        doc.kind = kind;
        doc.client = client;
        doc.fecha = Date(year, 3, 10);
        return doc;
    }
    static purchases::SaveSettings purchaseSettings(const QString &year)
    {
        // The same settings serve reading and saving a purchase, with the year as text. A purchase
        // must be read back and saved under the same year, or number 1 would mean another invoice.
        purchases::SaveSettings s;
        s.treasury = true;
        s.Exercici = year;
        return s;
    }
    static purchases::PurchaseRecord received(int year, qint32 supplier, qint64 total)
    {
        // As with issued, the whole amount goes into the first base. Ordre and asRead stay unset,
        // which makes it a new invoice; the reopened saves fill in both, Ordre with the number and
        // asRead with the state that was read.
        purchases::PurchaseRecord r;
        r.data = Date(year, 3, 11);
        r.Proveidor = supplier;
        r.NomProveidor = QStringLiteral("Muñoz Hermanos");
        r.number = QStringLiteral("B-1");
        r.TOTAL = Currency::fromUnits(total);
        r.Base[0] = r.TOTAL;
        r.Vencimiento = Date(year, 4, 11);
        return r;
    }
    static purchases::Disbursement disbursement(int year, qint64 total)
    {
        // A new disbursement of the default kind. Its saves tell new from reopened by their last
        // argument: std::nullopt for a new one, the number 1 for the entry that was reopened.
        purchases::Disbursement d;
        d.data = Date(year, 3, 12);
        d.Proveidor = 1;
        d.NomProveidor = QStringLiteral("Gestoría Peña");
        d.TOTAL = Currency::fromUnits(total);
        d.descripcio = QStringLiteral("S-1");
        d.entidad = 1;
        return d;
    }
    static treasury::OtherMovement other(int year, qint64 amount)
    {
        // The later helpers alter two of these fields: change sets Importe from 20 to 250, and the
        // late save replaces concepto. Either one can be told apart in what is stored.
        treasury::OtherMovement m;
        m.data = Date(year, 3, 13);
        m.concepto = QStringLiteral("Traspaso a caja");
        m.Importe = Currency::fromUnits(amount);
        m.cta_sale_tesoreria = 1;
        m.cta_entra_otra = 1;
        return m;
    }

    // Number 1 of each kind in both years.
    void makeEntries()
    {
        for (const QString &year : {QStringLiteral("2025"), QStringLiteral("2026")}) {
            const int y = year.toInt();
            // Invoice 1 belongs to client 1 in 2025 and to client 2 in 2026, both of one name. A
            // step or save that looked for its invoice by number alone, or by number and name,
            // would hit both years' entries.
            const qint32 party = y == 2025 ? 1 : 2;
            // The invoice and its document are saved in one call. The number is asserted because
            // the helpers address each entry by a literal 1; with any other number they would work
            // on nothing.
            ASSERT_EQ(
                sales::saveSalesEntry(ctx(year), year, issued(y, party, 100), document(DocumentKind::Invoice, y, party))
                    .invoice.Ordre,
                1);
            // Typed as a total: 20 of it exempt, which the save stores as 0 and
            // the profit-and-loss run computes.
            purchases::PurchaseRecord r = received(y, party, 80);
            r.Base[0] = Currency::fromUnits(50);
            r.Iva[0] = Currency::fromUnits(10);
            ASSERT_EQ(purchases::savePurchase(ctx(year), purchaseSettings(year), r).Ordre, 1);
            ASSERT_EQ(purchases::saveDisbursement(ctx(year), disbursement(y, 30), true, std::nullopt).number, 1);
            ASSERT_EQ(treasury::saveOtherMovement(ctx(year), other(y, 20), std::nullopt), 1);
            // No invoice is given, only the document, so a quotation is saved by itself. It has no
            // portfolio row and no movement, which is why the collecting steps are not tried on
            // it.
            const auto saved
                = sales::saveSalesEntry(ctx(year), year, std::nullopt, document(DocumentKind::Quotation, y, party));
            ASSERT_EQ(saved.document->number, 1);
        }
    }

    // ---- What the other window or program does in between.

    qint32 portfolioRow(const QString &year, const char *side) const
    {
        // The side chooses both the number column, FrasOut or FrasIn, and the In_Out value. The
        // portfolio is one table for the whole company, so the year must be in the condition too:
        // number 1 stands there for 2025 and for 2026. Gives 0 when the invoice has no row.
        return static_cast<qint32>(scalar(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE %1 = 1 AND Ejercicio = ? AND In_Out = ?")
                .arg(QLatin1String(QLatin1String(side) == QLatin1String("Out") ? "FrasOut" : "FrasIn")),
            {year, QString::fromLatin1(side)}));
    }
    // Posts 40 of year's invoice from program's year.
    void collect(Kind kind, const QString &year, const QString &program) const
    {
        // Two years play a part: year is that of the invoice, program that of the window that
        // collects it. With "2025" and "2026", 2025's invoice is settled by a movement in 2026's
        // treasury. An issued invoice of 100 then owes 60, a received one of 80 owes 40.
        const bool issuedSide = kind == Kind::Issued;
        const qint32 row = portfolioRow(year, issuedSide ? "Out" : "In");
        ASSERT_NE(row, 0);
        // Staging puts the row on the draft list of the program's year with 40 as the amount to
        // settle; nothing is collected until postDraft runs. The order matters, since posting
        // without a staged row would have nothing to post.
        ASSERT_EQ(
            treasury::stageRow(ctx(program), row, Currency::fromUnits(40)).outcome, treasury::StageResult::Staged);
        // The date lies in the year of the program that posts, not in that of the invoice. A
        // collection of 2025's invoice by 2026 is dated 2 May 2026.
        const treasury::PostingRequest request {issuedSide ? treasury::Side::Receivables : treasury::Side::Payables, 1,
            Date(program.toInt(), 5, 2), program};
        // Exactly one posting is expected: 0 would mean the staged row was passed over, and more
        // than one that the draft list still held rows of something else.
        ASSERT_EQ(treasury::postDraft(ctx(program), request).posted, 1);
    }
    // A complete edit as another window would make it. Each branch reads the entry anew just
    // before it saves, so its own save is up to date and is accepted; that leaves the copy read
    // earlier by reopenAndChangeText out of date. The amounts differ from makeEntries: 120 for
    // 100, 90 for 80, 300 for 30 and 250 for 20.
    void change(Kind kind, const QString &year) const
    {
        const store::YearContext &c = ctx(year);
        switch (kind) {
        case Kind::Issued: {
            auto fresh = sales::readIssuedInvoice(c, year, 1, true, true);
            ASSERT_TRUE(fresh);
            sales::IssuedInvoice inv = fresh->inv;
            inv.treasury = true;
            inv.total = inv.base[0] = Currency::fromUnits(120);
            inv.entidad = 1; // collected into the cash account
            shell::DocumentToSave doc = document(DocumentKind::Invoice, year.toInt(), inv.client);
            // These three fields tell the save that document 1 is being saved again and what it
            // looked like when read. The read state comes from the invoice just read and not from
            // an earlier reading.
            doc.reopenedKind = DocumentKind::Invoice;
            doc.reopenedNumber = 1;
            doc.reopenedAsRead = inv.asRead->document;
            sales::saveSalesEntry(c, year, inv, doc);
            break;
        }
        case Kind::Received: {
            const auto fresh = purchases::readStoredPurchase(c, purchaseSettings(year), QStringLiteral("1"));
            ASSERT_TRUE(fresh);
            // The record is built anew with a total of 90, and only the supplier is taken from the
            // stored one. Ordre and asRead then make it the reopened invoice 1 instead of a new
            // one.
            purchases::PurchaseRecord r = received(year.toInt(), fresh->Proveidor, 90);
            r.Ordre = 1;
            r.asRead = fresh->asRead;
            purchases::savePurchase(c, purchaseSettings(year), r);
            break;
        }
        case Kind::Disbursement: {
            // The record that was read is altered in place and saved, so whatever it carries from
            // the reading goes back with it. Building a new one, as for the received invoice,
            // would lose that.
            auto fresh = purchases::readDisbursement(c, QStringLiteral("1"), true);
            ASSERT_TRUE(fresh);
            fresh->TOTAL = Currency::fromUnits(300);
            purchases::saveDisbursement(c, *fresh, true, 1);
            break;
        }
        case Kind::Other: {
            auto fresh = treasury::readOtherMovement(c, 1);
            ASSERT_TRUE(fresh);
            fresh->Importe = Currency::fromUnits(250);
            treasury::saveOtherMovement(c, *fresh, 1);
            break;
        }
        case Kind::Quotation: {
            // Documents are reopened through the routines that SetUp registered, not by a direct
            // call, the same way for the quotation steps and for the late save.
            const auto fresh
                = shell::documentRoutines()->reopen(c, year.toInt(), DocumentKind::Quotation, QStringLiteral("1"));
            ASSERT_TRUE(fresh);
            shell::DocumentToSave doc = document(DocumentKind::Quotation, year.toInt(), fresh->client);
            doc.reopenedKind = DocumentKind::Quotation;
            doc.reopenedNumber = 1;
            doc.reopenedAsRead = fresh->asRead;
            doc.numberText = QStringLiteral("1");
            // The way of payment is the field the quotation tests write: "Contado" here,
            // "Transferencia" in the late save. Whichever of the two is stored tells which save
            // went through.
            doc.formaPago = QStringLiteral("Contado");
            sales::saveSalesEntry(c, year, std::nullopt, doc);
            break;
        }
        }
    }
    // Deletes entry 1 of the kind in that year. The two invoice deletions report an outcome, and
    // it is asserted: a deletion that was turned down would leave nothing for the late save to
    // clash with.
    void remove(Kind kind, const QString &year) const
    {
        const store::YearContext &c = ctx(year);
        switch (kind) {
        case Kind::Issued:
            ASSERT_EQ(queries::deleteInvoice(c, queries::InvoiceKind::Issued, 1, year).outcome,
                queries::InvoiceDeletion::Deleted);
            break;
        case Kind::Received:
            ASSERT_EQ(queries::deleteInvoice(c, queries::InvoiceKind::Received, 1, year).outcome,
                queries::InvoiceDeletion::Deleted);
            break;
        case Kind::Disbursement:
            queries::deleteDisbursement(c, 1);
            break;
        case Kind::Other:
            treasury::deleteOtherMovement(c, 1);
            break;
        case Kind::Quotation: {
            // deleteDocument wants the row's Id besides the number and the year, so the Id is
            // looked up first. The documents of both years share one table, hence the year in the
            // condition.
            const auto id = static_cast<qint32>(scalar(testCompany.companyFile("fact.mdb"),
                QStringLiteral("SELECT Id FROM documentos WHERE Presupuesto = 1 AND Ejercicio = ?"), {year.toInt()}));
            billing::deleteDocument(c, DocumentKind::Quotation, id, 1, year.toInt());
            break;
        }
        }
    }
    // A new entry of another party or amount, which takes the freed number.
    void reuse(Kind kind, const QString &year) const
    {
        // Number 1 is expected again because remove has just freed it, so this has to run after
        // remove. Party 3 and the amount of 500 set the new invoices apart from those of
        // makeEntries: the late save finds a number 1 in place, but it is not the entry it read.
        const store::YearContext &c = ctx(year);
        const int y = year.toInt();
        switch (kind) {
        case Kind::Issued:
            ASSERT_EQ(sales::saveIssuedInvoice(c, year, issued(y, 3, 500)).Ordre, 1);
            break;
        case Kind::Received:
            ASSERT_EQ(purchases::savePurchase(c, purchaseSettings(year), received(y, 3, 500)).Ordre, 1);
            break;
        case Kind::Disbursement: {
            purchases::Disbursement d = disbursement(y, 300);
            // A disbursement differs from the deleted one by its kind and by its amount, 300 for
            // 30; the supplier stays the same.
            d.kind = purchases::DisbursementKind::Provision;
            ASSERT_EQ(purchases::saveDisbursement(c, d, true, std::nullopt).number, 1);
            break;
        }
        case Kind::Other:
            ASSERT_EQ(treasury::saveOtherMovement(c, other(y, 300), std::nullopt), 1);
            break;
        case Kind::Quotation:
            break; // a document's number is never given again
        }
    }
    // Reopens the quotation and saves an issued invoice out of it, for the quotation's own client
    // and with a total of 75. After that the quotation that the late save holds is no longer in
    // the state it was read in.
    void invoice(const QString &year) const
    {
        const store::YearContext &c = ctx(year);
        const auto fresh
            = shell::documentRoutines()->reopen(c, year.toInt(), DocumentKind::Quotation, QStringLiteral("1"));
        ASSERT_TRUE(fresh);
        sales::IssuedInvoice inv = issued(year.toInt(), fresh->client, 75);
        inv.numbering = sales::InvoiceNumbering {true, year.toInt(), true};
        shell::DocumentToSave doc = document(DocumentKind::Invoice, year.toInt(), fresh->client);
        // The kind saved is Invoice while the kind reopened is Quotation. That difference tells
        // the save that the document being turned into an invoice is quotation 1, and not an
        // invoice that was opened again.
        doc.reopenedKind = DocumentKind::Quotation;
        doc.reopenedNumber = 1;
        doc.reopenedAsRead = fresh->asRead;
        sales::saveSalesEntry(c, year, inv, doc);
    }
    // Shared by the direct run and the child process, so both do exactly the same work. The
    // helpers return nothing; the return before each call only leaves the switch.
    void runStep(Kind kind, Step step, const QString &year) const
    {
        switch (step) {
        case Step::Collect:
            return collect(kind, year, year);
        case Step::CollectFromOtherYear:
            // The invoice's year stays the same and only the collecting program changes. For
            // 2025's invoice the movement lands in 2026's treasury, where a check that looked at
            // the invoice's own year alone would miss it.
            return collect(kind, year, otherYear(year));
        case Step::Change:
            return change(kind, year);
        case Step::Delete:
            return remove(kind, year);
        case Step::DeleteAndReuse:
            // Both halves belong to one step: between them the number is free, and when they are
            // done it is taken again.
            remove(kind, year);
            return reuse(kind, year);
        case Step::Invoice:
            return invoice(year);
        }
    }

    // ---- The late save: entry 1 as it was reopened before the step, with a new text.

    std::function<void()> reopenAndChangeText(Kind kind, const QString &year) const
    {
        // The entry is read now and the save is made when the returned function is called. All it
        // needs is captured by value, the year context too, so the function keeps the state of the
        // moment of reading whatever happens to the databases afterwards. Only a text field
        // differs from what was read, so an accepted save leaves the amounts as they were.
        const store::YearContext &c = ctx(year);
        switch (kind) {
        case Kind::Issued: {
            auto read = sales::readIssuedInvoice(c, year, 1, true, true);
            EXPECT_TRUE(read);
            sales::IssuedInvoice inv = read->inv;
            inv.treasury = true;
            // The mark that a collection from the portfolio left must go back with the invoice.
            // Without it the save would treat a partly collected invoice as one still to be put
            // whole in the portfolio.
            inv.marca = read->marca;
            inv.descripcio = QStringLiteral("A-1 bis");
            shell::DocumentToSave doc = document(DocumentKind::Invoice, year.toInt(), inv.client);
            doc.reopenedKind = DocumentKind::Invoice;
            doc.reopenedNumber = 1;
            doc.reopenedAsRead = inv.asRead->document;
            return [c, year, inv, doc] { sales::saveSalesEntry(c, year, inv, doc); };
        }
        case Kind::Received: {
            const auto read = purchases::readStoredPurchase(c, purchaseSettings(year), QStringLiteral("1"));
            EXPECT_TRUE(read);
            // The total is given again as the 80 that makeEntries stored, so the save changes the
            // text and not what is owed. The supplier comes from the record read, because it
            // differs between the years.
            purchases::PurchaseRecord r = received(year.toInt(), read->Proveidor, 80);
            r.Ordre = 1;
            // What the record calls number is stored in the descripcio column of FrasIN; savedText
            // looks for this text there.
            r.number = QStringLiteral("B-1 bis");
            r.asRead = read->asRead;
            // Here a true value is stored as -1. A marked invoice was paid from the portfolio, and
            // the save must be told so to keep those payments. It is unmarked when nothing was
            // paid before the reopening, and payment then keeps its default.
            if (read->Marca == -1)
                r.payment = purchases::Payment::FromPortfolio;
            return [c, year, r] { purchases::savePurchase(c, purchaseSettings(year), r); };
        }
        case Kind::Disbursement: {
            auto read = purchases::readDisbursement(c, QStringLiteral("1"), true);
            EXPECT_TRUE(read);
            read->descripcio = QStringLiteral("S-1 bis");
            // The record is copied into the function, so it does not depend on the local that was
            // read. The last argument, 1, names the entry being saved again; without it a new
            // disbursement would be made.
            return [c, d = *read] { purchases::saveDisbursement(c, d, true, 1); };
        }
        case Kind::Other: {
            auto read = treasury::readOtherMovement(c, 1);
            EXPECT_TRUE(read);
            read->concepto = QStringLiteral("Traspaso corregido");
            return [c, m = *read] { treasury::saveOtherMovement(c, m, 1); };
        }
        case Kind::Quotation: {
            const auto read
                = shell::documentRoutines()->reopen(c, year.toInt(), DocumentKind::Quotation, QStringLiteral("1"));
            EXPECT_TRUE(read);
            shell::DocumentToSave doc = document(DocumentKind::Quotation, year.toInt(), read->client);
            doc.reopenedKind = DocumentKind::Quotation;
            doc.reopenedNumber = 1;
            doc.reopenedAsRead = read->asRead;
            doc.numberText = QStringLiteral("1");
            doc.formaPago = QStringLiteral("Transferencia");
            return [c, year, doc] { sales::saveSalesEntry(c, year, std::nullopt, doc); };
        }
        }
        // Reached only with a kind outside the enumeration. An empty std::function throws when it
        // is called, so such a case would not pass unnoticed as a save.
        return {};
    }

    // Set by SetUp, and assigned anew each time a test starts a fresh company. The functions from
    // reopenAndChangeText hold their own copies.
    store::YearContext y2025, y2026;
};

struct Case {
    Kind kind;
    Step step;
};

// Only pairs that can happen are listed. Disbursements and other movements have no portfolio row
// to collect, a quotation's number is not given again after a deletion, and only a quotation is
// turned into an invoice. The 19 pairs run for two years and two places, 76 rounds in all.
const Case kCases[] = {
    {Kind::Issued, Step::Collect},
    {Kind::Issued, Step::CollectFromOtherYear},
    {Kind::Issued, Step::Change},
    {Kind::Issued, Step::Delete},
    {Kind::Issued, Step::DeleteAndReuse},
    {Kind::Received, Step::Collect},
    {Kind::Received, Step::CollectFromOtherYear},
    {Kind::Received, Step::Change},
    {Kind::Received, Step::Delete},
    {Kind::Received, Step::DeleteAndReuse},
    {Kind::Disbursement, Step::Change},
    {Kind::Disbursement, Step::Delete},
    {Kind::Disbursement, Step::DeleteAndReuse},
    {Kind::Other, Step::Change},
    {Kind::Other, Step::Delete},
    {Kind::Other, Step::DeleteAndReuse},
    {Kind::Quotation, Step::Change},
    {Kind::Quotation, Step::Delete},
    {Kind::Quotation, Step::Invoice},
};

// The refusal alone would not be enough: a save could write half its tables and then throw. So the
// whole company is recorded after the step and compared again after the refused save. This shows
// both that the save left nothing behind and that the work of the step was not undone.
TEST_F(ReopenedSavesTest, ALateSaveIsRefusedAndWhatHappenedMeanwhileStandsWhole)
{
    const fs::path company = testCompany.companyDir();
    for (const Where where : {Where::ThisProgram, Where::ChildProgram}) {
        for (const QString &year : {QStringLiteral("2025"), QStringLiteral("2026")}) {
            for (const Case &c : kCases) {
                SCOPED_TRACE(std::string(kindName(c.kind)) + ", " + stepName(c.step) + ", " + year.toStdString()
                    + (where == Where::ChildProgram ? ", another program" : ", another window"));
                // A fresh company each time: the step's own figures are then exact.
                TearDown();
                // The framework ran SetUp once before the test body and will run TearDown once
                // after it. Calling the pair here in the order TearDown, SetUp keeps that balance:
                // the company of the last round is the one left for the framework to take down.
                SetUp();
                makeEntries();
                // Must come before the step: the entry is read here, and the step then makes that
                // reading out of date.
                const std::function<void()> lateSave = reopenAndChangeText(c.kind, year);
                if (where == Where::ThisProgram)
                    runStep(c.kind, c.step, year);
                else
                    ASSERT_TRUE(inChild([&] { runStep(c.kind, c.step, year); }));
                // Taken after the step and not before it, because what the step wrote must stay. A
                // snapshot from before would count the step's own rows as a difference.
                const Rows meanwhile = everything();
                // The type matters: only a SaveRefused is the refusal meant. A database error
                // thrown for another reason fails the test, even if nothing was written.
                EXPECT_THROW(lateSave(), shell::SaveRefused);
                EXPECT_EQ(everything(), meanwhile);
            }
        }
    }
}

// ---- Steps that do not concern the reopened entry: another year made or
// deleted, the profit-and-loss run (which rewrites every received invoice's
// exempt amount), the books rebuilt, other entries saved. The late save
// passes and is stored.

enum class Harmless { CreateYear, DeleteEmptyYear, ProfitAndLoss, Books, SaveOthers };

// The table follows the order of the enumeration, as in kindName; the text is used in the failure
// trace only.
const char *harmlessName(Harmless h)
{
    static const char *const names[]
        = {"another year made", "an empty year deleted", "profit and loss", "books rebuilt", "other entries saved"};
    return names[static_cast<int>(h)];
}

// Builds on the same company and the same late saves, but with steps that leave the entry alone.
// It is the other half of the rule: a check that refused whenever anything at all had changed
// would pass the refusal test above and fail here.
class HarmlessStepsTest : public ReopenedSavesTest {
protected:
    // Makes a year with no entries from the program's templates. An empty creation member is taken
    // as success. It serves both as a step of its own and as preparation for the deletion of an
    // empty year.
    void makeEmptyYear(const QString &year) const
    {
        shell::NewYear y;
        y.year = year;
        const shell::CreatedYear made = shell::createFiscalYear(testCompany.companyDir(), y, shell::programTemplates());
        ASSERT_TRUE(made.creation.empty());
    }
    // One step that touches the company but not the reopened entries of year. It runs once for the
    // five pending saves, and like runStep it is called directly or inside a child process.
    void run(Harmless h, const QString &year) const
    {
        const store::YearContext &c = ctx(year);
        const int y = year.toInt();
        switch (h) {
        case Harmless::CreateYear:
            makeEmptyYear(QStringLiteral("2027"));
            break;
        case Harmless::DeleteEmptyYear:
            // The year 2024 must be there already: the test makes it before the entries are
            // reopened, so that the step itself consists of the deletion alone.
            ASSERT_EQ(shell::deleteFiscalYear(testCompany.companyDir(), QStringLiteral("2024")).outcome,
                shell::YearDeletion::Outcome::Deleted);
            break;
        case Harmless::ProfitAndLoss:
            // This one does write to the reopened purchase: of its 80, 50 are base and 10 tax, and
            // the missing 20 are filled in as the exempt amount. The late save read the invoice
            // with 0 there, and that difference must not count as a change made by someone else.
            results::runStatement({c, y, false}, 1, 12);
            break;
        case Harmless::Books:
            books::OMPLE_DIARI_Vendes(c);
            books::OMPLE_DIARI_Compres(c);
            break;
        case Harmless::SaveOthers: {
            // Each new entry takes number 2, beside the reopened number 1 and in the same tables.
            // A check that watched the table as a whole instead of the one entry would take these
            // for changes.
            ASSERT_EQ(sales::saveIssuedInvoice(c, year, issued(y, 1, 70)).Ordre, 2);
            ASSERT_EQ(purchases::savePurchase(c, purchaseSettings(year), received(y, 1, 60)).Ordre, 2);
            ASSERT_EQ(purchases::saveDisbursement(c, disbursement(y, 10), true, std::nullopt).number, 2);
            ASSERT_EQ(treasury::saveOtherMovement(c, other(y, 5), std::nullopt), 2);
            // The other year's entry 1 of each kind changed, its number the same.
            const QString then = otherYear(year);
            // Entry 1 of the other year has the same number and, for the invoices, a party of the
            // same name. A check that left out the year would find the reopened entry changed.
            for (const Kind k : {Kind::Issued, Kind::Received, Kind::Disbursement, Kind::Other})
                change(k, then);
            break;
        }
        }
    }
    // Whether the late save's new text is stored.
    qint64 savedText(Kind kind, const QString &year) const
    {
        // Counts the rows that hold both number 1 and the new text, so 1 means stored in place. It
        // gives 0 if the save did not get through, and also if it stored the text under another
        // number.
        const store::YearContext &c = ctx(year);
        switch (kind) {
        case Kind::Issued:
            return scalar(c.yearDir / "FrasOUT.mdb",
                QStringLiteral("SELECT count(*) FROM FrasOut WHERE Ordre = 1 AND Descripcio = 'A-1 bis'"));
        case Kind::Received:
            return scalar(c.yearDir / "FrasIN.mdb",
                QStringLiteral("SELECT count(*) FROM FrasIN WHERE Ordre = 1 AND descripcio = 'B-1 bis'"));
        case Kind::Disbursement:
            return scalar(c.yearDir / "Supl.mdb",
                QStringLiteral("SELECT count(*) FROM Suplidos WHERE Ordre = 1 AND descripcio = 'S-1 bis'"));
        case Kind::Other:
            return scalar(c.yearDir / "tesorer.mdb",
                QStringLiteral("SELECT count(*) FROM otros_movimientos WHERE asiento = 1 AND concepto = ?"),
                {QStringLiteral("Traspaso corregido")});
        case Kind::Quotation:
            // The documents of both years lie in one table, so this query names the year; the
            // other four look into a database in the folder of their own year.
            return scalar(testCompany.companyFile("fact.mdb"),
                QStringLiteral("SELECT count(*) FROM documentos WHERE Presupuesto = 1 AND Ejercicio = ? "
                               "AND FormaPago = 'Transferencia'"),
                {year.toInt()});
        }
        return 0;
    }
};

// All five kinds are reopened first, then a single step runs, then the five saves follow one
// another. So each save also has to pass over the saves made just before it. Five steps in two
// places make ten companies.
TEST_F(HarmlessStepsTest, AStepThatDoesNotConcernTheEntryNeverRefusesItsSave)
{
    const QString year = QStringLiteral("2025");
    for (const Where where : {Where::ThisProgram, Where::ChildProgram}) {
        for (const Harmless h : {Harmless::CreateYear, Harmless::DeleteEmptyYear, Harmless::ProfitAndLoss,
                 Harmless::Books, Harmless::SaveOthers}) {
            TearDown();
            SetUp();
            makeEntries();
            // A collection posted from the portfolio by the other year: the
            // invoices' reopenings then read that year's movements too.
            collect(Kind::Issued, year, otherYear(year));
            // With this, both invoices are marked as settled in part by 2026 before they are
            // reopened. Their late saves must therefore carry that mark, and 2026's movements are
            // part of what was read.
            collect(Kind::Received, year, otherYear(year));
            if (h == Harmless::DeleteEmptyYear)
                makeEmptyYear(QStringLiteral("2024"));
            // Filled in the order of the kinds in the loop below. The two lists of kinds must stay
            // alike, because the functions themselves do not say which kind they save.
            std::vector<std::function<void()>> lateSaves;
            for (const Kind k : {Kind::Issued, Kind::Received, Kind::Disbursement, Kind::Other, Kind::Quotation})
                lateSaves.push_back(reopenAndChangeText(k, year));
            if (where == Where::ThisProgram)
                run(h, year);
            else
                ASSERT_TRUE(inChild([&] { run(h, year); }));
            // Walks through lateSaves along with the loop over the kinds. It is raised before the
            // call is made, so a save that throws does not shift the ones after it.
            int k = 0;
            for (const Kind kind : {Kind::Issued, Kind::Received, Kind::Disbursement, Kind::Other, Kind::Quotation}) {
                SCOPED_TRACE(std::string(kindName(kind)) + ", " + harmlessName(h)
                    + (where == Where::ChildProgram ? ", another program" : ", another window"));
                // A refusal is caught and reported with its message, and the loop goes on, so one
                // run shows all the kinds a step wrongly blocks. Any other exception is left to
                // the framework.
                try {
                    lateSaves[static_cast<std::size_t>(k++)]();
                } catch (const shell::SaveRefused &e) {
                    ADD_FAILURE() << "refused: " << e.message().toStdString();
                }
                EXPECT_EQ(savedText(kind, year), 1);
            }
        }
    }
}

// With nothing in between, the reopened save goes through: for an invoice
// collected in part from the portfolio (in either year), its movements and
// what was collected stay, and only its texts change.
TEST_F(ReopenedSavesTest, NothingInBetweenSavesAndKeepsWhatThePortfolioPosted)
{
    // The two invoices cover both cases: the issued one is collected by the other year, the
    // received one is paid by its own. Each has 40 settled when it is reopened.
    makeEntries();
    collect(Kind::Issued, QStringLiteral("2025"), QStringLiteral("2026"));
    collect(Kind::Received, QStringLiteral("2025"), QStringLiteral("2025"));
    for (const Kind kind : {Kind::Issued, Kind::Received, Kind::Disbursement, Kind::Other, Kind::Quotation}) {
        SCOPED_TRACE(kindName(kind));
        // The second pair of parentheses calls the function just returned, so reading and saving
        // follow each other with nothing in between. This is the case that must pass.
        reopenAndChangeText(kind, QStringLiteral("2025"))();
    }
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    // In spite of its name, Pendiente holds what has been settled: elsewhere the tests reckon what
    // is owed as Total - Pendiente. Amounts are stored in ten-thousandths, so the 40 collected lie
    // there as 400000. A save that rebuilt the row from the invoice would bring this back to 0.
    EXPECT_EQ(scalar(cartera,
                  QStringLiteral("SELECT Pendiente / 10000 FROM cartera WHERE FrasOut = 1 AND Ejercicio = '2025'")),
        40);
    EXPECT_EQ(scalar(cartera,
                  QStringLiteral("SELECT Pendiente / 10000 FROM cartera WHERE FrasIn = 1 AND Ejercicio = '2025'")),
        40);
    // The movement belongs to the treasury of the year that collected, 2026, while its Ejercicio
    // names the invoice's year, 2025. It must still be there once, with its 40, stored as 400000,
    // after the invoice was saved in the other year.
    EXPECT_EQ(
        scalar(y2026.yearDir / "tesorer.mdb",
            QStringLiteral("SELECT count(*) FROM movimientos WHERE FrasOut = 1 AND Ejercicio = '2025' AND D = 400000")),
        1);
    EXPECT_EQ(scalar(y2025.yearDir / "FrasOUT.mdb",
                  QStringLiteral("SELECT count(*) FROM FrasOut WHERE Descripcio = 'A-1 bis'")),
        1);
    EXPECT_EQ(scalar(y2025.yearDir / "Supl.mdb",
                  QStringLiteral("SELECT count(*) FROM Suplidos WHERE descripcio = 'S-1 bis'")),
        1);
    EXPECT_EQ(scalar(testCompany.companyFile("fact.mdb"),
                  QStringLiteral("SELECT count(*) FROM documentos WHERE Presupuesto = 1 AND Ejercicio = 2025 "
                                 "AND FormaPago = 'Transferencia'")),
        1);
}

// A reopened invoice that another year collected in part may not be saved as
// collected at entry, nor put back whole in the portfolio: that year's
// collection would be counted twice. Refused naming that year.
TEST_F(ReopenedSavesTest, ASaveThatWouldUndoAnotherYearsCollectionIsRefusedNamingIt)
{
    makeEntries();
    collect(Kind::Issued, QStringLiteral("2025"), QStringLiteral("2026"));
    // Read after the collection, so the copy is up to date and the refusal cannot come from a late
    // save. It comes from what the save asks for.
    auto read = sales::readIssuedInvoice(y2025, QStringLiteral("2025"), 1, true, false);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->marca);
    // The two ways to lose the other year's 40. With entidad 0 the invoice would go back to the
    // portfolio owing all 100; with 1 it would be collected whole at entry, 140 in all for an
    // invoice of 100.
    for (const qint32 bank : {0, 1}) {
        sales::IssuedInvoice inv = read->inv;
        inv.treasury = true;
        inv.marca = false; // as if the window had lost its "Marca"
        inv.entidad = bank;
        // Taken anew in each round, so that the comparison speaks of this one save.
        const Rows before = everything();
        try {
            sales::saveIssuedInvoice(y2025, QStringLiteral("2025"), inv);
            ADD_FAILURE() << "saved";
        } catch (const shell::SaveRefused &e) {
            // The message has to contain the year, since the user must know where the collection
            // is that stands in the way; indexOf gives -1 when the text is missing.
            EXPECT_NE(e.message().indexOf(QStringLiteral("2026")), -1) << e.message().toStdString();
        }
        EXPECT_EQ(everything(), before);
    }
}

// 2026's invoice of which 2025 collected 40: in 2026 neither back to the
// portfolio whole, nor deleted, nor its own movement deleted with the invoice
// put back whole; each refused naming 2025, nothing written.
TEST_F(ReopenedSavesTest, AnEarlierYearsCollectionKeepsTheInvoiceFromComingBackOrGoing)
{
    makeEntries();
    // 2025 collects 40 first and 2026 another 40, so of the 100 there remain 20 and the portfolio
    // row still stands. 2026 can undo its own movement, but not the one that lies in 2025's
    // treasury.
    collect(Kind::Issued, QStringLiteral("2026"), QStringLiteral("2025"));
    collect(Kind::Issued, QStringLiteral("2026"), QStringLiteral("2026"));
    const Rows before = everything();
    // Asked from 2026, the invoice's own year, which finds no movement of 2025 in its own
    // treasury. The answer must come as an outcome with the year in otherYear, not as an
    // exception.
    const treasury::BackResult back
        = treasury::invoiceBackToPortfolio(y2026, treasury::Side::Receivables, 1, QStringLiteral("2026"));
    EXPECT_EQ(back.outcome, treasury::BackResult::SettledElsewhere);
    EXPECT_EQ(back.otherYear, QStringLiteral("2025"));
    const queries::InvoiceDeletion gone
        = queries::deleteInvoice(y2026, queries::InvoiceKind::Issued, 1, QStringLiteral("2026"));
    EXPECT_EQ(gone.outcome, queries::InvoiceDeletion::SettledElsewhere);
    EXPECT_EQ(gone.otherYear, QStringLiteral("2025"));
    // Picks the movement that 2026 posted itself; the one of 2025 is in another database and
    // cannot be found here.
    const auto own = static_cast<qint32>(scalar(y2026.yearDir / "tesorer.mdb",
        QStringLiteral("SELECT Id FROM movimientos WHERE FrasOut = 1 AND Ejercicio = '2026'")));
    treasury::MovementDeletion undo;
    undo.id = own;
    // This is what brings the refusal. Deleting 2026's movement with the invoice put back whole
    // would make it owe 100 again, although 2025 still holds 40 of it.
    undo.receivableBack = true;
    EXPECT_EQ(treasury::deleteMovement(y2026, undo, QStringLiteral("2026")).otherYear, QStringLiteral("2025"));
    // A single comparison after all three attempts: had any of them written something, it would
    // show here.
    EXPECT_EQ(everything(), before);
}

// A collection returned, then the invoice reopened and saved under a new
// text: its movements take the new text, and the counter-movement keeps its
// return word before it, so the collection is still seen as returned (it
// cannot be returned twice). Its total raised by 10 raises what is
// outstanding by 10, whatever row the return left.
TEST_F(ReopenedSavesTest, ARenamedInvoiceKeepsItsReturnsPairedAndItsOutstandingRight)
{
    makeEntries();
    const QString year = QStringLiteral("2025");
    const fs::path tesorer = y2025.yearDir / "tesorer.mdb";
    const qint32 row = portfolioRow(year, "Out");
    // An empty amount stands for all that the row still owes, so no figure has to be reckoned
    // first.
    ASSERT_EQ(treasury::stageRow(y2025, row, Currency()).outcome, treasury::StageResult::Staged); // settles all 100
    ASSERT_EQ(treasury::postDraft(y2025, {treasury::Side::Receivables, 1, Date(2025, 5, 2), year}).posted, 1);
    // Taken before the return, when the invoice has a single movement. The Id is kept because the
    // test later tries to return the same collection a second time.
    const auto collection = static_cast<qint32>(
        scalar(tesorer, QStringLiteral("SELECT Id FROM movimientos WHERE FrasOut = 1 AND D <> 0")));
    // Leaves two movements of the invoice, the collection and its counter-movement, and the 100
    // owed again.
    ASSERT_EQ(treasury::returnMovement(y2025, collection, Date(2025, 6, 1), year), treasury::ReturnOutcome::Returned);

    auto read = sales::readIssuedInvoice(y2025, year, 1, true, false);
    ASSERT_TRUE(read && read->marca);
    sales::IssuedInvoice inv = read->inv;
    inv.treasury = true;
    // The invoice stays marked although its collection was returned, because its movements still
    // stand. Saving it unmarked would ask for something else: an invoice the portfolio never
    // settled.
    inv.marca = true;
    inv.descripcio = QStringLiteral("A-1 corregida");
    inv.total = inv.base[0] = Currency::fromUnits(110);
    sales::saveIssuedInvoice(y2025, year, inv);

    // The comparison is for the exact text, so the counter-movement, whose text has the return
    // word in front, is not counted here. The next check looks for that one, with the text made by
    // the program's own returnConcept.
    EXPECT_EQ(scalar(tesorer, QStringLiteral("SELECT count(*) FROM movimientos WHERE FrasOut = 1 AND concepto = ?"),
                  {QStringLiteral("A-1 corregida")}),
        1);
    EXPECT_EQ(scalar(tesorer, QStringLiteral("SELECT count(*) FROM movimientos WHERE FrasOut = 1 AND concepto = ?"),
                  {shell::returnConcept(store::InvoiceSide::Issued, QStringLiteral("A-1 corregida"))}),
        1);
    // If the save had given both movements the plain new text, the pair could no longer be
    // recognised and this second return would go through, bringing the 100 back twice.
    EXPECT_EQ(
        treasury::returnMovement(y2025, collection, Date(2025, 6, 2), year), treasury::ReturnOutcome::AlreadyReturned);
    // Collected 100, returned 100, and a new total of 110: all 110 are owed. The difference of the
    // two columns is checked and not each by itself, since a return may leave a row of the
    // returned amount alone.
    EXPECT_EQ(scalar(testCompany.companyFile("cartera.mdb"),
                  QStringLiteral("SELECT (Total - Pendiente) / 10000 FROM cartera WHERE FrasOut = 1 AND "
                                 "Ejercicio = '2025' AND In_Out = 'Out'")),
        110);
}

// An invoice collected (paid) from the portfolio, part by its own year and
// the rest by the other, reopened and saved with new totals, its collections
// then returned: at every step the portfolio owes exactly its total less
// what every year's movements collected. Below what was collected, the save
// is refused naming the amount, and nothing is written.
TEST_F(ReopenedSavesTest, ACollectedInvoicesNewTotalIsOwedLessEveryYearsCollections)
{
    const QString year = QStringLiteral("2025");
    for (const Kind kind : {Kind::Issued, Kind::Received}) {
        SCOPED_TRACE(kindName(kind));
        // A fresh company for each side, so both begin with invoice 1 in its original state and
        // the lookups by number find nothing left from the other round.
        TearDown();
        SetUp();
        makeEntries();
        const bool issuedSide = kind == Kind::Issued;
        const char *side = issuedSide ? "Out" : "In";
        const QString number = QLatin1String(issuedSide ? "FrasOut" : "FrasIn");
        const fs::path cartera = testCompany.companyFile("cartera.mdb");
        // What the portfolio owes of invoice 1 of 2025: nothing without a row.
        const auto owed = [&] {
            // The sum over no rows is null, and coalesce makes it 0: an invoice without a
            // portfolio row owes nothing. The result is in stored units, ten-thousandths, like the
            // one of totalLessSettled.
            return scalar(cartera,
                QStringLiteral("SELECT coalesce(sum(Total - Pendiente), 0) FROM cartera WHERE %1 = 1 AND "
                               "Ejercicio = '2025' AND In_Out = ?")
                    .arg(number),
                {QString::fromLatin1(side)});
        };
        // Its total less what both years' movements collected (paid).
        const auto totalLessSettled = [&] {
            // The second way to the same figure, from the invoice and the movements instead of the
            // portfolio. Both treasuries are searched for the invoice's year. Receivables count D
            // - H and payables H - D, so a return takes its collection off again: 60 collected and
            // 60 returned add up to 0.
            qint64 settled = 0;
            for (const fs::path &tesorer : {y2025.yearDir / "tesorer.mdb", y2026.yearDir / "tesorer.mdb"})
                settled += scalar(tesorer,
                    QStringLiteral("SELECT coalesce(sum(%1), 0) FROM movimientos WHERE %2 = 1 AND Ejercicio = '2025'")
                        .arg(QLatin1String(issuedSide ? "D - H" : "H - D"), number));
            // The total is read from the invoice as it is stored now, since the test changes it.
            // Adding 0 makes SQLite hand back a number.
            const qint64 total = issuedSide
                ? scalar(y2025.yearDir / "FrasOUT.mdb", QStringLiteral("SELECT TOTAL + 0 FROM FrasOut WHERE Ordre = 1"))
                : scalar(y2025.yearDir / "FrasIN.mdb", QStringLiteral("SELECT TOTAL + 0 FROM FrasIN WHERE Ordre = 1"));
            return total - settled;
        };
        // Each call reads the invoice anew before it saves, so none of these saves is late; if one
        // is refused, the amount is the reason. It also asserts that the invoice is still marked,
        // which must hold after every collection and return so far.
        const auto saveAt = [&](qint64 total) {
            if (issuedSide) {
                auto read = sales::readIssuedInvoice(y2025, year, 1, true, false);
                ASSERT_TRUE(read && read->marca);
                sales::IssuedInvoice inv = read->inv;
                inv.treasury = true;
                inv.marca = true;
                inv.total = inv.base[0] = Currency::fromUnits(total);
                sales::saveIssuedInvoice(y2025, year, inv);
            } else {
                const auto read = purchases::readStoredPurchase(y2025, purchaseSettings(year), QStringLiteral("1"));
                ASSERT_TRUE(read && read->Marca == -1);
                purchases::PurchaseRecord r = received(2025, read->Proveidor, total);
                r.Ordre = 1;
                r.asRead = read->asRead;
                r.payment = purchases::Payment::FromPortfolio;
                purchases::savePurchase(y2025, purchaseSettings(year), r);
            }
        };
        // Returns the first collection of the invoice that this year's treasury holds. The
        // condition on the year is that of the invoice, always 2025, while the date is that of the
        // program that returns it.
        const auto returnFrom = [&](const store::YearContext &c, const QString &program) {
            const auto id = static_cast<qint32>(scalar(c.yearDir / "tesorer.mdb",
                QStringLiteral("SELECT Id FROM movimientos WHERE %1 = 1 AND Ejercicio = '2025' AND %2 <> 0 "
                               "ORDER BY Id LIMIT 1")
                    .arg(number, QLatin1String(issuedSide ? "D" : "H"))));
            ASSERT_NE(id, 0);
            ASSERT_EQ(treasury::returnMovement(c, id, Date(program.toInt(), 9, 1), program),
                treasury::ReturnOutcome::Returned);
        };

        // 40 collected by 2026, the rest (60 or 40) by 2025 itself: the row goes.
        collect(kind, year, QStringLiteral("2026"));
        // The rest is staged without naming it: 60 of the issued invoice, 40 of the received one.
        // Once it is posted nothing is owed, and owed then finds 0.
        ASSERT_EQ(
            treasury::stageRow(y2025, portfolioRow(year, side), Currency()).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(y2025,
                      {issuedSide ? treasury::Side::Receivables : treasury::Side::Payables, 1, Date(2025, 5, 3), year})
                      .posted,
            1);
        const qint64 whole = issuedSide ? 100 : 80;
        ASSERT_EQ(owed(), 0);
        ASSERT_EQ(totalLessSettled(), 0);

        saveAt(whole + 10); // 10 more owed: written back
        // The row had gone when the invoice was settled, so the save has to make one again, and
        // for the 10 alone. Writing it for the new total would ask for money that is already
        // collected.
        EXPECT_EQ(owed(), Currency::fromUnits(10).raw());
        EXPECT_EQ(owed(), totalLessSettled());
        saveAt(whole); // collected in full again: out of the portfolio
        EXPECT_EQ(owed(), 0);
        EXPECT_EQ(owed(), totalLessSettled());
        const Rows before = everything();
        // 90 for the issued invoice and 70 for the received one, each 10 below what the two years
        // settled. The message must show the settled amount as the program formats it, 100 or 80.
        try {
            saveAt(whole - 10);
            ADD_FAILURE() << "saved below what was collected";
        } catch (const shell::SaveRefused &e) {
            EXPECT_NE(e.message().indexOf(shell::Format_Import(Currency::fromUnits(whole))), -1)
                << e.message().toStdString();
        }
        EXPECT_EQ(everything(), before);

        // What 2025 settled itself is owed again, 60 or 40, while the 40 of 2026 stay settled. The
        // greater-than check below keeps the comparison from passing with 0 on both sides.
        returnFrom(y2025, year); // its own year's collection comes back
        EXPECT_EQ(owed(), totalLessSettled());
        EXPECT_GT(owed(), 0);
        // With totals of 150 and 130 and 40 still settled by 2026, the portfolio must now owe 110
        // and 90.
        saveAt(whole + 50);
        EXPECT_EQ(owed(), totalLessSettled());
        // With 2026's 40 returned too, no collection counts any longer, and the whole new total is
        // owed: 150 or 130.
        returnFrom(y2026, QStringLiteral("2026")); // and the other year's
        EXPECT_EQ(owed(), totalLessSettled());
        EXPECT_EQ(owed(), Currency::fromUnits(whole + 50).raw());
    }
}

// Reopened saves of 2025's invoices after 2026 collected (paid) them from
// the portfolio: the settled flag and mark say what each owes afterwards,
// as a collection would have left them (settled in full: settled and marked;
// in part: marked), whatever they said before; a collection given back
// leaves the invoice marked, its movements standing. A total below what
// was collected is refused and changes nothing. 2025's export writes each
// flag as it now stands.
TEST_F(ReopenedSavesTest, AReopenedSaveLeavesTheFlagAndMarkAsWhatIsOwed)
{
    // The state that 2026 leaves an invoice of 100 in before it is reopened: settled whole, 40
    // settled, or 40 settled and then returned.
    enum class Before { InFull, Forty, FortyGivenBack };
    // The flags column packs two fields into one number, each of them 0 or -1: settled times 10
    // plus the mark. So -11 is settled and marked, -1 marked only, and 0 neither. The last three
    // cases save a total of 100, 30 and 100; only the 30, below the 40 collected, is refused.
    const struct {
        const char *name;
        Before before;
        int total; // the total saved
        const char *owed; // Total - Pendiente afterwards, "" for no row; nullptr: refused
        qint64 flags; // settled flag * 10 + mark afterwards
    } cases[] = {
        {"collected in full, the total raised by 50", Before::InFull, 150, "50", -1},
        {"collected in full, unchanged", Before::InFull, 100, "", -11},
        {"40 collected, lowered to 40", Before::Forty, 40, "", -11},
        {"40 collected, unchanged", Before::Forty, 100, "60", -1},
        {"40 collected, lowered below it", Before::Forty, 30, nullptr, -1},
        {"40 collected and given back, unchanged", Before::FortyGivenBack, 100, "100", -1},
    };
    const QString y25 = QStringLiteral("2025"), y26 = QStringLiteral("2026");
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    struct Saved {
        Kind kind;
        qint32 number;
        bool flag;
    };
    // Remembers each invoice with the flag it ended with, so that the export at the end can be
    // checked against all of them in one go.
    std::vector<Saved> saved;
    for (const Kind kind : {Kind::Issued, Kind::Received}) {
        const bool issuedSide = kind == Kind::Issued;
        const QLatin1String field(issuedSide ? "FrasOut" : "FrasIn");
        const QString In_Out = QLatin1String(issuedSide ? "Out" : "In");
        const fs::path invoices = y2025.yearDir / (issuedSide ? "FrasOUT.mdb" : "FrasIN.mdb");
        const QString flagsOf = QStringLiteral("SELECT %1 * 10 + Marca FROM %2 WHERE Ordre = ?")
                                    .arg(QLatin1String(issuedSide ? "Cobrada" : "Pagada"),
                                        QLatin1String(issuedSide ? "FrasOut" : "FrasIN"));
        for (const auto &k : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + k.name);
            // Each case its own invoice of 100, of the same client (supplier).
            const qint32 number = issuedSide
                ? sales::saveIssuedInvoice(y2025, y25, issued(2025, 1, 100)).Ordre
                : purchases::savePurchase(y2025, purchaseSettings(y25), received(2025, 1, 100)).Ordre;
            // The number differs from case to case, so the Id is looked up with it bound and not
            // through portfolioRow, which is fixed to invoice 1.
            const auto row = static_cast<qint32>(scalar(cartera,
                QStringLiteral("SELECT Id FROM cartera WHERE %1 = ? AND Ejercicio = '2025' AND In_Out = ?").arg(field),
                {number, In_Out}));
            // Staged and posted by 2026 for an invoice of 2025. The invoice's own treasury
            // therefore holds no trace of it, and the flag can come out right only if the save
            // looks at the other year.
            ASSERT_EQ(treasury::stageRow(y2026, row, k.before == Before::InFull ? Currency() : Currency::fromUnits(40))
                          .outcome,
                treasury::StageResult::Staged);
            ASSERT_EQ(
                treasury::postDraft(y2026,
                    {issuedSide ? treasury::Side::Receivables : treasury::Side::Payables, 1, Date(2026, 5, 2), y26})
                    .posted,
                1);
            if (k.before == Before::FortyGivenBack) {
                const auto id = static_cast<qint32>(scalar(y2026.yearDir / "tesorer.mdb",
                    QStringLiteral("SELECT Id FROM movimientos WHERE %1 = ? AND Ejercicio = '2025'").arg(field),
                    {number}));
                ASSERT_EQ(
                    treasury::returnMovement(y2026, id, Date(2026, 9, 1), y26), treasury::ReturnOutcome::Returned);
            }
            const Rows before = everything();
            // The invoice is read at the time of the save, with the collection already in place,
            // so this save is never late. The mark must be set in every case, even after the 40
            // were given back.
            const auto save = [&] {
                if (issuedSide) {
                    auto read = sales::readIssuedInvoice(y2025, y25, number, true, false);
                    ASSERT_TRUE(read && read->marca);
                    sales::IssuedInvoice inv = read->inv;
                    inv.treasury = true;
                    inv.marca = true;
                    inv.total = inv.base[0] = Currency::fromUnits(k.total);
                    sales::saveIssuedInvoice(y2025, y25, inv);
                } else {
                    const auto read
                        = purchases::readStoredPurchase(y2025, purchaseSettings(y25), QString::number(number));
                    ASSERT_TRUE(read && read->Marca == -1);
                    purchases::PurchaseRecord r = received(2025, read->Proveidor, k.total);
                    r.Ordre = number;
                    r.asRead = read->asRead;
                    r.payment = purchases::Payment::FromPortfolio;
                    purchases::savePurchase(y2025, purchaseSettings(y25), r);
                }
            };
            // A null owed stands for a refused save. It is kept apart from the empty text, which
            // stands for a save that went through and left no portfolio row.
            if (!k.owed) {
                EXPECT_THROW(save(), shell::SaveRefused);
                EXPECT_EQ(everything(), before);
            } else {
                save();
                // group_concat lists what each row owes: "50" for one row, "50,10" if there were
                // two, and null for none, which is read as an empty text. So this one comparison
                // checks the amount and the number of rows.
                EXPECT_EQ(dao::Database::open(cartera)
                              .scalar(QStringLiteral("SELECT group_concat((Total - Pendiente) / 10000) FROM cartera "
                                                     "WHERE %1 = ? AND Ejercicio = '2025' AND In_Out = ?")
                                          .arg(field),
                                  {number, In_Out})
                              .toString(),
                    QString::fromLatin1(k.owed));
            }
            const qint64 flags = scalar(invoices, flagsOf, {number});
            EXPECT_EQ(flags, k.flags);
            // Whole-number division drops the mark: -11 / 10 is -1, so settled, and -1 / 10 is 0,
            // so not settled.
            saved.push_back({kind, number, flags / 10 != 0});
        }
    }

    // The export writes each flag as it stands: its kind's line of that number.
    const fs::path file = testCompany.root() / "2025.dat";
    // Done once, after all the cases, so that the export holds settled and unsettled invoices of
    // both kinds side by side.
    exchange::exportYear(y2025, file,
        {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("/"),
            QStringLiteral("12345678Z")},
        {}, {});
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Finds the field by the program's own layout and not by a fixed position, so a column added
    // before it does not break the test. The answer "no line" matches neither expected word and so
    // shows an invoice that was left out.
    const auto exported = [&](Kind kind, qint32 number) -> std::string {
        const exchange::Layout &l = exchange::layout(
            kind == Kind::Issued ? exchange::Kind::IssuedInvoices : exchange::Kind::ReceivedInvoices);
        const char *flagField = kind == Kind::Issued ? "Cobrada" : "Pagada";
        // The first column starts at byte 4 of a line. The loop adds up the widths until it meets
        // the field: with two columns of 6 and 8 before it, the field would start at 4 + 6 + 8 =
        // 18. If the field is not in the layout, the width stays 0 and the text comes out empty.
        int at = 4, width = 0;
        for (const exchange::Column &c : l.columns) {
            if (QLatin1String(c.field) == QLatin1String(flagField)) {
                width = c.width;
                break;
            }
            at += c.width;
        }
        // The tag picks the kind of line and the first column holds the number. Both are needed,
        // because issued and received invoices have the same numbers here. Columns are padded,
        // hence the trimming before the comparison.
        for (const QByteArray &line : lines)
            if (line.startsWith(l.tag) && line.mid(4, l.columns[0].width).trimmed().toInt() == number)
                return line.mid(at, width).trimmed().toStdString();
        return "no line";
    };
    for (const Saved &s : saved) {
        SCOPED_TRACE(std::string(kindName(s.kind)) + " " + std::to_string(s.number));
        EXPECT_EQ(exported(s.kind, s.number), s.flag ? "Verdadero" : "Falso");
    }
}

// 2025's invoices collected (paid) from the portfolio by 2025, by 2026 or
// both, then undone: after a deletion, a return or a putting back, the
// settled flag and mark say what every year's movements still settle of it,
// as a collection would have left them (in full: settled and marked; in part
// or given back: marked; nothing anywhere: neither). 2026's invoice of the
// same number, of a namesake client (supplier) and collected in full, stays
// as it was.
TEST_F(ReopenedSavesTest, AnUndoLeavesTheFlagAndMarkAsWhatIsOwed)
{
    // How the invoice of 100 comes to be settled. All three ways end with it settled in full,
    // which the test asserts before it undoes anything.
    enum class Collected { TwoParts, InFull, GivenBackThenInFull };
    // Own stands for the movement of 2025, the invoice's year, and Later for the one of 2026.
    // Deleting, returning and putting back are told apart because they leave different marks.
    enum class Undo { DeleteOwn, DeleteLater, DeleteBoth, DeleteOwnAndPutBack, PutBack, ReturnOwn, ReturnLater };
    // A returned collection keeps its movements and so leaves the mark, -1, while a deletion of
    // everything leaves no movement and clears both, 0. In the last case the 40 of 2025 were given
    // back before 2026 collected all 100, so deleting 2025's movement takes nothing off and the
    // invoice stays settled, -11.
    const struct {
        const char *name;
        Collected collected;
        Undo undo;
        qint64 flags; // settled flag * 10 + mark afterwards
    } cases[] = {
        {"40 by 2025 and 60 by 2026, 2025's deleted", Collected::TwoParts, Undo::DeleteOwn, -1},
        {"40 by 2025 and 60 by 2026, 2026's deleted", Collected::TwoParts, Undo::DeleteLater, -1},
        {"40 by 2025 and 60 by 2026, both deleted", Collected::TwoParts, Undo::DeleteBoth, 0},
        {"40 by 2025 and 60 by 2026, 2026's returned", Collected::TwoParts, Undo::ReturnLater, -1},
        {"in full by 2025, returned", Collected::InFull, Undo::ReturnOwn, -1},
        {"in full by 2025, put back", Collected::InFull, Undo::PutBack, 0},
        {"in full by 2025, deleted and put back", Collected::InFull, Undo::DeleteOwnAndPutBack, 0},
        {"40 by 2025 given back, in full by 2026, 2025's deleted", Collected::GivenBackThenInFull, Undo::DeleteOwn,
            -11},
    };
    const QString y25 = QStringLiteral("2025"), y26 = QStringLiteral("2026");
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    for (const Kind kind : {Kind::Issued, Kind::Received}) {
        const bool issuedSide = kind == Kind::Issued;
        const treasury::Side side = issuedSide ? treasury::Side::Receivables : treasury::Side::Payables;
        const QLatin1String field(issuedSide ? "FrasOut" : "FrasIn");
        const QString In_Out = QLatin1String(issuedSide ? "Out" : "In");
        const char *invoiceFile = issuedSide ? "FrasOUT.mdb" : "FrasIN.mdb";
        const QString flagsOf = QStringLiteral("SELECT %1 * 10 + Marca FROM %2 WHERE Ordre = ?")
                                    .arg(QLatin1String(issuedSide ? "Cobrada" : "Pagada"),
                                        QLatin1String(issuedSide ? "FrasOut" : "FrasIN"));
        // Gives the number of the new invoice of 100. Each round saves one in each year, so the
        // two years' numbers advance together and stay equal.
        const auto save = [&](const store::YearContext &c, const QString &year, qint32 party) {
            return issuedSide
                ? sales::saveIssuedInvoice(c, year, issued(year.toInt(), party, 100)).Ordre
                : purchases::savePurchase(c, purchaseSettings(year), received(year.toInt(), party, 100)).Ordre;
        };
        // Stages the invoice's row (typed empty: all it owes) and posts it from program.
        const auto post = [&](const QString &year, qint32 number, const QString &program, qint64 typed) {
            const auto row = static_cast<qint32>(scalar(cartera,
                QStringLiteral("SELECT Id FROM cartera WHERE %1 = ? AND Ejercicio = ? AND In_Out = ?").arg(field),
                {number, year, In_Out}));
            ASSERT_NE(row, 0);
            ASSERT_EQ(treasury::stageRow(ctx(program), row, Currency::fromUnits(typed)).outcome,
                treasury::StageResult::Staged);
            ASSERT_EQ(treasury::postDraft(ctx(program), {side, 1, Date(program.toInt(), 5, 2), program}).posted, 1);
        };
        // The first movement of 2025's invoice that program's treasury holds.
        const auto movementIn = [&](const QString &program, qint32 number) {
            return static_cast<qint32>(scalar(ctx(program).yearDir / "tesorer.mdb",
                QStringLiteral("SELECT Id FROM movimientos WHERE %1 = ? AND Ejercicio = '2025' ORDER BY Id LIMIT 1")
                    .arg(field),
                {number}));
        };
        // Deletes one movement and asserts that it was found and that no other year stood in the
        // way. With back set, only the field of the invoice's own side is turned on.
        const auto deletion = [&](const QString &program, qint32 id, bool back) {
            ASSERT_NE(id, 0);
            treasury::MovementDeletion request;
            request.id = id;
            request.receivableBack = back && issuedSide;
            request.payableBack = back && !issuedSide;
            // What will go is asked of the program right before the deletion and sent along with
            // the request, as a user would have confirmed it. Both questions go to the same year
            // and the same movement as the deletion.
            request.asked = treasury::movementsGoing(ctx(program), id, program);
            request.letGo = treasury::invoiceYearLetGo(ctx(program), id, program);
            const treasury::DeletionResult done = treasury::deleteMovement(ctx(program), request, program);
            ASSERT_TRUE(done.found);
            ASSERT_TRUE(done.otherYear.isEmpty());
        };
        const auto giveBack = [&](const QString &program, qint32 id) {
            ASSERT_NE(id, 0);
            ASSERT_EQ(treasury::returnMovement(ctx(program), id, Date(program.toInt(), 9, 1), program),
                treasury::ReturnOutcome::Returned);
        };
        for (const auto &k : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + k.name);
            const qint32 number = save(y2025, y25, 1);
            // The equal numbers are what the test is about, so they are asserted: the invoice of
            // client 2 in 2026 must be the one a careless lookup would confuse with this one.
            ASSERT_EQ(save(y2026, y26, 2), number);
            // 2026's invoice is settled in full first, so it has both flag and mark set. Any undo
            // that strayed onto it would clear one of them and show in the last check of the
            // round.
            post(y26, number, y26, 0);
            switch (k.collected) {
            case Collected::TwoParts:
                post(y25, number, y25, 40);
                post(y25, number, y26, 0);
                break;
            case Collected::InFull:
                post(y25, number, y25, 0);
                break;
            case Collected::GivenBackThenInFull:
                // The 40 come back before 2026 posts, so what is owed is again the whole 100, and
                // the amount left empty settles all of it.
                post(y25, number, y25, 40);
                giveBack(y25, movementIn(y25, number));
                post(y25, number, y26, 0);
                break;
            }
            // The common starting point: settled and marked. Without this check, a collection that
            // set no flag would let the cases that expect 0 pass for the wrong reason.
            ASSERT_EQ(scalar(y2025.yearDir / invoiceFile, flagsOf, {number}), -11);

            // In the first case the 40 of 2025 go and the 60 of 2026 remain, so the invoice is
            // settled in part: no flag, but still marked. Deleting both leaves nothing, and the
            // mark goes too.
            switch (k.undo) {
            case Undo::DeleteOwn:
                deletion(y25, movementIn(y25, number), false);
                break;
            case Undo::DeleteLater:
                deletion(y26, movementIn(y26, number), false);
                break;
            case Undo::DeleteBoth:
                deletion(y25, movementIn(y25, number), false);
                deletion(y26, movementIn(y26, number), false);
                break;
            case Undo::DeleteOwnAndPutBack:
                deletion(y25, movementIn(y25, number), true);
                break;
            case Undo::PutBack:
                ASSERT_EQ(
                    treasury::invoiceBackToPortfolio(y2025, side, number, y25).outcome, treasury::BackResult::Done);
                break;
            case Undo::ReturnOwn:
                giveBack(y25, movementIn(y25, number));
                break;
            case Undo::ReturnLater:
                giveBack(y26, movementIn(y26, number));
                break;
            }
            EXPECT_EQ(scalar(y2025.yearDir / invoiceFile, flagsOf, {number}), k.flags);
            // Checked after each undo: the invoice of the same number in the other year must have
            // kept its flag and mark.
            EXPECT_EQ(scalar(y2026.yearDir / invoiceFile, flagsOf, {number}), -11) << "2026's invoice of the number";
        }
    }
}

// The query windows' collection status reads every year's movements: 2026's
// invoice that 2025 collected in full is not pending.
TEST_F(ReopenedSavesTest, AnInvoiceAnotherYearCollectedIsNotShownPending)
{
    makeEntries();
    const qint32 row = portfolioRow(QStringLiteral("2026"), "Out");
    // 2025 stages and collects all of 2026's invoice, so 2026's own treasury has no movement of
    // it. A query that read that treasury alone would call the invoice pending.
    ASSERT_EQ(treasury::stageRow(y2025, row, Currency()).outcome, treasury::StageResult::Staged);
    ASSERT_EQ(
        treasury::postDraft(y2025, {treasury::Side::Receivables, 1, Date(2025, 12, 30), QStringLiteral("2025")}).posted,
        1);
    // Asked with the number, the client and the year, 1, 2 and 2026. The movement it has to find
    // lies in 2025's treasury, which also gives the account that is checked below.
    const queries::Collection c = queries::issuedCollection(y2026, 1, 2, QStringLiteral("2026"));
    EXPECT_EQ(c.state, queries::CollectionState::InFull);
    EXPECT_FALSE(c.account.isEmpty());
    // 2025's own invoice 1, of the namesake, is still pending.
    EXPECT_EQ(queries::issuedCollection(y2025, 1, 1, QStringLiteral("2025")).state, queries::CollectionState::Pending);
}

} // namespace

namespace {

// ---- Reopenings in one year while saves go on in another.

// Seconds the programs run: a few in the suite, more when asked for.
int soakSeconds()
{
    // Three seconds when the variable is not set. The first of the two tests that use this does
    // not go below 3 whatever is asked; the second takes the number as it is.
    const QByteArray asked = qgetenv("VELMORA_SOAK_SECONDS");
    return asked.isEmpty() ? 3 : asked.toInt();
}

// What one program saw: its steps, how many ended busy, its slowest.
struct StepTimes {
    // Sent through a pipe as raw bytes, so it must stay a plain struct of numbers. A string or
    // another member that owns memory would arrive as a pointer of no use in the parent. The role
    // travels along because the records come in the order the children end.
    int role = 0;
    int steps = 0;
    int busy = 0;
    double slowest = 0; // seconds
};

// Runs step until deadline in a child process; its times come back through a pipe.
pid_t timedChild(
    int out, int role, std::chrono::steady_clock::time_point deadline, const std::function<void(int)> &step)
{
    // The parent gets the child's process id back at once and can start the next one. The child
    // never returns from here: it runs its steps, writes its record and exits, so the code after
    // the call is the parent's alone.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    StepTimes t;
    t.role = role;
    // The deadline is looked at between steps only, so a step that has begun is finished even if
    // it runs past it. The steady clock does not jump when the system time is set, and parent and
    // child read the same one.
    for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
        const auto start = std::chrono::steady_clock::now();
        try {
            step(i);
        } catch (const dao::Error &e) {
            // Only an error whose cause is InUse counts as busy, that is, a step that gave up on a
            // database held by another program. Other errors still count as steps and do not end
            // the child.
            if (dao::causeOf(e.code()) == dao::Cause::InUse)
                ++t.busy;
        } catch (const std::exception &) {
            // Refused: counted as a step all the same.
        }
        // Reached after a failed step as well, so the time lost by one that waited and then gave
        // up is in the figure.
        t.slowest
            = std::max(t.slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++t.steps;
    }
    // The record is far smaller than what a pipe takes in one piece, so the records of several
    // children do not mix. A short write gives exit code 1, which the parent reports.
    const ssize_t written = write(out, &t, sizeof t);
    _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 1);
}

// First one exact moment, a save of 2026 stopped just before its commit, and then several programs
// working freely for some seconds. The first part shows what must hold at the worst moment, the
// second that no step ends busy under ordinary traffic.
TEST_F(ReopenedSavesTest, ReopeningsInOneYearNeverWaitOnSavesOfAnother)
{
    const QString y25 = QStringLiteral("2025"), y26 = QStringLiteral("2026");
    // Eight invoices with totals from 100 to 107, for clients 1 and 2 in turn. Invoice 1, with
    // 100, is the one read back while the other save is held.
    for (int i = 0; i < 8; ++i)
        sales::saveIssuedInvoice(y2025, y25, issued(2025, 1 + i % 2, 100 + i));
    // Invoices 1-4 collected in part by 2026: their reopenings read 2026's treasury.
    for (int i = 1; i <= 4; ++i) {
        const auto row = static_cast<qint32>(scalar(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE FrasOut = ? AND Ejercicio = '2025'"), {i}));
        ASSERT_EQ(treasury::stageRow(y2026, row, Currency::fromUnits(30)).outcome, treasury::StageResult::Staged);
    }
    // The four rows were staged one by one on 2026's draft list, and one posting settles them
    // together, hence 4.
    ASSERT_EQ(treasury::postDraft(y2026, {treasury::Side::Receivables, 1, Date(2026, 2, 1), y26}).posted, 4);
    const store::YearContext c25 = y2025, c26 = y2026;

    // A save of 2026 held at its commit, every file it writes held: a
    // reopening of 2025 reads through it at once (were it to wait, it would
    // wait for a commit that does not come and run out of its wait), and a
    // reopened save begun meanwhile goes through once that save commits.
    {
        // The letters set the order. After 'g' the test waits for 'b' and 'p', and the reading
        // takes place only then, with the save still held. Not until 'c' is sent may it commit.
        // Sending 'c' earlier would let the reading succeed without showing anything.
        heldtest::Side saving(
            [&] {
                sales::IssuedInvoice inv = issued(2026, 1, 77);
                inv.entidad = 1; // collected as it is saved: a movement of 2026's treasury too
                return sales::saveIssuedInvoice(c26, y26, inv).Ordre > 0 ? std::string("S") : std::string("N");
            },
            "FrasOUT.mdb");
        saving.ask('g');
        ASSERT_TRUE(saving.said('b'));
        ASSERT_TRUE(saving.said('p')) << saving.result();
        // Invoice 1 was collected in part by 2026, so this reading needs 2026's treasury too, one
        // of the databases the held save writes.
        const auto read = sales::readIssuedInvoice(c25, y25, 1, true);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->inv.total, Currency::fromUnits(100));
        // A failure comes back as "F" followed by the error text, so the comparison with "S" at
        // the end prints the reason when it does not match.
        heldtest::Side reopenedSave([&] {
            sales::IssuedInvoice inv = read->inv;
            inv.treasury = true;
            inv.marca = read->marca;
            // A marked invoice was collected from the portfolio and is saved with no account of
            // its own, 0. An unmarked one keeps the account it was read with, which says whether
            // it was collected at entry.
            inv.entidad = read->marca ? 0 : read->bankId;
            inv.descripcio = QStringLiteral("R-mientras");
            try {
                sales::saveIssuedInvoice(c25, y25, inv);
                return std::string("S");
            } catch (const std::exception &e) {
                return std::string("F") + e.what();
            }
        });
        reopenedSave.ask('g');
        // The reopened save is known to have begun before the held one is let go, so the two do
        // overlap. It may wait for that commit, but must then go through.
        ASSERT_TRUE(reopenedSave.said('b'));
        saving.ask('c');
        EXPECT_EQ(saving.result(), "S");
        EXPECT_EQ(reopenedSave.result(), "S");
    }

    // Made before the children are started, so that each inherits the writing end. One pipe serves
    // all of them.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(3, soakSeconds()));
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        // Reopens an invoice of 2025 and saves it again under a new text.
        children.push_back(timedChild(pipeFds[1], 0, deadline, [&, p](int i) {
            // Goes round the eight invoices. The first program starts at 1 and the second at 2, so
            // at the same step they are on different ones. Four of the eight were collected in
            // part by 2026, and reading those reaches into its treasury.
            auto read = sales::readIssuedInvoice(c25, y25, 1 + (i + p) % 8, true);
            if (!read)
                return;
            sales::IssuedInvoice inv = read->inv;
            inv.treasury = true;
            inv.marca = read->marca;
            inv.entidad = read->marca ? 0 : read->bankId;
            inv.descripcio = QStringLiteral("R-%1-%2").arg(p).arg(i);
            sales::saveIssuedInvoice(c25, y25, inv);
        }));
        // Saves a new invoice of 2026, with its receivable or its collection.
        children.push_back(timedChild(pipeFds[1], 1, deadline, [&, p](int i) {
            sales::IssuedInvoice inv = issued(2026, 1 + p, 50 + i % 100);
            // Every third invoice is collected as it is saved, which writes a movement to 2026's
            // treasury; the others leave a receivable in the portfolio. So both kinds of write run
            // against the reopenings.
            inv.entidad = i % 3 == 0 ? 1 : 0;
            sales::saveIssuedInvoice(c26, y26, inv);
        }));
    }
    // The parent must give up its own writing end. Otherwise the pipe would stay open, and a read
    // for a record that a child never wrote would wait for ever instead of ending.
    close(pipeFds[1]);
    // All the children are awaited before the first record is read. The few small records fit into
    // the pipe, so no child has to wait for a reader before it can exit.
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const char *const who[] = {"reopening 2025", "saving into 2026"};
    // One record per child, but not in the order of children: whoever ended first comes first.
    // That is why the trace takes its name from the role in the record.
    for (std::size_t k = 0; k < children.size(); ++k) {
        StepTimes t;
        ASSERT_EQ(read(pipeFds[0], &t, sizeof t), static_cast<ssize_t>(sizeof t));
        SCOPED_TRACE(std::string("a program ") + who[t.role] + ", " + std::to_string(t.steps) + " steps, the slowest "
            + std::to_string(t.slowest) + " s");
        // The slowest time is only printed with a failure. What is demanded is that no step of
        // either year gave up because a database was in use.
        EXPECT_EQ(t.busy, 0);
    }
    close(pipeFds[0]);
}

// ---- Many programs over both years at once.

// One program's round: a random step of its year on a random invoice of either year.
void oneStep(std::mt19937 &rng, const store::YearContext &ctx, const QString &year, const fs::path &cartera)
{
    // Gives a number from 0 to n - 1, so n must be at least 1; the callers add 1 where they need
    // days, months or invoice numbers.
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto scalarOf
        = [](const fs::path &file, const QString &sql) { return dao::Database::open(file).scalar(sql).toLong(); };
    const fs::path tesorer = ctx.yearDir / "tesorer.mdb";
    // The highest number in use, or 0 for a year without invoices. A number picked below it may
    // belong to a deleted invoice, and between this query and the step another program may delete
    // one, so the steps must cope with a number that is gone.
    const qint32 top = static_cast<qint32>(
        scalarOf(ctx.yearDir / "FrasOUT.mdb", QStringLiteral("SELECT coalesce(max(Ordre), 0) FROM FrasOut")));
    const qint32 number = top > 0 ? 1 + pick(top) : 0;
    // Eight equal chances. Collecting holds two of them, and a deletion goes through in one of
    // three of its turns, about one step in twenty-four.
    switch (pick(8)) {
    case 0: { // a new invoice, collected at entry or not
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {false, year.toInt(), false};
        inv.data = Date(year.toInt(), 1 + pick(12), 1 + pick(28));
        inv.client = 1 + pick(2);
        inv.nomClient = QStringLiteral("José Núñez");
        inv.descripcio = QStringLiteral("P-%1").arg(pick(1000));
        inv.total = inv.base[0] = Currency::fromUnits(50 + pick(200));
        inv.treasury = true;
        // About one invoice in four is collected at entry and so never has a portfolio row; the
        // others can be collected later by either year.
        inv.entidad = pick(4) == 0 ? 1 : 0;
        sales::saveIssuedInvoice(ctx, year, inv);
        break;
    }
    case 1:
    case 2: { // something of a receivable of any year staged, and the draft list posted
        // The portfolio is common to both years, so the row may be an invoice of the other one.
        // This is how a program of 2025 comes to settle invoices of 2026, and the reverse.
        const qint32 row = static_cast<qint32>(
            scalarOf(cartera, QStringLiteral("SELECT Id FROM cartera WHERE In_Out = 'Out' ORDER BY random() LIMIT 1")));
        if (row != 0)
            treasury::stageRow(ctx, row, pick(2) ? Currency() : Currency::fromUnits(1 + pick(60)));
        // Posted whether or not a row was found to stage, since the draft list may hold something
        // from before. With nothing to post there is nothing to settle.
        treasury::postDraft(ctx, {treasury::Side::Receivables, 1, Date(year.toInt(), 6, 1 + pick(28)), year});
        break;
    }
    case 3: { // a collection of this year returned
        const qint32 id = static_cast<qint32>(scalarOf(tesorer,
            QStringLiteral("SELECT Id FROM movimientos WHERE FrasOut <> 0 AND D <> 0 ORDER BY random() LIMIT 1")));
        if (id != 0)
            treasury::returnMovement(ctx, id, Date(year.toInt(), 7, 1 + pick(28)), year);
        break;
    }
    case 4: { // a movement of this year deleted, its invoice put back (left out, the invoice
              // leaves the portfolio and a later return counts from nothing)
        const qint32 id = static_cast<qint32>(scalarOf(
            tesorer, QStringLiteral("SELECT Id FROM movimientos WHERE FrasOut <> 0 ORDER BY random() LIMIT 1")));
        if (id != 0)
            // What goes named first, as the statement's question names it.
            treasury::deleteMovement(ctx, {id, true, false, treasury::movementsGoing(ctx, id, year)}, year);
        break;
    }
    case 5: // an invoice of this year back to the portfolio
        if (number != 0)
            treasury::invoiceBackToPortfolio(ctx, treasury::Side::Receivables, number, year);
        break;
    case 6: // an invoice of this year deleted
        if (number != 0 && pick(3) == 0)
            queries::deleteInvoice(ctx, queries::InvoiceKind::Issued, number, year);
        break;
    case 7: { // an invoice of this year reopened and saved again, its text or total changed
        if (number == 0)
            break;
        // The invoice may have been deleted since its number was picked; there is then nothing to
        // reopen and the round ends without a change.
        const auto read = sales::readIssuedInvoice(ctx, year, number, true);
        if (!read)
            break;
        sales::IssuedInvoice inv = read->inv;
        inv.treasury = true;
        inv.marca = read->marca;
        inv.entidad = read->marca ? 0 : read->bankId;
        inv.descripcio = QStringLiteral("R-%1").arg(pick(1000));
        // A collected invoice's new total too: owed less what was collected,
        // or refused below it.
        if (pick(2) == 0)
            inv.total = inv.base[0] = Currency::fromUnits(50 + pick(200));
        // Another program may have collected, returned or deleted the invoice since it was read.
        // The save is then refused with an exception, which the caller's loop swallows before it
        // goes on to the next step.
        sales::saveIssuedInvoice(ctx, year, inv);
        break;
    }
    }
}

// The programs run at random, so no single result can be foretold. What is checked at the end are
// rules that must hold after any order of steps: no number twice, no movement or portfolio row
// without its invoice, at most one row per invoice, and each invoice owing exactly its total less
// what was collected.
TEST_F(ReopenedSavesTest, ManyProgramsOverTwoYearsKeepEveryInvoiceAndItsCollectionsWhole)
{
    // Four in the suite, more when asked for.
    const QByteArray asked = qgetenv("VELMORA_SOAK_PROGRAMS");
    const int kPrograms = asked.isEmpty() ? 4 : asked.toInt();
    const fs::path cartera = testCompany.companyFile("cartera.mdb");
    // Six invoices in each year, with totals from 100 to 105 and clients 1 and 2 in turn, so that
    // the first steps find something to work on.
    for (const QString &year : {QStringLiteral("2025"), QStringLiteral("2026")})
        for (int i = 0; i < 6; ++i)
            sales::saveIssuedInvoice(ctx(year), year, issued(year.toInt(), 1 + i % 2, 100 + i));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(soakSeconds());
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        // Even programs work in 2025 and odd ones in 2026. With four programs, two share each
        // year, so there are clashes within a year as well as between the years.
        const QString year = p % 2 ? QStringLiteral("2026") : QStringLiteral("2025");
        const store::YearContext c = ctx(year);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A fixed start for each program, so its draws are the same at every run. The course
            // of the test still differs, because it also depends on how the programs interleave
            // and on the rows picked at random in SQL.
            std::mt19937 rng(static_cast<unsigned>(1234 + p));
            double slowest = 0;
            while (std::chrono::steady_clock::now() < deadline) {
                const auto start = std::chrono::steady_clock::now();
                try {
                    oneStep(rng, c, year, cartera);
                } catch (const std::exception &) {
                    // Refused: the next step.
                }
                // Measured for refused steps too. At 2.5 seconds or more in any one step the child
                // ends with code 4, which the parent's message explains.
                slowest = std::max(
                    slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            // No step waits seconds for another program's files.
            _exit(slowest < 2.5 ? 0 : 4);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a program ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " (4: a step took seconds)";
    }

    // Every year's invoices, and every year's movements of invoices, with their years.
    std::set<std::tuple<std::string, qint64, qint64>> invoices; // year, number, client
    // Keyed by year, number and client. The number alone would mix the two years, and with the
    // client a movement left from a deleted invoice is found out when its number was taken again
    // by another client.
    std::map<std::tuple<std::string, qint64, qint64>, qint64> totals, collected;
    for (const QString &year : {QStringLiteral("2025"), QStringLiteral("2026")}) {
        dao::Database fras = dao::Database::open(ctx(year).yearDir / "FrasOUT.mdb");
        dao::Statement st = fras.prepare(QStringLiteral("SELECT Ordre, Client, TOTAL FROM FrasOut"));
        while (st.next()) {
            const auto key = std::tuple {year.toStdString(), st.column(0).toLong(), st.column(1).toLong()};
            // insert reports false when the key is already there, which shows two invoices saved
            // under one number for the same client.
            EXPECT_TRUE(invoices.insert(key).second)
                << "invoice " << std::get<1>(key) << " twice in " << year.toStdString();
            totals[key] = st.column(2).toCurrency().raw();
        }
    }
    for (const QString &folder : {QStringLiteral("2025"), QStringLiteral("2026")}) {
        dao::Database tes = dao::Database::open(ctx(folder).yearDir / "tesorer.mdb");
        // A movement without a year of its own belongs to an invoice of the year whose treasury
        // holds it: nullif turns the empty text into null, and coalesce then puts in the bound
        // year. An empty one in 2026's treasury counts as 2026.
        dao::Statement st = tes.prepare(QStringLiteral("SELECT coalesce(nullif(Ejercicio, ''), ?), FrasOut, cliente, D "
                                                       "- H, Id FROM movimientos WHERE FrasOut <> 0"));
        st.bind({folder});
        while (st.next()) {
            const auto key
                = std::tuple {st.column(0).toString().toStdString(), st.column(1).toLong(), st.column(2).toLong()};
            EXPECT_TRUE(invoices.count(key))
                << "movement " << st.column(4).toLong() << " of " << folder.toStdString() << " settles invoice "
                << std::get<1>(key) << " of " << std::get<0>(key) << ", which is gone";
            // Collections and returns are added as D - H, so a returned one cancels out. Movements
            // from both treasuries end up under the same invoice, whichever year collected it.
            collected[key] += st.column(3).toCurrency().raw();
        }
    }
    dao::Database car = dao::Database::open(cartera);
    dao::Statement rows = car.prepare(
        QStringLiteral("SELECT Ejercicio, FrasOut, cliente, Pendiente, Total, Id FROM cartera WHERE In_Out = 'Out'"));
    // Notes the invoices that have a row. It catches a second row of the same invoice here, and
    // the last loop uses it to find those that have none.
    std::set<std::tuple<std::string, qint64, qint64>> withRow;
    while (rows.next()) {
        const auto key
            = std::tuple {rows.column(0).toString().toStdString(), rows.column(1).toLong(), rows.column(2).toLong()};
        SCOPED_TRACE("portfolio row " + std::to_string(rows.column(5).toLong()) + ": invoice "
            + std::to_string(std::get<1>(key)) + " of " + std::get<0>(key));
        EXPECT_TRUE(invoices.count(key)) << "without its invoice";
        EXPECT_TRUE(withRow.insert(key).second) << "a second row";
        // A returned collection of a settled invoice comes back as a row of
        // the returned amount alone: rows are compared by what they leave
        // outstanding, which every year's movements must account for.
        const qint64 outstanding = rows.column(4).toCurrency().raw() - rows.column(3).toCurrency().raw();
        // An invoice without movements is not in collected yet; the lookup gives 0, and its whole
        // total must be outstanding.
        EXPECT_EQ(outstanding, totals[key] - collected[key])
            << "outstanding is not its total less what every year's movements collected";
        EXPECT_GE(outstanding, 0);
        EXPECT_LE(outstanding, totals[key]) << "outstanding above its invoice's total";
    }
    // An invoice out of the portfolio is collected in full, whatever its total became.
    for (const auto &key : invoices) {
        // Invoices with a row were compared above. What is left must be settled exactly, neither
        // short nor over, since without a row nobody would be asked for the rest.
        if (withRow.count(key))
            continue;
        EXPECT_EQ(totals[key], collected[key]) << "invoice " << std::get<1>(key) << " of " << std::get<0>(key)
                                               << " owes something, and the portfolio holds no row of it";
    }
}

} // namespace
