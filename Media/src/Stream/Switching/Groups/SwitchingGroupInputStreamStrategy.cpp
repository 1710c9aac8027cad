/*
 * Wraps one strategy so that its RTP payloads pass through a pipeline before listeners see them,
 * while other events come straight from the wrapped strategy. The first handler registration of
 * whatever kind subscribes to the wrapped strategy's RTP messages, and the first payload builds
 * the pipeline. That build asks the media stream for its synchronization service, after which the
 * media stream takes no further inputs. A payload that reaches the last filter has its time stamp
 * recorded for the media stream and then goes to the listeners of rtpMessageEvent_.
 */
#include "Stream/Switching/Groups/SwitchingGroupInputStreamStrategy.h"

#include "Common/System/Checks.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/PayloadDurationInsertingFilter.h"
#include "Pipeline/PayloadDurationZeroingFilter.h"
#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"
#include "PlaybackTimeBaseOffsetFilter.h"

#include <boost/uuid/uuid_io.hpp>

#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// Doesn't subscribe to the inner strategy yet: the handler needs shared_from_this(), which works
// only once a shared_ptr owns the object.
SwitchingGroupInputStreamStrategy::SwitchingGroupInputStreamStrategy(
    const TimeStampCallback& timeStampCallback, uint64_t inputIndex,
    const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& innerStrategy,
    const std::shared_ptr<ISwitchingGroupsMediaStream>& mediaStream,
    const std::shared_ptr<SwitchingGroupInputStreamRegistry>& registry,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& pipelineFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory)
    : timeStampCallback_(timeStampCallback),
      inputIndex_(inputIndex),
      innerStrategy_(innerStrategy),
      mediaStream_(mediaStream),
      registry_(registry),
      eventHandlerFactory_(eventHandlerFactory),
      pipelineFactory_(pipelineFactory),
      payloadFactory_(payloadFactory),
      rtpMessageEvent_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>>()) {}

// Members are destroyed after this body, so mediaStream_ is still valid for the call, even if this
// input holds the last reference to it.
SwitchingGroupInputStreamStrategy::~SwitchingGroupInputStreamStrategy() {
    mediaStream_->NotifyOfGroupInputStreamDeletion(inputIndex_);
}

// A clone needs a group id to find its media stream, so cloning goes through
// CloneSwitchingGroupInputStreamStrategy, which takes one.
std::shared_ptr<webrtc::ISwitchingStreamStrategy> SwitchingGroupInputStreamStrategy::CloneSwitchingStreamStrategy(
    const boost::uuids::uuid&, const std::shared_ptr<threading::ThreadsafeDispatcher>&,
    const std::shared_ptr<logging::Logger>&) const {
    TAVRIN_FAIL("CloneSwitchingStreamStrategy with just media stream id and threadsafe dispatcher is not supported");
    return nullptr;
}

void SwitchingGroupInputStreamStrategy::EnsureInnerSwitchingStreamStrategyEventsRegistered() {
    registration_.Run([this] {
        // The handler is given to the inner strategy, which this object owns, so a strong pointer
        // in it could keep both alive in a ring.
        const std::weak_ptr<SwitchingGroupInputStreamStrategy> weak = shared_from_this();
        innerRegistration_ = innerStrategy_->RegisterRtpMessageHandler(
            [weak](const std::shared_ptr<pipeline::Payload>& payload) {
                const auto self = weak.lock();
                // Reached when a payload arrives after the last owner has let go; it is dropped
                // and the handler answers false.
                if (self == nullptr) {
                    return false;
                }
                self->OnRtpPacketReceived(payload);
                return true;
            },
            "SwitchingGroupInputStreamStrategy RTP Message Handler");
    });
}

// Subscribes to RTP messages as well, so that time stamps reach the media stream even when nobody
// listens for payloads. The other handlers that forward to the inner strategy do the same.
std::unique_ptr<disposable::IDisposable> SwitchingGroupInputStreamStrategy::RegisterOnStateChangeHandler(
    const webrtc::StreamListener<webrtc::StreamStateType>& listener) {
    EnsureInnerSwitchingStreamStrategyEventsRegistered();
    return innerStrategy_->RegisterOnStateChangeHandler(listener);
}

std::unique_ptr<disposable::IDisposable> SwitchingGroupInputStreamStrategy::RegisterStreamMuteStateObserver(
    const webrtc::StreamListener<webrtc::StreamMuteState>& listener) {
    EnsureInnerSwitchingStreamStrategyEventsRegistered();
    return innerStrategy_->RegisterStreamMuteStateObserver(listener);
}

std::unique_ptr<disposable::IDisposable> SwitchingGroupInputStreamStrategy::RegisterRtpMessageHandler(
    const webrtc::StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& /*description*/) {
    // The listener is added before the subscription, so that a payload arriving during or right
    // after it isn't missed. The caller gets the registration with this object's own event; the
    // one with the inner strategy stays in innerRegistration_ and is shared by all listeners.
    auto registration = rtpMessageEvent_->AddListener(listener, "");
    EnsureInnerSwitchingStreamStrategyEventsRegistered();
    return registration;
}

std::unique_ptr<disposable::IDisposable> SwitchingGroupInputStreamStrategy::RegisterSenderReportHandler(
    const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    EnsureInnerSwitchingStreamStrategyEventsRegistered();
    return innerStrategy_->RegisterSenderReportHandler(listener);
}

std::unique_ptr<disposable::IDisposable>
SwitchingGroupInputStreamStrategy::RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
    const webrtc::StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    EnsureInnerSwitchingStreamStrategyEventsRegistered();
    return innerStrategy_->RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(listener);
}

std::unique_ptr<disposable::IDisposable> SwitchingGroupInputStreamStrategy::RegisterStreamBitRateChangedHandler(
    const webrtc::StreamListener<system::BitsPerSecond>& listener) {
    EnsureInnerSwitchingStreamStrategyEventsRegistered();
    return innerStrategy_->RegisterStreamBitRateChangedHandler(listener);
}

// Runs for each payload, but the guard lets the build happen once and makes concurrent callers
// wait for it, so processingPipeline_ is set before they read it.
void SwitchingGroupInputStreamStrategy::EnsureProcessingPipelineIsBuilt() {
    pipelineGuard_.GuardedStartAndWait([this] {
        // Fixes the media stream's set of inputs and its switching master, so inputs that belong
        // together have to be registered before the first payload of any of them.
        const auto service = mediaStream_->GetSynchronizationService();
        // The output filter captures these copies instead of this, because the pipeline is owned
        // by this object and would otherwise refer back to it.
        const auto event = rtpMessageEvent_;
        const auto callback = timeStampCallback_;
        auto builder = pipelineFactory_->CreatePayloadPipelineBuilder();
        // The offset comes first, so the duration filters work on time stamps that are already
        // shifted. Old durations are cleared before new ones are put in.
        builder->AddFilter(std::make_shared<PlaybackTimeBaseOffsetFilter>(service));
        builder->AddFilter(std::make_shared<pipeline::PayloadDurationZeroingFilter>(payloadFactory_));
        builder->AddFilter(std::make_shared<pipeline::PayloadDurationInsertingFilter>(
            pipeline::MediaType::kRtp, std::make_shared<pipeline::PredecessorBasedPayloadDurationDetectionStrategy>(),
            payloadFactory_));
        builder->AddFilter(std::make_shared<pipeline::GenericFilter>(
            [event, callback](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& next) {
                // The time stamp is stored before the listeners run, so one that asks
                // CanSwitchFromThisStreamNow from its handler gets a delay that takes this payload
                // into account.
                callback(environment::ITimeProvider::SteadyClockTimePoint(payload->GetTimeStamp()));
                event->Trigger(payload);
                next(payload);
            },
            "SwitchingGroupInputStreamStrategy output filter"));
        processingPipeline_ = builder->BuildPayloadPipeline();
    });
}

void SwitchingGroupInputStreamStrategy::OnRtpPacketReceived(const std::shared_ptr<pipeline::Payload>& payload) {
    try {
        EnsureProcessingPipelineIsBuilt();
    } catch (const std::exception& exception) {
        // A failed build is tried again by the next payload; this one has nowhere to go.
        TAVRIN_DEBUG_ASSERT(false, "Unable to build the group input pipeline: " << exception.what());
        return;
    }
    // Stays outside the try block, so an exception from a filter or listener isn't reported as a
    // failed build. Without a pipeline the payload is dropped.
    if (processingPipeline_ != nullptr) {
        processingPipeline_->ApplyFilters(payload);
    }
}

// Clones made with the same group and media stream id meet in one media stream, since the registry
// finds it by the key. They have to be made before the first payload reaches any of them, as
// registration is refused afterwards.
std::shared_ptr<ISwitchingGroupInputStreamStrategy>
SwitchingGroupInputStreamStrategy::CloneSwitchingGroupInputStreamStrategy(
    const Identifier& groupId, const boost::uuids::uuid& mediaStreamId,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto clone = innerStrategy_->CloneSwitchingStreamStrategy(mediaStreamId, dispatcher, logger);
    // Group 7, for example, gives a key that starts with "GroupId:7-MediaStreamId:" and ends with
    // the text form of the uuid. Both parts are needed to keep groups of the same media stream
    // apart.
    const std::string key =
        "GroupId:" + std::to_string(groupId) + "-MediaStreamId:" + boost::uuids::to_string(mediaStreamId);
    return registry_->Register(clone, key);
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
