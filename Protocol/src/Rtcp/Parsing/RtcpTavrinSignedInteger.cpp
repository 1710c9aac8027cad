#include "Protocol/Rtcp/Parsing/RtcpTavrinSignedInteger.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

uint8_t RtcpTavrinSignedInteger::GetStaticSizeFromType(const RtcpTavrinValueType& type) {
    switch (type) {
        case RtcpTavrinValueType::Int8:
            return 1;
        case RtcpTavrinValueType::Int16:
            return 2;
        case RtcpTavrinValueType::Int32:
            return 4;
        case RtcpTavrinValueType::Int64:
            return 8;
        default:
            TAVRIN_FAIL("Unknown signed integer type: [" << type << "]");
    }
}

bool RtcpTavrinSignedInteger::operator==(const IRtcpTavrinValue& other) const {
    const auto* same = dynamic_cast<const RtcpTavrinSignedInteger*>(&other);
    return same != nullptr && same->value_ == value_;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
