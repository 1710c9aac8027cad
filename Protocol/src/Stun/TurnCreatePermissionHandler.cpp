#include "Stun/TurnCreatePermissionHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAttributeReader.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnTransaction.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnCreatePermissionHandler::TurnCreatePermissionHandler(
    const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
    const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
    const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
    const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&)
    : messageFactory_(messageFactory),
      messageWriter_(messageWriter),
      attributeFactory_(attributeFactory),
      randomGenerator_(randomGenerator),
      timerFactory_(timerFactory),
      logger_(std::make_shared<logging::Logger>("TURN", boost::none, false)) {}

bool TurnCreatePermissionHandler::SendCreatePermissionRequest(
    const std::shared_ptr<TurnPermission>& permission, const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    permission->SetState(TurnRequestState::Pending);
    std::shared_ptr<parsing::StunMessage> request;
    const bool sent = TrySendCreatePermissionRequest(permission, socket, &request);
    if (sent) {
        TAVRIN_LOG(logger_, Debug)
            << ">>> Sent create permission request message " << *request << " to "
            << *permission->GetAllocation()->GetConnection()->GetAddressPair()->GetRemoteEndpoint();
    }
    return sent;
}

bool TurnCreatePermissionHandler::TrySendCreatePermissionRequest(
    const std::shared_ptr<TurnPermission>& permission, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    std::shared_ptr<parsing::StunMessage>* message) {
    const auto& allocation = permission->GetAllocation();
    const auto& connection = allocation->GetConnection();
    if (!allocation->GetNonce() || !connection->GetRealm()) {
        const std::string nonce = allocation->GetNonce() ? *allocation->GetNonce() : "N/A";
        const std::string realm = allocation->GetNonce() && connection->GetRealm() ? *connection->GetRealm() : "N/A";
        TAVRIN_DEBUG_ASSERT(
            false, "Nonce [" << nonce << "] or realm [" << realm << "] was expected but at least wasn't found");
        return false;
    }
    auto request = messageFactory_->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                      parsing::StunMessageMethod::kCreatePermission);
    request->EmplaceAttribute<parsing::StunRealmAttribute>(*connection->GetRealm());
    request->EmplaceAttribute<parsing::StunNonceAttribute>(*allocation->GetNonce());
    request->EmplaceAttribute<parsing::TurnXorPeerAddressAttribute>(permission->GetRemoteMappedAddress());
    request->EmplaceAttribute<parsing::StunUsernameAttribute>(connection->GetCredentials().username);
    request->SetPassword(connection->GetCredentials().password);
    memory::Buffer2 bytes;
    if (!TurnTransaction::TryWrite(*messageWriter_, *randomGenerator_, true, request, &bytes)) {
        return false;
    }
    if (permission->Transaction() != nullptr) {
        outstanding_.erase(permission->Transaction()->GetTransactionId());
        permission->Transaction()->Complete();
    }
    outstanding_[request->GetHeader()->transactionId] = permission;
    const std::weak_ptr<TurnCreatePermissionHandler> weakSelf = shared_from_this();
    const std::weak_ptr<TurnPermission> weakPermission = permission;
    const auto transactionId = request->GetHeader()->transactionId;
    permission->Transaction() =
        TurnTransaction::Start(socket, connection->GetAddressPair()->GetRemoteEndpoint(), request, std::move(bytes),
                               connection->GetLongTermKey(), timerFactory_, [weakSelf, weakPermission, transactionId] {
                                   const auto self = weakSelf.lock();
                                   if (self == nullptr) {
                                       return;
                                   }
                                   self->outstanding_.erase(transactionId);
                                   if (const auto permission = weakPermission.lock()) {
                                       TAVRIN_LOG(self->logger_, Warn)
                                           << "A Turn CreatePermission request was never answered: " << *permission;
                                   }
                               });
    *message = std::move(request);
    return true;
}

bool TurnCreatePermissionHandler::TryMatchResponseMessageToRequest(const parsing::StunMessage& response,
                                                                   std::shared_ptr<TurnPermission>* permission,
                                                                   std::shared_ptr<parsing::StunMessage>* request) {
    if (response.GetHeader() == nullptr) {
        return false;
    }
    const auto entry = outstanding_.find(response.GetHeader()->transactionId);
    if (entry == outstanding_.end()) {
        return false;
    }
    auto found = entry->second.lock();
    if (found == nullptr || found->Transaction() == nullptr || !found->Transaction()->Accepts(response)) {
        return false;
    }
    outstanding_.erase(entry);
    *request = found->Transaction()->GetRequest();
    found->Transaction()->Complete();
    found->Transaction().reset();
    *permission = std::move(found);
    return true;
}

bool TurnCreatePermissionHandler::HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                                const std::shared_ptr<TurnPermission>& permission,
                                                const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    const auto messageClass = message->GetMessageClass();
    const bool isCreatePermission = message->GetMessageMethod() == parsing::StunMessageMethod::kCreatePermission;
    const auto& server = *permission->GetAllocation()->GetConnection()->GetAddressPair()->GetRemoteEndpoint();
    if (isCreatePermission && messageClass == parsing::StunMessageClass::kErrorResponse) {
        HandleErrorReponse(message, permission, socket);
        TAVRIN_LOG(logger_, Debug) << "<<< Received message " << *message << " from " << server;
        return true;
    }
    if (isCreatePermission && messageClass == parsing::StunMessageClass::kSuccessResponse) {
        permission->ChallengeCount() = 0;
        permission->SetState(TurnRequestState::Granted);
        TAVRIN_LOG(logger_, Debug) << "<<< Received message " << *message << " from " << server;
        return true;
    }
    if (isCreatePermission && messageClass == parsing::StunMessageClass::kRequest) {
        TAVRIN_DEBUG_ASSERT(false, "CreatePermission requests are currently unhandled.");
        return false;
    }
    TAVRIN_DEBUG_ASSERT(false, "Received a Turn Message that is neither a request nor a response");
    return false;
}

void TurnCreatePermissionHandler::HandleErrorReponse(const std::shared_ptr<parsing::StunMessage>& message,
                                                     const std::shared_ptr<TurnPermission>& permission,
                                                     const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    uint16_t code = 0;
    const auto errorCode = TurnAttributeReader::ReadErrorCode(*message, &code);
    if (errorCode == TurnAttributeReader::ErrorCode::kMalformed) {
        return;
    }
    if (errorCode == TurnAttributeReader::ErrorCode::kKnown && (code == 438 || code == 401)) {
        std::shared_ptr<parsing::StunNonceAttribute> nonce;
        const auto nonceResult = TurnAttributeReader::Read(*message, parsing::StunAttributeType::kNonce, &nonce);
        if (nonceResult == TurnAttributeReader::Result::kMalformed) {
            return;
        }
        if (nonceResult == TurnAttributeReader::Result::kFound &&
            ++permission->ChallengeCount() <= kMaximumChallengeCount) {
            permission->GetAllocation()->SetNonce(nonce->GetNonce());
            SendCreatePermissionRequest(permission, socket);
            return;
        }
    }
    permission->ChallengeCount() = 0;
    TAVRIN_DEBUG_ASSERT(false, "A Turn Create Permission error response was received: " << *message);
}

void TurnCreatePermissionHandler::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
