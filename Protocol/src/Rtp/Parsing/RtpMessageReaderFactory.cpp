/*
 * Builds one header reader and one extension reader over an extension map, and hands both to the
 * message readers it creates.
 */
#include "Rtp/Parsing/RtpMessageReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

RtpMessageReaderFactory::RtpMessageReaderFactory() : RtpMessageReaderFactory(RtpHeaderExtensionMap::CreateDefault()) {}

RtpMessageReaderFactory::RtpMessageReaderFactory(std::shared_ptr<const RtpHeaderExtensionMap> extensionMap)
    : headerReader_(std::make_shared<RtpHeaderReader>()),
      extensionReader_(std::make_shared<RtpHeaderExtensionElementScanner>(std::move(extensionMap))) {}

// Each call allocates a new message reader, but they share the one header reader.
std::shared_ptr<const RtpMessageReader> RtpMessageReaderFactory::CreateRtpReader() const {
    return std::make_shared<RtpMessageReader>(headerReader_, extensionReader_);
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
