#pragma once

#include "Media/MpegTs/PacketType.h"
#include "Media/MpegTs/Parsing/Packet.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace mpegts {
namespace parsing {

class PresentationTimestampRolloverCounter;

// Reads MPEG-TS packets. Stateless: may be shared and called from any thread.
class PacketReader final {
public:
    static constexpr size_t kPacketSize = 188;
    static constexpr size_t kHeaderSize = 4;
    static constexpr uint8_t kSyncByte = 0x47;

    explicit PacketReader(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // Reads the buffer, exactly one 188-byte packet, as a packet of the given type: header, adaptation
    // field, then for an elementary stream packet the PES header when one starts here, and the rest as
    // its payload (a slice, no copy). None for bytes that are no such packet, for null packets and,
    // as yet, for PSI packets. Presentation time stamps are not read, so no rollover counter is used.
    boost::optional<Packet> TryParseAsType(
        const std::shared_ptr<const memory::IBuffer>& buffer, const PacketType& packetType,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
