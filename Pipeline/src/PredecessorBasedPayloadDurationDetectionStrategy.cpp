#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"

namespace tavrin {
namespace pipeline {

void PredecessorBasedPayloadDurationDetectionStrategy::UpdateDuration(const std::shared_ptr<const Payload>& payload) {
    if (lastSequenceNumber_ && payload->GetSequenceNumber() == *lastSequenceNumber_ + 1) {
        int64_t step = 0;
        // A step that does not fit in 64 bits (an unset time stamp on one side) is no duration.
        if (!__builtin_sub_overflow(payload->GetTimeStamp().count(), lastTimeStamp_->count(), &step) && step > 0) {
            detectedDuration_ = Payload::Duration(step);
        }
    }
    lastSequenceNumber_ = payload->GetSequenceNumber();
    lastTimeStamp_ = payload->GetTimeStamp();
}

}  // namespace pipeline
}  // namespace tavrin
