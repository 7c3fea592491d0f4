// What every benchmark's main shares: a benchmark that cannot measure what it
// says fails, telling why, and the run then ends with a failing status, so
// that a run that measured nothing does not pass for one that did.
#pragma once

#include "platform/text/freed_memory.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace benchsupport {

inline bool &anyFailed()
{
    static bool failed = false;
    return failed;
}

// Ends the benchmark with why it measured nothing; the run's status fails.
inline void fail(benchmark::State &state, const char *why)
{
    anyFailed() = true;
    state.SkipWithError(why);
}

// The run's exit status: 1 when any benchmark failed.
inline int status()
{
    return anyFailed() ? 1 : 0;
}

// Runs the benchmarks the command line chooses, the memory kept as the
// program keeps it.
inline int runBenchmarks(int argc, char **argv)
{
    text::keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return status();
}

// A road measured at a size: the benchmark's body, given the size.
using SizedRoad = void (*)(benchmark::State &, int);

// Runs each road at each size, named "road/size", every road of one size
// before the next size (so each size's data is built once); then done, while
// the application (made by the caller) still stands.
inline int runRoadsAtSizes(int argc, char **argv, std::initializer_list<std::pair<const char *, SizedRoad>> roads,
    std::initializer_list<int> sizes, const std::function<void()> &done)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int n : sizes)
        for (const auto &[name, road] : roads)
            benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(n)).c_str(),
                [road = road, n](benchmark::State &s) { road(s, n); })
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    done();
    return status();
}

// The same under an application without windows.
inline int runAtSizes(int argc, char **argv, std::initializer_list<std::pair<const char *, SizedRoad>> roads,
    std::initializer_list<int> sizes, const std::function<void()> &done)
{
    text::keepFreedMemory();
    QCoreApplication app(argc, argv);
    return runRoadsAtSizes(argc, argv, roads, sizes, done);
}

} // namespace benchsupport
