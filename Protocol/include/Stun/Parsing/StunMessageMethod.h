#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The STUN and TURN methods this codec knows. All are below 16, so a method occupies the four low
// bits of the message type alone; methods of 16 and more are not supported.
enum class StunMessageMethod : uint16_t {
    kBinding = 1,
    kAllocate = 3,
    kRefresh = 4,
    kSend = 6,
    kData = 7,
    kCreatePermission = 8,
    kChannelBind = 9,
    kUnknown = 0x1111,
};

std::ostream& operator<<(std::ostream& stream, const StunMessageMethod& method);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
