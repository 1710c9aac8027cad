#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IRtcpDecryptedCompoundMessageHandler.h"
#include "Protocol/Rtcp/IRtcpReceiverReportExtendedStatisticsCalculator.h"
#include "Protocol/Rtcp/IRtcpSourceRetriever.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns what a remote receiver sends back (receiver reports, picture loss indications, full intra
// requests, NACKs, TMMBR) into events on the subscription that owns the SSRC concerned. Always passes the
// message on; nothing a peer sends makes it throw.
class StreamSubscriptionFeedingRtcpSource final : public IRtcpDecryptedCompoundMessageHandler {
public:
    using Calculators =
        std::unordered_map<rtp::parsing::RtpSsrc, std::shared_ptr<IRtcpReceiverReportExtendedStatisticsCalculator>>;

    // The calculators may be empty (a stream that ends in the process): receiver reports then go out
    // without round-trip figures. Complete reports become the latest extended receiver-report
    // statistics of their subscription and SSRC (incoming); with null statistics none are kept.
    StreamSubscriptionFeedingRtcpSource(std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceSubscription>> retriever,
                                        Calculators&& calculators,
                                        std::shared_ptr<RtcpSubscriptionStatisticsManager> statistics,
                                        std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                        const std::shared_ptr<logging::Logger>& logger);

    bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                           const std::shared_ptr<pipeline::Payload>& payload) override;
    void Print(std::ostream* stream) const override;

private:
    void HandleReceiverReport(const std::shared_ptr<parsing::IRtcpPacket>& packet) const;
    void HandlePayloadSpecificFeedback(const std::shared_ptr<parsing::IRtcpPacket>& packet);
    // False when the FIR entry repeats the last sequence number of its (sender, media SSRC) pair:
    // a retransmission, which asks for no new key frame (RFC 5104 section 4.3.1.2).
    bool IsNewFullIntraRequest(uint32_t senderSsrc, uint32_t mediaSsrc, uint8_t sequenceNumber);
    void HandleRtpFeedback(const std::shared_ptr<parsing::IRtcpPacket>& packet) const;
    void HandleTemporaryMaximumMediaStreamBitRateRequest(
        const parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket& packet) const;

    const std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceSubscription>> retriever_;
    const Calculators calculators_;
    const std::shared_ptr<RtcpSubscriptionStatisticsManager> statistics_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    // The last FIR sequence number per (sender SSRC << 32 | media SSRC); bounded, since the sender
    // SSRC is the peer's to choose.
    std::unordered_map<uint64_t, uint8_t> lastFullIntraRequestSequenceNumbers_;
    // A logger of its own, so that its per-logger throttle counts this source's lines alone.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
