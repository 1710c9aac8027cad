#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposableCollection.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriter.h"
#include "Protocol/Stun/Parsing/StunRandomNumberGenerator.h"

#include <map>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnPermission;

// The CreatePermission transaction (RFC 5766, section 9) for the permissions of one TURN transport
// socket: one XOR-PEER-ADDRESS per request, always with long-term credentials. It keeps its
// outstanding requests by transaction id, so that the message handler finds the permission a response
// belongs to. A stale nonce (438, or 401 with a NONCE) is taken and the request sent again at once.
// Runs on the TURN transport socket's dispatcher.
class TurnCreatePermissionHandler : public std::enable_shared_from_this<TurnCreatePermissionHandler>,
                                    public disposable::IDisposableCollection {
public:
    static constexpr unsigned kMaximumChallengeCount = 3;

    TurnCreatePermissionHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                                const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                                const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                                const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
                                const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    bool SendCreatePermissionRequest(const std::shared_ptr<TurnPermission>& permission,
                                     const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool TrySendCreatePermissionRequest(const std::shared_ptr<TurnPermission>& permission,
                                        const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                        std::shared_ptr<parsing::StunMessage>* message);
    // The permission whose outstanding request the response answers; the request is then no longer
    // outstanding. False for any other message.
    bool TryMatchResponseMessageToRequest(const parsing::StunMessage& response,
                                          std::shared_ptr<TurnPermission>* permission,
                                          std::shared_ptr<parsing::StunMessage>* request);
    bool HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                       const std::shared_ptr<TurnPermission>& permission,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleErrorReponse(const std::shared_ptr<parsing::StunMessage>& message,
                            const std::shared_ptr<TurnPermission>& permission,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

private:
    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriter> messageWriter_;
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
    const std::shared_ptr<parsing::StunRandomNumberGenerator> randomGenerator_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    disposable::DisposableList disposables_;
    const std::shared_ptr<logging::Logger> logger_;
    // Outstanding requests by transaction id.
    std::map<parsing::StunTransactionId, std::weak_ptr<TurnPermission>> outstanding_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
