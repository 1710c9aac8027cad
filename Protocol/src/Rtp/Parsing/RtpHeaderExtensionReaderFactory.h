#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementReader.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The block reader over one extension map, for the header-extension filters, and the element
// reader over the system's own id table; copies share the readers.
class RtpHeaderExtensionReaderFactory {
public:
    // The system's own extension map.
    RtpHeaderExtensionReaderFactory();
    explicit RtpHeaderExtensionReaderFactory(std::shared_ptr<const RtpHeaderExtensionMap> extensionMap);

    RtpHeaderExtensionReader GetHeaderExtensionReader() const { return headerExtensionReader_; }
    // Reads one element into header and data objects: one-byte headers under 0xBEDE, two-byte ones
    // under every other profile; data by the id alone (3 and 5: 24 bits, 7: 64 bits, 8: 8 bits, 2:
    // bytes as a known kind, any other id: bytes of an unknown kind).
    const std::shared_ptr<const RtpHeaderExtensionElementReader>& GetHeaderExtensionElementReader() const {
        return elementReader_;
    }

private:
    const std::shared_ptr<IRtpHeaderExtensionElementHeaderReader> oneByteHeaderReader_;
    const std::shared_ptr<IRtpHeaderExtensionElementHeaderReader> twoBytesHeaderReader_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataReader> oriSeqReader_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataReader> absoluteSendTimeReader_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataReader> playoutDelayReader_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataReader> extMarkerReader_;
    const std::shared_ptr<IRtpHeaderExtensionElementDataReader> transmissionTimeOffsetReader_;
    const std::shared_ptr<const RtpHeaderExtensionElementReader::HeaderReaders> headerReaders_;
    const std::shared_ptr<const RtpHeaderExtensionElementReader::DataReaders> dataReaders_;
    const std::shared_ptr<const RtpHeaderExtensionElementReader> elementReader_;
    const RtpHeaderExtensionReader headerExtensionReader_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
