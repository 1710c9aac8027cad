/*
 * Runs two filters on short sequences of payloads and compares the order of what comes out. One
 * announces the last packet of a segment on a subject before it passes the payload on; the other
 * puts a key frame request in front of a video payload when enough time has gone by since the last
 * request. Both tests write events into one ordered record, so a wrong order fails as surely as a
 * missing event. The second one moves a settable clock by hand and needs no waiting.
 */
#include "Media/Playback/LastPacketInSegmentReportingFilter.h"
#include "RequestKeyFrameGeneratorFilter.h"

#include "CommonTest/SettableTimeProvider.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::ExtendedMediaMarker;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::control::ControlPayloadType;

// The extended marker is taken as a number so that combined values such as 3 = 1 | 2 can be given.
// No media data is set, as the tests look at the fields alone. The identifier 11 is the one that
// the key frame test expects to find again in the generated requests.
std::shared_ptr<Payload> Make(MediaType type, uint64_t sequenceNumber, uint8_t extendedMarker = 0) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264)
        .WithSequenceNumber(sequenceNumber)
        .WithExtendedMarker(static_cast<ExtendedMediaMarker>(extendedMarker))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(11))
        .BuildPayload();
}

// Marker 2 is not reported, but 3 is, because it contains bit 1: the filter must test the bit and
// not compare the whole value. The control payload has that bit too and still goes unreported,
// while audio with it is reported. Each payload passes on, reported or not.
TEST(SegmentAndKeyFrameFiltersTest, LastPacketsOfSegmentsArePublishedBeforeTheyPass) {
    const auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
    const auto observableFactory = std::make_shared<const observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory), disposableFactory);
    LastPacketInSegmentReportingFilter filter(observableFactory,
                                              std::make_shared<logging::Logger>("SegmentTest", boost::none, false));
    EXPECT_EQ(pipeline::test::Printed(filter), "LastPacketInSegmentReportingFilter[]");
    // Subscriber and sink write into this one list, which is what makes "reported 2" before
    // "passed 2" checkable.
    std::vector<std::string> events;
    const auto label = [](const char* what, const Payload& payload) {
        return std::string(what) + std::to_string(payload.GetSequenceNumber());
    };
    const auto subscription = filter.GetLastPacketInSegmentSubject()->Subscribe(
        LastPacketInSegmentReportingFilter::PayloadSubject::SubscriberType(
            [&](const std::shared_ptr<Payload>& payload) { events.push_back(label("reported ", *payload)); }));
    const pipeline::SharedPayloadSinkHandler sink(
        [&](pipeline::SharedPayloadFlow payload) { events.push_back(label("passed ", *payload)); });
    for (const auto& payload : {Make(MediaType::kVideo, 1, 2), Make(MediaType::kVideo, 2, 3),
                                Make(MediaType::kControl, 3, 1), Make(MediaType::kAudio, 4, 1)}) {
        filter.ApplyFilter(payload, sink);
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{"passed 1", "reported 2", "passed 2", "passed 3", "reported 4", "passed 4"}));
    std::vector<uint64_t> late;
    // No payload is filtered after this point, so the 4 can come only from the subscription
    // itself.
    const auto lateSubscription = filter.GetLastPacketInSegmentSubject()->Subscribe(
        LastPacketInSegmentReportingFilter::PayloadSubject::SubscriberType(
            [&](const std::shared_ptr<Payload>& payload) { late.push_back(payload->GetSequenceNumber()); }));
    EXPECT_EQ(late, std::vector<uint64_t>{4}) << "a later subscriber first receives the last one reported";
}

// The first video payload gets a request at once. The second comes at 1000000 us, too early for
// another. The incoming request is swallowed and leaves no K, whereas the other control payload
// passes as c. At 2000000 us the period is just over, but audio triggers nothing; the next video
// payload does, and the one behind it at the same time does not.
TEST(SegmentAndKeyFrameFiltersTest, KeyFrameRequestsComeAtMostOncePerPeriod) {
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto controlPacketFactory = std::make_shared<pipeline::ControlPacketFactory>(
        std::make_shared<memory::BufferFactory>(), std::make_shared<pipeline::PayloadFactory>(), clock);
    RequestKeyFrameGeneratorFilter filter(std::chrono::microseconds(2000000), controlPacketFactory, clock);
    std::string out;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow payload) {
        if (payload->GetMediaType() != MediaType::kControl) {
            out += payload->GetMediaType() == MediaType::kVideo ? "v" : "a";
            return;
        }
        const auto type = payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType();
        out += type == ControlPayloadType::kRequestKeyFrame ? "K" : "c";
        // Reads as: if this is a key frame request, its identifier must be that of the video
        // payloads, so that it asks the right source.
        EXPECT_TRUE(type != ControlPayloadType::kRequestKeyFrame ||
                    payload->GetPayloadIdentifier() == pipeline::PayloadIdentifier(11));
    });
    // The clock moves after the payload is filtered, so the second argument is the time until the
    // next step: 1000000 + 999999 + 1 reaches exactly the period of 2000000.
    const auto step = [&](const std::shared_ptr<Payload>& payload, int64_t advance) {
        filter.ApplyFilter(payload, sink);
        clock->Advance(std::chrono::microseconds(advance));
    };
    step(Make(MediaType::kVideo, 1), 1000000);
    step(Make(MediaType::kVideo, 2), 999999);
    step(pipeline::test::MakeControl(3, ControlPayloadType::kRequestKeyFrame), 0);
    step(pipeline::test::MakeControl(4), 0);
    step(Make(MediaType::kAudio, 5), 1);
    step(Make(MediaType::kAudio, 6), 0);
    step(Make(MediaType::kVideo, 7), 0);
    step(Make(MediaType::kVideo, 8), 0);
    EXPECT_EQ(out,
              "Kvvcaa"
              "Kvv");
    // The last request was made in the step for payload 7 and the clock has not moved since, so
    // the current time is also the time printed.
    EXPECT_EQ(pipeline::test::Printed(filter),
              "RenderDeviceSinkFilter[period: 2000000us, last: " +
                  std::to_string(clock->GetSteadyClockTimePoint().time_since_epoch().count()) + "us]");
}

}  // namespace
}  // namespace media
}  // namespace tavrin
