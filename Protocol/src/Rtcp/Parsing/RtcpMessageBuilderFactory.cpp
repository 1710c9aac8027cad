/*
 * Creates compound message builders by value, so each caller gets a builder of its own and can
 * fill it without affecting another.
 */
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpMessageBuilderFactory::RtcpMessageBuilderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

RtcpDecryptedCompoundMessageBuilder RtcpMessageBuilderFactory::CreateRtcpDecryptedCompoundMessageBuilder() const {
    return RtcpDecryptedCompoundMessageBuilder();
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
