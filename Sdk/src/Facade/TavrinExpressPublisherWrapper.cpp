/*
 * Public face of a core publisher: media switches, stopping and state queries go straight to the
 * core. Quality changes travel the other way, from the core through a stored lambda that converts
 * the arguments and delivers them to the caller's callback.
 */
#include "Sdk/Facade/TavrinExpressPublisherWrapper.h"

#include "Sdk/Facade/TavrinDataQualityReasonConverter.h"
#include "Sdk/Facade/TavrinDataQualityStatusConverter.h"
#include "Sdk/Facade/TavrinDisposableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinExpressPublisherWrapper::TavrinExpressPublisherWrapper(
    const std::shared_ptr<express::ExpressPublisher>& expressPublisher)
    : wrappedExpressPublisher_(expressPublisher) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedExpressPublisher_, "expressPublisher", Error);
}

void TavrinExpressPublisherWrapper::stop() {
    wrappedExpressPublisher_->Stop("");
}

void TavrinExpressPublisherWrapper::stop(const TavrinString& reason) {
    wrappedExpressPublisher_->Stop(TavrinStringHelper::toUtf8(reason));
}

void TavrinExpressPublisherWrapper::enableAudio() {
    wrappedExpressPublisher_->EnableAudio();
}

void TavrinExpressPublisherWrapper::disableAudio() {
    wrappedExpressPublisher_->DisableAudio();
}

void TavrinExpressPublisherWrapper::enableVideo() {
    wrappedExpressPublisher_->EnableVideo();
}

void TavrinExpressPublisherWrapper::disableVideo() {
    wrappedExpressPublisher_->DisableVideo();
}

void TavrinExpressPublisherWrapper::setDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    // Passes a real null on to the core; wrapping an empty callback in the lambda would look like
    // a callback that is set.
    if (!callback) {
        wrappedExpressPublisher_->SetDataQualityChangedCallback(nullptr);
        return;
    }
    // Copies the callback, so it outlives this call, and doesn't capture this wrapper. The
    // publisher comes from the core as an argument.
    wrappedExpressPublisher_->SetDataQualityChangedCallback(
        [callback](const std::shared_ptr<express::ExpressPublisher>& publisher,
                   const tavrin::kovra::DataQualityStatus& status, const tavrin::kovra::DataQualityReason& reason) {
            // Works in two steps: the outer lambda converts, then returns the one that makes the
            // call. If a conversion throws, for example on a reason of 5, no call is produced.
            FacadeDelivery::Deliver("TavrinExpressPublisherWrapper::setDataQualityChangedCallback", [&] {
                auto wrapper = std::make_shared<TavrinExpressPublisherWrapper>(publisher);
                const auto publicStatus = TavrinDataQualityStatusConverter::fromCppEnum(status);
                const auto publicReason = TavrinDataQualityReasonConverter::fromCppEnum(reason);
                // The converted values are captured by copy because they are locals of the lambda
                // that is returning. The callback is captured by reference, so the call must run
                // while the stored lambda still exists.
                return
                    [&callback, wrapper, publicStatus, publicReason] { callback(wrapper, publicStatus, publicReason); };
            });
        });
}

// The returned wrapper owns the core's disposable for this limit; an empty one makes its
// constructor throw.
std::shared_ptr<TavrinDisposableWrapper> TavrinExpressPublisherWrapper::limitBandwidth(uint64_t bitsPerSecond) {
    return std::make_shared<TavrinDisposableWrapper>(wrappedExpressPublisher_->LimitBandwidth(bitsPerSecond));
}

TavrinString TavrinExpressPublisherWrapper::getStreamId() const {
    return FacadeDelivery::TakeUtf8([this] { return wrappedExpressPublisher_->GetStreamId(); });
}

bool TavrinExpressPublisherWrapper::hasEnded() const {
    return wrappedExpressPublisher_->HasEnded();
}

}  // namespace facade
}  // namespace tavrin
