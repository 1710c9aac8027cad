#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IRtcpDecryptedCompoundMessageHandler.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceRetriever.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Publishes what a remote sender reports (sender reports, goodbyes, its own bit-rate notifications) on the stream
// origin that owns the packet's SSRC. Always passes the message on; nothing a peer sends makes it throw.
class StreamOriginFeedingRtcpSource final : public IRtcpDecryptedCompoundMessageHandler {
public:
    StreamOriginFeedingRtcpSource(std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceOrigin>> retriever,
                                  std::shared_ptr<logging::Logger> logger);

    bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                           const std::shared_ptr<pipeline::Payload>& payload) override;
    void Print(std::ostream* stream) const override;

private:
    void HandleRtpFeedback(const std::shared_ptr<parsing::IRtcpPacket>& packet) const;
    bool TryGetSource(const parsing::IRtcpPacket& packet, const rtp::parsing::RtpSsrc& ssrc,
                      std::shared_ptr<IRtcpSourceOrigin>* origin) const;

    const std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceOrigin>> retriever_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
