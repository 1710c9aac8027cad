#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Sdk/Kovra/MediaStream.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class IDisposable;
}  // namespace disposable
namespace environment {
class ITimer;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class ILatencyMonitor;
}  // namespace media
namespace network {
class ITimerFactory;
}  // namespace network
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace webrtc {
class IMediaStream;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace common {
template <typename T>
class HotObservableProperty;
}  // namespace common
namespace kovra {

class BitRateOverridePublisherFactory;
class IRendererFactory;
class MediaStreamTrack;

// The SDK's media stream over one WebRTC media stream: its tracks, its renderers, and a two-step end. Stop(reason)
// drops the WebRTC stream and raises the stopped event; End(reason) confirms and reports the end once, through the
// ended callback and the ended-info property; without a confirmation the stream ends itself 5 s after Stop.
//
// No dispatcher of its own: everything runs on the caller's thread (the forced end on the timer's), each
// mutable field under its own mutex, held only to copy or swap it. Stop and End each run at most once; a call
// that finds its step already begun returns at once, so a listener of the stopped event may call Stop or End on
// this stream without waiting on itself.
class MediaStream : public tavrin::kovra::MediaStream,
                    public system::IPrintable,
                    public std::enable_shared_from_this<MediaStream> {
public:
    using StoppedEventHandler = event::EventHandler<const std::shared_ptr<MediaStream>&, const std::string&>;

    static constexpr std::chrono::seconds kForcedEndTimeout{5};

    // The live renderer factory serves while the WebRTC stream is held, the stopped one afterwards.
    static std::shared_ptr<MediaStream> CreateMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& webrtcStream, const std::string& originStreamId,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const IRendererFactory>& liveRendererFactory,
        const std::shared_ptr<const IRendererFactory>& stoppedRendererFactory,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const BitRateOverridePublisherFactory>& bitRateOverridePublisherFactory,
        const std::shared_ptr<logging::Logger>& logger);

    MediaStream(const MediaStream&) = delete;
    MediaStream& operator=(const MediaStream&) = delete;
    ~MediaStream() override;

    void Stop(const std::string& reason) override;
    // A new callback replaces the last and is called at most once; an empty one clears it.
    void SetStreamEndedCallback(const StreamEndedCallback& callback) override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer() const override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer(
        const tavrin::kovra::RendererOptions& options) const override;
    // One track object per underlying track for as long as it belongs to the stream; empty once stopped.
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetAudioTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetVideoTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetTracks() const override;
    tavrin::kovra::StreamEndedState HasEnded() const override;
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>> GetObservableEndedInfo()
        const override;

    // Confirms the end: EndedByStop when the stop reason was exactly this text, EndedByPlatform otherwise.
    void End(const std::string& reason);
    // The listener runs on the stopping thread with the stream and the stop reason.
    std::unique_ptr<disposable::IDisposable> RegisterOnStoppedHandler(
        const StoppedEventHandler::InternalDelegateType& listener);
    void SetPlaylistUrlForTimeShifting(const std::string& url);
    // Empty once the stream has been stopped or ended.
    std::shared_ptr<webrtc::IMediaStream> GetWebrtcMediaStream() const;

    void Print(std::ostream* stream) const override;

private:
    using TrackCache = std::unordered_map<const void*, std::shared_ptr<MediaStreamTrack>>;

    MediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& webrtcStream, const std::string& originStreamId,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const IRendererFactory>& liveRendererFactory,
        const std::shared_ptr<const IRendererFactory>& stoppedRendererFactory,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const BitRateOverridePublisherFactory>& bitRateOverridePublisherFactory,
        const std::shared_ptr<logging::Logger>& logger);

    void Initialize();
    void OnWebrtcMediaStreamEnded(const std::shared_ptr<webrtc::IMediaStream>& webrtcStream);
    void RunStopSequence(const std::string& reason);
    void OnForcedEnd(const std::string& reason);
    void EnsureWebrtcMediaStreamIsStoppedAndDropped();
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> CollectTracks(
        const boost::optional<tavrin::protocol::sdp::SdpMediaValueType>& kind) const;
    // Runs with the track mutex held.
    void EnsureTracks(const std::shared_ptr<webrtc::IMediaStream>& webrtcStream) const;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRendererWith(
        const boost::optional<tavrin::kovra::RendererOptions>& options) const;

    // Passed in.
    const std::string originStreamId_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const IRendererFactory> liveRendererFactory_;
    const std::shared_ptr<const IRendererFactory> stoppedRendererFactory_;
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier_;
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> telemetryMetricObserver_;
    const std::shared_ptr<media::ILatencyMonitor> latencyMonitor_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    // Every bit-rate limit of the tracks runs on its timer factory.
    const std::shared_ptr<const BitRateOverridePublisherFactory> bitRateOverridePublisherFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    // Created here.
    const std::shared_ptr<StoppedEventHandler> stoppedEvent_;
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::kovra::MediaStreamEndedInfo>> endedInfo_;

    // State.
    mutable std::mutex webrtcStreamMutex_;
    std::shared_ptr<webrtc::IMediaStream> webrtcStream_;
    mutable std::mutex endedCallbackMutex_;
    StreamEndedCallback endedCallback_;
    mutable std::mutex stoppedReasonMutex_;
    boost::optional<std::string> stoppedReason_;
    std::atomic<tavrin::kovra::StreamEndedState> endedState_{tavrin::kovra::StreamEndedState::NotEnded};
    std::atomic<bool> stopBegun_{false};
    std::atomic<bool> endBegun_{false};
    mutable std::mutex forcedEndTimerMutex_;
    std::shared_ptr<environment::ITimer> forcedEndTimer_;
    mutable std::mutex playlistUrlMutex_;
    boost::optional<std::string> playlistUrl_;
    mutable std::mutex trackMutex_;
    mutable TrackCache tracks_;
    std::unique_ptr<disposable::IDisposable> webrtcEndedRegistration_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk

namespace kovra {

// "MediaStreamEndedInfo[State=" state ", Reason=" reason text ", Description=" description "]".
std::ostream& operator<<(std::ostream& stream, const MediaStreamEndedInfo& info);

}  // namespace kovra
}  // namespace tavrin
