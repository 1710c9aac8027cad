#include "LoggingStreamOrigin.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Threading/Thread.h"
#include "GuardedListenerRegistration.h"

#include <thread>

namespace tavrin {
namespace webrtc {

namespace {

template <typename T>
std::shared_ptr<event::EventHandler<const T&>> MakeHandler(const event::EventHandlerFactory& factory) {
    return factory.CreateEventHandler<event::EventHandler<const T&>>();
}

// Payloads print their long form in these lines.
struct LoggedPayload {
    const pipeline::Payload* payload;
};

std::ostream& operator<<(std::ostream& stream, const LoggedPayload& logged) {
    if (logged.payload == nullptr) {
        return stream << "null";
    }
    return stream << logging::LoggingVerbosityHelper::Verbose << *logged.payload;
}

template <typename Packet>
struct LoggedPacket {
    const Packet* packet;
};

template <typename Packet>
LoggedPacket(const Packet*) -> LoggedPacket<Packet>;

template <typename Packet>
std::ostream& operator<<(std::ostream& stream, const LoggedPacket<Packet>& logged) {
    if (logged.packet == nullptr) {
        return stream << "null";
    }
    logged.packet->Print(&stream);
    return stream;
}

// The end of a line: the operation's name alone, or the name and its argument in brackets.
struct NameOnly {
    const char* name;
};

std::ostream& operator<<(std::ostream& stream, const NameOnly& tail) {
    return stream << tail.name;
}

template <typename Argument>
struct NameAndArgument {
    const char* name;
    const Argument& argument;
};

template <typename Argument>
std::ostream& operator<<(std::ostream& stream, const NameAndArgument<Argument>& tail) {
    return stream << tail.name << " [" << tail.argument << "]";
}

template <typename Argument>
NameAndArgument<Argument> Named(const char* name, const Argument& argument) {
    return NameAndArgument<Argument>{name, argument};
}

}  // namespace

std::shared_ptr<LoggingStreamOrigin> LoggingStreamOrigin::CreateLoggingStreamOrigin(
    const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
    const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/) {
    auto decorator = std::make_shared<LoggingStreamOrigin>(subscriptionFactory, origin, logger, eventHandlerFactory);
    decorator->Initialize();
    TAVRIN_LOG(logger, Debug) << "Created [" << *decorator << "]";
    return decorator;
}

LoggingStreamOrigin::LoggingStreamOrigin(const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
                                         const std::shared_ptr<IStreamOrigin>& origin,
                                         const std::shared_ptr<logging::Logger>& logger,
                                         const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : subscriptionFactory_(subscriptionFactory),
      origin_(origin),
      logger_(logger),
      bitRateOverrideHandler_(MakeHandler<protocol::bitrate::BitRateOverride>(*eventHandlerFactory)),
      keyFrameHandler_(MakeHandler<protocol::rtcp::KeyFrameRequest>(*eventHandlerFactory)),
      muteHandler_(MakeHandler<StreamMuteState>(*eventHandlerFactory)),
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

LoggingStreamOrigin::~LoggingStreamOrigin() {
    // The registrations on the wrapped stream end before the handlers they feed go.
    disposables_->Dispose();
}

void LoggingStreamOrigin::Initialize() {
    using Self = LoggingStreamOrigin;
    const std::weak_ptr<Self> weak = shared_from_this();
    disposables_->AddDisposable(origin_->RegisterBitRateOverrideObserver(
        event::EventHandler<const protocol::bitrate::BitRateOverride&>::CreateEventListener(
            &Self::HandleBitRateOverride, weak)));
    disposables_->AddDisposable(origin_->RegisterKeyFrameRequestObserver(
        event::EventHandler<const protocol::rtcp::KeyFrameRequest&>::CreateEventListener(&Self::HandleKeyFrameRequest,
                                                                                         weak)));
    disposables_->AddDisposable(origin_->RegisterNackObserver(
        event::EventHandler<const protocol::rtp::Nack&>::CreateEventListener(&Self::HandleNack, weak)));
    disposables_->AddDisposable(origin_->RegisterNewFrameObserver(
        event::EventHandler<const protocol::rtp::NewFrame&>::CreateEventListener(&Self::HandleNewFrame, weak)));
    disposables_->AddDisposable(origin_->RegisterOnStateChangeHandler(
        event::EventHandler<const StreamStateType&>::CreateEventListener(&Self::HandleStreamStateChange, weak)));
    disposables_->AddDisposable(origin_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>::
            CreateEventListener(&Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification, weak)));
    disposables_->AddDisposable(origin_->RegisterReceiverReportHandler(
        event::EventHandler<const protocol::rtcp::ReceiverReport&>::CreateEventListener(&Self::HandleReceiverReport,
                                                                                        weak)));
    disposables_->AddDisposable(origin_->RegisterSenderReportHandler(
        event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>::
            CreateEventListener(&Self::HandleSenderReport, weak)));
    disposables_->AddDisposable(origin_->RegisterStreamDataStateChangeObserver(
        event::EventHandler<const StreamDataState&>::CreateEventListener(&Self::HandleStreamDataStateChange, weak)));
    disposables_->AddDisposable(origin_->RegisterStreamMuteStateObserver(
        event::EventHandler<const StreamMuteState&>::CreateEventListener(&Self::HandleStreamMuteStateChange, weak)));
    disposables_->AddDisposable(origin_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>::CreateEventListener(
            &Self::HandleTemporaryMaximumMediaStreamBitRateRequest, weak)));
}

void LoggingStreamOrigin::Print(std::ostream* stream) const {
    *stream << "LoggingStreamOrigin[this=" << static_cast<const void*>(this) << ", Stream=";
    origin_->Print(stream);
    *stream << "]";
}

template <typename Tail>
void LoggingStreamOrigin::WriteLine(const Tail& tail) {
    TAVRIN_LOG(logger_, Debug) << "On thread [" << threading::Thread::GetThreadNameWithId(std::this_thread::get_id())
                               << "] [" << *this << "]"
                               << ": " << tail;
}

void LoggingStreamOrigin::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_->AddDisposable(std::move(disposable));
}

void LoggingStreamOrigin::Close() {
    origin_->Close();
    disposables_->Dispose();
}

void LoggingStreamOrigin::PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& value) {
    if (IsFirst(kPublishRtpMessage)) {
        WriteLine(Named("PublishRtpMessage", LoggedPayload{value.get()}));
    }
    origin_->PublishRtpMessage(value);
}

void LoggingStreamOrigin::PublishSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& value) {
    if (IsFirst(kPublishSenderReport)) {
        WriteLine(Named("PublishSenderReport", LoggedPacket{value.get()}));
    }
    origin_->PublishSenderReport(value);
}

void LoggingStreamOrigin::PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& value) {
    if (IsFirst(kPublishBye)) {
        WriteLine(Named("PublishBye", LoggedPacket{value.get()}));
    }
    origin_->PublishBye(value);
}

void LoggingStreamOrigin::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value) {
    if (IsFirst(kPublishTavrinTemporaryMaximumMediaStreamBitRateNotification)) {
        WriteLine(Named("PublishTavrinTemporaryMaximumMediaStreamBitRateNotification", value));
    }
    origin_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(value);
}

void LoggingStreamOrigin::PublishNack(const protocol::rtp::Nack& value) {
    if (IsFirst(kPublishNack)) {
        WriteLine(NameOnly{"PublishNack"});
    }
    origin_->PublishNack(value);
}

void LoggingStreamOrigin::PublishNewFrame(const protocol::rtp::NewFrame& value) {
    if (IsFirst(kPublishNewFrame)) {
        WriteLine(NameOnly{"PublishNewFrame"});
    }
    origin_->PublishNewFrame(value);
}

void LoggingStreamOrigin::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value) {
    if (IsFirst(kPublishTemporaryMaximumMediaStreamBitRate)) {
        WriteLine(Named("PublishTemporaryMaximumMediaStreamBitRate", value));
    }
    origin_->PublishTemporaryMaximumMediaStreamBitRate(value);
}

void LoggingStreamOrigin::HandleBitRateOverride(const protocol::bitrate::BitRateOverride& value) {
    if (IsFirst(kHandleBitRateOverride)) {
        WriteLine(Named("HandleBitRateOverride", value));
    }
    bitRateOverrideHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& value) {
    if (IsFirst(kHandleKeyFrameRequest)) {
        WriteLine(Named("HandleKeyFrameRequest", value));
    }
    keyFrameHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleStreamMuteStateChange(StreamMuteState value) {
    if (IsFirst(kHandleStreamMuteStateChange)) {
        WriteLine(Named("HandleStreamMuteStateChange", value));
    }
    muteHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleNack(const protocol::rtp::Nack& value) {
    if (IsFirst(kHandleNack)) {
        WriteLine(Named("HandleNack", value));
    }
    nackHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleNewFrame(const protocol::rtp::NewFrame& value) {
    if (IsFirst(kHandleNewFrame)) {
        WriteLine(Named("HandleNewFrame", value));
    }
    newFrameHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& value) {
    if (IsFirst(kHandleSenderReport)) {
        WriteLine(Named("HandleSenderReport", LoggedPacket{value.get()}));
    }
    senderReportHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleReceiverReport(const protocol::rtcp::ReceiverReport& value) {
    if (IsFirst(kHandleReceiverReport)) {
        WriteLine(Named("HandleReceiverReport", value));
    }
    receiverReportHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value) {
    if (IsFirst(kHandleTavrinTemporaryMaximumMediaStreamBitRateNotification)) {
        WriteLine(Named("HandleTavrinTemporaryMaximumMediaStreamBitRateNotification", value));
    }
    tmmbnHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleStreamStateChange(StreamStateType value) {
    if (IsFirst(kHandleStreamStateChange)) {
        WriteLine(Named("HandleStreamStateChange", value));
    }
    stateHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleStreamDataStateChange(const StreamDataState& value) {
    if (IsFirst(kHandleStreamDataStateChange)) {
        WriteLine(Named("HandleStreamDataStateChange", value));
    }
    dataStateHandler_->Trigger(value);
}

void LoggingStreamOrigin::HandleTemporaryMaximumMediaStreamBitRateRequest(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value) {
    if (IsFirst(kHandleTemporaryMaximumMediaStreamBitRateRequest)) {
        WriteLine(Named("HandleTemporaryMaximumMediaStreamBitRateRequest", value));
    }
    tmmbrHandler_->Trigger(value);
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return GuardedListenerRegistration::Add(*bitRateOverrideHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return GuardedListenerRegistration::Add(*keyFrameHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return GuardedListenerRegistration::Add(*muteHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterNackObserver(
    const StreamListener<protocol::rtp::Nack>& listener) {
    return GuardedListenerRegistration::Add(*nackHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return GuardedListenerRegistration::Add(*newFrameHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return GuardedListenerRegistration::Add(*senderReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return GuardedListenerRegistration::Add(*receiverReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
LoggingStreamOrigin::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return GuardedListenerRegistration::Add(*tmmbnHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return GuardedListenerRegistration::Add(*stateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return GuardedListenerRegistration::Add(*dataStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> LoggingStreamOrigin::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return GuardedListenerRegistration::Add(*tmmbrHandler_, listener, std::string());
}

std::shared_ptr<IStreamSubscription> LoggingStreamOrigin::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<boost::uuids::uuid>& identifier,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    return origin_->CreateStreamSubscription(logger, identifier, dispatcher, sdpSnippet);
}

}  // namespace webrtc
}  // namespace tavrin
