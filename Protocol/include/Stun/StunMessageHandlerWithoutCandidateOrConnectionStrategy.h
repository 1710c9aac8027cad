#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/IStunConnectionManager.h"
#include "Protocol/Stun/IStunMessageHandlerStrategy.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"
#include "Protocol/Stun/StunPasswordManager.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {

// The pair is unknown: an authentic binding request under registered user names makes a peer-reflexive
// connection (RFC 8445, section 7.3.1.3). Responses never do: we sent nothing to this address.
class StunMessageHandlerWithoutCandidateOrConnectionStrategy final : public IStunMessageHandlerStrategy {
public:
    StunMessageHandlerWithoutCandidateOrConnectionStrategy(
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
        const std::shared_ptr<IStunConnectionManager>& connectionManager,
        const std::shared_ptr<const StunCandidateFactory>& candidateFactory,
        const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
        const std::shared_ptr<StunPasswordManager>& localPasswordManager,
        const std::shared_ptr<StunPasswordManager>& remotePasswordManager,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& dispatchingDisposableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~StunMessageHandlerWithoutCandidateOrConnectionStrategy() override;

    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                          bool* handshakeFinishSignalled) override;

private:
    bool VerifyCanCreateConnection(const std::shared_ptr<parsing::StunMessage>& message,
                                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                   std::string* localUserName, std::string* remoteUserName) const;

    const std::shared_ptr<StunIceHandshakeHandler> handshakeHandler_;
    const std::shared_ptr<StunConnectionCandidateManager> candidateManager_;
    const std::shared_ptr<IStunConnectionManager> connectionManager_;
    const std::shared_ptr<const StunCandidateFactory> candidateFactory_;
    const std::shared_ptr<const StunConnectionFactory> connectionFactory_;
    const std::shared_ptr<StunPasswordManager> localPasswordManager_;
    const std::shared_ptr<StunPasswordManager> remotePasswordManager_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> dispatchingDisposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList registrationDisposables_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
