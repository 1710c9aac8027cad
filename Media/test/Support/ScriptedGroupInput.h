/*
 * Plays a member of a switching group whose traffic comes from the test. Consumers register
 * through the strategy interface, and each registration becomes a listener on one of six event
 * handlers made in the constructor. Raise and RaiseReport trigger the payload and sender-report
 * handlers; the other four accept listeners, but nothing in the class triggers them. Queries
 * answer with fixed values, and of the calls a consumer makes back only key-frame requests leave a
 * trace.
 */
#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Sdp/Sdp.h"
#include "Stream/Switching/Groups/ISwitchingGroupInputStreamStrategy.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace test {

// A group input a test drives: it raises the payloads and reports it is given, and counts key-frame
// requests; always switchable, never cloned.
class ScriptedGroupInput final : public stream::switching::groups::ISwitchingGroupInputStreamStrategy {
public:
    // The factory is used only here to make the handlers and is not kept, so it must not be null.
    // The description is stored as given and only ever handed back by GetSdp.
    ScriptedGroupInput(std::shared_ptr<protocol::sdp::Sdp> sdp,
                       const std::shared_ptr<const event::EventHandlerFactory>& events)
        : sdp_(std::move(sdp)),
          payloads_(events->CreateEventHandler<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>>()),
          states_(events->CreateEventHandler<event::EventHandler<const webrtc::StreamStateType&>>()),
          mutes_(events->CreateEventHandler<event::EventHandler<const webrtc::StreamMuteState&>>()),
          reports_(events->CreateEventHandler<
                   event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>>()),
          tmmbns_(events->CreateEventHandler<
                  event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>()),
          bitRates_(events->CreateEventHandler<event::EventHandler<const system::BitsPerSecond&>>()) {}

    // Hands the payload on as given, with no check or copy, to the handler
    // RegisterRtpMessageHandler adds listeners to.
    void Raise(const std::shared_ptr<pipeline::Payload>& payload) { payloads_->Trigger(payload); }
    // Sends a sender report that pairs a wall-clock time with a media time. RTCP puts whole
    // seconds in the upper half of the 64-bit NTP value, so 1.5 s is 0x0000000180000000; rtp
    // counts ticks of the stream's clock, so one second more at 90 kHz is 90000 more.
    void RaiseReport(uint64_t ntp, uint32_t rtp) {
        protocol::rtcp::parsing::SenderInfo info;
        info.ntpTimestamp = ntp;
        info.rtpTimestamp = rtp;
        // The same count goes into each report, so only the two timestamps tell one report from
        // another.
        info.sendersPacketCount = 7;
        protocol::rtcp::parsing::RtcpSenderReportPacketBuilder builder;
        // The sender SSRC is fixed too: reports from two inputs carry the same one and differ only
        // in the handler they come through.
        builder.WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{1}).WithSenderInfo(info);
        reports_->Trigger(builder.Build());
    }

    // Gives a null strategy, so this input suits only code that does not clone its inputs or that
    // copes with null.
    std::shared_ptr<stream::switching::groups::ISwitchingGroupInputStreamStrategy>
    CloneSwitchingGroupInputStreamStrategy(const stream::switching::groups::Identifier&, const boost::uuids::uuid&,
                                           const std::shared_ptr<threading::ThreadsafeDispatcher>&,
                                           const std::shared_ptr<logging::Logger>&) const override {
        return nullptr;
    }
    // Writes through delay unchecked, so the pointer must be valid. True with a zero delay means
    // the switch may happen at once.
    bool CanSwitchFromThisStreamNow(std::chrono::microseconds* delay) const override {
        *delay = std::chrono::microseconds(0);
        return true;
    }
    // This is a null pointer, not an observable that stays silent, so a caller has to test it
    // before subscribing.
    std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>> GetSwitchRequestObservable()
        const override {
        return nullptr;
    }
    std::shared_ptr<webrtc::ISwitchingStreamStrategy> CloneSwitchingStreamStrategy(
        const boost::uuids::uuid&, const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return nullptr;
    }
    void CreateBitRateController(
        const std::shared_ptr<webrtc::IStreamOrigin>&,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>&) const override {}
    // Listeners here get an empty description; only the payload registration passes on one from
    // its caller. The returned registration belongs to the caller.
    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const webrtc::StreamListener<webrtc::StreamStateType>& listener) override {
        return states_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const webrtc::StreamListener<webrtc::StreamMuteState>& listener) override {
        return mutes_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const webrtc::StreamListener<std::shared_ptr<pipeline::Payload>>& listener,
        std::string&& description) override {
        return payloads_->AddListener(listener, std::move(description));
    }
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener)
        override {
        return reports_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
        const webrtc::StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener)
        override {
        return tmmbns_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamBitRateChangedHandler(
        const webrtc::StreamListener<system::BitsPerSecond>& listener) override {
        return bitRates_->AddListener(listener, "");
    }
    // Dropped: it is not forwarded to the listeners on tmmbns_.
    void ProcessTmmbn(const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}
    // The counter is atomic, so a request may arrive on another thread while the test reads it.
    void RequestKeyFrame() override { ++keyFrameRequests; }
    // Closing changes nothing: the handlers stay in place, Raise still triggers them and GetState
    // still answers kComplete.
    void Close() override {}
    webrtc::StreamStateType GetState() const override { return webrtc::StreamStateType::kComplete; }
    // Ignored, so GetMuteState keeps answering kUnmuted after a mute, and the mute listeners hear
    // nothing.
    void SetMuteState(const webrtc::StreamMuteState&) override {}
    webrtc::StreamMuteState GetMuteState() const override { return webrtc::StreamMuteState::kUnmuted; }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return sdp_; }
    // A fixed range with the lower bound first: 100 to 900 kbit/s.
    std::pair<system::BitsPerSecond, system::BitsPerSecond> GetBitRateRange() const override {
        return {system::BitsPerSecond(100000), system::BitsPerSecond(900000)};
    }

    // Starts at zero and is not reset by this class; to check one step of a test, compare the
    // values before and after it.
    std::atomic<int> keyFrameRequests{0};

private:
    const std::shared_ptr<protocol::sdp::Sdp> sdp_;
    // The handler pointers are const and set once, so registering and raising use the same handler
    // for the whole life of the input.
    const std::shared_ptr<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>> payloads_;
    const std::shared_ptr<event::EventHandler<const webrtc::StreamStateType&>> states_;
    const std::shared_ptr<event::EventHandler<const webrtc::StreamMuteState&>> mutes_;
    const std::shared_ptr<event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>>
        reports_;
    const std::shared_ptr<
        event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>
        tmmbns_;
    const std::shared_ptr<event::EventHandler<const system::BitsPerSecond&>> bitRates_;
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
