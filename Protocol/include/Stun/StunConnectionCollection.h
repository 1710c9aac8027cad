#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/StunConnection.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

// Every connection of one peer connection, by address pair. Confined to one thread (checked); events
// are raised on the calling thread.
class StunConnectionCollection : public system::IPrintable {
public:
    using Index = std::unordered_map<network::LocalSocketIdAndRemoteAddress, std::shared_ptr<StunConnection>>;
    using NewStunConnectionEvent = event::EventHandler<const std::shared_ptr<StunConnection>&,
                                                       const std::shared_ptr<network::ISocketReaderWriter>&>;
    using StunConnectionEvent = event::EventHandler<const std::shared_ptr<StunConnection>&>;

    explicit StunConnectionCollection(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    bool TryGetStunConnection(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                              std::shared_ptr<StunConnection>* connection) const;
    // False (reported) when a connection with the same key is there already.
    bool TryAddConnection(const std::shared_ptr<StunConnection>& connection);
    void RemoveConnection(const std::shared_ptr<StunConnection>& connection);
    const Index& GetAddressPairToStunConnection() const;
    // Bumped by every addition and removal; on the collection's thread.
    uint64_t GetGeneration() const { return generation_; }

    void Print(std::ostream* stream) const override;

    // A connection's handshake completed: DTLS, RTP, RTCP and the ICE agent start on it.
    const std::shared_ptr<NewStunConnectionEvent> newStunConnectionEvent;
    const std::shared_ptr<StunConnectionEvent> stunConnectionAddedEvent;
    const std::shared_ptr<StunConnectionEvent> stunConnectionRemovedEvent;

private:
    Index index_;
    uint64_t generation_ = 0;
    tavrin::threading::ThreadAsserter threadAsserter_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
