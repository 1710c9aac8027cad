#pragma once

#include "Common/Threading/ProducerConsumerThreadPolicies/OnOverflowDropEarliest.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/UseLockingStdContainer.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The telemetry producer's queue: a locking container that drops its earliest record when full and that
// reports how many records it still held when its consumer thread ended, so that they count as lost.
template <typename T>
class TelemetryQueueContainer final : public threading::ProducerConsumerThreadPolicies::UseLockingStdContainer<
                                          T, threading::ProducerConsumerThreadPolicies::OnOverflowDropEarliest> {
public:
    using Base = threading::ProducerConsumerThreadPolicies::UseLockingStdContainer<
        T, threading::ProducerConsumerThreadPolicies::OnOverflowDropEarliest>;
    using DiscardedHandler = std::function<void(uint64_t count)>;

    TelemetryQueueContainer(size_t maximumSize, DiscardedHandler onDiscarded)
        : Base(maximumSize), onDiscarded_(std::move(onDiscarded)) {}

    // Called by the ending consumer thread, the one thread that takes records off: the records are taken
    // as the consumer takes them, so each one is either delivered or counted here, never both.
    void Clear(std::mutex* mutex) {
        uint64_t discarded = 0;
        std::vector<T> removed;
        while (Base::TryPop(&removed, mutex, std::numeric_limits<size_t>::max())) {
            discarded += removed.size();
            removed.clear();
        }
        if (discarded != 0 && onDiscarded_) {
            onDiscarded_(discarded);
        }
    }

private:
    const DiscardedHandler onDiscarded_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
