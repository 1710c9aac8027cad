#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Memory/RecyclingBlockPool.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SocketReadDataStruct.h"
#include "Common/Network/SocketSendDataStruct.h"
#include "Common/Threading/HandOverBurst.h"
#include "Common/Threading/ProducerConsumerThread.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/OnOverflowDropEarliest.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/UseLockingStdContainer.h"
#include "Network/SocketEventTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace environment {
class ITimeProvider;
}
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}
namespace threading {
class ProducerConsumerThreadFactory;
}

namespace network {

// Takes reading and sending off the threads of the socket it wraps. Reads are queued and reach the
// read listener on the "-read" queue's consumer thread; writes are queued and passed to the inner
// socket on the "-send" queue's consumer thread; a write that nobody waits for goes to the inner
// socket straight from the writer's thread instead while no write is queued ahead of it and the
// socket can take it at once, so that the queue serves only writes that would have to wait. Each
// queue holds 100 items and, when full, drops
// its oldest item and logs it; a dropped write's handler is called with ENOBUFS on the inner
// socket's dispatcher. Error and closed events bypass the queues. Close stops both threads for
// good; the inner socket is closed from the send thread as it ends. A burst of reads wakes the "-read"
// thread once, after its last datagram, or earlier when it fills the read queue to kYieldingReadQueueSize:
// the reading thread then also yields its processor. The "-read" thread runs in short time slices
// (ShortTimeSlice), so that on a busy machine it takes the reads as soon as it is woken; so does the thread
// that reads the inner socket, which then gets its processor back one short slice after a yield.
class SocketDispatcher : public ISocket,
                         public threading::HandOverBurst::IReceiver,
                         public std::enable_shared_from_this<SocketDispatcher> {
public:
    using SendItem = std::shared_ptr<SocketSendDataStruct>;
    // Held by value: a read costs no record of its own.
    using ReadItem = SocketReadDataStruct;
    using SendContainer = threading::ProducerConsumerThreadPolicies::UseLockingStdContainer<
        SendItem, threading::ProducerConsumerThreadPolicies::OnOverflowDropEarliest>;
    using ReadContainer = threading::ProducerConsumerThreadPolicies::UseLockingStdContainer<
        ReadItem, threading::ProducerConsumerThreadPolicies::OnOverflowDropEarliest>;
    using SendQueue = threading::ProducerConsumerThread<SendItem, SendContainer>;
    using ReadQueue = threading::ProducerConsumerThread<ReadItem, ReadContainer>;

    static constexpr size_t kQueueCapacity = 100;
    static constexpr size_t kMaxItemsPerBatch = 64;
    // Reads queued at which the reading thread wakes the "-read" thread and yields to it.
    static constexpr size_t kYieldingReadQueueSize = kQueueCapacity * 3 / 4;

    static std::shared_ptr<SocketDispatcher> CreateSocketDispatcher(
        const std::shared_ptr<ISocket>& socket, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    SocketDispatcher(
        const std::shared_ptr<ISocket>& socket, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~SocketDispatcher() override;

    SocketDispatcher(const SocketDispatcher&) = delete;
    SocketDispatcher& operator=(const SocketDispatcher&) = delete;

    // Registers on the inner socket and its queues and starts both queues.
    void Initialize();

    // IDispatcher: the inner socket's.
    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

    std::shared_ptr<IEndpoint> GetLocalEndpoint() const override;
    const SocketId& GetSocketId() const override;
    bool CanSendToAddress(const std::shared_ptr<IpAddress>& address) const override;
    void WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                   const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    void Open() override;
    // Stops both queue threads; final.
    void Close() override;
    bool IsOpen() const override;
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           WriteMultipleHandlerType&& handler) override;

    void OnHandOverBurstEnd() override;
    std::weak_ptr<threading::HandOverBurst::IReceiver> GetWeakHandOverReceiver() override { return weakWaker_; }

    // Reads dropped from the full read queue so far (each also logged, at most once per interval).
    uint64_t GetDroppedReadCount() const { return droppedReads_.load(std::memory_order_relaxed); }

private:
    // Queues the read with `self`, the reference the inner socket's listener took, as its reporting layer.
    void OnSocketRead(std::shared_ptr<SocketDispatcher>&& self, memory::Buffer2&& data,
                      const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair);
    void OnSocketError(const int& errorCode, const std::string& errorMessage, const std::shared_ptr<ISocket>& socket);
    void OnSocketClosed(const std::shared_ptr<ISocket>& socket);
    void DispatchRead(std::vector<ReadItem>* batch);
    void DispatchSend(std::vector<SendItem>* batch);
    void LogDroppedReadPacket(const ReadItem& item, const std::string& reason,
                              const std::shared_ptr<ReadQueue>& queue) const;
    void LogDroppedSendPacket(const SendItem& item, const std::string& reason,
                              const std::shared_ptr<SendQueue>& queue) const;
    // Hands a write that never reached the socket back to its writer, on the inner socket's thread.
    void CompleteDroppedWrite(const SendItem& item) const;
    void Stop();

    const std::shared_ptr<ISocket> socket_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList disposables_;
    const std::shared_ptr<SocketEventTypes::ReadEvent> readEvent_;
    const std::shared_ptr<SocketEventTypes::ErrorEvent> errorEvent_;
    const std::shared_ptr<SocketEventTypes::ClosedEvent> closedEvent_;
    // The send queue's records come from this, so that steady traffic allocates none.
    const std::shared_ptr<memory::RecyclingBlockPool> sendRecords_;
    // Set once by Initialize: the read burst keeps it without taking a reference per read.
    std::weak_ptr<threading::HandOverBurst::IReceiver> weakWaker_;
    std::shared_ptr<SendQueue> sendQueue_;
    // The read queue's container: its size is read on each read, without the queue's mutex.
    std::shared_ptr<ReadContainer> readContainer_;
    std::shared_ptr<ReadQueue> readQueue_;
    // Writes queued and not yet handed to the inner socket or dropped (the drop report counts it off):
    // while there is one, a new write queues behind it rather than overtake it.
    mutable std::atomic<size_t> queuedWrites_{0};
    mutable std::atomic<uint64_t> droppedReads_{0};
};

}  // namespace network
}  // namespace tavrin
