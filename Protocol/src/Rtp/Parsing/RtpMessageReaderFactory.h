#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/RtpMessageReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Builds the RTP readers over one extension map; the readers are shared by all connections that
// negotiated that map.
class RtpMessageReaderFactory {
public:
    // The system's own extension map.
    RtpMessageReaderFactory();
    explicit RtpMessageReaderFactory(std::shared_ptr<const RtpHeaderExtensionMap> extensionMap);

    std::shared_ptr<const RtpMessageReader> CreateRtpReader() const;
    const RtpHeaderExtensionReader& GetHeaderExtensionReader() const { return extensionReader_; }

private:
    const std::shared_ptr<const RtpHeaderReader> headerReader_;
    const RtpHeaderExtensionReader extensionReader_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
