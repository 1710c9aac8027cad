#pragma once

#include "Pipeline/Payload.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// A rebuilt payload carries only the 32-bit RTP time stamp of the lost packet; this widens it onto
// the 64-bit time-stamp line of the FEC payload that rebuilt it (the nearest value with those low bits).
class RecoveredPayloadPostProcessor {
public:
    bool TryPostProcessRecoveredPayload(const std::shared_ptr<pipeline::Payload>& recovered,
                                        uint64_t referenceRtpTimeStamp,
                                        std::shared_ptr<pipeline::Payload>* result) const;

    static uint64_t WidenRtpTimeStamp(uint32_t timestamp, uint64_t reference);
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
