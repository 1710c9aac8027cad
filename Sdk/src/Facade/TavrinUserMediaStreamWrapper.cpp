#include "Sdk/Facade/TavrinUserMediaStreamWrapper.h"

#include "Sdk/Facade/TavrinMediaStreamTrackWrapper.h"
#include "Sdk/Facade/TavrinMediaStreamWrapper.h"
#include "Sdk/Facade/TavrinMediaTrackOptionsConverter.h"
#include "Sdk/Facade/TavrinUserMediaOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/FacadeFrameReady.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinUserMediaStreamWrapper::TavrinUserMediaStreamWrapper(
    std::shared_ptr<tavrin::kovra::UserMediaStream> userMediaStream)
    : wrappedUserMediaStream_(std::move(userMediaStream)) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedUserMediaStream_, "userMediaStream", Warn);
}

TavrinRequestStatus TavrinUserMediaStreamWrapper::applyOptions(const std::shared_ptr<TavrinUserMediaOptions>& options) {
    if (!options) {
        TAVRIN_LOG(TavrinLogger::getLogger(), Warn)
            << "TavrinUserMediaStreamWrapper::applyOptions: options object cannot be null";
        return FacadeDelivery::BadRequest();
    }
    tavrin::kovra::UserMediaOptions coreOptions;
    coreOptions.audio = TavrinMediaTrackOptionsConverter::fromObjC(options->audio());
    coreOptions.video = TavrinMediaTrackOptionsConverter::fromObjC(options->video());
    return FacadeDelivery::Status(wrappedUserMediaStream_->ApplyOptions(coreOptions));
}

std::shared_ptr<TavrinMediaStreamWrapper> TavrinUserMediaStreamWrapper::getMediaStream() const {
    return FacadeDelivery::WrapOrNull<TavrinMediaStreamWrapper>(wrappedUserMediaStream_->GetMediaStream());
}

void TavrinUserMediaStreamWrapper::setFrameReadyCallback(
    const std::shared_ptr<TavrinMediaStreamTrackWrapper>& trackToReceiveFramesFrom,
    const FrameReadyCallback& callback) {
    if (!trackToReceiveFramesFrom) {
        FacadeDelivery::RefuseNull("TavrinUserMediaStreamWrapper::setFrameReadyCallback:", "trackToReceiveFramesFrom");
    }
    wrappedUserMediaStream_->SetFrameReadyCallback(*trackToReceiveFramesFrom->mediaStreamTrack(),
                                                   FacadeFrameReady::Over(callback));
}

}  // namespace facade
}  // namespace tavrin
