#include "Protocol/Stun/StunMessageHandlerWithoutCandidateOrConnectionStrategy.h"

#include "Common/Logging/LogStatement.h"

#include <chrono>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kStunMessageHandlerWithoutCandidateOrConnectionStrategyThrottle{2};

const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& GetPrflxComponentIds() {
    static const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType> componentIds{
        sdp::SdpCandidateAttributeComponentIdType::kRtp, sdp::SdpCandidateAttributeComponentIdType::kRtcp};
    return componentIds;
}

sdp::IceCredentials MakeCredentials(const std::string& userName, const std::string& password) {
    sdp::IceCredentials credentials;
    credentials.isSet = true;
    credentials.username = userName;
    credentials.password = password;
    credentials.disabled = false;
    return credentials;
}

}  // namespace

StunMessageHandlerWithoutCandidateOrConnectionStrategy::StunMessageHandlerWithoutCandidateOrConnectionStrategy(
    const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
    const std::shared_ptr<IStunConnectionManager>& connectionManager,
    const std::shared_ptr<const StunCandidateFactory>& candidateFactory,
    const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
    const std::shared_ptr<StunPasswordManager>& localPasswordManager,
    const std::shared_ptr<StunPasswordManager>& remotePasswordManager,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& dispatchingDisposableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger)
    : handshakeHandler_(handshakeHandler),
      candidateManager_(candidateManager),
      connectionManager_(connectionManager),
      candidateFactory_(candidateFactory),
      connectionFactory_(connectionFactory),
      localPasswordManager_(localPasswordManager),
      remotePasswordManager_(remotePasswordManager),
      dispatchingDisposableFactory_(dispatchingDisposableFactory),
      logger_(logger) {}

StunMessageHandlerWithoutCandidateOrConnectionStrategy::~StunMessageHandlerWithoutCandidateOrConnectionStrategy() {
    registrationDisposables_.Dispose();
}

bool StunMessageHandlerWithoutCandidateOrConnectionStrategy::VerifyCanCreateConnection(
    const std::shared_ptr<parsing::StunMessage>& message,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, std::string* localUserName,
    std::string* remoteUserName) const {
    if (message->GetMessageClass() != parsing::StunMessageClass::kRequest ||
        !message->TryGetUsernamePair(localUserName, remoteUserName) || localUserName->empty() ||
        remoteUserName->empty()) {
        return false;
    }
    return localPasswordManager_->ContainsPasswordForUsername(*localUserName) &&
           remotePasswordManager_->ContainsPasswordForUsername(*remoteUserName);
}

bool StunMessageHandlerWithoutCandidateOrConnectionStrategy::TryHandleMessage(
    const std::shared_ptr<parsing::StunMessage>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, bool* handshakeFinishSignalled) {
    std::string localUserName;
    std::string remoteUserName;
    if (!VerifyCanCreateConnection(message, pair, &localUserName, &remoteUserName)) {
        return false;
    }
    std::string localPassword;
    if (!localPasswordManager_->TryGetPassword(localUserName, &localPassword)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kStunMessageHandlerWithoutCandidateOrConnectionStrategyThrottle)
            << "Received the following Stun message with local username [" << localUserName << "] and address ["
            << *pair << "] that has no registered password on socket [" << *socket << "]: " << *message;
        return false;
    }
    std::string remotePassword;
    if (!remotePasswordManager_->TryGetPassword(remoteUserName, &remotePassword)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kStunMessageHandlerWithoutCandidateOrConnectionStrategyThrottle)
            << "Received the following Stun message with remote username [" << remoteUserName << "] and address ["
            << *pair << "] that has no registered password on socket [" << *socket << "]: " << *message;
        return false;
    }
    // Nothing is created for a message that does not carry the local password's signature.
    if (!message->VerifyFingerprint() || !message->VerifyIntegrity(localPassword)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kStunMessageHandlerWithoutCandidateOrConnectionStrategyThrottle)
            << "<<< Failed to verify message [" << *message << "] from [" << *pair << "] on socket [" << *socket
            << "].";
        return false;
    }
    TAVRIN_LOG(logger_, Info)
        << "Creating StunConnection from StunMessageHandlerWithoutCandidateOrConnectionStrategy for [" << *pair
        << "] and username [" << localUserName << ", " << remoteUserName << "] with [" << *socket << "]";
    const auto candidate = candidateFactory_->CreateStunCandidate(
        StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown, GetPrflxComponentIds(),
        MakeCredentials(localUserName, localPassword), MakeCredentials(remoteUserName, remotePassword),
        pair->GetRemoteEndpoint());
    auto connection = connectionFactory_->CreateStunConnection(candidate, socket->GetSocketId(), pair);
    std::unique_ptr<disposable::IDisposable> registration;
    if (!connectionManager_->TryRegisterStunConnection(connection, &registration)) {
        return false;
    }
    registrationDisposables_.AddDisposable(
        dispatchingDisposableFactory_->CreateThreadSafeDisposable(std::move(registration), socket));
    handshakeHandler_->HandleMessage(message, connection, socket);
    if (!*handshakeFinishSignalled && connection->IsReadable() && connection->IsWriteable()) {
        TAVRIN_LOG(logger_, Info) << "Stun handshake complete (with no known candidate nor connection) for ["
                                  << *connection << "] and [" << *socket << "]";
        *handshakeFinishSignalled = true;
        connectionManager_->SignalHandshakeFinish(connection, socket);
    }
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
