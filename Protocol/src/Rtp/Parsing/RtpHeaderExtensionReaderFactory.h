#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The block reader over one extension map, for the header-extension filters; copies share the
// element reader.
class RtpHeaderExtensionReaderFactory {
public:
    // The system's own extension map.
    RtpHeaderExtensionReaderFactory() : RtpHeaderExtensionReaderFactory(RtpHeaderExtensionMap::CreateDefault()) {}
    explicit RtpHeaderExtensionReaderFactory(std::shared_ptr<const RtpHeaderExtensionMap> extensionMap)
        : headerExtensionReader_(std::make_shared<RtpHeaderExtensionElementReader>(std::move(extensionMap))) {}

    RtpHeaderExtensionReader GetHeaderExtensionReader() const { return headerExtensionReader_; }

private:
    const RtpHeaderExtensionReader headerExtensionReader_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
