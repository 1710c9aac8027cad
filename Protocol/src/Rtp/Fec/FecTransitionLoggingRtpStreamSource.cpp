/*
 * Hands each payload to the sink unchanged and logs the first one that FecUtilities recognises as
 * FEC.
 */
#include "Rtp/Fec/FecTransitionLoggingRtpStreamSource.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

void FecTransitionLoggingRtpStreamSource::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    // The flag is tested first, so payload bytes are inspected just until the first FEC packet;
    // the media type test must precede IsFecPacket, which reads the RTP info.
    if (!hasSeenFecMessage_ && payload->GetMediaType() == pipeline::MediaType::kRtp &&
        FecUtilities::IsFecPacket(*payload, redPacketType_, fecPacketType_)) {
        TAVRIN_LOG(logger_, Info)
            << "Transition from non-FEC packet type to FEC packet type has occurred, with payload [" << *payload
            << "].";
        hasSeenFecMessage_ = true;
    }
    sink(payload);
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
