/*
 * Wraps one stream subscription and moves its traffic between the caller's threads and a
 * dispatcher. Work going in, such as a publication, is handed to Dispatch. Events coming out enter
 * through the private Handle relays, which pass them to this object's own event handlers, where
 * listeners registered here are kept. Plain queries skip that path and read the wrapped
 * subscription directly, so what they return can be ahead of events still waiting in the
 * dispatcher. Objects must be owned by a shared_ptr, and set-up has two steps: construction, then
 * Initialize.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace webrtc {

// Puts a subscription onto one dispatcher: its events, RTP packets included, reach the decorator's
// listeners on the dispatcher's thread, and every publication and SetMuteState runs there too.
// Queries, registrations and Close run on the caller's thread. Work given from the dispatcher's own
// thread runs at once. Work the dispatcher refuses is dropped and counted, never thrown at the
// publisher.
class ThreadDispatchedStreamSubscription final
    : public IStreamSubscription,
      public std::enable_shared_from_this<ThreadDispatchedStreamSubscription> {
public:
    static std::shared_ptr<ThreadDispatchedStreamSubscription> CreateThreadDispatchedStreamSubscription(
        const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Public so that std::make_shared can reach it. Initialize is private, so outside code should
    // obtain its object from the static function above rather than construct one here.
    ThreadDispatchedStreamSubscription(const std::shared_ptr<StreamSubscriptionFactory>& subscriptionFactory,
                                       const std::shared_ptr<IStreamSubscription>& subscription,
                                       const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~ThreadDispatchedStreamSubscription() override;

    // Work the dispatcher refused so far.
    uint64_t GetDroppedWorkCount() const { return droppedWork_.load(); }

    void Print(std::ostream* stream) const override;
    // This and the other inline queries dereference subscription_ with no check, so the wrapped
    // subscription must not be null.
    protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override {
        return subscription_->GetStreamSubscriptionId();
    }
    protocol::rtp::StreamIdentifier GetStreamId() const override { return subscription_->GetStreamId(); }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return subscription_->GetSdp(); }
    // Reads the present state, not the state last announced to listeners. If the wrapped
    // subscription changes state twice while the first event is still queued, a listener handling
    // that first event already sees the second state here.
    StreamStateType GetState() const override { return subscription_->GetState(); }
    StreamMuteState GetMuteState() const override { return subscription_->GetMuteState(); }
    // Called from another thread, this can return before the change is made, so a GetMuteState
    // straight after it may still give the old value. Wait for the mute state event instead of
    // reading back.
    void SetMuteState(const StreamMuteState& muteState) override;
    // Not queued, so it can overtake earlier work: a key frame request published from another
    // thread just before Close may reach the wrapped subscription after it has been closed.
    void Close() override { subscription_->Close(); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    // The publications return nothing, so a caller is not told when its work was refused;
    // GetDroppedWorkCount is the only sign offered here. Arguments arrive by reference while the
    // work may run after the call has returned, so queued work has to hold its own copy.
    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) override;
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    void PublishStreamDataStateChange(const StreamDataState& dataState) override;
    void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) override;
    void PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) override;
    void PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) override;
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) override;

    // The caller owns the handle that each Register method returns.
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
    // Unlike the other registrations this one takes a description, by rvalue, so the caller gives
    // up its string.
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override;
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const StreamListener<protocol::rtp::ResendPacketRequest>& listener) override;

    // A subscription on this decorator, so it too hears everything on the dispatcher; identifier and
    // dispatcher are ignored.
    std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) override;

private:
    // The event argument is a const reference to T: Handler<StreamMuteState> is a shared_ptr to
    // EventHandler<const StreamMuteState&>. For T that is itself a shared_ptr, listeners receive a
    // const reference to the pointer.
    template <typename T>
    using Handler = std::shared_ptr<event::EventHandler<const T&>>;

    // Kept apart from the constructor because shared_from_this does not work until a shared_ptr
    // owns the object, which is the case only once construction has finished.
    void Initialize();
    // Relays of the wrapped subscription's events onto the dispatcher.
    void HandleBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride);
    void HandleBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye);
    void HandleKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request);
    void HandleNewFrame(const protocol::rtp::NewFrame& newFrame);
    void HandleStreamStateChange(StreamStateType state);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);
    void HandleReceiverReport(const protocol::rtcp::ReceiverReport& report);
    void HandleResendPacketRequest(const protocol::rtp::ResendPacketRequest& request);
    // The payload is shared, so work that captures the pointer keeps the packet alive until it has
    // run without copying its bytes.
    void HandleRtpMessage(const std::shared_ptr<pipeline::Payload>& payload);
    void HandleSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport);
    void HandleStreamDataStateChange(const StreamDataState& dataState);
    void HandleStreamMuteStateChange(StreamMuteState muteState);
    void HandleTemporaryMaximumMediaStreamBitRateRequest(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request);

    // The work must be copyable, as std::function demands, so a lambda that captures a unique_ptr
    // does not fit. The description is a bare pointer; a string literal is the simple choice, as
    // it outlives queued work.
    void Dispatch(std::function<void()>&& work, const char* description);

    const std::shared_ptr<StreamSubscriptionFactory> subscriptionFactory_;
    // This pointer and the other const members are set at construction and never reassigned, so
    // threads can read the pointers themselves without a lock.
    const std::shared_ptr<IStreamSubscription> subscription_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    // Each of the thirteen events has three parts that belong together: a Register method, a
    // Handle relay and one of these handlers. A new event needs all three.
    const Handler<protocol::bitrate::BitRateOverride> bitRateOverrideHandler_;
    const Handler<protocol::rtcp::KeyFrameRequest> keyFrameRequestHandler_;
    const Handler<StreamMuteState> muteStateHandler_;
    const Handler<protocol::rtp::NewFrame> newFrameHandler_;
    const Handler<protocol::rtp::ResendPacketRequest> resendRequestHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> senderReportHandler_;
    const Handler<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>> byeHandler_;
    const Handler<protocol::rtcp::ReceiverReport> receiverReportHandler_;
    const Handler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification> tmmbnHandler_;
    const Handler<std::shared_ptr<pipeline::Payload>> rtpMessageHandler_;
    const Handler<StreamStateType> stateHandler_;
    const Handler<StreamDataState> dataStateHandler_;
    const Handler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest> tmmbrHandler_;
    // Atomic because work can be refused on one thread while GetDroppedWorkCount reads the number
    // on another.
    std::atomic<uint64_t> droppedWork_{0};
    // Declared last and therefore destroyed first, while the handlers, the dispatcher and the
    // wrapped subscription still exist. Keep it last when adding members.
    const std::unique_ptr<disposable::DisposableList> disposables_;
};

}  // namespace webrtc
}  // namespace tavrin
