#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/UdpSocketOptions.h"
#include "Common/Threading/SafeStartStop.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Environment/BoostUdpSocket.h"
#include "Network/SocketEventTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}
namespace memory {
class BufferFactory;
class RecyclingBufferPool;
}  // namespace memory
namespace threading {
class Strand;
class ThreadFactory;
}  // namespace threading

namespace network {

class SocketHandlerAllocator;

// One operating-system datagram socket on an I/O loop. Receives in an endless loop and hands each
// datagram to the one read listener; sends one or several buffers as one datagram. Every
// completion, and the work of Open, Close and StopReading, runs on the socket's own strand, which
// is also its dispatcher. Listeners and handlers that throw are logged and the socket goes on.
class UdpSocket : public ISocket, public std::enable_shared_from_this<UdpSocket> {
public:
    static constexpr uint64_t kDefaultReadBufferSize = 1500;

    UdpSocket(const UdpSocketOptions& options, const std::shared_ptr<environment::IoService>& ioService,
              const boost::asio::ip::udp::endpoint& localEndpoint, const std::shared_ptr<threading::Strand>& strand,
              const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
              const std::shared_ptr<SocketHandlerAllocator>& handlerAllocator,
              const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
              const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
                  singleRegistrationEventHandlerFactory,
              const std::optional<uint64_t>& readBufferSize);
    ~UdpSocket() override;

    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // IDispatcher: the strand's.
    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    // ISocketReaderWriter
    std::shared_ptr<IEndpoint> GetLocalEndpoint() const override;
    const SocketId& GetSocketId() const override;
    bool CanSendToAddress(const std::shared_ptr<IpAddress>& address) const override;
    void WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                   const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    bool TryWriteDataAtOnce(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                            const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2& data) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    // ISocket
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           WriteMultipleHandlerType&& handler) override;

    std::shared_ptr<environment::IoService> GetIoService() const override;

    // Starts one receive; the attempt number only reaches the error report.
    virtual void HandleRead(uint64_t attempt);

    // After a completed receive, datagrams the kernel already holds are taken without waiting, this many
    // per system call and at most kMaxReadyPerWakeup before the next receive is started.
    static constexpr size_t kReadyPerCall = 16;
    static constexpr size_t kMaxReadyPerWakeup = 64;
    // Back to the default read buffer size, and every error value counts as new again.
    virtual void ResetSocketState();

    uint64_t GetReadBufferSize() const { return readBufferSize_.load(); }

    // A receive error the next receive may not see again (no buffer space, a refused or reset
    // earlier send, an unreachable peer): reported, and the read loop goes on.
    static bool IsTransientReceiveError(const boost::system::error_code& error);

protected:
    // The completion of one receive, on the strand.
    void OnReceived(const boost::system::error_code& error, size_t bytes, memory::Buffer2&& buffer, uint64_t attempt);

private:
    // A remote sender of recent datagrams with the address pair handed to the listener for it.
    struct CachedAddressPair {
        boost::asio::ip::udp::endpoint sender;
        std::shared_ptr<SenderReceiverSocketAddressPair> pair;
    };
    static constexpr size_t kCachedAddressPairs = 8;

    void InitializeSocket(const boost::asio::ip::udp::endpoint& localEndpoint, const UdpSocketOptions& options);
    // A read buffer of `size` bytes from the pool of that size. With nativeMutex_ held.
    memory::Buffer2 CreateReadBuffer(uint64_t size);
    // A datagram read into a buffer of `bufferSize` bytes filled it: it may be cut short. Grows the read
    // buffer size, unless a buffer of the larger size was already asked for. On the strand.
    void GrowReadBuffer(uint64_t bufferSize, size_t bytes);
    // Hands one complete datagram to the read listener. On the strand.
    void DeliverDatagram(memory::Buffer2&& buffer, size_t bytes, const boost::asio::ip::udp::endpoint& sender);
    // Takes what the kernel holds ready, without waiting. False when a failure ends the read loop. On the strand.
    bool ReadReadyDatagrams();
    void OnSendCompleted();
    // A send straight to the kernel; false when its send buffer is full. With nativeMutex_ held by
    // `lock`, which a finished send has released; a failed one is reported on the strand.
    template <typename Buffers>
    bool TrySendNow(const Buffers& buffers, const boost::asio::ip::udp::endpoint& destination,
                    const memory::Buffer2& data, const std::shared_ptr<IpAddress>& address, Port port,
                    std::unique_lock<std::mutex>* lock);
    // The pair of the sender and the local endpoint, made once per recent sender. On the strand.
    const std::shared_ptr<SenderReceiverSocketAddressPair>& GetAddressPair(
        const boost::asio::ip::udp::endpoint& sender);
    // Opens the native socket again with the family, buffer sizes and local endpoint it was made with.
    void ReopenNative();
    // The next receive of the loop, unless reading was stopped or the socket closed meanwhile.
    void ContinueReading();
    void HandleError(const boost::system::error_code& error, uint64_t attempt, const std::string& what);
    // Runs a write handler; what it throws is logged, not passed on.
    template <typename Call>
    void InvokeWriteHandler(Call&& call);
    std::string CreateSocketErrorMessage(const boost::system::error_code& error, uint64_t attempt,
                                         const std::string& what) const;
    void CloseOnStrand();
    void OpenOnStrand();
    boost::asio::ip::udp::endpoint ToUdpEndpoint(const std::shared_ptr<IpAddress>& address, Port port) const;

    const std::shared_ptr<environment::IoService> ioService_;
    const std::shared_ptr<threading::Strand> strand_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<SocketHandlerAllocator> handlerAllocator_;
    const std::shared_ptr<SocketEventTypes::ReadEvent> readEvent_;
    const std::shared_ptr<SocketEventTypes::ErrorEvent> errorEvent_;
    const std::shared_ptr<SocketEventTypes::ClosedEvent> closedEvent_;
    disposable::DisposableList disposables_;
    threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<logging::Logger> logger_;
    // Guards the native socket: sends start on their callers' threads while the strand closes,
    // cancels or reopens it. Held only around the native calls.
    mutable std::mutex nativeMutex_;
    environment::BoostUdpSocket native_;
    // Whether native_ is open, changed with nativeMutex_ held: read without it, once per datagram.
    std::atomic<bool> nativeOpen_{false};
    std::unordered_set<int> seenErrorCodes_;
    std::shared_ptr<IEndpoint> localEndpoint_;
    boost::asio::ip::udp::endpoint boundEndpoint_;
    uint64_t receiveBufferBytes_ = 0;
    uint64_t sendBufferBytes_ = 0;
    std::optional<SocketId> socketId_;
    std::atomic<uint64_t> readBufferSize_;
    boost::asio::ip::udp::endpoint senderEndpoint_;
    // Pooled read buffers of the current capacity; replaced under nativeMutex_ when it changes.
    std::unique_ptr<memory::RecyclingBufferPool> readBuffers_;
    // Asynchronous sends started and not yet completed; a write without a handler goes to the kernel at
    // once only when there is none, so that it cannot overtake one. Guarded by nativeMutex_.
    size_t pendingSends_ = 0;
    // Touched only on the strand.
    std::array<CachedAddressPair, kCachedAddressPairs> addressPairs_;
    // Buffers for the ready datagrams of the next system call; those the call did not fill are kept.
    std::array<memory::Buffer2, kReadyPerCall> readyBuffers_;
    size_t nextAddressPair_ = 0;
    threading::SafeStartStop openGuard_;
    threading::SafeStartStop readGuard_;
};

}  // namespace network
}  // namespace tavrin
