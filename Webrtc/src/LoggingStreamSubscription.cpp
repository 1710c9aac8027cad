/*
 * Wraps an IStreamSubscription and writes selected traffic to the log at Debug while passing it on
 * unchanged. Publish calls run from the caller to subscription_. Events run the other way:
 * listeners registered by Initialize enter a Handle method, which triggers this object's own
 * handler for that event, and that handler serves whoever used the matching Register method. On
 * both paths IsFirst decides only whether WriteLine runs, never whether the value is relayed.
 * Initialize must follow construction, or no event reaches the handlers, and disposables_ holds
 * its registrations until destruction.
 */
#include "LoggingStreamSubscription.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Threading/Thread.h"
#include "GuardedListenerRegistration.h"

#include <thread>

namespace tavrin {
namespace webrtc {

namespace {

// T cannot be deduced from the arguments, so callers name it. Adding const and the reference here,
// in one place, keeps the handler types equal to the listener types used in Initialize.
template <typename T>
std::shared_ptr<event::EventHandler<const T&>> LoggingStreamSubscriptionMakeHandler(
    const event::EventHandlerFactory& factory) {
    return factory.CreateEventHandler<event::EventHandler<const T&>>();
}

// Payloads print their long form in these lines.
struct LoggingStreamSubscriptionLoggedPayload {
    // Borrowed, not owned: the shared_ptr passed to HandleRtpMessage keeps the payload alive while
    // the line is written.
    const pipeline::Payload* payload;
};

// A null payload gives "HandleRtpMessage [null]" instead of a dereference. Verbose has to enter
// the stream ahead of the payload, because it concerns what is printed after it.
std::ostream& operator<<(std::ostream& stream, const LoggingStreamSubscriptionLoggedPayload& logged) {
    if (logged.payload == nullptr) {
        return stream << "null";
    }
    return stream << logging::LoggingVerbosityHelper::Verbose << *logged.payload;
}

// Lets RTCP packets, which are printed through their Print method, take part in a chain of <<
// operators. Streaming the shared_ptr itself would print an address.
template <typename Packet>
struct LoggingStreamSubscriptionLoggedPacket {
    const Packet* packet;
};

// Lets callers write the braces without naming the packet type, which C++17 does not deduce for an
// aggregate without a guide. From a pointer to RtcpGoodbyePacket it deduces Packet as
// RtcpGoodbyePacket.
template <typename Packet>
LoggingStreamSubscriptionLoggedPacket(const Packet*) -> LoggingStreamSubscriptionLoggedPacket<Packet>;

template <typename Packet>
std::ostream& operator<<(std::ostream& stream, const LoggingStreamSubscriptionLoggedPacket<Packet>& logged) {
    if (logged.packet == nullptr) {
        return stream << "null";
    }
    // Print writes to the same stream, so the packet text lands between the opening bracket
    // already written and the closing one still to come.
    logged.packet->Print(&stream);
    return stream;
}

// The end of a line: the operation's name alone, or the name and its argument in brackets.
struct LoggingStreamSubscriptionNameOnly {
    const char* name;
};

std::ostream& operator<<(std::ostream& stream, const LoggingStreamSubscriptionNameOnly& tail) {
    return stream << tail.name;
}

// Holds the argument by reference to avoid a copy, so it must be consumed within the full
// expression that creates it. In HandleRtpMessage the argument is a temporary that lives until the
// WriteLine statement ends; keeping this struct in a local variable would leave the reference
// dangling.
template <typename Argument>
struct LoggingStreamSubscriptionNameAndArgument {
    const char* name;
    const Argument& argument;
};

// With the name "HandleNewFrame" and an argument that prints as X, the result is "HandleNewFrame
// [X]".
template <typename Argument>
std::ostream& operator<<(std::ostream& stream, const LoggingStreamSubscriptionNameAndArgument<Argument>& tail) {
    return stream << tail.name << " [" << tail.argument << "]";
}

// A function template deduces Argument from the call, which spares callers from spelling out the
// type, including that of the wrapper structs above.
template <typename Argument>
LoggingStreamSubscriptionNameAndArgument<Argument> LoggingStreamSubscriptionNamed(const char* name,
                                                                                  const Argument& argument) {
    return LoggingStreamSubscriptionNameAndArgument<Argument>{name, argument};
}

}  // namespace

// Builds the object in the order it needs: make_shared first, so that a shared_ptr owns it, then
// Initialize, which calls shared_from_this. Objects made by calling the constructor alone are not
// connected to the wrapped subscription's events.
std::shared_ptr<LoggingStreamSubscription> LoggingStreamSubscription::CreateLoggingStreamSubscription(
    const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
    const std::shared_ptr<IStreamSubscription>& subscription, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/) {
    auto decorator =
        std::make_shared<LoggingStreamSubscription>(subscriptionFactory, subscription, logger, eventHandlerFactory);
    // Events can start to arrive during this call, so a line for an event may come before the
    // "Created" line.
    decorator->Initialize();
    // Not guarded by IsFirst, since this runs once for each decorator made here.
    TAVRIN_LOG(logger, Debug) << "Created [" << *decorator << "]";
    return decorator;
}

// Creates all the handlers before any listener is registered, so an event that arrives during
// Initialize already has a handler to go to. The factory is dereferenced for each of them and must
// not be null. Members are initialized in the order the class declares them, whatever the order of
// this list.
LoggingStreamSubscription::LoggingStreamSubscription(
    const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
    const std::shared_ptr<IStreamSubscription>& subscription, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : subscriptionFactory_(subscriptionFactory),
      subscription_(subscription),
      logger_(logger),
      bitRateOverrideHandler_(
          LoggingStreamSubscriptionMakeHandler<protocol::bitrate::BitRateOverride>(*eventHandlerFactory)),
      keyFrameHandler_(LoggingStreamSubscriptionMakeHandler<protocol::rtcp::KeyFrameRequest>(*eventHandlerFactory)),
      muteHandler_(LoggingStreamSubscriptionMakeHandler<StreamMuteState>(*eventHandlerFactory)),
      newFrameHandler_(LoggingStreamSubscriptionMakeHandler<protocol::rtp::NewFrame>(*eventHandlerFactory)),
      resendHandler_(LoggingStreamSubscriptionMakeHandler<protocol::rtp::ResendPacketRequest>(*eventHandlerFactory)),
      senderReportHandler_(
          LoggingStreamSubscriptionMakeHandler<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>(
              *eventHandlerFactory)),
      byeHandler_(LoggingStreamSubscriptionMakeHandler<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>(
          *eventHandlerFactory)),
      receiverReportHandler_(
          LoggingStreamSubscriptionMakeHandler<protocol::rtcp::ReceiverReport>(*eventHandlerFactory)),
      tmmbnHandler_(
          LoggingStreamSubscriptionMakeHandler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>(
              *eventHandlerFactory)),
      rtpHandler_(LoggingStreamSubscriptionMakeHandler<std::shared_ptr<pipeline::Payload>>(*eventHandlerFactory)),
      stateHandler_(LoggingStreamSubscriptionMakeHandler<StreamStateType>(*eventHandlerFactory)),
      dataStateHandler_(LoggingStreamSubscriptionMakeHandler<StreamDataState>(*eventHandlerFactory)),
      tmmbrHandler_(LoggingStreamSubscriptionMakeHandler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>(
          *eventHandlerFactory)),
      disposables_(std::make_unique<disposable::DisposableList>()) {}

// The last shared owner is gone when this runs, so the weak pointers given out by Initialize have
// already expired. The body runs before any member is destroyed, which is why the handlers still
// exist during Dispose.
LoggingStreamSubscription::~LoggingStreamSubscription() {
    // The registrations on the wrapped stream end before the handlers they feed go.
    disposables_->Dispose();
}

// Registers one listener on the wrapped subscription for each of the thirteen handlers, and puts
// every returned registration in disposables_. Call it once: a second call would add a second set
// of listeners, and each event would be relayed twice. A new event type needs a registration here
// as well as a handler, a Handle method and a Register method.
void LoggingStreamSubscription::Initialize() {
    using Self = LoggingStreamSubscription;
    // The listeners get a weak pointer because this object owns subscription_, and a strong one
    // held by its listeners could form a cycle that keeps both alive. shared_from_this throws
    // std::bad_weak_ptr if no shared_ptr owns the object yet.
    const std::weak_ptr<Self> weak = shared_from_this();
    disposables_->AddDisposable(subscription_->RegisterBitRateOverrideObserver(
        event::EventHandler<const protocol::bitrate::BitRateOverride&>::CreateEventListener(
            &Self::HandleBitRateOverride, weak)));
    disposables_->AddDisposable(subscription_->RegisterByeHandler(
        event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&>::CreateEventListener(
            &Self::HandleBye, weak)));
    disposables_->AddDisposable(subscription_->RegisterKeyFrameRequestObserver(
        event::EventHandler<const protocol::rtcp::KeyFrameRequest&>::CreateEventListener(&Self::HandleKeyFrameRequest,
                                                                                         weak)));
    disposables_->AddDisposable(subscription_->RegisterNewFrameObserver(
        event::EventHandler<const protocol::rtp::NewFrame&>::CreateEventListener(&Self::HandleNewFrame, weak)));
    // The event type carries a const reference while HandleStreamStateChange takes the enum-like
    // value by copy; the listener's type must follow the event, not the method. The mute state
    // registration below does the same.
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
    // The one registration that takes a description; this text identifies the decorator as the
    // listener.
    disposables_->AddDisposable(subscription_->RegisterRtpMessageHandler(
        event::EventHandler<const std::shared_ptr<pipeline::Payload>&>::CreateEventListener(&Self::HandleRtpMessage,
                                                                                            weak),
        "LoggingStreamSubscription"));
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

// Nests the wrapped subscription's own text, giving "LoggingStreamSubscription[this=<address>,
// Stream=<wrapped text>]". If decorators are stacked, the output shows the chain from the
// outermost inwards. The address tells apart decorators whose inner text is the same.
void LoggingStreamSubscription::Print(std::ostream* stream) const {
    *stream << "LoggingStreamSubscription[this=" << static_cast<const void*>(this) << ", Stream=";
    subscription_->Print(stream);
    *stream << "]";
}

// Reads the current thread, so it must run on the thread that makes the call or delivers the
// event, as it does from the Publish and Handle methods. A name-only tail ends up as "On thread
// [<thread>] [<this object>]: PublishBitRateOverride". The definition can stay in this source file
// because the calls to it are here too.
template <typename Tail>
void LoggingStreamSubscription::WriteLine(const Tail& tail) {
    TAVRIN_LOG(logger_, Debug) << "On thread [" << threading::Thread::GetThreadNameWithId(std::this_thread::get_id())
                               << "] [" << *this << "]"
                               << ": " << tail;
}

// Takes ownership into this object's list, not the wrapped subscription's, so the disposable stays
// there until the decorator is destroyed. Close does not release it.
void LoggingStreamSubscription::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_->AddDisposable(std::move(disposable));
}

// Only forwards. The registrations in disposables_ stay in place, so events that the wrapped
// subscription raises while or after closing still reach listeners here.
void LoggingStreamSubscription::Close() {
    subscription_->Close();
}

// The line is written before the call is forwarded, so it is on record even if the wrapped
// subscription throws, and it precedes lines that the forwarded call causes. This line carries the
// name without the value.
void LoggingStreamSubscription::PublishStreamDataStateChange(const StreamDataState& value) {
    if (IsFirst(kPublishStreamDataStateChange)) {
        WriteLine(LoggingStreamSubscriptionNameOnly{"PublishStreamDataStateChange"});
    }
    subscription_->PublishStreamDataStateChange(value);
}

// Name only, as above; the value of an override shows up in the line of HandleBitRateOverride
// instead, if that event is raised.
void LoggingStreamSubscription::PublishBitRateOverride(const protocol::bitrate::BitRateOverride& value) {
    if (IsFirst(kPublishBitRateOverride)) {
        WriteLine(LoggingStreamSubscriptionNameOnly{"PublishBitRateOverride"});
    }
    subscription_->PublishBitRateOverride(value);
}

// If IsFirst answers true, false, false for three reports, one line is written, with the first
// report's value, and all three reports are forwarded.
void LoggingStreamSubscription::PublishReceiverReport(const protocol::rtcp::ReceiverReport& value) {
    if (IsFirst(kPublishReceiverReport)) {
        WriteLine(LoggingStreamSubscriptionNamed("PublishReceiverReport", value));
    }
    subscription_->PublishReceiverReport(value);
}

void LoggingStreamSubscription::PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& value) {
    if (IsFirst(kPublishKeyFrameRequest)) {
        WriteLine(LoggingStreamSubscriptionNamed("PublishKeyFrameRequest", value));
    }
    subscription_->PublishKeyFrameRequest(value);
}

// Outgoing requests use a different key from HandleResendPacketRequest, so a line for one
// direction does not use up the line for the other.
void LoggingStreamSubscription::PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& value) {
    if (IsFirst(kPublishResendPacketRequest)) {
        WriteLine(LoggingStreamSubscriptionNamed("PublishResendPacketRequest", value));
    }
    subscription_->PublishResendPacketRequest(value);
}

void LoggingStreamSubscription::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value) {
    if (IsFirst(kPublishTemporaryMaximumMediaStreamBitRate)) {
        WriteLine(LoggingStreamSubscriptionNamed("PublishTemporaryMaximumMediaStreamBitRate", value));
    }
    subscription_->PublishTemporaryMaximumMediaStreamBitRate(value);
}

// The text is typed by hand and is not tied to the method name or the key. When renaming or
// copying one of these methods, change the key, the text and the forwarded call together; a key
// shared by two methods would let one silence the other.
void LoggingStreamSubscription::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value) {
    if (IsFirst(kPublishTavrinTemporaryMaximumMediaStreamBitRateNotification)) {
        WriteLine(LoggingStreamSubscriptionNamed("PublishTavrinTemporaryMaximumMediaStreamBitRateNotification", value));
    }
    subscription_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(value);
}

// The wrapper is built only when the line is to be written, so later messages skip the formatting.
// It borrows the raw pointer, while the listeners get the shared_ptr itself.
void LoggingStreamSubscription::HandleRtpMessage(const std::shared_ptr<pipeline::Payload>& value) {
    if (IsFirst(kHandleRtpMessage)) {
        WriteLine(
            LoggingStreamSubscriptionNamed("HandleRtpMessage", LoggingStreamSubscriptionLoggedPayload{value.get()}));
    }
    // Outside the condition, so every message is relayed, a null one included.
    rtpHandler_->Trigger(value);
}

// Triggers this object's handler rather than calling back into subscription_: the event has
// already come from there, and publishing it again would send it round once more.
void LoggingStreamSubscription::HandleBitRateOverride(const protocol::bitrate::BitRateOverride& value) {
    if (IsFirst(kHandleBitRateOverride)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleBitRateOverride", value));
    }
    bitRateOverrideHandler_->Trigger(value);
}

void LoggingStreamSubscription::HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& value) {
    if (IsFirst(kHandleKeyFrameRequest)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleKeyFrameRequest", value));
    }
    keyFrameHandler_->Trigger(value);
}

// Takes a copy, and that copy is what the log line and the listeners see. The decorator does not
// store the state.
void LoggingStreamSubscription::HandleStreamMuteStateChange(StreamMuteState value) {
    if (IsFirst(kHandleStreamMuteStateChange)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleStreamMuteStateChange", value));
    }
    muteHandler_->Trigger(value);
}

void LoggingStreamSubscription::HandleNewFrame(const protocol::rtp::NewFrame& value) {
    if (IsFirst(kHandleNewFrame)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleNewFrame", value));
    }
    newFrameHandler_->Trigger(value);
}

// Relays the request to the listeners and resends nothing itself; answering it is up to whoever
// registered through RegisterResendPacketRequestObserver.
void LoggingStreamSubscription::HandleResendPacketRequest(const protocol::rtp::ResendPacketRequest& value) {
    if (IsFirst(kHandleResendPacketRequest)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleResendPacketRequest", value));
    }
    resendHandler_->Trigger(value);
}

// The wrapper makes the line show the packet's content, or "null" for an empty pointer, instead of
// an address. The same shared_ptr goes on to the listeners, who must therefore cope with null
// themselves.
void LoggingStreamSubscription::HandleSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& value) {
    if (IsFirst(kHandleSenderReport)) {
        WriteLine(
            LoggingStreamSubscriptionNamed("HandleSenderReport", LoggingStreamSubscriptionLoggedPacket{value.get()}));
    }
    senderReportHandler_->Trigger(value);
}

// A goodbye is only relayed. It neither closes the wrapped subscription nor ends the
// registrations, so later events still pass through.
void LoggingStreamSubscription::HandleBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& value) {
    if (IsFirst(kHandleBye)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleBye", LoggingStreamSubscriptionLoggedPacket{value.get()}));
    }
    byeHandler_->Trigger(value);
}

// Listeners run inside Trigger's caller chain after the line is written, so the line for the first
// report comes before anything they log while handling it synchronously.
void LoggingStreamSubscription::HandleReceiverReport(const protocol::rtcp::ReceiverReport& value) {
    if (IsFirst(kHandleReceiverReport)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleReceiverReport", value));
    }
    receiverReportHandler_->Trigger(value);
}

void LoggingStreamSubscription::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value) {
    if (IsFirst(kHandleTavrinTemporaryMaximumMediaStreamBitRateNotification)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleTavrinTemporaryMaximumMediaStreamBitRateNotification", value));
    }
    tmmbnHandler_->Trigger(value);
}

// No state is kept here, and no value gets special treatment: a final state is relayed like the
// others and does not dispose anything.
void LoggingStreamSubscription::HandleStreamStateChange(StreamStateType value) {
    if (IsFirst(kHandleStreamStateChange)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleStreamStateChange", value));
    }
    stateHandler_->Trigger(value);
}

void LoggingStreamSubscription::HandleStreamDataStateChange(const StreamDataState& value) {
    if (IsFirst(kHandleStreamDataStateChange)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleStreamDataStateChange", value));
    }
    dataStateHandler_->Trigger(value);
}

// The counterpart of PublishTemporaryMaximumMediaStreamBitRate for requests arriving from the
// wrapped subscription. The limit is passed on as it is; nothing is applied or clamped here.
void LoggingStreamSubscription::HandleTemporaryMaximumMediaStreamBitRateRequest(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value) {
    if (IsFirst(kHandleTemporaryMaximumMediaStreamBitRateRequest)) {
        WriteLine(LoggingStreamSubscriptionNamed("HandleTemporaryMaximumMediaStreamBitRateRequest", value));
    }
    tmmbrHandler_->Trigger(value);
}

// Adds the listener to this object's handler, not to subscription_, so that events pass through
// the Handle method and its logging first. However many listeners are added here, Initialize's
// single one serves them all. The returned registration belongs to the caller and is not put in
// disposables_. The other Register methods follow the same pattern, each with its own handler.
std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return GuardedListenerRegistration::Add(*bitRateOverrideHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return GuardedListenerRegistration::Add(*keyFrameHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return GuardedListenerRegistration::Add(*muteHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return GuardedListenerRegistration::Add(*newFrameHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterResendPacketRequestObserver(
    const StreamListener<protocol::rtp::ResendPacketRequest>& listener) {
    return GuardedListenerRegistration::Add(*resendHandler_, listener, std::string());
}

// The listener type has to match the handler exactly, here a shared_ptr to the packet, since the
// handler relays the pointer and not a copy of the packet.
std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return GuardedListenerRegistration::Add(*senderReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterByeHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) {
    return GuardedListenerRegistration::Add(*byeHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return GuardedListenerRegistration::Add(*receiverReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
LoggingStreamSubscription::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return GuardedListenerRegistration::Add(*tmmbnHandler_, listener, std::string());
}

// Passes on the caller's description, where the other Register methods supply an empty one. A
// named rvalue reference is an lvalue, so std::move is needed to hand the string over; the caller
// should not rely on its contents afterwards.
std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterRtpMessageHandler(
    const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    return GuardedListenerRegistration::Add(*rtpHandler_, listener, std::move(description));
}

// Adding a listener does not replay the present state: nothing is triggered here, and the
// decorator has no stored state to send.
std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return GuardedListenerRegistration::Add(*stateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamSubscription::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return GuardedListenerRegistration::Add(*dataStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
LoggingStreamSubscription::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return GuardedListenerRegistration::Add(*tmmbrHandler_, listener, std::string());
}

// Passes this decorator, not subscription_, as the parent, so the new subscription is built on top
// of the logging layer and what it sends to or receives from its parent goes through here. The
// factory receives a shared owner, so the decorator lives at least as long as that pointer is
// held. shared_from_this again requires that a shared_ptr owns this object. Of the arguments,
// logger and sdpSnippet go on to the factory.
std::shared_ptr<IStreamSubscription> LoggingStreamSubscription::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<boost::uuids::uuid>& /*identifier*/,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& /*dispatcher*/,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    return subscriptionFactory_->CreateStreamSubscription(shared_from_this(), logger, sdpSnippet);
}

}  // namespace webrtc
}  // namespace tavrin
