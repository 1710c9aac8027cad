#pragma once

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {
class IStreamSubscription;
class ISwitchingStreamStrategy;
}  // namespace webrtc
namespace media {
class ISynchronizationService;

// Builds the service that keeps the audio and video of one stream in step. The With and Add
// operations return the builder.
class ISynchronizationServiceBuilder {
public:
    virtual ~ISynchronizationServiceBuilder() = default;

    virtual ISynchronizationServiceBuilder& AddSubscription(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription) = 0;
    virtual ISynchronizationServiceBuilder& AddSubscriptions(
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions) = 0;
    virtual ISynchronizationServiceBuilder& AddSwitchingStream(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& switchingStream) = 0;
    virtual ISynchronizationServiceBuilder& AddSwitchingStreams(
        const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>& switchingStreams) = 0;
    virtual ISynchronizationServiceBuilder& WithMinimumTimeBaseAdjustmentIntervalDuration(
        const std::chrono::milliseconds& interval) = 0;
    virtual ISynchronizationServiceBuilder& WithoutSenderReportRolloverCounter() = 0;
    virtual ISynchronizationServiceBuilder& WithoutTimeBaseAdjustments() = 0;
    // A new service over the streams added so far; the builder keeps them for the next one.
    virtual std::shared_ptr<ISynchronizationService> BuildSynchronizationService() = 0;
};

}  // namespace media
}  // namespace tavrin
