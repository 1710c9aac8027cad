/*
 * Makes buffered message readers that share the header reader, message reader factory, buffer
 * factory and framing given at construction, while the logger is chosen for each Create call.
 */
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunBufferedMessageReaderFactory::StunBufferedMessageReaderFactory(
    const std::shared_ptr<const StunHeaderReader>& headerReader,
    const std::shared_ptr<const IStunMessageReaderFactory>& messageReaderFactory,
    const std::shared_ptr<memory::BufferFactory>& bufferFactory, StunTransportFraming framing)
    : headerReader_(headerReader),
      messageReaderFactory_(messageReaderFactory),
      bufferFactory_(bufferFactory),
      framing_(framing) {}

// Each call gives a new reader with its own cache, so separate streams need separate readers to
// keep their partial messages apart.
std::shared_ptr<StunBufferedMessageReader> StunBufferedMessageReaderFactory::Create(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StunBufferedMessageReader>(headerReader_, messageReaderFactory_, bufferFactory_, logger,
                                                       framing_);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
