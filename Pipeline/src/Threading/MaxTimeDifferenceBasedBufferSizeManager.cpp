/*
 * Limits a buffer by the span of media time it holds and not by its number of messages. Admitted
 * messages leave a marker telling whether they were entered in the time difference calculator, and
 * removals replay the markers from the front. Messages must therefore leave the buffer in the
 * order they were admitted.
 */
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"

#include "TimeDifferenceCalculator.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace pipeline {
namespace threading {

MaxTimeDifferenceBasedBufferSizeManager::MaxTimeDifferenceBasedBufferSizeManager(
    const std::chrono::microseconds& maxTimeDifference)
    : maxTimeDifference_(maxTimeDifference), calculator_(std::make_shared<TimeDifferenceCalculator>()) {}

bool MaxTimeDifferenceBasedBufferSizeManager::CanBufferMessage(const ProducerConsumerThreadFilterMessage& message,
                                                               std::ostream* reason) {
    const Payload& payload = *message.payloadWithSink->first;
    if (payload.GetMediaType() == MediaType::kControl || payload.GetTimeStamp() == Payload::kTimeStampNotSet) {
        // Control payloads and those without a timestamp are always admitted, but need a marker to
        // keep later removals aligned.
        counted_.push_back(false);
        return true;
    }
    const int64_t start = payload.GetTimeStamp().count();
    const int64_t end = payload.GetDuration() == Payload::kDurationNotSet
                            ? start
                            : math::SaturatingAdd(start, payload.GetDuration().count());
    if (!calculator_->TryAddIfResultingTimeDifferenceIsWithinBounds(
            TimeDifferenceCalculator::TimePoint(std::chrono::microseconds(start)),
            TimeDifferenceCalculator::TimePoint(std::chrono::microseconds(end)), maxTimeDifference_, reason)) {
        // A refused message gets no marker, since it does not enter the buffer.
        return false;
    }
    counted_.push_back(true);
    return true;
}

void MaxTimeDifferenceBasedBufferSizeManager::OnMessagesRemovedFromBuffer(
    const std::vector<ProducerConsumerThreadFilterMessage>& removed) {
    // With markers true, false, true, removing two messages erases one calculator entry and leaves
    // the last marker.
    for (size_t i = 0; i < removed.size() && !counted_.empty(); ++i) {
        if (counted_.front()) {
            calculator_->EraseOldestEntry();
        }
        counted_.pop_front();
    }
}

void MaxTimeDifferenceBasedBufferSizeManager::Print(std::ostream* stream) const {
    *stream << "MaxTimeDifferenceBasedBufferSizeManager[maxTimeDiff=" << maxTimeDifference_.count() << "us"
            << "]";
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
