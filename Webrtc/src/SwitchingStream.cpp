/*
 * Routes calls on a switching stream either to the strategy that supplies its output or to event
 * handlers the stream owns. Listeners for the media side are handed to the strategy, while
 * feedback such as resend requests and receiver reports triggers the stream's own events and
 * reaches whoever registered for them. A key frame request takes both routes. Publish calls that
 * would feed media into the stream end in TAVRIN_FAIL. A new subscriber is not registered here but
 * gets a stream built on a cloned strategy.
 */
#include "SwitchingStream.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/Thread.h"
#include "GuardedListenerRegistration.h"
#include "Webrtc/StreamFactory.h"

#include <thread>

namespace tavrin {
namespace webrtc {

// Creation takes two steps, because Initialize calls shared_from_this and that needs a shared
// pointer already owning the object. Callers receive the stream only after the strategy has been
// asked for its bit rate controller.
std::shared_ptr<SwitchingStream> SwitchingStream::CreateSwitchingStream(
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
    protocol::rtp::StreamIdentifier streamId, protocol::rtp::SubscriptionStreamIdentifier subscriptionId,
    const std::shared_ptr<ISwitchingStreamStrategy>& strategy,
    const std::shared_ptr<const StreamFactory>& streamFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto stream = std::make_shared<SwitchingStream>(streamId, subscriptionId, strategy, streamFactory,
                                                    eventHandlerFactory, disposableFactory, logger);
    // Printing the stream asks the strategy for its state, so the strategy must be able to answer
    // GetState before CreateBitRateController has been called on it.
    TAVRIN_LOG(logger, Debug) << "On thread [" << threading::Thread::GetThreadNameWithId(std::this_thread::get_id())
                              << "] Created [" << *stream << "]";
    stream->Initialize(dispatcher);
    return stream;
}

// Stores the collaborators and creates the stream's own events; nothing is called on the strategy
// yet. The events exist from construction on, so registering and triggering need no lazy creation.
SwitchingStream::SwitchingStream(protocol::rtp::StreamIdentifier streamId,
                                 protocol::rtp::SubscriptionStreamIdentifier subscriptionId,
                                 const std::shared_ptr<ISwitchingStreamStrategy>& strategy,
                                 const std::shared_ptr<const StreamFactory>& streamFactory,
                                 const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                 const std::shared_ptr<logging::Logger>& logger)
    : streamId_(streamId),
      subscriptionId_(subscriptionId),
      strategy_(strategy),
      streamFactory_(streamFactory),
      disposableFactory_(disposableFactory),
      logger_(logger),
      keyFrameRequestHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtcp::KeyFrameRequest&>>()),
      resendRequestHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtp::ResendPacketRequest&>>()),
      tmmbrHandler_(eventHandlerFactory->CreateEventHandler<
                    event::EventHandler<const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&>>()),
      dataStateHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const StreamDataState&>>()),
      newFrameHandler_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtp::NewFrame&>>()),
      bitRateOverrideHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::bitrate::BitRateOverride&>>()),
      byeHandler_(eventHandlerFactory->CreateEventHandler<
                  event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&>>()),
      receiverReportHandler_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const protocol::rtcp::ReceiverReport&>>()) {}

// Destruction does not go through Close, so the strategy's Close is not run from here; an owner
// that needs it must call Close first.
SwitchingStream::~SwitchingStream() = default;

// Must run on an object already owned by a shared_ptr; in the constructor, shared_from_this would
// have no owner to share. An empty dispatcher is passed on as it is.
void SwitchingStream::Initialize(const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) {
    strategy_->CreateBitRateController(shared_from_this(), dispatcher);
}

void SwitchingStream::Print(std::ostream* stream) const {
    *stream << "SwitchingStream[StreamId=" << streamId_ << ", StreamState=" << strategy_->GetState() << "]";
}

void SwitchingStream::Close() {
    // The strategy is closed before the attached disposables go, so whatever they hold is still
    // there while the strategy shuts down. No closed flag is kept: a second call goes through to
    // both again.
    strategy_->Close();
    disposables_.Dispose();
}

// Takes ownership of the object and keeps it for Close to dispose, which ties a helper's lifetime
// to the stream's.
void SwitchingStream::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

// GetSdp reads the description from the strategy, so there is no stored copy to set. Code that
// holds this stream through a base interface must not use this setter or the media publish calls
// that follow.
void SwitchingStream::SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& /*sdp*/) {
    TAVRIN_FAIL("Should not be called");
}

void SwitchingStream::PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& /*payload*/) {
    TAVRIN_FAIL("Should not be called");
}

void SwitchingStream::PublishSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& /*senderReport*/) {
    TAVRIN_FAIL("Should not be called");
}

void SwitchingStream::PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& /*bye*/) {
    TAVRIN_FAIL("Should not be called");
}

// RegisterNackObserver registers no one, so a Nack published here would have no listener to go to.
void SwitchingStream::PublishNack(const protocol::rtp::Nack& /*nack*/) {
    TAVRIN_FAIL("Should not be called");
}

void SwitchingStream::PublishNewFrame(const protocol::rtp::NewFrame& /*newFrame*/) {
    TAVRIN_FAIL("Should not be called");
}

void SwitchingStream::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    tmmbrHandler_->Trigger(request);
}

// Unlike a bit rate request, a notification goes to the strategy and not to an event of this
// stream. Its observers are registered with the strategy too, so the strategy decides what they
// see after one comes in.
void SwitchingStream::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    strategy_->ProcessTmmbn(notification);
}

void SwitchingStream::PublishStreamDataStateChange(const StreamDataState& dataState) {
    dataStateHandler_->Trigger(dataState);
}

void SwitchingStream::PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) {
    bitRateOverrideHandler_->Trigger(bitRateOverride);
}

void SwitchingStream::PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) {
    receiverReportHandler_->Trigger(report);
}

void SwitchingStream::PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) {
    // The strategy is asked before observers are told, so an exception from it keeps the request
    // from them. This call carries no argument: whatever details the request holds reach the
    // observers only.
    strategy_->RequestKeyFrame();
    keyFrameRequestHandler_->Trigger(request);
}

void SwitchingStream::PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) {
    resendRequestHandler_->Trigger(request);
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterOnStateChangeHandler(
    const StreamListener<StreamStateType>& listener) {
    return strategy_->RegisterOnStateChangeHandler(listener);
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return strategy_->RegisterSenderReportHandler(listener);
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return GuardedListenerRegistration::Add(*keyFrameRequestHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return GuardedListenerRegistration::Add(*tmmbrHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
SwitchingStream::RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
    const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    return strategy_->RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(listener);
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterStreamMuteStateObserver(
    const StreamListener<StreamMuteState>& listener) {
    return strategy_->RegisterStreamMuteStateObserver(listener);
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterStreamDataStateChangeObserver(
    const StreamListener<StreamDataState>& listener) {
    return GuardedListenerRegistration::Add(*dataStateHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return GuardedListenerRegistration::Add(*bitRateOverrideHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return GuardedListenerRegistration::Add(*newFrameHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return GuardedListenerRegistration::Add(*receiverReportHandler_, listener, std::string());
}

// A disposable that does nothing is returned instead of null, so callers can store and dispose the
// result like that of the other registrations.
std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterNackObserver(
    const StreamListener<protocol::rtp::Nack>& /*listener*/) {
    return std::make_unique<disposable::NullDisposable>();
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterRtpMessageHandler(
    const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    return strategy_->RegisterRtpMessageHandler(listener, std::move(description));
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterByeHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) {
    return GuardedListenerRegistration::Add(*byeHandler_, listener, std::string());
}

std::unique_ptr<disposable::IDisposable> SwitchingStream::RegisterResendPacketRequestObserver(
    const StreamListener<protocol::rtp::ResendPacketRequest>& listener) {
    return GuardedListenerRegistration::Add(*resendRequestHandler_, listener, std::string());
}

// Gives each subscriber a switching stream of its own: the strategy is cloned for the new media
// stream id, then the clone is wrapped. Two calls with different ids therefore make two clones and
// two streams, and this stream keeps no reference to either.
std::shared_ptr<IStreamSubscription> SwitchingStream::CreateStreamSubscription(
    const boost::optional<std::shared_ptr<logging::Logger>>& logger,
    const boost::optional<boost::uuids::uuid>& identifier,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
    const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) {
    TAVRIN_CHECK(identifier, "Cannot create stream subscription on a SwitchingStream without a media stream id");
    // Two conditions are needed because the optional can be set and still hold a null pointer,
    // which would then be passed to the clone. The logger is checked the same way.
    TAVRIN_CHECK(dispatcher && *dispatcher,
                 "Cannot create stream subscription on a SwitchingStream without a threadsafe dispatcher");
    TAVRIN_CHECK(logger && *logger, "Cannot create stream subscription on a SwitchingStream without a logger");
    TAVRIN_DEBUG_ASSERT(!sdpSnippet,
                        "Sdp Snippet shouldn't be set when calling SwitchingStream::CreateStreamSubscription");
    auto clone = strategy_->CloneSwitchingStreamStrategy(*identifier, *dispatcher, *logger);
    // Built over the clone and not over strategy_: with a shared strategy, a Close or SetMuteState
    // on one stream would reach the other.
    auto origin = streamFactory_->CreateSwitchingStreamOrigin(clone, *logger, dispatcher);
    // Asks the same object for its subscription side and shares its ownership. The cast gives null
    // if the object does not implement IStreamSubscription.
    return std::dynamic_pointer_cast<IStreamSubscription>(origin);
}

}  // namespace webrtc
}  // namespace tavrin
