/*
 * Holds a goodbye packet, sizes it, checks it and prints it. The sources sit either in the
 * content's list or, for a single one, in the packet itself, and singleCount_ tells whether that
 * single one is in use. One size function serves both the content's constructor, which derives the
 * length field from it, and GetSize, against which VerifyValid tests that field.
 */
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

// A reason costs one length octet plus its bytes, an empty one nothing, and the sum is rounded up
// to whole words: one source and a 5-byte reason give 4 + 4 + 6 = 14, so 16.
size_t SizeOf(size_t ssrcs, size_t reason) {
    const size_t size = RtcpHeader::kLength + 4 * ssrcs + (reason == 0 ? 0 : 1 + reason);
    return (size + 3) / 4 * 4;
}

}  // namespace

RtcpGoodbyePacketContent::RtcpGoodbyePacketContent(const std::vector<rtp::parsing::RtpSsrc>& leaving,
                                                   uint8_t reasonLengthToSend, const std::string& reasonToSend)
    : ssrcs(leaving.begin(), leaving.end()), reasonLength(reasonLengthToSend), reason(reasonToSend) {
    // The source count has five bits, and the remainder keeps a larger count from spilling into
    // the bits above. 32 sources would show as 0, but VerifyValid tests the real number of
    // sources.
    header.firstByte = static_cast<uint8_t>(RtcpHeader::kVersion << 6 | (ssrcs.size() % 32));
    header.payloadType = RtcpPayloadType::kGoodbye;
    header.length = static_cast<uint16_t>(SizeOf(ssrcs.size(), reason.size()) / 4 - 1);
}

RtcpGoodbyePacket::RtcpGoodbyePacket(RtcpGoodbyePacketContent&& content)
    : content_(std::move(content)), singleCount_(0) {}

// singleCount_ looks at content_, not at the moved-from parameter, so content_ must be declared
// first. A list that is not empty wins over singleSsrc.
RtcpGoodbyePacket::RtcpGoodbyePacket(RtcpGoodbyePacketContent&& content, rtp::parsing::RtpSsrc singleSsrc)
    : content_(std::move(content)), singleSsrc_(singleSsrc), singleCount_(content_.ssrcs.empty() ? 1 : 0) {}

RtcpGoodbyePacket::RtcpGoodbyePacket(const RtcpHeader& header, rtp::parsing::RtpSsrc singleSsrc)
    : content_(header), singleSsrc_(singleSsrc), singleCount_(1) {}

size_t RtcpGoodbyePacket::GetSize() const {
    return SizeOf(GetMediaSsrcs().size(), content_.reason.size());
}

bool RtcpGoodbyePacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    if (GetMediaSsrcs().size() > kMaximumSsrcs) {
        found.push_back("Too many SSRCs: [" + std::to_string(GetMediaSsrcs().size()) +
                        "]. Maximum is 31 due to 5-bit Source Count field.");
    }
    // A reason over the limit can never equal its 8-bit length, so the mismatch is reported only
    // for reasons within the limit.
    if (content_.reason.size() > kMaximumReasonLength) {
        found.push_back("Reason is too long: [" + std::to_string(content_.reason.size()) +
                        "] bytes. Maximum is 255 due to 8-bit reason length field.");
    } else if (content_.reason.size() != content_.reasonLength) {
        found.push_back("The reason length [" + std::to_string(content_.reasonLength) +
                        "] must be the size of the reason [" + std::to_string(content_.reason.size()) + "].");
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

void RtcpGoodbyePacket::Print(std::ostream* stream) const {
    *stream << "RtcpGoodbyePacket[RtcpGoodbyeItemHeader[" << content_.header << "]";
    for (const auto& ssrc : GetMediaSsrcs()) {
        *stream << ", " << ssrc.GetValue();
    }
    *stream << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
