#pragma once

#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {
class TimeDifferenceCalculator;

// Bounds the time span that the queued payloads cover, each spanning [TS, TS + Dur]. Relies on the
// queue removing messages oldest first. Called under the queue's mutex only.
class MaxTimeDifferenceBasedBufferSizeManager : public IProducerConsumerThreadFilterBufferSizeManager {
public:
    explicit MaxTimeDifferenceBasedBufferSizeManager(const std::chrono::microseconds& maxTimeDifference);

    bool CanBufferMessage(const ProducerConsumerThreadFilterMessage& message, std::ostream* reason) override;
    void OnMessagesRemovedFromBuffer(const std::vector<ProducerConsumerThreadFilterMessage>& removed) override;
    void Print(std::ostream* stream) const override;

private:
    const std::chrono::microseconds maxTimeDifference_;
    const std::shared_ptr<TimeDifferenceCalculator> calculator_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
