/*
 * Prints the entries of a TMMBR and checks that there is at least one.
 */
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequest.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpTemporaryMaximumMediaStreamBitRateRequest::Print(std::ostream* stream) const {
    *stream << "RtcpTemporaryMaximumMediaStreamBitRateRequest[";
    // The separator comes before every entry except the first, so two entries print as "[a, b]".
    for (size_t index = 0; index < entries_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << entries_[index];
    }
    *stream << "]";
}

// The reader accepts zero bytes as an empty list, so that case is caught here. Passing null for
// errors asks for the result without the text.
bool RtcpTemporaryMaximumMediaStreamBitRateRequest::VerifyValid(std::ostringstream* errors) const {
    if (!entries_.empty()) {
        return true;
    }
    if (errors != nullptr) {
        *errors << "The FCI field of a Temporary Maximum Media Stream Bit Rate Request (TMMBR) message SHALL contain "
                   "one or more FCI entries. (RFC 5104 section 4.2.1).  This packet has: ["
                << entries_.size() << "] entries.";
    }
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
