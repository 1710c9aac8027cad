// The filters and wiring of the processed stream factory that chains end in: the FEC chain of an
// origin's encoded video, pipelines attached to an origin, the stream control payload adapter and the
// single filters.
#include "Media/ProcessedStreamFactory.h"

#include "Common/Memory/Buffer.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"
#include "Media/Video/DecoderOptions.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamMuteState.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;

// The factory hands out filters as a common base type, so the tests tell them apart by the text
// they print.
std::string Printed(const pipeline::ISharedPayloadFilter& filter) {
    std::ostringstream text;
    filter.Print(&text);
    return text.str();
}

// Keeps what is rendered into it.
class RecordingRenderDevice final : public IRenderDevice {
public:
    void Render(const std::shared_ptr<Payload>& payload) override { rendered.push_back(payload); }
    // There is no state and there are no controls to give, so this device serves only where
    // payloads are rendered and nothing else is asked of it.
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<std::shared_ptr<Payload>> rendered;
};

// Keeps the device it is attached to.
class RecordingMediaSource final : public IMediaSource {
public:
    // Held weakly on purpose of the tests: a strong pointer would keep the device alive and the
    // expiry checks after the origin's end could not succeed.
    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override { attached = renderDevice; }
    void Detach() override { attached.reset(); }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }

    std::weak_ptr<IRenderDevice> attached;
};

class ProcessedStreamChainsTest : public ::testing::Test {
protected:
    // The section is appended to the session lines as it stands, so it has to be a whole media
    // section with its own line ends.
    std::shared_ptr<webrtc::IStreamOrigin> Origin(const std::string& section) const {
        return services_.streams.streamFactory->CreateStreamOrigin(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + section));
    }
    // Carries a payload type and a sequence number but no media data. That is enough here, since
    // the tests compare the pointer and count arrivals.
    static std::shared_ptr<Payload> Rtp(uint8_t payloadType, uint64_t sequenceNumber) {
        pipeline::rtp::RtpPayloadInfo info;
        info.type = payloadType;
        return pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kRtp)
            .WithMediaProtocol(MediaProtocol::kVp8)
            .WithSequenceNumber(sequenceNumber)
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
            .BuildPayload();
    }

    media::test::TranscoderTestServices services_;
    // Refers to the pointer inside services_, which therefore has to be declared first.
    const std::shared_ptr<ProcessedStreamFactory>& factory_ = services_.processedStreams;
};

TEST_F(ProcessedStreamChainsTest, TheFecChainPreparesTheEncodedVideoOfTheFirstSectionAndProtectsIt) {
    const auto video = Origin(
        "m=video 9 UDP/TLS/RTP/SAVPF 100\nc=IN IP4 0.0.0.0\na=rtpmap:100 VP8/90000\n"
        "a=ssrc:10 cname:fec-test\n");
    // The filters are only created and printed here; no payload runs through them, so the test
    // pins the make-up and order of the chain and not its output.
    const auto filters = factory_->CreateFecEncoderFilters(protocol::rtp::fec::FecOptions(), video);
    std::vector<std::string> names;
    for (const auto& filter : filters) {
        names.push_back(Printed(*filter));
    }
    // The FEC encoder stands last. The stages for the sequence number extension and the send time
    // come before it, so the packets it protects already carry what they add.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_NE(names[0].find("FragmentMarkerGenerator"), std::string::npos) << names[0];
    EXPECT_NE(names[1].find("MediaDataBufferTypeEnsuringFilter"), std::string::npos) << names[1];
    EXPECT_NE(names[2].find("PayloadSequenceNumberToHeaderExtensionFilter"), std::string::npos) << names[2];
    // The last two names are compared whole, while the first three are searched for within a
    // longer text.
    EXPECT_EQ(names[3], "AbsoluteSendTimeStampingFilter");
    EXPECT_EQ(names[4], "FecEncoder");

    // A section without encoded video gets no FEC stage, with a warning.
    const auto audio = Origin(webrtc::test::StreamTestServices::AudioSection(11));
    // Has to exist before the call below, whose debug assertion it collects for the counts that
    // follow.
    tavrin::test::ExpectedDebugAssertions warnings;
    EXPECT_TRUE(factory_->CreateFecEncoderFilters(protocol::rtp::fec::FecOptions(), audio).empty());
    // The message is checked in two parts, which leaves open how the media between the brackets is
    // printed.
    EXPECT_EQ(warnings.CountContaining("Attempting to add FEC encoding filters for media ["), 1u);
    EXPECT_EQ(warnings.CountContaining("] without any encoded media types"), 1u);
}

TEST_F(ProcessedStreamChainsTest, AttachedPipelinesPublishMediaIntoTheOriginWhichKeepsTheirDevice) {
    auto origin = Origin(webrtc::test::StreamTestServices::AudioSection(12));
    const auto subscription = services_.streams.streamFactory->CreateStreamSubscription(origin);
    std::vector<std::shared_ptr<Payload>> published;
    // The handler writes into published. That vector is declared before the registration and so is
    // destroyed after it.
    const auto registration = subscription->RegisterRtpMessageHandler(
        [&published](const std::shared_ptr<Payload>& payload) {
            published.push_back(payload);
            return true;
        },
        "test");

    const auto source = std::make_shared<RecordingMediaSource>();
    // The result is kept as a weak pointer so that the test does not own the device. If the origin
    // did not hold it, it would be gone by the next line.
    std::weak_ptr<IRenderDevice> device = factory_->AttachMediaSourceAndPipelineToStream(
        source, services_.payloadPipelineFactory->CreatePayloadPipelineBuilder(), origin);
    ASSERT_FALSE(device.expired()) << "the origin keeps it";
    EXPECT_EQ(source->attached.lock(), device.lock());

    const auto media = Rtp(100, 5);
    // A media source would render in the same way. The payload runs through the pipeline into the
    // origin and from there to the handler of the subscription, all before the call returns.
    device.lock()->Render(media);
    // Control payloads stay in the pipeline.
    device.lock()->Render(pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kControl).BuildPayload());
    // Two payloads were rendered but one arrived, so the control payload was held back. The
    // arriving one is the same object, as this pipeline has no filters that would replace it.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published.front(), media);

    // Without a pipeline of its own the source still reaches the origin.
    const auto second = std::make_shared<RecordingMediaSource>();
    factory_->AttachMediaSourceToStream(second, origin);
    ASSERT_NE(second->attached.lock(), nullptr);
    // Both sources publish into one origin, so the count goes from 1 to 2.
    second->attached.lock()->Render(Rtp(100, 6));
    EXPECT_EQ(published.size(), 2u);

    // The last strong reference goes here. The subscription and both sources are still alive, so
    // the expiry checks also show that none of them keeps the origin or its devices.
    origin.reset();
    EXPECT_TRUE(device.expired());
    EXPECT_TRUE(second->attached.expired());
}

TEST_F(ProcessedStreamChainsTest, MuteChangesAndKeyFrameRequestsOfTheOriginBecomeControlPayloads) {
    auto origin = Origin(webrtc::test::StreamTestServices::AudioSection(13));
    const auto device = std::make_shared<RecordingRenderDevice>();
    // The test holds on to nothing of the adapter, and still the events below are rendered into
    // the device.
    factory_->CreateStreamControlPayloadAdapter(device, origin);

    origin->SetMuteState(webrtc::StreamMuteState::kMuted);
    origin->SetMuteState(webrtc::StreamMuteState::kUnmuted);
    const auto subscription = services_.streams.streamFactory->CreateStreamSubscription(origin);
    protocol::rtcp::KeyFrameRequest request;
    // A number that is easy to recognise, so that the check further down can tell the payload's
    // own identifier from the SSRC of the request.
    request.MediaSsrc = 42;
    subscription->PublishKeyFrameRequest(request);

    // Asserted and not just expected, since the loop below indexes the three entries.
    ASSERT_EQ(device->rendered.size(), 3u);
    // Where hasValue is false the value is never compared, so its false in the last row means
    // nothing.
    struct Expected {
        pipeline::control::ControlPayloadType type;
        bool hasValue;
        bool value;
    };
    const Expected expected[] = {{pipeline::control::ControlPayloadType::kSetMute, true, true},
                                 {pipeline::control::ControlPayloadType::kSetMute, true, false},
                                 {pipeline::control::ControlPayloadType::kRequestKeyFrame, false, false}};
    for (size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const auto& payload = *device->rendered[index];
        EXPECT_EQ(payload.GetMediaType(), pipeline::MediaType::kControl);
        EXPECT_EQ(payload.GetMediaProtocol(), MediaProtocol::kTavrin);
        // The numbers run 0, 1, 2 across mute changes and key frame requests, so both kinds of
        // event draw on one counter.
        EXPECT_EQ(payload.GetSequenceNumber(), index);
        EXPECT_NE(payload.GetPayloadIdentifier().GetValue(), 42u) << "not the request's SSRC";
        const auto& info = payload.GetPayloadInfo().GetControlInfo();
        EXPECT_EQ(info.GetControlPayloadType(), expected[index].type);
        // The presence of a value is settled first, and the boolean is read only where one is
        // expected.
        EXPECT_EQ(info.GetControlValueType() != pipeline::control::ControlValueType::kNone, expected[index].hasValue);
        if (expected[index].hasValue) {
            EXPECT_EQ(info.GetBooleanValue(), expected[index].value);
        }
    }

    // The origin holds the adapter; once it is gone nothing more is rendered.
    const std::weak_ptr<webrtc::IStreamOrigin> weakOrigin = origin;
    // The expiry check after this shows that the adapter, which the origin holds, does not hold
    // the origin in turn; such a circle would keep both alive.
    origin.reset();
    EXPECT_TRUE(weakOrigin.expired());
    // The subscription outlives the origin, and publishing on it then has to be harmless and leave
    // the count at 3.
    subscription->PublishKeyFrameRequest(request);
    EXPECT_EQ(device->rendered.size(), 3u);
}

TEST_F(ProcessedStreamChainsTest, SingleFiltersAreTheOnesAsked) {
    const auto origin = Origin(webrtc::test::StreamTestServices::AudioSection(14));
    struct Row {
        ProcessedStreamFactory::Filter filter;
        std::string printed;
    };
    // The printed text is a part to search for, so filters may print more than the name. The sink
    // filter's entry also names the nested adapter, which shows that it ends in a stream origin.
    const std::vector<Row> rows = {
        {factory_->CreateRtpEncoderFilter(111), "RtpEncoderFilter"},
        {factory_->CreateRtpTimeStampFromTimeStampFilter(90000, {{MediaProtocol::kOpus, 48000}}),
         "PayloadRtpTimeStampFromTimeStampFilter"},
        {factory_->CreatePlayoutBufferFilter(300), "PlayoutBufferFilter"},
        {factory_->CreateStreamSinkFilter(origin),
         "RtpStreamDestinationFilter[StreamOriginRtpStreamDestinationAdapter[]]"},
        {factory_->CreateDynamicVideoDecoderFilter(MediaProtocol::kI420, video::DecoderOptions()),
         "DynamicMediaDecoderFilter"},
    };
    for (const auto& row : rows) {
        // A missing filter ends the test here, before the next line would dereference it.
        ASSERT_NE(row.filter, nullptr);
        EXPECT_NE(Printed(*row.filter).find(row.printed), std::string::npos) << Printed(*row.filter);
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
