/*
 * Records the SSRC of a received stream once its first valid RTP packet arrives. The factory
 * method creates the handler and then has Initialize subscribe it to the notifier, whose callback
 * leads to HandleFirstValidPacket. That method filters the packet against the remote media, adds
 * the SSRC to the stream's SDP if none is listed there, and then fills the key lookup, the NTP
 * converters and the STUN username registry. The stream and both media are held weakly, so the
 * handler does not keep them alive and has to lock them for each packet.
 */
#include "Webrtc/WebrtcMediaStreamBuilderFirstValidPacketHandler.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Webrtc/StunUsernameRegistry.h"

#include <algorithm>
#include <string>

namespace tavrin {
namespace webrtc {

namespace sdp = protocol::sdp;

std::shared_ptr<WebrtcMediaStreamBuilderFirstValidPacketHandler>
WebrtcMediaStreamBuilderFirstValidPacketHandler::CreateWebrtcMediaStreamBuilderFirstValidPacketHandler(
    const std::weak_ptr<IStreamOrigin>& remoteStreamOrigin, const std::weak_ptr<sdp::SdpMedia>& localMedia,
    const std::weak_ptr<sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
    const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
    const std::shared_ptr<const sdp::SdpBuilderFactory>& sdpBuilderFactory,
    const std::shared_ptr<const sdp::SdpAdjuster>& sdpAdjuster,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>& notifier) {
    auto handler = std::make_shared<WebrtcMediaStreamBuilderFirstValidPacketHandler>(
        remoteStreamOrigin, localMedia, remoteMedia, keyLookup, ntpTimeStampConverters, stunUsernameRegistry,
        sdpBuilderFactory, sdpAdjuster);
    // Has to follow make_shared, because Initialize calls shared_from_this, which works only once
    // a shared_ptr owns the object. That is also why the constructor does not subscribe.
    handler->Initialize(notifier);
    return handler;
}

WebrtcMediaStreamBuilderFirstValidPacketHandler::WebrtcMediaStreamBuilderFirstValidPacketHandler(
    const std::weak_ptr<IStreamOrigin>& remoteStreamOrigin, const std::weak_ptr<sdp::SdpMedia>& localMedia,
    const std::weak_ptr<sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
    const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
    const std::shared_ptr<const sdp::SdpBuilderFactory>& sdpBuilderFactory,
    const std::shared_ptr<const sdp::SdpAdjuster>& sdpAdjuster)
    : remoteStreamOrigin_(remoteStreamOrigin),
      localMedia_(localMedia),
      remoteMedia_(remoteMedia),
      keyLookup_(keyLookup),
      ntpTimeStampConverters_(ntpTimeStampConverters),
      stunUsernameRegistry_(stunUsernameRegistry),
      sdpBuilderFactory_(sdpBuilderFactory),
      sdpAdjuster_(sdpAdjuster) {}

WebrtcMediaStreamBuilderFirstValidPacketHandler::~WebrtcMediaStreamBuilderFirstValidPacketHandler() {
    // A callback that still arrives during or after destruction can no longer lock its weak
    // pointer and returns false.
    registrations_.Dispose();
}

void WebrtcMediaStreamBuilderFirstValidPacketHandler::Initialize(
    const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>& notifier) {
    // A strong pointer in the lambda would let the registration keep the handler alive, and the
    // destructor that disposes the registration might then never run.
    std::weak_ptr<const WebrtcMediaStreamBuilderFirstValidPacketHandler> weakSelf = shared_from_this();
    registrations_.AddDisposable(notifier->RegisterFirstValidPacket(
        [weakSelf](const protocol::rtp::StreamIdentifier& streamId,
                   const protocol::rtp::RtpMessageHandlerSourceKey& key,
                   const std::shared_ptr<network::ISocketReaderWriter>& socket,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                   const size_t& mediaIndex, const std::shared_ptr<pipeline::Payload>& payload) {
            // The locked pointer keeps the handler alive until the call has finished.
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->HandleFirstValidPacket(streamId, key, socket, addressPair, mediaIndex, payload);
            // The result says only that the handler still existed. It is true even when the packet
            // was filtered out.
            return true;
        }));
}

void WebrtcMediaStreamBuilderFirstValidPacketHandler::HandleFirstValidPacket(
    const protocol::rtp::StreamIdentifier& streamId, const protocol::rtp::RtpMessageHandlerSourceKey& key,
    const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& /*addressPair*/, std::size_t /*mediaIndex*/,
    const std::shared_ptr<pipeline::Payload>& /*payload*/) const {
    const auto origin = remoteStreamOrigin_.lock();
    const auto localMedia = localMedia_.lock();
    const auto remoteMedia = remoteMedia_.lock();
    // All three are used further down. If only the remote media is gone, the report shows 1, 1 and
    // 0.
    if (origin == nullptr || localMedia == nullptr || remoteMedia == nullptr) {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "remoteStreamOrigin [%u], localSdpMedia [%u],  remoteSdpMedia[%u] should all be locked (have a "
                      "value of 1)",
                      origin != nullptr ? 1u : 0u, localMedia != nullptr ? 1u : 0u, remoteMedia != nullptr ? 1u : 0u);
        TAVRIN_DEBUG_ASSERT(false, text);
        return;
    }
    const auto listed = sdp::SdpAccessHelper::GetSsrcs(remoteMedia);
    const auto& remoteType = remoteMedia->GetMediaLineValue()->GetMedia();
    // The unknown case is tested first, so GetValue is read only for a known type.
    if (remoteType.IsUnknown() || remoteType.GetValue() != key.SdpMediaType) {
        return;
    }
    // An empty list accepts any SSRC. With 10 and 11 listed, a packet with 12 is dropped, while
    // without a list it passes. A key without an SSRC leaves quietly here if there is a list and
    // is reported by the next check if there is none.
    if (!listed.empty() && (!key.Ssrc || std::find(listed.begin(), listed.end(), *key.Ssrc) == listed.end())) {
        return;
    }
    if (!key.Ssrc) {
        TAVRIN_DEBUG_ASSERT(false, "Ssrc must be initialized for source key [" << key << "]");
        return;
    }
    const uint32_t ssrc = *key.Ssrc;

    const auto streamSdp = origin->GetSdp();
    // Reported, never thrown: this runs on the RTP message handler's thread.
    if (streamSdp == nullptr || streamSdp->GetSdpMedias().size() != 1) {
        TAVRIN_DEBUG_ASSERT(false, "There should only ever be one media in an IStream");
        return;
    }
    if (streamId != origin->GetStreamId()) {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "StreamIdentifier [%u] and remote stream's stream id [%u] need to be the same.",
                      streamId.GetValue(), origin->GetStreamId().GetValue());
        TAVRIN_DEBUG_ASSERT(false, text);
    } else if (!streamSdp->GetSdpMedias().front()->ContainsAttributeLines(sdp::SdpAttributeValueType::kSsrc)) {
        // The change is made in a builder and the result set on the origin as a new SDP. This
        // happens only when the section has no SSRC line yet, so an announced SSRC is not
        // replaced.
        const auto builder = sdpBuilderFactory_->CreateSdpBuilder();
        builder->WithSdp(streamSdp);
        const auto mediaBuilders = builder->GetSdpMediaBuilders();
        // The map's first entry is dereferenced below, which would be undefined for an empty map.
        if (mediaBuilders.size() != 1) {
            TAVRIN_DEBUG_ASSERT(false, "There should only ever be one media in a SdpBuilder created from an IStream");
            return;
        }
        sdpAdjuster_->UpdateOrAddSsrc(mediaBuilders.begin()->second->GetSdpHasLineValueBuilder(), ssrc);
        origin->SetSdp(builder->BuildSdp());
    }

    sdp::SdpMediaSsrc localSsrc = 0;
    // The flag is needed because localSsrc starts at 0, which a packet's SSRC could equal by
    // chance.
    const bool hasLocalSsrc = sdp::SdpAccessHelper::TryGetSsrc(localMedia, &localSsrc);
    const protocol::rtp::parsing::RtpSsrc rtpSsrc(ssrc);
    // An SSRC already in the lookup ends here, so the converter and username steps run only for a
    // new one.
    if (keyLookup_->TryGetKey(rtpSsrc)) {
        return;
    }
    keyLookup_->AddSsrc(rtpSsrc, streamId);
    ntpTimeStampConverters_->AddNtpTimeStampConverterIfNeeded(rtpSsrc);

    std::string remoteUsername;
    if (!sdp::SdpAccessHelper::TryGetUsername(remoteMedia, &remoteUsername)) {
        return;
    }
    std::string localUsername;
    const bool hasLocalUsername = sdp::SdpAccessHelper::TryGetUsername(localMedia, &localUsername);
    // Both the username and the SSRC must match to skip the registration. With equal usernames but
    // a local SSRC of 5 and a packet SSRC of 7, the pair is still registered.
    if (hasLocalUsername && localUsername == remoteUsername && hasLocalSsrc && localSsrc == ssrc) {
        return;
    }
    stunUsernameRegistry_->RegisterSsrcAndUsername(ssrc, remoteUsername);
}

}  // namespace webrtc
}  // namespace tavrin
