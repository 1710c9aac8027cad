// The cost of a failed debug assertion that writes nothing, as a flood of bad input pays it once per
// packet: its site's throttle drops it. The reference is a bare branch on the same condition; the
// composed form shows what formatting the message before the throttle decides costs.
#include "Common/System/Checks.h"

#include "Support/AllocationCounter.h"

#include <cstdint>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// A failure observer is what tests install; the benchmarks measure a process without one.
class DebugAssertBenchNoObserver {
public:
    DebugAssertBenchNoObserver()
        : observer_(tavrin::system::TavrinDebugAssert::failureObserver.exchange(nullptr)),
          throttle_(tavrin::system::TavrinDebugAssert::throttleLogging.exchange(true)) {}
    ~DebugAssertBenchNoObserver() {
        tavrin::system::TavrinDebugAssert::failureObserver.store(observer_);
        tavrin::system::TavrinDebugAssert::throttleLogging.store(throttle_);
    }

private:
    const tavrin::system::TavrinDebugAssert::FailureObserver observer_;
    const bool throttle_;
};

// The condition, read through memory so that no branch is folded away.
bool DebugAssertBenchFailing() {
    static volatile bool holds = false;
    return holds;
}

// The reference: the branch alone, with its taken side kept.
void BM_BareBranch(benchmark::State& state) {
    uint64_t failures = 0;
    for (auto _ : state) {
        if (!DebugAssertBenchFailing()) {
            ++failures;
            benchmark::DoNotOptimize(failures);
        }
    }
}
BENCHMARK(BM_BareBranch);

// Failed on every iteration; the site's throttle writes the first line and drops the rest.
void BM_DebugAssertThrottled(benchmark::State& state) {
    const DebugAssertBenchNoObserver noObserver;
    tavrin::bench::AllocationScope allocations(state);
    const uint32_t ssrc = 0x5a5a0001;
    for (auto _ : state) {
        TAVRIN_DEBUG_ASSERT(DebugAssertBenchFailing(),
                            "Packet of SSRC [" << ssrc << "] dropped: " << std::string("unreadable"));
    }
}
BENCHMARK(BM_DebugAssertThrottled);

// The former form: the message composed into a stream before the throttle decides.
void BM_DebugAssertComposedThenThrottled(benchmark::State& state) {
    const DebugAssertBenchNoObserver noObserver;
    tavrin::bench::AllocationScope allocations(state);
    static tavrin::system::DebugAssertSite site;
    const uint32_t ssrc = 0x5a5a0001;
    for (auto _ : state) {
        if (!DebugAssertBenchFailing()) {
            std::ostringstream stream;
            tavrin::system::TavrinDebugAssert::PrepareStream(stream);
            stream << "Packet of SSRC [" << ssrc << "] dropped: " << std::string("unreadable");
            tavrin::system::TavrinDebugAssert::Fail(tavrin::system::TavrinDebugAssert::Decide(site), stream, __FILE__,
                                                    __LINE__);
        }
    }
}
BENCHMARK(BM_DebugAssertComposedThenThrottled);

}  // namespace
