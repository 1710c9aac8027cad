#pragma once

#include "Api/Kovra/IActiveSubscriber.h"

#include "Common/Disposable/DisposableList.h"
#include "Sdk/Api/ITransparentDecorator.h"

#include <boost/optional.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace webrtc {
class IMediaStream;
class IRtcPeerConnection;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace kovra {

class MediaStream;

// The subscribed stream the application holds: it owns the subscription's peer connection until the stream is
// stopped or the session closes its streams, and forwards to the SDK's media stream once that has been adopted.
// The stream-ended callback and every renderer it makes receive this object, so the connection lives as long as
// the application holds the stream or a renderer of it. Before adoption every operation gives a neutral answer
// and a log-only check. Nothing here changes thread; no lock is held while calling out.
class MediaStreamWithPeerConnection : public IActiveSubscriber,
                                      public ITransparentDecorator<tavrin::kovra::MediaStream>,
                                      public std::enable_shared_from_this<MediaStreamWithPeerConnection> {
public:
    MediaStreamWithPeerConnection(std::shared_ptr<webrtc::IRtcPeerConnection> peerConnection,
                                  const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    MediaStreamWithPeerConnection(const MediaStreamWithPeerConnection&) = delete;
    MediaStreamWithPeerConnection& operator=(const MediaStreamWithPeerConnection&) = delete;
    ~MediaStreamWithPeerConnection() override;

    // Once only: a second call throws TavrinException and leaves the first stream in place.
    void Adopt(const std::shared_ptr<tavrin::sdk::api::kovra::MediaStream>& stream);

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

    void End(const std::string& reason) override;
    std::unique_ptr<disposable::IDisposable> RegisterStopEventHandler(
        const StopEventHandler::InternalDelegateType& delegate) override;
    std::shared_ptr<threading::IFuture<void>> EnsureCleanup() override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable>&& disposable) override;
    bool EndStreamWhenBackgroundingWithoutAudioPermissions() const override;

    std::shared_ptr<tavrin::kovra::MediaStream> GetInner() const override;

private:
    std::shared_ptr<tavrin::sdk::api::kovra::MediaStream> LoadStream() const;
    void OnMediaStreamStopped(const std::string& reason);
    boost::optional<std::shared_ptr<webrtc::IMediaStream>> TryGetWebRtcMediaStream() const;
    std::shared_ptr<tavrin::kovra::Renderer> WrapRenderer(
        const std::shared_ptr<tavrin::kovra::Renderer>& renderer) const;

    disposable::DisposableList disposables_;
    const std::shared_ptr<StopEventHandler> stopEvent_;

    mutable std::mutex peerConnectionMutex_;
    std::shared_ptr<webrtc::IRtcPeerConnection> peerConnection_;
    mutable std::mutex streamMutex_;
    std::shared_ptr<tavrin::sdk::api::kovra::MediaStream> stream_;

    std::shared_ptr<threading::IFuture<void>> cleanupResult_;
    std::atomic<bool> cleanupStarted_{false};
    bool cleanupDone_ = false;
    std::mutex cleanupMutex_;
    std::condition_variable cleanupCondition_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
