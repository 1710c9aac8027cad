// Render-path stages of the payload filter library on their pass path: ns and allocations per
// payload of each stage against a bare sink call in the same run.
#include "DynamicMediaDecoderFilter.h"
#include "ForceMonotonicMediaTimeStampsFilter.h"
#include "LateOrEarlyPacketDroppingFilter.h"
#include "PayloadOnTimeMeasuringFilter.h"
#include "StallDetectingFilter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFlows.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace tavrin;
using namespace tavrin::pipeline;
using std::chrono::microseconds;

// A steady clock the benchmark moves by one frame per payload.
class FrameClock final : public environment::ITimeProvider {
public:
    // One frame is 20,000 µs, the same length that FixedDuration reports and that the 1,800-tick
    // RTP step in Run stands for at 90 kHz. Change one and the others must follow, or clock and
    // payloads drift apart.
    void Step() { now_ += 20000; }
    int64_t Now() const { return now_; }
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    // The steady and the system time point are built from the same count, so both read the same
    // distance from their epochs and move together.
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return SteadyClockTimePoint(microseconds(now_)); }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return SystemClockTimePoint(microseconds(now_)); }

private:
    // A default-constructed clock is the start state that Run returns to by assignment, so this
    // value is also the time stamp of payload 0 in each round.
    int64_t now_ = 1000000000;
};

// Timers that never fire: the pass path, not the handlers, is measured.
class IdleTimer final : public environment::ITimer {
public:
    // Start, Stop and Restart only flip a flag. The handlers passed to the Register calls are
    // dropped, so no timeout can reach the filter.
    void Stop() override { stopped_ = true; }
    void Start() override { stopped_ = false; }
    void Restart() override { stopped_ = false; }
    void SetRepeatInterval(const microseconds&) override {}
    void SetInitialTimeout(const microseconds&) override {}
    void RegisterTimeoutHandler(const TimeoutHandlerType&) override {}
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType&) override {}
    bool IsStopped() const override { return stopped_; }
    // The disposable arrives by value and is not stored, so it is destroyed when the call ends
    // instead of living as long as the timer.
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::shared_ptr<ITimer> Unwrap() override { return nullptr; }
    // Work runs inline, for Post as well as Dispatch: it has finished before the call returns, and
    // RunningInThisThread answers true to match.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "IdleTimer[]"; }

private:
    // A new timer reports itself stopped until Start or Restart is called.
    std::atomic<bool> stopped_{true};
};

class IdleTimerFactory final : public network::ITimerFactory {
public:
    // The intervals and the name are ignored. Each call hands out a separate timer, so stopping
    // one leaves the flags of the others alone.
    std::shared_ptr<environment::ITimer> CreateTimer(const microseconds&, const microseconds&, const char*) override {
        return std::make_shared<IdleTimer>();
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const microseconds&, const char*) override {
        return std::make_shared<IdleTimer>();
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "IdleTimerFactory[]"; }
};

class NullNotifier final : public protocol::telemetry::ITelemetryEventNotifier {
public:
    protocol::telemetry::Notification Notify(protocol::telemetry::TelemetryEventType type) const override {
        return protocol::telemetry::Notification(type, nullptr);
    }
    // Decorating yields no notifier, so this double suits only stages that do not call through a
    // decorated one.
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string&) const override { return nullptr; }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(protocol::telemetry::TelemetryMetricKind) const override {
        return nullptr;
    }
};

class FixedDuration final : public IPayloadDurationDetectionStrategy {
public:
    void UpdateDuration(const std::shared_ptr<const Payload>&) override {}
    // The result is a reference to the member, valid only as long as this object lives. The
    // optional is const and filled at construction, so a caller always finds 20 ms.
    const std::optional<Payload::Duration>& TryGetCurrentlyDetectedPayloadDuration() const override {
        return duration_;
    }

private:
    const std::optional<Payload::Duration> duration_{microseconds(20000)};
};

// Members are initialised in the order they are declared, and observableFactory is built from
// disposableFactory, so it has to stay below it. Each benchmark makes its own Setup and so starts
// on an unmoved clock.
struct Setup {
    std::shared_ptr<FrameClock> clock = std::make_shared<FrameClock>();
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("MediaFiltersBench", boost::none, false);
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observableFactory = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory), disposableFactory);
};

// Each payload is due when it arrives, one frame after the last, with rising sequence numbers:
// every stage passes it. The payloads are built ahead, outside the timed loop; each round over them
// starts on a new filter and a clock set back (neither timed). No filter: the bare sink call.
using FilterMaker = std::function<std::shared_ptr<ISharedPayloadFilter>()>;

void Run(benchmark::State& state, Setup& setup, const FilterMaker& make) {
    constexpr size_t kPayloads = 4096;
    std::vector<std::shared_ptr<Payload>> payloads;
    payloads.reserve(kPayloads);
    uint64_t delivered = 0;
    const SharedPayloadSinkHandler sink([&delivered](SharedPayloadFlow) { ++delivered; });
    // A copy, so that stamping the payloads leaves the shared clock at its start. Payload i gets
    // 1,000,000,000 + i * 20,000 µs, which is what the shared clock reads when the loop reaches
    // it.
    FrameClock timeline = *setup.clock;
    for (size_t i = 0; i < kPayloads; ++i) {
        payloads.push_back(PayloadBuilder()
                               .WithMediaType(MediaType::kVideo)
                               .WithMediaProtocol(MediaProtocol::kH264)
                               .WithSequenceNumber(i)
                               .WithRtpTimeStamp(i * 1800)
                               .WithTimeStamp(microseconds(timeline.Now()))
                               .WithTimeStampRepresentation(TimeStampRepresentation::kPresentation)
                               .WithPayloadIdentifier(PayloadIdentifier(7))
                               .BuildPayload());
        timeline.Step();
    }
    size_t index = 0;
    // An empty maker leaves the filter null, which selects the bare sink call below. The first
    // filter is made before the allocation count is read, so building it is not charged to the
    // stage.
    std::shared_ptr<ISharedPayloadFilter> filter = make ? make() : nullptr;
    // Counted on the timed path only: what a new round's set-up allocates is taken off.
    uint64_t untimedAllocations = 0;
    const uint64_t start = tavrin::bench::AllocationCount();
    for (auto _ : state) {
        // The baseline goes through this same test, clock step and index check, so the difference
        // between two results is the stage itself.
        if (filter != nullptr) {
            filter->ApplyFilter(payloads[index], sink);
        } else {
            sink(payloads[index]);
        }
        // Stepping after the call keeps clock and payload in line: payload 1, stamped
        // 1,000,020,000, is applied after exactly one step.
        setup.clock->Step();
        if (++index == kPayloads) {
            // Read before the pause, so that whatever pausing, rebuilding and resuming allocate
            // all falls inside the span taken off below.
            const uint64_t before = tavrin::bench::AllocationCount();
            state.PauseTiming();
            // Index, clock and filter go back together. With the clock left running, payload 0
            // would come 4096 * 20 ms = 81.92 s behind it, and a kept filter would see sequence
            // numbers fall from 4095 to 0. The clock is assigned through the pointer because
            // filters are handed that same object.
            index = 0;
            *setup.clock = FrameClock();
            filter = make ? make() : nullptr;
            state.ResumeTiming();
            untimedAllocations += tavrin::bench::AllocationCount() - before;
        }
    }
    // One iteration handles one payload, so averaging over iterations gives allocations per
    // payload.
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(tavrin::bench::AllocationCount() - start - untimedAllocations),
                           benchmark::Counter::kAvgIterations);
    // Uses the sink's count, so the compiler cannot discard the counting as dead work.
    benchmark::DoNotOptimize(delivered);
}

void BM_BareSinkCall(benchmark::State& state) {
    Setup setup;
    // The null pointer becomes an empty std::function, which Run tests as false.
    Run(state, setup, nullptr);
}
BENCHMARK(BM_BareSinkCall);

void BM_LateOrEarlyPacketDropping(benchmark::State& state) {
    Setup setup;
    // Both subjects are created once and shared by the filters of all rounds; only the filter is
    // rebuilt. Payloads arrive 0 µs off their time stamps, well within both 800 ms and 500 ms.
    auto lead = setup.observableFactory->CreateBehaviorSubject<microseconds, std::exception>(microseconds(800000));
    auto lag = setup.observableFactory->CreateBehaviorSubject<microseconds, std::exception>(microseconds(500000));
    Run(state, setup,
        [&] { return std::make_shared<media::LateOrEarlyPacketDroppingFilter>(lead, lag, setup.clock, setup.logger); });
}
BENCHMARK(BM_LateOrEarlyPacketDropping);

void BM_StallDetecting(benchmark::State& state) {
    Setup setup;
    // Payloads come 20 ms apart on the bench clock, below the 70 ms given here. Strategy, timer
    // factory and payload factory are made anew with each filter, so a round inherits nothing from
    // them.
    Run(state, setup, [&] {
        return media::StallDetectingFilter::CreateStallDetectingFilter(
            std::chrono::milliseconds(70), std::chrono::milliseconds(0), media::RenderPipelineDecodeMode::kNormal,
            boost::none, std::make_shared<FixedDuration>(), std::make_shared<IdleTimerFactory>(), setup.clock,
            std::make_shared<const PayloadFactory>(), setup.observableFactory, setup.logger);
    });
}
BENCHMARK(BM_StallDetecting);

void BM_PayloadOnTimeMeasuring(benchmark::State& state) {
    Setup setup;
    // On the bench clock 2,000 ms is 100 payloads, so a round of 4,096 covers about 40 such spans.
    // The notifier and the timer factory are stubs, which keeps real telemetry and timers out of
    // the figure.
    Run(state, setup, [&] {
        return std::make_shared<media::PayloadOnTimeMeasuringFilter>(std::chrono::milliseconds(2000),
                                                                     std::make_shared<NullNotifier>(),
                                                                     std::make_shared<IdleTimerFactory>(), setup.clock);
    });
}
BENCHMARK(BM_PayloadOnTimeMeasuring);

void BM_ForceMonotonicMediaTimeStamps(benchmark::State& state) {
    Setup setup;
    // Time stamps rise by 20,000 µs within a round, then drop from 1,081,900,000 to 1,000,000,000
    // at the wrap. The new filter has not seen the higher value.
    Run(state, setup, [&] {
        return std::make_shared<media::ForceMonotonicMediaTimeStampsFilter>(7, setup.logger,
                                                                            std::make_shared<PayloadFactory>());
    });
}
BENCHMARK(BM_ForceMonotonicMediaTimeStamps);

void BM_DynamicMediaDecoderDispatch(benchmark::State& state) {
    Setup setup;
    class PassOn final : public ISharedPayloadFilter {
    public:
        // Keeps no state and forwards at once, so what is measured is the dispatch around it plus
        // one virtual call, with no decoding.
        void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override { sink(payload); }
        void Print(std::ostream* stream) const override { *stream << "PassOn[]"; }
    };
    Run(state, setup, [&] {
        // The maker ignores the protocol and the sink it is offered and always returns a filter.
        // Run's payloads all carry kH264, so the protocol does not change during a round.
        return std::make_shared<media::DynamicMediaDecoderFilter>(
            setup.logger,
            [](MediaProtocol, const SharedPayloadSinkHandler&) -> std::optional<std::shared_ptr<ISharedPayloadFilter>> {
                return std::make_shared<PassOn>();
            });
    });
}
BENCHMARK(BM_DynamicMediaDecoderDispatch);

}  // namespace
