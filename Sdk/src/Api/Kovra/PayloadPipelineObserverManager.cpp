/*
 * Connects an application's frame callback to the observer of the right track. A public track is
 * reduced to its WebRTC track id, which selects first the observer and then any registration
 * already held. The observer map is fixed at construction, so only the registration map changes
 * afterwards. Owning a registration keeps its callback connected, and releasing it ends delivery.
 */
#include "Api/Kovra/PayloadPipelineObserverManager.h"

#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "Api/Kovra/MediaStreamTrack.h"
#include "Sdk/Api/Kovra/FrameNotification.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"

#include "Media/IPayloadPipelineObserver.h"
#include "Sdk/Media/INativeFrameNotification.h"

#include "Common/System/Checks.h"
#include "Webrtc/IMediaStreamTrack.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

PayloadPipelineObserverManager::PayloadPipelineObserverManager(TrackId2ObserverMap trackId2Observer)
    : trackId2Observer_(std::move(trackId2Observer)) {}

PayloadPipelineObserverManager::~PayloadPipelineObserverManager() {
    // No callback may run once the observers start going.
    trackId2Registration_.clear();
}

PayloadPipelineObserverManager::TrackId2ObserverMap PayloadPipelineObserverManager::GetTrackId2ObserverMap(
    const std::vector<TrackAndObserver>& pairs) {
    // For pairs (A, x), (B, y), (A, z) the map ends with A to z and B to y.
    TrackId2ObserverMap map;
    map.reserve(pairs.size());
    for (const auto& pair : pairs) {
        map[pair.first->GetId()] = pair.second;
    }
    return map;
}

void PayloadPipelineObserverManager::SetFrameReadyCallbackForTrack(
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track, const FrameReadyCallback& callback) {
    const auto unwrapped = std::dynamic_pointer_cast<MediaStreamTrack>(
        TransparentDecoratorHelper::Unwrap<tavrin::kovra::MediaStreamTrack>(track));
    if (!unwrapped || !unwrapped->GetWebrtcMediaStreamTrack()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to extract underlying media stream track");
        return;
    }
    const boost::uuids::uuid trackId = unwrapped->GetWebrtcMediaStreamTrack()->GetId();
    const auto observer = trackId2Observer_.find(trackId);
    if (observer == trackId2Observer_.end()) {
        return;
    }
    // The old registration ends before the new one is made, so no frame reaches both callbacks;
    // one raised in between reaches neither.
    const auto registration = trackId2Registration_.find(trackId);
    if (registration != trackId2Registration_.end()) {
        // Released outside the map: a listener being destroyed must not see a half-changed map.
        const std::unique_ptr<disposable::IDisposable> previous = std::move(registration->second);
        trackId2Registration_.erase(registration);
    }
    if (!callback) {
        return;
    }
    // The handler owns a copy of the callback, so the caller's may go away.
    trackId2Registration_[trackId] = observer->second->RegisterNativeFrameNotificationHandler(
        [callback](const media::INativeFrameNotification& notification) {
            // Lives only for this call, so the callback must not keep a reference to it.
            const FrameNotification frameNotification(notification);
            callback(frameNotification);
            return true;
        });
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
