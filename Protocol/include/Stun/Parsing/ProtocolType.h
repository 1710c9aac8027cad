#pragma once

#include "Common/System/CheckedEnumTryCastImpl.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The transport a TURN allocation relays, as its IANA protocol number (REQUESTED-TRANSPORT).
enum class ProtocolType : uint8_t {
    kUdp = 17,
};

using ProtocolTypeCast = system::CheckedEnumTryCastImpl<ProtocolType, uint8_t, ProtocolType::kUdp>;

std::ostream& operator<<(std::ostream& stream, const ProtocolType& protocol);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
