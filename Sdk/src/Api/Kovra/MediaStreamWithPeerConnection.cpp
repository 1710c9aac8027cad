#include "Api/Kovra/MediaStreamWithPeerConnection.h"

#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/RendererWithMediaStreamReference.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IFuture.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Sdk/Api/Common/NullObservableProperty.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IStream.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::MediaStreamEndedInfo;
using tavrin::kovra::StreamEndedState;
using TrackList = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

MediaStreamWithPeerConnection::MediaStreamWithPeerConnection(
    std::shared_ptr<webrtc::IRtcPeerConnection> peerConnection,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : stopEvent_(eventHandlerFactory->CreateEventHandler<StopEventHandler>()),
      peerConnection_(std::move(peerConnection)) {}

MediaStreamWithPeerConnection::~MediaStreamWithPeerConnection() {
    // The stopped listener goes before the stream it listens to.
    disposables_.Dispose();
}

void MediaStreamWithPeerConnection::Adopt(const std::shared_ptr<tavrin::sdk::api::kovra::MediaStream>& stream) {
    {
        std::lock_guard<std::mutex> lock(streamMutex_);
        // Refused without replacing the first: the stop listener stays on the stream this object forwards to.
        TAVRIN_CHECK(!stream_, "Programming error: Calling Adopt more than once");
        stream_ = stream;
    }
    const std::weak_ptr<MediaStreamWithPeerConnection> weakSelf = shared_from_this();
    disposables_.AddDisposable(stream->RegisterOnStoppedHandler(
        [weakSelf](const std::shared_ptr<tavrin::sdk::api::kovra::MediaStream>&, const std::string& reason) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnMediaStreamStopped(reason);
            return true;
        }));
}

std::shared_ptr<tavrin::sdk::api::kovra::MediaStream> MediaStreamWithPeerConnection::LoadStream() const {
    std::lock_guard<std::mutex> lock(streamMutex_);
    return stream_;
}

void MediaStreamWithPeerConnection::OnMediaStreamStopped(const std::string& reason) {
    stopEvent_->Trigger(shared_from_this(), reason);
    EnsureCleanup();
}

void MediaStreamWithPeerConnection::Stop(const std::string& reason) {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call Stop before adopting a media stream");
        return;
    }
    stream->Stop(reason);
}

void MediaStreamWithPeerConnection::SetStreamEndedCallback(const StreamEndedCallback& callback) {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call SetStreamEndedCallback before adopting a media stream");
        return;
    }
    const std::weak_ptr<MediaStreamWithPeerConnection> weakSelf = shared_from_this();
    stream->SetStreamEndedCallback([weakSelf, callback](const std::shared_ptr<tavrin::kovra::MediaStream>&,
                                                        tavrin::kovra::StreamEndedReason reason,
                                                        const std::string& description) {
        const auto self = weakSelf.lock();
        if (self && callback) {
            callback(self, reason, description);
        }
    });
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStreamWithPeerConnection::WrapRenderer(
    const std::shared_ptr<tavrin::kovra::Renderer>& renderer) const {
    return std::make_shared<RendererWithMediaStreamReference>(renderer, shared_from_this());
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStreamWithPeerConnection::CreateRenderer() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call CreateRenderer before adopting a media stream");
        return nullptr;
    }
    return WrapRenderer(stream->CreateRenderer());
}

std::shared_ptr<tavrin::kovra::Renderer> MediaStreamWithPeerConnection::CreateRenderer(
    const tavrin::kovra::RendererOptions& options) const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call CreateRenderer before adopting a media stream");
        return nullptr;
    }
    return WrapRenderer(stream->CreateRenderer(options));
}

TrackList MediaStreamWithPeerConnection::GetAudioTracks() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call GetAudioTracks before adopting a media stream");
        return TrackList();
    }
    return stream->GetAudioTracks();
}

TrackList MediaStreamWithPeerConnection::GetVideoTracks() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call GetVideoTracks before adopting a media stream");
        return TrackList();
    }
    return stream->GetVideoTracks();
}

TrackList MediaStreamWithPeerConnection::GetTracks() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call GetTracks before adopting a media stream");
        return TrackList();
    }
    return stream->GetTracks();
}

StreamEndedState MediaStreamWithPeerConnection::HasEnded() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call HasEnded before adopting a media stream");
        return StreamEndedState::EndedByPlatform;
    }
    return stream->HasEnded();
}

std::shared_ptr<tavrin::common::Observable<MediaStreamEndedInfo>>
MediaStreamWithPeerConnection::GetObservableEndedInfo() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call GetObservableEndedInfo before adopting a media stream");
        return std::make_shared<api::common::internal::NullObservableProperty<MediaStreamEndedInfo>>();
    }
    return stream->GetObservableEndedInfo();
}

void MediaStreamWithPeerConnection::End(const std::string& reason) {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call End before adopting a media stream");
        return;
    }
    stream->End(reason);
}

std::shared_ptr<tavrin::kovra::MediaStream> MediaStreamWithPeerConnection::GetInner() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call GetInner before adopting a media stream");
    }
    return stream;
}

std::unique_ptr<disposable::IDisposable> MediaStreamWithPeerConnection::RegisterStopEventHandler(
    const StopEventHandler::InternalDelegateType& delegate) {
    return stopEvent_->AddListener(delegate, std::string());
}

void MediaStreamWithPeerConnection::AddDisposable(std::unique_ptr<disposable::IDisposable>&& disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

std::shared_ptr<threading::IFuture<void>> MediaStreamWithPeerConnection::EnsureCleanup() {
    if (cleanupStarted_.exchange(true)) {
        std::unique_lock<std::mutex> lock(cleanupMutex_);
        cleanupCondition_.wait(lock, [this] { return cleanupDone_; });
        return cleanupResult_;
    }
    std::shared_ptr<webrtc::IRtcPeerConnection> peerConnection;
    {
        std::lock_guard<std::mutex> lock(peerConnectionMutex_);
        peerConnection = std::move(peerConnection_);
    }
    std::shared_ptr<threading::IFuture<void>> result;
    if (!peerConnection) {
        TAVRIN_DEBUG_ASSERT(false, "Programming error: Calling EnsureCleanup without a valid peer connection object");
    } else {
        // The guard completes whatever the connection does, so no later caller waits for ever.
        try {
            result = peerConnection->Cleanup();
        } catch (const std::exception& exception) {
            TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Error)
                << "Peer connection clean-up failed [" << exception.what() << "]";
        }
    }
    peerConnection.reset();
    {
        std::lock_guard<std::mutex> lock(cleanupMutex_);
        cleanupResult_ = result;
        cleanupDone_ = true;
    }
    cleanupCondition_.notify_all();
    return result;
}

boost::optional<std::shared_ptr<webrtc::IMediaStream>> MediaStreamWithPeerConnection::TryGetWebRtcMediaStream() const {
    const auto stream = LoadStream();
    if (!stream) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to call TryGetMediaStream before adopting a media stream");
        return boost::none;
    }
    const std::shared_ptr<tavrin::kovra::MediaStream> innermost =
        TransparentDecoratorHelper::Unwrap(std::shared_ptr<tavrin::kovra::MediaStream>(stream));
    const auto* own = dynamic_cast<const tavrin::sdk::api::kovra::MediaStream*>(innermost.get());
    if (own == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Invalid media stream [" << innermost << "]");
        return boost::none;
    }
    auto webrtcStream = own->GetWebrtcMediaStream();
    if (!webrtcStream) {
        return boost::none;
    }
    return webrtcStream;
}

bool MediaStreamWithPeerConnection::EndStreamWhenBackgroundingWithoutAudioPermissions() const {
    const auto webrtcStream = TryGetWebRtcMediaStream();
    if (!webrtcStream) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Attempting to call EndStreamWhenBackgroundingWithoutAudioPermissions without a valid "
                            "WebRTC media stream");
        return true;
    }
    for (const auto& track : (*webrtcStream)->GetTracks()) {
        const auto stream = track->GetIStream();
        const auto sdp = stream ? stream->GetSdp() : nullptr;
        if (!sdp) {
            continue;
        }
        for (const auto& media : sdp->GetSdpMedias()) {
            if (!tavrin::protocol::sdp::SdpAccessHelper::GetPayloadTypeToMediaProtocol(media).empty()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
