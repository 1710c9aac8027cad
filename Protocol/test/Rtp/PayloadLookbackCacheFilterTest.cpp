// Resending from the look-back cache: which request maps to which cached packet across the 16-bit
// wrap, the 2000-packet window, the look-back age with its statistics series, and the log lines
// with their shared 2 s throttle.
#include "Rtp/PayloadLookbackCacheFilter.h"

#include "Common/Logging/Logger.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/CapturingLogSink.h"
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
using pipeline::PayloadContainer;
using PayloadLookbackCacheFilterSink = pipeline::MediaSinkHandler2<PayloadContainer&&>;

// In decimal 16909060, the ID in the expected log line of the expiry test. Its decimal text is
// also part of the key of the statistics series.
constexpr uint32_t kSsrc = 0x01020304;

// Takes the extended sequence number, which keeps counting past 65535, and a media time in
// microseconds.
std::shared_ptr<Payload> Packet(uint64_t sequenceNumber, int64_t timeStampMicroseconds,
                                MediaType mediaType = MediaType::kRtp) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(mediaType)
        .WithSequenceNumber(sequenceNumber)
        .WithTimeStamp(Payload::TimeStamp(timeStampMicroseconds))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc));
    return builder.BuildPayloadWithMoving();
}

std::shared_ptr<Payload> Control(pipeline::control::ControlPayloadType type, uint64_t value) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kControl)
        .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type, value)));
    return builder.BuildPayloadWithMoving();
}

// The number to resend travels as the value of a control payload; the payload's own sequence
// number is not set.
std::shared_ptr<Payload> Request(uint64_t sequenceNumber) {
    return Control(pipeline::control::ControlPayloadType::kRequestPacket, sequenceNumber);
}

std::string Printed(const tavrin::test::CapturingLogSink& log) {
    std::string lines;
    for (const auto& line : log.Lines()) {
        lines += line.message + "\n";
    }
    return lines;
}

class PayloadLookbackCacheFilterTest : public testing::Test {
protected:
    // The logger's time source is a static member, so the test swaps in its own clock and
    // remembers the old one. Statistics and filter are built in the body, after the members they
    // take are initialized.
    PayloadLookbackCacheFilterTest() {
        saved_ = logging::Logger::timeProvider_.exchange(logClock_.get());
        statistics_ = std::make_shared<PayloadLookbackCacheFilterStatistics>(points_, services_.disposableFactory,
                                                                             parsing::RtpSsrc(kSsrc), builders_);
        filter_ = std::make_unique<PayloadLookbackCacheFilter>(std::chrono::milliseconds(2000), statistics_, logger_);
    }
    // A destructor body runs before the members are destroyed, so the logger gets its old clock
    // back while logClock_ still exists. Otherwise the static pointer would dangle for later
    // tests.
    ~PayloadLookbackCacheFilterTest() override { logging::Logger::timeProvider_.store(saved_); }

    // Passes the container through; returns what came out, in order.
    std::vector<PayloadContainer> Pass(PayloadContainer&& container) {
        std::vector<PayloadContainer> out;
        // The sink moves the containers into the local vector, so the tests rely on it being
        // called before ApplyFilter returns.
        filter_->ApplyFilter(std::move(container), PayloadLookbackCacheFilterSink([&](PayloadContainer&& passed) {
                                 out.push_back(std::move(passed));
                             }));
        return out;
    }
    std::vector<PayloadContainer> Pass(const std::shared_ptr<Payload>& payload) {
        return Pass(PayloadContainer(payload));
    }

    // Looks the expiry counter up through the registry by SSRC and name. A missing series gives an
    // empty vector, which the last test uses to see that the series was removed.
    std::vector<int64_t> Points() const {
        std::shared_ptr<statistics::ITimeSeries> series;
        std::vector<int64_t> points;
        if (registry_->TryGetTimeSeries(
                statistics::TimeSeriesLookupKey(std::to_string(kSsrc), "NackCountForExpiredPacket"), &series)) {
            series->VisitPoints(
                [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                    points.push_back(point.GetValue().GetInteger());
                },
                statistics::StatisticsVisitOptions());
        }
        return points;
    }

    // An hour ahead of the real clock, so that no earlier line of this process throttles these.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> logClock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count() +
            int64_t{3600} * 1000000);
    const environment::ITimeProvider* saved_ = nullptr;
    tavrin::test::ThreadingTestServices services_;
    // Time for the statistics points, separate from the logger's clock, so moving one does not
    // move the other. It is declared before the two factories that take it.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    const std::shared_ptr<const statistics::PointFactory> points_ = std::make_shared<statistics::PointFactory>(clock_);
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "");
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("LookbackTest", boost::none, false);
    std::shared_ptr<PayloadLookbackCacheFilterStatistics> statistics_;
    std::unique_ptr<PayloadLookbackCacheFilter> filter_;
};

TEST_F(PayloadLookbackCacheFilterTest, RequestsMapToTheCachedPacketOrAreOnlyLogged) {
    struct Case {
        std::vector<uint64_t> stored;  // media time 1 ms per sequence number
        uint64_t request;
        int64_t resent;  // the extended sequence number passed on again, -1 for none
        std::string log;
    };
    // A request gives 16 bits, which the newest packet completes. With newest 70000 = 65536 +
    // 4464, the low bits 2464 are not above 4464 and mean 68000 in the same cycle; 65000 is above
    // and means the cycle before, 65000 itself. A packet 2000 or more behind the newest is
    // refused: 70000 - 68000 = 2000 fails, 70000 - 68001 = 1999 passes.
    const std::vector<Case> cases = {
        {{10, 11, 12}, 12, 12, "Resending packet [12] due to request."},
        {{10, 11, 12}, 10, 10, "Resending packet [10] due to request."},
        {{65500, 66000}, 65500, 65500, "Resending packet [65500] due to request."},
        {{65000, 70000}, 65000, -1, "Packet [65000] was requested but we weren't able to resend it."},
        {{68000, 70000}, 68000 & 0xffff, -1, "Packet [68000] was requested but we weren't able to resend it."},
        {{68001, 70000}, 68001 & 0xffff, 68001, "Resending packet [68001] due to request."},
        {{3000, 5000}, 3000, -1, "Packet [3000] was requested but we weren't able to resend it."},
        {{3001, 5000}, 3001, 3001, "Resending packet [3001] due to request."},
        // Slot 4 still holds the packet of the earlier round; 2004 itself was never stored.
        {{4, 2010},
         2004,
         -1,
         "Packet [2004] was requested but we weren't able to resend it: status in loopback [1], sequence number [4]."},
        {{},
         0,
         -1,
         "Packet [0] was requested but we weren't able to resend it: status in loopback [0], sequence number [0]."},
        // Above the newest's low bits before the first cycle: no earlier cycle exists.
        {{100}, 65000, -1, "Packet [65000] was requested but we weren't able to resend it."},
        {{100}, 65535, -1, "Packet [65535] was requested but we weren't able to resend it."},
        // Only the low 16 bits of the request count.
        {{70000}, (uint64_t{7} << 32) | (70000 & 0xffff), 70000, "Resending packet [70000] due to request."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "request " << test.request << " after " << test.stored.size() << " packets");
        // A new filter starts with an empty cache and no newest packet, so packets of one case
        // cannot answer the request of the next.
        filter_ = std::make_unique<PayloadLookbackCacheFilter>(std::chrono::milliseconds(2000), statistics_, logger_);
        logClock_->Advance(std::chrono::seconds(3));
        std::vector<std::shared_ptr<Payload>> packets;
        for (const uint64_t sequenceNumber : test.stored) {
            // At 1 ms per number, a distance of 2000 is also exactly 2000 ms of age, which the
            // look-back still allows. The refusals at that distance therefore come from the packet
            // window and not from age.
            packets.push_back(Packet(sequenceNumber, static_cast<int64_t>(sequenceNumber) * 1000));
            const auto out = Pass(packets.back());
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].payload, packets.back());
        }
        // Created after the packets are stored, so the lines it holds stem from the request.
        tavrin::test::CapturingLogSink log;
        const auto request = Request(test.request);
        const auto out = Pass(request);
        // A resent packet comes out ahead of its request, so the packet is at index 0 and the
        // request is at the back in both cases.
        ASSERT_EQ(out.size(), test.resent < 0 ? 1u : 2u);
        EXPECT_EQ(out.back().payload, request) << "the request always follows";
        if (test.resent >= 0) {
            ASSERT_NE(out[0].payload, nullptr);
            EXPECT_EQ(out[0].payload->GetSequenceNumber(), static_cast<uint64_t>(test.resent));
            EXPECT_FALSE(out[0].assemblyLinePayload.has_value());
        }
        EXPECT_TRUE(log.Contains(test.log)) << Printed(log);
    }
}

TEST_F(PayloadLookbackCacheFilterTest, ResentContainerSharesPayloadAndAssemblyLineAndTheSlotKeepsThem) {
    const auto packet = Packet(42, 0);
    const auto line = Packet(42, 0, MediaType::kSrtp);
    // The container carries two payloads under one sequence number. A resend has to bring back
    // both, as the same objects and not as copies.
    Pass(PayloadContainer(packet, line));
    // The second round shows that a resend copies the pointers out of the slot; moving them would
    // leave nothing for a repeated request.
    for (int round = 0; round < 2; ++round) {
        const auto out = Pass(Request(42));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].payload, packet);
        ASSERT_TRUE(out[0].assemblyLinePayload.has_value());
        EXPECT_EQ(*out[0].assemblyLinePayload, line);
    }
    // A newer packet in the same slot replaces it; an empty assembly line stays empty.
    const auto newer = Packet(2042, 1000);
    Pass(newer);
    // Both numbers fall in slot 42, as 2042 % 2000 = 42, and 42 is now also 2000 behind the
    // newest. The request comes out alone.
    EXPECT_EQ(Pass(Request(42)).size(), 1u);
    const auto out = Pass(Request(2042));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].payload, newer);
    EXPECT_FALSE(out[0].assemblyLinePayload.has_value());
}

TEST_F(PayloadLookbackCacheFilterTest, ExpiredPacketsAreCountedNotResent) {
    // Once packet 4 at 2500000 us is in, the four ages are 2.5 s, 2 s, 1 s and 0 against a
    // look-back of 2 s, so packet 1 alone is over the limit.
    Pass(Packet(1, 0));
    Pass(Packet(2, 500000));  // exactly the look-back duration behind: still resent
    Pass(Packet(3, 1500000));
    Pass(Packet(4, 2500000));
    {
        tavrin::test::CapturingLogSink log;
        EXPECT_EQ(Pass(Request(1)).size(), 1u);
        EXPECT_TRUE(
            log.Contains("Packet won't be resent because it is too old [2500000us] that is too old was "
                         "requested:[RTP/undefined, SN=1, ID=16909060]"))
            << Printed(log) << "no blank after the colon";
    }
    // The series shows one point with the running total, not a point per event: 1 here, then 2,
    // then 4.
    EXPECT_EQ(Points(), (std::vector<int64_t>{1}));
    EXPECT_EQ(Pass(Request(2)).size(), 2u);
    EXPECT_EQ(Pass(Request(3)).size(), 2u);
    clock_->Advance(std::chrono::seconds(1));
    EXPECT_EQ(Pass(Request(1)).size(), 1u);
    EXPECT_EQ(Points(), (std::vector<int64_t>{2}));
    // The newest media time never goes back: a later packet with an older time keeps the age.
    Pass(Packet(5, 0));
    // The newest time is still 2500000 us, so packet 5 with time 0 is as old as packet 1 and is
    // refused although its number is the newest. The two refusals take the counter from 2 to 4.
    EXPECT_EQ(Pass(Request(1)).size(), 1u);
    EXPECT_EQ(Pass(Request(5)).size(), 1u);
    EXPECT_EQ(Points(), (std::vector<int64_t>{4}));
}

TEST_F(PayloadLookbackCacheFilterTest, ExtremeTimeStampsNeitherWrapNorResendStalePackets) {
    filter_ = std::make_unique<PayloadLookbackCacheFilter>(std::chrono::milliseconds(2000), statistics_, logger_);
    // The two times lie 2^64 - 2 apart, which does not fit int64_t. Wrapped arithmetic would make
    // that an age of -2 and let packet 1 through.
    Pass(Packet(1, std::numeric_limits<int64_t>::min() + 1));
    Pass(Packet(2, std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(Pass(Request(1)).size(), 1u) << "age beyond int64 counts as too old";
    EXPECT_EQ(Pass(Request(2)).size(), 2u);
    // Converting this duration to microseconds multiplies it by 1000, more than int64_t holds. The
    // expected result is a look-back without limit, which even an age of the largest int64_t
    // passes.
    filter_ = std::make_unique<PayloadLookbackCacheFilter>(std::chrono::milliseconds::max(), statistics_, logger_);
    Pass(Packet(1, 0));
    Pass(Packet(2, std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(Pass(Request(1)).size(), 2u) << "a look-back beyond int64 microseconds keeps everything";
}

TEST_F(PayloadLookbackCacheFilterTest, ControlPayloadsPassUnstoredAndAnyMediaIsStored) {
    const auto other = Control(pipeline::control::ControlPayloadType::kJitterUpdate, 0);
    Pass(Packet(7, 0, MediaType::kAudio));
    const auto out = Pass(other);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload, other);
    // The control payload that passed in between did not displace packet 7, and the audio media
    // type did not keep the packet out of the cache.
    EXPECT_EQ(Pass(Request(7)).size(), 2u);
    // A null payload passes on untouched.
    const auto empty = Pass(PayloadContainer());
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].payload, nullptr);
    std::ostringstream printed;
    filter_->Print(&printed);
    EXPECT_EQ(printed.str(), "PayloadLookbackCacheFilter[]");
}

TEST_F(PayloadLookbackCacheFilterTest, LinesShareOneThrottlePerFilter) {
    Pass(Packet(10, 0));
    logClock_->Advance(std::chrono::seconds(3));
    tavrin::test::CapturingLogSink log;
    // Packets 11 and 9 were not stored, so their requests call for a different text than a resend.
    // They still fall under the throttle started by the first line, which covers the filter and
    // not a single message text.
    Pass(Request(10));  // written
    Pass(Request(11));  // suppressed
    Pass(Request(9));   // suppressed
    // Another filter with the same logger has a throttle of its own.
    PayloadLookbackCacheFilter other(std::chrono::milliseconds(2000), statistics_, logger_);
    // The sink discards what it gets, as this call is made for its log line.
    other.ApplyFilter(PayloadContainer(Request(5)), PayloadLookbackCacheFilterSink([](PayloadContainer&&) {}));
    EXPECT_TRUE(log.Contains("Packet [5] was requested"));
    // After 2 s the throttle has run out and the next line is written, with the number of lines
    // held back. Those lines themselves do not appear later.
    logClock_->Advance(std::chrono::seconds(2));
    Pass(Request(10));
    EXPECT_TRUE(log.Contains("Resending packet [10] due to request. -- dropped [2] such message(s) in the past [2s]"));
    EXPECT_FALSE(log.Contains("Packet [11]"));
}

TEST_F(PayloadLookbackCacheFilterTest, StatisticsSeriesIsRemovedWithTheObject) {
    // Raises the counter directly, without a request for an expired packet.
    statistics_->AddNewNackCountForExpiredPacket();
    EXPECT_EQ(Points(), (std::vector<int64_t>{1}));
    std::shared_ptr<statistics::ITimeSeries> series;
    ASSERT_TRUE(registry_->TryGetTimeSeries(
        statistics::TimeSeriesLookupKey(std::to_string(kSsrc), "NackCountForExpiredPacket"), &series));
    EXPECT_EQ(series->GetMetricKind(), statistics::MetricKind::CUMULATIVE);
    EXPECT_EQ(series->GetValueType(), statistics::ValueType::INT64);
    // The filter was given shared ownership of the statistics object, so both references have to
    // go; with the filter alive, resetting statistics_ would not destroy the object.
    filter_.reset();
    statistics_.reset();
    // The local series pointer is still held here; what counts is that a lookup in the registry no
    // longer finds the series.
    EXPECT_EQ(Points(), (std::vector<int64_t>{}));
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
