#include "Stun/TurnSendHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnPermission.h"

#include <cerrno>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

void ReportFailure(int error, const std::shared_ptr<network::ISocketReaderWriter>& socket,
                   const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
                   const network::ISocketReaderWriter::WriteHandlerType& onWritten) {
    if (onWritten) {
        onWritten(error, std::strerror(error), 0, socket,
                  parsing::StunUtilities::ConvertIpAddress(peer.family, peer.address), network::Port(peer.port),
                  std::move(data));
    }
}

}  // namespace

TurnSendHandler::TurnSendHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                                 const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                                 const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                                 const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
                                 const std::shared_ptr<const disposable::DisposableFactory>&)
    : messageFactory_(messageFactory),
      messageWriter_(messageWriter),
      attributeFactory_(attributeFactory),
      randomGenerator_(randomGenerator),
      logger_(std::make_shared<logging::Logger>("TURN", boost::none, false)) {}

void TurnSendHandler::SendSendRequest(const std::shared_ptr<TurnPermission>& permission, memory::Buffer2&& data,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const network::ISocketReaderWriter::WriteHandlerType& onWritten) {
    SendSendRequest(permission, permission->GetRemoteMappedAddress(), std::move(data), socket, onWritten);
}

void TurnSendHandler::SendSendRequest(const std::shared_ptr<TurnPermission>& permission,
                                      const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const network::ISocketReaderWriter::WriteHandlerType& onWritten) {
    ++sendCount_;
    std::shared_ptr<parsing::StunMessage> indication;
    if (TrySendSendRequest(permission, peer, std::move(data), socket, onWritten, &indication)) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, std::chrono::seconds(2))
            << ">>> Sent [" << sendCount_ << "] request messages " << *indication << " to " << *permission;
    }
}

bool TurnSendHandler::TrySendSendRequest(const std::shared_ptr<TurnPermission>& permission,
                                         const parsing::StunMappedAddress& peerAddress, memory::Buffer2&& data,
                                         const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                         const network::ISocketReaderWriter::WriteHandlerType& onWritten,
                                         std::shared_ptr<parsing::StunMessage>* message) {
    const auto& allocation = permission->GetAllocation();
    const auto& connection = allocation->GetConnection();
    if (!allocation->GetNonce() || !connection->GetRealm()) {
        // Before the allocation's challenge there is no relay to send through: a failed write, not a
        // program error.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(5))
            << "Nonce [" << (allocation->GetNonce() ? *allocation->GetNonce() : "N/A") << "] or realm ["
            << (connection->GetRealm() ? *connection->GetRealm() : "N/A") << "] was expected but at least wasn't found";
        ReportFailure(ENOTCONN, socket, peerAddress, std::move(data), onWritten);
        return false;
    }
    const auto& server = connection->GetAddressPair()->GetRemoteEndpoint();
    auto indication =
        messageFactory_->CreateStunMessage(parsing::StunMessageClass::kIndication, parsing::StunMessageMethod::kSend);
    indication->AddAttribute(std::make_shared<parsing::TurnXorPeerAddressAttribute>(peerAddress));
    indication->AddAttribute(std::make_shared<parsing::TurnDontFragmentAttribute>());
    indication->AddAttribute(std::make_shared<parsing::TurnDataAttribute>(parsing::TurnDataAttributeContent(
        memory::Buffer2(memory::Buffer2View<const uint8_t*>(data, 0, data.GetTotalSize())))));
    parsing::StunTransactionId transactionId;
    randomGenerator_->GenerateRandomNumber(static_cast<uint16_t>(transactionId.size()), transactionId.data());
    memory::Buffer2 bytes;
    const uint16_t length = messageWriter_->AddToBuffer(false, indication, transactionId, &bytes);
    if (length == 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Invalid length [" << length << "] while writing stun binding request";
        ReportFailure(EMSGSIZE, socket, peerAddress, std::move(data), onWritten);
        return false;
    }
    const std::weak_ptr<TurnSendHandler> weakSelf = shared_from_this();
    socket->WriteData(std::nullopt, server->GetIpAddress(), server->GetPort(), std::move(bytes),
                      [weakSelf, onWritten](int error, const std::string& text, uint64_t written,
                                            const std::shared_ptr<const network::ISocketReaderWriter>& writer,
                                            const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                            memory::Buffer2&& buffer) {
                          if (weakSelf.lock() != nullptr && onWritten) {
                              onWritten(error, text, written, writer, address, port, std::move(buffer));
                          }
                      });
    *message = std::move(indication);
    return true;
}

void TurnSendHandler::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
