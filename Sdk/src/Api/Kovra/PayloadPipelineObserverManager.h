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

// The payload-pipeline observer of each track of one pipeline, and at most one frame-ready registration per
// track. Not safe for concurrent calls: its owner serialises them. Frames reach the callbacks on the thread
// that raises them, inside the event; destroying the manager ends every registration first.
class PayloadPipelineObserverManager {
public:
    using TrackAndObserver =
        std::pair<std::shared_ptr<webrtc::IMediaStreamTrack>, std::shared_ptr<media::IPayloadPipelineObserver>>;
    using TrackId2ObserverMap = std::unordered_map<boost::uuids::uuid, std::shared_ptr<media::IPayloadPipelineObserver>,
                                                   boost::hash<boost::uuids::uuid>>;
    using FrameReadyCallback = std::function<void(const tavrin::kovra::FrameNotification&)>;

    explicit PayloadPipelineObserverManager(TrackId2ObserverMap trackId2Observer);
    PayloadPipelineObserverManager(const PayloadPipelineObserverManager&) = delete;
    PayloadPipelineObserverManager& operator=(const PayloadPipelineObserverManager&) = delete;
    ~PayloadPipelineObserverManager();

    // A later pair with the same track replaces the observer of an earlier one. Expects no null pointers.
    static TrackId2ObserverMap GetTrackId2ObserverMap(const std::vector<TrackAndObserver>& pairs);

    // Installs, replaces or, with an empty callback, removes the track's callback; the previous one receives no
    // frame once this returns. A track of another pipeline changes nothing; a track that is not the SDK's own
    // (under any logging decorator) is reported through the log-only check and changes nothing.
    void SetFrameReadyCallbackForTrack(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
                                       const FrameReadyCallback& callback);

private:
    const TrackId2ObserverMap trackId2Observer_;
    std::unordered_map<boost::uuids::uuid, std::unique_ptr<disposable::IDisposable>, boost::hash<boost::uuids::uuid>>
        trackId2Registration_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
