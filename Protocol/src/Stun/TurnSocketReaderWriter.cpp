/*
 * Presents a relayed path to one permitted peer as an ordinary socket. Writes hop to the TURN
 * socket's thread, are checked against the permission and go out through the send handler.
 * Incoming data arrives through the data handler's event, is filtered by permission and is
 * delivered to the single read handler on the ICE socket's thread. Initialize must run after
 * construction to connect these events. The mutex guards the address pair, the read handler and
 * its registration number, and is not held while the read handler runs.
 */
#include "Stun/TurnSocketReaderWriter.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IpAddress.h"
#include "Common/Threading/CapturableRvalueReference.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnDataHandler.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnSendHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

// The function-local static is created on first use, in a thread-safe way, and is shared by all
// sockets of this kind.
const std::shared_ptr<logging::Logger>& Log() {
    static const auto logger = std::make_shared<logging::Logger>("TURN", boost::none, false);
    return logger;
}

// The destination as a STUN address; false for a family STUN does not carry.
bool TryConvert(const network::IpAddress& address, network::Port port, parsing::StunMappedAddress* mapped) {
    mapped->port = port.GetValue();
    const auto& value = address.GetAddress();
    if (value.is_v4()) {
        mapped->family = parsing::StunMappedAddressFamilyType::kIpV4;
        mapped->address.ipV4 = value.to_v4().to_uint();
        return true;
    }
    if (value.is_v6()) {
        mapped->family = parsing::StunMappedAddressFamilyType::kIpV6;
        const auto bytes = value.to_v6().to_bytes();
        std::copy(bytes.begin(), bytes.end(), mapped->address.ipV6.begin());
        return true;
    }
    return false;
}

// Ignores the port. The family is compared first because it tells which member of the address
// holds the value.
bool SameIp(const parsing::StunMappedAddress& a, const parsing::StunMappedAddress& b) {
    if (a.family != b.family) {
        return false;
    }
    if (a.family == parsing::StunMappedAddressFamilyType::kIpV4) {
        return a.address.ipV4 == b.address.ipV4;
    }
    return a.address.ipV6 == b.address.ipV6;
}

}  // namespace

std::shared_ptr<TurnSocketReaderWriter> TurnSocketReaderWriter::CreateTurnSocketReaderWriter(
    const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<TurnPermission>& permission, const std::shared_ptr<TurnSendHandler>& sendHandler,
    const std::shared_ptr<TurnDataHandler>& dataHandler,
    const std::shared_ptr<TurnMessageHandler::AllocationEvent>& addressesChangedEvent,
    const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory) {
    // Listeners need shared_from_this, which is not available inside the constructor, so they are
    // added in a second step.
    auto socket = std::make_shared<TurnSocketReaderWriter>(iceSocket, turnSocket, addressPair, permission, sendHandler,
                                                           dataHandler, addressesChangedEvent, endpointFactory,
                                                           disposableFactory);
    socket->Initialize();
    return socket;
}

TurnSocketReaderWriter::TurnSocketReaderWriter(
    const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<TurnPermission>& permission, const std::shared_ptr<TurnSendHandler>& sendHandler,
    const std::shared_ptr<TurnDataHandler>& dataHandler,
    const std::shared_ptr<TurnMessageHandler::AllocationEvent>& addressesChangedEvent,
    const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : iceSocket_(iceSocket),
      turnSocket_(turnSocket),
      permission_(permission),
      sendHandler_(sendHandler),
      dataHandler_(dataHandler),
      addressesChangedEvent_(addressesChangedEvent),
      endpointFactory_(endpointFactory),
      disposableFactory_(disposableFactory),
      addressPair_(addressPair) {}

void TurnSocketReaderWriter::Initialize() {
    // The listeners hold only a weak reference. This object owns the data handler, whose event
    // holds the listener, so a strong one would form a cycle and keep all of them alive.
    const std::weak_ptr<TurnSocketReaderWriter> weakSelf = shared_from_this();
    dataHandler_->AddDisposable(dataHandler_->GetReadEvent()->AddListener(
        [weakSelf](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                   const std::shared_ptr<TurnPermission>& permission, const parsing::StunMappedAddress& peer) {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->OnSocketRead(std::move(data), permission, peer);
            return true;
        },
        ""));
    // The event is optional; without it the address pair given at construction stays in use.
    if (addressesChangedEvent_ != nullptr) {
        addressesChangedRegistration_ = addressesChangedEvent_->AddListener(
            [weakSelf](const std::shared_ptr<TurnAllocation>& allocation) {
                const auto self = weakSelf.lock();
                if (self == nullptr) {
                    return false;
                }
                self->OnAllocationAddressesChanged(allocation);
                return true;
            },
            "");
    }
}

void TurnSocketReaderWriter::OnAllocationAddressesChanged(const std::shared_ptr<TurnAllocation>& allocation) {
    // The event also reports other allocations; only the one behind this socket's permission
    // matters here.
    if (allocation != permission_->GetAllocation()) {
        return;
    }
    const auto& relayed = allocation->GetRelayedAddress();
    // Both an empty optional and a null attribute mean that no relayed address is known, and the
    // previous pair is kept.
    if (!relayed || *relayed == nullptr) {
        return;
    }
    const auto& relayedAddress = (*relayed)->GetMappedAddress();
    const auto address = parsing::StunUtilities::ConvertIpAddress(relayedAddress.family, relayedAddress.address);
    if (address == nullptr) {
        return;
    }
    // The local side of the pair is the relayed address, seen by the peer as the sender. It is UDP
    // whatever transport leads to the server.
    const auto local =
        endpointFactory_->CreateEndpoint(address, network::Port(relayedAddress.port), network::ProtocolType::kUdp);
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the pair instead of changing it, so a reader that already took the old pointer
    // keeps a consistent pair. The remote endpoint is carried over.
    addressPair_ = std::make_shared<network::SenderReceiverSocketAddressPair>(addressPair_->GetRemoteEndpoint(), local);
}

std::shared_ptr<network::SenderReceiverSocketAddressPair> TurnSocketReaderWriter::GetAddressPair() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return addressPair_;
}

void TurnSocketReaderWriter::OnSocketRead(memory::Buffer2&& data, const std::shared_ptr<TurnPermission>& permission,
                                          const parsing::StunMappedAddress& peer) {
    // Compares pointers: data that came in under another permission belongs to a different socket
    // object.
    if (permission != permission_) {
        return;
    }
    auto pair = GetAddressPair();
    // With a permission for port 5000, data from port 5000 reuses the stored pair, while data from
    // port 6000 of the same address gets a temporary pair with remote port 6000. The stored pair
    // is not changed.
    if (peer.port != permission_->GetRemoteMappedAddress().port ||
        !SameIp(peer, permission_->GetRemoteMappedAddress())) {
        // Another port of the permitted address: report the sender it really came from.
        const auto address = parsing::StunUtilities::ConvertIpAddress(peer.family, peer.address);
        if (address == nullptr) {
            return;
        }
        pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
            endpointFactory_->CreateEndpoint(address, network::Port(peer.port), network::ProtocolType::kUdp),
            pair->GetLocalEndpoint());
    }
    if (iceSocket_->RunningInThisThread()) {
        // Already on the readers' thread: no job to make.
        Deliver(std::move(data), pair);
        return;
    }
    // Dispatch takes a std::function, whose target must be copyable, so the buffer travels in a
    // wrapper and is moved out by Take when the job runs. The job must therefore take it only
    // once.
    const tavrin::threading::CapturableRvalueReference<memory::Buffer2> bytes(std::move(data));
    iceSocket_->Dispatch([self = shared_from_this(), bytes, pair] { self->Deliver(bytes.Take(), pair); },
                         "On socket read");
}

void TurnSocketReaderWriter::Deliver(memory::Buffer2&& data,
                                     const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    std::shared_ptr<const ReadListenerType> handler;
    uint64_t registration = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copies the pointer and number under the lock and calls the handler after it, so the
        // handler may register, unregister or ask for the address pair without blocking. The copy
        // keeps the handler alive if it is unregistered during the call.
        handler = readHandler_;
        registration = readHandlerRegistration_;
    }
    // A handler that returns false is removed. Without a handler the data is dropped.
    if (handler != nullptr && !(*handler)(shared_from_this(), std::move(data), pair)) {
        UnregisterReadHandler(registration);
    }
}

void TurnSocketReaderWriter::UnregisterReadHandler(uint64_t registration) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The number protects a newer handler: if handler 1 is disposed, handler 2 registers, and
    // handler 1 then returns false, 1 does not match 2 and handler 2 stays. A repeated removal
    // does no harm.
    if (readHandlerRegistration_ == registration) {
        readHandler_ = nullptr;
    }
}

void TurnSocketReaderWriter::Print(std::ostream* stream) const {
    *stream << "TurnSocketReaderWriter[" << *turnSocket_ << "]";
}

// Work given to this socket runs on the ICE socket's dispatcher, the one on which reads are
// delivered; the thread queries and dispatcher ids below answer for the same socket.
void TurnSocketReaderWriter::Dispatch(std::function<void()>&& work, const char* description) {
    iceSocket_->Dispatch(std::move(work), description);
}

void TurnSocketReaderWriter::Post(std::function<void()>&& work, const char* description) {
    iceSocket_->Post(std::move(work), description);
}

bool TurnSocketReaderWriter::RunningInThisThread() const {
    return iceSocket_->RunningInThisThread();
}

bool TurnSocketReaderWriter::IsThreadSafe() const {
    return iceSocket_->IsThreadSafe();
}

const void* TurnSocketReaderWriter::GetDispatcherId() const {
    return iceSocket_->GetDispatcherId();
}

const void* TurnSocketReaderWriter::GetUnderlyingDispatcherId() const {
    return iceSocket_->GetUnderlyingDispatcherId();
}

// Endpoint and socket id are those of the TURN socket, so this is not the relayed address that
// GetAddressPair gives as the local side.
std::shared_ptr<network::IEndpoint> TurnSocketReaderWriter::GetLocalEndpoint() const {
    return turnSocket_->GetLocalEndpoint();
}

const network::SocketId& TurnSocketReaderWriter::GetSocketId() const {
    return turnSocket_->GetSocketId();
}

// Asks only the underlying socket; whether the permission covers the address is decided in Send.
bool TurnSocketReaderWriter::CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const {
    return turnSocket_->CanSendToAddress(address);
}

void TurnSocketReaderWriter::WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                                       const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                       memory::Buffer2&& data, WriteHandlerType&& onWritten) {
    if (turnSocket_->RunningInThisThread()) {
        // Already where the indication is written: no job to make.
        Send(address, port, std::move(data), onWritten);
        return;
    }
    const tavrin::threading::CapturableRvalueReference<memory::Buffer2> bytes(std::move(data));
    // Weak, so a queued write does not prolong the life of this object. If it is gone when the job
    // runs, the data is dropped and onWritten is not called.
    const std::weak_ptr<TurnSocketReaderWriter> weakSelf = shared_from_this();
    turnSocket_->Dispatch(
        [weakSelf, address, port, bytes, onWritten = std::move(onWritten)] {
            if (const auto self = weakSelf.lock()) {
                self->Send(address, port, bytes.Take(), onWritten);
            }
        },
        "void tavrin::protocol::stun::TurnSocketReaderWriter::WriteData(...)");
}

void TurnSocketReaderWriter::Send(const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                  memory::Buffer2&& data, const WriteHandlerType& onWritten) {
    parsing::StunMappedAddress peer;
    // The null check has to come first, since TryConvert takes a dereferenced address. Only the IP
    // is compared, so any port of the permitted address passes.
    if (address == nullptr || !TryConvert(*address, port, &peer) ||
        !SameIp(peer, permission_->GetRemoteMappedAddress())) {
        // The relay forwards only to permitted peers (RFC 5766, section 8).
        TAVRIN_LOG_THROTTLED_SITE(Log(), Warn, std::chrono::seconds(5))
            << "A write to an address no permission covers was refused on " << *this;
        if (onWritten) {
            // The refusal is reported with EACCES and zero bytes written, and the caller gets the
            // buffer back. The callback runs before Send returns.
            onWritten(EACCES, std::strerror(EACCES), 0, shared_from_this(), address, port, std::move(data));
        }
        return;
    }
    // The peer carries the port the caller asked for, which may differ from the port in the
    // permission.
    sendHandler_->SendSendRequest(permission_, peer, std::move(data), turnSocket_, onWritten);
}

void TurnSocketReaderWriter::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    // Handed to the TURN socket, not kept here, so it does not end with this object.
    turnSocket_->AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> TurnSocketReaderWriter::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    uint64_t registration = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One handler at a time. A second caller gets a disposable that does nothing, so disposing
        // it cannot remove the first handler.
        if (readHandler_ != nullptr) {
            TAVRIN_LOG(Log(), Warn) << "Unable to register a second read handler on " << *turnSocket_;
            return std::make_unique<disposable::NullDisposable>();
        }
        readHandler_ = std::make_shared<const ReadListenerType>(listener);
        // Numbers start at 1 and grow with each accepted handler, so an old disposable cannot
        // match a later registration.
        registration = ++readHandlerRegistration_;
    }
    const std::weak_ptr<TurnSocketReaderWriter> weakSelf = shared_from_this();
    return disposableFactory_->CreateAllDisposable([weakSelf, registration] {
        if (const auto self = weakSelf.lock()) {
            self->UnregisterReadHandler(registration);
        }
    });
}

std::shared_ptr<environment::IoService> TurnSocketReaderWriter::GetIoService() const {
    return iceSocket_->GetIoService();
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
