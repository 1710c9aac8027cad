#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {

class IPayloadPipelineObserver;

// Makes the filters that process a pipeline's media as the platform's native frames.
class INativeFrameProcessorFilterFactory {
public:
    using MaxTotalDurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    virtual ~INativeFrameProcessorFilterFactory() = default;

    // The stage hands raw frames to the observer's native frame listeners; the waiting payloads are bounded by
    // the latest total duration. The stage's registration replaces what *disposable held; the caller keeps it
    // while the stage is used.
    virtual std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFilter(
        const std::shared_ptr<IPayloadPipelineObserver>& observer,
        const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration,
        std::unique_ptr<disposable::IDisposable>* disposable) const = 0;
};

}  // namespace media
}  // namespace tavrin
