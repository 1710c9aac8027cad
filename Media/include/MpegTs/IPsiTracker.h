#pragma once

#include "Media/MpegTs/PacketType.h"

#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
struct ProgramSpecificInformation;
}  // namespace psi
}  // namespace parsing

// What the PSI of one transport stream has said about its PIDs. Used on one thread.
class IPsiTracker {
public:
    virtual ~IPsiTracker() = default;

    // None while the PID's content is unknown.
    virtual boost::optional<PacketType> GetPacketTypeForPid(uint16_t pid) const = 0;
    virtual bool HasPatBeenReceived() const = 0;
    // Every PSI section read from the stream, with the 13-bit PID of its packet.
    virtual void AddPsiSection(uint16_t pid, const parsing::psi::ProgramSpecificInformation& section) = 0;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
