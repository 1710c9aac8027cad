#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpFullIntraRequestPacket::RtcpFullIntraRequestPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                                       std::vector<RtcpFullIntraRequest> entries)
    : header_(header), entries_(std::move(entries)), mediaSsrcs_{rtp::parsing::RtpSsrc(header.mediaSsrc)} {}

void RtcpFullIntraRequestPacket::Print(std::ostream* stream) const {
    *stream << "RtcpFullIntraRequestPacket[" << header_ << ", FCI[";
    for (size_t index = 0; index < entries_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << entries_[index];
    }
    *stream << "]]";
}

bool RtcpFullIntraRequestPacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    if (entries_.empty()) {
        found.push_back("The FCI field MUST contain at least one FIR entry.");
    }
    const size_t size = GetSize();
    if (size > 262144 || header_.header.length != RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        found.push_back(
            "The length field must be consistent with the actual length of the packet. Length field contains [" +
            std::to_string(header_.header.length) + "]. Calculated length - 1 is [" + std::to_string(size / 4 - 1) +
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

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
