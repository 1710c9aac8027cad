#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposableCollection.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunTypes.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnPermission;

// The Data indications (RFC 5766, section 10.4) of one TURN transport socket: the DATA of each is
// raised, without a copy, with the permission it arrived under and the peer's address from
// XOR-PEER-ADDRESS, so that each relayed socket takes only its own peer's datagrams. Runs on the TURN
// transport socket's dispatcher; listeners are called there.
class TurnDataHandler : public std::enable_shared_from_this<TurnDataHandler>, public disposable::IDisposableCollection {
public:
    using ReadEvent = event::EventHandler<const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&&,
                                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                          const std::shared_ptr<TurnPermission>&, const parsing::StunMappedAddress&>;

    static constexpr uint32_t kLogEveryIndications = 1000;

    explicit TurnDataHandler(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~TurnDataHandler() override;

    // True only for a Data indication raised on the read event.
    bool HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                       const std::shared_ptr<TurnPermission>& permission,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool HandleIndication(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<TurnPermission>& permission,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket);
    // A Data indication read in place: its peer address and its DATA.
    bool HandleDataIndication(const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
                              const std::shared_ptr<TurnPermission>& permission,
                              const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleErrorReponse(const std::shared_ptr<parsing::StunMessage>& message);
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    const std::shared_ptr<ReadEvent>& GetReadEvent() const { return readEvent_; }

private:
    bool Raise(const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
               const std::shared_ptr<TurnPermission>& permission,
               const std::shared_ptr<network::ISocketReaderWriter>& socket);

    disposable::DisposableList disposables_;
    std::shared_ptr<ReadEvent> readEvent_;
    std::shared_ptr<logging::Logger> logger_;
    uint32_t indicationCount_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
