// What the benchmarks share: a data set built once for the whole run, or one
// of each size in turn, the named clients of a year's register, and the main
// of the benchmarks that open windows.
#pragma once

#include "bench/bench_main.h"
#include "platform/dao/database.h"
#include "tests/support/test_company.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <typeinfo>

namespace benchsupport {

// One T for every benchmark of the run, built on first use.
template <class T> T &builtOnce()
{
    static auto t = std::make_unique<T>();
    return *t;
}

// The data set alive, of whichever kind and size.
struct AliveData {
    std::shared_ptr<void> data;
    const std::type_info *kind = nullptr;
    int size = 0;
};
inline AliveData &aliveData()
{
    static AliveData alive;
    return alive;
}

// A T built for size n on first use. One such data set lives at a time: the
// program-wide state follows the one fixture alive, so asking for another
// kind or size lets the last one go first.
template <class T> T &oneAtATime(int n)
{
    AliveData &alive = aliveData();
    if (!alive.data || alive.kind != &typeid(T) || alive.size != n) {
        alive.data.reset();
        alive.data = std::make_shared<T>(n);
        alive.kind = &typeid(T);
        alive.size = n;
    }
    return *static_cast<T *>(alive.data.get());
}

// Lets the data set alive go, while the application still stands.
inline void letDataGo()
{
    aliveData().data.reset();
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
    text::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (done)
        done();
    return status();
}

// runAtSizes under an offscreen application, for roads that open windows.
inline int runAtSizesWithWindows(int argc, char **argv, std::initializer_list<std::pair<const char *, SizedRoad>> roads,
    std::initializer_list<int> sizes, const std::function<void()> &done)
{
    text::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runRoadsAtSizes(argc, argv, roads, sizes, done);
}

} // namespace benchsupport
