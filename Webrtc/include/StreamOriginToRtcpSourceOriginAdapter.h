#pragma once

#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Webrtc/IStreamOrigin.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Publishes received RTCP into an origin, which it does not keep alive. Once the origin is gone,
// publications are dropped and a disposable handed over is disposed at once.
class StreamOriginToRtcpSourceOriginAdapter final : public protocol::rtcp::IRtcpSourceOrigin {
public:
    explicit StreamOriginToRtcpSourceOriginAdapter(const std::weak_ptr<IStreamOrigin>& streamOrigin);

    void PublishSenderReport(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) override;
    void PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) override;
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    // The origin's identifier; once the origin is gone, the one it had when the adapter was made.
    protocol::rtp::StreamIdentifier GetIdentifier() const override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

private:
    const std::weak_ptr<IStreamOrigin> streamOrigin_;
    protocol::rtp::StreamIdentifier identifier_;
};

}  // namespace webrtc
}  // namespace tavrin
