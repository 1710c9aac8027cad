// The thread hop of the producer-consumer thread filter: payloads per second through the filter with
// 1 and 4 producers (saturated), and the latency it adds (median, p99) when producers send at a
// steady pace, with allocations counted per payload. The reference is a plain mutex-and-condition
// queue handing the same payload pointers to one consumer thread.
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/Threading/AlwaysAllowingBufferSizeManager.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Support/AllocationCounter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::pipeline;
using Clock = std::chrono::steady_clock;
using Sink = MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// Puts the filter and a hand-written queue under the same load and compares them. In both,
// producer threads stamp the send time in Timings and hand over the payload; the sink, on the
// receiving side, uses the payload's sequence number as the index to find that stamp, stores the
// latency and raises the arrival count. The main thread joins the producers and waits for the full
// count before it reads the latencies, since the Timings object lives for just one iteration. The
// saturated and the paced benchmarks differ in a single flag.
constexpr size_t kPayloadsPerIteration = 20000;
// The pace is per producer. One producer sends 20,000 payloads in about a second; four send 5,000
// each in about 250 ms, so the total rate is four times as high.
constexpr auto kPacedInterval = std::chrono::microseconds(50);

// Called once per benchmark run, so each run has its own filter, which then serves all of that
// run's iterations.
std::shared_ptr<tavrin::pipeline::threading::ProducerConsumerThreadFilter> BuildFilter() {
    auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
    auto threadFactory = std::make_shared<tavrin::threading::ThreadFactory>(nullptr, nullptr, nullptr);
    auto pctFactory = std::make_shared<tavrin::threading::ProducerConsumerThreadFactory>(
        threadFactory, std::make_shared<const event::EventHandlerFactory>(disposableFactory));
    tavrin::pipeline::threading::ProducerConsumerThreadFilterBuilderFactory factory(
        std::make_shared<const PayloadWithSinkFactory>(), pctFactory);
    auto builder = factory.CreateBuilder();
    builder.SetBufferWorker(std::make_shared<tavrin::pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .SetQueueSizeManager(std::make_shared<tavrin::pipeline::threading::AlwaysAllowingBufferSizeManager>());
    return builder.BuildFilter();
}

// One payload per sequence number, built before timing starts.
std::vector<std::shared_ptr<Payload>> MakePayloads(size_t count) {
    std::vector<std::shared_ptr<Payload>> payloads;
    payloads.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The sequence number must equal the position in the vector, because the sinks index the
        // timings with it.
        payloads.push_back(PayloadBuilder()
                               .WithMediaType(MediaType::kVideo)
                               .WithMediaProtocol(MediaProtocol::kVp8)
                               .WithSequenceNumber(i)
                               .BuildPayload());
    }
    return payloads;
}

// Send and arrival times per sequence number; the queue's mutex orders a send before its arrival.
struct Timings {
    // Both vectors get their full size up front, so threads can write to different elements
    // without a reallocation moving them.
    explicit Timings(size_t count) : sent(count), latencies(count) {}
    std::vector<Clock::time_point> sent;
    std::vector<int64_t> latencies;
    std::atomic<size_t> arrived{0};
};

void WaitForArrivals(const Timings& timings, size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The acquire load pairs with the release increment in the sinks: once the full count is seen,
    // the latencies written before those increments can be read without a lock.
    while (timings.arrived.load(std::memory_order_acquire) < count && Clock::now() < deadline) {
        std::this_thread::yield();
    }
}

// Each of `producers` threads applies its share of the payloads, paced or not.
template <typename Apply>
void RunProducers(size_t producers, const std::vector<std::shared_ptr<Payload>>& payloads, Timings* timings, bool paced,
                  const Apply& apply) {
    std::vector<std::thread> threads;
    // The producer count must divide the number of payloads. 20,000 over 4 is 5,000 each, but 3
    // producers would send 19,998, and the wait for all 20,000 would run to its deadline.
    const size_t share = payloads.size() / producers;
    for (size_t p = 0; p < producers; ++p) {
        // The index is captured by value because the loop goes on changing it. The references stay
        // valid, as the threads are joined before this function returns.
        threads.emplace_back([&, p] {
            auto next = Clock::now();
            for (size_t i = p * share; i < (p + 1) * share; ++i) {
                if (paced) {
                    // Advancing from the planned time, not from now, keeps the average pace. If a
                    // send planned for 100 µs ends at 170, the one planned for 150 goes at once
                    // and the next waits for 200.
                    next += kPacedInterval;
                    // Spins because a sleep may overshoot by an amount comparable to the 50 µs
                    // interval.
                    while (Clock::now() < next) {
                    }
                }
                // Stamped before the hand-over, so the latency includes the cost of queueing and
                // the sink finds the stamp already written.
                timings->sent[i] = Clock::now();
                apply(payloads[i]);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

// Takes its own copy to sort. It must not be empty, since the median index 0 would then be out of
// range.
void ReportLatency(benchmark::State& state, std::vector<int64_t> latencies) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = static_cast<double>(latencies[latencies.size() / 2]) / 1000.0;
    // Latencies are in nanoseconds and shown in microseconds. With 60,000 samples the median is at
    // index 30,000 and the p99 at 59,400.
    state.counters["p99_us"] = static_cast<double>(latencies[latencies.size() * 99 / 100]) / 1000.0;
}

void RunFilter(benchmark::State& state, bool paced) {
    const size_t producers = static_cast<size_t>(state.range(0));
    const auto payloads = MakePayloads(kPayloadsPerIteration);
    const auto filter = BuildFilter();
    std::vector<int64_t> allLatencies;
    uint64_t allocations = 0;
    for (auto _ : state) {
        Timings timings(payloads.size());
        // Holds the iteration's timings by reference, which is why the arrivals are awaited before
        // the iteration ends.
        const Sink sink([&timings](const std::shared_ptr<Payload>& payload) {
            const size_t index = payload->GetSequenceNumber();
            timings.latencies[index] =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - timings.sent[index]).count();
            timings.arrived.fetch_add(1, std::memory_order_release);
        });
        const uint64_t before = bench::AllocationCount();
        RunProducers(producers, payloads, &timings, paced,
                     [&](const std::shared_ptr<Payload>& payload) { filter->ApplyFilter(payload, sink); });
        WaitForArrivals(timings, payloads.size());
        // Taken before allLatencies grows, so that the copying of results is not counted.
        allocations += bench::AllocationCount() - before;
        allLatencies.insert(allLatencies.end(), timings.latencies.begin(), timings.latencies.end());
    }
    filter->Stop();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * payloads.size()));
    state.counters["producers"] = static_cast<double>(producers);
    state.counters["allocs/payload"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * payloads.size());
    ReportLatency(state, std::move(allLatencies));
}

// Reference: a mutex-and-condition queue of (payload, sink) moved to one consumer thread in batches.
void RunReference(benchmark::State& state, bool paced) {
    const size_t producers = static_cast<size_t>(state.range(0));
    const auto payloads = MakePayloads(kPayloadsPerIteration);
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::pair<std::shared_ptr<Payload>, Sink>> queue;
    bool stop = false;
    std::thread consumer([&] {
        std::vector<std::pair<std::shared_ptr<Payload>, Sink>> batch;
        while (true) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // May also return after a second with an empty queue; the count is then 0 and the
                // loop simply comes round again.
                condition.wait_for(lock, std::chrono::seconds(1), [&] { return stop || !queue.empty(); });
                if (stop) {
                    return;
                }
                // Takes at most 16 entries under the lock and calls their sinks after releasing
                // it, so producers are not held up by the sinks. 40 waiting entries go as 16, 16
                // and 8.
                const size_t count = std::min<size_t>(16, queue.size());
                std::move(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count), std::back_inserter(batch));
                queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
            }
            for (const auto& entry : batch) {
                entry.second(entry.first);
            }
            // Drops the payload references but keeps the capacity, so later batches of this size
            // need no new vector storage.
            batch.clear();
        }
    });
    std::vector<int64_t> allLatencies;
    for (auto _ : state) {
        Timings timings(payloads.size());
        const Sink sink([&timings](const std::shared_ptr<Payload>& payload) {
            const size_t index = payload->GetSequenceNumber();
            timings.latencies[index] =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - timings.sent[index]).count();
            timings.arrived.fetch_add(1, std::memory_order_release);
        });
        RunProducers(producers, payloads, &timings, paced, [&](const std::shared_ptr<Payload>& payload) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.emplace_back(payload, sink);
            }
            // Notified after the lock is released, so the woken consumer does not run straight
            // into a held mutex.
            condition.notify_one();
        });
        WaitForArrivals(timings, payloads.size());
        allLatencies.insert(allLatencies.end(), timings.latencies.begin(), timings.latencies.end());
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so that it cannot slip between the consumer's check and its sleep,
        // which would cost up to the one-second wait.
        stop = true;
    }
    condition.notify_one();
    consumer.join();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * payloads.size()));
    state.counters["producers"] = static_cast<double>(producers);
    ReportLatency(state, std::move(allLatencies));
}

void BM_PctFilterThroughput(benchmark::State& state) {
    RunFilter(state, false);
}
void BM_PctFilterPacedLatency(benchmark::State& state) {
    RunFilter(state, true);
}
void BM_ReferenceQueueThroughput(benchmark::State& state) {
    RunReference(state, false);
}
void BM_ReferenceQueuePacedLatency(benchmark::State& state) {
    RunReference(state, true);
}

// Wall time is used because the work is done on other threads, which the main thread's CPU time
// would not show.
BENCHMARK(BM_PctFilterThroughput)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceQueueThroughput)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
// Three fixed iterations give 60,000 latency samples without the library repeating the slow paced
// runs.
BENCHMARK(BM_PctFilterPacedLatency)->Arg(1)->Arg(4)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceQueuePacedLatency)->Arg(1)->Arg(4)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
