/*
 * Answers a sender report from a stream's origin with one RTCP compound message. The incoming
 * report goes to the receiver report generator; if that succeeds, a bit rate request waiting for
 * the same SSRC is taken out of the shared holder and appended. Both the incoming and the outgoing
 * report are logged under their own topics, each with its own throttle, so a flood of one does not
 * silence the other.
 */
#include "Rtcp/SenderReportResponder.h"

#include "Common/Logging/LogStatement.h"

#include <chrono>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Keeps the key and key reduction setting of the given logger and changes only the topic.
std::shared_ptr<logging::Logger> TopicLogger(const std::string& topic, const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<logging::Logger>(topic, logger->GetKey(), logger->IgnoresKeyReduction());
}

}  // namespace

SenderReportResponder::SenderReportResponder(
    const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<IReceiverReportGenerator>& receiverReportGenerator,
    const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : senderSsrc_(senderSsrc),
      timeProvider_(timeProvider),
      receiverReportGenerator_(receiverReportGenerator),
      lastTmmbr_(lastTmmbr),
      messageBuilderFactory_(messageBuilderFactory),
      logger_(logger),
      receiverReportLogger_(TopicLogger("RR", logger)),
      senderReportLogger_(TopicLogger("SR", logger)),
      receiverReportLineThrottle_(timeProvider, 1, 2, 2, 10),
      senderReportLineThrottle_(timeProvider, 1, 2, 2, 10) {}

bool SenderReportResponder::TryHandleSenderReportPacketFromOrigin(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport, uint32_t index,
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) {
    const parsing::SenderInfo& info = senderReport->GetSenderInfo();
    boost::optional<double> rate;
    // The prefilter is tested first, so lines that would be discarded anyway do not count against
    // the throttle. The rate is dereferenced only after ShouldLog has returned true.
    if (senderReportLogger_->PassesPrefilter(logging::LogLevel::Info) && senderReportLineThrottle_.ShouldLog(&rate)) {
        // LastSR is the middle 32 bits of the NTP time stamp, the form a receiver report echoes:
        // 0x1234567890ABCDEF is logged as the decimal value of 0x567890AB.
        TAVRIN_LOG(senderReportLogger_, Info)
            << "< SR SenderSSRC[" << senderReport->GetSenderSsrc().ssrcIdentifier << "] "
            << "LastSR[" << static_cast<uint32_t>(info.ntpTimestamp >> 16) << "] "
            << "PacketCount[" << info.sendersPacketCount << "] "
            << "OctetCount[" << info.sendersOctetCount << "] "
            << "NTP[" << info.ntpTimestamp << "]"
            << " -- rate throttle at [" << *rate << "] logs per second over the last [1s]";
    }

    std::shared_ptr<parsing::RtcpReceiverReportPacket> receiverReport;
    if (!receiverReportGenerator_->TryGenerateReceiverReport(senderReport, &receiverReport)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(1))
            << "Tried to generate a receiver report in response to packet [" <<
            [&senderReport] {
                std::ostringstream printed;
                senderReport->Print(&printed);
                return printed.str();
            }()
            << "] but was unsuccessful";
        // Leaves before the pop below, so a waiting TMMBR stays queued for a later sender report,
        // and the message is not written.
        return false;
    }
    // Popping removes the packet, so one request goes out with one answer at most.
    const auto tmmbr = lastTmmbr_->PopLastPacket(rtp::parsing::RtpSsrc(senderReport->GetSenderSsrc().ssrcIdentifier));

    // Relies on the generator having put at least one block into a report it calls successful.
    const auto& block = receiverReport->GetReportBlocks().front();
    rate.reset();
    if (receiverReportLogger_->PassesPrefilter(logging::LogLevel::Info) &&
        receiverReportLineThrottle_.ShouldLog(&rate)) {
        // The lost fraction is in units of 1/256, so a stored 64 is logged as 0.25.
        TAVRIN_LOG(receiverReportLogger_, Info)
            << "> RR SenderSSRC[" << senderSsrc_.ssrcIdentifier << "] "
            << "MediaSsrc[" << block->mediaSsrc << "] "
            << "LastSR[" << block->lastSr << "] "
            << "FractionLoss[" << static_cast<double>(block->fractionLost) / 256.0 << "] "
            << "Jitter[" << block->interarrivalJitter << "]"
            << " -- rate throttle at [" << *rate << "] logs per second over the last [1s]";
    }

    auto builder = messageBuilderFactory_->CreateRtcpDecryptedCompoundMessageBuilder();
    auto rtcpIndex = std::make_shared<parsing::RtcpIndex>();
    // The mask drops the top bit: 0x80000005 becomes 5.
    rtcpIndex->word = index & parsing::RtcpIndex::kMaximumIndex;
    builder.WithSenderSsrc(senderSsrc_).AddPacket(receiverReport).WithIndex(rtcpIndex);
    // Tests both the optional and the pointer inside it, so an empty one of either kind adds no
    // packet.
    if (tmmbr && *tmmbr) {
        builder.AddPacket(*tmmbr);
    }
    *message = builder.Build();
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
