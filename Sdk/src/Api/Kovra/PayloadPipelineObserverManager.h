#pragma once

#include "Sdk/Kovra/FrameNotification.h"

#include "Common/Disposable/IDisposable.h"

#include <boost/functional/hash.hpp>
#include <boost/uuid/uuid.hpp>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace kovra {
class MediaStreamTrack;
}  // namespace kovra
namespace media {
class IPayloadPipelineObserver;
}  // namespace media
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc
namespace sdk {
namespace api {
namespace kovra {

// The observers of one pipeline's tracks, and the one frame-ready callback per track. Takes no lock: its
// owner serialises the calls. Frames are delivered on the thread that raises the observer's native-frame event.
class PayloadPipelineObserverManager {
public:
    using TrackAndObserver =
        std::pair<std::shared_ptr<webrtc::IMediaStreamTrack>, std::shared_ptr<media::IPayloadPipelineObserver>>;
    using TrackId2ObserverMap = std::unordered_map<boost::uuids::uuid, std::shared_ptr<media::IPayloadPipelineObserver>,
                                                   boost::hash<boost::uuids::uuid>>;

    explicit PayloadPipelineObserverManager(TrackId2ObserverMap trackId2Observer);
    PayloadPipelineObserverManager(const PayloadPipelineObserverManager&) = delete;
    PayloadPipelineObserverManager& operator=(const PayloadPipelineObserverManager&) = delete;
    ~PayloadPipelineObserverManager();

    // A later pair of the same track replaces the observer of an earlier one.
    static TrackId2ObserverMap GetTrackId2ObserverMap(const std::vector<TrackAndObserver>& pairs);

    // Installs, replaces or, with an empty callback, removes the callback of one track. A track of another
    // pipeline is ignored; one that is not the SDK's own track is reported by the log-only check.
    void SetFrameReadyCallbackForTrack(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
                                       const std::function<void(const tavrin::kovra::FrameNotification&)>& callback);

    const TrackId2ObserverMap& GetTrackId2Observer() const { return trackId2Observer_; }

private:
    const TrackId2ObserverMap trackId2Observer_;
    std::unordered_map<boost::uuids::uuid, std::unique_ptr<disposable::IDisposable>, boost::hash<boost::uuids::uuid>>
        trackId2Registration_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
