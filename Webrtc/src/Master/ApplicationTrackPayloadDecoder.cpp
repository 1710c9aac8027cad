#include "Master/ApplicationTrackPayloadDecoder.h"

namespace tavrin {
namespace webrtc {
namespace master {

ApplicationTrackPayloadDecoder::ApplicationTrackPayloadDecoder(
    const std::shared_ptr<IWebrtcApplicationTrackMessageHandler>& messageHandler,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : rtpMessageEventHandler_(eventHandlerFactory->CreateEventHandler<KeyedEventHandler<PayloadPointer>>()),
      goodbyeEventHandler_(eventHandlerFactory->CreateEventHandler<KeyedEventHandler<GoodbyePointer>>()),
      receiverReportEventHandler_(
          eventHandlerFactory->CreateEventHandler<KeyedEventHandler<protocol::rtcp::ReceiverReport>>()),
      resendPacketRequestEventHandler_(
          eventHandlerFactory->CreateEventHandler<KeyedEventHandler<protocol::rtp::ResendPacketRequest>>()),
      senderReportPacketEventHandler_(
          eventHandlerFactory->CreateEventHandler<KeyedEventHandler<SenderReportPointer>>()),
      keyFrameRequestEventHandler_(
          eventHandlerFactory->CreateEventHandler<KeyedEventHandler<protocol::rtcp::KeyFrameRequest>>()),
      temporaryMaximumMediaStreamBitRateRequestEventHandler_(
          eventHandlerFactory
              ->CreateEventHandler<KeyedEventHandler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>>()),
      tavrinTemporaryMaximumMediaStreamBitRateNotificationEventHandler_(
          eventHandlerFactory->CreateEventHandler<
              KeyedEventHandler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>>()),
      messageHandler_(messageHandler),
      dispatcher_(dispatcher),
      disposables_(std::make_unique<disposable::DisposableList>()) {}

std::shared_ptr<ApplicationTrackPayloadDecoder> ApplicationTrackPayloadDecoder::CreateApplicationTrackPayloadDecoder(
    const std::shared_ptr<IWebrtcApplicationTrackMessageHandler>& messageHandler,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/) {
    auto decoder = std::make_shared<ApplicationTrackPayloadDecoder>(messageHandler, dispatcher, eventHandlerFactory);
    decoder->Initialize(messageHandler->GetStreamSubscriptions());
    return decoder;
}

void ApplicationTrackPayloadDecoder::Initialize(
    const std::vector<std::shared_ptr<IStreamSubscription>>& subscriptions) {
    using Self = ApplicationTrackPayloadDecoder;
    for (const auto& subscription : subscriptions) {
        const std::weak_ptr<Self> self = shared_from_this();
        IStreamSubscriptionBase& base = *subscription;
        IStream& stream = *subscription;
        disposables_->AddDisposable(
            base.RegisterRtpMessageHandler(event::EventHandler<const PayloadPointer&>::CreateEventListener(
                                               &Self::HandleRtpMessageFromSubscription, self),
                                           "ApplicationTrackPayloadDecoder"));
        disposables_->AddDisposable(
            base.RegisterByeHandler(event::EventHandler<const GoodbyePointer&>::CreateEventListener(
                &Self::HandleGoodbyeFromSubscription, self)));
        disposables_->AddDisposable(base.RegisterReceiverReportHandler(
            event::EventHandler<const protocol::rtcp::ReceiverReport&>::CreateEventListener(
                &Self::HandleReceiverReportFromSubscription, self)));
        disposables_->AddDisposable(subscription->RegisterResendPacketRequestObserver(
            event::EventHandler<const protocol::rtp::ResendPacketRequest&>::CreateEventListener(
                &Self::HandleResendPacketRequestFromSubscription, self)));
        disposables_->AddDisposable(
            stream.RegisterSenderReportHandler(event::EventHandler<const SenderReportPointer&>::CreateEventListener(
                &Self::HandleSenderReportPacketFromSubscription, self)));
        disposables_->AddDisposable(stream.RegisterKeyFrameRequestObserver(
            event::EventHandler<const protocol::rtcp::KeyFrameRequest&>::CreateEventListener(
                &Self::HandleKeyFrameRequestFromSubscription, self)));
        disposables_->AddDisposable(stream.RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
            event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>::CreateEventListener(
                &Self::HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription, self)));
        disposables_->AddDisposable(stream.RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
            event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>::
                CreateEventListener(&Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription,
                                    self)));
    }
}

bool ApplicationTrackPayloadDecoder::TryAddIApplicationTrackDecodingAdapter(
    const std::shared_ptr<IApplicationTrackDecodingAdapter>& adapter,
    std::unique_ptr<disposable::IDisposable>* registration) {
    const std::weak_ptr<ApplicationTrackPayloadDecoder> self = shared_from_this();
    *registration = adapter->RegisterPayloadMessageHandler(KeyedEventHandler<PayloadPointer>::CreateEventListener(
        &ApplicationTrackPayloadDecoder::HandlePayloadMessage, self));
    return true;
}

void ApplicationTrackPayloadDecoder::HandlePayloadMessage(RtcPeerConnectionIdType peerConnectionId,
                                                          const PayloadPointer& payload) {
    const std::weak_ptr<ApplicationTrackPayloadDecoder> weakSelf = shared_from_this();
    dispatcher_->Dispatch(
        [weakSelf, peerConnectionId, payload]() {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return;
            }
            self->currentPeerConnectionId_ = peerConnectionId;
            self->messageHandler_->HandleMessage(payload);
        },
        "void tavrin::webrtc::master::ApplicationTrackPayloadDecoder::HandlePayloadMessage(const "
        "tavrin::webrtc::RtcPeerConnectionIdType, const std::shared_ptr<pipeline::Payload> &)");
}

template <typename Item>
void ApplicationTrackPayloadDecoder::Raise(const char* what, KeyedEventHandler<Item>& handler, const Item& item) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, what);
    handler.Trigger(currentPeerConnectionId_, item);
}

void ApplicationTrackPayloadDecoder::HandleRtpMessageFromSubscription(const PayloadPointer& payload) {
    Raise("HandleRtpMessageFromSubscription", *rtpMessageEventHandler_, payload);
}
void ApplicationTrackPayloadDecoder::HandleGoodbyeFromSubscription(const GoodbyePointer& goodbye) {
    Raise("HandleGoodbyeFromSubscription", *goodbyeEventHandler_, goodbye);
}
void ApplicationTrackPayloadDecoder::HandleReceiverReportFromSubscription(
    const protocol::rtcp::ReceiverReport& report) {
    Raise("HandleReceiverReportFromSubscription", *receiverReportEventHandler_, report);
}
void ApplicationTrackPayloadDecoder::HandleResendPacketRequestFromSubscription(
    const protocol::rtp::ResendPacketRequest& request) {
    Raise("HandleResendPacketRequestFromSubscription", *resendPacketRequestEventHandler_, request);
}
void ApplicationTrackPayloadDecoder::HandleSenderReportPacketFromSubscription(const SenderReportPointer& senderReport) {
    Raise("HandleSenderReportPacketFromSubscription", *senderReportPacketEventHandler_, senderReport);
}
void ApplicationTrackPayloadDecoder::HandleKeyFrameRequestFromSubscription(
    const protocol::rtcp::KeyFrameRequest& request) {
    Raise("HandleKeyFrameRequestFromSubscription", *keyFrameRequestEventHandler_, request);
}
void ApplicationTrackPayloadDecoder::HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    Raise("HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription",
          *temporaryMaximumMediaStreamBitRateRequestEventHandler_, request);
}
void ApplicationTrackPayloadDecoder::HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    Raise("HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription",
          *tavrinTemporaryMaximumMediaStreamBitRateNotificationEventHandler_, notification);
}

void ApplicationTrackPayloadDecoder::Print(std::ostream* stream) const {
    *stream << "ApplicationTrackPayloadDecoder[]";
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
