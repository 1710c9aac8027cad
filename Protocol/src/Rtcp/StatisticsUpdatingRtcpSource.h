#pragma once

#include "Protocol/Rtcp/IRtcpDecryptedCompoundMessageHandler.h"
#include "Rtcp/RtcpStatisticsRetriever.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Hands every packet of each incoming compound message to the statistics updaters of its kind (the
// packet type and, for feedback, the FMT of its header); always lets the message go on.
class StatisticsUpdatingRtcpSource final : public IRtcpDecryptedCompoundMessageHandler {
public:
    explicit StatisticsUpdatingRtcpSource(std::shared_ptr<const RtcpStatisticsRetriever> retriever);

    void Print(std::ostream* stream) const override;
    bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                           const std::shared_ptr<pipeline::Payload>& payload) override;
    void UpdateStatisticsForPacket(const IRtcpStatisticsUpdater::PayloadTypeKey& key,
                                   const std::shared_ptr<pipeline::Payload>& payload,
                                   const std::shared_ptr<parsing::IRtcpPacket>& packet) const;

    static IRtcpStatisticsUpdater::PayloadTypeKey KeyOf(const parsing::IRtcpPacket& packet);

private:
    const std::shared_ptr<const RtcpStatisticsRetriever> retriever_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
