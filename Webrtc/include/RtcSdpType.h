#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// The role of a session description.
enum class RtcSdpType : uint8_t {
    kOffer = 0,
    kPranswer = 1,
    kAnswer = 2,
};

std::ostream& operator<<(std::ostream& stream, RtcSdpType type);

}  // namespace webrtc
}  // namespace tavrin
