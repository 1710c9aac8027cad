/*
 * Classifies a datagram from a host socket and hands it to the manager for its class.
 * TryHandleRead is the exception barrier around Route, which checks the sender, logs the bytes and
 * dispatches; RTP and RTCP go on through TryHandOverMediaMessage to the hop. The packet is moved
 * at most once, as the last use of it on a path. The caller gets false for a disallowed sender, an
 * unknown class, an exception or a refusal further down.
 */
#include "WebrtcUdpSocketMessageHandler.h"

#include "MediaDatagramHop.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/InputDropCounter.h"
#include "Webrtc/PacketIdentifier.h"

#include <chrono>
#include <exception>
#include <sstream>
#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {

using namespace std::chrono_literals;

namespace {

// One counter for the whole process: handlers of different sockets add to the same number, so it
// can't tell which socket the drops came from.
system::InputDropCounter unrecognizedDrops("unrecognized-packet");

}  // namespace

// The dispatcher is kept only as a weak pointer, so this handler doesn't prolong its life; the
// managers and the filter are held as shared owners.
WebrtcUdpSocketMessageHandler::WebrtcUdpSocketMessageHandler(
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
    const std::shared_ptr<network::ISocketMessageHandler>& stunMessageHandlerManager,
    const std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager>& dtlsManager,
    const std::shared_ptr<IRtpMessageHandlerManager>& rtpManager,
    const std::shared_ptr<IRtcpMessageHandlerManager>& rtcpManager,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : dispatcher_(dispatcher),
      ipAddressFilter_(ipAddressFilter),
      stunManager_(stunMessageHandlerManager),
      dtlsManager_(dtlsManager),
      hop_(std::make_shared<MediaDatagramHop>(rtpManager, rtcpManager, logger)),
      logger_(logger->Clone()),
      stunLog_("BinaryLogs/stunMessage.bin", timeProvider, false),
      dtlsLog_("BinaryLogs/dtlsMessage.bin", timeProvider, false),
      rtpLog_("BinaryLogs/rtpMessage.bin", timeProvider, false),
      rtcpLog_("BinaryLogs/rtcpMessage.bin", timeProvider, false) {}

// An exception that left a destructor would end the process, so a failure to close the monitors is
// logged and swallowed.
WebrtcUdpSocketMessageHandler::~WebrtcUdpSocketMessageHandler() {
    try {
        dtlsManager_->CloseResponseMonitors();
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Closing the DTLS response monitors failed [" << e.what() << "]";
    }
}

bool WebrtcUdpSocketMessageHandler::TryHandleRead(
    const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& packet,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) {
    try {
        return Route(socket, std::move(packet), addresses);
    } catch (const std::exception& e) {
        // Input from the network must never end the read thread.
        TAVRIN_LOG_THROTTLED(logger_, Error, 2s)
            << "Handling a packet over [" << *addresses << "] failed [" << e.what() << "]";
        return false;
    }
}

bool WebrtcUdpSocketMessageHandler::Route(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                          memory::Buffer2&& packet,
                                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) {
    // The view doesn't own the bytes, it points into the packet. Each use of it below comes before
    // the packet is moved.
    const memory::Buffer2View<const uint8_t*> view(packet);
    const ProtocolType type = PacketIdentifier::GetProtocolType(view);
    // The class is worked out first so that the log line can name it. The check stands before the
    // switch, so a refused datagram reaches neither a packet log nor a manager.
    if (!ipAddressFilter_->IsIpAddressAllowed(addresses->GetRemoteEndpoint()->GetIpAddress())) {
        TAVRIN_LOG_THROTTLED(logger_, Info, 2s)
            << "Received [" << type << "] packet on disallowed ip address over [" << *addresses << "]";
        return false;
    }
    switch (type) {
        case ProtocolType::Stun:
            stunLog_.Log(view);
            // The manager's answer is dropped on purpose: a STUN datagram counts as handled even
            // if the manager refuses it.
            stunManager_->TryHandleRead(socket, std::move(packet), addresses);
            return true;
        case ProtocolType::Dtls:
            dtlsLog_.Log(view);
            // DTLS gets the view and not the packet, so ownership of the bytes stays with the
            // caller during the call.
            return dtlsManager_->TryHandleMessage(view, socket, addresses);
        case ProtocolType::Rtp:
            rtpLog_.Log(view);
            return TryHandOverMediaMessage(type, std::move(packet), socket, addresses);
        case ProtocolType::Rtcp:
            rtcpLog_.Log(view);
            return TryHandOverMediaMessage(type, std::move(packet), socket, addresses);
        case ProtocolType::Unknown:
            break;
    }
    // Anyone can send anything to the port: expected input, reported throttled, never asserted.
    TAVRIN_DROP_INPUT_TO(logger_, unrecognizedDrops) << [&] {
        std::ostringstream text;
        text << "An unrecognizable packet has been received on socket [" << *socket << "] over [" << *addresses
             << "] : " << logging::LoggingUtilities::HexByteBuffer2ViewToString(view);
        std::string report = text.str();
        // The limit covers the whole text, with the socket and the addresses in front of the hex.
        // A report of 3000 characters is cut to 1023, so the tail of the hex is lost first; one of
        // exactly 1023 stays whole.
        if (report.size() > kMaximumReportLength) {
            report.resize(kMaximumReportLength);
        }
        return report;
    }();
    return false;
}

bool WebrtcUdpSocketMessageHandler::TryHandOverMediaMessage(
    ProtocolType type, memory::Buffer2&& packet, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) {
    // The locked pointer keeps the dispatcher alive for the whole hand-over. If its owner has
    // already released it, the datagram is dropped and the packet is left unmoved.
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher = dispatcher_.lock();
    if (dispatcher == nullptr) {
        return false;
    }
    return hop_->TryHandOver(*dispatcher, type, std::move(packet), socket, addresses);
}

}  // namespace webrtc
}  // namespace tavrin
