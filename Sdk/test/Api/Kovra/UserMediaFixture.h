#pragma once

#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/MediaStreamWithUserMediaStreamReference.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/UserMedia.h"
#include "Api/Kovra/UserMediaStream.h"
#include "Api/Protocol/KovraInfo.h"

#include "SdkTest/RecordingSourceControls.h"

#include "CommonTest/CapturingLogSink.h"
#include "MediaTest/StandInMicrophones.h"
#include "PeerTest/TestIdentity.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/RunTimeInfo.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/Uri.h"
#include "Media/IMediaSourcePublisher.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/MediaSourcePublisher.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Sdp/ISdpReader.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Stun/StunUsernameGenerator.h"
#include "Sdk/Media/NativeFrameHolder.h"
#include "Sdk/Media/SourceDeviceCapability.h"
#include "Sdk/Media/SourceDeviceConstraintSet.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/SdpToolName.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamManager.h"
#include "Webrtc/WebrtcSdpBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {

// Hands every description to the system's reader and keeps the text it was given.
class RecordingSdpReader final : public tavrin::protocol::sdp::ISdpReader {
public:
    explicit RecordingSdpReader(std::shared_ptr<const tavrin::protocol::sdp::ISdpReader> inner)
        : inner_(std::move(inner)) {}

    // The interface makes this const, which is why the recorded text is a mutable member.
    bool TryRead(std::string_view text, std::shared_ptr<tavrin::protocol::sdp::Sdp>* sdp) const override {
        // Stored before the refusal is considered, so a refused description can be inspected as
        // well.
        lastText_ = std::string(text);
        // On refusal the inner reader is not asked and the output pointer stays as the caller left
        // it.
        return refuse_ ? false : inner_->TryRead(text, sdp);
    }

    // Empty until the first read. The reference shows the text of the latest read, so copy it to
    // compare two descriptions.
    const std::string& GetLastText() const { return lastText_; }
    // Lasts for the life of the reader; there is no way back to accepting.
    void Refuse() { refuse_ = true; }

private:
    const std::shared_ptr<const tavrin::protocol::sdp::ISdpReader> inner_;
    mutable std::string lastText_;
    bool refuse_ = false;
};

// Publishes into a track by making a source with recording controls (camera or microphone by media type),
// and keeps, per media type, the device, the constraints and the observer it was given.
class RecordingMediaSourcePublisher final : public media::MediaSourcePublisher {
public:
    // Holds shared pointers, so a recorded track, device or observer stays alive at least as long
    // as its record.
    struct Publication {
        std::shared_ptr<webrtc::IMediaStreamTrack> track;
        // A copy, because the array behind an initializer list does not outlive the call that
        // passed it.
        std::vector<pipeline::MediaProtocol> protocols;
        std::shared_ptr<const media::ISourceDeviceInfo> device;
        // Null both when no observer was passed and when the one passed was itself null.
        std::shared_ptr<media::IPayloadPipelineObserver> observer;
        Constraints constraints;
    };

    // The base gets null for all four of its collaborators; the override below uses none of them.
    RecordingMediaSourcePublisher() : media::MediaSourcePublisher(nullptr, nullptr, nullptr, nullptr) {}

    // Records first, then refuses or makes a source. The order lets a test check what was asked
    // for even when the request fails.
    bool TryPublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track, const pipeline::MediaType& mediaType,
                      std::initializer_list<pipeline::MediaProtocol> protocols,
                      const std::shared_ptr<const media::ISourceDeviceInfo>& device,
                      const boost::optional<std::shared_ptr<media::IPayloadPipelineObserver>>& observer,
                      const Constraints& constraints, std::shared_ptr<media::IMediaSource>* source) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A later publication of the same media type replaces the earlier one, so after two video
        // requests only the second is left.
        publications_[mediaType] = {track, protocols, device, observer ? *observer : nullptr, constraints};
        // A refused type returns before the source is set, leaving the caller's pointer untouched.
        if (refused_.count(mediaType) != 0) {
            return false;
        }
        // Anything other than video gets the audio control. Sources of one kind share a single
        // control object, so what two video sources record ends up in the same place.
        const auto controls = mediaType == pipeline::MediaType::kVideo
                                  ? std::shared_ptr<media::IMediaSourceControl>(videoControl_)
                                  : std::shared_ptr<media::IMediaSourceControl>(audioControl_);
        *source = std::make_shared<sdk::test::SourceWithControls>(controls);
        return true;
    }

    // Call it before the request. It affects one media type, so video can fail while audio still
    // succeeds.
    void Refuse(pipeline::MediaType mediaType) { refused_.insert(mediaType); }
    // True after a refused attempt too: it tells that publishing was tried, not that it succeeded.
    bool Published(pipeline::MediaType mediaType) const { return publications_.count(mediaType) != 0; }
    // Throws std::out_of_range if nothing of this type was published, so check Published first
    // where that is possible. The reference sees the values of a later publication of the same
    // type.
    const Publication& Of(pipeline::MediaType mediaType) const { return publications_.at(mediaType); }

    // Replaced before a request to give its sources other controls.
    std::shared_ptr<media::IMediaSourceControl> videoControl_ =
        std::make_shared<sdk::test::RecordingVideoSourceControl>();
    std::shared_ptr<media::IMediaSourceControl> audioControl_ =
        std::make_shared<sdk::test::RecordingAudioSourceControl>();

private:
    std::mutex mutex_;
    std::map<pipeline::MediaType, Publication> publications_;
    std::set<pipeline::MediaType> refused_;
};

// Converts every payload into the same stand-in frame and counts the conversions.
class CountingNativeFrameConverter final : public media::IPayloadToNativeFrameConverterStrategy {
public:
    // Calls back on the caller's thread before it returns, and reports success whatever the
    // payload holds.
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& /*payload*/,
                                 const NativeFrameHandler& callback) override {
        // Counted before the callback, so code inside the callback already sees its own
        // conversion.
        ++conversions;
        callback(media::NativeFrameHolder(frame, nullptr));
        return true;
    }

    // A made-up address that serves only as an identity. Compare it with the frame received, but
    // never dereference it.
    media::NativeFrame* const frame = reinterpret_cast<media::NativeFrame*>(0x1000);
    // Atomic so that the count stays exact when conversions run on one thread and the test reads
    // on another.
    std::atomic<int> conversions{0};
};

// Hands out the one converter it holds.
class FixedConverterFactory final
    : public generic::IFactory<media::IPayloadToNativeFrameConverterStrategy, meta::TypeList<>> {
public:
    explicit FixedConverterFactory(std::shared_ptr<CountingNativeFrameConverter> converter)
        : converter_(std::move(converter)) {}
    // Each call returns the same object, so the conversions of all users of this factory add up in
    // one counter.
    std::shared_ptr<media::IPayloadToNativeFrameConverterStrategy> Create() const override { return converter_; }

private:
    const std::shared_ptr<CountingNativeFrameConverter> converter_;
};

// The object factories of one SDK context, real where user media reads them, and a user media over them.
class UserMediaFixture : public ::testing::Test {
public:
    // The order matters: the common factory comes first because the later steps take its logger,
    // buffer factory and time provider, and the SDP factory must be ready before its getters are
    // used for the media stream factory.
    UserMediaFixture() {
        common_->Initialize(std::nullopt, tavrin::test::TestIdentity());
        timerServer_ =
            common_->serverFactoryFactory_->CreateServerFactory(1, common_->logger_, false)->CreateServer(boost::none);
        // Stopped media streams arm their forced end on it.
        timerServer_->Start();

        // Set before the control packet factory, which receives this pointer in the next
        // statement.
        pipeline_->payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
        // The cast drops const from the shared buffer factory; ownership is shared and nothing is
        // copied.
        pipeline_->controlPacketFactory_ = std::make_shared<pipeline::ControlPacketFactory>(
            std::const_pointer_cast<memory::BufferFactory>(common_->bufferFactory_), pipeline_->payloadFactory_,
            common_->timeProvider_);
        pipeline_->payloadPipelineFactory_ =
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(common_->logger_);
        pipeline_->producerConsumerThreadFilterBuilderFactory_ =
            std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
                std::make_shared<const pipeline::PayloadWithSinkFactory>(), common_->producerConsumerThreadFactory_);
        pipeline_->keyFrameRequestThrottlingPayloadFilterFactory_ =
            std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(common_->timeProvider_);

        // The SDP factory was constructed with the common factory while that was still
        // uninitialized, so its own set-up waits until here.
        sdp_->Initialize();

        // The same stream manager is passed to the media stream factory below, so both work on one
        // set of streams.
        webrtc_->streamFactory_ = streams_.streamFactory;
        webrtc_->streamManager_ = streams_.streamManager;
        // Has to be set before the SDP builder below is made, as the builder is given this
        // pointer.
        webrtc_->sdpToolName_ = std::make_shared<const webrtc::SdpToolName>("tavrin");
        // The media streams of local descriptions, one track per section, as the WebRTC object factory makes them.
        const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> strings = sdp_->GetCnameGenerator();
        // One string generator serves the STUN user names and three further arguments of the
        // builder. The address is from a range reserved for documentation, so it belongs to no
        // real host.
        webrtc_->mediaStreamFactory_ = std::make_shared<webrtc::MediaStreamFactory>(
            streams_.streamManager,
            std::make_shared<webrtc::WebrtcSdpBuilder>(
                webrtc_->sdpToolName_, sdp_->GetSdpDefaults(), sdp_->GetSdpDefaultBuilderFactory(),
                sdp_->GetSdpMediaDefaultBuilderFactory(), sdp_->GetSdpBuilderFactory(),
                sdp_->GetSdpMediaBuilderFactory(),
                std::make_shared<const tavrin::protocol::stun::StunUsernameGenerator>(strings), strings, strings,
                sdp_->GetSsrcGenerator(), strings, common_->disposableFactory_,
                std::vector<std::shared_ptr<network::IpAddress>>{
                    std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.10"))},
                false, common_->logger_),
            sdp_->GetSdpBuilderFactory(), common_->uuidGenerator_, common_->eventHandlerFactory_,
            common_->disposableFactory_);
    }

    ~UserMediaFixture() override {
        // The server is stopped and waited for here, while the members still exist; they are
        // destroyed only after this body ends, so a late timer finds nothing half destroyed.
        timerServer_->Stop();
        timerServer_->WaitOnExit();
    }

    // Set the renderer factories before calling this, as they are passed on here. A second call
    // replaces the media object factory, so the member then belongs to the latest user media.
    std::shared_ptr<UserMedia> Build(bool useSyntheticMediaSources = true,
                                     const boost::optional<std::string>& audioWildcard = boost::none,
                                     const boost::optional<std::string>& videoWildcard = boost::none) {
        // The one timer server fills both server parameters.
        media_ = std::make_shared<peer::MediaObjectFactory>(common_, pipeline_, sdp_, rtp_, rtcp_, webrtc_,
                                                            timerServer_, timerServer_, nullptr, ancillaryDataOptions_,
                                                            nullptr, useSyntheticMediaSources);
        return std::make_shared<UserMedia>(common_, sdp_, webrtc_, media_, nullptr, firstRendererFactory_,
                                           secondRendererFactory_, observerManagerBuilderFactory_, nullptr,
                                           audioWildcard, videoWildcard);
    }

    // A user media whose sources are published by the recording publisher.
    std::shared_ptr<UserMedia> BuildPublishing(const boost::optional<std::string>& audioWildcard = boost::none,
                                               const boost::optional<std::string>& videoWildcard = boost::none) {
        // Synthetic sources are switched on, but the publisher set next is the one that makes the
        // sources.
        auto userMedia = Build(true, audioWildcard, videoWildcard);
        // Swapped in after the user media was built, which works because that object looks the
        // publisher up through the media object factory. Putting a publisher there before Build
        // would be lost, since Build makes a new factory.
        media_->mediaSourcePublisher_ = publisher_;
        return userMedia;
    }

    // Supplies the fixture's fixed info and URI, so a test varies only the options. Look at the
    // status before using the stream.
    tavrin::common::RequestStatus Request(const UserMedia& userMedia, const tavrin::kovra::UserMediaOptions& options,
                                          std::shared_ptr<UserMediaStream>* stream) {
        return userMedia.TryGetDefaultUserMedia(options, info_, stream, uri_);
    }

    // The cast is unchecked: use this only while the publisher's video control is a recording one.
    // After a test has put another kind of control there, it must not be called.
    sdk::test::RecordingVideoSourceControl& Camera() {
        return static_cast<sdk::test::RecordingVideoSourceControl&>(*publisher_->videoControl_);
    }
    // The same condition holds for the audio control.
    sdk::test::RecordingAudioSourceControl& Microphone() {
        return static_cast<sdk::test::RecordingAudioSourceControl&>(*publisher_->audioControl_);
    }

    // The SDK's media stream beneath what the user-media stream hands out.
    static std::shared_ptr<MediaStream> InnerStream(const UserMediaStream& stream) {
        // Two layers are unwrapped: first the wrapper that refers back to the user-media stream,
        // then the stream inside it.
        const auto handed = std::dynamic_pointer_cast<MediaStreamWithUserMediaStreamReference>(stream.GetMediaStream());
        // Null if the outer stream is not the wrapper or the inner one is of another type, so
        // assert on the result before using it.
        return handed ? std::dynamic_pointer_cast<MediaStream>(handed->GetInner()) : nullptr;
    }

    // As the first member it is destroyed last, after the objects declared below it.
    tavrin::test::CapturingLogSink log_;
    // Two microphones to choose between, the upper one listed first.
    const tavrin::media::test::StandInMicrophones microphones_{
        {{"upperMicrophone", "Upper Microphone"}, {"lowerMicrophone", "Lower Microphone"}}};
    webrtc::test::StreamTestServices streams_;
    // Must stay above the reader and the SDP factory, whose initializers take a reader and a
    // writer from it.
    tavrin::protocol::sdp::test::SdpCodecTestSupport sdpCodecs_;
    // Wraps the real reader, so descriptions are truly parsed unless a test calls Refuse.
    std::shared_ptr<RecordingSdpReader> reader_ = std::make_shared<RecordingSdpReader>(sdpCodecs_.factory.GetReader());
    // Only constructed here and initialized in the constructor body. It has to precede the SDP
    // factory, which is given this pointer.
    std::shared_ptr<peer::CommonObjectFactory> common_ = std::make_shared<peer::CommonObjectFactory>();
    std::shared_ptr<peer::PipelineObjectFactory> pipeline_ = std::make_shared<peer::PipelineObjectFactory>();
    // The media object factory's objects read descriptions through the recording reader.
    std::shared_ptr<peer::SdpObjectFactory> sdp_ = std::make_shared<peer::SdpObjectFactory>(
        common_, peer::SdpObjectFactory::StandIns{std::make_shared<tavrin::protocol::sdp::SdpStringReaderWriter>(
                     reader_, sdpCodecs_.factory.GetWriter())});
    std::shared_ptr<peer::RtpObjectFactory> rtp_ = std::make_shared<peer::RtpObjectFactory>();
    std::shared_ptr<peer::RtcpObjectFactory> rtcp_ = std::make_shared<peer::RtcpObjectFactory>();
    std::shared_ptr<peer::WebrtcObjectFactory> webrtc_ = std::make_shared<peer::WebrtcObjectFactory>();
    // Null until the constructor body creates it, since that needs the initialized common factory.
    std::shared_ptr<network::IServer> timerServer_;
    std::shared_ptr<const network::AncillaryDataOptions> ancillaryDataOptions_ =
        std::make_shared<const network::AncillaryDataOptions>(boost::none, boost::none, boost::none, boost::none,
                                                              boost::none);
    // Null until Build or BuildPublishing has run.
    std::shared_ptr<peer::MediaObjectFactory> media_;
    // Exists from the start, so refusals and other controls can be set up before the user media is
    // built.
    std::shared_ptr<RecordingMediaSourcePublisher> publisher_ = std::make_shared<RecordingMediaSourcePublisher>();
    std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory> observerManagerBuilderFactory_ =
        std::make_shared<const PayloadPipelineObserverManagerBuilderFactory>();
    // Both renderer factories are null unless a test assigns them.
    std::shared_ptr<const IRendererFactory> firstRendererFactory_;
    std::shared_ptr<const IRendererFactory> secondRendererFactory_;
    const system::Uri uri_{"tavrin://example.com/local"};
    // Not read by user media.
    const api::protocol::KovraInfo info_{*buildinfo::BuildInfo::GetBuildInfo(),
                                         environment::RunTimeInfo("ios", "17.0", "device", "Example", "Model")};
};

}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
