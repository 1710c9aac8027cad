/*
 * Gives one connection a single front for its RTP and RTCP handling and forwards each call to the
 * part that does the work. Packets and handshake events go through the two managers, while
 * streams, subscriptions and keying go straight to the message handlers behind them. The class
 * adds little logic of its own: it wraps listeners for the events, chooses the section that
 * decides the DTLS keying, and assembles the handshake future from the connection's shared parts.
 */
#include "Rtp/ConnectionMessageHandlers.h"

#include "Common/System/Checks.h"
#include "Rtcp/NullDtlsContextRetriever.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// A template so that the RTP and RTCP managers' events can be of different types; what it needs is
// an AddListener that takes this callback and a name.
template <typename Event>
std::unique_ptr<disposable::IDisposable> AddSocketIdListener(
    const std::shared_ptr<Event>& event, const IConnectionMessageHandlers::SocketIdListener& listener) {
    // The lambda holds its own copy of the listener, because the caller's reference may be gone by
    // the time the event fires.
    return event->AddListener(
        [listener](const network::SocketId& socketId) {
            // Calling an empty std::function would throw, so an empty listener is accepted and
            // ignored when the event fires.
            if (listener) {
                listener(socketId);
            }
            return true;
        },
        "");
}

}  // namespace

ConnectionMessageHandlers::ConnectionMessageHandlers(Parts parts) : parts_(std::move(parts)) {}

// The view is writable here, unlike the RTCP one, and the socket goes along with the packet.
void ConnectionMessageHandlers::HandleRtpMessage(
    const memory::Buffer2View<uint8_t*>& packet, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    parts_.rtpMessageHandlerManager->HandleMessage(packet, socket, addressPair);
}

void ConnectionMessageHandlers::HandleRtcpMessage(
    const memory::Buffer2View<const uint8_t*>& packet,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    parts_.rtcpMessageHandlerManager->HandleMessage(packet, addressPair);
}

// The caller receives the registration and has to hold it; this object keeps no copy.
std::unique_ptr<disposable::IDisposable> ConnectionMessageHandlers::RegisterRtpHandshakeComplete(
    const SocketIdListener& listener) {
    return AddSocketIdListener(parts_.rtpMessageHandlerManager->GetReadyToReceiveRtpPacketsEventHandler(), listener);
}

std::unique_ptr<disposable::IDisposable> ConnectionMessageHandlers::RegisterRtcpHandshakeComplete(
    const SocketIdListener& listener) {
    return AddSocketIdListener(parts_.rtcpMessageHandlerManager->GetReadyToReceiveRtcpPacketsEventHandler(), listener);
}

std::unique_ptr<disposable::IDisposable> ConnectionMessageHandlers::AcceptRtpWithoutStunConnection() {
    return parts_.rtpMessageHandlerManager->AcceptRtpWithoutStunConnection();
}

// The RTP manager is itself the notifier, so the result shares ownership with parts_ and can
// outlive this object.
std::shared_ptr<IFirstValidPacketNotifier> ConnectionMessageHandlers::GetFirstValidPacketNotifier() const {
    return parts_.rtpMessageHandlerManager;
}

std::unique_ptr<disposable::IDisposable> ConnectionMessageHandlers::AddRtpStream(
    const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia,
    const std::shared_ptr<sdp::SdpMedia>& remoteMedia, const std::shared_ptr<IRtpMessageSourceWithFeedback>& source) {
    return parts_.rtpMessageHandler->AddIStream(streamMedia, localMedia, remoteMedia, source);
}

void ConnectionMessageHandlers::SetDtlsContextRetriever(const std::vector<std::shared_ptr<sdp::SdpMedia>>& sections) {
    // The sections of one connection share its transport, so the first one's keying stands for all,
    // as it does for the connection's RTCP.
    if (sections.empty() || sections.front() == nullptr) {
        // The assertion flags the misuse, and the null retriever is set all the same wherever
        // execution continues, so the handler is not left without one.
        TAVRIN_DEBUG_ASSERT(false, "Trying to create dtls context retriever with no SDPs");
        parts_.rtpMessageHandler->SetDtlsContextRetriever(std::make_shared<rtcp::NullDtlsContextRetriever>());
        return;
    }
    // With three sections, just the first is read; the other two do not affect the choice of
    // retriever.
    parts_.rtpMessageHandler->SetDtlsContextRetriever(
        parts_.dtlsContextRetrieverFactory->CreateDtlsContextRetriever(parts_.dtlsContextManager, sections.front()));
}

void ConnectionMessageHandlers::InitializeRtcp(
    const std::shared_ptr<const RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const rtcp::NtpTimeStampConverterCollection>& converters,
    const std::shared_ptr<const sdp::SdpToolVersionHelper>& toolVersionHelper) {
    parts_.rtcpMessageHandler->Initialize(keyLookup, converters, toolVersionHelper);
}

// The handler's result is returned unchanged, and the registration pointer is passed through for
// the handler to fill in.
bool ConnectionMessageHandlers::TryAddRtcpOrigin(const std::shared_ptr<rtcp::IRtcpSourceOrigin>& origin,
                                                 const std::shared_ptr<sdp::SdpMedia>& media,
                                                 std::unique_ptr<disposable::IDisposable>* registration) {
    return parts_.rtcpMessageHandler->TryAddIStream(origin, media, registration);
}

// Ends in the other TryAddIStream overload, which takes the SSRCs and a subscription where
// TryAddRtcpOrigin passes an origin.
bool ConnectionMessageHandlers::TryAddRtcpSubscription(
    const std::vector<parsing::RtpSsrc>& ssrcs, const std::shared_ptr<rtcp::IRtcpSourceSubscription>& subscription,
    const std::shared_ptr<sdp::SdpMedia>& media, std::unique_ptr<disposable::IDisposable>* registration) {
    return parts_.rtcpMessageHandler->TryAddIStream(ssrcs, subscription, media, registration);
}

// The future is built on the same STUN collection and DTLS manager that the connection uses, so it
// reports on this connection's handshake. Nothing is stored here, which lets the method be const.
std::shared_ptr<HandshakeStatusFuture> ConnectionMessageHandlers::CreateHandshakeStatusFuture(
    const std::shared_ptr<sdp::SdpMedia>& media) const {
    return HandshakeStatusFuture::CreateHandshakeStatusFuture(media, parts_.stunConnectionCollection,
                                                              parts_.dtlsContextManager, parts_.futureFactory,
                                                              parts_.disposableFactory, parts_.logger);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
