/*
 * Holds a sender report and checks that its header agrees with the sender info, blocks and
 * extension that make up its size. The media SSRC is the sender's own, fixed at construction,
 * rather than one taken from the report blocks. The length field is stored as given, so a packet
 * put together from ready content may be inconsistent until VerifyValid has accepted it.
 */
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpSenderReportPacketContent::RtcpSenderReportPacketContent(
    const RtcpHeader& readHeader, const RtcpSenderSsrc& readSenderSsrc, const SenderInfo& readSenderInfo,
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& readReportBlocks,
    const memory::Buffer2View<const uint8_t*>& readExtension)
    : header(readHeader),
      senderSsrc(readSenderSsrc),
      senderInfo(readSenderInfo),
      reportBlocks(std::move(readReportBlocks)),
      extension(RtcpParsingUtilities::BufferOf(readExtension)) {}

// The blocks are moved into the content, so the caller's vector should not be relied on
// afterwards.
RtcpSenderReportPacket::RtcpSenderReportPacket(
    const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc, const SenderInfo& senderInfo,
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& reportBlocks,
    const memory::Buffer2View<const uint8_t*>& extension)
    : content_(header, senderSsrc, senderInfo, std::move(reportBlocks), extension),
      mediaSsrc_(senderSsrc.ssrcIdentifier) {}

// Reads the SSRC from content_ because the parameter has already been moved from; content_ must
// therefore be declared before mediaSsrc_.
RtcpSenderReportPacket::RtcpSenderReportPacket(RtcpSenderReportPacketContent&& content)
    : content_(std::move(content)), mediaSsrc_(content_.senderSsrc.ssrcIdentifier) {}

// One block and no extension give 28 + 24 = 52 bytes, which matches a length field of 12.
size_t RtcpSenderReportPacket::GetSize() const {
    return kFixedLength + RtcpReportPacketReportBlock::kLength * content_.reportBlocks.size() +
           content_.extension.GetTotalSize();
}

bool RtcpSenderReportPacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    // Needed beside the length check: 32 blocks can have a length field that fits, yet their count
    // does not fit into five bits.
    if (content_.reportBlocks.size() > kMaximumReportBlocks) {
        found.push_back("Too many report blocks: [" + std::to_string(content_.reportBlocks.size()) +
                        "]. Maximum is 31 due to 5-bit Report Count field.");
    }
    const size_t size = GetSize();
    // Only an extension can break the multiple of 4, as the fixed part and the blocks are whole
    // words. The upper limit is 65536 words, the most the 16-bit field can express.
    if (size % 4 != 0 || size > 262144 ||
        content_.header.length != RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        found.push_back(
            "The length field must be consistent with the actual length of the packet. Length field contains [" +
            std::to_string(content_.header.length) + "]. Calculated length - 1 is [" + std::to_string(size / 4 - 1) +
            "].");
    }
    if (found.empty()) {
        return true;
    }
    // The verdict is the same without a stream; only the text is skipped.
    if (errors != nullptr) {
        RtcpParsingUtilities::BuildErrorMessage(found, errors);
    }
    return false;
}

void RtcpSenderReportPacket::Print(std::ostream* stream) const {
    *stream << "RtcpSenderReportPacket[" << content_.header << ", " << content_.senderSsrc;
    *stream << ", NtpTimestamp=" << content_.senderInfo.ntpTimestamp
            << ", RtpTimestamp=" << content_.senderInfo.rtpTimestamp
            << ", SendersPacketCount=" << content_.senderInfo.sendersPacketCount
            << ", SendersOctetCount=" << content_.senderInfo.sendersOctetCount;
    *stream << ", ReportBlocks[";
    for (size_t index = 0; index < content_.reportBlocks.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << *content_.reportBlocks[index];
    }
    *stream << "]";
    if (content_.extension.GetTotalSize() != 0) {
        *stream << ", Extension[";
        RtcpParsingUtilities::PrintHex(*stream, content_.extension);
        *stream << "]";
    }
    *stream << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
