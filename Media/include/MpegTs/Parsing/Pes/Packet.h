#pragma once

#include "Media/MpegTs/Parsing/Pes/PtsDtsIndicator.h"

#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

// The header of one PES packet as read: the fixed part, the three bytes of the optional header when
// the stream id has one, and the PTS as a 90 kHz count (extended when read with a rollover counter).
struct Packet {
    uint8_t streamId = 0;
    uint16_t packetLength = 0;
    bool hasOptionalHeader = false;
    uint8_t optionalHeaderFlags = 0;      // marker bits, scrambling, priority, alignment, copy flags
    uint8_t ptsDtsIndicatorAndFlags = 0;  // PTS_DTS_flags in the top two bits, then the other flags
    uint8_t headerDataLength = 0;
    boost::optional<uint64_t> presentationTimestamp;

    PtsDtsIndicator GetPtsDtsIndicator() const { return static_cast<PtsDtsIndicator>(ptsDtsIndicatorAndFlags >> 6); }
};

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
