#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IStopConditionVariable.h"
#include "Pipeline/Threading/IBufferWorker.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

// Releases payloads in real time: one leaves when as much local time has passed since the time base
// as media time between the time base's payload and it. Rebases on request, on pre-roll and
// post-roll payloads and, when asked at construction, after more than a second without payloads.
// Runs on its thread filter's consumer thread.
class RateLimitingBufferWorker final : public pipeline::threading::IBufferWorker {
public:
    RateLimitingBufferWorker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                             const std::shared_ptr<logging::Logger>& logger, bool doPeriodicRebasing);

    // Any thread: the next media payload starts a new time base.
    void RebaseOnNextPayload();

    void ProcessIncomingPayload(
        const std::shared_ptr<pipeline::Payload>& payload,
        const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;
    void SetStoppedConditionVariable(
        const std::shared_ptr<tavrin::threading::IStopConditionVariable>& stopCondition) override {
        stopCondition_ = stopCondition;
    }
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const bool doPeriodicRebasing_;
    std::shared_ptr<tavrin::threading::IStopConditionVariable> stopCondition_;
    std::atomic<bool> warnAboutLateReleasedPayloads_{false};
    std::atomic<bool> rebaseOnNextPayload_{false};
    // Written on the consumer thread only; atomic because the owner's thread prints them.
    std::atomic<int64_t> timeBase_{0};
    std::atomic<int64_t> localTimeBase_{0};
    std::atomic<int64_t> lastPayloadReceivedLocalTime_{0};
};

}  // namespace media
}  // namespace tavrin
