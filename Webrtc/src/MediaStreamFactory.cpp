#include "Webrtc/MediaStreamFactory.h"

#include "Common/System/Checks.h"
#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "SwitchingStream.h"

#include <boost/uuid/string_generator.hpp>

namespace tavrin {
namespace webrtc {

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeValueType;

namespace {

boost::uuids::uuid NewId(random::UuidGenerator& generator) {
    return boost::uuids::string_generator()(generator.GenerateRandomNumberAsString());
}

}  // namespace

MediaStreamFactory::MediaStreamFactory(const std::shared_ptr<IStreamManager>& streamManager,
                                       const std::shared_ptr<const WebrtcSdpBuilder>& webrtcSdpBuilder,
                                       const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                                       const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : streamManager_(streamManager),
      webrtcSdpBuilder_(webrtcSdpBuilder),
      sdpBuilderFactory_(sdpBuilderFactory),
      uuidGenerator_(uuidGenerator),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory) {}

std::shared_ptr<IMediaStream> MediaStreamFactory::NewMediaStream() const {
    return std::make_shared<MediaStream>(uuidGenerator_, eventHandlerFactory_, disposableFactory_,
                                         NewId(*uuidGenerator_));
}

void MediaStreamFactory::AddTrack(const std::shared_ptr<IMediaStream>& mediaStream,
                                  const std::shared_ptr<IStream>& stream) const {
    mediaStream->AddTrack(
        MediaStreamTrack::CreateMediaStreamTrack(uuidGenerator_, eventHandlerFactory_, NewId(*uuidGenerator_), stream));
}

std::shared_ptr<IMediaStream> MediaStreamFactory::CreateMediaStreamFromTracks(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, SdpAttributeValueType firstType, bool subscribe,
    std::vector<std::shared_ptr<IStreamOrigin>>* origins) const {
    auto mediaStream = NewMediaStream();
    auto sections = SdpAccessHelper::GetMediaTracksWithAttribute(sdp, firstType);
    const auto both = SdpAccessHelper::GetMediaTracksWithAttribute(sdp, SdpAttributeValueType::kSendRecv);
    sections.insert(sections.end(), both.begin(), both.end());
    for (const auto& section : sections) {
        // A section made inactive by the answer, still naming its offered direction, sends nothing.
        if (section->ContainsAttributeLines(SdpAttributeValueType::kInactive)) {
            continue;
        }
        const auto single = webrtcSdpBuilder_->CreateSdpFromMedia(section)->BuildSdp();
        const auto origin = streamManager_->CreateStream(single);
        origins->push_back(origin);
        if (subscribe) {
            AddTrack(mediaStream, streamManager_->SubscribeToStream(origin));
        } else {
            AddTrack(mediaStream, origin);
        }
    }
    return mediaStream;
}

std::shared_ptr<IMediaStream> MediaStreamFactory::CreateMediaStreamFromSendingTracks(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, std::vector<std::shared_ptr<IStreamOrigin>>* origins) const {
    return CreateMediaStreamFromTracks(sdp, SdpAttributeValueType::kSendOnly, false, origins);
}

std::shared_ptr<IMediaStream> MediaStreamFactory::CreateMediaStreamFromReceivingTracks(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, std::vector<std::shared_ptr<IStreamOrigin>>* origins) const {
    return CreateMediaStreamFromTracks(sdp, SdpAttributeValueType::kRecvOnly, true, origins);
}

std::shared_ptr<IMediaStream> MediaStreamFactory::CreateMediaStream(
    const std::vector<std::shared_ptr<IStream>>& streams, const std::shared_ptr<logging::Logger>& logger,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const {
    auto mediaStream = NewMediaStream();
    const boost::uuids::uuid mediaStreamId = mediaStream->GetId();
    uint16_t port = 1;
    for (const auto& stream : streams) {
        std::shared_ptr<IStreamSubscription> subscription;
        if (std::dynamic_pointer_cast<SwitchingStream>(stream) != nullptr) {
            const auto sdp = stream->GetSdp();
            TAVRIN_CHECK(sdp != nullptr && !sdp->GetSdpMedias().empty(),
                         "A switching stream without a media section cannot join a media stream");
            port = sdp->GetSdpMedias().front()->GetMediaLineValue()->GetPort().GetValue();
            subscription = stream->CreateStreamSubscription(logger, mediaStreamId, dispatcher, boost::none);
        } else {
            auto builder = sdpBuilderFactory_->CreateSdpBuilder();
            builder->WithSdp(stream->GetSdp());
            for (const auto& entry : builder->GetSdpMediaBuilders()) {
                const auto& line = entry.second->GetMediaLineValue();
                entry.second->WithMediaLineValue(
                    std::make_shared<protocol::sdp::SdpMediaLineValue>(protocol::sdp::SdpMediaLineValueContent{
                        line->GetMedia(), network::Port(port), line->GetNumberOfPorts(), line->GetProtocol(),
                        line->GetFormats(), line->GetFormatText()}));
            }
            subscription = stream->CreateStreamSubscription(logger, mediaStreamId, dispatcher, builder->BuildSdp());
        }
        AddTrack(mediaStream, subscription);
        ++port;
    }
    return mediaStream;
}

std::shared_ptr<IMediaStream> MediaStreamFactory::CreateMediaStreamWithoutClone(
    const std::vector<std::shared_ptr<IStream>>& streams) const {
    auto mediaStream = NewMediaStream();
    for (const auto& stream : streams) {
        AddTrack(mediaStream, stream);
    }
    return mediaStream;
}

}  // namespace webrtc
}  // namespace tavrin
