/*
 * Puts two bounded queues, each with its own consumer thread, between an inner socket and its
 * users. Writes become records that DispatchSend hands to the inner socket; datagrams from the
 * inner socket pass through OnSocketRead into the read queue, and DispatchRead gives them to the
 * listener. queuedWrites_ counts the records neither handed on nor dropped, and only at zero may a
 * write skip the queue. When a queue overflows, a listener logs the dropped packet, and for a
 * write also settles the count and the handler. Initialize has to run before the queues work, so
 * instances come from CreateSocketDispatcher.
 */
#include "Network/SocketDispatcher.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Exceptions/CaughtException.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/RecyclingAllocator.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Network/ShortTimeSlice.h"

#include <chrono>
#include <exception>
#include <sstream>
#include <thread>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace network {
namespace {

// Drops come in floods when a queue is full, so both drop messages are throttled with this window.
constexpr auto kDropLogWindow = std::chrono::seconds(2);
constexpr size_t kDroppedBytesShown = 2;
// Send records kept for reuse: a full queue, a batch being consumed and a few on their way.
constexpr size_t kKeptRecords = SocketDispatcher::kQueueCapacity + SocketDispatcher::kMaxItemsPerBatch + 8;
// Room for the reference counts and the allocator that allocate_shared places beside a record.
constexpr size_t kRecordOverhead = 64;

// Printing goes to a stream only; the constructor needs the text to name the two threads.
std::string SocketDispatcherPrintedName(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Runs one listener or socket call for one queue item: a failure is logged and the batch goes on.
template <typename Work>
void RunGuarded(const std::shared_ptr<logging::Logger>& logger, const char* what, const SocketDispatcher& dispatcher,
                Work&& work) {
    try {
        work();
    } catch (...) {
        TAVRIN_LOG(logger, Error) << what << " of [" << dispatcher << "] threw "
                                  << exceptions::CaughtException::Describe();
    }
}

}  // namespace

std::shared_ptr<SocketDispatcher> SocketDispatcher::CreateSocketDispatcher(
    const std::shared_ptr<ISocket>& socket, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto dispatcher =
        std::make_shared<SocketDispatcher>(socket, timeProvider, producerConsumerThreadFactory, eventHandlerFactory,
                                           singleRegistrationEventHandlerFactory, logger);
    // Must follow make_shared: Initialize calls shared_from_this, which throws while no shared_ptr
    // owns the object. It also starts the threads, so they never see a half-built dispatcher.
    dispatcher->Initialize();
    return dispatcher;
}

// Creates both queues without starting them. The socket must not be null, as its printed form
// becomes part of the thread names.
SocketDispatcher::SocketDispatcher(
    const std::shared_ptr<ISocket>& socket, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      timeProvider_(timeProvider),
      logger_(logger),
      readEvent_(singleRegistrationEventHandlerFactory->CreateEventHandler<SocketEventTypes::ReadEvent>()),
      errorEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ErrorEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ClosedEvent>()),
      sendRecords_(
          std::make_shared<memory::RecyclingBlockPool>(sizeof(SocketSendDataStruct) + kRecordOverhead, kKeptRecords)) {
    const std::string name = SocketDispatcherPrintedName(*socket_);
    sendQueue_ = producerConsumerThreadFactory->CreateProducerConsumerThread<SendItem, SendContainer>(
        name + "-send", std::make_shared<SendContainer>(kQueueCapacity), kMaxItemsPerBatch);
    // Kept as a member besides being given to the queue, because OnSocketRead asks the container
    // itself how full it is.
    readContainer_ = std::make_shared<ReadContainer>(kQueueCapacity);
    readQueue_ = producerConsumerThreadFactory->CreateProducerConsumerThread<ReadItem, ReadContainer>(
        name + "-read", readContainer_, kMaxItemsPerBatch);
}

SocketDispatcher::~SocketDispatcher() {
    Stop();
}

void SocketDispatcher::Initialize() {
    // The listeners hold weak references. The dispatcher owns the socket and the socket keeps the
    // listeners, so a strong reference would close a circle and neither would ever be freed.
    const std::weak_ptr<SocketDispatcher> weakSelf = shared_from_this();
    weakWaker_ = weakSelf;
    // The reference that finds the dispatcher alive goes on with the read.
    socket_->AddDisposable(socket_->RegisterReadEventHandler(
        [weakSelf](const std::shared_ptr<ISocketReaderWriter>& /*socket*/, memory::Buffer2&& data,
                   const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
            std::shared_ptr<SocketDispatcher> self = weakSelf.lock();
            if (!self) {
                return false;
            }
            // The reference is taken first because the next call moves the pointer away.
            SocketDispatcher& dispatcher = *self;
            dispatcher.OnSocketRead(std::move(self), std::move(data), addressPair);
            return true;
        }));
    socket_->AddDisposable(socket_->RegisterClosedEventHandler(
        SocketEventTypes::ClosedEvent::CreateEventListener(&SocketDispatcher::OnSocketClosed, weakSelf)));
    socket_->AddDisposable(socket_->RegisterErrorEventHandler(
        SocketEventTypes::ErrorEvent::CreateEventListener(&SocketDispatcher::OnSocketError, weakSelf)));
    // These overflow listeners do more than log: without the one for sends, a dropped record would
    // stay counted in queuedWrites_ and its write handler would never be called.
    socket_->AddDisposable(sendQueue_->GetOverflowEventHandler()->AddListener(
        SendQueue::OverflowEventHandler::CreateEventListener(&SocketDispatcher::LogDroppedSendPacket, weakSelf),
        "SocketDispatcher"));
    socket_->AddDisposable(readQueue_->GetOverflowEventHandler()->AddListener(
        ReadQueue::OverflowEventHandler::CreateEventListener(&SocketDispatcher::LogDroppedReadPacket, weakSelf),
        "SocketDispatcher"));

    // The inner socket is closed when the send thread exits, after the last batch that thread
    // handles. The weak reference keeps this handler from holding the socket alive, and
    // registering it before Start means the thread cannot exit without it.
    const std::weak_ptr<ISocket> weakSocket = socket_;
    sendQueue_->AddThreadExitHandler([weakSocket] {
        if (const auto socket = weakSocket.lock()) {
            socket->Close();
        }
    });
    // The consumers may use a plain pointer: the destructor stops both queues first.
    sendQueue_->Start([this](std::vector<SendItem>* batch) { DispatchSend(batch); });
    // The read thread asks for short time slices on its first batch, so that under load it answers each
    // wake-up at once rather than after a busy thread's slice while the read queue fills.
    readQueue_->Start([this](std::vector<ReadItem>* batch) {
        ShortTimeSlice::RequestOnceForCallingThread();
        DispatchRead(batch);
    });
}

// The send queue goes first, because its exit handler closes the inner socket, where the reads
// come from. Close and the destructor both call this, so stopping a queue a second time has to be
// harmless.
void SocketDispatcher::Stop() {
    sendQueue_->Stop();
    readQueue_->Stop();
}

void SocketDispatcher::Print(std::ostream* stream) const {
    *stream << "SocketDispatcher[";
    socket_->Print(stream);
    *stream << "]";
}

// Work goes to the inner socket's dispatcher, not to the queue threads, so it has no fixed order
// relative to queued reads and writes. The same holds for Post.
void SocketDispatcher::Dispatch(std::function<void()>&& work, const char* description) {
    socket_->Dispatch(std::move(work), description);
}

void SocketDispatcher::Post(std::function<void()>&& work, const char* description) {
    socket_->Post(std::move(work), description);
}

// Answers for the inner socket's dispatcher, while read listeners are called from the read queue's
// thread.
bool SocketDispatcher::RunningInThisThread() const {
    return socket_->RunningInThisThread();
}

bool SocketDispatcher::IsThreadSafe() const {
    return socket_->IsThreadSafe();
}

const void* SocketDispatcher::GetDispatcherId() const {
    return socket_->GetDispatcherId();
}

const void* SocketDispatcher::GetUnderlyingDispatcherId() const {
    return socket_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> SocketDispatcher::GetIoService() const {
    return socket_->GetIoService();
}

std::shared_ptr<IEndpoint> SocketDispatcher::GetLocalEndpoint() const {
    return socket_->GetLocalEndpoint();
}

const SocketId& SocketDispatcher::GetSocketId() const {
    return socket_->GetSocketId();
}

bool SocketDispatcher::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    return socket_->CanSendToAddress(address);
}

void SocketDispatcher::Open() {
    socket_->Open();
}

// Does not close the inner socket itself: the send thread's exit handler does. IsOpen asks the
// inner socket, so it can go on returning true until that handler has run.
void SocketDispatcher::Close() {
    Stop();
}

bool SocketDispatcher::IsOpen() const {
    return socket_->IsOpen();
}

void SocketDispatcher::StartReading() {
    socket_->StartReading();
}

// Stops the inner socket only. Datagrams already in the read queue are not removed and still go to
// the listener afterwards.
void SocketDispatcher::StopReading(const StopReadingHandlerType& handler) {
    socket_->StopReading(handler);
}

// Kept by the dispatcher itself, whereas the registrations made in Initialize are given to the
// inner socket.
void SocketDispatcher::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

// The event comes from the single-registration factory, which fits DispatchRead: it moves the
// buffer into the call, so a second listener would find nothing left.
std::unique_ptr<disposable::IDisposable> SocketDispatcher::RegisterReadEventHandler(const ReadListenerType& listener) {
    return readEvent_->AddListener(listener, "SocketDispatcher");
}

std::unique_ptr<disposable::IDisposable> SocketDispatcher::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "SocketDispatcher");
}

std::unique_ptr<disposable::IDisposable> SocketDispatcher::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "SocketDispatcher");
}

void SocketDispatcher::WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                                 const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                                 WriteHandlerType&& handler) {
    // The short way past the queue has three conditions. There is no handler, since the direct
    // call has no place for one; no record is waiting, since this datagram would overtake it; and
    // the queue has been started. With two records waiting the count is 2, so this write lines up
    // as the third. The data is not moved here, so it is still at hand for the record if the
    // attempt fails.
    if (!handler && queuedWrites_.load(std::memory_order_acquire) == 0 && sendQueue_->IsStarted() &&
        socket_->TryWriteDataAtOnce(sourceAddress, address, port, data)) {
        return;
    }
    // allocate_shared puts the record and its reference counts into one block, taken through
    // sendRecords_, so steady sending reuses blocks rather than allocating each time.
    auto record = std::allocate_shared<SocketSendDataStruct>(
        memory::RecyclingAllocator<SocketSendDataStruct>(sendRecords_), timeProvider_->GetSteadyClockTimePoint(),
        sourceAddress, address, port, std::move(data), std::move(handler));
    // Counted before Produce, because the consumer or the overflow listener may count the record
    // down before Produce returns; the other order could take the count below zero.
    queuedWrites_.fetch_add(1, std::memory_order_acq_rel);
    sendQueue_->Produce(std::move(record));
}

// Has no short way: with or without a handler the buffers go through the queue, and so stay behind
// writes already waiting there.
void SocketDispatcher::WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                         std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&& handler) {
    auto record = std::allocate_shared<SocketSendDataStruct>(
        memory::RecyclingAllocator<SocketSendDataStruct>(sendRecords_), timeProvider_->GetSteadyClockTimePoint(),
        address, port, std::move(buffers), std::move(handler));
    queuedWrites_.fetch_add(1, std::memory_order_acq_rel);
    sendQueue_->Produce(std::move(record));
}

void SocketDispatcher::OnSocketRead(std::shared_ptr<SocketDispatcher>&& self, memory::Buffer2&& data,
                                    const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
    // A zero-length datagram is valid on the wire but carries nothing to deliver.
    if (data.GetTotalSize() == 0) {
        return;
    }
    // The reading thread runs in short slices as well: its yield below then costs it one short slice.
    ShortTimeSlice::RequestOnceForCallingThread();
    // The reference to the dispatcher moves into the record, so a queued read carries its owner
    // along to the consumer.
    SocketReadDataStruct record(std::move(self), addressPair, std::move(data));
    // During a burst the record goes in without a wake-up, and OnHandOverBurstEnd wakes the
    // consumer once for all of them. Outside a burst each record wakes it at once.
    if (threading::HandOverBurst::Defer(*this)) {
        readQueue_->ProduceWithoutWaking(std::move(record));
    } else {
        readQueue_->Produce(std::move(record));
    }
    // A burst that has filled the queue this far wakes the consumer now; on a busy machine the consumer
    // then often waits behind this very thread, which gives it the processor before the queue overflows.
    if (readContainer_->GetApproximateSize() == kYieldingReadQueueSize) {
        readQueue_->WakeSleepingConsumer();
        std::this_thread::yield();
    }
}

// Completes what OnSocketRead put off. Without it a sleeping consumer would leave the records of
// the burst lying until something else woke it.
void SocketDispatcher::OnHandOverBurstEnd() {
    readQueue_->WakeSleepingConsumer();
}

// Listeners receive the dispatcher in place of the inner socket. The event is triggered directly
// and not through the read queue, so an error can be heard of while earlier datagrams are still
// waiting; the same goes for OnSocketClosed.
void SocketDispatcher::OnSocketError(const int& errorCode, const std::string& errorMessage,
                                     const std::shared_ptr<ISocket>& /*socket*/) {
    errorEvent_->Trigger(errorCode, errorMessage, shared_from_this());
}

void SocketDispatcher::OnSocketClosed(const std::shared_ptr<ISocket>& /*socket*/) {
    closedEvent_->Trigger(shared_from_this());
}

void SocketDispatcher::DispatchRead(std::vector<ReadItem>* batch) {
    // Converted once for the batch rather than once per read.
    const std::shared_ptr<ISocketReaderWriter> self = weak_from_this().lock();
    // Empty once the last owner has let go; shared_from_this would throw at that point. The batch
    // is then left undelivered.
    if (!self) {
        return;
    }
    // Each datagram has a guard of its own: if the listener throws on the second of five, the
    // other three still reach it.
    for (ReadItem& item : *batch) {
        RunGuarded(logger_, "Read listener", *this,
                   [&] { readEvent_->Trigger(self, std::move(item.Data), item.AddressPair); });
    }
}

void SocketDispatcher::DispatchSend(std::vector<SendItem>* batch) {
    for (SendItem& item : *batch) {
        // The guard ends before the count goes down, so a send that throws is counted down too.
        // Otherwise queuedWrites_ would never return to zero and no later write could take the
        // short way.
        RunGuarded(logger_, "Send", *this, [&] {
            // A record holds either one buffer or a list of them, and that decides which call is
            // made. An absent handler is passed on as an empty one.
            if (item->Data) {
                socket_->WriteData(item->SourceAddress, item->Address, item->DestinationPort, std::move(*item->Data),
                                   item->Handler ? std::move(*item->Handler) : WriteHandlerType());
            } else if (item->Buffers) {
                socket_->WriteMultipleData(
                    item->Address, item->DestinationPort, std::move(*item->Buffers),
                    item->MultipleHandler ? std::move(*item->MultipleHandler) : WriteMultipleHandlerType());
            } else {
                TAVRIN_DEBUG_ASSERT(false, "Should never get here");
            }
        });
        // Handed on: a later write may now go to the inner socket without the queue.
        queuedWrites_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void SocketDispatcher::LogDroppedReadPacket(const ReadItem& item, const std::string& reason,
                                            const std::shared_ptr<ReadQueue>& /*queue*/) const {
    // Counts every drop, including those whose message is throttled. Relaxed order is enough
    // because no other data depends on this number.
    droppedReads_.fetch_add(1, std::memory_order_relaxed);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kDropLogWindow)
        << "On receiving data from AddressPair [" << *item.AddressPair << "] on Socket [" << *item.Socket
        << "], we dropped a packet with error [" << reason << "] with "
        << logging::LoggingUtilities::TryGetFirstBytesOfData(memory::Buffer2View<const uint8_t*>(item.Data),
                                                             kDroppedBytesShown)
        << " in [" << *this << "].";
}

// Does for a dropped record what DispatchSend will now never do: it lowers queuedWrites_ and sees
// to it that the writer's handler is called.
void SocketDispatcher::LogDroppedSendPacket(const SendItem& item, const std::string& reason,
                                            const std::shared_ptr<SendQueue>& /*queue*/) const {
    // A gathered write shows the first bytes of its first buffer.
    const memory::Buffer2 none;
    // The list of buffers may be present but empty, and front() must not be called on it; the log
    // then shows the empty buffer instead.
    const memory::Buffer2& shown =
        item->Data ? *item->Data : (item->Buffers && !item->Buffers->empty() ? item->Buffers->front() : none);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kDropLogWindow)
        << "On sending data to IpAddress [" << *item->Address << "] and Port [" << item->DestinationPort
        << "], we dropped a packet with error [" << reason << "] with "
        << logging::LoggingUtilities::TryGetFirstBytesOfData(memory::Buffer2View<const uint8_t*>(shown),
                                                             kDroppedBytesShown)
        << " in [" << *this << "].";
    queuedWrites_.fetch_sub(1, std::memory_order_acq_rel);
    CompleteDroppedWrite(item);
}

// Reports the drop to the writer as a failed write: the error is no_buffer_space, the byte count
// is 0, and the buffers are handed back.
void SocketDispatcher::CompleteDroppedWrite(const SendItem& item) const {
    // Both tests are needed, as the optional can be set while the function inside it is empty, for
    // instance when a queued write was given no handler.
    const bool hasHandler = (item->Handler && *item->Handler) || (item->MultipleHandler && *item->MultipleHandler);
    if (!hasHandler) {
        return;
    }
    // On the thread where the inner socket completes its writes, never inside the writer's call.
    const std::weak_ptr<const SocketDispatcher> weakSelf = weak_from_this();
    // The posted work can outlive the dispatcher, so it takes copies of the logger and the record
    // and does not capture this.
    const std::shared_ptr<logging::Logger> logger = logger_;
    socket_->Post(
        [weakSelf, item, logger] {
            const boost::system::error_code error = boost::asio::error::no_buffer_space;
            // May be null if the dispatcher is gone by then. The handler is called all the same,
            // so it must be ready for a null socket.
            const auto self = std::const_pointer_cast<SocketDispatcher>(weakSelf.lock());
            try {
                // The kind of handler tells which data the record holds: WriteData stores one
                // buffer with its handler, WriteMultipleData a list with its own. That is why
                // neither is checked before it is moved out.
                if (item->Handler && *item->Handler) {
                    (*item->Handler)(error.value(), error.message(), 0, self, item->Address, item->DestinationPort,
                                     std::move(*item->Data));
                } else {
                    (*item->MultipleHandler)(error.value(), error.message(), 0, self, item->Address,
                                             item->DestinationPort, std::move(*item->Buffers));
                }
            } catch (...) {
                // Caught here so that a throwing handler does not disturb the inner socket's
                // thread. The message leaves out the dispatcher, which may no longer exist.
                TAVRIN_LOG(logger, Error)
                    << "Write handler of a dropped write threw " << exceptions::CaughtException::Describe();
            }
        },
        "SocketDispatcher::CompleteDroppedWrite");
}

}  // namespace network
}  // namespace tavrin
