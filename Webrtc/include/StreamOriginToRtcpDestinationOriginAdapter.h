#pragma once

#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Webrtc/IStreamOrigin.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Lets the RTCP sending side and the bit-rate controllers observe an origin, which it does not keep
// alive. A registration is the origin's own and outlasts the adapter. Registering once the origin is
// gone (a teardown race) registers nothing and returns an empty disposable.
class StreamOriginToRtcpDestinationOriginAdapter final : public protocol::rtcp::IRtcpDestinationOrigin {
public:
    explicit StreamOriginToRtcpDestinationOriginAdapter(const std::weak_ptr<IStreamOrigin>& streamOrigin);

    void Print(std::ostream* stream) const override;
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
        const StreamListener<protocol::rtp::Nack>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const StreamListener<protocol::rtp::NewFrame>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const StreamListener<protocol::bitrate::BitRateOverride>& listener) override;
    // The origin's identifier; once the origin is gone, the one it had when the adapter was made.
    protocol::rtp::StreamIdentifier GetIdentifier() const override;

private:
    const std::weak_ptr<IStreamOrigin> streamOrigin_;
    protocol::rtp::StreamIdentifier identifier_;
};

}  // namespace webrtc
}  // namespace tavrin
