#pragma once

#include "Media/MpegTs/PacketType.h"
#include "Media/MpegTs/Parsing/PacketHeader.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds a transport packet header: sync byte 0x47, not scrambled, no error or priority bits, adaptation
// field control 3 with an adaptation field and 1 without. PID and continuity counter keep their low 13
// and 4 bits; the caller keeps and advances the counter.
class HeaderBuilder final {
public:
    HeaderBuilder& WithContinuityCounter(uint8_t value) {
        continuityCounter_ = value;
        return *this;
    }
    HeaderBuilder& WithPacketId(uint16_t value) {
        packetId_ = value;
        return *this;
    }
    // Unset, a PSI packet's header has the indicator set.
    HeaderBuilder& WithPayloadUnitStartIndicator(bool value) {
        payloadUnitStartIndicator_ = value;
        return *this;
    }
    // Required unless the PID always carries PSI (0x0000-0x0003, 0x0011) or is the null PID.
    HeaderBuilder& WithPacketType(PacketType value) {
        packetType_ = value;
        return *this;
    }
    HeaderBuilder& WithAdaptationFieldPresent(bool value) {
        adaptationFieldPresent_ = value;
        return *this;
    }

    void CheckFields() const;
    parsing::PacketHeader Build() const;

private:
    boost::optional<uint8_t> continuityCounter_;
    boost::optional<uint16_t> packetId_;
    boost::optional<bool> payloadUnitStartIndicator_;
    boost::optional<PacketType> packetType_;
    bool adaptationFieldPresent_ = false;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
