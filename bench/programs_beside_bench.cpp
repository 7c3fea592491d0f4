// Programs side by side in a company of four years (2005 to 2008, the
// treasury on, 2,000 issued invoices a year, a register of 300 clients),
// each a child process working for a fixed time in a year of its own, a
// clerk's steps in turn: a new owed sale, a collection, a client's save, and
// a read of a later year's openings as the customers' window reads them
// (shell::carryClosesOf(), then the register). One of them, working in
// 2006, also imports a small file of four new clients with their balances
// into that year at every step (a partial import), which every later
// year's carry then takes in. Each program's steps a minute and the share
// of its time its reads spent carrying closes are printed, with each kind
// of step's mean time; the counters are the programs' sums. Eight programs
// for a minute; the short pass two for two seconds.
// VELMORA_BESIDE_PROGRAMS and VELMORA_BESIDE_SECONDS set them by hand (one
// program, for a profiler).
// Eight programs for a minute, runs alternating with the build before the
// later years took in the parties new to a year (613aa1d, the same bench
// file), on an 8-core machine: in all 10,301, 9,770 and 9,330 steps a
// minute before, and 9,913, 9,989 and 9,743 now (1.01 of the median); the
// importer 777 to 855 before and 836 to 881 now; a read of later openings
// 83 to 93 ms before and 78 to 84 ms now. The company's record is held by a
// writer nearly all the time in both builds, so a step's share of it is what
// counts. The later years now hold the parties taken in (about 2,500 more
// each in a minute, where before they kept their 300); what keeps the
// record free for others: a carry writes what it read beside them unless a
// carry that read after it wrote first (a note it read still standing tells
// it did not), and leaves alone what another program carried meanwhile,
// instead of reading the closes again while it holds everyone off; and a
// register read unchanged, or only grown, since this program last read it
// is not folded and indexed again.
// With the company's record of who is who and of what each year was carried
// in its own file, two runs each beside the build before (7e032f7): 10,953
// and 11,027 steps a minute in all, where it made 11,194; the importer 840
// to 851 (899 to 911); a read of later openings 76 to 82 ms (73 to 78).
//   build/bench/programs_beside_bench
#include "bench/bench_main.h"
#include "bench/child_processes.h"
#include "bench/issued_year_fill.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/record_layouts.h"
#include "platform/dao/database.h"
#include "platform/text/cp1252.h"
#include "registers/parties.h"
#include "sales/invoice_save.h"
#include "shell/common/register_lists.h"
#include "shell/common/save_refused.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "years/carry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using text::Currency;
using text::Date;

constexpr int kFirstYear = 2005, kYears = 4, kInvoices = 2000, kClients = 300;
constexpr int kImportedEachStep = 4;

// The kinds of step, in the order each program takes them.
enum Kind { Sale, Collection, PartySave, Read, Import, kKinds };
constexpr const char *kKindNames[kKinds] = {"sale", "collection", "party save", "read", "import"};

// What one program did; sent back whole through a pipe.
struct Tally {
    int program = 0;
    int steps = 0, refused = 0, busy = 0, failed = 0;
    double seconds = 0, carrying = 0, carryingCpu = 0, cpu = 0;
    std::array<int, kKinds> count {};
    std::array<double, kKinds> spent {};
};

QString yearOf(int index)
{
    return QString::number(kFirstYear + index);
}

// The company: every year whole, opened once, its later openings carried.
struct Company {
    testsupport::TestCompany company;
    store::YearContext first;

    Company()
    {
        const fs::path dir = benchsupport::buildWithTreasury(company, kFirstYear);
        first = company.yearContext();
        const auto collected = [](int i) { return i % 10 != 0; };
        benchsupport::fillIssuedYear(dir, kFirstYear, kInvoices, collected);
        {
            // A later year made from this one keeps its register.
            dao::Database gest = dao::Database::open(dir / yearOf(0).toStdString() / "gest.mdb");
            dao::Transaction t(gest);
            dao::Statement add
                = gest.prepare(QStringLiteral("INSERT OR IGNORE INTO Clients (client, nom, NIF) VALUES (?, ?, ?)"));
            for (int c = 1; c <= kClients; ++c)
                add.bind(
                       {c, QStringLiteral("Cliente %1").arg(c), QStringLiteral("B%1").arg(c, 8, 10, QLatin1Char('0'))})
                    .execute();
            t.commit();
        }
        benchsupport::makeLaterYears(dir, kFirstYear, kFirstYear + kYears - 1,
            [&](int y) { benchsupport::fillIssuedYear(dir, y, kInvoices, collected); });
        shell::carryClosesUpTo(dir, yearOf(kYears - 1));
    }
    store::YearContext ctx(const QString &year) const
    {
        store::YearContext c = first;
        c.yearDir = company.companyDir() / year.toStdString();
        return c;
    }
};

// A new owed sale of the year for one of the register's clients.
void sale(const store::YearContext &ctx, int i)
{
    const qint32 client = 1 + (i * 7) % kClients;
    sales::IssuedInvoice inv;
    inv.numbering = sales::InvoiceNumbering {false, 0, true};
    inv.data = Date(ctx.year().toInt(), 1 + i % 12, 1 + i % 28);
    inv.client = client;
    inv.nomClient = QStringLiteral("Cliente %1").arg(client);
    inv.total = inv.base[0] = Currency::fromUnits(100 + i % 50);
    inv.treasury = true;
    if (sales::saveIssuedInvoice(ctx, ctx.year(), inv).Ordre == 0)
        throw std::runtime_error("a sale was not saved");
}

// One of the year's receivables collected in full from its treasury: the
// program's own pick among the first pending ones, so that two programs of
// one year seldom reach for the same. False where there was none to stage.
bool collection(const store::YearContext &ctx, int program)
{
    const qint32 id = static_cast<qint32>(
        dao::Database::open(ctx.companyDir / "cartera.mdb", dao::OpenMode::ReadOnly)
            .scalar(QStringLiteral("SELECT coalesce((SELECT Id FROM cartera WHERE In_Out = 'Out' AND Ejercicio = ? "
                                   "AND Borrador = 'n' ORDER BY Id LIMIT 1 OFFSET ?), 0)"),
                {ctx.year(), program % 4})
            .toLong());
    if (id == 0 || treasury::stageRow(ctx, id, Currency()).outcome != treasury::StageResult::Staged)
        return false;
    treasury::postDraft(ctx, {treasury::Side::Receivables, 1, Date(ctx.year().toInt(), 12, 31), ctx.year(), {}});
    return true;
}

bool isBusy(int code)
{
    return dao::causeOf(code) == dao::Cause::InUse;
}

// A client's telephone changed, as the customers' window saves it: whether
// it was saved, busy or refused.
enum class Saved { Yes, Busy, Refused };
Saved partySave(const store::YearContext &ctx, int i)
{
    const qint32 client = 1 + (i * 13) % kClients;
    std::optional<registers::PartyRecord> r = registers::loadParty(ctx, registers::PartyKind::Customer, client);
    if (!r)
        throw std::runtime_error("a client of the register is missing");
    r->telefon = QString::number(600000000 + i);
    const registers::SaveResult saved = registers::saveParty(ctx, registers::PartyKind::Customer, *r, false);
    if (saved.status == registers::SaveResult::Failed && !isBusy(saved.failureCode))
        throw std::runtime_error(saved.failure.toStdString());
    return saved.status == registers::SaveResult::Saved ? Saved::Yes
        : saved.status == registers::SaveResult::Failed ? Saved::Busy
                                                        : Saved::Refused;
}

// The processor time this process has taken, in seconds.
double processorSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A later year's openings as the customers' window reads them before
// showing one; the time its carry took, and its processor time (the rest
// waiting for files and disks).
void readOpenings(const store::YearContext &ctx, int i, Tally &t)
{
    const Clock::time_point began = Clock::now();
    const double cpu = processorSeconds();
    shell::carryClosesOf(ctx);
    t.carryingCpu += processorSeconds() - cpu;
    t.carrying += std::chrono::duration<double>(Clock::now() - began).count();
    const std::vector<shell::ListItem> items = shell::clientItems(ctx, shell::NameCase::Upper);
    if (items.empty())
        throw std::runtime_error("the register read empty");
    (void)registers::loadParty(ctx, registers::PartyKind::Customer, 1 + i % kClients);
}

// A partial export's file of four clients new to the company, with their
// balances, as another installation of this year would write it.
void writePartiesFile(const fs::path &file, const QString &year, int step)
{
    exchange::ExportChoice choice;
    choice.everything = false;
    choice.customers = true;
    QByteArray bytes = exchange::headerBytes({QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"),
                                                 QStringLiteral("C:\\Velmora\\") + year, QStringLiteral("12345678Z")},
        choice);
    for (int k = 0; k < kImportedEachStep; ++k) {
        const int n = step * kImportedEachStep + k;
        QByteArray line = "5CLI";
        for (const exchange::Column &c : exchange::layout(exchange::Kind::Customers).columns) {
            const QLatin1StringView field(c.field);
            const QByteArray text = field == QLatin1String("client") ? QByteArray::number(100000 + n)
                : field == QLatin1String("nom")   ? text::toCp1252(QStringLiteral("Importado Núñez %1").arg(n))
                : field == QLatin1String("NIF")   ? QByteArray("C") + QByteArray::number(n).rightJustified(8, '0')
                : field == QLatin1String("RE")    ? QByteArray("0")
                : field == QLatin1String("saldo") ? QByteArray::number(50 + n % 100)
                                                  : QByteArray();
            line += text.leftJustified(c.width, ' ');
        }
        bytes += line + "\r\n";
    }
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("the parties' file could not be written");
}

void importParties(const store::YearContext &ctx, const fs::path &file, int step)
{
    writePartiesFile(file, ctx.year(), step);
    exchange::ImportChoice choice;
    choice.customers = true;
    const exchange::ImportPlan plan = exchange::checkFile(ctx, file, choice);
    if (!plan.clean())
        throw std::runtime_error(exchange::faultsMessage(plan.faults).toStdString());
    exchange::writePlan(ctx, plan, {});
}

// One program's life: its year's steps in turn until the deadline, the
// importer's each followed by an import; its tally written to out.
[[noreturn]] void live(const Company &c, int program, bool importer, Clock::time_point deadline, int out)
{
    Tally t;
    t.program = program;
    // The importer works in 2006, an early year with one before it.
    const store::YearContext own = c.ctx(yearOf((program + 1) % kYears));
    const fs::path file = c.company.root() / ("importar-" + std::to_string(program) + ".dat");
    const auto attempt = [&](Kind kind, const std::function<void()> &step) {
        const Clock::time_point began = Clock::now();
        try {
            step();
        } catch (const shell::SaveRefused &) {
            ++t.refused;
        } catch (const exchange::ImportRefused &) {
            ++t.refused;
        } catch (const dao::Error &e) {
            if (isBusy(e.code())) {
                ++t.busy;
            } else {
                ++t.failed;
                std::fprintf(stderr, "program %d, %s: %s\n", program, kKindNames[kind], e.what());
            }
        } catch (const std::exception &e) {
            ++t.failed;
            std::fprintf(stderr, "program %d, %s: %s\n", program, kKindNames[kind], e.what());
        }
        ++t.count[kind];
        t.spent[kind] += std::chrono::duration<double>(Clock::now() - began).count();
    };
    const Clock::time_point began = Clock::now();
    const double cpuBegan = processorSeconds();
    for (int i = 0; Clock::now() < deadline; ++i) {
        const Kind kind = static_cast<Kind>((i + program) % Import);
        attempt(kind, [&] {
            switch (kind) {
            case Sale:
                sale(own, i);
                break;
            case Collection:
                if (!collection(own, program))
                    ++t.refused;
                break;
            case PartySave:
                switch (partySave(own, i)) {
                case Saved::Yes:
                    break;
                case Saved::Busy:
                    ++t.busy;
                    break;
                case Saved::Refused:
                    ++t.refused;
                    break;
                }
                break;
            default:
                // One of the years after the first, in turn.
                readOpenings(c.ctx(yearOf(1 + (i / Import + program) % (kYears - 1))), i, t);
                break;
            }
        });
        if (importer)
            attempt(Import, [&] { importParties(own, file, i); });
        ++t.steps;
    }
    t.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    t.cpu = processorSeconds() - cpuBegan;
    const ssize_t written = write(out, &t, sizeof t);
    _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 1);
}

int fromEnvironment(const char *name, int otherwise)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : otherwise;
}

void run(benchmark::State &state, int programs, int seconds)
{
    for (auto _ : state) {
        const Company c;
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return benchsupport::fail(state, "no pipe");
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
        std::vector<pid_t> children;
        for (int p = 0; p < programs; ++p) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(pipeFds[0]);
                live(c, p, p == 0, deadline, pipeFds[1]);
            }
            children.push_back(pid);
        }
        close(pipeFds[1]);
        bool ended = benchsupport::allEndedWell(children);
        std::vector<Tally> tallies(children.size());
        for (Tally &t : tallies)
            if (read(pipeFds[0], &t, sizeof t) != static_cast<ssize_t>(sizeof t))
                ended = false;
        close(pipeFds[0]);
        if (!ended)
            return benchsupport::fail(state, "a program did not end well");
        std::sort(tallies.begin(), tallies.end(), [](const Tally &a, const Tally &b) { return a.program < b.program; });

        double stepsAMinute = 0, carrying = 0, carryingCpu = 0, spent = 0;
        int refused = 0, busy = 0, failed = 0;
        for (const Tally &t : tallies) {
            const double perMinute = t.steps / (t.seconds / 60);
            std::printf("program %d (%s%s): %.0f steps a minute, %.1f%% carrying, on the processor %.1f%% of its "
                        "time, %.1f%% carrying;",
                t.program, yearOf((t.program + 1) % kYears).toLatin1().constData(), t.program == 0 ? ", importing" : "",
                perMinute, 100 * t.carrying / t.seconds, 100 * t.cpu / t.seconds, 100 * t.carryingCpu / t.seconds);
            for (int k = 0; k < kKinds; ++k)
                if (t.count[k] > 0)
                    std::printf(" %s %.1f ms", kKindNames[k], 1000 * t.spent[k] / t.count[k]);
            std::printf("; %d refused, %d busy, %d failed\n", t.refused, t.busy, t.failed);
            stepsAMinute += perMinute;
            carrying += t.carrying;
            carryingCpu += t.carryingCpu;
            spent += t.seconds;
            refused += t.refused;
            busy += t.busy;
            failed += t.failed;
        }
        std::printf("%d programs, %d s: %.0f steps a minute in all, %.1f%% of their time carrying (%.1f%% on the "
                    "processor)\n",
            programs, seconds, stepsAMinute, 100 * carrying / spent, 100 * carryingCpu / spent);
        std::fflush(stdout);
        state.counters["steps_a_minute"] = stepsAMinute;
        state.counters["carrying_share"] = carrying / spent;
        state.counters["carrying_cpu_share"] = carryingCpu / spent;
        state.counters["importer_steps_a_minute"] = tallies.front().steps / (tallies.front().seconds / 60);
        state.counters["refused"] = refused;
        state.counters["busy"] = busy;
        state.counters["failed"] = failed;
        if (failed > 0)
            return benchsupport::fail(state, "a step failed");
        if (stepsAMinute == 0)
            return benchsupport::fail(state, "no step was taken");
    }
}

} // namespace

int main(int argc, char **argv)
{
    text::keepFreedMemory();
    QCoreApplication app(argc, argv);
    const int seconds = fromEnvironment("VELMORA_BESIDE_SECONDS", benchsupport::smallestPass() ? 2 : 60);
    for (const int n : benchsupport::sizesToRun({8}, {2})) {
        const int programs = fromEnvironment("VELMORA_BESIDE_PROGRAMS", n);
        benchmark::RegisterBenchmark(("programs_beside/" + std::to_string(programs)).c_str(),
            [programs, seconds](benchmark::State &s) { run(s, programs, seconds); })
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return benchsupport::runBenchmarks(argc, argv);
}
