#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/BitsPerSecond.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Protocol/Rtp/RenumberingPayloadRewriter.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Stream/Switching/OriginSequenceNumberInfo.h"
#include "Stream/Switching/RetriedOnceFlag.h"
#include "Webrtc/ISwitchingStreamStrategy.h"
#include "Webrtc/StreamMuteState.h"
#include "Webrtc/StreamStateType.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// The common part of the switching strategies: the six events of the output, its state and mute
// state, the lazy one-time subscription to the inputs, and one continuous numbering of the payloads
// forwarded from changing inputs ("ori-seq" and FEC headers included).
class BaseSwitchingStreamStrategy : public webrtc::ISwitchingStreamStrategy {
public:
    ~BaseSwitchingStreamStrategy() override = default;
    BaseSwitchingStreamStrategy(const BaseSwitchingStreamStrategy&) = delete;
    BaseSwitchingStreamStrategy& operator=(const BaseSwitchingStreamStrategy&) = delete;

    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const webrtc::StreamListener<webrtc::StreamStateType>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const webrtc::StreamListener<webrtc::StreamMuteState>& listener) override;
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

    void Close() override;
    webrtc::StreamStateType GetState() const override { return state_.load(); }
    void SetMuteState(const webrtc::StreamMuteState& muteState) override;
    webrtc::StreamMuteState GetMuteState() const override;

    // The SSRC of the description's first a=ssrc line; 0, after a log-only check, without one or
    // without exactly one media section.
    static protocol::sdp::SdpMediaSsrc GetSsrc(const std::shared_ptr<const protocol::sdp::Sdp>& sdp);
    // The media kind of the m= line; undefined without exactly one media section; throws for a kind
    // that is no payload media type.
    static pipeline::MediaType GetMediaType(const std::shared_ptr<const protocol::sdp::Sdp>& sdp);
    // The clock rate of the first format; 90000 without one or without exactly one media section.
    static uint32_t GetFirstClockRate(const std::shared_ptr<const protocol::sdp::Sdp>& sdp);

protected:
    template <typename T>
    using Event = std::shared_ptr<event::EventHandler<const T&>>;

    BaseSwitchingStreamStrategy(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                const std::shared_ptr<const protocol::rtp::RenumberingPayloadRewriter>& rewriter,
                                const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions,
                                const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<logging::Logger>& logger);

    // Closes what the strategy holds of its inputs and drops its registrations on them.
    virtual void CloseInternal() = 0;
    // The mute state of the input that currently feeds the output.
    virtual webrtc::StreamMuteState GetMuteStateInternal() const = 0;
    // Registers on the events of the inputs; run once, at the first registration of any listener.
    virtual void RegisterOnEventsOfStreams() = 0;

    void OnStateChanged(const webrtc::StreamStateType& state);
    void OnMuteStateChange(const webrtc::StreamMuteState& muteState);
    void EnsureOnEventsOfStreamsAreRegistered();

    // A listener that hands each value to handle(strategy, value) while the strategy lives, and asks
    // to be removed once it is gone.
    template <typename Strategy, typename Handle>
    static auto WhileAlive(const std::weak_ptr<Strategy>& weak, Handle&& handle) {
        return [weak, handle = std::forward<Handle>(handle)](const auto& value) {
            const auto self = weak.lock();
            if (self == nullptr) {
                return false;
            }
            handle(*self, value);
            return true;
        };
    }
    // Takes an input's state and mute state as the output's while the strategy lives; the two
    // registrations go to the list.
    template <typename Input>
    static void FollowStateAndMuteStateOf(Input& input, const std::weak_ptr<BaseSwitchingStreamStrategy>& weak,
                                          disposable::DisposableList* registrations) {
        registrations->AddDisposable(input.RegisterOnStateChangeHandler(
            WhileAlive(weak, [](BaseSwitchingStreamStrategy& self, const webrtc::StreamStateType& state) {
                self.OnStateChanged(state);
            })));
        registrations->AddDisposable(input.RegisterStreamMuteStateObserver(
            WhileAlive(weak, [](BaseSwitchingStreamStrategy& self, const webrtc::StreamMuteState& muteState) {
                self.OnMuteStateChange(muteState);
            })));
    }

    // The RED type of the FEC options (116 when they name none); without FEC options nothing is RED.
    bool IsRedPacket(const pipeline::Payload& payload) const;

    // Numbers a payload forwarded from the input whose two first-fragment fields are given; calls are
    // serialised by the caller. Control payloads keep their number and never count as a switch.
    GeneratedSequenceNumbers GenerateSequenceNumbers(bool isAudioStream,
                                                     const std::shared_ptr<pipeline::Payload>& payload,
                                                     uint64_t* firstFragmentSequenceNumber,
                                                     boost::optional<uint64_t>* firstFragmentOriginSequenceNumber);
    // The next numbered payload starts a stretch of its own, also when it comes from the input
    // numbered last: after a switch that dropped that input's payloads, its numbering would jump.
    void StartNewStretch() { stretchBroken_ = true; }
    // The output payload's builder: FEC header moved, "ori-seq" rewritten, sequence number set.
    void UpdateSequenceNumbers(const std::shared_ptr<pipeline::Payload>& payload, const uint64_t& sequenceNumber,
                               boost::optional<OriginSequenceNumberInfo>&& originSequenceNumberInfo,
                               pipeline::PayloadBuilder* builder) const;
    // A ULPFEC-in-RED payload regenerated with its SN base moved by as much as its own number moves;
    // any other payload as it is.
    std::shared_ptr<pipeline::Payload> EnsureFecPropertiesAreCorrectForNewSequenceNumber(
        const std::shared_ptr<pipeline::Payload>& payload, const uint64_t& sequenceNumber) const;

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const protocol::rtp::RenumberingPayloadRewriter> rewriter_;
    const boost::optional<protocol::rtp::fec::FecOptions> fecOptions_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const Event<webrtc::StreamStateType> stateChangeEvent_;
    const Event<webrtc::StreamMuteState> muteStateEvent_;
    const Event<std::shared_ptr<pipeline::Payload>> rtpMessageEvent_;
    const Event<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> senderReportEvent_;
    const Event<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification> tmmbnEvent_;
    const Event<system::BitsPerSecond> bitRateChangedEvent_;

private:
    std::atomic<webrtc::StreamStateType> state_{webrtc::StreamStateType::kGathering};
    std::atomic<webrtc::StreamMuteState> storedMuteState_{webrtc::StreamMuteState::kUnmuted};

    // Output numbering; see GenerateSequenceNumbers.
    uint64_t currentFirstFragmentSequenceNumber_ = 0;
    boost::optional<uint64_t> currentFirstFragmentOriginSequenceNumber_;
    uint64_t lastSequenceNumber_ = 65535;
    boost::optional<uint64_t> lastOriginSequenceNumber_;
    const uint64_t* currentInput_ = nullptr;
    bool stretchBroken_ = false;

    // Set once RegisterOnEventsOfStreams has returned normally.
    RetriedOnceFlag registration_;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
