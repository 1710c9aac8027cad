/*
 * Joins a feedback header with its TMMBR request, prints both and checks that they agree.
 * VerifyValid gathers the problems of the request and of the length field, so one call can report
 * both.
 */
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpTemporaryMaximumMediaStreamBitRateRequestPacket::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket(
    const RtcpTransportLayerFeedbackPacketHeader& header,
    std::shared_ptr<const RtcpTemporaryMaximumMediaStreamBitRateRequest> request)
    : header_(header), request_(std::move(request)), mediaSsrc_(header.mediaSsrc) {}

void RtcpTemporaryMaximumMediaStreamBitRateRequestPacket::Print(std::ostream* stream) const {
    *stream << "RtcpTemporaryMaximumMediaStreamBitRateRequestPacket[" << header_ << ", FCI[";
    request_->Print(stream);
    *stream << "]]";
}

bool RtcpTemporaryMaximumMediaStreamBitRateRequestPacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    // The first call only asks for the result; the message stream is built just for a failing
    // request.
    if (!request_->VerifyValid(nullptr)) {
        std::ostringstream fci;
        request_->VerifyValid(&fci);
        found.push_back(fci.str());
    }
    const size_t size = GetSize();
    // 262144 bytes is the most a 16-bit length field can express, as 262144 / 4 - 1 = 65535.
    // Larger sizes are refused outright, since no field value could match them. A 20-byte packet
    // needs the value 4.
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
