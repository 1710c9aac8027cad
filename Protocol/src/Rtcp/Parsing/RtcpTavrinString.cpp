#include "Protocol/Rtcp/Parsing/RtcpTavrinString.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinString::operator==(const IRtcpTavrinValue& other) const {
    const auto* same = dynamic_cast<const RtcpTavrinString*>(&other);
    return same != nullptr && same->value_ == value_;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
