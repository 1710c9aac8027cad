/*
 * Implements the shared core as a set of event handlers around a small piece of guarded state. A
 * Register method adds a listener to one handler through GuardedListenerRegistration, and the
 * Publish method of the same event triggers that handler with its argument, storing nothing. The
 * state is derived, not set: SetSdp reads it off the description, Close ends it, and both go
 * through ChangeState, which notifies with the mutex released. Only the mute state and the state
 * are compared with their old value before listeners hear of them; other events are passed on even
 * when repeated.
 */
#include "Stream.h"

#include "Common/System/Checks.h"
#include "GuardedListenerRegistration.h"
#include "Pipeline/PayloadRewriter.h"
#include "Protocol/Sdp/SdpAccessHelper.h"

namespace tavrin {
namespace webrtc {

// The handlers are created first because SetSdp in the body may already trigger a state change.
// Nobody can have registered by then, so a stream built with a complete description announces
// nothing and its creator has to ask GetState. The event handler factory is dereferenced without a
// check and must not be null; the disposable factory is ignored.
Stream::Stream(protocol::rtp::StreamIdentifier id, const std::shared_ptr<protocol::sdp::Sdp>& sdp,
               const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
               const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/)
    : stateChangeHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const StreamStateType&>>()),
      muteStateHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const StreamMuteState&>>()),
      dataStateHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const StreamDataState&>>()),
      rtpMessageHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>>()),
      senderReportHandler_(
          eventHandlerFactory->CreateEventHandler<
              event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>>()),
      byeHandler_(eventHandlerFactory->CreateEventHandler<
                  event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&>>()),
      receiverReportHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtcp::ReceiverReport&>>()),
      keyFrameRequestHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtcp::KeyFrameRequest&>>()),
      nackHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtp::Nack&>>()),
      tmmbrHandler_(eventHandlerFactory->CreateEventHandler<
                    event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>>()),
      tmmbnHandler_(
          eventHandlerFactory->CreateEventHandler<
              event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>()),
      newFrameHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtp::NewFrame&>>()),
      bitRateOverrideHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::bitrate::BitRateOverride&>>()),
      id_(id) {
    SetSdp(sdp);
}

Stream::~Stream() = default;

void Stream::Print(std::ostream* stream) const {
    *stream << "Stream[Id=" << id_ << "]";
}

// Copies the pointer under the lock, so the caller keeps the description it got even if SetSdp
// replaces it a moment later. The description object itself is shared, not copied.
std::shared_ptr<protocol::sdp::Sdp> Stream::GetSdp() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sdp_;
}

StreamStateType Stream::GetState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

void Stream::SetMuteState(const StreamMuteState& muteState) {
    // The exchange compares and replaces in one atomic step, so of several threads setting the
    // same new value only one triggers the handler. On a new stream, which starts as kUnmuted,
    // setting kUnmuted is silent and setting kMuted is announced once.
    if (muteState_.exchange(muteState) != muteState) {
        muteStateHandler_->Trigger(muteState);
    }
}

// Stores the description and derives the state from it: no description, no media section or no
// SSRC means kGathering, and an SSRC means kComplete. A later description without an SSRC
// therefore takes a complete stream back to kGathering. After Close the description is still
// replaced, but the state stays kClosed.
void Stream::SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp) {
    std::unique_lock<std::mutex> lock(mutex_);
    sdp_ = sdp;
    if (!sdp || sdp->GetSdpMedias().empty()) {
        ChangeState(lock, StreamStateType::kGathering);
        return;
    }
    const auto& medias = sdp->GetSdpMedias();
    // Zero sections were dealt with above, so this check fails only for two or more.
    TAVRIN_CHECK_AT_LEVEL(medias.size() == 1, logging::LogLevel::Warn, "We expect a stream to have one media");
    protocol::sdp::SdpMediaSsrc ssrc;
    // Examined before ChangeState is called, because the mutex is released in there and another
    // thread may then replace sdp_.
    const bool hasSsrc = protocol::sdp::SdpAccessHelper::TryGetSsrc(medias.front(), &ssrc);
    ChangeState(lock, hasSsrc ? StreamStateType::kComplete : StreamStateType::kGathering);
}

// Expects the lock to be held and returns with it held, but not without a gap: whatever the caller
// read under the mutex may be stale afterwards.
void Stream::ChangeState(std::unique_lock<std::mutex>& lock, StreamStateType state) {
    // kClosed is final, and an unchanged state is not announced. Two descriptions with an SSRC in
    // a row thus give one kComplete event, and a second Close gives none.
    if (state_ == StreamStateType::kClosed || state_ == state) {
        return;
    }
    state_ = state;
    // Listeners may call GetState, GetSdp or SetSdp, which lock the same non-recursive mutex and
    // would deadlock if it were still held. The new state is stored first, so such a listener
    // already sees it.
    lock.unlock();
    // Takes the lock again when the scope is left, also when a listener throws, so the caller's
    // unique_lock is as it was passed in.
    struct Relock {
        std::unique_lock<std::mutex>& lock;
        ~Relock() { lock.lock(); }
    } relock{lock};
    // Uses the parameter instead of state_, which another thread may change once the mutex is
    // free. GetState can therefore return a later state than the one a listener is being told
    // about.
    stateChangeHandler_->Trigger(state);
}

// Listeners learn of kClosed before the attached disposables are disposed of. The inner block ends
// the lock first, so a disposable may call back into this stream.
void Stream::Close() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ChangeState(lock, StreamStateType::kClosed);
    }
    disposables_.Dispose();
}

void Stream::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

// This and the other registrations take no lock here: the handler pointers are set in the
// constructor and never change. The returned disposable stands for the registration.
std::unique_ptr<disposable::IDisposable> Stream::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return GuardedListenerRegistration::Add(*stateChangeHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return GuardedListenerRegistration::Add(*senderReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return GuardedListenerRegistration::Add(*keyFrameRequestHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return GuardedListenerRegistration::Add(*tmmbrHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return GuardedListenerRegistration::Add(*tmmbnHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return GuardedListenerRegistration::Add(*muteStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return GuardedListenerRegistration::Add(*dataStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return GuardedListenerRegistration::Add(*bitRateOverrideHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return GuardedListenerRegistration::Add(*newFrameHandler_, listener, std::string());
}

// The one registration that accepts a description from the caller; it is moved on along with the
// listener.
std::unique_ptr<disposable::IDisposable> Stream::RegisterRtpMessageHandler(
    const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    return GuardedListenerRegistration::Add(*rtpMessageHandler_, listener, std::move(description));
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterByeHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) {
    return GuardedListenerRegistration::Add(*byeHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return GuardedListenerRegistration::Add(*receiverReportHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> Stream::RegisterNackObserver(
    const StreamListener<protocol::rtp::Nack>& listener) {
    return GuardedListenerRegistration::Add(*nackHandler_, listener, std::string());
}

void Stream::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    tmmbrHandler_->Trigger(request);
}

void Stream::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    tmmbnHandler_->Trigger(notification);
}

// The data state is not kept, so there is no getter for it and a repeated value is announced
// again.
void Stream::PublishStreamDataStateChange(const StreamDataState& dataState) {
    dataStateHandler_->Trigger(dataState);
}

void Stream::PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) {
    bitRateOverrideHandler_->Trigger(bitRateOverride);
}

void Stream::PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) {
    receiverReportHandler_->Trigger(report);
}

void Stream::PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) {
    keyFrameRequestHandler_->Trigger(request);
}

void Stream::PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) {
    // A handed-over payload stays handed over for a single subscriber, which may then change it where it
    // lies; subscribers that share it must each see it as it was published.
    rtpMessageHandler_->TriggerCounted(
        [&payload](size_t listeners) {
            // The test is for exactly one, so a payload published to nobody loses its handed-over
            // mark as well: one listener keeps it, none or two end it.
            if (listeners != 1) {
                pipeline::PayloadRewriter::EndHandOver(payload);
            }
        },
        payload);
}

void Stream::PublishSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) {
    senderReportHandler_->Trigger(senderReport);
}

void Stream::PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) {
    byeHandler_->Trigger(bye);
}

void Stream::PublishNack(const protocol::rtp::Nack& nack) {
    nackHandler_->Trigger(nack);
}

void Stream::PublishNewFrame(const protocol::rtp::NewFrame& newFrame) {
    newFrameHandler_->Trigger(newFrame);
}

std::shared_ptr<IStreamSubscription> Stream::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& /*logger*/,
    const boost::optional<boost::uuids::uuid>& /*identifier*/,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& /*dispatcher*/,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& /*sdpSnippet*/) {
    // The base interface demands this method, but the core knows no subscription factory to serve
    // it with. The macro has to leave the function, as nothing is returned after it.
    TAVRIN_FAIL("CreateStreamSubscription should never be called on Stream");
}

}  // namespace webrtc
}  // namespace tavrin
