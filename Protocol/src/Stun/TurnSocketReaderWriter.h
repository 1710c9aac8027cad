#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/IEndpointFactory.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Stun/Parsing/StunTypes.h"
#include "Stun/TurnMessageHandler.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnDataHandler;
class TurnPermission;
class TurnSendHandler;

// One TURN permission presented as a socket. Writes go to the peer they name inside Send indications,
// built on the TURN transport socket's dispatcher; a destination outside the permission fails with
// EACCES. The Data indications of this permission reach the read handler on the ICE socket's
// dispatcher, from the peer's endpoint (as the relay saw it) to the relayed endpoint. Dispatching and
// the I/O service are the ICE socket's; the local endpoint and socket id the TURN transport socket's.
// When the allocation is granted again with another relayed address, reads report the new one.
class TurnSocketReaderWriter : public network::ISocketReaderWriter,
                               public std::enable_shared_from_this<TurnSocketReaderWriter> {
public:
    static std::shared_ptr<TurnSocketReaderWriter> CreateTurnSocketReaderWriter(
        const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
        const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<TurnPermission>& permission, const std::shared_ptr<TurnSendHandler>& sendHandler,
        const std::shared_ptr<TurnDataHandler>& dataHandler,
        const std::shared_ptr<TurnMessageHandler::AllocationEvent>& addressesChangedEvent,
        const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    TurnSocketReaderWriter(const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
                           const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
                           const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                           const std::shared_ptr<TurnPermission>& permission,
                           const std::shared_ptr<TurnSendHandler>& sendHandler,
                           const std::shared_ptr<TurnDataHandler>& dataHandler,
                           const std::shared_ptr<TurnMessageHandler::AllocationEvent>& addressesChangedEvent,
                           const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
                           const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // "TurnSocketReaderWriter[" + the TURN transport socket + "]"
    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override;
    const network::SocketId& GetSocketId() const override;
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const override;
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& onWritten) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

    // From the peer's endpoint to the relayed endpoint.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> GetAddressPair() const;

private:
    void Initialize();
    // On the TURN transport socket's dispatcher.
    void OnAllocationAddressesChanged(const std::shared_ptr<TurnAllocation>& allocation);
    void OnSocketRead(memory::Buffer2&& data, const std::shared_ptr<TurnPermission>& permission,
                      const parsing::StunMappedAddress& peer);
    // On the TURN transport socket's dispatcher.
    void Send(const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
              const WriteHandlerType& onWritten);
    void Deliver(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair);
    void UnregisterReadHandler(uint64_t registration);

    const std::shared_ptr<network::ISocketReaderWriter> iceSocket_;
    const std::shared_ptr<network::ISocketReaderWriter> turnSocket_;
    const std::shared_ptr<TurnPermission> permission_;
    const std::shared_ptr<TurnSendHandler> sendHandler_;
    const std::shared_ptr<TurnDataHandler> dataHandler_;
    const std::shared_ptr<TurnMessageHandler::AllocationEvent> addressesChangedEvent_;
    const std::shared_ptr<const network::IEndpointFactory> endpointFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::unique_ptr<disposable::IDisposable> addressesChangedRegistration_;
    // Guards the pair (replaced on the TURN transport socket's dispatcher, read anywhere) and the one
    // read handler (registrations come from any thread, reads on the ICE socket's).
    mutable std::mutex mutex_;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_;
    // Shared, so that a read copies a pointer, not the handler's captures.
    std::shared_ptr<const ReadListenerType> readHandler_;
    uint64_t readHandlerRegistration_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
