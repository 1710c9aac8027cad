/*
 * Keeps the buffer factory, disposable factory and logger that stream wrappers have in common, so
 * that a caller needs to supply just the stream to get a message-wise socket.
 */
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"

#include "Rtp/ConnectionOrientedSocketReaderWriter.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

ConnectionOrientedSocketReaderWriterFactory::ConnectionOrientedSocketReaderWriterFactory(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      disposableFactory_(std::move(disposableFactory)),
      logger_(std::move(logger)) {}

// Each call makes a new wrapper that is already subscribed to the stream's reads, so call it once
// per stream.
std::shared_ptr<network::ISocketReaderWriter> ConnectionOrientedSocketReaderWriterFactory::CreateStunSocketReaderWriter(
    const std::shared_ptr<network::ISocket>& stream) const {
    return ConnectionOrientedSocketReaderWriter::CreateConnectionOrientedSocketReaderWriter(
        stream, bufferFactory_, disposableFactory_, logger_);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
