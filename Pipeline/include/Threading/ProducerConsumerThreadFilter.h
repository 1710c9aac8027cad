#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/SafeStartStop.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/IPayloadProcessorDispatcher.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/IBufferWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {

// The stage at which a pipeline changes threads. ApplyFilter only queues the payload with its sink;
// the filter's consumer thread ("<name>-consumer") hands each one to the buffer worker, so every later
// stage runs there. Control payloads other than end-of-stream use a second queue of at most 200 and
// overtake queued media; a full queue drops its earliest entries, logged at most once per 2 seconds.
//
// ApplyFilter, Start, Stop, Reset, Pause and Resume may be called from any thread; no lock is held
// while the worker or a sink runs, and an exception from either is logged at Error and the consumer
// goes on with the next payload. Made and started only by ProducerConsumerThreadFilterBuilder.
class ProducerConsumerThreadFilter : public IPayloadFilter2<const std::shared_ptr<Payload>&> {
public:
    using Pct = ProducerConsumerThreadFilterPct;
    using Sink = MediaSinkHandler2<const std::shared_ptr<Payload>&>;

    static constexpr std::chrono::microseconds kPauseWaitTimeout{15000000};
    static constexpr std::chrono::seconds kLogThrottleInterval{2};

    ProducerConsumerThreadFilter(std::shared_ptr<Pct> pct, std::shared_ptr<IPayloadProcessorDispatcher> dispatcher,
                                 std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory,
                                 std::shared_ptr<IBufferWorker> bufferWorker, logging::LogLevel droppedPacketLogLevel);
    ~ProducerConsumerThreadFilter() override;

    ProducerConsumerThreadFilter(const ProducerConsumerThreadFilter&) = delete;
    ProducerConsumerThreadFilter& operator=(const ProducerConsumerThreadFilter&) = delete;

    // Registers the overflow listener, hands the worker its stop condition and starts.
    void Initialize();
    // Idempotent; needs the filter to be owned by a shared pointer.
    void Start();
    // Idempotent; waits at most 4 seconds for the consumer thread (not at all on that thread).
    void Stop();
    // Restarts the consumer thread, discarding everything queued.
    void Reset();
    // The consumer holds back the batch it takes until Resume; queuing goes on.
    void Pause();
    void Resume();

    void ApplyFilter(const std::shared_ptr<Payload>& payload, const Sink& sink) override;
    const std::shared_ptr<IPayloadProcessorDispatcher>& GetPayloadProcessorDispatcher() const { return dispatcher_; }
    // The thread behind the filter, for exit handlers that must run on its consumer thread.
    const std::shared_ptr<Pct>& GetProducerConsumerThread() const { return pct_; }
    void Print(std::ostream* stream) const override;

    // The overflow listener; any producer thread.
    void LogDroppedPacket(const ProducerConsumerThreadFilterMessage& message, const std::string& reason,
                          const std::shared_ptr<Pct>& pct) const;
    // The consumer; the consumer thread only, once any pause is over.
    void ProcessIncomingPayloads(std::vector<ProducerConsumerThreadFilterMessage>* batch);

private:
    // Holds the consumer while the filter is paused, without owning the filter; false when the batch is
    // to be dropped: the filter went, stopped or was reset meanwhile.
    static bool WaitOutPause(const std::weak_ptr<ProducerConsumerThreadFilter>& weakSelf);
    void StartBody();
    void StopBody();
    void ProcessMessage(const ProducerConsumerThreadFilterMessage& message);

    const std::shared_ptr<Pct> pct_;
    const std::shared_ptr<IPayloadProcessorDispatcher> dispatcher_;
    const std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory_;
    const std::shared_ptr<IBufferWorker> bufferWorker_;
    const logging::LogLevel droppedPacketLogLevel_;
    const std::shared_ptr<logging::Logger> logger_;
    std::unique_ptr<disposable::IDisposable> listenerRegistration_;
    tavrin::threading::SafeStartStop startStop_;
    std::atomic<bool> paused_{false};
    std::atomic<bool> resetPending_{false};
    // The processing-error line has its own throttle, so it never hides overflow lines.
    mutable logging::SiteThrottle processingErrorThrottle_{kLogThrottleInterval};
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
