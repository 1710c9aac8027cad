#pragma once

#include "Media/MpegTs/Parsing/Packet.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStream.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {

// The PAT and PMT packets of a single-program stream (program number 1, version 0, one section). The
// continuity counter is the caller's; its low 4 bits are written.
class PacketFactory final {
public:
    static parsing::Packet CreatePatPacket(uint8_t continuityCounter, uint16_t programMapPid);
    // A PMT of one stream, whose PID also carries the PCR.
    static parsing::Packet CreatePmtPacket(uint8_t continuityCounter, uint16_t programMapPid,
                                           uint16_t elementaryStreamPid,
                                           parsing::psi::pmt::ElementaryStream streamType);
    // A PMT of the streams (type, PID) in their order. Throws TavrinException when there are none.
    static parsing::Packet CreatePmtPacket(
        uint8_t continuityCounter, uint16_t programMapPid,
        const std::vector<std::pair<parsing::psi::pmt::ElementaryStream, uint16_t>>& streams, uint16_t pcrPid);
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
