#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Webrtc/ISwitchingStreamStrategy.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// A switching strategy that records what the switching stream asks of it and raises its events on
// demand, as a current input would.
class FakeSwitchingStreamStrategy : public ISwitchingStreamStrategy {
public:
    explicit FakeSwitchingStreamStrategy(std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory)
        : eventHandlerFactory_(std::move(eventHandlerFactory)),
          stateHandler_(eventHandlerFactory_->CreateEventHandler<event::EventHandler<const StreamStateType&>>()),
          muteHandler_(eventHandlerFactory_->CreateEventHandler<event::EventHandler<const StreamMuteState&>>()),
          rtpHandler_(eventHandlerFactory_
                          ->CreateEventHandler<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>>()),
          senderReportHandler_(
              eventHandlerFactory_->CreateEventHandler<
                  event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>>()),
          tmmbnHandler_(
              eventHandlerFactory_->CreateEventHandler<
                  event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>()),
          bitRateHandler_(
              eventHandlerFactory_->CreateEventHandler<event::EventHandler<const system::BitsPerSecond&>>()) {}

    std::shared_ptr<ISwitchingStreamStrategy> CloneSwitchingStreamStrategy(
        const boost::uuids::uuid& mediaStreamId, const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<logging::Logger>&) const override {
        auto clone = std::make_shared<FakeSwitchingStreamStrategy>(eventHandlerFactory_);
        clone->clonedFor = mediaStreamId;
        clone->sdp = sdp;
        clones.push_back(clone);
        return clone;
    }
    void CreateBitRateController(
        const std::shared_ptr<IStreamOrigin>& output,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>&) const override {
        controlledOutput = output;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const StreamListener<StreamStateType>& listener) override {
        return stateHandler_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const StreamListener<StreamMuteState>& listener) override {
        return muteHandler_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override {
        return rtpHandler_->AddListener(listener, std::move(description));
    }
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) override {
        return senderReportHandler_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) override {
        return tmmbnHandler_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamBitRateChangedHandler(
        const StreamListener<system::BitsPerSecond>& listener) override {
        return bitRateHandler_->AddListener(listener, "");
    }
    void ProcessTmmbn(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override {
        processed.push_back(notification);
    }
    void RequestKeyFrame() override { ++keyFrameRequests; }
    void Close() override {
        ++closes;
        state = StreamStateType::kClosed;
    }
    StreamStateType GetState() const override { return state; }
    void SetMuteState(const StreamMuteState& muteState) override { mute = muteState; }
    StreamMuteState GetMuteState() const override { return mute; }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return sdp; }
    std::pair<system::BitsPerSecond, system::BitsPerSecond> GetBitRateRange() const override { return bitRateRange; }

    void RaiseRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) { rtpHandler_->Trigger(payload); }
    void RaiseState(StreamStateType value) {
        state = value;
        stateHandler_->Trigger(value);
    }

    StreamStateType state = StreamStateType::kComplete;
    StreamMuteState mute = StreamMuteState::kUnmuted;
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    int keyFrameRequests = 0;
    int closes = 0;
    std::vector<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification> processed;
    std::pair<system::BitsPerSecond, system::BitsPerSecond> bitRateRange;
    boost::uuids::uuid clonedFor{};
    mutable std::weak_ptr<IStreamOrigin> controlledOutput;
    mutable std::vector<std::shared_ptr<FakeSwitchingStreamStrategy>> clones;

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<event::EventHandler<const StreamStateType&>> stateHandler_;
    const std::shared_ptr<event::EventHandler<const StreamMuteState&>> muteHandler_;
    const std::shared_ptr<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>> rtpHandler_;
    const std::shared_ptr<event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>>
        senderReportHandler_;
    const std::shared_ptr<
        event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>
        tmmbnHandler_;
    const std::shared_ptr<event::EventHandler<const system::BitsPerSecond&>> bitRateHandler_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
