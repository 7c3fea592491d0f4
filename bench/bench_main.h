// What every benchmark's main shares: a benchmark that cannot measure what it
// says fails, telling why, and the run then ends with a failing status, so
// that a run that measured nothing does not pass for one that did.
#pragma once

#include <benchmark/benchmark.h>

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

// Runs the benchmarks the command line chooses.
inline int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return status();
}

} // namespace benchsupport
