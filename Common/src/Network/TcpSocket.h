#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/ITcpSocket.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Threading/SafeStartStop.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace environment {
class BoostTcpSocket;
class ITimer;
class IoService;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace memory {
class BufferFactory;
class RecyclingBlockPool;
}  // namespace memory
namespace threading {
class Strand;
}

namespace network {

class BoostTcpStreamFactory;
class IBoostSocketStream;
class ITimerFactory;

// One connected TCP connection, plain or TLS. Reads run in a loop of at most 8 KiB each once
// started; the connection closes itself at the end of the stream and after 150 seconds without a
// completed read. Every use of the stream (reads, writes, close, cancel) and every completion,
// listener and write handler runs on the socket's strand; writes are queued there and leave one
// after the other, so that their bytes never interleave. Any thread may call it.
class TcpSocket final : public ITcpSocket, public std::enable_shared_from_this<TcpSocket> {
public:
    static constexpr size_t kReadSizeInBytes = 8192;
    static constexpr std::chrono::microseconds kReadTimeout = std::chrono::seconds(150);
    static constexpr const char* kReadTimeoutTimerName = "TcpSocket::StartReadTimeoutTimer";
    static constexpr int kDefaultSocketBufferSizeInBytes = 65536;

    // Throws TavrinException when the stream cannot be made (TLS without a certificate).
    TcpSocket(const std::shared_ptr<environment::IoService>& ioService,
              const std::shared_ptr<threading::Strand>& strand, const TcpSocketOptions& options,
              environment::BoostTcpSocket&& socket,
              const std::optional<std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>>& certificateAndKey,
              const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair,
              const std::shared_ptr<const BoostTcpStreamFactory>& streamFactory,
              const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
              const std::shared_ptr<ITimerFactory>& timerFactory,
              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
              const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~TcpSocket() override;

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
    // A source address is a broken precondition (TavrinException); the destination only travels
    // back to the handler.
    void WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                   const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    // Does not reconnect: a closed connection stays closed.
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void StartReading() override;
    void StopReading(const StopReadingHandlerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override;
    void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
                           WriteMultipleHandlerType&& handler) override;

    boost::system::error_code DoHandshake() override;
    void AsyncDoHandshake(HandshakeHandlerType&& handler) override;

private:
    using ReadEvent = event::EventHandler<const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                          const std::shared_ptr<SenderReceiverSocketAddressPair>&>;
    using ErrorEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<ISocket>&>;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<ISocket>&>;

    struct PendingWrite;

    std::shared_ptr<IBoostSocketStream> InitializeSocket(
        const TcpSocketOptions& options, const std::shared_ptr<const BoostTcpStreamFactory>& streamFactory,
        environment::BoostTcpSocket&& socket,
        const std::optional<std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>>& certificateAndKey);
    void StartReadTimeoutTimer();
    void RestartReadTimeoutTimer();
    void StopReadTimeoutTimer();

    // On the strand.
    void HandleRead();
    void HandleReadCompleted(const boost::system::error_code& error, size_t bytesRead, memory::Buffer2&& buffer);
    void QueueWrite(const std::shared_ptr<PendingWrite>& write);
    void StartNextWrite();
    void HandleWriteCompleted(const std::shared_ptr<PendingWrite>& write, const boost::system::error_code& error,
                              size_t bytesWritten);
    void CompleteWrite(PendingWrite& write, const boost::system::error_code& error, size_t bytesWritten);
    void CloseOnStrand();
    void HandleError(const boost::system::error_code& error, const std::string& what);
    std::string CreateSocketErrorMessage(const boost::system::error_code& error, const std::string& what) const;

    // Passed in.
    const TcpSocketOptions options_;
    const std::shared_ptr<environment::IoService> ioService_;
    const std::shared_ptr<threading::Strand> strand_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<ITimerFactory> timerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<SenderReceiverSocketAddressPair> addressPair_;

    // Created here.
    const std::shared_ptr<ReadEvent> readEvent_;
    const std::shared_ptr<ErrorEvent> errorEvent_;
    const std::shared_ptr<ClosedEvent> closedEvent_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList disposables_;
    // Shared with the completions of pending operations, which still use it after the socket is gone.
    const std::shared_ptr<IBoostSocketStream> stream_;
    const SocketId socketId_;

    // State. The read registration's flag is shared with its listener and its disposable.
    std::mutex readRegistrationMutex_;
    std::shared_ptr<std::atomic<bool>> readRegistration_;
    std::mutex timerMutex_;
    std::shared_ptr<environment::ITimer> readTimeoutTimer_;
    std::atomic<bool> streamOpen_{true};
    threading::SafeStartStop openGuard_;
    threading::SafeStartStop readGuard_;
    // Touched on the strand only.
    std::unordered_set<int> seenErrorCodes_;
    std::deque<std::shared_ptr<PendingWrite>> writeQueue_;
    // The fragments of the write in flight, reused by every write.
    std::vector<boost::asio::const_buffer> writeFragments_;
    // The write records come from here, so that steady writing allocates none.
    const std::shared_ptr<memory::RecyclingBlockPool> writeRecords_;
    bool writeInFlight_ = false;
};

}  // namespace network
}  // namespace tavrin
