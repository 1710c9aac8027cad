// Audio frames counted per RTP payload into "FrameCount" under the first frame's SSRC, each
// frame's RTP time stamp recorded with the wall-clock time it passed, other payloads passed
// uncounted, both filter forms, and the series gone with the filter.
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/PayloadBuilder.h"
#include "Rtp/AudioFrameCountingFilter.h"
#include "Rtp/FrameCountingFilterFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using AudioFrameCountingFilterPayloadForm = AudioFrameCountingFilter<const std::shared_ptr<pipeline::Payload>&>;
using AudioFrameCountingFilterContainerForm = AudioFrameCountingFilter<pipeline::PayloadContainer&&>;

// Builds a payload without media data, since the tests here need just its type, time stamp and
// identifier. The type goes into both the payload and its info, so the two agree. The SSRC must
// stay below 2^32 or it would run into the upper half of the identifier.
std::shared_ptr<pipeline::Payload> Frame(uint64_t rtpTimeStamp, uint64_t ssrc = 4000000000u,
                                         pipeline::MediaType type = pipeline::MediaType::kRtp) {
    pipeline::PayloadBuilder builder;
    // The identifier holds 3 above the 32 bits of the SSRC. For SSRC 7 it is 3 * 2^32 + 7 =
    // 12884901895, yet the tests look for the series under "7", so the upper half must not reach
    // the series name.
    builder.WithMediaType(type)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier((uint64_t{3} << 32) | ssrc))
        .WithPayloadInfo(pipeline::PayloadInfo(pipeline::rtp::RtpPayloadInfo(), type));
    return builder.BuildPayloadWithMoving();
}

class AudioFrameCountingFilterTest : public ::testing::Test {
protected:
    // A plain copy of one point, so that assertions need no hold on the series once Points has
    // returned.
    struct Sample {
        int64_t value;
        int64_t endMicroseconds;
    };

    // An empty result means either no such series or a series without points, so callers check for
    // emptiness before calling back(). The "audio/" prefix has to match the one given to
    // builders_; if they differed, the checks for a missing series would pass for the wrong
    // reason.
    std::vector<Sample> Points(const std::string& ssrc, const std::string& name) const {
        std::shared_ptr<statistics::ITimeSeries> series;
        std::vector<Sample> points;
        if (!registry_->TryGetTimeSeries(statistics::TimeSeriesLookupKey("audio/" + ssrc, name), &series)) {
            return points;
        }
        // The visitor appends to a local by reference, so this relies on VisitPoints finishing its
        // calls before it returns. Callers read back() as the newest point, which also relies on a
        // visit from oldest to newest.
        series->VisitPoints(
            [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                points.push_back(
                    {point.GetValue().GetInteger(), std::chrono::duration_cast<std::chrono::microseconds>(
                                                        point.GetTimeInterval().GetEndTime().time_since_epoch())
                                                        .count()});
            },
            statistics::StatisticsVisitOptions());
        return points;
    }

    // The flow type picks the filter form: a payload by const reference or a container by rvalue.
    // Each call gives a new filter with its own count.
    template <typename Flow>
    std::shared_ptr<pipeline::IPayloadFilter2<Flow>> Make() const {
        // The factory is a temporary and is gone when the filter is used. The filter and its
        // points take time from the same clock_ that the tests advance.
        return FrameCountingFilterFactory(clock_, std::make_shared<const pipeline::FrameTrackingUtilities>(
                                                      std::make_shared<const statistics::PointFactory>(clock_)))
            .CreateAudioFrameCountingFilter<Flow>(builders_);
    }

    // Members are initialized in the order they are declared: registry_ takes its factories from
    // services_, and builders_ takes clock_ and registry_, so this order has to stay.
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    // The tests read the series right after ApplyFilter without waiting, which is why the registry
    // gets a calling-thread dispatcher.
    std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "audio");
};

TEST_F(AudioFrameCountingFilterTest, CountsRtpFramesAndRecordsTheirTimeStamps) {
    {
        // The filter lives in its own block so that it is destroyed before the last two checks,
        // while the registry is still there to be asked.
        const auto filter = Make<AudioFrameCountingFilterPayloadForm::FlowType>();
        std::vector<std::shared_ptr<pipeline::Payload>> passed;
        const auto sink = [&](const std::shared_ptr<pipeline::Payload>& p) { passed.push_back(p); };
        // This payload goes first and carries the other SSRC, 4000000000. If it counted, it would
        // name the series; the lookup under that SSRC further down shows that it did not.
        const auto srtp = Frame(1, 4000000000u, pipeline::MediaType::kSrtp);
        filter->ApplyFilter(srtp, sink);
        EXPECT_TRUE(Points("7", "FrameCount").empty()) << "no series before the first RTP frame";
        filter->ApplyFilter(Frame(960, 7), sink);
        // The clock moves between frames, so the three points end at 0, 20 and 40 ms after the
        // start and the last can be told from the others.
        clock_->Advance(std::chrono::milliseconds(20));
        filter->ApplyFilter(Frame(1920), sink);
        clock_->Advance(std::chrono::milliseconds(20));
        filter->ApplyFilter(Frame(2880, 7), sink);

        // One SRTP payload and three RTP frames: not being counted does not stop a payload.
        ASSERT_EQ(passed.size(), 4u);
        EXPECT_EQ(passed[0], srtp);
        const auto counts = Points("7", "FrameCount");
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back().value, 3) << "another SSRC counts into the first one's series";
        EXPECT_TRUE(Points("4000000000", "FrameCount").empty());
        const auto stamps = Points("7", "RtpTimestamp");
        ASSERT_FALSE(stamps.empty());
        // The series holds the frame's own stamp, not a running total, which would be 960 + 1920 +
        // 2880 = 5760.
        EXPECT_EQ(stamps.back().value, 2880);
        // The first number is the clock's start in microseconds; two advances of 20 ms add 40000.
        EXPECT_EQ(stamps.back().endMicroseconds, 1600000000000000 + 40000) << "the wall clock of the frame";

        std::ostringstream printed;
        filter->Print(&printed);
        std::ostringstream expected;
        // The text contains the filter's address, whose printed form depends on the platform, so
        // the expected text is written through a stream as well. The count is 3 because the SRTP
        // payload is left out.
        expected << "AudioFrameCountingFilter[this=" << static_cast<const void*>(filter.get())
                 << ", numberOfAudioFrames=3]";
        EXPECT_EQ(printed.str(), expected.str());
    }
    EXPECT_TRUE(Points("7", "FrameCount").empty()) << "the series go with the filter";
    EXPECT_TRUE(Points("7", "RtpTimestamp").empty());
}

TEST_F(AudioFrameCountingFilterTest, ContainersMoveOnWithTheirAssemblyLine) {
    const auto filter = Make<AudioFrameCountingFilterContainerForm::FlowType>();
    const auto frame = Frame(160, 9);
    // Both payloads in the container have SSRC 9, but just the RTP frame adds to the count, so the
    // value expected below is 1.
    const auto assemblyLine = Frame(0, 9, pipeline::MediaType::kSrtp);
    std::vector<pipeline::PayloadContainer> out;
    // The container is handed over as an rvalue and the sink moves it on into out. The test keeps
    // its own pointers to both payloads, so it can check that the same objects came through.
    filter->ApplyFilter(pipeline::PayloadContainer(frame, assemblyLine),
                        [&out](pipeline::PayloadContainer&& c) { out.push_back(std::move(c)); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload, frame);
    EXPECT_EQ(out[0].assemblyLinePayload, assemblyLine);
    ASSERT_FALSE(Points("9", "FrameCount").empty());
    EXPECT_EQ(Points("9", "FrameCount").back().value, 1);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
