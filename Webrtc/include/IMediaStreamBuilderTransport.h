#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/IFuture.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// What the media-stream builder needs of a connection's transport beyond the ICE agent's getters: the
// RTP and RTCP message handlers of its socket registry and each section's handshake status. The ICE
// agent of a connection whose media ends in its sockets provides it.
class IMediaStreamBuilderTransport {
public:
    using SocketIdListener = std::function<void(const network::SocketId&)>;

    virtual ~IMediaStreamBuilderTransport() = default;

    // The description as the DTLS context manager and the fingerprint checks read it.
    virtual std::shared_ptr<protocol::dtls::IDtlsSessionDescription> CreateDtlsSessionDescription(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp) const = 0;

    // Raised once the handshakes that the RTP (RTCP) message handler manager expects have completed.
    virtual std::unique_ptr<disposable::IDisposable> RegisterRtpHandshakeComplete(const SocketIdListener& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterRtcpHandshakeComplete(
        const SocketIdListener& listener) = 0;

    // RTP for this remote section is taken from address pairs without a STUN connection until the
    // result is disposed.
    virtual std::unique_ptr<disposable::IDisposable> AcceptRtpWithoutStunConnection(
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) = 0;
    // Raised for the first packet of a source that was matched to a stream and authenticated.
    virtual std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier> GetFirstValidPacketNotifier() const = 0;
    // Whether this side takes the active DTLS role for the pair of sections.
    virtual bool IsDtlsActive(const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                              const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) const = 0;

    // On the connection's dispatcher only.
    virtual std::unique_ptr<disposable::IDisposable> AddRtpStream(
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source) = 0;
    virtual bool TryAddRtcpOrigin(const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& origin,
                                  const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                  std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual bool TryAddRtcpSubscription(const std::vector<protocol::rtp::parsing::RtpSsrc>& ssrcs,
                                        const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& subscription,
                                        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                        std::unique_ptr<disposable::IDisposable>* registration) = 0;

    // The connection-wide RTCP set-up, with the remote description's tool version.
    virtual void InitializeRtcp(const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
                                const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& converters,
                                const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp) = 0;
    // The RTP message handler decrypts with keys for these received sections.
    virtual void SetDtlsContextRetriever(const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& originMedias) = 0;

    // Resolves once the section's STUN connection exists and, for a DTLS-protected section, its
    // handshake has completed and passed the fingerprint check; never for a failed check.
    virtual std::shared_ptr<threading::IFuture<void>> CreateHandshakeStatusFuture(
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
