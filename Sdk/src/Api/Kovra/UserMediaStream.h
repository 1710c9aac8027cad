#pragma once

#include "Common/System/IPrintable.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"
#include "Sdk/Media/MediaStatus.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class DisposableList;
class IDisposable;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class IMediaSource;
class IPayloadPipelineObserver;
namespace video {
class IVideoSourceControl;
}  // namespace video
}  // namespace media
namespace peer {
class MediaObjectFactory;
}  // namespace peer
namespace pipeline {
class Payload;
namespace control {
class ControlPayloadInfo;
}  // namespace control
}  // namespace pipeline
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc
namespace sdk {
namespace api {
namespace kovra {
class ISdkContext;
}  // namespace kovra
namespace kovra {

class MediaStream;
class PayloadPipelineObserverManager;

// The application's handle on its captured camera and microphone. It owns the local media stream and ties the
// capture to it both ways: whenever the stream is stopped, by anyone, the sources are stopped; when every
// published track has reported the end of its stream, the stream is stopped, with the first reason an end
// carried. Changed options are applied to the running sources (ApplyOptions).
//
// Any thread may call it. The options lock guards the current options and the last-frame callback; calls of
// ApplyOptions are serialised, so one call's undo restores exactly the options it replaced. The end-of-stream
// lock guards the track count; the two are never held together, nor while a log line prints this object.
// End-of-stream reports and frame reports arrive on capture threads: nothing is thrown back into them.
class UserMediaStream : public tavrin::kovra::UserMediaStream,
                        public system::IPrintable,
                        public std::enable_shared_from_this<UserMediaStream> {
public:
    // Throws TavrinException without a media stream.
    static std::shared_ptr<UserMediaStream> CreateUserMediaStream(
        const std::shared_ptr<MediaStream>& mediaStream, const tavrin::kovra::UserMediaOptions& options,
        const std::shared_ptr<media::IMediaSource>& videoSource,
        const std::shared_ptr<media::IMediaSource>& audioSource,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const peer::MediaObjectFactory>& mediaObjectFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<media::IPayloadPipelineObserver>& payloadPipelineObserver,
        const std::shared_ptr<PayloadPipelineObserverManager>& payloadPipelineObserverManager,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const ISdkContext>& sdkContext);

    UserMediaStream(const UserMediaStream&) = delete;
    UserMediaStream& operator=(const UserMediaStream&) = delete;
    // Stops the media stream (with an empty reason) unless it was stopped before, and with it the sources.
    ~UserMediaStream() override;

    // 400 for a change that cannot be made while capturing or that a source has no control for, 500 when a
    // source refuses a setting; the current options then stay, or go back to, what they were.
    tavrin::common::RequestStatus ApplyOptions(const tavrin::kovra::UserMediaOptions& options) override;
    // A new stream over the local media stream on every call; each keeps this object alive.
    std::shared_ptr<tavrin::kovra::MediaStream> GetMediaStream() const override;
    void SetLastVideoFrameCapturedReceivedCallback(const LastVideoFrameCapturedReceivedCallback& callback) override;
    void SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
                               const FrameReadyForProcessingCallback& callback) override;
    void RequestLastVideoFrameCaptured() override;

    void Print(std::ostream* stream) const override;

private:
    UserMediaStream(const std::shared_ptr<MediaStream>& mediaStream, const tavrin::kovra::UserMediaOptions& options,
                    const std::shared_ptr<media::IMediaSource>& videoSource,
                    const std::shared_ptr<media::IMediaSource>& audioSource,
                    const std::shared_ptr<const peer::MediaObjectFactory>& mediaObjectFactory,
                    const std::shared_ptr<logging::Logger>& logger,
                    const std::shared_ptr<media::IPayloadPipelineObserver>& payloadPipelineObserver,
                    const std::shared_ptr<PayloadPipelineObserverManager>& payloadPipelineObserverManager,
                    const std::shared_ptr<const ISdkContext>& sdkContext);

    void Initialize();
    void OnMediaStreamStopped(const std::string& reason);
    void StopSource(const std::shared_ptr<media::IMediaSource>& source, const char* kind);
    void OnEndOfMediaStreamTrackReceived(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                         const pipeline::control::ControlPayloadInfo& info);
    void OnLastVideoFrameCapturedReceived(const std::shared_ptr<const pipeline::Payload>& payload);
    tavrin::common::RequestStatus ApplyAcceptedOptions(const tavrin::kovra::UserMediaOptions& options,
                                                       const tavrin::kovra::UserMediaOptions& previousOptions,
                                                       bool videoChanged, bool audioChanged);
    media::MediaStatus UpdateVideoSource(const std::shared_ptr<media::video::IVideoSourceControl>& control,
                                         const tavrin::kovra::UserMediaOptions& options,
                                         const tavrin::kovra::UserMediaOptions& previousOptions);

    const std::shared_ptr<MediaStream> mediaStream_;
    const std::shared_ptr<media::IMediaSource> videoSource_;
    const std::shared_ptr<media::IMediaSource> audioSource_;
    const std::shared_ptr<const peer::MediaObjectFactory> mediaObjectFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<media::IPayloadPipelineObserver> videoObserver_;
    const std::shared_ptr<PayloadPipelineObserverManager> observerManager_;
    const std::shared_ptr<const ISdkContext> sdkContext_;
    const std::unique_ptr<disposable::DisposableList> endOfStreamRegistrations_;
    tavrin::kovra::UserMediaOptions currentOptions_;
    mutable std::mutex optionsMutex_;
    std::mutex applyOptionsMutex_;
    std::unique_ptr<disposable::IDisposable> stopRegistration_;
    std::unique_ptr<disposable::IDisposable> lastFrameRegistration_;
    LastVideoFrameCapturedReceivedCallback lastFrameCallback_;
    std::mutex endOfStreamMutex_;
    uint64_t remainingTracks_;
    boost::optional<std::string> endReason_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
