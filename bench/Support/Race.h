#pragma once

#include "Support/AllocationCounter.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <benchmark/benchmark.h>

namespace tavrin {
namespace bench {

// Ours against a reference in the same run, on the same machine at the same moment: each iteration
// runs a block of `block` calls of each, in an order that swaps every iteration, and the benchmark's
// own time is that of our block (register with UseManualTime). Counters, per call: "ours_ns",
// "reference_ns", "ratio" (our time over the reference's, so below 1 is faster), "allocs/iter" of
// ours and "reference_allocs/iter" (heap allocations through operator new). Each call gets its
// index, counting from 0. `prepare(first, count)` runs untimed before each block of ours, for inputs
// made just ahead of their use, as a producer makes them.
template <typename Ours, typename Reference, typename Prepare>
void RaceReference(benchmark::State& state, Ours&& ours, Reference&& reference, size_t block, Prepare&& prepare) {
    std::chrono::nanoseconds oursTotal{0};
    std::chrono::nanoseconds referenceTotal{0};
    uint64_t oursAllocations = 0;
    uint64_t referenceAllocations = 0;
    uint64_t calls = 0;
    bool oursFirst = true;
    const auto timeBlock = [&](auto&& run, uint64_t* allocations) {
        const uint64_t before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        for (size_t call = 0; call < block; ++call) {
            run(calls + call);
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        *allocations += AllocationCount() - before;
        return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    };
    for (auto _ : state) {
        std::chrono::nanoseconds oursTime{0};
        prepare(calls, block);
        if (oursFirst) {
            oursTime = timeBlock(ours, &oursAllocations);
            referenceTotal += timeBlock(reference, &referenceAllocations);
        } else {
            referenceTotal += timeBlock(reference, &referenceAllocations);
            oursTime = timeBlock(ours, &oursAllocations);
        }
        oursFirst = !oursFirst;
        oursTotal += oursTime;
        calls += block;
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    if (calls == 0) {
        return;
    }
    const auto count = static_cast<double>(calls);
    state.counters["ours_ns"] = static_cast<double>(oursTotal.count()) / count;
    state.counters["reference_ns"] = static_cast<double>(referenceTotal.count()) / count;
    state.counters["ratio"] = referenceTotal.count() > 0
                                  ? static_cast<double>(oursTotal.count()) / static_cast<double>(referenceTotal.count())
                                  : 0;
    state.counters["allocs/iter"] = static_cast<double>(oursAllocations) / count;
    state.counters["reference_allocs/iter"] = static_cast<double>(referenceAllocations) / count;
    state.SetItemsProcessed(static_cast<int64_t>(calls));
}

template <typename Ours, typename Reference>
void RaceReference(benchmark::State& state, Ours&& ours, Reference&& reference, size_t block = 32) {
    RaceReference(state, std::forward<Ours>(ours), std::forward<Reference>(reference), block, [](uint64_t, size_t) {});
}

}  // namespace bench
}  // namespace tavrin
