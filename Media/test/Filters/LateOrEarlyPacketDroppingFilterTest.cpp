/*
 * Feeds payloads with chosen due times to the filter and checks which ones come out and what is
 * logged about the rest. Two subjects supply the limits, lead for early payloads and lag for late
 * ones, and the filter compares a payload's timestamp with a test clock that the tests advance by
 * hand, so limits can be probed to the microsecond. The fixture's members build on one another and
 * end with the filter. Throttling state outlives a test, so the log checks must allow for earlier
 * drops.
 */
#include "FilterTestClock.h"
#include "LateOrEarlyPacketDroppingFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using std::chrono::microseconds;
using DurationSubject = observable::ISubject<microseconds, std::exception>;

class LateOrEarlyPacketDroppingFilterTest : public testing::Test {
protected:
    // A payload due `dueIn` microseconds from now (negative: in the past).
    std::shared_ptr<Payload> Due(int64_t dueIn, MediaType type = MediaType::kVideo, uint64_t sequenceNumber = 1) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(type)
            .WithMediaProtocol(type == MediaType::kControl ? pipeline::MediaProtocol::kTavrin
                                                           : pipeline::MediaProtocol::kH264)
            .WithSequenceNumber(sequenceNumber)
            .WithTimeStamp(microseconds(clock_.Now() + dueIn))
            .BuildPayload();
    }

    // Whether the filter passed the payload on.
    bool Passes(const std::shared_ptr<Payload>& payload) {
        // Stays false if the filter does not call the sink. Comparing the pointers also requires
        // that the payload comes through as the same object and not as a copy.
        bool passed = false;
        filter_->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler(
                                          [&](pipeline::SharedPayloadFlow received) { passed = received == payload; }));
        return passed;
    }

    std::shared_ptr<LateOrEarlyPacketDroppingFilter> MakeFilter() {
        return std::make_shared<LateOrEarlyPacketDroppingFilter>(lead_, lag_, clock_.TimeProvider(), logger_);
    }

    test::FilterTestClock clock_;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observableFactory_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    std::shared_ptr<DurationSubject> lead_ = observableFactory_->CreateBehaviorSubject<microseconds, std::exception>();
    std::shared_ptr<DurationSubject> lag_ = observableFactory_->CreateBehaviorSubject<microseconds, std::exception>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("LateOrEarlyTest", boost::none, false);
    // Must stay below the members it uses: its initializer calls MakeFilter, which reads the
    // subjects, the clock and the logger, and members are initialized in the order they are
    // declared.
    std::shared_ptr<LateOrEarlyPacketDroppingFilter> filter_ = MakeFilter();
};

TEST_F(LateOrEarlyPacketDroppingFilterTest, DropsOutsideTheStrictLimits) {
    lead_->OnNext(microseconds(800000));
    lag_->OnNext(microseconds(500000));
    struct Case {
        const char* name;
        int64_t dueIn;
        MediaType type;
        bool passes;
    };
    // The limits themselves still pass. A payload due at -500000 is 500000 us late, equal to the
    // lag, and gets through; at -500001 it exceeds the lag by one and is dropped. Control payloads
    // pass even 100 s off in both directions, while RTP is judged like audio and video.
    const std::vector<Case> cases = {
        {"due now", 0, MediaType::kVideo, true},
        {"at the lag limit", -500000, MediaType::kVideo, true},
        {"1 us beyond the lag limit", -500001, MediaType::kAudio, false},
        {"at the lead limit", 800000, MediaType::kAudio, true},
        {"1 us beyond the lead limit", 800001, MediaType::kVideo, false},
        {"late control", -100000000, MediaType::kControl, true},
        {"early control", 100000000, MediaType::kControl, true},
        {"late RTP", -500001, MediaType::kRtp, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Passes(Due(c.dueIn, c.type)), c.passes) << c.name;
    }
    EXPECT_EQ(tavrin::pipeline::test::Printed(*filter_),
              "LateOrEarlyPacketDroppingFilter[MaxPlaybackTimeLead=800000us, MaxPlaybackTimeLag=500000us]");
}

TEST_F(LateOrEarlyPacketDroppingFilterTest, LimitsAreZeroUntilObservedAndFollowEachNewValue) {
    EXPECT_TRUE(Passes(Due(0)));
    EXPECT_FALSE(Passes(Due(1))) << "1 us ahead before any lead";
    EXPECT_FALSE(Passes(Due(-1))) << "1 us ago before any lag";

    // A payload 1000 us late passes under a lag of 1000 and fails under 999, with the clock
    // standing still in between, so the new limit alone decides.
    lag_->OnNext(microseconds(1000));
    EXPECT_TRUE(Passes(Due(-1000)));
    lag_->OnNext(microseconds(999));
    EXPECT_FALSE(Passes(Due(-1000))) << "the very next payload sees the new lag";

    // An observable that replays its value sets the limit before the constructor returns.
    lead_->OnNext(microseconds(42));
    auto fresh = MakeFilter();
    EXPECT_EQ(tavrin::pipeline::test::Printed(*fresh),
              "LateOrEarlyPacketDroppingFilter[MaxPlaybackTimeLead=42us, MaxPlaybackTimeLag=999us]");
}

TEST_F(LateOrEarlyPacketDroppingFilterTest, NoCallbackReachesADestroyedFilter) {
    // There is no result to compare: a callback into the destroyed filter would touch freed
    // memory, and the test relies on that showing as a crash or a sanitizer report.
    filter_.reset();
    lead_->OnNext(microseconds(5));
    lag_->OnNext(microseconds(5));
}

TEST_F(LateOrEarlyPacketDroppingFilterTest, DropMessagesAreThrottledPerKindForTheWholeProcess) {
    lead_->OnNext(microseconds(0));
    lag_->OnNext(microseconds(0));
    auto other = MakeFilter();
    tavrin::test::CapturingLogSink log;
    auto dropLines = [&log](const char* kind) {
        std::vector<std::string> lines;
        for (const auto& line : log.Lines()) {
            if (line.message.find(kind) != std::string::npos) {
                lines.push_back(line.message);
            }
        }
        return lines;
    };

    // Ten late drops at 0, 0.1 and so on up to 0.9 s: the first is logged and nine are suppressed.
    // The loop leaves the clock at 1 s, the early drop follows there, and one more second brings
    // the drop by the other filter to 2 s, hence the nine messages in [2s].
    for (uint64_t i = 0; i < 10; ++i) {
        EXPECT_FALSE(Passes(Due(-10, MediaType::kVideo, i)));
        clock_.Advance(microseconds(100000));
    }
    // The early throttle is a state of its own; another filter shares the late one.
    EXPECT_FALSE(Passes(Due(10)));
    clock_.Advance(microseconds(1000000));
    bool passed = false;
    // The Passes helper goes through the fixture's filter, so the second one is driven by hand.
    other->ApplyFilter(Due(-7),
                       pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow) { passed = true; }));
    EXPECT_FALSE(passed);

    const auto late = dropLines("too late");
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].rfind("LateOrEarlyPacketDroppingFilter[MaxPlaybackTimeLead=0us, MaxPlaybackTimeLag=0us]: "
                            "Dropping payload [",
                            0),
              0u)
        << late[0];
    EXPECT_NE(late[0].find("] because it is too late: [10us]"), std::string::npos) << late[0];
    // The first line may carry the count of drops that earlier tests left in the process-wide throttle.
    EXPECT_NE(late[1].find("because it is too late: [7us] -- dropped [9] such message(s) in the past [2s]"),
              std::string::npos)
        << late[1];
    const auto early = dropLines("too early");
    ASSERT_EQ(early.size(), 1u);
    EXPECT_NE(early[0].find("because it is too early: [10us]"), std::string::npos) << early[0];
}

}  // namespace
}  // namespace media
}  // namespace tavrin
