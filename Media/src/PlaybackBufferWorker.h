#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IStopConditionVariable.h"
#include "Pipeline/Threading/IBufferWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace media {

// Holds each media payload of a render pipeline until its playback time (its TS on the steady clock)
// and then passes it on. Serves its thread filter twice: as the buffer worker on the consumer
// thread and as the size manager of the queue, where it never limits by size but notices a payload
// that plays before the one queued last. The queued payloads that would play after such a newcomer
// are then discarded, so that playback never goes backwards.
class PlaybackBufferWorker final : public pipeline::threading::IBufferWorker,
                                   public pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
public:
    PlaybackBufferWorker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                         const std::shared_ptr<logging::Logger>& logger);

    void ProcessIncomingPayload(
        const std::shared_ptr<pipeline::Payload>& payload,
        const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;
    void SetStoppedConditionVariable(
        const std::shared_ptr<tavrin::threading::IStopConditionVariable>& stopCondition) override;

    bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage& message,
                          std::ostream* reason) override;
    void OnMessagesRemovedFromBuffer(
        const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& messages) override;

    void Print(std::ostream* stream) const override;

    // Written by the owner from any thread: whether payloads released more than 5 ms late are logged.
    std::atomic<bool> WarnAboutLateReleasedPayloads{false};

private:
    static constexpr int64_t kNoOutOfOrderTimeStamp = std::numeric_limits<int64_t>::max();

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    // Producing side only, under the queue's lock.
    int64_t lastBufferedTimeStamp_ = std::numeric_limits<int64_t>::min();
    std::weak_ptr<tavrin::threading::IStopConditionVariable> stopCondition_;
    std::atomic<int64_t> outOfOrderTimeStamp_{kNoOutOfOrderTimeStamp};
};

}  // namespace media
}  // namespace tavrin
