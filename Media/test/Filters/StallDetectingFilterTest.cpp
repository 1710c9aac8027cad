/*
 * Drives a stall-detecting filter with a clock that the tests move by hand and compares the states
 * it publishes, on a payload's arrival or from a timer, with the expected text. MakeFilter builds
 * the filter over the fixture's clock and duration strategy and records its states; Apply stamps a
 * payload relative to the clock's present time and sends it through; AdvanceMs lets timers come
 * due; TakePublished hands over the record and empties it. Tests therefore set the duration before
 * applying the payload that relies on it, and take the states after a step so that the next
 * comparison sees new ones alone.
 */
#include "FilterTestClock.h"
#include "StallDetectingFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FailureOf.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::TimeStampRepresentation;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Knows the duration the test sets and counts the payloads it is shown.
class SettableDurationStrategy final : public pipeline::IPayloadDurationDetectionStrategy {
public:
    // Leaves duration as the test set it, so the payloads themselves cannot change the predicted
    // end.
    void UpdateDuration(const std::shared_ptr<const Payload>&) override { ++updates; }
    const std::optional<Payload::Duration>& TryGetCurrentlyDetectedPayloadDuration() const override { return duration; }

    // Handed out by reference and not synchronised: the tests change it while no second thread is
    // running. Empty means that no duration is known.
    std::optional<Payload::Duration> duration;
    std::atomic<int> updates{0};
};

// The defaults describe the last packet of an H.264 video frame that is due now, a payload the
// filter classifies. Tests fill this by position, so {-1} changes dueIn alone, and reordering the
// fields would change what the cases mean.
struct PayloadSpec {
    int64_t dueIn = 0;  // microseconds from now
    MediaType type = MediaType::kVideo;
    MediaProtocol protocol = MediaProtocol::kH264;
    TimeStampRepresentation representation = TimeStampRepresentation::kPresentation;
    MediaMarker marker = MediaMarker::kLastPacketInFrame;
};

class StallDetectingFilterTest : public testing::Test {
protected:
    // The stall margin is fixed at 70 ms, which the expected times in the tests build on. A
    // further call adds another filter whose states go into the same record, since earlier
    // subscriptions stay until subscriptions_ is cleared or the fixture ends.
    std::shared_ptr<StallDetectingFilter> MakeFilter(
        boost::optional<milliseconds> likelyToStallMargin = boost::none,
        RenderPipelineDecodeMode decodeMode = RenderPipelineDecodeMode::kNormal,
        milliseconds almostLateMargin = milliseconds(0)) {
        auto filter = StallDetectingFilter::CreateStallDetectingFilter(
            milliseconds(70), almostLateMargin, decodeMode, likelyToStallMargin, strategy_, clock_.TimerFactory(),
            clock_.TimeProvider(), std::make_shared<const pipeline::PayloadFactory>(), observableFactory_, logger_);
        subscriptions_.push_back(filter->GetObservableState()->Subscribe(
            StallDetectingFilter::StateObservable::SubscriberType([this](const StallDetectingFilter::State& state) {
                std::ostringstream text;
                // Times relative to start_ keep the expected strings independent of the clock's
                // initial value, for example "NotStalled@0" for a payload applied before any
                // advance.
                text << state.stallState << "@" << state.timeStamp - start_;
                // The callback may run on the thread that advances the clock while another thread
                // applies payloads.
                std::lock_guard<std::mutex> lock(mutex_);
                published_.push_back(text.str());
            })));
        return filter;
    }

    // The time stamp is fixed here from the present clock, so advancing between Make and
    // ApplyFilter would make the payload later than dueIn says.
    std::shared_ptr<Payload> Make(const PayloadSpec& spec) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(spec.type)
            .WithMediaProtocol(spec.protocol)
            .WithTimeStamp(microseconds(clock_.Now() + spec.dueIn))
            .WithTimeStampRepresentation(spec.representation)
            .WithMarker(spec.marker)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x1234))
            .BuildPayload();
    }

    // Applies the payload and checks it passed exactly once, unchanged.
    void Apply(StallDetectingFilter& filter, const PayloadSpec& spec) {
        const auto payload = Make(spec);
        int received = 0;
        filter.ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow passed) {
                               // Weights the outcomes so that one number tells them apart: the
                               // same object once gives 1, twice gives 2, and a different object
                               // adds 100.
                               received += passed == payload ? 1 : 100;
                           }));
        // Read straight after the call, so the filter has to pass the payload on before
        // ApplyFilter returns.
        EXPECT_EQ(received, 1);
    }

    // The states published so far, as "<state>@<time since the test's start in us>", then cleared.
    std::vector<std::string> TakePublished() {
        std::lock_guard<std::mutex> lock(mutex_);
        auto taken = std::move(published_);
        // A moved-from vector has unspecified content, so it is emptied explicitly before the next
        // state is added.
        published_.clear();
        return taken;
    }

    void AdvanceMs(int64_t milliseconds) { clock_.Advance(microseconds(milliseconds * 1000)); }
    int64_t Elapsed() const { return clock_.Now() - start_; }

    test::FilterTestClock clock_;
    // Must stay below clock_, because members are initialised in order of declaration and this one
    // reads it.
    const int64_t start_ = clock_.Now();
    std::shared_ptr<SettableDurationStrategy> strategy_ = std::make_shared<SettableDurationStrategy>();
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const disposable::DisposableFactory>();
    // The initialiser reads disposableFactory_, so this must be declared after it.
    std::shared_ptr<observable::ObservableFactory> observableFactory_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("StallTest", boost::none, false);
    std::vector<std::unique_ptr<disposable::IDisposable>> subscriptions_;
    std::mutex mutex_;
    std::vector<std::string> published_;
};

TEST_F(StallDetectingFilterTest, ClassifiesPresentationPayloadsAgainstTheSteadyClock) {
    struct Case {
        const char* name;
        milliseconds almostLateMargin;
        int64_t dueIn;
        const char* expected;
    };
    // The presentation time offset is 0, so nothing is ever "AlmostLateNotStalled".
    const std::vector<Case> cases = {
        {"due now, no margin", milliseconds(0), 0, "NotStalled"},
        {"1 us late", milliseconds(0), -1, "LateNotStalled"},
        {"ahead", milliseconds(0), 5000, "NotStalled"},
        {"within the almost-late margin", milliseconds(10), 9999, "NotStalled"},
        {"1 us late with a margin", milliseconds(10), -1, "LateNotStalled"},
    };
    for (const auto& c : cases) {
        // A fresh filter starts as Stalled, so a case publishes one state even if its class equals
        // that of the case before.
        auto filter = MakeFilter(boost::none, RenderPipelineDecodeMode::kNormal, c.almostLateMargin);
        EXPECT_TRUE(TakePublished().empty()) << c.name << ": nothing before the first payload";
        Apply(*filter, {c.dueIn});
        const auto published = TakePublished();
        ASSERT_EQ(published.size(), 1u) << c.name;
        // The time after the @ is when the payload was classified, not when it is due: the one due
        // in 5000 us still shows the present time.
        EXPECT_EQ(published[0], std::string(c.expected) + "@" + std::to_string(Elapsed())) << c.name;
        // Lets go of this round's subscription before the next filter is made, so that a round
        // starts with its own alone.
        subscriptions_.clear();
    }
}

// The first two cases must not even reach the duration strategy; the next three reach it but are
// neither classified nor given a timer; the last two go all the way.
TEST_F(StallDetectingFilterTest, OnlyPresentationMediaTouchesStateAndTimers) {
    strategy_->duration = microseconds(20000);
    auto filter = MakeFilter(boost::none, RenderPipelineDecodeMode::kNoDefragmentizationNoDecode);
    struct Case {
        const char* name;
        PayloadSpec spec;
        int updates;
        bool classified;
    };
    const std::vector<Case> cases = {
        {"control", {-1, MediaType::kControl, MediaProtocol::kTavrin}, 0, false},
        {"RTP", {-1, MediaType::kRtp, MediaProtocol::kH264}, 0, false},
        {"capture time stamp",
         {-1, MediaType::kAudio, MediaProtocol::kOpus, TimeStampRepresentation::kCapture},
         1,
         false},
        {"video packet inside a frame",
         {-1, MediaType::kVideo, MediaProtocol::kH264, TimeStampRepresentation::kPresentation, MediaMarker::kNone},
         1,
         false},
        {"raw video packet inside a frame",
         {-1, MediaType::kVideo, MediaProtocol::kNv12, TimeStampRepresentation::kPresentation, MediaMarker::kNone},
         1,
         false},
        {"audio without a marker",
         {-1, MediaType::kAudio, MediaProtocol::kOpus, TimeStampRepresentation::kPresentation, MediaMarker::kNone},
         1,
         true},
        {"last packet of a frame", {-1}, 1, true},
    };
    for (const auto& c : cases) {
        // The counter runs on over the cases, so a case is judged by its difference.
        const int before = strategy_->updates;
        Apply(*filter, c.spec);
        EXPECT_EQ(strategy_->updates - before, c.updates) << c.name;
        const auto published = TakePublished();
        EXPECT_EQ(published.size(), c.classified ? 1u : 0u) << c.name;
        // A classified payload arms the stall timer; the next case runs from "Stalled" again.
        AdvanceMs(20 + 70);
        // With a duration of 20 ms and a margin of 70 ms, a payload 1 us late has reached its
        // stall moment after 90 ms. One more state means that the timer ran, none that no timer
        // had been armed.
        EXPECT_EQ(TakePublished().size(), c.classified ? 1u : 0u) << c.name;
    }
}

TEST_F(StallDetectingFilterTest, WithoutALikelyToStallMarginStallsAMarginAfterThePredictedEnd) {
    strategy_->duration = microseconds(20000);
    auto filter = MakeFilter();
    Apply(*filter, {5000});  // due in 5 ms: stalled at 20 + 5 + 70 ms
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"NotStalled@0"});
    AdvanceMs(94);
    EXPECT_TRUE(TakePublished().empty());
    AdvanceMs(1);
    // Published at 95 ms but stamped 25000, the predicted end (5 + 20 ms): the margin delays the
    // announcement and does not move the reported time.
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"Stalled@25000"});
    // A long quiet period repeats nothing once the filter is Stalled. It also brings the clock to
    // 94 + 1 + 1000 = 1095 ms, the time expected below.
    AdvanceMs(1000);
    EXPECT_TRUE(TakePublished().empty());

    // A newer payload publishes its own class, and one that keeps coming keeps the timer off.
    Apply(*filter, {-3000});
    // Payloads 20 ms apart arrive long before the stall is due, so the timer is moved on each
    // time. An unchanged class is not published again, hence one state for eleven payloads.
    for (int i = 0; i < 10; ++i) {
        AdvanceMs(20);
        Apply(*filter, {-3000});
    }
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"LateNotStalled@1095000"});
}

// However many payloads moved the stall moment on, the stall comes a margin after the last one's end.
TEST_F(StallDetectingFilterTest, AfterARunOfPayloadsTheStallFollowsTheLastOne) {
    strategy_->duration = microseconds(20000);
    for (const int count : {1, 2, 5, 50}) {
        SCOPED_TRACE(count);
        auto filter = MakeFilter();
        // The clock runs on from the round before, so the expected times are counted from here.
        const int64_t first = Elapsed();
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                AdvanceMs(20);
            }
            Apply(*filter, {5000});
        }
        // Later payloads of the same class publish nothing, so the whole run leaves one state,
        // stamped with its start.
        EXPECT_EQ(TakePublished(), std::vector<std::string>{"NotStalled@" + std::to_string(first)});
        AdvanceMs(94);
        EXPECT_TRUE(TakePublished().empty());
        AdvanceMs(1);
        // For a count of 5 the last payload comes 80000 us after the first and ends 25000 us
        // later, which gives first + 105000.
        EXPECT_EQ(TakePublished(),
                  std::vector<std::string>{"Stalled@" + std::to_string(first + (count - 1) * 20000 + 25000)});
        AdvanceMs(1000);
    }
}

TEST_F(StallDetectingFilterTest, WithALikelyToStallMarginWarnsBeforeThePredictedEnd) {
    strategy_->duration = microseconds(40000);
    auto filter = MakeFilter(milliseconds(10));
    Apply(*filter, {0});  // ends at 40 ms: likely to stall at 30 ms, stalled at 110 ms
    AdvanceMs(29);
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"NotStalled@0"});
    AdvanceMs(1);
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"LikelyToStall@30000"});
    AdvanceMs(79);
    EXPECT_TRUE(TakePublished().empty());
    AdvanceMs(1);
    // The stamp is again the predicted end, 40000, although the clock now stands at 110000.
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"Stalled@40000"});

    // Past its likely-to-stall moment but not its end: declared at once.
    Apply(*filter, {-35000});
    // Moves no time: the warning, stamped 110000, has to come without a wait.
    AdvanceMs(0);
    EXPECT_EQ(TakePublished(), (std::vector<std::string>{"LateNotStalled@110000", "LikelyToStall@110000"}));
    // A payload arriving while likely to stall cancels both timers and publishes its class.
    Apply(*filter, {-45000});
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"LateNotStalled@110000"});
    // Its end had passed on arrival: only the stall timer runs, 40 + 0 + 70 ms from now.
    AdvanceMs(109);
    EXPECT_TRUE(TakePublished().empty());
    AdvanceMs(1);
    // The 45 ms of lateness are not deducted: the stamp is the arrival at 110000 plus the duration
    // of 40000.
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"Stalled@150000"});
}

TEST_F(StallDetectingFilterTest, WithoutAKnownDurationNoTimerRuns) {
    auto filter = MakeFilter(milliseconds(10));
    Apply(*filter, {0});
    // Ten seconds is far beyond both margins. Without a duration there is no predicted end to
    // count from, so the payload's own class stays the one state.
    AdvanceMs(10000);
    EXPECT_EQ(TakePublished(), std::vector<std::string>{"NotStalled@0"});
}

TEST_F(StallDetectingFilterTest, AFailedCheckInATimerHandlerStaysInTheHandler) {
    strategy_->duration = microseconds(40000);
    auto filter = MakeFilter(milliseconds(10));
    // Arms the timers while the duration is still known; the handler due at 30 ms then finds it
    // gone.
    Apply(*filter, {0});
    TakePublished();
    strategy_->duration.reset();  // the strategy forgets the duration it reported
    tavrin::test::CapturingLogSink log;
    // Due handlers run while the clock is being advanced, so an exception leaving the handler
    // would surface here.
    EXPECT_NO_THROW(AdvanceMs(30));
    EXPECT_TRUE(TakePublished().empty());
    EXPECT_TRUE(log.Contains("Programming error: We should never get here without a known detected payload duration"));
    EXPECT_TRUE(log.Contains("Likely-to-stall timer handler failed"));
}

// The duration is left unknown, so no timer adds a state. The changes come at 0, 100 and 500 ms:
// the first is logged, the second falls within 500 ms of it and is counted as dropped, and the
// third, exactly 500 ms after the first, is logged together with that count.
TEST_F(StallDetectingFilterTest, StateChangesAreAllPublishedButLoggedAtMostOncePer500Ms) {
    auto filter = MakeFilter();
    tavrin::test::CapturingLogSink log;
    Apply(*filter, {0});
    AdvanceMs(100);
    Apply(*filter, {-1});
    AdvanceMs(400);
    Apply(*filter, {0});
    EXPECT_EQ(TakePublished().size(), 3u);
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.message.find("Stall state change detected") != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    // A filter begins as Stalled without publishing it, hence the first change is reported as
    // coming from there.
    EXPECT_NE(lines[0].find(": Stall state change detected from [Stalled] to [NotStalled] at [@"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("to [NotStalled] at [@" + std::to_string(clock_.Now()) +
                            "us] -- dropped [1] such message(s) in the past [500ms]"),
              std::string::npos)
        << lines[1];
}

TEST_F(StallDetectingFilterTest, ConstructionAndPrintout) {
    // The margin is checked while the filter is built, so no payload is needed to provoke the
    // failure. Zero is accepted, as the next filter shows.
    EXPECT_NE(tavrin::test::FailureOf([&] {
                  MakeFilter(milliseconds(-1));
              }).find("likelyToStallMargin [-1ms] must not be smaller than zero."),
              std::string::npos);
    auto filter = MakeFilter(milliseconds(0));
    std::ostringstream expected;
    expected << "StallDetectingFilter[this=" << static_cast<const void*>(filter.get())
             << ". stallDetectionMargin=70ms, likelyToStallMargin=0ms, decodeMode=Normal, streamStallState=Stalled, "
                "presentationTimeOffset=0us]";
    EXPECT_EQ(tavrin::pipeline::test::Printed(*filter), expected.str());
    // An absent margin prints as N/A, which keeps it apart from a margin of 0ms.
    EXPECT_NE(tavrin::pipeline::test::Printed(
                  *MakeFilter(boost::none, RenderPipelineDecodeMode::kNoDefragmentizationNoDecode))
                  .find("likelyToStallMargin=N/A, decodeMode=NoDefragmentizationNoDecode,"),
              std::string::npos);
    // A value outside the enumeration prints with its number, so it can still be identified in a
    // log.
    EXPECT_EQ(tavrin::pipeline::test::Printed(static_cast<MediaStreamStallState>(9)),
              "[Unknown tavrin::media::MediaStreamStallState=9]");
    EXPECT_EQ(tavrin::pipeline::test::Printed(static_cast<RenderPipelineDecodeMode>(2)),
              "[Unknown tavrin::media::RenderPipelineDecodeMode=2]");
    // An unknown mode has to end in a failure that names the value, not in quietly taking the
    // branch of a known mode.
    EXPECT_NE(tavrin::test::FailureOf([&] {
                  auto broken = MakeFilter(boost::none, static_cast<RenderPipelineDecodeMode>(2));
                  Apply(*broken, {0});
              }).find("Unhandled decode mode [[Unknown tavrin::media::RenderPipelineDecodeMode=2]]"),
              std::string::npos);
}

// Timers fire on another thread while payloads are applied: run under ThreadSanitizer.
TEST_F(StallDetectingFilterTest, TimersFiringDuringApplyFilter) {
    // With a duration and a warning margin of 1 ms each, the warning falls due at the payload's
    // own time, so clock steps of 500 us can fire timers at almost any point of the loop below.
    strategy_->duration = microseconds(1000);
    auto filter = MakeFilter(milliseconds(1));
    std::atomic<bool> done{false};
    std::thread timers([&] {
        while (!done) {
            clock_.Advance(microseconds(500));
        }
    });
    const auto sink = pipeline::SharedPayloadSinkHandler([](pipeline::SharedPayloadFlow) {});
    for (int i = 0; i < 2000; ++i) {
        // Every third payload is 2 ms late and the others are 500 us ahead, so the class keeps
        // changing while the timers run.
        filter->ApplyFilter(Make({i % 3 == 0 ? -2000 : 500}), sink);
    }
    done = true;
    // Needed before the test returns, since destroying a std::thread that is still joinable
    // terminates the process.
    timers.join();
    const auto published = TakePublished();
    EXPECT_FALSE(published.empty());
    // Which states appear, and in what order, depends on scheduling, so the check is limited to
    // their being valid values.
    for (const auto& state : published) {
        EXPECT_EQ(state.find("[Unknown"), std::string::npos) << state;
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
