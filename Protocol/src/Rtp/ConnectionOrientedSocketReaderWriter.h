#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Stun/StunStreamFramer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace rtp {

// A stream socket (TCP or TLS) seen as a socket of whole STUN and ChannelData messages: each message
// that the stream completes reaches the read listener as one read, with the stream's address pair.
// Writes go to the stream unchanged (the messages written are whole and 4-byte aligned). A stream that
// loses its framing is closed; once the stream is closed (by either end), writes are answered with
// EBADF without reaching it, as the TURN upkeep still writes until it ends. Reads run on the stream's
// strand, one after the other, which alone touches the framer; the read listener may be (un)registered
// from any thread.
class ConnectionOrientedSocketReaderWriter : public network::ISocketReaderWriter,
                                             public std::enable_shared_from_this<ConnectionOrientedSocketReaderWriter> {
public:
    static std::shared_ptr<ConnectionOrientedSocketReaderWriter> CreateConnectionOrientedSocketReaderWriter(
        const std::shared_ptr<network::ISocket>& stream,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    ConnectionOrientedSocketReaderWriter(const std::shared_ptr<network::ISocket>& stream,
                                         const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                         const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                         const std::shared_ptr<logging::Logger>& logger);
    ConnectionOrientedSocketReaderWriter(const ConnectionOrientedSocketReaderWriter&) = delete;
    ConnectionOrientedSocketReaderWriter& operator=(const ConnectionOrientedSocketReaderWriter&) = delete;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    std::shared_ptr<environment::IoService> GetIoService() const override;

    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override;
    const network::SocketId& GetSocketId() const override;
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const override;
    // The source address is not passed on: a stream has one.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    // Tied to the stream.
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    const std::shared_ptr<network::ISocket>& GetStream() const { return stream_; }

private:
    void Initialize();
    bool OnStreamRead(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair);
    void UnregisterReadHandler(uint64_t registration);

    const std::shared_ptr<network::ISocket> stream_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    stun::StunStreamFramer framer_;
    // Set before the close that a lost framing asks for, which the stream carries out later.
    std::atomic<bool> closed_{false};
    // Guards the one read handler.
    std::mutex mutex_;
    std::shared_ptr<const ReadListenerType> readHandler_;
    uint64_t readHandlerRegistration_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
