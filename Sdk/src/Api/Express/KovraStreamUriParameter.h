#pragma once

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The query keys of a stream URI that the SDK reads: a stream token per kind of subscriber, and the
// stream's capabilities.
enum class KovraStreamUriParameter : int32_t {
    kStreamToken = 0,
    kStreamTokenForBroadcastStream = 1,
    kStreamTokenForLiveStream = 2,
    kStreamTokenForLiveStreamWithDrmOpenAccess = 3,
    kStreamTokenForLiveStreamWithDrmHollywood = 4,
    kCapabilities = 5,
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
