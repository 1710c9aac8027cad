/*
 * Wraps a core media stream for clients, covering its end notification, renderers and tracks.
 * Calls go straight to the stream, and what it returns is wrapped on the way out. Track lists
 * share the converter of TavrinExpressSubscriberWrapper, so both classes present tracks alike.
 */
#include "Sdk/Facade/TavrinMediaStreamWrapper.h"

#include "Sdk/Facade/TavrinExpressSubscriberWrapper.h"
#include "Sdk/Facade/TavrinMediaStreamTrackWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinRendererOptions.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Facade/TavrinStreamEndedReasonConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinMediaStreamWrapper::TavrinMediaStreamWrapper(std::shared_ptr<tavrin::kovra::MediaStream> mediaStream)
    : wrappedMediaStream_(std::move(mediaStream)) {
    // Tests the member, as the moved-from parameter would be null even for a valid stream.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedMediaStream_, "mediaStream", Error);
}

void TavrinMediaStreamWrapper::stop() {
    wrappedMediaStream_->Stop("");
}

void TavrinMediaStreamWrapper::setStreamEndedCallback(const StreamEndedCallback& callback) {
    // An empty callback clears the core's one. Wrapping it instead would give the core a lambda
    // that fails when the stream ends.
    if (!callback) {
        wrappedMediaStream_->SetStreamEndedCallback(nullptr);
        return;
    }
    wrappedMediaStream_->SetStreamEndedCallback([callback](const std::shared_ptr<tavrin::kovra::MediaStream>& stream,
                                                           const tavrin::kovra::StreamEndedReason& reason,
                                                           const std::string& description) {
        // The stream, reason and description are converted first; the returned closure then only
        // calls the client.
        FacadeDelivery::Deliver("TavrinMediaStreamWrapper::setStreamEndedCallback", [&] {
            auto wrapper = FacadeDelivery::WrapOrNull<TavrinMediaStreamWrapper>(stream);
            const auto publicReason = TavrinStreamEndedReasonConverter::fromCppEnum(reason);
            auto text = TavrinStringHelper::fromUtf8(description);
            return [&callback, wrapper, publicReason, text] { callback(wrapper, publicReason, text); };
        });
    });
}

std::shared_ptr<TavrinRendererWrapper> TavrinMediaStreamWrapper::createRenderer() {
    // A null from the core is returned as null, so callers must check the result.
    return FacadeDelivery::WrapOrNull<TavrinRendererWrapper>(wrappedMediaStream_->CreateRenderer());
}

std::shared_ptr<TavrinRendererWrapper> TavrinMediaStreamWrapper::createRenderer(
    const std::shared_ptr<TavrinRendererOptions>& options) {
    // Null options are accepted and replaced by default-constructed core options.
    const tavrin::kovra::RendererOptions coreOptions =
        options ? options->nativeRendererOptions() : tavrin::kovra::RendererOptions();
    return FacadeDelivery::WrapOrNull<TavrinRendererWrapper>(wrappedMediaStream_->CreateRenderer(coreOptions));
}

TavrinMediaStreamWrapper::Tracks TavrinMediaStreamWrapper::getAudioTracks() const {
    return TavrinExpressSubscriberWrapper::convertToArray(wrappedMediaStream_->GetAudioTracks());
}

TavrinMediaStreamWrapper::Tracks TavrinMediaStreamWrapper::getVideoTracks() const {
    return TavrinExpressSubscriberWrapper::convertToArray(wrappedMediaStream_->GetVideoTracks());
}

TavrinMediaStreamWrapper::Tracks TavrinMediaStreamWrapper::getTracks() const {
    return TavrinExpressSubscriberWrapper::convertToArray(wrappedMediaStream_->GetTracks());
}

std::shared_ptr<TavrinObservableMediaStreamEndedInfoWrapper> TavrinMediaStreamWrapper::getObservableEndedInfo() const {
    // Each call makes a new wrapper around the observable that the core returns.
    return std::make_shared<TavrinObservableMediaStreamEndedInfoWrapper>(wrappedMediaStream_->GetObservableEndedInfo());
}

}  // namespace facade
}  // namespace tavrin
