#pragma once

#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {
class TimeDifferenceCalculator;

// Bounds the time span that the queued payloads cover, each spanning [TS, TS + Dur], or TS alone
// without a duration. A control payload (an end of stream) or one without a time stamp is queued
// without taking part: it has no place in media time, and refusing it would drop everything queued
// before it. Relies on the queue removing messages
// oldest first. Called under the queue's mutex only.
class MaxTimeDifferenceBasedBufferSizeManager : public IProducerConsumerThreadFilterBufferSizeManager {
public:
    explicit MaxTimeDifferenceBasedBufferSizeManager(const std::chrono::microseconds& maxTimeDifference);

    bool CanBufferMessage(const ProducerConsumerThreadFilterMessage& message, std::ostream* reason) override;
    void OnMessagesRemovedFromBuffer(const std::vector<ProducerConsumerThreadFilterMessage>& removed) override;
    void Print(std::ostream* stream) const override;

private:
    const std::chrono::microseconds maxTimeDifference_;
    const std::shared_ptr<TimeDifferenceCalculator> calculator_;
    // Per queued message, oldest first: whether it is counted in the calculator.
    std::deque<bool> counted_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
