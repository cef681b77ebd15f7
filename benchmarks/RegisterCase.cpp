#include "RegisterCase.h"

#include <utility>

namespace zemvo::bench {

benchmark::internal::Benchmark* RegisterCase(const std::string& name,
                                             std::function<void(benchmark::State&)> run)
{
    // Google Benchmark keeps its cases to the end of the process. The analyzer reads its header
    // as a system header, cannot see that and takes every case for a leak; here, and only here,
    // it is told otherwise.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
    benchmark::internal::Benchmark* added = benchmark::RegisterBenchmark(
        name.c_str(), [run = std::move(run)](benchmark::State& state) { run(state); });
    return added->Unit(benchmark::kMicrosecond);
}

} // namespace zemvo::bench
