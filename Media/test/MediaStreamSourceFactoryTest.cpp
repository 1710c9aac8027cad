/*
 * Drives a media source made from a stream subscription and looks at what reaches a render device
 * attached to it. The fixture builds the chain from a session description: origin, subscription,
 * source. Tests then publish RTP messages or mute states on the origin and read the payloads the
 * recording device has kept. The kind of the media section decides the path: audio, video, text
 * and message sections are decoded, an application section is passed on as received. Requests
 * travel the other way, from the source's controls back to an observer on the origin.
 */
#include "CommonTest/FailureOf.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaStreamSourceFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamMuteState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;

// Keeps the payload pointers themselves rather than copies, so a test can tell a payload passed
// through untouched (same pointer) from one built anew. State and controls are null, as a recorder
// has none to offer.
class RecordingRenderDevice final : public IRenderDevice {
public:
    void Render(const std::shared_ptr<Payload>& payload) override { rendered.push_back(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<std::shared_ptr<Payload>> rendered;
};

// An RTP message as the transport hands it on: a 12-byte header, then the body, in an IBuffer or a
// Buffer2.
std::shared_ptr<Payload> RtpMessage(uint8_t payloadType, uint64_t sequenceNumber, const std::vector<uint8_t>& body,
                                    bool asBuffer2 = false) {
    // Version 2 with no padding, extension or contributing sources, then the payload type with the
    // marker bit clear. The sequence number fills just the low byte here, so values above 255
    // would differ from the one given to the builder. The time stamp is 1 and the last four bytes
    // are the SSRC, 0x04D2 = 1234, the same as in Section.
    std::vector<uint8_t> bytes = {0x80, payloadType, 0,   static_cast<uint8_t>(sequenceNumber), 0, 0, 0, 1, 0,
                                  0,    4,           0xD2};
    bytes.insert(bytes.end(), body.begin(), body.end());
    pipeline::rtp::RtpPayloadInfo info;
    info.type = payloadType;
    // Tells where the body starts; it has to match the twelve bytes written above, or decoded
    // payloads would begin at the wrong byte.
    info.headerSize = 12;
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kRtp)
        .WithMediaProtocol(MediaProtocol::kTavrin)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(1)
        .WithPayloadInfo(pipeline::PayloadInfo(info, MediaType::kRtp));
    const auto buffers = std::make_shared<const memory::BufferFactory>();
    auto buffer = buffers->CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    if (asBuffer2) {
        builder.WithMediaData(buffer->AsBuffer2(buffers, false));
    } else {
        builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer));
    }
    return builder.BuildPayload();
}

// Copies the media data out byte by byte through the payload's own accessor, so the comparison
// works alike for messages built on either buffer kind.
std::vector<uint8_t> BytesOf(const Payload& payload) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < payload.GetMediaData()->GetSize(); ++i) {
        bytes.push_back(payload.GetMediaData()->GetUInt8(i));
    }
    return bytes;
}

class MediaStreamSourceFactoryTest : public testing::Test {
protected:
    // Holds the whole chain, so origin, subscription and source live as long as the test uses
    // them. The default initializer gives each Subscribed a recording device of its own, which
    // keeps counts from one loop round out of the next.
    struct Subscribed {
        std::shared_ptr<webrtc::IStreamOrigin> origin;
        std::shared_ptr<webrtc::IStreamSubscription> subscription;
        std::shared_ptr<IMediaSource> source;
        std::shared_ptr<RecordingRenderDevice> device = std::make_shared<RecordingRenderDevice>();
    };

    // Each step needs the one before: the origin comes from the parsed description, the
    // subscription from the origin, the source from the subscription. The device is not attached
    // here, which lets a test publish before attaching.
    Subscribed Subscribe(const std::string& section) {
        Subscribed s;
        s.origin = services_.streamFactory->CreateStreamOrigin(
            services_.Read(webrtc::test::StreamTestServices::SessionLines() + section));
        s.subscription = services_.streamFactory->CreateStreamSubscription(s.origin);
        s.source = factory_.CreateSource(s.subscription);
        return s;
    }

    // The payload types are the same for each kind: 96 is H264, 97 red and 98 ulpfec. An "audio"
    // section thus carries H264 too, which shows that the media type comes from the section and
    // the protocol from the rtpmap line.
    static std::string Section(const std::string& kind) {
        return "m=" + kind +
               " 9 UDP/TLS/RTP/SAVPF 96 97 98\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\na=rtpmap:97 red/90000\n"
               "a=rtpmap:98 ulpfec/90000\na=ssrc:1234 cname:source-test\n";
    }

    // Must stay ahead of events_ and factory_, and logger_ ahead of factory_: members are
    // initialized in the order they are declared, and the later ones take pointers out of the
    // earlier ones.
    webrtc::test::StreamTestServices services_;
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("SourceTest", boost::none, false);
    const std::shared_ptr<event::EventHandlerFactory> events_ =
        std::make_shared<event::EventHandlerFactory>(services_.disposableFactory);
    const MediaStreamSourceFactory factory_{
        services_.disposableFactory,
        std::make_shared<memory::BufferFactory>(),
        events_,
        std::make_shared<environment::TimeProvider>(),
        std::make_shared<pipeline::PayloadFactory>(),
        std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
        std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_),
        logger_};
};

TEST_F(MediaStreamSourceFactoryTest, RtpMessagesReachTheAttachedDeviceDecodedAsTheSectionsKind) {
    const std::vector<std::pair<const char*, MediaType>> kinds = {{"audio", MediaType::kAudio},
                                                                  {"video", MediaType::kVideo},
                                                                  {"text", MediaType::kText},
                                                                  {"message", MediaType::kMessage}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.first);
        const auto s = Subscribe(Section(kind.first));
        s.origin->PublishRtpMessage(RtpMessage(96, 1, {0xAA}));  // nothing attached yet: dropped
        s.source->Attach(s.device);
        s.origin->PublishRtpMessage(RtpMessage(96, 2, {0x01, 0x02}));
        // The same path with the message in a Buffer2; the result must not depend on the buffer
        // kind.
        s.origin->PublishRtpMessage(RtpMessage(96, 3, {0x03}, true));
        const auto red = RtpMessage(97, 4, {0x04});
        s.origin->PublishRtpMessage(red);
        const auto fec = RtpMessage(98, 5, {0x05});
        s.origin->PublishRtpMessage(fec);

        // Five messages were published and the one sent before Attach is gone, which leaves four.
        // An ASSERT is used because the lines below index into the vector.
        ASSERT_EQ(s.device->rendered.size(), 4u);
        for (size_t i = 0; i < 2; ++i) {
            const auto& decoded = *s.device->rendered[i];
            // Sequence number 1 went to nobody, so index 0 holds number 2 and index 1 holds number
            // 3.
            EXPECT_EQ(decoded.GetSequenceNumber(), i + 2);
            EXPECT_EQ(decoded.GetMediaType(), kind.second);
            EXPECT_EQ(decoded.GetMediaProtocol(), MediaProtocol::kH264);
            EXPECT_EQ(decoded.GetDuration(), std::chrono::microseconds(0));
            // The RTP payload info of the message is not carried over to the decoded payload,
            // whose bytes no longer include the header.
            EXPECT_EQ(decoded.GetPayloadInfo().GetMediaType(), MediaType::kUndefined);
        }
        EXPECT_EQ(BytesOf(*s.device->rendered[0]), (std::vector<uint8_t>{0x01, 0x02}));
        EXPECT_EQ(BytesOf(*s.device->rendered[1]), (std::vector<uint8_t>{0x03}));
        // The redundancy formats are not decoded.
        EXPECT_EQ(s.device->rendered[2], red);
        // Compares pointers: the device gets the very object that was published, RTP header
        // included.
        EXPECT_EQ(s.device->rendered[3], fec);
    }
}

TEST_F(MediaStreamSourceFactoryTest, OnTheRtpPathMuteBecomesAControlPayloadAndRecoveringAsksForAKeyFrame) {
    const auto s = Subscribe(Section("video"));
    std::vector<protocol::rtcp::KeyFrameRequest> requests;
    const auto registration =
        s.origin->RegisterKeyFrameRequestObserver([&requests](const protocol::rtcp::KeyFrameRequest& request) {
            requests.push_back(request);
            return true;
        });
    s.source->Attach(s.device);

    // No RTP message has been published, so the one payload counted next can come only from the
    // mute state.
    s.origin->SetMuteState(webrtc::StreamMuteState::kMuted);
    ASSERT_EQ(s.device->rendered.size(), 1u);
    EXPECT_EQ(s.device->rendered[0]->GetMediaType(), MediaType::kControl);
    EXPECT_EQ(s.device->rendered[0]->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
              pipeline::control::ControlPayloadType::kSetMute);

    // The request names SSRC 1234. With no message received in this test, that number has to come
    // from the a=ssrc line of the section.
    s.source->GetControls()->RecoverSignal();
    EXPECT_EQ(requests, (std::vector<protocol::rtcp::KeyFrameRequest>{{boost::none, 1234}}));
}

TEST_F(MediaStreamSourceFactoryTest, ApplicationMediaIsRenderedAsReceivedWithoutControls) {
    // There is no a=ssrc line here, and the section's kind takes it off the decoding path although
    // payload type 96 is still mapped to H264.
    const auto s = Subscribe("m=application 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\n");
    int requests = 0;
    const auto registration =
        s.origin->RegisterKeyFrameRequestObserver([&requests](const protocol::rtcp::KeyFrameRequest&) {
            ++requests;
            return true;
        });
    s.source->Attach(s.device);

    const auto message = RtpMessage(96, 1, {0x01});
    s.origin->PublishRtpMessage(message);
    s.origin->SetMuteState(webrtc::StreamMuteState::kMuted);
    // GetControls must still return something that can be called; the call then has no effect, as
    // the request count of 0 below shows.
    s.source->GetControls()->RecoverSignal();

    // One payload in all: the message itself, with no control payload for the mute.
    ASSERT_EQ(s.device->rendered.size(), 1u);
    EXPECT_EQ(s.device->rendered[0], message);
    EXPECT_EQ(requests, 0);
}

TEST_F(MediaStreamSourceFactoryTest, NothingIsRenderedAfterTheSubscriptionCloses) {
    auto s = Subscribe(Section("audio"));
    s.source->Attach(s.device);
    s.origin->PublishRtpMessage(RtpMessage(96, 1, {0x01}));
    // Proves that the path worked before the close; without it, a source that renders nothing
    // could pass the final check as far as the second message goes.
    ASSERT_EQ(s.device->rendered.size(), 1u);

    // Closes the subscription while the origin stays in use, so the second message is published
    // but finds no way to the device.
    s.subscription->Close();
    s.origin->PublishRtpMessage(RtpMessage(96, 2, {0x02}));
    EXPECT_EQ(s.device->rendered.size(), 1u);
}

TEST_F(MediaStreamSourceFactoryTest, ADescriptionWithoutMediaSectionIsRefused) {
    const auto origin = services_.streamFactory->CreateStreamOrigin(services_.NoMediaSdp());
    const auto subscription = services_.streamFactory->CreateStreamSubscription(origin);
    // Only CreateSource runs inside the lambda. A failure while making the origin or the
    // subscription would therefore not be mistaken for the refusal expected here.
    const std::string failure = tavrin::test::FailureOf([&] { factory_.CreateSource(subscription); });
    EXPECT_NE(failure.find(": Subscription needs one media track"), std::string::npos) << failure;
}

}  // namespace
}  // namespace media
}  // namespace tavrin
