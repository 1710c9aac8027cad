#pragma once

#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtp {

// The SDP media type that declares a payload type, and that payload type's rtpmap value.
struct MediaValueTypeAndSdpRtpMapAttribute {
    sdp::SdpMediaValueType MediaValueType = sdp::SdpMediaValueType::kUnknown;
    std::shared_ptr<sdp::SdpRtpMapAttributeValue> SdpRtpMapAttribute;
};

// 7-bit RTP payload type to its declaration.
using PayloadTypeToMediaValueTypeAndRtpMap = std::unordered_map<uint8_t, MediaValueTypeAndSdpRtpMapAttribute>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
