#pragma once

#include "Api/Kovra/PayloadPipelineObserverManager.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Collects the tracks of a pipeline with their observers while the pipeline is set up.
class PayloadPipelineObserverManagerBuilder {
public:
    // Checks nothing; expects the pointers of a pipeline just built.
    PayloadPipelineObserverManagerBuilder& AddTrackAndObserver(
        const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
        const std::shared_ptr<media::IPayloadPipelineObserver>& observer);

    std::shared_ptr<PayloadPipelineObserverManager> Build() const;

private:
    std::vector<PayloadPipelineObserverManager::TrackAndObserver> pairs_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
