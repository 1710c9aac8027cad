#pragma once

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// The transit delay at which held payloads are released, for payloads from the extended RTP time
// stamp `startingRtpTimeStamp` on. Immutable once published.
struct TargetTransitDelay {
    std::chrono::microseconds targetTransitDelay{0};
    uint64_t startingRtpTimeStamp = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
