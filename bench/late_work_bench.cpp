// Late work in the first year of a company of 1, 2 and 60 years (the first
// with 10,000 issued invoices, each later one with 1,000): a new sale of the
// first year, as the sales window saves it, and the first read of the last
// year's openings after it, which carries what the sale moved into every
// later year (years/carry.h). The sale notes its year in
// the company's record and carries nothing itself. The carry after it
// recomputes the first year's closes and moves each later year's opening of
// the one client, a year at a time: a carry that leaves the last year's
// opening where it was fails the benchmark. The test suite's short pass runs
// the companies of 1 and 2 years, so that it carries.
//
// Medians of three runs on a machine other builds kept busy: the sale 3.0,
// 2.9 and 3.3 ms at 1, 2 and 60 years (with the note left out, 1.9, 1.9 and
// 3.5: the note costs a few tenths, the rest is the numbering's look at
// the other years); the first read after it 0.5, 13 and 213 ms (the first
// year's 10,000 invoices read once, then about 3.5 ms a later year).
// With each carry reading its year's closes and notes in one transaction
// and each close reading its invoices and rows once, pinned to one core,
// medians of three runs: the sale 2.7, 3.0 and 2.8 ms; the first read after
// it 0.49, 12.7 and 201 ms (about 3.2 ms a later year).
// Beside six programs saving sales of the first year as fast as they can,
// child processes, a read of the last year's openings, as the customers'
// window reads them or through the last year's ledger, is never refused nor
// past 2 s (its slowest is told), and the last year's opening is right once
// the saves end; three
// runs on a machine other builds kept busy, eight cores: at 2 years a read
// 8.8 to 11 ms, the slowest 57 to 130 ms; at 60 years 1.2 s a read (0.36 s
// of it working, the rest waiting for the record's writer place a year at
// a time among the six), the slowest 1.28 to 1.35 s; none refused.
// Through the ledger, pinned, load 20: at 2 years the slowest 1.19 s, none
// refused; at 1 year, the ledger of the very year the six save into, past
// 2 s once, which no limit holds (there is no later year to read).
// With the later years' records of the year before's parties deciding
// first, medians of five runs interleaved with commit cdc9eef built beside
// with this same file, eight busy cores, at 2 years: a read 5.4 ms where
// cdc9eef takes 5.0, the carry reading once beside the six before it holds
// them off (8.3 ms reading three times beside them); none refused.
// With who each party was and what each year was carried kept in the
// company's file, beside the build before it (7e032f7) on the same machine,
// pinned to six cores, two runs each: the first read after the sale at 2
// years 7.4 ms (7.3 before), across a year deleted between 7.2 ms, at 60
// years 207 and 210 ms; a read with nothing moved across a deleted year
// 0.25 ms (9.8 ms at 60 years while the gone year's note stayed); beside
// the six at 2 years 7.4 to 8.0 ms (7.5 before), at 60 years 834 to 996 ms
// (805 to 955 before).
//   build/bench/late_work_bench [--benchmark_filter=...]
#include "bench/bench_support.h"
#include "bench/issued_year_fill.h"
#include "books/ledger.h"
#include "sales/invoice_save.h"
#include "shell/common/state.h"
#include "shell/companies/fiscal_year_delete.h"
#include "tests/support/test_company.h"
#include "years/carry.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using text::Currency;

constexpr int kFirstYear = 1967;
constexpr int kFirstInvoices = 10000;
constexpr int kLaterInvoices = 1000;

// What the sale moves of client 7's close in the first year.
const Currency kSaleTotal = Currency::fromUnits(121);

// A company of n years, kFirstYear onwards, every one whole and opened once.
struct Company {
    testsupport::TestCompany company;
    QString first, last;
    store::YearContext firstCtx;
    // Client 7's opening in the last year after the last carry.
    Currency carried;

    // secondGone: one year more made, the second deleted once carried into.
    explicit Company(int years, bool secondGone = false)
    {
        const fs::path dir = benchsupport::buildWithTreasury(company, kFirstYear);
        first = QString::number(kFirstYear);
        firstCtx = company.yearContext();
        const auto collected = [](int i) { return i % 100 != 0; };
        benchsupport::fillIssuedYear(dir, kFirstYear, kFirstInvoices, collected);
        const int made = secondGone ? years + 1 : years;
        benchsupport::makeLaterYears(dir, kFirstYear, kFirstYear + made - 1,
            [&](int y) { benchsupport::fillIssuedYear(dir, y, kLaterInvoices, collected); });
        last = QString::number(kFirstYear + made - 1);
        // Each later year as its openings stand now.
        shell::carryClosesUpTo(dir, last);
        if (secondGone) {
            // The year the company opened last is let go before it is deleted.
            shell::app().company.yearInUse.reset();
            const shell::YearDeletion gone = shell::deleteFiscalYear(dir, QString::number(kFirstYear + 1));
            if (gone.outcome != shell::YearDeletion::Outcome::Deleted)
                throw std::runtime_error(
                    "the second year was not deleted: " + std::to_string(static_cast<int>(gone.outcome)));
        }
        if (secondGone && last == QString::number(kFirstYear + 1))
            last = first;
        shell::carryClosesUpTo(dir, last);
        carried = lastOpening();
    }
    fs::path companyDir() const { return company.companyDir(); }
    Currency lastOpening() const
    {
        return dao::Database::open(companyDir() / last.toStdString() / "gest.mdb", dao::OpenMode::ReadOnly)
            .scalar(QStringLiteral("SELECT saldo FROM Clients WHERE client = 7"))
            .toCurrency();
    }
};

// A new owed sale of the first year for client 7; whether it was saved.
bool saveSale(Company &c)
{
    sales::IssuedInvoice inv;
    inv.numbering = sales::InvoiceNumbering {false, 0, true};
    inv.data = text::Date(kFirstYear, 12, 30);
    inv.client = 7;
    inv.nomClient = QStringLiteral("Cliente 7");
    inv.total = inv.base[0] = kSaleTotal;
    inv.treasury = true;
    return sales::saveIssuedInvoice(c.firstCtx, c.first, inv).Ordre != 0;
}

bool sale(benchmark::State &state, Company &c)
{
    if (!saveSale(c)) {
        benchsupport::fail(state, "the sale was not saved");
        return false;
    }
    return true;
}

// Programs saving sales of the first year as fast as they can, each a
// child process, until let go.
class ProgramsSaving {
public:
    ProgramsSaving(Company &c, int programs)
    {
        for (int i = 0; i < programs; ++i) {
            int stop[2], told[2];
            if (pipe(stop) != 0 || pipe(told) != 0)
                return;
            const pid_t pid = fork();
            if (pid == 0) {
                for (const Child &other : m_children) {
                    close(other.stop);
                    close(other.told);
                }
                close(stop[1]);
                close(told[0]);
                fcntl(stop[0], F_SETFL, O_NONBLOCK);
                long saved = 0;
                char ch = 0;
                try {
                    // Until the parent's end closes; the first sale told at once.
                    while (read(stop[0], &ch, 1) < 0 && errno == EAGAIN) {
                        if (!saveSale(c)) {
                            saved = -1;
                            break;
                        }
                        if (++saved == 1 && write(told[1], &ch, 1) != 1)
                            _exit(1);
                    }
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "a program saving: %s\n", e.what());
                    saved = -1;
                }
                const bool written = write(told[1], &saved, sizeof saved) == sizeof saved;
                _exit(written ? 0 : 1);
            }
            close(stop[0]);
            close(told[1]);
            m_children.push_back({pid, stop[1], told[0]});
        }
        // Timed once every one saves.
        for (const Child &child : m_children) {
            char first = 0;
            if (read(child.told, &first, 1) != 1)
                break;
        }
    }
    ~ProgramsSaving() { stop(); }
    ProgramsSaving(const ProgramsSaving &) = delete;
    ProgramsSaving &operator=(const ProgramsSaving &) = delete;

    // Lets them go: the sales they saved in all, -1 where one failed.
    long stop()
    {
        long all = 0;
        for (Child &child : m_children) {
            close(child.stop);
            long saved = -1;
            if (read(child.told, &saved, sizeof saved) != sizeof saved)
                saved = -1;
            close(child.told);
            int status = 0;
            waitpid(child.pid, &status, 0);
            all = all < 0 || saved < 0 ? -1 : all + saved;
        }
        m_children.clear();
        return all;
    }

private:
    struct Child {
        pid_t pid;
        int stop, told;
    };
    std::vector<Child> m_children;
};

bool carry(benchmark::State &state, Company &c)
{
    try {
        shell::carryClosesUpTo(c.companyDir(), c.last);
    } catch (const std::exception &) {
        benchsupport::fail(state, "the carry was refused");
        return false;
    }
    return true;
}

// Whether the carry moved the last year's opening of client 7 by the sale:
// a carry that moved nothing measured nothing. A company of one year has no
// later year to move.
bool movedTheLastYear(benchmark::State &state, Company &c)
{
    if (c.last == c.first)
        return true;
    const Currency now = c.lastOpening();
    const bool moved = now == c.carried + kSaleTotal;
    c.carried = now;
    if (!moved)
        benchsupport::fail(state, "the carry did not move the last year's opening by the sale");
    return moved;
}

// The sale alone; the carry it leaves done between steps, untimed.
void lateSale(benchmark::State &state, int years)
{
    Company &c = benchsupport::oneAtATime<Company>(years);
    for (auto _ : state) {
        if (!sale(state, c))
            return;
        // A benchmark ended by a failure is not resumed.
        state.PauseTiming();
        if (!carry(state, c) || !movedTheLastYear(state, c))
            return;
        state.ResumeTiming();
    }
}

// A company of n years whose second year was deleted after the rest were made.
struct CompanyAcrossGone : Company {
    explicit CompanyAcrossGone(int years)
        : Company(years, true)
    {
    }
};

// The first read of the last year's openings after a late sale.
template <class Kind = Company> void carriedToTheLastYear(benchmark::State &state, int years)
{
    Company &c = benchsupport::oneAtATime<Kind>(years);
    for (auto _ : state) {
        state.PauseTiming();
        if (!sale(state, c))
            return;
        state.ResumeTiming();
        if (!carry(state, c))
            return;
        state.PauseTiming();
        if (!movedTheLastYear(state, c))
            return;
        state.ResumeTiming();
    }
}

// A read of the last year's openings with nothing moved since the last one:
// nothing of a year gone is read again.
void readWithNothingMoved(benchmark::State &state, int years)
{
    Company &c = benchsupport::oneAtATime<CompanyAcrossGone>(years);
    for (auto _ : state)
        if (!carry(state, c))
            return;
}

// The longest a read of later openings may take beside others' saves.
constexpr double kSlowestReadMs = 2000;

// A read of the last year's openings (read) beside six programs saving into
// the first year as fast as they can: none refused, none past 2 s where the
// last year is a later one (the slowest and the refused are counted; the
// short pass, which measures nothing, holds none to the time), and the last
// year's opening right once the saves end.
void readBesideSixSaving(benchmark::State &state, int years, void (*read)(Company &))
{
    using Clock = std::chrono::steady_clock;
    Company &c = benchsupport::oneAtATime<Company>(years);
    ProgramsSaving saving(c, 6);
    double slowest = 0;
    int refused = 0;
    for (auto _ : state) {
        const Clock::time_point began = Clock::now();
        try {
            read(c);
        } catch (const std::exception &) {
            ++refused;
        }
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    }
    const long saved = saving.stop();
    state.counters["slowest_ms"] = slowest;
    state.counters["refused"] = refused;
    state.counters["sales_saved"] = static_cast<double>(saved);
    if (saved < 0)
        return benchsupport::fail(state, "a program saving failed");
    if (refused > 0)
        return benchsupport::fail(state, "a read was refused");
    if (slowest > kSlowestReadMs && c.last != c.first && !benchsupport::smallestPass())
        return benchsupport::fail(state, "a read took more than 2 s");
    if (!carry(state, c) || c.last == c.first)
        return;
    const Currency now = c.lastOpening();
    const bool right = now == c.carried + kSaleTotal * static_cast<std::int64_t>(saved);
    c.carried = now;
    if (!right)
        benchsupport::fail(state, "the last year's opening is not where the first year closes");
}

// As the customers' window reads them before showing a party.
void carriedRead(Company &c)
{
    shell::carryClosesUpTo(c.companyDir(), c.last);
}
void readBesideSixSavingCarried(benchmark::State &state, int years)
{
    readBesideSixSaving(state, years, &carriedRead);
}

// Through the last year's ledger of customers, which carries first.
void ledgerRead(Company &c)
{
    store::YearContext ctx = c.firstCtx;
    ctx.yearDir = c.companyDir() / c.last.toStdString();
    books::OMPLE_MAJOR_Clients(ctx, c.last.toInt(), {});
}
void readBesideSixSavingLedger(benchmark::State &state, int years)
{
    readBesideSixSaving(state, years, &ledgerRead);
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runAtSizes(argc, argv,
        {{"LateSaleInTheFirstYear", &lateSale}, {"FirstReadOfTheLastYearAfterIt", &carriedToTheLastYear<>},
            {"FirstReadAcrossAGoneYear", &carriedToTheLastYear<CompanyAcrossGone>},
            {"ReadWithNothingMovedAcrossAGoneYear", &readWithNothingMoved},
            {"ReadBesideSixProgramsSaving", &readBesideSixSavingCarried},
            {"LedgerReadBesideSixProgramsSaving", &readBesideSixSavingLedger}},
        {1, 2, 60}, [] { benchsupport::letDataGo(); }, {1, 2});
}
