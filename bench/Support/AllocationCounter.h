#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

namespace tavrin {
namespace bench {

// Counts calls of the global operator new made by this process (all threads).
uint64_t AllocationCount();

// Reports allocations per iteration as the counter "allocs/iter" when the scope ends.
class AllocationScope {
public:
    explicit AllocationScope(benchmark::State& state);
    ~AllocationScope();

private:
    benchmark::State& state_;
    uint64_t start_;
};

}  // namespace bench
}  // namespace tavrin
