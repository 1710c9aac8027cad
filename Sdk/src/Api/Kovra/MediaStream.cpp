#include "Api/Kovra/MediaStream.h"

#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/MediaStreamTrack.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/ITimerFactory.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::MediaStreamEndedInfo;
using tavrin::kovra::StreamEndedState;
using TrackList = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

namespace {

constexpr const char* kNotAvailable = "N/A";

}  // namespace

std::shared_ptr<MediaStream> MediaStream::CreateMediaStream(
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
    const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<MediaStream> stream(
        new MediaStream(webrtcStream, originStreamId, disposableFactory, liveRendererFactory, stoppedRendererFactory,
                        telemetryEventNotifier, telemetryMetricObserver, latencyMonitor, eventHandlerFactory,
                        timerFactory, bitRateOverridePublisherFactory, logger));
    stream->Initialize();
    return stream;
}

MediaStream::MediaStream(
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
    const std::shared_ptr<logging::Logger>& logger)
    : originStreamId_(originStreamId),
      disposableFactory_(disposableFactory),
      liveRendererFactory_(liveRendererFactory),
      stoppedRendererFactory_(stoppedRendererFactory),
      telemetryEventNotifier_(telemetryEventNotifier),
      telemetryMetricObserver_(telemetryMetricObserver),
      latencyMonitor_(latencyMonitor),
      timerFactory_(timerFactory),
      bitRateOverridePublisherFactory_(bitRateOverridePublisherFactory),
      logger_(logger),
      stoppedEvent_(eventHandlerFactory->CreateEventHandler<StoppedEventHandler>()),
      endedInfo_(api::common::HotObservableProperty<MediaStreamEndedInfo>::CreateHotObservablePropertyWithoutValue()),
      webrtcStream_(webrtcStream) {}

MediaStream::~MediaStream() {
    TAVRIN_LOG(logger_, Info) << "[" << static_cast<const system::IPrintable&>(*this) << "]: destroying";
    {
        std::lock_guard<std::mutex> lock(endedCallbackMutex_);
        endedCallback_ = nullptr;
    }
    {
        // Released, not stopped: whoever still holds it decides its end.
        std::lock_guard<std::mutex> lock(webrtcStreamMutex_);
        webrtcStream_.reset();
    }
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::mutex> lock(forcedEndTimerMutex_);
        timer = std::move(forcedEndTimer_);
    }
    if (timer) {
        timer->Stop();
    }
}

void MediaStream::Initialize() {
    const std::shared_ptr<webrtc::IMediaStream> webrtcStream = GetWebrtcMediaStream();
    if (!webrtcStream) {
        return;
    }
    const std::weak_ptr<MediaStream> weakSelf = shared_from_this();
    webrtcEndedRegistration_ =
        webrtcStream->RegisterOnEndedHandler([weakSelf](const std::shared_ptr<webrtc::IMediaStream>& ended) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnWebrtcMediaStreamEnded(ended);
            return true;
        });
}

void MediaStream::OnWebrtcMediaStreamEnded(const std::shared_ptr<webrtc::IMediaStream>&) {
    TAVRIN_LOG(logger_, Info) << "[" << static_cast<const system::IPrintable&>(*this)
                              << "]: WebRTC media stream has ended";
    {
        std::lock_guard<std::mutex> lock(stoppedReasonMutex_);
        if (stoppedReason_) {
            return;
        }
    }
    if (!stopBegun_.exchange(true)) {
        RunStopSequence(std::string());
    }
}

void MediaStream::Stop(const std::string& reason) {
    if (stopBegun_.exchange(true)) {
        return;
    }
    RunStopSequence(reason);
}

void MediaStream::RunStopSequence(const std::string& reason) {
    if (endedState_.load() != StreamEndedState::NotEnded) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(stoppedReasonMutex_);
        stoppedReason_ = reason;
    }
    EnsureWebrtcMediaStreamIsStoppedAndDropped();

    const std::shared_ptr<MediaStream> self = shared_from_this();
    const std::weak_ptr<MediaStream> weakSelf = self;
    const std::shared_ptr<environment::ITimer> timer =
        timerFactory_->CreateTimer(std::chrono::duration_cast<std::chrono::microseconds>(kForcedEndTimeout), "");
    timer->RegisterTimeoutHandler([weakSelf, reason](const std::shared_ptr<environment::ITimer>&) {
        if (const auto stream = weakSelf.lock()) {
            stream->OnForcedEnd(reason);
        }
    });
    timer->Start();
    std::shared_ptr<environment::ITimer> previous;
    {
        std::lock_guard<std::mutex> lock(forcedEndTimerMutex_);
        previous = std::exchange(forcedEndTimer_, timer);
    }
    if (previous) {
        previous->Stop();
    }
    stoppedEvent_->Trigger(self, reason);
}

void MediaStream::OnForcedEnd(const std::string& reason) {
    TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const system::IPrintable&>(*this)
                              << "]: End did not get called within [" << kForcedEndTimeout.count() << "s"
                              << "] after calling Stop. Invoking End now.";
    // The timer's thread is the SDK's: an application callback that throws must not end it.
    try {
        End(reason);
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this) << "]: Forced end failed ["
                                   << exception.what() << "]";
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this)
                                   << "]: Forced end failed with an unknown exception";
    }
}

void MediaStream::End(const std::string& reason) {
    if (endBegun_.exchange(true)) {
        return;
    }
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::mutex> lock(forcedEndTimerMutex_);
        timer = std::move(forcedEndTimer_);
    }
    if (timer) {
        timer->Stop();
    }
    // Stopping the WebRTC stream may end it here and so run the stop sequence, with the empty reason.
    EnsureWebrtcMediaStreamIsStoppedAndDropped();

    bool stoppedWithThisReason = false;
    {
        std::lock_guard<std::mutex> lock(stoppedReasonMutex_);
        stoppedWithThisReason = stoppedReason_ && *stoppedReason_ == reason;
    }
    const StreamEndedState state =
        stoppedWithThisReason ? StreamEndedState::EndedByStop : StreamEndedState::EndedByPlatform;
    endedState_.store(state);
    const tavrin::kovra::StreamEndedReason converted = StreamEndedReasonHelper::FromStringToStreamEndedReason(reason);
    endedInfo_->SetValue(MediaStreamEndedInfo{state, converted, reason});

    StreamEndedCallback callback;
    {
        std::lock_guard<std::mutex> lock(endedCallbackMutex_);
        callback = endedCallback_;
    }
    if (callback) {
        callback(shared_from_this(), converted, reason);
    }
}

void MediaStream::EnsureWebrtcMediaStreamIsStoppedAndDropped() {
    std::shared_ptr<webrtc::IMediaStream> webrtcStream;
    {
        std::lock_guard<std::mutex> lock(webrtcStreamMutex_);
        webrtcStream = std::move(webrtcStream_);
    }
    if (!webrtcStream) {
        return;
    }
    webrtcStream->Stop();
    TrackCache dropped;
    {
        std::lock_guard<std::mutex> lock(trackMutex_);
        dropped.swap(tracks_);
    }
}

void MediaStream::SetStreamEndedCallback(const StreamEndedCallback& callback) {
    StreamEndedCallback once;
    if (callback) {
        auto called = std::make_shared<std::atomic<bool>>(false);
        once = [callback, called](const std::shared_ptr<tavrin::kovra::MediaStream>& stream,
                                  tavrin::kovra::StreamEndedReason reason, const std::string& description) {
            if (!called->exchange(true)) {
                callback(stream, reason, description);
            }
        };
    }
    std::lock_guard<std::mutex> lock(endedCallbackMutex_);
    endedCallback_ = std::move(once);
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStream::CreateRenderer() const {
    return CreateRendererWith(boost::none);
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStream::CreateRenderer(
    const tavrin::kovra::RendererOptions& options) const {
    return CreateRendererWith(options);
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStream::CreateRendererWith(
    const boost::optional<tavrin::kovra::RendererOptions>& options) const {
    const std::shared_ptr<const MediaStream> self = shared_from_this();
    const std::shared_ptr<webrtc::IMediaStream> webrtcStream = GetWebrtcMediaStream();
    if (webrtcStream) {
        // Streams get a time-shift manager once the time-shift manager factory exists; until then none replays.
        return liveRendererFactory_->Create(self, webrtcStream, telemetryEventNotifier_, telemetryMetricObserver_,
                                            latencyMonitor_, options, boost::none);
    }
    if (options) {
        TAVRIN_LOG(logger_, Info) << "[" << static_cast<const system::IPrintable&>(*this)
                                  << "]: Attempting to create renderer on already stopped media stream";
    } else {
        TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const system::IPrintable&>(*this)
                                  << "]: Attempting to create renderer on already stopped media stream";
    }
    return stoppedRendererFactory_->Create(self, nullptr, telemetryEventNotifier_, telemetryMetricObserver_,
                                           latencyMonitor_, options, boost::none);
}

TrackList MediaStream::GetAudioTracks() const {
    return CollectTracks(tavrin::protocol::sdp::SdpMediaValueType::kAudio);
}

TrackList MediaStream::GetVideoTracks() const {
    return CollectTracks(tavrin::protocol::sdp::SdpMediaValueType::kVideo);
}

TrackList MediaStream::GetTracks() const {
    return CollectTracks(boost::none);
}

TrackList MediaStream::CollectTracks(const boost::optional<tavrin::protocol::sdp::SdpMediaValueType>& kind) const {
    const std::shared_ptr<webrtc::IMediaStream> webrtcStream = GetWebrtcMediaStream();
    TrackList tracks;
    if (!webrtcStream) {
        return tracks;
    }
    std::lock_guard<std::mutex> lock(trackMutex_);
    EnsureTracks(webrtcStream);
    tracks.reserve(tracks_.size());
    for (const auto& entry : tracks_) {
        if (!kind || entry.second->GetWebrtcMediaStreamTrack()->GetKind() == *kind) {
            tracks.push_back(entry.second);
        }
    }
    return tracks;
}

void MediaStream::EnsureTracks(const std::shared_ptr<webrtc::IMediaStream>& webrtcStream) const {
    TrackCache current;
    for (const auto& webrtcTrack : webrtcStream->GetTracks()) {
        const void* key = webrtcTrack.get();
        const auto known = tracks_.find(key);
        if (known != tracks_.end()) {
            current.emplace(key, std::move(known->second));
        } else {
            current.emplace(key, std::make_shared<MediaStreamTrack>(webrtcTrack, disposableFactory_,
                                                                    bitRateOverridePublisherFactory_));
        }
    }
    tracks_.swap(current);
}

StreamEndedState MediaStream::HasEnded() const {
    return endedState_.load();
}

std::shared_ptr<tavrin::common::Observable<MediaStreamEndedInfo>> MediaStream::GetObservableEndedInfo() const {
    return endedInfo_;
}

std::unique_ptr<disposable::IDisposable> MediaStream::RegisterOnStoppedHandler(
    const StoppedEventHandler::InternalDelegateType& listener) {
    return stoppedEvent_->AddListener(listener, std::string());
}

void MediaStream::SetPlaylistUrlForTimeShifting(const std::string& url) {
    std::lock_guard<std::mutex> lock(playlistUrlMutex_);
    playlistUrl_ = url;
}

std::shared_ptr<webrtc::IMediaStream> MediaStream::GetWebrtcMediaStream() const {
    std::lock_guard<std::mutex> lock(webrtcStreamMutex_);
    return webrtcStream_;
}

void MediaStream::Print(std::ostream* stream) const {
    boost::optional<std::string> playlistUrl;
    {
        std::lock_guard<std::mutex> lock(playlistUrlMutex_);
        playlistUrl = playlistUrl_;
    }
    boost::optional<std::string> stoppedReason;
    {
        std::lock_guard<std::mutex> lock(stoppedReasonMutex_);
        stoppedReason = stoppedReason_;
    }
    bool hasCallback = false;
    {
        std::lock_guard<std::mutex> lock(endedCallbackMutex_);
        hasCallback = static_cast<bool>(endedCallback_);
    }
    // The stream token is a secret and is never written.
    *stream << "MediaStream[This=" << static_cast<const void*>(this) << ",OriginStreamId=" << originStreamId_
            << ",PlaylistUrlForTimeShifting=" << (playlistUrl ? *playlistUrl : kNotAvailable)
            << ",EndedState=" << endedState_.load()
            << ",StoppedReasonDescription=" << (stoppedReason ? *stoppedReason : kNotAvailable)
            << ",StreamEndedCallback=" << (hasCallback ? "true" : "false") << ",ParsedStreamToken=" << kNotAvailable
            << "]";
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk

namespace kovra {

std::ostream& operator<<(std::ostream& stream, const MediaStreamEndedInfo& info) {
    stream << "MediaStreamEndedInfo[State=" << info.State << ", Reason=";
    const auto value = static_cast<int32_t>(info.Reason);
    // A reason from the wire may lie outside the enumeration; printing it must not fail.
    if (value >= static_cast<int32_t>(StreamEndedReason::Ended) &&
        value <= static_cast<int32_t>(StreamEndedReason::KovraStop)) {
        stream << sdk::api::kovra::StreamEndedReasonHelper::FromStreamEndedReasonToString(info.Reason);
    } else {
        stream << "[Unknown tavrin::kovra::StreamEndedReason=" << value << "]";
    }
    return stream << ", Description=" << info.Description << "]";
}

}  // namespace kovra
}  // namespace tavrin
