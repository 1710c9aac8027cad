/*
 * Declares a decorator around one IStreamOrigin. Calls come in through the IStreamOrigin
 * overrides, of which the getters, the setters and two publish calls go straight to origin_ from
 * inline bodies. For the events coming back there is a private Handle method, an Operation value,
 * a Register override and an event handler member per event type, and these four have to stay
 * matched. The once-only rule rests on logged_, an array of atomic flags indexed by Operation.
 * Instances are meant to be owned by a shared_ptr, since the class derives from
 * enable_shared_from_this.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace webrtc {

// Logs, at Debug and once per operation, the first publication of each kind and the first of each
// event that the wrapped origin raises, then relays the events to its own listeners. Made while
// debug logging is enabled; after the first call an operation costs one atomic exchange.
class LoggingStreamOrigin final : public IStreamOrigin, public std::enable_shared_from_this<LoggingStreamOrigin> {
public:
    // Hands back a shared_ptr because shared_from_this and weak references to the object work only
    // once a shared_ptr owns it.
    static std::shared_ptr<LoggingStreamOrigin> CreateLoggingStreamOrigin(
        const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
        const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Public because std::make_shared cannot reach a private constructor. No shared_ptr owns the
    // object while this runs, so work that needs shared_from_this has to wait for a separate step.
    LoggingStreamOrigin(const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
                        const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<logging::Logger>& logger,
                        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~LoggingStreamOrigin() override;

    void Print(std::ostream* stream) const override;
    // The inline getters ask origin_ on every call and keep no copy here, so the answer cannot
    // drift from the wrapped origin. They dereference origin_ unchecked, which makes a non-null
    // origin a precondition of the class.
    protocol::rtp::StreamIdentifier GetStreamId() const override { return origin_->GetStreamId(); }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return origin_->GetSdp(); }
    StreamStateType GetState() const override { return origin_->GetState(); }
    StreamMuteState GetMuteState() const override { return origin_->GetMuteState(); }
    void SetMuteState(const StreamMuteState& muteState) override { origin_->SetMuteState(muteState); }
    void SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp) override { origin_->SetSdp(sdp); }
    // Forwarded with no IsFirst check: Operation has no publish value for this call or for
    // PublishBitRateOverride below, only the kHandle values for the matching events.
    void PublishStreamDataStateChange(const StreamDataState& dataState) override {
        origin_->PublishStreamDataStateChange(dataState);
    }
    void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) override {
        origin_->PublishBitRateOverride(bitRateOverride);
    }
    void Close() override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    // This and the six publish overrides that follow have their own Operation values, 0 to 6,
    // apart from the values of the events of the same kind.
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& value) override;
    void PublishSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& value) override;
    void PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& value) override;
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value) override;
    void PublishNack(const protocol::rtp::Nack& value) override;
    void PublishNewFrame(const protocol::rtp::NewFrame& value) override;
    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value) override;
    // Each Register override gives the caller sole ownership of the handle for its registration.
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const StreamListener<protocol::bitrate::BitRateOverride>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const StreamListener<StreamMuteState>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
        const StreamListener<protocol::rtp::Nack>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const StreamListener<protocol::rtp::NewFrame>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const StreamListener<StreamStateType>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamDataStateChangeObserver(
        const StreamListener<StreamDataState>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) override;
    // With boost::optional around a shared_ptr, an absent argument and a present but null pointer
    // are two different inputs.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) override;

private:
    // Listeners receive T by const reference. Where T is itself a shared_ptr, as for sender
    // reports, they get a reference to the pointer and must copy it to keep the packet alive.
    template <typename T>
    using Handler = std::shared_ptr<event::EventHandler<const T&>>;

    // The values index logged_, so they must stay contiguous from 0 with kOperationCount last.
    // Publish calls take 0 to 6 and events 7 to 17, which makes kOperationCount 18. Publishing a
    // nack (4) and receiving one (10) therefore use separate flags, and each can write its own
    // line.
    enum Operation : size_t {
        kPublishRtpMessage = 0,
        kPublishSenderReport,
        kPublishBye,
        kPublishTavrinTemporaryMaximumMediaStreamBitRateNotification,
        kPublishNack,
        kPublishNewFrame,
        kPublishTemporaryMaximumMediaStreamBitRate,
        kHandleBitRateOverride,
        kHandleKeyFrameRequest,
        kHandleStreamMuteStateChange,
        kHandleNack,
        kHandleNewFrame,
        kHandleSenderReport,
        kHandleReceiverReport,
        kHandleTavrinTemporaryMaximumMediaStreamBitRateNotification,
        kHandleStreamStateChange,
        kHandleStreamDataStateChange,
        kHandleTemporaryMaximumMediaStreamBitRateRequest,
        kOperationCount,
    };

    // Private, so code outside the class cannot run it on an object it constructed directly.
    void Initialize();
    void HandleBitRateOverride(const protocol::bitrate::BitRateOverride& value);
    void HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& value);
    void HandleStreamMuteStateChange(StreamMuteState value);
    void HandleNack(const protocol::rtp::Nack& value);
    void HandleNewFrame(const protocol::rtp::NewFrame& value);
    void HandleSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& value);
    void HandleReceiverReport(const protocol::rtcp::ReceiverReport& value);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& value);
    void HandleStreamStateChange(StreamStateType value);
    void HandleStreamDataStateChange(const StreamDataState& value);
    void HandleTemporaryMaximumMediaStreamBitRateRequest(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& value);
    // True for the first call of the operation: that call writes the line.
    bool IsFirst(Operation operation) { return !logged_[operation].exchange(true, std::memory_order_acq_rel); }
    // A template without a body in the header can be instantiated only where its definition is
    // visible. Being private, it is needed only by the class's own members.
    template <typename Tail>
    void WriteLine(const Tail& tail);

    // The pointer members are const: they are set in the constructor and can then be read from
    // several threads without a lock. The objects they point to have to do their own locking.
    const std::shared_ptr<const StreamSubscriptionFactory> subscriptionFactory_;
    const std::shared_ptr<IStreamOrigin> origin_;
    const std::shared_ptr<logging::Logger> logger_;
    const Handler<protocol::bitrate::BitRateOverride> bitRateOverrideHandler_;
    const Handler<protocol::rtcp::KeyFrameRequest> keyFrameHandler_;
    const Handler<StreamMuteState> muteHandler_;
    const Handler<protocol::rtp::Nack> nackHandler_;
    const Handler<protocol::rtp::NewFrame> newFrameHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> senderReportHandler_;
    const Handler<protocol::rtcp::ReceiverReport> receiverReportHandler_;
    const Handler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification> tmmbnHandler_;
    const Handler<StreamStateType> stateHandler_;
    const Handler<StreamDataState> dataStateHandler_;
    const Handler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest> tmmbrHandler_;
    // Declared after the handlers, so it is destroyed before them, as members go in reverse order
    // of declaration. Keep it below them if members are added or moved.
    const std::unique_ptr<disposable::DisposableList> disposables_;
    // The empty braces start every flag at false. IsFirst only ever stores true, so if two threads
    // race on one operation, one exchange returns false and that thread logs, while the other gets
    // true and skips the line.
    std::atomic<bool> logged_[kOperationCount] = {};
};

}  // namespace webrtc
}  // namespace tavrin
