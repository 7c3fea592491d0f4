// Two programs saving issued and received invoices into one year while a
// third adds clients and suppliers and deletes them again, the savers now
// and then naming the newest of them: the steps the three take a minute,
// how many were told the company busy, how many numbers were given twice,
// and how many invoices name a party the register no longer has (a deletion
// and a save that both went through). With the treasury on (every save
// writes the portfolio) and off (sales and purchases share no file but the
// register). Each size is the seconds the programs run; the figures are the
// run's counters, not its time.
#include "bench/bench_main.h"
#include "bench/child_processes.h"
#include "platform/dao/database.h"
#include "purchases/purchase_save.h"
#include "registers/parties.h"
#include "sales/invoice_save.h"
#include "shell/common/save_refused.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

const QString kYear = QStringLiteral("2008");
const QString kPassing = QStringLiteral("De paso");

// What one program saw.
struct Tally {
    bool saver = false;
    int steps = 0, busy = 0, refused = 0, failed = 0;
};

// The newest party that comes and goes, as the window's list would offer
// it; 0 for none.
qint32 passing(const store::YearContext &ctx, bool client)
{
    dao::Database db = dao::Database::open(ctx.yearDir / "gest.mdb", dao::OpenMode::ReadOnly);
    return static_cast<qint32>(db.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2 WHERE nom LIKE ?")
                                             .arg(QLatin1String(client ? "client" : "proveidor"),
                                                 QLatin1String(client ? "Clients" : "Proveidors")),
                                     {kPassing + QStringLiteral("%")})
                                   .toLong());
}

bool isBusy(int code)
{
    return dao::causeOf(code) == dao::Cause::InUse;
}

// A saver's step: a sale or a purchase, for the regular party or, one in
// four, for the newest passing one.
void save(const store::YearContext &ctx, bool treasury, int i)
{
    const bool sale = i % 2 == 0;
    const qint32 other = i % 8 < 2 ? passing(ctx, sale) : 0;
    if (sale) {
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {false, 0, false};
        inv.data = Date(2008, 3, 1 + i % 28);
        inv.client = other ? other : 1;
        inv.nomClient = other ? kPassing + QString::number(other) : QStringLiteral("Núñez y Peña");
        inv.descripcio = QStringLiteral("V-%1").arg(i);
        inv.total = inv.base[0] = Currency::fromUnits(100 + i % 50);
        inv.treasury = treasury;
        sales::saveIssuedInvoice(ctx, kYear, inv);
        return;
    }
    purchases::SaveSettings s;
    s.treasury = treasury;
    s.Exercici = kYear;
    purchases::PurchaseRecord r;
    r.data = Date(2008, 3, 1 + i % 28);
    r.Proveidor = other ? other : 1;
    r.NomProveidor = other ? kPassing + QString::number(other) : QStringLiteral("Muñoz Hermanos");
    r.number = QStringLiteral("C-%1").arg(i);
    r.TOTAL = r.Base[0] = Currency::fromUnits(80 + i % 50);
    r.Vencimiento = Date(2008, 4, 1);
    purchases::savePurchase(ctx, s, r);
}

// The third program's step: a client and a supplier added, or the newest deleted.
void comeAndGo(const store::YearContext &ctx, int i, Tally &t)
{
    for (const registers::PartyKind kind : {registers::PartyKind::Customer, registers::PartyKind::Supplier}) {
        const bool client = kind == registers::PartyKind::Customer;
        if (i % 2 == 1) {
            if (const qint32 key = passing(ctx, client); key != 0) {
                const registers::DeleteResult r = registers::deleteParty(ctx, kind, key);
                if (r.status == registers::DeleteResult::Failed)
                    ++(isBusy(r.failureCode) ? t.busy : t.failed);
                else if (r.status == registers::DeleteResult::Refused)
                    ++t.refused;
            }
            continue;
        }
        registers::PartyRecord record;
        record.nom = kPassing + QString::number(passing(ctx, client) + 1);
        const registers::SaveResult r = registers::saveParty(ctx, kind, record, true);
        if (r.status == registers::SaveResult::Failed)
            ++(isBusy(r.failureCode) ? t.busy : t.failed);
        else if (r.status == registers::SaveResult::Refused)
            ++t.refused;
    }
}

// Runs step in a child process until deadline; its tally comes back on out.
pid_t program(
    int out, bool saver, std::chrono::steady_clock::time_point deadline, const std::function<void(int, Tally &)> &step)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    Tally t;
    t.saver = saver;
    for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
        try {
            step(i, t);
        } catch (const shell::SaveRefused &) {
            ++t.refused;
        } catch (const dao::Error &e) {
            ++(isBusy(e.code()) ? t.busy : t.failed);
        } catch (const std::exception &) {
            ++t.failed;
        }
        ++t.steps;
    }
    const ssize_t written = write(out, &t, sizeof t);
    _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 1);
}

qint64 scalarOf(const fs::path &file, const QString &sql)
{
    return dao::Database::open(file, dao::OpenMode::ReadOnly).scalar(sql).toLong();
}

void run(benchmark::State &state, int seconds, bool treasury)
{
    for (auto _ : state) {
        testsupport::TestCompany company;
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        company.build(o);
        const store::YearContext ctx = company.yearContext();
        testsupport::Customer client;
        client.nom = QStringLiteral("Núñez y Peña");
        testsupport::Supplier supplier;
        supplier.nom = QStringLiteral("Muñoz Hermanos");
        if (testsupport::addCustomer(ctx.yearDir, client) != 1 || testsupport::addSupplier(ctx.yearDir, supplier) != 1)
            return benchsupport::fail(state, "the register's first parties are not numbered 1");

        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return benchsupport::fail(state, "no pipe");
        const auto began = std::chrono::steady_clock::now();
        const auto deadline = began + std::chrono::seconds(seconds);
        std::vector<pid_t> children;
        for (int p = 0; p < 2; ++p)
            children.push_back(
                program(pipeFds[1], true, deadline, [&, p](int i, Tally &) { save(ctx, treasury, 2 * i + p); }));
        children.push_back(program(pipeFds[1], false, deadline, [&](int i, Tally &t) { comeAndGo(ctx, i, t); }));
        close(pipeFds[1]);
        bool ended = benchsupport::allEndedWell(children);
        const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 60;
        Tally all;
        int saves = 0;
        for (std::size_t k = 0; k < children.size(); ++k) {
            Tally t;
            if (read(pipeFds[0], &t, sizeof t) != static_cast<ssize_t>(sizeof t))
                ended = false;
            if (t.saver)
                saves += t.steps;
            all.steps += t.steps;
            all.busy += t.busy;
            all.refused += t.refused;
            all.failed += t.failed;
        }
        close(pipeFds[0]);
        if (!ended)
            return benchsupport::fail(state, "a program did not end well");

        qint64 twice = 0, partyGone = 0;
        for (const auto &[file, table, party, partyTable, key] :
            {std::tuple {"FrasOUT.mdb", "FrasOut", "Client", "Clients", "client"},
                std::tuple {"FrasIN.mdb", "FrasIN", "Proveidor", "Proveidors", "proveidor"}}) {
            twice += scalarOf(ctx.yearDir / file,
                QStringLiteral("SELECT count(*) - count(DISTINCT Ordre) FROM %1").arg(QLatin1String(table)));
            dao::Database db = dao::Database::open(ctx.yearDir / file, dao::OpenMode::ReadOnly);
            db.attach(ctx.yearDir / "gest.mdb", QStringLiteral("gest"), dao::AttachMode::ReadOnly);
            partyGone += db.scalar(QStringLiteral("SELECT count(*) FROM %1 f WHERE NOT EXISTS (SELECT 1 FROM gest.%2 p "
                                                  "WHERE p.%3 = f.%4)")
                                       .arg(QLatin1String(table), QLatin1String(partyTable), QLatin1String(key),
                                           QLatin1String(party)))
                             .toLong();
        }
        state.counters["steps_a_minute"] = all.steps / minutes;
        state.counters["saves_a_minute"] = saves / minutes;
        state.counters["busy"] = all.busy;
        state.counters["failed"] = all.failed;
        state.counters["refused"] = all.refused;
        state.counters["numbers_twice"] = static_cast<double>(twice);
        state.counters["party_gone"] = static_cast<double>(partyGone);
        std::printf("%s, %d s: %d steps (%.0f a minute, the two saving %.0f), %d busy, %d failed, %d refused, %lld "
                    "numbers given twice, %lld invoices of a party gone\n",
            treasury ? "treasury" : "no treasury", seconds, all.steps, all.steps / minutes, saves / minutes, all.busy,
            all.failed, all.refused, static_cast<long long>(twice), static_cast<long long>(partyGone));
        if (all.steps == 0)
            return benchsupport::fail(state, "no step was taken");
    }
}

} // namespace

int main(int argc, char **argv)
{
    text::keepFreedMemory();
    QCoreApplication app(argc, argv);
    // Sizes are the seconds the three programs run: one run each, its figures its counters.
    for (const int seconds : benchsupport::sizesToRun({1, 20}))
        for (const bool treasury : {true, false})
            benchmark::RegisterBenchmark(
                (std::string(treasury ? "party_saves_treasury/" : "party_saves/") + std::to_string(seconds)).c_str(),
                [seconds, treasury](benchmark::State &s) { run(s, seconds, treasury); })
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    return benchsupport::runBenchmarks(argc, argv);
}
