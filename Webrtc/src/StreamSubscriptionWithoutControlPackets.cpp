#include "Webrtc/StreamSubscriptionWithoutControlPackets.h"

#include "GuardedListenerRegistration.h"

namespace tavrin {
namespace webrtc {

namespace {

template <typename T>
std::shared_ptr<event::EventHandler<const T&>> MakeHandler(const event::EventHandlerFactory& factory) {
    return factory.CreateEventHandler<event::EventHandler<const T&>>();
}

}  // namespace

std::shared_ptr<StreamSubscriptionWithoutControlPackets>
StreamSubscriptionWithoutControlPackets::CreateStreamSubscriptionWithoutControlPackets(
    const std::shared_ptr<const StreamSubscriptionFactory>& factory,
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/) {
    auto decorator =
        std::make_shared<StreamSubscriptionWithoutControlPackets>(factory, subscription, eventHandlerFactory);
    decorator->Initialize();
    return decorator;
}

StreamSubscriptionWithoutControlPackets::StreamSubscriptionWithoutControlPackets(
    const std::shared_ptr<const StreamSubscriptionFactory>& factory,
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : factory_(factory),
      subscription_(subscription),
      keyFrameRequestHandler_(MakeHandler<protocol::rtcp::KeyFrameRequest>(*eventHandlerFactory)),
      resendRequestHandler_(MakeHandler<protocol::rtp::ResendPacketRequest>(*eventHandlerFactory)),
      senderReportHandler_(
          MakeHandler<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>(*eventHandlerFactory)),
      byeHandler_(MakeHandler<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>(*eventHandlerFactory)),
      receiverReportHandler_(MakeHandler<protocol::rtcp::ReceiverReport>(*eventHandlerFactory)),
      tmmbnHandler_(
          MakeHandler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>(*eventHandlerFactory)),
      rtpMessageHandler_(MakeHandler<std::shared_ptr<pipeline::Payload>>(*eventHandlerFactory)),
      tmmbrHandler_(MakeHandler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>(*eventHandlerFactory)) {}

StreamSubscriptionWithoutControlPackets::~StreamSubscriptionWithoutControlPackets() {
    // The relays leave the wrapped subscription before the handlers they feed go.
    disposables_.Dispose();
}

void StreamSubscriptionWithoutControlPackets::Initialize() {
    using Self = StreamSubscriptionWithoutControlPackets;
    const std::weak_ptr<Self> weak = shared_from_this();
    disposables_.AddDisposable(subscription_->RegisterByeHandler(
        event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&>::CreateEventListener(
            &Self::HandleBye, weak)));
    disposables_.AddDisposable(subscription_->RegisterKeyFrameRequestObserver(
        event::EventHandler<const protocol::rtcp::KeyFrameRequest&>::CreateEventListener(&Self::HandleKeyFrameRequest,
                                                                                         weak)));
    disposables_.AddDisposable(subscription_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>::
            CreateEventListener(&Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification, weak)));
    disposables_.AddDisposable(subscription_->RegisterReceiverReportHandler(
        event::EventHandler<const protocol::rtcp::ReceiverReport&>::CreateEventListener(&Self::HandleReceiverReport,
                                                                                        weak)));
    disposables_.AddDisposable(subscription_->RegisterResendPacketRequestObserver(
        event::EventHandler<const protocol::rtp::ResendPacketRequest&>::CreateEventListener(
            &Self::HandleResendPacketRequest, weak)));
    disposables_.AddDisposable(subscription_->RegisterRtpMessageHandler(
        event::EventHandler<const std::shared_ptr<pipeline::Payload>&>::CreateEventListener(&Self::HandleRtpMessage,
                                                                                            weak),
        "StreamSubscriptionWithoutControlPackets"));
    disposables_.AddDisposable(subscription_->RegisterSenderReportHandler(
        event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>::
            CreateEventListener(&Self::HandleSenderReport, weak)));
    disposables_.AddDisposable(subscription_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>::CreateEventListener(
            &Self::HandleTemporaryMaximumMediaStreamBitRateRequest, weak)));
}

void StreamSubscriptionWithoutControlPackets::Print(std::ostream* stream) const {
    *stream << "StreamSubscriptionWithoutControlPackets[Stream=";
    subscription_->Print(stream);
    *stream << "]";
}

void StreamSubscriptionWithoutControlPackets::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

void StreamSubscriptionWithoutControlPackets::PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) {
    receiverReportHandler_->Trigger(report);
}

void StreamSubscriptionWithoutControlPackets::PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) {
    keyFrameRequestHandler_->Trigger(request);
}

void StreamSubscriptionWithoutControlPackets::PublishResendPacketRequest(
    const protocol::rtp::ResendPacketRequest& request) {
    resendRequestHandler_->Trigger(request);
}

void StreamSubscriptionWithoutControlPackets::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    tmmbrHandler_->Trigger(request);
}

void StreamSubscriptionWithoutControlPackets::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    tmmbnHandler_->Trigger(notification);
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionWithoutControlPackets::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return GuardedListenerRegistration::Add(*keyFrameRequestHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionWithoutControlPackets::RegisterResendPacketRequestObserver(
    const StreamListener<protocol::rtp::ResendPacketRequest>& listener) {
    return GuardedListenerRegistration::Add(*resendRequestHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
StreamSubscriptionWithoutControlPackets::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return GuardedListenerRegistration::Add(*tmmbrHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
StreamSubscriptionWithoutControlPackets::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return GuardedListenerRegistration::Add(*tmmbnHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionWithoutControlPackets::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return GuardedListenerRegistration::Add(*receiverReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionWithoutControlPackets::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return GuardedListenerRegistration::Add(*senderReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionWithoutControlPackets::RegisterByeHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) {
    return GuardedListenerRegistration::Add(*byeHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionWithoutControlPackets::RegisterRtpMessageHandler(
    const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    return GuardedListenerRegistration::Add(*rtpMessageHandler_, listener, std::move(description));
}

std::shared_ptr<IStreamSubscription> StreamSubscriptionWithoutControlPackets::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<boost::uuids::uuid>& /*identifier*/,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& /*dispatcher*/,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    return factory_->CreateStreamSubscription(shared_from_this(), logger, sdpSnippet);
}

void StreamSubscriptionWithoutControlPackets::HandleBye(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) {
    byeHandler_->Trigger(bye);
}

void StreamSubscriptionWithoutControlPackets::HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) {
    keyFrameRequestHandler_->Trigger(request);
}

void StreamSubscriptionWithoutControlPackets::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    tmmbnHandler_->Trigger(notification);
}

void StreamSubscriptionWithoutControlPackets::HandleReceiverReport(const protocol::rtcp::ReceiverReport& report) {
    receiverReportHandler_->Trigger(report);
}

void StreamSubscriptionWithoutControlPackets::HandleResendPacketRequest(
    const protocol::rtp::ResendPacketRequest& request) {
    resendRequestHandler_->Trigger(request);
}

void StreamSubscriptionWithoutControlPackets::HandleRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) {
    rtpMessageHandler_->Trigger(payload);
}

void StreamSubscriptionWithoutControlPackets::HandleSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) {
    senderReportHandler_->Trigger(senderReport);
}

void StreamSubscriptionWithoutControlPackets::HandleTemporaryMaximumMediaStreamBitRateRequest(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    tmmbrHandler_->Trigger(request);
}

}  // namespace webrtc
}  // namespace tavrin
