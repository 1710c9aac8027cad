#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Stream.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The publishing end of a stream: works on its core directly and makes subscriptions on the same
// core. Its own disposables (the stream manager's entry among them) end with its Close or its
// destruction; closing the core through a subscription does not end them.
class StreamOrigin final : public IStreamOrigin {
public:
    StreamOrigin(const std::shared_ptr<StreamSubscriptionFactory>& factory,
                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                 protocol::rtp::StreamIdentifier id, const std::shared_ptr<Stream>& stream);
    ~StreamOrigin() override;

    void Print(std::ostream* stream) const override;
    protocol::rtp::StreamIdentifier GetStreamId() const override { return stream_->GetStreamId(); }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return stream_->GetSdp(); }
    StreamStateType GetState() const override { return stream_->GetState(); }
    StreamMuteState GetMuteState() const override { return stream_->GetMuteState(); }
    void SetMuteState(const StreamMuteState& muteState) override { stream_->SetMuteState(muteState); }
    void SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp) override { stream_->SetSdp(sdp); }
    void Close() override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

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
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
        const StreamListener<protocol::rtp::Nack>& listener) override;

    // Identifier and dispatcher are ignored.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) override;

private:
    const std::shared_ptr<StreamSubscriptionFactory> subscriptionFactory_;
    disposable::DisposableList disposables_;
    std::shared_ptr<Stream> stream_;
};

}  // namespace webrtc
}  // namespace tavrin
