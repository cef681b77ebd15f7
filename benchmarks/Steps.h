#pragma once

// What the step tables, the benchmarks and the cold-start programs share: how a step is
// described, a table of steps run with each step timed, and cases taking turns. No Qt: the
// cold-start program for raw SQLite links no Qt SQL.

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>

// Out of line so that callgrind gives each step its own inclusive count.
#if defined(__GNUC__)
#define ZEMVO_BENCH_STEP __attribute__((noinline))
#else
#define ZEMVO_BENCH_STEP
#endif

// A step's table entry: its label, the function and the function's name for the profile.
#define ZEMVO_BENCH_STEP_ENTRY(label, function) \
    { \
        label, function, "zemvo::bench::" #function \
    }

namespace zemvo::bench {

/// A step and the label it has in the report. A step without a function is one the raw side
/// does not need.
template<typename State> struct Step
{
    const char* label;
    void (*run)(State&);
    const char* function; ///< as callgrind names it
};

/// How a step says that the service or the library said no.
inline void Check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(what);
    }
}

using Clock = std::chrono::steady_clock;

inline double MicrosecondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::micro>(end - start).count();
}

inline double MicrosecondsSince(Clock::time_point start)
{
    return MicrosecondsBetween(start, Clock::now());
}

/// Runs the steps in order; record(i, us) takes the time of step i.
template<typename State, typename Steps, typename Record>
void RunSteps(State& state, const Steps& steps, const Record& record)
{
    Clock::time_point last = Clock::now();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].run) {
            steps[i].run(state);
        }
        const Clock::time_point now = Clock::now();
        record(i, MicrosecondsBetween(last, now));
        last = now;
    }
}

/// Turn `turn` of cases that take turns: each case once, the one to go first moving on with the
/// turn, so that none of them always finds the caches as another left them and the load of the
/// moment weighs on all of them alike. The time of each case is added to its place in us.
template<std::size_t Count>
void TakeTurns(long long turn, const std::array<std::function<void()>, Count>& cases,
               std::array<double, Count>& us)
{
    for (std::size_t k = 0; k < Count; ++k) {
        const std::size_t which
            = static_cast<std::size_t>(turn + static_cast<long long>(k)) % Count;
        const Clock::time_point start = Clock::now();
        cases[which]();
        us[which] += MicrosecondsSince(start);
    }
}

} // namespace zemvo::bench
