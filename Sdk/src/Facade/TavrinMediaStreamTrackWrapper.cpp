/*
 * Gives clients control of one core media track, passing each call straight to it. The track is
 * shared with the core, so changes apply to it and not to a copy.
 */
#include "Sdk/Facade/TavrinMediaStreamTrackWrapper.h"

#include "Sdk/Facade/TavrinDisposableWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinMediaStreamTrackWrapper::TavrinMediaStreamTrackWrapper(
    std::shared_ptr<tavrin::kovra::MediaStreamTrack> mediaStreamTrack)
    : wrappedMediaStreamTrack_(std::move(mediaStreamTrack)) {
    // Checks the member because the parameter has been moved from and is empty by now.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedMediaStreamTrack_, "mediaStreamTrack", Error);
}

void TavrinMediaStreamTrackWrapper::setEnabled(bool enabled) {
    wrappedMediaStreamTrack_->SetEnabled(enabled);
}

bool TavrinMediaStreamTrackWrapper::isEnabled() const {
    return wrappedMediaStreamTrack_->IsEnabled();
}

std::shared_ptr<TavrinDisposableWrapper> TavrinMediaStreamTrackWrapper::limitBandwidth(uint64_t bitsPerSecond) {
    return std::make_shared<TavrinDisposableWrapper>(wrappedMediaStreamTrack_->LimitBandwidth(bitsPerSecond));
}

}  // namespace facade
}  // namespace tavrin
