// Media payload pipeline: the cost of one pass-through stage (against a chain of plain virtual calls
// doing the same hand-off) and the CPU the leaky bucket needs to pace 2,000 packets per second, both
// with allocations counted per payload.
#include "LeakyBucketFilter.h"
#include "Pipeline/PassThroughFilter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineBuilder2.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::pipeline;

// Times the hand-off of a payload through chained stages and through a paced bucket. The two chain
// benchmarks push one prebuilt payload through their stages into a final counter and divide the
// time by stages plus one, so their ns/stage figures can be set side by side. The bucket benchmark
// runs in simulated time on one thread: its loop pushes a burst into the filter, moves the clock
// by hand and then fires the timer that the factory handed out, and a sink counts what comes out.
std::shared_ptr<Payload> MakeVideo() {
    return PayloadBuilder()
        .WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kVp8)
        .WithSequenceNumber(1)
        .BuildPayload();
}

// A pipeline of `stages` pass-through filters ending in a counter.
void BM_PassThroughStages(benchmark::State& state) {
    const int stages = static_cast<int>(state.range(0));
    uint64_t delivered = 0;
    // Ends the chain: it ignores the sink handler and passes nothing on, so it has to be added
    // last.
    class Counting : public ISharedPayloadFilter {
    public:
        explicit Counting(uint64_t* count) : count_(count) {}
        void ApplyFilter(SharedPayloadFlow, const SharedPayloadSinkHandler&) override { ++*count_; }
        void Print(std::ostream* stream) const override { *stream << "Counting[]"; }

    private:
        // Borrowed from the benchmark function, where the counter is declared before the pipeline
        // and so outlives it.
        uint64_t* count_;
    };
    PayloadPipelineBuilder2<SharedPayloadFlow> builder;
    for (int i = 0; i < stages; ++i) {
        builder.AddFilter(std::make_shared<PassThroughFilter>());
    }
    builder.AddFilter(std::make_shared<Counting>(&delivered));
    const auto pipeline = builder.BuildPayloadPipeline();
    const auto payload = MakeVideo();
    {
        // Opened after the pipeline and payload are built and closed before the counters are
        // filled, so that the scope brackets just the loop.
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            pipeline->ApplyFilters(payload);
        }
    }
    benchmark::DoNotOptimize(delivered);
    state.counters["stages"] = stages;
    // kIsRate divides by the elapsed time and kInvert takes the reciprocal, which leaves seconds
    // per hand-off. The extra one is the counting stage: 8 stages and 1,000 iterations are 9,000
    // hand-offs, so 90 µs in total gives 10 ns.
    state.counters["ns/stage"] = benchmark::Counter(static_cast<double>(state.iterations()) * (stages + 1),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PassThroughStages)->Arg(1)->Arg(8)->Arg(32);

// Reference: the same hand-off as a chain of plain virtual calls, without sink handlers.
class RawStage {
public:
    virtual ~RawStage() = default;
    virtual void Apply(const std::shared_ptr<Payload>& payload) = 0;
};

class RawPassThrough : public RawStage {
public:
    explicit RawPassThrough(RawStage* next) : next_(next) {}
    void Apply(const std::shared_ptr<Payload>& payload) override { next_->Apply(payload); }

private:
    // Not owned: it points at another stage in the benchmark's vector or at the counter on its
    // stack.
    RawStage* next_;
};

class RawCounting : public RawStage {
public:
    void Apply(const std::shared_ptr<Payload>&) override { ++count; }
    uint64_t count = 0;
};

void BM_RawVirtualChain(benchmark::State& state) {
    const int stages = static_cast<int>(state.range(0));
    RawCounting last;
    // Holding the stages by unique_ptr keeps their addresses fixed while the vector grows; stored
    // by value, they would move and leave the next pointers dangling.
    std::vector<std::unique_ptr<RawPassThrough>> chain;
    // The chain is built from its end. With two stages, the first one made points at the counter,
    // the second at the first, and next finishes as the head that the loop calls.
    RawStage* next = &last;
    for (int i = 0; i < stages; ++i) {
        chain.push_back(std::make_unique<RawPassThrough>(next));
        next = chain.back().get();
    }
    const auto payload = MakeVideo();
    for (auto _ : state) {
        next->Apply(payload);
        // Makes the compiler treat memory as observed here, so it cannot fold the increments of
        // many iterations into one.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(last.count);
    state.counters["ns/stage"] = benchmark::Counter(static_cast<double>(state.iterations()) * (stages + 1),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawVirtualChain)->Arg(1)->Arg(8)->Arg(32);

// A clock and a single timer slot that the benchmark moves by hand.
class BenchClock : public environment::ITimeProvider {
public:
    // Just the steady clock moves in this fake; the other times are constants.
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return now; }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return {}; }

    // Written directly by the simulation loop, and read by the timer through its pointer.
    SteadyClockTimePoint now{std::chrono::seconds(1000)};
};

// A one-shot timer that does nothing by itself as time passes: expiry is noticed only when
// FireIfDue is called after the clock has moved.
class BenchTimer : public environment::ITimer {
public:
    explicit BenchTimer(const BenchClock* clock) : clock_(clock) {}

    void Stop() override { armed = false; }
    void Start() override {
        // Starting an armed timer keeps its due time; Restart moves it because it stops first.
        // With a 500 µs time-out armed at 0, Start at 200 leaves it due at 500, while Restart
        // makes it 700.
        if (!armed) {
            armed = true;
            due = clock_->now + timeout_;
        }
    }
    void Restart() override {
        Stop();
        Start();
    }
    void SetRepeatInterval(const std::chrono::microseconds&) override {}
    // Used by the next Start; the due time of a timer already armed does not change.
    void SetInitialTimeout(const std::chrono::microseconds& timeout) override { timeout_ = timeout; }
    void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override { handler_ = handler; }
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType&) override {}
    bool IsStopped() const override { return !armed; }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::shared_ptr<ITimer> Unwrap() override { return nullptr; }
    // Work runs inline, before the call returns, as there is no other thread to take it.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return false; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "BenchTimer[]"; }

    void FireIfDue() {
        if (armed && clock_->now >= due) {
            // Disarmed before the handler runs, so that a handler may start the timer again.
            // Clearing the flag afterwards would wipe out that new start.
            armed = false;
            handler_(nullptr);
        }
    }

    bool armed = false;
    environment::ITimeProvider::SteadyClockTimePoint due{};

private:
    const BenchClock* clock_;
    std::chrono::microseconds timeout_{0};
    TimeoutHandlerType handler_;
};

class BenchTimerFactory : public network::ITimerFactory {
public:
    explicit BenchTimerFactory(const BenchClock* clock) : clock_(clock) {}

    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initial,
                                                     const std::chrono::microseconds&, const char*) override {
        // Kept as well as returned, so that the benchmark can fire it. A second call would replace
        // it, and the earlier timer could no longer be fired from the loop.
        timer = std::make_shared<BenchTimer>(clock_);
        timer->SetInitialTimeout(initial);
        return timer;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override {
        return CreateTimer(timeout, std::chrono::microseconds(0), description);
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return false; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "BenchTimerFactory[]"; }

    std::shared_ptr<BenchTimer> timer;

private:
    const BenchClock* clock_;
};

// One iteration is one simulated second at 2,000 packets per second, in bursts of `burst` packets
// (an encoder's frame), with the timer fired every 500 µs. The real time per iteration is the CPU
// share of one core the bucket needs at that rate.
void BM_LeakyBucket2000PacketsPerSecond(benchmark::State& state) {
    const int burst = static_cast<int>(state.range(0));
    constexpr int kPacketsPerSecond = 2000;
    constexpr auto kStep = std::chrono::microseconds(500);
    auto clock = std::make_shared<BenchClock>();
    auto timers = std::make_shared<BenchTimerFactory>(clock.get());
    auto logger = std::make_shared<logging::Logger>("LeakyBucketBench", boost::none, false);
    auto filter = LeakyBucketFilter::CreateLeakyBucketFilter(clock, timers, logger, LeakyBucketOptions{});
    uint64_t sent = 0;
    const ContainerSinkHandler sink([&sent](ContainerFlow container) {
        ++sent;
        benchmark::DoNotOptimize(container.payload.get());
    });
    const auto payload = MakeVideo();
    // Spacing bursts by their own size holds the average rate: 10 packets are followed by 10 steps
    // of 500 µs, or 5 ms, and 200 such rounds make the second.
    const int stepsPerBurst = burst;  // 2,000 per second at 500 µs per packet slot
    auto simulateSecond = [&] {
        // The burst size must divide 2,000. Sizes 1, 10 and 40 do; 30 would run 67 rounds and send
        // 2,010 packets.
        for (int slot = 0; slot < kPacketsPerSecond; slot += stepsPerBurst) {
            for (int i = 0; i < burst; ++i) {
                filter->ApplyFilter(PayloadContainer(payload), sink);
            }
            for (int step = 0; step < stepsPerBurst; ++step) {
                // The clock moves before the check, so a timer due exactly at the new time fires
                // in this step.
                clock->now += kStep;
                timers->timer->FireIfDue();
            }
        }
    };
    simulateSecond();  // warm-up: queues and vectors reach their working size
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            simulateSecond();
        }
    }
    state.counters["packets/s"] = kPacketsPerSecond;
    // Real time per packet, at 2,000 packets an iteration. An iteration of 1 ms means 500 ns per
    // packet and 0.1% of a core.
    state.counters["ns/packet"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPacketsPerSecond,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(sent);
}
BENCHMARK(BM_LeakyBucket2000PacketsPerSecond)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
