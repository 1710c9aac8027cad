#include "StreamSubscription.h"

#include "GuardedListenerRegistration.h"

namespace tavrin {
namespace webrtc {

std::shared_ptr<StreamSubscription> StreamSubscription::CreateStreamSubscription(
    const std::shared_ptr<const StreamSubscriptionFactory>& factory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, const protocol::rtp::StreamIdentifier& streamId,
    const std::shared_ptr<IStreamSubscriptionBase>& stream,
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    auto sdp = sdpSnippet ? *sdpSnippet : stream->GetSdp();
    auto subscription = std::make_shared<StreamSubscription>(factory, eventHandlerFactory, subscriptionId, streamId,
                                                             stream, logger, sdp);
    const std::weak_ptr<StreamSubscription> weak = subscription->shared_from_this();
    IStream& core = *stream;
    subscription->streamRegistrations_.AddDisposable(
        core.RegisterOnStateChangeHandler(event::EventHandler<const StreamStateType&>::CreateEventListener(
            &StreamSubscription::ProcessStreamStateChange, weak)));
    subscription->streamRegistrations_.AddDisposable(
        core.RegisterStreamMuteStateObserver(event::EventHandler<const StreamMuteState&>::CreateEventListener(
            &StreamSubscription::ProcessStreamMuteStateChange, weak)));
    return subscription;
}

StreamSubscription::StreamSubscription(const std::shared_ptr<const StreamSubscriptionFactory>& factory,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                       const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId,
                                       const protocol::rtp::StreamIdentifier& streamId,
                                       const std::shared_ptr<IStreamSubscriptionBase>& stream,
                                       const boost::optional<std::shared_ptr<logging::Logger>>& logger,
                                       const std::shared_ptr<protocol::sdp::Sdp>& sdp)
    : factory_(factory),
      subscriptionId_(subscriptionId),
      streamId_(streamId),
      stream_(stream),
      logger_(logger),
      sdp_(sdp),
      resendRequestHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtp::ResendPacketRequest&>>()),
      stateChangeHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const StreamStateType&>>()),
      muteStateHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const StreamMuteState&>>()) {}

StreamSubscription::~StreamSubscription() {
    // The relays leave the core before anything they reach is released.
    streamRegistrations_.Dispose();
}

void StreamSubscription::Print(std::ostream* stream) const {
    *stream << "StreamSubscription[SubscriptionId=" << subscriptionId_ << ", StreamId=" << streamId_
            << ", Stream=" << *stream_ << "]";
}

StreamMuteState StreamSubscription::EffectiveMuteState() const {
    if (stream_->GetMuteState() == StreamMuteState::kMuted) {
        return StreamMuteState::kMuted;
    }
    return muteState_.load();
}

StreamMuteState StreamSubscription::GetMuteState() const {
    return EffectiveMuteState();
}

void StreamSubscription::SetMuteState(const StreamMuteState& muteState) {
    if (muteState_.exchange(muteState) != muteState) {
        muteStateHandler_->Trigger(EffectiveMuteState());
    }
}

void StreamSubscription::ProcessStreamStateChange(StreamStateType state) {
    // Check and exchange as one step, so a relay racing with Close never leaves kClosed.
    StreamStateType current = state_.load();
    do {
        if (current == StreamStateType::kClosed || current == state) {
            return;
        }
    } while (!state_.compare_exchange_weak(current, state));
    stateChangeHandler_->Trigger(state);
}

void StreamSubscription::ProcessStreamMuteStateChange(StreamMuteState /*muteState*/) {
    muteStateHandler_->Trigger(EffectiveMuteState());
}

void StreamSubscription::Close() {
    if (state_.exchange(StreamStateType::kClosed) != StreamStateType::kClosed) {
        stateChangeHandler_->Trigger(StreamStateType::kClosed);
    }
    stream_->Close();
    disposables_.Dispose();
}

void StreamSubscription::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

void StreamSubscription::PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) {
    resendRequestHandler_->Trigger(request);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterResendPacketRequestObserver(
    const StreamListener<protocol::rtp::ResendPacketRequest>& listener) {
    return GuardedListenerRegistration::Add(*resendRequestHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return GuardedListenerRegistration::Add(*stateChangeHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return GuardedListenerRegistration::Add(*muteStateHandler_, listener, std::string());
}

void StreamSubscription::PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) {
    stream_->PublishReceiverReport(report);
}

void StreamSubscription::PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) {
    stream_->PublishKeyFrameRequest(request);
}

void StreamSubscription::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    stream_->PublishTemporaryMaximumMediaStreamBitRate(request);
}

void StreamSubscription::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    stream_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
}

void StreamSubscription::PublishStreamDataStateChange(const StreamDataState& dataState) {
    stream_->PublishStreamDataStateChange(dataState);
}

void StreamSubscription::PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) {
    stream_->PublishBitRateOverride(bitRateOverride);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterRtpMessageHandler(
    const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    return stream_->RegisterRtpMessageHandler(listener, std::move(description));
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return stream_->RegisterSenderReportHandler(listener);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterByeHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) {
    return stream_->RegisterByeHandler(listener);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return stream_->RegisterReceiverReportHandler(listener);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return stream_->RegisterKeyFrameRequestObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return stream_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(listener);
}

std::unique_ptr<disposable::IDisposable>
StreamSubscription::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return stream_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return stream_->RegisterStreamDataStateChangeObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return stream_->RegisterBitRateOverrideObserver(listener);
}

std::unique_ptr<disposable::IDisposable> StreamSubscription::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return stream_->RegisterNewFrameObserver(listener);
}

std::shared_ptr<IStreamSubscription> StreamSubscription::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<boost::uuids::uuid>& /*identifier*/,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& /*dispatcher*/,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    return factory_->CreateStreamSubscription(stream_, logger ? logger : logger_,
                                              sdpSnippet ? sdpSnippet : boost::make_optional(sdp_));
}

}  // namespace webrtc
}  // namespace tavrin
