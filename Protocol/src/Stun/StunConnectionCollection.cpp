#include "Protocol/Stun/StunConnectionCollection.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunConnectionCollection::StunConnectionCollection(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : newStunConnectionEvent(eventHandlerFactory->CreateEventHandler<NewStunConnectionEvent>()),
      stunConnectionAddedEvent(eventHandlerFactory->CreateEventHandler<StunConnectionEvent>()),
      stunConnectionRemovedEvent(eventHandlerFactory->CreateEventHandler<StunConnectionEvent>()) {}

bool StunConnectionCollection::TryGetStunConnection(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
    std::shared_ptr<StunConnection>* connection) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto found = index_.find(network::LocalSocketIdAndRemoteAddress::FromPair(*pair));
    if (found == index_.end()) {
        return false;
    }
    *connection = found->second;
    return true;
}

bool StunConnectionCollection::TryAddConnection(const std::shared_ptr<StunConnection>& connection) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!index_.emplace(connection->GetLocalSocketIdAndRemoteAddress(), connection).second) {
        TAVRIN_DEBUG_ASSERT(false, "Duplicate Stun Connection [" << *connection << "] was attempted to be added");
        return false;
    }
    ++generation_;
    stunConnectionAddedEvent->Trigger(connection);
    return true;
}

void StunConnectionCollection::RemoveConnection(const std::shared_ptr<StunConnection>& connection) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    index_.erase(connection->GetLocalSocketIdAndRemoteAddress());
    ++generation_;
    stunConnectionRemovedEvent->Trigger(connection);
}

const StunConnectionCollection::Index& StunConnectionCollection::GetAddressPairToStunConnection() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return index_;
}

void StunConnectionCollection::Print(std::ostream* stream) const {
    *stream << "StunConnectionCollection[";
    bool first = true;
    for (const auto& entry : index_) {
        if (!first) {
            *stream << ", ";
        }
        first = false;
        *stream << *entry.second;
    }
    *stream << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
