/*
 * Public face of a core subscriber. Stopping and media switches go straight to the core, while
 * renderers and tracks come back in new public wrappers. The three track getters share
 * convertToArray and differ only in which core list they read.
 */
#include "Sdk/Facade/TavrinExpressSubscriberWrapper.h"

#include "Sdk/Facade/TavrinMediaStreamTrackWrapper.h"
#include "Sdk/Facade/TavrinRendererOptions.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinExpressSubscriberWrapper::TavrinExpressSubscriberWrapper(
    const std::shared_ptr<express::ExpressSubscriber>& expressSubscriber)
    : wrappedExpressSubscriber_(expressSubscriber) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedExpressSubscriber_, "expressSubscriber", Error);
}

std::shared_ptr<TavrinRendererWrapper> TavrinExpressSubscriberWrapper::createRenderer() {
    return FacadeDelivery::WrapOrNull<TavrinRendererWrapper>(wrappedExpressSubscriber_->CreateRenderer());
}

std::shared_ptr<TavrinRendererWrapper> TavrinExpressSubscriberWrapper::createRenderer(
    const std::shared_ptr<TavrinRendererOptions>& options) {
    // Missing options are allowed and replaced by default-constructed core options, so the core's
    // overload with options is called either way. The result is a local copy, independent of the
    // caller's object.
    const tavrin::kovra::RendererOptions coreOptions =
        options ? options->nativeRendererOptions() : tavrin::kovra::RendererOptions();
    return FacadeDelivery::WrapOrNull<TavrinRendererWrapper>(wrappedExpressSubscriber_->CreateRenderer(coreOptions));
}

// The list is a snapshot taken at the call; later changes to the core's list don't show up in it.
TavrinExpressSubscriberWrapper::Tracks TavrinExpressSubscriberWrapper::getAudioTracks() const {
    return convertToArray(wrappedExpressSubscriber_->GetAudioTracks());
}

TavrinExpressSubscriberWrapper::Tracks TavrinExpressSubscriberWrapper::getVideoTracks() const {
    return convertToArray(wrappedExpressSubscriber_->GetVideoTracks());
}

TavrinExpressSubscriberWrapper::Tracks TavrinExpressSubscriberWrapper::getTracks() const {
    return convertToArray(wrappedExpressSubscriber_->GetTracks());
}

void TavrinExpressSubscriberWrapper::stop() {
    wrappedExpressSubscriber_->Stop("");
}

void TavrinExpressSubscriberWrapper::enableAudio() {
    wrappedExpressSubscriber_->EnableAudio();
}

void TavrinExpressSubscriberWrapper::disableAudio() {
    wrappedExpressSubscriber_->DisableAudio();
}

void TavrinExpressSubscriberWrapper::enableVideo() {
    wrappedExpressSubscriber_->EnableVideo();
}

void TavrinExpressSubscriberWrapper::disableVideo() {
    wrappedExpressSubscriber_->DisableVideo();
}

// Keeps order and count: three core tracks give three wrappers in the same positions, and an empty
// list gives an empty one.
TavrinExpressSubscriberWrapper::Tracks TavrinExpressSubscriberWrapper::convertToArray(
    const std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>& tracks) {
    Tracks wrappers;
    // Sizes the vector once, so the loop doesn't reallocate.
    wrappers.reserve(tracks.size());
    for (const auto& track : tracks) {
        // Wrappers are new on each call, so asking twice for the same track gives different
        // pointers.
        wrappers.push_back(std::make_shared<TavrinMediaStreamTrackWrapper>(track));
    }
    return wrappers;
}

}  // namespace facade
}  // namespace tavrin
