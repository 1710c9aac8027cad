#include "PlaybackBufferWorker.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"

#include <chrono>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kPlaybackBufferWorkerLogInterval{2};
constexpr int64_t kLateReleaseLimit = -5000;

// The worker whose refusal the calling thread's queue is answering by dropping its earliest
// messages: only those removals lose messages, every other one hands them to the consumer.
thread_local const PlaybackBufferWorker* refusingWorker = nullptr;

bool IsControl(const pipeline::Payload& payload) {
    return payload.GetMediaType() == pipeline::MediaType::kControl;
}

}  // namespace

PlaybackBufferWorker::PlaybackBufferWorker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                           const std::shared_ptr<logging::Logger>& logger)
    : timeProvider_(timeProvider), logger_(logger->Clone()) {}

void PlaybackBufferWorker::SetStoppedConditionVariable(
    const std::shared_ptr<tavrin::threading::IStopConditionVariable>& stopCondition) {
    stopCondition_ = stopCondition;
}

bool PlaybackBufferWorker::CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage& message,
                                            std::ostream* /*reason*/) {
    if (refusingWorker == this) {
        refusingWorker = nullptr;
    }
    const pipeline::Payload& payload = *message.payloadWithSink->first;
    if (IsControl(payload)) {
        return true;
    }
    const int64_t timeStamp = payload.GetTimeStamp().count();
    if (timeStamp >= lastBufferedTimeStamp_) {
        lastBufferedTimeStamp_ = timeStamp;
        return true;
    }
    TAVRIN_LOG(logger_, Info) << "Detected payload [" << payload << "] with playback timestamp [@" << timeStamp
                              << "us] coming before most recently buffered payload and its playback timestamp of [@"
                              << lastBufferedTimeStamp_ << "us]";
    if (const auto stopCondition = stopCondition_.lock()) {
        outOfOrderTimeStamp_.store(timeStamp, std::memory_order_release);
        stopCondition->UnblockWaitingThreads();
        lastBufferedTimeStamp_ = timeStamp;
        return true;
    }
    // Refused: the queue drops its earliest messages and, once it is empty, this payload too. The
    // payload never reaches the consumer, so it sets no mark that only its arrival would clear.
    refusingWorker = this;
    return false;
}

void PlaybackBufferWorker::OnMessagesRemovedFromBuffer(
    const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& messages) {
    if (refusingWorker != this) {
        return;
    }
    refusingWorker = nullptr;
    // Dropped, never to reach the consumer: if the payload that set the out-of-order mark is among
    // them, nothing would ever clear the mark and every later payload would be discarded.
    for (const auto& message : messages) {
        const pipeline::Payload& payload = *message.payloadWithSink->first;
        if (IsControl(payload)) {
            continue;
        }
        int64_t expected = payload.GetTimeStamp().count();
        outOfOrderTimeStamp_.compare_exchange_strong(expected, kNoOutOfOrderTimeStamp, std::memory_order_acq_rel);
    }
}

void PlaybackBufferWorker::ProcessIncomingPayload(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    if (IsControl(*payload)) {
        sink(payload);
        return;
    }
    const int64_t timeStamp = payload->GetTimeStamp().count();
    int64_t expected = timeStamp;
    outOfOrderTimeStamp_.compare_exchange_strong(expected, kNoOutOfOrderTimeStamp, std::memory_order_acq_rel);
    for (;;) {
        const int64_t outOfOrder = outOfOrderTimeStamp_.load(std::memory_order_acquire);
        if (outOfOrder < timeStamp) {
            TAVRIN_LOG_THROTTLED(logger_, Info, kPlaybackBufferWorkerLogInterval)
                << "Dropping payload [" << *payload << "] because its playback timestamp [@" << timeStamp
                << "us] is coming after that [@" << outOfOrder << "us] of another buffered payload.";
            return;
        }
        const int64_t delay = timeStamp - timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
        if (delay < kLateReleaseLimit && WarnAboutLateReleasedPayloads.load()) {
            TAVRIN_LOG_THROTTLED(logger_, Info, kPlaybackBufferWorkerLogInterval)
                << "Payload [" << *payload << "] is being released late by [" << delay << "us]";
            sink(payload);
            return;
        }
        const auto stopCondition = stopCondition_.lock();
        if (!stopCondition) {
            return;
        }
        switch (stopCondition->WaitForStop(std::chrono::microseconds(delay))) {
            case tavrin::threading::WaitForStopEndedReason::TimedOut:
                sink(payload);
                return;
            case tavrin::threading::WaitForStopEndedReason::StopRequested:
                return;
            default:
                break;
        }
    }
}

void PlaybackBufferWorker::Print(std::ostream* stream) const {
    *stream << "PlaybackBufferWorker[WarnAboutLateReleasedPayloads=" << (WarnAboutLateReleasedPayloads.load() ? 1 : 0)
            << "]";
}

}  // namespace media
}  // namespace tavrin
