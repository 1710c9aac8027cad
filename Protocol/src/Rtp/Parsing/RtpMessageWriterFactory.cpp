/*
 * Builds RTP message writers that share one buffer factory, while each writer gets its own copy of
 * the header extension writer held here.
 */
#include "Rtp/Parsing/RtpMessageWriterFactory.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

RtpMessageWriterFactory::RtpMessageWriterFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

std::shared_ptr<const RtpMessageWriter> RtpMessageWriterFactory::CreateRtpWriter() const {
    return std::make_shared<RtpMessageWriter>(bufferFactory_, extensionWriter_);
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
