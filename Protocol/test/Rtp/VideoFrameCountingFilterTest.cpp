// Video frames counted once per media time stamp of a unit-ending RTP payload, key frames by their
// marker, the times of the first and last frame and each frame's RTP time stamp recorded under the
// first frame's SSRC, the window of recent frames bounded, and the series gone with the filter.
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/PayloadBuilder.h"
#include "Rtp/FrameCountingFilterFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using Flow = const std::shared_ptr<Payload>&;
using Sink = pipeline::MediaSinkHandler2<Flow>;

// Bit for the payload that ends a unit. In the cases below, a payload without it is passed on but
// adds no frame.
constexpr uint8_t kLastFragment = 1;
// Bit for the payload that starts a key frame. It can share one payload with kLastFragment, as the
// 40 ms packet further down does with both bits set.
constexpr uint8_t kKeyFrameStart = 4;

// Builds one payload whose RTP time stamp follows from its media time: whole milliseconds times
// 90, so 40000 µs gives 40 * 90 = 3600. Fractions of a millisecond are dropped, so 2000001 µs and
// 2000000 µs share an RTP time stamp and differ in media time alone.
std::shared_ptr<Payload> VideoFrameCountingFilterPacket(int64_t mediaMicroseconds, uint8_t fragMarker,
                                                        uint64_t ssrc = 3000000000u, MediaType type = MediaType::kRtp) {
    pipeline::PayloadBuilder builder;
    // The identifier carries the SSRC in its low 32 bits and a fixed 5 above them, so an ssrc
    // wider than 32 bits would change the upper half as well.
    builder.WithMediaType(type)
        .WithTimeStamp(std::chrono::microseconds(mediaMicroseconds))
        .WithRtpTimeStamp(static_cast<uint64_t>(mediaMicroseconds / 1000) * 90)
        .WithFragMarker(fragMarker)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier((uint64_t{5} << 32) | ssrc));
    return builder.BuildPayloadWithMoving();
}

class VideoFrameCountingFilterTest : public testing::Test {
protected:
    // Returns the integer points of one series in the order they are visited. A failed lookup also
    // gives an empty vector, so an empty result cannot tell a series that does not exist from one
    // without points. The "video/" prefix has to match the name handed to builders_ below.
    std::vector<int64_t> Values(const std::string& ssrc, const std::string& name) const {
        std::shared_ptr<statistics::ITimeSeries> series;
        std::vector<int64_t> values;
        if (registry_->TryGetTimeSeries(statistics::TimeSeriesLookupKey("video/" + ssrc, name), &series)) {
            series->VisitPoints(
                [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                    values.push_back(point.GetValue().GetInteger());
                },
                statistics::StatisticsVisitOptions());
        }
        return values;
    }

    // The filter factory and the point factory share clock_, so a single Advance moves the time
    // seen by both.
    FrameCountingFilterFactory Factory() const {
        return FrameCountingFilterFactory(clock_, std::make_shared<const pipeline::FrameTrackingUtilities>(
                                                      std::make_shared<const statistics::PointFactory>(clock_)));
    }

    // Sends the packets through the filter one by one and returns how often the sink was called.
    // The comparison is between shared pointers, so the sink must receive the very object that
    // went in and not an equal copy.
    size_t Pass(const std::shared_ptr<pipeline::IPayloadFilter2<Flow>>& filter,
                const std::vector<std::shared_ptr<Payload>>& packets) {
        size_t passed = 0;
        for (const auto& packet : packets) {
            filter->ApplyFilter(packet, Sink([&](const std::shared_ptr<Payload>& out) {
                                    EXPECT_EQ(out, packet);
                                    ++passed;
                                }));
        }
        return passed;
    }

    // The order of these members matters: registry_ is initialised from services_, and builders_
    // from clock_ and registry_. Members are initialised in declaration order, so moving one above
    // what it uses would read an object not yet constructed.
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "video");
};

// Each case gives media times and fragment bits, and the count they must lead to. In the jump-back
// case 5 s and 0 are new, the second 5 s is still known because the step back removed nothing, and
// 1 µs is new, which makes 3.
TEST_F(VideoFrameCountingFilterTest, CountsEachFrameOnceWithinTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, uint8_t>> packets;  // media time in µs, fragment marker
        uint64_t frames;
    };
    const std::vector<Case> cases = {
        {"units of one frame count once", {{0, kLastFragment}, {0, 0}, {0, kLastFragment}, {33000, kLastFragment}}, 2},
        {"without the unit-end bit nothing counts", {{0, 0}, {33000, kKeyFrameStart}}, 0},
        {"exactly 2 s older stays known", {{0, kLastFragment}, {2000000, kLastFragment}, {0, kLastFragment}}, 2},
        {"2 s and 1 µs older is forgotten", {{0, kLastFragment}, {2000001, kLastFragment}, {0, kLastFragment}}, 3},
        {"after a jump back nothing is pruned",
         {{5000000, kLastFragment}, {0, kLastFragment}, {5000000, kLastFragment}, {1, kLastFragment}},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh filter per case keeps the count and the remembered times of one case out of the
        // next.
        const auto filter = Factory().CreateVideoFrameCountingFilter<Flow>(builders_);
        std::vector<std::shared_ptr<Payload>> packets;
        for (const auto& packet : c.packets) {
            packets.push_back(VideoFrameCountingFilterPacket(packet.first, packet.second));
        }
        // Counting must not drop anything: payloads that add no frame, such as repeats, still
        // reach the sink.
        EXPECT_EQ(Pass(filter, packets), packets.size());
        // The cast is unchecked and relies on the factory creating exactly this filter type for
        // Flow.
        EXPECT_EQ(static_cast<VideoFrameCountingFilter<Flow>&>(*filter).GetNumberOfVideoFrames(), c.frames);
    }
}

TEST_F(VideoFrameCountingFilterTest, MediaTimeRunningBackwardsCannotGrowTheWindow) {
    const auto filter = Factory().CreateVideoFrameCountingFilter<Flow>(builders_);
    std::vector<std::shared_ptr<Payload>> packets;
    // The times fall from 10 s to 9.001 s in steps of 1 ms. They span less than the 2 s window, so
    // age alone would remove none of them and only the size limit can keep the window small.
    for (int64_t n = 0; n < 1000; ++n) {
        packets.push_back(VideoFrameCountingFilterPacket(10000000 - n * 1000, kLastFragment));
    }
    Pass(filter, packets);
    std::ostringstream printed;
    filter->Print(&printed);
    // All 1000 frames are counted although the window holds fewer. The closing bracket in the
    // expected text stops a longer number that merely begins with the limit from matching.
    EXPECT_NE(printed.str().find("numberOfVideoFrames=1000, mediaTimeStampsSize=" +
                                 std::to_string(VideoFrameCountingFilter<Flow>::kMaximumRecentFrames) + "]"),
              std::string::npos)
        << printed.str();
}

TEST_F(VideoFrameCountingFilterTest, RecordsTheSeriesUnderTheFirstSsrc) {
    {
        // The two filters are chained below: the sink of the first feeds the second. Both use
        // builders_, so their series end up in the same registry.
        const auto frames = Factory().CreateVideoFrameCountingFilter<pipeline::PayloadContainer&&>(builders_);
        const auto keyFrames = Factory().CreateVideoKeyFrameCountingFilter<pipeline::PayloadContainer&&>(builders_);
        // The sums below add 20000 for 20 ms, so they count on a system clock that ticks in
        // microseconds.
        const int64_t start = clock_->GetSystemClockTimePoint().time_since_epoch().count();
        const std::vector<std::shared_ptr<Payload>> packets = {
            VideoFrameCountingFilterPacket(0, kKeyFrameStart), VideoFrameCountingFilterPacket(0, kLastFragment),
            VideoFrameCountingFilterPacket(40000, kKeyFrameStart | kLastFragment, 7),
            VideoFrameCountingFilterPacket(80000, kLastFragment, 3000000000u, MediaType::kSrtp),
            VideoFrameCountingFilterPacket(80000, kLastFragment, 3000000000u, MediaType::kControl)};
        size_t passed = 0;
        for (const auto& packet : packets) {
            // The clock moves before each packet, so the five are handled at 10, 20, 30, 40 and 50
            // ms after start. The first frame is complete with the second packet, at 20 ms, and
            // the last one with the third, at 30 ms.
            clock_->Advance(std::chrono::milliseconds(10));
            frames->ApplyFilter(
                pipeline::PayloadContainer(packet),
                pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>([&](pipeline::PayloadContainer&& c) {
                    // The container is move-only in this flow, so it is handed on rather than
                    // shared. passed grows only when a payload has gone through both filters.
                    keyFrames->ApplyFilter(std::move(c), pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>(
                                                             [&](pipeline::PayloadContainer&&) { ++passed; }));
                }));
        }
        EXPECT_EQ(passed, packets.size());
        // Two frames and two key frames, all under the first SSRC; SRTP and control count nothing.
        EXPECT_EQ(Values("3000000000", "FrameCount").back(), 2);
        // The key frames come from the first and third packets, the two that carry kKeyFrameStart.
        EXPECT_EQ(Values("3000000000", "KeyFrameCount").back(), 2);
        EXPECT_EQ(Values("3000000000", "TimeOfFirstFrame").back(), start + 20000);
        EXPECT_EQ(Values("3000000000", "TimeOfLastFrame").back(), start + 30000);
        // The last recorded value belongs to the third packet, at 40 ms. The SRTP packet at 80 ms
        // would have given 80 * 90.
        EXPECT_EQ(Values("3000000000", "RtpTimestamp").back(), 40 * 90);
        // The third packet carries SSRC 7, yet no series is opened for it.
        EXPECT_TRUE(Values("7", "FrameCount").empty());
    }
    // The filters were destroyed at the end of the scope above while registry_ and builders_ live
    // on, so these lookups show that the registry no longer holds the points.
    EXPECT_TRUE(Values("3000000000", "FrameCount").empty());
    EXPECT_TRUE(Values("3000000000", "TimeOfFirstFrame").empty());
    EXPECT_TRUE(Values("3000000000", "KeyFrameCount").empty());
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
