/*
 * Gives the byte width of each unsigned integer type and compares unsigned values. The reader and
 * the writer both take their width from here, which keeps the two sides in step.
 */
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnsignedInteger.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

uint8_t RtcpTavrinUnsignedInteger::GetStaticSizeFromType(const RtcpTavrinValueType& type) {
    switch (type) {
        case RtcpTavrinValueType::UInt8:
            return 1;
        case RtcpTavrinValueType::UInt16:
            return 2;
        case RtcpTavrinValueType::UInt32:
            return 4;
        case RtcpTavrinValueType::UInt64:
            return 8;
        // Signed, decimal and other types end up here too, so callers must pass one of the four
        // unsigned types.
        default:
            TAVRIN_FAIL("Unknown unsigned integer type: [" << type << "]");
    }
}

bool RtcpTavrinUnsignedInteger::operator==(const IRtcpTavrinValue& other) const {
    // Another value class, such as a signed integer, is never equal, whatever number it holds.
    const auto* same = dynamic_cast<const RtcpTavrinUnsignedInteger*>(&other);
    return same != nullptr && same->value_ == value_;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
