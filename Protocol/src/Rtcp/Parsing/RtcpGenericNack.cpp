/*
 * Prints the entries of a generic NACK and checks that it has at least one.
 */
#include "Protocol/Rtcp/Parsing/RtcpGenericNack.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpGenericNack::Print(std::ostream* stream) const {
    *stream << "RtcpGenericNack[";
    for (size_t index = 0; index < entries_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << entries_[index];
    }
    *stream << "]";
}

bool RtcpGenericNack::VerifyValid(std::ostringstream* errors) const {
    if (!entries_.empty()) {
        return true;
    }
    // A null stream means that only the verdict is wanted, as in the first call from
    // RtcpGenericNackPacket::VerifyValid, so no text is built.
    if (errors == nullptr) {
        return false;
    }
    *errors << "The FCI field MUST contain at least one Generic Nack.  Actual number of entries is [" << entries_.size()
            << "].";
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
