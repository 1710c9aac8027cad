#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/WebrtcSdpBuilder.h"

#include <boost/optional.hpp>

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// Makes media streams with their tracks, from the sections of a description or from in-process
// streams. Holds no per-stream state; any thread may call it.
class MediaStreamFactory {
public:
    MediaStreamFactory(const std::shared_ptr<IStreamManager>& streamManager,
                       const std::shared_ptr<const WebrtcSdpBuilder>& webrtcSdpBuilder,
                       const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                       const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // One track per sendonly section, then per sendrecv section, each over a new registered origin
    // of that section alone; the origins are appended to *origins.
    std::shared_ptr<IMediaStream> CreateMediaStreamFromSendingTracks(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp, std::vector<std::shared_ptr<IStreamOrigin>>* origins) const;
    // One track per recvonly section, then per sendrecv section, each over a subscription to a new
    // registered origin of that section alone; the origins are appended to *origins.
    std::shared_ptr<IMediaStream> CreateMediaStreamFromReceivingTracks(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp, std::vector<std::shared_ptr<IStreamOrigin>>* origins) const;
    // One track per stream over a new subscription to it; the subscriptions' descriptions carry
    // the ports 1, 2, ... in list order (a switching stream keeps its own description and port).
    std::shared_ptr<IMediaStream> CreateMediaStream(
        const std::vector<std::shared_ptr<IStream>>& streams, const std::shared_ptr<logging::Logger>& logger,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const;
    // One track over each stream itself.
    std::shared_ptr<IMediaStream> CreateMediaStreamWithoutClone(
        const std::vector<std::shared_ptr<IStream>>& streams) const;

private:
    std::shared_ptr<IMediaStream> CreateMediaStreamFromTracks(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp, protocol::sdp::SdpAttributeValueType firstType, bool subscribe,
        std::vector<std::shared_ptr<IStreamOrigin>>* origins) const;
    std::shared_ptr<IMediaStream> NewMediaStream() const;
    void AddTrack(const std::shared_ptr<IMediaStream>& mediaStream, const std::shared_ptr<IStream>& stream) const;

    const std::shared_ptr<IStreamManager> streamManager_;
    const std::shared_ptr<const WebrtcSdpBuilder> webrtcSdpBuilder_;
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
