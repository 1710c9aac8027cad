#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"

#include "TimeDifferenceCalculator.h"

#include "Common/Math/SaturatingArithmetic.h"

namespace tavrin {
namespace pipeline {
namespace threading {

MaxTimeDifferenceBasedBufferSizeManager::MaxTimeDifferenceBasedBufferSizeManager(
    const std::chrono::microseconds& maxTimeDifference)
    : maxTimeDifference_(maxTimeDifference), calculator_(std::make_shared<TimeDifferenceCalculator>()) {}

bool MaxTimeDifferenceBasedBufferSizeManager::CanBufferMessage(const ProducerConsumerThreadFilterMessage& message,
                                                               std::ostream* reason) {
    const Payload& payload = *message.payloadWithSink->first;
    const int64_t start = payload.GetTimeStamp().count();
    const int64_t end = math::SaturatingAdd(start, payload.GetDuration().count());
    return calculator_->TryAddIfResultingTimeDifferenceIsWithinBounds(
        TimeDifferenceCalculator::TimePoint(std::chrono::microseconds(start)),
        TimeDifferenceCalculator::TimePoint(std::chrono::microseconds(end)), maxTimeDifference_, reason);
}

void MaxTimeDifferenceBasedBufferSizeManager::OnMessagesRemovedFromBuffer(
    const std::vector<ProducerConsumerThreadFilterMessage>& removed) {
    for (size_t i = 0; i < removed.size(); ++i) {
        calculator_->EraseOldestEntry();
    }
}

void MaxTimeDifferenceBasedBufferSizeManager::Print(std::ostream* stream) const {
    *stream << "MaxTimeDifferenceBasedBufferSizeManager[maxTimeDiff=" << maxTimeDifference_.count() << "us"
            << "]";
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
