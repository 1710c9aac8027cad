/*
 * Builds StunMessageReader objects that share one set of collaborators and differ only in their
 * logger.
 */
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunMessageReaderFactory::StunMessageReaderFactory(
    const std::shared_ptr<const StunHeaderReader>& headerReader,
    const std::shared_ptr<StunMessageFactory>& messageFactory,
    const std::shared_ptr<StunAttributeReaderFactory>& attributeReaderFactory)
    : headerReader_(headerReader), messageFactory_(messageFactory), attributeReaderFactory_(attributeReaderFactory) {}

// Each call makes a new reader. The attribute header reader is taken from the attribute reader
// factory, so both come from the same source, and that factory must not be null when this is
// called.
std::shared_ptr<StunMessageReader> StunMessageReaderFactory::Create(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StunMessageReader>(headerReader_, messageFactory_,
                                               attributeReaderFactory_->GetAttributeHeaderReader(),
                                               attributeReaderFactory_, logger);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
