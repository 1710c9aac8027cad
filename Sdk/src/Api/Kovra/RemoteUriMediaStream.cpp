/*
 * Answers for a stream without local tracks: queries return fixed values, and the ended property
 * is a null one made in the constructor. Its active part is creating renderers, where the
 * telemetry and latency objects from construction go to the factory behind two null arguments. The
 * one member that changes later is the stored callback, wrapped so that it can run at most once.
 */
#include "Api/Kovra/RemoteUriMediaStream.h"

#include "Api/Kovra/IRendererFactory.h"

#include "Sdk/Api/Common/NullObservableProperty.h"

#include <atomic>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::MediaStreamEndedInfo;
using TrackList = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

RemoteUriMediaStream::RemoteUriMediaStream(
    const std::vector<std::string>& streamUris, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const IRendererFactory>& rendererFactory,
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
    const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>&)
    : streamUris_(streamUris),
      logger_(logger),
      rendererFactory_(rendererFactory),
      telemetryEventNotifier_(telemetryEventNotifier),
      telemetryMetricObserver_(telemetryMetricObserver),
      latencyMonitor_(latencyMonitor),
      endedInfo_(std::make_shared<api::common::internal::NullObservableProperty<MediaStreamEndedInfo>>()) {}

void RemoteUriMediaStream::Stop(const std::string&) {}

void RemoteUriMediaStream::SetStreamEndedCallback(const StreamEndedCallback& callback) {
    // Stays empty when the given callback is empty, so passing an empty function clears the stored
    // one.
    StreamEndedCallback once;
    if (callback) {
        // The flag is captured by shared pointer because a std::function may be copied: all copies
        // then share one flag, while a plain captured bool would give each copy its own.
        auto called = std::make_shared<std::atomic<bool>>(false);
        once = [callback, called](const std::shared_ptr<tavrin::kovra::MediaStream>& stream,
                                  tavrin::kovra::StreamEndedReason reason, const std::string& description) {
            // exchange returns the previous value: the first call reads false and goes through, a
            // second reads true and is dropped, even if both arrive at once on different threads.
            if (!called->exchange(true)) {
                callback(stream, reason, description);
            }
        };
    }
    endedCallback_ = std::move(once);
}

std::shared_ptr<tavrin::kovra::Renderer> RemoteUriMediaStream::CreateRenderer() const {
    return rendererFactory_->Create(nullptr, nullptr, telemetryEventNotifier_, telemetryMetricObserver_,
                                    latencyMonitor_, boost::none, boost::none);
}

std::shared_ptr<tavrin::kovra::Renderer> RemoteUriMediaStream::CreateRenderer(
    const tavrin::kovra::RendererOptions& options) const {
    return rendererFactory_->Create(nullptr, nullptr, telemetryEventNotifier_, telemetryMetricObserver_,
                                    latencyMonitor_, options, boost::none);
}

TrackList RemoteUriMediaStream::GetAudioTracks() const {
    return TrackList();
}

TrackList RemoteUriMediaStream::GetVideoTracks() const {
    return TrackList();
}

TrackList RemoteUriMediaStream::GetTracks() const {
    return TrackList();
}

tavrin::kovra::StreamEndedState RemoteUriMediaStream::HasEnded() const {
    return tavrin::kovra::StreamEndedState::NotEnded;
}

std::shared_ptr<tavrin::common::Observable<MediaStreamEndedInfo>> RemoteUriMediaStream::GetObservableEndedInfo() const {
    return endedInfo_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
