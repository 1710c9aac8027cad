#include "Protocol/Stun/Parsing/StunAttributeHeader.h"

#include "Protocol/Stun/Parsing/StunAttributeType.h"

#include <iomanip>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const StunAttributeHeader& header) {
    stream << "StunAttributeHeader[stunAttributeType=";
    StunAttributeType type;
    if (StunAttributeTypeCast::TryCast(header.attributeType, &type)) {
        stream << type;
    } else {
        const auto flags = stream.flags();
        const char fill = stream.fill('0');
        stream << "0x" << std::hex << std::setw(4) << header.attributeType;
        stream.flags(flags);
        stream.fill(fill);
    }
    return stream << ", messageLength=" << header.attributeLength << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
