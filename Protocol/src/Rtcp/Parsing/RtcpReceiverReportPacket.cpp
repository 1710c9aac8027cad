/*
 * Holds a receiver report and checks that its parts agree with its header. Both constructors fill
 * the content first and then derive the media SSRCs from its blocks: one block gives a single
 * SSRC, two or more give a list. The size is calculated from the parts on each call, whereas the
 * length field is kept as given, so the two can differ until VerifyValid compares them.
 */
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

using ReportBlocks = std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>;

// With no block, or with two or more, the result is a default-constructed RtpSsrc.
rtp::parsing::RtpSsrc SingleMediaSsrcOf(const ReportBlocks& blocks) {
    return blocks.size() == 1 ? rtp::parsing::RtpSsrc(blocks.front()->mediaSsrc) : rtp::parsing::RtpSsrc();
}

// Listed for two blocks or more only.
std::pmr::vector<rtp::parsing::RtpSsrc> MediaSsrcsOf(const ReportBlocks& blocks) {
    // Takes the allocator of the blocks, so the list draws on the same memory resource, which has
    // to outlive it.
    std::pmr::vector<rtp::parsing::RtpSsrc> ssrcs(blocks.get_allocator());
    if (blocks.size() < 2) {
        return ssrcs;
    }
    ssrcs.reserve(blocks.size());
    for (const auto& block : blocks) {
        ssrcs.emplace_back(block->mediaSsrc);
    }
    return ssrcs;
}

}  // namespace

RtcpReceiverReportPacketContent::RtcpReceiverReportPacketContent(
    const RtcpHeader& readHeader, const RtcpSenderSsrc& readSenderSsrc,
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& readReportBlocks,
    const memory::Buffer2View<const uint8_t*>& readExtension)
    : header(readHeader),
      senderSsrc(readSenderSsrc),
      reportBlocks(std::move(readReportBlocks)),
      extension(RtcpParsingUtilities::BufferOf(readExtension)) {}

// The SSRC initializers read content_.reportBlocks because the parameter has been moved from by
// then. This relies on content_ being declared before both SSRC members, since members are
// initialized in declaration order.
RtcpReceiverReportPacket::RtcpReceiverReportPacket(
    const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& reportBlocks,
    const memory::Buffer2View<const uint8_t*>& extension)
    : content_(header, senderSsrc, std::move(reportBlocks), extension),
      singleMediaSsrc_(SingleMediaSsrcOf(content_.reportBlocks)),
      mediaSsrcs_(MediaSsrcsOf(content_.reportBlocks)) {}

RtcpReceiverReportPacket::RtcpReceiverReportPacket(RtcpReceiverReportPacketContent&& content)
    : content_(std::move(content)),
      singleMediaSsrc_(SingleMediaSsrcOf(content_.reportBlocks)),
      mediaSsrcs_(MediaSsrcsOf(content_.reportBlocks)) {}

// Two blocks and no extension give 8 + 2 * 24 = 56 bytes, which matches a length field of 13.
size_t RtcpReceiverReportPacket::GetSize() const {
    return kFixedLength + RtcpReportPacketReportBlock::kLength * content_.reportBlocks.size() +
           content_.extension.GetTotalSize();
}

bool RtcpReceiverReportPacket::VerifyValid(std::ostringstream* errors) const {
    // Problems are collected rather than returned at once, so one message can name both.
    std::vector<std::string> found;
    if (content_.reportBlocks.size() > kMaximumReportBlocks) {
        found.push_back("Too many report blocks: [" + std::to_string(content_.reportBlocks.size()) +
                        "]. Maximum is 31 due to 5-bit Report Count field.");
    }
    const size_t size = GetSize();
    // Evaluated from left to right, so the length helper is given only whole words, at most the
    // 65536 that a 16-bit field of words minus one can state.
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
    // A null stream is allowed for callers that want the verdict without the text.
    if (errors != nullptr) {
        RtcpParsingUtilities::BuildErrorMessage(found, errors);
    }
    return false;
}

void RtcpReceiverReportPacket::Print(std::ostream* stream) const {
    *stream << "RtcpReceiverReportPacket[" << content_.header << ", " << content_.senderSsrc;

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
