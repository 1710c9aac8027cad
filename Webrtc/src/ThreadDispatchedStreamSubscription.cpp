/*
 * Wraps a stream subscription so that calls which change or publish something, and events the
 * subscription raises, are run as work on one dispatcher. A call copies its argument into a
 * closure that later invokes the wrapped subscription. An event enters through a Handle method, is
 * queued in the same way, and then triggers a handler owned by this object, to which outside
 * listeners are attached. Initialize builds the link to the wrapped subscription and must run
 * after a shared_ptr owns the object. Further subscriptions can be created on top of this one, and
 * they are given the decorator as their source.
 */
#include "ThreadDispatchedStreamSubscription.h"

#include "DroppingDispatch.h"
#include "GuardedListenerRegistration.h"

namespace tavrin {
namespace webrtc {

namespace {

// Adds the const reference to the payload type, so callers name just T. For payloads held by
// shared_ptr, T is the pointer type itself, and listeners receive a const reference to the
// pointer.
template <typename T>
std::shared_ptr<event::EventHandler<const T&>> ThreadDispatchedStreamSubscriptionMakeHandler(
    const event::EventHandlerFactory& factory) {
    return factory.CreateEventHandler<event::EventHandler<const T&>>();
}

}  // namespace

// Use this instead of constructing the object directly: the constructor alone leaves it without
// listeners on the wrapped subscription.
std::shared_ptr<ThreadDispatchedStreamSubscription>
ThreadDispatchedStreamSubscription::CreateThreadDispatchedStreamSubscription(
    const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/) {
    auto decorator = std::make_shared<ThreadDispatchedStreamSubscription>(subscriptionFactory, subscription, dispatcher,
                                                                          eventHandlerFactory);
    // Comes after make_shared because Initialize calls shared_from_this, which needs an existing
    // owner.
    decorator->Initialize();
    return decorator;
}

// Creates the thirteen handlers before anything can be registered on the subscription, so an event
// that arrives during Initialize already finds its handler. The factory is dereferenced and must
// not be null; the subscription itself is not touched here.
ThreadDispatchedStreamSubscription::ThreadDispatchedStreamSubscription(
    const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : subscriptionFactory_(subscriptionFactory),
      subscription_(subscription),
      dispatcher_(dispatcher),
      bitRateOverrideHandler_(
          ThreadDispatchedStreamSubscriptionMakeHandler<protocol::bitrate::BitRateOverride>(*eventHandlerFactory)),
      keyFrameRequestHandler_(
          ThreadDispatchedStreamSubscriptionMakeHandler<protocol::rtcp::KeyFrameRequest>(*eventHandlerFactory)),
      muteStateHandler_(ThreadDispatchedStreamSubscriptionMakeHandler<StreamMuteState>(*eventHandlerFactory)),
      newFrameHandler_(ThreadDispatchedStreamSubscriptionMakeHandler<protocol::rtp::NewFrame>(*eventHandlerFactory)),
      resendRequestHandler_(
          ThreadDispatchedStreamSubscriptionMakeHandler<protocol::rtp::ResendPacketRequest>(*eventHandlerFactory)),
      senderReportHandler_(ThreadDispatchedStreamSubscriptionMakeHandler<
                           std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>(*eventHandlerFactory)),
      byeHandler_(
          ThreadDispatchedStreamSubscriptionMakeHandler<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>(
              *eventHandlerFactory)),
      receiverReportHandler_(
          ThreadDispatchedStreamSubscriptionMakeHandler<protocol::rtcp::ReceiverReport>(*eventHandlerFactory)),
      tmmbnHandler_(ThreadDispatchedStreamSubscriptionMakeHandler<
                    protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>(*eventHandlerFactory)),
      rtpMessageHandler_(
          ThreadDispatchedStreamSubscriptionMakeHandler<std::shared_ptr<pipeline::Payload>>(*eventHandlerFactory)),
      stateHandler_(ThreadDispatchedStreamSubscriptionMakeHandler<StreamStateType>(*eventHandlerFactory)),
      dataStateHandler_(ThreadDispatchedStreamSubscriptionMakeHandler<StreamDataState>(*eventHandlerFactory)),
      tmmbrHandler_(
          ThreadDispatchedStreamSubscriptionMakeHandler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>(
              *eventHandlerFactory)),
      disposables_(std::make_unique<disposable::DisposableList>()) {}

// No queued closure can be outstanding here, since each holds a strong reference. The thread that
// drops the last reference runs this, which may be the one that finishes a work item.
ThreadDispatchedStreamSubscription::~ThreadDispatchedStreamSubscription() {
    // The registrations on the wrapped subscription end before the handlers they feed go.
    disposables_->Dispose();
}

// Registers one listener per handler member. The pairs must be kept complete: a handler without a
// registration here would accept outside listeners but never be triggered. The method is meant to
// run once, as a second run would add a second set of listeners and double the events.
void ThreadDispatchedStreamSubscription::Initialize() {
    using Self = ThreadDispatchedStreamSubscription;
    // The wrapped subscription is owned by this object and keeps the listeners, so strong pointers
    // in them would close an ownership cycle and the destructor would not run.
    const std::weak_ptr<Self> weak = shared_from_this();
    // The list takes ownership of each returned registration and holds it until the destructor
    // disposes the list.
    disposables_->AddDisposable(subscription_->RegisterBitRateOverrideObserver(
        event::EventHandler<const protocol::bitrate::BitRateOverride&>::CreateEventListener(
            &Self::HandleBitRateOverride, weak)));
    // The goodbye event exists on the subscription side as something to listen to, while the
    // origin decorator has it as a publish call.
    disposables_->AddDisposable(subscription_->RegisterByeHandler(
        event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&>::CreateEventListener(
            &Self::HandleBye, weak)));
    disposables_->AddDisposable(subscription_->RegisterKeyFrameRequestObserver(
        event::EventHandler<const protocol::rtcp::KeyFrameRequest&>::CreateEventListener(&Self::HandleKeyFrameRequest,
                                                                                         weak)));
    disposables_->AddDisposable(subscription_->RegisterNewFrameObserver(
        event::EventHandler<const protocol::rtp::NewFrame&>::CreateEventListener(&Self::HandleNewFrame, weak)));
    disposables_->AddDisposable(subscription_->RegisterOnStateChangeHandler(
        event::EventHandler<const StreamStateType&>::CreateEventListener(&Self::HandleStreamStateChange, weak)));
    disposables_->AddDisposable(subscription_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>::
            CreateEventListener(&Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification, weak)));
    disposables_->AddDisposable(subscription_->RegisterReceiverReportHandler(
        event::EventHandler<const protocol::rtcp::ReceiverReport&>::CreateEventListener(&Self::HandleReceiverReport,
                                                                                        weak)));
    disposables_->AddDisposable(subscription_->RegisterResendPacketRequestObserver(
        event::EventHandler<const protocol::rtp::ResendPacketRequest&>::CreateEventListener(
            &Self::HandleResendPacketRequest, weak)));
    // This registration also takes a description, which here names the decorator as the listener.
    // Outside listeners supply their own text through RegisterRtpMessageHandler.
    disposables_->AddDisposable(subscription_->RegisterRtpMessageHandler(
        event::EventHandler<const std::shared_ptr<pipeline::Payload>&>::CreateEventListener(&Self::HandleRtpMessage,
                                                                                            weak),
        "ThreadDispatchedStreamSubscription"));
    disposables_->AddDisposable(subscription_->RegisterSenderReportHandler(
        event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>::
            CreateEventListener(&Self::HandleSenderReport, weak)));
    disposables_->AddDisposable(subscription_->RegisterStreamDataStateChangeObserver(
        event::EventHandler<const StreamDataState&>::CreateEventListener(&Self::HandleStreamDataStateChange, weak)));
    disposables_->AddDisposable(subscription_->RegisterStreamMuteStateObserver(
        event::EventHandler<const StreamMuteState&>::CreateEventListener(&Self::HandleStreamMuteStateChange, weak)));
    disposables_->AddDisposable(subscription_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>::CreateEventListener(
            &Self::HandleTemporaryMaximumMediaStreamBitRateRequest, weak)));
}

// Calls to the subscription and events from it both pass through here with the same dispatcher_
// and droppedWork_. Work must own what it uses, since it may run after the caller has returned.
void ThreadDispatchedStreamSubscription::Dispatch(std::function<void()>&& work, const char* description) {
    DroppingDispatch::Dispatch(*dispatcher_, std::move(work), description, droppedWork_);
}

// Reads the wrapped subscription on the calling thread rather than through the dispatcher. With
// inner text X the output is ThreadDispatchedStreamSubscription[Stream=X].
void ThreadDispatchedStreamSubscription::Print(std::ostream* stream) const {
    *stream << "ThreadDispatchedStreamSubscription[Stream=";
    subscription_->Print(stream);
    *stream << "]";
}

// Takes ownership and keeps the object alongside the registrations, so it lives until this
// decorator's destructor disposes the list.
void ThreadDispatchedStreamSubscription::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_->AddDisposable(std::move(disposable));
}

// The change is queued, so the wrapped subscription may still have its old mute state when this
// returns. Code that needs to know about the change should listen for the mute state event.
void ThreadDispatchedStreamSubscription::SetMuteState(const StreamMuteState& value) {
    // The closure owns a copy of the value and a strong reference to this object, so neither the
    // caller's argument nor the caller's reference to the decorator has to last until it runs.
    Dispatch([self = shared_from_this(), value] { self->subscription_->SetMuteState(value); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamSubscription::SetMuteState(const "
             "tavrin::webrtc::StreamMuteState &)");
}

void ThreadDispatchedStreamSubscription::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value) {
    Dispatch(
        [self = shared_from_this(), value] { self->subscription_->PublishTemporaryMaximumMediaStreamBitRate(value); },
        "virtual void "
        "tavrin::webrtc::ThreadDispatchedStreamSubscription::PublishTemporaryMaximumMediaStreamBitRate(const "
        "protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest &)");
}

// Forwards the notification to the wrapped subscription; listeners on tmmbnHandler_ are not
// triggered by this call, but by events that come back through the matching Handle method.
void ThreadDispatchedStreamSubscription::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value) {
    Dispatch([self = shared_from_this(),
              value] { self->subscription_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(value); },
             "virtual void "
             "tavrin::webrtc::ThreadDispatchedStreamSubscription::"
             "PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(const "
             "protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification &)");
}

// Goes through the dispatcher, whereas the origin decorator makes the call of the same name
// directly on the caller's thread. Code that handles both must not assume equal timing.
void ThreadDispatchedStreamSubscription::PublishStreamDataStateChange(const StreamDataState& value) {
    Dispatch([self = shared_from_this(), value] { self->subscription_->PublishStreamDataStateChange(value); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamSubscription::PublishStreamDataStateChange(const "
             "tavrin::webrtc::StreamDataState &)");
}

// Queued as well, in contrast to the origin decorator's direct call, so the override may not yet
// be in effect when this returns.
void ThreadDispatchedStreamSubscription::PublishBitRateOverride(const protocol::bitrate::BitRateOverride& value) {
    Dispatch([self = shared_from_this(), value] { self->subscription_->PublishBitRateOverride(value); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamSubscription::PublishBitRateOverride(const "
             "protocol::bitrate::BitRateOverride &)");
}

// Reports travel in both directions: this sends one into the wrapped subscription, while
// HandleReceiverReport passes on one that the subscription raised.
void ThreadDispatchedStreamSubscription::PublishReceiverReport(const protocol::rtcp::ReceiverReport& value) {
    Dispatch([self = shared_from_this(), value] { self->subscription_->PublishReceiverReport(value); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamSubscription::PublishReceiverReport(const "
             "protocol::rtcp::ReceiverReport &)");
}

// The request is passed on once per call; repeated requests are not merged here.
void ThreadDispatchedStreamSubscription::PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& value) {
    Dispatch([self = shared_from_this(), value] { self->subscription_->PublishKeyFrameRequest(value); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamSubscription::PublishKeyFrameRequest(const "
             "protocol::rtcp::KeyFrameRequest &)");
}

// The copied request names what to resend at the time of the call, so later changes to the
// caller's object have no effect on it.
void ThreadDispatchedStreamSubscription::PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& value) {
    Dispatch([self = shared_from_this(), value] { self->subscription_->PublishResendPacketRequest(value); },
             "virtual void tavrin::webrtc::ThreadDispatchedStreamSubscription::PublishResendPacketRequest(const "
             "protocol::rtp::ResendPacketRequest &)");
}

// Attaches the listener to the decorator's own handler, so its callbacks come from dispatched work
// and not straight from the wrapped subscription. The registration call itself is made on the
// calling thread. The caller owns the returned disposable, and this object keeps no copy, so its
// lifetime is the caller's concern. The other Register methods share this behavior.
std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return GuardedListenerRegistration::Add(*stateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return GuardedListenerRegistration::Add(*senderReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return GuardedListenerRegistration::Add(*keyFrameRequestHandler_, listener, std::string());
}

// Listens for bit rate requests; the notification variant below uses another handler and payload
// type, so a listener for one does not see the other.
std::unique_ptr<disposable::IDisposable>
ThreadDispatchedStreamSubscription::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return GuardedListenerRegistration::Add(*tmmbrHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
ThreadDispatchedStreamSubscription::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return GuardedListenerRegistration::Add(*tmmbnHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return GuardedListenerRegistration::Add(*muteStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return GuardedListenerRegistration::Add(*dataStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return GuardedListenerRegistration::Add(*bitRateOverrideHandler_, listener, std::string());
}

// Each listener added here shares the single registration that Initialize made on the wrapped
// subscription; adding more does not register more on it.
std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return GuardedListenerRegistration::Add(*newFrameHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterByeHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) {
    return GuardedListenerRegistration::Add(*byeHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return GuardedListenerRegistration::Add(*receiverReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterResendPacketRequestObserver(
    const StreamListener<protocol::rtp::ResendPacketRequest>& listener) {
    return GuardedListenerRegistration::Add(*resendRequestHandler_, listener, std::string());
}

// The one Register method here that accepts a description from its caller and passes it to the
// registration.
std::unique_ptr<disposable::IDisposable> ThreadDispatchedStreamSubscription::RegisterRtpMessageHandler(
    const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    // A named rvalue reference is an lvalue, so std::move is needed to hand the string on without
    // a copy. The caller's string should not be relied on afterwards.
    return GuardedListenerRegistration::Add(*rtpMessageHandler_, listener, std::move(description));
}

// Chains a new subscription onto this one. Only the logger and the SDP snippet are forwarded; an
// identifier or dispatcher given by the caller has no effect here. The work is done at once on the
// calling thread and the result is returned directly, so it is not queued.
std::shared_ptr<IStreamSubscription> ThreadDispatchedStreamSubscription::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<boost::uuids::uuid>& /*identifier*/,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& /*dispatcher*/,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    // Passes the decorator and not subscription_, so the new subscription is built against the
    // dispatched interface. Handing over the wrapped object would let it bypass the queue. The
    // factory must not be null at this point.
    return subscriptionFactory_->CreateStreamSubscription(shared_from_this(), logger, sdpSnippet);
}

// Called through the listener set up in Initialize, on the thread where the wrapped subscription
// raises the event. It does no more than copy and queue, so outside listeners do not run inside
// the subscription's own call unless the dispatcher executes work inline.
void ThreadDispatchedStreamSubscription::HandleBitRateOverride(const protocol::bitrate::BitRateOverride& value) {
    Dispatch([self = shared_from_this(), value] { self->bitRateOverrideHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleBitRateOverride(const "
             "protocol::bitrate::BitRateOverride &)");
}

// The goodbye packet is shared by pointer, and the captured pointer keeps it alive until listeners
// have been triggered.
void ThreadDispatchedStreamSubscription::HandleBye(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& value) {
    Dispatch([self = shared_from_this(), value] { self->byeHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleBye(const "
             "std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket> &)");
}

void ThreadDispatchedStreamSubscription::HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& value) {
    Dispatch([self = shared_from_this(), value] { self->keyFrameRequestHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleKeyFrameRequest(const "
             "protocol::rtcp::KeyFrameRequest &)");
}

void ThreadDispatchedStreamSubscription::HandleNewFrame(const protocol::rtp::NewFrame& value) {
    Dispatch(
        [self = shared_from_this(), value] { self->newFrameHandler_->Trigger(value); },
        "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleNewFrame(const protocol::rtp::NewFrame &)");
}

// The value is taken at the time of the event, so listeners see each queued transition with its
// own state, even if the subscription has moved on by the time the work runs.
void ThreadDispatchedStreamSubscription::HandleStreamStateChange(StreamStateType value) {
    Dispatch(
        [self = shared_from_this(), value] { self->stateHandler_->Trigger(value); },
        "void "
        "tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleStreamStateChange(tavrin::webrtc::StreamStateType)");
}

// Triggers tmmbnHandler_; the request counterpart at the end triggers tmmbrHandler_. The two names
// differ by one letter, so check the payload type when editing either.
void ThreadDispatchedStreamSubscription::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value) {
    Dispatch([self = shared_from_this(), value] { self->tmmbnHandler_->Trigger(value); },
             "void "
             "tavrin::webrtc::ThreadDispatchedStreamSubscription::"
             "HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(const "
             "protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification &)");
}

void ThreadDispatchedStreamSubscription::HandleReceiverReport(const protocol::rtcp::ReceiverReport& value) {
    Dispatch([self = shared_from_this(), value] { self->receiverReportHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleReceiverReport(const "
             "protocol::rtcp::ReceiverReport &)");
}

// Passes a resend request outward to listeners, the reverse of PublishResendPacketRequest.
// Triggering the handler does not itself resend anything.
void ThreadDispatchedStreamSubscription::HandleResendPacketRequest(const protocol::rtp::ResendPacketRequest& value) {
    Dispatch([self = shared_from_this(), value] { self->resendRequestHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleResendPacketRequest(const "
             "protocol::rtp::ResendPacketRequest &)");
}

// Each RTP message becomes a separate work item, so this is likely the busiest path through
// Dispatch. Capturing the pointer avoids copying the payload, which also means that all listeners
// see the same object and a change made by one is visible to the others.
void ThreadDispatchedStreamSubscription::HandleRtpMessage(const std::shared_ptr<pipeline::Payload>& value) {
    Dispatch([self = shared_from_this(), value] { self->rtpMessageHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleRtpMessage(const "
             "std::shared_ptr<pipeline::Payload> &)");
}

// As with RTP messages, just the pointer is captured, so the packet must not be reused for other
// content while work is pending.
void ThreadDispatchedStreamSubscription::HandleSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& value) {
    Dispatch([self = shared_from_this(), value] { self->senderReportHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleSenderReport(const "
             "std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket> &)");
}

// Copies the whole data state into the closure, because the subscription may alter or destroy the
// referenced object once this method returns.
void ThreadDispatchedStreamSubscription::HandleStreamDataStateChange(const StreamDataState& value) {
    Dispatch([self = shared_from_this(), value] { self->dataStateHandler_->Trigger(value); },
             "void tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleStreamDataStateChange(const "
             "tavrin::webrtc::StreamDataState &)");
}

// Closes the loop for SetMuteState: a change reported by the wrapped subscription comes in here
// and is queued separately, so listeners hear of it in a later work item than the one that made
// the change, unless the dispatcher runs work inline.
void ThreadDispatchedStreamSubscription::HandleStreamMuteStateChange(StreamMuteState value) {
    Dispatch([self = shared_from_this(), value] { self->muteStateHandler_->Trigger(value); },
             "void "
             "tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleStreamMuteStateChange(tavrin::webrtc::"
             "StreamMuteState)");
}

// Tells this object's listeners about a request raised by the subscription. Acting on it is up to
// them, since nothing is sent back to the wrapped subscription from here.
void ThreadDispatchedStreamSubscription::HandleTemporaryMaximumMediaStreamBitRateRequest(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value) {
    Dispatch([self = shared_from_this(), value] { self->tmmbrHandler_->Trigger(value); },
             "void "
             "tavrin::webrtc::ThreadDispatchedStreamSubscription::HandleTemporaryMaximumMediaStreamBitRateRequest("
             "const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest &)");
}

}  // namespace webrtc
}  // namespace tavrin
