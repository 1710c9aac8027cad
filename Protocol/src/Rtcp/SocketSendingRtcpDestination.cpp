#include "Rtcp/SocketSendingRtcpDestination.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/StunConnection.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// The socket WriteData returned: "N/A" when none took the data, "NULL" for an empty pointer.
struct SocketPrinter {
    const std::optional<std::shared_ptr<network::ISocketReaderWriter>>& socket;
};

std::ostream& operator<<(std::ostream& stream, const SocketPrinter& printer) {
    if (!printer.socket) {
        return stream << "N/A";
    }
    if (*printer.socket == nullptr) {
        return stream << "NULL";
    }
    (*printer.socket)->Print(&stream);
    return stream;
}

}  // namespace

SocketSendingRtcpDestination::SocketSendingRtcpDestination(std::shared_ptr<network::ISocketManager> socketManager,
                                                           std::shared_ptr<stun::ActiveStunConnectionProvider> provider,
                                                           std::shared_ptr<logging::Logger> logger)
    : socketManager_(std::move(socketManager)), provider_(std::move(provider)), logger_(std::move(logger)) {}

void SocketSendingRtcpDestination::Print(std::ostream* stream) const {
    *stream << "SocketSendingRtcpDestination[ActiveStunConnectionProvider=" << *provider_ << "]";
}

void SocketSendingRtcpDestination::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    const auto type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtcp && type != pipeline::MediaType::kSrtcp) {
        sink(payload);
        return;
    }
    const auto& last = provider_->GetLastActiveStunConnection();
    if (!last || *last == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "We shouldn't be able to get to this filter [" << *this
                                                                                  << "] without an active stun "
                                                                                     "connection with payload ["
                                                                                  << *payload << "]");
        return;
    }
    const std::shared_ptr<stun::StunConnection> connection = *last;
    const auto addressPair = connection->TryGetSenderReceiverSocketAddressPair();
    if (!addressPair || *addressPair == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "The active stun connection of [" << *this << "] has no address pair; payload ["
                                                                     << *payload << "] dropped");
        return;
    }
    const auto socket = socketManager_->WriteData(connection->GetSocketId(), *addressPair,
                                                  payload->GetBuffer2().CreateShallowCopy(), nullptr);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "[" << **addressPair << "] >>> Sending message [" << *payload << "] over [" << SocketPrinter{socket} << "]";
    sink(payload);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
