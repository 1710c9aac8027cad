#include "Api/Kovra/MediaStreamWithUserMediaStreamReference.h"

#include "Api/Kovra/RendererWithMediaStreamReference.h"
#include "Api/Kovra/UserMediaStream.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

MediaStreamWithUserMediaStreamReference::MediaStreamWithUserMediaStreamReference(
    const std::shared_ptr<tavrin::kovra::MediaStream>& inner, const std::shared_ptr<UserMediaStream>& userMediaStream)
    : inner_(inner), userMediaStream_(userMediaStream) {}

void MediaStreamWithUserMediaStreamReference::Stop(const std::string& reason) {
    inner_->Stop(reason);
}

void MediaStreamWithUserMediaStreamReference::SetStreamEndedCallback(const StreamEndedCallback& callback) {
    const std::weak_ptr<MediaStreamWithUserMediaStreamReference> weakSelf = shared_from_this();
    inner_->SetStreamEndedCallback([weakSelf, callback](const std::shared_ptr<tavrin::kovra::MediaStream>&,
                                                        tavrin::kovra::StreamEndedReason reason,
                                                        const std::string& description) {
        const auto self = weakSelf.lock();
        if (!self || !callback) {
            return;
        }
        callback(self, reason, description);
    });
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStreamWithUserMediaStreamReference::CreateRenderer() const {
    return WithReference(inner_->CreateRenderer());
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStreamWithUserMediaStreamReference::CreateRenderer(
    const tavrin::kovra::RendererOptions& options) const {
    return WithReference(inner_->CreateRenderer(options));
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStreamWithUserMediaStreamReference::WithReference(
    const std::shared_ptr<tavrin::kovra::Renderer>& renderer) const {
    return std::make_shared<RendererWithMediaStreamReference>(renderer, shared_from_this());
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> MediaStreamWithUserMediaStreamReference::GetAudioTracks()
    const {
    return inner_->GetAudioTracks();
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> MediaStreamWithUserMediaStreamReference::GetVideoTracks()
    const {
    return inner_->GetVideoTracks();
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> MediaStreamWithUserMediaStreamReference::GetTracks()
    const {
    return inner_->GetTracks();
}

tavrin::kovra::StreamEndedState MediaStreamWithUserMediaStreamReference::HasEnded() const {
    return inner_->HasEnded();
}

std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>>
MediaStreamWithUserMediaStreamReference::GetObservableEndedInfo() const {
    return inner_->GetObservableEndedInfo();
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
