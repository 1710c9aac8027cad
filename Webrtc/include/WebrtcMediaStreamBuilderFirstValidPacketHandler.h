#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Webrtc/IStreamOrigin.h"

#include <memory>

namespace tavrin {
namespace webrtc {

class StunUsernameRegistry;

// Learns from the first valid packet of a received section what its description left out: the SSRC
// of the remote stream, which is written into the stream's description, mapped for RTP statistics,
// given an NTP converter and registered under the remote ICE user name. Runs on the RTP message
// handler's thread; holds the stream and both sections weakly.
class WebrtcMediaStreamBuilderFirstValidPacketHandler
    : public std::enable_shared_from_this<WebrtcMediaStreamBuilderFirstValidPacketHandler>,
      public disposable::IWrappableInDisposable {
public:
    static std::shared_ptr<WebrtcMediaStreamBuilderFirstValidPacketHandler>
    CreateWebrtcMediaStreamBuilderFirstValidPacketHandler(
        const std::weak_ptr<IStreamOrigin>& remoteStreamOrigin,
        const std::weak_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::weak_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
        const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
        const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
        const std::shared_ptr<const protocol::sdp::SdpAdjuster>& sdpAdjuster,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>& notifier);

    WebrtcMediaStreamBuilderFirstValidPacketHandler(
        const std::weak_ptr<IStreamOrigin>& remoteStreamOrigin,
        const std::weak_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::weak_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
        const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
        const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
        const std::shared_ptr<const protocol::sdp::SdpAdjuster>& sdpAdjuster);
    ~WebrtcMediaStreamBuilderFirstValidPacketHandler() override;

    void Initialize(const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>& notifier);

    void HandleFirstValidPacket(const protocol::rtp::StreamIdentifier& streamId,
                                const protocol::rtp::RtpMessageHandlerSourceKey& key,
                                const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                std::size_t mediaIndex, const std::shared_ptr<pipeline::Payload>& payload) const;

private:
    const std::weak_ptr<IStreamOrigin> remoteStreamOrigin_;
    const std::weak_ptr<protocol::sdp::SdpMedia> localMedia_;
    const std::weak_ptr<protocol::sdp::SdpMedia> remoteMedia_;
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup> keyLookup_;
    const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection> ntpTimeStampConverters_;
    const std::shared_ptr<StunUsernameRegistry> stunUsernameRegistry_;
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpAdjuster> sdpAdjuster_;
    disposable::DisposableList registrations_;
};

}  // namespace webrtc
}  // namespace tavrin
