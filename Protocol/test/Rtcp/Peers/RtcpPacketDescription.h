/*
 * Turns parsed RTCP packets into text by testing the concrete type of each one and formatting the
 * fields that matter for that type. The compound overload of Describe calls the packet overload
 * and strings the results together, so lines keep the packet order. A sender or receiver report
 * adds a line per report block, which shifts the index of whatever follows. LostSequenceNumbers
 * and Join do the list work, and LostSequenceNumbers also serves tests that want the numbers
 * themselves. Nothing here keeps state between calls.
 */
#pragma once

// One line of text per packet (and per report block) of a compound, in the same form as the aiortc
// script of RtcpAiortcTest prints, so that what a peer wrote and what we read compare as text.
#include "CommonTest/FragmentedBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpApplicationLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRate.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace test {

// The attribute needs a declaration of its own and makes the compiler check the arguments against
// the format, hence the casts to unsigned and unsigned long long at the calls.
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...) {
    // vsnprintf cuts the result to 511 characters and a terminator, so text of unbounded length
    // must be appended outside Format, as the SDES items and joined lists are.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// The loss is printed signed because a report can carry a negative cumulative count, for instance
// after duplicates.
inline std::string DescribeBlock(const parsing::RtcpReportPacketReportBlock& block) {
    return Format("RB %08x fraction=%u lost=%d highest=%u jitter=%u lsr=%08x dlsr=%08x", block.mediaSsrc,
                  static_cast<unsigned>(block.fractionLost), block.cumulativeNumberOfPacketsLost,
                  block.extendedHighestSequenceNumberReceived, block.interarrivalJitter, block.lastSr,
                  block.delaySinceLastSr);
}

// The sequence numbers a NACK asks for: each entry's packet identifier, then those its bitmask marks.
inline std::vector<uint16_t> LostSequenceNumbers(const parsing::RtcpGenericNackPacket& nack) {
    std::vector<uint16_t> lost;
    for (const auto& entry : nack.GetFeedbackControlInformationAsNack()->GetContentEntries()) {
        lost.push_back(entry.packetId);
        for (int bit = 0; bit < 16; ++bit) {
            // Bit 0 stands for the number right after packetId: packetId 1010 with bitmask 0b101
            // gives 1010, 1011 and 1013. The cast wraps past 65535, so 65535 with bit 0 set gives
            // 65535 and 0.
            if ((entry.bitmaskOfFollowingLostPackets >> bit & 1) != 0) {
                lost.push_back(static_cast<uint16_t>(entry.packetId + bit + 1));
            }
        }
    }
    return lost;
}

// An empty range gives an empty string. The describe callable must return std::string, since the
// separator before it is a plain literal.
template <typename Values, typename Describe>
std::string Join(const Values& values, Describe describe) {
    std::string joined;
    for (const auto& value : values) {
        joined += (joined.empty() ? "" : ",") + describe(value);
    }
    return joined;
}

// The first matching type wins, and a packet that matches none still yields an OTHER line with its
// payload type, so it stays visible in a comparison.
inline std::vector<std::string> Describe(const parsing::IRtcpPacket& packet) {
    using namespace parsing;
    std::vector<std::string> lines;
    if (const auto* sr = dynamic_cast<const RtcpSenderReportPacket*>(&packet)) {
        const auto& info = sr->GetSenderInfo();
        lines.push_back(Format("SR %08x ntp=%016llx rtp=%u packets=%u octets=%u", sr->GetSenderSsrc().ssrcIdentifier,
                               static_cast<unsigned long long>(info.ntpTimestamp), info.rtpTimestamp,
                               info.sendersPacketCount, info.sendersOctetCount));
        // A report with two blocks gives three lines: the SR line, then one RB line per block.
        for (const auto& block : sr->GetReportBlocks()) {
            lines.push_back(DescribeBlock(*block));
        }
    } else if (const auto* rr = dynamic_cast<const RtcpReceiverReportPacket*>(&packet)) {
        lines.push_back(Format("RR %08x", rr->GetSenderSsrc().ssrcIdentifier));
        for (const auto& block : rr->GetReportBlocks()) {
            lines.push_back(DescribeBlock(*block));
        }
    } else if (const auto* sdes = dynamic_cast<const RtcpSourceDescriptionPacket*>(&packet)) {
        // One line per chunk, with its items appended in order; a packet without chunks gives no
        // line at all.
        for (const auto& chunk : sdes->GetSourceDescriptionChunks()) {
            std::string line = Format("SDES %08x", chunk->GetSsrc().GetValue());
            for (const auto& item : chunk->GetSourceDescriptionItems()) {
                // Content can be read only from items of this class; an item of another class
                // shows as a question mark, so its type number still appears.
                const auto* known = dynamic_cast<const RtcpUnknownSourceDescriptionItem*>(item.get());
                const auto text =
                    known == nullptr ? std::vector<uint8_t>{'?'} : tavrin::crypto::test::BytesOf(known->GetContent());
                line += Format(" %u=", static_cast<unsigned>(item->GetSourceDescriptionMessageType())) +
                        std::string(text.begin(), text.end());
            }
            lines.push_back(line);
        }
    } else if (const auto* bye = dynamic_cast<const RtcpGoodbyePacket*>(&packet)) {
        // All sources leaving in one packet share a line, separated by commas.
        lines.push_back("BYE " + Join(bye->GetMediaSsrcs(),
                                      [](rtp::parsing::RtpSsrc ssrc) { return Format("%08x", ssrc.GetValue()); }));
    } else if (const auto* nack = dynamic_cast<const RtcpGenericNackPacket*>(&packet)) {
        const auto& header = nack->GetTransportLayerFeedbackPacketHeader();
        lines.push_back(Format("NACK %08x>%08x lost=", header.senderSsrc.ssrcIdentifier, header.mediaSsrc) +
                        Join(LostSequenceNumbers(*nack), [](uint16_t number) { return std::to_string(number); }));
    } else if (const auto* pli = dynamic_cast<const RtcpPictureLossIndicationPacket*>(&packet)) {
        const auto& header = pli->GetPayloadSpecificFeedbackPacketHeader();
        lines.push_back(Format("PLI %08x>%08x", header.senderSsrc.ssrcIdentifier, header.mediaSsrc));
    } else if (const auto* fir = dynamic_cast<const RtcpFullIntraRequestPacket*>(&packet)) {
        const auto& header = fir->GetPayloadSpecificFeedbackPacketHeader();
        lines.push_back(Format("FIR %08x>%08x ", header.senderSsrc.ssrcIdentifier, header.mediaSsrc) +
                        Join(fir->GetEntries(), [](const RtcpFullIntraRequestEntry& entry) {
                            // The media SSRC comes before the slash and the FIR sequence number
                            // after it.
                            return Format("%08x/%u", entry.mediaSsrc, static_cast<unsigned>(entry.sequenceNumber));
                        }));
    } else if (const auto* application = dynamic_cast<const RtcpApplicationLayerFeedbackPacket*>(&packet);
               application != nullptr && dynamic_cast<const RtcpReceiverEstimatedMaximumBitRate*>(
                                             &application->GetApplicationLayerFeedbackControlInformation())) {
        // This branch is entered only when the feedback content is a REMB, so the second cast
        // cannot give null. Other application layer feedback falls through to OTHER.
        const auto& header = application->GetPayloadSpecificFeedbackPacketHeader();
        const auto* remb = dynamic_cast<const RtcpReceiverEstimatedMaximumBitRate*>(
            &application->GetApplicationLayerFeedbackControlInformation());
        lines.push_back(
            Format("REMB %08x>%08x bitrate=%llu ssrcs=", header.senderSsrc.ssrcIdentifier, header.mediaSsrc,
                   static_cast<unsigned long long>(remb->GetBitRate())) +
            Join(remb->GetMediaSsrcs(), [](rtp::parsing::RtpSsrc ssrc) { return Format("%08x", ssrc.GetValue()); }));
    } else {
        lines.push_back(Format("OTHER %u", static_cast<unsigned>(packet.GetPayloadType())));
    }
    return lines;
}

inline std::vector<std::string> Describe(const parsing::RtcpDecryptedCompoundMessage& message) {
    std::vector<std::string> lines;
    for (const auto& packet : message.GetPackets()) {
        // The packet overload is chosen by the argument type. Packets must not be null, as each
        // pointer is dereferenced unchecked.
        const auto packetLines = Describe(*packet);
        lines.insert(lines.end(), packetLines.begin(), packetLines.end());
    }
    return lines;
}

}  // namespace test
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
