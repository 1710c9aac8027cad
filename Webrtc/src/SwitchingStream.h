/*
 * Declares a media stream that fronts a switching strategy, so that code expecting an origin and
 * code expecting a subscription can hold the same object. CreateSwitchingStream is the way to
 * obtain a ready one, and Close ends it together with its strategy and whatever was attached to
 * it. State, mute state and description are read from the strategy at the time of the call, so
 * none of them is cached here. Identifiers, collaborators and event pointers are fixed at
 * construction; the list of attached disposables is the one member that can be changed afterwards.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/ISwitchingStreamStrategy.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// A forward declaration is enough because only shared pointers to StreamFactory appear here; the
// source file includes the full header to call it.
class StreamFactory;

// A switching strategy presented as one stream that is origin and subscription at once. Output
// packets, sender reports, state, mute state and bit-rate notifications are the strategy's, so
// registrations outlast switches; feedback goes to events of its own. Packets cannot be published
// into it. Every subscriber gets a switching stream of its own over a clone of the strategy.
class SwitchingStream final : public IStreamOrigin,
                              public IStreamSubscription,
                              public std::enable_shared_from_this<SwitchingStream> {
public:
    static std::shared_ptr<SwitchingStream> CreateSwitchingStream(
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        protocol::rtp::StreamIdentifier streamId, protocol::rtp::SubscriptionStreamIdentifier subscriptionId,
        const std::shared_ptr<ISwitchingStreamStrategy>& strategy,
        const std::shared_ptr<const StreamFactory>& streamFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // Public because std::make_shared in CreateSwitchingStream has to reach it. Calling it
    // directly skips the private Initialize, so the strategy would not be asked for a bit rate
    // controller.
    SwitchingStream(protocol::rtp::StreamIdentifier streamId,
                    protocol::rtp::SubscriptionStreamIdentifier subscriptionId,
                    const std::shared_ptr<ISwitchingStreamStrategy>& strategy,
                    const std::shared_ptr<const StreamFactory>& streamFactory,
                    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<logging::Logger>& logger);
    ~SwitchingStream() override;

    void Print(std::ostream* stream) const override;
    protocol::rtp::StreamIdentifier GetStreamId() const override { return streamId_; }
    protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override { return subscriptionId_; }
    // The strategy is asked on each call, so two calls may give different descriptions; keep the
    // returned pointer where one description is needed throughout.
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return strategy_->GetSdp(); }
    StreamStateType GetState() const override { return strategy_->GetState(); }
    StreamMuteState GetMuteState() const override { return strategy_->GetMuteState(); }
    // Mute state belongs to the strategy, so this setter, the getter and the mute observers below
    // all deal with the same source.
    void SetMuteState(const StreamMuteState& muteState) override { strategy_->SetMuteState(muteState); }
    void Close() override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    // Refused: the strategy owns the output's description and packets.
    void SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp) override;
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override;
    void PublishSenderReport(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) override;
    void PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) override;
    void PublishNack(const protocol::rtp::Nack& nack) override;
    void PublishNewFrame(const protocol::rtp::NewFrame& newFrame) override;

    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) override;
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    void PublishStreamDataStateChange(const StreamDataState& dataState) override;
    void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) override;
    void PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) override;
    void PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) override;
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) override;

    // For this and the other Register methods, the caller owns the returned handle and must keep
    // it to be able to end the registration; the stream stores no copy.
    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const StreamListener<StreamStateType>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const StreamListener<StreamMuteState>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamDataStateChangeObserver(
        const StreamListener<StreamDataState>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const StreamListener<protocol::bitrate::BitRateOverride>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const StreamListener<protocol::rtp::NewFrame>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    // Registers nothing: the output has no receive path that finds losses.
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
        const StreamListener<protocol::rtp::Nack>& listener) override;
    // The description is moved on to the strategy, so the caller must not rely on its string's
    // content after the call.
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override;
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const StreamListener<protocol::rtp::ResendPacketRequest>& listener) override;

    // identifier is the media stream id; it, the dispatcher and the logger are required.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) override;

private:
    // Shortens the event types: Handler<StreamDataState> is a shared pointer to EventHandler<const
    // StreamDataState&>, the type the constructor creates. For goodbye packets T is itself a
    // shared_ptr, so listeners get a const reference to that pointer.
    template <typename T>
    using Handler = std::shared_ptr<event::EventHandler<const T&>>;

    // Called once, by CreateSwitchingStream; a second call would ask the strategy for a controller
    // again.
    void Initialize(const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher);

    const protocol::rtp::StreamIdentifier streamId_;
    const protocol::rtp::SubscriptionStreamIdentifier subscriptionId_;
    // Shared ownership: whoever passed it in may keep a reference too. The const fixes which
    // strategy is used, not the strategy's own state, which SetMuteState and Close act on.
    const std::shared_ptr<ISwitchingStreamStrategy> strategy_;
    const std::shared_ptr<const StreamFactory> streamFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Events for the registrations that the strategy does not take. Packets, sender reports,
    // state, mute state and bit rate notifications have no member here because their listeners are
    // kept by the strategy; an event added for one of them would be a second source that the
    // strategy knows nothing about.
    const Handler<protocol::rtcp::KeyFrameRequest> keyFrameRequestHandler_;
    const Handler<protocol::rtp::ResendPacketRequest> resendRequestHandler_;
    const Handler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest> tmmbrHandler_;
    const Handler<StreamDataState> dataStateHandler_;
    const Handler<protocol::rtp::NewFrame> newFrameHandler_;
    const Handler<protocol::bitrate::BitRateOverride> bitRateOverrideHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>> byeHandler_;
    const Handler<protocol::rtcp::ReceiverReport> receiverReportHandler_;
    // Declared last, so it is destroyed first: objects attached to the stream go while the
    // strategy and the events above still have their owner. Moving it up would change that order.
    disposable::DisposableList disposables_;
};

}  // namespace webrtc
}  // namespace tavrin
