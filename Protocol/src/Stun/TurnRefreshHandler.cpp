#include "Stun/TurnRefreshHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/TurnLifetimeAttribute.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAttributeReader.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnTransaction.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnRefreshHandler::TurnRefreshHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                                       const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                                       const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                                       const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
                                       const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                       const std::shared_ptr<const disposable::DisposableFactory>&)
    : messageFactory_(messageFactory),
      messageWriter_(messageWriter),
      attributeFactory_(attributeFactory),
      randomGenerator_(randomGenerator),
      timerFactory_(timerFactory),
      allocationLostEvent_(eventHandlerFactory->CreateEventHandler<AllocationLostEvent>()),
      logger_(std::make_shared<logging::Logger>("TURN", boost::none, false)) {}

void TurnRefreshHandler::SendRefreshRequest(const std::shared_ptr<TurnAllocation>& allocation,
                                            const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    std::shared_ptr<parsing::StunMessage> request;
    if (TrySendRefreshRequest(allocation, socket, &request)) {
        TAVRIN_LOG(logger_, Debug) << ">>> Sent refresh request message " << *request << " to "
                                   << *allocation->GetConnection();
    }
}

std::shared_ptr<parsing::StunMessage> TurnRefreshHandler::BuildRequest(const TurnAllocation& allocation,
                                                                       bool deallocate) const {
    const auto& connection = allocation.GetConnection();
    auto request =
        messageFactory_->CreateStunMessage(parsing::StunMessageClass::kRequest, parsing::StunMessageMethod::kRefresh);
    if (allocation.GetNonce() && connection->GetRealm()) {
        request->EmplaceAttribute<parsing::StunRealmAttribute>(*connection->GetRealm());
        request->EmplaceAttribute<parsing::StunNonceAttribute>(*allocation.GetNonce());
        if (deallocate) {
            request->EmplaceAttribute<parsing::TurnLifetimeAttribute>(0);
        }
        request->EmplaceAttribute<parsing::StunUsernameAttribute>(connection->GetCredentials().username);
        request->SetPassword(connection->GetCredentials().password);
    }
    return request;
}

bool TurnRefreshHandler::TrySendRefreshRequest(const std::shared_ptr<TurnAllocation>& allocation,
                                               const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                               std::shared_ptr<parsing::StunMessage>* message) {
    const auto& connection = allocation->GetConnection();
    auto request = BuildRequest(*allocation, false);
    memory::Buffer2 bytes;
    if (!TurnTransaction::TryWrite(*messageWriter_, *randomGenerator_, true, request, &bytes)) {
        return false;
    }
    if (allocation->RefreshTransaction() != nullptr) {
        allocation->RefreshTransaction()->Complete();
    }
    const std::weak_ptr<TurnRefreshHandler> weakSelf = shared_from_this();
    const std::weak_ptr<TurnAllocation> weakAllocation = allocation;
    const std::weak_ptr<network::ISocketReaderWriter> weakSocket = socket;
    allocation->RefreshTransaction() = TurnTransaction::Start(
        socket, connection->GetAddressPair()->GetRemoteEndpoint(), request, std::move(bytes),
        request->GetPassword() ? connection->GetLongTermKey() : std::string(), timerFactory_,
        [weakSelf, weakAllocation, weakSocket] {
            const auto self = weakSelf.lock();
            const auto allocation = weakAllocation.lock();
            const auto socket = weakSocket.lock();
            if (self != nullptr && allocation != nullptr && socket != nullptr) {
                TAVRIN_LOG(self->logger_, Warn)
                    << "A Turn Refresh request was never answered, allocating again: " << *allocation;
                self->allocationLostEvent_->Trigger(allocation, socket);
            }
        });
    *message = std::move(request);
    return true;
}

void TurnRefreshHandler::SendDeallocateRequest(const std::shared_ptr<TurnAllocation>& allocation,
                                               const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    if (allocation->RefreshTransaction() != nullptr) {
        allocation->RefreshTransaction()->Complete();
        allocation->RefreshTransaction().reset();
    }
    if (allocation->GetState() != TurnRequestState::Granted) {
        return;
    }
    auto request = BuildRequest(*allocation, true);
    memory::Buffer2 bytes;
    if (!TurnTransaction::TryWrite(*messageWriter_, *randomGenerator_, true, request, &bytes)) {
        return;
    }
    const auto& server = allocation->GetConnection()->GetAddressPair()->GetRemoteEndpoint();
    socket->WriteData(
        std::nullopt, server->GetIpAddress(), server->GetPort(), std::move(bytes),
        [request](int, const std::string&, uint64_t, const std::shared_ptr<const network::ISocketReaderWriter>&,
                  const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&&) {});
    TAVRIN_LOG(logger_, Debug) << ">>> Sent refresh request message " << *request << " to "
                               << *allocation->GetConnection();
}

bool TurnRefreshHandler::HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                       const std::shared_ptr<TurnAllocation>& allocation,
                                       const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    const auto messageClass = message->GetMessageClass();
    const bool isRefresh = message->GetMessageMethod() == parsing::StunMessageMethod::kRefresh;
    if (isRefresh && (messageClass == parsing::StunMessageClass::kSuccessResponse ||
                      messageClass == parsing::StunMessageClass::kErrorResponse)) {
        const auto& transaction = allocation->RefreshTransaction();
        if (transaction == nullptr || !transaction->Accepts(*message)) {
            // Also the answer to a deallocation, which has no transaction.
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
                << "Dropped a Refresh response that answers no outstanding request: " << *message;
            return false;
        }
        transaction->Complete();
        allocation->RefreshTransaction().reset();
        return HandleResponse(message, allocation, socket);
    }
    if (isRefresh && messageClass == parsing::StunMessageClass::kRequest) {
        TAVRIN_DEBUG_ASSERT(false, "Refresh requests are currently unhandled.");
        return false;
    }
    TAVRIN_DEBUG_ASSERT(false, "Received a Turn Message that is neither a request nor a response");
    return false;
}

bool TurnRefreshHandler::HandleResponse(const std::shared_ptr<parsing::StunMessage>& message,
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
    allocation->ChallengeCount() = 0;
    allocation->SetState(TurnRequestState::Granted);
    allocation->GetSuccessPromise()->Resolve();
    TAVRIN_LOG(logger_, Debug) << "<<< Received message " << *message << " from " << *allocation->GetConnection();
    return true;
}

void TurnRefreshHandler::HandleErrorReponse(const std::shared_ptr<parsing::StunMessage>& message,
                                            const std::shared_ptr<TurnAllocation>& allocation,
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
            ++allocation->ChallengeCount() <= kMaximumChallengeCount) {
            allocation->SetNonce(nonce->GetNonce());
            SendRefreshRequest(allocation, socket);
            return;
        }
    }
    allocation->ChallengeCount() = 0;
    if (errorCode == TurnAttributeReader::ErrorCode::kKnown && code == 437) {
        TAVRIN_LOG(logger_, Warn) << "The Turn server holds the allocation no more, allocating again: " << *allocation;
        allocationLostEvent_->Trigger(allocation, socket);
        return;
    }
    TAVRIN_DEBUG_ASSERT(false, "A Turn Refresh error response was received: " << *message);
}

void TurnRefreshHandler::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
