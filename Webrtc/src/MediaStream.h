#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Webrtc/IMediaStream.h"

#include <boost/functional/hash.hpp>
#include <boost/uuid/uuid.hpp>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {
namespace webrtc {

// A media stream over its own tracks, in the order they were added; a track is held once. Owned
// by a shared pointer.
class MediaStream : public IMediaStream, public std::enable_shared_from_this<MediaStream> {
public:
    MediaStream(const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
                const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory, boost::uuids::uuid id);

    void Print(std::ostream* stream) const override;
    boost::uuids::uuid GetId() const override { return id_; }
    boost::uuids::uuid GetLabel() const override { return id_; }
    Tracks GetAudioTracks() const override;
    Tracks GetVideoTracks() const override;
    Tracks GetApplicationTracks() const override;
    Tracks GetTracks() const override;
    std::shared_ptr<IMediaStreamTrack> GetTrackById(boost::uuids::uuid id) const override;
    void AddTrack(const std::shared_ptr<IMediaStreamTrack>& track) override;
    void RemoveTrack(const std::shared_ptr<IMediaStreamTrack>& track) override;
    std::shared_ptr<IMediaStream> Clone() const override;
    bool IsEnded() const override;
    void Stop() override;
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const EndedEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnAddTrackHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveTrackHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;

private:
    struct UuidHash {
        std::size_t operator()(const boost::uuids::uuid& id) const { return boost::hash_range(id.begin(), id.end()); }
    };

    Tracks GetTracksOfKind(protocol::sdp::SdpMediaValueType kind) const;
    // Caller holds the lock or the stream is not shared yet. A track already held is not filed again.
    bool AddTrackToAllContainers(const std::shared_ptr<IMediaStreamTrack>& track);
    void RegisterEndedListener(const std::shared_ptr<IMediaStreamTrack>& track);
    void HandleTrackEndedEvent(const std::shared_ptr<IMediaStreamTrack>& track);
    void SetEndedIfAllTracksHaveEnded(std::unique_lock<std::mutex>* lock);

    const std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::unique_ptr<disposable::DisposableList> registrations_;
    mutable std::mutex mutex_;
    const boost::uuids::uuid id_;
    std::unordered_map<boost::uuids::uuid, std::shared_ptr<IMediaStreamTrack>, UuidHash> tracksById_;
    Tracks tracks_;
    std::unordered_set<std::shared_ptr<IMediaStreamTrack>> endedTracks_;
    bool isEnded_ = false;
    const std::shared_ptr<EndedEventHandler> onEnded_;
    const std::shared_ptr<TrackEventHandler> onAddTrack_;
    const std::shared_ptr<TrackEventHandler> onRemoveTrack_;
};

}  // namespace webrtc
}  // namespace tavrin
