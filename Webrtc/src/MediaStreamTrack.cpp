#include "MediaStreamTrack.h"

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpSsrcAttributeValueType.h"
#include "Webrtc/IStreamSubscription.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <ostream>
#include <utility>

namespace tavrin {
namespace webrtc {

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpSsrcAttributeValueType;

std::shared_ptr<MediaStreamTrack> MediaStreamTrack::CreateMediaStreamTrack(
    const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory, boost::uuids::uuid id,
    const std::shared_ptr<IStream>& stream) {
    auto track = std::make_shared<MediaStreamTrack>(uuidGenerator, eventHandlerFactory, id, stream);
    track->Initialize();
    return track;
}

MediaStreamTrack::MediaStreamTrack(const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
                                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                   boost::uuids::uuid id, const std::shared_ptr<IStream>& stream)
    : uuidGenerator_(uuidGenerator),
      eventHandlerFactory_(eventHandlerFactory),
      id_(id),
      onMute_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()),
      onUnMute_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()),
      onStarted_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()),
      onEnded_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()),
      stream_(stream) {
    const auto sdp = stream_->GetSdp();
    TAVRIN_CHECK_FORMAT(sdp && sdp->GetSdpMedias().size() == 1, "Must have exactly one media track");
    const auto& media = sdp->GetSdpMedias().front();
    std::string label;
    if (SdpAccessHelper::TryGetSsrcAttribute(media, SdpSsrcAttributeValueType::kLabel, &label) ||
        SdpAccessHelper::TryGetSsrcAttribute(media, SdpSsrcAttributeValueType::kCname, &label)) {
        label_ = std::move(label);
    }
}

void MediaStreamTrack::Initialize() {
    auto listener = event::EventHandler<const StreamMuteState&>::CreateEventListener(
        &MediaStreamTrack::ProcessStreamMuteStateChange, std::weak_ptr<MediaStreamTrack>(shared_from_this()));
    muteStateRegistration_ = stream_->RegisterStreamMuteStateObserver(listener);
}

void MediaStreamTrack::Print(std::ostream* os) const {
    *os << "MediaStreamTrack[Id=" << boost::uuids::to_string(id_) << ", Label=" << (label_ ? *label_ : "N/A")
        << ", Stream=";
    stream_->Print(os);
    if (os->iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex) == 1) {
        *os << ", Sdp=";
        const auto sdp = stream_->GetSdp();
        if (sdp) {
            sdp->Print(os);
        }
    }
    *os << "]";
}

protocol::sdp::SdpMediaValueType MediaStreamTrack::GetKind() const {
    const auto sdp = stream_->GetSdp();
    if (!sdp || sdp->GetSdpMedias().empty()) {
        return protocol::sdp::SdpMediaValueType::kUnknown;
    }
    return sdp->GetSdpMedias().front()->GetMediaLineValue()->GetMediaType();
}

void MediaStreamTrack::SetEnabled(bool enabled) {
    if (isEnabled_.exchange(enabled) == enabled) {
        return;
    }
    stream_->SetMuteState(enabled ? StreamMuteState::kUnmuted : StreamMuteState::kMuted);
}

bool MediaStreamTrack::IsMuted() const {
    return stream_->GetMuteState() == StreamMuteState::kMuted;
}

std::unique_ptr<disposable::IDisposable> MediaStreamTrack::RegisterOnMuteHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onMute_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> MediaStreamTrack::RegisterOnUnMuteHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onUnMute_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> MediaStreamTrack::RegisterOnStartedHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onStarted_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> MediaStreamTrack::RegisterOnEndedHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onEnded_->AddListener(listener, "");
}

std::shared_ptr<IMediaStreamTrack> MediaStreamTrack::Clone() const {
    const auto newId = boost::uuids::string_generator()(uuidGenerator_->GenerateRandomNumberAsString());
    auto subscription = stream_->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    return CreateMediaStreamTrack(uuidGenerator_, eventHandlerFactory_, newId, subscription);
}

void MediaStreamTrack::Stop() {
    if (readyState_.exchange(MediaStreamTrackReadyState::kEnded) != MediaStreamTrackReadyState::kEnded) {
        onEnded_->Trigger(shared_from_this());
    }
    stream_->Close();
}

void MediaStreamTrack::ProcessStreamMuteStateChange(const StreamMuteState& state) {
    switch (state) {
        case StreamMuteState::kMuted:
            onMute_->Trigger(shared_from_this());
            break;
        case StreamMuteState::kUnmuted:
            onUnMute_->Trigger(shared_from_this());
            break;
        default:
            break;
    }
}

}  // namespace webrtc
}  // namespace tavrin
