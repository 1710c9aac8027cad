#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtp/HandshakeStatusFuture.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpToolVersionHelper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// The receive side of one peer connection's sockets: its RTP message handler and manager, its RTCP
// message handler and manager, and the gates that tell when media may flow. The datagram entries and
// the stream registrations run on the connection's socket thread; the listener registrations, the
// switch and the notifier may be used from any thread.
class IConnectionMessageHandlers {
public:
    using SocketIdListener = std::function<void(const network::SocketId&)>;

    virtual ~IConnectionMessageHandlers() = default;

    // One RTP datagram, which may be rewritten in place; valid only during the call.
    virtual void HandleRtpMessage(const memory::Buffer2View<uint8_t*>& packet,
                                  const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                  const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
    // One (S)RTCP compound datagram; valid only during the call.
    virtual void HandleRtcpMessage(const memory::Buffer2View<const uint8_t*>& packet,
                                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;

    // Called, with the STUN connection's socket, whenever the handshakes the RTP (RTCP) manager
    // expects are all done; the listener stays until the result is disposed.
    virtual std::unique_ptr<disposable::IDisposable> RegisterRtpHandshakeComplete(const SocketIdListener& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterRtcpHandshakeComplete(
        const SocketIdListener& listener) = 0;
    // RTP of address pairs without a STUN connection is taken too until the result is disposed.
    virtual std::unique_ptr<disposable::IDisposable> AcceptRtpWithoutStunConnection() = 0;
    // The first valid packet of each receive source of the RTP message handler.
    virtual std::shared_ptr<IFirstValidPacketNotifier> GetFirstValidPacketNotifier() const = 0;

    // The source gets the RTP received for the section; the result removes it again. Throws when
    // one of its keys is registered already.
    virtual std::unique_ptr<disposable::IDisposable> AddRtpStream(
        const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<IRtpMessageSourceWithFeedback>& source) = 0;
    // Received RTP is unprotected with a retriever made for these sections over the connection's
    // DTLS contexts (or their a=crypto keys); replaces the one set before.
    virtual void SetDtlsContextRetriever(const std::vector<std::shared_ptr<sdp::SdpMedia>>& sections) = 0;
    // What the RTCP receive pipeline needs of the connection's streams; replaces what was given before.
    virtual void InitializeRtcp(const std::shared_ptr<const RtpStatisticsKeyLookup>& keyLookup,
                                const std::shared_ptr<const rtcp::NtpTimeStampConverterCollection>& converters,
                                const std::shared_ptr<const sdp::SdpToolVersionHelper>& toolVersionHelper) = 0;
    virtual bool TryAddRtcpOrigin(const std::shared_ptr<rtcp::IRtcpSourceOrigin>& origin,
                                  const std::shared_ptr<sdp::SdpMedia>& media,
                                  std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual bool TryAddRtcpSubscription(const std::vector<parsing::RtpSsrc>& ssrcs,
                                        const std::shared_ptr<rtcp::IRtcpSourceSubscription>& subscription,
                                        const std::shared_ptr<sdp::SdpMedia>& media,
                                        std::unique_ptr<disposable::IDisposable>* registration) = 0;

    // A new gate for the section over the connection's STUN connections and DTLS contexts.
    virtual std::shared_ptr<HandshakeStatusFuture> CreateHandshakeStatusFuture(
        const std::shared_ptr<sdp::SdpMedia>& media) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
