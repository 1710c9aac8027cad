/*
 * Puts a dispatching controller in each direction between a socket and its user, so that reads and
 * writes can be delayed or dropped. A read from the wrapped socket becomes an IncomingPacket for
 * the incoming controller, and on release it is raised through the decorator's own read event. A
 * write becomes an outgoing packet for the outgoing controller, and on release it is written to
 * the wrapped socket. Released work in both directions is moved to the socket's dispatcher first.
 * All other calls go straight to the socket and overtake packets still held back.
 */
#include "Network/InstrumentedSocketDecorator.h"

#include "Common/System/Checks.h"
#include "Common/Threading/CapturableRvalueReference.h"
#include "Network/IncomingPacket.h"
#include "Network/OutgoingMultipleBufferPacket.h"
#include "Network/OutgoingSingleBufferPacket.h"

#include <utility>

namespace tavrin {
namespace network {
namespace {

constexpr const char* kReadEventDescription = "InstrumentedSocketDecorator";

}  // namespace

std::shared_ptr<InstrumentedSocketDecorator> InstrumentedSocketDecorator::CreateInstrumentedSocketDecorator(
    const std::shared_ptr<IDispatchingController>& incomingController,
    const std::shared_ptr<IDispatchingController>& outgoingController, const std::shared_ptr<ISocket>& socket,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory) {
    // Creation takes two steps because Initialize calls shared_from_this, which works only once a
    // shared pointer owns the object and so not in the constructor.
    auto decorator = std::make_shared<InstrumentedSocketDecorator>(
        incomingController, outgoingController, socket, timeProvider, disposableFactory, eventHandlerFactory);
    decorator->Initialize();
    return decorator;
}

InstrumentedSocketDecorator::InstrumentedSocketDecorator(
    const std::shared_ptr<IDispatchingController>& incomingController,
    const std::shared_ptr<IDispatchingController>& outgoingController, const std::shared_ptr<ISocket>& socket,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>&,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& eventHandlerFactory)
    : incomingController_(incomingController),
      outgoingController_(outgoingController),
      socket_(socket),
      timeProvider_(timeProvider),
      readEvent_(eventHandlerFactory->CreateEventHandler<ReadEventType>()) {}

void InstrumentedSocketDecorator::Initialize() {
    // Throws std::bad_weak_ptr when the decorator is not owned by a shared pointer.
    const std::weak_ptr<InstrumentedSocketDecorator> weakSelf(shared_from_this());
    // The decorator owns the socket and the socket owns this subscription, so a strong reference
    // in the listener would close a cycle and neither would be freed.
    socket_->AddDisposable(socket_->RegisterReadEventHandler(
        [weakSelf](const std::shared_ptr<ISocketReaderWriter>& socket, memory::Buffer2&& data,
                   const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            // True is returned once the packet has been handed over, even if the controller then
            // drops it, because the data has already been moved away.
            self->OnSocketRead(socket, std::move(data), addressPair);
            return true;
        }));
}

void InstrumentedSocketDecorator::OnSocketRead(const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&& data,
                                               const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
    const std::weak_ptr<InstrumentedSocketDecorator> weakSelf(shared_from_this());
    // Taken before the controller sees the packet, so it marks the arrival and not the later
    // release.
    const auto timeStamp = timeProvider_->GetSteadyClockTimePoint();
    // The number is used up before the controller decides, so a dropped packet leaves a gap in the
    // numbers that are delivered.
    const uint64_t sequenceNumber = incomingSequenceNumber_.fetch_add(1);
    incomingController_->Process(std::make_shared<IncomingPacket>(
        [weakSelf](memory::Buffer2&& received, const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) {
            // While the packet is held back it refers to the decorator only weakly; if the
            // decorator is gone by the time of release, the datagram is discarded. Once locked,
            // the strong reference is carried into the dispatched work and keeps the decorator
            // alive until the event has been raised.
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            // The controller may release the packet on a thread of its timer or dispatcher, so the
            // event is moved to the socket's dispatcher. The wrapper carries the moved buffer
            // through a callable that std::function requires to be copyable, and Take hands it out
            // when the work runs.
            self->socket_->Dispatch(
                [self, received = threading::CapturableRvalueReference<memory::Buffer2>(std::move(received)), pair] {
                    // Listeners are given the decorator and not the wrapped socket, so what they
                    // write in reply also passes through the outgoing controller.
                    self->readEvent_->Trigger(self, received.Take(), pair);
                },
                __PRETTY_FUNCTION__);
        },
        sequenceNumber, timeStamp, addressPair, std::move(data)));
}

// Returns before anything is written. The handler is passed along with the data and is not called
// here, so a caller must not count on it: it is lost when the controller drops the packet or the
// socket is gone at release.
void InstrumentedSocketDecorator::WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                                            const std::shared_ptr<IpAddress>& address, Port port,
                                            memory::Buffer2&& data, WriteHandlerType&& handler) {
    const auto timePoint = timeProvider_->GetSteadyClockTimePoint();
    // Captures the socket and not the decorator, so a write held back still goes out after the
    // decorator is destroyed, provided something else keeps the socket alive.
    OutgoingSingleBufferPacket::DispatchFunctionType dispatch =
        [weakSocket = std::weak_ptr<ISocket>(socket_)](
            const std::optional<std::shared_ptr<IpAddress>>& source, const std::shared_ptr<IpAddress>& destination,
            Port destinationPort, memory::Buffer2&& payload, WriteHandlerType&& onWritten) {
            const auto socket = weakSocket.lock();
            if (!socket) {
                return;
            }
            // The strong socket reference keeps it alive between the release of the packet and the
            // write on its dispatcher.
            socket->Dispatch(
                [socket, source, destination, destinationPort,
                 payload = threading::CapturableRvalueReference<memory::Buffer2>(std::move(payload)),
                 onWritten = threading::CapturableRvalueReference<WriteHandlerType>(std::move(onWritten))] {
                    socket->WriteData(source, destination, destinationPort, payload.Take(), onWritten.Take());
                },
                __PRETTY_FUNCTION__);
        };
    // Single and multiple writes draw from the same counter, so their numbers show the order in
    // which the calls took them across both kinds.
    const uint64_t sequenceNumber = outgoingSequenceNumber_.fetch_add(1);
    outgoingController_->Process(std::make_shared<OutgoingSingleBufferPacket>(timePoint, sourceAddress, address, port,
                                                                              std::move(data), std::move(handler),
                                                                              sequenceNumber, std::move(dispatch)));
}

// Works like WriteData, but the whole vector travels as one packet and no source address can be
// given.
void InstrumentedSocketDecorator::WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                                    std::vector<memory::Buffer2>&& buffers,
                                                    WriteMultipleHandlerType&& handler) {
    const auto timePoint = timeProvider_->GetSteadyClockTimePoint();
    OutgoingMultipleBufferPacket::DispatchFunctionType dispatch =
        [weakSocket = std::weak_ptr<ISocket>(socket_)](const std::shared_ptr<IpAddress>& destination,
                                                       Port destinationPort, std::vector<memory::Buffer2>&& payload,
                                                       WriteMultipleHandlerType&& onWritten) {
            const auto socket = weakSocket.lock();
            if (!socket) {
                return;
            }
            socket->Dispatch(
                [socket, destination, destinationPort,
                 payload = threading::CapturableRvalueReference<std::vector<memory::Buffer2>>(std::move(payload)),
                 onWritten = threading::CapturableRvalueReference<WriteMultipleHandlerType>(std::move(onWritten))] {
                    socket->WriteMultipleData(destination, destinationPort, payload.Take(), onWritten.Take());
                },
                __PRETTY_FUNCTION__);
        };
    // Refused before a sequence number is taken, as the packet itself would refuse it.
    TAVRIN_CHECK(!buffers.empty(), "Buffers vector size must be greater than 0!");
    // One number for the whole batch: three buffers count as one packet, and a single decision of
    // the controller delays or drops all three.
    const uint64_t sequenceNumber = outgoingSequenceNumber_.fetch_add(1);
    outgoingController_->Process(std::make_shared<OutgoingMultipleBufferPacket>(
        timePoint, address, port, std::move(buffers), std::move(handler), sequenceNumber, std::move(dispatch)));
}

void InstrumentedSocketDecorator::Print(std::ostream* stream) const {
    *stream << "InstrumentedSocketDecorator[" << *socket_ << "]";
}

// Work given to Dispatch or Post is not a packet, so it bypasses both controllers and can run
// before reads and writes that were submitted earlier.
void InstrumentedSocketDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    socket_->Dispatch(std::move(work), description);
}

void InstrumentedSocketDecorator::Post(std::function<void()>&& work, const char* description) {
    socket_->Post(std::move(work), description);
}

// Answers for the socket's dispatcher, which is also where the decorator raises read events and
// carries out released writes.
bool InstrumentedSocketDecorator::RunningInThisThread() const {
    return socket_->RunningInThisThread();
}

bool InstrumentedSocketDecorator::IsThreadSafe() const {
    return socket_->IsThreadSafe();
}

const void* InstrumentedSocketDecorator::GetDispatcherId() const {
    return socket_->GetDispatcherId();
}

const void* InstrumentedSocketDecorator::GetUnderlyingDispatcherId() const {
    return socket_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> InstrumentedSocketDecorator::GetIoService() const {
    return socket_->GetIoService();
}

std::shared_ptr<IEndpoint> InstrumentedSocketDecorator::GetLocalEndpoint() const {
    return socket_->GetLocalEndpoint();
}

const SocketId& InstrumentedSocketDecorator::GetSocketId() const {
    return socket_->GetSocketId();
}

bool InstrumentedSocketDecorator::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    return socket_->CanSendToAddress(address);
}

// The disposable is tied to the socket, so it can outlast the decorator when others still hold the
// socket.
void InstrumentedSocketDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    socket_->AddDisposable(std::move(disposable));
}

// Registers on the decorator's own event, not the socket's, so the listener sees a datagram only
// after the incoming controller has released it.
std::unique_ptr<disposable::IDisposable> InstrumentedSocketDecorator::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    return readEvent_->AddListener(listener, kReadEventDescription);
}

void InstrumentedSocketDecorator::Open() {
    socket_->Open();
}

// Packets held by the controllers are not cancelled, so a delayed write may still reach the socket
// after it was closed.
void InstrumentedSocketDecorator::Close() {
    socket_->Close();
}

bool InstrumentedSocketDecorator::IsOpen() const {
    return socket_->IsOpen();
}

void InstrumentedSocketDecorator::StartReading() {
    socket_->StartReading();
}

// The handler follows the socket's reading only; datagrams already held by the incoming controller
// can still raise the read event after it has run.
void InstrumentedSocketDecorator::StopReading(const StopReadingHandlerType& handler) {
    socket_->StopReading(handler);
}

// Errors come straight from the socket without delay, so one can be reported ahead of datagrams
// that arrived before it.
std::unique_ptr<disposable::IDisposable> InstrumentedSocketDecorator::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return socket_->RegisterErrorEventHandler(listener);
}

// As with errors, the closed event may come while earlier datagrams are still held back, so a
// listener must be ready for reads after it.
std::unique_ptr<disposable::IDisposable> InstrumentedSocketDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return socket_->RegisterClosedEventHandler(listener);
}

}  // namespace network
}  // namespace tavrin
