#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposableCollection.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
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

// The Refresh transaction (RFC 5766, section 7) for the allocations of one TURN transport socket. A
// stale nonce (438, or 401 with a NONCE) is taken and the request sent again at once; a 437 or a
// request never answered means the server holds the allocation no more, which the allocation-lost
// event reports so that it is allocated again. Deallocation is a Refresh with LIFETIME 0. Runs on the
// TURN transport socket's dispatcher; the event is raised there.
class TurnRefreshHandler : public disposable::IDisposableCollection,
                           public std::enable_shared_from_this<TurnRefreshHandler> {
public:
    using AllocationLostEvent = event::EventHandler<const std::shared_ptr<TurnAllocation>&,
                                                    const std::shared_ptr<network::ISocketReaderWriter>&>;

    static constexpr unsigned kMaximumChallengeCount = 3;

    TurnRefreshHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                       const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                       const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                       const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
                       const std::shared_ptr<network::ITimerFactory>& timerFactory,
                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    void SendRefreshRequest(const std::shared_ptr<TurnAllocation>& allocation,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool TrySendRefreshRequest(const std::shared_ptr<TurnAllocation>& allocation,
                               const std::shared_ptr<network::ISocketReaderWriter>& socket,
                               std::shared_ptr<parsing::StunMessage>* message);
    // One Refresh with LIFETIME 0, not retransmitted: the allocation is being released.
    void SendDeallocateRequest(const std::shared_ptr<TurnAllocation>& allocation,
                               const std::shared_ptr<network::ISocketReaderWriter>& socket);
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

    const std::shared_ptr<AllocationLostEvent>& GetAllocationLostEvent() const { return allocationLostEvent_; }

private:
    // The request of a Refresh; lifetime 0 asks for deallocation, any other value for none.
    std::shared_ptr<parsing::StunMessage> BuildRequest(const TurnAllocation& allocation, bool deallocate) const;

    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriter> messageWriter_;
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
    const std::shared_ptr<parsing::StunRandomNumberGenerator> randomGenerator_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<AllocationLostEvent> allocationLostEvent_;
    disposable::DisposableList disposables_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
