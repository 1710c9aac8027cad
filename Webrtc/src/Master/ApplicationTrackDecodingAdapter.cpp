#include "Master/ApplicationTrackDecodingAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {
namespace master {

ApplicationTrackDecodingAdapter::ApplicationTrackDecodingAdapter(
    RtcPeerConnectionIdType peerConnectionId,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : peerConnectionId_(peerConnectionId),
      payloadMessageEventHandler_(eventHandlerFactory->CreateEventHandler<KeyedEventHandler<PayloadPointer>>()),
      disposables_(std::make_unique<disposable::DisposableList>()) {}

std::shared_ptr<ApplicationTrackDecodingAdapter> ApplicationTrackDecodingAdapter::CreateApplicationTrackDecodingAdapter(
    RtcPeerConnectionIdType peerConnectionId, const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/) {
    auto adapter = std::make_shared<ApplicationTrackDecodingAdapter>(peerConnectionId, eventHandlerFactory);
    adapter->Initialize(subscription);
    return adapter;
}

void ApplicationTrackDecodingAdapter::Initialize(const std::shared_ptr<IStreamSubscription>& subscription) {
    using Self = ApplicationTrackDecodingAdapter;
    const std::weak_ptr<Self> self = shared_from_this();
    IStreamSubscriptionBase& base = *subscription;
    IStream& stream = *subscription;
    disposables_->AddDisposable(base.RegisterRtpMessageHandler(
        event::EventHandler<const PayloadPointer&>::CreateEventListener(&Self::HandleRtpMessageFromSubscription, self),
        "ApplicationTrackDecodingAdapter"));
    disposables_->AddDisposable(base.RegisterByeHandler(
        event::EventHandler<const GoodbyePointer&>::CreateEventListener(&Self::HandleGoodbyeFromSubscription, self)));
    disposables_->AddDisposable(
        stream.RegisterSenderReportHandler(event::EventHandler<const SenderReportPointer&>::CreateEventListener(
            &Self::HandleSenderReportPacketFromSubscription, self)));
    disposables_->AddDisposable(stream.RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>::
            CreateEventListener(&Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription,
                                self)));
    disposables_->AddDisposable(base.RegisterReceiverReportHandler(
        event::EventHandler<const protocol::rtcp::ReceiverReport&>::CreateEventListener(
            &Self::HandleReceiverReportFromSubscription, self)));
    disposables_->AddDisposable(stream.RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>::CreateEventListener(
            &Self::HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription, self)));
    disposables_->AddDisposable(subscription->RegisterResendPacketRequestObserver(
        event::EventHandler<const protocol::rtp::ResendPacketRequest&>::CreateEventListener(
            &Self::HandleResendPacketRequestFromSubscription, self)));
}

std::unique_ptr<disposable::IDisposable> ApplicationTrackDecodingAdapter::RegisterPayloadMessageHandler(
    const KeyedEventHandler<PayloadPointer>::InternalDelegateType& handler) {
    return payloadMessageEventHandler_->AddListener(handler, "");
}

void ApplicationTrackDecodingAdapter::HandleRtpMessageFromSubscription(const PayloadPointer& payload) {
    payloadMessageEventHandler_->Trigger(peerConnectionId_, payload);
}

void ApplicationTrackDecodingAdapter::HandleGoodbyeFromSubscription(const GoodbyePointer& /*goodbye*/) {
    TAVRIN_DEBUG_ASSERT(false, "We currently don't handle Goodbye packets in ApplicationTrackDecodingAdapter");
}

void ApplicationTrackDecodingAdapter::HandleSenderReportPacketFromSubscription(
    const SenderReportPointer& /*senderReport*/) {
    TAVRIN_DEBUG_ASSERT(false, "We currently don't handle SenderReport packets in ApplicationTrackDecodingAdapter");
}

void ApplicationTrackDecodingAdapter::HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& /*notification*/) {
    TAVRIN_DEBUG_ASSERT(false, "We currently don't handle TMMBN packets in ApplicationTrackDecodingAdapter");
}

void ApplicationTrackDecodingAdapter::HandleReceiverReportFromSubscription(
    const protocol::rtcp::ReceiverReport& /*report*/) {
    TAVRIN_DEBUG_ASSERT(false, "We currently don't handle ReceiverReport packets in ApplicationTrackDecodingAdapter");
}

void ApplicationTrackDecodingAdapter::HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& /*request*/) {
    TAVRIN_DEBUG_ASSERT(false,
                        "We currently don't handle TemporaryMaximumMediaStreamBitRateRequest packets in "
                        "ApplicationTrackDecodingAdapter");
}

void ApplicationTrackDecodingAdapter::HandleResendPacketRequestFromSubscription(
    const protocol::rtp::ResendPacketRequest& /*request*/) {
    TAVRIN_DEBUG_ASSERT(false,
                        "We currently don't handle ResendPacketRequest packets in ApplicationTrackDecodingAdapter");
}

void ApplicationTrackDecodingAdapter::Print(std::ostream* stream) const {
    *stream << "ApplicationTrackDecodingAdapter[]";
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
