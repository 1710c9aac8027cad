/*
 * Joins a payload-specific feedback header to the FIR entries that follow it, either sharing a
 * finished request or wrapping a list of entries in a new one, and relies on that request for
 * printing and validation.
 */
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// fci_ copies the pointer from request_, not from the moved-from parameter, so request_ has to be
// declared before it. The request must not be null, since Print and VerifyValid dereference it.
RtcpFullIntraRequestPacket::RtcpFullIntraRequestPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                                       std::shared_ptr<const RtcpFullIntraRequest> fci)
    : header_(header), request_(std::move(fci)), fci_(request_), mediaSsrc_(header.mediaSsrc) {}

RtcpFullIntraRequestPacket::RtcpFullIntraRequestPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                                       std::vector<RtcpFullIntraRequestEntry> entries)
    : RtcpFullIntraRequestPacket(header, std::make_shared<const RtcpFullIntraRequest>(std::move(entries))) {}

void RtcpFullIntraRequestPacket::Print(std::ostream* stream) const {
    *stream << "RtcpFullIntraRequestPacket[" << header_ << ", FCI[";
    request_->Print(stream);
    *stream << "]]";
}

bool RtcpFullIntraRequestPacket::VerifyValid(std::ostringstream* errors) const {
    return RtcpParsingUtilities::VerifyFeedbackPacket(*request_, header_.header.length, GetSize(), errors);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
