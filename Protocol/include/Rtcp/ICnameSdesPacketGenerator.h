#pragma once

#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the SDES packet that names a sending source by the local CNAME.
class ICnameSdesPacketGenerator {
public:
    virtual ~ICnameSdesPacketGenerator() = default;

    // Stores a packet with one chunk for ssrc holding one CNAME item.
    virtual bool TryGenerateCnameSdesPacket(const rtp::parsing::RtpSsrc& ssrc,
                                            std::shared_ptr<parsing::RtcpSourceDescriptionPacket>* packet) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
