#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::Print(std::ostream* stream) const {
    *stream << "RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification[";
    for (size_t index = 0; index < entries_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << entries_[index];
    }
    *stream << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
