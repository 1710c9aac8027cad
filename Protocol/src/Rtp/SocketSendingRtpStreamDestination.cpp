/*
 * Writes RTP and SRTP packets to the socket of the last active STUN connection and then hands the
 * container on to the sink. Other media types go straight to the sink. A packet that finds no
 * connection or no address pair ends here, without reaching the sink, while one that no socket
 * took is still passed on but not counted.
 */
#include "Rtp/SocketSendingRtpStreamDestination.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/StunConnection.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

// "N/A" when no socket took the packet, "NULL" for an empty one.
struct SocketText {
    // Only a reference, so this must not outlive the optional it prints; ApplyFilter makes it as a
    // temporary inside the log statement.
    const std::optional<std::shared_ptr<network::ISocketReaderWriter>>& socket;
};

std::ostream& operator<<(std::ostream& stream, const SocketText& text) {
    if (!text.socket) {
        return stream << "N/A";
    }
    if (*text.socket == nullptr) {
        return stream << "NULL";
    }
    (*text.socket)->Print(&stream);
    return stream;
}

}  // namespace

SocketSendingRtpStreamDestination::SocketSendingRtpStreamDestination(
    std::shared_ptr<network::ISocketManager> socketManager,
    std::shared_ptr<stun::ActiveStunConnectionProvider> stunConnectionProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : socketManager_(std::move(socketManager)),
      stunConnectionProvider_(std::move(stunConnectionProvider)),
      logger_(std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction())) {}

void SocketSendingRtpStreamDestination::Print(std::ostream* stream) const {
    *stream << "SocketSendingRtpStreamDestination[StunConnectionCollection=";
    stunConnectionProvider_->Print(stream);
    *stream << "]";
}

void SocketSendingRtpStreamDestination::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    // Refers into the container, so it must not be used once the container has been moved to the
    // sink. That is why the traffic line is logged before the last call.
    const std::shared_ptr<pipeline::Payload>& payload = container.payload;
    const pipeline::MediaType type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) {
        sink(std::move(container));
        return;
    }
    const auto& last = stunConnectionProvider_->GetLastActiveStunConnection();
    // Two empty cases count as no connection: no optional value at all, and a value holding a null
    // pointer.
    if (!last || *last == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "We shouldn't be able to get to this filter ["
                                       << *this << "] without an active stun connection with payload ["
                                       << logging::LoggingVerbosityHelper::Verbose << *payload << "]");
        return;
    }
    const std::shared_ptr<stun::StunConnection>& connection = *last;
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair =
        connection->GetSenderReceiverSocketAddressPair();
    if (addressPair == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "The active stun connection [" << *connection << "] has no address pair");
        return;
    }
    // Stays empty for payloads without the trace flag, which spares them the closure and its extra
    // hold on the payload.
    network::ISocketManager::WriteCompletionType completion;
    if (payload->GetTraceFlag()) {
        // The cast is needed because shared_from_this yields a pointer to the base; the stage must
        // itself be owned by a shared_ptr.
        const std::weak_ptr<SocketSendingRtpStreamDestination> weakSelf =
            std::static_pointer_cast<SocketSendingRtpStreamDestination>(shared_from_this());
        // The payload is captured as a shared_ptr copy, so it can still be printed when the write
        // finishes after ApplyFilter has returned.
        completion = [weakSelf, payload](uint32_t bytes) {
            if (const auto self = weakSelf.lock()) {
                TAVRIN_LOG(self->logger_, Debug)
                    << "Socket finished sending [" << bytes << "] bytes of data for payload: " << *payload;
            }
        };
    }
    // The write gets its own buffer object because the payload itself still travels on to the
    // sink.
    const auto socket = socketManager_->WriteData(connection->GetSocketId(), addressPair,
                                                  payload->GetBuffer2().CreateShallowCopy(), std::move(completion));
    // Only a packet that a socket took counts as sent.
    if (socket) {
        ++sentPacketCount_;
    }
    // The count is a running total, not the number since the previous line. When no socket took
    // the packet, the line shows "N/A" and an unchanged count.
    TAVRIN_LOG_THROTTLED_BY(throttle_, logger_, Info)
        << ">>> [" << sentPacketCount_ << "] Rtp Packets have been sent to address pair [" << *addressPair << "] over ["
        << SocketText{socket} << "]. Most recently we sent: Payload " << logging::LoggingVerbosityHelper::Verbose
        << *payload;
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
