/*
 * Exposes a core KovraExpress through public facade types. Requests check their callback first and
 * then any options, turn the options into core form and start the core call. Results travel back
 * through lambdas that convert core objects to wrappers before the client's callback runs, either
 * written here or built by FacadeExpressCallbacks. Missing options are answered through the
 * callback with a bad-request status and null objects, and the core is not called. The getters
 * wrap what the core returns in a new object on each call.
 */
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"

#include "Sdk/Facade/TavrinExpressPublisherWrapper.h"
#include "Sdk/Facade/TavrinExpressSubscriberWrapper.h"
#include "Sdk/Facade/TavrinKovraWrapper.h"
#include "Sdk/Facade/TavrinMediaTrackOptionsConverter.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Facade/TavrinUserMediaOptions.h"
#include "Sdk/Facade/TavrinUserMediaStreamWrapper.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/FacadeExpressCallbacks.h"
#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinPublishOptionsWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsWrapper.h"
#include "Facade/TavrinSubscribeOptionsWrapper.h"

namespace tavrin {
namespace facade {

namespace {

// Each name tells the FacadeDelivery helpers which entry point a refusal or delivery belongs to,
// so a method must pass its own.
constexpr const char* kKovraExpressWrapperGetUserMedia = "TavrinKovraExpressWrapper::getUserMedia:";
constexpr const char* kKovraExpressWrapperPublish = "TavrinKovraExpressWrapper::publish:";
constexpr const char* kKovraExpressWrapperPublishWithPreview = "TavrinKovraExpressWrapper::publishWithPreview:";
constexpr const char* kKovraExpressWrapperPublishRemote = "TavrinKovraExpressWrapper::publishRemote:";
constexpr const char* kKovraExpressWrapperSubscribe = "TavrinKovraExpressWrapper::subscribe:";
constexpr const char* kKovraExpressWrapperWaitForOnline = "TavrinKovraExpressWrapper::waitForOnline:";

}  // namespace

TavrinKovraExpressWrapper::TavrinKovraExpressWrapper(const std::shared_ptr<express::KovraExpress>& kovraExpress)
    : wrappedKovraExpress_(kovraExpress) {
    // The other methods dereference this pointer without a further check, so a null has to be
    // stopped here.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedKovraExpress_, "KovraExpress", Error);
}

void TavrinKovraExpressWrapper::getUserMedia(const std::shared_ptr<TavrinUserMediaOptions>& options,
                                             const UserMediaCallback& callback) {
    // The callback is the only way to report an error, so it is checked before the options. No
    // return follows, so the lines below count on RefuseNull not coming back.
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraExpressWrapperGetUserMedia, "callback");
    }
    if (!options) {
        FacadeDelivery::ReportNullArgument(kKovraExpressWrapperGetUserMedia, "options");
        // Runs the client's callback on the calling thread, before getUserMedia itself returns.
        callback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    tavrin::kovra::UserMediaOptions coreOptions;
    coreOptions.audio = TavrinMediaTrackOptionsConverter::fromObjC(options->audio());
    coreOptions.video = TavrinMediaTrackOptionsConverter::fromObjC(options->video());
    // The callback is captured by copy because the parameter is only a reference, which may be
    // gone when the core answers.
    wrappedKovraExpress_->GetUserMedia(
        coreOptions, [callback](const common::RequestStatus& status,
                                const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMedia) {
            // Delivery has two steps: this lambda does the conversions, and the closure it returns
            // does nothing but call the client. Conversion is therefore complete before client
            // code starts.
            FacadeDelivery::Deliver(kKovraExpressWrapperGetUserMedia, [&] {
                const auto publicStatus = FacadeDelivery::Status(status);
                auto wrapper = FacadeDelivery::WrapOrNull<TavrinUserMediaStreamWrapper>(userMedia);
                // The status and wrapper are copied since they are locals of the lambda that is
                // about to return. The callback is held by reference and stays valid only while
                // the core's lambda is running.
                return [&callback, publicStatus, wrapper] { callback(publicStatus, wrapper); };
            });
        });
}

void TavrinKovraExpressWrapper::publish(const std::shared_ptr<TavrinPublishOptions>& options,
                                        const PublishCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraExpressWrapperPublish, "callback");
    }
    // Gets from the public interface to the facade's own class, which carries the core options.
    // The result is a raw pointer that relies on the caller's options staying alive during the
    // call.
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kKovraExpressWrapperPublish, "options");
        callback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    wrappedKovraExpress_->Publish(ownOptions->publishOptions(),
                                  FacadeExpressCallbacks::Publishing(kKovraExpressWrapperPublish, callback));
}

void TavrinKovraExpressWrapper::publishWithPreview(const std::shared_ptr<TavrinPublishOptions>& options,
                                                   const PublishWithPreviewCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraExpressWrapperPublishWithPreview, "callback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kKovraExpressWrapperPublishWithPreview, "options");
        // This callback takes two objects after the status, so a refusal passes two nulls where
        // publish passes one.
        callback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    // Uses the same core Publish as publish does; only the callback adapter differs.
    wrappedKovraExpress_->Publish(ownOptions->publishOptions(), FacadeExpressCallbacks::PublishingWithPreview(
                                                                    kKovraExpressWrapperPublishWithPreview, callback));
}

void TavrinKovraExpressWrapper::publishRemote(const std::shared_ptr<TavrinPublishRemoteOptions>& options,
                                              const PublishCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraExpressWrapperPublishRemote, "callback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishRemoteOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kKovraExpressWrapperPublishRemote, "options");
        callback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    wrappedKovraExpress_->PublishRemote(
        ownOptions->publishRemoteOptions(),
        FacadeExpressCallbacks::Publishing(kKovraExpressWrapperPublishRemote, callback));
}

void TavrinKovraExpressWrapper::subscribe(const std::shared_ptr<TavrinSubscribeOptions>& options,
                                          const SubscribeCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraExpressWrapperSubscribe, "callback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinSubscribeOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kKovraExpressWrapperSubscribe, "options");
        callback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    wrappedKovraExpress_->Subscribe(ownOptions->subscribeOptions(),
                                    FacadeExpressCallbacks::Subscribing(kKovraExpressWrapperSubscribe, callback));
}

void TavrinKovraExpressWrapper::waitForOnline(const WaitForOnlineCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraExpressWrapperWaitForOnline, "callback");
    }
    // The callback goes to the core as it is, without Deliver or any conversion, so the constant
    // above serves only the null refusal.
    wrappedKovraExpress_->WaitForOnline(callback);
}

std::shared_ptr<TavrinObservableBoolWrapper> TavrinKovraExpressWrapper::getObservableIsOnlineStatus() const {
    return std::make_shared<TavrinObservableBoolWrapper>(wrappedKovraExpress_->GetObservableIsOnlineStatus());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinKovraExpressWrapper::getObservableSessionId() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedKovraExpress_->GetObservableSessionId());
}

// Two calls give two distinct wrappers around what the core returns, so compare sessions by
// something other than the wrapper's address. A null from the core is rejected by the
// TavrinKovraWrapper constructor.
std::shared_ptr<TavrinKovraWrapper> TavrinKovraExpressWrapper::kovra() const {
    return std::make_shared<TavrinKovraWrapper>(wrappedKovraExpress_->GetKovra());
}

}  // namespace facade
}  // namespace tavrin
