#pragma once

#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Webrtc/IStreamOrigin.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The RTP receive path's way into an origin, which it does not keep alive; on the path of every
// received packet, so it adds one weak-reference promotion and nothing else. Once the origin is
// gone, publications are dropped silently.
class StreamOriginToRtpMessageSourceAdapter final : public protocol::rtp::IRtpMessageSourceWithFeedback {
public:
    // The origin must be alive: its identifier is read here.
    explicit StreamOriginToRtpMessageSourceAdapter(const std::weak_ptr<IStreamOrigin>& streamOrigin);

    void Print(std::ostream* stream) const override;
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override;
    void PublishNack(const protocol::rtp::Nack& nack) override;
    void PublishNewFrame(const protocol::rtp::NewFrame& newFrame) override;
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return identifier_; }

private:
    const std::weak_ptr<IStreamOrigin> streamOrigin_;
    const protocol::rtp::StreamIdentifier identifier_;
};

}  // namespace webrtc
}  // namespace tavrin
