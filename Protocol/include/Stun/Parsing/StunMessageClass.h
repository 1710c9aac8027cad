#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The class of a STUN message, held as the class bits in their place in the message type (C0 is
// bit 4, C1 bit 8), so that a message type is the class OR the method.
enum class StunMessageClass : uint16_t {
    kRequest = 0x0000,
    kIndication = 0x0010,
    kSuccessResponse = 0x0100,
    kErrorResponse = 0x0110,
    kUnknown = 0x1111,
};

std::ostream& operator<<(std::ostream& stream, const StunMessageClass& messageClass);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
