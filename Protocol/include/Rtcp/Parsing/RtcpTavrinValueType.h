#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The type byte of a key-type-value block; 12 to 255 are types this system does not know, kept as bytes.
enum class RtcpTavrinValueType : uint8_t {
    Bool = 0,
    UInt8 = 1,
    Int8 = 2,
    UInt16 = 3,
    Int16 = 4,
    UInt32 = 5,
    Int32 = 6,
    UInt64 = 7,
    Int64 = 8,
    Float = 9,
    Double = 10,
    String = 11,
};

std::ostream& operator<<(std::ostream& stream, const RtcpTavrinValueType& type);

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
