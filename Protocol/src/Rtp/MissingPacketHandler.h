#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Rtp/IMissingPacketHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Logs the request and publishes it as a Nack on the stream's message source, from where it becomes
// an RTCP generic NACK. Publishes nothing once the source is gone.
class MissingPacketHandler final : public IMissingPacketHandler {
public:
    MissingPacketHandler(const std::shared_ptr<IRtpMessageSourceWithFeedback>& rtpMessageSource,
                         std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void HandleMissingPackets(const std::shared_ptr<pipeline::Payload>& payload,
                              std::map<uint64_t, MissingPacketType>&& missingPackets) const override;

private:
    const std::weak_ptr<IRtpMessageSourceWithFeedback> rtpMessageSource_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
