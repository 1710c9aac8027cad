#include "NonStoppableMediaStream.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

std::shared_ptr<NonStoppableMediaStream> NonStoppableMediaStream::CreateNonStoppableMediaStream(
    const std::shared_ptr<IMediaStream>& stream,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory) {
    auto wrapper = std::make_shared<NonStoppableMediaStream>(stream, eventHandlerFactory, disposableFactory);
    wrapper->Initialize();
    return wrapper;
}

NonStoppableMediaStream::NonStoppableMediaStream(
    const std::shared_ptr<IMediaStream>& stream,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : stream_(stream),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory),
      registrations_(std::make_unique<disposable::DisposableList>()),
      onEnded_(eventHandlerFactory->CreateEventHandler<EndedEventHandler>()),
      onAddTrack_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()),
      onRemoveTrack_(eventHandlerFactory->CreateEventHandler<TrackEventHandler>()) {
    TAVRIN_CHECK(stream_ != nullptr, "A non-stoppable media stream needs a stream to wrap");
}

NonStoppableMediaStream::~NonStoppableMediaStream() {
    // The registrations on the inner stream go first: it may outlive the wrapper.
    registrations_->Dispose();
}

void NonStoppableMediaStream::Initialize() {
    const std::weak_ptr<NonStoppableMediaStream> self = shared_from_this();
    registrations_->AddDisposable(stream_->RegisterOnEndedHandler(
        EndedEventHandler::CreateEventListener(&NonStoppableMediaStream::OnMediaStreamEnded, self)));
    registrations_->AddDisposable(stream_->RegisterOnAddTrackHandler(
        TrackEventHandler::CreateEventListener(&NonStoppableMediaStream::OnAddTrack, self)));
    registrations_->AddDisposable(stream_->RegisterOnRemoveTrackHandler(
        TrackEventHandler::CreateEventListener(&NonStoppableMediaStream::OnRemoveTrack, self)));
}

void NonStoppableMediaStream::Print(std::ostream* stream) const {
    *stream << "NonStoppableMediaStream[";
    stream_->Print(stream);
    *stream << "]";
}

std::shared_ptr<IMediaStream> NonStoppableMediaStream::Clone() const {
    return CreateNonStoppableMediaStream(stream_->Clone(), eventHandlerFactory_, disposableFactory_);
}

std::unique_ptr<disposable::IDisposable> NonStoppableMediaStream::RegisterOnEndedHandler(
    const EndedEventHandler::InternalDelegateType& listener) {
    return onEnded_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> NonStoppableMediaStream::RegisterOnAddTrackHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onAddTrack_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> NonStoppableMediaStream::RegisterOnRemoveTrackHandler(
    const TrackEventHandler::InternalDelegateType& listener) {
    return onRemoveTrack_->AddListener(listener, "");
}

void NonStoppableMediaStream::OnMediaStreamEnded(const std::shared_ptr<IMediaStream>& /*stream*/) {
    onEnded_->Trigger(shared_from_this());
}

void NonStoppableMediaStream::OnAddTrack(const std::shared_ptr<IMediaStream>& /*stream*/,
                                         const std::shared_ptr<IMediaStreamTrack>& track) {
    onAddTrack_->Trigger(shared_from_this(), track);
}

void NonStoppableMediaStream::OnRemoveTrack(const std::shared_ptr<IMediaStream>& /*stream*/,
                                            const std::shared_ptr<IMediaStreamTrack>& track) {
    onRemoveTrack_->Trigger(shared_from_this(), track);
}

}  // namespace webrtc
}  // namespace tavrin
