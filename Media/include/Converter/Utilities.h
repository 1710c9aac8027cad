#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Protocol/BitRate/BitRateControlsType.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStream;
}  // namespace webrtc
namespace media {
namespace converter {

// The bit-rate settings of a converted stream, read from its negotiated descriptions.
class Utilities final {
public:
    // The smaller of the payload type's x-google-max-bitrate and the section's b= bandwidth, or either alone.
    static boost::optional<system::BitsPerSecond> TryGetMaximumBitRateInBitsPerSecond(
        const protocol::sdp::SdpRtpPayloadType& payloadType, const std::shared_ptr<protocol::sdp::SdpMedia>& media);

    // Every control present: the section's values where it gives them, the conversion defaults otherwise.
    static protocol::bitrate::BitRateControlsType CreateBitRateControlsType(
        const protocol::sdp::SdpRtpPayloadType& payloadType, const std::shared_ptr<protocol::sdp::SdpMedia>& media);

    // As above from the second section, bounded by the stream's own bandwidth, and reduced to leave room for
    // forward error correction when both sections enable it.
    static protocol::bitrate::BitRateControlsType CreateBitRateControlsType(
        const std::shared_ptr<webrtc::IStream>& stream, const protocol::sdp::SdpRtpPayloadType& payloadType,
        const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia);
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
