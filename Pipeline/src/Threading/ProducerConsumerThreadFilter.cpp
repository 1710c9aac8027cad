/*
 * Moves payloads from the calling thread to a consumer thread, where the processor named in the
 * message handles them. ApplyFilter queues payloads for the buffer worker, and the consumer takes
 * them in batches, first waiting for any pause to end. Callbacks given to the consumer thread
 * object hold the filter weakly, so they do not keep it alive. Initialize must run once a shared
 * pointer owns the filter, as it registers the overflow listener and starts the consumer. An
 * atomic pause flag and a pending-reset flag coordinate callers with the consumer.
 */
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"

#include "Common/System/Checks.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace pipeline {
namespace threading {

namespace {

// A configured level outside Debug to Fatal turns the dropped-payload log off.
bool IsWrittenLevel(logging::LogLevel level) {
    return level >= logging::LogLevel::Debug && level <= logging::LogLevel::Fatal;
}

}  // namespace

ProducerConsumerThreadFilter::ProducerConsumerThreadFilter(
    std::shared_ptr<Pct> pct, std::shared_ptr<IPayloadProcessorDispatcher> dispatcher,
    std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory, std::shared_ptr<IBufferWorker> bufferWorker,
    logging::LogLevel droppedPacketLogLevel)
    : pct_(std::move(pct)),
      dispatcher_(std::move(dispatcher)),
      payloadWithSinkFactory_(std::move(payloadWithSinkFactory)),
      bufferWorker_(std::move(bufferWorker)),
      droppedPacketLogLevel_(droppedPacketLogLevel),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)) {}

ProducerConsumerThreadFilter::~ProducerConsumerThreadFilter() {
    // The consumer is stopped while the members its callbacks use still exist.
    Stop();
    listenerRegistration_.reset();
}

void ProducerConsumerThreadFilter::Initialize() {
    // The filter owns pct_, whose overflow handler stores this callback. A strong pointer here
    // would form a cycle and the filter would never be destroyed. It also cannot be taken in the
    // constructor, where shared_from_this does not work yet.
    const std::weak_ptr<ProducerConsumerThreadFilter> weakSelf =
        std::static_pointer_cast<ProducerConsumerThreadFilter>(shared_from_this());
    auto registration = pct_->GetOverflowEventHandler()->AddListener(
        [weakSelf](const ProducerConsumerThreadFilterMessage& message, const std::string& reason,
                   const std::shared_ptr<Pct>& pct) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->LogDroppedPacket(message, reason, pct);
            return true;
        },
        "");
    listenerRegistration_ = std::move(registration);
    bufferWorker_->SetStoppedConditionVariable(pct_);
    Start();
}

void ProducerConsumerThreadFilter::Start() {
    startStop_.GuardedStartAndWait([this] { StartBody(); });
}

void ProducerConsumerThreadFilter::StartBody() {
    // Throws std::bad_weak_ptr when no shared pointer owns the filter.
    const std::weak_ptr<ProducerConsumerThreadFilter> weakSelf =
        std::static_pointer_cast<ProducerConsumerThreadFilter>(shared_from_this());
    if (bufferWorker_->ShouldScheduleOverDuePayloadDelegate()) {
        // The first callback sends overdue payloads and the second tells how long until the next
        // one is due. Once the filter is gone, the first does nothing and the second returns none.
        pct_->ScheduleDelegate(
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    self->bufferWorker_->SendOverduePayloads();
                }
            },
            [weakSelf]() -> boost::optional<std::chrono::microseconds> {
                if (const auto self = weakSelf.lock()) {
                    return self->bufferWorker_->GetTimeUntilNextOverduePayload();
                }
                return boost::none;
            });
    }
    // Weak, so that a running consumer does not keep its own filter alive, nor one waiting out a pause.
    pct_->Start([weakSelf](std::vector<ProducerConsumerThreadFilterMessage>* batch) {
        // False means the whole batch is discarded: the consumer is stopping, the filter is gone,
        // or a reset was pending.
        if (!WaitOutPause(weakSelf)) {
            return;
        }
        // Locked again because the filter may have been released since the pause check. The strong
        // pointer then keeps its members valid until the batch is done.
        if (const auto self = weakSelf.lock()) {
            self->ProcessIncomingPayloads(batch);
        }
    });
}

void ProducerConsumerThreadFilter::Stop() {
    startStop_.GuardedStopAndWait([this] { StopBody(); });
}

void ProducerConsumerThreadFilter::StopBody() {
    pct_->Stop();
    resetPending_.store(false);
}

void ProducerConsumerThreadFilter::Reset() {
    Stop();
    // Raised after Stop, whose body clears the flag, and before Start, so that a consumer starting
    // into a pause already finds it.
    resetPending_.store(true);
    Start();
    TAVRIN_LOG(logger_, Info) << *this << ": reset";
}

// Only the consumer is held back. ApplyFilter does not look at the flag, so payloads keep entering
// the queue during a pause and may overflow it.
void ProducerConsumerThreadFilter::Pause() {
    if (!paused_.exchange(true)) {
        // A reset while running has no batch to drop; without this, the first batch held by this
        // pause would be dropped at Resume.
        resetPending_.store(false);
        TAVRIN_LOG(logger_, Info) << *this << ": paused";
    }
}

void ProducerConsumerThreadFilter::Resume() {
    if (paused_.exchange(false)) {
        TAVRIN_LOG(logger_, Info) << *this << ": resuming";
        // The flag is cleared first, so a consumer woken here sees the pause as over and need not
        // sit out the rest of its wait timeout.
        pct_->UnblockWaitingThreads();
    }
}

void ProducerConsumerThreadFilter::ApplyFilter(const std::shared_ptr<Payload>& payload, const Sink& sink) {
    // The queue selector and the size managers read the payload on this and the consumer thread.
    TAVRIN_CHECK(payload != nullptr, "Cannot queue a null payload on [" << *this << "]");
    // Called from another consumer's batch, the consumer is woken once when that batch ends.
    pct_->ProduceInBurst(ProducerConsumerThreadFilterMessage{
        payloadWithSinkFactory_->CreatePayloadWithSink(payload, sink), bufferWorker_});
}

void ProducerConsumerThreadFilter::Print(std::ostream* stream) const {
    *stream << "PCTFilter[" << *pct_ << ", " << *bufferWorker_ << ", paused=" << paused_.load() << "]";
}

void ProducerConsumerThreadFilter::LogDroppedPacket(const ProducerConsumerThreadFilterMessage& message,
                                                    const std::string& reason,
                                                    const std::shared_ptr<Pct>& /*pct*/) const {
    logging::ThrottleDecision decision;
    decision.interval = kLogThrottleInterval;
    decision.pass = logger_->TryPassThrottle(decision.interval, &decision.dropped);
    // Overflow can strike many payloads in a row, so the text is built only when the throttle
    // passes and the level is one that gets written.
    if (!decision.pass || !IsWrittenLevel(droppedPacketLogLevel_)) {
        return;
    }
    for (logging::LogStatement statement(*logger_, droppedPacketLogLevel_, decision); statement; statement.Push()) {
        statement.Stream() << "Overflow: [" << *message.payloadWithSink->first << "], error: [" << reason
                           << "], this: [" << *this << "]";
    }
}

// Returns true when the held batch may be processed. It is static and works from a weak pointer,
// so waiting does not extend the filter's life. With no pause it returns at once without looking
// at the pending reset.
bool ProducerConsumerThreadFilter::WaitOutPause(const std::weak_ptr<ProducerConsumerThreadFilter>& weakSelf) {
    while (true) {
        std::shared_ptr<Pct> pct;
        {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            if (!self->paused_.load()) {
                return true;
            }
            pct = self->pct_;
        }
        // Only the thread is held while waiting: a filter released meanwhile stops it, which ends the wait.
        if (pct->WaitForStop(kPauseWaitTimeout) == tavrin::threading::WaitForStopEndedReason::StopRequested) {
            return false;
        }
        const auto self = weakSelf.lock();
        // The exchange uses up the request, so one reset drops one held batch. Being tested before
        // the pause flag is read again, it drops that batch even if Resume caused the wake-up.
        if (!self || self->resetPending_.exchange(false)) {
            return false;
        }
    }
}

void ProducerConsumerThreadFilter::ProcessIncomingPayloads(std::vector<ProducerConsumerThreadFilterMessage>* batch) {
    for (const auto& message : *batch) {
        ProcessMessage(message);
    }
}

void ProducerConsumerThreadFilter::ProcessMessage(const ProducerConsumerThreadFilterMessage& message) {
    // Caught per payload: one failing sink must neither end the consumer thread nor lose the rest of
    // the batch.
    try {
        message.processor->ProcessIncomingPayload(message.payloadWithSink->first, message.payloadWithSink->second);
    } catch (const std::exception& e) {
        // Both handlers share one throttle, so a sink that fails on payload after payload cannot
        // flood the log, whatever it throws.
        for (logging::LogStatement statement(*logger_, logging::LogLevel::Error, processingErrorThrottle_.Pass());
             statement; statement.Push()) {
            statement.Stream() << "Processing [" << *message.payloadWithSink->first << "] threw [" << e.what()
                               << "], this: [" << *this << "]";
        }
    } catch (...) {
        for (logging::LogStatement statement(*logger_, logging::LogLevel::Error, processingErrorThrottle_.Pass());
             statement; statement.Push()) {
            statement.Stream() << "Processing [" << *message.payloadWithSink->first
                               << "] threw an exception of unknown type, this: [" << *this << "]";
        }
    }
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
