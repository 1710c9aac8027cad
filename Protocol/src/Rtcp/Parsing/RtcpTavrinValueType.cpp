/*
 * Prints a value type by using its number as an index into a table of names, so the names must
 * keep the order of the enum.
 */
#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const RtcpTavrinValueType& type) {
    static const char* const kTexts[] = {"bool",    "uint8_t",  "int8_t",  "uint16_t", "int16_t", "uint32_t",
                                         "int32_t", "uint64_t", "int64_t", "float",    "double",  "string"};
    const auto number = static_cast<unsigned>(type);
    // An enum can hold a number without a name: 11 prints "string", while 12 falls through to the
    // text that shows the number.
    if (number < sizeof(kTexts) / sizeof(kTexts[0])) {
        return stream << kTexts[number];
    }
    return stream << "[Unknown tavrin::protocol::rtcp::parsing::RtcpTavrinValueType=" << number << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
