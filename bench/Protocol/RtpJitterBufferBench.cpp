// Per-packet cost of the smart jitter buffer at 1000 packets per second of clock time: packets that
// pass at once (no target) and packets held 70 ms and released by the timer, with allocations per
// packet. The reference in the same run holds the same packets in a std::set keyed by release time
// (a node per packet), as an ordered tree of held payloads would.
#include "Rtp/SmartJitterBufferFilter.h"
#include "Rtp/SmartJitterBufferFilterStatistics.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Pipeline/PayloadBuilder.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::rtp;
using pipeline::Payload;

// A clock that moves only when its owner changes now, in microseconds. The steady and system
// readings come from that one value and so agree exactly; the calendar getters return fixed values
// and do not follow it. It is copyable, which Packets uses to run ahead on a copy.
class BenchClock : public environment::ITimeProvider {
public:
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        return SteadyClockTimePoint(std::chrono::microseconds(now));
    }
    SystemClockTimePoint GetSystemClockTimePoint() const override {
        return SystemClockTimePoint(std::chrono::microseconds(now));
    }
    // Starts at 1000 seconds, not at zero, so that media times set 30 ms before arrival stay
    // positive.
    int64_t now = 1000000000;
};

// Work runs at once; the one live timer is fired by the benchmark loop when due.
class BenchTimerFactory : public network::ITimerFactory {
public:
    // A one-shot timer that never fires by itself: Start notes a due time and FireIfDue compares
    // it with the clock. It reads the clock through a raw pointer to its factory, so the factory
    // has to outlive it.
    class Timer : public environment::ITimer {
    public:
        Timer(BenchTimerFactory* factory, std::chrono::microseconds timeout) : factory_(factory), timeout_(timeout) {}
        void Stop() override { started_ = false; }
        // The due time is taken from the clock at this call: started at 1000000000 with a timeout
        // of 70000, it is due at 1000070000. Starting again replaces the earlier due time.
        void Start() override {
            started_ = true;
            due_ = factory_->clock->now + timeout_.count();
        }
        void Restart() override { Start(); }
        // Repeats are not modelled: after firing, the timer stays stopped until it is started
        // again.
        void SetRepeatInterval(const std::chrono::microseconds&) override {}
        // Takes effect at the next Start; a due time already set does not move.
        void SetInitialTimeout(const std::chrono::microseconds& timeout) override { timeout_ = timeout; }
        void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override { handler_ = handler; }
        void RegisterErrorHandler(const ErrorHandlerType&) override {}
        void RegisterStoppedHandler(const StoppedHandlerType&) override {}
        bool IsStopped() const override { return !started_; }
        void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
        std::shared_ptr<ITimer> Unwrap() override { return nullptr; }
        // Runs the work inside the call, so its effects are complete when Dispatch returns and no
        // queue or second thread enters the measurement. RunningInThisThread answers true to
        // match.
        void Dispatch(std::function<void()>&& work, const char*) override { work(); }
        void Post(std::function<void()>&& work, const char*) override { work(); }
        bool RunningInThisThread() const override { return true; }
        bool IsThreadSafe() const override { return true; }
        const void* GetDispatcherId() const override { return this; }
        const void* GetUnderlyingDispatcherId() const override { return this; }
        void Print(std::ostream* stream) const override { *stream << "BenchTimer"; }

        void FireIfDue() {
            // A timer due exactly now fires, so a timeout that is a whole number of clock steps is
            // not delayed by a further step.
            if (started_ && factory_->clock->now >= due_) {
                // Cleared before the handler runs, because the handler may start this timer again.
                // Clearing it afterwards would cancel that new start.
                started_ = false;
                handler_(nullptr);
            }
        }

    private:
        BenchTimerFactory* const factory_;
        std::chrono::microseconds timeout_;
        int64_t due_ = 0;
        bool started_ = false;
        TimeoutHandlerType handler_;
    };

    explicit BenchTimerFactory(std::shared_ptr<BenchClock> clock) : clock(std::move(clock)) {}

    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const std::chrono::microseconds&, const char*) override {
        // Only the newest timer is remembered, so an earlier one would no longer be fired by
        // FireIfDue. The repeat interval is dropped here.
        current = std::make_shared<Timer>(this, timeout);
        return current;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override {
        return CreateTimer(timeout, std::chrono::microseconds(0), description);
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "BenchTimerFactory"; }

    void FireIfDue() {
        // The local pointer keeps the timer alive while its handler runs, even if the handler
        // creates another timer and so replaces current.
        if (auto timer = current) {
            timer->FireIfDue();
        }
    }

    // Public because Timer reads the time through it; it is the same object that the benchmark
    // loop advances.
    std::shared_ptr<BenchClock> clock;
    std::shared_ptr<Timer> current;
};

class NoSignals final : public exceptions::ISignalCatcher {
public:
    void Initialize(const std::shared_ptr<exceptions::IStackTraceProvider>&,
                    const std::shared_ptr<exceptions::IExceptionPrinter>&,
                    const std::shared_ptr<logging::Logger>&) override {}
    void Destroy() override {}
    void SetFunctionToBeCalledAfterSignalIsHandled(
        const std::function<void(const exceptions::SignalType&, const std::string&)>&) override {}
    bool TestSignalCalledFlag(long long*) const override { return false; }
    // The function still has to be called, as the work handed in would otherwise never run.
    void RunAndEnableThreadSpecificSignals(const std::function<void()>& function) override { function(); }
    void TriggerStackDumpOnThread(const threading::Thread&) const override {}
};

// A registry for the delay series, its removals dispatched on the given dispatcher.
std::shared_ptr<statistics::TimeSeriesRegistry> Registry(const std::shared_ptr<threading::IDispatcher>& dispatcher) {
    // Built from the bottom up, each factory taking the ones before it. The dispatcher parameter
    // goes only to the registry; Run passes its timer factory there, so work sent to it runs at
    // once on the calling thread.
    const auto disposables = std::make_shared<disposable::DisposableFactory>();
    const auto events = std::make_shared<event::EventHandlerFactory>(disposables);
    const auto threads = std::make_shared<threading::ThreadFactory>(nullptr, std::make_shared<NoSignals>(), nullptr);
    const auto dispatchers = std::make_shared<threading::DispatcherFactory>(
        threads, std::make_shared<threading::ProducerConsumerThreadFactory>(threads, events),
        std::make_shared<threading::FutureFactory>(disposables, events, std::make_shared<environment::TimeProvider>()),
        disposables);
    return std::make_shared<statistics::TimeSeriesRegistry>(
        dispatcher, disposables,
        std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(disposables, dispatchers));
}

// Serves both as the number of packets built and as the fixed iteration count. The loops index
// packets[next++] without a bounds check, so the two must stay equal.
constexpr int64_t kPackets = 100000;

// Packets 1 ms apart from the clock's time on, each arriving 30 ms after its media time.
std::vector<std::shared_ptr<Payload>> Packets(const BenchClock& start, size_t count) {
    std::vector<std::shared_ptr<Payload>> packets;
    // Works on a copy, so the caller's clock is still at its starting time when the measured loop
    // begins.
    BenchClock clock = start;
    for (size_t n = 0; n < count; ++n) {
        // Advances before stamping, as the measured loops do, so packet n carries the very time at
        // which the loop delivers it. From 1000000000, packet 0 has local time 1000001000 and
        // media time 999971000.
        clock.now += 1000;
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithSequenceNumber(n)
            .WithRtpTimeStamp(1000 + n * 90)
            .WithLocalTimeStamp(std::chrono::microseconds(clock.now))
            .WithTimeStamp(std::chrono::microseconds(clock.now - 30000))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x1234));
        packets.push_back(builder.BuildPayloadWithMoving());
    }
    return packets;
}

// Drives one filter from a single thread. The timer factory fills several roles, in two of the
// filter's arguments and as the registry's dispatcher, so dispatched work happens inside
// ApplyFilter or FireIfDue.
void Run(benchmark::State& state, bool withTarget) {
    auto clock = std::make_shared<BenchClock>();
    auto timers = std::make_shared<BenchTimerFactory>(clock);
    auto filter = std::make_shared<SmartJitterBufferFilter>(
        clock, timers, timers,
        std::make_shared<SmartJitterBufferFilterStatistics>(
            clock, std::make_shared<statistics::PointFactory>(clock), std::make_shared<math::RollingExtremumFactory>(),
            std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, Registry(timers), "")),
        std::make_shared<logging::Logger>("Bench", boost::none, false), boost::none, std::chrono::microseconds(300000));
    if (withTarget) {
        auto record = std::make_shared<TargetTransitDelay>();
        // The target counts from media time. Packets arrive with 30 ms of the 100 ms already
        // spent, which leaves the 70 ms hold.
        record->targetTransitDelay = std::chrono::microseconds(100000);
        filter->SetTargetTransitDelay(record);
    }
    // Built before the AllocationScope opens, so the payloads' own allocations are not charged to
    // the filter.
    const auto packets = Packets(*clock, kPackets);
    size_t next = 0;
    uint64_t released = 0;
    const SmartJitterBufferFilter::Sink sink = [&](const std::shared_ptr<Payload>&) { ++released; };
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // The clock moves first, so that now equals the local time stamp of the packet about
            // to be passed in.
            clock->now += 1000;
            filter->ApplyFilter(packets[next++], sink);
            // Comes after ApplyFilter, so a timer that the packet has just set or moved is judged
            // by its new due time. The handler is called at most once per iteration.
            timers->FireIfDue();
        }
    }
    // Averaged over iterations to show that packets really came out. With the hold it should fall
    // slightly short of 1, since the last 70 ms of packets are still inside when the loop ends.
    state.counters["released/iter"] =
        benchmark::Counter(static_cast<double>(released), benchmark::Counter::kAvgIterations);
}

void BM_JitterBufferPassThrough(benchmark::State& state) {
    Run(state, false);
}
void BM_JitterBufferHeld70ms(benchmark::State& state) {
    Run(state, true);
}

// Pairs sort by release time first and by pointer only on a tie. Ties do not occur here, because
// the clock moves on with each packet.
void BM_ReferenceOrderedSetOfHeldPackets(benchmark::State& state) {
    BenchClock clock;
    const auto packets = Packets(clock, kPackets);
    size_t next = 0;
    std::set<std::pair<int64_t, std::shared_ptr<Payload>>> held;
    uint64_t released = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            clock.now += 1000;
            // Uses the same 70 ms as the filter's hold, so that both keep a similar number of
            // packets.
            held.emplace(clock.now + 70000, packets[next++]);
            // The first entry is the earliest due, so the loop can stop at the first one still in
            // the future. The first packet leaves in iteration 71; from then on one enters and one
            // leaves, with 70 held, and 99930 of the 100000 are released.
            while (!held.empty() && held.begin()->first <= clock.now) {
                held.erase(held.begin());
                ++released;
            }
        }
    }
    benchmark::DoNotOptimize(released);
}

// The iteration count is fixed because the library would otherwise choose its own and could run
// past the end of the prepared packets.
BENCHMARK(BM_ReferenceOrderedSetOfHeldPackets)->Iterations(kPackets);
BENCHMARK(BM_JitterBufferPassThrough)->Iterations(kPackets);
BENCHMARK(BM_JitterBufferHeld70ms)->Iterations(kPackets);

}  // namespace
