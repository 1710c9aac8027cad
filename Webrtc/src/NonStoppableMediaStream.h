#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Webrtc/IMediaStream.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Forwards everything to the inner stream except Stop, which does nothing; the inner stream's
// events are raised again with the wrapper as the stream. Keeps the inner stream alive, not the
// other way round.
class NonStoppableMediaStream final : public IMediaStream,
                                      public std::enable_shared_from_this<NonStoppableMediaStream> {
public:
    static std::shared_ptr<NonStoppableMediaStream> CreateNonStoppableMediaStream(
        const std::shared_ptr<IMediaStream>& stream,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    NonStoppableMediaStream(const std::shared_ptr<IMediaStream>& stream,
                            const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                            const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);
    ~NonStoppableMediaStream() override;

    void Print(std::ostream* stream) const override;
    boost::uuids::uuid GetId() const override { return stream_->GetId(); }
    boost::uuids::uuid GetLabel() const override { return stream_->GetLabel(); }
    Tracks GetAudioTracks() const override { return stream_->GetAudioTracks(); }
    Tracks GetVideoTracks() const override { return stream_->GetVideoTracks(); }
    Tracks GetApplicationTracks() const override { return stream_->GetApplicationTracks(); }
    Tracks GetTracks() const override { return stream_->GetTracks(); }
    std::shared_ptr<IMediaStreamTrack> GetTrackById(boost::uuids::uuid id) const override {
        return stream_->GetTrackById(id);
    }
    void AddTrack(const std::shared_ptr<IMediaStreamTrack>& track) override { stream_->AddTrack(track); }
    void RemoveTrack(const std::shared_ptr<IMediaStreamTrack>& track) override { stream_->RemoveTrack(track); }
    std::shared_ptr<IMediaStream> Clone() const override;
    bool IsEnded() const override { return stream_->IsEnded(); }
    void Stop() override {}
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const EndedEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnAddTrackHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveTrackHandler(
        const TrackEventHandler::InternalDelegateType& listener) override;

private:
    void Initialize();
    void OnMediaStreamEnded(const std::shared_ptr<IMediaStream>& stream);
    void OnAddTrack(const std::shared_ptr<IMediaStream>& stream, const std::shared_ptr<IMediaStreamTrack>& track);
    void OnRemoveTrack(const std::shared_ptr<IMediaStream>& stream, const std::shared_ptr<IMediaStreamTrack>& track);

    const std::shared_ptr<IMediaStream> stream_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::unique_ptr<disposable::DisposableList> registrations_;
    const std::shared_ptr<EndedEventHandler> onEnded_;
    const std::shared_ptr<TrackEventHandler> onAddTrack_;
    const std::shared_ptr<TrackEventHandler> onRemoveTrack_;
};

}  // namespace webrtc
}  // namespace tavrin
