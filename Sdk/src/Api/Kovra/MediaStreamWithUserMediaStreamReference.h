#pragma once

#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/MediaStream.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

class UserMediaStream;

// The local media stream the application holds: every operation goes to the user-media stream's own media
// stream, and the decorator keeps that user-media stream, and so the capture behind it, alive. The ended
// callback and renderers present this decorator, never the inner stream. No lock: nothing of it changes.
class MediaStreamWithUserMediaStreamReference
    : public tavrin::kovra::MediaStream,
      public ITransparentDecorator<tavrin::kovra::MediaStream>,
      public std::enable_shared_from_this<MediaStreamWithUserMediaStreamReference> {
public:
    MediaStreamWithUserMediaStreamReference(const std::shared_ptr<tavrin::kovra::MediaStream>& inner,
                                            const std::shared_ptr<UserMediaStream>& userMediaStream);

    void Stop(const std::string& reason) override;
    // Not called once this decorator is gone.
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

    std::shared_ptr<tavrin::kovra::MediaStream> GetInner() const override { return inner_; }

private:
    std::shared_ptr<tavrin::kovra::Renderer> WithReference(
        const std::shared_ptr<tavrin::kovra::Renderer>& renderer) const;

    const std::shared_ptr<tavrin::kovra::MediaStream> inner_;
    const std::shared_ptr<UserMediaStream> userMediaStream_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
