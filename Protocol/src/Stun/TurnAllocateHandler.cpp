#include "Stun/TurnAllocateHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAttributeReader.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnTransaction.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace stun {

TurnAllocateHandler::TurnAllocateHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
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

void TurnAllocateHandler::SendAllocateRequest(const std::shared_ptr<TurnAllocation>& allocation,
                                              const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    allocation->SetState(TurnRequestState::Pending);
    std::shared_ptr<parsing::StunMessage> request;
    if (TrySendAllocateRequest(allocation, socket, &request)) {
        TAVRIN_LOG(logger_, Debug) << ">>> Sent allocate request message " << *request << " to "
                                   << *allocation->GetConnection();
    }
}

bool TurnAllocateHandler::TrySendAllocateRequest(const std::shared_ptr<TurnAllocation>& allocation,
                                                 const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                 std::shared_ptr<parsing::StunMessage>* message) {
    const auto& connection = allocation->GetConnection();
    auto request =
        messageFactory_->CreateStunMessage(parsing::StunMessageClass::kRequest, parsing::StunMessageMethod::kAllocate);
    const bool withCredentials = allocation->GetNonce() && connection->GetRealm();
    if (withCredentials) {
        request->EmplaceAttribute<parsing::StunRealmAttribute>(*connection->GetRealm());
        request->EmplaceAttribute<parsing::StunNonceAttribute>(*allocation->GetNonce());
        request->AddAttribute(attributeFactory_->CreateRequestedTransportAttribute(allocation->GetProtocolType()));
        request->EmplaceAttribute<parsing::StunUsernameAttribute>(connection->GetCredentials().username);
        request->SetPassword(connection->GetCredentials().password);
    }
    memory::Buffer2 bytes;
    if (!TurnTransaction::TryWrite(*messageWriter_, *randomGenerator_, true, request, &bytes)) {
        return false;
    }
    if (allocation->AllocateTransaction() != nullptr) {
        allocation->AllocateTransaction()->Complete();
    }
    const std::weak_ptr<TurnAllocateHandler> weakSelf = shared_from_this();
    const std::weak_ptr<TurnAllocation> weakAllocation = allocation;
    allocation->AllocateTransaction() = TurnTransaction::Start(
        socket, connection->GetAddressPair()->GetRemoteEndpoint(), request, std::move(bytes),
        withCredentials ? connection->GetLongTermKey() : std::string(), timerFactory_, [weakSelf, weakAllocation] {
            const auto self = weakSelf.lock();
            const auto allocation = weakAllocation.lock();
            if (self != nullptr && allocation != nullptr) {
                self->OnTimeout(allocation);
            }
        });
    *message = std::move(request);
    return true;
}

bool TurnAllocateHandler::HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                        const std::shared_ptr<TurnAllocation>& allocation,
                                        const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    const auto messageClass = message->GetMessageClass();
    const bool isAllocate = message->GetMessageMethod() == parsing::StunMessageMethod::kAllocate;
    if (isAllocate && (messageClass == parsing::StunMessageClass::kSuccessResponse ||
                       messageClass == parsing::StunMessageClass::kErrorResponse)) {
        const auto& transaction = allocation->AllocateTransaction();
        if (transaction == nullptr || !transaction->Accepts(*message)) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
                << "Dropped an Allocate response that answers no outstanding request: " << *message;
            return false;
        }
        transaction->Complete();
        allocation->AllocateTransaction().reset();
        return HandleResponse(message, allocation, socket);
    }
    if (isAllocate && messageClass == parsing::StunMessageClass::kRequest) {
        TAVRIN_DEBUG_ASSERT(false, "Allocate requests are currently unhandled.");
        return false;
    }
    TAVRIN_DEBUG_ASSERT(false, "Received a Turn Message that is neither a request nor a response");
    return false;
}

bool TurnAllocateHandler::HandleResponse(const std::shared_ptr<parsing::StunMessage>& message,
                                         const std::shared_ptr<TurnAllocation>& allocation,
                                         const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    if (message->GetMessageClass() == parsing::StunMessageClass::kErrorResponse) {
        HandleErrorReponse(message, allocation, socket);
        TAVRIN_LOG(logger_, Debug) << "<<< Received message " << *message << " from " << *allocation->GetConnection();
        return true;
    }
    bool relayedFound = false;
    if (!TurnAttributeReader::TryTakeAllocationAddresses(*message, *allocation, &relayedFound)) {
        return false;
    }
    if (!relayedFound) {
        // An allocation without a relayed address is of no use: its promise must not report success.
        Fail(allocation, "A Turn Allocate success response without XOR-RELAYED-ADDRESS was received");
        return false;
    }
    allocation->ChallengeCount() = 0;
    allocation->SetState(TurnRequestState::Granted);
    allocation->GetSuccessPromise()->Resolve();
    TAVRIN_LOG(logger_, Debug) << "<<< Received message " << *message << " from " << *allocation->GetConnection();
    return true;
}

void TurnAllocateHandler::HandleErrorReponse(const std::shared_ptr<parsing::StunMessage>& message,
                                             const std::shared_ptr<TurnAllocation>& allocation,
                                             const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    const auto& connection = allocation->GetConnection();
    uint16_t code = 0;
    const auto errorCode = TurnAttributeReader::ReadErrorCode(*message, &code);
    if (errorCode == TurnAttributeReader::ErrorCode::kMalformed ||
        errorCode == TurnAttributeReader::ErrorCode::kUnknown) {
        Fail(allocation, "A Turn Allocate error response was received with an unusable ERROR-CODE");
        return;
    }
    // A challenge (401), a stale nonce (438), or an answer without code: learn the realm once and take
    // the newest nonce, then send again at once with credentials (RFC 5389, section 10.2.3).
    const bool challenge = errorCode == TurnAttributeReader::ErrorCode::kAbsent || code == 401 || code == 438;
    if (challenge) {
        std::shared_ptr<parsing::StunRealmAttribute> realm;
        const auto realmResult = TurnAttributeReader::Read(*message, parsing::StunAttributeType::kRealm, &realm);
        std::shared_ptr<parsing::StunNonceAttribute> nonce;
        const auto nonceResult = TurnAttributeReader::Read(*message, parsing::StunAttributeType::kNonce, &nonce);
        if (realmResult == TurnAttributeReader::Result::kFound && !connection->GetRealm()) {
            connection->SetRealm(realm->GetRealm());
        }
        if (nonceResult == TurnAttributeReader::Result::kFound && connection->GetRealm() &&
            ++allocation->ChallengeCount() <= kMaximumChallengeCount) {
            allocation->SetNonce(nonce->GetNonce());
            SendAllocateRequest(allocation, socket);
            return;
        }
    }
    std::ostringstream text;
    text << "A Turn Allocate error response was received: " << *message;
    TAVRIN_LOG(logger_, Warn) << text.str();
    Fail(allocation, text.str());
}

void TurnAllocateHandler::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

void TurnAllocateHandler::OnTimeout(const std::shared_ptr<TurnAllocation>& allocation) {
    TAVRIN_LOG(logger_, Warn) << "A Turn Allocate request was never answered: " << *allocation;
    Fail(allocation, "A Turn Allocate request was never answered");
}

void TurnAllocateHandler::Fail(const std::shared_ptr<TurnAllocation>& allocation, const std::string& reason) {
    allocation->ChallengeCount() = 0;
    allocation->GetSuccessPromise()->Fail(reason);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
