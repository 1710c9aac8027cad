#include "Network/UdpSocket.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Common/Network/Endpoint.h"
#include "Common/System/Checks.h"
#include "Common/Threading/CapturableRvalueReference.h"
#include "Common/Threading/HandOverBurst.h"
#include "Network/CustomSocketAllocHandler.h"
#include "Network/UdpSocketOptionsOverrides.h"
#include "Threading/Strand.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <ostream>
#include <sstream>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/container/small_vector.hpp>

#include <sys/socket.h>
#include <sys/uio.h>

namespace tavrin {
namespace network {
namespace {

constexpr auto kLogWindow = std::chrono::seconds(2);
constexpr uint64_t kReadBufferGranularity = 512;
// Read buffers kept for reuse per socket, in bytes: enough for a full queue of reads in the dispatcher.
constexpr size_t kKeptReadBufferBytes = 256 * 1024;
// Fragments of one datagram gathered without a heap allocation.
constexpr size_t kInlineSendFragments = 16;
// The I/O library hands at most this many buffers of a sequence to the kernel and silently leaves
// out the rest: a datagram of more fragments is sent from one copied block instead.
constexpr size_t kMaxGatheredFragments = 64;

using SendBuffers = boost::container::small_vector<boost::asio::const_buffer, kInlineSendFragments>;

void AppendFragments(const memory::Buffer2& data, SendBuffers* buffers) {
    for (size_t index = 0; index < data.GetNumberOfFragments(); ++index) {
        const memory::BufferFragment& fragment = data.GetFragment(index);
        if (fragment.size != 0) {
            buffers->emplace_back(fragment.GetBytes(), fragment.size);
        }
    }
}

bool IsWarning(int value) {
    return value == EPERM || value == ECONNRESET || value == ENOBUFS || value == ECONNREFUSED;
}

void ReportSetupError(const boost::system::error_code& error, const char* step) {
    TAVRIN_DEBUG_ASSERT(!error, "Error [code=" << error.value() << "-- message=" << error.message()
                                               << "] occurred on [UdpSocket] while [" << step << "]");
}

// Sets an int-valued buffer size; a size the option cannot hold is refused rather than wrapped.
template <typename Option>
boost::system::error_code SetBufferSize(boost::asio::ip::udp::socket& socket, uint64_t size) {
    boost::system::error_code error;
    if (size > static_cast<uint64_t>(INT_MAX)) {
        return boost::asio::error::invalid_argument;
    }
    socket.set_option(Option(static_cast<int>(size)), error);
    return error;
}

// Buffer sizes, the local endpoint and non-blocking mode of a freshly opened native socket. A failed
// step goes to report and the others still run.
template <typename Report>
void ConfigureNative(boost::asio::ip::udp::socket& socket, uint64_t receiveBytes, uint64_t sendBytes,
                     const boost::asio::ip::udp::endpoint& localEndpoint, Report&& report) {
    report(SetBufferSize<boost::asio::socket_base::receive_buffer_size>(socket, receiveBytes),
           "setting receive_buffer_size option");
    report(SetBufferSize<boost::asio::socket_base::send_buffer_size>(socket, sendBytes),
           "setting send_buffer_size option");
    boost::system::error_code error;
    socket.bind(localEndpoint, error);
    report(error, "binding to the local endpoint");
    error.clear();
    socket.non_blocking(true, error);
    report(error, "setting nonblocking mode");
}

}  // namespace

UdpSocket::UdpSocket(
    const UdpSocketOptions& options, const std::shared_ptr<environment::IoService>& ioService,
    const boost::asio::ip::udp::endpoint& localEndpoint, const std::shared_ptr<threading::Strand>& strand,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<SocketHandlerAllocator>& handlerAllocator,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory,
    const std::optional<uint64_t>& readBufferSize)
    : ioService_(ioService),
      strand_(strand),
      bufferFactory_(bufferFactory),
      handlerAllocator_(handlerAllocator),
      readEvent_(singleRegistrationEventHandlerFactory->CreateEventHandler<SocketEventTypes::ReadEvent>()),
      errorEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ErrorEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ClosedEvent>()),
      logger_(std::make_shared<logging::Logger>("UDP", boost::none, false)),
      native_(*ioService),
      readBufferSize_(readBufferSize.value_or(kDefaultReadBufferSize)) {
    InitializeSocket(localEndpoint, options);
    const boost::asio::ip::udp::endpoint bound = native_.GetSocket().local_endpoint();  // throws "local_endpoint"
    boundEndpoint_ = bound;
    localEndpoint_ = std::make_shared<Endpoint>(bound);
    socketId_.emplace(ProtocolType::kUdp, Port(bound.port()));
    nativeOpen_.store(true, std::memory_order_release);
    openGuard_.GuardedStart([] {});
}

UdpSocket::~UdpSocket() {
    // Closed without the closed event; what AddDisposable handed over ends with the list.
    boost::system::error_code ignored;
    std::lock_guard<std::mutex> lock(nativeMutex_);
    native_.GetSocket().close(ignored);
}

void UdpSocket::InitializeSocket(const boost::asio::ip::udp::endpoint& localEndpoint, const UdpSocketOptions& options) {
    auto& socket = native_.GetSocket();
    socket.open(localEndpoint.address().is_v4() ? boost::asio::ip::udp::v4() : boost::asio::ip::udp::v6());

    receiveBufferBytes_ = UdpSocketOptionsOverrides::GetReceiveBufferSizeInBytes(
        options.ReceiveBufferSizeInBytes.value_or(UdpSocketOptions::kDefaultReceiveBufferSize), logger_);
    sendBufferBytes_ = UdpSocketOptionsOverrides::GetSendBufferSizeInBytes(
        options.SendBufferSizeInBytes.value_or(UdpSocketOptions::kDefaultSendBufferSize), logger_);
    ConfigureNative(socket, receiveBufferBytes_, sendBufferBytes_, localEndpoint, ReportSetupError);
}

void UdpSocket::Print(std::ostream* stream) const {
    *stream << "UdpSocket[";
    if (!IsOpen()) {
        *stream << "Closed: ";
    }
    *stream << "LocalEndpoint=" << localEndpoint_->GetName() << "]";
}

void UdpSocket::Dispatch(std::function<void()>&& work, const char* description) {
    strand_->Dispatch(std::move(work), description);
}

void UdpSocket::Post(std::function<void()>&& work, const char* description) {
    strand_->Post(std::move(work), description);
}

bool UdpSocket::RunningInThisThread() const {
    return strand_->RunningInThisThread();
}

bool UdpSocket::IsThreadSafe() const {
    return true;
}

const void* UdpSocket::GetDispatcherId() const {
    return strand_->GetDispatcherId();
}

const void* UdpSocket::GetUnderlyingDispatcherId() const {
    return strand_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> UdpSocket::GetIoService() const {
    return ioService_;
}

std::shared_ptr<IEndpoint> UdpSocket::GetLocalEndpoint() const {
    return localEndpoint_;
}

const SocketId& UdpSocket::GetSocketId() const {
    return *socketId_;
}

bool UdpSocket::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    if (!address) {
        return false;
    }
    const auto& local = localEndpoint_->GetIpAddress()->GetAddress();
    const auto& remote = address->GetAddress();
    return (remote.is_v4() && local.is_v4()) || (remote.is_v6() && local.is_v6());
}

void UdpSocket::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> UdpSocket::RegisterReadEventHandler(const ReadListenerType& listener) {
    return readEvent_->AddListener(listener, "UdpSocket");
}

std::unique_ptr<disposable::IDisposable> UdpSocket::RegisterErrorEventHandler(const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> UdpSocket::RegisterClosedEventHandler(const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "");
}

bool UdpSocket::IsOpen() const {
    return nativeOpen_.load(std::memory_order_acquire);
}

boost::asio::ip::udp::endpoint UdpSocket::ToUdpEndpoint(const std::shared_ptr<IpAddress>& address, Port port) const {
    return boost::asio::ip::udp::endpoint(address->GetAddress(), port.GetValue());
}

memory::Buffer2 UdpSocket::CreateReadBuffer(uint64_t size) {
    const size_t capacity = bufferFactory_->CalculateBufferCapacity(size);
    if (!readBuffers_ || readBuffers_->GetCapacity() != capacity) {
        // Buffers of the old size still out there go back to the old pool, which they keep alive.
        readBuffers_ = std::make_unique<memory::RecyclingBufferPool>(capacity, kKeptReadBufferBytes);
    }
    return readBuffers_->CreateBuffer2(size);
}

void UdpSocket::HandleRead(uint64_t attempt) {
    const uint64_t size = readBufferSize_.load() + 1;
    const std::weak_ptr<UdpSocket> weakSelf = shared_from_this();
    std::lock_guard<std::mutex> lock(nativeMutex_);
    memory::Buffer2 buffer = CreateReadBuffer(size);
    const memory::BufferFragment& fragment = buffer.GetFragment(0);
    const auto target = boost::asio::buffer(fragment.GetBytes(), size);
    auto completion = [weakSelf, buffer = threading::CapturableRvalueReference<memory::Buffer2>(std::move(buffer)),
                       attempt](const boost::system::error_code& error, size_t bytes) {
        if (const auto self = weakSelf.lock()) {
            self->OnReceived(error, bytes, buffer.Take(), attempt);
        }
    };
    native_.AsyncReceiveFrom(
        target, senderEndpoint_,
        MakeCustomSocketAllocHandler(handlerAllocator_, strand_->Wrap(std::move(completion), "Wrapped HandleRead")));
}

void UdpSocket::OnReceived(const boost::system::error_code& error, size_t bytes, memory::Buffer2&& buffer,
                           uint64_t attempt) {
    if (error) {
        if (error != boost::asio::error::operation_aborted) {
            HandleError(error, attempt, "Read");
            if (IsTransientReceiveError(error)) {
                ContinueReading();
            }
        }
        return;
    }
    if (!IsOpen()) {
        return;
    }
    const uint64_t readBufferSize = readBufferSize_.load();
    if (bytes > readBufferSize) {
        // The datagram filled the spare byte: it may have been cut short. Drop it and read larger ones.
        GrowReadBuffer(readBufferSize + 1, bytes);
        HandleRead(0);
        return;
    }
    bool reading = true;
    {
        // The threads the datagrams are handed to (the dispatcher's "-read" thread, consumer threads further
        // on) are woken once for the burst.
        const threading::HandOverBurst::Scope burst;
        DeliverDatagram(std::move(buffer), bytes, senderEndpoint_);
        // One wake-up of the loop serves what else has arrived meanwhile.
        reading = ReadReadyDatagrams();
    }
    if (reading) {
        ContinueReading();
    }
}

void UdpSocket::GrowReadBuffer(uint64_t bufferSize, size_t bytes) {
    const uint64_t readBufferSize = bufferSize - 1;
    if (readBufferSize_.load() != readBufferSize) {
        // Another datagram of the same burst has grown it already.
        return;
    }
    const uint64_t rounded = (bytes + kReadBufferGranularity - 1) / kReadBufferGranularity * kReadBufferGranularity;
    const uint64_t grown = std::max(readBufferSize * 3, rounded);
    readBufferSize_.store(grown);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogWindow)
        << "Increasing read buffer size from [" << readBufferSize << "] to [" << grown << "] for [" << *this << "]";
}

void UdpSocket::DeliverDatagram(memory::Buffer2&& buffer, size_t bytes, const boost::asio::ip::udp::endpoint& sender) {
    // The cache entry is replaced only by a later delivery on this strand, so the listener may use it
    // without a reference of its own.
    const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair = GetAddressPair(sender);
    // Pooled read buffers come zeroed, so growing this one later shows nothing of an earlier datagram.
    buffer.SetSize(bytes);
    try {
        readEvent_->Trigger(shared_from_this(), std::move(buffer), addressPair);
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Read listener of [" << *this << "] threw [" << e.what() << "]";
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "Read listener of [" << *this << "] threw an exception of unknown type";
    }
}

bool UdpSocket::ReadReadyDatagrams() {
    size_t taken = 0;
    while (taken < kMaxReadyPerWakeup && (readGuard_.IsStarted() || readGuard_.IsStarting())) {
        const uint64_t size = readBufferSize_.load() + 1;
        int descriptor = -1;
        {
            // Close and reopen run on this strand, so the descriptor stays valid after the lock.
            std::lock_guard<std::mutex> lock(nativeMutex_);
            if (!native_.IsOpen()) {
                return true;
            }
            descriptor = native_.GetSocket().native_handle();
            for (memory::Buffer2& buffer : readyBuffers_) {
                if (buffer.GetNumberOfFragments() == 0 || buffer.GetTotalSize() != size) {
                    buffer = CreateReadBuffer(size);
                }
            }
        }
        std::array<mmsghdr, kReadyPerCall> messages{};
        std::array<iovec, kReadyPerCall> vectors{};
        std::array<sockaddr_storage, kReadyPerCall> senders{};
        for (size_t index = 0; index < kReadyPerCall; ++index) {
            vectors[index].iov_base = readyBuffers_[index].GetFragment(0).GetBytes();
            vectors[index].iov_len = size;
            messages[index].msg_hdr.msg_iov = &vectors[index];
            messages[index].msg_hdr.msg_iovlen = 1;
            messages[index].msg_hdr.msg_name = &senders[index];
            messages[index].msg_hdr.msg_namelen = sizeof(sockaddr_storage);
        }
        const int received = ::recvmmsg(descriptor, messages.data(), kReadyPerCall, MSG_DONTWAIT, nullptr);
        if (received < 0) {
            const int code = errno;
            if (code == EAGAIN || code == EWOULDBLOCK || code == EINTR) {
                return true;
            }
            const boost::system::error_code error(code, boost::asio::error::get_system_category());
            HandleError(error, 0, "Read");
            return IsTransientReceiveError(error);
        }
        for (int index = 0; index < received; ++index) {
            const size_t bytes = messages[index].msg_len;
            memory::Buffer2 buffer = std::move(readyBuffers_[index]);
            readyBuffers_[index] = memory::Buffer2();
            if (bytes >= size) {
                // Filled the spare byte: dropped like a cut datagram of the asynchronous receive.
                GrowReadBuffer(size, bytes);
                continue;
            }
            if (!IsOpen()) {
                // A listener closed the socket: what was taken with it goes too.
                return true;
            }
            boost::asio::ip::udp::endpoint sender;
            const size_t senderLength = std::min<size_t>(messages[index].msg_hdr.msg_namelen, sender.capacity());
            std::memcpy(sender.data(), &senders[index], senderLength);
            sender.resize(senderLength);
            DeliverDatagram(std::move(buffer), bytes, sender);
        }
        taken += static_cast<size_t>(received);
        if (static_cast<size_t>(received) < kReadyPerCall) {
            return true;
        }
    }
    return true;
}

const std::shared_ptr<SenderReceiverSocketAddressPair>& UdpSocket::GetAddressPair(
    const boost::asio::ip::udp::endpoint& sender) {
    for (const CachedAddressPair& cached : addressPairs_) {
        if (cached.pair && cached.sender == sender) {
            return cached.pair;
        }
    }
    // The pair is immutable, so the listeners may share it; the oldest entry makes room.
    CachedAddressPair& entry = addressPairs_[nextAddressPair_];
    nextAddressPair_ = (nextAddressPair_ + 1) % addressPairs_.size();
    entry.sender = sender;
    entry.pair = std::make_shared<SenderReceiverSocketAddressPair>(std::make_shared<Endpoint>(sender), localEndpoint_);
    return entry.pair;
}

bool UdpSocket::IsTransientReceiveError(const boost::system::error_code& error) {
    namespace asio_error = boost::asio::error;
    return error == asio_error::no_buffer_space || error == asio_error::connection_refused ||
           error == asio_error::connection_reset || error == asio_error::host_unreachable ||
           error == asio_error::network_unreachable || error == asio_error::interrupted ||
           error == asio_error::try_again || error == asio_error::no_permission;
}

void UdpSocket::ContinueReading() {
    // A listener may have stopped reading or closed the socket: a new receive would then either
    // outlive the stop or fail on the closed descriptor and be reported as an error.
    if ((readGuard_.IsStarted() || readGuard_.IsStarting()) && IsOpen()) {
        HandleRead(0);
    }
}

void UdpSocket::WriteData(const std::optional<std::shared_ptr<IpAddress>>& /*sourceAddress*/,
                          const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                          WriteHandlerType&& handler) {
    if (!openGuard_.IsStarted()) {
        // Refused, but answered: a caller waiting for its handler must not wait for ever.
        if (handler) {
            const std::shared_ptr<UdpSocket> self = shared_from_this();
            strand_->Post(
                [self, address, port, data = threading::CapturableRvalueReference<memory::Buffer2>(std::move(data)),
                 handler = std::move(handler)] {
                    const boost::system::error_code error = boost::asio::error::bad_descriptor;
                    self->InvokeWriteHandler(
                        [&] { handler(error.value(), error.message(), 0, self, address, port, data.Take()); });
                },
                "UdpSocket::WriteData on a closed socket");
        }
        return;
    }
    SendBuffers buffers;
    AppendFragments(data, &buffers);
    const boost::asio::ip::udp::endpoint destination = ToUdpEndpoint(address, port);
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "send data with ["
                                                       << logging::LoggingUtilities::TryGetFirstBytesOfData(
                                                              memory::Buffer2View<const uint8_t*>(data), 8)
                                                       << "]");
    const std::weak_ptr<UdpSocket> weakSelf = shared_from_this();
    std::unique_lock<std::mutex> lock(nativeMutex_);
    // Nobody waits for this write and no queued send could be overtaken: straight to the kernel, which
    // takes it at once unless its send buffer is full.
    if (!handler && pendingSends_ == 0 && TrySendNow(buffers, destination, data, address, port, &lock)) {
        return;
    }
    auto completion = [weakSelf, address, port,
                       data = threading::CapturableRvalueReference<memory::Buffer2>(std::move(data)),
                       handler = std::move(handler)](const boost::system::error_code& error, size_t bytes) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        self->OnSendCompleted();
        if (error && error != boost::asio::error::operation_aborted && self->openGuard_.IsStarted()) {
            std::ostringstream what;
            what << "Send [" << data.Get().GetTotalSize() << "] bytes to [" << *address << ", " << port << "]";
            self->HandleError(error, 0, what.str());
        }
        // Every write is answered, a failed one with its error.
        if (handler) {
            self->InvokeWriteHandler(
                [&] { handler(error.value(), error.message(), bytes, self, address, port, data.Take()); });
        }
    };
    ++pendingSends_;
    native_.AsyncSendTo(buffers, destination, strand_->Wrap(std::move(completion), "Wrapped AsyncSendTo"));
}

template <typename Buffers>
bool UdpSocket::TrySendNow(const Buffers& buffers, const boost::asio::ip::udp::endpoint& destination,
                           const memory::Buffer2& data, const std::shared_ptr<IpAddress>& address, Port port,
                           std::unique_lock<std::mutex>* lock) {
    boost::system::error_code error;
    native_.GetSocket().send_to(buffers, destination, 0, error);
    if (error == boost::asio::error::would_block || error == boost::asio::error::try_again) {
        return false;
    }
    lock->unlock();
    if (error) {
        // Reported on the strand, as a failed asynchronous send would be.
        std::ostringstream what;
        what << "Send [" << data.GetTotalSize() << "] bytes to [" << *address << ", " << port << "]";
        const std::weak_ptr<UdpSocket> weakSelf = shared_from_this();
        strand_->Post(
            [weakSelf, error, what = what.str()] {
                const auto self = weakSelf.lock();
                if (self && self->openGuard_.IsStarted()) {
                    self->HandleError(error, 0, what);
                }
            },
            "UdpSocket::WriteData error");
    }
    return true;
}

bool UdpSocket::TryWriteDataAtOnce(const std::optional<std::shared_ptr<IpAddress>>& /*sourceAddress*/,
                                   const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2& data) {
    if (!openGuard_.IsStarted()) {
        return false;
    }
    SendBuffers buffers;
    AppendFragments(data, &buffers);
    const boost::asio::ip::udp::endpoint destination = ToUdpEndpoint(address, port);
    std::unique_lock<std::mutex> lock(nativeMutex_);
    if (pendingSends_ != 0 || !TrySendNow(buffers, destination, data, address, port, &lock)) {
        return false;
    }
    data = memory::Buffer2();
    return true;
}

void UdpSocket::WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                  std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&& handler) {
    if (!openGuard_.IsStarted()) {
        if (handler) {
            const std::shared_ptr<UdpSocket> self = shared_from_this();
            strand_->Post(
                [self, address, port,
                 buffers = threading::CapturableRvalueReference<std::vector<memory::Buffer2>>(std::move(buffers)),
                 handler = std::move(handler)] {
                    const boost::system::error_code error = boost::asio::error::bad_descriptor;
                    self->InvokeWriteHandler(
                        [&] { handler(error.value(), error.message(), 0, self, address, port, buffers.Take()); });
                },
                "UdpSocket::WriteMultipleData on a closed socket");
        }
        return;
    }
    SendBuffers sendBuffers;
    for (const memory::Buffer2& buffer : buffers) {
        AppendFragments(buffer, &sendBuffers);
    }
    std::shared_ptr<memory::Buffer2> flattened;
    if (sendBuffers.size() > kMaxGatheredFragments) {
        size_t total = 0;
        for (const auto& fragment : sendBuffers) {
            total += fragment.size();
        }
        flattened = std::make_shared<memory::Buffer2>(
            bufferFactory_->CreateBuffer2ForOverwrite(total, bufferFactory_->CalculateBufferCapacity(total)));
        uint8_t* target = flattened->GetFragment(0).GetBytes();
        for (const auto& fragment : sendBuffers) {
            std::memcpy(target, fragment.data(), fragment.size());
            target += fragment.size();
        }
        sendBuffers.clear();
        sendBuffers.emplace_back(flattened->GetFragment(0).GetBytes(), total);
    }
    const boost::asio::ip::udp::endpoint destination = ToUdpEndpoint(address, port);
    const size_t count = buffers.size();
    const std::weak_ptr<UdpSocket> weakSelf = shared_from_this();
    auto completion = [weakSelf, address, port, count, flattened,
                       buffers = threading::CapturableRvalueReference<std::vector<memory::Buffer2>>(std::move(buffers)),
                       handler = std::move(handler)](const boost::system::error_code& error, size_t bytes) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        self->OnSendCompleted();
        if (error && error != boost::asio::error::operation_aborted && self->openGuard_.IsStarted()) {
            std::ostringstream what;
            what << "Send [" << count << "] buffers to [" << *address << ", " << port << "]";
            self->HandleError(error, 0, what.str());
        }
        if (handler) {
            self->InvokeWriteHandler(
                [&] { handler(error.value(), error.message(), bytes, self, address, port, buffers.Take()); });
        }
    };
    std::lock_guard<std::mutex> lock(nativeMutex_);
    ++pendingSends_;
    native_.AsyncSendTo(sendBuffers, destination, strand_->Wrap(std::move(completion), "Wrapped AsyncSendTo"));
}

void UdpSocket::OnSendCompleted() {
    std::lock_guard<std::mutex> lock(nativeMutex_);
    --pendingSends_;
}

template <typename Call>
void UdpSocket::InvokeWriteHandler(Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Write handler of [" << *this << "] threw [" << e.what() << "]";
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "Write handler of [" << *this << "] threw an unknown exception";
    }
}

void UdpSocket::HandleError(const boost::system::error_code& error, uint64_t attempt, const std::string& what) {
    const int value = error.value();
    if (IsWarning(value)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogWindow)
            << "A warning occurred on " << CreateSocketErrorMessage(error, attempt, what);
    } else if (seenErrorCodes_.insert(value).second && (attempt == 0 || IsOpen())) {
        TAVRIN_DEBUG_ASSERT(false, "An error occurred on " << CreateSocketErrorMessage(error, attempt, what));
    } else {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogWindow)
            << "A error occurred on " << CreateSocketErrorMessage(error, attempt, what);
    }
    try {
        errorEvent_->Trigger(value, error.message(), shared_from_this());
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Error listener of [" << *this << "] threw [" << e.what() << "]";
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "Error listener of [" << *this << "] threw an exception of unknown type";
    }
}

std::string UdpSocket::CreateSocketErrorMessage(const boost::system::error_code& error, uint64_t attempt,
                                                const std::string& what) const {
    std::ostringstream message;
    message << "Socket [" << *this << "] on attempt number [" << attempt << "] to [" << what
            << "]. The error message was [" << error.message() << "]. The error code was [" << error.value() << "].";
    return message.str();
}

void UdpSocket::ResetSocketState() {
    readBufferSize_.store(kDefaultReadBufferSize);
    seenErrorCodes_.clear();
}

void UdpSocket::Open() {
    openGuard_.GuardedStart([this] {
        const std::weak_ptr<UdpSocket> weakSelf = shared_from_this();
        strand_->Dispatch(
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    self->OpenOnStrand();
                }
            },
            "auto tavrin::network::UdpSocket::Open()::(anonymous class)::operator()() const");
    });
}

void UdpSocket::OpenOnStrand() {
    std::lock_guard<std::mutex> lock(nativeMutex_);
    if (native_.IsOpen()) {
        return;
    }
    ReopenNative();
}

void UdpSocket::ReopenNative() {
    // Nobody waits for this step: failures are reported instead of thrown into the loop.
    const auto report = [this](const boost::system::error_code& error, const char* step) {
        if (error) {
            TAVRIN_LOG(logger_, Error) << "Error [code=" << error.value() << "-- message=" << error.message()
                                       << "] occurred on [UdpSocket] while [" << step << "]";
        }
    };
    auto& socket = native_.GetSocket();
    boost::system::error_code error;
    socket.open(boundEndpoint_.protocol(), error);
    if (error) {
        report(error, "reopening the socket");
        return;
    }
    nativeOpen_.store(true, std::memory_order_release);
    // The same address and port again, so that peers and registrations keyed by them stay valid.
    ConfigureNative(socket, receiveBufferBytes_, sendBufferBytes_, boundEndpoint_, report);
}

void UdpSocket::Close() {
    openGuard_.GuardedStop([this] {
        const std::weak_ptr<UdpSocket> weakSelf = shared_from_this();
        strand_->Dispatch(
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    self->CloseOnStrand();
                }
            },
            "auto tavrin::network::UdpSocket::Close()::(anonymous class)::operator()() const");
    });
}

void UdpSocket::CloseOnStrand() {
    {
        std::lock_guard<std::mutex> lock(nativeMutex_);
        if (!native_.IsOpen()) {
            return;
        }
        boost::system::error_code ignored;
        native_.GetSocket().shutdown(boost::asio::socket_base::shutdown_both, ignored);
        native_.GetSocket().close(ignored);
        nativeOpen_.store(false, std::memory_order_release);
    }
    try {
        closedEvent_->Trigger(shared_from_this());
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Closed listener of [" << *this << "] threw [" << e.what() << "]";
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "Closed listener of [" << *this << "] threw an exception of unknown type";
    }
    disposables_.Dispose();
}

void UdpSocket::StartReading() {
    readGuard_.GuardedStartAndWait([this] { HandleRead(0); });
}

void UdpSocket::StopReading(const StopReadingHandlerType& handler) {
    bool stopping = false;
    readGuard_.GuardedStopAndWait([this, &handler, &stopping] {
        stopping = true;
        const std::weak_ptr<UdpSocket> weakSelf = shared_from_this();
        strand_->Dispatch(
            [weakSelf, handler] {
                const auto self = weakSelf.lock();
                bool stopped = false;
                if (self && self->IsOpen()) {
                    {
                        std::lock_guard<std::mutex> lock(self->nativeMutex_);
                        boost::system::error_code ignored;
                        self->native_.GetSocket().cancel(ignored);
                    }
                    self->ResetSocketState();
                    stopped = true;
                }
                if (handler) {
                    handler(stopped, self);
                }
            },
            "auto tavrin::network::UdpSocket::StopReading(const StopReadingHandlerType &)::(anonymous "
            "class)::operator()() const");
    });
    if (!stopping && handler) {
        handler(false, shared_from_this());
    }
}

}  // namespace network
}  // namespace tavrin
