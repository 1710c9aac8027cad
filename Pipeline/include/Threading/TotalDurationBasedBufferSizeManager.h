#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {

// Bounds the sum of the queued payloads' durations. An empty queue admits any one payload. The bound
// is fixed, or follows an observable (0 until its first value). Called under the queue's mutex only;
// the bound alone is written from another thread.
class TotalDurationBasedBufferSizeManager : public IProducerConsumerThreadFilterBufferSizeManager {
public:
    using MaxTotalDurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    explicit TotalDurationBasedBufferSizeManager(const std::chrono::microseconds& maxTotalDuration);
    explicit TotalDurationBasedBufferSizeManager(const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration);
    ~TotalDurationBasedBufferSizeManager() override;

    bool CanBufferMessage(const ProducerConsumerThreadFilterMessage& message, std::ostream* reason) override;
    void OnMessagesRemovedFromBuffer(const std::vector<ProducerConsumerThreadFilterMessage>& removed) override;
    void Print(std::ostream* stream) const override;

private:
    // Shared with the subscriber, which may still be running when the manager goes.
    const std::shared_ptr<std::atomic<int64_t>> maxTotalDuration_;
    int64_t totalDuration_ = 0;
    std::unique_ptr<disposable::IDisposable> subscription_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
