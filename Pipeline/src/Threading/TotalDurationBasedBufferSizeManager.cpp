/*
 * Limits a buffer by the summed duration of its messages. CanBufferMessage both asks and reserves:
 * a message it accepts is added to the running total at once, and OnMessagesRemovedFromBuffer
 * takes it off again. The maximum sits in a shared atomic, so an observable can change it between
 * two checks.
 */
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"

#include "Common/Math/SaturatingArithmetic.h"

namespace tavrin {
namespace pipeline {
namespace threading {

TotalDurationBasedBufferSizeManager::TotalDurationBasedBufferSizeManager(
    const std::chrono::microseconds& maxTotalDuration)
    : maxTotalDuration_(std::make_shared<std::atomic<int64_t>>(maxTotalDuration.count())) {}

TotalDurationBasedBufferSizeManager::TotalDurationBasedBufferSizeManager(
    const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration)
    : maxTotalDuration_(std::make_shared<std::atomic<int64_t>>(0)) {
    // The callback holds the atomic itself and not this object, so it never touches a destroyed
    // manager. The maximum is 0 until a value is delivered.
    subscription_ = maxTotalDuration->Subscribe(MaxTotalDurationObservable::SubscriberType(
        [maximum = maxTotalDuration_](const std::chrono::microseconds& value) { maximum->store(value.count()); }));
}

TotalDurationBasedBufferSizeManager::~TotalDurationBasedBufferSizeManager() {
    // Only the constructor that takes an observable sets a subscription.
    if (subscription_) {
        subscription_->Dispose();
    }
}

bool TotalDurationBasedBufferSizeManager::CanBufferMessage(const ProducerConsumerThreadFilterMessage& message,
                                                           std::ostream* reason) {
    const int64_t duration = message.payloadWithSink->first->GetDuration().count();
    const int64_t estimated = math::SaturatingAdd(totalDuration_, duration);
    const int64_t maximum = maxTotalDuration_->load();
    // While the total is 0 a message passes whatever its length, so one longer than the maximum
    // can still be buffered. With a maximum of 100us and a total of 60us, 40us more is accepted
    // and 50us is refused.
    if (totalDuration_ != 0 && estimated > maximum) {
        *reason << "Estimated total duration [" << estimated << "us"
                << "] would exceed max total duration [" << maximum << "us"
                << "]";
        return false;
    }
    // A refused message leaves the total as it was.
    totalDuration_ = estimated;
    return true;
}

void TotalDurationBasedBufferSizeManager::OnMessagesRemovedFromBuffer(
    const std::vector<ProducerConsumerThreadFilterMessage>& removed) {
    for (const auto& message : removed) {
        totalDuration_ =
            math::SaturatingSubtract(totalDuration_, message.payloadWithSink->first->GetDuration().count());
    }
}

void TotalDurationBasedBufferSizeManager::Print(std::ostream* stream) const {
    *stream << "TotalDurationBasedBufferSizeManager[maxTotalDuration=" << maxTotalDuration_->load() << "us"
            << "]";
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
