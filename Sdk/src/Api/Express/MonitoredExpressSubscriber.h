#pragma once

#include "Sdk/Express/ExpressSubscriber.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace sdk {
namespace api {
namespace express {

class ExpressSubscriberMonitor;

// Stops the subscriber it wraps with "custom-no-data" when its data monitor sees no data after a
// reconnection; the stream's end then reaches the stream monitor as any other. Forwards everything else.
class MonitoredExpressSubscriber final : public tavrin::express::ExpressSubscriber,
                                         public std::enable_shared_from_this<MonitoredExpressSubscriber> {
public:
    static constexpr const char* kNoDataStopReason = "custom-no-data";

    static std::shared_ptr<MonitoredExpressSubscriber> CreateMonitoredExpressSubscriber(
        std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
        std::shared_ptr<const ExpressSubscriberMonitor> monitor);

    // Use CreateMonitoredExpressSubscriber.
    MonitoredExpressSubscriber(std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
                               std::shared_ptr<const ExpressSubscriberMonitor> monitor);
    ~MonitoredExpressSubscriber() override;

    // Subscribes to the monitor's errors; throws bad_weak_ptr unless owned by a shared pointer.
    void Initialize();

    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer() override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer(const tavrin::kovra::RendererOptions& options) override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetAudioTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetVideoTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetTracks() const override;
    bool HasEnded() const override;
    void Stop(const std::string& reason) override;
    void EnableAudio() override;
    void DisableAudio() override;
    void EnableVideo() override;
    void DisableVideo() override;

private:
    const std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber_;
    const std::shared_ptr<const ExpressSubscriberMonitor> monitor_;
    std::unique_ptr<disposable::IDisposable> errorSubscription_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
