#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Webrtc/IMediaStreamTrack.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace webrtc {

// The track over one stream whose description holds exactly one media section. Always owned by
// a shared pointer; made only through CreateMediaStreamTrack.
class MediaStreamTrack : public IMediaStreamTrack, public std::enable_shared_from_this<MediaStreamTrack> {
public:
    // Throws TavrinException when the stream's description does not hold exactly one section.
    static std::shared_ptr<MediaStreamTrack> CreateMediaStreamTrack(
        const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory, boost::uuids::uuid id,
        const std::shared_ptr<IStream>& stream);

    MediaStreamTrack(const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
                     const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                     boost::uuids::uuid id, const std::shared_ptr<IStream>& stream);

    void Initialize();

    void Print(std::ostream* stream) const override;
    protocol::sdp::SdpMediaValueType GetKind() const override;
    boost::uuids::uuid GetId() const override { return id_; }
    const boost::optional<std::string>& GetLabel() const override { return label_; }
    bool IsEnabled() const override { return isEnabled_.load(); }
    void SetEnabled(bool enabled) override;
    bool IsMuted() const override;
    std::unique_ptr<disposable::IDisposable> RegisterOnMuteHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnUnMuteHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;
    MediaStreamTrackReadyState GetReadyState() const override { return readyState_.load(); }
    std::unique_ptr<disposable::IDisposable> RegisterOnStartedHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;
    std::shared_ptr<IMediaStreamTrack> Clone() const override;
    void Stop() override;
    std::shared_ptr<IStream> GetIStream() const override { return stream_; }

private:
    void ProcessStreamMuteStateChange(const StreamMuteState& state);

    const std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const boost::uuids::uuid id_;
    std::atomic<bool> isEnabled_{true};
    const std::shared_ptr<TrackEventHandler> onMute_;
    const std::shared_ptr<TrackEventHandler> onUnMute_;
    std::atomic<MediaStreamTrackReadyState> readyState_{MediaStreamTrackReadyState::kLive};
    const std::shared_ptr<TrackEventHandler> onStarted_;
    const std::shared_ptr<TrackEventHandler> onEnded_;
    const std::shared_ptr<IStream> stream_;
    boost::optional<std::string> label_;
    std::unique_ptr<disposable::IDisposable> muteStateRegistration_;
};

}  // namespace webrtc
}  // namespace tavrin
