#pragma once

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace logging {
class Logger;
}
namespace memory {
class BufferFactory;
}
namespace network {
class ISocket;
class ISocketReaderWriter;
}  // namespace network

namespace protocol {
namespace rtp {

// Makes reader-writers of whole messages over stream sockets (TCP or TLS), one per connection: the
// STUN and ChannelData messages of a TURN connection reach their read listener one per read, as
// datagrams would, and a stream that loses its framing is closed.
class ConnectionOrientedSocketReaderWriterFactory {
public:
    ConnectionOrientedSocketReaderWriterFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                                std::shared_ptr<logging::Logger> logger);

    // Registers the stream's read listener: the stream's reads go to the new reader-writer only.
    std::shared_ptr<network::ISocketReaderWriter> CreateStunSocketReaderWriter(
        const std::shared_ptr<network::ISocket>& stream) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
