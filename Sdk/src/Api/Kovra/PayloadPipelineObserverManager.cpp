#include "Api/Kovra/PayloadPipelineObserverManager.h"

#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "Api/Kovra/MediaStreamTrack.h"

#include "Sdk/Api/Kovra/FrameNotification.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"

#include "Common/System/Checks.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Webrtc/IMediaStreamTrack.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

PayloadPipelineObserverManager::PayloadPipelineObserverManager(TrackId2ObserverMap trackId2Observer)
    : trackId2Observer_(std::move(trackId2Observer)) {}

PayloadPipelineObserverManager::~PayloadPipelineObserverManager() {
    // The registrations end before the observers they are held by go.
    trackId2Registration_.clear();
}

PayloadPipelineObserverManager::TrackId2ObserverMap PayloadPipelineObserverManager::GetTrackId2ObserverMap(
    const std::vector<TrackAndObserver>& pairs) {
    TrackId2ObserverMap map;
    map.reserve(pairs.size());
    for (const auto& pair : pairs) {
        map[pair.first->GetId()] = pair.second;
    }
    return map;
}

void PayloadPipelineObserverManager::SetFrameReadyCallbackForTrack(
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
    const std::function<void(const tavrin::kovra::FrameNotification&)>& callback) {
    const auto unwrapped = TransparentDecoratorHelper::Unwrap(track);
    const auto* own = dynamic_cast<const MediaStreamTrack*>(unwrapped.get());
    TAVRIN_DEBUG_ASSERT(own != nullptr && own->GetWebrtcMediaStreamTrack(),
                        "Unable to extract underlying media stream track");
    if (own == nullptr || !own->GetWebrtcMediaStreamTrack()) {
        return;
    }
    const boost::uuids::uuid id = own->GetWebrtcMediaStreamTrack()->GetId();
    const auto observer = trackId2Observer_.find(id);
    if (observer == trackId2Observer_.end()) {
        return;
    }
    trackId2Registration_.erase(id);
    if (!callback) {
        return;
    }
    trackId2Registration_[id] = observer->second->RegisterNativeFrameNotificationHandler(
        [callback](const media::INativeFrameNotification& notification) {
            const FrameNotification frame(notification);
            callback(frame);
            return true;
        });
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
