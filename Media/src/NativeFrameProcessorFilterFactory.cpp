/*
 * Builds the stage in which an observer works on payloads as native frames. A worker runs inside a
 * thread filter, a ConditionalBypassFilter wraps that filter with a per-payload predicate, and the
 * worker's event is relayed to the observer. The caller receives the filter and, separately, the
 * disposable that holds the relay's registration.
 */
#include "Media/NativeFrameProcessorFilterFactory.h"

#include "NativePayloadProcessorWorker.h"

#include "Media/INativeFrameToPayloadConverterStrategy.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"

#include "Common/Disposable/DisposableList.h"
#include "Pipeline/ConditionalBypassFilter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"

#include <utility>

namespace tavrin {
namespace media {

bool NativeFrameProcessorFilterFactory::IsRawMediaProtocol(pipeline::MediaProtocol protocol) {
    // Folds the audio range onto the video range: 2049..2302 and 2305..2558 both land below 254.
    const auto folded = static_cast<uint16_t>((static_cast<uint16_t>(protocol) & ~uint16_t{0x100}) - 2049u);
    // The subtraction wraps in 16 bits, so one comparison checks both ends: 2304 folds to 2048 and
    // becomes 65535, while 2303 becomes 254 and just misses.
    return folded < 254u;
}

// The disposable pointer is written without a test, so it must not be null; whatever it held
// before is released by the assignment.
std::shared_ptr<pipeline::ISharedPayloadFilter> NativeFrameProcessorFilterFactory::CreateFilter(
    const std::shared_ptr<IPayloadPipelineObserver>& observer,
    const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration,
    std::unique_ptr<disposable::IDisposable>* disposable) const {
    // Kept in a variable because it is needed twice: as the thread filter's buffer worker and,
    // further down, as the source of the notification event.
    auto worker = std::make_shared<NativePayloadProcessorWorker>(
        payloadToNativeFrameConverterStrategyFactory_->Create(),
        nativeFrameToPayloadConverterStrategyFactory_->Create(), payloadFactory_, *eventHandlerFactory_);
    auto threadFilter =
        threadFilterBuilderFactory_->CreateBuilder()
            .SetQueueSizeManager(
                std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(maxTotalDuration))
            .SetBufferWorker(worker)
            .BuildFilter();

    // Both lambdas hold the observer weakly, so neither the filter nor the event listener prolongs
    // its life. Once it is gone, the predicate is false and the listener returns false without
    // delivering.
    const std::weak_ptr<IPayloadPipelineObserver> weakObserver = observer;
    auto bypass = std::make_shared<pipeline::ConditionalBypassFilter>(
        [weakObserver](const std::shared_ptr<pipeline::Payload>& payload) {
            const auto target = weakObserver.lock();
            return target && IsRawMediaProtocol(payload->GetMediaProtocol()) &&
                   target->GetNativeFrameListenerCount() != 0;
        },
        std::move(threadFilter));

    auto registrations = std::make_unique<disposable::DisposableList>();
    registrations->AddDisposable(worker->GetNativeFrameNotificationEvent()->AddListener(
        [weakObserver](const INativeFrameNotification& notification) {
            const auto target = weakObserver.lock();
            if (!target) {
                return false;
            }
            target->OnNativeFrameNotification(notification);
            return true;
        },
        ""));
    *disposable = std::move(registrations);
    return bypass;
}

}  // namespace media
}  // namespace tavrin
