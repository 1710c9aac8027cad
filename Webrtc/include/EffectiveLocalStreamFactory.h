#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpXMultiBitRateAttributeValue.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IStreamTranscoderFactory.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <boost/optional.hpp>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {

// Turns a local stream into the stream actually sent for a remote description: encoded copies of
// local tracks where the description asks for multi-bit-rate encodings, else the local tracks
// matched to its active sections. Immutable; any thread may call it.
class EffectiveLocalStreamFactory {
public:
    // The most multi-bit-rate sections one remote description may ask for: each one is an encoder.
    static constexpr std::size_t kMaxMultiBitRateSections = 16;

    using SdpMediaAndMultiBitRateAttributesType =
        std::vector<std::pair<std::shared_ptr<protocol::sdp::SdpMedia>,
                              boost::optional<std::shared_ptr<protocol::sdp::SdpXMultiBitRateAttributeValue>>>>;

    EffectiveLocalStreamFactory(const std::shared_ptr<IStreamTranscoderFactory>& transcoderFactory,
                                const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
                                const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
                                const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // One session-level "x-encode" line with the method "mbr".
    bool HasMbrEncodingAttribute(const std::shared_ptr<protocol::sdp::Sdp>& sdp) const;
    // False, *effective untouched, when no section asked for an encoding; TavrinException when the
    // local stream and the remote sections do not fit together, before any encoder is made.
    bool HandleStreamWithMbrTranscoding(const std::shared_ptr<IMediaStream>& localStream,
                                        const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
                                        std::shared_ptr<IMediaStream>* effective) const;
    // Always true.
    bool HandleStreamWithoutMbrTranscoding(const std::shared_ptr<IMediaStream>& localStream,
                                           const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
                                           std::shared_ptr<IMediaStream>* effective) const;

private:
    using TracksByMediaType = std::unordered_map<protocol::sdp::SdpMediaValueType, IMediaStream::Tracks>;

    TracksByMediaType CreateLocalTracksByMediaTypeCollection(const std::shared_ptr<IMediaStream>& localStream) const;
    void VerifySdpMedia(const SdpMediaAndMultiBitRateAttributesType& medias) const;
    std::vector<std::shared_ptr<IStream>> GenerateEffectiveIStreams(
        const std::shared_ptr<IStream>& stream, const std::shared_ptr<protocol::sdp::SdpMedia>& media) const;

    const std::shared_ptr<IStreamTranscoderFactory> transcoderFactory_;
    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const StreamSubscriptionFactory> subscriptionFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
