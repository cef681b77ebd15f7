#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace zemvo::bench {

/// Registers the case, timed in microseconds unless the caller says otherwise. Out of line, in
/// a file of its own: see RegisterCase.cpp.
benchmark::internal::Benchmark* RegisterCase(const std::string& name,
                                             std::function<void(benchmark::State&)> run);

} // namespace zemvo::bench
