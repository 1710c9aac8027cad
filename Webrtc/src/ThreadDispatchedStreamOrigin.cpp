/*
 * Wraps another stream origin so that most publishing calls into it, and the events coming out of
 * it, run as work on one dispatcher. Outgoing calls are copied into a closure, queued through
 * Dispatch and then forwarded to the wrapped origin. Incoming events take the opposite path:
 * Initialize listens on the wrapped origin, the Handle methods queue each event, and the queued
 * work triggers this object's own handlers, where outside listeners are attached. Objects must be
 * owned by a shared_ptr and initialized before use, which the static creation method takes care
 * of. Closing, printing and two of the publishing calls bypass the queue.
 */
#include "ThreadDispatchedStreamOrigin.h"

#include "Common/System/Checks.h"
#include "DroppingDispatch.h"
#include "GuardedListenerRegistration.h"

namespace tavrin {
namespace webrtc {

namespace {

// The event signature is const T&, so T is the bare payload type. Initialize and the Register
// methods must use the same T for a given handler, or the listener types no longer match.
template <typename T>
std::shared_ptr<event::EventHandler<const T&>> MakeHandler(const event::EventHandlerFactory& factory) {
    return factory.CreateEventHandler<event::EventHandler<const T&>>();
}

}  // namespace

// Creation takes two steps because the listeners need a weak pointer to the finished object, and
// shared_from_this has no owner to refer to while the constructor is still running.
std::shared_ptr<ThreadDispatchedStreamOrigin> ThreadDispatchedStreamOrigin::CreateThreadDispatchedStreamOrigin(
    const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory, const std::shared_ptr<IStreamOrigin>& origin,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/) {
    auto decorator =
        std::make_shared<ThreadDispatchedStreamOrigin>(subscriptionFactory, origin, dispatcher, eventHandlerFactory);
    // Without this call the object could still forward publishes, but no event from the wrapped
    // origin would reach its handlers.
    decorator->Initialize();
    return decorator;
}

// Builds the handlers but does not listen to the origin yet. The event handler factory is
// dereferenced here for each handler and so must not be null; it is used during construction and
// not stored.
ThreadDispatchedStreamOrigin::ThreadDispatchedStreamOrigin(
    const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory, const std::shared_ptr<IStreamOrigin>& origin,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : subscriptionFactory_(subscriptionFactory),
      origin_(origin),
      dispatcher_(dispatcher),
      bitRateOverrideHandler_(MakeHandler<protocol::bitrate::BitRateOverride>(*eventHandlerFactory)),
      keyFrameRequestHandler_(MakeHandler<protocol::rtcp::KeyFrameRequest>(*eventHandlerFactory)),
      muteStateHandler_(MakeHandler<StreamMuteState>(*eventHandlerFactory)),
      nackHandler_(MakeHandler<protocol::rtp::Nack>(*eventHandlerFactory)),
      newFrameHandler_(MakeHandler<protocol::rtp::NewFrame>(*eventHandlerFactory)),
      senderReportHandler_(
          MakeHandler<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>(*eventHandlerFactory)),
      receiverReportHandler_(MakeHandler<protocol::rtcp::ReceiverReport>(*eventHandlerFactory)),
      tmmbnHandler_(
          MakeHandler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>(*eventHandlerFactory)),
      stateHandler_(MakeHandler<StreamStateType>(*eventHandlerFactory)),
      dataStateHandler_(MakeHandler<StreamDataState>(*eventHandlerFactory)),
      tmmbrHandler_(MakeHandler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>(*eventHandlerFactory)),
      disposables_(std::make_unique<disposable::DisposableList>()) {}

// Queued work holds a strong reference, so the destructor cannot run while such a closure exists.
// It may therefore run on whichever thread releases the last closure. After Close this is a second
// Dispose on the same list, so the list has to accept repeated calls.
ThreadDispatchedStreamOrigin::~ThreadDispatchedStreamOrigin() {
    // The registrations on the wrapped origin end before the handlers they feed go.
    disposables_->Dispose();
}

// Connects each handler member to the matching event of the wrapped origin, eleven in all. A new
// event type needs a handler, a registration here, a Handle method and a Register method; leaving
// one out breaks the chain from origin to listener. Calling this twice would register everything
// twice and deliver each event two times.
void ThreadDispatchedStreamOrigin::Initialize() {
    using Self = ThreadDispatchedStreamOrigin;
    // This object owns origin_, and the origin holds the listeners, so a strong pointer in them
    // would form a cycle that keeps both alive. Once the last owner is gone the weak pointer is
    // expired and can no longer yield a reference to an object under destruction.
    const std::weak_ptr<Self> weak = shared_from_this();
    // Moves ownership of the registration into disposables_, which ties its lifetime to Close or
    // the destructor. Dropping the returned pointer instead would destroy the registration object
    // at once.
    auto add = [this](std::unique_ptr<disposable::IDisposable> registration) {
        disposables_->AddDisposable(std::move(registration));
    };
    add(origin_->RegisterBitRateOverrideObserver(
        event::EventHandler<const protocol::bitrate::BitRateOverride&>::CreateEventListener(
            &Self::HandleBitRateOverride, weak)));
    add(origin_->RegisterKeyFrameRequestObserver(
        event::EventHandler<const protocol::rtcp::KeyFrameRequest&>::CreateEventListener(&Self::HandleKeyFrameRequest,
                                                                                         weak)));
    add(origin_->RegisterNackObserver(
        event::EventHandler<const protocol::rtp::Nack&>::CreateEventListener(&Self::HandleNack, weak)));
    add(origin_->RegisterNewFrameObserver(
        event::EventHandler<const protocol::rtp::NewFrame&>::CreateEventListener(&Self::HandleNewFrame, weak)));
    // The listener type passes the state by const reference while the Handle method takes it by
    // value; the same holds for the mute state below.
    add(origin_->RegisterOnStateChangeHandler(
        event::EventHandler<const StreamStateType&>::CreateEventListener(&Self::HandleStreamStateChange, weak)));
    add(origin_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>::
            CreateEventListener(&Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification, weak)));
    add(origin_->RegisterReceiverReportHandler(
        event::EventHandler<const protocol::rtcp::ReceiverReport&>::CreateEventListener(&Self::HandleReceiverReport,
                                                                                        weak)));
    add(origin_->RegisterSenderReportHandler(
        event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>::
            CreateEventListener(&Self::HandleSenderReport, weak)));
    add(origin_->RegisterStreamDataStateChangeObserver(
        event::EventHandler<const StreamDataState&>::CreateEventListener(&Self::HandleStreamDataStateChange, weak)));
    add(origin_->RegisterStreamMuteStateObserver(
        event::EventHandler<const StreamMuteState&>::CreateEventListener(&Self::HandleStreamMuteStateChange, weak)));
    add(origin_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>::CreateEventListener(
            &Self::HandleTemporaryMaximumMediaStreamBitRateRequest, weak)));
}

// Common route for queued work in both directions. The same droppedWork_ member goes along with
// each call, so publishes and events share that state. The description identifies the calling
// method and should be changed along with its signature.
void ThreadDispatchedStreamOrigin::Dispatch(std::function<void()>&& work, const char* description) {
    DroppingDispatch::Dispatch(*dispatcher_, std::move(work), description, droppedWork_);
}

// Runs directly on the calling thread and nests the wrapped origin's text: if that prints X, the
// result is ThreadDispatchedStreamOrigin[Stream=X]. The stream pointer must not be null.
void ThreadDispatchedStreamOrigin::Print(std::ostream* stream) const {
    *stream << "ThreadDispatchedStreamOrigin[Stream=";
    origin_->Print(stream);
    *stream << "]";
}

// Runs synchronously on the calling thread, so it can overtake publishes that are still queued.
// Those closures keep this object alive and will call the origin after it has been closed.
void ThreadDispatchedStreamOrigin::Close() {
    // The origin closes first, while the registrations are still in place, so a final event such
    // as a state change can still be picked up and queued. Disposing first would cut that event
    // off.
    origin_->Close();
    disposables_->Dispose();
}

// The disposable joins the same list as the registrations on the origin, so it is released with
// them at Close or, failing that, in the destructor.
void ThreadDispatchedStreamOrigin::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_->AddDisposable(std::move(disposable));
}

// Only the shared pointer is copied, not the payload. A caller that changes the payload after this
// returns may change what the origin later sees.
void ThreadDispatchedStreamOrigin::PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) {
    // The strong self reference keeps this object, and through it origin_, valid until the closure
    // is gone. Capturing a plain this would leave queued work with a dangling pointer if the owner
    // let go first.
    Dispatch([self = shared_from_this(), payload] { self->origin_->PublishRtpMessage(payload); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamOrigin::PublishRtpMessage(const "
             "std::shared_ptr<pipeline::Payload> &)");
}

// The report packet is shared with the queued work rather than duplicated, so it should stay
// unchanged after the call.
void ThreadDispatchedStreamOrigin::PublishSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) {
    Dispatch([self = shared_from_this(), senderReport] { self->origin_->PublishSenderReport(senderReport); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamOrigin::PublishSenderReport(const "
             "std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket> &)");
}

void ThreadDispatchedStreamOrigin::PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) {
    Dispatch([self = shared_from_this(), bye] { self->origin_->PublishBye(bye); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamOrigin::PublishBye(const "
             "std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket> &)");
}

// The reference parameter may not outlive the call, so the closure captures its own copy of the
// value. The same pattern serves the other publishes that take plain values.
void ThreadDispatchedStreamOrigin::PublishNack(const protocol::rtp::Nack& nack) {
    Dispatch([self = shared_from_this(), nack] { self->origin_->PublishNack(nack); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamOrigin::PublishNack(const protocol::rtp::Nack &)");
}

void ThreadDispatchedStreamOrigin::PublishNewFrame(const protocol::rtp::NewFrame& newFrame) {
    Dispatch([self = shared_from_this(), newFrame] { self->origin_->PublishNewFrame(newFrame); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamOrigin::PublishNewFrame(const protocol::rtp::NewFrame "
             "&)");
}

// Returning from this call means the request was handed to Dispatch, not that the origin has
// already seen it.
void ThreadDispatchedStreamOrigin::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    Dispatch(
        [self = shared_from_this(), request] { self->origin_->PublishTemporaryMaximumMediaStreamBitRate(request); },
        "virtual void tavrin::webrtc::ThreadDispatchedStreamOrigin::PublishTemporaryMaximumMediaStreamBitRate("
        "const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest &)");
}

void ThreadDispatchedStreamOrigin::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    Dispatch(
        [self = shared_from_this(), notification] {
            self->origin_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
        },
        "virtual void "
        "tavrin::webrtc::ThreadDispatchedStreamOrigin::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification("
        "const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification &)");
}

// Calls the origin directly on the calling thread, without Dispatch. It therefore keeps no order
// with queued publishes: an RTP message published just before may reach the origin after this
// state change.
void ThreadDispatchedStreamOrigin::PublishStreamDataStateChange(const StreamDataState& dataState) {
    origin_->PublishStreamDataStateChange(dataState);
}

// Also a direct call, so the origin must be ready to receive it on the caller's thread, possibly
// while queued work is running on the dispatcher.
void ThreadDispatchedStreamOrigin::PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) {
    origin_->PublishBitRateOverride(bitRateOverride);
}

// The listener is attached to this object's handler, not to the wrapped origin. That is what moves
// its callbacks into dispatched work; forwarding the registration to origin_ would bypass the
// queue. The returned disposable belongs to the caller and is not added to disposables_, so Close
// does not end it. The other Register methods work the same way.
std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return GuardedListenerRegistration::Add(*stateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return GuardedListenerRegistration::Add(*senderReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return GuardedListenerRegistration::Add(*keyFrameRequestHandler_, listener, std::string());
}

// Requests and notifications have separate handlers with different payload types: tmmbrHandler_
// serves the request, tmmbnHandler_ the notification.
std::unique_ptr<disposable::IDisposable>
ThreadDispatchedStreamOrigin::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return GuardedListenerRegistration::Add(*tmmbrHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
ThreadDispatchedStreamOrigin::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return GuardedListenerRegistration::Add(*tmmbnHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return GuardedListenerRegistration::Add(*muteStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return GuardedListenerRegistration::Add(*dataStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return GuardedListenerRegistration::Add(*bitRateOverrideHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return GuardedListenerRegistration::Add(*newFrameHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return GuardedListenerRegistration::Add(*receiverReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamOrigin::RegisterNackObserver(
    const StreamListener<protocol::rtp::Nack>& listener) {
    return GuardedListenerRegistration::Add(*nackHandler_, listener, std::string());
}

// This decorator does not create subscriptions, and reaching this method counts as a programming
// error whatever the arguments are. No return statement follows, so the macro itself has to leave
// the function.
std::shared_ptr<IStreamSubscription> ThreadDispatchedStreamOrigin::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& /*logger*/,
    const boost::optional<boost::uuids::uuid>& /*identifier*/,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& /*dispatcher*/,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& /*sdpSnippet*/) {
    TAVRIN_FAIL("ThreadDispatchedStreamOrigin::CreateStreamSubscription shouldn't be called");
}

// Entry point for events from the wrapped origin, on whatever thread it raises them. The event is
// copied because the reference need not remain valid until the queued work triggers the handler.
// The remaining Handle methods follow this pattern.
void ThreadDispatchedStreamOrigin::HandleBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) {
    Dispatch([self = shared_from_this(), bitRateOverride] { self->bitRateOverrideHandler_->Trigger(bitRateOverride); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleBitRateOverride(const "
             "protocol::bitrate::BitRateOverride &)");
}

void ThreadDispatchedStreamOrigin::HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) {
    Dispatch([self = shared_from_this(), request] { self->keyFrameRequestHandler_->Trigger(request); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleKeyFrameRequest(const "
             "protocol::rtcp::KeyFrameRequest &)");
}

// The handler is triggered when the work runs, not when the event arrives, so the listeners
// attached at that later moment are the ones that matter.
void ThreadDispatchedStreamOrigin::HandleNack(const protocol::rtp::Nack& nack) {
    Dispatch([self = shared_from_this(), nack] { self->nackHandler_->Trigger(nack); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleNack(const protocol::rtp::Nack &)");
}

void ThreadDispatchedStreamOrigin::HandleNewFrame(const protocol::rtp::NewFrame& newFrame) {
    Dispatch([self = shared_from_this(), newFrame] { self->newFrameHandler_->Trigger(newFrame); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleNewFrame(const protocol::rtp::NewFrame &)");
}

// The state is captured as it was when the event arrived. Two quick changes give two work items
// with their own values, instead of two notifications that both read the latest state.
void ThreadDispatchedStreamOrigin::HandleStreamStateChange(StreamStateType state) {
    Dispatch([self = shared_from_this(), state] { self->stateHandler_->Trigger(state); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleStreamStateChange(tavrin::webrtc::"
             "StreamStateType)");
}

void ThreadDispatchedStreamOrigin::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    Dispatch(
        [self = shared_from_this(), notification] { self->tmmbnHandler_->Trigger(notification); },
        "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification("
        "const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification &)");
}

void ThreadDispatchedStreamOrigin::HandleReceiverReport(const protocol::rtcp::ReceiverReport& report) {
    Dispatch([self = shared_from_this(), report] { self->receiverReportHandler_->Trigger(report); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleReceiverReport(const "
             "protocol::rtcp::ReceiverReport &)");
}

// Listeners receive a pointer to the same packet object the origin raised, since the closure
// copies just the shared pointer.
void ThreadDispatchedStreamOrigin::HandleSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) {
    Dispatch([self = shared_from_this(), senderReport] { self->senderReportHandler_->Trigger(senderReport); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleSenderReport(const "
             "std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket> &)");
}

void ThreadDispatchedStreamOrigin::HandleStreamDataStateChange(const StreamDataState& dataState) {
    Dispatch([self = shared_from_this(), dataState] { self->dataStateHandler_->Trigger(dataState); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleStreamDataStateChange(const "
             "tavrin::webrtc::StreamDataState &)");
}

// Informs this object's listeners and changes nothing on the wrapped origin.
void ThreadDispatchedStreamOrigin::HandleStreamMuteStateChange(StreamMuteState muteState) {
    Dispatch([self = shared_from_this(), muteState] { self->muteStateHandler_->Trigger(muteState); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleStreamMuteStateChange(tavrin::webrtc::"
             "StreamMuteState)");
}

void ThreadDispatchedStreamOrigin::HandleTemporaryMaximumMediaStreamBitRateRequest(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    Dispatch([self = shared_from_this(), request] { self->tmmbrHandler_->Trigger(request); },
             "void tavrin::webrtc::ThreadDispatchedStreamOrigin::HandleTemporaryMaximumMediaStreamBitRateRequest(const "
             "protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest &)");
}

}  // namespace webrtc
}  // namespace tavrin
