/*
 * Measures what it costs to get a function onto a server's loop thread through Post and Dispatch,
 * with a bare io_context as the reference. RunningServer and RawLoop each provide a live loop for
 * the length of one benchmark, and MeasureLatency or MeasureBatch drives it through a small
 * callable that hides which loop it is. The functions handed over report back through atomics on
 * the benchmark thread's stack, so that thread has to wait for them before it goes on or returns.
 * The loop object is created before the allocation scope, which keeps its setup out of the counts.
 * The last benchmark differs: its timing loop itself runs on the server's thread.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/AcceptorManagerFactory.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ISocketFactory.h"
#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/Network/ResolverManagerFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ThreadFactory.h"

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
using namespace tavrin;

// Both the number of functions handed over per iteration and the count MeasureBatch waits for; the
// two have to agree or the wait does not end.
constexpr int kBatch = 1000;

// The dispatch benchmarks create no sockets.
class NoSocketFactory : public network::ISocketFactory {
public:
    // Reports failure and leaves the output pointer untouched.
    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::udp::endpoint&,
                            const network::UdpSocketOptions&, std::shared_ptr<network::ISocket>*) const override {
        return false;
    }
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                            const network::TcpSocketOptions&, std::shared_ptr<network::ISocket>*) const override {
        return false;
    }
    // The handler is dropped without a call, so a benchmark that did open a connection through
    // this factory would wait for a completion that does not come.
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                              const network::TcpSocketOptions&, TcpCreationHandlerType&&) const override {}
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const network::TcpSocketOptions&,
                              environment::BoostTcpSocket&&, TcpCreationHandlerType&&) const override {}
};

// A started one-thread server, built the way the SDK builds its servers, for one benchmark.
class RunningServer {
public:
    // Builds the factories from the bottom up, since later ones take the earlier ones as
    // arguments. Only the server is kept as a member; the local pointers are released when the
    // constructor returns.
    RunningServer() {
        auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
        auto eventHandlerFactory = std::make_shared<const event::EventHandlerFactory>(disposableFactory);
        auto futureFactory = std::make_shared<threading::FutureFactory>(disposableFactory, eventHandlerFactory,
                                                                        std::make_shared<environment::TimeProvider>());
        auto threadFactory = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
        auto logger = std::make_shared<logging::Logger>("bench", boost::none, false);
        auto serverFactory = std::make_shared<network::ServerFactory>(
            1, threadFactory, futureFactory, std::make_shared<NoSocketFactory>(),
            std::make_shared<environment::TimerManagerFactory>(
                futureFactory, std::make_shared<environment::NotifyOnDestructionTimerDecoratorFactory>(futureFactory),
                std::const_pointer_cast<event::EventHandlerFactory>(eventHandlerFactory)),
            std::make_shared<network::ConnectionManagerFactory>(
                futureFactory,
                std::make_shared<network::NotifyOnDestructionSocketDecoratorFactory>(
                    futureFactory, eventHandlerFactory,
                    std::make_shared<const event::SingleRegistrationEventHandlerFactory>(disposableFactory)),
                eventHandlerFactory),
            std::make_shared<network::ResolverManagerFactory>(
                futureFactory,
                std::make_shared<network::NotifyOnDestructionResolverDecoratorFactory>(futureFactory,
                                                                                       eventHandlerFactory),
                eventHandlerFactory),
            std::make_shared<network::AcceptorManagerFactory>(
                futureFactory,
                std::make_shared<network::NotifyOnDestructionAcceptorDecoratorFactory>(futureFactory,
                                                                                       eventHandlerFactory),
                eventHandlerFactory),
            disposableFactory, eventHandlerFactory, logger, false);
        server_ = serverFactory->CreateServer(1u);
        // Started here, so a benchmark can post as soon as the object exists.
        server_->Start();
    }
    // The stop request goes before the wait, so that the wait is for a loop that has been told to
    // end.
    ~RunningServer() {
        server_->Stop();
        server_->WaitOnExit();
    }
    // Returns a reference to the member, so a caller that binds it must not use it after this
    // object is gone.
    const std::shared_ptr<network::IServer>& Get() const { return server_; }

private:
    std::shared_ptr<network::IServer> server_;
};

// Sorts the caller's samples in place and picks by index, without interpolation: 1000 samples give
// indexes 500 and 990, and a single sample gives index 0 for both.
void ReportLatencies(benchmark::State& state, std::vector<int64_t>& latencies) {
    // With no samples index 0 would already be past the end.
    if (latencies.empty()) {
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ns"] = static_cast<double>(latencies[latencies.size() / 2]);
    // Multiplying before dividing matters in integers: 50 samples give 4950 / 100 = 49, while 99 /
    // 100 on its own would be 0.
    state.counters["p99_ns"] = static_cast<double>(latencies[latencies.size() * 99 / 100]);
}

// Time from handing a function over to its start on the loop thread; the caller waits for each.
template <typename Post>
void MeasureLatency(benchmark::State& state, Post post) {
    std::vector<int64_t> latencies;
    // Room for 65536 samples up front, so that growing the vector does not disturb the early
    // iterations. The callers' allocation scope is already open, so this one allocation is in its
    // span.
    latencies.reserve(1 << 16);
    // Zero stands for "not run yet", which is why it is reset before each function is handed over.
    std::atomic<int64_t> startedAt{0};
    for (auto _ : state) {
        startedAt.store(0, std::memory_order_relaxed);
        // Raw clock ticks go into counters named in nanoseconds, so this relies on steady_clock
        // ticking in nanoseconds, as it does in libstdc++.
        const auto postedAt = Clock::now().time_since_epoch().count();
        post([&startedAt] { startedAt.store(Clock::now().time_since_epoch().count(), std::memory_order_release); });
        int64_t started = 0;
        // Spins without yielding so that waking this thread adds nothing to the sample. Seeing the
        // store also means the function is finished with startedAt, which it holds by reference,
        // so the next reset cannot race with it.
        while ((started = startedAt.load(std::memory_order_acquire)) == 0) {
        }
        latencies.push_back(started - postedAt);
    }
    ReportLatencies(state, latencies);
}

// A batch of functions handed over back to back; the iteration ends when the last one has run.
template <typename Post>
void MeasureBatch(benchmark::State& state, Post post) {
    std::atomic<int> done{0};
    for (auto _ : state) {
        // The reset is sound because the previous iteration saw all kBatch increments: no function
        // of an older batch is left to add to the counter.
        done.store(0, std::memory_order_relaxed);
        for (int index = 0; index < kBatch; ++index) {
            post([&done] { done.fetch_add(1, std::memory_order_release); });
        }
        // Waits for the count rather than for a particular function, so it does not depend on the
        // order in which they run.
        while (done.load(std::memory_order_acquire) != kBatch) {
        }
    }
    // An item is one function: 50 iterations report 50000 items, which makes the rate comparable
    // between the raw loop and the server.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The reference loop: a bare io_context run by one thread. The member order carries the startup
// order: the guard has to exist before the thread calls run(), which would otherwise return at
// once for want of work.
class RawLoop {
public:
    RawLoop() : guard_(boost::asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}
    ~RawLoop() {
        // Dropping the guard lets run() return once the queued handlers are done. The join has to
        // follow here, as destroying a joinable std::thread ends the program and the thread still
        // uses context_.
        guard_.reset();
        thread_.join();
    }
    boost::asio::io_context& Get() { return context_; }

private:
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
    std::thread thread_;
};

void BM_ServerBaselineRawPostLatency(benchmark::State& state) {
    RawLoop loop;
    bench::AllocationScope allocations(state);
    // The work arrives as a temporary from MeasureLatency, so moving it on is sound and avoids a
    // copy of the handler.
    MeasureLatency(state, [&loop](auto&& work) { boost::asio::post(loop.Get(), std::move(work)); });
}
// The work happens on another thread, so wall-clock time and not the benchmark thread's CPU time
// decides how long to run.
BENCHMARK(BM_ServerBaselineRawPostLatency)->UseRealTime();

void BM_ServerPostLatency(benchmark::State& state) {
    RunningServer server;
    bench::AllocationScope allocations(state);
    // The same measurement as the raw baseline; the difference between the two is what the
    // server's own Post adds.
    MeasureLatency(state, [&server](auto&& work) { server.Get()->Post(std::move(work), "bench"); });
}
BENCHMARK(BM_ServerPostLatency)->UseRealTime();

void BM_ServerDispatchFromOutsideLatency(benchmark::State& state) {
    RunningServer server;
    bench::AllocationScope allocations(state);
    // Dispatch is called here from the benchmark thread, which is not the loop thread, so the
    // function has to cross threads as with Post.
    MeasureLatency(state, [&server](auto&& work) { server.Get()->Dispatch(std::move(work), "bench"); });
}
BENCHMARK(BM_ServerDispatchFromOutsideLatency)->UseRealTime();

void BM_ServerBaselineRawPostBatch(benchmark::State& state) {
    RawLoop loop;
    bench::AllocationScope allocations(state);
    MeasureBatch(state, [&loop](auto&& work) { boost::asio::post(loop.Get(), std::move(work)); });
}
BENCHMARK(BM_ServerBaselineRawPostBatch)->UseRealTime();

void BM_ServerPostBatch(benchmark::State& state) {
    RunningServer server;
    bench::AllocationScope allocations(state);
    // Read against BM_ServerBaselineRawPostBatch, which uses the same batch size and the same
    // wait.
    MeasureBatch(state, [&server](auto&& work) { server.Get()->Post(std::move(work), "bench"); });
}
BENCHMARK(BM_ServerPostBatch)->UseRealTime();

// Dispatch from the loop itself runs at once: the cost of the call against a plain call.
void BM_ServerDispatchOnTheLoop(benchmark::State& state) {
    RunningServer server;
    std::atomic<bool> finished{false};
    // A plain integer is enough: it is changed on the loop thread, and this thread reads it after
    // the acquire load has seen finished.
    int64_t runs = 0;
    const auto& target = server.Get();
    bench::AllocationScope allocations(state);
    target->Post(
        [&] {
            // The timing loop runs on the loop thread, inside one posted function, so that thread
            // serves nothing else until all iterations are done.
            for (auto _ : state) {
                target->Dispatch([&runs] { ++runs; }, "bench");
            }
            // Has to be the last step: once the flag is seen the benchmark function returns, and
            // the locals captured by reference are gone.
            finished.store(true, std::memory_order_release);
        },
        "bench");
    // Keeps those locals alive while the posted function uses them. Yielding is fine here because
    // this thread's wait is not what is being timed.
    while (!finished.load(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
    benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_ServerDispatchOnTheLoop)->UseRealTime();

}  // namespace
