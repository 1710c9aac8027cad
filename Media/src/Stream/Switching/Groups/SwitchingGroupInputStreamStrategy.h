/*
 * Declares an input that sits between one wrapped strategy and the media stream it shares with
 * other inputs. Calls about state, mute, bit rate, key frames and SDP go to the wrapped strategy,
 * and questions about switching go to the media stream under this input's index. Payloads take a
 * longer way, from the wrapped strategy through a pipeline built on first use to this object's own
 * event. The object must be owned by a shared_ptr before a handler is registered.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/SafeStartStop.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Stream/Switching/Groups/ISwitchingGroupInputStreamStrategy.h"
#include "Stream/Switching/Groups/ISwitchingGroupsMediaStream.h"
#include "Stream/Switching/RetriedOnceFlag.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

class SwitchingGroupInputStreamRegistry;

// A group's own strategy as the input of a groups strategy: its payloads leave on the playback time
// base of the group's media stream with detected durations, the media stream sees every time
// stamp, and the media stream decides when the group may be left.
class SwitchingGroupInputStreamStrategy final : public ISwitchingGroupInputStreamStrategy,
                                                public std::enable_shared_from_this<SwitchingGroupInputStreamStrategy> {
public:
    using TimeStampCallback = std::function<void(const environment::ITimeProvider::SteadyClockTimePoint&)>;

    // The media stream creates inputs in RegisterGroupInputStream, where it assigns the index and
    // a callback that writes to the record kept under that index.
    SwitchingGroupInputStreamStrategy(
        const TimeStampCallback& timeStampCallback, uint64_t inputIndex,
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& innerStrategy,
        const std::shared_ptr<ISwitchingGroupsMediaStream>& mediaStream,
        const std::shared_ptr<SwitchingGroupInputStreamRegistry>& registry,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& pipelineFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory);
    // Takes the input out of the media stream's bookkeeping; deleting the last one also triggers
    // the media stream's own callback.
    ~SwitchingGroupInputStreamStrategy() override;

    // Not supported here, since the arguments carry no group id.
    std::shared_ptr<webrtc::ISwitchingStreamStrategy> CloneSwitchingStreamStrategy(
        const boost::uuids::uuid& mediaStreamId, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const override;
    // The controller is made by the inner strategy, so it works without the pipeline and the media
    // stream.
    void CreateBitRateController(
        const std::shared_ptr<webrtc::IStreamOrigin>& output,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const override {
        innerStrategy_->CreateBitRateController(output, dispatcher);
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const webrtc::StreamListener<webrtc::StreamStateType>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const webrtc::StreamListener<webrtc::StreamMuteState>& listener) override;
    // Listeners get payloads as they leave the pipeline, not as the inner strategy sent them. The
    // description is ignored.
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const webrtc::StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override;
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener)
        override;
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
        const webrtc::StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener)
        override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamBitRateChangedHandler(
        const webrtc::StreamListener<system::BitsPerSecond>& listener) override;
    void ProcessTmmbn(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override {
        innerStrategy_->ProcessTmmbn(notification);
    }
    void RequestKeyFrame() override { innerStrategy_->RequestKeyFrame(); }
    // Closes the inner strategy only. The input stays registered with the media stream, and counts
    // in its delays, until it is destroyed.
    void Close() override { innerStrategy_->Close(); }
    webrtc::StreamStateType GetState() const override { return innerStrategy_->GetState(); }
    void SetMuteState(const webrtc::StreamMuteState& muteState) override { innerStrategy_->SetMuteState(muteState); }
    webrtc::StreamMuteState GetMuteState() const override { return innerStrategy_->GetMuteState(); }
    // The media stream reads the inner strategy's SDP at registration and requires exactly one
    // media section in it.
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return innerStrategy_->GetSdp(); }
    std::pair<system::BitsPerSecond, system::BitsPerSecond> GetBitRateRange() const override {
        return innerStrategy_->GetBitRateRange();
    }

    // Clones the inner strategy and registers the clone, so the result has an index of its own and
    // may belong to a different media stream than this input.
    std::shared_ptr<ISwitchingGroupInputStreamStrategy> CloneSwitchingGroupInputStreamStrategy(
        const Identifier& groupId, const boost::uuids::uuid& mediaStreamId,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const override;
    // True only for the switching master. Then delay, which must not be null, receives how far
    // this input's last time stamp lies behind the newest one; on false it is left untouched. A
    // true answer also sends the other inputs their delays, so this is more than a query. It needs
    // the master to be chosen, which the first payload's pipeline build does.
    bool CanSwitchFromThisStreamNow(std::chrono::microseconds* delay) const override {
        return mediaStream_->CanSwitchFromGroupInputStream(inputIndex_, delay);
    }
    // Emits when the switching master was told it may switch, with the delay meant for this input.
    // The master's own observable stays silent, as it gets its delay from
    // CanSwitchFromThisStreamNow.
    std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>> GetSwitchRequestObservable()
        const override {
        return mediaStream_->GetSwitchRequestObservable(inputIndex_);
    }

    // Entry point for payloads of the inner strategy. The first call builds the pipeline, and a
    // payload whose build fails is dropped.
    void OnRtpPacketReceived(const std::shared_ptr<pipeline::Payload>& payload);

private:
    // Called by each handler registration; it must not run in the constructor, because it uses
    // shared_from_this().
    void EnsureInnerSwitchingStreamStrategyEventsRegistered();
    // Lets a failed build's exception through to OnRtpPacketReceived, which catches it.
    void EnsureProcessingPipelineIsBuilt();

    // Writes to the media stream's record of this input without taking the media stream's mutex.
    const TimeStampCallback timeStampCallback_;
    // Names this input in calls to mediaStream_ and is not reused there after deletion.
    const uint64_t inputIndex_;
    const std::shared_ptr<webrtc::ISwitchingStreamStrategy> innerStrategy_;
    // Held strongly, so the media stream outlives its inputs. It keeps the inner strategies but
    // not the inputs, which would close a ring and stop the destructor from running.
    const std::shared_ptr<ISwitchingGroupsMediaStream> mediaStream_;
    // Needed for clones, which have to find or create the media stream for their own key.
    const std::shared_ptr<SwitchingGroupInputStreamRegistry> registry_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    // Shared with the pipeline's output filter, which triggers it without reaching back to this
    // object.
    const std::shared_ptr<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>> rtpMessageEvent_;
    // Keeps the subscription to the inner strategy for as long as this input lives.
    std::unique_ptr<disposable::IDisposable> innerRegistration_;
    // Set once by the build, read by every payload after the guard's wait.
    std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> processingPipeline_;
    // Guards processingPipeline_, since payloads may arrive on more than one thread while it is
    // built.
    threading::SafeStartStop pipelineGuard_;
    // Set once the inner strategy's RTP messages are taken.
    RetriedOnceFlag registration_;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
