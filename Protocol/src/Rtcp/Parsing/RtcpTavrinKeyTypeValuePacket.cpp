#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValuePacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <cstring>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpTavrinKeyTypeValuePacket::Print(std::ostream* stream) const {
    *stream << "RtcpTavrinKeyTypeValuePacket[" << header_ << ", KeyTypeValueBlocks[";
    data_->Print(stream);
    *stream << "]]";
}

bool RtcpTavrinKeyTypeValuePacket::VerifyValid(std::ostringstream* errors) const {
    const size_t size = GetSize();
    const bool lengthHolds =
        size <= 262144 && header_.rtcpHeader.length == RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size);
    if (data_->VerifyValid(nullptr) && lengthHolds && header_.name == kName && GetSubtype() == kSubtype) {
        return true;
    }
    if (errors == nullptr) {
        return false;
    }
    std::vector<std::string> found;
    std::ostringstream dataErrors;
    if (!data_->VerifyValid(&dataErrors)) {
        found.push_back(dataErrors.str());
    }
    if (!lengthHolds) {
        found.push_back(
            "The length field must be consistent with the actual length of the packet. Length field contains [" +
            std::to_string(header_.rtcpHeader.length) + "]. Calculated length - 1 is [" + std::to_string(size / 4 - 1) +
            "]");
    }
    if (header_.name != kName) {
        found.push_back(
            "An RtcpTavrinKeyTypeValuePacket must contain [TVRN] in the name field of the header.This "
            "packet contains [" +
            std::string(header_.name.data(), strnlen(header_.name.data(), header_.name.size())) +
            "] in the name field.");
    }
    if (GetSubtype() != kSubtype) {
        found.push_back(
            "An RtcpTavrinKeyTypeValuePacket must contain [0] in the subtype field of the header.  This "
            "packet contains [" +
            std::to_string(GetSubtype()) + "] in the subtype field.");
    }
    RtcpParsingUtilities::BuildErrorMessage(found, errors);
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
