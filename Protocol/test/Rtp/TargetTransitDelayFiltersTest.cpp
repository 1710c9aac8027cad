// The target-transit-delay filter's publication rule and jitter term, the jitter update
// notifications, and both together with the smart jitter buffer smoothing a jittery stream.
#include "Rtp/RtpJitterUpdateNotificationFilter.h"
#include "Rtp/SmartJitterBufferFilter.h"
#include "Rtp/TargetTransitDelayCalculatingFilter.h"

#include "Common/Logging/Logger.h"
#include "Common/Math/IntervalExponentialMovingAverage.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::control::ControlPayloadInfo;
using pipeline::control::ControlPayloadType;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// Identifies the test payloads and is also part of the statistics key below; the two have to agree
// for the jitter filter to find its record.
constexpr uint32_t kSsrc = 0x11223344;

// The transit delay that the filters see is the local time less the media time: 1000000 and 900000
// microseconds make 100 ms. The RTP time stamp is set separately and need not match the media
// time.
std::shared_ptr<Payload> TargetTransitDelayFiltersRtp(int64_t localMicroseconds, int64_t mediaMicroseconds,
                                                      uint64_t rtpTimeStamp, uint64_t sequenceNumber = 1) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kRtp)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithLocalTimeStamp(microseconds(localMicroseconds))
        .WithTimeStamp(microseconds(mediaMicroseconds))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc));
    return builder.BuildPayloadWithMoving();
}

// Builds a control payload whose value is a duration in microseconds.
std::shared_ptr<Payload> Control(ControlPayloadType type, int64_t microsecondsValue) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kControl)
        .WithPayloadInfo(
            pipeline::PayloadInfo(ControlPayloadInfo(type, ControlPayloadInfo::Duration(microsecondsValue))));
    return builder.BuildPayloadWithMoving();
}

// Stand-ins that hand the sample straight back, so that a test sets the average itself.
class PassThroughMinimum : public math::IRollingMinimum<long long> {
public:
    void Reset() override {}
    // Returns the newest sample as the minimum, so no earlier sample can influence the result.
    long long Add(long long value) override { return value; }
    boost::optional<long long> GetMinimum() const override { return boost::none; }
};

// Records what the filter feeds into its average and returns it unsmoothed. A test can therefore
// check the samples themselves, or choose the target by choosing one transit delay.
class PassThroughAverage : public math::IIntervalExponentialMovingAverage<long long> {
public:
    void Reset() override {}
    // Ignores the time point: there is no decay, and the spacing of the payloads affects just the
    // filter's own interval rule.
    long long Add(const long long& value, const TimePoint&) override {
        samples.push_back(value);
        return value;
    }
    boost::optional<long long> GetAverage() const override { return boost::none; }
    boost::optional<long long> GetStandardDeviation() const override { return boost::none; }
    uint64_t GetSampleCount() const override { return samples.size(); }
    TimePoint GetPreviousTimeStamp() const override { return TimePoint(); }
    std::vector<long long> samples;
};

class TargetTransitDelayCalculatingFilterTest : public testing::Test {
protected:
    TargetTransitDelayCalculatingFilterTest() {
        // The listener answers true to stay registered and stores a copy of the record, so later
        // changes to the shared object would not alter what was seen.
        registration_ = filter_->GetTargetTransitDelayEvent()->AddListener(
            [this](const std::shared_ptr<TargetTransitDelay>& record) {
                published_.push_back(*record);
                return true;
            },
            "");
    }

    void Apply(const std::shared_ptr<Payload>& payload) {
        filter_->ApplyFilter(payload, [this](const std::shared_ptr<Payload>& passed) { passed_.push_back(passed); });
    }

    tavrin::test::ThreadingTestServices services_;
    // Kept as a member beside the filter so that a test can read the recorded samples.
    const std::shared_ptr<PassThroughAverage> average_ = std::make_shared<PassThroughAverage>();
    // The relay parameters: 20 ms change, multiplier 3, 500 ms interval.
    const std::shared_ptr<TargetTransitDelayCalculatingFilter> filter_ =
        std::make_shared<TargetTransitDelayCalculatingFilter>(std::make_shared<PassThroughMinimum>(), average_,
                                                              milliseconds(20), 3.0, milliseconds(500),
                                                              services_.eventHandlerFactory);
    std::unique_ptr<disposable::IDisposable> registration_;
    std::vector<TargetTransitDelay> published_;
    std::vector<std::shared_ptr<Payload>> passed_;
};

TEST_F(TargetTransitDelayCalculatingFilterTest, PublishesOnlyChangesLargeAndLateEnough) {
    // A first target of 100 ms at local time 0, then one candidate per row.
    struct Case {
        const char* name;
        int64_t afterMs;
        int64_t averageMs;
        bool published;
    };
    // Against the first target of 100 ms, 110 differs by 10 and is too small, while 125 after 400
    // ms is too early. Row four meets both limits exactly, so they are inclusive. 80 differs by 20
    // downwards, so the size of the change counts and not its direction.
    const std::vector<Case> cases = {
        {"change below 20 ms", 600, 110, false},      {"too soon", 400, 125, false},
        {"large and late enough", 600, 125, true},    {"exactly 20 ms, exactly 500 ms later", 500, 120, true},
        {"a fall counts like a rise", 600, 80, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, since the last published target and its time are state that
        // would carry over into the next case.
        auto filter = std::make_shared<TargetTransitDelayCalculatingFilter>(
            std::make_shared<PassThroughMinimum>(), std::make_shared<PassThroughAverage>(), milliseconds(20), 3.0,
            milliseconds(500), services_.eventHandlerFactory);
        std::vector<TargetTransitDelay> published;
        auto registration = filter->GetTargetTransitDelayEvent()->AddListener(
            [&](const std::shared_ptr<TargetTransitDelay>& record) {
                published.push_back(*record);
                return true;
            },
            "");
        const Sink ignore = [](const std::shared_ptr<Payload>&) {};
        // With nothing published before, the first payload sets a target whatever its size:
        // 1000000 less 900000 is 100 ms. No jitter update is sent in this test, so the target is
        // the transit delay alone.
        filter->ApplyFilter(TargetTransitDelayFiltersRtp(1000000, 900000, 5000), ignore);
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published[0].targetTransitDelay, milliseconds(100));
        EXPECT_EQ(published[0].startingRtpTimeStamp, 5000u);
        // For the third row local becomes 1600000 and the media time 1475000, a transit delay of
        // 125 ms.
        const int64_t local = 1000000 + c.afterMs * 1000;
        filter->ApplyFilter(TargetTransitDelayFiltersRtp(local, local - c.averageMs * 1000, 7000), ignore);
        ASSERT_EQ(published.size(), c.published ? 2u : 1u);
        if (c.published) {
            EXPECT_EQ(published[1].targetTransitDelay, milliseconds(c.averageMs));
            // The new target takes effect from the payload that caused it, so the record carries
            // that payload's RTP time stamp.
            EXPECT_EQ(published[1].startingRtpTimeStamp, 7000u);
        }
    }
}

TEST_F(TargetTransitDelayCalculatingFilterTest, AddsTheJitterTermAndPassesEverythingOn) {
    // Sent before any jitter update, so its sample is the plain transit delay of 10000.
    Apply(TargetTransitDelayFiltersRtp(1000000, 990000, 100));
    const auto jitter = Control(ControlPayloadType::kJitterUpdate, 4000);
    Apply(jitter);
    Apply(Control(ControlPayloadType::kRequestKeyFrame, 9000));  // another control type: ignored
    Apply(TargetTransitDelayFiltersRtp(1020000, 1010000, 200));
    // The second payload also has a transit delay of 10000, and the 4000 microseconds of jitter
    // count three times: 10000 + 3 * 4000 = 22000. Had the key frame request been read as jitter,
    // its 9000 would have made 37000.
    const std::vector<long long> samples = {10000, 22000};
    EXPECT_EQ(average_->samples, samples);
    // Both control payloads go on down the pipeline as well, including the jitter update that the
    // filter has used itself.
    ASSERT_EQ(passed_.size(), 4u);
    EXPECT_EQ(passed_[1], jitter);
}

TEST_F(TargetTransitDelayCalculatingFilterTest, HostileTimeStampsSaturate) {
    // Subtracting a media time near INT64_MIN from a positive local time gives more than
    // INT64_MAX, and signed overflow is undefined, so the difference has to be clamped.
    Apply(TargetTransitDelayFiltersRtp(1000000, INT64_MIN + 5, 100));
    // Three times this value is about one and a half times INT64_MAX, so the jitter product leaves
    // the range too, as does its sum with the delay.
    Apply(Control(ControlPayloadType::kJitterUpdate, INT64_MAX / 2));
    Apply(TargetTransitDelayFiltersRtp(2000000, INT64_MIN + 5, 200));
    ASSERT_EQ(average_->samples.size(), 2u);
    EXPECT_EQ(average_->samples[0], INT64_MAX);
    EXPECT_EQ(average_->samples[1], INT64_MAX);
}

class RtpJitterUpdateNotificationFilterTest : public testing::Test {
protected:
    // Sends one RTP payload at the given local time and checks that exactly one comes out, with or
    // without a notification ahead of it.
    void Apply(int64_t localMs) {
        filter_->ApplyFilter(
            TargetTransitDelayFiltersRtp(localMs * 1000, 0, 0), [this](const std::shared_ptr<Payload>& passed) {
                if (passed->GetMediaType() == MediaType::kControl) {
                    ASSERT_EQ(passed->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
                              ControlPayloadType::kJitterUpdate);
                    notified_.push_back(passed->GetPayloadInfo().GetControlInfo().GetDurationValue().count());
                    // passedCount_ grows after ApplyFilter has returned, so the two counts are
                    // equal here just while the current payload is still to come. On the first
                    // call that is 0 and 0; had the payload gone first it would be 1 and 0.
                    EXPECT_EQ(rtpPassed_, passedCount_);  // before its RTP payload
                } else {
                    ++rtpPassed_;
                }
            });
        ++passedCount_;
        EXPECT_EQ(rtpPassed_, passedCount_);
    }

    // Works only once the stream has statistics, made by an earlier Apply or by the test itself.
    // The value goes in as milliseconds and is announced in microseconds, so 7 becomes 7000.
    void SetJitter(int64_t milliseconds) {
        std::shared_ptr<RtpStatistics> statistics;
        ASSERT_TRUE(manager_->TryGetStatistics(StatisticsType::Incoming, key_, &statistics));
        RtpStatisticsRecord record;
        record.interarrivalJitterMilliseconds = milliseconds;
        statistics->SetStatisticsRecord(record);
    }

    // The identifier 9 has to equal the one given to the filter below, or SetJitter would look up
    // another stream's entry.
    const RtpOriginStatisticsLookupKey key_{StreamIdentifier(9), parsing::RtpSsrc(kSsrc)};
    // Shared between the test and the filter: the test writes records here and the filter reads
    // them. It is declared first because the filter is built with it.
    const std::shared_ptr<RtpJitterUpdateNotificationFilter::StatisticsManager> manager_ =
        std::make_shared<RtpJitterUpdateNotificationFilter::StatisticsManager>();
    const std::shared_ptr<RtpJitterUpdateNotificationFilter> filter_ =
        std::make_shared<RtpJitterUpdateNotificationFilter>(
            milliseconds(500), StreamIdentifier(9),
            std::make_shared<pipeline::ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                             std::make_shared<pipeline::PayloadFactory>(),
                                                             std::make_shared<tavrin::test::SettableTimeProvider>()),
            manager_);
    std::vector<int64_t> notified_;
    size_t rtpPassed_ = 0;
    size_t passedCount_ = 0;
};

TEST_F(RtpJitterUpdateNotificationFilterTest, AnnouncesChangedJitterAtMostOncePerInterval) {
    Apply(0);  // creates the stream's statistics; no record yet
    EXPECT_TRUE(notified_.empty());
    SetJitter(7);
    Apply(10);
    EXPECT_EQ(notified_, std::vector<int64_t>{7000});
    // 510 ms after the notification at 10, so the interval is over, but the jitter is still 7.
    Apply(520);  // unchanged: nothing, and every later payload looks again
    Apply(530);
    EXPECT_EQ(notified_.size(), 1u);
    SetJitter(8);
    // Shows that the fruitless looks at 520 and 530 did not restart the interval; counted from
    // them, this payload would be far too early.
    Apply(540);  // 530 ms after the notification, the change is seen at once
    EXPECT_EQ(notified_, (std::vector<int64_t>{7000, 8000}));
    SetJitter(9);
    // 900 - 540 is 360 ms, so the change to 9 is held back. It is not lost, since the next payload
    // outside the interval picks it up.
    Apply(900);  // within 500 ms of the last notification
    EXPECT_EQ(notified_.size(), 2u);
    // 1040 - 540 is exactly 500 ms, which is enough.
    Apply(1040);
    EXPECT_EQ(notified_, (std::vector<int64_t>{7000, 8000, 9000}));
}

TEST_F(RtpJitterUpdateNotificationFilterTest, LeavesStatisticsItDidNotMakeAndPassesOtherPayloads) {
    // Creates the entry before the filter has seen a payload; the handle that is not null shows
    // that this call made it. The filter must then work with the existing entry.
    auto registration = manager_->CreateIfNotExist(StatisticsType::Incoming, key_);
    ASSERT_NE(registration, nullptr);
    SetJitter(3);
    size_t passed = 0;
    // Calls the filter directly, since Apply counts RTP payloads. One payload in and one out also
    // means that a control payload sets off no notification.
    filter_->ApplyFilter(Control(ControlPayloadType::kJitterUpdate, 1),
                         [&](const std::shared_ptr<Payload>&) { ++passed; });
    EXPECT_EQ(passed, 1u);
    // The jitter set beforehand is still there, so the filter did not replace the entry. It is
    // announced at local time 0, as no earlier notification imposes a wait.
    Apply(0);
    EXPECT_EQ(notified_, std::vector<int64_t>{3000});
}

// Media every 20 ms with network delays between 10 and 90 ms: behind the jitter buffer the payloads
// leave at a near-constant offset from their media time, in media order.
TEST(SmartJitterBufferWithTargetTransitDelayTest, SmoothsAJitteryStream) {
    tavrin::test::ThreadingTestServices services;
    // Starts at 0, like the loop variable below, so that clock readings and arrival times share
    // one scale.
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
    const auto timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    math::RollingExtremumFactory extremumFactory;
    // The same change, multiplier and interval as in the tests above, but with a real minimum and
    // average. With a multiplier of 3, the 27 ms of jitter sent below add 81 ms to the measured
    // delay.
    const auto calculator = std::make_shared<TargetTransitDelayCalculatingFilter>(
        extremumFactory.CreateRollingMinimum<long long>(0.5),
        std::make_shared<math::IntervalExponentialMovingAverage<long long>>(3.0, 1.2, 0.25, 5, 0.5, milliseconds(200)),
        milliseconds(20), 3.0, milliseconds(500), services.eventHandlerFactory);
    const auto buffer = std::make_shared<SmartJitterBufferFilter>(
        clock, timers, timers,
        std::make_shared<SmartJitterBufferFilterStatistics>(
            clock, std::make_shared<statistics::PointFactory>(clock), std::make_shared<math::RollingExtremumFactory>(),
            std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, "")),
        std::make_shared<logging::Logger>("JitterBufferTest", boost::none, false),
        boost::optional<microseconds>(milliseconds(0)), boost::optional<microseconds>(milliseconds(300)));
    // The event holds the buffer weakly, so the registration does not keep it alive. This path
    // takes the calculator's targets to the buffer beside the payloads, which flow through
    // toBuffer.
    const auto registration = calculator->GetTargetTransitDelayEvent()->AddListener(
        TargetTransitDelayCalculatingFilter::Event::CreateEventListener(&SmartJitterBufferFilter::SetTargetTransitDelay,
                                                                        std::weak_ptr<SmartJitterBufferFilter>(buffer)),
        "");

    std::vector<TargetTransitDelay> published;
    // A second listener on the same event, so the test knows the targets that the buffer was
    // given.
    const auto recorder = calculator->GetTargetTransitDelayEvent()->AddListener(
        [&](const std::shared_ptr<TargetTransitDelay>& record) {
            published.push_back(*record);
            return true;
        },
        "");
    struct Out {
        uint64_t sequenceNumber;
        int64_t offset;   // leaving time less media time
        int64_t transit;  // arrival less media time
    };
    std::vector<Out> out;
    // Chains the two filters: what the calculator passes on goes straight into the buffer, whose
    // output is collected here. The jitter update travels the same way and is left out, because it
    // is not media.
    const Sink toBuffer = [&](const std::shared_ptr<Payload>& payload) {
        buffer->ApplyFilter(payload, [&](const std::shared_ptr<Payload>& released) {
            if (released->GetMediaType() != MediaType::kRtp) {
                return;
            }
            out.push_back({released->GetSequenceNumber(), clock->GetSteadyClockTimePoint().time_since_epoch().count() -
                                                              released->GetTimeStamp().count()});
        });
    };
    // The fixed seed repeats the same delays from run to run with a given standard library.
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> networkDelay(10, 90);
    std::vector<std::pair<int64_t, std::shared_ptr<Payload>>> arrivals;
    constexpr uint64_t kPackets = 200;
    for (uint64_t n = 0; n < kPackets; ++n) {
        // 20000 microseconds and 1800 RTP ticks per packet describe the same 20 ms on a 90 kHz
        // clock. The sequence numbers start at 65500 and go past 65535 at n = 36, without
        // wrapping.
        const int64_t media = static_cast<int64_t>(n) * 20000;
        const int64_t arrival = media + networkDelay(random) * 1000;
        arrivals.emplace_back(arrival, TargetTransitDelayFiltersRtp(arrival, media, n * 1800, 65500 + n));
    }
    // Delays can differ by 80 ms, four packet intervals, so later packets overtake earlier ones
    // and have to be fed by arrival time. The stable sort keeps packets with equal arrival times
    // in media order.
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The jitter such a stream shows (RFC 3550 estimate of uniform 10-90 ms delays).
    calculator->ApplyFilter(Control(ControlPayloadType::kJitterUpdate, 27000), toBuffer);
    size_t next = 0;
    // The last packet has media time 3980000 and arrives by 4070000 at the latest, so running on
    // to 5000000 leaves more than 900 ms for the buffer to empty.
    for (int64_t now = 0; now <= 5000000; now += 1000) {
        // Delivers whatever is due before the time moves, so a packet meets the clock at its own
        // arrival time; several may be due in the same millisecond.
        while (next < arrivals.size() && arrivals[next].first <= now) {
            calculator->ApplyFilter(arrivals[next++].second, toBuffer);
        }
        // The clock goes first, so that a timer callback fired by the next line reads the new time
        // and not one a step behind.
        clock->Advance(milliseconds(1));
        timers->AdvanceBy(milliseconds(1));
    }
    // No payload is still held and none came out twice, at least by number.
    ASSERT_EQ(out.size(), kPackets);
    // Each payload early for the target in force for its time stamp leaves within the release
    // tolerance (and one clock step) of media time plus that target: early when it goes with an
    // earlier one, late when it was due before the earliest held one by less than the tolerance. A
    // payload as late as its target leaves on arrival.
    size_t held = 0;
    for (const auto& entry : out) {
        SCOPED_TRACE(entry.sequenceNumber);
        // Undoes the numbering used when the packets were made: sequence number 65510 is n = 10
        // and gives 18000.
        const uint64_t rtpTimeStamp = (entry.sequenceNumber - 65500) * 1800;
        // Searches from the newest target backwards for one that starts at or before this payload.
        // With targets starting at 0, 36000 and 90000, a payload at 54000 gets the second.
        const auto target = std::find_if(published.rbegin(), published.rend(), [&](const TargetTransitDelay& record) {
            return record.startingRtpTimeStamp <= rtpTimeStamp;
        });
        // Guards the dereference below, since rend would mean that no target covers this payload.
        ASSERT_NE(target, published.rend());
        const int64_t wanted = target->targetTransitDelay.count();
        if (entry.transit < wanted) {
            ++held;
            EXPECT_LE(entry.offset, wanted + 51000);
            EXPECT_GE(entry.offset, wanted - 51000);
        } else {
            EXPECT_EQ(entry.offset, entry.transit);
        }
    }
    EXPECT_GT(held, kPackets / 2);
    // At least one change after the first target is needed, or the run would say nothing about how
    // the buffer follows a moving target.
    EXPECT_GE(published.size(), 2u);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
