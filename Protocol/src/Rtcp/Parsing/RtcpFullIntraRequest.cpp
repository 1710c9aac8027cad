/*
 * Prints the entries of a full intra request and checks that there is at least one.
 */
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequest.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpFullIntraRequest::Print(std::ostream* stream) const {
    *stream << "RtcpFullIntraRequest[";
    for (size_t index = 0; index < entries_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << entries_[index];
    }
    *stream << "]";
}

// An empty list is the one thing refused here; errors may be null when only the verdict is wanted.
bool RtcpFullIntraRequest::VerifyValid(std::ostringstream* errors) const {
    if (!entries_.empty()) {
        return true;
    }
    if (errors != nullptr) {
        *errors << "The FCI field MUST contain at least one FIR entry.";
    }
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
