#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The message carried by application-layer feedback (payload-specific feedback format 15).
enum class RtcpApplicationLayerFeedbackType : uint8_t {
    kReceiverEstimatedMaximumBitRate = 1,
    kUnknown = 255,
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
