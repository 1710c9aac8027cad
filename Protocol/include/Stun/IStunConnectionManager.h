/*
 * Interface through which the STUN code finds and registers the connections of a local socket and
 * listens for changes. Registrations are handed out as disposable objects owned by the caller.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The connections of one local socket, registered in the peer connection's collection.
class IStunConnectionManager {
public:
    virtual ~IStunConnectionManager() = default;

    virtual std::shared_ptr<StunConnectionCollection> GetStunConnectionCollection() const = 0;
    // The result says whether a connection was found for this address pair; use *connection only
    // after true.
    virtual bool TryGetStunConnection(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                      std::shared_ptr<StunConnection>* connection) const = 0;
    // The registration lasts as long as *registration.
    virtual bool TryRegisterStunConnection(const std::shared_ptr<StunConnection>& connection,
                                           std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual void SignalHandshakeFinish(const std::shared_ptr<StunConnection>& connection,
                                       const std::shared_ptr<network::ISocketReaderWriter>& socket) = 0;
    // Uses a different event type from the added and removed handlers below.
    virtual std::unique_ptr<disposable::IDisposable> RegisterNewStunConnectionEventHandler(
        const StunConnectionCollection::NewStunConnectionEvent::InternalDelegateType& listener) = 0;
    // Shares its listener type with the removed handler, so the compiler will not notice a
    // listener passed to the wrong one of the two.
    virtual std::unique_ptr<disposable::IDisposable> RegisterStunConnectionAddedHandler(
        const StunConnectionCollection::StunConnectionEvent::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterStunConnectionRemovedHandler(
        const StunConnectionCollection::StunConnectionEvent::InternalDelegateType& listener) = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
