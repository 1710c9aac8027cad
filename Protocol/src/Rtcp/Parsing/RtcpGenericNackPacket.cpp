/*
 * Pairs a transport-layer feedback header with a shared generic NACK, and validates the two
 * together by collecting the faults of both before reporting them.
 */
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpGenericNackPacket::RtcpGenericNackPacket(const RtcpTransportLayerFeedbackPacketHeader& header,
                                             std::shared_ptr<const RtcpGenericNack> nack)
    : header_(header), nack_(std::move(nack)), mediaSsrc_(header.mediaSsrc) {}

void RtcpGenericNackPacket::Print(std::ostream* stream) const {
    *stream << "RtcpGenericNackPacket[" << header_ << ", FCI[";
    nack_->Print(stream);
    *stream << "]]";
}

bool RtcpGenericNackPacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    // The first call passes null so that a valid NACK needs no string stream; the second runs only
    // to fetch the text.
    if (!nack_->VerifyValid(nullptr)) {
        std::ostringstream fci;
        nack_->VerifyValid(&fci);
        found.push_back(fci.str());
    }
    const size_t size = GetSize();
    // 262144 is 4 * 65536, the most bytes that a 16-bit count of words minus one can describe, and
    // testing it first keeps larger sizes out of the calculation. A 16-byte packet needs a length
    // field of 3.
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
