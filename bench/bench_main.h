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
#include <vector>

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

// The test suite's short pass (VELMORA_BENCH_SMALLEST in the environment):
// every benchmark run to its end once, on its smallest size, so that one a
// change broke fails the tests. Nothing it measures is a figure.
inline bool smallestPass()
{
    static const bool asked = qEnvironmentVariableIsSet("VELMORA_BENCH_SMALLEST");
    return asked;
}

// The sizes a benchmark runs at: the first, the smallest, alone in the short
// pass; or shortPass there, where given: the smallest size that has what the
// benchmark measures.
inline std::vector<int> sizesToRun(std::initializer_list<int> sizes, const std::vector<int> &shortPass = {})
{
    if (smallestPass() && !shortPass.empty())
        return shortPass;
    if (smallestPass() && sizes.size() > 0)
        return {*sizes.begin()};
    return sizes;
}

// A count of iterations or repetitions a benchmark asks for: one in the short pass.
inline int timesToRun(int times)
{
    return smallestPass() ? 1 : times;
}

// A benchmark's own least time, in seconds: next to none in the short pass.
inline double minTimeToRun(double seconds)
{
    return smallestPass() ? 1e-9 : seconds;
}

// benchmark::Initialize; in the short pass each benchmark runs one
// iteration, once, whatever the command line asks. Every entry comes here:
// freed memory is kept as the program keeps it, also where the entry did
// not ask for it first thing.
inline void initialize(int *argc, char **argv)
{
    text::keepFreedMemory();
    std::vector<char *> args(argv, argv + *argc);
    static std::string once = "--benchmark_min_time=0", single = "--benchmark_repetitions=1";
    if (smallestPass()) {
        args.push_back(once.data());
        args.push_back(single.data());
    }
    args.push_back(nullptr);
    int n = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    // What Initialize left unread, back where the caller looks for it: no
    // more than the caller gave, the flags added here being read.
    for (int i = 0; i < n; ++i)
        argv[i] = args[static_cast<std::size_t>(i)];
    *argc = n;
}

// Runs the benchmarks the command line chooses, the memory kept as the
// program keeps it.
inline int runBenchmarks(int argc, char **argv)
{
    text::keepFreedMemory();
    initialize(&argc, argv);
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
// the application (made by the caller) still stands. shortPass: the sizes of
// the short pass, where not the smallest alone (sizesToRun()).
inline int runRoadsAtSizes(int argc, char **argv, std::initializer_list<std::pair<const char *, SizedRoad>> roads,
    std::initializer_list<int> sizes, const std::function<void()> &done, const std::vector<int> &shortPass = {})
{
    initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int n : sizesToRun(sizes, shortPass))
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
    std::initializer_list<int> sizes, const std::function<void()> &done, const std::vector<int> &shortPass = {})
{
    text::keepFreedMemory();
    QCoreApplication app(argc, argv);
    return runRoadsAtSizes(argc, argv, roads, sizes, done, shortPass);
}

} // namespace benchsupport
