#pragma once

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The capabilities of stream tokens and capability lists that the SDK itself tests for.
enum class KnownStreamCapability : int32_t {
    RealTime = 0,
    Broadcast = 1,
    Streaming = 2,
    TimeShift = 3,
    Replay = 4,
    DrmOpenAccess = 5,
    DrmHollywood = 6,
    Drm = 7,
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
