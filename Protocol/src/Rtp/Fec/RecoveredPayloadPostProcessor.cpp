/*
 * Restores the upper half of a rebuilt payload's time stamp from a nearby 64-bit reference,
 * building a new payload when the value changes.
 */
#include "Rtp/Fec/RecoveredPayloadPostProcessor.h"

#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Starts in the reference's own cycle and moves one cycle if that lands more than half a cycle
// away. For reference 2^32 + 10 and time stamp 0xFFFFFFF0 the candidate is far above, so a cycle
// is subtracted and the result lies 26 below the reference.
uint64_t RecoveredPayloadPostProcessor::WidenRtpTimeStamp(uint32_t timestamp, uint64_t reference) {
    constexpr uint64_t kCycle = uint64_t{1} << 32;
    constexpr uint64_t kHalfCycle = kCycle / 2;
    const uint64_t candidate = (reference & ~(kCycle - 1)) | timestamp;
    // The last condition keeps the subtraction from wrapping below zero in cycle 0.
    if (candidate > reference && candidate - reference > kHalfCycle && candidate >= kCycle) {
        return candidate - kCycle;
    }
    if (candidate < reference && reference - candidate > kHalfCycle && candidate <= UINT64_MAX - kCycle) {
        return candidate + kCycle;
    }
    return candidate;
}

bool RecoveredPayloadPostProcessor::TryPostProcessRecoveredPayload(const std::shared_ptr<pipeline::Payload>& recovered,
                                                                   uint64_t referenceRtpTimeStamp,
                                                                   std::shared_ptr<pipeline::Payload>* result) const {
    const auto timestamp = static_cast<uint32_t>(recovered->GetRtpTimeStamp());
    const uint64_t widened = WidenRtpTimeStamp(timestamp, referenceRtpTimeStamp);
    // Already on the right cycle: the same object is handed on without a rebuild.
    if (widened == recovered->GetRtpTimeStamp()) {
        *result = recovered;
        return true;
    }
    pipeline::PayloadBuilder builder(recovered);
    builder.WithRtpTimeStamp(widened);
    *result = builder.BuildPayloadWithMoving();
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
