#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/Master/ApplicationTrackEvents.h"
#include "Webrtc/Master/IApplicationTrackDecodingAdapter.h"
#include "Webrtc/Master/IWebrtcApplicationTrackMessageHandler.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// Hands every keyed application-track payload to the slave's message handler on the dispatcher and
// raises what the handler's streams deliver again as events keyed by the slave that sent it.
class ApplicationTrackPayloadDecoder : public disposable::IWrappableInDisposable,
                                       public system::IPrintable,
                                       public std::enable_shared_from_this<ApplicationTrackPayloadDecoder> {
public:
    ApplicationTrackPayloadDecoder(const std::shared_ptr<IWebrtcApplicationTrackMessageHandler>& messageHandler,
                                   const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    static std::shared_ptr<ApplicationTrackPayloadDecoder> CreateApplicationTrackPayloadDecoder(
        const std::shared_ptr<IWebrtcApplicationTrackMessageHandler>& messageHandler,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Always true; *registration (its previous content disposed) ends the adapter's delivery.
    bool TryAddIApplicationTrackDecodingAdapter(const std::shared_ptr<IApplicationTrackDecodingAdapter>& adapter,
                                                std::unique_ptr<disposable::IDisposable>* registration);
    // Callable from any thread.
    void HandlePayloadMessage(RtcPeerConnectionIdType peerConnectionId, const PayloadPointer& payload);
    void Print(std::ostream* stream) const override;

    const std::shared_ptr<KeyedEventHandler<PayloadPointer>> rtpMessageEventHandler_;
    const std::shared_ptr<KeyedEventHandler<GoodbyePointer>> goodbyeEventHandler_;
    const std::shared_ptr<KeyedEventHandler<protocol::rtcp::ReceiverReport>> receiverReportEventHandler_;
    const std::shared_ptr<KeyedEventHandler<protocol::rtp::ResendPacketRequest>> resendPacketRequestEventHandler_;
    const std::shared_ptr<KeyedEventHandler<SenderReportPointer>> senderReportPacketEventHandler_;
    const std::shared_ptr<KeyedEventHandler<protocol::rtcp::KeyFrameRequest>> keyFrameRequestEventHandler_;
    const std::shared_ptr<KeyedEventHandler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>>
        temporaryMaximumMediaStreamBitRateRequestEventHandler_;
    const std::shared_ptr<KeyedEventHandler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>>
        tavrinTemporaryMaximumMediaStreamBitRateNotificationEventHandler_;

private:
    void Initialize(const std::vector<std::shared_ptr<IStreamSubscription>>& subscriptions);
    void HandleRtpMessageFromSubscription(const PayloadPointer& payload);
    void HandleGoodbyeFromSubscription(const GoodbyePointer& goodbye);
    void HandleReceiverReportFromSubscription(const protocol::rtcp::ReceiverReport& report);
    void HandleResendPacketRequestFromSubscription(const protocol::rtp::ResendPacketRequest& request);
    void HandleSenderReportPacketFromSubscription(const SenderReportPointer& senderReport);
    void HandleKeyFrameRequestFromSubscription(const protocol::rtcp::KeyFrameRequest& request);
    void HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);
    template <typename Item>
    void Raise(const char* what, KeyedEventHandler<Item>& handler, const Item& item);

    const std::shared_ptr<IWebrtcApplicationTrackMessageHandler> messageHandler_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::unique_ptr<disposable::DisposableList> disposables_;
    threading::ThreadAsserter threadAsserter_;
    // Written and read on the dispatcher's thread only.
    RtcPeerConnectionIdType currentPeerConnectionId_ = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
