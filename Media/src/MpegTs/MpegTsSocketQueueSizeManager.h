#pragma once

#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {

// Bounds the bytes that the socket reader may queue ahead of the "mpegts-socket" thread: a sender faster
// than the chain makes the queue drop its earliest payloads, one per refusal, and each refusal's reason
// (which the filter logs, throttled) carries the count of payloads dropped so far. Called under the
// queue's mutex; the count may be read from any thread.
class MpegTsSocketQueueSizeManager final : public pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
public:
    explicit MpegTsSocketQueueSizeManager(size_t maximalQueuedBytes);

    bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage& message,
                          std::ostream* reason) override;
    void OnMessagesRemovedFromBuffer(
        const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& removed) override;
    void Print(std::ostream* stream) const override;

    uint64_t GetDroppedPayloadsCount() const { return droppedPayloads_.load(std::memory_order_relaxed); }

private:
    static size_t SizeOf(const pipeline::threading::ProducerConsumerThreadFilterMessage& message);

    const size_t maximalQueuedBytes_;
    // Written under the queue's mutex; atomic so that Print may read it from any thread.
    std::atomic<size_t> queuedBytes_{0};
    std::atomic<uint64_t> droppedPayloads_{0};
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
