/*
 * Splits the subscription interface in two. The inline members forward to the wrapped subscription
 * and keep nothing here, while the packet-carrying members have an event handler each in this
 * object, fed by what is published here and by what the private Handle methods receive. Listeners
 * of those packets therefore attach to this object and not to the wrapped one. Setup has two
 * stages, construction and then Initialize, because a shared pointer to the object exists only
 * after the constructor has returned.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// A subscription that hears everything the wrapped one hears but sends no control packets towards
// the stream: receiver reports, key-frame, resend and bit-rate requests and bit-rate notifications
// published on it reach only its own listeners. State, mute, data state, bit-rate overrides and new
// frames go straight to the wrapped subscription.
class StreamSubscriptionWithoutControlPackets final
    : public IStreamSubscription,
      public std::enable_shared_from_this<StreamSubscriptionWithoutControlPackets> {
public:
    // Callers should obtain instances here: shared_from_this works only once a shared pointer owns
    // the object, and Initialize is private, so code that calls the constructor directly cannot
    // run that second stage.
    static std::shared_ptr<StreamSubscriptionWithoutControlPackets> CreateStreamSubscriptionWithoutControlPackets(
        const std::shared_ptr<const StreamSubscriptionFactory>& factory,
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Public so that std::make_shared can reach it. Code in here must not call shared_from_this,
    // since no shared pointer owns the object yet.
    StreamSubscriptionWithoutControlPackets(
        const std::shared_ptr<const StreamSubscriptionFactory>& factory,
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~StreamSubscriptionWithoutControlPackets() override;

    void Print(std::ostream* stream) const override;
    // Both identifiers are those of the wrapped subscription, so a table keyed by either one
    // cannot tell this decorator from what it wraps.
    protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override {
        return subscription_->GetStreamSubscriptionId();
    }
    protocol::rtp::StreamIdentifier GetStreamId() const override { return subscription_->GetStreamId(); }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return subscription_->GetSdp(); }
    // Read through on each call and not cached, so the answer cannot lag behind the wrapped
    // subscription.
    StreamStateType GetState() const override { return subscription_->GetState(); }
    StreamMuteState GetMuteState() const override { return subscription_->GetMuteState(); }
    // Not local to this view: the mute state changes for everyone who shares the wrapped
    // subscription.
    void SetMuteState(const StreamMuteState& muteState) override { subscription_->SetMuteState(muteState); }
    // Closes the wrapped subscription itself, so its other holders are affected too. Letting go of
    // this decorator is the way to stop using only the view.
    void Close() override { subscription_->Close(); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    // The publications from here to the bit-rate notification stop at this object. For example, a
    // key-frame request published here reaches observers added through
    // RegisterKeyFrameRequestObserver below, but an observer registered on the wrapped
    // subscription does not see it. Forwarding one of them to subscription_ would defeat the
    // purpose of the class.
    void PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) override;
    void PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) override;
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) override;
    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) override;
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    // Publishing and observing the data state both go to the wrapped subscription, so a change
    // published here still reaches observers registered through this object. Redirecting only one
    // side would break that path.
    void PublishStreamDataStateChange(const StreamDataState& dataState) override {
        subscription_->PublishStreamDataStateChange(dataState);
    }
    // Paired with RegisterBitRateOverrideObserver in the same way: both ends are on the wrapped
    // subscription.
    void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) override {
        subscription_->PublishBitRateOverride(bitRateOverride);
    }

    // The eight registrations from here to RegisterRtpMessageHandler correspond to the eight
    // handler fields below, one per kind of packet.
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const StreamListener<protocol::rtp::ResendPacketRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) override;
    // The description is an rvalue reference, so the caller passes a temporary or gives up its
    // string with std::move.
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override;
    // The disposable comes straight from the wrapped subscription and this object keeps no record
    // of it. The caller has to hold it for as long as the events are wanted.
    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const StreamListener<StreamStateType>& listener) override {
        return subscription_->RegisterOnStateChangeHandler(listener);
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const StreamListener<StreamMuteState>& listener) override {
        return subscription_->RegisterStreamMuteStateObserver(listener);
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamDataStateChangeObserver(
        const StreamListener<StreamDataState>& listener) override {
        return subscription_->RegisterStreamDataStateChangeObserver(listener);
    }
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const StreamListener<protocol::bitrate::BitRateOverride>& listener) override {
        return subscription_->RegisterBitRateOverrideObserver(listener);
    }
    // There is no handler field for new frames, so these observers sit on the wrapped subscription
    // directly.
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const StreamListener<protocol::rtp::NewFrame>& listener) override {
        return subscription_->RegisterNewFrameObserver(listener);
    }

    // A subscription on this decorator; identifier and dispatcher are ignored.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) override;

private:
    // Listeners take their argument by const reference.
    // Handler<std::shared_ptr<pipeline::Payload>> thus passes a const reference to the shared
    // pointer, the parameter type of HandleRtpMessage, and a listener that keeps the payload must
    // copy the pointer.
    template <typename T>
    using Handler = std::shared_ptr<event::EventHandler<const T&>>;

    // Kept apart from the constructor so that it can hand out weak or shared references to this
    // object.
    void Initialize();
    // One Handle method exists per handler field, with the same argument type. A new kind of
    // packet needs the field, the Handle method and the public registration together.
    void HandleBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye);
    void HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);
    void HandleReceiverReport(const protocol::rtcp::ReceiverReport& report);
    void HandleResendPacketRequest(const protocol::rtp::ResendPacketRequest& request);
    void HandleRtpMessage(const std::shared_ptr<pipeline::Payload>& payload);
    void HandleSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport);
    void HandleTemporaryMaximumMediaStreamBitRateRequest(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request);

    const std::shared_ptr<const StreamSubscriptionFactory> factory_;
    // Held strongly, so the wrapped subscription lives at least as long as this object. It must
    // not be null: the inline forwarders dereference it without a check.
    const std::shared_ptr<IStreamSubscription> subscription_;
    const Handler<protocol::rtcp::KeyFrameRequest> keyFrameRequestHandler_;
    const Handler<protocol::rtp::ResendPacketRequest> resendRequestHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> senderReportHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>> byeHandler_;
    const Handler<protocol::rtcp::ReceiverReport> receiverReportHandler_;
    const Handler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification> tmmbnHandler_;
    const Handler<std::shared_ptr<pipeline::Payload>> rtpMessageHandler_;
    const Handler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest> tmmbrHandler_;
    // Declared last and so destroyed first: whatever it holds is released while the handlers and
    // the wrapped subscription still exist. Moving it above them would reverse that.
    disposable::DisposableList disposables_;
};

}  // namespace webrtc
}  // namespace tavrin
