/*
 * Measures what it costs to hand work to an event loop through a raw io_context, an IoService and
 * a strand, and what creating, firing and restarting a timer costs. RunningIoService supplies the
 * loop and its threads. In the latency benchmarks the benchmark thread takes a timestamp, hands
 * over a function or starts a timer, and spins on an atomic until the loop thread has stored its
 * own timestamp there. The differences go to ReportLatencies. Only one function or time-out is
 * outstanding at a time, so no queue builds up in these figures.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimer.h"
#include "Common/Environment/TimerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/StrandFactory.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"
#include "Threading/Strand.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace {

using Clock = std::chrono::steady_clock;
using tavrin::environment::IoService;

// Median and 99th percentile of the per-iteration latencies, as counters in nanoseconds.
void ReportLatencies(benchmark::State& state, std::vector<int64_t>& latencies) {
    if (latencies.empty()) {
        return;
    }
    // The indexes below need sorted samples and stay in range for any non-empty vector: 1000
    // samples give indexes 500 and 990, a single sample gives 0 for both.
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ns"] = static_cast<double>(latencies[latencies.size() / 2]);
    state.counters["p99_ns"] = static_cast<double>(latencies[latencies.size() * 99 / 100]);
}

// A loop run by its own threads for the length of one benchmark.
class RunningIoService {
public:
    explicit RunningIoService(size_t threads) : ioService_(std::make_shared<IoService>(threads, true)) {
        // Work is created before any thread calls Run, so that the loop does not find itself idle
        // and return before the first post.
        work_ = std::make_shared<tavrin::environment::Work>(ioService_);
        for (size_t i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { ioService_->Run(); });
        }
    }
    ~RunningIoService() {
        // Work has to go first: the joins wait for every Run to return, and it is Work that keeps
        // them running.
        work_.reset();
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    const std::shared_ptr<IoService>& Get() const { return ioService_; }

private:
    std::shared_ptr<IoService> ioService_;
    std::shared_ptr<tavrin::environment::Work> work_;
    std::vector<std::thread> threads_;
};

// Time from posting a function to its start on the loop thread; the poster waits for each one.
template <typename Post>
void MeasurePostLatency(benchmark::State& state, Post post) {
    std::vector<int64_t> latencies;
    // Callers have an allocation count open here, so room for 65536 samples is taken up front and
    // push_back does not allocate until that is used up.
    latencies.reserve(1 << 16);
    std::atomic<int64_t> startedAt{0};
    for (auto _ : state) {
        // Zero means "not started yet". It must be restored before the post; afterwards it could
        // overwrite the new timestamp and the spin below would never end.
        startedAt.store(0, std::memory_order_relaxed);
        // Taken before the call, so the sample includes the cost of posting itself as well as the
        // wake-up of the loop. The counts are steady_clock ticks, which are nanoseconds in the
        // common standard libraries.
        const auto postedAt = Clock::now().time_since_epoch().count();
        post([&startedAt] { startedAt.store(Clock::now().time_since_epoch().count(), std::memory_order_release); });
        int64_t started = 0;
        // Spins without yielding, so that the poster notices the start promptly; this occupies one
        // core throughout.
        while ((started = startedAt.load(std::memory_order_acquire)) == 0) {
        }
        latencies.push_back(started - postedAt);
    }
    ReportLatencies(state, latencies);
}

void BM_EnvironmentRawIoContextPostLatency(benchmark::State& state) {
    boost::asio::io_context context;
    auto guard = boost::asio::make_work_guard(context);
    std::thread loop([&context] { context.run(); });
    {
        // The inner block ends the allocation scope before the loop is shut down. The other
        // benchmarks get the same effect by declaring the scope after the loop.
        tavrin::bench::AllocationScope allocations(state);
        MeasurePostLatency(state, [&context](auto&& work) { boost::asio::post(context, std::move(work)); });
    }
    guard.reset();
    loop.join();
}
// Name sets the reported name, so a filter has to match that and not the function's name.
BENCHMARK(BM_EnvironmentRawIoContextPostLatency)->Name("BM_RawIoContextPostLatency")->UseRealTime();

void BM_IoServicePostLatency(benchmark::State& state) {
    RunningIoService loop(1);
    tavrin::bench::AllocationScope allocations(state);
    MeasurePostLatency(state, [&loop](auto&& work) { loop.Get()->Post(std::move(work), "bench"); });
}
BENCHMARK(BM_IoServicePostLatency)->UseRealTime();

void BM_IoServiceDispatchFromOutsideLatency(benchmark::State& state) {
    RunningIoService loop(1);
    tavrin::bench::AllocationScope allocations(state);
    // The caller is not one of the loop's threads; apart from Dispatch in place of Post, this is
    // the same measurement as BM_IoServicePostLatency.
    MeasurePostLatency(state, [&loop](auto&& work) { loop.Get()->Dispatch(std::move(work), "bench"); });
}
BENCHMARK(BM_IoServiceDispatchFromOutsideLatency)->UseRealTime();

std::shared_ptr<tavrin::threading::StrandFactory> CreateStrandFactory() {
    return std::make_shared<tavrin::threading::StrandFactory>(
        nullptr, std::make_shared<tavrin::logging::Logger>("bench", boost::none, false));
}

// Strand work from outside the loop; the loop has state.range(0) threads.
void BM_StrandPostLatency(benchmark::State& state) {
    RunningIoService loop(static_cast<size_t>(state.range(0)));
    auto strand = CreateStrandFactory()->CreateStrand(loop.Get());
    tavrin::bench::AllocationScope allocations(state);
    MeasurePostLatency(state, [&strand](auto&& work) { strand->Post(std::move(work), "bench"); });
}
BENCHMARK(BM_StrandPostLatency)->Arg(1)->Arg(2)->UseRealTime();

// The cost of Dispatch when already inside the strand (runs inline): a batch per posted function.
void BM_StrandDispatchInline(benchmark::State& state) {
    constexpr int kBatch = 1000;
    RunningIoService loop(static_cast<size_t>(state.range(0)));
    auto strand = CreateStrandFactory()->CreateStrand(loop.Get());
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        std::atomic<bool> done{false};
        // The function captures done by reference, so the iteration has to wait for it before done
        // goes out of scope.
        strand->Post(
            [&] {
                int counter = 0;
                for (int i = 0; i < kBatch; ++i) {
                    // counter is a plain int on this frame, which relies on Dispatch running the
                    // function before it returns.
                    strand->Dispatch([&counter] { ++counter; }, "bench");
                }
                benchmark::DoNotOptimize(counter);
                done = true;
            },
            "batch");
        while (!done.load(std::memory_order_acquire)) {
        }
    }
    // Counts the dispatches, not the posts: 10 iterations report 10000 items, so the one hand-over
    // per iteration is spread over 1000 calls.
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_StrandDispatchInline)->Arg(1)->Arg(2)->UseRealTime();

std::shared_ptr<tavrin::environment::TimerFactory> CreateTimerFactory() {
    return std::make_shared<tavrin::environment::TimerFactory>(
        CreateStrandFactory(), nullptr, std::make_shared<tavrin::disposable::DisposableFactory>());
}

void BM_TimerCreate(benchmark::State& state) {
    RunningIoService loop(1);
    auto factory = CreateTimerFactory();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // The timer is never started, and it is released at the end of each iteration, so its
        // destruction is measured too.
        auto timer = factory->CreateTimer(loop.Get(), std::chrono::seconds(1), "bench");
        benchmark::DoNotOptimize(timer);
    }
}
BENCHMARK(BM_TimerCreate);

// From Start of a zero time-out to its handler on the loop thread.
void BM_TimerFireLatency(benchmark::State& state) {
    RunningIoService loop(static_cast<size_t>(state.range(0)));
    auto timer = CreateTimerFactory()->CreateTimer(loop.Get(), std::chrono::microseconds(0), "bench");
    std::atomic<int64_t> firedAt{0};
    timer->RegisterTimeoutHandler([&firedAt](const std::shared_ptr<tavrin::environment::ITimer>&) {
        firedAt.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    });
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        // Cleared before Start for the same reason as in MeasurePostLatency: a zero time-out can
        // fire before Start has even returned.
        firedAt.store(0, std::memory_order_relaxed);
        const auto startedAt = Clock::now().time_since_epoch().count();
        timer->Start();
        int64_t fired = 0;
        while ((fired = firedAt.load(std::memory_order_acquire)) == 0) {
        }
        // The vector may grow here, but only after fired has been read, so growth does not enter
        // the samples.
        latencies.push_back(fired - startedAt);
        // The one-shot has stopped itself before its handler ran.
    }
    ReportLatencies(state, latencies);
    timer->Stop();
}
BENCHMARK(BM_TimerFireLatency)->Arg(1)->Arg(2)->UseRealTime();

// Restart of an armed timer from outside the loop: what a keep-alive pays per packet.
void BM_TimerRestart(benchmark::State& state) {
    RunningIoService loop(1);
    auto timer = CreateTimerFactory()->CreateTimer(loop.Get(), std::chrono::seconds(10), "bench");
    timer->RegisterTimeoutHandler([](const std::shared_ptr<tavrin::environment::ITimer>&) {});
    // Armed before the allocation scope opens, so each measured Restart meets a timer that is
    // already running and the first arming is not counted. The ten seconds start anew with each
    // iteration, which keeps expiry out of the measurement.
    timer->Start();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        timer->Restart();
    }
    timer->Stop();
}
BENCHMARK(BM_TimerRestart)->UseRealTime();

}  // namespace
