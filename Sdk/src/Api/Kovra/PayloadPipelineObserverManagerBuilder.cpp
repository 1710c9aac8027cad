/*
 * Keeps pairs in the order they were added, which matters when a track is added twice, because
 * Build lets the later observer win.
 */
#include "Api/Kovra/PayloadPipelineObserverManagerBuilder.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

PayloadPipelineObserverManagerBuilder& PayloadPipelineObserverManagerBuilder::AddTrackAndObserver(
    const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
    const std::shared_ptr<media::IPayloadPipelineObserver>& observer) {
    pairs_.emplace_back(track, observer);
    return *this;
}

// Leaves the pairs in place, so another call makes a separate manager with the same observers.
std::shared_ptr<PayloadPipelineObserverManager> PayloadPipelineObserverManagerBuilder::Build() const {
    return std::make_shared<PayloadPipelineObserverManager>(
        PayloadPipelineObserverManager::GetTrackId2ObserverMap(pairs_));
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
