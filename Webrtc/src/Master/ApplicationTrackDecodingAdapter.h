#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/System/IPrintable.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/Master/ApplicationTrackDecodingAdapterFactory.h"
#include "Webrtc/Master/IApplicationTrackDecodingAdapter.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Joins one slave's application-track subscription to the decoding side: RTP payloads are raised
// again as payload messages under the slave's id, the other kinds are reported and dropped.
class ApplicationTrackDecodingAdapter : public IApplicationTrackDecodingAdapter,
                                        public disposable::IWrappableInDisposable,
                                        public system::IPrintable,
                                        public std::enable_shared_from_this<ApplicationTrackDecodingAdapter> {
public:
    ApplicationTrackDecodingAdapter(RtcPeerConnectionIdType peerConnectionId,
                                    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    static std::shared_ptr<ApplicationTrackDecodingAdapter> CreateApplicationTrackDecodingAdapter(
        RtcPeerConnectionIdType peerConnectionId, const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::unique_ptr<disposable::IDisposable> RegisterPayloadMessageHandler(
        const KeyedEventHandler<PayloadPointer>::InternalDelegateType& handler) override;
    void Print(std::ostream* stream) const override;

private:
    void Initialize(const std::shared_ptr<IStreamSubscription>& subscription);
    void HandleRtpMessageFromSubscription(const PayloadPointer& payload);
    void HandleGoodbyeFromSubscription(const GoodbyePointer& goodbye);
    void HandleSenderReportPacketFromSubscription(const SenderReportPointer& senderReport);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);
    void HandleReceiverReportFromSubscription(const protocol::rtcp::ReceiverReport& report);
    void HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request);
    void HandleResendPacketRequestFromSubscription(const protocol::rtp::ResendPacketRequest& request);

    const RtcPeerConnectionIdType peerConnectionId_;
    const std::shared_ptr<KeyedEventHandler<PayloadPointer>> payloadMessageEventHandler_;
    const std::unique_ptr<disposable::DisposableList> disposables_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
