#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace webrtc {

// One receiving end bound to a stream core: everything goes to the core except its own state (which
// follows the core's until it is closed), its own mute flag and its own resend-request event.
class StreamSubscription final : public IStreamSubscription, public std::enable_shared_from_this<StreamSubscription> {
public:
    static std::shared_ptr<StreamSubscription> CreateStreamSubscription(
        const std::shared_ptr<const StreamSubscriptionFactory>& factory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId,
        const protocol::rtp::StreamIdentifier& streamId, const std::shared_ptr<IStreamSubscriptionBase>& stream,
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet);

    ~StreamSubscription() override;

    void Print(std::ostream* stream) const override;
    protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override { return subscriptionId_; }
    protocol::rtp::StreamIdentifier GetStreamId() const override { return streamId_; }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return sdp_; }
    StreamStateType GetState() const override { return state_.load(); }
    StreamMuteState GetMuteState() const override;
    void SetMuteState(const StreamMuteState& muteState) override;
    void Close() override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) override;
    std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const StreamListener<protocol::rtp::ResendPacketRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const StreamListener<StreamStateType>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const StreamListener<StreamMuteState>& listener) override;

    void PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) override;
    void PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) override;
    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) override;
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    void PublishStreamDataStateChange(const StreamDataState& dataState) override;
    void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) override;

    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override;
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamDataStateChangeObserver(
        const StreamListener<StreamDataState>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const StreamListener<protocol::bitrate::BitRateOverride>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const StreamListener<protocol::rtp::NewFrame>& listener) override;

    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) override;

    StreamSubscription(const std::shared_ptr<const StreamSubscriptionFactory>& factory,
                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                       const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId,
                       const protocol::rtp::StreamIdentifier& streamId,
                       const std::shared_ptr<IStreamSubscriptionBase>& stream,
                       const boost::optional<std::shared_ptr<logging::Logger>>& logger,
                       const std::shared_ptr<protocol::sdp::Sdp>& sdp);

private:
    template <typename T>
    using Handler = std::shared_ptr<event::EventHandler<const T&>>;

    void ProcessStreamStateChange(StreamStateType state);
    void ProcessStreamMuteStateChange(StreamMuteState muteState);
    StreamMuteState EffectiveMuteState() const;

    const std::shared_ptr<const StreamSubscriptionFactory> factory_;
    disposable::DisposableList disposables_;
    const protocol::rtp::SubscriptionStreamIdentifier subscriptionId_;
    const protocol::rtp::StreamIdentifier streamId_;
    const std::shared_ptr<IStreamSubscriptionBase> stream_;
    const boost::optional<std::shared_ptr<logging::Logger>> logger_;
    const std::shared_ptr<protocol::sdp::Sdp> sdp_;
    const Handler<protocol::rtp::ResendPacketRequest> resendRequestHandler_;
    const Handler<StreamStateType> stateChangeHandler_;
    const Handler<StreamMuteState> muteStateHandler_;
    disposable::DisposableList streamRegistrations_;
    std::atomic<StreamStateType> state_{StreamStateType::kGathering};
    std::atomic<StreamMuteState> muteState_{StreamMuteState::kUnmuted};
};

}  // namespace webrtc
}  // namespace tavrin
