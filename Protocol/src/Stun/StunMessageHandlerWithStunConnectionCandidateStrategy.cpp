#include "Protocol/Stun/StunMessageHandlerWithStunConnectionCandidateStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Stun/StunMessageHandlerWithStunConnectionStrategy.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kThrottle{2};

}  // namespace

StunMessageHandlerWithStunConnectionCandidateStrategy::StunMessageHandlerWithStunConnectionCandidateStrategy(
    const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
    const std::shared_ptr<IStunConnectionManager>& connectionManager,
    const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& dispatchingDisposableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger)
    : handshakeHandler_(handshakeHandler),
      candidateManager_(candidateManager),
      connectionManager_(connectionManager),
      connectionFactory_(connectionFactory),
      dispatchingDisposableFactory_(dispatchingDisposableFactory),
      logger_(logger) {}

StunMessageHandlerWithStunConnectionCandidateStrategy::~StunMessageHandlerWithStunConnectionCandidateStrategy() {
    registrationDisposables_.Dispose();
}

bool StunMessageHandlerWithStunConnectionCandidateStrategy::TryHandleMessage(
    const std::shared_ptr<parsing::StunMessage>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, bool* handshakeFinishSignalled) {
    std::shared_ptr<StunConnectionCandidate> candidate;
    if (!candidateManager_->TryGetStunConnectionCandidate(network::LocalSocketIdAndRemoteAddress::FromPair(*pair),
                                                          &candidate)) {
        return false;
    }
    if (!handshakeHandler_->VerifyMessage(*message, *candidate)) {
        // Nothing is made of a message that is not from the peer we check; the handler refuses it with its
        // own log line (a 401 for a foreign USERNAME).
        handshakeHandler_->HandleMessage(message, candidate, socket);
        return false;
    }
    if (candidate->HasValidRequestResponse()) {
        // The pair's connection existed and was released (its handler aged out); a new one continues it.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kThrottle)
            << "If a candidate has a valid ping-pong, then there should be a connection,  and we should no longer get "
               "to this code.";
    }
    TAVRIN_LOG(logger_, Info)
        << "Creating StunConnection from StunMessageHandlerWithStunConnectionCandidateStrategy for [" << *pair
        << "] and username [" << candidate->GetCandidate()->GetCredentials(StunLocalRemoteType::kLocal).username << ", "
        << candidate->GetCandidate()->GetCredentials(StunLocalRemoteType::kRemote).username << "] with [" << *socket
        << "]";
    auto connection = connectionFactory_->CreateStunConnection(candidate, socket->GetSocketId(), pair);
    std::unique_ptr<disposable::IDisposable> registration;
    if (!connectionManager_->TryRegisterStunConnection(connection, &registration)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kThrottle)
            << "Stun connection unable to be registered [" << *connection << "] for [" << *socket << "]";
        return false;
    }
    registrationDisposables_.AddDisposable(
        dispatchingDisposableFactory_->CreateThreadSafeDisposable(std::move(registration), socket));
    handshakeHandler_->HandleMessage(message, connection, socket);
    StunMessageHandlerWithStunConnectionStrategy::SignalIfComplete(connection, socket, *connectionManager_, *logger_,
                                                                   "with known candidate", handshakeFinishSignalled);
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
