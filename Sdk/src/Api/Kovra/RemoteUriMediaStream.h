#pragma once

#include "Sdk/Kovra/MediaStream.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class ILatencyMonitor;
}  // namespace media
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol

namespace sdk {
namespace api {
namespace common {
class ObservablePropertyFactory;
}  // namespace common
namespace kovra {

class IRendererFactory;

// The media stream of a stream the backend publishes from remote URIs: no tracks, never ends on its own and
// renders what its renderer factory makes for no stream. Its ended callback is kept but never called.
class RemoteUriMediaStream : public tavrin::kovra::MediaStream {
public:
    RemoteUriMediaStream(
        const std::vector<std::string>& streamUris, const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const IRendererFactory>& rendererFactory,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory);

    void Stop(const std::string& reason) override;
    void SetStreamEndedCallback(const StreamEndedCallback& callback) override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer() const override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer(
        const tavrin::kovra::RendererOptions& options) const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetAudioTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetVideoTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetTracks() const override;
    tavrin::kovra::StreamEndedState HasEnded() const override;
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>> GetObservableEndedInfo()
        const override;

private:
    const std::vector<std::string> streamUris_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const IRendererFactory> rendererFactory_;
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier_;
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> telemetryMetricObserver_;
    const std::shared_ptr<media::ILatencyMonitor> latencyMonitor_;
    const std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>> endedInfo_;
    // Written without a lock: calls from several threads at once must not overlap.
    StreamEndedCallback endedCallback_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
