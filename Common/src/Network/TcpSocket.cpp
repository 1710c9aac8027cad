#include "Network/TcpSocket.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Exceptions/CaughtException.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/RecyclingAllocator.h"
#include "Common/Memory/RecyclingBlockPool.h"
#include "Common/Network/BoostTcpStreamFactory.h"
#include "Common/Network/IBoostSocketStream.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/System/Checks.h"
#include "Environment/BoostTcpSocket.h"
#include "Environment/IoService.h"
#include "Network/ReceiveBuffer.h"
#include "Threading/Strand.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/error.hpp>

#include <exception>
#include <sstream>

namespace tavrin {
namespace network {
namespace {

constexpr const char* kComponentName = "TcpSocket";
constexpr auto kLogThrottleInterval = std::chrono::seconds(2);

// Listeners and handlers are user code: what they throw is logged and the socket keeps serving.
template <typename Function>
void InvokeGuarded(const std::shared_ptr<logging::Logger>& logger, const char* what, Function&& function) {
    try {
        function();
    } catch (...) {
        TAVRIN_LOG(logger, Error) << "The " << what << " of a TCP socket threw "
                                  << exceptions::CaughtException::Describe();
    }
}

#define TAVRIN_REPORT_OPTION_ERROR(error, step)                                                                  \
    TAVRIN_DEBUG_ASSERT(!(error), "Error [code=" << (error).value() << "-- message=" << (error).message()        \
                                                 << "] occurred on [" << kComponentName << "] while [" << (step) \
                                                 << "]")

bool IsWarning(const boost::system::error_code& error) {
    return error == boost::asio::error::eof || error == boost::asio::error::connection_reset ||
           error == boost::asio::error::no_buffer_space || error == boost::asio::error::connection_refused;
}

// The peer ended the connection: a plain end of file, or a TLS peer that closed TCP without its
// close_notify.
bool IsEndOfStream(const boost::system::error_code& error) {
    return error == boost::asio::error::eof || error == boost::asio::ssl::error::stream_truncated;
}

// Write records kept for reuse, and the room allocate_shared needs beside one for its counts.
constexpr size_t kKeptWriteRecords = 64;
constexpr size_t kWriteRecordOverhead = 64;

}  // namespace

struct TcpSocket::PendingWrite {
    // One of the two: the buffer of WriteData, or the buffers of WriteMultipleData.
    std::optional<memory::Buffer2> buffer;
    std::vector<memory::Buffer2> buffers;
    bool multiple = false;
    WriteHandlerType handler;
    WriteMultipleHandlerType multipleHandler;
    std::shared_ptr<IpAddress> address;
    Port port{0};
};

TcpSocket::TcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                     const std::shared_ptr<threading::Strand>& strand, const TcpSocketOptions& options,
                     environment::BoostTcpSocket&& socket,
                     const std::optional<std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>>& certificateAndKey,
                     const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair,
                     const std::shared_ptr<const BoostTcpStreamFactory>& streamFactory,
                     const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                     const std::shared_ptr<ITimerFactory>& timerFactory,
                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                     const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : options_(options),
      ioService_(ioService),
      strand_(strand),
      bufferFactory_(bufferFactory),
      timerFactory_(timerFactory),
      disposableFactory_(disposableFactory),
      addressPair_(addressPair),
      readEvent_(eventHandlerFactory->CreateEventHandler<ReadEvent>()),
      errorEvent_(eventHandlerFactory->CreateEventHandler<ErrorEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      logger_(std::make_shared<logging::Logger>("TCP", boost::none, false)),
      stream_(InitializeSocket(options, streamFactory, std::move(socket), certificateAndKey)),
      socketId_(ProtocolType::kTcp, addressPair->GetLocalEndpoint()->GetPort()),
      writeRecords_(std::make_shared<memory::RecyclingBlockPool>(sizeof(PendingWrite) + kWriteRecordOverhead,
                                                                 kKeptWriteRecords)) {
    streamOpen_.store(stream_->is_open());
    // A socket leaves its factory open: a first Open has nothing to do.
    openGuard_.GuardedStart([] {});
}

TcpSocket::~TcpSocket() {
    StopReadTimeoutTimer();
    if (streamOpen_.load()) {
        // Pending operations still hold the stream; closing it ends them. Done on the strand, where
        // the stream is used.
        strand_->Dispatch(
            [stream = stream_] {
                boost::system::error_code ignored;
                stream->close(&ignored);
            },
            "TcpSocket::~TcpSocket");
    }
}

std::shared_ptr<IBoostSocketStream> TcpSocket::InitializeSocket(
    const TcpSocketOptions& options, const std::shared_ptr<const BoostTcpStreamFactory>& streamFactory,
    environment::BoostTcpSocket&& socket,
    const std::optional<std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>>& certificateAndKey) {
    auto& native = socket.GetSocket();
    boost::system::error_code error;
    native.set_option(boost::asio::socket_base::receive_buffer_size(
                          static_cast<int>(options.ReceiveBufferSizeInBytes.value_or(kDefaultSocketBufferSizeInBytes))),
                      error);
    TAVRIN_REPORT_OPTION_ERROR(error, "setting receive_buffer_size option");
    error.clear();
    native.set_option(boost::asio::socket_base::send_buffer_size(
                          static_cast<int>(options.SendBufferSizeInBytes.value_or(kDefaultSocketBufferSizeInBytes))),
                      error);
    TAVRIN_REPORT_OPTION_ERROR(error, "setting send_buffer_size option");
    error.clear();
    native.set_option(boost::asio::ip::tcp::no_delay(options.TcpNoDelay == TcpNoDelayOption::kOn), error);
    TAVRIN_REPORT_OPTION_ERROR(error, "setting no_delay option");
    return streamFactory->CreateTcpStream(std::move(socket), options, certificateAndKey, strand_->GetExecutor());
}

void TcpSocket::Print(std::ostream* stream) const {
    *stream << "TcpSocket[";
    if (!streamOpen_.load()) {
        *stream << "Closed: ";
    }
    *stream << "RemoteEndpoint=" << addressPair_->GetRemoteEndpoint()->GetName()
            << ", LocalEndpoint=" << addressPair_->GetLocalEndpoint()->GetName() << "]";
}

void TcpSocket::Dispatch(std::function<void()>&& work, const char* description) {
    strand_->Dispatch(std::move(work), description);
}

void TcpSocket::Post(std::function<void()>&& work, const char* description) {
    strand_->Post(std::move(work), description);
}

bool TcpSocket::RunningInThisThread() const {
    return strand_->RunningInThisThread();
}

bool TcpSocket::IsThreadSafe() const {
    return true;
}

const void* TcpSocket::GetDispatcherId() const {
    return strand_->GetDispatcherId();
}

const void* TcpSocket::GetUnderlyingDispatcherId() const {
    return strand_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> TcpSocket::GetIoService() const {
    return ioService_;
}

std::shared_ptr<IEndpoint> TcpSocket::GetLocalEndpoint() const {
    return addressPair_->GetLocalEndpoint();
}

const SocketId& TcpSocket::GetSocketId() const {
    return socketId_;
}

bool TcpSocket::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    const auto& local = addressPair_->GetLocalEndpoint()->GetIpAddress();
    return address != nullptr && local != nullptr && address->GetAddress().is_v4() == local->GetAddress().is_v4();
}

void TcpSocket::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> TcpSocket::RegisterReadEventHandler(const ReadListenerType& listener) {
    std::lock_guard<std::mutex> lock(readRegistrationMutex_);
    if (readRegistration_ && readRegistration_->load()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to register for a method [" << kComponentName
                                                                       << "] if a registration is already created "
                                                                          "with description ["
                                                                       << kComponentName << "].");
        return std::make_unique<disposable::NullDisposable>();
    }
    // One listener at a time, on an event that may be registered and triggered from any thread.
    auto active = std::make_shared<std::atomic<bool>>(true);
    readRegistration_ = active;
    std::shared_ptr<disposable::IDisposable> registration = readEvent_->AddListener(
        [listener, active](const std::shared_ptr<ISocketReaderWriter>& socket, memory::Buffer2&& data,
                           const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
            if (!active->load()) {
                return false;
            }
            if (listener(socket, std::move(data), addressPair)) {
                return true;
            }
            active->store(false);
            return false;
        },
        kComponentName);
    return disposableFactory_->CreateAllDisposable([registration, active] {
        active->store(false);
        registration->Dispose();
    });
}

std::unique_ptr<disposable::IDisposable> TcpSocket::RegisterErrorEventHandler(const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> TcpSocket::RegisterClosedEventHandler(const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "");
}

bool TcpSocket::IsOpen() const {
    return streamOpen_.load();
}

void TcpSocket::Open() {
    openGuard_.GuardedStart([this] {
        std::weak_ptr<TcpSocket> weak = shared_from_this();
        strand_->Dispatch(
            [weak] {
                const auto self = weak.lock();
                if (self && !self->streamOpen_.load()) {
                    // The streams ignore it: a closed connection stays closed.
                    self->stream_->open(boost::asio::ip::tcp::v4());
                }
            },
            "TcpSocket::Open");
    });
}

void TcpSocket::Close() {
    openGuard_.GuardedStop([this] {
        std::weak_ptr<TcpSocket> weak = shared_from_this();
        strand_->Dispatch(
            [weak] {
                if (const auto self = weak.lock()) {
                    self->CloseOnStrand();
                }
            },
            "TcpSocket::Close");
    });
}

void TcpSocket::CloseOnStrand() {
    StopReadTimeoutTimer();
    if (!streamOpen_.exchange(false)) {
        return;
    }
    boost::system::error_code ignored;
    stream_->shutdown(boost::asio::socket_base::shutdown_both, &ignored);
    stream_->close(&ignored);
    const std::shared_ptr<ISocket> self = shared_from_this();
    InvokeGuarded(logger_, "closed listener", [&] { closedEvent_->Trigger(self); });
    // Writes still waiting behind the one in flight end as that one does: cancelled.
    std::deque<std::shared_ptr<PendingWrite>> queued;
    queued.swap(writeQueue_);
    for (const auto& write : queued) {
        CompleteWrite(*write, boost::asio::error::operation_aborted, 0);
    }
}

void TcpSocket::StartReading() {
    const auto self = shared_from_this();
    readGuard_.GuardedStartAndWait([&] {
        StartReadTimeoutTimer();
        std::weak_ptr<TcpSocket> weak = self;
        strand_->Dispatch(
            [weak] {
                if (const auto socket = weak.lock()) {
                    socket->HandleRead();
                }
            },
            "TcpSocket::HandleRead");
    });
}

void TcpSocket::StopReading(const StopReadingHandlerType& handler) {
    const std::shared_ptr<TcpSocket> self = shared_from_this();
    bool stopping = false;
    readGuard_.GuardedStopAndWait([&] {
        stopping = true;
        std::weak_ptr<TcpSocket> weak = self;
        strand_->Dispatch(
            [weak, handler] {
                const auto socket = weak.lock();
                if (!socket) {
                    return;
                }
                socket->StopReadTimeoutTimer();
                bool stopped = false;
                if (socket->streamOpen_.load()) {
                    boost::system::error_code error;
                    socket->stream_->cancel(&error);
                    TAVRIN_DEBUG_ASSERT(!error, "Error [code=" << error.value() << "-- message=" << error.message()
                                                               << "] occurred on [" << *socket << "] while ["
                                                               << "while attempting to cancel"
                                                               << "]");
                    stopped = true;
                }
                if (handler) {
                    InvokeGuarded(socket->logger_, "stop-reading handler", [&] { handler(stopped, socket); });
                }
            },
            "TcpSocket::StopReading");
    });
    if (!stopping && handler) {
        handler(false, self);
    }
}

void TcpSocket::StartReadTimeoutTimer() {
    auto timer = timerFactory_->CreateTimer(kReadTimeout, kReadTimeoutTimerName);
    std::weak_ptr<TcpSocket> weak = shared_from_this();
    timer->RegisterTimeoutHandler([weak](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weak.lock()) {
            self->Close();
        }
    });
    timer->Start();
    std::shared_ptr<environment::ITimer> previous;
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        previous = std::move(readTimeoutTimer_);
        readTimeoutTimer_ = std::move(timer);
    }
    if (previous) {
        previous->Stop();
    }
}

void TcpSocket::RestartReadTimeoutTimer() {
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        timer = readTimeoutTimer_;
    }
    if (timer) {
        timer->Restart();
    }
}

void TcpSocket::StopReadTimeoutTimer() {
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        timer = readTimeoutTimer_;
    }
    if (timer) {
        timer->Stop();
    }
}

void TcpSocket::HandleRead() {
    if (!streamOpen_.load()) {
        return;
    }
    auto buffer = std::make_shared<memory::Buffer2>(ReceiveBuffer::Create(*bufferFactory_, kReadSizeInBytes));
    const memory::BufferFragment& fragment = buffer->GetFragment(0);
    std::weak_ptr<TcpSocket> weak = shared_from_this();
    stream_->async_read_some(
        boost::asio::buffer(fragment.GetBytes(), kReadSizeInBytes),
        [weak, buffer, stream = stream_](const boost::system::error_code& error, size_t bytesRead) {
            if (const auto self = weak.lock()) {
                self->HandleReadCompleted(error, bytesRead, std::move(*buffer));
            }
        });
}

void TcpSocket::HandleReadCompleted(const boost::system::error_code& error, size_t bytesRead,
                                    memory::Buffer2&& buffer) {
    if (error) {
        if (error == boost::asio::error::operation_aborted || error == boost::asio::error::bad_descriptor) {
            return;
        }
        if (IsEndOfStream(error)) {
            Close();
            return;
        }
        HandleError(error, "Read");
        return;
    }
    if (!streamOpen_.load()) {
        return;
    }
    // Only data proves the peer alive; a failed or cancelled read leaves the time-out running.
    RestartReadTimeoutTimer();
    ReceiveBuffer::Complete(&buffer, bytesRead);
    const std::shared_ptr<ISocketReaderWriter> self = shared_from_this();
    InvokeGuarded(logger_, "read listener", [&] { readEvent_->Trigger(self, std::move(buffer), addressPair_); });
    HandleRead();
}

void TcpSocket::WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                          const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                          WriteHandlerType&& handler) {
    TAVRIN_CHECK(
        !sourceAddress.has_value(), "TcpSocket::WriteData shouldn't be called with a source address [" << [&] {
            std::ostringstream text;
            if (*sourceAddress) {
                text << **sourceAddress;
            } else {
                text << "NULL";
            }
            return text.str();
        }() << "]");
    auto write = std::allocate_shared<PendingWrite>(memory::RecyclingAllocator<PendingWrite>(writeRecords_));
    write->buffer.emplace(std::move(data));
    write->handler = std::move(handler);
    write->address = address;
    write->port = port;
    QueueWrite(write);
}

void TcpSocket::WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                  std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&& handler) {
    auto write = std::allocate_shared<PendingWrite>(memory::RecyclingAllocator<PendingWrite>(writeRecords_));
    write->buffers = std::move(buffers);
    write->multiple = true;
    write->multipleHandler = std::move(handler);
    write->address = address;
    write->port = port;
    QueueWrite(write);
}

void TcpSocket::QueueWrite(const std::shared_ptr<PendingWrite>& write) {
    std::weak_ptr<TcpSocket> weak = shared_from_this();
    strand_->DispatchCallable(
        [weak, write] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->writeQueue_.push_back(write);
            if (!self->writeInFlight_) {
                self->StartNextWrite();
            }
        },
        "TcpSocket::QueueWrite");
}

void TcpSocket::StartNextWrite() {
    if (writeQueue_.empty()) {
        return;
    }
    std::shared_ptr<PendingWrite> write = std::move(writeQueue_.front());
    writeQueue_.pop_front();
    writeFragments_.clear();
    const auto appendFragments = [this](const memory::Buffer2& buffer) {
        for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
            const memory::BufferFragment& fragment = buffer.GetFragment(index);
            if (fragment.size > 0) {
                writeFragments_.emplace_back(fragment.GetBytes(), fragment.size);
            }
        }
    };
    if (write->buffer) {
        appendFragments(*write->buffer);
    }
    for (const auto& buffer : write->buffers) {
        appendFragments(buffer);
    }
    writeInFlight_ = true;
    std::weak_ptr<TcpSocket> weak = shared_from_this();
    stream_->async_write(writeFragments_,
                         [weak, write, stream = stream_](const boost::system::error_code& error, size_t bytesWritten) {
                             if (const auto self = weak.lock()) {
                                 self->HandleWriteCompleted(write, error, bytesWritten);
                             }
                         });
}

void TcpSocket::HandleWriteCompleted(const std::shared_ptr<PendingWrite>& write, const boost::system::error_code& error,
                                     size_t bytesWritten) {
    writeInFlight_ = false;
    if (error && error != boost::asio::error::operation_aborted) {
        std::ostringstream what;
        if (write->multiple) {
            what << "Send [" << write->buffers.size() << "] buffers";
        } else {
            what << "Send [" << write->buffer->GetTotalSize() << "] bytes";
        }
        HandleError(error, what.str());
    }
    // Every write is answered, a failed one with its error, so that no caller waits for ever.
    CompleteWrite(*write, error, bytesWritten);
    StartNextWrite();
}

void TcpSocket::CompleteWrite(PendingWrite& write, const boost::system::error_code& error, size_t bytesWritten) {
    const int value = error.value();
    const std::string message = error ? error.message() : std::string();
    if (write.multiple) {
        if (write.multipleHandler) {
            const std::shared_ptr<ISocket> self = shared_from_this();
            InvokeGuarded(logger_, "write handler", [&] {
                write.multipleHandler(value, message, bytesWritten, self, write.address, write.port,
                                      std::move(write.buffers));
            });
        }
    } else if (write.handler) {
        const std::shared_ptr<const ISocketReaderWriter> self = shared_from_this();
        InvokeGuarded(logger_, "write handler", [&] {
            write.handler(value, message, bytesWritten, self, write.address, write.port, std::move(*write.buffer));
        });
    }
}

void TcpSocket::HandleError(const boost::system::error_code& error, const std::string& what) {
    const int value = error.value();
    if (IsWarning(error)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogThrottleInterval)
            << "A warning occurred on socket [" << CreateSocketErrorMessage(error, what);
    } else if (seenErrorCodes_.insert(value).second) {
        TAVRIN_DEBUG_ASSERT(false, "An error occurred on " << CreateSocketErrorMessage(error, what));
    } else {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogThrottleInterval)
            << "A error occurred on " << CreateSocketErrorMessage(error, what);
    }
    const std::shared_ptr<ISocket> self = shared_from_this();
    const std::string message = error.message();
    InvokeGuarded(logger_, "error listener", [&] { errorEvent_->Trigger(value, message, self); });
}

std::string TcpSocket::CreateSocketErrorMessage(const boost::system::error_code& error, const std::string& what) const {
    std::ostringstream text;
    text << "Socket [";
    Print(&text);
    text << "] while attempting to [" << what << "]. The error message was [" << error.message()
         << "]. The error code was [" << error.value() << "].";
    return text.str();
}

boost::system::error_code TcpSocket::DoHandshake() {
    return stream_->handshake();
}

void TcpSocket::AsyncDoHandshake(HandshakeHandlerType&& handler) {
    std::weak_ptr<TcpSocket> weak = shared_from_this();
    stream_->async_handshake(
        [weak, handler = std::move(handler), stream = stream_](const boost::system::error_code& error) {
            if (const auto self = weak.lock()) {
                handler(error, self);
            }
        });
}

#undef TAVRIN_REPORT_OPTION_ERROR

}  // namespace network
}  // namespace tavrin
