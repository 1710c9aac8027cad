#include "StreamOrigin.h"

namespace tavrin {
namespace webrtc {

StreamOrigin::StreamOrigin(const std::shared_ptr<StreamSubscriptionFactory>& factory,
                           const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
                           protocol::rtp::StreamIdentifier /*id*/, const std::shared_ptr<Stream>& stream)
    : subscriptionFactory_(factory), stream_(stream) {}

StreamOrigin::~StreamOrigin() {
    // The core goes first, then the origin's own disposables, then the factory.
    stream_.reset();
    disposables_.Dispose();
}

void StreamOrigin::Print(std::ostream* stream) const {
    *stream << "StreamOrigin[StreamId=" << stream_->GetStreamId() << ", StreamState=" << stream_->GetState()
            << ", StreamMuteState=" << stream_->GetMuteState() << "]";
}

void StreamOrigin::Close() {
    stream_->Close();
    disposables_.Dispose();
}

void StreamOrigin::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

void StreamOrigin::PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) {
    stream_->PublishRtpMessage(payload);
}

void StreamOrigin::PublishSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) {
    stream_->PublishSenderReport(senderReport);
}

void StreamOrigin::PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) {
    stream_->PublishBye(bye);
}

void StreamOrigin::PublishNack(const protocol::rtp::Nack& nack) {
    stream_->PublishNack(nack);
}

void StreamOrigin::PublishNewFrame(const protocol::rtp::NewFrame& newFrame) {
    stream_->PublishNewFrame(newFrame);
}

void StreamOrigin::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    stream_->PublishTemporaryMaximumMediaStreamBitRate(request);
}

void StreamOrigin::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    stream_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
}

void StreamOrigin::PublishStreamDataStateChange(const StreamDataState& dataState) {
    stream_->PublishStreamDataStateChange(dataState);
}

void StreamOrigin::PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) {
    stream_->PublishBitRateOverride(bitRateOverride);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return stream_->RegisterOnStateChangeHandler(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return stream_->RegisterSenderReportHandler(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return stream_->RegisterKeyFrameRequestObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return stream_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(listener);
}

std::unique_ptr<disposable::IDisposable>
StreamOrigin::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return stream_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return stream_->RegisterStreamMuteStateObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return stream_->RegisterStreamDataStateChangeObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return stream_->RegisterBitRateOverrideObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return stream_->RegisterNewFrameObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return stream_->RegisterReceiverReportHandler(listener);
}

std::unique_ptr<disposable::IDisposable> StreamOrigin::RegisterNackObserver(
    const StreamListener<protocol::rtp::Nack>& listener) {
    return stream_->RegisterNackObserver(listener);
}

std::shared_ptr<IStreamSubscription> StreamOrigin::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<boost::uuids::uuid>& /*identifier*/,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& /*dispatcher*/,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    return subscriptionFactory_->CreateStreamSubscription(stream_, logger, sdpSnippet);
}

}  // namespace webrtc
}  // namespace tavrin
