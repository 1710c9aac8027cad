#include "Protocol/Rtcp/Parsing/RtcpTavrinBool.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinBool::operator==(const IRtcpTavrinValue& other) const {
    const auto* same = dynamic_cast<const RtcpTavrinBool*>(&other);
    return same != nullptr && same->value_ == value_;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
