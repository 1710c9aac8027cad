#pragma once

#include "Media/INativeFrameProcessorFilterFactory.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace media {

// Makes native frame processing filters that leave the media as it is.
class NullNativeFrameProcessorFilterFactory final : public INativeFrameProcessorFilterFactory {
public:
    explicit NullNativeFrameProcessorFilterFactory(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : disposableFactory_(disposableFactory) {}

    // A filter that passes every payload on; the registration is a null disposable.
    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFilter(
        const std::shared_ptr<IPayloadPipelineObserver>& observer,
        const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration,
        std::unique_ptr<disposable::IDisposable>* disposable) const override;

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace media
}  // namespace tavrin
