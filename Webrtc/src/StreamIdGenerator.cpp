#include "Webrtc/StreamIdGenerator.h"

#include "Common/System/Checks.h"

#include <limits>

namespace tavrin {
namespace webrtc {

uint32_t StreamIdGenerator::Next() {
    // A 64-bit counter cannot wrap in practice; values past the 32-bit range are refused, and the
    // counter stays past it so that every later draw is refused too.
    const uint64_t value = next_.fetch_add(1);
    TAVRIN_CHECK(value <= std::numeric_limits<uint32_t>::max() && value != 0,
                 "Stream identifiers are exhausted: [" << value << "] is past the last identifier");
    return static_cast<uint32_t>(value);
}

}  // namespace webrtc
}  // namespace tavrin
