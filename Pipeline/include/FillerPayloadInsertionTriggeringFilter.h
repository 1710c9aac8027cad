#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/IPayloadFilterWithRequeuing.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/TimeStampRepresentation.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// Keeps a stream going when its source stalls: once started by a FillerPayloadInsertionStart control
// payload, it expects a media payload at least every triggering time-out. For every time-out without
// one, the timer asks (through the requeue-request event) for a FillerPayloadInsertionTrigger to be fed
// back on the pipeline's thread, where it becomes a filler control payload carrying the sequence number
// and time stamps the missing payload would have had. Media payloads numbered below the next filler
// are dropped as late.
//
// ApplyFilter runs on the pipeline's thread (payloads and requeued triggers alike); the timer handler
// on the timer factory's thread.
class FillerPayloadInsertionTriggeringFilter : public IPayloadFilterWithRequeuing {
public:
    using RequeueRequestEvent = event::EventHandler<const std::shared_ptr<Payload>&, const SharedPayloadSinkHandler&>;

    static constexpr std::chrono::seconds kLogInterval{2};

    static std::shared_ptr<FillerPayloadInsertionTriggeringFilter> CreateFillerPayloadInsertionTriggeringFilter(
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const PayloadFactory>& payloadFactory,
        const std::shared_ptr<const ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<logging::Logger>& logger, const std::chrono::milliseconds& triggeringTimeout);

    ~FillerPayloadInsertionTriggeringFilter() override;

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnRequeueRequestHandler(
        const RequeueRequestDelegate& delegate) override;
    void Print(std::ostream* stream) const override;

private:
    FillerPayloadInsertionTriggeringFilter(const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                           const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                           const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                           const std::shared_ptr<const PayloadFactory>& payloadFactory,
                                           const std::shared_ptr<const ControlPacketFactory>& controlPacketFactory,
                                           const std::shared_ptr<logging::Logger>& logger,
                                           const std::chrono::milliseconds& triggeringTimeout);

    void Initialize();
    void OnTimeout();
    void EmitFiller(const SharedPayloadSinkHandler& sink);
    void LockSinkHandler() const;
    void UnlockSinkHandler() const;

    const std::shared_ptr<RequeueRequestEvent> requeueRequestEvent_;
    const std::shared_ptr<environment::ITimer> timer_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
    const std::shared_ptr<const ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::chrono::milliseconds triggeringTimeout_;

    // Written on the pipeline's thread, copied on the timer's; guarded by the spin lock below.
    std::optional<SharedPayloadSinkHandler> mostRecentSinkHandler_;
    mutable std::atomic<bool> sinkHandlerLock_{false};
    // Steady-clock microseconds of the latest accepted media payload.
    std::atomic<int64_t> lastMediaTime_{0};

    // The next filler's values; pipeline thread only.
    int64_t nextTimeStamp_ = 0;
    int64_t nextLocalTimeStamp_ = 0;
    int64_t nextSegmentStartTimeStamp_ = 0;
    uint64_t nextSequenceNumber_ = 0;
    TimeStampRepresentation fillingTimeStampRepresentation_ = TimeStampRepresentation::kPrefill;
};

}  // namespace pipeline
}  // namespace tavrin
