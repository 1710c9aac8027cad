/*
 * Measures what share of payloads reach a filter no later than their presentation time, over a
 * sliding window of 2 s, and checks that the share is reported every 300 ms. Payloads are made
 * relative to a manual clock; moving that clock also fires the filter's timer. Reports end up in
 * RecordingNotifier, from which the tests take them in batches. A wrapper around the manual timers
 * makes them look stopped until they are started. The window is pruned when a payload arrives, not
 * when the timer fires, and several expectations depend on that.
 */
#include "FilterTestClock.h"
#include "PayloadOnTimeMeasuringFilter.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "PipelineTest/TestPayloads.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::TimeStampRepresentation;
using protocol::telemetry::Notification;
using protocol::telemetry::TelemetryEventType;
using protocol::telemetry::TelemetryValue;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Keeps reported events instead of sending them. The interface's methods are const, so the mutex
// and the list are mutable.
class RecordingNotifier final : public protocol::telemetry::ITelemetryEventNotifier {
public:
    struct Event {
        TelemetryEventType type;
        std::optional<TelemetryValue> value;
    };

    Notification Notify(TelemetryEventType type) const override {
        // Notify itself records nothing. The event is stored when the returned notification
        // invokes this callback, which captures the notifier by pointer, so the notifier must
        // outlive it.
        return Notification(type, [this](TelemetryEventType eventType, const std::optional<TelemetryValue>& value) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(Event{eventType, value});
        });
    }
    // Both decorating calls return null, so this notifier suits only code that reports through it
    // directly.
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string&) const override { return nullptr; }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(protocol::telemetry::TelemetryMetricKind) const override {
        return nullptr;
    }

    // The values reported so far, then cleared.
    std::vector<double> Take() {
        // Clearing under the same lock as reading makes each call return exactly the events since
        // the call before, so a test can check one period at a time.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<double> values;
        for (const auto& event : events_) {
            EXPECT_EQ(static_cast<uint32_t>(event.type), 5u);
            // A report without a value becomes -1, which no fraction between 0 and 1 can equal, so
            // it shows up as a mismatch.
            values.push_back(event.value ? std::get<double>(*event.value) : -1.0);
        }
        events_.clear();
        return values;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Event> events_;
};

// Timers of the manual factory that, like the system's timers, report themselves stopped until started.
class StoppedUntilStartedTimerFactory final : public network::ITimerFactory {
public:
    explicit StoppedUntilStartedTimerFactory(std::shared_ptr<network::ITimerFactory> inner)
        : inner_(std::move(inner)) {}

    // Every timer is wrapped on creation, while the scheduling itself stays with the inner factory
    // and so follows the manual clock.
    std::shared_ptr<environment::ITimer> CreateTimer(const microseconds& initialTimeout,
                                                     const microseconds& repeatTimeout,
                                                     const char* description) override {
        return std::make_shared<Timer>(inner_->CreateTimer(initialTimeout, repeatTimeout, description));
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const microseconds& timeout, const char* description) override {
        return std::make_shared<Timer>(inner_->CreateTimer(timeout, description));
    }
    void Dispatch(std::function<void()>&& work, const char* description) override {
        inner_->Dispatch(std::move(work), description);
    }
    void Post(std::function<void()>&& work, const char* description) override {
        inner_->Post(std::move(work), description);
    }
    bool RunningInThisThread() const override { return inner_->RunningInThisThread(); }
    bool IsThreadSafe() const override { return true; }
    // The wrapper gives its own address as identity, not the inner factory's, so the two count as
    // different dispatchers.
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "StoppedUntilStartedTimerFactory[]"; }

private:
    // Forwards to the inner timer and adds one piece of state, whether the timer has ever been
    // started. Code that starts a timer only if it reports itself stopped depends on that answer.
    class Timer final : public environment::ITimer {
    public:
        explicit Timer(std::shared_ptr<environment::ITimer> inner) : inner_(std::move(inner)) {}
        // started_ stays set, so after a stop the inner timer alone decides what IsStopped
        // returns.
        void Stop() override { inner_->Stop(); }
        void Start() override {
            // Set before forwarding, so anything the inner timer runs during the start already
            // sees this timer as started.
            started_ = true;
            inner_->Start();
        }
        void Restart() override {
            started_ = true;
            inner_->Restart();
        }
        void SetRepeatInterval(const microseconds& interval) override { inner_->SetRepeatInterval(interval); }
        void SetInitialTimeout(const microseconds& timeout) override { inner_->SetInitialTimeout(timeout); }
        void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override {
            inner_->RegisterTimeoutHandler(handler);
        }
        void RegisterErrorHandler(const ErrorHandlerType& handler) override { inner_->RegisterErrorHandler(handler); }
        void RegisterStoppedHandler(const StoppedHandlerType& handler) override {
            inner_->RegisterStoppedHandler(handler);
        }
        // True until the first Start or Restart, whatever the inner timer says, and the inner
        // timer's own answer from then on.
        bool IsStopped() const override { return !started_ || inner_->IsStopped(); }
        void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
            inner_->AddDisposable(std::move(disposable));
        }
        // Unwrapping skips this wrapper too, so the timer obtained this way no longer has the
        // stopped-until-started behaviour.
        std::shared_ptr<ITimer> Unwrap() override { return inner_->Unwrap(); }
        void Dispatch(std::function<void()>&& work, const char* description) override {
            inner_->Dispatch(std::move(work), description);
        }
        void Post(std::function<void()>&& work, const char* description) override {
            inner_->Post(std::move(work), description);
        }
        bool RunningInThisThread() const override { return inner_->RunningInThisThread(); }
        bool IsThreadSafe() const override { return true; }
        const void* GetDispatcherId() const override { return this; }
        const void* GetUnderlyingDispatcherId() const override { return this; }
        void Print(std::ostream* stream) const override { inner_->Print(stream); }

    private:
        const std::shared_ptr<environment::ITimer> inner_;
        std::atomic<bool> started_{false};
    };

    const std::shared_ptr<network::ITimerFactory> inner_;
};

class PayloadOnTimeMeasuringFilterTest : public testing::Test {
protected:
    // dueIn is in microseconds from now: positive means the payload arrives early, 0 exactly on
    // time and negative late.
    std::shared_ptr<Payload> Due(int64_t dueIn, MediaType type = MediaType::kVideo,
                                 TimeStampRepresentation representation = TimeStampRepresentation::kPresentation) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(type)
            .WithMediaProtocol(pipeline::MediaProtocol::kH264)
            .WithTimeStamp(microseconds(clock_.Now() + dueIn))
            .WithTimeStampRepresentation(representation)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(3))
            .BuildPayload();
    }

    void Apply(const std::shared_ptr<Payload>& payload) {
        int passed = 0;
        filter_->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow out) {
                                 // One number checks two things. The same object delivered once
                                 // gives 1, delivered twice gives 2, not delivered gives 0, and
                                 // any other object adds 100.
                                 passed += out == payload ? 1 : 100;
                             }));
        EXPECT_EQ(passed, 1);
    }

    // Returns the filter's whole printed form, which is where the current fraction can be read
    // without waiting for a report.
    std::string Fraction() const { return pipeline::test::Printed(*filter_); }

    test::FilterTestClock clock_;
    std::shared_ptr<RecordingNotifier> notifier_ = std::make_shared<RecordingNotifier>();
    // The filter holds the only reference to the wrapping timer factory that the fixture creates,
    // and is itself declared after the clock and the notifier it uses, so it is destroyed before
    // them.
    std::shared_ptr<PayloadOnTimeMeasuringFilter> filter_ = std::make_shared<PayloadOnTimeMeasuringFilter>(
        milliseconds(2000), notifier_, std::make_shared<StoppedUntilStartedTimerFactory>(clock_.TimerFactory()),
        clock_.TimeProvider());
};

TEST_F(PayloadOnTimeMeasuringFilterTest, CountsOnTimeAndLateArrivalsInTheWindow) {
    {
        tavrin::test::ExpectedDebugAssertions assertions;
        // Both payloads pass on but neither becomes a sample. The control payload is skipped
        // silently, and the one with a capture time stamp raises the single assertion. Were they
        // counted as late, the 0.75 further down would be 3 of 6.
        Apply(Due(-5, MediaType::kControl));
        Apply(Due(-5, MediaType::kVideo, TimeStampRepresentation::kCapture));
        EXPECT_EQ(assertions.CountContaining("] without a presentation timestamp"), 1u);
    }
    // An empty window prints 0 instead of dividing by zero.
    EXPECT_EQ(Fraction(), "PayloadOnTimeMeasuringFilter[CurrentOnTimePercentage=0]");
    Apply(Due(10));
    Apply(Due(0));  // due exactly now: on time
    Apply(Due(1));
    // Three of the four are on time, which gives 0.75.
    Apply(Due(-1));
    EXPECT_EQ(Fraction(), "PayloadOnTimeMeasuringFilter[CurrentOnTimePercentage=0.75]");

    // 2 000 000 us old stays in the window; 2 000 001 us old leaves it.
    clock_.Advance(microseconds(2000000));
    // The four earlier samples are exactly 2 s old and still count, so with this late one the
    // share is 3 of 5.
    Apply(Due(-1));
    EXPECT_EQ(Fraction(), "PayloadOnTimeMeasuringFilter[CurrentOnTimePercentage=0.6]");
    clock_.Advance(microseconds(1));
    // One microsecond later those four are gone. What remains is the previous late sample and this
    // one, so 0 of 2 are on time.
    Apply(Due(-1));
    EXPECT_EQ(Fraction(), "PayloadOnTimeMeasuringFilter[CurrentOnTimePercentage=0]");
}

TEST_F(PayloadOnTimeMeasuringFilterTest, ReportsEvery300MsOnceTwentySamplesLieInTheWindow) {
    // Late payloads fall on 0, 4, 8, 12 and 16, which makes 5 of 19.
    for (int i = 0; i < 19; ++i) {
        Apply(Due(i % 4 == 0 ? -1 : 1));
    }
    clock_.Advance(microseconds(299999));
    EXPECT_TRUE(notifier_->Take().empty()) << "no report before 300 ms";
    clock_.Advance(microseconds(1));
    // The timer has fired by now, but 19 samples are one too few to report.
    EXPECT_TRUE(notifier_->Take().empty()) << "19 samples are not reported";
    // The twentieth is on time, so the share becomes 15 of 20.
    Apply(Due(1));  // 20 samples, 5 of them late
    clock_.Advance(microseconds(300000));
    EXPECT_EQ(notifier_->Take(), std::vector<double>{0.75});

    // Without new payloads nothing leaves the window: the last fraction goes on being reported.
    for (int i = 0; i < 10; ++i) {
        clock_.Advance(microseconds(300000));
    }
    EXPECT_EQ(notifier_->Take(), std::vector<double>(10, 0.75));
    // This leaves a single sample, which is below the minimum of 20, and the next period stays
    // silent.
    Apply(Due(1));  // prunes every old sample
    clock_.Advance(microseconds(300000));
    EXPECT_TRUE(notifier_->Take().empty());
}

TEST_F(PayloadOnTimeMeasuringFilterTest, NoReportAfterTheFilterIsGone) {
    // 25 samples are more than the minimum, so the silence below cannot come from having too few.
    for (int i = 0; i < 25; ++i) {
        Apply(Due(1));
    }
    // Drops the fixture's reference before the first period ends. The tick that follows must
    // neither report nor depend on the filter still being there.
    filter_.reset();
    clock_.Advance(microseconds(300000));
    EXPECT_TRUE(notifier_->Take().empty());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
