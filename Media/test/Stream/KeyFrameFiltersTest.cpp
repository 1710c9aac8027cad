/*
 * Tests two filters that together turn missing key frames into key frame requests. The first puts
 * a control payload in front of video that comes too long after the last key frame; the second
 * turns such a control payload into a request on a stream subscription and passes the payload on.
 * The tests feed hand-made payloads straight into the filters and collect what the callback gets.
 * Time is the payloads' own time stamps, so no test waits or moves a clock.
 */
#include "Media/Stream/PayloadControlKeyFrameFilter.h"
#include "Media/Stream/RequiresKeyFrameGeneratorFilter.h"

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"

#include "CommonTest/SettableTimeProvider.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace {

using pipeline::control::ControlPayloadType;
using std::chrono::microseconds;

// The time stamp is in microseconds. Payloads share identifier 77 unless told otherwise, which
// lets a test check that a generated control payload carries its video's identifier.
std::shared_ptr<pipeline::Payload> Video(int64_t timeStamp, bool keyFrame, uint64_t identifier = 77) {
    pipeline::video::VideoPayloadInfo info;
    info.marker = keyFrame ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone;
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264)
        .WithTimeStamp(microseconds(timeStamp))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(identifier))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// Sets no identifier, as the tests do not look at one on audio.
std::shared_ptr<pipeline::Payload> Audio(int64_t timeStamp) {
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kAudio)
        .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
        .WithTimeStamp(microseconds(timeStamp))
        .BuildPayload();
}

// "V" video, "K" key frame, "A" audio, "R" requires-key-frame control payload, "Q" request-key-frame.
std::string Kinds(const std::vector<std::shared_ptr<pipeline::Payload>>& payloads) {
    // One letter per payload, in order, so a whole output compares as a short string: a control
    // payload followed by the frame it announces reads "RV".
    std::string kinds;
    for (const auto& payload : payloads) {
        if (payload->GetMediaType() == pipeline::MediaType::kControl) {
            // A control payload of another type becomes '?', which no expected string contains, so
            // it fails the comparison instead of passing unnoticed.
            const auto type = payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType();
            kinds += type == ControlPayloadType::kRequiresKeyFrame
                         ? 'R'
                         : (type == ControlPayloadType::kRequestKeyFrame ? 'Q' : '?');
        } else if (payload->GetMediaType() == pipeline::MediaType::kAudio) {
            kinds += 'A';
        } else {
            // Whatever is neither control nor audio is read as video here, so pass no other media
            // types.
            const bool key =
                payload->GetPayloadInfo().GetVideoInfo().marker == pipeline::video::VideoMediaMarker::kKeyFrame;
            kinds += key ? 'K' : 'V';
        }
    }
    return kinds;
}

class KeyFrameFiltersTest : public ::testing::Test {
protected:
    // Declared before the control packet factory because that member's initialiser uses it;
    // members are built in order of declaration.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_ =
        std::make_shared<pipeline::ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                         std::make_shared<pipeline::PayloadFactory>(), clock_);
};

// Overdue means more than the interval since the last key frame, or no key frame yet. The control
// payload is repeated for each such frame and not just once per gap.
TEST_F(KeyFrameFiltersTest, RequiresKeyFrameBeforeEachNonKeyFrameWhileKeyFramesAreOverdue) {
    struct Row {
        const char* name;
        std::vector<std::shared_ptr<pipeline::Payload>> inputs;
        std::string outputs;
    };
    // With an interval of 2000000 us, the first row ends exactly 2000000 after its key frame and
    // gets no control payload. The second goes one microsecond over, so two frames get an R, until
    // the key frame at 12080000 starts the interval anew and the frame 40000 later passes alone.
    // In the third, no key frame has come yet, so even the frame at time 0 gets an R.
    const std::vector<Row> rows = {
        {"within the interval after a key frame",
         {Video(10000000, true), Video(11000000, false), Video(12000000, false)},
         "KVV"},
        {"past the interval until the next key frame",
         {Video(10000000, true), Video(12000001, false), Video(12040000, false), Video(12080000, true),
          Video(12120000, false)},
         "KRVRVKV"},
        {"before any key frame; audio passes alone",
         {Video(0, false), Audio(10), Video(40000, false), Video(80000, true)},
         "RVARVK"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new filter per row, since it remembers the last key frame and would carry it into the
        // next row.
        RequiresKeyFrameGeneratorFilter filter(controlPacketFactory_, microseconds(2000000));
        std::vector<std::shared_ptr<pipeline::Payload>> outputs;
        for (const auto& input : row.inputs) {
            filter.ApplyFilter(
                input, [&outputs](const std::shared_ptr<pipeline::Payload>& payload) { outputs.push_back(payload); });
        }
        EXPECT_EQ(Kinds(outputs), row.outputs);
        // Stopping one short of the end keeps index + 1 in range, and writing it as a sum avoids
        // wrapping below zero when outputs is empty. The expected strings end in a frame, so no
        // control payload escapes the check.
        for (size_t index = 0; index + 1 < outputs.size(); ++index) {
            if (outputs[index]->GetMediaType() == pipeline::MediaType::kControl) {
                EXPECT_EQ(outputs[index]->GetPayloadIdentifier(), outputs[index + 1]->GetPayloadIdentifier());
            }
        }
    }
}

TEST_F(KeyFrameFiltersTest, RequiresKeyFrameGeneratorPrintsItsIntervalAndLastKeyFrame) {
    RequiresKeyFrameGeneratorFilter filter(controlPacketFactory_, microseconds(2000000));
    std::ostringstream before;
    filter.Print(&before);
    EXPECT_EQ(before.str(),
              "RequestKeyFrameFilter[ maxIntervalBetweenKeyFrames_=2000000us lastKeyFrameReceivedTimeStamp_=N/A]");
    // The output is dropped; the call is made to have the filter remember a key frame, which turns
    // N/A into the time stamp in the second print.
    filter.ApplyFilter(Video(10000000, true), [](const std::shared_ptr<pipeline::Payload>&) {});
    std::ostringstream after;
    filter.Print(&after);
    EXPECT_EQ(
        after.str(),
        "RequestKeyFrameFilter[ maxIntervalBetweenKeyFrames_=2000000us lastKeyFrameReceivedTimeStamp_=@10000000us]");
}

// The observer sits on the origin while the filter is given the subscription, so a recorded
// request has travelled from the subscription back to its origin.
TEST_F(KeyFrameFiltersTest, RequiresKeyFrameControlPayloadsBecomeKeyFrameRequestsOnTheSubscription) {
    webrtc::test::StreamTestServices streams;
    const auto origin = streams.streamFactory->CreateStreamOrigin(streams.AudioSdp(1234));
    std::vector<protocol::rtcp::KeyFrameRequest> requests;
    const auto registration =
        origin->RegisterKeyFrameRequestObserver([&requests](const protocol::rtcp::KeyFrameRequest& request) {
            requests.push_back(request);
            return true;
        });
    auto subscription = streams.streamFactory->CreateStreamSubscription(origin);

    struct Row {
        const char* name;
        boost::optional<uint32_t> ssrc;
        std::shared_ptr<pipeline::Payload> payload;
        boost::optional<uint32_t> requestedSsrc;
    };
    // The first identifier has low 32 bits of 0xFFFFFFFF, so getting 1234 shows that the filter's
    // own SSRC wins. Without one, the low 32 bits of the identifier are used: 0x100000005 gives 5.
    // A payload that already is a key frame request, or is video, causes no request.
    const std::vector<Row> rows = {
        {"requires key frame, SSRC of the filter", 1234u,
         controlPacketFactory_->CreatePacket(
             pipeline::control::ControlPayloadInfo(ControlPayloadType::kRequiresKeyFrame),
             pipeline::PayloadIdentifier(0x1FFFFFFFFull)),
         1234u},
        {"requires key frame, SSRC from the identifier", boost::none,
         controlPacketFactory_->CreatePacket(
             pipeline::control::ControlPayloadInfo(ControlPayloadType::kRequiresKeyFrame),
             pipeline::PayloadIdentifier(0x100000005ull)),
         5u},
        {"request key frame", 1234u,
         controlPacketFactory_->CreatePacket(
             pipeline::control::ControlPayloadInfo(ControlPayloadType::kRequestKeyFrame),
             pipeline::PayloadIdentifier(1)),
         boost::none},
        {"video", 1234u, Video(0, false), boost::none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The observer stays registered across the rows, so requests of the row before must go
        // first.
        requests.clear();
        PayloadControlKeyFrameFilter filter(subscription, row.ssrc);
        std::vector<std::shared_ptr<pipeline::Payload>> passed;
        filter.ApplyFilter(row.payload,
                           [&passed](const std::shared_ptr<pipeline::Payload>& payload) { passed.push_back(payload); });
        ASSERT_EQ(passed.size(), 1u);
        // Compares pointers: the very same payload has to come out, not an equal one.
        EXPECT_EQ(passed.front(), row.payload);
        if (row.requestedSsrc) {
            // ASSERT stops the test here, as front() on an empty vector would be undefined.
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests.front().MediaSsrc, *row.requestedSsrc);
            EXPECT_FALSE(requests.front().SenderSsrc.has_value());
        } else {
            EXPECT_TRUE(requests.empty());
        }
    }

    // Without its subscription the filter only passes payloads on.
    PayloadControlKeyFrameFilter filter(subscription, 1234u);
    // The filter was built while the subscription lived. Dropping the test's pointer ends the
    // subscription only if the filter does not own it, so this check also pins that the filter
    // must not keep it alive.
    subscription.reset();
    requests.clear();
    std::vector<std::shared_ptr<pipeline::Payload>> passed;
    // Reuses the payload that caused a request in the first row, so the missing request comes from
    // the missing subscription and not from the input.
    filter.ApplyFilter(rows.front().payload,
                       [&passed](const std::shared_ptr<pipeline::Payload>& payload) { passed.push_back(payload); });
    EXPECT_EQ(passed.size(), 1u);
    EXPECT_TRUE(requests.empty());
    std::ostringstream printed;
    filter.Print(&printed);
    EXPECT_EQ(printed.str(), "PayloadControlKeyFrameFilter[]");
}

}  // namespace
}  // namespace stream
}  // namespace media
}  // namespace tavrin
