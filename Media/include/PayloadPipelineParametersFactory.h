#pragma once

#include "Common/Observable/IObservable.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
class PayloadPipelineParameters;

// Derives the payload pipeline parameters of stream subscriptions.
class PayloadPipelineParametersFactory final {
public:
    using OffsetObservable = observable::IObservable<std::chrono::milliseconds, std::exception>;

    explicit PayloadPipelineParametersFactory(
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory)
        : observableFactory_(observableFactory) {}

    // Without offsets: the live values keep their creation values for good.
    std::shared_ptr<PayloadPipelineParameters> CreateFromSubscription(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const;
    // Fails with "Subscription needs one media track" unless the description has exactly one media section.
    std::shared_ptr<PayloadPipelineParameters> CreateFromSubscription(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<OffsetObservable>& playoutDelayOffsets) const;

    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }

private:
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
};

}  // namespace media
}  // namespace tavrin
