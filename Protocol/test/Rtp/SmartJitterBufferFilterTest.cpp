// The smart jitter buffer on a fake clock: which payloads wait and for how long, the order and
// times they leave in, the timer re-arming rule, target records, the bounded ring and the delay
// statistics.
#include "Rtp/SmartJitterBufferFilter.h"
#include "Rtp/SmartJitterBufferFilterStatistics.h"

#include "Common/Logging/Logger.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using Sink = SmartJitterBufferFilter::Sink;

constexpr uint32_t kSmartJitterBufferFilterSsrc = 0x0a0b0c0d;

struct Released {
    uint64_t sequenceNumber;
    int64_t at;  // microseconds after the fixture's start

    bool operator==(const Released& other) const { return sequenceNumber == other.sequenceNumber && at == other.at; }
};

std::ostream& operator<<(std::ostream& stream, const Released& released) {
    return stream << "{" << released.sequenceNumber << " @" << released.at << "}";
}

class SmartJitterBufferFilterTest : public testing::Test {
protected:
    void Build(boost::optional<microseconds> minimum = boost::none,
               boost::optional<microseconds> maximum = boost::none) {
        filter_ =
            std::make_shared<SmartJitterBufferFilter>(clock_, timers_, timers_, statistics_, logger_, minimum, maximum);
    }

    int64_t Now() const { return clock_->GetSteadyClockTimePoint().time_since_epoch().count(); }
    int64_t Elapsed() const { return Now() - start_; }

    // Advances both clocks in 1 ms steps so that timers fire at their due times.
    void Advance(milliseconds duration) {
        for (int64_t step = 0; step < duration.count(); ++step) {
            clock_->Advance(milliseconds(1));
            timers_->AdvanceBy(milliseconds(1));
        }
    }

    // An RTP payload arriving now whose transit (arrival less media time) is the given one.
    std::shared_ptr<Payload> Rtp(uint64_t sequenceNumber, uint64_t rtpTimeStamp, microseconds transit,
                                 MediaType type = MediaType::kRtp) const {
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(type)
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(rtpTimeStamp)
            .WithLocalTimeStamp(microseconds(Now()))
            .WithTimeStamp(microseconds(math::SaturatingSubtract(Now(), transit.count())))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSmartJitterBufferFilterSsrc));
        return builder.BuildPayloadWithMoving();
    }

    void Target(uint64_t startingRtpTimeStamp, microseconds target) {
        auto record = std::make_shared<TargetTransitDelay>();
        record->targetTransitDelay = target;
        record->startingRtpTimeStamp = startingRtpTimeStamp;
        filter_->SetTargetTransitDelay(record);
    }

    void Apply(const std::shared_ptr<Payload>& payload) { filter_->ApplyFilter(payload, sink_); }

    std::vector<int64_t> Points(const char* name) const {
        std::shared_ptr<statistics::ITimeSeries> series;
        std::vector<int64_t> points;
        if (registry_->TryGetTimeSeries(
                statistics::TimeSeriesLookupKey(std::to_string(kSmartJitterBufferFilterSsrc), name), &series)) {
            series->VisitPoints(
                [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                    points.push_back(point.GetValue().GetInteger());
                },
                statistics::StatisticsVisitOptions());
        }
        return points;
    }

    tavrin::test::ThreadingTestServices services_;
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const int64_t start_ = clock_->GetSteadyClockTimePoint().time_since_epoch().count();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    const std::shared_ptr<SmartJitterBufferFilterStatistics> statistics_ =
        std::make_shared<SmartJitterBufferFilterStatistics>(
            clock_, std::make_shared<statistics::PointFactory>(clock_),
            std::make_shared<math::RollingExtremumFactory>(),
            std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, ""));
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("JitterBufferTest", boost::none, false);
    std::vector<Released> released_;
    const Sink sink_ = [this](const std::shared_ptr<Payload>& payload) {
        released_.push_back({payload->GetSequenceNumber(), Elapsed()});
    };
    std::shared_ptr<SmartJitterBufferFilter> filter_;
};

// Which payloads wait, and for how long: the created timer's timeout is the payload's delay.
TEST_F(SmartJitterBufferFilterTest, HoldsEarlyPayloadsForTheTargetLessTheirTransit) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, int64_t>> targets;  // starting RTP time stamp, target in ms
        uint64_t rtpTimeStamp;
        int64_t transitMs;
        boost::optional<int64_t> minimumMs;
        boost::optional<int64_t> maximumMs;
        boost::optional<int64_t> expectedDelayMs;  // none: passed on at once
        MediaType type;
    };
    const uint64_t kWrap = uint64_t{1} << 32;
    const std::vector<Case> cases = {
        {"no target", {}, 1000, 30, boost::none, boost::none, boost::none, MediaType::kRtp},
        {"before the first target", {{1000, 100}}, 999, 30, boost::none, boost::none, boost::none, MediaType::kRtp},
        {"at the target's start", {{1000, 100}}, 1000, 30, boost::none, boost::none, 70, MediaType::kRtp},
        {"the latest target at or below",
         {{1000, 100}, {2000, 200}},
         1999,
         30,
         boost::none,
         boost::none,
         70,
         MediaType::kRtp},
        {"the later target", {{1000, 100}, {2000, 200}}, 2000, 30, boost::none, boost::none, 170, MediaType::kRtp},
        {"as late as the target", {{1000, 100}}, 1500, 100, boost::none, boost::none, boost::none, MediaType::kRtp},
        {"later than the target", {{1000, 100}}, 1500, 130, boost::none, boost::none, boost::none, MediaType::kRtp},
        {"capped at the maximum", {{1000, 500}}, 1500, 0, boost::none, 300, 300, MediaType::kRtp},
        {"below the minimum", {{1000, 100}}, 1500, 90, 20, boost::none, boost::none, MediaType::kRtp},
        {"at the minimum", {{1000, 100}}, 1500, 80, 20, boost::none, 20, MediaType::kRtp},
        {"no minimum: any positive wait", {{1000, 100}}, 1500, 99, boost::none, boost::none, 1, MediaType::kRtp},
        {"SRTP like RTP", {{1000, 100}}, 1000, 30, boost::none, boost::none, 70, MediaType::kSrtp},
        {"extended time stamps across a wrap",
         {{kWrap - 100, 100}, {kWrap + 100, 200}},
         kWrap + 5,
         30,
         boost::none,
         boost::none,
         70,
         MediaType::kRtp},
        {"a media time far in the future waits the maximum",
         {{1000, 100}},
         1500,
         INT64_MIN / 1000,
         boost::none,
         300,
         300,
         MediaType::kRtp},
        {"a media time far in the past passes",
         {{1000, 100}},
         1500,
         INT64_MAX / 1000,
         boost::none,
         boost::none,
         boost::none,
         MediaType::kRtp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        released_.clear();
        const size_t timersBefore = timers_->GetCreatedTimerCount();
        Build(c.minimumMs ? boost::optional<microseconds>(milliseconds(*c.minimumMs)) : boost::none,
              c.maximumMs ? boost::optional<microseconds>(milliseconds(*c.maximumMs)) : boost::none);
        for (const auto& target : c.targets) {
            Target(target.first, milliseconds(target.second));
        }
        Apply(Rtp(7, c.rtpTimeStamp, microseconds(c.transitMs * 1000), c.type));
        if (!c.expectedDelayMs) {
            EXPECT_EQ(released_.size(), 1u);
            EXPECT_EQ(timers_->GetCreatedTimerCount(), timersBefore);
        } else {
            EXPECT_TRUE(released_.empty());
            ASSERT_EQ(timers_->GetCreatedTimerCount(), timersBefore + 1);
            EXPECT_EQ(timers_->GetCreatedTimers().back().first, milliseconds(*c.expectedDelayMs));
        }
    }
}

TEST_F(SmartJitterBufferFilterTest, ControlPayloadsPassHeldOnes) {
    Build();
    Target(0, milliseconds(100));
    Apply(Rtp(1, 100, milliseconds(20)));
    pipeline::PayloadBuilder control;
    control.WithMediaType(MediaType::kControl).WithSequenceNumber(99);
    Apply(control.BuildPayloadWithMoving());
    ASSERT_EQ(released_.size(), 1u);
    EXPECT_EQ(released_[0].sequenceNumber, 99u);
    Advance(milliseconds(80));
    ASSERT_EQ(released_.size(), 2u);
    EXPECT_EQ(released_[1].sequenceNumber, 1u);
}

// Reordered and jittery arrival leave at media time plus the target, in release order; two packets
// of one frame arriving in the same microsecond both leave (the sequence number tells them apart),
// across the 16-bit wrap of the numbers.
TEST_F(SmartJitterBufferFilterTest, ReleasesInMediaTimeOrderAtAConstantOffset) {
    Build();
    Target(0, milliseconds(200));
    const int64_t base = Now();
    struct Arrival {
        int64_t atMs;  // arrival after the start
        uint64_t sequenceNumber;
        int64_t mediaMs;  // media time after the start
    };
    // Frames every 100 ms; 65536 arrives before 65535, both packets of the frame at 100 ms together.
    const std::vector<Arrival> arrivals = {
        {10, 65534, 0}, {160, 65536, 100}, {160, 65537, 100}, {170, 65535, 50}, {230, 65538, 200},
    };
    for (const auto& arrival : arrivals) {
        Advance(milliseconds(arrival.atMs - Elapsed() / 1000));
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(MediaType::kRtp)
            .WithSequenceNumber(arrival.sequenceNumber)
            .WithRtpTimeStamp(static_cast<uint64_t>(arrival.mediaMs) * 90)
            .WithLocalTimeStamp(microseconds(Now()))
            .WithTimeStamp(microseconds(base + arrival.mediaMs * 1000))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSmartJitterBufferFilterSsrc));
        Apply(builder.BuildPayloadWithMoving());
    }
    Advance(milliseconds(500));
    // Due at media + 200 ms; whatever is due within 50 ms of an expiry leaves with it.
    const std::vector<Released> expected = {
        {65534, 200000}, {65535, 200000}, {65536, 300000}, {65537, 300000}, {65538, 400000}};
    EXPECT_EQ(released_, expected);
}

TEST_F(SmartJitterBufferFilterTest, ReArmsTheTimerOnlyForAPayloadDueWellBeforeTheHeldOnes) {
    Build();
    Target(0, milliseconds(300));
    Apply(Rtp(1, 10, milliseconds(100)));  // due in 200 ms
    ASSERT_EQ(timers_->GetCreatedTimerCount(), 1u);
    Apply(Rtp(2, 20, milliseconds(140)));  // due 40 ms earlier: no new timer
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 1u);
    Apply(Rtp(3, 30, milliseconds(220)));  // due 80 ms before 2: a new timer of its own delay
    ASSERT_EQ(timers_->GetCreatedTimerCount(), 2u);
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, milliseconds(80));
    Advance(milliseconds(80));
    // 2 is due 80 ms later, beyond the 50 ms tolerance: the timer re-arms for it.
    const std::vector<Released> first = {{3, 80000}};
    EXPECT_EQ(released_, first);
    ASSERT_EQ(timers_->GetCreatedTimerCount(), 3u);
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, milliseconds(80));
    Advance(milliseconds(80));
    // 2 is due and 1 within 50 ms of it: they leave together.
    const std::vector<Released> all = {{3, 80000}, {2, 160000}, {1, 160000}};
    EXPECT_EQ(released_, all);
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 3u);
}

TEST_F(SmartJitterBufferFilterTest, DropsAPayloadEqualToAHeldOneWithAWarning) {
    Build();
    Target(0, milliseconds(100));
    const auto payload = Rtp(5, 10, milliseconds(20));
    Apply(payload);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        Apply(payload);
        EXPECT_EQ(expected.Count(), 1u);
    }
    Advance(milliseconds(100));
    EXPECT_EQ(released_.size(), 1u);
}

TEST_F(SmartJitterBufferFilterTest, TargetRecords) {
    Build();
    // A zero target while nothing is recorded changes nothing.
    Target(100, microseconds(0));
    Apply(Rtp(1, 150, milliseconds(10)));
    EXPECT_EQ(released_.size(), 1u);

    Target(100, milliseconds(100));
    {
        // A second target for the same start is ignored.
        tavrin::test::ExpectedDebugAssertions expected;
        Target(100, milliseconds(300));
        EXPECT_EQ(expected.Count(), 1u);
    }
    Apply(Rtp(2, 150, milliseconds(10)));
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, milliseconds(90));

    // Records older than 5 s leave when a later target comes, from the front only: a fresh first
    // record shields an older later one.
    Advance(milliseconds(3000));
    Target(50, milliseconds(100));
    Advance(milliseconds(2500));
    Target(300, milliseconds(100));
    const size_t before = released_.size();
    Apply(Rtp(3, 150, milliseconds(10)));
    EXPECT_EQ(released_.size(), before);  // held under the record of 100, 5.5 s old
}

TEST_F(SmartJitterBufferFilterTest, ExpiresRecordsFromTheFront) {
    Build();
    Target(100, milliseconds(100));
    Advance(milliseconds(5001));
    Target(200, milliseconds(100));  // the record of 100 is older than 5 s and goes
    Apply(Rtp(1, 150, milliseconds(10)));
    ASSERT_EQ(released_.size(), 1u);
    Apply(Rtp(2, 250, milliseconds(10)));
    EXPECT_EQ(released_.size(), 1u);
}

TEST_F(SmartJitterBufferFilterTest, AFullRingReleasesItsEarliestPayload) {
    Build();
    Target(0, milliseconds(1000));
    const size_t capacity = SmartJitterBufferFilter::kMaximumHeldPayloads;
    for (uint64_t n = 0; n < capacity; ++n) {
        Apply(Rtp(n, 100 + n, microseconds(500000 - static_cast<int64_t>(n))));
    }
    EXPECT_TRUE(released_.empty());
    // Due last of all: the earliest held one (number 0) makes room.
    Apply(Rtp(capacity, 5000, microseconds(0)));
    ASSERT_EQ(released_.size(), 1u);
    EXPECT_EQ(released_[0].sequenceNumber, 0u);
    // Due before everything held: it goes on at once.
    Apply(Rtp(capacity + 1, 50, microseconds(900000)));
    ASSERT_EQ(released_.size(), 2u);
    EXPECT_EQ(released_[1].sequenceNumber, capacity + 1);
    Advance(milliseconds(1000));
    EXPECT_EQ(released_.size(), capacity + 2);
    for (size_t i = 2; i + 1 < released_.size(); ++i) {
        EXPECT_LT(released_[i].sequenceNumber, released_[i + 1].sequenceNumber);
    }
}

TEST_F(SmartJitterBufferFilterTest, DestructionDropsHeldPayloads) {
    Build();
    Target(0, milliseconds(100));
    Apply(Rtp(1, 10, milliseconds(0)));
    filter_.reset();
    Advance(milliseconds(200));
    EXPECT_TRUE(released_.empty());
}

TEST_F(SmartJitterBufferFilterTest, TracksTheDelaysGivenUnderTheFirstSsrc) {
    Build();
    Target(0, milliseconds(100));
    EXPECT_TRUE(Points("DelayAmountMaximum").empty());
    Apply(Rtp(1, 10, milliseconds(30)));  // 70 ms
    EXPECT_EQ(Points("DelayAmountMaximum"), std::vector<int64_t>{70000});
    EXPECT_EQ(Points("DelayAmountAverage"), std::vector<int64_t>{70000});
    Advance(milliseconds(500));
    Apply(Rtp(2, 20, milliseconds(90)));  // 10 ms: the maximum decays halfway
    EXPECT_EQ(Points("DelayAmountMaximum"), std::vector<int64_t>{40000});
    // One 500 ms interval after the first sample the new one weighs 0.5.
    EXPECT_EQ(Points("DelayAmountAverage"), std::vector<int64_t>{40000});
    Apply(Rtp(3, 30, milliseconds(100)));  // not held, not tracked
    EXPECT_EQ(Points("DelayAmountMaximum"), std::vector<int64_t>{40000});
    // A payload of another SSRC feeds the same series.
    pipeline::PayloadBuilder other;
    other.WithMediaType(MediaType::kRtp)
        .WithSequenceNumber(4)
        .WithRtpTimeStamp(40)
        .WithLocalTimeStamp(microseconds(Now()))
        .WithTimeStamp(microseconds(Now()))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSmartJitterBufferFilterSsrc + 1));
    Apply(other.BuildPayloadWithMoving());  // 100 ms
    EXPECT_EQ(Points("DelayAmountMaximum"), std::vector<int64_t>{100000});
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
