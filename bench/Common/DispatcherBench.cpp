// Producer-consumer dispatcher: items per second and enqueue-to-run latency with 1, 4 and 16
// producers, against a raw io_context::post run by one thread (the same serial execution without
// the dispatcher's queue, policy and batch handling).
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// RunRound splits this by integer division: 16 producers post 20000 / 16 = 1250 functions each. A
// producer count that does not divide it would drop the remainder, which is why RunThroughput
// derives its own total the same way.
constexpr int64_t kItemsPerRound = 20000;
// 1048576, about fifty times a throughput round, so a round that queues up whole before the
// consumer starts stays below the limit under the Fail policy. Keep that margin when raising
// kItemsPerRound.
constexpr size_t kQueueCapacity = 1 << 20;

std::shared_ptr<tavrin::threading::DispatcherFactory> MakeDispatcherFactory() {
    using namespace tavrin;
    auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
    auto eventHandlerFactory = std::make_shared<const event::EventHandlerFactory>(disposableFactory);
    auto threadFactory = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
    auto futureFactory = std::make_shared<threading::FutureFactory>(disposableFactory, eventHandlerFactory,
                                                                    std::make_shared<environment::TimeProvider>());
    return std::make_shared<threading::DispatcherFactory>(
        threadFactory, std::make_shared<threading::ProducerConsumerThreadFactory>(threadFactory, eventHandlerFactory),
        futureFactory, disposableFactory);
}

// Posts work onto the dispatcher under test.
using PostFunction = std::function<void(std::function<void()>&&)>;

// Producer threads that live across rounds; each round they post their share and wait.
class Producers {
public:
    // The threads start in the constructor body, not in the initialiser list, because mutex_,
    // condition_ and the counters are declared after threads_ and must exist before Loop touches
    // them. All threads call the one body_ concurrently, so it has to tolerate that.
    Producers(int count, std::function<void(int, int64_t)> body) : body_(std::move(body)) {
        for (int index = 0; index < count; ++index) {
            threads_.emplace_back([this, index, count] { Loop(index, count); });
        }
    }

    ~Producers() {
        {
            // Setting stop_ under the mutex keeps a worker from missing the wake-up between
            // testing its predicate and going to sleep. Workers look at stop_ only between rounds,
            // so a share already begun is posted in full before the join returns.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        condition_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    // Lets every producer post its share of the round's items and waits until all have posted.
    void RunRound() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Both counters change under one lock, so no worker can see the new round while done_
        // still holds the previous round's count. The wait below releases the mutex, and only then
        // can the workers begin.
        ++round_;
        done_ = 0;
        condition_.notify_all();
        condition_.wait(lock, [this] { return done_ == static_cast<int>(threads_.size()); });
    }

private:
    void Loop(int index, int count) {
        int64_t seen = 0;
        while (true) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Comparing with the last round seen, rather than testing a flag, lets each worker
                // run once per round and ignore spurious wake-ups. No round can be skipped,
                // because RunRound does not return until every worker has reported.
                condition_.wait(lock, [&] { return stop_ || round_ != seen; });
                if (stop_) {
                    return;
                }
                seen = round_;
            }
            body_(index, kItemsPerRound / count);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++done_;
            }
            // The idle workers and RunRound wait on the same condition, so notify_one could wake a
            // worker instead of RunRound and leave the round hanging.
            condition_.notify_all();
        }
    }

    const std::function<void(int, int64_t)> body_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable condition_;
    int64_t round_ = 0;
    int done_ = 0;
    bool stop_ = false;
};

// Open loop: producers post as fast as they can; the round ends when the consumer has run them all.
void RunThroughput(benchmark::State& state, const PostFunction& post) {
    const int producerCount = static_cast<int>(state.range(0));
    // What the producers really post, remainder dropped: three producers would give 6666 * 3 =
    // 19998. Waiting for the full 20000 would then never end.
    const int64_t itemsPerRound = kItemsPerRound / producerCount * producerCount;
    std::atomic<int64_t> ran{0};
    Producers producers(producerCount, [&](int, int64_t items) {
        for (int64_t item = 0; item < items; ++item) {
            post([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        }
    });
    // ran is never reset, so the target accumulates: after the third round of 20000 it is 60000.
    int64_t expected = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        expected += itemsPerRound;
        const uint64_t before = tavrin::bench::AllocationCount();
        producers.RunRound();
        // RunRound returns when everything is posted, not when it has run, so the drain is awaited
        // here and belongs to the measured time. Relaxed order suffices because only the count
        // itself is read.
        while (ran.load(std::memory_order_relaxed) < expected) {
            std::this_thread::yield();
        }
        allocations += tavrin::bench::AllocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * itemsPerRound);
    state.counters["allocs/item"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * itemsPerRound);
}

// Closed loop: each producer keeps one item outstanding, so the latency is the hand-over and the
// wait behind the other producers' items, not a growing queue.
void RunLatency(benchmark::State& state, const PostFunction& post) {
    const int producerCount = static_cast<int>(state.range(0));
    constexpr int64_t kSamplesPerProducer = 2000;
    std::vector<std::vector<int64_t>> samples(producerCount);
    // The per-round share is ignored; every producer takes kSamplesPerProducer samples. Each one
    // writes only to its own vector, so no lock is needed.
    Producers producers(producerCount, [&](int index, int64_t) {
        auto& mine = samples[index];
        for (int64_t item = 0; item < kSamplesPerProducer; ++item) {
            std::atomic<bool> done{false};
            int64_t latency = 0;
            const Clock::time_point enqueued = Clock::now();
            post([&done, &latency, enqueued] {
                latency = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - enqueued).count();
                done.store(true, std::memory_order_release);
            });
            // The posted function holds references to done and latency on this stack frame, so the
            // producer must not move on before done is set. The release store paired with this
            // acquire load also makes the plain latency value visible.
            while (!done.load(std::memory_order_acquire)) {
                std::this_thread::yield();
            }
            mine.push_back(latency);
        }
    });
    // Safe after the threads have started, since they touch samples only once RunRound begins.
    // Room for 64 rounds keeps the vectors from reallocating between samples; the registrations
    // below run three.
    for (auto& mine : samples) {
        mine.reserve(kSamplesPerProducer * 64);
    }
    for (auto _ : state) {
        producers.RunRound();
    }
    std::vector<int64_t> all;
    for (const auto& mine : samples) {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    // Picks a sample by truncated rank and converts nanoseconds to microseconds. One producer over
    // three rounds gives 6000 samples, so p99 reads index 0.99 * 5999, cut to 5939.
    const auto percentile = [&all](double p) {
        return all.empty() ? 0.0 : static_cast<double>(all[static_cast<size_t>(p * (all.size() - 1))]) / 1000.0;
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.SetItemsProcessed(static_cast<int64_t>(all.size()));
}

void BM_ProducerConsumerDispatcherThroughput(benchmark::State& state) {
    auto dispatcher = MakeDispatcherFactory()->CreateProducerConsumerBasedDispatcher(
        kQueueCapacity, "bench", tavrin::threading::ProducerConsumerOverflowPolicy::Fail, false);
    RunThroughput(state, [&dispatcher](std::function<void()>&& work) { dispatcher->Post(std::move(work), "bench"); });
}

void BM_ProducerConsumerDispatcherLatency(benchmark::State& state) {
    auto dispatcher = MakeDispatcherFactory()->CreateProducerConsumerBasedDispatcher(
        kQueueCapacity, "bench", tavrin::threading::ProducerConsumerOverflowPolicy::Fail, false);
    RunLatency(state, [&dispatcher](std::function<void()>&& work) { dispatcher->Post(std::move(work), "bench"); });
}

// The reference: one thread running a raw io_context.
class RawIoContext {
public:
    RawIoContext() : guard_(boost::asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}
    ~RawIoContext() {
        guard_.reset();
        thread_.join();
    }
    void Post(std::function<void()>&& work) { boost::asio::post(context_, std::move(work)); }

private:
    // The order of these members matters: the guard must hold the context before the thread calls
    // run(), which would otherwise return at once for lack of work. Resetting the guard in the
    // destructor lets run() finish the queued handlers and return, so the join can complete.
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
    std::thread thread_;
};

void BM_RawIoContextPostThroughput(benchmark::State& state) {
    RawIoContext context;
    RunThroughput(state, [&context](std::function<void()>&& work) { context.Post(std::move(work)); });
}

void BM_RawIoContextPostLatency(benchmark::State& state) {
    RawIoContext context;
    RunLatency(state, [&context](std::function<void()>&& work) { context.Post(std::move(work)); });
}

// Real time is used because much of the work happens on other threads, which the benchmark
// thread's own CPU time does not show.
BENCHMARK(BM_ProducerConsumerDispatcherThroughput)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIoContextPostThroughput)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProducerConsumerDispatcherLatency)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIoContextPostLatency)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
