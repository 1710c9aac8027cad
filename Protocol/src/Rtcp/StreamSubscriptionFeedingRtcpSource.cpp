/*
 * Each packet of a decrypted compound message is routed by its payload type, cast to its concrete
 * class and turned into events. For feedback and reports the path is the same: the media SSRC is
 * looked up through the retriever, and what is found is the subscription to publish on; an SSRC
 * that finds none is skipped without an error. Receiver reports take a longer way, through the
 * calculator of their SSRC and, when complete, into the subscription statistics. The table of FIR
 * sequence numbers is changed here without a lock, so calls to HandleRtcpMessage on one source
 * must not overlap.
 */
#include "Rtcp/StreamSubscriptionFeedingRtcpSource.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"

#include <chrono>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// The interval given to the throttled lines about feedback, goodbyes and unexpected types, whose
// number depends on what the peer sends.
constexpr std::chrono::seconds kStreamSubscriptionFeedingRtcpSourceLineInterval{2};
// Longer than the interval above because receiver reports keep coming for as long as a stream
// runs, and each line prints the whole report.
constexpr std::chrono::seconds kReceiverReportLineInterval{10};
// More (sender, media SSRC) pairs than a session has; past it the table starts afresh, which at
// worst lets one retransmitted FIR through.
constexpr size_t kMaximumFullIntraRequestPairs = 256;

// The packet ID, then PacketId + i + 1 (modulo 65536) for every set bit i of the mask from the lowest.
std::vector<uint16_t> LostPacketIdentifiers(const parsing::RtcpGenericNackContentEntry& entry) {
    // With packetId 100 and mask 0b101, bits 0 and 2 are set and the result is 100, 101, 103. The
    // packet ID is there even when the mask is 0, so the list is never empty and holds at most 17
    // numbers.
    std::vector<uint16_t> identifiers{entry.packetId};
    for (uint16_t bit = 0; bit < 16; ++bit) {
        // The shift binds tighter than the bitwise and, so this tests bit number `bit` of the
        // mask.
        if ((entry.bitmaskOfFollowingLostPackets >> bit & 1u) != 0) {
            // The sum is computed as an int and wraps only in the cast: packetId 65535 with bit 0
            // gives 65536, which becomes 0, the sequence number that follows 65535.
            identifiers.push_back(static_cast<uint16_t>(entry.packetId + bit + 1));
        }
    }
    return identifiers;
}

// Lets a list of numbers be streamed into a log line without an operator for std::vector itself.
// It holds a reference, so it must not outlive the vector; use it as a temporary within one
// statement.
struct Numbers {
    const std::vector<uint16_t>& values;
};

std::ostream& operator<<(std::ostream& stream, const Numbers& numbers) {
    // The separator is empty before the first number and a comma afterwards, so 7, 8, 9 prints
    // without a leading or trailing comma and an empty list prints nothing.
    const char* separator = "";
    for (const uint16_t value : numbers.values) {
        stream << separator << value;
        separator = ", ";
    }
    return stream;
}

// A report from the block alone: no round-trip figures, the jitter as it came.
ReceiverReport PlainReport(rtp::SubscriptionStreamIdentifier subscription,
                           const parsing::RtcpReceiverReportPacket& packet,
                           const parsing::RtcpReportPacketReportBlock& block) {
    // The loss rate, round-trip statistics and available bandwidth are not filled in here, since a
    // single block does not carry them.
    ReceiverReport report;
    report.subscriptionStreamId = subscription.GetValue();
    report.senderSsrc = packet.GetSenderSsrc().ssrcIdentifier;
    report.mediaSsrc = block.mediaSsrc;
    report.fractionLost = block.fractionLost;
    // The count is a 24-bit field on the wire, so only the low 24 bits are kept. A count of -1 is
    // 0xffffffff after the cast and 0xffffff (16777215) after the mask; readers of the report must
    // not take it for a 32-bit signed number.
    report.cumulativeNumberOfPacketsLost = static_cast<uint32_t>(block.cumulativeNumberOfPacketsLost) & 0xffffffu;
    report.extendedHighestSequenceNumberReceived = block.extendedHighestSequenceNumberReceived;
    report.interarrivalJitter = std::chrono::milliseconds(block.interarrivalJitter);
    report.senderReportCompactNtpTimeStamp = block.lastSr;
    report.delaySinceLastSr = block.delaySinceLastSr;
    return report;
}

// The statistics record of a complete report handled at `at`.
std::shared_ptr<RtcpReceiverReportExtendedStatisticsRecord> RecordOf(
    const ReceiverReport& report, const environment::ITimeProvider::SteadyClockTimePoint& at) {
    // The report must have its round-trip statistics: they are dereferenced below without a check,
    // and HandleReceiverReport calls this only after testing for them.
    auto record = std::make_shared<RtcpReceiverReportExtendedStatisticsRecord>();
    record->ssrc = report.mediaSsrc;
    record->fractionLost = report.fractionLost;
    record->cumulativeNumberOfPacketsLost = report.cumulativeNumberOfPacketsLost;
    record->extendedHighestSequenceNumberReceived = report.extendedHighestSequenceNumberReceived;
    record->interarrivalJitter = report.interarrivalJitter.count();
    record->lastSenderReport = report.senderReportCompactNtpTimeStamp;
    record->delaySinceLastSenderReport = report.delaySinceLastSr;
    record->timeStamp = at;
    // A missing loss rate is stored as 0.0, so in the record it cannot be told from a measured
    // rate of zero. The available bandwidth below is treated the same way.
    record->lossRate = report.lossRate.value_or(0.0);
    const auto& times = *report.roundTripTimeStatistics;
    // count() drops the unit, so the record's numbers are in whatever unit the report's durations
    // have; changing a duration type there changes the meaning of the stored figures.
    record->roundTripTime = times.roundTripTime.count();
    record->minimumRoundTripTime = times.minimumRoundTripTime.count();
    record->maximumRoundTripTime = times.maximumRoundTripTime.count();
    record->roundTripTimeAverage = times.roundTripTimeAverage.count();
    record->roundTripTimeStdDeviation = times.roundTripTimeStdDeviation.count();
    record->roundTripTimeSampleCount = times.sampleCount;
    record->availableBandwidth = report.availableBandwidth.value_or(0);
    return record;
}

}  // namespace

// The calculators are moved out of the caller's map and are const from then on, so which SSRCs get
// extended reports is settled at construction. The logger is cloned at once and therefore must not
// be null.
StreamSubscriptionFeedingRtcpSource::StreamSubscriptionFeedingRtcpSource(
    std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceSubscription>> retriever, Calculators&& calculators,
    std::shared_ptr<RtcpSubscriptionStatisticsManager> statistics,
    std::shared_ptr<const environment::ITimeProvider> timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : retriever_(std::move(retriever)),
      calculators_(std::move(calculators)),
      statistics_(std::move(statistics)),
      timeProvider_(std::move(timeProvider)),
      logger_(logger->Clone()) {}

void StreamSubscriptionFeedingRtcpSource::Print(std::ostream* stream) const {
    *stream << "StreamSubscriptionFeedingRtcpSource[]";
}

// Handles the packets in the order they have in the message, so events are published in that order
// too. The message must not be null; the payload is not used.
bool StreamSubscriptionFeedingRtcpSource::HandleRtcpMessage(
    const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
    const std::shared_ptr<pipeline::Payload>& /*payload*/) {
    for (const auto& packet : message->GetPackets()) {
        switch (packet->GetPayloadType()) {
            case parsing::RtcpPayloadType::kReceiverReport:
                HandleReceiverReport(packet);
                break;
            case parsing::RtcpPayloadType::kGoodbye: {
                const auto bye = std::dynamic_pointer_cast<parsing::RtcpGoodbyePacket>(packet);
                // The payload type is only a number on the packet, so the cast is checked as well;
                // a packet of another class is passed over instead of being dereferenced as null.
                if (bye != nullptr) {
                    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kStreamSubscriptionFeedingRtcpSourceLineInterval)
                        << "Subscriber said goodbye with reason: " << bye->GetReason();
                }
                break;
            }
            case parsing::RtcpPayloadType::kTransportLayerFeedback:
                HandleRtpFeedback(packet);
                break;
            case parsing::RtcpPayloadType::kPayloadSpecificFeedback:
                HandlePayloadSpecificFeedback(packet);
                break;
            // These types are expected from a peer and carry nothing for a subscription here, so
            // they are left without the log line that the default case writes.
            case parsing::RtcpPayloadType::kSenderReport:
            case parsing::RtcpPayloadType::kSourceDescription:
            case parsing::RtcpPayloadType::kApplicationDefined:
                break;
            default:
                // Extended reports and unknown types: the peer may send them; nothing here acts on them.
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kStreamSubscriptionFeedingRtcpSourceLineInterval)
                    << "We shouldn't get an rtcp message of this type [" << packet->GetPayloadType() << "]";
                break;
        }
    }
    return true;
}

// Remembers the sequence number as a side effect, so call it once per entry and only for an entry
// that will be acted on. For one pair, the numbers 5, 5, 6 give true, false, true.
bool StreamSubscriptionFeedingRtcpSource::IsNewFullIntraRequest(uint32_t senderSsrc, uint32_t mediaSsrc,
                                                                uint8_t sequenceNumber) {
    // The sender is widened before the shift, because shifting a 32-bit value by 32 is undefined.
    // Sender 1 and media 2 give 0x0000000100000002, so two different pairs cannot share a key.
    const uint64_t pair = static_cast<uint64_t>(senderSsrc) << 32 | mediaSsrc;
    const auto found = lastFullIntraRequestSequenceNumbers_.find(pair);
    if (found != lastFullIntraRequestSequenceNumbers_.end()) {
        // Only equality is tested, not order: the 8-bit number wraps, and 0 after 255 must count
        // as a new request.
        if (found->second == sequenceNumber) {
            return false;
        }
        found->second = sequenceNumber;
        return true;
    }
    // Checked only when a new pair is about to be added, so known pairs keep working in a full
    // table. With 256 pairs stored, the next new one empties the table and becomes its single
    // entry.
    if (lastFullIntraRequestSequenceNumbers_.size() >= kMaximumFullIntraRequestPairs) {
        lastFullIntraRequestSequenceNumbers_.clear();
    }
    lastFullIntraRequestSequenceNumbers_.emplace(pair, sequenceNumber);
    return true;
}

// Tries the packet as a PLI and then as a FIR, since both share this payload type; feedback of
// another class matches neither cast and is ignored.
void StreamSubscriptionFeedingRtcpSource::HandlePayloadSpecificFeedback(
    const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    if (const auto pli = std::dynamic_pointer_cast<parsing::RtcpPictureLossIndicationPacket>(packet)) {
        const auto& header = pli->GetPayloadSpecificFeedbackPacketHeader();
        std::shared_ptr<IRtcpSourceSubscription> subscription;
        // A PLI names its one media SSRC in the header, so when that finds no subscription there
        // is nothing left to do.
        if (!retriever_->TryGetSource(rtp::parsing::RtpSsrc(header.mediaSsrc), &subscription)) {
            return;
        }
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kStreamSubscriptionFeedingRtcpSourceLineInterval)
            << "Received PLI on SSRC [" << header.mediaSsrc << "].";
        KeyFrameRequest request;
        request.SenderSsrc = header.senderSsrc.ssrcIdentifier;
        request.MediaSsrc = header.mediaSsrc;
        subscription->PublishKeyFrameRequest(request);
        return;
    }
    if (const auto fir = std::dynamic_pointer_cast<parsing::RtcpFullIntraRequestPacket>(packet)) {
        // Every entry names the SSRC asked for a key frame; a request without entries asks nothing.
        const uint32_t senderSsrc = fir->GetPayloadSpecificFeedbackPacketHeader().senderSsrc.ssrcIdentifier;
        for (const auto& entry : fir->GetEntries()) {
            std::shared_ptr<IRtcpSourceSubscription> subscription;
            // The lookup comes before the duplicate test on purpose of order: an entry for an
            // unknown SSRC takes no place in the table, and its number is not remembered, so a
            // repeat arriving once the SSRC is known still asks for a key frame.
            if (!retriever_->TryGetSource(rtp::parsing::RtpSsrc(entry.mediaSsrc), &subscription)) {
                continue;
            }
            if (!IsNewFullIntraRequest(senderSsrc, entry.mediaSsrc, entry.sequenceNumber)) {
                // Skips this entry alone; later entries of the same request may name other SSRCs
                // and are still handled.
                continue;
            }
            KeyFrameRequest request;
            request.SenderSsrc = senderSsrc;
            request.MediaSsrc = entry.mediaSsrc;
            subscription->PublishKeyFrameRequest(request);
        }
    }
}

void StreamSubscriptionFeedingRtcpSource::HandleRtpFeedback(const std::shared_ptr<parsing::IRtcpPacket>& packet) const {
    // TMMBR and NACK arrive under the same payload type, so the class of the packet decides. TMMBR
    // needs its own path because its SSRCs are found per entry, whereas a NACK has one media SSRC
    // in the header for all its entries.
    if (const auto request =
            std::dynamic_pointer_cast<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>(packet)) {
        HandleTemporaryMaximumMediaStreamBitRateRequest(*request);
        return;
    }
    const auto nack = std::dynamic_pointer_cast<parsing::RtcpGenericNackPacket>(packet);
    if (nack == nullptr) {
        return;
    }
    const auto& header = nack->GetTransportLayerFeedbackPacketHeader();
    std::shared_ptr<IRtcpSourceSubscription> subscription;
    if (!retriever_->TryGetSource(rtp::parsing::RtpSsrc(header.mediaSsrc), &subscription)) {
        return;
    }
    // Each lost packet becomes a request of its own. An entry with mask 0 gives one request, and
    // one with mask 0xffff gives 17.
    for (const auto& entry : nack->GetFeedbackControlInformationAsNack()->GetContentEntries()) {
        const auto identifiers = LostPacketIdentifiers(entry);
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kStreamSubscriptionFeedingRtcpSourceLineInterval)
            << "Received RTCP Nack Packet for sequence numbers [" << Numbers{identifiers} << "].";
        for (const uint16_t identifier : identifiers) {
            rtp::ResendPacketRequest request;
            request.SenderSsrc = header.senderSsrc.ssrcIdentifier;
            request.MediaSsrc = header.mediaSsrc;
            request.PacketIdentifier = identifier;
            subscription->PublishResendPacketRequest(request);
        }
    }
}

void StreamSubscriptionFeedingRtcpSource::HandleTemporaryMaximumMediaStreamBitRateRequest(
    const parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket& packet) const {
    const auto& header = packet.GetTransportLayerFeedbackPacketHeader();
    // Each entry names the SSRC it limits and the header's media SSRC is 0 (RFC 5104 section 4.2.1);
    // a sender that puts the SSRC in the header instead is still understood. Every entry counts.
    for (const auto& entry : packet.GetFeedbackControlInformationAsTmmbr()->GetContentEntries()) {
        // Holds the SSRC that finally matched, because the request below reports it. If the entry
        // names 5, which is unknown, and the header names 7, which is known, the request goes out
        // for 7.
        uint32_t mediaSsrc = entry.ssrc;
        std::shared_ptr<IRtcpSourceSubscription> subscription;
        if (!retriever_->TryGetSource(rtp::parsing::RtpSsrc(mediaSsrc), &subscription)) {
            mediaSsrc = header.mediaSsrc;
            // Zero in the header means that no SSRC was put there, so it is not looked up. When
            // neither SSRC finds a subscription, only this entry is dropped.
            if (mediaSsrc == 0 || !retriever_->TryGetSource(rtp::parsing::RtpSsrc(mediaSsrc), &subscription)) {
                continue;
            }
        }
        TemporaryMaximumMediaStreamBitRateRequest request;
        request.SubscriptionStreamId = subscription->GetStreamSubscriptionId().GetValue();
        request.SenderSsrc = header.senderSsrc.ssrcIdentifier;
        request.MediaSsrc = mediaSsrc;
        request.BitRateBitsPerSecond = entry.GetBitRate();
        request.Overhead = entry.GetMeasureOverhead();
        subscription->PublishTemporaryMaximumMediaStreamBitRate(request);
    }
}

void StreamSubscriptionFeedingRtcpSource::HandleReceiverReport(
    const std::shared_ptr<parsing::IRtcpPacket>& packet) const {
    const auto receiverReport = std::dynamic_pointer_cast<parsing::RtcpReceiverReportPacket>(packet);
    if (receiverReport == nullptr) {
        return;
    }
    // Read once for the whole packet, so all its blocks are calculated against, and recorded with,
    // the same arrival time.
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    for (const auto& block : receiverReport->GetReportBlocks()) {
        const rtp::parsing::RtpSsrc ssrc(block->mediaSsrc);
        std::shared_ptr<IRtcpSourceSubscription> subscription;
        if (!retriever_->TryGetSource(ssrc, &subscription)) {
            continue;
        }
        // The subscription and the calculator come from separate lookups, so one can exist without
        // the other.
        const auto calculator = calculators_.find(ssrc);
        if (calculator == calculators_.end()) {
            // A stream that ends in the process has no calculators: its reports go out plain.
            if (!calculators_.empty()) {
                TAVRIN_DEBUG_ASSERT(
                    false, "Unable to find extended statistics calculator for ssrc [" << block->mediaSsrc << "]");
            }
            subscription->PublishReceiverReport(
                PlainReport(subscription->GetStreamSubscriptionId(), *receiverReport, *block));
            continue;
        }
        TAVRIN_LOG_THROTTLED(logger_, Debug, kReceiverReportLineInterval)
            << "Publishing Receiver Report on [" << *subscription << "] for [" << block->mediaSsrc << "]: ["
            << *receiverReport << "]";
        const auto identifier = subscription->GetStreamSubscriptionId();
        const ReceiverReport report =
            calculator->second->GenerateExtendedReceiverReport(identifier, receiverReport, *block, now);
        // Without round-trip statistics there is no record to make, as RecordOf depends on them.
        // Only the statistics are skipped: the report itself is still published below.
        if (!report.roundTripTimeStatistics) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kStreamSubscriptionFeedingRtcpSourceLineInterval)
                << "Skip RR due to failed RTT calculation [" << report << "]";
        } else if (statistics_ != nullptr) {
            // Only the streams set up on the connection have statistics; the peer's other SSRCs find none.
            const rtp::RtpSubscriptionStatisticsLookupKey key{identifier, ssrc};
            std::shared_ptr<RtcpReceiverReportExtendedStatistics> statistics;
            if (statistics_->TryGetReceiverReportExtendedStatistics(rtp::StatisticsType::Incoming, key, &statistics)) {
                // Replaces the record as a whole with a newly made one, so figures of two reports
                // are not mixed.
                statistics->SetStatisticsRecord(RecordOf(report, now));
            } else {
                TAVRIN_DEBUG_ASSERT(false,
                                    "Unable to retrieve and update rtcp receiver report extended statistics for "
                                    "[RtpSubscriptionStatisticsLookupKey[Identifier="
                                        << identifier.GetValue() << ", Ssrc=" << block->mediaSsrc << "]]");
            }
        }
        // Comes after the statistics update, so a record made from this report is already in place
        // when the event goes out.
        subscription->PublishReceiverReport(report);
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
