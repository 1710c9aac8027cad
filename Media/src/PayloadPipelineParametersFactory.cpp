/*
 * Builds pipeline parameters from a stream subscription that carries exactly one media track. The
 * overload without offsets supplies an empty offset stream and forwards to the other, so both
 * share the same check and construction.
 */
#include "Media/PayloadPipelineParametersFactory.h"

#include "Media/PayloadPipelineParameters.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {

std::shared_ptr<PayloadPipelineParameters> PayloadPipelineParametersFactory::CreateFromSubscription(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const {
    const auto none = observableFactory_->CreateObservable<std::chrono::milliseconds, std::exception>(
        [](const std::shared_ptr<observable::ISubscriber<std::chrono::milliseconds, std::exception>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            // Completes without a value, so the parameters keep publishing what the SDP gave them.
            // There is nothing to cancel, hence the null disposable.
            subscriber->OnCompleted();
            return nullptr;
        });
    return CreateFromSubscription(subscription, none);
}

std::shared_ptr<PayloadPipelineParameters> PayloadPipelineParametersFactory::CreateFromSubscription(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<OffsetObservable>& playoutDelayOffsets) const {
    const auto sdp = subscription->GetSdp();
    // The null test comes first, so the media list is not read through a null SDP; both no track
    // and several tracks fail the check.
    TAVRIN_CHECK(sdp != nullptr && sdp->GetSdpMedias().size() == 1, "Subscription needs one media track");
    return std::make_shared<PayloadPipelineParameters>(sdp->GetSdpMedias().front(), playoutDelayOffsets,
                                                       observableFactory_);
}

}  // namespace media
}  // namespace tavrin
