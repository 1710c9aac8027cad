/*
 * Declares the object through which a connection's packets, streams, keying and handshake events
 * reach their handlers. A caller fills a Parts and hands it over at construction; from then on the
 * methods work on those shared objects, and the class holds no other state. Managers take the
 * incoming packets and offer the handshake events, while the message handlers behind them take the
 * streams and the RTCP setup.
 */
#pragma once

#include "Common/Threading/FutureFactory.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtp/IConnectionMessageHandlers.h"
#include "Rtcp/RtcpMessageHandler.h"
#include "Rtcp/RtcpMessageHandlerManager.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpMessageHandlerManager.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// One connection's RTP and RTCP message handlers behind their managers.
class ConnectionMessageHandlers final : public IConnectionMessageHandlers {
public:
    // Named fields keep the constructor to one argument and make it hard to swap two pointers. The
    // handlers, the managers and the retriever factory are called through without a null check, so
    // they must be set before construction.
    struct Parts {
        std::shared_ptr<stun::StunConnectionCollection> stunConnectionCollection;
        // Used twice: to create the DTLS context retriever and to build the handshake future. Both
        // must see the same manager to describe the same handshake.
        std::shared_ptr<dtls::IDtlsContextManager> dtlsContextManager;
        std::shared_ptr<RtpMessageHandler> rtpMessageHandler;
        // Also handed out as the first-valid-packet notifier, so others may share its ownership.
        std::shared_ptr<RtpMessageHandlerManager> rtpMessageHandlerManager;
        std::shared_ptr<rtcp::RtcpMessageHandler> rtcpMessageHandler;
        std::shared_ptr<rtcp::RtcpMessageHandlerManager> rtcpMessageHandlerManager;
        std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory;
        std::shared_ptr<const threading::FutureFactory> futureFactory;
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
        std::shared_ptr<logging::Logger> logger;
    };

    // Takes the parts by value and moves them in, so a caller that passes a temporary pays for no
    // reference-count changes.
    explicit ConnectionMessageHandlers(Parts parts);

    void HandleRtpMessage(const memory::Buffer2View<uint8_t*>& packet,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;
    void HandleRtcpMessage(const memory::Buffer2View<const uint8_t*>& packet,
                           const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;

    std::unique_ptr<disposable::IDisposable> RegisterRtpHandshakeComplete(const SocketIdListener& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterRtcpHandshakeComplete(const SocketIdListener& listener) override;
    std::unique_ptr<disposable::IDisposable> AcceptRtpWithoutStunConnection() override;
    std::shared_ptr<IFirstValidPacketNotifier> GetFirstValidPacketNotifier() const override;

    std::unique_ptr<disposable::IDisposable> AddRtpStream(
        const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<IRtpMessageSourceWithFeedback>& source) override;
    // The order of the sections matters, as the first one decides the keying. An empty list or a
    // null first entry selects the null retriever.
    void SetDtlsContextRetriever(const std::vector<std::shared_ptr<sdp::SdpMedia>>& sections) override;
    void InitializeRtcp(const std::shared_ptr<const RtpStatisticsKeyLookup>& keyLookup,
                        const std::shared_ptr<const rtcp::NtpTimeStampConverterCollection>& converters,
                        const std::shared_ptr<const sdp::SdpToolVersionHelper>& toolVersionHelper) override;
    // The bool tells whether the handler accepted the origin, so check it before relying on the
    // registration.
    bool TryAddRtcpOrigin(const std::shared_ptr<rtcp::IRtcpSourceOrigin>& origin,
                          const std::shared_ptr<sdp::SdpMedia>& media,
                          std::unique_ptr<disposable::IDisposable>* registration) override;
    bool TryAddRtcpSubscription(const std::vector<parsing::RtpSsrc>& ssrcs,
                                const std::shared_ptr<rtcp::IRtcpSourceSubscription>& subscription,
                                const std::shared_ptr<sdp::SdpMedia>& media,
                                std::unique_ptr<disposable::IDisposable>* registration) override;

    std::shared_ptr<HandshakeStatusFuture> CreateHandshakeStatusFuture(
        const std::shared_ptr<sdp::SdpMedia>& media) const override;

private:
    // Const fixes which objects are used for the whole lifetime of this one. It does not freeze
    // the objects themselves, so const methods can still pass them on as mutable.
    const Parts parts_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
