#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// Values 2 and 3 give server-reflexive candidates, 0 and 1 relayed ones.
enum class IceServerSchemeType : uint8_t {
    kTurn = 0,
    kTurns = 1,
    kStun = 2,
    kStuns = 3,
};

std::ostream& operator<<(std::ostream& stream, const IceServerSchemeType& scheme);

}  // namespace webrtc
}  // namespace tavrin
