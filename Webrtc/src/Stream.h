/*
 * Declares the object through which all ends of one stream meet: whoever registers on an event
 * hears what any other end publishes. Events that subscriptions may publish are overrides of
 * IStreamSubscriptionBase; SetSdp, RegisterNackObserver and the origin's publications exist only
 * on this class, so a holder of the interface cannot reach them. Three kinds of members need three
 * kinds of care: the handlers and the identifier are const and read without a lock, the mute state
 * is atomic, and the description and state go together under the mutex.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtp/Nack.h"
#include "Webrtc/IStreamSubscriptionBase.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tavrin {
namespace webrtc {

// The stream core that the origin and every subscription of one stream share: its identifier,
// description, state and mute state, and one event handler per kind of event on which all ends
// register and publish. It knows neither its origin nor its subscriptions. The mutex guards only
// the description and the state and is free while state listeners run.
class Stream final : public IStreamSubscriptionBase {
public:
    // Fails with TavrinException when the description has more than one media section.
    Stream(protocol::rtp::StreamIdentifier id, const std::shared_ptr<protocol::sdp::Sdp>& sdp,
           const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
           const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);
    ~Stream() override;

    void Print(std::ostream* stream) const override;
    // Needs no lock, since the identifier is const from construction on.
    protocol::rtp::StreamIdentifier GetStreamId() const override { return id_; }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override;
    StreamStateType GetState() const override;
    // Read without the mutex, so it and GetState are two separate looks at the stream and not one
    // consistent snapshot.
    StreamMuteState GetMuteState() const override { return muteState_.load(); }
    // Triggers the mute listeners only when the value differs from the current one.
    void SetMuteState(const StreamMuteState& muteState) override;
    // Moves the state to kClosed for good and then disposes of what AddDisposable collected.
    // Calling it again announces nothing further.
    void Close() override;
    // Takes ownership; the disposable is held until Close disposes of the list.
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    // Replaces the description and examines the state; the origin's operation of the same name.
    void SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp);

    // Reports changes only. A listener that also needs the present state has to ask GetState, and
    // should do so after registering to avoid missing a change in between.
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
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override;
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    // Origin side only: no subscription interface offers it.
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(const StreamListener<protocol::rtp::Nack>& listener);

    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) override;
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    // Passed straight to the listeners without being stored or compared; someone who registers
    // later cannot learn the last value from this class.
    void PublishStreamDataStateChange(const StreamDataState& dataState) override;
    void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) override;
    void PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) override;
    void PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) override;

    // The origin's publications.
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload);
    // Like the other publications without an override, needs the concrete Stream and not its
    // interface.
    void PublishSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport);
    void PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye);
    void PublishNack(const protocol::rtp::Nack& nack);
    void PublishNewFrame(const protocol::rtp::NewFrame& newFrame);

    // Refused: subscriptions are made through the origin or a subscription.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) override;

private:
    // Adds the const reference once for all handlers: Handler<StreamMuteState> is a shared_ptr to
    // an EventHandler<const StreamMuteState&>. The types created in the constructor must match
    // this form exactly.
    template <typename T>
    using Handler = std::shared_ptr<event::EventHandler<const T&>>;

    // Called with the mutex held; releases it while the state listeners run.
    void ChangeState(std::unique_lock<std::mutex>& lock, StreamStateType state);

    // As the first member it is destroyed last, after the handlers below, so a disposable still in
    // the list at destruction cannot count on them.
    disposable::DisposableList disposables_;
    // The handlers stay const so that registering and publishing can reach them from any thread
    // without the mutex.
    const Handler<StreamStateType> stateChangeHandler_;
    const Handler<StreamMuteState> muteStateHandler_;
    const Handler<StreamDataState> dataStateHandler_;
    const Handler<std::shared_ptr<pipeline::Payload>> rtpMessageHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> senderReportHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>> byeHandler_;
    const Handler<protocol::rtcp::ReceiverReport> receiverReportHandler_;
    const Handler<protocol::rtcp::KeyFrameRequest> keyFrameRequestHandler_;
    const Handler<protocol::rtp::Nack> nackHandler_;
    const Handler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest> tmmbrHandler_;
    const Handler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification> tmmbnHandler_;
    const Handler<protocol::rtp::NewFrame> newFrameHandler_;
    const Handler<protocol::bitrate::BitRateOverride> bitRateOverrideHandler_;
    const protocol::rtp::StreamIdentifier id_;
    mutable std::mutex mutex_;
    // May be null. Guarded by mutex_, together with state_, which is derived from it.
    std::shared_ptr<protocol::sdp::Sdp> sdp_;
    // Moves between kGathering and kComplete as descriptions come and go; from kClosed there is no
    // way back.
    StreamStateType state_ = StreamStateType::kGathering;
    // Atomic because SetMuteState has to compare and replace it in one step without holding
    // mutex_. The initial kUnmuted decides which first call is silent.
    std::atomic<StreamMuteState> muteState_{StreamMuteState::kUnmuted};
};

}  // namespace webrtc
}  // namespace tavrin
