#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

template <typename Chunks>
size_t SizeOf(const Chunks& chunks) {
    size_t size = RtcpHeader::kLength;
    for (const auto& chunk : chunks) {
        size += chunk->GetSize();
    }
    return size;
}

std::pmr::vector<rtp::parsing::RtpSsrc> MediaSsrcsOf(
    const std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& chunks) {
    std::pmr::vector<rtp::parsing::RtpSsrc> ssrcs(chunks.get_allocator());
    ssrcs.reserve(chunks.size());
    for (const auto& chunk : chunks) {
        ssrcs.push_back(chunk->GetSsrc());
    }
    return ssrcs;
}

}  // namespace

RtcpSourceDescriptionPacketContent::RtcpSourceDescriptionPacketContent(
    const std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& chunksToSend)
    : chunks(chunksToSend.begin(), chunksToSend.end()) {
    header.firstByte = static_cast<uint8_t>(RtcpHeader::kVersion << 6 | (chunks.size() % 32));
    header.payloadType = RtcpPayloadType::kSourceDescription;
    header.length = static_cast<uint16_t>(SizeOf(chunks) / 4 - 1);
}

RtcpSourceDescriptionPacket::RtcpSourceDescriptionPacket(RtcpSourceDescriptionPacketContent&& content)
    : content_(std::move(content)), mediaSsrcs_(MediaSsrcsOf(content_.chunks)), size_(SizeOf(content_.chunks)) {}

bool RtcpSourceDescriptionPacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    if (content_.chunks.size() > kMaximumChunks) {
        found.push_back("Too many chunks: [" + std::to_string(content_.chunks.size()) +
                        "]. Maximum is 31 due to 5-bit Source Count field.");
    }
    for (const auto& chunk : content_.chunks) {
        for (const auto& item : chunk->GetSourceDescriptionItems()) {
            if (item->GetSize() - 2 != item->GetContentLength()) {
                found.push_back("Item of chunk [" + std::to_string(chunk->GetSsrc().GetValue()) + "] holds [" +
                                std::to_string(item->GetSize() - 2) + "] octets, but its length octet is [" +
                                std::to_string(item->GetContentLength()) + "].");
            }
        }
    }
    const size_t size = GetSize();
    if (size > 262144 || content_.header.length != RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        found.push_back(
            "The length field must be consistent with the actual length of the packet. Length field contains [" +
            std::to_string(content_.header.length) + "]. Calculated length - 1 is [" + std::to_string(size / 4 - 1) +
            "].");
    }
    if (found.empty()) {
        return true;
    }
    if (errors != nullptr) {
        RtcpParsingUtilities::BuildErrorMessage(found, errors);
    }
    return false;
}

void RtcpSourceDescriptionPacket::Print(std::ostream* stream) const {
    *stream << "RtcpSourceDescriptionPacket[RtcpSourceDescriptionPacketHeader[" << content_.header
            << "], RtcpSourceDescriptionChunks[";
    for (size_t index = 0; index < content_.chunks.size(); ++index) {
        *stream << (index == 0 ? "" : ", ");
        content_.chunks[index]->Print(stream);
    }
    *stream << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
