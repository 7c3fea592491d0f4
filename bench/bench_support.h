// What the benchmarks share: a data set built once for the whole run, the
// named clients of a year's register, and the main of the benchmarks that
// open windows.
#pragma once

#include "bench/bench_main.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace benchsupport {

// One T for every benchmark of the run, built on first use.
template <class T> T &builtOnce()
{
    static auto t = std::make_unique<T>();
    return *t;
}

// Clients 1 to count, named "Cliente N", in the year's register.
inline void addClients(testsupport::TestCompany &company, int count)
{
    dao::Database db = dao::Database::open(company.yearFile("gest.mdb"));
    dao::Transaction t(db);
    dao::Statement s = db.prepare(QStringLiteral("insert into Clients (Client, nom) values (?, ?)"));
    for (int i = 1; i <= count; ++i)
        s.bind({i, QStringLiteral("Cliente %1").arg(i)}).execute();
    t.commit();
}

// Runs the benchmarks under an offscreen application, then done (while the
// application still stands).
inline int runWithWindows(int argc, char **argv, const std::function<void()> &done = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (done)
        done();
    return status();
}

} // namespace benchsupport
