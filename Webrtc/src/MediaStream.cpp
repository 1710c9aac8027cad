#include "MediaStream.h"

#include "Common/System/Checks.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {

using protocol::sdp::SdpMediaValueType;

namespace {

std::string Printed(const std::shared_ptr<IMediaStreamTrack>& track) {
    std::ostringstream stream;
    track->Print(&stream);
    return stream.str();
}

}  // namespace

MediaStream::MediaStream(const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
                         const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                         const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                         boost::uuids::uuid id)
    : uuidGenerator_(uuidGenerator),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory),
      registrations_(std::make_unique<disposable::DisposableList>()),
      id_(id),
      onEnded_(eventHandlerFactory->CreateEventHandler<EndedEventHandler>()),
      onAddTrack_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()),
      onRemoveTrack_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()) {}

void MediaStream::Print(std::ostream* stream) const {
    const Tracks tracks = GetTracks();
    *stream << "MediaStream[";
    bool first = true;
    for (const auto& track : tracks) {
        if (!first) {
            *stream << ", ";
        }
        first = false;
        track->Print(stream);
    }
    *stream << "]";
}

MediaStream::Tracks MediaStream::GetTracksOfKind(SdpMediaValueType kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Tracks result;
    result.reserve(tracks_.size());
    for (const auto& track : tracks_) {
        if (track->GetKind() == kind) {
            result.push_back(track);
        }
    }
    return result;
}

MediaStream::Tracks MediaStream::GetAudioTracks() const {
    return GetTracksOfKind(SdpMediaValueType::kAudio);
}

MediaStream::Tracks MediaStream::GetVideoTracks() const {
    return GetTracksOfKind(SdpMediaValueType::kVideo);
}

MediaStream::Tracks MediaStream::GetApplicationTracks() const {
    return GetTracksOfKind(SdpMediaValueType::kApplication);
}

MediaStream::Tracks MediaStream::GetTracks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tracks_;
}

std::shared_ptr<IMediaStreamTrack> MediaStream::GetTrackById(boost::uuids::uuid id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = tracksById_.find(id);
    return found == tracksById_.end() ? nullptr : found->second;
}

void MediaStream::AddTrack(const std::shared_ptr<IMediaStreamTrack>& track) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (isEnded_) {
            lock.unlock();
            TAVRIN_CHECK_FORMAT(false, "[%s] was added to an ended stream with label [%s].", Printed(track).c_str(),
                                boost::uuids::to_string(id_).c_str());
        }
        if (!AddTrackToAllContainers(track)) {
            return;
        }
        RegisterEndedListener(track);
    }
    onAddTrack_->Trigger(shared_from_this(), track);
}

void MediaStream::RemoveTrack(const std::shared_ptr<IMediaStreamTrack>& track) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (isEnded_) {
            lock.unlock();
            TAVRIN_CHECK_FORMAT(false, "[%s] was attempted to be removed from an ended stream with label [%s].",
                                Printed(track).c_str(), boost::uuids::to_string(id_).c_str());
        }
        tracksById_.erase(track->GetId());
        tracks_.erase(std::remove(tracks_.begin(), tracks_.end(), track), tracks_.end());
        endedTracks_.erase(track);
    }
    onRemoveTrack_->Trigger(shared_from_this(), track);
}

std::shared_ptr<IMediaStream> MediaStream::Clone() const {
    Tracks clones;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clones.reserve(tracks_.size());
        for (const auto& track : tracks_) {
            clones.push_back(track->Clone());
        }
    }
    const auto newId = boost::uuids::string_generator()(uuidGenerator_->GenerateRandomNumberAsString());
    auto clone = std::make_shared<MediaStream>(uuidGenerator_, eventHandlerFactory_, disposableFactory_, newId);
    for (const auto& track : clones) {
        clone->AddTrackToAllContainers(track);
    }
    clone->isEnded_ = !clone->tracks_.empty() && clone->endedTracks_.size() == clone->tracks_.size();
    for (const auto& track : clone->tracks_) {
        clone->RegisterEndedListener(track);
    }
    return clone;
}

bool MediaStream::IsEnded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return isEnded_;
}

void MediaStream::Stop() {
    Tracks tracks;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        SetEndedIfAllTracksHaveEnded(&lock);
        tracks = tracks_;
    }
    for (const auto& track : tracks) {
        track->Stop();
    }
}

std::unique_ptr<disposable::IDisposable> MediaStream::RegisterOnEndedHandler(
    const EndedEventHandler::InternalDelegateType& listener) {
    return onEnded_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> MediaStream::RegisterOnAddTrackHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onAddTrack_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> MediaStream::RegisterOnRemoveTrackHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onRemoveTrack_->AddListener(listener, "");
}

bool MediaStream::AddTrackToAllContainers(const std::shared_ptr<IMediaStreamTrack>& track) {
    if (std::find(tracks_.begin(), tracks_.end(), track) != tracks_.end()) {
        return false;
    }
    tracksById_[track->GetId()] = track;
    tracks_.push_back(track);
    if (track->GetReadyState() == MediaStreamTrackReadyState::kEnded) {
        endedTracks_.insert(track);
    }
    return true;
}

void MediaStream::RegisterEndedListener(const std::shared_ptr<IMediaStreamTrack>& track) {
    registrations_->AddDisposable(
        track->RegisterOnEndedHandler(IMediaStreamTrack::TrackEventHandler::CreateEventListener(
            &MediaStream::HandleTrackEndedEvent, std::weak_ptr<MediaStream>(shared_from_this()))));
}

void MediaStream::HandleTrackEndedEvent(const std::shared_ptr<IMediaStreamTrack>& track) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A track removed before it ended no longer counts towards the end.
    if (std::find(tracks_.begin(), tracks_.end(), track) == tracks_.end()) {
        return;
    }
    endedTracks_.insert(track);
    SetEndedIfAllTracksHaveEnded(&lock);
}

void MediaStream::SetEndedIfAllTracksHaveEnded(std::unique_lock<std::mutex>* lock) {
    if (isEnded_ || endedTracks_.size() != tracks_.size()) {
        return;
    }
    isEnded_ = true;
    lock->unlock();
    struct Relock {
        std::unique_lock<std::mutex>* lock;
        ~Relock() { lock->lock(); }
    } relock{lock};
    onEnded_->Trigger(shared_from_this());
}

}  // namespace webrtc
}  // namespace tavrin
