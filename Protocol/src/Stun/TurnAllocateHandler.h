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

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocation;

// The Allocate transaction (RFC 5766, section 6) for the allocations of one TURN transport socket:
// the bare first request, the challenge (401 or 438 with REALM and NONCE) answered at once with
// long-term credentials, the mapped and relayed addresses of the success, the success promise.
// Requests are retransmitted; one never answered, or refused for good, fails the promise. Runs on
// the TURN transport socket's dispatcher.
class TurnAllocateHandler : public disposable::IDisposableCollection,
                            public std::enable_shared_from_this<TurnAllocateHandler> {
public:
    // Challenges answered in a row before the transaction gives up.
    static constexpr unsigned kMaximumChallengeCount = 3;

    TurnAllocateHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                        const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                        const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                        const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
                        const std::shared_ptr<network::ITimerFactory>& timerFactory,
                        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    void SendAllocateRequest(const std::shared_ptr<TurnAllocation>& allocation,
                             const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool TrySendAllocateRequest(const std::shared_ptr<TurnAllocation>& allocation,
                                const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                std::shared_ptr<parsing::StunMessage>* message);
    bool HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                       const std::shared_ptr<TurnAllocation>& allocation,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool HandleResponse(const std::shared_ptr<parsing::StunMessage>& message,
                        const std::shared_ptr<TurnAllocation>& allocation,
                        const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleErrorReponse(const std::shared_ptr<parsing::StunMessage>& message,
                            const std::shared_ptr<TurnAllocation>& allocation,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

private:
    void OnTimeout(const std::shared_ptr<TurnAllocation>& allocation);
    void Fail(const std::shared_ptr<TurnAllocation>& allocation, const std::string& reason);

    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriter> messageWriter_;
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
    const std::shared_ptr<parsing::StunRandomNumberGenerator> randomGenerator_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    disposable::DisposableList disposables_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
