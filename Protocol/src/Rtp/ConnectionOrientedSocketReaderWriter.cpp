/*
 * Puts a message framer between a byte stream and a single read listener. Initialize subscribes to
 * the stream; each chunk read goes through OnStreamRead into the framer, which calls back for each
 * message completed, and the callback hands it to the listener. Writes go the opposite way, with
 * the completion wrapped so that it names this object as the writer. The remaining calls are
 * mostly forwarded, so this object shares the stream's identity, dispatcher and disposables.
 */
#include "Rtp/ConnectionOrientedSocketReaderWriter.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

using namespace std::chrono_literals;

// Construction takes two steps because Initialize calls shared_from_this, which works only once a
// shared_ptr owns the object. An object made through the public constructor alone is not
// subscribed to the stream and delivers no reads.
std::shared_ptr<ConnectionOrientedSocketReaderWriter>
ConnectionOrientedSocketReaderWriter::CreateConnectionOrientedSocketReaderWriter(
    const std::shared_ptr<network::ISocket>& stream, const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto readerWriter =
        std::make_shared<ConnectionOrientedSocketReaderWriter>(stream, bufferFactory, disposableFactory, logger);
    readerWriter->Initialize();
    return readerWriter;
}

ConnectionOrientedSocketReaderWriter::ConnectionOrientedSocketReaderWriter(
    const std::shared_ptr<network::ISocket>& stream, const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : stream_(stream), disposableFactory_(disposableFactory), logger_(logger), framer_(bufferFactory) {}

void ConnectionOrientedSocketReaderWriter::Initialize() {
    const std::weak_ptr<ConnectionOrientedSocketReaderWriter> weakSelf = shared_from_this();
    // The stream owns this subscription and this object owns the stream, so the handler captures a
    // weak pointer; a strong one would close a cycle and keep both alive.
    stream_->AddDisposable(stream_->RegisterReadEventHandler(
        [weakSelf](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
            const auto self = weakSelf.lock();
            // Once this object is gone the data is left unread and the answer is false, the same
            // as after lost framing.
            return self != nullptr && self->OnStreamRead(std::move(data), pair);
        }));
}

bool ConnectionOrientedSocketReaderWriter::OnStreamRead(
    memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    std::shared_ptr<const ReadListenerType> handler;
    {
        // The listener is copied under the lock but called outside it, so it may register or
        // unregister from within its own call without deadlocking. In return, a listener removed
        // during a read may still get the remaining messages of that chunk.
        std::lock_guard<std::mutex> lock(mutex_);
        handler = readHandler_;
    }
    const auto self = shared_from_this();
    const bool framed = framer_.Read(std::move(data), [&](memory::Buffer2&& message) {
        // Without a listener the message is dropped, yet the framer has still consumed its bytes,
        // so a listener registered later starts at a message boundary.
        if (handler != nullptr) {
            (*handler)(self, std::move(message), pair);
        }
    });
    if (!framed) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, 2s)
            << "Closing [" << *stream_ << "]: its bytes are no STUN or ChannelData message";
        closed_.store(true);
        stream_->Close();
        return false;
    }
    return true;
}

void ConnectionOrientedSocketReaderWriter::WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                                                     const std::shared_ptr<network::IpAddress>& address,
                                                     network::Port port, memory::Buffer2&& data,
                                                     WriteHandlerType&& handler) {
    if (closed_.load() || !stream_->IsOpen()) {
        if (handler) {
            // Runs the handler before WriteData returns, on the caller's thread, so the caller
            // must not hold a lock that the handler takes. The handler gets the unsent buffer back
            // with a count of 0 bytes.
            handler(EBADF, std::strerror(EBADF), 0, shared_from_this(), address, port, std::move(data));
        }
        return;
    }
    // Stays empty when the caller passed no handler, so the stream is not given a wrapper around
    // an empty function, whose call would throw.
    WriteHandlerType completion;
    if (handler) {
        const std::weak_ptr<ConnectionOrientedSocketReaderWriter> weakSelf = shared_from_this();
        completion = [weakSelf, handler = std::move(handler)](
                         int errorCode, const std::string& errorMessage, uint64_t bytesWritten,
                         const std::shared_ptr<const network::ISocketReaderWriter>& writer,
                         const std::shared_ptr<network::IpAddress>& writtenAddress, network::Port writtenPort,
                         memory::Buffer2&& written) {
            const auto self = weakSelf.lock();
            // Callers wrote to this object, so they are told of it rather than of the inner
            // stream. The weak pointer lets a pending write outlive it; the writer reported by the
            // stream is then passed on instead.
            handler(errorCode, errorMessage, bytesWritten,
                    self != nullptr ? std::shared_ptr<const network::ISocketReaderWriter>(self) : writer,
                    writtenAddress, writtenPort, std::move(written));
        };
    }
    stream_->WriteData(std::nullopt, address, port, std::move(data), std::move(completion));
}

std::unique_ptr<disposable::IDisposable> ConnectionOrientedSocketReaderWriter::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    uint64_t registration = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (readHandler_ != nullptr) {
            TAVRIN_LOG(logger_, Warn) << "Unable to register a second read handler on " << *stream_;
            // The refused caller gets a disposable that does nothing, so disposing of it cannot
            // remove the first listener. Apart from the log, it is not told of the refusal.
            return std::make_unique<disposable::NullDisposable>();
        }
        readHandler_ = std::make_shared<const ReadListenerType>(listener);
        // Numbered under the same lock that sets the handler, so number and listener always belong
        // together.
        registration = ++readHandlerRegistration_;
    }
    const std::weak_ptr<ConnectionOrientedSocketReaderWriter> weakSelf = shared_from_this();
    return disposableFactory_->CreateAllDisposable([weakSelf, registration] {
        if (const auto self = weakSelf.lock()) {
            self->UnregisterReadHandler(registration);
        }
    });
}

void ConnectionOrientedSocketReaderWriter::UnregisterReadHandler(uint64_t registration) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Guards against a stale disposal. If listener 1 is removed and another is registered as 2, a
    // repeated removal of 1 finds 2 here and leaves the new listener in place.
    if (registration == readHandlerRegistration_) {
        readHandler_.reset();
    }
}

void ConnectionOrientedSocketReaderWriter::Print(std::ostream* stream) const {
    *stream << "ConnectionOrientedSocketReaderWriter[";
    stream_->Print(stream);
    *stream << "]";
}

// Work goes to the stream's own dispatcher, the one its reads run on, so this object needs no
// thread or strand of its own.
void ConnectionOrientedSocketReaderWriter::Dispatch(std::function<void()>&& work, const char* description) {
    stream_->Dispatch(std::move(work), description);
}

void ConnectionOrientedSocketReaderWriter::Post(std::function<void()>&& work, const char* description) {
    stream_->Post(std::move(work), description);
}

bool ConnectionOrientedSocketReaderWriter::RunningInThisThread() const {
    return stream_->RunningInThisThread();
}

bool ConnectionOrientedSocketReaderWriter::IsThreadSafe() const {
    return stream_->IsThreadSafe();
}

const void* ConnectionOrientedSocketReaderWriter::GetDispatcherId() const {
    return stream_->GetDispatcherId();
}

const void* ConnectionOrientedSocketReaderWriter::GetUnderlyingDispatcherId() const {
    return stream_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> ConnectionOrientedSocketReaderWriter::GetIoService() const {
    return stream_->GetIoService();
}

std::shared_ptr<network::IEndpoint> ConnectionOrientedSocketReaderWriter::GetLocalEndpoint() const {
    return stream_->GetLocalEndpoint();
}

// The same id as the stream's, so a lookup by socket id cannot tell the two apart.
const network::SocketId& ConnectionOrientedSocketReaderWriter::GetSocketId() const {
    return stream_->GetSocketId();
}

bool ConnectionOrientedSocketReaderWriter::CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const {
    return stream_->CanSendToAddress(address);
}

void ConnectionOrientedSocketReaderWriter::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    stream_->AddDisposable(std::move(disposable));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
