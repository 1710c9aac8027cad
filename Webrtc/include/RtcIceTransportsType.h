#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// Which candidates may be used.
enum class RtcIceTransportsType : uint8_t {
    kNone = 0,
    kRelay = 1,
    kAll = 2,
};

// "none", "relay", "all".
std::ostream& operator<<(std::ostream& stream, const RtcIceTransportsType& type);

}  // namespace webrtc
}  // namespace tavrin
