#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Webrtc/IStreamOrigin.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {

// Follows several input streams of one media type and produces one output from the input it has
// selected. Its events are raised from whichever input is current, so registrations outlast switches.
class ISwitchingStreamStrategy {
public:
    virtual ~ISwitchingStreamStrategy() = default;

    // A strategy of the same kind over the same inputs, bound to the media stream id, working on the
    // dispatcher and logging to the logger.
    virtual std::shared_ptr<ISwitchingStreamStrategy> CloneSwitchingStreamStrategy(
        const boost::uuids::uuid& mediaStreamId, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
    // Attaches the strategy's bit-rate control to the output stream.
    virtual void CreateBitRateController(
        const std::shared_ptr<IStreamOrigin>& output,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const StreamListener<StreamStateType>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const StreamListener<StreamMuteState>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) = 0;
    // Raised with the bit rate of the input that now feeds the output, when it changes.
    virtual std::unique_ptr<disposable::IDisposable> RegisterStreamBitRateChangedHandler(
        const StreamListener<system::BitsPerSecond>& listener) = 0;
    // Takes the notified bit rate into account and, with a current input, notifies for the output's SSRC.
    virtual void ProcessTmmbn(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) = 0;
    // Asks the current input for a key frame; called on the strategy's own dispatcher.
    virtual void RequestKeyFrame() = 0;
    virtual void Close() = 0;
    virtual StreamStateType GetState() const = 0;
    virtual void SetMuteState(const StreamMuteState& muteState) = 0;
    virtual StreamMuteState GetMuteState() const = 0;
    virtual std::shared_ptr<protocol::sdp::Sdp> GetSdp() const = 0;
    // The lowest and the highest bit rate that the inputs cover.
    virtual std::pair<system::BitsPerSecond, system::BitsPerSecond> GetBitRateRange() const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
