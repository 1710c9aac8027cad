#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtcp/ICnameSdesPacketGenerator.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The SDES of every compound this side sends: one chunk, one CNAME item, all sharing one buffer
// that holds the local media section's cname.
class CnameSdesPacketGenerator final : public ICnameSdesPacketGenerator {
public:
    // Throws when the media section has no a=ssrc cname.
    CnameSdesPacketGenerator(const std::shared_ptr<sdp::SdpMedia>& media,
                             const std::shared_ptr<memory::BufferFactory>& bufferFactory);

    bool TryGenerateCnameSdesPacket(const rtp::parsing::RtpSsrc& ssrc,
                                    std::shared_ptr<parsing::RtcpSourceDescriptionPacket>* packet) override;

private:
    const memory::Buffer2 cname_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
